// SDL's queue is looked at without taking anything but what the mask names, so
// the events a movie does not use stay for the screens after it.
#include "sound/cutscene_input.h"

#include <SDL.h>

namespace
{
bool sMatches(const SDL_Event& e, DWORD mask)
{
    switch (e.type)
    {
    case SDL_MOUSEBUTTONDOWN:
        return mask & CUTSCENE_EVENT_MOUSE_DOWN;
    case SDL_MOUSEBUTTONUP:
        return mask & CUTSCENE_EVENT_MOUSE_UP;
    case SDL_KEYDOWN:
        return mask & (e.key.repeat ? CUTSCENE_EVENT_AUTO_KEY : CUTSCENE_EVENT_KEY_DOWN);
    case SDL_KEYUP:
        return mask & CUTSCENE_EVENT_KEY_UP;
    default:
        return false;
    }
}

// The waiting input events, oldest first, at most as many as fit.
int sPeekInput(SDL_Event* events, int capacity)
{
    SDL_PumpEvents();
    const int keys = SDL_PeepEvents(events, capacity, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
    const int mouse = SDL_PeepEvents(events + (keys > 0 ? keys : 0), capacity - (keys > 0 ? keys : 0),
                                     SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP);
    return (keys > 0 ? keys : 0) + (mouse > 0 ? mouse : 0);
}

constexpr int kPeekCapacity = 64;
} // namespace

BOOL CutsceneSdlEventWaiting(DWORD mask)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return FALSE;
    SDL_Event events[kPeekCapacity];
    const int n = sPeekInput(events, kPeekCapacity);
    for (int i = 0; i < n; ++i)
        if (sMatches(events[i], mask))
            return TRUE;
    return FALSE;
}

void CutsceneSdlDiscardEvents(DWORD mask)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_PumpEvents();
    if (mask == 0xFFFF)
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        return;
    }
    // Take the input events out and put back those the mask does not name.
    SDL_Event events[kPeekCapacity];
    int kept = 0;
    for (;;)
    {
        int keys = SDL_PeepEvents(events + kept, kPeekCapacity - kept, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP);
        int mouse =
            SDL_PeepEvents(events + kept + (keys > 0 ? keys : 0), kPeekCapacity - kept - (keys > 0 ? keys : 0),
                           SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP);
        const int got = (keys > 0 ? keys : 0) + (mouse > 0 ? mouse : 0);
        int w = kept;
        for (int i = kept; i < kept + got; ++i)
            if (!sMatches(events[i], mask))
                events[w++] = events[i];
        kept = w;
        if (got == 0 || kept >= kPeekCapacity)
            break;
    }
    if (kept > 0)
        SDL_PeepEvents(events, kept, SDL_ADDEVENT, 0, 0);
}

void CutsceneSdlMousePosition(int* x, int* y)
{
    int gx = 0, gy = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GetGlobalMouseState(&gx, &gy);
    if (x)
        *x = gx;
    if (y)
        *y = gy;
}
