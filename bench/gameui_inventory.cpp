// The inventory panel with the stash open drawn at 800 x 600 on Mesa: 40 items the server made
// and placed (20 in the inventory's grid, 20 in the stash) and told the client of as it tells a
// player, the panels' grids, tints, pictures, gold and buttons, beside an empty frame of the same
// renderer. Counters: the items drawn and the cost relative to the empty frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include <GL/gl.h>

#include "bench_game.h"
#include "bench_ui_screen.h"
#include "client/core/dispatch.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "gameui/inventory/inv_panel.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/inventory/stash_cube.h"
#include "gameui/panel_manager.h"
#include "gfx/sprites/sprite_cache.h"
#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/units/unit.h"
#include "platform/clock.h"
#include "proto/message_fields.h"
#include "server/act_rooms.h"
#include "server/clients.h"
#include "server/item_messages.h"
#include "server/items/item_create.h"
#include "server/items/item_placement.h"
#include "server/message_blocks.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "support/sample_tables.h"
#include "tables/items/items.h"
#include "tables/seed.h"
#include "ui/ui_window.h"
#include "util/excel_index.h"

namespace
{
const BenchUiEnvironment sBenchEnvironment("gameui_inventory");
constexpr int kPerPage = 20;
// Ten codes for twenty cells a page, so each page is dealt every code twice, in rows 0 and 1 of
// the same column.
constexpr const char* kCodes[] = {"rin", "amu", "hp1", "mp1", "gcv", "isc", "tsc", "r21", "skc", "gsv"};

struct Panels
{
    // Stays false on each early return below, and the benchmark then skips itself.
    bool open = false;
    GameTable table;
    SGAMEDATA* game = nullptr;
    int items = 0;

    Panels()
    {
        ClockSetManual(1000000);
        if (!BenchOpenUiScreen() || !SampleTablesBesideProgram())
            return;
        if (!SpriteCacheIsReady())
            SpriteCacheInit(0, UI_SPRITE_BUDGET, UI_CEL_DATA_BUDGET,
                            512u << 20); // a memory figure: no system facts here
        game = BenchOpenHostedGame(&table);
        game->expansion = 1;
        game->itemVersion = 101;
        // A fixed seed, set before any item is made: item creation is given game->seed, and runs
        // should start alike.
        SeedInitLow(&game->seed, 7);
        std::int32_t sx = 0, sy = 0;
        DungeonRoom* room = nullptr;
        // Tries start kinds 0 to 3 in level 1 until one yields a room; room stays null if none
        // does or the act is not there.
        if (LevelEnsureAct(game, 0))
            for (std::uint32_t kind = 0; kind < 4 && !room; ++kind)
                room = DungeonFindLevelStartPos(game->acts[0], 1, kind, &sx, &sy, 1);
        Unit* server =
            room ? SUnitCreateUnit(UNIT_PLAYER, 3, sx, sy, game, room, SUNIT_CREATE_PLACE, PLRMODE_STAND, 0)
                 : nullptr;
        GameClient* client = server ? ClientsNewClient(game, 1, 3, "Bench", "", 0, 0) : nullptr;
        // Each step above gives null when the one before it failed, so this one test covers room,
        // unit and client.
        if (!client)
            return;
        client->playerUnit = server;
        GameSessionInit();
        SetExpansion(true);
        DispatchResetForGame();
        // The client's player takes the server unit's id, class and position, so both sides mean
        // the same unit by that id. It has to exist before the messages are dispatched.
        SetPlayerUnit(CUnitCreateSimple(server->unitId, 3, sx, sy, "Bench"));
        for (int i = 0; i < 2 * kPerPage; ++i)
        {
            ItemCreateParams p{};
            p.seed = &game->seed;
            p.game = game;
            p.itemLevel = 20;
            p.itemClass = DataTblsGetItemIndexFromCode(ExcelMakeCode(kCodes[i % 10]));
            p.mode = ITEM_MODE_CURSOR;
            p.createFlag = 1;
            p.itemVersion = game->itemVersion;
            Unit* item = p.itemClass >= 0 ? ItemsCreateItem(game, &p, 0) : nullptr;
            if (!item)
                continue;
            ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
            InventorySetCursorItem(server->inventory, item);
            ItemModePutOnCursor(game, server, item);
            // For i = 23 the item is an mp1 for the stash: page 4, column 3, row 0.
            const bool stash = i >= kPerPage;
            const int cell = i % kPerPage;
            ItemsSetInvPage(item, stash ? 4 : 0);
            // The client hears only of placed items, so one that could not be made or placed is
            // missing from its panels too.
            if (ItemModePlaceInInventory(__FILE__, __LINE__, game, server, item->unitId, cell % 10, cell / 10, 0,
                                         1, nullptr))
                SCmdSendItemActionWorld(client, server, item, ITEM_ACTION_PLACED, 0);
        }
        // Joins the client's queued blocks, in order, into one run of bytes before they are freed;
        // the dispatcher then reads that copy.
        std::vector<std::uint8_t> all;
        for (SCmdOutputBlock* b = client->firstBlock; b; b = b->next)
            all.insert(all.end(), b->data, b->data + b->used);
        SCmdFreeBlocks(client);
        DispatchServerMessages(all.data(), static_cast<int>(all.size()));
        SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
        InvOpenStash();
        InvShownRow rows[128];
        // Counted from what the panels list, not from the loop above; 128 rows leave ample room
        // for the 40 items.
        items = InvListShown(rows, 128);
        open = true;
    }
};

Panels& sPanels()
{
    // Built once, on the first call, and shared from then on; a failed set-up is not tried again.
    static Panels panels;
    return panels;
}

// Mean wall time of n frames; n must be above 0. glFinish waits until the drawing is complete, so
// its cost falls inside the measured span.
double sSecondsPerFrame(int n, bool panels)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
    {
        VrGfxBeginScene(1);
        if (panels)
            InvDrawPanels();
        glFinish();
        VrGfxEndScene();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}
} // namespace

static void BM_InventoryAndStashDrawn(benchmark::State& state)
{
    // The first call does the whole set-up here, before the timed loop starts.
    if (!sPanels().open)
        return state.SkipWithError("no GL screen or no sample player");
    for (auto _ : state)
    {
        VrGfxBeginScene(1);
        InvDrawPanels();
        glFinish();
        VrGfxEndScene();
    }
    state.counters["items"] = sPanels().items;
    // Both means come from the same function after the loop and differ only in the panels, so the
    // frame's own cost is in both: 2 ms empty and 6 ms full give 3.
    const double empty = sSecondsPerFrame(50, false);
    const double full = sSecondsPerFrame(50, true);
    state.counters["x_empty"] = empty > 0 ? full / empty : 0;
}
BENCHMARK(BM_InventoryAndStashDrawn)->Unit(benchmark::kMillisecond);
