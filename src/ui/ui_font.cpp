// Font slots, glyph lookup, measuring and drawing. A table or cel file that does not fit
// together is refused at load (the slot stays empty, one log line); an empty slot measures 0
// and draws nothing. Wrapping is in ui_font_wrap.cpp.
#include "ui/ui_font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx_front.h"
#include "lang/language.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "ui/ui_archive.h"
#include "ui/ui_font_internal.h"
#include "ui/ui_palette.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
constexpr const char* kFontNames[FONT_COUNT] = {
    "Font8",         // 0
    "Font16",        // 1
    "Font30",        // 2
    "Font42",        // 3
    "FontFormal10",  // 4
    "FontFormal12",  // 5
    "Font6",         // 6
    "Font24",        // 7
    "FontFormal11",  // 8
    "FontHeading10", // 9
    "FontOrnate",    // 10
    "FontHeading8",  // 11
    "FontMinuscule", // 12
    "FontInGameChat" // 13
};

// By language index 0-13; the steps are tenths of the line height.
constexpr FontLanguage kLanguages[14] = {
    {"Latin\\", false, 16, 16, 3}, // 0
    {"Latin\\", false, 16, 16, 3}, // 1
    {"Latin\\", false, 16, 16, 3}, // 2
    {"Latin\\", false, 16, 16, 3}, // 3
    {"Latin\\", false, 16, 16, 3}, // 4
    {"Latin\\", false, 16, 16, 3}, // 5
    {"JPN\\", true, 14, 15, 5},    // 6
    {"KOR\\", true, 16, 17, 5},    // 7
    {"CHI\\", true, 14, 14, 2},    // 8
    {"CHI\\", true, 14, 14, 2},    // 9
    {"LATIN2\\", true, 13, 13, 3}, // 10
    {"CYR\\", true, 16, 17, 3},    // 11
    {"LATIN\\", false, 16, 17, 3}, // 12: font 13 from "KOR\" by search
    {"Latin\\", true, 16, 17, 3},  // 13
};
constexpr int kMixedLanguage = 12;
constexpr int kDrawMode = 5;
constexpr std::uint32_t kNoTint = 0xFFFFFFFFu;

FontState sFont{};

// Units of 1024 ms: the tick count shifted, so they wrap at 2^22 with it.
std::uint32_t sNowUnits() { return GetTickCount() >> 10; }
constexpr std::uint32_t kUnitMask = 0xFFFFFFFFu >> 10;
std::uint32_t sUnitsBetween(std::uint32_t then, std::uint32_t now) { return (now - then) & kUnitMask; }

void sFontPath(int font, char* out, std::size_t size)
{
    // A font asked for before the language was set comes from the default language's folder.
    const char* folder = sFont.lang.folder ? sFont.lang.folder : kLanguages[sFont.language].folder;
    if (sFont.language == kMixedLanguage && font == FONT_INGAME_CHAT)
        folder = "KOR\\";
    std::snprintf(out, size, "%s\\%s\\%s%s", "DATA\\LOCAL", "Font", folder, kFontNames[font]);
}

void sFreeCel(FontSlot& s)
{
    VrWinArchiveFreeCel(s.cel);
    s.cel = nullptr;
}

void sFreeTable(FontSlot& s)
{
    if (s.table)
        MEM_FREE(s.table);
    s.table = nullptr;
    s.tableSize = 0;
    s.glyphCount = 0;
    s.lineHeight = 0;
}

// Loads a slot's cel file and (when asked) its table; on any refusal the slot is left empty.
bool sLoad(int font, bool table)
{
    FontSlot& s = sFont.slots[font];
    char path[ARCHIVE_PATH_SIZE], tablePath[ARCHIVE_PATH_SIZE + 8];
    sFontPath(font, path, sizeof path);
    std::snprintf(tablePath, sizeof tablePath, "%s.tbl", path);
    if (table || !s.table)
    {
        sFreeTable(s);
        DWORD size = 0;
        s.table = static_cast<std::uint8_t*>(VrHellLoadFileChecked(nullptr, tablePath, &size));
        s.tableSize = size;
    }
    s.cel = VrWinArchiveLoadCel(path, 0);
    const char* why = !s.table ? "the table cannot be read"
                      : !s.cel ? "the cel file cannot be read"
                               : VrWinFontCheckTable(s.table, s.tableSize, s.cel);
    if (why)
    {
        LogMessage("Font %s refused: %s", tablePath, why);
        sFreeCel(s);
        sFreeTable(s);
        return false;
    }
    s.glyphCount = ReadLe16(s.table + 8);
    s.lineHeight = s.table[10];
    return true;
}

const std::uint8_t* sGlyphRecord(const FontSlot& s, int index)
{
    return s.table + FONT_TABLE_HEADER + static_cast<std::size_t>(index) * FONT_GLYPH_SIZE;
}

void sUpdateLookup()
{
    sFont.slot = &sFont.slots[sFont.current];
    if (sFont.language == kMixedLanguage)
        sFont.search = sFont.current == FONT_INGAME_CHAT;
    else
        sFont.search = sFont.lang.search;
}

void sSink(const UChar* text, std::size_t n)
{
    if (!sFont.sink)
        return;
    std::u16string plain;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (text[i] == FONT_ESCAPE && i + 1 < n && (text[i + 1] == 'c' || text[i + 1] == 'm'))
        {
            i += 2;
            continue;
        }
        plain.push_back(static_cast<char16_t>(text[i]));
    }
    std::string utf8(plain.size() * 3 + 1, '\0');
    std::vector<UChar> buffer(plain.begin(), plain.end());
    buffer.push_back(0);
    UnicodeToUtf8(utf8.data(), buffer.data(), utf8.size());
    sFont.sink(utf8.c_str());
}

bool sIsColourEscape(const UChar* t) { return t[0] == FONT_ESCAPE && t[1] == 'c'; }

int sColourOf(UChar c)
{
    const int v = static_cast<int>(c) - '0';
    return v >= 0 && v < FONT_TEXT_COLOURS ? v : 0;
}

// A line's glyphs go to the renderer in one run: one draw a line, not one a glyph.
struct GlyphRun
{
    std::vector<GfxGlyph> glyphs;
    int drawMode = kDrawMode;

    void add(const std::uint8_t* rec, int x, int y, int colour, int mode)
    {
        if (mode != drawMode)
            flush();
        drawMode = mode;
        glyphs.push_back({ReadLe16(rec + 8), x, y, colour, kNoTint});
    }
    void flush()
    {
        if (!glyphs.empty() && sFont.slot && sFont.slot->cel)
            VrGfxDrawGlyphRun(sFont.slot->cel, glyphs.data(), static_cast<int>(glyphs.size()), drawMode);
        glyphs.clear();
    }
};
GlyphRun sRun;

void sDrawGlyph(const std::uint8_t* rec, int x, int y, int colour, int drawMode)
{
    sRun.add(rec, x, y, colour, drawMode);
}

// Width of one line of text for the max-line measure: colour escapes 0, "m" escapes glyph "m".
int sLineWidth(const UChar* t, const UChar** end)
{
    int w = 0;
    while (*t && *t != '\n')
    {
        if (t[0] == FONT_ESCAPE && t[1] == 'c')
        {
            if (!t[2])
            {
                t += 2;
                break;
            }
            t += 3;
            continue;
        }
        if (t[0] == FONT_ESCAPE && t[1] == 'm')
        {
            w += VrWinFontGetGlyphWidth('m');
            t += t[2] ? 3 : 2;
            continue;
        }
        w += VrWinFontGetGlyphWidth(*t++);
    }
    if (end)
        *end = t;
    return w;
}

void sCheckText(const UChar* text)
{
    if (!text)
        FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);
}

void sDrawLines(const UChar* text, int x, int y, int width, int colour, int centre, int drawMode, int step)
{
    if (!text || !*text)
        return;
    const int lineStep = sFont.slot->lineHeight * step / 10;
    auto penStart = [&](const UChar* line) { return centre ? x + (width - VrWinFontGetLineWidth(line)) / 2 : x; };
    int pen = penStart(text);
    const UChar* lineStart = text;
    for (const UChar* t = text;;)
    {
        if (!*t || *t == '\n')
        {
            sRun.flush();
            sSink(lineStart, static_cast<std::size_t>(t - lineStart));
            if (!*t)
                break;
            ++t;
            lineStart = t;
            pen = penStart(t);
            y -= lineStep;
            continue;
        }
        if (sIsColourEscape(t))
        {
            if (!t[2])
            {
                sRun.flush();
                sSink(lineStart, static_cast<std::size_t>(t - lineStart));
                break;
            }
            colour = sColourOf(t[2]);
            t += 3;
            continue;
        }
        if (const std::uint8_t* rec = FontGlyphRecord(*t))
        {
            sDrawGlyph(rec, pen, y, colour, drawMode);
            pen += rec[3];
        }
        ++t;
    }
}
} // namespace

FontState& FontGetState() { return sFont; }

const std::uint8_t* FontGlyphRecord(UChar c)
{
    const FontSlot* s = sFont.slot;
    if (!s || !s->table || s->glyphCount == 0)
        return nullptr;
    if (!sFont.search)
        return sGlyphRecord(*s, c < FONT_DIRECT_CODES && c < s->glyphCount ? c : 0);
    int lo = 0, hi = s->glyphCount - 1;
    for (int steps = 0; lo <= hi && steps < FONT_SEARCH_MAX_STEPS; ++steps)
    {
        const int mid = lo + (hi - lo) / 2;
        const UChar code = ReadLe16(sGlyphRecord(*s, mid));
        if (code == c)
            return sGlyphRecord(*s, mid);
        if (code < c)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return sGlyphRecord(*s, FONT_SEARCH_MISSING_GLYPH < s->glyphCount ? FONT_SEARCH_MISSING_GLYPH : 0);
}

const char* VrWinFontName(int font) { return font >= 0 && font < FONT_COUNT ? kFontNames[font] : nullptr; }

int VrWinFontFind(const char* name)
{
    for (int i = 0; i < FONT_COUNT; ++i)
        if (name && std::strcmp(name, kFontNames[i]) == 0)
            return i;
    return -1;
}

const char* VrWinFontCheckTable(const std::uint8_t* table, std::size_t size, const CelFile* cel)
{
    if (!table || size < FONT_TABLE_HEADER)
        return "the table is shorter than its header";
    const std::size_t count = ReadLe16(table + 8);
    if (size < FONT_TABLE_HEADER + FONT_GLYPH_SIZE * count)
        return "the table is shorter than its glyph records";
    if (!cel)
        return nullptr;
    const std::size_t frames = static_cast<std::size_t>(cel->directionCount) * cel->framesPerDirection;
    for (std::size_t i = 0; i < count; ++i)
        if (ReadLe16(table + FONT_TABLE_HEADER + i * FONT_GLYPH_SIZE + 8) >= frames)
            return "a glyph names a frame the cel file does not have";
    return nullptr;
}

int VrWinFontInit()
{
    int language = LanguageGetId();
    if (language < 0 || language >= 14)
        language = 0;
    sFont.language = language;
    sFont.lang = kLanguages[language];
    int ok = 1;
    if (!sFont.slots[FONT_16].cel)
    {
        if (sLoad(FONT_16, true))
            sFont.slots[FONT_16].lastUse = sNowUnits();
        else
            ok = 0;
    }
    if (!sFont.indicators)
    {
        char path[ARCHIVE_PATH_SIZE];
        std::snprintf(path, sizeof path, "%s\\UI\\Font\\MonsterIndicators", "DATA\\GLOBAL");
        sFont.indicators = VrWinArchiveLoadCel(path, 0);
    }
    sFont.current = FONT_16;
    sFont.lastCleanup = sNowUnits();
    sUpdateLookup();
    sFont.hover[0] = 0;
    return ok;
}

void VrWinFontUnloadAll()
{
    for (FontSlot& s : sFont.slots)
    {
        sFreeCel(s);
        sFreeTable(s);
    }
    VrWinArchiveFreeCel(sFont.indicators);
    sFont.indicators = nullptr;
}

int VrWinFontSetCurrent(int font)
{
    if (font < 0 || font >= FONT_COUNT)
        font = 0;
    const int previous = sFont.current;
    const std::uint32_t now = sNowUnits();
    if (font == sFont.current && sFont.slot)
    {
        sFont.slots[font].lastUse = now;
        return previous;
    }
    sFont.current = font;
    FontSlot& s = sFont.slots[font];
    if (!s.cel)
    {
        if (sLoad(font, true))
            s.lastUse = now;
    }
    // Differences of ticks, so that the clock's wrap neither freezes nor skips the clean-up.
    if (sUnitsBetween(sFont.lastCleanup, now) >= FONT_CLEANUP_INTERVAL)
    {
        sFont.lastCleanup = now;
        for (int i = 0; i < FONT_COUNT; ++i)
            if (i != font && sFont.slots[i].cel && sUnitsBetween(sFont.slots[i].lastUse, now) >= FONT_IDLE_LIMIT)
                sFreeCel(sFont.slots[i]);
    }
    sUpdateLookup();
    return previous;
}

int VrWinFontGetCurrent() { return sFont.current; }

int VrWinFontLoadImage(int font, const std::uint8_t* table, std::size_t tableSize, const std::uint8_t* cel,
                       std::size_t celSize)
{
    if (font < 0 || font >= FONT_COUNT || !table || !cel || tableSize > 0xFFFFFFu || celSize > 0xFFFFFFu)
        return 0;
    FontSlot& s = sFont.slots[font];
    sFreeCel(s);
    sFreeTable(s);
    s.table = static_cast<std::uint8_t*>(MEM_ALLOC(tableSize ? tableSize : 1, 0));
    std::memcpy(s.table, table, tableSize);
    s.tableSize = static_cast<DWORD>(tableSize);
    auto* image = static_cast<BYTE*>(MEM_ALLOC(celSize ? celSize : 1, 0));
    std::memcpy(image, cel, celSize);
    s.cel = static_cast<CelFile*>(MEM_ALLOC(sizeof(CelFile), 0));
    std::memset(s.cel, 0, sizeof(CelFile));
    s.cel->image = image;
    s.cel->size = static_cast<DWORD>(celSize);
    const bool prepared = CelCmpInitCelFile(s.cel, nullptr, __FILE__, __LINE__, -1) != 0;
    if (!prepared)
    {
        MEM_FREE(image);
        MEM_FREE(s.cel);
        s.cel = nullptr;
    }
    const char* why = !prepared ? "the cel file is refused" : VrWinFontCheckTable(s.table, s.tableSize, s.cel);
    if (why)
    {
        LogMessage("Font %s refused: %s", kFontNames[font], why);
        sFreeCel(s);
        sFreeTable(s);
        return 0;
    }
    s.glyphCount = ReadLe16(s.table + 8);
    s.lineHeight = s.table[10];
    s.lastUse = sNowUnits();
    if (font == sFont.current)
        sUpdateLookup();
    return 1;
}
bool VrWinFontIsCelLoaded(int font) { return font >= 0 && font < FONT_COUNT && sFont.slots[font].cel; }
bool VrWinFontIsTableLoaded(int font) { return font >= 0 && font < FONT_COUNT && sFont.slots[font].table; }

int VrWinFontGetHeight() { return sFont.slot ? sFont.slot->lineHeight : 0; }
int VrWinFontGetGlyphCount() { return sFont.slot ? sFont.slot->glyphCount : 0; }

int VrWinFontGetGlyphWidth(UChar c)
{
    const std::uint8_t* rec = FontGlyphRecord(c);
    return rec ? rec[3] : 0;
}

int VrWinFontGetTextWidth(const UChar* text)
{
    sCheckText(text);
    return VrWinFontGetWidthN(text, UnicodeLength(text));
}

int VrWinFontGetWidthN(const UChar* text, std::size_t n)
{
    sCheckText(text);
    int w = 0;
    for (std::size_t i = 0; i < n && text[i]; ++i)
        if (text[i] != '\n')
            w += VrWinFontGetGlyphWidth(text[i]);
    return w;
}

int VrWinFontGetPrefixWidth(const UChar* text, std::size_t n)
{
    sCheckText(text);
    int w = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const UChar c = text[i];
        if (c == '\n')
            continue;
        if (c == FONT_ESCAPE && i + 2 < n && text[i + 1] == 'c' && text[i + 2] >= '0' && text[i + 2] <= '6')
        {
            i += 2;
            continue;
        }
        w += VrWinFontGetGlyphWidth(c);
        if (!c)
            break;
    }
    return w;
}

int VrWinFontGetMaxLineWidth(const UChar* text)
{
    sCheckText(text);
    int widest = 0;
    for (const UChar* t = text;;)
    {
        const UChar* end = nullptr;
        widest = std::max(widest, sLineWidth(t, &end));
        if (*end != '\n')
            break;
        t = end + 1;
    }
    return widest;
}

int VrWinFontGetLineWidth(const UChar* text)
{
    sCheckText(text);
    return sLineWidth(text, nullptr);
}

int VrWinFontGetTextHeight(const UChar* text)
{
    sCheckText(text);
    int lines = 1;
    for (const UChar* t = text; *t; ++t)
        lines += *t == '\n';
    return VrWinFontGetHeight() * lines * sFont.lang.heightFactor / 10;
}

void VrWinFontGetTextSize(const UChar* text, int* width, int* height)
{
    if (width)
        *width = VrWinFontGetMaxLineWidth(text);
    if (height)
        *height = VrWinFontGetTextHeight(text);
}

void VrWinFontDrawText(const UChar* text, int x, int y, int colour, int centre)
{
    if (!text)
        return;
    VrWinFontDrawTextEx(text, x, y, centre ? VrWinFontGetMaxLineWidth(text) + 8 : 0, colour, centre);
}

void VrWinFontDrawTextEx(const UChar* text, int x, int y, int width, int colour, int centre)
{
    if (sFont.slot)
        sDrawLines(text, x, y, width, colour, centre, kDrawMode, sFont.lang.lineStep);
}

void VrWinFontDrawTextMode(const UChar* text, int x, int y, int colour, int centre, int drawMode)
{
    if (sFont.slot && text)
        sDrawLines(text, x, y, centre ? VrWinFontGetMaxLineWidth(text) + 8 : 0, colour, centre, drawMode, 16);
}

void VrWinFontDrawTextClipped(const UChar* text, int left, int y, int colour, int scroll, int visibleWidth)
{
    if (!sFont.slot || !text)
        return;
    sSink(text, UnicodeLength(text));
    int pen = left + scroll;
    for (const UChar* t = text; *t;)
    {
        if (*t == '\n')
        {
            pen = left;
            y -= sFont.slot->lineHeight * 16 / 10;
            ++t;
            continue;
        }
        if (sIsColourEscape(t))
        {
            if (!t[2])
                break;
            colour = sColourOf(t[2]);
            t += 3;
            continue;
        }
        if (pen > left + visibleWidth)
            break;
        if (const std::uint8_t* rec = FontGlyphRecord(*t))
        {
            if (pen > left)
                sDrawGlyph(rec, pen, y, colour, kDrawMode);
            pen += rec[3];
        }
        ++t;
    }
    sRun.flush();
}

void VrWinFontDrawTextBand(const UChar* text, int x, int y, int, int firstRow, int rowCount)
{
    if (!sFont.slot || !text || firstRow < 0)
        return;
    sSink(text, UnicodeLength(text));
    const bool drawGlyphs = VrGfxGetVideoMode() != 6;
    for (const UChar* t = text; *t;)
    {
        if (t[0] == FONT_ESCAPE && t[1] == 'm' && t[2])
        {
            if (sFont.indicators && drawGlyphs)
            {
                DrawRequest req{};
                req.celFile = sFont.indicators;
                req.frame = static_cast<DWORD>(t[2]) % std::max<DWORD>(1, sFont.indicators->framesPerDirection);
                VrGfxDrawImage(&req, x, y, kNoTint, kDrawMode, nullptr);
            }
            x += VrWinFontGetGlyphWidth('m');
            y += sFont.slot->lineHeight * 16 / 10;
            t += 3;
            continue;
        }
        if (sIsColourEscape(t))
        {
            if (!t[2])
                break;
            t += 3;
            continue;
        }
        if (const std::uint8_t* rec = FontGlyphRecord(*t))
        {
            if (drawGlyphs)
            {
                DrawRequest req{};
                req.celFile = sFont.slot->cel;
                req.frame = ReadLe16(rec + 8);
                const CelFrame* frame = CelCmpGetFrame(&req);
                const int h = frame ? static_cast<int>(CelCmpGetFrameHeight(frame)) : 0;
                if (firstRow + rowCount > h)
                    VrGfxDrawImageColored(&req, x, y, kNoTint, kDrawMode, 0);
                else
                    VrGfxDrawImageRows(&req, x, y, firstRow, rowCount, kDrawMode);
            }
            x += rec[3];
        }
        ++t;
    }
}

void VrWinFontDrawTextWithBackground(const UChar* text, int x, int y, int boxColour, int boxMode, int colour)
{
    if (!text || !sFont.slot)
        return;
    int W = 0, H = 0;
    VrGfxGetScreenSize(&W, &H);
    const int w = VrWinFontGetMaxLineWidth(text), h = VrWinFontGetTextHeight(text);
    const int bottom = std::min(std::max(y + 2, h), H - 31);
    const int left = std::min(std::max(x, 0), W - (w + 8));
    VrGfxFillRect(left, bottom - h, left + w + 8, bottom, boxColour, boxMode);
    VrWinFontDrawTextEx(text, left, bottom - VrWinFontGetHeight() * 3 / 10, w + 8, colour, 1);
}

void VrWinFontDrawTextInBox(const UChar* text, int x, int y, int boxColour, int boxMode, int colour)
{
    if (!text || !sFont.slot)
        return;
    int W = 0, H = 0;
    VrGfxGetScreenSize(&W, &H);
    const int w = VrWinFontGetMaxLineWidth(text), lh = VrWinFontGetHeight();
    const int left = x + w > W ? W - w : x;
    int bottom = std::min(y + 2, H - 31);
    if (bottom < lh)
        bottom *= 2;
    VrGfxFillRect(left, bottom - lh, left + w, bottom, boxColour, boxMode);
    VrWinFontDrawTextEx(text, left, bottom - 2, w, colour, 1);
}

void VrWinFontDrawTextOnBox(const UChar* text, int x, int y, int boxWidth, int boxColour, int boxMode, int colour)
{
    if (!text || !sFont.slot)
        return;
    int W = 0, H = 0;
    VrGfxGetScreenSize(&W, &H);
    const int h = VrWinFontGetTextHeight(text);
    const int left = x + boxWidth > W ? W - boxWidth : x;
    int bottom = std::min(y + 2, H - 31);
    if (bottom < h)
        bottom *= 2;
    VrGfxFillRect(left - 4, bottom - h + VrWinFontGetHeight() * 4 / 10, left + boxWidth - 4, bottom, boxColour,
                  boxMode);
    VrWinFontDrawTextEx(text, left, bottom - 2, 0, colour, 0);
}

void VrWinFontDrawBoxFrame(const CelFile* cel, int x, int y, int alignment, int drawMode, int colour)
{
    if (!cel)
        return;
    const DWORD frames = cel->framesPerDirection;
    if (alignment == 1 || alignment == 2)
    {
        int total = 0;
        for (DWORD f = 0; f < frames; ++f)
            total += static_cast<int>(cel->frames[f].width);
        x -= alignment == 1 ? total / 2 + 1 : total;
    }
    for (DWORD f = 0; f < frames; ++f, x += 256)
    {
        DrawRequest req{};
        req.celFile = const_cast<CelFile*>(cel);
        req.frame = f;
        if (colour != -1)
            VrGfxDrawImageColored(&req, x, y, kNoTint, drawMode, colour);
        else
            VrGfxDrawImage(&req, x, y, kNoTint, drawMode, nullptr);
    }
}

void VrWinFontSetHoverText(const UChar* text, int x, int y, int colour, int alignment)
{
    if (!text || UnicodeLength(text) >= FONT_HOVER_CHARS)
        sFont.hover[0] = 0;
    else
        UnicodeCopy(sFont.hover, text, FONT_HOVER_CHARS);
    sFont.hoverX = x;
    sFont.hoverY = y;
    sFont.hoverColour = colour;
    sFont.hoverAlign = alignment;
    sFont.hoverFill = 0;
}

void VrWinFontSetHoverTextEx(const UChar* text, int x, int y, int colour, int alignment, int fill)
{
    VrWinFontSetHoverText(text, x, y, colour, alignment);
    sFont.hoverFill = std::clamp(fill, 0, 128);
}

const UChar* VrWinFontGetHoverText() { return sFont.hover; }

void VrWinFontDrawHoverText()
{
    if (!sFont.hover[0] || !sFont.slot)
        return;
    int W = 0, H = 0;
    VrGfxGetScreenSize(&W, &H);
    const int previous = sFont.current;
    bool changed = false;
    int w = VrWinFontGetMaxLineWidth(sFont.hover) + 8, h = VrWinFontGetTextHeight(sFont.hover);
    // A text too tall for the screen falls back to smaller fonts: 1 to 0, 0 to 6.
    while (h > H - 10 && (sFont.current == FONT_16 || sFont.current == FONT_8))
    {
        VrWinFontSetCurrent(sFont.current == FONT_16 ? FONT_8 : FONT_6);
        changed = true;
        w = VrWinFontGetMaxLineWidth(sFont.hover) + 8;
        h = VrWinFontGetTextHeight(sFont.hover);
    }
    int x = sFont.hoverX;
    if (sFont.hoverAlign == 1)
        x -= w / 2;
    const int left = std::min(W - w, std::max(x, 0));
    const int bottom = std::min(std::max(sFont.hoverY + 2, h - 5), H - 5);
    if (sFont.hoverFill > 0)
    {
        if (sFont.hoverRed < 0)
            sFont.hoverRed = VrWinPaletteFindNearest(80, 0, 0);
        const int split = left + sFont.hoverFill * w / 128;
        VrGfxFillRect(left, bottom - h, split, bottom, sFont.hoverRed, 1);
        VrGfxFillRect(split, bottom - h, left + w, bottom, 0, 2);
    }
    else
        VrGfxFillRect(left, bottom - h, left + w, bottom, 0, 2);
    VrWinFontDrawTextEx(sFont.hover, left, bottom - VrWinFontGetHeight() * sFont.lang.hoverBaseline / 10, w,
                        sFont.hoverColour, 1);
    if (changed)
        VrWinFontSetCurrent(previous);
}

bool VrWinFontTestCharClass(unsigned char c)
{
    return (c >= 32 && c <= 126) || c == 145 || c == 146 || (c >= 160 && c <= 254);
}

void VrWinFontSetTextSink(FontTextSink sink) { sFont.sink = sink; }
