// A renderer that accepts every draw and draws nothing, open for the object's life.
#pragma once

#include <gtest/gtest.h>

#include "gfx/gfx_front.h"
#include "gfx/null_renderer.h"
#include "platform/process.h"
#include "platform/win32/window_paint.h"

struct NullScreen
{
    NullScreen()
    {
        opengl = VrGfxSetModuleEntry(kVideoModeOpenGL, NullRendererGetFunctionTable());
        EXPECT_TRUE(VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1));
    }
    ~NullScreen()
    {
        VrGfxClose();
        VrGfxSetModuleEntry(kVideoModeOpenGL, opengl);
    }
    NullScreen(const NullScreen&) = delete;
    NullScreen& operator=(const NullScreen&) = delete;
    const RendererFunctionTable* opengl = nullptr;
};
