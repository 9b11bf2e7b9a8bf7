#include "client/draw/floor_pass.h"

#include "client/draw/light_map.h"
#include "client/draw/view.h"
#include "client/draw/world_tiles.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "gfx/gl_tiles.h"
#include "levels/dungeon.h"
#include "platform/clock.h"

namespace
{
constexpr std::uint32_t kHidden = TILE_ENTRY_FADED_OUT | TILE_ENTRY_HIDDEN;
constexpr std::uint32_t kOrientationRoof = 15;

DrawUnitFn sUnitDrawer = nullptr;

GfxTile* sView(const TileEntry* t) { return WorldTilesGetView(const_cast<TileRecord*>(t->tile)); }

std::uint32_t sLayer(const TileEntry* t) { return (t->flags & TILE_ENTRY_LAYER_MASK) >> TILE_ENTRY_LAYER_SHIFT; }

void sTimedRemoval(TileEntry* t, std::uint32_t now)
{
    if ((t->popFlags & WALL_FADE_TIMED_REMOVAL) && now - t->fadeStart >= WALL_FADE_MS)
    {
        t->popFlags &= static_cast<std::uint8_t>(~WALL_FADE_TIMED_REMOVAL);
        t->flags |= TILE_ENTRY_HIDDEN;
    }
}

bool sDrawFloorTile(GameView* view, TileEntry* t, std::int32_t sx, std::int32_t sy, std::int32_t x, std::int32_t y)
{
    if ((t->flags & kHidden) || !t->tile || t->tile->keyA != 0 || !RectContainsPoint(view->cull, sx, sy))
        return false;
    GfxFloorVertex grid[kFloorGrid * kFloorGrid];
    BuildFloorVertices(sx, sy, x, y, false, grid);
    GfxTileArgs args{sView(t), sx, sy, grid, nullptr, 0, 0, 255};
    VrGfxDrawTile(&args);
    t->flags |= TILE_ENTRY_SEEN;
    return true;
}

void sFloorsOfRoom(GameView* view, DungeonRoom* room)
{
    DungeonRoomCoords rc{};
    DungeonGetRoomCoords(room, &rc);
    std::uint32_t n = 0;
    TileEntry* floors = DungeonGetRoomTileList2(room, &n);
    for (std::uint32_t layer = 1; layer <= 2; ++layer)
        for (std::uint32_t i = 0; floors && i < n; ++i)
        {
            TileEntry* t = &floors[i];
            if (sLayer(t) != layer)
                continue;
            if (sDrawFloorTile(view, t, t->screenX + 80 - view->originX, t->screenY - 80 - view->originY,
                               t->tileX * 5 + rc.subtileX, t->tileY * 5 + rc.subtileY))
                ++DrawFrameStatsForPass().floors;
        }
}

void sDrawWallEntry(GameView* view, const DrawListEntry* e, std::uint32_t now, bool fade)
{
    auto* t = static_cast<TileEntry*>(e->object);
    if (fade)
        WallFadeStep(t, now);
    sTimedRemoval(t, now);
    if ((t->flags & kHidden) || !t->tile)
        return;
    std::int32_t offsets[6][2];
    WallLightOffsets(t->tile->direction, t->popFlags & WALL_FADE_FADED, offsets);
    std::uint32_t lights[kWallLights];
    for (int i = 0; i < kWallLights; ++i)
        lights[i] = LightMapSample(e->x + offsets[i][0] * 8, e->y + offsets[i][1] * 8);
    GfxTileArgs args{sView(t),
                     t->screenX - view->originX + view->rect.left,
                     t->screenY - view->originY + view->rect.top,
                     nullptr,
                     lights,
                     static_cast<std::int32_t>(lights[0] & 0xFF),
                     0,
                     t->alpha};
    const int drawn = t->alpha > 254 ? VrGfxDrawLitTile(&args) : VrGfxDrawLitTileAlpha(&args, t->alpha);
    if (drawn)
    {
        t->flags |= TILE_ENTRY_SEEN;
        ++DrawFrameStatsForPass().walls;
    }
}

template <typename Fn>
void sEachCell(GameView* view, Fn fn)
{
    WallDrawList& l = view->list;
    if (!l.grid)
        return;
    for (std::uint32_t i = 0; i < l.side * l.side; ++i)
        fn(l.grid[i]);
}
} // namespace

void WallLightOffsets(std::int32_t direction, bool faded, std::int32_t out[6][2])
{
    static const std::int8_t kTable[5][2][6][2] = {
        {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {{{2, 5}, {2, 3}, {2, 1}, {2, -1}, {2, -3}, {2, -5}},
         {{-2, 5}, {-2, 3}, {-2, 1}, {-2, -1}, {-2, -3}, {-2, -5}}},
        {{{-5, 2}, {-3, 2}, {-1, 2}, {1, 2}, {3, 2}, {5, 2}},
         {{-5, -2}, {-3, -2}, {-1, -2}, {1, -2}, {3, -2}, {5, -2}}},
        {{{2, 5}, {2, 3}, {2, 2}, {2, 2}, {3, 2}, {5, 2}},
         {{-2, 5}, {-2, 3}, {-2, -2}, {-2, -2}, {3, -2}, {5, -2}}},
        {{{-5, 2}, {-3, 2}, {-1, 2}, {2, -1}, {2, -3}, {2, -5}},
         {{-5, -2}, {-3, -2}, {-1, -2}, {-2, -1}, {-2, -3}, {-2, -5}}},
    };
    // Directions outside 0-9 come from a tile file: they sample their own point.
    const int row = direction >= 0 && direction <= 9 ? direction % 5 : 0;
    for (int i = 0; i < 6; ++i)
        out[i][0] = kTable[row][faded][i][0], out[i][1] = kTable[row][faded][i][1];
}

void BuildFloorVertices(std::int32_t sx, std::int32_t sy, std::int32_t x, std::int32_t y, bool unlit,
                        GfxFloorVertex* out)
{
    for (int r = 0; r < kFloorGrid; ++r)
        for (int c = 0; c < kFloorGrid; ++c)
        {
            const std::uint32_t light = unlit ? 0xFFFFFFFFu : LightMapSample((x + c) * 8, (y + r) * 8);
            out[r * kFloorGrid + c] = {static_cast<std::uint8_t>(light),
                                       static_cast<std::uint8_t>(light >> 8),
                                       static_cast<std::uint8_t>(light >> 16),
                                       static_cast<std::uint8_t>(light >> 24),
                                       sx + 16 * (c - r),
                                       sy + 8 * (c + r)};
        }
}

void DrawFloorPass(GameView* view)
{
    // Without the player or its room nothing of the world is drawn this frame.
    DungeonRoom* room = GetPlayerRoom();
    if (!GetPlayerUnit() || !room)
        return;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room, &near, &count);
    for (std::uint32_t i = 0; near && i < count; ++i)
        if (near[i])
            sFloorsOfRoom(view, near[i]);
}

void DrawSunkenWalls(GameView* view)
{
    const std::uint32_t now = GetTickCount();
    sEachCell(view,
              [&](DrawGridCell& cell)
              {
        for (DrawListEntry* e = cell.sunken; e; e = e->next)
            sDrawWallEntry(view, e, now, false);
    });
}

void DrawCellFlatLists(GameView* view)
{
    sEachCell(view,
              [&](DrawGridCell& cell)
              {
        for (DrawListEntry* e = cell.flat; e; e = e->next)
        {
            if (e->kind == DRAW_ENTRY_TILE)
            {
                auto* t = static_cast<TileEntry*>(e->object);
                if ((t->flags & kHidden) || !t->tile)
                    continue;
                const std::uint32_t light = LightMapSample(e->x, e->y);
                const std::uint32_t lights[kWallLights] = {light, light, light, light, light, light};
                GfxTileArgs args{sView(t),
                                 t->screenX - view->originX + view->rect.left,
                                 t->screenY - view->originY + view->rect.top,
                                 nullptr,
                                 lights,
                                 4,
                                 0,
                                 255};
                VrGfxDrawLitTileEx(&args);
            }
            else if (e->kind == DRAW_ENTRY_UNIT &&
                     ClientDrawUnit(view, static_cast<CUnit*>(e->object), LightMapSample(e->x, e->y)))
                ++DrawFrameStatsForPass().units;
        }
    });
}

void DrawWallsAndUnits(GameView* view)
{
    const std::uint32_t now = GetTickCount();
    sEachCell(view,
              [&](DrawGridCell& cell)
              {
        for (DrawListEntry* e = cell.walls; e; e = e->next)
            sDrawWallEntry(view, e, now, true);
        for (DrawListEntry* e = cell.units; e; e = e->next)
            if (ClientDrawUnit(view, static_cast<CUnit*>(e->object), LightMapSample(e->x, e->y)))
                ++DrawFrameStatsForPass().units;
    });
}

bool OverheadTileInPass(std::uint32_t flags, std::uint32_t pass)
{
    // All of the pass's bits: a tile of layer 3 takes part in passes 1, 2 and 3.
    const std::uint32_t bits = pass << TILE_ENTRY_LAYER_SHIFT;
    return (flags & bits) == bits;
}

void DrawOverheadTiles(GameView* view)
{
    const std::uint32_t now = GetTickCount();
    for (std::uint32_t pass = 1; pass <= 4; ++pass)
        sEachCell(view,
                  [&](DrawGridCell& cell)
                  {
            for (DrawListEntry* e = cell.overhead; e; e = e->next)
            {
                auto* t = static_cast<TileEntry*>(e->object);
                if (!OverheadTileInPass(t->flags, pass) || t->orientation != kOrientationRoof)
                    continue;
                // Roof pieces are drawn from their blocks as walls are, at their own place.
                sDrawWallEntry(view, e, now, true);
            }
        });
}

bool DrawPlainFigure(GameView* view, CUnit* u)
{
    const std::int32_t x = (u->x - u->y) * 16 - view->originX + view->rect.left;
    const std::int32_t y = (u->x + u->y) * 8 - view->originY + view->rect.top;
    if (x < view->rect.left - 16 || x > view->rect.right + 16 || y < view->rect.top || y > view->rect.bottom + 64)
        return false;
    const int colour = u->type == CUNIT_PLAYER ? 255 : u->type == CUNIT_MONSTER ? 250 : 245;
    VrGfxFillRectAlpha(x - 8, y - 48, x + 8, y, colour, 255);
    return true;
}

void DrawSetUnitDrawer(DrawUnitFn drawer) { sUnitDrawer = drawer; }

bool ClientDrawUnit(GameView* view, CUnit* unit, std::uint32_t light)
{
    return sUnitDrawer ? sUnitDrawer(view, unit, light) : DrawPlainFigure(view, unit);
}
