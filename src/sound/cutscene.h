// The cutscene player: plays one movie full screen, frame by frame into the
// renderer's pixel buffer, until it ends or the player presses a key or a mouse
// button. The renderer installs the host: what uploads the buffer and draws it,
// the cursor, the events and the clock. Frames larger than the buffer are refused.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"
#include "sound/movie_decoder.h"

inline constexpr DWORD CUTSCENE_MIN_MS = 500; // a movie shows at least this long, even when skipped
inline constexpr int CUTSCENE_BUFFER_WIDTH = 640;
inline constexpr int CUTSCENE_BUFFER_HEIGHT = 480;
inline constexpr DWORD CUTSCENE_BUFFER_PITCH = CUTSCENE_BUFFER_WIDTH * 4;
// Event masks of the host: mouse-down, key-down and auto-key; the same with the ups.
inline constexpr DWORD CUTSCENE_SKIP_EVENTS = 42;
inline constexpr DWORD CUTSCENE_INPUT_EVENTS = 62;
inline constexpr DWORD CUTSCENE_ALL_EVENTS = 0xFFFF;
inline constexpr DWORD CUTSCENE_OPEN_FILE = 0x00800000; // the decoder is given an open file

// Where the buffer lands in the view: view coordinates with y growing upward, and the
// rows of the buffer (as texture coordinates, 0 the top row) that fill the band.
struct CutsceneBand
{
    float left, right;
    float top, bottom; // top > bottom
    float s0, s1;
    float t0, t1;
};

struct CutsceneHost
{
    void (*screenSize)(int* width, int* height);
    void (*discardEvents)(DWORD mask);
    BOOL (*eventWaiting)(DWORD mask);
    void (*mousePosition)(int* x, int* y); // global
    void (*windowOrigin)(int* x, int* y);  // the drawing area's top-left, global
    void (*showCursor)(int hide);
    // Loads the whole buffer into the movie texture, clears, draws the band and swaps.
    void (*present)(const BYTE* buffer, int width, int height, DWORD pitch, const CutsceneBand& band);
    // The renderer's state around a cutscene: the movie texture and the saved capabilities.
    void (*setup)();
    void (*restore)();
    DWORD (*tickCount)();
};

void CutsceneSetHost(const CutsceneHost* host);
void CutsceneSetDecoder(MovieOpenFn open); // null: the libav decoder
DWORD CutsceneOpenFlags(int kind);

void OpenGLMacCutsceneSetup(int viewWidth, int viewHeight, int textureWidth, int textureHeight);
void OpenGLMacCutsceneRestore();
// Plays one movie and returns when it has ended; pump runs once a loop pass when given.
void OpenGLMacRunCutscene(const char* fileName, int kind, BYTE* buffer, DWORD pitch, void (*pump)());

// Where a frame of this size goes in the buffer and the band it fills; false when it does not fit.
bool CutscenePlace(std::uint32_t width, std::uint32_t height, std::uint32_t* placeX, std::uint32_t* placeY,
                   CutsceneBand* band);
