// The front's one state record, shared by the front and its render options.
#pragma once

#include <cstdint>

#include "gfx/render_options.h"
#include "gfx/renderer_table.h"

struct GfxFrontState
{
    const RendererFunctionTable* renderer; // null while no renderer is open
    HINSTANCE instance;
    WNDPROC windowProc;
    std::int32_t videoMode;
    std::uint32_t windowed;
    std::int32_t resolutionMode;
    HWND window;
    std::uint8_t savedPalette[kPaletteBytes];
    std::uint8_t savedPaletteTable[kPaletteTableBytes];
    std::uint8_t cursorHidden;
    std::int32_t viewCentreX, viewCentreY;
    std::int64_t timeBase; // performance counter at the first frame end
    bool timeBaseTaken;
    double lastEnd; // ms
    double carry;   // ms
    std::int32_t scaleToApply, scaleCurrent;
    std::int32_t viewShift;
};

extern GfxFrontState gGfxFront;
extern RenderState gRenderState;
