/*
 * Turns strings into blocks of lines, shows the timed notice, finds the topic of a dialogue string
 * and sorts the server's text messages. A message about an object becomes a timed or a scrolling
 * text; one about a monster becomes overhead text or a new dialogue list. A block is measured in
 * the font that is current while it is built, so whoever builds one must set the font it will be
 * drawn in. The timed notice lives in one shared state: a new one replaces the old, and
 * TextDrawTimed frees it when its time is up.
 */
#include "gameui/text/text_block.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/game/select.h"
#include "client/units/select_rules.h"
#include "client/units/unit_store.h"
#include "gameui/text/overhead_text.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/text/color_codes.h"
#include "gameui/ui_frame.h"
#include "gfx/gfx_front.h"
#include "platform/clock.h"
#include "proto/ui_fields.h"
#include "tables/text_list.h"
#include "ui/ui_font.h"

namespace
{
struct TimedState
{
    std::unique_ptr<TextBlock> block;
    std::uint32_t endTick = 0;
    bool open = false;
    int x = 0, y = 0;
} sTimed;

static_assert(sizeof(ProtoOverheadSpeech::speech) == TEXT_PACKED_SIZE);

// Measures in the current font. Three lines give a height of 3 * 15 + 6 = 51. Both sizes are
// capped at 65535 because the fields hold 16 bits and a larger value would wrap to a small one.
void sSize(TextBlock& b)
{
    int widest = 0;
    for (const auto& l : b.lines)
        widest = std::max(widest, VrWinFontGetTextWidth(l.data()));
    b.width = static_cast<std::uint16_t>(std::min(widest + 20, 65535));
    b.height = static_cast<std::uint16_t>(std::min<std::size_t>(b.lines.size() * 15 + 6, 65535));
    b.speed = b.speedValue;
}

// The line includes its terminator, so a size of 1 means empty and gives 0. A first line with a
// character outside ASCII gives 8; otherwise its leading digits count, and text without any gives
// 0.
std::uint16_t sSpeed(const std::vector<UChar>& line)
{
    if (line.size() <= 1)
        return 0;
    char digits[TEXT_BLOCK_LINE_MAX + 1];
    std::size_t n = 0;
    for (UChar c : line)
    {
        if (c == 0)
            break;
        if (c >= 128)
            return 8;
        digits[n++] = static_cast<char>(c);
    }
    digits[n] = 0;
    return static_cast<std::uint16_t>(std::atoi(digits));
}
} // namespace

std::unique_ptr<TextBlock> TextBuildBlock(const UChar* text, int mode)
{
    auto b = std::make_unique<TextBlock>();
    if (!text)
        text = reinterpret_cast<const UChar*>(u"");
    if (mode == 3)
    {
        int count = 0;
        FontLine* lines = VrWinFontWrapText(text, &count, TEXT_BLOCK_WRAP);
        for (FontLine* l = lines; l; l = l->next)
            b->lines.emplace_back(l->text, l->text + UnicodeLength(l->text) + 1);
        VrWinFontFreeLines(lines);
        sSize(*b);
        return b;
    }
    const int previous = VrWinFontSetCurrent(FONT_FORMAL11);
    bool first = true;
    const UChar* p = text;
    // Testing first as well lets an empty text make one pass, so a speed is still read.
    // "60\nHello\nWorld" gives speed 60 and two lines. A line over 100 characters goes on in the
    // next one, and a line feed at the very end adds no blank line.
    while (*p || first)
    {
        std::vector<UChar> line;
        while (*p && *p != '\n' && line.size() < TEXT_BLOCK_LINE_MAX)
            line.push_back(*p++);
        if (*p == '\n')
            ++p;
        line.push_back(0);
        if (first)
            b->speedValue = sSpeed(line), first = false;
        else
            b->lines.push_back(std::move(line));
        if (!*p)
            break;
    }
    // Must run before the previous font is restored, since it measures the lines in the current
    // one.
    sSize(*b);
    VrWinFontSetCurrent(previous);
    return b;
}

void TextDrawBlock(const TextBlock& b, int x, int y)
{
    if (b.lines.empty() || y < 0 || y + b.height >= UiGetScreenHeight() || !VrGfxHasRenderer())
        return;
    VrGfxFillRect(x, y + 4, x + b.width, y + 4 + b.height - 5, 0, 1);
    const int previous = VrWinFontSetCurrent(FONT_INGAME_CHAT);
    const int n = static_cast<int>(b.lines.size());
    // The height counts all the lines but only the first ten are drawn. With 12 lines they are
    // moved down by 2 * 15 = 30 pixels, to the lower end of the box.
    const int lower = n > TEXT_BLOCK_LINES_DRAWN ? 15 * (n - TEXT_BLOCK_LINES_DRAWN) : 0;
    for (int i = 0; i < n && i < TEXT_BLOCK_LINES_DRAWN; ++i)
        VrWinFontDrawText(b.lines[static_cast<std::size_t>(i)].data(), x + 10, y + 18 + 15 * i + lower, 0, 0);
    VrWinFontSetCurrent(previous);
}

void TextDrawBlockAt(TextBlock& b, int x, int y)
{
    if (b.state == 3)
        return;
    if (b.state == 0)
        b.state = 1;
    const int split = SelectGetPanelMode(), half = UiGetScreenWidth() / 2;
    if ((split == 1 && x > half - 10) || (split == 2 && x < half + 10) || split == 3)
        return;
    TextDrawBlock(b, x, y);
}

void TextShowTimedText(std::uint16_t stringId)
{
    sTimed.block.reset();
    const UChar* text = UiString(stringId);
    // Mode 3 wraps in the current font, so this must be the font that TextDrawBlock uses, or the
    // lines would not fit their box.
    const int previous = VrWinFontSetCurrent(FONT_INGAME_CHAT);
    sTimed.block = TextBuildBlock(text, 3);
    VrWinFontSetCurrent(previous);
    sTimed.block->state = 1;
    // Each character adds 200 ms to a base of 5 seconds: 20 characters stay for 9000 ms.
    sTimed.endTick = GetTickCount() + 200 * static_cast<std::uint32_t>(text ? UnicodeLength(text) : 0) + 5000;
    sTimed.open = true;
    sTimed.x = 320 - sTimed.block->width / 2;
    sTimed.y = 100 - sTimed.block->height / 4;
}

bool TextIsTimedOpen() { return sTimed.open; }
const TextBlock* TextTimedBlock() { return sTimed.block.get(); }
std::uint32_t TextTimedEndTick() { return sTimed.endTick; }

void TextFreeTimed()
{
    sTimed.block.reset();
    sTimed.open = false;
}

void TextDrawTimed()
{
    if (!sTimed.block)
        return;
    // The signed difference keeps the test right when the tick counter wraps round between the
    // start and the end.
    if (static_cast<std::int32_t>(GetTickCount() - sTimed.endTick) >= 0)
    {
        TextFreeTimed();
        return;
    }
    TextDrawBlockAt(*sTimed.block, sTimed.x, sTimed.y);
}

namespace
{
struct TopicRange
{
    std::uint16_t topic, from, to;
};
// Rows in search order; rows 0 to 99 hold the ids below 164.
constexpr TopicRange kTopics[] = {
    {3714, 64, 80},        {3715, 81, 96},        {3717, 97, 126},       {3718, 127, 145},
    {3716, 146, 165},      {3719, 166, 184},      {923, 304, 334},       {924, 335, 339},
    {925, 340, 372},       {926, 373, 395},       {926, 397, 407},       {927, 408, 429},
    {928, 430, 452},       {933, 527, 542},       {931, 543, 548},       {930, 549, 570},
    {932, 571, 593},       {934, 594, 627},       {935, 628, 635},       {935, 637, 663},
    {937, 670, 677},       {939, 678, 680},       {938, 681, 685},       {938, 20000, 20001},
    {22618, 20077, 20095}, {22622, 20096, 20115}, {22627, 20116, 20136}, {22633, 20137, 20137},
    {22633, 20139, 20152}, {22637, 20153, 20168}, {22641, 20002, 20002}, {22641, 20169, 20180},
};
constexpr std::uint16_t kNoTopic = 3724;
} // namespace

int TextTopicRowCount()
{
    int n = 0;
    for (const TopicRange& r : kTopics)
        n += r.to - r.from + 1;
    return n;
}

std::uint16_t TextGetTopicString(std::uint16_t id)
{
    // Rows are counted through all the ranges, and an id is looked for only in its own part of
    // them. Id 164 is the 19th of the range from 146, which begins at row 82, so it falls on row
    // 100, where the second part starts. A range added or resized early in the table shifts this
    // border.
    const int first = id < 164 ? 0 : 100, last = id < 164 ? 99 : TextTopicRowCount() - 1;
    int row = 0;
    for (const TopicRange& r : kTopics)
        for (int v = r.from; v <= r.to; ++v, ++row)
            if (row >= first && row <= last && v == id)
                return r.topic;
    return kNoTopic;
}

void TextOnNpcTextMessage(const std::uint8_t* m, int length)
{
    ProtoOverheadTextHead head;
    if (!m || length < 0 || !ProtoDecode(m, static_cast<std::size_t>(length), head))
        return;
    if (head.unitType == 2)
    {
        if (head.flag == 3)
            TextShowTimedText(head.stringId);
        else
            TextScrollOnObjectText(head.unitId, head.stringId);
        return;
    }
    if (head.unitType != 1)
        return TextScrollFreeDialogue();
    CUnit* unit = FindUnit(head.unitId, CUNIT_MONSTER);
    if (unit && head.kind == 1 && head.flag == 3)
    {
        // A 16-bit id has at most five digits, so it fits with its terminator.
        char text[8];
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(head.stringId));
        TextSetUnitOverhead(unit, text, 0);
        return;
    }
    // The dialogue list fills the rest of the message; a short one carries none.
    if (ProtoOverheadSpeech speech; ProtoDecode(m, static_cast<std::size_t>(length), speech))
        TextScrollOnDialogue(speech.speech.bytes);
}
