/*
 * Prepares, runs and takes down the drawing of the game world. GameDrawStart must come first: it
 * sets up the tile and sprite caches, the unit drawer and the view, all tracked in one static
 * state that GameDrawStop uses to undo them. In between, GameDrawWorld centres the view on the
 * player each frame, loads the act's files and colours when the act has changed, and hands over to
 * the view's own drawing.
 */
#include "client/draw/game_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/archive/archive.h"
#include "client/act/screen_state.h"
#include "client/looks/cof_cache.h"
#include "client/looks/draw_request.h"
#include "client/draw/floor_pass.h"
#include "client/draw/unit_draw.h"
#include "client/looks/unit_gfx_info.h"
#include "client/draw/view.h"
#include "client/draw/world_tiles.h"
#include "client/act/game_act.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "gfx/gl/gl_tiles.h"
#include "gfx/render_options.h"
#include "gfx/sprites/sprite_cache.h"
#include "levels/dungeon.h"
#include "levels/tiles/tile_cache.h"
#include "platform/clock.h"
#include "util/log_thread.h"

namespace
{
struct GameDrawState
{
    GameView* view = nullptr;
    bool cache = false;
    bool sprites = false;      // the sprite cache was made here
    DWORD frontEndSprites = 0; // the size of the one it replaced
    DWORD usable = 0;
    int paletteAct = -1;
} sDraw;

// On entering an act: its common component files, and its colours (pal.dat: 256 RGB
// triples) into the renderer.
void sEnterAct()
{
    const DungeonAct* act = ClientGetAct();
    if (!act)
        return;
    const int n = DungeonGetActNo(act);
    // Runs every frame, so the work below is done only when the act number differs from the last
    // one.
    if (n == sDraw.paletteAct)
        return;
    // Recorded before the loading, so a missing palette file is logged once on entering the act
    // and not tried again each frame.
    sDraw.paletteAct = n;
    // Units bound to the old act's files let them go before the bank does.
    CUnitForEachMain(
        CUNIT_TYPES, [](CUnit* u, void*) { GfxClearUnitModeEntries(u); }, nullptr);
    GfxFreeCommonCofBank();
    GfxLoadCommonCofs(n);
    char name[64];
    std::snprintf(name, sizeof name, "DATA\\GLOBAL\\PALETTE\\ACT%d\\pal.dat", n + 1);
    void* buffer = nullptr;
    DWORD size = 0;
    if (!ZFileLoadFile(name, &buffer, &size, 0, nullptr))
    {
        LogMessage("%s: not in the game data; the world keeps the last colours", name);
        return;
    }
    // A file too short for 256 triples leaves the current colours in place; the buffer is still
    // released below.
    if (size >= 768)
    {
        GfxSetWorldPalette(static_cast<const std::uint8_t*>(buffer));
        // The renderer's entries are four bytes wide: colour 2 moves from bytes 6-8 of the file to
        // bytes 8-10 here, with byte 11 left zero.
        std::uint8_t palette[1024] = {};
        const auto* rgb = static_cast<const std::uint8_t*>(buffer);
        for (int i = 0; i < 256; ++i)
            std::memcpy(&palette[i * 4], &rgb[i * 3], 3);
        if (VrGfxHasRenderer())
            VrGfxSetPalette(palette);
    }
    ZFileUnloadFile(buffer);
}
} // namespace

void GameDrawStart()
{
    const ClientMemoryBudget b = ClientGetCacheBudget();
    // Clamped before narrowing, since a budget of 4 GB or more would otherwise wrap to a small
    // number.
    const auto usable = static_cast<DWORD>(std::min<std::uint64_t>(b.usable, 0xFFFFFFFFu));
    if (!sDraw.cache)
    {
        TileCacheInit(0, b.tileCache ? static_cast<DWORD>(b.tileCache) : TILE_CACHE_CLIENT_SIZE);
        WorldTilesInstall();
        sDraw.cache = true;
    }
    // The game's sprite cache is sized by the budget; the front end's (the UI window makes
    // one of its own size) comes back when the game ends.
    if (!sDraw.sprites)
    {
        // The size has to be read before SpriteCacheInit replaces the cache. Zero records that
        // there is none to bring back.
        sDraw.frontEndSprites = SpriteCacheIsReady() ? SpriteCacheGetMemorySize() : 0;
        SpriteCacheInit(0, b.spriteCache ? static_cast<DWORD>(b.spriteCache) : DWORD{24u << 20}, 512000, usable);
        sDraw.usable = usable;
        sDraw.sprites = true;
    }
    if (!GfxInitTokenTables())
        LogMessage("The name and token tables lack rows: units stand as plain figures");
    DrawSetUnitDrawer(GfxDrawWorldUnit);
    GfxResetPreload();
    ViewInitBuffers();
    sDraw.view = ViewCreate();
    const ClientScreen& s = ClientGetScreen();
    int w = s.screenWidth, h = s.screenHeight;
    if (VrGfxHasRenderer())
        VrGfxGetScreenSize(&w, &h);
    ViewSetRect(sDraw.view, 0, 0, w, h - 40);
    // Act numbers count from 0, so -1 matches none and the first frame loads the act's files.
    sDraw.paletteAct = -1;
}

void GameDrawStop()
{
    ViewDestroy(sDraw.view);
    // Cleared so that GameDrawWorld returns early until the next start.
    sDraw.view = nullptr;
    DrawSetUnitDrawer(nullptr);
    GfxClearMonsterClassLoads();
    if (sDraw.sprites)
    {
        SpriteCacheFlush(TRUE);
        if (sDraw.frontEndSprites)
            SpriteCacheInit(0, sDraw.frontEndSprites, 512000, sDraw.usable);
        sDraw.sprites = false;
    }
    ViewFreeBuffers();
    GfxFreeCommonCofBank();
    GfxFreePlayerCofBank();
    if (sDraw.cache)
    {
        TileCacheClose(1);
        OpenGLSetTileLoader(nullptr);
        TileCacheSetFreeHook(nullptr);
        TileCacheSetForgetHook(nullptr);
        sDraw.cache = false;
    }
}

GameView* GameGetView() { return sDraw.view; }

void GameDrawWorld()
{
    GameView* view = sDraw.view;
    const CUnit* player = GetPlayerUnit();
    if (!view || !player)
        return;
    // Puts the player in the middle: at (100, 60) in an 800 by 560 view the origin is 640 - 400 =
    // 240 and 1280 - 280 = 1000.
    std::int32_t x = (player->x - player->y) * 16 - (view->rect.right - view->rect.left) / 2;
    std::int32_t y = (player->x + player->y) * 8 - (view->rect.bottom - view->rect.top) / 2;
    ViewApplyShake(&x, &y);
    ViewSetOrigin(view, x, y);
    ViewUpdate(view, false);
    // Comes before the preload because entering an act clears the units' mode entries and frees
    // the common component files.
    sEnterAct();
    GfxPreloadNearbyUnits(true, GetTickCount());
    if (!VrGfxHasRenderer())
        return;
    ViewDrawWorld(view);
}
