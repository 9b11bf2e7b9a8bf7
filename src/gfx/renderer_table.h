// The renderer function table: the 57 operations every renderer fills, in their fixed
// slot order, and the render-state record the front hands to a renderer at its start.
// Screen coordinates are pixels with y growing downward; map coordinates are 16.16.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/win32/win32_user.h"

struct DrawRequest; // the cel code's request naming one frame
struct VideoRecord; // a banner picture or video opened by the cutscene code

// One glyph of a run of frames of one cel drawn at once: its frame, draw point, palette
// colour (0: the tint instead) and tint.
struct GfxGlyph
{
    std::uint32_t frame;
    std::int32_t x, y;
    std::int32_t colourIndex;
    std::uint32_t tint;
};

// Render options the front owns; a renderer keeps the pointer and reads the marked words.
struct RenderState
{
    std::int32_t perspectiveOption; // 0: read by the renderer
    std::int32_t perspectiveOn;     // 1: read by the renderer
    std::int32_t lightQuality;      // 2: read by the renderer
    std::int32_t gamma;             // 3
    std::int32_t vsyncRequest;      // 4: no renderer reads it
    std::int32_t blendedShadows;    // 5: read by the renderer
    std::int32_t reserved[7];       // 6-12
    std::int32_t fixedAspect;       // 13: no renderer reads it
};
static_assert(sizeof(RenderState) == 14 * 4);

// A point of slots 12 and 13: vertical first, as the platform's event records hold it.
struct GfxPoint16
{
    std::int16_t v;
    std::int16_t h;
};
static_assert(sizeof(GfxPoint16) == 4);

// The platform event a renderer may move into the drawing area (slot 11).
struct GfxEventRecord
{
    std::uint16_t what; // 0 null, 1-6 mouse and key, 7 disk, 8 activate
    std::uint32_t message;
    std::uint32_t when;
    GfxPoint16 where; // global coordinates
    std::uint16_t modifiers;
};

// One display-mode description (see gfx/display_modes.h).
struct DisplayModeDesc
{
    std::uint32_t sizeWord; // bit 0 stretched, bits 1-15 width, bits 16-31 height
    std::uint32_t refresh;  // 16.16 hertz
};
static_assert(sizeof(DisplayModeDesc) == 8);

// A crop rectangle of slot 41, in its field order.
struct GfxCropRect
{
    std::int32_t left, right, top, bottom;
};

// The tile slots take the record the client's world drawing fills; its fields belong to the
// tile drawing code, the table fixes only the slot.
struct GfxTileArgs;

using GfxCutscenePump = int (*)();

inline constexpr int kRendererSlotCount = 57;

struct RendererFunctionTable
{
    int (*GFXDetect)(HINSTANCE instance);                                                                // 0
    int (*GFXInit)(RenderState* state, void* reserved);                                                  // 1
    int (*GFXClose)();                                                                                   // 2
    int (*GFXCreateSurface)(HWND window, int resolutionMode);                                            // 3
    int (*GFXCloseSurface)();                                                                            // 4
    int (*GFXSetWindowMode)(HWND window, int resolutionMode, int suspend);                               // 5
    int (*GFXBeginScene)(int clear);                                                                     // 6
    int (*GFXEndScene)();                                                                                // 7
    int (*GFXPresent)();                                                                                 // 8
    int (*GFXSwapContext)(HWND window, int resolutionMode);                                              // 9
    int (*GFXReadPixels)(std::uint8_t* rgb);                                                             // 10
    int (*GFXTranslateEventPoint)(GfxEventRecord* event);                                                // 11
    int (*GFXGlobalToView)(GfxPoint16* point);                                                           // 12
    int (*GFXViewToGlobal)(GfxPoint16* point);                                                           // 13
    int (*GFXIsNonZero)(std::intptr_t value);                                                            // 14
    int (*GFXSetOption)(int id, std::intptr_t value);                                                    // 15
    int (*GFXPrepareCutscene)();                                                                         // 16
    int (*GFXPlayCutscene)(const char* fileName, int kind, GfxCutscenePump pump);                        // 17
    int (*GFXIsCutscenePlaying)();                                                                       // 18
    int (*GFXOpenVideo)(const char* fileName, VideoRecord* video, char kind);                            // 19
    int (*GFXDrawVideo)(VideoRecord* video);                                                             // 20
    int (*GFXCloseVideo)(VideoRecord* video);                                                            // 21
    void* (*GFXGetStatistics)();                                                                         // 22
    int (*GFXGetScreenSize)(int* width, int* height);                                                    // 23
    int (*GFXSetScaleFactor)(int factor);                                                                // 24
    int (*GFXSetGamma)(int gamma);                                                                       // 25
    int (*GFXCanSetGamma)();                                                                             // 26
    int (*GFXSetViewCenter)(std::int32_t mapX, std::int32_t mapY);                                       // 27
    int (*GFXProjectPoint)(std::int32_t mapX, std::int32_t mapY, std::int32_t height, int* sx, int* sy); // 28
    int (*GFXProjectPointHeight)(std::int32_t mapX, std::int32_t mapY, std::int32_t height, int* sx, int* sy,
                                 int tall);                  // 29
    int (*GFXResetHeightScale)();                            // 30
    int (*GFXSetPalette)(const std::uint8_t* palette);       // 31: 256 x 4 bytes
    int (*GFXSetPaletteTable)(const std::uint8_t* table);    // 32: 288 bytes
    int (*GFXSetAmbientColor)(int red, int green, int blue); // 33
    int (*GFXDrawTile)(const GfxTileArgs* args);             // 34
    int (*GFXDrawImagePerspective)(DrawRequest* req, std::int32_t mapX, std::int32_t mapY, std::uint32_t tint,
                                   int drawMode, int viewSide, const std::uint8_t* colourMap); // 35
    int (*GFXDrawImage)(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode,
                        const std::uint8_t* colourMap); // 36
    int (*GFXDrawImageColored)(DrawRequest* req, int x, int y, std::uint32_t tint, int drawMode,
                               int colourIndex);                                                          // 37
    int (*GFXDrawImageRows)(DrawRequest* req, int x, int y, int skippedRows, int rowCount, int drawMode); // 38
    int (*GFXDrawShadow)(DrawRequest* req, int x, int y);                                                 // 39
    int (*GFXDrawImageSolidColor)(DrawRequest* req, int x, int y, int colourIndex);                       // 40
    int (*GFXDrawImageCropped)(DrawRequest* req, int x, int y, const GfxCropRect* crop, int drawMode);    // 41
    int (*GFXDrawLitTile)(const GfxTileArgs* args);                                                       // 42
    int (*GFXDrawLitTileAlpha)(const GfxTileArgs* args, int alpha);                                       // 43
    int (*GFXDrawLitTileEx)(const GfxTileArgs* args);                                                     // 44
    int (*GFXDrawRectOutline)(const RECT* rect, int colourIndex);                                         // 45
    int (*GFXDrawRectOutlineClipped)(const RECT* rect, int colourIndex);                                  // 46
    int (*GFXFillRectRecord)(const RECT* rect, int colourIndex);                                          // 47
    int (*GFXDrawPoint)(const POINT* point, int size, int colourIndex);                                   // 48
    int (*GFXFillRect)(int x1, int y1, int x2, int y2, int colourIndex, int drawMode);                    // 49
    int (*GFXFillRectAlpha)(int x1, int y1, int x2, int y2, int colourIndex, int alpha);                  // 50
    int (*GFXDrawLine)(int x1, int y1, int x2, int y2, int colourIndex, int alpha);                       // 51
    int (*GFXClearScreen)(int flag);                                                                      // 52
    int (*GFXDrawDebugText)(int x, int y, const char* format, va_list args);                              // 53
    int (*GFXApplyLightMap)(void* a, void* b, void* c, void* d);                                          // 54
    int (*GFXReserved55)();                                                                               // 55
    int (*GFXReleaseTextures)();                                                                          // 56
};
static_assert(sizeof(RendererFunctionTable) == kRendererSlotCount * sizeof(void*));

// The renderer of a video mode, or null: only mode 5 (OpenGL) has one.
inline constexpr int kVideoModeCount = 8;
inline constexpr int kVideoModeOpenGL = 5;
