// Scenes for reference pictures: a small text description drawn headless through the game's
// front and OpenGL renderer, and the picture read back.
//
// One statement a line; '#' starts a comment. Coordinates are screen pixels (y downward)
// unless said otherwise; INDEX is a palette index; MODE a sprite draw mode (0-7).
//   screen 640|800            the drawing area (default 640 x 480)
//   palette FILE              an indexed PCX's palette or a PPM's pixels (default: grey ramp)
//   perspective on|off        (default off)
//   centre MX MY              the view centre in map tiles
//   ambient R G B             the ambient colour of lit-tile drawing
//   light-quality N           0: floors as five strips, else one fan
//   fill X1 Y1 X2 Y2 INDEX MODE        line X1 Y1 X2 Y2 INDEX ALPHA
//   diamond X1 Y1 X2 Y2 INDEX          outline of the tile diamond in the rectangle
//   sprite FILE FRAME X Y MODE [TINT]   colored FILE FRAME X Y MODE INDEX
//   shadow FILE FRAME X Y               outline FILE FRAME X Y INDEX
//   rows FILE FRAME X Y SKIP COUNT MODE crop FILE FRAME X Y LEFT RIGHT TOP BOTTOM MODE
//   persp FILE FRAME MX MY MODE [TINT]  a sprite at a map position (tiles) in perspective
//   floor X Y INDEX LEVEL               a floor tile of one index, its diamond's top-left at X Y
//   wall X Y INDEX LEVEL                a 160 x 96 wall tile of one index standing on X Y;
//                                       in perspective X Y are map tiles
//   tile FILE ORIENTATION MAIN SUB X Y LEVEL   the tile of those keys from a tile file (".dt1"),
//                                       through the tile cache: orientation 0 a floor placed
//                                       as floor, any other a wall placed as wall
// FILE is a plain sprite file (".dc6"), relative to the description; direction 0. TINT is
// hexadecimal (level, red, green, blue from the low byte up; default FFFFFFFF).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ScenePicture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // rows from the top
};

// False with the reason (the line it stopped at) for a description that cannot be drawn.
bool SceneRender(std::string_view text, const std::string& baseFolder, ScenePicture* out, std::string* error);
bool SceneWritePpm(const ScenePicture& picture, const std::string& path, std::string* error);

// A piece of a tile file at its place in a large picture, such as a whole level: (x, y) is its
// drawing point (the x of its diamond's left corner, the y of its bottom corner) in pixels.
struct TileRecord;
struct ScenePiece
{
    TileRecord* tile;
    int x, y;
};

// Draws the floors, then the walls in their order, into a width x height picture through the
// renderer and the tile cache, one 800 x 600 frame at a time; each frame's pixels are averaged
// over shrink x shrink squares into out (so a pixel of out is black only where its whole square
// is). rgb holds the 256 colours of the palette.
bool SceneRenderPieces(const std::vector<ScenePiece>& floors, const std::vector<ScenePiece>& walls, int width,
                       int height, int shrink, const std::vector<std::uint8_t>& rgb, ScenePicture* out,
                       std::string* error);
