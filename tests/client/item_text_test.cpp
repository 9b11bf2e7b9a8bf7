// The property lines of stats: each description function on a stat row set up for the case,
// the damage groups and the description groups, and the limit a long list must keep.
#include "item_panels_fixture.h"

#include <cstdlib>


#include "gameui/items/item_text.h"
#include "model/stats/stat_list.h"
#include "tables/items/item_stats.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_props.h"
#include "model/items/item_sockets.h"
#include "tables/items/item_affixes.h"
#include "model/stats/stat_chains.h"
#include "tables/items/item_sets.h"
#include "tables/skills.h"

namespace
{
// Narrows the game's wide text so it can be compared with plain literals. A null pointer gives an
// empty string, as the loop tests the pointer first. A character of 128 or above becomes '?', so
// two different characters outside ASCII compare equal here.
std::string A(const UChar* text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back(*text < 128 ? static_cast<char>(*text) : '?');
    return s;
}

// A stat row described by hand; restored when the case ends.
class RowScope
{
  public:
    // Takes the table's own row and not a copy, so the builder sees what a case writes; the
    // const_cast makes the shared row writable. The whole record is saved first, because a case
    // changes several fields at once. The stat must have a row, since the constructor reads
    // through the pointer straight away.
    explicit RowScope(std::int32_t stat)
        : row_(const_cast<ItemStatCostRecord*>(DataTblsGetItemStatCostRecord(stat))), saved_(*row_)
    {
    }
    // Writes the full saved record back at the end of the scope, also when a fatal assertion
    // returns from the case early. Two scopes on one stat restore correctly as long as they end in
    // reverse order, as local objects do.
    ~RowScope() { *row_ = saved_; }
    ItemStatCostRecord* operator->() { return row_; }

  private:
    ItemStatCostRecord* row_;
    ItemStatCostRecord saved_;
};

// Builds a loose stat list from (stat, value, layer) triples, lets ItemTextListLines turn it into
// text and returns the narrowed result. No item is passed, so the lines depend on the stats, their
// rows and the player, if one is given. A case that changes a row must do so before this call.
std::string Lines(const std::vector<std::tuple<std::int32_t, std::int32_t, std::uint16_t>>& stats,
                  int mode = ITEM_TEXT_LINES, std::size_t size = ITEM_TEXT_PROPERTIES_SIZE, Unit* player = nullptr)
{
    StatList* list = StatsAllocList(0, 0, 0, 0, 0);
    for (const auto& [stat, value, layer] : stats)
        StatsSetStatInList(list, stat, value, layer);
    // Four more units than the builder is told about are allocated and all are filled with 0x7777,
    // so a small overrun changes out[size] instead of foreign memory. The zero in the first place
    // makes the buffer an empty string, which is what comes back when a list yields no line.
    std::vector<UChar> out(size + 4, 0x7777);
    out[0] = 0;
    ItemTextListLines(nullptr, player, list, out.data(), size, false, mode);
    StatsFreeList(list);
    // The unit at index size catches text or a terminator written one past the limit. The check
    // does not stop the case, so the caller's comparison of the text still runs.
    EXPECT_EQ(out[size], 0x7777) << "written past the output's size";
    std::string s = A(out.data());
    return s;
}
} // namespace

// Texts: 4011 "Ranger" for a value of 0 and above, 4010 "Elementalist" below 0, 4009
// "Gravecaller" as the second text.
TEST_F(ItemPanels, ItemTextDescriptionFunctions)
{
    // The position says where the number stands: 1 before the text, 2 after it, 0 nowhere, so
    // function 2 at 7 gives "7% Ranger", "Ranger 7%" and "Ranger". The sign of the stat picks the
    // text. Functions 20 and 21 print the number with its sign turned round but still choose by
    // the stored value: 10 reads "-10% Ranger" and -10 reads "+10% Elementalist".
    struct Case
    {
        int function, position;
        // Functions 5 and 10 take the value as a fraction of 128: 64 x 100 / 128 = 50, and 128
        // gives 100. Function 12 drops a value of exactly 1 but keeps the space before the text,
        // while 2 prints as "+2". Function 26 puts a plus before the minus of -9.
        std::int32_t value;
        const char* text;
    } cases[] = {
        {1, 1, 5, "+5 Ranger"},
        {1, 2, 5, "Ranger +5"},
        {1, 1, -5, "-5 Elementalist"},
        {1, 3, 5, ""},
        {12, 1, 1, " Ranger"},
        {12, 1, 2, "+2 Ranger"},
        {2, 1, 7, "7% Ranger"},
        {2, 2, 7, "Ranger 7%"},
        {2, 0, 7, "Ranger"},
        {3, 1, 7, "7 Ranger"},
        {3, 2, -7, "Elementalist -7"},
        {4, 1, 3, "+3% Ranger"},
        {4, 2, -3, "Elementalist -3%"},
        {5, 1, 64, "50% Ranger"},
        {6, 1, 5, "+5 Ranger Gravecaller"},
        {7, 2, 5, "Ranger 5% Gravecaller"},
        {8, 1, 5, "+5% Ranger Gravecaller"},
        {9, 1, 5, "5 Ranger Gravecaller"},
        {10, 1, 128, "100% Ranger Gravecaller"},
        {20, 1, 10, "-10% Ranger"},
        {20, 1, -10, "+10% Elementalist"},
        {21, 1, -10, "+10% Elementalist Gravecaller"},
        {25, 1, 9, "9 Ranger"},
        {26, 2, -9, "Elementalist +-9"},
        {0, 1, 5, ""},
        {29, 1, 5, ""},
    };
    for (const Case& c : cases)
    {
        // A new scope for each pass keeps the fields set for one function from leaking into the
        // next: the row is whole again before the following pass saves it. Stat 0 is just a
        // carrier here, with its own texts replaced.
        RowScope row(0);
        row->nDescFunc = static_cast<std::uint8_t>(c.function);
        row->nDescVal = static_cast<std::uint8_t>(c.position);
        row->wDescStrPos = 4011;
        row->wDescStrNeg = 4010;
        row->wDescStr2 = 4009;
        // Group 0 keeps the stat out of the group lines, and with operation and shift at 0 the
        // value reaches the description function as given. Left at other values, these fields
        // could change the number or the line, and the case would no longer test the function
        // alone.
        row->wDGrp = 0;
        row->nOp = 0;
        row->nValShift = 0;
        // A function outside 1 to 28 writes nothing at all, while a known one ends its line even
        // without a text: function 1 at position 3 is expected to leave a bare line break. That is
        // why the choice goes by the function number and not by the empty text in the table.
        const std::string expected = c.function == 0 || c.function > 28 ? "" : std::string(c.text) + "\n";
        EXPECT_EQ(Lines({{0, c.value, 0}}), expected) << "function " << c.function << " at " << c.position;
    }
    // The missing-string text as a second text shows its own replacement.
    RowScope row(0);
    row->nDescFunc = 6, row->nDescVal = 1, row->wDescStrPos = 4011, row->wDescStr2 = 5382, row->wDGrp = 0;
    row->nOp = 0, row->nValShift = 0;
    // The replacement is read from the string table by its number instead of being spelled out, so
    // the check holds for whatever text number 11091 carries.
    const UChar* shown = StringTableGet(11091);
    EXPECT_EQ(Lines({{0, 2, 0}}), "+2 Ranger " + A(shown) + "\n");
}

// The damage stats come in pairs of minimum and maximum that share a line: 48 and 49 for fire, 21
// and 22 for primary damage, 23 and 24 for secondary. For fire, equal ends print one number and
// different ends a range, so 10 and 10 reads "10" while 5 and 10 reads "5-10".
TEST_F(ItemPanels, ItemTextDamageGroups)
{
    EXPECT_EQ(Lines({{48, 10, 0}, {49, 10, 0}}), "Adds 10 fire damage\n");
    EXPECT_EQ(Lines({{48, 5, 0}, {49, 10, 0}}), "Adds 5-10 fire damage\n");
    // Poison is stored per frame in 1/256 points, with the length in frames in stat 59. So 256 x
    // 75 / 256 = 75 and 512 x 75 / 256 = 150 are the totals, and 75 frames at 25 a second are 3
    // seconds.
    EXPECT_EQ(Lines({{57, 256, 0}, {58, 512, 0}, {59, 75, 0}, {326, 1, 0}}),
              "Adds 75-150 poison damage over 3 seconds\n");
    EXPECT_EQ(Lines({{21, 3, 0}, {22, 9, 0}}), "Adds 3-9 damage\n");
    EXPECT_EQ(Lines({{23, 2, 0}, {24, 6, 0}}), "Adds 2-6 damage\n") << "secondary damage alone shows";
    // The secondary pair is a fallback: with 21 and 22 present, its 2-6 is neither added to the
    // 3-9 nor given a second line.
    EXPECT_EQ(Lines({{21, 3, 0}, {22, 9, 0}, {23, 2, 0}, {24, 6, 0}}), "Adds 3-9 damage\n")
        << "beside primary damage it hides";
    // Each group line ends its own line, so the next stat starts a new one.
    EXPECT_EQ(Lines({{48, 10, 0}, {49, 10, 0}, {0, 7, 0}, {21, 3, 0}, {22, 9, 0}, {17, 20, 0}, {18, 20, 0}}),
              "Adds 10 fire damage\n+7 to Strength\nAdds 3-9 damage\n+20% Enhanced Damage\n");
}

TEST_F(ItemPanels, ItemTextDescriptionGroupsAndJoinedLines)
{
    // Four resistances of one group: all at 20 give one line at the lowest id.
    std::vector<std::unique_ptr<RowScope>> rows;
    const std::int32_t stats[] = {39, 41, 43, 45};
    for (std::int32_t s : stats)
    {
        // The scopes are held by pointer because a vector moves its elements as it grows. RowScope
        // has a destructor and so no implicit move; growth would copy it and destroy the old
        // object, which would restore the row while the case still needs its changes.
        rows.push_back(std::make_unique<RowScope>(s));
        RowScope& r = *rows.back();
        // The same group number, function, position and text on all four rows make them one group.
        // Text 4007 reads "Berserker", so a group line is easy to tell from the single lines.
        r->wDGrp = 77, r->nDGrpFunc = 4, r->nDGrpVal = 2, r->wDGrpStrPos = 4007, r->wDGrpStrNeg = 4007;
        // Each row also has a line of its own for when the group line does not apply. (s - 39) / 2
        // runs from 0 to 3, so the texts are 4008 to 4011 and the four lines differ from each
        // other.
        r->nDescFunc = 4, r->nDescVal = 2, r->wDescStrPos = static_cast<std::uint16_t>(4008 + (s - 39) / 2);
        r->nOp = 0, r->nValShift = 0;
    }
    EXPECT_EQ(Lines({{39, 20, 0}, {41, 20, 0}, {43, 20, 0}, {45, 20, 0}}), "Berserker +20%\n");
    // One value of 15 beside three of 20 is enough to break the group up, and each stat then
    // writes its own line. The line breaks are counted instead of comparing the text, so the order
    // of the lines is left open.
    const std::string four = Lines({{39, 20, 0}, {41, 20, 0}, {43, 20, 0}, {45, 15, 0}});
    EXPECT_EQ(std::count(four.begin(), four.end(), '\n'), 4) << four;

    // Joined: one line, the separator before every text after the first.
    const std::string joined = Lines({{39, 20, 0}, {41, 10, 0}, {43, 5, 0}}, ITEM_TEXT_JOINED);
    // The values differ and stat 45 is absent, so no group line forms and three single texts are
    // joined. The joined form has no line break at its end either.
    EXPECT_EQ(std::count(joined.begin(), joined.end(), '\n'), 0) << joined;
    EXPECT_EQ(std::count(joined.begin(), joined.end(), ','), 2) << joined;

    // A list longer than the output keeps whole lines only.
    const std::string cut = Lines({{39, 20, 0}, {41, 10, 0}, {43, 5, 0}}, ITEM_TEXT_LINES, 24);
    // The limit of 24 counts the terminator, which leaves 23 characters. Stats 41 and 43 alone
    // need "Gravecaller +10%" and "Elementalist +5%", 17 characters each with the line break, so
    // the three lines cannot all fit.
    EXPECT_LE(cut.size(), 23u);
    // back() needs a string that is not empty, so this check also relies on at least one whole
    // line fitting into the 23 characters.
    EXPECT_EQ(cut.back(), '\n') << "no half line: " << cut;
}

namespace
{
// The first skill of a class that has a shown name, and that name.
std::pair<std::int32_t, std::string> ClassSkill(std::uint8_t playerClass)
{
    // The scan starts at 1 because 0 stands for no skill, and it goes upward, so the lowest
    // matching id is returned. Id and name come from the loaded tables, which lets the cases
    // follow the data instead of fixed ids.
    for (std::int32_t s = 1; s < DataTblsGetSkillsCount(); ++s)
    {
        const SkillsRecord* row = DataTblsGetSkillsRecord(s);
        // A skill without a row, or with a description link of 0, yields null here and is passed
        // over, so description 0 is not taken for a real one.
        const SkillDescRecord* desc =
            row && row->wSkilldesc ? DataTblsGetSkillDescRecord(row->wSkilldesc) : nullptr;
        // A name number in the row is not enough: the string behind it must have at least one
        // character. Without that test a case could end up expecting a line with an empty name in
        // it.
        if (desc && row->nCharclass == playerClass && desc->wStrName && StringTableGet(desc->wStrName)[0])
            return {s, A(StringTableGet(desc->wStrName))};
    }
    // Id 0 with an empty name tells the caller that the class has no such skill. The cases assert
    // against 0 before they use the result, because 0 is also the input for which several
    // functions write no line.
    return {0, ""};
}

// A time source receives nothing but the output pointer, so FixedAngle has to fetch its angle from
// static storage. A case sets this before it asks for the lines.
std::int32_t sAngle = 0;
// The comma stores the angle first and then yields true, which tells the builder that the hour is
// known.
bool FixedAngle(std::int32_t* angle) { return *angle = sAngle, true; }
// Returning false leaves the output untouched and means that no hour is known; the time-of-day
// lines then show the first of their two values.
bool NoAngle(std::int32_t*) { return false; }
} // namespace

// The class, skill, time-of-day and charge functions, read from the sample's class rows,
// skills and strings. "Ranger" is 4011 as above; the owner is a ranger.
TEST_F(ItemPanels, ItemTextSkillClassAndTimeFunctions)
{
    // Class 0 is the owner's class and class 1 a foreign one; the functions that depend on the
    // player's class need both side by side. If either id were 0, the expected lines below would
    // describe a skill that does not exist.
    const auto [own, ownName] = ClassSkill(0);
    const auto [other, otherName] = ClassSkill(1);
    ASSERT_NE(own, 0);
    ASSERT_NE(other, 0);
    // The three texts are found by key, so the case does not depend on their numbers in the
    // sample's string table. Functions 24, 16 and 15 take them from the row as patterns and fill
    // in the skill name and the numbers.
    const std::uint16_t charges = StringTableLookupKey("StatCharges", nullptr);
    const std::uint16_t aura = StringTableLookupKey("StatItemAura", nullptr);
    const std::uint16_t chance = StringTableLookupKey("StatChanceToCast", nullptr);
    // Packs the layer with the level in the low six bits and the skill above them: skill 10 at
    // level 7 is 10 x 64 + 7 = 647. A level above 63 would run into the skill id, and the cast
    // keeps 16 bits, so skill ids up to 1023 fit.
    const auto skillLevel = [](std::int32_t skill, std::int32_t level)
    { return static_cast<std::uint16_t>((skill << 6) | level); };
    // Packs a time-of-day value: the period in bits 0 and 1, the first value from bit 2 and the
    // second from bit 12, both raised by 256 so that negative numbers can be stored. Period 0 with
    // 10 and 50 is (306 << 12) | (266 << 2) = 1254440. The first value has ten bits, so it must
    // lie between -256 and 767.
    const auto byTime = [](std::int32_t period, std::int32_t lo, std::int32_t hi)
    { return ((hi + 256) << 12) | ((lo + 256) << 2) | period; };
    // With an hour known, the time lines move between their two values. Period p is expected at
    // its second value at 90 x p degrees, at its first on the opposite side and halfway at a right
    // angle. Period 0 with 10 and 50 gives 50 at 0, 30 at 90 and 270, and 10 at 180. Period 3 with
    // 0 and 40 gives 20 at 180, a right angle away from 270.
    struct Case
    {
        int function, position;
        std::uint16_t text;
        // Function 24 packs two counts into the value: (20 << 8) | 5 = 5125 holds the maximum of
        // 20 above the 5 charges left. For function 15 the value is the chance in percent, and for
        // 16 it is the level of the aura.
        std::int32_t value;
        // The layer says what the line is about: a class for function 13, class x 8 + tab for 14,
        // a packed skill and level for 15 and 24, a plain skill id for 16, 27 and 28. For 14, 2 x
        // 8 + 0 is class 2 with tab 0. Skill 0 drops the line for 15, 16, 24 and 28.
        std::uint16_t layer;
        std::string expected; // without the line break; "" writes nothing
        int angle;            // -1: no act
    } cases[] = {
        {13, 1, 0, 2, 0, "+2 to Ranger Skill Levels", -1},
        {13, 2, 0, -1, 1, "to Elementalist Skill Levels -1", -1},
        {13, 1, 0, 2, 7, "", -1}, // no eighth class
        {14, 1, 0, 3, 0 * 8 + 1, "+3 to Fieldcraft Skills (Ranger Only)", -1},
        {14, 1, 0, 1, 2 * 8 + 0, "+1 to Hex Skills (Gravecaller Only)", -1},
        {14, 1, 0, 1, 0 * 8 + 3, "", -1}, // tabs are 0 to 2
        {15, 0, chance, 10, skillLevel(own, 7), "10% chance to cast level 7 " + ownName + " on striking", -1},
        {15, 0, chance, 10, skillLevel(0, 7), "", -1},
        {16, 0, aura, 4, static_cast<std::uint16_t>(own), "Level 4 " + ownName + " Aura When Equipped", -1},
        {16, 0, aura, 4, 0, "", -1},
        {17, 1, 4011, byTime(0, 10, 50), 0, "During Nighttime\n+10 Ranger", -1},
        {17, 1, 4011, byTime(0, 10, 50), 0, "During Nighttime\n+50 Ranger", 0},
        {17, 2, 4011, byTime(0, 10, 50), 0, "During Nighttime\nRanger +30", 90},
        {17, 1, 4011, byTime(0, 10, 50), 0, "During Nighttime\n+10 Ranger", 180},
        {17, 1, 4011, byTime(0, 10, 50), 0, "During Nighttime\n+30 Ranger", 270},
        {18, 1, 4011, byTime(1, -20, 40), 0, "During Dawn\n+40% Ranger", 90},
        {18, 1, 4011, byTime(2, -20, 40), 0, "During Daytime\n-20% Ranger", 0},
        {18, 1, 4011, byTime(3, 0, 40), 0, "During Dusk\n+20% Ranger", 180},
        {24, 0, charges, (20 << 8) | 5, skillLevel(own, 3), "Level 3 " + ownName + " (5/20 Charges)", -1},
        {24, 0, charges, (20 << 8) | 5, skillLevel(0, 3), "", -1},
        {27, 1, 0, 2, static_cast<std::uint16_t>(own), "+2 to " + ownName + " (Ranger Only)", -1},
        {27, 1, 0, -1, static_cast<std::uint16_t>(other), "-1 to " + otherName + " (Elementalist Only)", -1},
        {28, 1, 0, 5, static_cast<std::uint16_t>(own), "+3 to " + ownName, -1},
        {28, 1, 0, 5, static_cast<std::uint16_t>(other), "+5 to " + otherName, -1},
        {28, 1, 0, 2, static_cast<std::uint16_t>(own), "+2 to " + ownName, -1},
        {28, 1, 0, 5, 0, "", -1},
    };
    // Function 28 holds the bonus to 3 when the skill belongs to the player's own class: 5 becomes
    // "+3" for the ranger's skill and stays "+5" for the other class, while 2 passes unchanged.
    // Function 27 names the class that may use the skill instead.
    for (const Case& c : cases)
    {
        RowScope row(0);
        row->nDescFunc = static_cast<std::uint8_t>(c.function);
        row->nDescVal = static_cast<std::uint8_t>(c.position);
        // Both sign texts get the same number, so these cases do not depend on which of them is
        // picked. Functions 13, 14, 27 and 28 run with text 0, which shows that their words do not
        // come from this row.
        row->wDescStrPos = row->wDescStrNeg = c.text;
        row->wDescStr2 = 0, row->wDGrp = 0, row->nOp = 0, row->nValShift = 0;
        sAngle = c.angle;
        // A negative angle in the table selects the source that knows no hour. sAngle is stored
        // just before, since FixedAngle reads it at the moment the builder asks for the time.
        ItemTextSetTimeSource(c.angle < 0 ? NoAngle : FixedAngle);
        // The owner goes in as the player here, because function 28 compares the class of the
        // skill with the player's class. Without a player there would be nothing to compare with,
        // and the cap of 3 could not be tested.
        EXPECT_EQ(Lines({{0, c.value, c.layer}}, ITEM_TEXT_LINES, ITEM_TEXT_PROPERTIES_SIZE, owner_),
                  c.expected.empty() ? "" : c.expected + "\n")
            << "function " << c.function << " value " << c.value << " layer " << c.layer;
    }
    // The time source is set for the whole process and not for this case, so it is put back to
    // null. Otherwise the angle of the last pass, or the lack of one, would carry over into cases
    // that run later.
    ItemTextSetTimeSource(nullptr);
}

// The set bonus lines by the members worn, for both add funcs, and the unit's full-set line of
// the item's set only. The bonus lists are made here: the sample's set rows carry none.
TEST_F(ItemPanels, ItemTextSetBonusAndActiveLines)
{
    // The blade is the item whose lines are asked for; the ward and the helm are worn beside it to
    // stand for the other members of its set.
    Unit* blade = Make("lsd", 30, ITEM_QUALITY_SET);
    Unit* ward = Make("buc", 30, ITEM_QUALITY_SET);
    Unit* helm = Make("cap", 30, ITEM_QUALITY_SET);
    ASSERT_TRUE(blade && ward && helm);
    // This row belongs to the loaded table, so the nAddFunc written below changes the rule for the
    // whole process until the saved value is put back at the end of the bonus checks.
    auto* row = const_cast<SetItemsRecord*>(ItemsGetSetItemRow(blade));
    ASSERT_NE(row, nullptr);
    // The expectations below are written for member 0. Seen from it, member 1 goes with the first
    // bonus list and member 2 with the second.
    ASSERT_EQ(row->wMember, 0) << "the blade is the set's first member";
    const std::uint8_t addFunc = row->nAddFunc;
    // Attaches a list holding one stat to the unit under the given state, by which the builder
    // finds it later. Unlike the loose lists of other cases it is added to a unit, so it is not
    // freed here. The returned pointer lets the caller put more stats into the same list.
    auto list = [](Unit* unit, std::uint32_t state, std::int32_t stat, std::int32_t value)
    {
        StatList* l = StatsAllocList(0, 0, 0, unit->unitType, unit->unitId);
        StatsSetState(l, state);
        StatsSetStatInList(l, stat, value, 0);
        StatsAddListToUnit(unit, l, 1);
        return l;
    };
    // States 165 and 166 serve as the first and the second bonus list. Their strength values of 1
    // and 2 differ so that the text shows which of the lists was used.
    list(blade, 165, 0, 1);
    list(blade, 166, 0, 2);
    // Switches the rule on the shared row and then builds the bonus text anew, into a cleared
    // buffer so that the lines of one call cannot run into the next.
    auto bonus = [&](std::uint8_t func)
    {
        row->nAddFunc = func;
        UChar out[ITEM_TEXT_PROPERTIES_SIZE] = {};
        ItemTextSetBonusLines(owner_, blade, owner_, out, ITEM_TEXT_PROPERTIES_SIZE);
        return A(out);
    };
    // The body slot and the worn mode are both set by hand. The ward stays off at first, because
    // with just two members worn the two rules disagree: the count reaches the first list, while
    // the helm, as member 2, brings the second.
    for (auto [item, location] : {std::pair{blade, 4}, std::pair{helm, 1}})
    {
        // A failed placement would leave the number of worn members one short and make the later
        // texts misleading, so the case stops here instead of going on.
        ASSERT_EQ(InventoryPlaceAtBodyLoc(owner_->inventory, item, location), 1);
        item->mode = ITEM_MODE_WORN;
    }
    // Blade and helm (members 0 and 2): one list by count, the helm's own (166) by member.
    EXPECT_EQ(bonus(2), "+1 to Strength\n");
    EXPECT_EQ(bonus(1), "+2 to Strength\n");
    // With the ward on, three members are worn. The count rule now reaches both lists, and the
    // member rule gets the first list from the ward beside the helm's second, so the two rules
    // arrive at the same lines in different ways.
    ASSERT_EQ(InventoryPlaceAtBodyLoc(owner_->inventory, ward, 5), 1);
    ward->mode = ITEM_MODE_WORN;
    EXPECT_EQ(bonus(2), "+1 to Strength\n+2 to Strength\n");
    EXPECT_EQ(bonus(1), "+1 to Strength\n+2 to Strength\n");
    // Add func 0 gives no partial bonus, although both lists are still on the blade and all three
    // members are worn.
    EXPECT_EQ(bonus(0), "");
    // No scope object guards this row, so its value is put back by hand. This has to follow the
    // last call of bonus, since that lambda writes nAddFunc every time.
    row->nAddFunc = addFunc;

    // The full-set line: the first set list of this set, not another set's.
    list(owner_, 165, 71, row->wSet + 1);
    // The other set's list gets 9 dexterity and sits under the lowest of these states, so a search
    // that took the first set list without checking its set would show +9 instead of +7.
    StatsSetStatInList(StatsGetModifierList(owner_, 165), 2, 9, 0);
    // Stat 71 holds the number of the set that a list belongs to, and here it matches the blade's
    // row. Placing the list at 167 makes the search go on past the foreign one at 165 before it
    // finds the right set.
    StatList* own = list(owner_, 167, 71, row->wSet);
    StatsSetStatInList(own, 2, 7, 0);
    UChar out[ITEM_TEXT_PROPERTIES_SIZE] = {};
    ItemTextSetActiveLines(owner_, blade, owner_, out, ITEM_TEXT_PROPERTIES_SIZE);
    EXPECT_EQ(A(out), "+7 to Dexterity\n");
}

// The repair, formatted, monster-type and monster functions: fixed or given strings with the
// value, and the layer naming a monster type (its plural after "versus") or a monster (its
// name); a layer naming nothing leaves the type out, and drops the monster's line.
TEST_F(ItemPanels, ItemTextRepairFormattedAndMonsterFunctions)
{
    // Function 19 uses the row's text as a format, and this string has a place for the value. The
    // key has to be found, or the case with the value 9 would test string number 0 instead.
    const std::uint16_t repairs = StringTableLookupKey("RepairsOne", nullptr);
    ASSERT_NE(repairs, 0);
    // Function 11 turns the value into frames per point, 2500 / value, at 25 frames a second.
    // Above 30 frames the line gives seconds, (frames + 12) / 25: for 80 that is 31 frames and 43
    // / 25 = 1. At 30 frames or fewer it says "per second". The negative value is expected to read
    // 25 per second, not a negative count.
    const struct
    {
        int function, position;
        std::uint16_t text;
        std::int32_t value;
        // Layer 0 means different things to the two monster functions: for 22 it is no type, and
        // the line goes without "versus", while for 23 it is a real monster, the Shambler. With
        // 60000, which names nothing, 22 keeps the rest of its line and 23 writes none.
        std::uint16_t layer;
        const char* expected;
    } cases[] = {
        {11, 1, 0, 7, 0, "Repairs 1 durability in 14 seconds"}, // 2500 / 7 = 357: (357 + 12) / 25
        {11, 1, 0, 100, 0, "Repairs 1 durability per second"},  // 25, not above 30
        {11, 1, 0, 83, 0, "Repairs 1 durability per second"},   // 2500 / 83 = 30, not above
        {11, 1, 0, 80, 0, "Repairs 1 durability in 1 seconds"}, // 31
        {11, 1, 0, -3, 0, "Repairs 25 durability per second"},
        {19, 0, repairs, 9, 0, "Repairs 9 durability per second"},
        {19, 0, 4011, 9, 0, "Ranger"}, // no conversion: the value is not written
        {22, 1, 4011, 15, 1, "+15% Ranger versus Undead"},
        {22, 2, 4011, -15, 2, "Ranger -15% versus Demons"},
        {22, 1, 4011, 15, 0, "+15% Ranger"},
        {22, 1, 4011, 15, 60000, "+15% Ranger"},
        {23, 1, 4011, 12, 0, "12% Ranger Shambler"},
        {23, 2, 4011, 12, 0, "Ranger 12% Shambler"},
        {23, 1, 4011, 12, 60000, ""},
    };
    for (const auto& c : cases)
    {
        RowScope row(0);
        row->nDescFunc = static_cast<std::uint8_t>(c.function);
        row->nDescVal = static_cast<std::uint8_t>(c.position);
        // Both signs share one text so that the case with -15 still reads "Ranger"; there the sign
        // shows in the number alone.
        row->wDescStrPos = row->wDescStrNeg = c.text;
        row->wDescStr2 = 0, row->wDGrp = 0, row->nOp = 0, row->nValShift = 0;
        // An empty expected text means no output at all, not even a line break, so the break is
        // added just to the texts that have at least one character.
        EXPECT_EQ(Lines({{0, c.value, c.layer}}), c.expected[0] ? std::string(c.expected) + "\n" : "")
            << "function " << c.function << " value " << c.value << " layer " << c.layer;
    }
}

// A blunt weapon without its own undead bonus gets the fixed fifty-percent line first; with
// the bonus it shows that bonus 50 higher and no fixed line. Other items get neither.
TEST_F(ItemPanels, ItemTextBluntWeaponsUndeadLine)
{
    // The sword is the control: given the same lists as the club, it must show neither the fixed
    // line nor the raised number.
    Unit* club = Make("clb", 30, ITEM_QUALITY_NORMAL);
    Unit* sword = Make("lsd", 30, ITEM_QUALITY_NORMAL);
    ASSERT_TRUE(club && sword);
    // Builds a fresh list for each call and hands it straight to the builder. The list carries the
    // item's id but is not added to the item, so it has to be freed here. The item is passed as
    // well, because the blunt rule depends on its kind and not on anything in the list.
    const auto lines = [](Unit* item, std::int32_t undead)
    {
        StatList* list = StatsAllocList(0, 0, 0, UNIT_ITEM, item->unitId);
        StatsSetStatInList(list, 0, 5, 0);
        // Zero leaves stat 122 out of the list altogether, so those calls test an item without the
        // bonus and not one that carries a bonus of 0.
        if (undead)
            StatsSetStatInList(list, 122, undead, 0);
        UChar out[ITEM_TEXT_PROPERTIES_SIZE] = {};
        ItemTextListLines(item, nullptr, list, out, ITEM_TEXT_PROPERTIES_SIZE, true, ITEM_TEXT_LINES);
        StatsFreeList(list);
        return A(out);
    };
    // The fixed line stands ahead of the list's own lines, so it comes before strength although
    // the list has no undead stat.
    EXPECT_EQ(lines(club, 0), "+50% Damage to Undead\n+5 to Strength\n");
    // With 20 in the list, 20 + 50 = 70 is printed at the stat's usual place after strength. A
    // fixed line beside it would count the fifty twice.
    EXPECT_EQ(lines(club, 20), "+5 to Strength\n+70% Damage to Undead\n");
    EXPECT_EQ(lines(sword, 0), "+5 to Strength\n");
    EXPECT_EQ(lines(sword, 20), "+5 to Strength\n+20% Damage to Undead\n");
}

// A kind that wears out, made without durability, says it cannot; with durability it does not.
TEST_F(ItemPanels, ItemTextIndestructibleLine)
{
    Unit* sword = Make("lsd", 30, ITEM_QUALITY_NORMAL);
    ASSERT_NE(sword, nullptr);
    // One list serves both calls, so the two texts can differ through the sword's own durability
    // stat alone.
    StatList* list = StatsAllocList(0, 0, 0, UNIT_ITEM, sword->unitId);
    StatsSetStatInList(list, 0, 5, 0);
    auto lines = [&]
    {
        UChar out[ITEM_TEXT_PROPERTIES_SIZE] = {};
        ItemTextListLines(sword, owner_, list, out, ITEM_TEXT_PROPERTIES_SIZE, false, ITEM_TEXT_LINES);
        return A(out);
    };
    // Stat 73 above 0 shows that the sword starts out with durability. Otherwise the first
    // comparison would already meet the extra line, and the change made below would prove nothing.
    ASSERT_GT(StatsGetUnitStat(sword, 73, 0), 0);
    EXPECT_EQ(lines(), "+5 to Strength\n");
    // The stat is cleared on the item and not in the list: the line follows from what the item
    // itself has, which is why ItemTextListLines gets the sword beside the list.
    StatsSetUnitStat(sword, 73, 0, 0);
    // The extra line comes after the list's own lines, unlike the fixed undead line of blunt
    // weapons, which comes before them.
    EXPECT_EQ(lines(), "+5 to Strength\nIndestructible\n");
    StatsFreeList(list);
}

// A magic item's own properties (its state-0 list) are what its property lines show.
TEST_F(ItemPanels, ItemTextShowsAMagicItemsOwnProperties)
{
    Unit* ring = Make("rin", 30, ITEM_QUALITY_MAGIC);
    ASSERT_NE(ring, nullptr);
    // The list is looked up on the ring and still belongs to it, so this case does not free it. It
    // must exist, since the expected text is built from it.
    StatList* own = StatsGetModifierListByStateAndFlags(ring, 0, 64);
    ASSERT_NE(own, nullptr) << "a magic ring carries its affixes' list";
    UChar out[ITEM_TEXT_PROPERTIES_SIZE] = {};
    // Two ways to the same text must agree: ItemTextAppendProperties finds the list on the ring by
    // itself, while ItemTextListLines below is handed it. Comparing them avoids spelling out
    // affixes, which depend on what the ring rolled.
    ItemTextAppendProperties(ring, owner_, out, ITEM_TEXT_PROPERTIES_SIZE, ITEM_TEXT_LINES, nullptr);
    UChar expected[ITEM_TEXT_PROPERTIES_SIZE] = {};
    ItemTextListLines(ring, owner_, own, expected, ITEM_TEXT_PROPERTIES_SIZE, true, ITEM_TEXT_LINES);
    // Two empty texts would also be equal, so the first has to be shown to hold something before
    // the comparison means anything.
    EXPECT_NE(A(out), "");
    EXPECT_EQ(A(out), A(expected));
}

// Every plain stat of the sample that has a description, alone on a ring, at +7 and -7 (a
// shifted stat at 7 after its shift; a time-of-day stat at night, 10 to 50 with no hour known,
// so its first value). The texts are written here from the sample's strings and the rules for
// each function, not taken from the builder: a wrong column or string in the table shows.
// Stats whose value follows the player's own (op 2 to 5), the damage groups and the skill and
// class functions have their cases above.
TEST_F(ItemPanels, ItemTextEveryPlainStatOfTheSampleTable)
{
    // Period 0 with the first value 10 and the second 50, both raised by 256 as in the packing of
    // functions 17 and 18: (306 << 12) | (266 << 2) = 1254440.
    constexpr std::int32_t kNight = ((50 + 256) << 12) | ((10 + 256) << 2);
    // The maxima of life, mana and stamina are stored in 1/256 points, so their 7 is written as 7
    // x 256 = 1792. A text without a number, such as the one for knockback, is the same for both
    // signs. Stats 333 to 336 turn the sign round, so 7 reads "-7%". Stat 252 at 7 takes 2500 / 7
    // = 357 frames, and (357 + 12) / 25 = 14 seconds.
    const struct
    {
        std::int32_t stat, value;
        const char* text;
    } cases[] = {
        {0, 7, "+7 to Strength"},                                                    // strength
        {0, -7, "-7 to Strength"},                                                   // strength
        {1, 7, "+7 to Energy"},                                                      // energy
        {1, -7, "-7 to Energy"},                                                     // energy
        {2, 7, "+7 to Dexterity"},                                                   // dexterity
        {2, -7, "-7 to Dexterity"},                                                  // dexterity
        {3, 7, "+7 to Vitality"},                                                    // vitality
        {3, -7, "-7 to Vitality"},                                                   // vitality
        {7, 1792, "+7 to Life"},                                                     // maxlife
        {7, -1792, "-7 to Life"},                                                    // maxlife
        {9, 1792, "+7 to Mana"},                                                     // maxmana
        {9, -1792, "-7 to Mana"},                                                    // maxmana
        {11, 1792, "+7 Maximum Stamina"},                                            // maxstamina
        {11, -1792, "-7 Maximum Stamina"},                                           // maxstamina
        {16, 7, "+7% Enhanced Defense"},                                             // defense-pct
        {16, -7, "-7% Enhanced Defense"},                                            // defense-pct
        {19, 7, "+7 to Attack Rating"},                                              // attackrating
        {19, -7, "-7 to Attack Rating"},                                             // attackrating
        {20, 7, "7% Increased Chance of Blocking"},                                  // block
        {20, -7, "-7% Increased Chance of Blocking"},                                // block
        {27, 7, "Regenerate Mana 7%"},                                               // manaregen-pct
        {27, -7, "Regenerate Mana -7%"},                                             // manaregen-pct
        {28, 7, "Heal Stamina Plus 7%"},                                             // staminaregen
        {28, -7, "Heal Stamina Plus -7%"},                                           // staminaregen
        {31, 7, "+7 Defense"},                                                       // defense
        {31, -7, "-7 Defense"},                                                      // defense
        {32, 7, "+7 Defense vs. Missile"},                                           // defense-missile
        {32, -7, "-7 Defense vs. Missile"},                                          // defense-missile
        {33, 7, "+7 Defense vs. Melee"},                                             // defense-melee
        {33, -7, "-7 Defense vs. Melee"},                                            // defense-melee
        {34, 7, "Damage Reduced by 7"},                                              // dmgreduce
        {34, -7, "Damage Reduced by -7"},                                            // dmgreduce
        {35, 7, "Magic Damage Reduced by 7"},                                        // magicreduce
        {35, -7, "Magic Damage Reduced by -7"},                                      // magicreduce
        {36, 7, "Physical Resist +7%"},                                              // res-phys
        {36, -7, "Physical Resist -7%"},                                             // res-phys
        {37, 7, "Magic Resist +7%"},                                                 // res-magic
        {37, -7, "Magic Resist -7%"},                                                // res-magic
        {38, 7, "Maximum Magic Resist +7%"},                                         // res-magic-max
        {38, -7, "Maximum Magic Resist -7%"},                                        // res-magic-max
        {39, 7, "Fire Resist +7%"},                                                  // res-fire
        {39, -7, "Fire Resist -7%"},                                                 // res-fire
        {40, 7, "Maximum Fire Resist +7%"},                                          // res-fire-max
        {40, -7, "Maximum Fire Resist -7%"},                                         // res-fire-max
        {41, 7, "Lightning Resist +7%"},                                             // res-ltng
        {41, -7, "Lightning Resist -7%"},                                            // res-ltng
        {42, 7, "Maximum Lightning Resist +7%"},                                     // res-ltng-max
        {42, -7, "Maximum Lightning Resist -7%"},                                    // res-ltng-max
        {43, 7, "Cold Resist +7%"},                                                  // res-cold
        {43, -7, "Cold Resist -7%"},                                                 // res-cold
        {44, 7, "Maximum Cold Resist +7%"},                                          // res-cold-max
        {44, -7, "Maximum Cold Resist -7%"},                                         // res-cold-max
        {45, 7, "Poison Resist +7%"},                                                // res-pois
        {45, -7, "Poison Resist -7%"},                                               // res-pois
        {46, 7, "Maximum Poison Resist +7%"},                                        // res-pois-max
        {46, -7, "Maximum Poison Resist -7%"},                                       // res-pois-max
        {60, 7, "7% Life Stolen per Hit"},                                           // lifesteal
        {60, -7, "-7% Life Stolen per Hit"},                                         // lifesteal
        {62, 7, "7% Mana Stolen per Hit"},                                           // manasteal
        {62, -7, "-7% Mana Stolen per Hit"},                                         // manasteal
        {74, 7, "Replenish Life +7"},                                                // liferegen
        {74, -7, "Replenish Life -7"},                                               // liferegen
        {75, 7, "Increase Maximum Durability 7%"},                                   // maxdurability-pct
        {75, -7, "Increase Maximum Durability -7%"},                                 // maxdurability-pct
        {76, 7, "Increase Maximum Life 7%"},                                         // maxlife-pct
        {76, -7, "Increase Maximum Life -7%"},                                       // maxlife-pct
        {77, 7, "Increase Maximum Mana 7%"},                                         // maxmana-pct
        {77, -7, "Increase Maximum Mana -7%"},                                       // maxmana-pct
        {78, 7, "Attacker Takes Damage of 7"},                                       // attackertakesdmg
        {78, -7, "Attacker Takes Damage of -7"},                                     // attackertakesdmg
        {79, 7, "7% Extra Gold from Monsters"},                                      // goldfind
        {79, -7, "-7% Extra Gold from Monsters"},                                    // goldfind
        {80, 7, "7% Better Chance of Getting Magic Items"},                          // magicfind
        {80, -7, "-7% Better Chance of Getting Magic Items"},                        // magicfind
        {81, 7, "Knockback"},                                                        // knockback
        {81, -7, "Knockback"},                                                       // knockback
        {85, 7, "7% to Experience Gained"},                                          // exp-pct
        {85, -7, "-7% to Experience Gained"},                                        // exp-pct
        {86, 7, "Life after each Kill +7"},                                          // lifeafterkill
        {86, -7, "Life after each Kill -7"},                                         // lifeafterkill
        {87, 7, "Reduces all Vendor Prices +7%"},                                    // discount
        {87, -7, "Reduces all Vendor Prices -7%"},                                   // discount
        {89, 7, "+7 to Light Radius"},                                               // lightradius
        {89, -7, "-7 to Light Radius"},                                              // lightradius
        {91, 7, "Requirements 7%"},                                                  // req-pct
        {91, -7, "Requirements -7%"},                                                // req-pct
        {93, 7, "+7% Increased Attack Speed"},                                       // attackspeed
        {93, -7, "-7% Increased Attack Speed"},                                      // attackspeed
        {96, 7, "+7% Faster Run/Walk"},                                              // movespeed
        {96, -7, "-7% Faster Run/Walk"},                                             // movespeed
        {99, 7, "+7% Faster Hit Recovery"},                                          // hitrecovery
        {99, -7, "-7% Faster Hit Recovery"},                                         // hitrecovery
        {102, 7, "+7% Faster Block Rate"},                                           // blockspeed
        {102, -7, "-7% Faster Block Rate"},                                          // blockspeed
        {105, 7, "+7% Faster Cast Rate"},                                            // castspeed
        {105, -7, "-7% Faster Cast Rate"},                                           // castspeed
        {109, 7, "Curse Resistance 7%"},                                             // cursereduce
        {109, -7, "Curse Resistance -7%"},                                           // cursereduce
        {110, 7, "Poison Length Reduced by 7%"},                                     // poisonlen-resist
        {110, -7, "Poison Length Reduced by -7%"},                                   // poisonlen-resist
        {111, 7, "Damage +7"},                                                       // flatdmg
        {111, -7, "Damage -7"},                                                      // flatdmg
        {114, 7, "Damage Taken Goes to Mana 7%"},                                    // dmgtomana
        {114, -7, "Damage Taken Goes to Mana -7%"},                                  // dmgtomana
        {115, 7, "Ignore Target's Defense"},                                         // ignoredefense
        {115, -7, "Ignore Target's Defense"},                                        // ignoredefense
        {116, 7, "Target Defense +7%"},                                              // targetdefense-pct
        {116, -7, "Target Defense -7%"},                                             // targetdefense-pct
        {118, 7, "Half Freeze Duration"},                                            // halffreeze
        {118, -7, "Half Freeze Duration"},                                           // halffreeze
        {119, 7, "7% Bonus to Attack Rating"},                                       // attackrating-pct
        {119, -7, "-7% Bonus to Attack Rating"},                                     // attackrating-pct
        {120, 7, "to Monster Defense Per Hit 7"},                                    // defensereduce
        {120, -7, "to Monster Defense Per Hit -7"},                                  // defensereduce
        {121, 7, "+7% Damage to Demons"},                                            // demondmg-pct
        {121, -7, "-7% Damage to Demons"},                                           // demondmg-pct
        {122, 7, "+7% Damage to Undead"},                                            // undeaddmg-pct
        {122, -7, "-7% Damage to Undead"},                                           // undeaddmg-pct
        {123, 7, "+7 to Attack Rating against Demons"},                              // demon-ar
        {123, -7, "-7 to Attack Rating against Demons"},                             // demon-ar
        {124, 7, "+7 to Attack Rating against Undead"},                              // undead-ar
        {124, -7, "-7 to Attack Rating against Undead"},                             // undead-ar
        {127, 7, "+7 to All Skills"},                                                // allskills
        {127, -7, "-7 to All Skills"},                                               // allskills
        {128, 7, "Lightning Damage to Attacker 7"},                                  // attackertakesltng
        {128, -7, "Lightning Damage to Attacker -7"},                                // attackertakesltng
        {131, 7, "Attacker Takes Damage 7%"},                                        // thorns
        {131, -7, "Attacker Takes Damage -7%"},                                      // thorns
        {134, 7, "Freezes Target +7"},                                               // freeze
        {134, -7, "Freezes Target -7"},                                              // freeze
        {135, 7, "7% Chance of Open Wounds"},                                        // openwounds
        {135, -7, "-7% Chance of Open Wounds"},                                      // openwounds
        {136, 7, "7% Chance of Crushing Blow"},                                      // crushingblow
        {136, -7, "-7% Chance of Crushing Blow"},                                    // crushingblow
        {137, 7, "+7 to Kick Damage"},                                               // kickdmg
        {137, -7, "-7 to Kick Damage"},                                              // kickdmg
        {138, 7, "Mana after each Kill +7"},                                         // manaafterkill
        {138, -7, "Mana after each Kill -7"},                                        // manaafterkill
        {139, 7, "Life after each Demon Kill +7"},                                   // lifeafterdemonkill
        {139, -7, "Life after each Demon Kill -7"},                                  // lifeafterdemonkill
        {141, 7, "7% Deadly Strike"},                                                // deadlystrike
        {141, -7, "-7% Deadly Strike"},                                              // deadlystrike
        {142, 7, "Fire Absorb 7%"},                                                  // absorbfire-pct
        {142, -7, "Fire Absorb -7%"},                                                // absorbfire-pct
        {143, 7, "Fire Absorb +7"},                                                  // absorbfire
        {143, -7, "Fire Absorb -7"},                                                 // absorbfire
        {144, 7, "Lightning Absorb 7%"},                                             // absorbltng-pct
        {144, -7, "Lightning Absorb -7%"},                                           // absorbltng-pct
        {145, 7, "Lightning Absorb +7"},                                             // absorbltng
        {145, -7, "Lightning Absorb -7"},                                            // absorbltng
        {146, 7, "Magic Absorb 7%"},                                                 // absorbmagic-pct
        {146, -7, "Magic Absorb -7%"},                                               // absorbmagic-pct
        {147, 7, "Magic Absorb +7"},                                                 // absorbmagic
        {147, -7, "Magic Absorb -7"},                                                // absorbmagic
        {148, 7, "Cold Absorb 7%"},                                                  // absorbcold-pct
        {148, -7, "Cold Absorb -7%"},                                                // absorbcold-pct
        {149, 7, "Cold Absorb +7"},                                                  // absorbcold
        {149, -7, "Cold Absorb -7"},                                                 // absorbcold
        {150, 7, "Slows Target by 7%"},                                              // slowtarget
        {150, -7, "Slows Target by -7%"},                                            // slowtarget
        {152, 7, "Indestructible"},                                                  // indestructible
        {152, -7, "Indestructible"},                                                 // indestructible
        {153, 7, "Cannot Be Frozen"},                                                // cannotfreeze
        {153, -7, "Cannot Be Frozen"},                                               // cannotfreeze
        {154, 7, "Slower Stamina Drain 7%"},                                         // rundrain-pct
        {154, -7, "Slower Stamina Drain -7%"},                                       // rundrain-pct
        {156, 7, "7% Piercing Attack"},                                              // pierce
        {156, -7, "-7% Piercing Attack"},                                            // pierce
        {252, 7, "Repairs 1 durability in 14 seconds"},                              // repairdurability
        {253, 7, "Replenishes Quantity"},                                            // replenishqty
        {253, -7, "Replenishes Quantity"},                                           // replenishqty
        {254, 7, "Increased Stack Size 7"},                                          // maxstack
        {254, -7, "Increased Stack Size -7"},                                        // maxstack
        {268, kNight, "During Nighttime\n+10 Defense"},                              // defense/time
        {269, kNight, "During Nighttime\n+10% Enhanced Defense"},                    // defense-pct/time
        {270, kNight, "During Nighttime\n+10 to Life"},                              // maxlife/time
        {271, kNight, "During Nighttime\n+10 to Mana"},                              // maxmana/time
        {272, kNight, "During Nighttime\n+10 to Maximum Damage"},                    // maxdmg/time
        {273, kNight, "During Nighttime\n+10% Enhanced Damage"},                     // maxdmg-pct/time
        {274, kNight, "During Nighttime\n+10 to Strength"},                          // strength/time
        {275, kNight, "During Nighttime\n+10 to Dexterity"},                         // dexterity/time
        {276, kNight, "During Nighttime\n+10 to Energy"},                            // energy/time
        {277, kNight, "During Nighttime\n+10 to Vitality"},                          // vitality/time
        {278, kNight, "During Nighttime\n+10 to Attack Rating"},                     // attackrating/time
        {279, kNight, "During Nighttime\n+10% Bonus to Attack Rating"},              // attackrating-pct/time
        {280, kNight, "During Nighttime\n+10 to Maximum Cold Damage"},               // cold-max/time
        {281, kNight, "During Nighttime\n+10 to Maximum Fire Damage"},               // fire-max/time
        {282, kNight, "During Nighttime\n+10 to Maximum Lightning Damage"},          // ltng-max/time
        {283, kNight, "During Nighttime\n+10 to Maximum Poison Damage"},             // pois-max/time
        {284, kNight, "During Nighttime\n+10% Cold Resist"},                         // res-cold/time
        {285, kNight, "During Nighttime\n+10% Fire Resist"},                         // res-fire/time
        {286, kNight, "During Nighttime\n+10% Lightning Resist"},                    // res-ltng/time
        {287, kNight, "During Nighttime\n+10% Poison Resist"},                       // res-pois/time
        {288, kNight, "During Nighttime\n+10 Cold Absorb"},                          // absorbcold/time
        {289, kNight, "During Nighttime\n+10 Fire Absorb"},                          // absorbfire/time
        {290, kNight, "During Nighttime\n+10 Lightning Absorb"},                     // absorbltng/time
        {291, kNight, "During Nighttime\n+10 Magic Absorb"},                         // absorbmagic/time
        {292, kNight, "During Nighttime\n+10 Extra Gold from Monsters"},             // goldfind/time
        {293, kNight, "During Nighttime\n+10 Better Chance of Getting Magic Items"}, // magicfind/time
        {294, kNight, "During Nighttime\n+10 Heal Stamina Plus"},                    // staminaregen/time
        {295, kNight, "During Nighttime\n+10 Maximum Stamina"},                      // maxstamina/time
        {296, kNight, "During Nighttime\n+10% Damage to Demons"},                    // demondmg-pct/time
        {297, kNight, "During Nighttime\n+10% Damage to Undead"},                    // undeaddmg-pct/time
        {298, kNight, "During Nighttime\n+10 to Attack Rating against Demons"},      // demon-ar/time
        {299, kNight, "During Nighttime\n+10 to Attack Rating against Undead"},      // undead-ar/time
        {300, kNight, "During Nighttime\n+10 Chance of Crushing Blow"},              // crushingblow/time
        {301, kNight, "During Nighttime\n+10 Chance of Open Wounds"},                // openwounds/time
        {302, kNight, "During Nighttime\n+10 to Kick Damage"},                       // kickdmg/time
        {303, kNight, "During Nighttime\n+10 Deadly Strike"},                        // deadlystrike/time
        {329, 7, "+7% to Fire Skill Damage"},                                        // mastery-fire
        {329, -7, "-7% to Fire Skill Damage"},                                       // mastery-fire
        {330, 7, "+7% to Lightning Skill Damage"},                                   // mastery-ltng
        {330, -7, "-7% to Lightning Skill Damage"},                                  // mastery-ltng
        {331, 7, "+7% to Cold Skill Damage"},                                        // mastery-cold
        {331, -7, "-7% to Cold Skill Damage"},                                       // mastery-cold
        {332, 7, "+7% to Poison Skill Damage"},                                      // mastery-pois
        {332, -7, "-7% to Poison Skill Damage"},                                     // mastery-pois
        {333, 7, "-7% to Enemy Fire Resistance"},                                    // pierce-fire
        {333, -7, "+7% to Enemy Fire Resistance"},                                   // pierce-fire
        {334, 7, "-7% to Enemy Lightning Resistance"},                               // pierce-ltng
        {334, -7, "+7% to Enemy Lightning Resistance"},                              // pierce-ltng
        {335, 7, "-7% to Enemy Cold Resistance"},                                    // pierce-cold
        {335, -7, "+7% to Enemy Cold Resistance"},                                   // pierce-cold
        {336, 7, "-7% to Enemy Poison Resistance"},                                  // pierce-pois
        {336, -7, "+7% to Enemy Poison Resistance"},                                 // pierce-pois
        {357, 7, "+7% to Magic Skill Damage"},                                       // magicdmg-pct
        {357, -7, "-7% to Magic Skill Damage"},                                      // magicdmg-pct
    };
    // With no hour known, the time-of-day stats show their first value, so kNight reads 10. With
    // an hour, the number would lie somewhere from 10 to 50 and the fixed texts could not match
    // throughout.
    ItemTextSetTimeSource(NoAngle);
    // No RowScope is used here: the rows are read just as the table holds them, since their
    // columns are what is tested. Each stat stands alone in its list, so no second stat can join
    // it in a group line or a damage range.
    for (const auto& c : cases)
        EXPECT_EQ(Lines({{c.stat, c.value, 0}}), c.text[0] ? std::string(c.text) + "\n" : "")
            << "stat " << c.stat << " at " << c.value;
    // The checks in the loop do not stop the case, so the source is also cleared after a text that
    // differs.
    ItemTextSetTimeSource(nullptr);
}

// The sample's stats of the functions that take a layer, a fraction of 128 or a second text,
// with the texts written here from the sample's strings, monster names and skill names.
TEST_F(ItemPanels, ItemTextSampleStatsOfTheLayeredAndFractionFunctions)
{
    // The name has to come from the table, because it appears inside the expected text of stat
    // 363; the id goes into that stat's layer.
    const auto [skill, skillName] = ClassSkill(0);
    ASSERT_NE(skill, 0);
    // The same packing as for functions 15 and 24, with the level in the low six bits.
    // withLevel(0, 7) is therefore 7, a level without a skill, and stat 363 writes no line for it.
    const auto withLevel = [](std::int32_t id, std::int32_t level)
    { return static_cast<std::uint16_t>((id << 6) | level); };
    // This is the second text of the per-level stats, with the space that parts it from the first.
    // Being a std::string, it lets + join the literals in the table.
    const std::string perLevel = " (Based on Character Level)";
    // Stats 359 and 362 take their value as a fraction of 128, so 32 x 100 / 128 = 25. The result
    // is cut toward zero: 100 gives 78.125 and shows 78, and -100 shows -78, where rounding down
    // would give -79. Stat 365 turns the sign round, and 368 puts a plus before a negative number
    // but none before a positive one.
    const struct
    {
        std::int32_t stat, value;
        // Stat 366 reads the layer as a monster type, where 0 means none and the line ends after
        // "Damage". Stat 367 reads it as a monster: 1 is the Rotwalker, and 60000 names none,
        // which drops the line.
        std::uint16_t layer;
        std::string text;
    } cases[] = {
        {359, 64, 0, "50% Mana Drained per Hit"},
        {359, 100, 0, "78% Mana Drained per Hit"}, // 78.125 truncated
        {359, -100, 0, "-78% Mana Drained per Hit"},
        {360, 7, 0, "7% Mana after each Kill" + perLevel},
        {360, -7, 0, "-7% Mana after each Kill" + perLevel},
        {361, 7, 0, "Poison Absorb 7" + perLevel},
        {362, 32, 0, "25% Reflected Damage" + perLevel},
        {363, 10, withLevel(skill, 7), "10% chance to cast level 7 " + skillName + " when you die"},
        {363, 10, withLevel(0, 7), ""},
        {364, 7, 0, "Freezes Target for 7 Frames"},
        {364, -7, 0, "Freezes Target for -7 Frames"},
        {365, 7, 0, "-7% Chill Length" + perLevel},
        {365, -7, 0, "+7% Chill Length" + perLevel},
        {366, 7, 1, "+7% Damage versus Undead"},
        {366, -7, 2, "-7% Damage versus Demons"},
        {366, 7, 0, "+7% Damage"},
        {367, 7, 1, "7% Damage to Rotwalker"},
        {367, 7, 60000, ""},
        {368, 7, 0, "7 to Sight Radius"},
        {368, -7, 0, "+-7 to Sight Radius"},
        {369, 7, 0, "Throwing Range 7"},
        {370, 7, 0, "+7% to Experience Gained" + perLevel},
        {370, -7, 0, "-7% to Experience Gained" + perLevel},
    };
    // Lines is called without a player, so the words about the character level are just the second
    // text here: a stored 7 shows as 7 and is not multiplied by a level.
    for (const auto& c : cases)
        EXPECT_EQ(Lines({{c.stat, c.value, c.layer}}), c.text.empty() ? "" : c.text + "\n")
            << "stat " << c.stat << " at " << c.value << " layer " << c.layer;
}

// The sample's property rows, rolled at 7 on a plain cap (a monster row at layer 1), and the
// lines of the cap's own list. The texts were written from the sample's property, stat and
// string tables and the rules for each function, not taken from the builder.
TEST_F(ItemPanels, ItemTextEveryPropertyOfTheSampleTable)
{
    // These cases start one step earlier than the stat tables above: a property row decides which
    // stats are filled, and the text is then built from those. Property 18 raises the four
    // resistances alike and so shows their group line, and 27 fills both ends of the fire damage
    // with 7, which prints as one number.
    const struct
    {
        // Rows 264 and 267 show 5 for a roll of 7, because their stats are fractions of 128: 7 x
        // 100 / 128 = 5.47, cut to 5. Rows with an empty text are applied like the others and
        // check that what they set stays without a line.
        std::int32_t property, param;
        const char* text;
    } cases[] = {
        {0, 1, "+7 to Strength\n"},                                        // str
        {1, 1, "+7 to Dexterity\n"},                                       // dex
        {2, 1, "+7 to Vitality\n"},                                        // vit
        {3, 1, "+7 to Energy\n"},                                          // enr
        {4, 1, "+7 to Life\n"},                                            // hp
        {5, 1, "+7 to Mana\n"},                                            // mana
        {6, 1, "+7 Maximum Stamina\n"},                                    // stam
        {7, 1, "Increase Maximum Life 7%\n"},                              // hp%
        {8, 1, "Increase Maximum Mana 7%\n"},                              // mana%
        {9, 1, "Fire Resist +7%\n"},                                       // res-fire
        {10, 1, "Cold Resist +7%\n"},                                      // res-cold
        {11, 1, "Lightning Resist +7%\n"},                                 // res-ltng
        {12, 1, "Poison Resist +7%\n"},                                    // res-pois
        {13, 1, "Magic Resist +7%\n"},                                     // res-mag
        {14, 1, "Maximum Fire Resist +7%\n"},                              // res-fire-max
        {15, 1, "Maximum Cold Resist +7%\n"},                              // res-cold-max
        {16, 1, "Maximum Lightning Resist +7%\n"},                         // res-ltng-max
        {17, 1, "Maximum Poison Resist +7%\n"},                            // res-pois-max
        {18, 1, "All Resistances +7%\n"},                                  // res-all
        {19, 1, "+7 Defense\n"},                                           // ac
        {20, 1, "+7% Enhanced Defense\n"},                                 // ac%
        {21, 1, "+7 Defense vs. Missile\n"},                               // ac-miss
        {22, 1, "+7 Defense vs. Melee\n"},                                 // ac-hth
        {27, 1, "Adds 7 fire damage\n"},                                   // dmg-fire
        {28, 1, "Adds 7 lightning damage\n"},                              // dmg-ltng
        {29, 1, "Adds 7 magic damage\n"},                                  // dmg-mag
        {32, 1, "+7 to Attack Rating\n"},                                  // att
        {33, 1, "7% Bonus to Attack Rating\n"},                            // att%
        {34, 1, "7% Increased Chance of Blocking\n"},                      // block
        {35, 1, "+7% Increased Attack Speed\n"},                           // swing1
        {36, 1, "+7% Faster Run/Walk\n"},                                  // move1
        {37, 1, "+7% Faster Hit Recovery\n"},                              // balance1
        {38, 1, "+7% Faster Block Rate\n"},                                // block1
        {39, 1, "+7% Faster Cast Rate\n"},                                 // cast1
        {40, 1, "+7 to Light Radius\n"},                                   // light
        {41, 1, "7% Better Chance of Getting Magic Items\n"},              // mag%
        {42, 1, "7% Extra Gold from Monsters\n"},                          // gold%
        {43, 1, "7% to Experience Gained\n"},                              // exp%
        {44, 1, "Replenish Life +7\n"},                                    // regen
        {45, 1, "Regenerate Mana 7%\n"},                                   // regen-mana
        {46, 1, "Heal Stamina Plus 7%\n"},                                 // regen-stam
        {47, 1, "7% Life Stolen per Hit\n"},                               // lifesteal
        {48, 1, "7% Mana Stolen per Hit\n"},                               // manasteal
        {49, 1, "Damage Reduced by 7\n"},                                  // red-dmg
        {50, 1, "Magic Damage Reduced by 7\n"},                            // red-mag
        {51, 1, "Attacker Takes Damage of 7\n"},                           // thorns
        {52, 1, "Fire Absorb +7\n"},                                       // abs-fire
        {53, 1, "Fire Absorb 7%\n"},                                       // abs-fire%
        {54, 1, "Cold Absorb +7\n"},                                       // abs-cold
        {55, 1, "Lightning Absorb +7\n"},                                  // abs-ltng
        {56, 1, "7% Chance of Crushing Blow\n"},                           // crush
        {57, 1, "7% Chance of Open Wounds\n"},                             // openwounds
        {58, 1, "7% Deadly Strike\n"},                                     // deadly
        {59, 1, "Freezes Target +7\n"},                                    // freeze
        {60, 1, "Knockback\n"},                                            // knock
        {61, 1, "Ignore Target's Defense\n"},                              // ignore-ac
        {62, 1, "+7% Damage to Demons\n"},                                 // dmg-demon
        {63, 1, "+7% Damage to Undead\n"},                                 // dmg-undead
        {64, 1, "+7 to Attack Rating against Demons\n"},                   // att-demon
        {65, 1, "+7 to Attack Rating against Undead\n"},                   // att-undead
        {66, 1, "Life after each Kill +7\n"},                              // heal-kill
        {67, 1, "Mana after each Kill +7\n"},                              // mana-kill
        {68, 1, "Reduces all Vendor Prices +7%\n"},                        // cheap
        {69, 1, "Cannot Be Frozen\n"},                                     // nofreeze
        {70, 1, "Half Freeze Duration\n"},                                 // half-freeze
        {73, 1, "+7 to All Skills\n"},                                     // allskills
        {84, 1, "Requirements 7%\n"},                                      // ease
        {85, 1, "Indestructible\n"},                                       // indestruct
        {87, 1, ""},                                                       // dur
        {88, 1, "Increase Maximum Durability 7%\n"},                       // dur%
        {91, 1, "Replenishes Quantity\n"},                                 // rep-quant
        {92, 1, "Increased Stack Size 7\n"},                               // stack
        {93, 1, "+7 to Kick Damage\n"},                                    // kick
        {94, 1, "7% Piercing Attack\n"},                                   // pierce
        {95, 1, "Slows Target by 7%\n"},                                   // slow
        {96, 1, "+7% to Fire Skill Damage\n"},                             // mastery-fire
        {97, 1, "-7% to Enemy Fire Resistance\n"},                         // pierce-fire
        {98, 1, "+7% to Lightning Skill Damage\n"},                        // mastery-ltng
        {99, 1, "-7% to Enemy Lightning Resistance\n"},                    // pierce-ltng
        {100, 1, "+7% to Cold Skill Damage\n"},                            // mastery-cold
        {101, 1, "-7% to Enemy Cold Resistance\n"},                        // pierce-cold
        {102, 1, "+7% to Poison Skill Damage\n"},                          // mastery-pois
        {103, 1, "-7% to Enemy Poison Resistance\n"},                      // pierce-pois
        {104, 1, "+7% to Magic Skill Damage\n"},                           // dmg-magic%
        {244, 1, ""},                                                      // hit-phys
        {245, 1, ""},                                                      // hit-knock
        {246, 1, ""},                                                      // hit-fear
        {247, 1, ""},                                                      // hit-curse
        {248, 1, ""},                                                      // hit-ltng
        {249, 1, ""},                                                      // hit-fire
        {250, 1, ""},                                                      // hit-cold
        {251, 1, ""},                                                      // struck-mana
        {252, 1, ""},                                                      // hit-freeze
        {253, 1, ""},                                                      // hit-drain
        {254, 1, ""},                                                      // hit-crush
        {255, 1, ""},                                                      // kill-mana
        {256, 1, ""},                                                      // kill-demonlife
        {257, 1, ""},                                                      // hit-slow
        {260, 1, ""},                                                      // kill-life
        {261, 1, ""},                                                      // hit-mark
        {263, 1, ""},                                                      // hit-revive
        {264, 1, "5% Mana Drained per Hit\n"},                             // manadrain%
        {265, 1, "7% Mana after each Kill (Based on Character Level)\n"},  // mana-kill%/lvl
        {266, 1, "Poison Absorb 7 (Based on Character Level)\n"},          // abs-pois/lvl
        {267, 1, "5% Reflected Damage (Based on Character Level)\n"},      // thorns%/lvl
        {269, 1, "Freezes Target for 7 Frames\n"},                         // freeze-len
        {270, 1, "-7% Chill Length (Based on Character Level)\n"},         // chill-len
        {271, 1, "+7% Damage versus Undead\n"},                            // dmg-montype
        {272, 1, "7% Damage to Rotwalker\n"},                              // dmg-monster
        {273, 1, "7 to Sight Radius\n"},                                   // sight
        {274, 1, "Throwing Range 7\n"},                                    // throw-range
        {275, 1, "+7% to Experience Gained (Based on Character Level)\n"}, // exp%/lvl
    };
    // Makes a new item for every call, applies one property to it and reads its property lines
    // back. A shared item would gather the stats of earlier rows and show their lines too. By
    // default the minimum and the maximum are both 7, so the roll has a single possible result.
    const auto lines = [this](std::int32_t property, std::int32_t param, std::int32_t min = 7,
                              std::int32_t max = 7, const char* base = "cap")
    {
        Unit* cap = Make(base, 30, ITEM_QUALITY_NORMAL);
        // A fatal assertion returns without a value and cannot be used in a lambda that returns a
        // string. The failure is recorded instead, and the text returned after it matches no
        // expected line.
        EXPECT_NE(cap, nullptr);
        if (!cap)
            return std::string("(no item)");
        const ItemPropertySlot slot{property, param, min, max};
        // The stats go into the item's list of kind STATLIST_ITEM_PROPERTIES, which is what
        // ItemTextAppendProperties then shows; the property must therefore be applied before the
        // text is built.
        ItemModsApplyProperty(ITEMMODS_AFFIX, nullptr, cap, nullptr, 0, 0, &slot, 0, STATLIST_ITEM_PROPERTIES,
                              nullptr);
        UChar out[ITEM_TEXT_PROPERTIES_SIZE] = {};
        // The owner is passed because some lines depend on the player: the cap on skills of the
        // own class needs the class, and the per-level rows need the level.
        ItemTextAppendProperties(cap, owner_, out, ITEM_TEXT_PROPERTIES_SIZE, ITEM_TEXT_LINES, nullptr);
        return A(out);
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines(c.property, c.param), c.text) << "property " << c.property;

    // The skill and class rows, with a skill of the owner's class (a ranger) and of another.
    const auto [own, ownName] = ClassSkill(0);
    // The foreign skill shows what the ranger's own cannot: row 72 holds the own skill to 3 and
    // leaves the other at the full 7.
    const auto [other, otherName] = ClassSkill(1);
    ASSERT_NE(own, 0);
    ASSERT_NE(other, 0);
    // For row 81 the parameter counts tabs three to a class: 5 = 1 x 3 + 2 is class 1 with tab 2.
    // This differs from the layer of function 14, which holds class x 8 + tab. Rows 74 to 80 run
    // with parameter 0 and still name seven different classes, so there the class does not come
    // from the parameter.
    const struct
    {
        std::int32_t property, param;
        // Row 268 prints a chance and a level. With minimum and maximum both 7 the two numbers
        // look alike, so this text would not show them swapped.
        std::string text;
    } skills[] = {
        {71, own, "+7 to " + ownName + " (Ranger Only)"},                     // skill
        {72, own, "+3 to " + ownName},                                        // oskill, own class capped
        {72, other, "+7 to " + otherName},                                    // oskill
        {74, 0, "+7 to Ranger Skill Levels"},                                 // rng
        {75, 0, "+7 to Elementalist Skill Levels"},                           // ele
        {76, 0, "+7 to Gravecaller Skill Levels"},                            // grv
        {77, 0, "+7 to Warden Skill Levels"},                                 // wrd
        {78, 0, "+7 to Berserker Skill Levels"},                              // brs
        {79, 0, "+7 to Shapeshifter Skill Levels"},                           // shp
        {80, 0, "+7 to Shadowblade Skill Levels"},                            // shd
        {81, 1, "+7 to Fieldcraft Skills (Ranger Only)"},                     // skilltab, class 0 tab 1
        {81, 5, "+7 to Storm Skills (Elementalist Only)"},                    // skilltab, class 1 tab 2
        {83, own, "Level 7 " + ownName + " Aura When Equipped"},              // aura
        {268, own, "7% chance to cast level 7 " + ownName + " when you die"}, // death-skill
        {258, own, ""},                                                       // struck-skill: no line
        {259, own, ""},                                                       // hit-skill: no line
        {262, own, ""},                                                       // kill-skill: no line
    };
    for (const auto& c : skills)
        EXPECT_EQ(lines(c.property, c.param), c.text.empty() ? "" : c.text + "\n") << "property " << c.property;

    // Rows whose function fills several stats or none: an element's length from the parameter
    // (poison: (7 x 75 + 128) >> 8 = 2 a frame over 3 seconds), and group lines without a break.
    const struct
    {
        // For the poison row the parameter is a length in frames, 75 / 25 = 3 seconds. Minimum and
        // maximum both come to 2 there, so one number is printed. The cold row has a length of 0
        // and shows its damage without a time.
        std::int32_t property, param;
        const char* text;
    } made[] = {
        {30, 0, "Adds 7 cold damage\n"},                   // dmg-cold
        {31, 75, "Adds 2 poison damage over 3 seconds\n"}, // dmg-pois
        {90, 0, "Repairs 1 durability in 14 seconds\n"},   // rep-dur: 2500 / 7 = 357, (357 + 12) / 25
        {86, 1, ""},                                       // sock: the socket count has no line
        {89, 0, ""},                                       // ethereal
    };
    for (const auto& c : made)
        EXPECT_EQ(lines(c.property, c.param), c.text) << "property " << c.property;

    // Weapon damage on weapons of one hand (lsd, hax), of both (2hs), of two only (lax), a
    // throwing knife and a cap; the per-level rows at a player level of 40 (value x 40 >> 3);
    // the time rows with no time of day (the first value) and the period from the parameter.
    const struct
    {
        // For row 23 the base decides the form of the line: "hax" is expected to show a flat +1 to
        // maximum damage, while the other bases listed show the percentage.
        std::int32_t property;
        const char* base;
        // A per-level row takes its value from the parameter: 3 x 40 >> 3 = 15, and the 7 does not
        // show. A time row takes minimum and maximum as its two values and the parameter as its
        // period. Period 9 is held to 3 and reads "During Dusk"; keeping its low two bits would
        // give 1 and "During Dawn".
        std::int32_t param, min, max;
        // Row 26 forms a range when the minimum lies below the maximum: 5 and 10 share a line,
        // while 7 and 7 give two lines with the maximum first. Fire damage differs, as its equal
        // ends still share one line. Negative rolls stop at the floors noted in the table, so -10
        // shows as -7 and -30 as -19.
        const char* text;
    } rolled[] = {
        {23, "lsd", 0, 7, 7, "+7% Enhanced Damage\n"},                           // dmg% lsd
        {23, "hax", 0, 7, 7, "+1 to Maximum Damage\n"},                          // dmg% hax
        {23, "2hs", 0, 7, 7, "+7% Enhanced Damage\n"},                           // dmg% 2hs
        {23, "lax", 0, 7, 7, "+7% Enhanced Damage\n"},                           // dmg% lax
        {23, "cap", 0, 7, 7, "+7% Enhanced Damage\n"},                           // dmg% cap
        {24, "lsd", 0, 7, 7, "+7 to Minimum Damage\n"},                          // dmg-min lsd
        {25, "lsd", 0, 7, 7, "+7 to Maximum Damage\n"},                          // dmg-max lsd
        {24, "2hs", 0, 7, 7, "+7 to Minimum Damage\n"},                          // dmg-min 2hs
        {25, "2hs", 0, 7, 7, "+7 to Maximum Damage\n"},                          // dmg-max 2hs
        {24, "lax", 0, 7, 7, "+7 to Minimum Damage\n"},                          // dmg-min lax
        {25, "lax", 0, 7, 7, "+7 to Maximum Damage\n"},                          // dmg-max lax
        {24, "tkf", 0, 7, 7, "+7 to Minimum Damage\n"},                          // dmg-min tkf
        {25, "tkf", 0, 7, 7, "+7 to Maximum Damage\n"},                          // dmg-max tkf
        {24, "cap", 0, 7, 7, "+7 to Minimum Damage\n"},                          // dmg-min cap
        {25, "cap", 0, 7, 7, "+7 to Maximum Damage\n"},                          // dmg-max cap
        {24, "lsd", 0, -10, -10, "-7 to Minimum Damage\n"},                      // dmg-min lsd, floor 1
        {25, "lsd", 0, -30, -30, "-19 to Maximum Damage\n"},                     // dmg-max lsd, floor 0
        {26, "lsd", 0, 5, 10, "Adds 5-10 damage\n"},                             // dmg-norm lsd
        {26, "lsd", 0, 7, 7, "+7 to Maximum Damage\n+7 to Minimum Damage\n"},    // dmg-norm lsd
        {26, "2hs", 0, 5, 10, "Adds 5-10 damage\n"},                             // dmg-norm 2hs
        {26, "2hs", 0, 7, 7, "+7 to Maximum Damage\n+7 to Minimum Damage\n"},    // dmg-norm 2hs
        {26, "lax", 0, 5, 10, "Adds 5-10 damage\n"},                             // dmg-norm lax
        {26, "lax", 0, 7, 7, "+7 to Maximum Damage\n+7 to Minimum Damage\n"},    // dmg-norm lax
        {105, "cap", 3, 7, 7, "+15 Defense (Based on Character Level)\n"},       // ac/lvl
        {106, "cap", 3, 7, 7, "+15 Life (Based on Character Level)\n"},          // hp/lvl
        {107, "cap", 3, 7, 7, "+15 Mana (Based on Character Level)\n"},          // mana/lvl
        {108, "cap", 3, 7, 7, "+15 Strength (Based on Character Level)\n"},      // str/lvl
        {109, "cap", 3, 7, 7, "+15 Dexterity (Based on Character Level)\n"},     // dex/lvl
        {110, "cap", 3, 7, 7, "+15 Attack Rating (Based on Character Level)\n"}, // att/lvl
        {111, "cap", 3, 7, 7, "+15 Better Chance of Getting Magic Items (Based on Character Level)\n"}, // mag%/lvl
        {112, "cap", 3, 7, 7, "+15 Extra Gold from Monsters (Based on Character Level)\n"}, // gold%/lvl
        {113, "cap", 0, 5, 15, "During Nighttime\n+5 to Life\n"},                           // hp/time period 0
        {113, "cap", 1, 5, 15, "During Dawn\n+5 to Life\n"},                                // hp/time period 1
        {113, "cap", 2, 5, 15, "During Daytime\n+5 to Life\n"},                             // hp/time period 2
        {113, "cap", 3, 5, 15, "During Dusk\n+5 to Life\n"},                                // hp/time period 3
        {113, "cap", 9, 5, 15, "During Dusk\n+5 to Life\n"},                                // hp/time period 9
        {114, "cap", 0, 5, 15, "During Nighttime\n+5% Fire Resist\n"},    // res-fire/time period 0
        {114, "cap", 1, 5, 15, "During Dawn\n+5% Fire Resist\n"},         // res-fire/time period 1
        {114, "cap", 2, 5, 15, "During Daytime\n+5% Fire Resist\n"},      // res-fire/time period 2
        {114, "cap", 3, 5, 15, "During Dusk\n+5% Fire Resist\n"},         // res-fire/time period 3
        {114, "cap", 9, 5, 15, "During Dusk\n+5% Fire Resist\n"},         // res-fire/time period 9
        {114, "cap", 2, -300, 15, "During Daytime\n-256% Fire Resist\n"}, // res-fire/time first value clamped
    };
    // Without an hour, the time rows show their first value, 5 out of 5 and 15. The row that
    // starts at -300 shows -256, because the packed field stores the value plus 256 and cannot go
    // below 0.
    ItemTextSetTimeSource(NoAngle);
    // One property stands in this table several times, so the failure text also names the base,
    // the parameter and the roll; the property number alone would not tell the cases apart.
    for (const auto& c : rolled)
        EXPECT_EQ(lines(c.property, c.param, c.min, c.max, c.base), c.text)
            << "property " << c.property << " on " << c.base << " at " << c.param << ", " << c.min << "-" << c.max;
    ItemTextSetTimeSource(nullptr);

    // Charges: the maximum from the row's minimum (5 for 0, level x -min / 8 - min below 0), the
    // count held rolled from maximum / 8 + 1 up to the maximum.
    const std::string charged = "Level 7 " + ownName + " (";
    // With a minimum of 1 the maximum is 1 and the count is rolled from 1 / 8 + 1 = 1 to 1, so
    // this text can be compared whole. The 7 passed as the slot's maximum is the level of the
    // skill.
    EXPECT_EQ(lines(82, own, 1, 7), charged + "1/1 Charges)\n");
    // Each pair holds the row's minimum and the maximum expected from it. Minimum 0 gives 5, and
    // -8 at level 7 gives 7 x 8 / 8 + 8 = 15. 300 is held to 255, the most that eight bits of the
    // packed charge value can carry.
    for (const auto& [min, maximum] : {std::pair{0, 5}, std::pair{-8, 15}, std::pair{300, 255}})
    {
        const std::string t = lines(82, own, min, 7);
        // The count held is random, so the text is checked in three parts: a fixed head, this
        // fixed tail and the number between them.
        const std::string tail = "/" + std::to_string(maximum) + " Charges)\n";
        // rfind with the start at 0 can match at the front alone, which makes this a test for the
        // prefix. It is fatal because the number is read from the place right after that prefix.
        ASSERT_EQ(t.rfind(charged, 0), 0u) << t;
        // At least one character must lie between head and tail. This also keeps t.size() -
        // tail.size() from wrapping round, since sizes are unsigned.
        ASSERT_GT(t.size(), charged.size() + tail.size()) << t;
        EXPECT_EQ(t.substr(t.size() - tail.size()), tail) << t;
        // atoi stops at the slash, so it reads the count held and nothing of the maximum.
        const int held = std::atoi(t.c_str() + charged.size());
        // The lowest counts allowed are 5 / 8 + 1 = 1, 15 / 8 + 1 = 2 and 255 / 8 + 1 = 32, by
        // integer division. A range is all that can be asked of a rolled number.
        EXPECT_GE(held, maximum / 8 + 1) << t;
        EXPECT_LE(held, maximum) << t;
    }
    EXPECT_EQ(lines(82, 0, 1, 7), "") << "no skill, no line";
}
