// mxtool font build SOURCE OUT_DIR: one of our bitmap fonts ("<Name>.tbl" and its glyph
// cel file "<Name>.dc6", the layout ui/ui_font.h reads), rasterised from a face of the
// system's DejaVu package through FreeType; mxtool font list FILE.tbl prints a table.
//
// Source, one statement a line, '#' starts a comment:
//   name NAME          the font's name (Font16 ...)
//   face FILE.ttf      a face of fonts-dejavu-core, under /usr/share/fonts/truetype/dejavu
//   size PIXELS        the pixel size FreeType renders at
//   line PIXELS        the line height the table records (glyph frames are this tall)
//   spacing N          added to every advance (may be negative; advances stay 0 or more)
// Records: 256, record n for code n, frame n of the cel file. Codes 0x80-0x9F draw the
// Windows-1252 characters of those codes; record 0 is a box; other control codes are
// empty and advance 0. Glyph pixels are the grey ramp 240-255 of the sample palette by
// coverage (below 1/16 transparent), so the text colours tint them. The face file is read
// at build time only and never packed.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "line_reader.h"
#include "platform/byte_order.h"
#include "sprite_writer.h"
#include "tool_files.h"
#include "ui/ui_font.h"

namespace
{
constexpr const char* kFaceFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr int kGlyphs = 256;
constexpr std::uint8_t kRampFirst = 240;

// Windows-1252 codes 0x80-0x9F; 0 where the code page has no character.
constexpr std::uint16_t kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct FontSource
{
    std::string name, face;
    int size = 0, line = 0, spacing = 0;
};

bool sParse(const std::string& text, FontSource* s, std::string* error)
{
    LineReader lines(text);
    std::string_view line;
    for (int number = 1; lines.next(&line); ++number)
    {
        std::istringstream in(std::string(line.substr(0, line.find('#'))));
        std::string op;
        if (!(in >> op))
            continue;
        bool ok = true;
        if (op == "name")
            ok = static_cast<bool>(in >> s->name);
        else if (op == "face")
            ok = static_cast<bool>(in >> s->face) && s->face.find('/') == std::string::npos;
        else if (op == "size")
            ok = static_cast<bool>(in >> s->size) && s->size >= 4 && s->size <= 96;
        else if (op == "line")
            ok = static_cast<bool>(in >> s->line) && s->line >= 4 && s->line <= 255;
        else if (op == "spacing")
            ok = static_cast<bool>(in >> s->spacing) && s->spacing >= -8 && s->spacing <= 8;
        else
            ok = false;
        if (!ok)
            return *error = "line " + std::to_string(number) + ": bad statement " + op, false;
    }
    if (s->name.empty() || s->face.empty() || !s->size || !s->line)
        return *error = "the source needs name, face, size and line", false;
    return true;
}

std::uint32_t sCharOf(int code)
{
    if (code >= 0x80 && code <= 0x9F)
        return kCp1252[code - 0x80];
    if (code < 0x20)
        return 0;
    return static_cast<std::uint32_t>(code);
}

bool sBuild(const FontSource& src, std::vector<std::uint8_t>* table, std::vector<std::uint8_t>* cel,
            std::string* error)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const std::string path = std::string(kFaceFolder) + src.face;
    if (FT_Init_FreeType(&library))
        return *error = "FreeType does not start", false;
    if (FT_New_Face(library, path.c_str(), 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(src.size)))
    {
        FT_Done_FreeType(library);
        return *error = path + ": not a face FreeType reads", false;
    }
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    // The baseline's row from the frame's top: ascender and descender share what the line leaves over.
    const int baseline =
        std::clamp(src.line - descender - std::max(0, (src.line - ascender - descender) / 2), 1, src.line);
    SpriteSource sprite;
    sprite.framesPerDirection = kGlyphs;
    table->assign(FONT_TABLE_HEADER + FONT_GLYPH_SIZE * kGlyphs, 0);
    std::memcpy(table->data(), "MXFONT01", 8);
    WriteLe16(table->data() + 8, kGlyphs);
    (*table)[10] = static_cast<std::uint8_t>(src.line);
    for (int code = 0; code < kGlyphs; ++code)
    {
        SpriteFrameSource frame;
        int advance = 0;
        const std::uint32_t ch = sCharOf(code);
        if (code == 0)
        {
            // A hollow box for characters the font does not have.
            advance = std::max(4, src.size / 2);
            frame.width = static_cast<std::uint32_t>(advance);
            frame.height = static_cast<std::uint32_t>(src.line);
            frame.pixels.assign(frame.width * frame.height, 0);
            const int top = baseline - ascender * 3 / 4, bottom = baseline;
            for (int y = std::max(0, top); y < bottom; ++y)
                for (int x = 1; x < advance - 1; ++x)
                    if (y == std::max(0, top) || y == bottom - 1 || x == 1 || x == advance - 2)
                        frame.pixels[y * frame.width + x] = 255;
        }
        else if (ch && !FT_Load_Char(face, ch, FT_LOAD_RENDER))
        {
            const FT_GlyphSlot g = face->glyph;
            advance = std::max(0, static_cast<int>(g->advance.x >> 6) + src.spacing);
            const int left = std::max(0, g->bitmap_left);
            const int width = std::max({1, advance, left + static_cast<int>(g->bitmap.width)});
            frame.width = static_cast<std::uint32_t>(width);
            frame.height = static_cast<std::uint32_t>(src.line);
            frame.pixels.assign(frame.width * frame.height, 0);
            const int top = baseline - g->bitmap_top; // row of the bitmap's top in the frame
            for (unsigned by = 0; by < g->bitmap.rows; ++by)
                for (unsigned bx = 0; bx < g->bitmap.width; ++bx)
                {
                    const int fy = top + static_cast<int>(by), fx = left + static_cast<int>(bx);
                    if (fy < 0 || fy >= src.line || fx >= width)
                        continue;
                    const std::uint8_t v = g->bitmap.buffer[by * static_cast<unsigned>(g->bitmap.pitch) + bx];
                    if (v >= 16)
                        frame.pixels[fy * width + fx] = static_cast<std::uint8_t>(kRampFirst + (v >> 4));
                }
        }
        if (frame.pixels.empty())
        {
            frame.width = 1;
            frame.height = 1;
            frame.pixels.assign(1, 0);
        }
        else if (code == 0)
            for (auto& p : frame.pixels)
                p = p ? 255 : 0;
        std::uint8_t* rec = table->data() + FONT_TABLE_HEADER + code * FONT_GLYPH_SIZE;
        WriteLe16(rec, static_cast<std::uint16_t>(code));
        rec[3] = static_cast<std::uint8_t>(std::min(advance, 255));
        WriteLe16(rec + 8, static_cast<std::uint16_t>(code));
        sprite.frames.push_back(std::move(frame));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return Dc6Build(sprite, cel, error);
}

int sList(const char* path)
{
    std::string data;
    if (!MxReadFile(path, &data))
    {
        std::fprintf(stderr, "mxtool font: %s: cannot be read\n", path);
        return 1;
    }
    const auto* t = reinterpret_cast<const std::uint8_t*>(data.data());
    if (const char* why = VrWinFontCheckTable(t, data.size(), nullptr))
    {
        std::fprintf(stderr, "mxtool font: %s: %s\n", path, why);
        return 1;
    }
    const int count = ReadLe16(t + 8);
    std::printf("glyphs %d\nline height %d\n", count, t[10]);
    for (int i = 0; i < count; ++i)
    {
        const std::uint8_t* rec = t + FONT_TABLE_HEADER + i * FONT_GLYPH_SIZE;
        std::printf("%d %d %d\n", ReadLe16(rec), ReadLe16(rec + 8), rec[3]);
    }
    return 0;
}

int sRun(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
    {
        std::string text, error;
        FontSource src;
        std::vector<std::uint8_t> table, cel;
        if (!MxReadFile(argv[2], &text))
            error = std::string(argv[2]) + ": cannot be read";
        else if (sParse(text, &src, &error) && sBuild(src, &table, &cel, &error))
        {
            const std::string base = std::string(argv[3]) + "/" + src.name;
            if (MxWriteFile((base + ".tbl").c_str(), table) && MxWriteFile((base + ".dc6").c_str(), cel))
                return 0;
            error = base + ": cannot be written";
        }
        std::fprintf(stderr, "mxtool font: %s\n", error.c_str());
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return sList(argv[2]);
    std::fputs("usage: mxtool font build SOURCE OUT_DIR | font list FILE.tbl\n", stderr);
    return 2;
}
} // namespace

MX_COMMAND(font, "font", "font build SOURCE OUT_DIR | list FILE.tbl   our bitmap fonts", sRun);
