// The OpenGL renderer: the function table of video mode 5, its life, frames and palette,
// the GL state it sets up and the three state switches the drawing code shares. Draws in a
// fixed 2-D projection with y upward; callers' y (downward) turns into screen height - y.
#pragma once

#include <cstdint>

#include "gfx/renderer_table.h"
#include "gfx/texture_manager.h"

const RendererFunctionTable* OpenGLGetFunctionTable();

int OpenGLDetect(HINSTANCE instance);
int OpenGLInit(RenderState* state, void* reserved);
int OpenGLClose();
// Run once by the exit list that OpenGLInit joins: frees what the renderer holds without GL calls.
void OpenGLAtExit();
int OpenGLCreateSurface(HWND window, int resolutionMode);
int OpenGLCloseSurface();
int OpenGLSetWindowMode(HWND window, int resolutionMode, int suspend);
int OpenGLBeginScene(int clear);
int OpenGLEndScene();
int OpenGLPresent();
int OpenGLSwapContext(HWND window, int resolutionMode);
int OpenGLReadPixels(std::uint8_t* rgb);
int OpenGLSetPalette(const std::uint8_t* palette);
std::uint32_t OpenGLGetPaletteColor(int index);
int OpenGLSetPaletteTable(const std::uint8_t* table);
int OpenGLReleaseTextures();
