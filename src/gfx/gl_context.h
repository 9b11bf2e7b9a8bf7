// The display and GL context layer of the OpenGL renderer, over SDL2: full screen (the
// display switched to the chosen mode) or a centred window, the GL context (compatibility
// profile), buffer swaps, the gamma ramp, the view origin for mouse coordinates, the
// renderer options of slot 15 and the cutscene frame buffer.
#pragma once

#include <cstdint>

#include "gfx/renderer_table.h"

struct SDL_Window;

inline constexpr std::int32_t kGammaMin = 55;
inline constexpr std::int32_t kGammaMax = 255;
inline constexpr std::int32_t kTextureMemoryAccepted = 536870912; // 512 MiB once a renderer is accepted
inline constexpr int kCutsceneBufferBytes = 640 * 480 * 4;
inline constexpr int kCutscenePitch = 640 * 4;
inline constexpr int kSwapContextNoMode = -50;
inline constexpr int kPauseForDisplayMs = 250;

// What the layer needs of the application shell, which sits above it: a pause after a drawable
// is attached or a window closed, and re-applying the display mode on a zoom click.
using GlPauseHook = void (*)();
using GlReapplyHook = void (*)();
void GlContextSetShellHooks(GlPauseHook pause, GlReapplyHook reapply);
void MacPauseForDisplay();

// SDL's video, started on first use; false when it cannot start.
bool GlContextVideoUp();
std::uint32_t GlContextMainDisplay();
SDL_Window* GlContextWindow();

int OpenGLSetOption(int id, std::intptr_t value);
int OpenGLMacDetect();
int OpenGLMacInit();
bool OpenGLMacCreateSurface(int resolutionMode);
std::int16_t OpenGLMacSwapContext(int resolutionMode, int depth);
int OpenGLMacRestoreDisplay();
bool OpenGLMacOpenWindow(int resolutionMode);
void OpenGLMacCloseWindow();
void OpenGLMacSwapBuffers();
std::int32_t OpenGLMacGetTextureMemory();

void OpenGLMacSetGamma(int value);
void OpenGLMacApplyGamma();
void OpenGLMacGammaBlack();
void OpenGLMacGammaNeutral();
void OpenGLMacRestoreGamma();
void OpenGLMacClearDisplay();

int OpenGLTranslateEventPoint(GfxEventRecord* event);
int OpenGLGlobalToView(GfxPoint16* point);
int OpenGLViewToGlobal(GfxPoint16* point);
int OpenGLIsNonZero(std::intptr_t value);

bool OpenGLMacStartCutscene(std::uint8_t** frameBuffer, int* pitch);
int OpenGLMacEndCutscene();

// Layer state for the tests and the drawing code.
struct GlContextInfo
{
    int fullScreen;
    std::uint32_t display;
    std::int32_t colourDepth;
    std::int32_t rendererId;
    std::int32_t gamma;
    std::int32_t contrast;
    std::int32_t resolutionMode;
    std::uint8_t rendererAccepted;
    GfxPoint16 viewOrigin;
    DisplayModeDesc modeRecords[3];
    int viewport[4];
};
GlContextInfo GlContextGetInfo();
// The viewport origin of a screen centred in a drawable of the given size (never below 0).
void GlContextCentredViewport(int drawableWidth, int drawableHeight, int screenWidth, int screenHeight, int* x,
                              int* y);
// Where the picture's top-left corner lies in the window, in window points: what a mouse point
// of the window loses to become a point of the picture (0, 0 without a window).
void GlContextPictureOffset(int* left, int* top);
