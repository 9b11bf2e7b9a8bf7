/*
 * Turns stat lists into the property lines a player reads, appending them to a text buffer the
 * caller owns. The public functions find, merge or build a stat list and hand it to
 * ItemTextListLines, which wraps the buffer in an Output and lets sLines walk the stats in the
 * description table's order. Each stat becomes one Piece, either a combined line for paired stats
 * or the result of sDescribe, and Output appends it whole or leaves it out. Except in
 * ItemTextOneStat, the buffer must already hold terminated text, since new lines go after it. The
 * only state kept between calls is the time source.
 */
#include "gameui/items/item_text.h"

#include <cstdio>

#include "client/act/game_act.h"
#include "lang/string_table.h"
#include "levels/environment.h"
#include "lang/text_format.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "tables/items/item_sets.h"
#include "tables/items/item_stats.h"
#include "tables/general_tables.h"
#include "tables/items/items.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
// These are string table ids, not texts. They are looked up through sString at each use, so a
// piece whose string cannot be found simply adds nothing.
constexpr std::uint16_t kLineBreak = 3998, kBlank = 3995, kPlus = 4002, kPercent = 4001, kSeparator = 3852;
constexpr std::uint16_t kVersusType = 4321, kFiftyLine = 3554, kEnhancedDamage = 10023;
constexpr std::uint16_t kMissingString = 5382, kMissingStringShown = 11091;
constexpr std::uint16_t kSkillTo = 4003, kChargesLevel = 21249, kIndestructible = 21240;
// The time-of-day periods' names, for periods 0 to 3.
constexpr std::uint16_t kPeriodNames[4] = {21235, 21237, 21234, 21236};
constexpr std::int32_t kPlayerClasses = 7;
constexpr std::int32_t kThrowingType = 57;
// Bounds the stack array of layers in sLines; layers of one stat beyond this count are not shown.
constexpr int kMaxEntries = 512;
const UChar kEmpty[1] = {0};

// Never returns null: id 0, an unloaded table and a failed lookup all give the empty text, so
// callers can append the result without a test. The text is borrowed and must not be freed.
const UChar* sString(std::uint16_t id)
{
    const UChar* t = id && StringTableIsLoaded() ? StringTableGet(id) : nullptr;
    return t ? t : kEmpty;
}

std::size_t sLength(const UChar* t) { return t ? UnicodeLength(t) : 0; }

// While this is null, sTimeAngle asks the client's act instead.
ItemTextTimeSource sTimeSource = nullptr;

// A skill's name from its description row; null when the layer names no skill or no name.
const UChar* sSkillName(std::int32_t skill)
{
    // Row 0 counts as "none" for the skill as well as for its description, so both are refused
    // along with numbers past the end of their tables.
    const SkillsRecord* row =
        skill > 0 && skill < DataTblsGetSkillsCount() ? DataTblsGetSkillsRecord(skill) : nullptr;
    const SkillDescRecord* desc = row && row->wSkilldesc && row->wSkilldesc < DataTblsGetSkillDescCount()
                                      ? DataTblsGetSkillDescRecord(row->wSkilldesc)
                                      : nullptr;
    const UChar* name = desc && desc->wStrName && StringTableIsLoaded() ? StringTableGet(desc->wStrName) : nullptr;
    return name && *name ? name : nullptr;
}

// Null for a class outside the seven or beyond the loaded table; sDescribe then drops the line, or
// just the class-only suffix in function 27.
const CharStatsRecord* sClass(std::int32_t playerClass)
{
    return playerClass >= 0 && playerClass < kPlayerClasses && playerClass < DataTblsGetCharStatsCount()
               ? DataTblsGetCharStatsRecord(playerClass)
               : nullptr;
}

// A packed skill-and-level layer; the split comes from the stat table (6 before it loads).
void sSkillLayer(std::uint16_t layer, std::int32_t* skill, std::int32_t* level)
{
    const std::int32_t loaded = DataTblsGetStatParamBits();
    // With 6 bits, layer 3476 splits into skill 54 (3476 >> 6) and level 20 (3476 & 63). The range
    // test keeps the shift meaningful for a 16-bit layer.
    const std::int32_t bits = loaded > 0 && loaded < 16 ? loaded : 6;
    *skill = layer >> bits;
    *level = layer & ((1 << bits) - 1);
}

// The client's time angle (0 to 359); false without an act.
bool sTimeAngle(std::int32_t* angle)
{
    // A source that is set decides alone: when it reports false, the act is not tried.
    if (sTimeSource)
        return sTimeSource(angle);
    DungeonAct* act = ClientGetAct();
    if (!act)
        return false;
    std::uint32_t units = 0;
    EnvGetTimeOfDay(act, &units);
    *angle = static_cast<std::int32_t>(units);
    return true;
}

// A piece of text being built for one stat; it never runs past its own buffer.
struct Piece
{
    UChar text[ITEM_TEXT_LINE_SIZE] = {};
    std::size_t length = 0;
    // Text that does not fit is cut off silently, with one place kept for the terminator. A null
    // text adds nothing.
    void add(const UChar* t)
    {
        for (; t && *t && length + 1 < ITEM_TEXT_LINE_SIZE; ++t)
            text[length++] = *t;
        text[length] = 0;
    }
    void add(std::uint16_t id) { add(sString(id)); }
    void number(std::int64_t v)
    {
        // The longest 64-bit number takes 20 characters with its sign, so 24 leaves room for the
        // terminator.
        char digits[24];
        std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(v));
        UChar u[24];
        UnicodeFromAscii(u, digits, 24);
        add(u);
    }
    // Formats into a buffer of its own first, so the result can follow text already in the piece
    // and is cut by add like any other text.
    void format(std::uint16_t id, std::initializer_list<TextArg> args)
    {
        UChar out[ITEM_TEXT_LINE_SIZE];
        UnicodeFormatTyped(out, ITEM_TEXT_LINE_SIZE, sString(id), args);
        add(out);
    }
};

// Appends a whole text, or nothing when it would not fit with its separator.
struct Output
{
    UChar* out;
    std::size_t size;
    int lineMode;
    // True until a separated text has been written. Joined mode needs it to know whether a
    // separator must come before the next text.
    bool first = true;
    void put(const UChar* text, bool separated = true)
    {
        if (!out || !size)
            return;
        // The length is measured anew on each call, so text that was in the buffer before this
        // Output existed is counted too.
        const std::size_t have = sLength(out);
        const UChar* br = sString(kLineBreak);
        const UChar* sep = sString(kSeparator);
        const UChar* blank = sString(kBlank);
        std::size_t need = sLength(text);
        // Joined mode puts the separator before a text, so none trails at the end; line mode puts
        // the break after it, so each separated line ends in one. Both must be counted in need
        // before anything is appended.
        const bool joined = separated && lineMode == ITEM_TEXT_JOINED && !first;
        if (joined)
            need += sLength(sep) + sLength(blank);
        if (separated && lineMode == ITEM_TEXT_LINES)
            need += sLength(br);
        // A line that does not fit is left out whole.
        if (have + need + 1 > size)
            return;
        if (joined)
        {
            UnicodeAppend(out, sep, size);
            UnicodeAppend(out, blank, size);
        }
        UnicodeAppend(out, text, size);
        if (separated && lineMode == ITEM_TEXT_LINES)
            UnicodeAppend(out, br, size);
        // Reached only after a real append, so a text left out for lack of room does not cause a
        // leading separator later.
        if (separated)
            first = false;
    }
};

// The two ends of a damage range that share one line. If either end is zero or negative the group
// is not complete, and its stats are described separately.
struct Group
{
    std::int32_t minimum = 0, maximum = 0;
    bool complete() const { return minimum > 0 && maximum > 0; }
};

std::int32_t sGet(const StatList* list, std::int32_t stat, std::uint16_t layer = 0)
{
    return StatsGetListStat(list, stat, layer);
}

// x with the plus sign for a value above 0 (or at 0 and above when always).
void sSigned(Piece& p, std::int32_t value, bool plusAtZero)
{
    // A negative value gets its minus sign from number().
    if (value > 0 || (plusAtZero && value >= 0))
        p.add(kPlus);
    p.number(value);
}

// Position 1 puts the value before the text and 2 puts it after. Any other position writes
// nothing, which is why several callers test for it and add the bare text themselves.
void sPlace(Piece& out, int position, const Piece& x, const UChar* text)
{
    if (position == 1)
    {
        out.add(x.text);
        out.add(kBlank);
        out.add(text);
    }
    else if (position == 2)
    {
        out.add(text);
        out.add(kBlank);
        out.add(x.text);
    }
}

// The text of one description function; false when it writes nothing.
bool sDescribe(Piece& out, Unit* unit, Unit* player, int function, int position, std::int32_t value,
               std::uint16_t layer, std::uint16_t pos, std::uint16_t neg, std::uint16_t second)
{
    // Zero takes the positive text. The choice uses the value as passed in, before functions 20
    // and 21 negate it.
    const UChar* text = sString(value >= 0 ? pos : neg);
    Piece x;
    switch (function)
    {
    case 1:
    case 6:
    case 12:
        // Function 12 leaves the number out when it is 1, so the text stands without a count.
        if (!(function == 12 && value == 1))
            sSigned(x, value, false);
        sPlace(out, position, x, text);
        break;
    case 2:
    case 7:
    case 5:
    case 10:
    {
        // Functions 5 and 10 hold the value in 128ths: 64 gives 64 * 100 / 128 = 50 percent. The
        // multiplication is done in 64 bits so that a large value cannot overflow.
        const std::int32_t n =
            function == 5 || function == 10 ? static_cast<std::int32_t>(value * 100LL / 128) : value;
        x.number(n);
        x.add(kPercent);
        if (position == 1 || position == 2)
            sPlace(out, position, x, text);
        else
            out.add(text);
        break;
    }
    case 3:
    case 9:
        x.number(value);
        if (position == 1 || position == 2)
            sPlace(out, position, x, text);
        else
            out.add(text);
        break;
    case 4:
    case 8:
    case 20:
    case 21:
    case 22:
    {
        // Functions 20 and 21 show the opposite sign: a stored -20 reads as +20%. Zero also gets a
        // plus here.
        const std::int32_t n = function == 20 || function == 21 ? -value : value;
        sSigned(x, n, true);
        x.add(kPercent);
        if (position == 1 || position == 2)
            sPlace(out, position, x, text);
        else
            out.add(text);
        // For function 22 the layer is a monster type. Layer 0, or one without a row, only loses
        // the "versus" part; the line itself is still written.
        if (function == 22)
            if (const MonTypeRecord* type = DataTblsGetMonTypeRecord(layer); type && layer)
            {
                out.add(kBlank);
                out.add(kVersusType);
                out.add(kBlank);
                out.add(type->wStrPlur);
            }
        break;
    }
    case 11:
    {
        // A larger value means a shorter interval. Value 10 gives q = 250 and shows (250 + 12) /
        // 25 = 10, where the 12 rounds to the nearest whole number. Value 100 gives q = 25, which
        // is not above 30, so the other text is used with 1.
        if (value <= 0)
            out.format(21241, {25});
        else if (const std::int32_t q = 2500 / value; q > 30)
            out.format(21242, {1, (q + 12) / 25});
        else
            out.format(21241, {1});
        break;
    }
    case 19:
        out.format(value >= 0 ? pos : neg, {value});
        break;
    case 23:
    {
        const MonStatsRecord* mon = DataTblsGetMonStatsRecord(layer);
        if (!mon)
            return false;
        x.number(value);
        x.add(kPercent);
        if (position == 1 || position == 2)
            sPlace(out, position, x, text);
        else
            out.add(text);
        out.add(kBlank);
        out.add(mon->wNameStr);
        break;
    }
    case 25:
    case 26:
        if (value >= 0)
            x.number(value);
        else
        {
            x.add(kPlus);
            x.number(value);
        }
        sPlace(out, position, x, text);
        break;
    case 13:
    {
        const CharStatsRecord* cls = sClass(layer);
        if (!cls)
            return false;
        if (value)
            sSigned(x, value, false);
        sPlace(out, position, x, sString(cls->wStrAllSkills));
        break;
    }
    case 14:
    {
        // The layer packs the class and its skill tab as class * 8 + tab: layer 10 is class 1, tab
        // 2. Tabs above 2 are refused before they can index wStrSkillTab.
        const CharStatsRecord* cls = sClass(layer / 8);
        const int tab = layer % 8;
        if (!cls || tab > 2)
            return false;
        out.format(cls->wStrSkillTab[tab], {value});
        out.add(kBlank);
        out.add(cls->wStrClassOnly);
        break;
    }
    case 15:
    {
        std::int32_t skill = 0, level = 0;
        sSkillLayer(layer, &skill, &level);
        const UChar* name = sSkillName(skill);
        if (!name)
            return false;
        // Our formatter's %% takes no argument, so no stand-in goes between value and level.
        out.format(pos, {value, level, name});
        break;
    }
    case 16:
    {
        const UChar* name = sSkillName(layer);
        if (!name)
            return false;
        out.format(value >= 0 ? pos : neg, {value, name});
        break;
    }
    case 17:
    case 18:
    {
        std::int32_t period = 0, first = 0, second = 0, angle = 0;
        // The first call is made for the period and the first value; its result is overwritten at
        // once. The second evaluates at the current angle, and without a known time the first
        // value is shown instead.
        std::int32_t v = ItemModsEvalByTime(value, 0, 0, &period, &first, &second);
        v = sTimeAngle(&angle) ? ItemModsEvalByTime(value, 0, angle, nullptr, nullptr, nullptr) : first;
        out.add(kPeriodNames[period & 3]);
        out.add(kLineBreak);
        sSigned(x, v, true);
        if (function == 18)
            x.add(kPercent);
        sPlace(out, position, x, text);
        break;
    }
    case 24:
    {
        std::int32_t skill = 0, level = 0;
        sSkillLayer(layer, &skill, &level);
        const UChar* name = sSkillName(skill);
        if (!name)
            return false;
        out.add(kChargesLevel);
        out.add(kBlank);
        out.number(level);
        out.add(kBlank);
        out.add(name);
        out.add(kBlank);
        UChar charges[128];
        // Two counts share the value, the first in the low byte and the second above it: 5125 is
        // 20 * 256 + 5, so the text receives 5 and then 20.
        UnicodeFormatTyped(charges, 128, text, {value & 255, value >> 8});
        out.add(charges);
        break;
    }
    case 27:
    case 28:
    {
        const SkillsRecord* row = layer < DataTblsGetSkillsCount() ? DataTblsGetSkillsRecord(layer) : nullptr;
        const UChar* name = row ? sSkillName(layer) : nullptr;
        if (!name)
            return false;
        std::int32_t shown = value;
        if (function == 28)
        {
            // The viewed unit decides when it is a player, otherwise the player passed in. If the
            // skill belongs to that character's own class, a bonus above 3 is shown as 3, so +5
            // reads +3; other classes see the full value.
            Unit* who = unit && unit->unitType == UNIT_PLAYER ? unit : player;
            if (who && who->unitType == UNIT_PLAYER && row->nCharclass == who->classId && shown > 3)
                shown = 3;
        }
        sSigned(out, shown, false);
        out.add(kBlank);
        out.add(kSkillTo);
        out.add(kBlank);
        out.add(name);
        if (function == 27)
            if (const CharStatsRecord* cls = sClass(row->nCharclass))
            {
                out.add(kBlank);
                out.add(cls->wStrClassOnly);
            }
        break;
    }
    default:
        return false;
    }
    // These functions end with the row's second string. The id that marks a missing string is
    // swapped for another one here.
    if (function == 6 || function == 7 || function == 8 || function == 9 || function == 10 || function == 21)
    {
        out.add(kBlank);
        out.add(second == kMissingString ? kMissingStringShown : second);
    }
    return true;
}

void sLines(Unit* unit, Unit* player, const StatList* list, Output& o, bool fifty)
{
    if (!list)
        return;
    const bool item = unit && unit->unitType == UNIT_ITEM && ItemsGetBaseRecord(unit);
    // A throwing item without stat 122 gets its +50% as a line of its own. When it does have the
    // stat, ItemTextGetDisplayValue adds the 50 to that stat's value instead, so the bonus is not
    // shown twice.
    if (fifty && item && ItemsCheckItemType(unit, kThrowingType) && sGet(list, 122) == 0)
    {
        Piece p;
        p.add(kPlus);
        p.number(50);
        p.add(kPercent);
        p.add(kBlank);
        p.add(kFiftyLine);
        o.put(p.text);
    }
    // Each end is chosen separately: stat 21 or else 23 for the minimum, stat 22 or else 24 for
    // the maximum.
    Group physical{sGet(list, 21) ? sGet(list, 21) : sGet(list, 23),
                   sGet(list, 22) ? sGet(list, 22) : sGet(list, 24)};
    // Settled before the walk: stat 24 comes first in the order, and would otherwise hide its
    // own line behind a range that turns out not to be one.
    if (physical.complete() && physical.minimum >= physical.maximum)
        physical = Group{};
    bool physicalWritten = false;
    const Group enhanced{sGet(list, 18), sGet(list, 17)};
    const Group fire{sGet(list, 48), sGet(list, 49)}, lightning{sGet(list, 50), sGet(list, 51)},
        magic{sGet(list, 52), sGet(list, 53)}, cold{sGet(list, 54), sGet(list, 55)},
        poison{sGet(list, 57), sGet(list, 58)};
    // Remembered for when no combined range is shown: stats 23 and 24 are then skipped if 21 and
    // 22 already stand for them.
    const bool has21 = sGet(list, 21) != 0, has22 = sGet(list, 22) != 0;

    const std::uint16_t* order = DataTblsGetStatDescOrder();
    const std::int32_t count = DataTblsGetStatDescOrderCount();
    const std::int32_t rows = DataTblsGetItemStatCostCount();
    for (std::int32_t i = 0; order && i < count; ++i)
    {
        const std::int32_t stat = order[i];
        const ItemStatCostRecord* row = stat < rows ? DataTblsGetItemStatCostRecord(stat) : nullptr;
        if (!row)
            continue;
        StatEntry layers[kMaxEntries];
        const std::int32_t n = StatsGetStatLayers(list, stat, layers, kMaxEntries);
        // The second bound keeps the walk inside the array should the reported count be larger
        // than its capacity.
        for (std::int32_t k = 0; k < n && k < kMaxEntries; ++k)
        {
            const std::int32_t raw = layers[k].value;
            const std::uint16_t layer = StatsKeyLayer(layers[k].key);
            if (!raw)
                continue;
            Piece p;
            // True means the stat is settled here and must not be described again below. If p is
            // still empty at that point, the stat is silent because a partner's line covers it.
            bool grouped = true;
            // Gives one line for an elemental pair: 5 and 10 use the range text, while 10 and 10,
            // or a minimum above the maximum, use the single text with the maximum. An incomplete
            // pair returns false and falls through to the ordinary description.
            auto element = [&](const Group& g, std::uint16_t one, std::uint16_t range)
            {
                if (!g.complete())
                    return false;
                if (g.minimum < g.maximum)
                    p.format(range, {g.minimum, g.maximum});
                else
                    p.format(one, {g.maximum});
                return true;
            };
            switch (stat)
            {
            case 17:
                // Stat 17 stays silent when both ends are present, because stat 18 writes the
                // shared line.
                grouped = enhanced.complete();
                break;
            case 18:
                if ((grouped = enhanced.complete()))
                {
                    p.add(kPlus);
                    p.number(enhanced.minimum);
                    p.add(kPercent);
                    p.add(kBlank);
                    p.add(kEnhancedDamage);
                }
                break;
            case 21:
            case 22:
            case 23:
                // Whichever of these three stats comes first in the order writes the range; the
                // flag keeps the others from repeating it.
                if ((grouped = physical.complete()) && !physicalWritten)
                {
                    p.format(3623, {physical.minimum, physical.maximum});
                    physicalWritten = true;
                }
                break;
            case 24:
                grouped = physicalWritten || physical.complete();
                break;
            case 48:
                grouped = element(fire, 3612, 3613);
                break;
            case 50:
                grouped = element(lightning, 3616, 3617);
                break;
            case 52:
                grouped = element(magic, 3618, 3619);
                break;
            case 54:
                grouped = element(cold, 3614, 3615);
                break;
            case 57:
                if ((grouped = poison.complete()))
                {
                    // Stat 326 divides the summed length in stat 59, so a length of 150 with 2
                    // gives 75. Anything below 1 counts as 1, which also avoids dividing by zero.
                    std::int32_t times = sGet(list, 326);
                    if (times <= 0)
                        times = 1;
                    // Poison damage is held in 256ths per unit of length. With minimum 256,
                    // maximum 512 and length 75, lo is 75, hi is 150 and the last number shown is
                    // 75 / 25 = 3. Adding 128 rounds to nearest, and the 64-bit product cannot
                    // overflow.
                    const std::int32_t length = sGet(list, 59) / times;
                    const auto lo =
                        static_cast<std::int32_t>((static_cast<std::int64_t>(poison.minimum) * length + 128) >> 8);
                    const auto hi =
                        static_cast<std::int32_t>((static_cast<std::int64_t>(poison.maximum) * length + 128) >> 8);
                    if (lo < hi)
                        p.format(3621, {lo, hi, length / 25});
                    else
                        p.format(3620, {hi, length / 25});
                }
                break;
            // The upper ends and the poison length are silent when their group is complete, since
            // the case for its minimum writes the line. Otherwise they are described by
            // themselves.
            case 49:
            case 51:
            case 53:
            case 55:
            case 58:
            case 59:
            {
                const Group& g = stat == 49   ? fire
                                 : stat == 51 ? lightning
                                 : stat == 53 ? magic
                                 : stat == 55 ? cold
                                              : poison;
                grouped = g.complete();
                break;
            }
            default:
                grouped = false;
            }
            if (grouped)
            {
                // Group lines carry no separator of their own.
                if (p.length)
                    o.put(p.text, false);
                continue;
            }
            if ((stat == 23 && has21) || (stat == 24 && has22))
                continue;

            const std::int32_t value = ItemTextGetDisplayValue(unit, player, stat, raw, row);
            bool useGroup = false;
            // Stats sharing a wDGrp collapse into one line only if all of them display the same
            // value. Four members at 15 give a single line; if one is at 10, each present member
            // gets its own. Other members are read at layer 0, and an absent one will normally
            // break the match.
            if (row->wDGrp)
            {
                useGroup = true;
                std::int32_t lowest = stat;
                for (std::int32_t other = rows - 1; other >= 0 && useGroup; --other)
                {
                    const ItemStatCostRecord* r = DataTblsGetItemStatCostRecord(other);
                    if (!r || r->wDGrp != row->wDGrp)
                        continue;
                    if (ItemTextGetDisplayValue(unit, player, other, sGet(list, other), r) != value)
                        useGroup = false;
                    lowest = other;
                }
                // The loop runs downwards, so lowest ends as the smallest stat number in the
                // group. That member writes the shared line and the others are skipped.
                if (useGroup && lowest != stat)
                    continue;
            }
            Piece text;
            const bool wrote = useGroup ? sDescribe(text, unit, player, row->nDGrpFunc, row->nDGrpVal, value,
                                                    layer, row->wDGrpStrPos, row->wDGrpStrNeg, row->wDGrpStr2)
                                        : sDescribe(text, unit, player, row->nDescFunc, row->nDescVal, value,
                                                    layer, row->wDescStrPos, row->wDescStrNeg, row->wDescStr2);
            if (wrote)
                o.put(text.text);
        }
    }
    // An item made without durability although its kind has one cannot wear out.
    if (item)
        if (const ItemsRecord* base = ItemsGetBaseRecord(unit);
            base && base->nDurability && !base->nNoDurability &&
            StatsGetUnitStat(unit, kStatIndestructible, 0) <= 0 &&
            StatsGetUnitStat(unit, kStatMaxDurability, 0) == 0)
            o.put(sString(kIndestructible));
}
} // namespace

// The source stays in use for all later texts until it is replaced; passing null goes back to the
// act's time.
void ItemTextSetTimeSource(ItemTextTimeSource source) { sTimeSource = source; }

std::int32_t ItemTextGetDisplayValue(Unit* unit, Unit* player, std::int32_t stat, std::int32_t value,
                                     const ItemStatCostRecord* row)
{
    if (!row)
        return value;
    // For these operations the stat scales with another stat of the player. With a base of 20, a
    // value of 8 and nOpParam 3, the result is (20 * 8) >> 3 = 20. Without a player the base is 0,
    // and so is the result.
    if (row->nOp >= 2 && row->nOp <= 5)
    {
        const ItemStatCostRecord* base = DataTblsGetItemStatCostRecord(row->wOpBase);
        const std::int32_t b = base && player ? StatsGetUnitStat(player, row->wOpBase, 0) >> base->nValShift : 0;
        value = static_cast<std::int32_t>((static_cast<std::int64_t>(b) * value) >> row->nOpParam);
    }
    // Removes the stat's fixed-point bits. This must come before the 50 is added below, which is
    // already in displayed units.
    value >>= row->nValShift;
    if (stat == 122 && unit && unit->unitType == UNIT_ITEM && ItemsGetBaseRecord(unit) &&
        ItemsCheckItemType(unit, kThrowingType))
        value += 50;
    return value;
}

void ItemTextListLines(Unit* unit, Unit* player, const StatList* stats, UChar* output, std::size_t size,
                       bool fiftyLine, int lineMode)
{
    if (!output || !size)
        return;
    // Forces a terminator into the last slot, so that measuring the existing text cannot run past
    // the buffer.
    output[size - 1] = 0;
    Output o{output, size, lineMode};
    // Text already in the buffer counts as an earlier entry, so in joined mode the first new line
    // is separated from it.
    o.first = sLength(output) == 0;
    sLines(unit, player, stats, o, fiftyLine);
}

void ItemTextStatLines(Unit* unit, Unit* player, UChar* output, std::size_t size, bool fiftyLine,
                       std::uint32_t state, std::uint32_t secondState, std::uint32_t flags, int lineMode)
{
    if (!unit || !output || !size)
        return;
    // Without a list for the first state nothing is written, even if secondState or the contained
    // items have stats.
    StatList* own = StatsGetModifierListByStateAndFlags(unit, state, flags);
    if (!own)
        return;
    // The stats are gathered in a temporary list so that those from several sources are described
    // together and the unit's own lists stay unchanged. It belongs to this function, so any return
    // added before StatsFreeList must free it too.
    StatList* merged = StatsAllocList(0, 0, 0, unit->unitType, unit->unitId);
    StatsAddListStats(merged, own);
    if (secondState)
        if (StatList* more = StatsGetModifierListByStateAndFlags(unit, secondState, flags))
            StatsAddListStats(merged, more);
    // Items held inside this one add their stats for the first state only; secondState is not
    // looked up on them.
    if (unit->unitType == UNIT_ITEM && unit->inventory)
        for (Unit* inner = InventoryGetFirstItem(unit->inventory); inner; inner = InventoryGetNextItem(inner))
            if (StatList* l = StatsGetModifierListByStateAndFlags(inner, state, flags))
                StatsAddListStats(merged, l);
    ItemTextListLines(unit, player, merged, output, size, fiftyLine, lineMode);
    StatsFreeList(merged);
}

void ItemTextAppendProperties(Unit* item, Unit* player, UChar* output, std::size_t size, int lineMode,
                              const UChar* header)
{
    if (!output || !size)
        return;
    // The lines are built apart from the output so that the whole block is added or none of it.
    // Appending directly would let Output drop single lines.
    UChar text[ITEM_TEXT_PROPERTIES_SIZE] = {};
    ItemTextStatLines(item, player, text, ITEM_TEXT_PROPERTIES_SIZE, true, 0, 171, 64, lineMode);
    if (!header || !header[0])
    {
        if (sLength(sLength(output) ? output : kEmpty) + sLength(text) + 1 <= size)
            UnicodeAppend(output, text, size);
        return;
    }
    // The header and the lines are joined first and share one size test, so a header never appears
    // without lines that merely failed to fit. It does appear alone when there are no lines at
    // all.
    UChar whole[ITEM_TEXT_PROPERTIES_SIZE * 2] = {};
    UnicodeAppend(whole, header, ITEM_TEXT_PROPERTIES_SIZE * 2);
    UnicodeAppend(whole, text, ITEM_TEXT_PROPERTIES_SIZE * 2);
    if (sLength(output) + sLength(whole) + 1 <= size)
        UnicodeAppend(output, whole, size);
}

// Describes a value that need not belong to any unit by placing it in a temporary list. Unlike the
// other functions here it clears the output first, so earlier text is lost.
void ItemTextOneStat(Unit* unit, Unit* player, std::int32_t stat, std::int32_t value, std::uint16_t layer,
                     UChar* output, std::size_t size)
{
    if (!output || !size)
        return;
    output[0] = 0;
    StatList* list = StatsAllocList(0, 0, 0, 0, 0);
    StatsSetStatInList(list, stat, value, layer);
    ItemTextListLines(unit, player, list, output, size, false, ITEM_TEXT_LINES);
    StatsFreeList(list);
}

namespace
{
constexpr std::uint32_t kSetStateFirst = 165, kSetStateLast = 170, kSetStat = 71;

// The list stays the owner's and is not freed here; a state without a list adds nothing.
void sStateLines(Unit* owner, Unit* player, std::uint32_t state, UChar* output, std::size_t size)
{
    if (const StatList* list = StatsGetModifierList(owner, state))
        ItemTextListLines(owner, player, list, output, size, false, ITEM_TEXT_LINES);
}
} // namespace

void ItemTextSetBonusLines(Unit* unit, Unit* setItem, Unit* player, UChar* output, std::size_t size)
{
    const SetItemsRecord* row = setItem ? ItemsGetSetItemRow(setItem) : nullptr;
    if (!row || !output || !size)
        return;
    // Mode 2 depends on how many set members are worn, mode 1 on which ones. Any other value
    // writes no bonus lines.
    if (row->nAddFunc == 2)
    {
        const std::uint32_t mask = ItemsCountEquippedSetItems(unit, setItem, 1);
        // Six members at most: a larger mask is none of ours.
        if (mask >= 64)
            return;
        const int worn = __builtin_popcount(mask);
        // The first bonus needs two members. With 4 worn, k runs from 0 to 2 and states 165, 166
        // and 167 are listed; with 1 worn there are none.
        for (int k = 0; k + 2 <= worn; ++k)
            sStateLines(setItem, player, kSetStateFirst + static_cast<std::uint32_t>(k), output, size);
    }
    else if (row->nAddFunc == 1)
    {
        const std::uint32_t mask = ItemsCountEquippedSetItems(unit, setItem, 0);
        const std::uint32_t own = row->wMember;
        // Each other worn member unlocks its own state. The item's own number is skipped and those
        // after it move down by one, so five members fill states 165 to 169: with own = 2, member
        // 1 uses 166 and member 4 uses 168.
        for (std::uint32_t b = 0; b < 6; ++b)
            if ((mask & (1u << b)) && b != own)
                sStateLines(setItem, player, kSetStateFirst + b - (b > own ? 1 : 0), output, size);
    }
}

void ItemTextSetActiveLines(Unit* unit, Unit* setItem, Unit* player, UChar* output, std::size_t size)
{
    const SetItemsRecord* row = setItem ? ItemsGetSetItemRow(setItem) : nullptr;
    if (!row || !unit || !output || !size)
        return;
    for (std::uint32_t state = kSetStateFirst; state <= kSetStateLast; ++state)
    {
        const StatList* list = StatsGetModifierList(unit, state);
        // Stat 71 tells which set a state's list belongs to, as the states themselves are not tied
        // to a set. The search stops at the first match, so one list at most is written.
        if (list && StatsGetListStat(list, kSetStat, 0) == static_cast<std::int32_t>(row->wSet))
        {
            ItemTextListLines(unit, player, list, output, size, false, ITEM_TEXT_LINES);
            return;
        }
    }
}
