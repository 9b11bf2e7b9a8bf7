// The passes that put the map on the screen, in the world draw's order: sunken walls, floors,
// flat lists, walls with the units of each cell, overhead tiles. Tiles take their vertex light
// from the light map; walls and overhead tiles carry their fades.
#pragma once

#include <cstdint>

struct CUnit;
struct GameView;
struct GfxFloorVertex;
struct TileEntry;

void DrawFloorPass(GameView* view);
void DrawSunkenWalls(GameView* view);
void DrawCellFlatLists(GameView* view);
void DrawWallsAndUnits(GameView* view);
void DrawOverheadTiles(GameView* view);
// The border tiles at the edge of the floors drawn: only at 800x600 with no panel open in a
// level that asks for them; rows of three of the act's edge tile, where the player is near
// the drawn floors' bounds (in subtiles; widened by every tile drawn).
struct FloorBounds
{
    std::int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    bool on = false;
};
bool FloorBordersShown(std::uint32_t drawEdges, int panelMode, int resolutionMode);
void DrawFloorBorders(GameView* view, TileEntry* edge, std::int32_t px, std::int32_t py, FloorBounds* bounds);
// Whether an overhead tile of these flags is drawn in pass 1 to 4.
bool OverheadTileInPass(std::uint32_t flags, std::uint32_t pass);

// The light sample points of a wall of a tile direction, in subtiles; faded walls sample on the
// other side. Direction 0 (and 5) samples its own point six times.
void WallLightOffsets(std::int32_t direction, bool faded, std::int32_t out[6][2]);
// A floor tile's 6 x 6 vertices at screen (sx, sy), its top corner, lit by the light map at
// subtile (x, y); an unlit tile takes full light.
void BuildFloorVertices(std::int32_t sx, std::int32_t sy, std::int32_t x, std::int32_t y, bool unlit,
                        GfxFloorVertex* out);

// A unit as the world draws it, with the light at its place. A unit without graphics stands as a
// plain figure at its foot point.
using DrawUnitFn = bool (*)(GameView* view, CUnit* unit, std::uint32_t light);
void DrawSetUnitDrawer(DrawUnitFn drawer); // null: the plain figure
bool ClientDrawUnit(GameView* view, CUnit* unit, std::uint32_t light);
bool DrawPlainFigure(GameView* view, CUnit* unit);
