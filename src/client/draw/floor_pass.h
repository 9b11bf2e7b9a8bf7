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
