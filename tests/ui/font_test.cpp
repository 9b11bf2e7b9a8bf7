// Fonts over the sample data: escapes in measuring against drawing, both wrap rules, the
// linear wrap against the rule written out, the loader's refusals, and FreeType's advances.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "gfx/sprites/cel_file.h"
#include "ui/ui_font_internal.h"
#include "ui_fixture.h"
#include "util/vrhell_file.h"
#include "util/mem.h"

namespace
{
// Copies the text of a wrap's lines and then frees the chain, so a test can hand in the result of
// VrWinFontWrapText directly and must not touch it afterwards. The cast relies on UChar being 16
// bits wide.
std::vector<std::u16string> Lines(FontLine* first)
{
    std::vector<std::u16string> out;
    for (FontLine* l = first; l; l = l->next)
        out.emplace_back(reinterpret_cast<const char16_t*>(l->text));
    VrWinFontFreeLines(first);
    return out;
}

// The wrap as the rule reads: every count from the longest down, per line.
std::vector<std::u16string> ReferenceWrap(const std::vector<UChar>& text, int width)
{
    // The text carries its terminating zero, which n leaves out. An empty vector would make this
    // subtraction wrap around, so callers pass at least the terminator.
    const std::size_t n = text.size() - 1;
    std::vector<std::u16string> out;
    auto isSpace = [](UChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // A text that fits whole comes back untouched, even with a leading space; the stripping
    // further down applies to texts that were broken.
    if (VrWinFontGetPrefixWidth(text.data(), n) <= width)
        return {std::u16string(text.begin(), text.end() - 1)};
    for (std::size_t s = 0; s < n;)
    {
        const std::size_t rem = n - s;
        // Starts one past the remaining characters, at the terminator. Any c that is still at
        // least rem after the loop means the whole rest fits.
        std::size_t c = rem + 1;
        // The search runs from the long end because width need not grow with the count: a prefix
        // that ends inside a colour escape measures its characters, while one that includes the
        // full escape does not. Stopping at the first prefix too wide could therefore end too
        // early.
        while (c >= 1 && VrWinFontGetPrefixWidth(text.data() + s, c) > width)
            --c;
        std::size_t take;
        if (c >= rem)
            take = rem;
        else
        {
            take = 0;
            // Looks back for a place where a word starts right after a space, so the space stays
            // on the line being ended. For "abc def" with room for five characters, p = 5 sits
            // inside "def", p = 4 has 'd' after a space, and the line is "abc ". Stopping at 2
            // keeps a lone leading space from counting as a break.
            for (std::size_t p = c; p >= 2; --p)
                if (!isSpace(text[s + p]) && isSpace(text[s + p - 1]))
                {
                    take = p;
                    break;
                }
            if (!take)
                take = c ? c : 1;
        }
        std::u16string line(text.begin() + s, text.begin() + s + take);
        // One leading space is dropped from the line's text, but s still advances by the full
        // take, so the space is consumed.
        if (!line.empty() && isSpace(line[0]))
            line.erase(0, 1);
        out.push_back(line);
        s += take;
    }
    return out;
}
} // namespace

using FontTest = UiWindowTest;

// A colour escape is three characters: the marker, 'c' and a digit. The plain text width adds them
// up like glyphs, whereas the line and prefix widths leave them out.
TEST_F(FontTest, EscapesMeasureAsTheRulesSay)
{
    const int a = VrWinFontGetGlyphWidth('A'), ff = VrWinFontGetGlyphWidth(0xFF), c = VrWinFontGetGlyphWidth('c');
    ASSERT_GT(a, 0);
    // The literal is split because a hex escape takes as many hex digits as follow: in one piece,
    // 'c' and '1' would become part of the number.
    const auto t = U("\x01"
                     "c1A");
    EXPECT_EQ(VrWinFontGetTextWidth(t.data()), ff + c + VrWinFontGetGlyphWidth('1') + a);
    EXPECT_EQ(VrWinFontGetMaxLineWidth(t.data()), a);
    EXPECT_EQ(VrWinFontGetPrefixWidth(t.data(), 4), a);
    // 9 is no colour digit, so the sequence is ordinary text and all four characters are measured.
    const auto nine = U("\x01"
                        "c9A");
    EXPECT_EQ(VrWinFontGetPrefixWidth(nine.data(), 4), ff + c + VrWinFontGetGlyphWidth('9') + a);
    // A count that ends inside the escape measures its first characters.
    EXPECT_EQ(VrWinFontGetPrefixWidth(t.data(), 2), ff + c);
    const auto two = U("ab\nabc");
    EXPECT_EQ(VrWinFontGetMaxLineWidth(two.data()), VrWinFontGetTextWidth(U("abc").data()));
    // The division comes last, after both lines are multiplied in. A height of 11 gives 11 * 2 *
    // 16 / 10 = 35, while rounding each line first would give 34.
    EXPECT_EQ(VrWinFontGetTextHeight(two.data()), VrWinFontGetHeight() * 2 * 16 / 10);
}

// A character beyond the 256 glyphs takes the width of glyph 0.
TEST_F(FontTest, DirectLookupGivesGlyphZeroPastTheTable)
{
    EXPECT_EQ(VrWinFontGetGlyphWidth(0x263A), VrWinFontGetGlyphWidth(0));
    EXPECT_EQ(VrWinFontGetGlyphCount(), 256);
}

TEST_F(FontTest, WrapKeepsTheSpaceAndCutsLongWords)
{
    // The width admits the 'd' of the second word, so the expected break shows the wrap going back
    // to the space instead of filling the line.
    const int w = VrWinFontGetPrefixWidth(U("abc d").data(), 5);
    int count = 0;
    EXPECT_EQ(Lines(VrWinFontWrapText(U("abc def").data(), &count, w)),
              (std::vector<std::u16string>{u"abc ", u"def"}));
    EXPECT_EQ(count, 2);
    const int narrow = VrWinFontGetPrefixWidth(U("abcd").data(), 4);
    EXPECT_EQ(Lines(VrWinFontWrapText(U("abcdefgh").data(), &count, narrow)),
              (std::vector<std::u16string>{u"abcd", u"efgh"}));
    EXPECT_EQ(Lines(VrWinFontWrapText(U("abc").data(), &count, 1000)), (std::vector<std::u16string>{u"abc"}));
    EXPECT_EQ(count, 1);
}

TEST_F(FontTest, LinearWrapGivesTheLinesOfTheRuleAsWritten)
{
    // A fixed seed yields the same number sequence on each run. Unsigned overflow is defined, and
    // next() returns bits 16 to 30, a value from 0 to 32767.
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    // The mix covers valid colour escapes, one with a digit that is no colour, a run of spaces,
    // and a word long enough to be cut.
    const char* words[] = {"a",
                           "bb",
                           "harrow",
                           "mere",
                           "\x01"
                           "c3red",
                           "\x01"
                           "c9x",
                           "  ",
                           "supercalifragilistic"};
    for (int round = 0; round < 60; ++round)
    {
        std::string s;
        // Two to fifteen words. About a third get no space after them, so words also run together
        // into longer ones.
        for (int i = 0, n = 2 + static_cast<int>(next() % 14); i < n; ++i)
            s += std::string(words[next() % 8]) + (next() % 3 ? " " : "");
        const auto text = U(s.c_str());
        // Widths run from 20 to 139 pixels.
        const int width = 20 + static_cast<int>(next() % 120);
        int count = 0;
        EXPECT_EQ(Lines(VrWinFontWrapText(text.data(), &count, width)), ReferenceWrap(text, width))
            << s << " at " << width;
    }
}

TEST_F(FontTest, CleanUpFreesIdleCelsOnlyAfterItsInterval)
{
    ClockSetManual(0xFFFFF000u); // the clean-up must survive the wrap of the tick count
    VrWinFontInit();
    // Selecting another font straight afterwards leaves this one loaded but idle, which makes it a
    // candidate for the clean-up.
    VrWinFontSetCurrent(FONT_FORMAL12);
    VrWinFontSetCurrent(FONT_8);
    ASSERT_TRUE(VrWinFontIsCelLoaded(FONT_FORMAL12));
    // One unit is 1024 ticks. The first advance makes 241 units and the second brings the total to
    // 601, where the next change of font runs the clean-up.
    ClockAdvance(241u << 10);
    VrWinFontSetCurrent(FONT_16);
    EXPECT_TRUE(VrWinFontIsCelLoaded(FONT_FORMAL12)) << "the clean-up runs at most every 601 units";
    ClockAdvance(360u << 10);
    VrWinFontSetCurrent(FONT_8);
    EXPECT_FALSE(VrWinFontIsCelLoaded(FONT_FORMAL12));
    // The clean-up gives back the cel and keeps the table; selecting the font again loads the cel
    // anew.
    EXPECT_TRUE(VrWinFontIsTableLoaded(FONT_FORMAL12));
    VrWinFontSetCurrent(FONT_FORMAL12);
    EXPECT_TRUE(VrWinFontIsCelLoaded(FONT_FORMAL12));
    // Puts the real clock back, or later tests would run on a clock that stands still.
    ClockSetReal();
}

TEST_F(FontTest, TablesThatDoNotFitAreRefused)
{
    std::uint32_t size = 0;
    auto* table =
        static_cast<std::uint8_t*>(VrHellLoadFile(nullptr, "data\\local\\font\\latin\\Font16.tbl", &size));
    ASSERT_TRUE(table);
    // Null means the table is accepted; any other result is a refusal.
    EXPECT_EQ(VrWinFontCheckTable(table, size, nullptr), nullptr);
    EXPECT_NE(VrWinFontCheckTable(table, size - 1, nullptr), nullptr);
    EXPECT_NE(VrWinFontCheckTable(table, 11, nullptr), nullptr);
    CelFile* cel = VrWinArchiveLoadCel("data\\local\\font\\latin\\Font16", 0);
    ASSERT_TRUE(cel);
    EXPECT_EQ(VrWinFontCheckTable(table, size, cel), nullptr);
    // Offset 8 of a glyph record holds the frame number that drawing reads. Frame 256 in the sixth
    // record is not in this cel, so the same table that just passed is now refused.
    WriteLe16(table + FONT_TABLE_HEADER + 5 * FONT_GLYPH_SIZE + 8, 256);
    EXPECT_NE(VrWinFontCheckTable(table, size, cel), nullptr);
    VrWinArchiveFreeCel(cel);
    MEM_FREE(table);
}

// FreeType is the oracle of the advances our tool wrote.
TEST_F(FontTest, AdvancesAreFreeTypesAtTheSourceSize)
{
    // No font is selected here: the widths come from whichever font the fixture left current,
    // which has to be the one made at 14 pixels.
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // FreeType returns 0 on success, hence ASSERT_FALSE.
    ASSERT_FALSE(FT_Init_FreeType(&lib));
    ASSERT_FALSE(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face));
    FT_Set_Pixel_Sizes(face, 0, 14); // data/sample/fonts/Font16.txt
    for (UChar c : {UChar('A'), UChar('W'), UChar('i'), UChar(' '), UChar('q')})
    {
        ASSERT_FALSE(FT_Load_Char(face, c, FT_LOAD_RENDER));
        // FreeType gives advances in 64ths of a pixel; the shift makes whole pixels, so 576
        // becomes 9.
        EXPECT_EQ(VrWinFontGetGlyphWidth(c), face->glyph->advance.x >> 6) << char(c);
    }
    ASSERT_FALSE(FT_Load_Char(face, 0x2019, FT_LOAD_RENDER)); // 146, the right quote
    EXPECT_EQ(VrWinFontGetGlyphWidth(146), face->glyph->advance.x >> 6);
    // The face goes before its library, since closing the library destroys the faces still open in
    // it.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST_F(FontTest, HoverTextFallsBackToSmallerFontsAndRestoresTheCurrent)
{
    std::string tall;
    for (int i = 0; i < 20; ++i)
        tall += "line\n";
    const auto t = U(tall.c_str());
    VrWinFontSetCurrent(FONT_16);
    VrWinFontSetHoverText(t.data(), 10, 10, 0, 0);
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrWinFontDrawHoverText();
    VrGfxEndScene();
    EXPECT_EQ(VrWinFontGetCurrent(), FONT_16);
    // FONT_HOVER_CHARS characters plus the terminator, the shortest text that is too long. The
    // expected result is an empty hover text, neither a shortened one nor the earlier one.
    std::vector<UChar> huge(FONT_HOVER_CHARS + 1, 'x');
    huge.back() = 0;
    VrWinFontSetHoverText(huge.data(), 0, 0, 0, 0);
    EXPECT_EQ(VrWinFontGetHoverText()[0], 0);
}

TEST_F(FontTest, EveryLineDrawnReachesTheTextSinkWithoutEscapes)
{
    // The sink lambda captures nothing, so the vector has to be static for it to reach. Being
    // static, it also needs clearing before use.
    static std::vector<std::string> seen;
    seen.clear();
    VrWinFontSetTextSink([](const char* line) { seen.emplace_back(line); });
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrWinFontDrawText(U("Welcome\n\x01"
                        "c3to Harrowmere")
                          .data(),
                      10, 200, 0, 0);
    VrGfxEndScene();
    // Without this, later drawing would go on adding to the vector.
    VrWinFontSetTextSink(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"Welcome", "to Harrowmere"}));
}

// A line goes to the renderer as one run; its pixels are those of each glyph drawn alone at the
// pen the advances give, colour escapes included, in a font whose sheet is made on first use.
TEST_F(FontTest, ALineDrawnInOneRunLeavesThePixelsOfItsGlyphsDrawnOneByOne)
{
    ASSERT_NE(VrWinFontSetCurrent(FONT_INGAME_CHAT), -1);
    const std::vector<UChar> text = U("Harrowmere, \x01"
                                      "c1the gate\x01"
                                      "c4 at dusk!");
    int w = 0, h = 0;
    VrGfxGetScreenSize(&w, &h);
    // Both passes paint the same background and use the same start, so the pictures can differ
    // only through the text drawing.
    auto screen = [&](bool asLine) -> std::vector<std::uint8_t>
    {
        EXPECT_TRUE(VrGfxBeginScene(1));
        VrGfxFillRect(0, 0, w, h, 0, 5);
        if (asLine)
            VrWinFontDrawText(text.data(), 40, 120, 2, 0);
        else
        {
            int pen = 40, colour = 2;
            for (std::size_t i = 0; text[i]; ++i)
            {
                if (text[i] == FONT_ESCAPE)
                {
                    colour = text[i + 2] - '0';
                    // Skips two characters here and the third through the loop's own step. The pen
                    // stays put, because an escape has no width.
                    i += 2;
                    continue;
                }
                const std::uint8_t* rec = FontGlyphRecord(text[i]);
                if (!rec)
                    continue;
                DrawRequest req{};
                req.celFile = FontGetState().slot->cel;
                req.frame = ReadLe16(rec + 8);
                VrGfxDrawImageColored(&req, pen, 120, 0xFFFFFFFFu, 5, colour);
                // Byte 3 of the record is the glyph's advance. A character without a record was
                // skipped above and does not move the pen.
                pen += rec[3];
            }
        }
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
        VrGfxReadPixels(rgb.data());
        VrGfxEndScene();
        return rgb;
    };
    const std::vector<std::uint8_t> alone = screen(false), line = screen(true);
    EXPECT_EQ(line, alone);
    // Two black pictures would also be equal, so at least one byte must differ from zero.
    EXPECT_NE(std::count(line.begin(), line.end(), 0), static_cast<long>(line.size())) << "something was drawn";
}

// The small font labels the character panel's rows, two lines 8 pixels apart: its capitals
// must be tall enough to read (at least 6 pixels) and its lines still fit that spacing.
TEST_F(FontTest, TheSmallFontsCapitalsAreTallEnoughToRead)
{
    ASSERT_NE(VrWinFontSetCurrent(FONT_6), -1);
    int w = 0, h = 0;
    VrGfxGetScreenSize(&w, &h);
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxFillRect(0, 0, w, h, 0, 5);
    VrWinFontDrawText(U("EH").data(), 40, 120, 0, 0);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    VrGfxReadPixels(rgb.data());
    VrGfxEndScene();
    // These start values cross over, so a picture with no bright pixel leaves bottom below top and
    // fails the assertion instead of giving a height.
    int top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
            // Pixels with no channel above 96 are too faint to count towards the height of the
            // letters.
            if (p[0] > 96 || p[1] > 96 || p[2] > 96)
                top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(bottom, top) << "something was drawn";
    EXPECT_GE(bottom - top + 1, 6);
    EXPECT_LE(VrWinFontGetHeight(), 10);
}
