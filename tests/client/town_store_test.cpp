// The town's panels against the project's own server in process: a talk that opens the NPC's
// menu, Trade that opens the store, a purchase into the belt and sales made only through the
// store's panel (a worn buckler by the Sell button and a click on its box, and the bought potion taken from its belt box to the
// cursor and dropped on the goods), the client's gold and items following the server's answers,
// and the save the server writes at the leave holding what was traded.
#include "client_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/client_wiring.h"
#include "client/core/client_env.h"
#include "client/core/dispatch.h"
#include "client/core/senders.h"
#include "client/game/game_mouse.h"
#include "client/handlers/ui_handlers.h"
#include "client/game/cursor.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/control/belt_items.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/npc/npc_store.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/panels/town_panels.h"
#include "gameui/panels/waypoint_panel.h"
#include "model/items/inventory.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "proto/client_commands.h"
#include "proto/char_image_layout.h"
#include "server/e2e/bot_fixture.h"
#include "server/players/char_image.h"
#include "support/char_waypoints.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/tool_run.h"
#include "tables/data_tbls.h"
#include "tables/objects.h"
#include "tables/waypoint.h"
#include "gameui/widgets/ui_widget.h"
#include <fstream>
#include <iterator>

namespace
{

int sCount(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}
constexpr std::uint32_t kMerchants[] = {147, 148, 154};

struct StoreRun
{
    bool loaded = false, started = false, done = false;
    DWORD loadedAt = 0, stageAt = 0;
    int stage = 0, tries = 0;
    std::uint32_t npc = 0, npcClass = 0, bought = 0, sold = 0, soldLoc = 0;
    std::string boughtCode;
    std::int32_t goldStart = -1, goldAfterBuy = -1, goldAfterSale = -1;
    std::int32_t goldBeforeBeltSale = -1, goldAfterBeltSale = -1;
    std::uint32_t serverGoldAfterBuy = 0, serverGoldAfterSale = 0, boughtUnit = 0;
    bool menuOpened = false, storeOpened = false, boughtHeld = false, soldGone = false;
    bool drank = false, boughtInBelt = false, beltSoldGone = false;
    std::string failure;
    std::uint8_t lastResult[15] = {};
    int results = 0;
} sRun;

void sObserve(const std::uint8_t* m, int length)
{
    if (m[0] == 0x04 && !sRun.loaded)
        sRun.loaded = true, sRun.loadedAt = GetTickCount();
    if (m[0] == 0x2A && length >= 15)
        std::copy(m, m + 15, sRun.lastResult), ++sRun.results;
}

void sSend(std::uint8_t id, std::uint32_t a, std::uint32_t b)
{
    std::uint8_t m[9] = {id};
    WriteLe32(m + 1, a);
    WriteLe32(m + 5, b);
    SendGameMessage(m, sizeof m);
}

std::vector<CItemView> sItems(CUnit* holder)
{
    std::vector<CItemView> v(256);
    v.resize(static_cast<std::size_t>(std::min(CItemsListHolder(holder, v.data(), 256), 256)));
    return v;
}

bool sHolds(CUnit* holder, std::uint32_t id)
{
    for (const CItemView& v : sItems(holder))
        if (v.id == id)
            return true;
    return false;
}

// Far off, a click on the ground towards the unit, as a player's would be (the hero stands at
// the screen's centre; a subtile is 16 pixels across and 8 down each way).
void sWalkTowards(CUnit* unit, const CUnit* p)
{
    const int dx = unit->x - p->x, dy = unit->y - p->y + 2;
    double sx = (dx - dy) * 16.0, sy = (dx + dy) * 8.0;
    const double f = std::min({1.0, 240.0 / std::max(1.0, std::abs(sx)), 170.0 / std::max(1.0, std::abs(sy))});
    const int x = 320 + static_cast<int>(sx * f), y = 240 + static_cast<int>(sy * f);
    GameOnButton(WM_LBUTTONDOWN, x, y, false);
    GameOnButton(WM_LBUTTONUP, x, y, false);
}

void sFindNpc(CUnit* u, void*)
{
    if (!sRun.npc && std::find(std::begin(kMerchants), std::end(kMerchants), u->classId) != std::end(kMerchants))
        sRun.npc = u->id, sRun.npcClass = u->classId;
}

void sFail(const std::string& why)
{
    sRun.failure = why;
    sRun.done = true;
    GameLeave();
}

void sPump()
{
    Sleep(2);
    CUnit* p = GetPlayerUnit();
    if (ClientGetCurrentState() != CLIENT_STATE_PLAY || !sRun.loaded || !p || sRun.done)
        return;
    const DWORD now = GetTickCount();
    if (!sRun.started)
    {
        // The UI's start step, as the game's UI would run it.
        NpcMenuInit();
        WaypointPanelInit();
        sRun.started = true;
    }
    NpcMenuUpdate();
    if (now - sRun.loadedAt < 1000)
        return;
    CUnit* npc = sRun.npc ? FindUnit(sRun.npc, CUNIT_MONSTER) : nullptr;
    if (now - sRun.loadedAt > 60000)
    {
        const ClientUiMessageLog& log = ClientGetUiMessageLog();
        return sFail("stage " + std::to_string(sRun.stage) + " did not end in a minute (quest flags " +
                     std::to_string(log.count[0x28]) + ", menu messages " + std::to_string(log.count[0x62]) +
                     ", talk stage " + std::to_string(NpcGetStage()) + ", dialogs " +
                     std::to_string(DialogGetOpenCount()) + ", hero at " + std::to_string(p->x) + " " +
                     std::to_string(p->y) + ", NPC " + std::to_string(sRun.npc) + " at " +
                     (npc ? std::to_string(npc->x) + " " + std::to_string(npc->y) : std::string("-")) +
                     ", sends " + std::to_string(ClientGetSendStats().messagesSent) + ")");
    }
    switch (sRun.stage)
    {
    case 0: // a merchant in sight, walked up to and talked to until its menu opens
        if (!sRun.npc)
            CUnitForEachMain(CUNIT_MONSTER, sFindNpc, nullptr);
        if (!npc)
            return;
        if (NpcMenuDialog())
        {
            sRun.menuOpened = true;
            sRun.stage = 1, sRun.stageAt = now;
            return;
        }
        if (now - sRun.stageAt > 400)
        {
            if (std::max(std::abs(npc->x - p->x), std::abs(npc->y - p->y)) > 4)
                sWalkTowards(npc, p);
            else
                sSend(CCMD_INTERACT, CUNIT_MONSTER, sRun.npc);
            sRun.stageAt = now;
        }
        return;
    case 1: // Trade, chosen in the menu as a click would (the entries follow the title)
    {
        const NpcMenuRecord* r = NpcMenuGetRecord(sRun.npcClass);
        for (int i = 0; i < r->count; ++i)
            if (r->entries[i].action == NpcAction::Trade)
            {
                NpcMenuChoose(i + 1);
                sRun.storeOpened = GetPanelState(PANEL_STORE) != 0;
                sRun.stage = 2, sRun.stageAt = now;
                return;
            }
        return sFail("the menu has no trade entry");
    }
    case 2: // the goods come; the cheapest potion, else the first good, is bought at once
    {
        if (now - sRun.stageAt < 1500 || !npc)
            return;
        // The start's potions fill the belt: one is drunk first, so that the purchase goes there.
        if (!sRun.drank)
        {
            BeltUseItem(0, false);
            sRun.drank = true, sRun.stageAt = now;
            return;
        }
        const std::vector<CItemView> mine = sItems(p);
        if (std::count_if(mine.begin(), mine.end(), [](const CItemView& v) { return v.mode == ITEM_MODE_BELT; }) >=
            4)
        {
            if (now - sRun.stageAt < 5000)
                return;
            return sFail("the potion drunk stays in the belt");
        }
        const std::vector<CItemView> goods = sItems(npc);
        if (goods.empty())
            return sFail("no goods came");
        const CItemView* pick = &goods[0];
        for (const CItemView& g : goods)
            if (g.code[0] == 'h' && g.code[1] == 'p')
                pick = &g;
        sRun.goldStart = CStatsGetUnitStat(p, kStatGold);
        sRun.bought = pick->id, sRun.boughtCode = pick->code;
        if (!StoreBeginTransaction(FindUnit(pick->id, CUNIT_ITEM), false, 0, 0, false, true, false))
            return sFail("the purchase did not start");
        sRun.stage = 3, sRun.stageAt = now;
        return;
    }
    case 3: // the answer and the item's arrival end the wait
        if (StoreWaitDialog() || StoreIsPending() || now - sRun.stageAt < 500)
            return;
        // The gold comes in its own message after the answer: a loaded machine may take longer.
        if (static_cast<std::uint32_t>(CStatsGetUnitStat(p, kStatGold)) != ReadLe32(sRun.lastResult + 11) &&
            now - sRun.stageAt < 5000)
            return;
        sRun.goldAfterBuy = CStatsGetUnitStat(p, kStatGold);
        sRun.serverGoldAfterBuy = ReadLe32(sRun.lastResult + 11);
        if (sRun.lastResult[2] != 0)
            return sFail("the purchase was refused with code " + std::to_string(sRun.lastResult[2]));
        // The server names the unit the player now holds.
        sRun.boughtUnit = ReadLe32(sRun.lastResult + 7);
        sRun.boughtHeld = sHolds(p, sRun.boughtUnit);
        // The worn buckler is sold as a player sells it: the Sell button, then a click on its
        // box, which asks first.
        for (const CItemView& v : sItems(p))
            if (std::string(v.code) == "buc")
                sRun.sold = v.id, sRun.soldLoc = v.bodyLoc;
        if (!sRun.sold)
            return sFail("no buckler worn");
        if (!StoreClickButton(1) || StoreGetMode() != STORE_MODE_SELL)
            return sFail("the Sell button did not choose the sale");
        InvClickBodyLoc(p, CItemsInventory(p, false), static_cast<std::int32_t>(sRun.soldLoc));
        if (!StoreConfirmDialog())
            return sFail("the click on the buckler asked nothing");
        StoreConfirmAccept();
        sRun.stage = 4, sRun.stageAt = now;
        return;
    case 4:
        if (StoreWaitDialog() || StoreIsPending() || now - sRun.stageAt < 500)
            return;
        if (static_cast<std::uint32_t>(CStatsGetUnitStat(p, kStatGold)) != ReadLe32(sRun.lastResult + 11) &&
            now - sRun.stageAt < 5000)
            return;
        sRun.goldAfterSale = CStatsGetUnitStat(p, kStatGold);
        sRun.serverGoldAfterSale = ReadLe32(sRun.lastResult + 11);
        sRun.soldGone = !sHolds(p, sRun.sold);
        sRun.stage = 5, sRun.stageAt = now;
        return;
    case 5: // the bought potion, in its belt box, is clicked onto the cursor
    {
        for (const CItemView& v : sItems(p))
            if (v.id == sRun.boughtUnit && v.mode == ITEM_MODE_BELT)
            {
                sRun.boughtInBelt = true;
                BeltClickBox(v.x);
                sRun.stage = 6, sRun.stageAt = now;
                return;
            }
        return sFail("the bought " + sRun.boughtCode + " is not in the belt");
    }
    case 6: // and dropped on the goods, which sells it at once
    {
        CUnit* held = CursorGetItem();
        if (!held || held->id != sRun.boughtUnit)
        {
            if (now - sRun.stageAt < 5000)
                return;
            return sFail("the belt's potion did not come to the cursor");
        }
        sRun.goldBeforeBeltSale = CStatsGetUnitStat(p, kStatGold);
        if (!StoreBeginTransaction(held, true, 0, 0, false, true, false))
        {
            if (now - sRun.stageAt < 5000)
                return;
            return sFail("the belt potion's sale did not start");
        }
        sRun.stage = 7, sRun.stageAt = now;
        return;
    }
    case 7:
        if (StoreWaitDialog() || StoreIsPending() || now - sRun.stageAt < 500)
            return;
        if (static_cast<std::uint32_t>(CStatsGetUnitStat(p, kStatGold)) != ReadLe32(sRun.lastResult + 11) &&
            now - sRun.stageAt < 5000)
            return;
        if (sRun.lastResult[2] != 1)
            return sFail("the belt potion's sale was answered with code " + std::to_string(sRun.lastResult[2]));
        sRun.goldAfterBeltSale = CStatsGetUnitStat(p, kStatGold);
        sRun.beltSoldGone = !sHolds(p, sRun.boughtUnit) && !CursorGetItem();
        // Closing the store ends the talk.
        SetPanelState(PANEL_STORE, PANEL_CLOSE, 0);
        sRun.done = true;
        GameLeave();
        return;
    }
}

// Second game: the town's waypoint touched until its panel opens, the wood's row clicked.
struct Travel
{
    bool loaded = false, started = false, done = false, opened = false;
    DWORD loadedAt = 0, sentAt = 0;
    int tries = 0;
    std::uint32_t waypoint = 0;
    std::vector<WaypointPanelEntry> listed;
    std::int32_t wx = 0, wy = 0, serverDistance = 0;
    // Where the client has its own player when the server's word on it comes in.
    std::int32_t clientLevel = -1, clientGap = -1;
    bool clientInRoom = false;
    DWORD clickedAt = 0;
    std::string failure;
} sTravel;

void sTravelObserve(const std::uint8_t* m, int)
{
    if (m[0] == 0x04 && !sTravel.loaded)
        sTravel.loaded = true, sTravel.loadedAt = GetTickCount();
}

void sFindWaypoint(CUnit* u, void*)
{
    const ObjectsRecord* row = static_cast<std::int32_t>(u->classId) < DataTblsGetObjectCount()
                                   ? DataTblsGetObjectRecord(static_cast<std::int32_t>(u->classId))
                                   : nullptr;
    if (!sTravel.waypoint && row && row->nOperateFn == 23)
        sTravel.waypoint = u->id;
}

void sTravelPump()
{
    Sleep(2);
    CUnit* p = GetPlayerUnit();
    if (ClientGetCurrentState() != CLIENT_STATE_PLAY || !sTravel.loaded || !p || sTravel.done)
        return;
    const DWORD now = GetTickCount();
    if (!sTravel.started)
        NpcMenuInit(), WaypointPanelInit(), sTravel.started = true;
    if (now - sTravel.loadedAt < 1000)
        return;
    if (now - sTravel.loadedAt > 60000)
    {
        sTravel.failure = "the waypoint panel did not open";
        sTravel.done = true;
        return GameLeave();
    }
    if (sTravel.opened)
    {
        // The server's own word on where the hero went.
        ClientServerUnit su;
        if (ClientGetLocalServer().findUnit && ClientGetLocalServer().findUnit(CUNIT_PLAYER, p->id, &su))
        {
            sTravel.serverDistance = std::max(std::abs(su.x - sTravel.wx), std::abs(su.y - sTravel.wy));
            sTravel.clientGap = std::max(std::abs(su.x - p->x), std::abs(su.y - p->y));
        }
        sTravel.clientLevel = p->levelId;
        sTravel.clientInRoom = p->room != nullptr && p->room == GetPlayerRoom();
        if (now - sTravel.clickedAt > 5000)
        {
            sTravel.done = true;
            GameLeave();
        }
        return;
    }
    if (!sTravel.waypoint)
        CUnitForEachMain(CUNIT_OBJECT, sFindWaypoint, nullptr);
    CUnit* w = sTravel.waypoint ? FindUnit(sTravel.waypoint, CUNIT_OBJECT) : nullptr;
    if (!w)
        return;
    if (GetPanelState(PANEL_WAYPOINTS))
    {
        sTravel.opened = true;
        sTravel.clickedAt = now, sTravel.wx = w->x, sTravel.wy = w->y;
        const WaypointPanelEntry* e = nullptr;
        const int n = WaypointGetEntries(&e);
        sTravel.listed.assign(e, e + n);
        for (int i = 0; i < n; ++i)
            if (e[i].levelId == 3)
            {
                // A click on the row, as the player makes it.
                int x = 0, y = 0;
                WaypointRowCentre(i, &x, &y);
                ZMsgParams down{}, up{};
                down.message = WM_LBUTTONDOWN, up.message = WM_LBUTTONUP;
                down.lParam = up.lParam = MAKELPARAM(x, y);
                WaypointOnMouseDown(&down);
                WaypointOnMouseUp(&up);
            }
        return;
    }
    if (now - sTravel.sentAt > 400)
    {
        sSend(CCMD_INTERACT, CUNIT_OBJECT, w->id);
        sTravel.sentAt = now;
    }
}

} // namespace

class TownStore : public BotGameTest
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        AppWireClient();
        TownPanelsInstall();
        UiSetScreenSize(640, 480); // the UI's frame, as its start sets it

        DispatchSetObserver(sObserve);
        ASSERT_TRUE(ClientCharFilePath("Tester", save_, sizeof save_));
        std::filesystem::create_directories(std::filesystem::path(save_).parent_path());
    }
    void TearDown() override
    {
        NpcMenuFree();
        WaypointPanelShutdown();
        while (DialogGetOpenCount() > 0)
            DialogCloseTop();
        DispatchSetObserver(nullptr);
        ClientServices services = ClientGetServices();
        services.pumpPlatformEvents = nullptr;
        ClientSetServices(services);
        DataTblsFreeAllTables();
        BotGameTest::TearDown();
    }
    TempDir home_;
    ScopedDataHome data_{home_.path().string()};
    ProgramFolderScope folder_;
    char save_[1200] = {};
};

TEST_F(TownStore, APurchaseAndASaleThroughTheStoreLeaveTheClientAsTheServerHasIt)
{
    ASSERT_EQ(RunMxtool(dir_, "char new --gold 5000 Tester war " + std::string(save_)).status, 0);
    const ToolRun before = RunMxtool(dir_, "char dump " + std::string(save_));
    ASSERT_EQ(before.status, 0) << before.out << before.err;
    sRun = StoreRun{};
    LaunchSettings settings{};
    settings.GAMETYPE = GAME_SINGLE;
    settings.ExpansionInstalled = 1;
    std::strcpy(settings.NAME, "Tester");
    ClientServices services = ClientGetServices();
    services.pumpPlatformEvents = sPump;
    ClientSetServices(services);
    EXPECT_EQ(ClientMain(nullptr, &settings), MODULE_LAUNCHER);
    ASSERT_TRUE(sRun.done);
    ASSERT_EQ(sRun.failure, "") << "NPC class " << sRun.npcClass;
    EXPECT_TRUE(sRun.menuOpened);
    EXPECT_TRUE(sRun.storeOpened);
    EXPECT_TRUE(sRun.boughtHeld) << sRun.boughtCode;
    EXPECT_LT(sRun.goldAfterBuy, sRun.goldStart) << "the gold fell by the price";
    EXPECT_EQ(static_cast<std::uint32_t>(sRun.goldAfterBuy), sRun.serverGoldAfterBuy);
    EXPECT_TRUE(sRun.soldGone);
    EXPECT_GT(sRun.goldAfterSale, sRun.goldAfterBuy) << "the sale paid";
    EXPECT_EQ(static_cast<std::uint32_t>(sRun.goldAfterSale), sRun.serverGoldAfterSale);
    // The potion went to a free belt box, and from there by the cursor back to the store.
    EXPECT_TRUE(sRun.boughtInBelt);
    EXPECT_TRUE(sRun.beltSoldGone);
    EXPECT_GT(sRun.goldAfterBeltSale, sRun.goldBeforeBeltSale) << "the belt potion's sale paid";
    EXPECT_FALSE(NpcIsInteracting());
    // The server's own record of the character: the potion bought and sold again, the buckler gone.
    const ToolRun dump = RunMxtool(dir_, "char dump " + std::string(save_));
    ASSERT_EQ(dump.status, 0) << dump.out << dump.err;
    EXPECT_EQ(sCount(dump.out, " " + sRun.boughtCode + " "), sCount(before.out, " " + sRun.boughtCode + " "))
        << before.out << dump.out;
    EXPECT_EQ(sCount(before.out, " buc "), 1) << before.out;
    EXPECT_EQ(sCount(dump.out, " buc "), 0) << dump.out;
}

TEST_F(TownStore, AWaypointChosenInThePanelTakesTheHeroThere)
{
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + std::string(save_)).status, 0);
    LaunchSettings settings{};
    settings.GAMETYPE = GAME_SINGLE;
    settings.ExpansionInstalled = 1;
    std::strcpy(settings.NAME, "Tester");
    ClientServices services = ClientGetServices();
    // A first game makes the save a played one, with its waypoint records.
    sTravel = Travel{};
    services.pumpPlatformEvents = []
    {
        Sleep(2);
        if (ClientGetCurrentState() == CLIENT_STATE_PLAY && sTravel.loaded &&
            GetTickCount() - sTravel.loadedAt > 500)
            GameLeave();
    };
    DispatchSetObserver(sTravelObserve);
    ClientSetServices(services);
    EXPECT_EQ(ClientMain(nullptr, &settings), MODULE_LAUNCHER);
    ASSERT_TRUE(CharKnowWaypoint(save_, 1)) << "the wood's waypoint";

    sTravel = Travel{};
    services.pumpPlatformEvents = sTravelPump;
    ClientSetServices(services);
    EXPECT_EQ(ClientMain(nullptr, &settings), MODULE_LAUNCHER);
    ASSERT_EQ(sTravel.failure, "");
    ASSERT_GE(sTravel.listed.size(), 2u);
    EXPECT_EQ(sTravel.listed[0].levelId, 1u);
    EXPECT_FALSE(sTravel.listed[0].active) << "the town, where the hero stands";
    EXPECT_EQ(sTravel.listed[1].levelId, 3u);
    EXPECT_TRUE(sTravel.listed[1].active);
    EXPECT_TRUE(WaypointAnswered());
    EXPECT_GT(sTravel.serverDistance, 20) << "the server took the hero away from the town's waypoint";
    // The client follows: its hero stands in a room of the wood, where the server has it.
    EXPECT_TRUE(sTravel.clientInRoom);
    EXPECT_EQ(sTravel.clientLevel, 3);
    EXPECT_GE(sTravel.clientGap, 0);
    EXPECT_LE(sTravel.clientGap, 10) << "the client's hero is where the server's is";
}
