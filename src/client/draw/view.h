// The view: the window onto the world drawn each frame, its draw grid, the screen flash and
// the world draw that runs every world pass in order (its shake: client/looks/view_shake.h).
#pragma once

#include <cstdint>

#include "client/looks/draw_utils.h"
#include "client/draw/wall_list.h"
#include "client/looks/view_shake.h"

struct GameView
{
    DrawRect rect; // the screen part that shows the world; right and bottom 0: nothing
    DrawRect cull; // where floor tiles are drawn
    std::int32_t originX, originY;
    WallDrawList list;
};

// What the last drawn frame put on the screen.
struct DrawFrameStats
{
    std::uint32_t floors, walls, units, shadows;
    std::int32_t originX, originY;
    std::uint32_t missileArt, missilePlain; // missiles drawn from their art, and as plain figures
    std::uint32_t faded;                    // walls drawn see-through by their fade
};

void ViewInitBuffers();
void ViewFreeBuffers();
GameView* ViewCreate();
void ViewDestroy(GameView* view);
void ViewSetRect(GameView* view, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
void ViewGetRect(const GameView* view, std::int32_t* left, std::int32_t* top, std::int32_t* right,
                 std::int32_t* bottom);
void ViewSetOrigin(GameView* view, std::int32_t x, std::int32_t y);
void ViewGetOrigin(const GameView* view, std::int32_t* x, std::int32_t* y);
void ViewUpdate(GameView* view, bool skipUnits);
void ViewDrawWorld(GameView* view);

// The two level backgrounds: the star field of level 74, the sky with its clouds of level 120
// (not while the game is quitting); any other level lets the sky's files go.
void ViewDrawBackgrounds(const GameView* view, std::int32_t levelId, bool quitting);
bool ViewSkyFilesLoaded();
std::uint32_t ViewSkyLoadTries(); // draws that tried to load a missing sky file
struct ViewStar
{
    std::int32_t x, y, speed;
};
ViewStar ViewGetStar(int index);
void ViewSetStar(int index, std::int32_t x, std::int32_t speed);
// Clouds: x in 1/16 pixel, moved by their speed every drawn frame.
inline constexpr int VIEW_CLOUDS = 10;
struct ViewCloud
{
    std::int32_t x, y, speed;
};
void ViewStepClouds(std::int32_t viewWidth);
ViewCloud* ViewGetClouds();

void StartScreenFlash();
void DrawScreenFlash();
void StopScreenFlash();
// The flash's alpha at now: (end - now) * 255 / 500, -1 once it has ended or without one.
std::int32_t ScreenFlashAlpha(std::uint32_t now);

const DrawFrameStats& DrawGetFrameStats();
DrawFrameStats& DrawFrameStatsForPass();
