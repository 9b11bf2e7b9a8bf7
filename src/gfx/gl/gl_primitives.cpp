// Rectangles, lines, points and the screen clear, drawn untextured through the shared
// state switches of gl_state.h.
#include "gfx/gl/gl_primitives.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>

#include "gfx/gl/gl_state.h"
#include "lang/unicode_text.h"
#include "platform/fatal.h"

namespace
{
constexpr int kOpaque = 255;
GfxDebugTextDrawer sDebugTextDrawer = nullptr;
GfxDebugTextMeasurer sDebugTextMeasurer = nullptr;

int sClamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void sColour(int colourIndex, int alpha)
{
    // The index wraps to a byte, so 256 means entry 0. The entry holds red in its low byte, then
    // green, then blue.
    std::uint32_t c = gOgl.palette32[static_cast<std::uint8_t>(colourIndex)];
    glColor4ub(static_cast<GLubyte>(c), static_cast<GLubyte>(c >> 8), static_cast<GLubyte>(c >> 16),
               static_cast<GLubyte>(alpha));
}

int sFill(int x1, int y1, int x2, int y2, int colourIndex, int alpha)
{
    // Clamped to the screen's far edge (not one short of it), so a fill past the screen covers it all.
    x1 = sClamp(x1, 0, gOgl.screenWidth);
    x2 = sClamp(x2, 0, gOgl.screenWidth);
    y1 = sClamp(y1, 0, gOgl.screenHeight);
    y2 = sClamp(y2, 0, gOgl.screenHeight);
    // An empty rectangle, or one wholly outside the screen, collapses under the clamping and draws
    // nothing. The check after it demands y1 <= y2. Right and bottom edges are exclusive, so x
    // from 10 to 20 fills ten columns.
    if (x1 == x2 || y1 == y2)
        return 1;
    MX_CHECK(y2 >= y1);
    OglSetTextureMode(2);
    OglSetBlendMode(4);
    sColour(colourIndex, alpha);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(static_cast<float>(x1), OglFlipY(y1));
    glVertex2f(static_cast<float>(x1), OglFlipY(y2));
    glVertex2f(static_cast<float>(x2), OglFlipY(y2));
    glVertex2f(static_cast<float>(x2), OglFlipY(y1));
    glEnd();
    return 1;
}

void sLine(int x1, int y1, int x2, int y2, int colourIndex, int alpha)
{
    OglSetTextureMode(2);
    // Opaque lines go through blend mode 1, lines with another alpha through mode 4.
    OglSetBlendMode(alpha == kOpaque ? 1 : 4);
    sColour(colourIndex, alpha);
    // Pixel centres, so a one-pixel line lands on the pixels it names.
    if (x1 == x2 && y1 == y2)
    {
        // A GL line of zero length yields no pixels, so a line whose ends coincide is drawn as a
        // point.
        glBegin(GL_POINTS);
        glVertex2f(static_cast<float>(x1) + 0.5f, OglFlipY(y1) - 0.5f);
        glEnd();
        return;
    }
    glBegin(GL_LINES);
    // y turns upward, so the centre of row 0 on a 480-row screen is 480 - 0 - 0.5 = 479.5.
    glVertex2f(static_cast<float>(x1) + 0.5f, OglFlipY(y1) - 0.5f);
    glVertex2f(static_cast<float>(x2) + 0.5f, OglFlipY(y2) - 0.5f);
    glEnd();
}
} // namespace

int OpenGLFillRect(int x1, int y1, int x2, int y2, int colourIndex, int drawMode)
{
    // Modes 0 to 2 give a quarter, a half and three quarters of full alpha; another value, such as
    // the 5 passed by the callers below, is opaque.
    int alpha = drawMode == 0 ? 64 : drawMode == 1 ? 128 : drawMode == 2 ? 192 : kOpaque;
    return sFill(x1, y1, x2, y2, colourIndex, alpha);
}

int OpenGLFillRectAlpha(int x1, int y1, int x2, int y2, int colourIndex, int alpha)
{
    return sFill(x1, y1, x2, y2, colourIndex, alpha);
}

int OpenGLDrawLine(int x1, int y1, int x2, int y2, int colourIndex, int alpha)
{
    const int w = gOgl.screenWidth, h = gOgl.screenHeight;
    // Dropped only when both ends lie beyond the same edge. A line that crosses the screen, or
    // passes a corner outside it, is left to GL clipping.
    if ((x1 < 0 && x2 < 0) || (x1 >= w && x2 >= w) || (y1 < 0 && y2 < 0) || (y1 >= h && y2 >= h))
        return 1;
    sLine(x1, y1, x2, y2, colourIndex, alpha);
    return 1;
}

int OpenGLDrawRectOutline(const RECT* r, int colourIndex)
{
    MX_CHECK(r->left <= r->right && r->top <= r->bottom);
    if (r->left == r->right || r->top == r->bottom || r->right < 0 || r->left > gOgl.screenWidth ||
        r->bottom < 0 || r->top > gOgl.screenHeight)
        return 1;
    // The four lines join the midpoints of the sides, so the shape is a diamond: 0,0 to 10,20 has
    // its corners at (5,0), (10,10), (5,20) and (0,10). The extents are taken in 64 bits because
    // right - left can overflow 32.
    const int mx = static_cast<int>(r->left + (static_cast<std::int64_t>(r->right) - r->left) / 2);
    const int my = static_cast<int>(r->top + (static_cast<std::int64_t>(r->bottom) - r->top) / 2);
    sLine(mx, r->top, r->right, my, colourIndex, kOpaque);
    sLine(r->right, my, mx, r->bottom, colourIndex, kOpaque);
    sLine(mx, r->bottom, r->left, my, colourIndex, kOpaque);
    sLine(r->left, my, mx, r->top, colourIndex, kOpaque);
    return 1;
}

int OpenGLDrawRectOutlineClipped(const RECT* r, int colourIndex)
{
    MX_CHECK(r->left <= r->right && r->top <= r->bottom);
    // Held to the last pixel, so a side past the screen is drawn along its edge. On a 640-wide
    // screen, 700 to 800 becomes 639 to 639 and is dropped.
    int x1 = sClamp(r->left, 0, gOgl.screenWidth - 1), x2 = sClamp(r->right, 0, gOgl.screenWidth - 1);
    int y1 = sClamp(r->top, 0, gOgl.screenHeight - 1), y2 = sClamp(r->bottom, 0, gOgl.screenHeight - 1);
    if (x1 == x2 || y1 == y2)
        return 1;
    sLine(x1, y1, x2, y1, colourIndex, kOpaque);
    sLine(x2, y1, x2, y2, colourIndex, kOpaque);
    sLine(x2, y2, x1, y2, colourIndex, kOpaque);
    sLine(x1, y2, x1, y1, colourIndex, kOpaque);
    return 1;
}

int OpenGLFillRectRecord(const RECT* r, int colourIndex)
{
    MX_CHECK(r->left <= r->right && r->top <= r->bottom);
    return OpenGLFillRect(r->left, r->top, r->right, r->bottom, colourIndex, 5);
}

// Fills a square of side 2 * size - 1 centred on the point: size 3 at x = 10 covers columns 8 to
// 12, size 1 a single pixel and size 0 nothing.
int OpenGLDrawPoint(const POINT* p, int size, int colourIndex)
{
    if (size == 0)
        return 1;
    // In 64 bits and held to the 32-bit range, so a point at the range's edge keeps its square's order.
    const std::int64_t r = static_cast<std::int64_t>(size) - 1;
    auto edge = [](std::int64_t v)
    { return static_cast<int>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v)); };
    return OpenGLFillRect(edge(p->x - r), edge(p->y - r), edge(p->x + r + 1), edge(p->y + r + 1), colourIndex, 5);
}

int OpenGLClearScreen(int)
{
    glClear(GL_COLOR_BUFFER_BIT);
    return 1;
}

void OpenGLSetDebugTextDrawer(GfxDebugTextDrawer drawer) { sDebugTextDrawer = drawer; }
void OpenGLSetDebugTextMeasurer(GfxDebugTextMeasurer measurer) { sDebugTextMeasurer = measurer; }

int OpenGLMeasureDebugText(const char* text)
{
    if (!text || !sDebugTextMeasurer)
        return -1;
    UChar wide[kDebugTextBytes] = {};
    UnicodeFromUtf8(wide, text, kDebugTextBytes);
    return sDebugTextMeasurer(wide);
}

int OpenGLDrawDebugText(int x, int y, const char* format, va_list args)
{
    if (!format)
        return 0;
    char text[kDebugTextBytes];
    std::vsnprintf(text, sizeof text, format, args); // longer text is cut to 511 characters
    UChar wide[kDebugTextBytes] = {};
    UnicodeFromUtf8(wide, text, kDebugTextBytes);
    if (!sDebugTextDrawer)
        return 0;
    // The drawer takes a baseline, which is put 12 pixels below the y passed in.
    sDebugTextDrawer(x, OglWrapAdd(y, 12), wide);
    return 1;
}
