/*
 * Places the texts over units' heads once per frame, moving a box that would cover an earlier one,
 * and maps spoken sounds to subtitle strings. TextOverheadBeginFrame comes first, then any
 * reserved boxes, then TextDrawOverheads; each placed box goes into the shared state that later
 * placements test against. A text is either plain characters or the number of a string: a subtitle
 * is stored as a number and looked up again at each draw. Expired texts are freed during
 * placement, and their lifetime is measured in frames, not in time.
 */
#include "gameui/text/overhead_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "client/game/select.h"
#include "tables/chat_text.h"
#include "client/units/unit_store.h"
#include "gameui/text/chat_messages.h"
#include "gameui/text/color_codes.h"
#include "gameui/text/text_block.h"
#include "gameui/ui_frame.h"
#include "lang/language.h"
#include "platform/byte_order.h"
#include "proto/game_flow_fields.h"
#include "ui/ui_font.h"

namespace
{
constexpr int kShownMax = 199; // characters of a string shown overhead
// A box that meets another moves by the same sign on both axes, in this order.
constexpr int kDirection[8] = {1, 1, -1, 1, 1, -1, -1, -1};

// count goes on past OVERHEAD_BOXES_MAX, but only the first 16 boxes are stored, so readers must
// clamp it.
struct OverheadState
{
    std::uint32_t frame = 0;
    int count = 0;
    std::int32_t boxes[OVERHEAD_BOXES_MAX][4] = {};
} s;

// Edges that only touch do not meet: a box ending at x 100 and one starting at 100 may stand side
// by side.
bool sMeets(const std::int32_t* a, const std::int32_t* b)
{
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

bool sMeetsAny(const std::int32_t* r)
{
    const int n = s.count < OVERHEAD_BOXES_MAX ? s.count : OVERHEAD_BOXES_MAX;
    for (int i = 0; i < n; ++i)
        if (sMeets(r, s.boxes[i]))
            return true;
    return false;
}

void sAddBox(const std::int32_t* r)
{
    if (s.count < OVERHEAD_BOXES_MAX)
        std::memcpy(s.boxes[s.count], r, sizeof s.boxes[0]);
    ++s.count;
}

// Where a unit's text hangs: its screen point raised, or false off the screen or under panels.
// The screen point already carries the split's quarter-screen shift of the world.
bool sAnchor(const CUnit* unit, int raise, std::int32_t* x, std::int32_t* y)
{
    if (SelectGetPanelMode() == 3)
        return false;
    SelectUnitScreenPoint(unit, x, y);
    *y -= raise;
    return *y > 0 && *y < UiGetScreenHeight() && *x >= -99 && *x < UiGetScreenWidth() + 100;
}

// A string of the table cut to what fits overhead; null when there is none.
const UChar* sShownString(std::uint16_t id, UChar* out)
{
    const UChar* text = UiString(id);
    if (!text)
        return nullptr;
    UnicodeCopy(out, text, kShownMax + 1);
    return out;
}

// Spans what sPairString can yield: 1069 is the lowest shared string, 1295 is 1291 + 4, and 22037
// is 22031 + 6. A change to those tables must be matched here, or TextDrawPlayerOverhead treats
// the marks and digits as plain text.
bool sPlayerStringId(long id)
{
    return (id >= 1069 && id <= 1295) || (id >= 21895 && id <= 22037) || id == 10916 || id == 21894;
}

// The decimal number a text starts with, or -1 when it starts with no digit.
long sNumber(const char* text)
{
    if (*text < '0' || *text > '9')
        return -1;
    long n = 0;
    // Stops after passing one million, so a long run of digits cannot overflow; the ids accepted
    // by the callers are far smaller.
    for (; *text >= '0' && *text <= '9' && n <= 1000000; ++text)
        n = n * 10 + (*text - '0');
    return n;
}

// The spoken-line subtitles: the monsters' pairs, then each class's sound base and the
// offsets every class's table lists in the same order.
constexpr std::int32_t kMonsterPairs[6][2] = {{4615, 22697}, {4625, 22698}, {4612, 1069},
                                              {4616, 1069},  {4613, 1087},  {4619, 1087}};
constexpr std::int32_t kClassBase[7] = {2934, 3246, 3090, 3168, 3012, 3402, 3324};
// The position here, counted from 1, is the pair number that sPairString takes. The class bases
// lie 78 apart and the largest offset is 77, so the ranges of two classes never overlap.
constexpr std::uint8_t kOffsets[74] = {19, 20, 3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 23, 24, 2,
                                       0,  1,  25, 26, 21, 22, 41, 35, 32, 37, 38, 36, 34, 29, 28, 39, 33, 40, 42,
                                       30, 31, 27, 51, 44, 43, 50, 46, 49, 52, 45, 53, 54, 48, 67, 61, 62, 64, 57,
                                       59, 66, 63, 58, 65, 60, 68, 17, 18, 70, 71, 72, 73, 74, 75, 76, 77};
constexpr std::uint16_t kShared[25] = {1069, 1070, 1072, 1071, 1073, 1074, 1075, 1076, 1078,
                                       1077, 1080, 1079, 1082, 1081, 1083, 1084, 1085, 1086,
                                       1087, 1089, 1088, 1091, 1090, 1094, 1093};
// Each run holds seven strings, one per class, and kRunByClass gives the class's place in it: pair
// 67 for class 0 is 21982 + 4 = 21986.
constexpr std::uint16_t kRunStarts[8] = {21982, 22003, 22017, 22024, 21989, 21996, 22010, 22031};
constexpr std::uint8_t kRunByClass[7] = {4, 0, 2, 3, 1, 6, 5};

// Pairs 26-64 of classes 0 and 6; the others follow from them.
std::uint16_t sClassZero(int pair)
{
    // Five strings per pair, one for each of classes 0 to 4, with jumps after pairs 31 and 52:
    // pair 31 gives 1120, pair 32 gives 1130, and pair 53 gives 1236.
    if (pair <= 31)
        return static_cast<std::uint16_t>(1095 + 5 * (pair - 26));
    if (pair <= 52)
        return static_cast<std::uint16_t>(1130 + 5 * (pair - 32));
    return static_cast<std::uint16_t>(1236 + 5 * (pair - 53));
}
std::uint16_t sClassSix(int pair)
{
    if (pair == 26)
        return 21896;
    if (pair <= 53)
        return static_cast<std::uint16_t>(21897 + 2 * (pair - 27));
    if (pair == 54)
        return 21951;
    if (pair <= 63)
        return static_cast<std::uint16_t>(21954 + 2 * (pair - 55));
    return 21972;
}

std::uint16_t sPairString(std::uint32_t cls, int pair)
{
    if (pair <= 25)
        return kShared[pair - 1];
    if (pair <= 64)
    {
        constexpr std::uint16_t kPlus[5] = {0, 3, 4, 2, 1};
        if (cls <= 4)
            return static_cast<std::uint16_t>(sClassZero(pair) + kPlus[cls]);
        if (cls == 6)
            return sClassSix(pair);
        // Class 5 usually takes the string after class 6's, so pair 27 gives 21898; pairs 26, 54
        // and 64 break that order and are listed.
        return pair == 26   ? 21895
               : pair == 54 ? 21953
               : pair == 64 ? 21974
                            : static_cast<std::uint16_t>(sClassSix(pair) + 1);
    }
    if (pair == 65)
        return 10916;
    if (pair == 66)
        return 21894;
    return static_cast<std::uint16_t>(kRunStarts[pair - 67] + kRunByClass[cls]);
}
} // namespace

std::uint16_t TextSubtitleString(std::uint32_t unitType, std::uint32_t classId, std::int32_t speechId)
{
    if (unitType == CUNIT_MONSTER)
    {
        for (const auto& p : kMonsterPairs)
            if (p[0] == speechId)
                return static_cast<std::uint16_t>(p[1]);
        return 0;
    }
    if (unitType != CUNIT_PLAYER || classId > 6)
        return 0;
    // Class 1 with sound 3265 matches 3246 + 19 at i = 0, which is pair 1 and string 1069.
    for (int i = 0; i < 74; ++i)
        if (kClassBase[classId] + kOffsets[i] == speechId)
            return sPairString(classId, i + 1);
    return 0;
}

void TextSetUnitOverhead(CUnit* unit, const char* text, int language)
{
    if (!unit)
        return;
    // The old text goes before the empty check, so an empty text clears the unit; `text` must not
    // point into the unit's old text.
    TextFreeUnitOverhead(unit->chatText);
    unit->chatText = nullptr;
    if (!text || !*text)
        return;
    unit->chatText = ChatAllocText(0, text, s.frame);
    if (unit->chatText)
        ChatSetTag(unit->chatText, static_cast<std::uint8_t>(language));
}

void TextFreeUnitOverhead(ChatText* text) { ChatFreeText(0, text); }

void TextOnOverheadClearMessage(const std::uint8_t* m, int length)
{
    ProtoUnitRef f;
    // A negative length becomes 0 first, since the cast to size_t would make it huge.
    if (!m || !ProtoDecode(m, static_cast<std::size_t>(std::max(length, 0)), f))
        return;
    if (CUnit* unit = FindUnit(f.unitId, f.unitType))
    {
        TextFreeUnitOverhead(unit->chatText);
        unit->chatText = nullptr;
    }
}

void TextShowSpeechSubtitle(CUnit* unit, std::int32_t speechId)
{
    TextShowSpeechSubtitleIn(unit, speechId, LanguageGetId());
}

void TextShowSpeechSubtitleIn(CUnit* unit, std::int32_t speechId, int language)
{
    if (!unit || (language != 6 && language != 7 && language != 9) || speechId < 2934 || speechId >= 4657)
        return;
    const std::uint16_t id = TextSubtitleString(unit->type, unit->classId, speechId);
    if (!id)
        return;
    char text[16];
    // The two 255 marks tell TextDrawPlayerOverhead that the digits are a string number and not
    // chat; TextDrawUnitOverhead reads bare digits. Two marks, five digits and the terminator take
    // 8 of the 16 characters.
    if (unit->type == CUNIT_MONSTER)
        std::snprintf(text, sizeof text, "%d", id);
    else
        std::snprintf(text, sizeof text, "%c%c%d", 255, 255, id);
    TextSetUnitOverhead(unit, text, language);
}

void TextOverheadBeginFrame()
{
    ++s.frame;
    // No scrolling text exists yet, so no panel takes the first box.
    s.count = 0;
}

// Call it after TextOverheadBeginFrame, which forgets the boxes, and before the texts that must
// keep clear of it.
void TextOverheadReserveBox(const std::int32_t rect[4]) { sAddBox(rect); }

void TextDrawPlayerOverhead(CUnit* unit)
{
    std::int32_t x = 0, y = 0;
    if (!unit || !unit->chatText || !sAnchor(unit, 30, &x, &y))
        return;
    char text[CHAT_TEXT_SIZE];
    ChatCopyText(unit->chatText, text);
    UChar shown[CHAT_CONVERTED_MAX];
    if (static_cast<std::uint8_t>(text[0]) == 0xFF && static_cast<std::uint8_t>(text[1]) == 0xFF)
    {
        const long id = sNumber(text + 2);
        if (sPlayerStringId(id) && sShownString(static_cast<std::uint16_t>(id), shown))
            return TextPlaceOverhead(unit, unit->chatText, shown, x, y);
    }
    TextConvertServerText(shown, text, ChatGetTag(unit->chatText));
    TextPlaceOverhead(unit, unit->chatText, shown, x, y);
}

void TextDrawUnitOverhead(CUnit* unit)
{
    std::int32_t x = 0, y = 0;
    if (!unit || !unit->chatText || !sAnchor(unit, 10, &x, &y))
        return;
    const long id = sNumber(unit->chatText->text);
    UChar shown[kShownMax + 1];
    if (id >= 1 && id <= 65534 && sShownString(static_cast<std::uint16_t>(id), shown))
        TextPlaceOverhead(unit, unit->chatText, shown, x, y);
}

void TextDrawOverheads()
{
    // Earlier texts claim their places first: players, then monsters, then objects.
    CUnitForEachMain(
        CUNIT_PLAYER, [](CUnit* u, void*) { TextDrawPlayerOverhead(u); }, nullptr);
    for (std::uint32_t type : {CUNIT_MONSTER, CUNIT_OBJECT})
        CUnitForEachMain(
            type, [](CUnit* u, void*) { TextDrawUnitOverhead(u); }, nullptr);
}

void TextPlaceOverhead(CUnit* unit, ChatText* text, const UChar* shown, std::int32_t x, std::int32_t y)
{
    if (!unit || !text || !shown)
        return;
    // Past its end it is drawn this last time, then it goes.
    if (s.frame > ChatGetEndTime(text))
    {
        // The unit lets go of the text before it is freed, so no dangling pointer stays behind.
        // `shown` must not point into `text`, as it is still read below.
        if (unit->chatText == text)
            unit->chatText = nullptr;
        TextFreeUnitOverhead(text);
    }
    const int previous = VrWinFontSetCurrent(FONT_INGAME_CHAT);
    std::unique_ptr<TextBlock> block = TextBuildBlock(shown, 3);
    VrWinFontSetCurrent(previous);
    const std::int32_t lines = static_cast<std::int32_t>(block->lines.size());
    std::int32_t r[4];
    r[0] = x - block->width / 2;
    // With y at 300 and two lines, the top is 300 - 30 - 53 = 217.
    r[1] = y - 15 * lines - 53;
    r[2] = r[0] + block->width;
    r[3] = r[1] + block->height;
    // Once 16 boxes are counted, the test is given up and the text goes to its natural place.
    if (s.count >= OVERHEAD_BOXES_MAX || s.count == 0 || !sMeetsAny(r))
    {
        sAddBox(r);
        TextDrawBlockAt(*block, r[0], r[1]);
        return;
    }
    const int width = UiGetScreenWidth(), height = UiGetScreenHeight();
    // Tries growing offsets: a box at (100, 200) is first tried at (150, 235), then at (50, 165).
    // A candidate must lie wholly on the screen; if none fits, the text is not drawn in this frame
    // and takes no box.
    for (int dx = 50; dx <= 350; dx += 50)
        for (int dy = 35; dy <= 245; dy += 35)
            for (int i = 0; i < 8; ++i)
            {
                const int sign = kDirection[i];
                std::int32_t c[4];
                c[0] = r[0] + sign * dx;
                c[1] = r[1] + sign * dy;
                c[2] = c[0] + (r[2] - r[0]);
                c[3] = c[1] + (r[3] - r[1]);
                if (c[0] < 0 || c[2] > width || c[1] < 0 || c[3] > height || sMeetsAny(c))
                    continue;
                sAddBox(c);
                TextDrawBlockAt(*block, c[0], c[1]);
                return;
            }
}

std::uint32_t TextOverheadFrame() { return s.frame; }
void TextOverheadSetFrame(std::uint32_t frame) { s.frame = frame; }
int TextOverheadBoxCount() { return s.count; }
void TextOverheadBox(int index, std::int32_t out[4])
{
    // An index without a stored box leaves `out` untouched.
    if (index >= 0 && index < OVERHEAD_BOXES_MAX && index < s.count)
        std::memcpy(out, s.boxes[index], sizeof s.boxes[0]);
}
