/*
 * Keeps the eight rain and bubble cels in one static store and draws single frames of them through
 * the renderer. Frame queries and draws share one lookup, so whichever comes first loads the cel.
 * Freeing also clears the marks of failed loads.
 */
#include "client/draw/weather_cels.h"

#include <cstdio>

#include "client/looks/draw_utils.h"
#include "base/archive/archive.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "gfx/unit_gfx.h"
#include "util/log_thread.h"

namespace
{
constexpr int kCels = 8;
constexpr const char* kNames[kCels] = {"Rain1",   "Rain2",   "Rain3",   "Rain4",
                                       "bubble1", "bubble2", "bubble3", "bubble4"};

struct Cels
{
    CelFile* cel[kCels] = {};
    // A file that is missing is asked for once a game, not every frame.
    bool tried[kCels] = {};
} s;

CelFile* sLoad(int i)
{
    char path[260];
    std::snprintf(path, sizeof path, "DATA\\GLOBAL\\UncompOverlays\\%s", kNames[i]);
    return DrawLoadCel(path);
}

CelFile* sCel(int i)
{
    if (i < 0 || i >= kCels)
        return nullptr;
    // The try is noted before the load, so a null result stays null and later calls return it
    // without going to the archives again.
    if (!s.cel[i] && !s.tried[i])
    {
        s.tried[i] = true;
        s.cel[i] = sLoad(i);
    }
    return s.cel[i];
}
} // namespace

int WeatherCelFrames(int cel)
{
    const CelFile* c = sCel(cel);
    return c ? static_cast<int>(CelCmpGetFramesPerDirection(c)) : 0;
}

void WeatherCelDraw(int cel, int frame, int x, int y)
{
    // An index outside 0 to 7 comes back as null here and draws nothing.
    CelFile* c = sCel(cel);
    if (!c || !VrGfxHasRenderer() || frame < 0 || static_cast<DWORD>(frame) >= c->framesPerDirection)
        return;
    DrawRequest r{};
    r.celFile = c;
    r.frame = static_cast<DWORD>(frame);
    VrGfxDrawImage(&r, x, y, 0xFFFFFFFFu, 5, nullptr);
}

void WeatherCelsFree()
{
    for (CelFile*& c : s.cel)
        DrawFreeCel(c);
    s = Cels{};
}

int WeatherCelsLoaded()
{
    int n = 0;
    for (const CelFile* c : s.cel)
        n += c != nullptr;
    return n;
}
