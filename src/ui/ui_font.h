// Bitmap fonts: a cel file with one frame per glyph and a ".tbl" table of codes, frames and
// advances; 14 slots per language loaded on first selection, released after a while unused;
// measuring and drawing of 16-bit text with colour escapes, text on boxes, the hover text,
// and word wrap into line records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/sprites/cel_file.h"
#include "lang/unicode_text.h"

inline constexpr int FONT_COUNT = 14;
inline constexpr std::size_t FONT_TABLE_HEADER = 12;
inline constexpr std::size_t FONT_GLYPH_SIZE = 14;
inline constexpr int FONT_DIRECT_CODES = 256;
inline constexpr int FONT_SEARCH_MISSING_GLYPH = 31;
inline constexpr int FONT_SEARCH_MAX_STEPS = 1000;
inline constexpr int FONT_TEXT_COLOURS = 13;
inline constexpr std::size_t FONT_HOVER_CHARS = 1024;
// Clean-up, in units of 1024 ms: checked at most this often, and frees what rests this long.
inline constexpr std::uint32_t FONT_CLEANUP_INTERVAL = 601;
inline constexpr std::uint32_t FONT_IDLE_LIMIT = 241;
inline constexpr UChar FONT_ESCAPE = 0xFF;

enum FontId : int
{
    FONT_8,
    FONT_16,
    FONT_30,
    FONT_42,
    FONT_FORMAL10,
    FONT_FORMAL12,
    FONT_6,
    FONT_24,
    FONT_FORMAL11,
    FONT_HEADING10,
    FONT_ORNATE,
    FONT_HEADING8,
    FONT_MINUSCULE,
    FONT_INGAME_CHAT,
};
const char* VrWinFontName(int font);
// -1 for a name that is not a font's.
int VrWinFontFind(const char* name);

struct FontLine
{
    UChar* text;
    FontLine* next;
};

// Why a table image is refused with the cel file it goes with (null cel: frames unchecked),
// null when it is accepted.
const char* VrWinFontCheckTable(const std::uint8_t* table, std::size_t size, const CelFile* cel);

// 0 when font 1 cannot be loaded (logged with the file's name): a start-up error.
int VrWinFontInit();
void VrWinFontUnloadAll();
int VrWinFontSetCurrent(int font);
int VrWinFontGetCurrent();
// Puts a font built in memory into a slot (tests, fuzzing), with the loader's checks; the
// slot keeps copies. 0 (slot emptied) when refused.
int VrWinFontLoadImage(int font, const std::uint8_t* table, std::size_t tableSize, const std::uint8_t* cel,
                       std::size_t celSize);
// Whether a font's cel file and table are in memory.
bool VrWinFontIsCelLoaded(int font);
bool VrWinFontIsTableLoaded(int font);

int VrWinFontGetHeight();
int VrWinFontGetGlyphCount();
int VrWinFontGetGlyphWidth(UChar c);
int VrWinFontGetTextWidth(const UChar* text);
int VrWinFontGetWidthN(const UChar* text, std::size_t n);
int VrWinFontGetPrefixWidth(const UChar* text, std::size_t n);
int VrWinFontGetMaxLineWidth(const UChar* text);
int VrWinFontGetLineWidth(const UChar* text);
int VrWinFontGetTextHeight(const UChar* text);
void VrWinFontGetTextSize(const UChar* text, int* width, int* height);

void VrWinFontDrawText(const UChar* text, int x, int y, int colour, int centre);
void VrWinFontDrawTextEx(const UChar* text, int x, int y, int width, int colour, int centre);
void VrWinFontDrawTextMode(const UChar* text, int x, int y, int colour, int centre, int drawMode);
void VrWinFontDrawTextClipped(const UChar* text, int left, int y, int colour, int scroll, int visibleWidth);
void VrWinFontDrawTextBand(const UChar* text, int x, int y, int unused, int firstRow, int rowCount);
void VrWinFontDrawTextWithBackground(const UChar* text, int x, int y, int boxColour, int boxMode, int colour);
void VrWinFontDrawTextInBox(const UChar* text, int x, int y, int boxColour, int boxMode, int colour);
void VrWinFontDrawTextOnBox(const UChar* text, int x, int y, int boxWidth, int boxColour, int boxMode, int colour);
void VrWinFontDrawBoxFrame(const CelFile* cel, int x, int y, int alignment, int drawMode, int colour);

void VrWinFontSetHoverText(const UChar* text, int x, int y, int colour, int alignment);
void VrWinFontSetHoverTextEx(const UChar* text, int x, int y, int colour, int alignment, int fill);
void VrWinFontDrawHoverText();
const UChar* VrWinFontGetHoverText();

bool VrWinFontTestCharClass(unsigned char c);

FontLine* VrWinFontWrapText(const UChar* text, int* count, int width);
void VrWinFontFreeLines(FontLine* first);

// Every line of text drawn goes here as UTF-8 without escapes (the play driver's text sink).
using FontTextSink = void (*)(const char* utf8);
void VrWinFontSetTextSink(FontTextSink sink);
