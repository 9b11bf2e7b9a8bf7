// Text measuring with FreeType over the bundled sans-serif font. Every face the
// game names is measured with this one font: widths differ from the original
// platform's, while ascent and descent come from the GDI's fixed face table.
// Text is Mac OS Roman: each byte is measured as the character it stands for.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/win32/gdi.h"

namespace
{
inline constexpr const char* kFontRelativePath = "/data/fonts/DejaVuSans.ttf";
inline constexpr const char* kSystemFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr int kCachedSizes = 8;

struct AdvanceCache
{
    WORD size; // 0: unused
    BYTE advances[256];
};

struct TextState
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    AdvanceCache cache[kCachedSizes] = {};
    int nextVictim = 0;
};
constinit TextState sTextState;

std::string sProgramFolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = 0;
    std::string s(path);
    std::size_t slash = s.rfind('/');
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

// The Unicode character of a Mac OS Roman byte, through its Windows-1252 counterpart.
FT_ULong sUnicode(int macRoman)
{
    if (macRoman < 128)
        return static_cast<FT_ULong>(macRoman);
    static constexpr std::uint16_t kAnsiHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    unsigned char ansi = MacRomanToAnsiChar(static_cast<unsigned char>(macRoman));
    return ansi >= 0x80 && ansi < 0xA0 ? kAnsiHigh[ansi - 0x80] : ansi;
}

const BYTE* sAdvances(const GdiFont* font)
{
    WORD size = font->textSize ? font->textSize : static_cast<WORD>(font->height < 0 ? -font->height : 12);
    for (AdvanceCache& c : sTextState.cache)
        if (c.size == size)
            return c.advances;
    AdvanceCache& c = sTextState.cache[sTextState.nextVictim];
    sTextState.nextVictim = (sTextState.nextVictim + 1) % kCachedSizes;
    c.size = size;
    std::memset(c.advances, 0, sizeof c.advances);
    FT_Face face = sTextState.face;
    if (face && FT_Set_Pixel_Sizes(face, 0, size) == 0)
    {
        for (int ch = 32; ch < 256; ++ch)
            if (ch != 127 && FT_Load_Char(face, sUnicode(ch), FT_LOAD_DEFAULT) == 0)
                c.advances[ch] = static_cast<BYTE>(std::min<long>((face->glyph->advance.x + 32) >> 6, 255));
    }
    else
    {
        // Without the font every printable character is half the size wide.
        for (int ch = 32; ch < 256; ++ch)
            c.advances[ch] = static_cast<BYTE>(size / 2);
    }
    return c.advances;
}
} // namespace

void GdiTextStartup()
{
    if (sTextState.library)
        return;
    if (FT_Init_FreeType(&sTextState.library) != 0)
    {
        sTextState.library = nullptr;
        return;
    }
    std::string bundled = sProgramFolder() + kFontRelativePath;
    if (FT_New_Face(sTextState.library, bundled.c_str(), 0, &sTextState.face) != 0 &&
        FT_New_Face(sTextState.library, kSystemFontPath, 0, &sTextState.face) != 0)
        sTextState.face = nullptr;
}

void GdiTextShutdown()
{
    if (sTextState.face)
        FT_Done_Face(sTextState.face);
    if (sTextState.library)
        FT_Done_FreeType(sTextState.library);
    sTextState = TextState{};
}

bool GdiTextReady() { return sTextState.face != nullptr; }

void GdiTextPrefixWidths(const GdiFont* font, const char* text, DWORD count, DWORD* widths)
{
    const BYTE* adv = sAdvances(font);
    widths[0] = 0;
    for (DWORD i = 0; i < count; ++i)
        widths[i + 1] = widths[i] + adv[static_cast<BYTE>(text[i])];
}

DWORD GdiTextWidth(const GdiFont* font, const char* text, DWORD count)
{
    const BYTE* adv = sAdvances(font);
    DWORD w = 0;
    for (DWORD i = 0; i < count; ++i)
        w += adv[static_cast<BYTE>(text[i])];
    return w;
}

// How many characters fit in width, breaking after the last blank when a word
// does not fit, inside it when no blank does; at least one character, so lines always advance.
DWORD GdiTextLineBreak(const GdiFont* font, const char* text, DWORD count, LONG width)
{
    const BYTE* adv = sAdvances(font);
    DWORD w = 0, lastBreak = 0;
    for (DWORD i = 0; i < count; ++i)
    {
        BYTE ch = static_cast<BYTE>(text[i]);
        if (ch == ' ')
        {
            // Blanks may hang past the edge: they end the line they follow.
            while (i < count && text[i] == ' ')
                w += adv[static_cast<BYTE>(text[i++])];
            lastBreak = i;
            --i;
            continue;
        }
        w += adv[ch];
        if (static_cast<LONG>(w) > width)
        {
            if (lastBreak > 0)
                return lastBreak;
            return i > 0 ? i : 1;
        }
    }
    return count;
}
