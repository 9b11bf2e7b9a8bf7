/*
 * Walks the near rooms' floor tiles and the view's grid of draw lists, turning each visible tile
 * or unit into a renderer call lit by the light map. DrawFloorPass sets the file's shared state,
 * the floor bounds and the splash triggers, before any tile is drawn, and sDrawFloorTile then
 * reads and updates it. The other passes go through sEachCell, and walls and roof pieces share
 * sDrawWallEntry. Units go through ClientDrawUnit, which calls the installed drawer or falls back
 * to a plain figure. Nothing here sorts: what covers what follows from the order of passes, cells
 * and list entries.
 */
#include "client/draw/floor_pass.h"

#include <algorithm>
#include <climits>

#include "client/looks/light_map.h"
#include "client/draw/view.h"
#include "client/draw/weather.h"
#include "client/act/game_clock.h"
#include "client/skills/client_skills.h"
#include "client/draw/world_tiles.h"
#include "client/act/view_state.h"
#include "client/units/select_rules.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "gfx/gl/gl_tiles.h"
#include "gfx/render_options.h"
#include "levels/dungeon.h"
#include "platform/clock.h"
#include "tables/levels.h"
#include "tables/seed.h"

namespace
{
// Either bit alone keeps a tile off the screen, since the tests ask for a nonzero overlap and not
// for both bits.
constexpr std::uint32_t kHidden = TILE_ENTRY_FADED_OUT | TILE_ENTRY_HIDDEN;
constexpr std::uint32_t kOrientationRoof = 15;

// Outlives a frame: GameDrawStart installs the drawer and GameDrawStop sets it back to null.
DrawUnitFn sUnitDrawer = nullptr;
// The floors drawn this pass, widened only while border tiles are to be drawn.
FloorBounds sBounds;
// Rain splashes and mud bubbles on splash surfaces: a pass may add them when its trigger is set.
constexpr std::uint16_t kSplashSurface = 0x2;
// The stamps carry over from frame to frame and space the effects out; the two switches and the
// chance are worked out afresh by each DrawFloorPass and hold for all its tiles.
struct SplashTriggers
{
    std::uint32_t splashStamp = 0, bubbleStamp = 0;
    bool splash = false, bubble = false;
    std::uint32_t chance = 0; // of 1000
} sSplash;

void sSplashSurface(const TileEntry* t, std::int32_t sx, std::int32_t sy, std::int32_t x, std::int32_t y)
{
    // Leaving before the roll matters: SeedStep is called on the player's own unit seed, so it is
    // stepped only for a splash surface in a frame with a trigger set.
    if (!(t->tile->flags & kSplashSurface) || (!sSplash.splash && !sSplash.bubble))
        return;
    // One roll serves both effects. With both triggers set and a chance of 300, a roll of 50 adds
    // a splash and a bubble, 200 adds only the splash, and 700 adds neither.
    const std::uint32_t v = SeedStep(ClientSkillsUnitSeed(GetPlayerUnit())) % 1000;
    if (sSplash.splash && v < sSplash.chance)
        ParticleAddSplash(sx, sy, x << 16, y << 16);
    // Rolls 0 to 99 of 1000 pass, a fixed one in ten, whatever the rain.
    if (sSplash.bubble && v <= 99)
        ParticleAddBubble(sx, sy, x << 16, y << 16);
}

// Floors and units are placed on the flat view, so wall and ground pieces must be too: with the
// perspective view on, the renderer would take their screen position for a map point and
// throw most of them away. The switch is put back after the one call.
class FlatTileDraw
{
  public:
    // A saved value of 0 means there was nothing to switch off, and the destructor then leaves the
    // renderer's setting alone.
    FlatTileDraw() : saved_(VrGfxIsPerspectiveView() ? VrGfxIsPerspectiveOn() : 0)
    {
        if (saved_)
            VrGfxSetPerspectiveOn(0);
    }
    ~FlatTileDraw()
    {
        if (saved_)
            VrGfxSetPerspectiveOn(saved_);
    }
    // A copy would put the setting back a second time, at the end of its own scope, so copying is
    // ruled out.
    FlatTileDraw(const FlatTileDraw&) = delete;
    FlatTileDraw& operator=(const FlatTileDraw&) = delete;

  private:
    int saved_;
};

// Reads the tile record without a null check of its own, so callers test t->tile first.
GfxTile* sView(const TileEntry* t) { return WorldTilesGetView(const_cast<TileRecord*>(t->tile)); }

std::uint32_t sLayer(const TileEntry* t) { return (t->flags & TILE_ENTRY_LAYER_MASK) >> TILE_ENTRY_LAYER_SHIFT; }

// Ends a timed removal once WALL_FADE_MS have gone by since fadeStart: the timer flag is dropped
// and the tile becomes hidden, which the kHidden tests in the draw functions then respect.
void sTimedRemoval(TileEntry* t, std::uint32_t now)
{
    if ((t->popFlags & WALL_FADE_TIMED_REMOVAL) && now - t->fadeStart >= WALL_FADE_MS)
    {
        t->popFlags &= static_cast<std::uint8_t>(~WALL_FADE_TIMED_REMOVAL);
        t->flags |= TILE_ENTRY_HIDDEN;
    }
}

// Draws one floor tile and tells the caller whether to count it. The answer is true once the tile
// passes the tests, whatever the renderer call returns. Only the top corner (sx, sy) is tested
// against the cull rectangle, not the whole tile.
bool sDrawFloorTile(GameView* view, TileEntry* t, std::int32_t sx, std::int32_t sy, std::int32_t x, std::int32_t y)
{
    if ((t->flags & kHidden) || !t->tile || t->tile->keyA != 0 || !RectContainsPoint(view->cull, sx, sy))
        return false;
    GfxFloorVertex grid[kFloorGrid * kFloorGrid];
    BuildFloorVertices(sx, sy, x, y, false, grid);
    GfxTileArgs args{sView(t), sx, sy, grid, nullptr, 0, 0, 255};
    VrGfxDrawTile(&args);
    sSplashSurface(t, sx, sy, x, y);
    t->flags |= TILE_ENTRY_SEEN;
    // Only tiles that passed the tests widen the bounds, so a culled tile does not move the edge
    // that the border rows start from.
    if (sBounds.on)
    {
        sBounds.minX = std::min(sBounds.minX, x), sBounds.maxX = std::max(sBounds.maxX, x);
        sBounds.minY = std::min(sBounds.minY, y), sBounds.maxY = std::max(sBounds.maxY, y);
    }
    return true;
}

// Three border tiles from the start rounded to whole tiles, a step apart.
void sBorderRow(GameView* view, TileEntry* edge, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy)
{
    // Integer division brings the start onto the five-subtile tile grid: a player at 203 gives a
    // row starting at 200.
    x = x / 5 * 5, y = y / 5 * 5;
    for (int k = 0; k < 3; ++k, x += dx, y += dy)
    {
        std::int32_t sx = x, sy = y + 5;
        DungeonSubtileToScreen(&sx, &sy);
        sx += 80 - view->originX;
        sy += 40 - 80 - view->originY;
        if (sDrawFloorTile(view, edge, sx, sy, x, y))
            ++DrawFrameStatsForPass().floors;
    }
}

// Draws a room's floors in two sweeps over the same list, so a layer 2 tile lands over the layer 1
// tiles of its room. Tiles of other layers are passed over.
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
            // The offsets of 80 lead from the tile's stored screen point to the top corner that
            // BuildFloorVertices starts from; tile positions are scaled by 5 into subtiles and
            // moved by the room's own origin.
            if (sDrawFloorTile(view, t, t->screenX + 80 - view->originX, t->screenY - 80 - view->originY,
                               t->tileX * 5 + rc.subtileX, t->tileY * 5 + rc.subtileY))
                ++DrawFrameStatsForPass().floors;
        }
}

// Draws one wall or roof entry. The fade step and the timed removal come before the hidden test,
// so a tile whose time runs out in this frame is already left out of it.
void sDrawWallEntry(GameView* view, const DrawListEntry* e, std::uint32_t now, bool fade)
{
    auto* t = static_cast<TileEntry*>(e->object);
    if (fade)
        WallFadeStep(t, now);
    sTimedRemoval(t, now);
    if ((t->flags & kHidden) || !t->tile)
        return;
    // Offsets are in subtiles while the entry's position is at the light map's scale of eight to a
    // subtile, hence the factor 8 below.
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
    // Lives to the end of the function, so the perspective setting returns only after the draw
    // call.
    const FlatTileDraw flat;
    // Only full alpha, 255, takes the opaque call. Anything lower is blended, and if drawn is
    // counted both as a wall and as faded.
    const int drawn = t->alpha > 254 ? VrGfxDrawLitTile(&args) : VrGfxDrawLitTileAlpha(&args, t->alpha);
    if (drawn)
    {
        t->flags |= TILE_ENTRY_SEEN;
        ++DrawFrameStatsForPass().walls;
        if (t->alpha < 255)
            ++DrawFrameStatsForPass().faded;
    }
}

// Hands each cell of the side by side grid to fn in index order, which makes that order the
// back-to-front order of a pass. Without a grid fn is not called.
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
    // Indexed by row, by faded, then by sample. Row 1 runs along y at x = 2, row 2 along x at y =
    // 2, and rows 3 and 4 take three samples along each of the two axes. The faded half mirrors
    // the 2 to -2.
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
    // Direction 7 uses row 2, so its first sample is (-5, 2), or (-5, -2) when faded. Direction 12
    // falls to row 0 and gets zero offsets.
    for (int i = 0; i < 6; ++i)
        out[i][0] = kTable[row][faded][i][0], out[i][1] = kTable[row][faded][i][1];
}

// Lays the vertices out as a diamond: column 5 of row 0 is at (sx + 80, sy + 40), row 5 of column
// 0 at (sx - 80, sy + 40), and the last vertex at (sx, sy + 80).
void BuildFloorVertices(std::int32_t sx, std::int32_t sy, std::int32_t x, std::int32_t y, bool unlit,
                        GfxFloorVertex* out)
{
    for (int r = 0; r < kFloorGrid; ++r)
        for (int c = 0; c < kFloorGrid; ++c)
        {
            // The last column samples subtile x + 5, which is the first column of the next tile,
            // so neighbours get equal light on their shared edge and no seam shows.
            const std::uint32_t light = unlit ? 0xFFFFFFFFu : LightMapSample((x + c) * 8, (y + r) * 8);
            out[r * kFloorGrid + c] = {static_cast<std::uint8_t>(light),
                                       static_cast<std::uint8_t>(light >> 8),
                                       static_cast<std::uint8_t>(light >> 16),
                                       static_cast<std::uint8_t>(light >> 24),
                                       sx + 16 * (c - r),
                                       sy + 8 * (c + r)};
        }
}

// Sets up the bounds and triggers, draws the floors of the near rooms, then adds the border tiles.
// The borders must come last because they start from the bounds those floors leave behind.
void DrawFloorPass(GameView* view)
{
    // Without the player or its room nothing of the world is drawn this frame.
    DungeonRoom* room = GetPlayerRoom();
    if (!GetPlayerUnit() || !room)
        return;
    const LevelsRecord* level = DataTblsGetLevelRecord(DungeonGetLevelIdOfRoom(room));
    sBounds = FloorBounds{};
    sBounds.on = FloorBordersShown(level ? level->nDrawEdges : 0, SelectGetPanelMode(), VrGfxGetResolutionMode());
    const std::uint32_t frame = GetGameFrameCount();
    sSplash.chance = static_cast<std::uint32_t>(ParticleGetRainIntensity() * 1000);
    sSplash.splash = sSplash.bubble = false;
    // With a stamp of 100 the next trigger comes at frame 104. The stamp moves on even when it is
    // not raining, and the switch then stays off.
    if (frame > sSplash.splashStamp + 3)
        sSplash.splashStamp = frame, sSplash.splash = sSplash.chance != 0;
    if (ParticleLevelHasMud() && frame > sSplash.bubbleStamp + 25)
        sSplash.bubbleStamp = frame, sSplash.bubble = true;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room, &near, &count);
    for (std::uint32_t i = 0; near && i < count; ++i)
        if (near[i])
            sFloorsOfRoom(view, near[i]);
    // The edge tile belongs to the act, so a room without one gets no borders.
    if (sBounds.on && room->act)
    {
        const CUnit* player = GetPlayerUnit();
        DrawFloorBorders(view, &room->act->actTile, player->x, player->y, &sBounds);
    }
    // Stops later floor draws from widening the bounds outside a pass.
    sBounds.on = false;
}

bool FloorBordersShown(std::uint32_t drawEdges, int panelMode, int resolutionMode)
{
    return drawEdges != 0 && panelMode == 0 && resolutionMode == 2;
}

// Adds up to four rows, one for each side the player is near, and returns the widened bounds to
// the caller. It works on sBounds because sDrawFloorTile widens that one.
void DrawFloorBorders(GameView* view, TileEntry* edge, std::int32_t px, std::int32_t py, FloorBounds* bounds)
{
    // Nothing drawn gives no edge to follow; a null entry draws nothing.
    if (!edge || !edge->tile || bounds->minX > bounds->maxX || bounds->minY > bounds->maxY)
        return;
    const FloorBounds saved = sBounds;
    sBounds = *bounds;
    sBounds.on = true;
    const bool perspective = VrGfxHasRenderer() && VrGfxIsPerspectiveView();
    // t1 is the reach towards the low sides and t2 towards the high sides. In the flat view, a
    // player at x 120 with minX 100 is 20 away, under 30, so a row is drawn at x 95.
    const std::int64_t t1 = perspective ? 33 : 30, t2 = perspective ? 23 : 25;
    // Each test reads the bounds as the rows before it left them.
    if (std::int64_t{px} - sBounds.minX < t1)
        sBorderRow(view, edge, sBounds.minX - 5, py, 0, -5);
    if (std::int64_t{sBounds.maxX} - px < t2)
        sBorderRow(view, edge, sBounds.maxX + 5, py, 0, 5);
    if (std::int64_t{py} - sBounds.minY < t1)
        sBorderRow(view, edge, px, sBounds.minY - 5, -5, 0);
    if (std::int64_t{sBounds.maxY} - py < t2)
        sBorderRow(view, edge, px, sBounds.maxY + 5, 5, 0);
    *bounds = sBounds;
    // When bounds is sBounds itself, as in DrawFloorPass, the switch was on and the widened values
    // stay. When the switch was off, sBounds gets its former contents back and only the caller's
    // copy is widened.
    bounds->on = saved.on;
    sBounds = saved.on ? *bounds : saved;
}

// Passes false for the fade, so these walls take no fade step, though a timed removal still runs
// out here.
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
            // The kind must be checked before the cast, because object is an untyped pointer to
            // either a tile or a unit.
            if (e->kind == DRAW_ENTRY_TILE)
            {
                auto* t = static_cast<TileEntry*>(e->object);
                if ((t->flags & kHidden) || !t->tile)
                    continue;
                // A flat piece takes one sample at its own place for all its lights, where a
                // standing wall samples along its length.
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
                // Scoped to the tile branch, so the perspective setting is back before the next
                // entry, which may be a unit.
                const FlatTileDraw flat;
                VrGfxDrawLitTileEx(&args);
            }
            else if (e->kind == DRAW_ENTRY_UNIT &&
                     ClientDrawUnit(view, static_cast<CUnit*>(e->object), LightMapSample(e->x, e->y)))
                ++DrawFrameStatsForPass().units;
        }
    });
}

// Within a cell the walls go first and its units over them; cells later in the grid can then cover
// both.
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
    // Pass 3 needs two bits, so a tile of layer 1 is left out of it: 1 & 3 is 1, not 3.
    return (flags & bits) == bits;
}

// The pass is the outer loop, so the whole grid finishes one pass before the next begins and
// higher pieces cover lower ones across cells.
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

// Projects the unit's subtile position to its foot point: a unit at (10, 4) lies at (96, 112)
// before the origin is taken off.
bool DrawPlainFigure(GameView* view, CUnit* u)
{
    const std::int32_t x = (u->x - u->y) * 16 - view->originX + view->rect.left;
    const std::int32_t y = (u->x + u->y) * 8 - view->originY + view->rect.top;
    // The figure rises 48 from its foot, so a foot below the bottom edge can still show and gets a
    // margin of 64, while one above the top edge shows nothing.
    if (x < view->rect.left - 16 || x > view->rect.right + 16 || y < view->rect.top || y > view->rect.bottom + 64)
        return false;
    const int colour = u->type == CUNIT_PLAYER ? 255 : u->type == CUNIT_MONSTER ? 250 : 245;
    VrGfxFillRectAlpha(x - 8, y - 48, x + 8, y, colour, 255);
    return true;
}

void DrawSetUnitDrawer(DrawUnitFn drawer) { sUnitDrawer = drawer; }

// Marks the unit only when something was drawn; the mark is not cleared here, so a refusal leaves
// an earlier one standing.
bool ClientDrawUnit(GameView* view, CUnit* unit, std::uint32_t light)
{
    const bool drawn = sUnitDrawer ? sUnitDrawer(view, unit, light) : DrawPlainFigure(view, unit);
    if (drawn)
        unit->flags1 |= CUNIT_F1_DRAWN;
    return drawn;
}
