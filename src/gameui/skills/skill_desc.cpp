/*
 * Turns one slot of a skilldesc row into description text. A slot holds a line type, two string
 * ids and two calcs. The calcs are evaluated first, then Layout picks the shape for the type and
 * writes it into a Line on the stack, which joins the caller's text only if all of it fits. Types
 * that depend on difficulty, monster columns or the expansion read sGame, so SkillDescSetGame has
 * to run before such lines are built. Types 53 to 56 leave the line empty and fill the shared
 * hover note instead.
 */
#include "gameui/skills/skill_desc.h"

#include <algorithm>
#include <cstdio>

#include "gameui/text/color_codes.h"
#include "gameui/skills/skill_figures.h"
#include "lang/string_table.h"
#include "lang/text_format.h"
#include "model/stats/stat_ids.h"
#include "model/missiles/missile_calc.h"
#include "model/missiles/missile_data.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_list.h"
#include "tables/general_tables.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_level.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{

// These are string ids to be looked up through S(), not values to print.
constexpr std::uint16_t kSep = 3997, kBlank = 3995, kPercent = 4275, kPercentSign = 4001, kTo = 4000;
constexpr std::uint16_t kSecond = 4267, kSeconds = 4268, kYard = 4288, kYards = 4278;
constexpr std::uint16_t kDamage = 4256, kToHit = 4262, kLife = 4294, kDuration = 4272;
constexpr std::uint16_t kElemRangeTo = 4286, kRadius = 4270, kPoisonLength = 4265, kBurnLength = 4266;
constexpr std::uint16_t kTotalLength = 11022, kHoverNote = 4184;
// Monster row whose first attack damage type 41 adds to its own figures; the row count is checked
// before it is used.
constexpr std::int32_t kSummonBoostRow = 292;
constexpr std::int32_t kStatFirePercent = 329, kStatColdPercent = 330;

// Shared by every build. The difficulty is capped at 2 wherever it serves as an index, not when it
// is stored.
SkillDescGame sGame;
// Keeps its text until another slot of type 53 to 56 replaces it or SkillDescClearHoverNote
// empties it.
UChar sHoverNote[SKILLDESC_TEXT_SIZE];

// Never returns null: a missing string becomes an empty one, so callers pass the result straight
// to the copy and format functions.
const UChar* S(std::uint16_t id)
{
    static const UChar kEmpty[1] = {0};
    const UChar* t = UiString(id);
    return t ? t : kEmpty;
}

// 0 means that the element has no text. ElemValue then draws nothing, while types 22 and 26 fall
// back to 4257.
std::uint16_t ElementString(std::int32_t etype)
{
    static constexpr std::uint16_t kIds[7] = {0, 4257, 4259, 4291, 4258, 4260, 3524};
    return etype >= 1 && etype <= 6 ? kIds[etype] : 0;
}

// The line being built: appended to the caller's text only when whole.
struct Line
{
    // text[n] is kept at 0 after each add, so the buffer can be read as a finished string at any
    // point.
    UChar text[SKILLDESC_TEXT_SIZE];
    std::size_t n = 0;
    // Set once a character does not fit and never cleared. The builders test it and drop the whole
    // line rather than show a cut one.
    bool full = false;

    Line() { text[0] = 0; }
    // Accepts null as an empty text.
    void add(const UChar* t)
    {
        for (; t && *t; ++t)
        {
            // The last place is kept for the terminator, so at most SKILLDESC_TEXT_SIZE - 1
            // characters are stored.
            if (n + 1 >= SKILLDESC_TEXT_SIZE)
            {
                full = true;
                break;
            }
            text[n++] = *t;
        }
        text[n] = 0;
    }
    void id(std::uint16_t i) { add(S(i)); }
    // Leaves out SKILLDESC_NO_TEXT, whereas id() looks up whatever id it is given, that one
    // included.
    void skip(std::uint16_t i)
    {
        if (i != SKILLDESC_NO_TEXT)
            add(S(i));
    }
    // The line end is itself a string-table text, so its length counts towards the size of the
    // line.
    void end() { id(SKILLDESC_LINE_END); }
    void ascii(const char* s)
    {
        UChar w[SKILLDESC_NUMBER_SIZE];
        UnicodeFromAscii(w, s, SKILLDESC_NUMBER_SIZE);
        add(w);
    }
    void num(std::int64_t v, bool plus)
    {
        UChar w[SKILLDESC_NUMBER_SIZE];
        SkillDescFormatInt(w, SKILLDESC_NUMBER_SIZE, v, plus);
        add(w);
    }
    void d(std::int64_t v) { num(v, false); }
    void range(std::int64_t lo, std::int64_t hi, bool plus)
    {
        UChar w[SKILLDESC_NUMBER_SIZE];
        SkillDescFormatRange(w, SKILLDESC_NUMBER_SIZE, lo, hi, plus, false);
        add(w);
    }
    // Adds nothing when both parts are 0 and drops a tenth of 0, so 3 and 0 give 3, and 3 and 5
    // give 3.5.
    void decimal(std::int64_t whole, std::int64_t tenths, bool plus)
    {
        UChar w[SKILLDESC_NUMBER_SIZE];
        SkillDescFormatDecimal(w, SKILLDESC_NUMBER_SIZE, whole, tenths, plus);
        add(w);
    }
    // A string-table text used as a format, cut at `limit` characters.
    void format(std::uint16_t f, std::size_t limit, std::initializer_list<TextArg> args)
    {
        UChar w[256];
        UnicodeFormatTyped(w, std::min<std::size_t>(limit, 256), S(f), args);
        add(w);
    }
    // A text given a colour, then a line end given the base colour.
    void coloured(UChar* work, std::size_t size, std::int32_t colour, int baseColour)
    {
        // The text is coloured in place, so callers hand over a copy and not the string table's
        // own text. A colour of 0 or less leaves it as it is.
        if (colour > 0)
            ColorizeText(work, size, colour);
        add(work);
        UChar e[SKILLDESC_NUMBER_SIZE];
        // Copied for the same reason: ColorizeText writes into its buffer, and S() returns a
        // constant text.
        UnicodeCopy(e, S(SKILLDESC_LINE_END), SKILLDESC_NUMBER_SIZE);
        ColorizeText(e, SKILLDESC_NUMBER_SIZE, baseColour);
        add(e);
    }
};

// The pieces of a duration in frames: whole seconds and the tenth.
void Seconds(std::int64_t f, std::int64_t* s, std::int64_t* t)
{
    *s = f / 25;
    *t = ((f - 25 * *s) * 10) / 25;
}

// The shapes; each answers whether it appended.
bool Value(Line& l, std::uint16_t ta, std::uint16_t tb, std::int64_t v, bool plus)
{
    // A value of 0 draws no line at all, neither number nor texts. Prefixed, Suffixed, Percent and
    // Bonus keep the same rule.
    if (v == 0)
        return false;
    l.id(ta);
    l.num(v, plus);
    l.id(tb);
    l.end();
    return true;
}
bool Prefixed(Line& l, std::uint16_t ta, std::int64_t v, bool plus)
{
    if (v == 0)
        return false;
    l.id(ta);
    l.num(v, plus);
    l.end();
    return true;
}
bool Suffixed(Line& l, std::uint16_t tb, std::int64_t v, bool plus)
{
    if (v == 0)
        return false;
    l.num(v, plus);
    l.id(tb);
    l.end();
    return true;
}
bool Percent(Line& l, std::uint16_t ta, std::uint16_t tb, std::int64_t v, bool plus)
{
    if (v == 0)
        return false;
    l.id(ta);
    l.num(v, plus);
    l.id(kPercent);
    l.id(tb);
    l.end();
    return true;
}
bool Range(Line& l, std::uint16_t ta, std::uint16_t tb, std::int64_t lo, std::int64_t hi, bool plus)
{
    // Equal ends collapse to one number, so 5 to 5 shows a single 5 and 0 to 0 draws nothing.
    if (lo == hi)
        return Value(l, ta, tb, lo, plus);
    l.skip(ta);
    l.range(lo, hi, plus);
    l.skip(tb);
    l.end();
    return true;
}
bool TextsRange(Line& l, std::uint16_t ta, std::uint16_t tb, std::int64_t lo, std::int64_t hi, bool plus)
{
    // A single number stands between the two texts, while a real range comes after both of them.
    if (lo == hi)
        return Value(l, ta, tb, lo, plus);
    l.id(ta);
    l.id(tb);
    l.range(lo, hi, plus);
    l.end();
    return true;
}
bool LabelRange(Line& l, std::uint16_t ta, std::int64_t lo, std::int64_t hi, bool plus, bool sep)
{
    if (lo == hi)
        return Prefixed(l, ta, lo, plus);
    l.id(ta);
    // The blank belongs to the range form only; a single value goes through Prefixed, which adds
    // none.
    if (sep)
        l.id(kBlank);
    l.range(lo, hi, plus);
    l.end();
    return true;
}
bool Bonus(Line& l, std::uint16_t ta, std::uint16_t tb, std::int64_t v, bool pct)
{
    if (v == 0)
        return false;
    // The label with its separator is optional, but the number and the second text are always
    // drawn for a nonzero value, and the number carries a sign.
    if (ta != SKILLDESC_NO_TEXT)
    {
        l.id(ta);
        l.id(kSep);
        l.id(kBlank);
    }
    l.num(v, true);
    if (pct)
        l.id(kPercentSign);
    l.id(kBlank);
    l.id(tb);
    l.end();
    return true;
}
bool ElemValue(Line& l, std::int64_t lo, std::int64_t hi, std::int32_t etype, std::uint16_t id)
{
    // A given id wins over the element's own text. With neither there is nothing to name the
    // damage by, and the line is left out.
    if (id == 0)
        id = ElementString(etype);
    if (id == 0)
        return false;
    l.id(id);
    // Unlike Value, this draws a 0, so callers that want no line for zero damage must test for it
    // themselves.
    if (lo == hi || (lo == 0 && hi == 0))
        l.d(lo);
    else
    {
        l.d(lo);
        l.ascii("-");
        l.d(hi);
    }
    l.end();
    return true;
}
bool LineSeconds(Line& l, std::uint16_t t, std::int64_t f, bool plus)
{
    std::int64_t s = 0, tenth = 0;
    // At 25 frames a second, 40 frames give 1 second and (15 * 10) / 25 = 6 tenths, drawn as 1.6.
    // Up to 2 frames give 0 and 0 and draw no line.
    Seconds(f, &s, &tenth);
    if (s == 0 && tenth == 0)
        return false;
    l.id(t);
    if (tenth == 0)
        l.num(s, plus);
    else
    {
        UChar w[SKILLDESC_NUMBER_SIZE];
        SkillDescFormatTenths(w, SKILLDESC_NUMBER_SIZE, s, tenth, plus);
        l.add(w);
    }
    // The singular is for exactly one second as shown: 25 to 27 frames round down to 1 with no
    // tenth, while 28 frames show 1.1 and take the plural.
    l.id(f >= 25 && f <= 49 && tenth == 0 ? kSecond : kSeconds);
    l.end();
    return true;
}
// A distance in `unit`ths of thirty: the whole part never below 1.
void Distance(Line& l, std::uint16_t t, std::int64_t q)
{
    // q counts thirtieths of a yard: 100 gives a whole part of 3 and (100 / 3) % 10 = 3 tenths, so
    // 3.3.
    const std::int64_t tenth = (q / 3) % 10;
    const std::int64_t whole = q >= 30 ? q / 30 : 1;
    l.id(t);
    l.decimal(whole, tenth, false);
    // The unit word follows the whole part alone, so 1.6 takes the singular too.
    l.id(whole == 1 ? kYard : kYards);
    l.end();
}
// d counts steps of two thirds of a yard: 5 becomes 100 thirtieths and is drawn as 3.3.
void Yards(Line& l, std::uint16_t t, std::int64_t d) { Distance(l, t, d * 20); }

// An 8.8 value's fraction at a scale, with as many digits as scale - 1 has.
void Fixed(std::int64_t v, std::int64_t scale, std::int64_t* whole, std::int64_t* fraction, int* digits)
{
    *whole = v / 256;
    *fraction = ((v - 256 * *whole) * scale) / 256;
    // The digit count comes from scale - 1: a scale of 10 gives 9 and one digit, 100 gives 99 and
    // two.
    int n = 1;
    for (std::int64_t s = scale - 1; s >= 10; s /= 10)
        ++n;
    *digits = n;
}
void AppendFixed(Line& l, std::int64_t whole, std::int64_t fraction, int digits, bool plus)
{
    char b[SKILLDESC_NUMBER_SIZE];
    // The fraction is padded with zeros to the digit count: 264 at scale 100 is 1 and 3, which
    // must read 1.03 and not 1.3. Its own sign is removed because the whole part carries it, so
    // -384 gives -1.50.
    std::snprintf(b, sizeof b, "%s%lld.%0*lld", plus && whole >= 0 ? "+" : "", static_cast<long long>(whole),
                  digits, static_cast<long long>(fraction < 0 ? -fraction : fraction));
    l.ascii(b);
}
bool LineFixed(Line& l, std::uint16_t ta, std::uint16_t tb, std::int64_t v, std::int64_t scale, bool plus)
{
    if (v == 0)
        return false;
    std::int64_t whole = 0, fraction = 0;
    int digits = 1;
    Fixed(v, scale, &whole, &fraction, &digits);
    l.skip(ta);
    // A fraction of 0 is not drawn, so 512 shows 2 at any scale. When the whole part is 0 as well,
    // as for 1 at scale 10, only the texts appear.
    if (fraction == 0)
    {
        if (whole != 0)
            l.num(whole, plus);
    }
    else
        AppendFixed(l, whole, fraction, digits, plus);
    l.skip(tb);
    l.end();
    return true;
}
bool FixedRange(Line& l, std::uint16_t ta, std::uint16_t tb, std::int64_t lo, std::int64_t hi, std::int64_t scale)
{
    std::int64_t w1 = 0, f1 = 0, w2 = 0, f2 = 0;
    int digits = 1;
    Fixed(lo, scale, &w1, &f1, &digits);
    Fixed(hi, scale, &w2, &f2, &digits);
    // The test is made on the converted parts, so two values too small to show at this scale draw
    // no line, where LineFixed would still draw its texts.
    if (w1 == 0 && w2 == 0 && f1 == 0 && f2 == 0)
        return false;
    l.skip(ta);
    // One end with a fraction puts both into decimal form: 256 to 384 at scale 10 reads 1.0-1.5.
    if (f1 == 0 && f2 == 0)
    {
        l.d(w1);
        l.ascii("-");
        l.d(w2);
    }
    else
    {
        AppendFixed(l, w1, f1, digits, false);
        l.ascii("-");
        AppendFixed(l, w2, f2, digits, false);
    }
    l.skip(tb);
    l.end();
    return true;
}

bool ToHit(Line& l, Unit* unit, std::int32_t skill, std::int32_t level)
{
    return Value(l, kToHit, kPercent, SkillsGetToHit(unit, skill, level), true);
}
bool PhysDamage(Line& l, Unit* unit, std::int32_t skill, std::int32_t level, std::int64_t p, std::int64_t add)
{
    // Damage arrives in 256ths of a point, and the shift drops the fraction before the bonuses are
    // applied.
    const std::int64_t v1 = SkillsGetMinDamage(unit, skill, level, 0) >> 8;
    const std::int64_t v2 = SkillsGetMaxDamage(unit, skill, level, 0) >> 8;
    // The percentage works on the skill's own damage and not on the flat part: 10 with add 3 and p
    // 50 gives 10 + 3 + 5 = 18.
    const std::int32_t lo = SkillDescClamp(v1 + add + SkillDescPercentOf(v1, p));
    const std::int32_t hi = SkillDescClamp(v2 + add + SkillDescPercentOf(v2, p));
    if (lo == 0 && hi == 0)
        return false;
    l.id(kDamage);
    if (lo == hi)
        l.num(lo, true);
    else
    {
        l.d(lo);
        l.ascii("-");
        l.d(hi);
    }
    l.end();
    return true;
}
bool ElemDamage(Line& l, Unit* unit, std::int32_t skill, const SkillsRecord* row, std::int32_t level,
                std::uint16_t id)
{
    const std::int32_t lo = SkillsGetElemMinDamage(unit, skill, level, 1);
    const std::int32_t hi = SkillsGetElemMaxDamage(unit, skill, level, 1);
    // Tested in 256ths before the division, so damage above 0 but below one point still gets a
    // line and shows 0.
    if (lo == 0 && hi == 0)
        return false;
    return ElemValue(l, lo / 256, hi / 256, row->nEType, id);
}
bool ElemLength(Line& l, Unit* unit, std::int32_t skill, const SkillsRecord* row, std::int32_t level)
{
    // Only element types 4 and 5 have a text for their length; for the others nothing is drawn
    // even when the length is not 0.
    const std::int32_t length = SkillsGetElemLength(unit, skill, level);
    if (length == 0)
        return false;
    if (row->nEType == 4)
        return LineSeconds(l, kPoisonLength, length, false);
    if (row->nEType == 5)
        return LineSeconds(l, kBurnLength, length, false);
    return false;
}
void ElemRange(Line& l, std::int64_t lo, std::int64_t hi, std::uint16_t id)
{
    UChar w[SKILLDESC_TEXT_SIZE];
    // SkillDescAppendElemRange adds to an existing text, so the buffer has to start as a
    // terminated empty string.
    w[0] = 0;
    SkillDescAppendElemRange(w, SKILLDESC_TEXT_SIZE, SkillDescClamp(lo), SkillDescClamp(hi), id);
    l.add(w);
}

const MissilesRecord* DescMissile(const SkillDescRecord* desc)
{
    // The id is read as a signed 16-bit number, so 0xFFFF becomes -1 and means that there is no
    // missile.
    const auto id = static_cast<std::int16_t>(desc->wDescmissile[0]);
    return id < 0 ? nullptr : DataTblsGetMissilesRecord(id);
}

// The summoned monster's level-scaled values of a request; false without them.
bool SummonStats(const SkillsRecord* row, std::int32_t monClass, std::uint32_t flags,
                 std::int32_t out[MONSTER_STATS_VALUES])
{
    // The level always comes from the skill's own summon, even when monClass asks for another
    // monster's values as type 41 does. Without that summon row there is no level to scale by.
    const MonStatsRecord* summon = DataTblsGetMonStatsRecord(row->wSummon);
    if (!summon)
        return false;
    const std::uint32_t difficulty = std::min<std::uint32_t>(sGame.difficulty, 2);
    // Cleared first so that values the flags do not ask for read as 0.
    std::fill(out, out + MONSTER_STATS_VALUES, 0);
    return DataTblsComputeMonsterStats(monClass, sGame.monLvlColumnSet, static_cast<std::int32_t>(difficulty),
                                       summon->nLevel[difficulty], flags, out) != 0;
}
void SummonDamage(Line& l, Unit* unit, std::int32_t skill, const SkillsRecord* row, std::int32_t level, bool flat)
{
    std::int32_t stats[MONSTER_STATS_VALUES];
    if (!SummonStats(row, row->wSummon, MONSTER_STATS_A1, stats))
        return;
    std::int64_t lo = stats[MONSTER_STAT_A1_MIN], hi = stats[MONSTER_STAT_A1_MAX], sum = 0;
    // Percentages are only summed here, while flat damage goes straight onto both ends. The order
    // of the stats therefore makes no difference, and the percentage below also covers the flat
    // part.
    auto gather = [&](std::uint16_t stat, std::int32_t calc)
    {
        if (stat == kStatDamagePercent)
            sum += SkillsEvaluateCalc(unit, calc, skill, level);
        else if (flat && stat == kStatFlatDamage)
        {
            const std::int32_t v = SkillsEvaluateCalc(unit, calc, skill, level);
            lo += v;
            hi += v;
        }
    };
    // Both the aura stats and the passive stats of the skill count towards the summon's damage.
    for (int i = 0; i < 6; ++i)
        gather(row->wAurastat[i], row->nAurastatcalc[i]);
    for (int i = 0; i < 5; ++i)
        gather(row->wPassivestat[i], row->nPassivecalc[i]);
    lo = SkillDescClamp(lo);
    hi = SkillDescClamp(hi);
    if (sum != 0)
    {
        // The reduction stops at 90 percent: damage 20 with a sum of -150 becomes 20 - 18 = 2.
        const std::int64_t p = std::max<std::int64_t>(sum, -90);
        lo = SkillDescClamp(lo + SkillDescPercentOf(lo, p));
        hi = SkillDescClamp(hi + SkillDescPercentOf(hi, p));
    }
    ElemValue(l, lo, hi, 0, kDamage);
}

// S(format) given one text argument, cut at 256, coloured, then the coloured line end.
void FormatColoured(Line& l, const SkillDescSlot& s, int baseColour)
{
    UChar w[256];
    UnicodeFormatTyped(w, sizeof w / sizeof w[0], S(s.textA), {S(s.textB)});
    l.coloured(w, sizeof w / sizeof w[0], s.a, baseColour);
}

// Runs the type's layout into the line: 1 when the type wrote its line, 0 when it has none here.
int Layout(Line& l, Unit* unit, const SkillsRecord* row, const SkillDescRecord* desc, std::int32_t skill,
           std::int32_t level, std::int32_t charge, const SkillDescSlot& s, int baseColour)
{
    const std::uint16_t A = s.textA, B = s.textB;
    const std::int64_t a = s.a, b = s.b;
    // Writes both texts ahead of the type's own figure. They are added before that figure is
    // worked out, so they stay in the line even when it turns out to be zero.
    auto ab = [&]
    {
        l.skip(A);
        l.skip(B);
    };
    // Most shapes' answers are ignored here: a type returns 1 even when its value is 0 and nothing
    // was added. 0 is kept for an unknown type or for missing data or texts that the type tests
    // for.
    switch (s.type)
    {
    case 1:
    {
        // A skill without a base cost and without a cost per level has no mana line, and this also
        // holds when there are charges.
        if (row->nMana == 0 && row->nLvlmana == 0)
            return 1;
        // Charges replace the cost: the line shows their number and the cost is not computed.
        if (charge != 0)
        {
            l.id(21252);
            l.d(charge);
            l.id(kBlank);
            l.id(21248);
            l.id(21253);
            l.end();
            return 1;
        }
        // Kept within 0 to 30, because a shift by a negative or too large count is undefined.
        const int shift = std::clamp<int>(row->nManashift, 0, 30);
        // The cost is in 256ths. With nMana 11, nLvlmana 2, shift 7 and level 5 it is (4 * 2 + 11)
        // * 128 = 2432, drawn as 9.5.
        std::int64_t m = ((static_cast<std::int64_t>(level) - 1) * row->nLvlmana + row->nMana) * (1ll << shift);
        // nMinmana is in whole points, hence the factor of 256 before the two are compared.
        m = std::max<std::int64_t>(m, static_cast<std::int64_t>(row->nMinmana) * 256);
        m = SkillDescClamp(m);
        // Only whole points are shown when the shift is 8, when a level adds more than one point,
        // or when the cost is above 25 points (6400). Otherwise a value of a above 10 serves as
        // the scale for more digits.
        if (row->nManashift == 8 || (static_cast<std::int64_t>(row->nLvlmana) << shift) > 256 || m >= 6401)
            Prefixed(l, desc->wStrMana, m / 256, false);
        else if (a > 10)
            LineFixed(l, desc->wStrMana, SKILLDESC_NO_TEXT, m, a, false);
        else
        {
            const std::int64_t whole = m / 256, tenth = ((m % 256) * 10) / 256;
            // decimal() draws nothing for 0 and 0, so without this test the label would stand
            // alone.
            if (whole != 0 || tenth != 0)
            {
                l.id(desc->wStrMana);
                l.decimal(whole, tenth, false);
                l.end();
            }
        }
        return 1;
    }
    case 2:
    case 3:
        Value(l, A, B, a, s.type == 2);
        return 1;
    case 4:
    case 5:
        Prefixed(l, A, a, s.type == 4);
        return 1;
    case 6:
    case 7:
        Suffixed(l, A, a, s.type == 6);
        return 1;
    case 8:
        ab();
        ToHit(l, unit, skill, level);
        return 1;
    case 9:
        ab();
        PhysDamage(l, unit, skill, level, a, b);
        return 1;
    case 10:
        ab();
        ElemDamage(l, unit, skill, row, level, 0);
        return 1;
    case 11:
        ab();
        ElemLength(l, unit, skill, row, level);
        return 1;
    case 12:
        l.skip(B);
        LineSeconds(l, A, a, false);
        return 1;
    case 13:
    {
        std::int32_t stats[MONSTER_STATS_VALUES];
        if (!SummonStats(row, row->wSummon, MONSTER_STATS_HP, stats))
            return 1;
        const std::int64_t avg =
            (static_cast<std::int64_t>(stats[MONSTER_STAT_MIN_HP]) + stats[MONSTER_STAT_MAX_HP]) / 2;
        // Both bonuses start from the average life: an average of 40 with a = 50 and b = 10 gives
        // 40 + 10 + 20 = 70.
        Prefixed(l, kLife, SkillDescClamp(avg + b + (a * avg) / 100), false);
        return 1;
    }
    case 14:
    {
        ab();
        const std::int64_t f = SkillsGetElemLength(unit, skill, level);
        LineSeconds(l, kTotalLength, f, false);
        const std::int64_t lo = SkillsGetElemMinDamage(unit, skill, level, 1);
        const std::int64_t hi = SkillsGetElemMaxDamage(unit, skill, level, 1);
        // The damage is multiplied by the length in frames before the fraction is dropped: 64 over
        // 100 frames is 6400 / 256 = 25, while 64 alone would round to 0.
        ElemValue(l, SkillDescClamp((lo * f) >> 8), SkillDescClamp((hi * f) >> 8), row->nEType, 0);
        return 1;
    }
    case 15:
        l.id(A);
        l.id(kSep);
        l.id(kBlank);
        l.id(B);
        l.end();
        return 1;
    case 16:
    {
        std::int64_t s1 = 0, t1 = 0, s2 = 0, t2 = 0;
        Seconds(a, &s1, &t1);
        Seconds(b, &s2, &t2);
        if (s1 == 0 && t1 == 0 && s2 == 0)
            return 1;
        l.id(kDuration);
        char w[2 * SKILLDESC_NUMBER_SIZE];
        // A tenth at either end puts both into decimal form, so 50 to 60 frames read 2.0-2.4.
        if (t1 == 0 && t2 == 0)
            std::snprintf(w, sizeof w, "%lld-%lld", static_cast<long long>(s1), static_cast<long long>(s2));
        else
            std::snprintf(w, sizeof w, "%lld.%lld-%lld.%lld", static_cast<long long>(s1),
                          static_cast<long long>(t1 < 0 ? -t1 : t1), static_cast<long long>(s2),
                          static_cast<long long>(t2 < 0 ? -t2 : t2));
        l.ascii(w);
        l.id(kSeconds);
        l.end();
        return 1;
    }
    case 17:
        l.skip(B);
        Range(l, A, kElemRangeTo, a, b, false);
        return 1;
    case 18:
    {
        UChar w[256];
        UnicodeCopy(w, S(A), 256);
        l.coloured(w, 256, s.a, baseColour);
        return 1;
    }
    case 19:
        l.skip(B);
        Yards(l, A, a);
        return 1;
    case 20:
    case 21:
        Percent(l, A, B, a, s.type == 20);
        return 1;
    case 22:
    {
        const std::int32_t missile = static_cast<std::int16_t>(desc->wDescmissile[0]);
        std::int64_t lo = 0, hi = 0;
        if (DescMissile(desc))
        {
            // The factor is applied before the division by 256 to keep small damage: 10 * 75 / 256
            // gives 2, while 10 / 256 would already be 0.
            lo = static_cast<std::int64_t>(MissileGetElemMinDamage(nullptr, unit, missile, level)) * 75;
            hi = static_cast<std::int64_t>(MissileGetElemMaxDamage(nullptr, unit, missile, level)) * 75;
        }
        // The boost goes by the skill's element type, the text below by the missile's.
        const std::int32_t boost = row->nEType == 1   ? StatsGetUnitStat(unit, kStatFirePercent, 0)
                                   : row->nEType == 2 ? StatsGetUnitStat(unit, kStatColdPercent, 0)
                                                      : 0;
        if (boost != 0)
        {
            lo += SkillDescPercentOf(lo, boost);
            hi += SkillDescPercentOf(hi, boost);
        }
        std::uint16_t id = DescMissile(desc) ? ElementString(MissileGetElemType(missile)) : 0;
        ElemRange(l, lo / 256, hi / 256, id ? id : 4257);
        return 1;
    }
    case 23:
    {
        const MissilesRecord* m = DescMissile(desc);
        if (!m)
            return 0;
        // The full level is multiplied here and in type 30, while type 29 counts from level - 1.
        LineSeconds(l, A, m->nRange + static_cast<std::int64_t>(level) * m->nLevRange, false);
        return 1;
    }
    case 24:
        l.skip(B);
        ElemDamage(l, unit, skill, row, level, A);
        return 1;
    case 25:
    {
        UChar w[256];
        UnicodeCopy(w, S(A), 256);
        // Both texts are joined before colouring, so they share one colour.
        if (B != SKILLDESC_NO_TEXT)
            UnicodeAppend(w, S(B), 256);
        l.coloured(w, 256, s.a, baseColour);
        return 1;
    }
    case 26:
    case 27:
    {
        ab();
        // The types differ in factor and in text: 26 names the skill's element, 27 always uses
        // 4257. Damage of 40 gives 1000 / 256 = 3 for type 26.
        const std::int64_t k = s.type == 26 ? 25 : 75;
        const std::int64_t lo = SkillsGetElemMinDamage(unit, skill, level, 1);
        const std::int64_t hi = SkillsGetElemMaxDamage(unit, skill, level, 1);
        const std::uint16_t id = s.type == 26 ? ElementString(row->nEType) : 4257;
        ElemRange(l, (lo * k) >> 8, (hi * k) >> 8, id ? id : 4257);
        return 1;
    }
    case 28:
    {
        const MissilesRecord* m = DescMissile(desc);
        if (!m)
            return 0;
        Yards(l, kRadius, m->nParam[0]);
        return 1;
    }
    case 29:
    {
        const MissilesRecord* m = DescMissile(desc);
        if (!m)
            return 0;
        // The range is turned into yards at two thirds each: nRange 30, nLevRange 3 and level 5
        // give 2 * 42 / 3 = 28.
        Suffixed(l, kYards, 2 * ((static_cast<std::int64_t>(level) - 1) * m->nLevRange + m->nRange) / 3, false);
        return 1;
    }
    case 30:
    {
        const MissilesRecord* m = DescMissile(desc);
        const MissilesRecord* sub =
            m ? DataTblsGetMissilesRecord(static_cast<std::int16_t>(m->wSubMissile[0])) : nullptr;
        // A negative id counts as no sub-missile, whatever the lookup answered.
        if (!sub || static_cast<std::int16_t>(m->wSubMissile[0]) < 0)
            return 0;
        LineSeconds(l, A, sub->nRange + static_cast<std::int64_t>(level) * sub->nLevRange, false);
        return 1;
    }
    case 31:
    {
        const DifficultyLevelsRecord* d = DataTblsGetDifficultyLevelRecord(
            static_cast<std::int32_t>(std::min<std::uint32_t>(sGame.difficulty, 2)));
        const std::int32_t divisor = d ? d->nAiCurseDivisor : 0;
        // A divisor of 0 or a missing row leaves the duration undivided. With a divisor of 4, 200
        // frames become 50 and show as 2 seconds.
        LineSeconds(l, A, divisor > 0 ? a / divisor : a, false);
        return 1;
    }
    case 32:
        l.id(A);
        Value(l, B, kPercent, a, true);
        return 1;
    case 33:
        if (level >= 2)
        {
            l.id(A);
            l.id(B);
            l.end();
        }
        return 1;
    case 34:
    case 39:
        // Only type 34 counts flat damage; type 39 applies the percentages alone.
        SummonDamage(l, unit, skill, row, level, s.type == 34);
        return 1;
    case 35:
        l.id(A);
        l.id(kSep);
        l.id(kBlank);
        l.d(a);
        l.ascii("-");
        l.d(b);
        l.end();
        return 1;
    case 36:
        if (a != 0)
        {
            l.d(a);
            l.id(a == 1 ? A : B);
            l.end();
        }
        return 1;
    case 37:
        // a counts thirds of a yard here, so 10 shows 3.3.
        Distance(l, A, a * 10);
        return 1;
    case 38:
        Range(l, A, B, a, b, false);
        return 1;
    case 40:
    case 46:
        // Type 46 is type 40 with b as a switch: a b of 0 turns the line off.
        if (A == SKILLDESC_NO_TEXT || (s.type == 46 && b == 0))
            return 0;
        FormatColoured(l, s, baseColour);
        return 1;
    case 41:
    {
        std::int32_t stats[MONSTER_STATS_VALUES] = {};
        if (!DataTblsGetMonStatsRecord(row->wSummon))
            return 1;
        // When the table is too short for the boost row, stats stays at zero and the line shows a
        // and b alone.
        if (DataTblsGetMonStatsCount() > kSummonBoostRow)
            SummonStats(row, kSummonBoostRow, MONSTER_STATS_A1, stats);
        ElemValue(l, a + stats[MONSTER_STAT_A1_MIN], b + stats[MONSTER_STAT_A1_MAX], row->nEType, 0);
        return 1;
    }
    case 42:
        if (A != SKILLDESC_NO_TEXT && (a != 0 || b != 0))
        {
            UChar w[SKILLDESC_NUMBER_SIZE];
            l.id(A);
            l.id(kSep);
            l.id(kBlank);
            // a and b are the whole part and the tenth as they stand, not frames: 5 and 3 show
            // +5.3.
            SkillDescFormatTenths(w, SKILLDESC_NUMBER_SIZE, a, b, true);
            l.add(w);
            l.id(kBlank);
            l.id(B);
            l.end();
        }
        return 1;
    case 43:
    case 44:
        FixedRange(l, A, B, a, b, s.type == 43 ? 10 : 100);
        return 1;
    case 45:
        if (level >= 2)
        {
            // Growth is counted from level 2: parameters 10 and 5 at level 4 give 10 + 2 * 5 = 20.
            // Suffixed closes its own line, so the text after it starts a new one.
            Suffixed(l, 4309, row->nParam[0] + (static_cast<std::int64_t>(level) - 2) * row->nParam[1], false);
            l.id(4365);
            l.end();
        }
        return 1;
    case 47:
        LabelRange(l, A, a, b, false, false);
        return 1;
    case 48:
        // With the expansion each figure that is not zero gets a line of its own, in this order;
        // otherwise a single damage line stands for all of them.
        if (sGame.expansion)
        {
            ElemLength(l, unit, skill, row, level);
            ElemDamage(l, unit, skill, row, level, 0);
            PhysDamage(l, unit, skill, level, 0, 0);
            ToHit(l, unit, skill, level);
        }
        else
        {
            std::int32_t lo = 0, hi = 0, colour = 0;
            SkillFigGetSkillElemDamage(unit, skill, row, level, &lo, &hi, &colour);
            LabelRange(l, kDamage, lo, hi, false, false);
        }
        return 1;
    case 49:
        LabelRange(l, A, SkillsGetMinDamage(unit, skill, level, 1) >> 8,
                   SkillsGetMaxDamage(unit, skill, level, 1) >> 8, true, true);
        return 1;
    case 50:
    {
        if (!DescMissile(desc))
            return 1;
        const std::int32_t missile = static_cast<std::int16_t>(desc->wDescmissile[0]);
        const std::int32_t lo = MissileGetElemMinDamage(nullptr, unit, missile, level);
        const std::int32_t hi = MissileGetElemMaxDamage(nullptr, unit, missile, level);
        // Tested in whole points, so damage below one point draws no line here, unlike in
        // ElemDamage.
        if ((lo >> 8) == 0 && (hi >> 8) == 0)
            return 1;
        ElemValue(l, lo / 256, hi / 256, MissileGetElemType(missile), A);
        return 1;
    }
    case 51:
        if (A == SKILLDESC_NO_TEXT)
            l.id(SKILLDESC_NO_TEXT);
        else
            l.format(A, 256, {s.a});
        l.end();
        return 1;
    case 52:
        Range(l, A, B, a, b, true);
        return 1;
    case 53:
    case 54:
    case 55:
    case 56:
    {
        static const UChar kNone[1] = {0};
        UChar w[100];
        UnicodeFormatTyped(w, 100, S(kHoverNote), {kNone});
        // The note goes to sHoverNote and l stays empty. The copy replaces the earlier note, so
        // when several slots have these types the last one built remains.
        UnicodeCopy(sHoverNote, w, SKILLDESC_TEXT_SIZE);
        UnicodeAppend(sHoverNote, S(SKILLDESC_LINE_END), SKILLDESC_TEXT_SIZE);
        UnicodeAppend(sHoverNote, S(A), SKILLDESC_TEXT_SIZE);
        return 1;
    }
    case 57:
        LineSeconds(l, A, a, true);
        return 1;
    case 58:
    case 62:
        TextsRange(l, A, B, a, b, s.type == 58);
        return 1;
    case 59:
        l.skip(B);
        ElemValue(l, a, b, row->nEType, A);
        return 1;
    case 60:
    case 61:
        // b is the scale, and 0 stands for 10: a = 384 shows 1.5 by default and 1.50 with b = 100.
        LineFixed(l, A, B, a, b == 0 ? 10 : b, s.type == 60);
        return 1;
    case 63:
    case 67:
        Bonus(l, A, B, a, s.type == 63);
        return 1;
    case 64:
        if (A != SKILLDESC_NO_TEXT && a != 0 && b > 0)
        {
            l.id(A);
            l.id(kSep);
            l.id(kBlank);
            l.num(a, true);
            l.id(kTo);
            l.d(b);
            l.id(kBlank);
            l.id(B);
            l.end();
        }
        return 1;
    case 65:
        if (A != SKILLDESC_NO_TEXT && B != SKILLDESC_NO_TEXT)
        {
            l.id(A);
            l.id(kSep);
            l.id(kBlank);
            l.id(B);
            l.end();
        }
        return 1;
    case 66:
        if (A != SKILLDESC_NO_TEXT)
        {
            l.format(A, 256, {s.a});
            l.end();
        }
        return 1;
    case 68:
        if (a != 0)
        {
            l.d(a);
            l.id(A);
            l.id(B);
            l.end();
        }
        return 1;
    case 69:
        if (A != SKILLDESC_NO_TEXT && a != 0)
        {
            l.id(A);
            l.id(kSep);
            l.id(kBlank);
            l.id(B);
            l.id(kBlank);
            l.d(a);
            l.end();
        }
        return 1;
    case 70:
        // A is drawn even when a is 0, since only Prefixed tests the value.
        l.id(A);
        Prefixed(l, B, a, true);
        return 1;
    case 71:
        if (A == SKILLDESC_NO_TEXT || B == SKILLDESC_NO_TEXT)
            return 0;
        l.id(A);
        l.id(kSep);
        l.id(kBlank);
        l.format(B, 100, {s.a});
        l.end();
        return 1;
    case 72:
    case 73:
        // The same form as type 64 without its label, but a missing value answers 0 here, where
        // type 64 answers 1.
        if (a == 0 || b <= 0)
            return 0;
        l.num(a, s.type == 72);
        l.id(kTo);
        l.d(b);
        l.id(kBlank);
        l.id(A);
        l.end();
        return 1;
    case 74:
    case 75:
        if (A == SKILLDESC_NO_TEXT)
            return 0;
        if (s.type == 74)
            l.format(A, 100, {s.a});
        else
            l.format(A, 100, {s.a, s.b});
        l.end();
        return 1;
    default:
        return 0;
    }
}

} // namespace

void SkillDescSetGame(const SkillDescGame& game) { sGame = game; }
// A reference to the live state, so a later SkillDescSetGame changes what the holder sees.
const SkillDescGame& SkillDescGetGame() { return sGame; }

// Values beyond 32 bits stop at the nearest limit instead of wrapping to the other sign.
std::int32_t SkillDescClamp(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

std::int32_t SkillDescPercentOf(std::int64_t v, std::int64_t p)
{
    // Large inputs are divided first, which keeps the product small but loses the remainder: 50
    // percent of 1048699 gives 10486 * 50 = 524300 and not 524349.
    if (v > 1048576)
        return SkillDescClamp((v / 100) * p);
    if (p > 65536)
        return SkillDescClamp((p / 100) * v);
    return SkillDescClamp((v * p) / 100);
}

void SkillDescFormatInt(UChar* out, std::size_t size, std::int64_t value, bool plus)
{
    char b[SKILLDESC_NUMBER_SIZE];
    // Zero counts as positive and gets the sign as well, so it reads +0.
    std::snprintf(b, sizeof b, plus && value >= 0 ? "+%lld" : "%lld", static_cast<long long>(value));
    UnicodeFromAscii(out, b, size);
}

void SkillDescFormatTenths(UChar* out, std::size_t size, std::int64_t whole, std::int64_t tenths, bool plus)
{
    char b[SKILLDESC_NUMBER_SIZE];
    // The tenths are printed as given, so callers must pass a single digit. The sign is taken from
    // the whole part alone.
    std::snprintf(b, sizeof b, plus && whole >= 0 ? "+%lld.%lld" : "%lld.%lld", static_cast<long long>(whole),
                  static_cast<long long>(tenths < 0 ? -tenths : tenths));
    UnicodeFromAscii(out, b, size);
}

void SkillDescFormatDecimal(UChar* out, std::size_t size, std::int64_t whole, std::int64_t tenths, bool plus)
{
    // Emptied first, so that 0 and 0 leave a valid empty text behind instead of old contents.
    if (size)
        out[0] = 0;
    if (whole == 0 && tenths == 0)
        return;
    if (tenths != 0)
        SkillDescFormatTenths(out, size, whole, tenths, plus);
    else
        SkillDescFormatInt(out, size, whole, plus);
}

void SkillDescFormatRange(UChar* out, std::size_t size, std::int64_t min, std::int64_t max, bool plus,
                          bool thousands)
{
    char b[2 * SKILLDESC_NUMBER_SIZE];
    const char* sign = plus ? "+" : "";
    const auto ll = [](std::int64_t v) { return static_cast<long long>(v); };
    // The short form begins as soon as one end reaches 10000, and thousands are rounded to the
    // nearest: 9500 to 12600 reads 9500-13K, and 10400 to 12600 reads 10K-13K.
    if (thousands && (min > 9999 || max >= 10000))
    {
        const std::int64_t k = (max + 500) / 1000;
        if (min >= 10000)
            std::snprintf(b, sizeof b, "%s%lldK-%lldK", sign, ll((min + 500) / 1000), ll(k));
        else
            std::snprintf(b, sizeof b, "%s%lld-%lldK", sign, ll(min), ll(k));
    }
    else
        std::snprintf(b, sizeof b, "%s%lld-%lld", sign, ll(min), ll(max));
    UnicodeFromAscii(out, b, std::min<std::size_t>(size, SKILLDESC_NUMBER_SIZE));
}

void SkillDescAppendElemRange(UChar* text, std::size_t size, std::int32_t min, std::int32_t max, std::uint16_t id)
{
    if (min == 0 && max == 0)
        return;
    Line l;
    l.id(4322);
    l.id(id);
    if (min == max)
        l.d(max);
    else
    {
        l.d(min);
        l.ascii("-");
        l.d(max);
    }
    l.id(kElemRangeTo);
    l.end();
    // All or nothing: a line that does not fit is dropped without a sign to the caller. The strict
    // comparison leaves room for the terminator.
    if (!l.full && UnicodeLength(text) + l.n < size)
        UnicodeAppend(text, l.text, size);
}

bool SkillDescReadSlot(const SkillDescRecord* row, int slot, std::int32_t* type, std::uint16_t* textA,
                       std::uint16_t* textB, std::int32_t* calcA, std::int32_t* calcB)
{
    // On false the outputs are left untouched, so callers must not read them without a start
    // value.
    if (!row || slot < 0 || slot >= SKILLDESC_SLOTS)
        return false;
    // The slots run through three column groups one after another: 0 to 5, 6 to 9, then from 10
    // on. Slot 7, for example, is nDsc2line[1].
    if (slot < 6)
    {
        *type = row->nDescline[slot];
        *textA = row->wDesctexta[slot];
        *textB = row->wDesctextb[slot];
        *calcA = row->nDesccalca[slot];
        *calcB = row->nDesccalcb[slot];
    }
    else if (slot < 10)
    {
        const int i = slot - 6;
        *type = row->nDsc2line[i];
        *textA = row->wDsc2texta[i];
        *textB = row->wDsc2textb[i];
        *calcA = row->nDsc2calca[i];
        *calcB = row->nDsc2calcb[i];
    }
    else
    {
        const int i = slot - 10;
        *type = row->nDsc3line[i];
        *textA = row->wDsc3texta[i];
        *textB = row->wDsc3textb[i];
        *calcA = row->nDsc3calca[i];
        *calcB = row->nDsc3calcb[i];
    }
    return true;
}

static const SkillDescRecord* sDescOf(const SkillsRecord* row, std::int32_t skillId)
{
    // skillId serves only for the range check and the description comes from row, so the two must
    // belong to the same skill.
    if (!row || skillId < 0 || skillId >= DataTblsGetSkillsCount())
        return nullptr;
    return DataTblsGetSkillDescRecord(static_cast<std::int16_t>(row->wSkilldesc));
}

int SkillDescBuildLine(Unit* unit, UChar* text, const SkillsRecord* row, std::int32_t skillId, std::int32_t level,
                       std::int32_t charge, int slot, int baseColour)
{
    const SkillDescRecord* desc = sDescOf(row, skillId);
    SkillDescSlot s{};
    std::int32_t calcA = -1, calcB = -1;
    if (!desc || !SkillDescReadSlot(desc, slot, &s.type, &s.textA, &s.textB, &calcA, &calcB))
        return 0;
    // Both calcs are evaluated before the type is looked at, even for a slot that is empty or uses
    // only one of them.
    s.a = SkillsEvaluateDescCalc(unit, calcA, skillId, level);
    s.b = SkillsEvaluateDescCalc(unit, calcB, skillId, level);
    return SkillDescBuildSlotLine(unit, text, row, skillId, level, charge, s, baseColour);
}

int SkillDescBuildSlotLine(Unit* unit, UChar* text, const SkillsRecord* row, std::int32_t skillId,
                           std::int32_t level, std::int32_t charge, const SkillDescSlot& slot, int baseColour)
{
    const SkillDescRecord* desc = sDescOf(row, skillId);
    // Type 0 marks an empty slot. text must already be terminated, as the line is added to its
    // end, and must have room for SKILLDESC_TEXT_SIZE characters.
    if (!desc || !text || slot.type <= 0 || slot.type > SKILLDESC_LINE_TYPES)
        return 0;
    Line l;
    const int result = Layout(l, unit, row, desc, skillId, level, charge, slot, baseColour);
    if (!l.full && UnicodeLength(text) + l.n < SKILLDESC_TEXT_SIZE)
        UnicodeAppend(text, l.text, SKILLDESC_TEXT_SIZE);
    // Tells what Layout answered, so it can be 1 although the line was empty or was dropped for
    // lack of room.
    return result;
}

std::uint16_t SkillDescGetTextId(std::int32_t skillId, int field)
{
    const SkillDescRecord* desc = sDescOf(DataTblsGetSkillsRecord(skillId), skillId);
    // An unknown skill, a missing description and an unknown field all give the same answer,
    // SKILLDESC_NO_TEXT.
    if (!desc)
        return SKILLDESC_NO_TEXT;
    switch (field)
    {
    case 0:
        return desc->wStrName;
    case 1:
        return desc->wStrShort;
    case 2:
        return desc->wStrLong;
    case 3:
        return desc->wStrAlt;
    case 4:
        return desc->wStrMana;
    default:
        return SKILLDESC_NO_TEXT;
    }
}

// Points into the shared buffer and is never null, but its contents change with the next note or
// clear; copy the text to keep it.
const UChar* SkillDescGetHoverNote() { return sHoverNote; }
void SkillDescClearHoverNote() { sHoverNote[0] = 0; }
