// The graphics front: the one door through which the rest of the game draws. It owns the
// main window, opens the renderer of the video mode behind its function table, switches it
// in two steps, resizes between resolution modes and paces frame ends 5 ms apart.
// Main thread only. Render options (palette, gamma, perspective) are in gfx/render_options.h.
#pragma once

#include <cstdint>

#include "gfx/renderer_table.h"

struct CelFile;

inline constexpr const char* kGfxWindowClassName = "Morvex II";
inline constexpr int kResolutionModeCount = 4;
inline constexpr double kGfxFrameSpacingMs = 5.0;

// Drawing-area size of a resolution mode; false for a mode outside the list.
bool VrGfxResolutionSize(int resolutionMode, int* width, int* height);

int VrGfxInit(HINSTANCE instance, WNDPROC windowProc, int videoMode, int windowed);
int VrGfxCreateWindow(int windowed, int resolutionMode);
int VrGfxDestroyWindow();
int VrGfxClose();
int VrGfxSwitchModule(int videoMode, int windowed, int step);
int VrGfxSwapResolution(int resolutionMode, int force);
void VrGfxRestoreAfterCutscene(int resolutionMode);
int VrGfxApplyWindowMode();
int VrGfxStubTrue();

int VrGfxGetVideoMode();
// Whether a renderer is open: the drawing calls need one.
bool VrGfxHasRenderer();
int VrGfxIsWindowed();
int VrGfxGetResolutionMode();
HWND VrGfxGetWindow();
int VrGfxIsHardwareMode();
int VrGfxUsesHardwareRenderer();
int VrGfxIsFullScreen();
void VrGfxGetScreenSize(int* width, int* height);

void VrGfxShowCursor(int hide);

int VrGfxBeginScene(int clear);
int VrGfxEndScene();
int VrGfxClearScreen(int flag);

// Forwarders: the active renderer's slot with the same arguments.
int VrGfxSetOption(int id, std::intptr_t value);
int VrGfxTranslateEventPoint(GfxEventRecord* event);
int VrGfxGlobalToView(GfxPoint16* point);
int VrGfxViewToGlobal(GfxPoint16* point);
int VrGfxPrepareCutscene();
int VrGfxPlayCutscene(const char* fileName, int kind, GfxCutscenePump pump);
int VrGfxIsCutscenePlaying();
int VrGfxOpenVideo(const char* fileName, VideoRecord* video, char kind);
int VrGfxDrawVideo(VideoRecord* video);
int VrGfxCloseVideo(VideoRecord* video);
void* VrGfxGetStatistics();
int VrGfxReadPixels(std::uint8_t* rgb);
int VrGfxSetAmbientColor(int red, int green, int blue);
int VrGfxDrawTile(const GfxTileArgs* args);
int VrGfxDrawImagePerspective(DrawRequest* req, std::int32_t mapX, std::int32_t mapY, std::uint32_t tint,
                              int drawMode, int viewSide, const std::uint8_t* colourMap);
int VrGfxDrawImage(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode,
                   const std::uint8_t* colourMap);
int VrGfxDrawImageColored(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode, int colourIndex);
// Frames of one cel, each as VrGfxDrawImageColored draws it, in as few draws as the renderer can.
int VrGfxDrawGlyphRun(CelFile* cel, const GfxGlyph* glyphs, int count, int drawMode);
int VrGfxDrawImageRows(DrawRequest* req, int x, int y, int skippedRows, int rowCount, int drawMode);
int VrGfxDrawShadow(DrawRequest* req, int x, int y);
int VrGfxDrawImageSolidColor(DrawRequest* req, int x, int y, int colourIndex);
int VrGfxDrawImageCropped(DrawRequest* req, int x, int y, const GfxCropRect* crop, int drawMode);
int VrGfxDrawLitTile(const GfxTileArgs* args);
int VrGfxDrawLitTileAlpha(const GfxTileArgs* args, int alpha);
int VrGfxDrawLitTileEx(const GfxTileArgs* args);
int VrGfxFillRect(int x1, int y1, int x2, int y2, int colourIndex, int drawMode);
int VrGfxFillRectAlpha(int x1, int y1, int x2, int y2, int colourIndex, int alpha);
int VrGfxDrawLine(int x1, int y1, int x2, int y2, int colourIndex, int alpha);
int VrGfxDrawDebugText(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VrGfxApplyLightMap(void* a, void* b, void* c, void* d);

// The error box of the UI library, which sits above this one; it installs the hook.
// Without one the code is logged only.
using GfxErrorBoxHook = void (*)(DWORD errorCode);
void VrGfxSetErrorBoxHook(GfxErrorBoxHook hook);

// Replaces the renderer of a video mode (tests put a recording table there); returns the old one.
const RendererFunctionTable* VrGfxSetModuleEntry(int videoMode, const RendererFunctionTable* table);
// The active table, null while no renderer is open.
const RendererFunctionTable* VrGfxGetRenderer();
