// Untextured primitives in one palette colour: filled rectangles, lines, points, outlines
// and the screen clear. Colours are palette32 entries; y turns upward as screen height - y.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "gfx/renderer_table.h"

int OpenGLFillRect(int x1, int y1, int x2, int y2, int colourIndex, int drawMode);
int OpenGLFillRectAlpha(int x1, int y1, int x2, int y2, int colourIndex, int alpha);
int OpenGLDrawLine(int x1, int y1, int x2, int y2, int colourIndex, int alpha);
int OpenGLDrawRectOutline(const RECT* rect, int colourIndex);
int OpenGLDrawRectOutlineClipped(const RECT* rect, int colourIndex);
int OpenGLFillRectRecord(const RECT* rect, int colourIndex);
int OpenGLDrawPoint(const POINT* point, int size, int colourIndex);
int OpenGLClearScreen(int flag);
int OpenGLDrawDebugText(int x, int y, const char* format, va_list args);

// Debug text is drawn in the UI library's debug font, which sits above this library: it
// installs a drawer that makes that font current, draws the 16-bit text with its baseline
// at (x, y) and restores the previous font. Without one, debug text draws nothing.
inline constexpr int kDebugTextBytes = 512;
using GfxDebugTextDrawer = void (*)(int x, int y, const std::uint16_t* text);
void OpenGLSetDebugTextDrawer(GfxDebugTextDrawer drawer);
// Its measure, installed beside it: the width in pixels the drawer gives the text; -1 without one.
using GfxDebugTextMeasurer = int (*)(const std::uint16_t* text);
void OpenGLSetDebugTextMeasurer(GfxDebugTextMeasurer measurer);
int OpenGLMeasureDebugText(const char* text);
