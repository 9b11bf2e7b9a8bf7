/*
 * Owns the window onto the world and runs one frame of it. ViewSetRect and ViewSetOrigin place the
 * view, ViewUpdate fills its draw list, and ViewDrawWorld then paints that list pass by pass, from
 * background to screen flash. The star field, sky, clouds, flash and frame counts sit in the
 * single sView, shared by all views. Passes add to the counts in building, which become the
 * readable stats only when the frame is complete.
 */
#include "client/draw/view.h"

#include "client/looks/view_shake.h"

#include <cstdio>

#include "client/act/screen_state.h"
#include "client/looks/draw_utils.h"
#include "client/draw/floor_pass.h"
#include "client/looks/light_map.h"
#include "client/draw/weather.h"
#include "client/act/game_clock.h"
#include "client/act/session_flags.h"
#include "client/units/unit_store.h"
#include "base/archive/archive.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "gfx/render_options.h"
#include "gfx/unit_gfx.h"
#include "levels/dungeon.h"
#include "platform/clock.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
constexpr std::int32_t kStarLevel = 74;
// Must stay a power of two: ViewGetStar and ViewSetStar wrap their index with kStars - 1.
constexpr int kStars = 256;
constexpr std::uint32_t kStarStepMs = 40;
constexpr std::uint32_t kFlashMs = 500;
constexpr std::int32_t kSkyLevel = 120;
constexpr std::int32_t kCloudMargin = 5888; // 1/16 pixel: a cloud's two frames off the edge
constexpr const char* kSkyFile = "data\\global\\ui\\summit01";
constexpr const char* kCloudFile = "data\\global\\ui\\cloud01";

// Position in whole pixels of the view; speed is added to x at each step and is negative, so stars
// drift left.
struct Star
{
    std::int32_t x, y, speed;
    std::uint8_t colour;
};

struct ViewState
{
    bool buffers = false;
    std::uint32_t lightFrame = 0;
    Star stars[kStars] = {};
    bool starsReady = false;
    std::uint32_t starTick = 0, starSeed = 0;
    bool flashOn = false;
    std::uint32_t flashEnd = 0;
    // stats is the last complete frame, building the one being drawn.
    DrawFrameStats stats{}, building{};
    CelFile* sky = nullptr;
    CelFile* cloud = nullptr;
    std::uint32_t skyLoads = 0;
    ViewCloud clouds[VIEW_CLOUDS] = {};
    bool cloudsReady = false;
    std::uint32_t cloudSeed = 0;
} sView;

// Gives a star a new place, speed and shade. At the right edge x falls between w - 1 and w + 6, so
// returning stars do not arrive in one column; otherwise x is spread over the whole width. Speed
// runs from -1 to -5, colour from 255 down to 199 in steps of 8.
void sResetStar(int i, bool atRightEdge, std::int32_t w, std::int32_t h)
{
    Star& s = sView.stars[i];
    s.x = atRightEdge ? w + static_cast<std::int32_t>(ViewRandom(&sView.starSeed) & 7) - 1
                      : static_cast<std::int32_t>(ViewRandomBelow(&sView.starSeed, w));
    s.y = static_cast<std::int32_t>(ViewRandomBelow(&sView.starSeed, h));
    s.speed = -1 - static_cast<std::int32_t>(ViewRandom(&sView.starSeed) % 5);
    s.colour = static_cast<std::uint8_t>(255 - (ViewRandom(&sView.starSeed) & 7) * 8);
}

void sDrawStars(const GameView* view)
{
    const std::int32_t w = view->rect.right - view->rect.left, h = view->rect.bottom - view->rect.top;
    if (!sView.starsReady)
    {
        // The low bit is set so that the seed is never zero.
        sView.starSeed = GetTickCount() | 1;
        for (int i = 0; i < kStars; ++i)
            sResetStar(i, false, w, h);
        sView.starsReady = true;
        sView.starTick = GetTickCount();
    }
    // A line that ends where it starts is a single point.
    for (const Star& s : sView.stars)
        VrGfxDrawLine(s.x, s.y, s.x, s.y, s.colour, 255);
    // At most one step per draw, however long the last one took: a slow frame slows the stars
    // instead of making them jump. The unsigned difference stays right when the tick counter
    // wraps.
    if (GetTickCount() - sView.starTick > kStarStepMs)
    {
        for (int i = 0; i < kStars; ++i)
        {
            sView.stars[i].x += sView.stars[i].speed;
            if (sView.stars[i].x < 0)
                sResetStar(i, true, w, h);
        }
        sView.starTick = GetTickCount();
    }
}

// Draws one frame of an already loaded cel. A frame number past the file's directions times frames
// is ignored, so a shorter file leaves a gap instead of reading beyond its end.
void sDrawCel(CelFile* cel, DWORD frame, std::int32_t x, std::int32_t y, std::uint32_t colour, int mode)
{
    if (!VrGfxHasRenderer() || frame >= cel->directionCount * cel->framesPerDirection)
        return;
    DrawRequest r{};
    r.celFile = cel;
    r.frame = frame;
    VrGfxDrawImage(&r, x, y, colour, mode, nullptr);
}

// Lays the sky in tiles 256 pixels wide that scroll with the player, then the clouds over it.
// Either file can be missing without stopping the other; without a player only the clouds are
// drawn.
void sDrawSky(const GameView* view)
{
    // A file that did not load is tried again on the next draw.
    if (!sView.sky || !sView.cloud)
        ++sView.skyLoads;
    if (!sView.sky)
        sView.sky = DrawLoadCel(kSkyFile);
    if (!sView.cloud)
        sView.cloud = DrawLoadCel(kCloudFile);
    const CUnit* player = GetPlayerUnit();
    if (sView.sky && player)
    {
        const std::int32_t sx = (player->x - player->y) * 16 - 10063;
        // The sky moves one pixel for 8 of sx, so 2048 is one tile. With sx 5000, f0 is 2 and
        // shift 625 % 256 = 113: tiles start at -113, 143, 399 and 655. C++ keeps the sign in %,
        // hence the + 4 that brings f0 back into 0 to 3.
        const std::int32_t f0 = ((sx / 2048) % 4 + 4) % 4, shift = (sx / 8) % 256;
        const int rows = ClientGetScreen().mode == 2 ? 3 : 2;
        for (int r = 0; r < rows; ++r)
        {
            const std::int32_t bottom = 256 * (r + 1);
            for (int k = 0; k < 4; ++k)
                sDrawCel(sView.sky, static_cast<DWORD>(4 * r + (f0 + k) % 4), k * 256 - shift, bottom, 0xFFFFFFFFu,
                         5);
            // A negative sx gives a negative shift and opens a gap at the left. With sx -1000 the
            // shift is -125, the first tile starts at 125, and one more at -131 fills the gap with
            // the column before f0.
            if (shift < 0)
                sDrawCel(sView.sky, static_cast<DWORD>(4 * r + (f0 + 3) % 4), -256 - shift, bottom, 0xFFFFFFFFu,
                         5);
        }
    }
    if (!sView.cloud)
        return;
    // Clouds move only here, so they stand still while their file is missing.
    ViewStepClouds(view->rect.right - view->rect.left);
    for (const ViewCloud& c : sView.clouds)
    {
        // x is kept in 1/16 pixel and divided only for drawing. The two frames are the halves of
        // one cloud, side by side 256 pixels apart.
        sDrawCel(sView.cloud, 0, c.x / 16, c.y, 0xDDDDDDDDu, 3);
        sDrawCel(sView.cloud, 1, c.x / 16 + 256, c.y, 0xDDDDDDDDu, 3);
    }
}
} // namespace

// Scatters the clouds on the first call, then moves each once per call. viewWidth is in pixels,
// while span and the clouds' x are in 1/16 pixel.
void ViewStepClouds(std::int32_t viewWidth)
{
    const std::int32_t span = viewWidth * 16;
    if (!sView.cloudsReady)
    {
        sView.cloudSeed = GetTickCount() | 1;
        for (ViewCloud& c : sView.clouds)
        {
            c.x = static_cast<std::int32_t>(ViewRandomBelow(&sView.cloudSeed, span));
            c.y = static_cast<std::int32_t>(ViewRandom(&sView.cloudSeed) % 250);
            // 8 to 23 sixteenths, so between half a pixel and not quite one and a half per call.
            c.speed = static_cast<std::int32_t>(ViewRandom(&sView.cloudSeed) & 15) + 8;
        }
        sView.cloudsReady = true;
    }
    for (ViewCloud& c : sView.clouds)
    {
        c.x += c.speed;
        // Moved back only once it is past the edge, not on it.
        if (c.x > span + kCloudMargin)
        {
            // For a view 800 wide, span is 12800: a cloud goes back once x passes 18688, pixel
            // 1168, and starts again at pixel -368, out of sight on both sides. It takes a new
            // height but keeps its speed.
            c.x = -kCloudMargin;
            c.y = static_cast<std::int32_t>(ViewRandom(&sView.cloudSeed) % 300);
        }
    }
}

// Hands out the live array of VIEW_CLOUDS entries; writes to it move the drawn clouds.
ViewCloud* ViewGetClouds() { return sView.clouds; }
// The index wraps instead of failing: 256 reads star 0 and -1 star 255. The result is a copy.
ViewStar ViewGetStar(int index)
{
    const Star& s = sView.stars[index & (kStars - 1)];
    return {s.x, s.y, s.speed};
}
// Height and shade stay as they were.
void ViewSetStar(int index, std::int32_t x, std::int32_t speed)
{
    Star& s = sView.stars[index & (kStars - 1)];
    s.x = x, s.speed = speed;
}

void ViewDrawBackgrounds(const GameView* view, std::int32_t levelId, bool quitting)
{
    if (levelId == kStarLevel)
        sDrawStars(view);
    else if (levelId == kSkyLevel)
    {
        // While the game ends the sky is not drawn; its files stay for the next frame.
        if (!quitting)
            sDrawSky(view);
    }
    else
    {
        DrawFreeCel(sView.sky);
        DrawFreeCel(sView.cloud);
    }
}

// True when either file is there, not only when both are.
bool ViewSkyFilesLoaded() { return sView.sky || sView.cloud; }
std::uint32_t ViewSkyLoadTries() { return sView.skyLoads; }

// A second call without ViewFreeBuffers between is logged but otherwise changes nothing.
void ViewInitBuffers()
{
    if (sView.buffers)
        LogMessage("the view's buffers were made twice");
    sView.buffers = true;
}

void ViewFreeBuffers()
{
    if (!sView.buffers)
        return;
    sView.buffers = false;
    // The next star field is scattered afresh, over the size the view has by then.
    sView.starsReady = false;
    DrawFreeCel(sView.sky);
    DrawFreeCel(sView.cloud);
}

// The caller owns the view and gives it back through ViewDestroy. Setting lightFrame to 0 makes
// the first draw build the light whatever the game frame count is.
GameView* ViewCreate()
{
    auto* v = static_cast<GameView*>(MEM_ALLOC(sizeof(GameView), 0));
    if (!v)
        return nullptr;
    *v = GameView{};
    WallListInit(&v->list);
    sView.lightFrame = 0;
    return v;
}

void ViewDestroy(GameView* view)
{
    if (!view)
        return;
    // The list lies inside the view, so its own memory has to go before the view's.
    WallListFree(&view->list);
    MEM_FREE(view);
}

void ViewSetRect(GameView* view, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    if (!view)
        return;
    view->rect = {left, top, right, bottom};
    int w = 640, h = 480;
    if (VrGfxHasRenderer())
        VrGfxGetScreenSize(&w, &h);
    else
        w = ClientGetScreen().screenWidth, h = ClientGetScreen().screenHeight;
    // The floor's cull area comes from the whole screen, not from rect: 800 x 600 gives -80, -80
    // to 880, 553. The lowest 47 pixels are left out, as in DrawScreenFlash. The perspective view
    // takes wider margins at the left, top and right.
    view->cull = {-80, -80, w + 80, h - 47};
    if (VrGfxHasRenderer() && VrGfxIsPerspectiveView())
        view->cull = {-125, -110, w + 110, h - 47};
}

void ViewGetRect(const GameView* view, std::int32_t* left, std::int32_t* top, std::int32_t* right,
                 std::int32_t* bottom)
{
    *left = view->rect.left, *top = view->rect.top, *right = view->rect.right, *bottom = view->rect.bottom;
}

void ViewSetOrigin(GameView* view, std::int32_t x, std::int32_t y) { view->originX = x, view->originY = y; }
void ViewGetOrigin(const GameView* view, std::int32_t* x, std::int32_t* y)
{
    *x = view->originX, *y = view->originY;
}

// Must run before ViewDrawWorld, which only reads the list. A rectangle whose right and bottom are
// both 0 shows nothing, so nothing is gathered.
void ViewUpdate(GameView* view, bool skipUnits)
{
    if (!view || (view->rect.right == 0 && view->rect.bottom == 0))
        return;
    WallListBuild(view, skipUnits);
}

// Paints one frame from the list ViewUpdate built. Later passes cover earlier ones, so the order
// of the calls is the depth order on the screen.
void ViewDrawWorld(GameView* view)
{
    if (!view || (view->rect.right == 0 && view->rect.bottom == 0))
        return;
    sView.building = DrawFrameStats{};
    sView.building.originX = view->originX;
    sView.building.originY = view->originY;
    // The light changes with the game frame, which may be drawn several times; the test keeps it
    // to one build for each. A zero lightFrame forces a build.
    if (GetGameFrameCount() > sView.lightFrame || sView.lightFrame == 0)
    {
        sView.lightFrame = GetGameFrameCount();
        LightMapBuild();
    }
    // Without a player room there is no level to choose a background by; the other passes still
    // run.
    if (const DungeonRoom* room = GetPlayerRoom())
        ViewDrawBackgrounds(view, DungeonGetLevelIdOfRoom(room), GetGameQuitFlag());
    // The particles get this frame's origin before they move or draw, so that they stay in line
    // with the ground.
    ParticleSetViewOrigin(view->originX, view->originY);
    ParticleUpdateWeather();
    // The layer flags tell whether the build put something in that kind of list; an unset flag
    // saves a walk over the whole grid.
    if (view->list.layerFlags & DRAW_LAYER_SUNKEN)
        DrawSunkenWalls(view);
    DrawFloorPass(view);
    ParticleDrawSplashes();
    if (view->list.layerFlags & DRAW_LAYER_FLAT)
        DrawCellFlatLists(view);
    DrawWallsAndUnits(view);
    if (view->list.layerFlags & DRAW_LAYER_OVERHEAD)
        DrawOverheadTiles(view);
    ParticleDrawWeather();
    DrawScreenFlash();
    // Published only now, so a reader never sees half-counted numbers.
    sView.stats = sView.building;
}

// Starting again during a flash restarts the full 500 ms.
void StartScreenFlash()
{
    sView.flashOn = true;
    sView.flashEnd = GetTickCount() + kFlashMs;
}
void StopScreenFlash() { sView.flashOn = false; }

std::int32_t ScreenFlashAlpha(std::uint32_t now)
{
    if (!sView.flashOn)
        return -1;
    // By difference: a flash that ends past the counter's wrap still ends.
    const auto left = static_cast<std::int32_t>(sView.flashEnd - now);
    if (left < 0)
        return -1;
    // At the start 500 ms are left and the alpha is 255, at 250 ms it is 127, and at the very end
    // 0, which still counts as running.
    return left * 255 / static_cast<std::int32_t>(kFlashMs);
}

void DrawScreenFlash()
{
    const std::int32_t alpha = ScreenFlashAlpha(GetTickCount());
    if (alpha < 0)
    {
        // Switching off is needed, not only tidy: the signed difference would turn positive again
        // once the tick counter has moved on by half its range.
        sView.flashOn = false;
        return;
    }
    int w = 0, h = 0;
    VrGfxGetScreenSize(&w, &h);
    // Fades a black-to-clear cover by alpha over all but the lowest 47 rows.
    VrGfxFillRectAlpha(0, 0, w, h - 47, 0, alpha);
}

const DrawFrameStats& DrawGetFrameStats() { return sView.stats; }
// Passes count into this during ViewDrawWorld; it is cleared at the start of each world draw.
DrawFrameStats& DrawFrameStatsForPass() { return sView.building; }
