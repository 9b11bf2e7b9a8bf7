// The emulated GDI: a typed handle store for device contexts, regions, pens,
// brushes, fonts, palettes and bitmaps; window DCs clipped to the visible
// region; colours; and text measuring with FreeType over the bundled font.
// Window DCs have no pixel surface, so drawing calls change no pixels.
// Main thread only; no locks.
#pragma once

#include "platform/win32/region.h"
#include "platform/win32/win32_user.h"

// Type tags, first character in the most significant byte.
constexpr DWORD GdiTag(const char (&s)[5])
{
    return (static_cast<DWORD>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<DWORD>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<DWORD>(static_cast<unsigned char>(s[2])) << 8) | static_cast<unsigned char>(s[3]);
}
inline constexpr DWORD GDI_TAG_HANDLE = GdiTag("HNDL");
inline constexpr DWORD GDI_TAG_DC = GdiTag("DC  ");
inline constexpr DWORD GDI_TAG_REGION = GdiTag("RGN ");
inline constexpr DWORD GDI_TAG_PALETTE = GdiTag("PAL ");
inline constexpr DWORD GDI_TAG_FONT = GdiTag("FONT");
inline constexpr DWORD GDI_TAG_BRUSH = GdiTag("BRSH");
inline constexpr DWORD GDI_TAG_PEN = GdiTag("PEN ");
inline constexpr DWORD GDI_TAG_BITMAP = GdiTag("BMAP");
inline constexpr DWORD GDI_TAG_ANY = GdiTag("****");
inline constexpr DWORD GDI_PAGE_SLOTS = 15;

HGDIOBJ GdiObjectCreate(DWORD tag, DWORD size, const void* data);
void* GdiObjectLock(DWORD tag, HGDIOBJ handle);
BOOL GdiObjectUnlock(DWORD tag, HGDIOBJ handle);
BOOL GdiObjectDelete(DWORD tag, HGDIOBJ handle);
DWORD GdiObjectTag(HGDIOBJ handle);

inline constexpr INT WHITE_BRUSH = 0;
inline constexpr INT LTGRAY_BRUSH = 1;
inline constexpr INT BLACK_BRUSH = 4;
inline constexpr INT NULL_BRUSH = 5;
inline constexpr INT WHITE_PEN = 6;
inline constexpr INT BLACK_PEN = 7;
inline constexpr INT NULL_PEN = 8;
inline constexpr INT SYSTEM_FONT = 13;
inline constexpr INT DEFAULT_PALETTE = 15;

inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_PAL = 5;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;

inline constexpr INT RGN_ERROR = 0;
inline constexpr INT NULLREGION = 1;
inline constexpr INT SIMPLEREGION = 2;
inline constexpr INT COMPLEXREGION = 3;
inline constexpr INT RGN_AND = 1;
inline constexpr INT RGN_OR = 2;
inline constexpr INT RGN_XOR = 3;
inline constexpr INT RGN_DIFF = 4;
inline constexpr INT RGN_COPY = 5;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
inline constexpr UINT ETO_OPAQUE = 2;
inline constexpr UINT ETO_CLIPPED = 4;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

struct GdiPenBrush
{
    DWORD stock;
    DWORD colour; // a palette index in the low byte
    DWORD isNull;
    DWORD width;
    DWORD unused;
};

inline constexpr std::size_t FONT_FACE_SIZE = 32;
struct GdiFont
{
    DWORD stock;
    LONG height; // negative: the character height
    char face[FONT_FACE_SIZE];
    WORD macFont;
    WORD style; // bold 1, italic 2, underline 4
    WORD textMode;
    WORD textSize;
    LONG ascent;
    LONG descent;
    LONG externalLeading;
};
inline constexpr WORD FONT_STYLE_BOLD = 1;
inline constexpr WORD FONT_STYLE_ITALIC = 2;
inline constexpr WORD FONT_STYLE_UNDERLINE = 4;

inline constexpr DWORD PALETTE_ENTRIES = 256;
struct GdiPalette
{
    DWORD stock;
    DWORD count;
    BYTE entries[PALETTE_ENTRIES][4]; // red, green, blue, flags
};

struct GdiDc
{
    HDC next;
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    HRGN clip; // owned by the DC
    HBITMAP bitmap;
    HPALETTE palette;
    DWORD backgroundMode;
    COLORREF backgroundColour;
    COLORREF textColour;
    HWND window;
    LONG originX;
    LONG originY;
    BYTE* surface; // none for window DCs
    LONG pitch;
};

struct TEXTMETRIC
{
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRIC) == 56);

struct RGNDATAHEADER
{
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);
inline constexpr DWORD RDH_RECTANGLES = 1;

// One measured line: offsets and lengths in characters, widths in pixels.
struct TextLine
{
    DWORD start;
    DWORD visibleLength; // without trailing blanks
    DWORD visibleWidth;
    DWORD length;
    DWORD width;
};
static_assert(sizeof(TextLine) == 20);

HGDIOBJ GetStockObject(INT index);
DWORD GetObjectType(HGDIOBJ object);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HDC GetDC(HWND window);
INT ReleaseDC(HWND window, HDC dc);
BOOL DeleteDC(HDC dc);
// The engine region behind a DC's clip region, for painting.
RGNHANDLE EmuDcClipRegion(HDC dc);
RGNHANDLE EmuRegionOf(HRGN region);

HRGN CreateRectRgn(LONG left, LONG top, LONG right, LONG bottom);
BOOL SetRectRgn(HRGN region, LONG left, LONG top, LONG right, LONG bottom);
INT CombineRgn(HRGN destination, HRGN source1, HRGN source2, INT mode);
INT GetRgnBox(HRGN region, RECT* rect);
DWORD GetRegionData(HRGN region, DWORD size, void* buffer);
INT SelectClipRgn(HDC dc, HRGN region);
INT ExtSelectClipRgn(HDC dc, HRGN region, INT mode);
INT GetClipRgn(HDC dc, HRGN region);
INT GetClipBox(HDC dc, RECT* rect);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetSysColor(INT index);

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
BOOL GetTextExtentPoint32(HDC dc, const char* text, INT count, SIZE* size);
BOOL GetTextExtentExPoint(HDC dc, const char* text, INT count, INT maxExtent, INT* fit, INT* widths, SIZE* size);
DWORD MeasureTextLines(HDC dc, const char* text, DWORD length, LONG width, TextLine* lines, DWORD maximum);
BOOL ExtTextOut(HDC dc, INT x, INT y, UINT options, const RECT* rect, const char* text, UINT count);
INT FillRect(HDC dc, const RECT* rect, HBRUSH brush);

void GdiStartup();
void GdiShutdown();

// Text measuring over the bundled font (gdi_text.cpp): the advance of each
// character at a pixel size, and whether the font could be loaded.
bool GdiTextReady();
void GdiTextPrefixWidths(const GdiFont* font, const char* text, DWORD count, DWORD* widths);
DWORD GdiTextWidth(const GdiFont* font, const char* text, DWORD count);
DWORD GdiTextLineBreak(const GdiFont* font, const char* text, DWORD count, LONG width);
void GdiTextStartup();
void GdiTextShutdown();
