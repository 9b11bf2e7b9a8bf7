// Unit labels over the sample string tables: dead monsters, special monsters' top and special
// lines, the immunity line, portals with owners, players, exits, the life bar and the search
// that finds the hovered unit.
#include <gtest/gtest.h>

#include <string>

#include "client/game/select.h"
#include "gameui/text/color_codes.h"
#include "gameui/gameui_fixture.h"
#include "gameui/hover_label.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "lang/string_table.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
// Null gives an empty string, so a label or line that was never set can be compared with "". The
// buffer starts zeroed and its size goes to the conversion, which bounds what is written.
std::string sUtf8(const UChar* text)
{
    char out[1200] = {};
    if (text)
        UnicodeToUtf8(out, text, sizeof out);
    return out;
}
std::string sString(std::uint16_t id) { return sUtf8(UiString(id)); }
// The escape and colour as "<n>".
std::string sShown(const UChar* text)
{
    std::string out;
    const UChar e = ColorEscape();
    for (const UChar* c = text; c && *c; ++c)
    {
        // A code counts only with its third character present. An unfinished one at the end is
        // copied as plain text, so the skip below can't step over the terminator.
        if (c[0] == e && c[1] == 'c' && c[2])
        {
            // The colour is the character's distance from '0' (48): '3' gives <3>, and ':' would
            // give <10>.
            out += "<" + std::to_string(c[2] - 48) + ">";
            // Two here and one from the loop pass the code's three characters.
            c += 2;
            continue;
        }
        UChar one[2] = {*c, 0};
        out += sUtf8(one);
    }
    return out;
}

const UChar kZombie[] = {'Z', 'o', 'm', 'b', 'i', 'e', 0};
const UChar kAlia[] = {'A', 'l', 'i', 'a', 0};

// A living monster at half life that can be killed, the base the tests alter one field at a time.
// Its name pointers refer to the static array above, so copies of the subject stay valid.
HoverSubject sMonster()
{
    HoverSubject s;
    s.type = 1;
    s.classId = 10;
    s.mode = 1;
    s.x = 300, s.y = 200;
    s.name = s.nameStr = kZombie;
    s.hasNameStr = s.killable = true;
    // Life is held in 256ths here, but the bar depends only on the ratio: 50 of 100 gives 64 of
    // 128.
    s.life = 50 << 8, s.maxLife = 100 << 8;
    s.pixHeight = 40;
    return s;
}
} // namespace

// Adds the sample archives and their string table to the UI fixture. A fatal failure in SetUp
// skips the test's body, but TearDown still runs, so it has to cope with a half-finished start.
class HoverLabelTest : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        ASSERT_TRUE(VrWinArchiveOpenGameData()) << "the sample archives beside the test program";
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, strings before archives. The hover is cleared before the units
        // are freed, so it never refers to a unit that is gone.
        StringTableUnload();
        VrWinArchiveCloseGameData();
        HoverSetDescribe(nullptr);
        SelectClearHoverUnit();
        CUnitFreeAllUnits();
        GameUiTest::TearDown();
    }
};

TEST_F(HoverLabelTest, TheSampleHasTheLabelsStrings)
{
    // The other tests build their expected texts from these strings. An empty one would let a
    // comparison pass without the label holding that part.
    for (std::uint16_t id : {2315, 3852, 3995, 3998, 5047, 5048, 5085, 5086, 5389, 10077, 10078, 10081, 10082,
                             10083, 10084, 10085, 10086})
        EXPECT_FALSE(sString(id).empty()) << id;
    // A level number outside the table falls back to string 5389.
    EXPECT_EQ(sUtf8(UiGetLevelName(-5)), sString(5389));
}

TEST_F(HoverLabelTest, ADeadMonsterHasNoLabelInTownAndIsRedElsewhere)
{
    const std::string blank = sString(3995);
    HoverSubject s = sMonster();
    HoverLabel l;
    HoverLabelBuild(s, 0, true, &l);
    EXPECT_TRUE(l.shown && l.inBand);
    EXPECT_EQ(sUtf8(l.text), blank + blank + "Zombie" + blank + blank);
    EXPECT_EQ(l.colour, 0);
    EXPECT_EQ(l.life, 64);

    // Mode 12 makes the monster a corpse. The same label object is built into again, so each build
    // must also reset what the last one left, such as shown from the living monster.
    s.mode = 12;
    s.inTown = true;
    HoverLabelBuild(s, 0, true, &l);
    EXPECT_FALSE(l.shown);
    EXPECT_FALSE(l.setLines);

    s.inTown = false;
    HoverLabelBuild(s, 0, true, &l);
    EXPECT_TRUE(l.shown);
    EXPECT_EQ(sUtf8(l.text), blank + blank + "Zombie" + blank + sString(2315) + blank + blank);
    EXPECT_EQ(l.colour, 1);
    EXPECT_EQ(sUtf8(l.line[0]), ""); // a corpse has no kind or immunity lines
    // Language 3 puts the word for dead in brackets after the name.
    s.language = 3;
    HoverLabelBuild(s, 0, true, &l);
    EXPECT_NE(sUtf8(l.text).find("(" + sString(2315) + ")"), std::string::npos);
}

TEST_F(HoverLabelTest, TheColourAndLinesFollowTheMonstersFlagsAndClass)
{
    const UChar desc[] = {'R', 'o', 't', 0};
    const UChar special[] = {'B', 'i', 's', 'h', 'o', 'p', 0};
    HoverSubject s = sMonster();
    s.undead = true;
    s.desc = desc;
    HoverLabel l;
    HoverLabelBuild(s, 0, true, &l);
    EXPECT_EQ(sUtf8(l.line[0]), sString(10077) + sString(3995) + "Rot");
    EXPECT_EQ(sUtf8(l.line[2]), "");

    // Flag 8: the special line built by the monster's code takes the place of line 1.
    s.monsterFlags = 8;
    s.specialLine = special;
    HoverLabelBuild(s, 0, true, &l);
    EXPECT_EQ(l.colour, 4);
    EXPECT_TRUE(l.inBand);
    EXPECT_EQ(sUtf8(l.line[0]), "");
    EXPECT_EQ(sUtf8(l.line[2]), "Bishop");
    EXPECT_EQ(l.lineColour[2], 4);
    // With both halves covered nothing shows.
    HoverLabelBuild(s, 3, true, &l);
    EXPECT_FALSE(l.shown);
    EXPECT_EQ(sUtf8(l.line[2]), "");

    struct Case
    {
        std::uint32_t flags, classId;
        int colour;
    };
    // Flag 4 alone gives colour 3, and class 211 gives 4 without a flag. Class 706 with flag 4
    // still gets 4, so the class wins over the flag, while 703 lies outside the coloured classes
    // and stays 0.
    for (const Case& c : {Case{4, 10, 3}, Case{0, 211, 4}, Case{4, 706, 4}, Case{0, 703, 0}})
    {
        s.monsterFlags = c.flags;
        s.classId = c.classId;
        HoverLabelBuild(s, 0, true, &l);
        EXPECT_EQ(l.colour, c.colour) << c.flags << " " << c.classId;
    }
}

TEST_F(HoverLabelTest, TheImmunityLineListsEachImmunityInItsColour)
{
    HoverSubject s = sMonster();
    s.immunity[2] = 100; // stat 39
    s.immunity[4] = 120; // stat 43
    s.immunity[0] = 99;  // stat 36, short of immune
    HoverLabel l;
    HoverLabelBuild(s, 0, true, &l);
    // Immunity starts at 100, so 99 adds nothing while 100 and 120 are listed. Strings 3852 and
    // 3995 stand only between two entries, and each entry's colour code overrides the line's own
    // colour 4.
    EXPECT_EQ(sShown(l.line[1]), "<1>" + sString(10081) + sString(3852) + sString(3995) + "<3>" + sString(10082));
    EXPECT_EQ(l.lineColour[1], 4);
    // Classes 704 to 709 list none.
    s.classId = 705;
    HoverLabelBuild(s, 0, true, &l);
    EXPECT_EQ(sUtf8(l.line[1]), "");
}

// The bar is life * 128 / maxLife, rounded down and held between 2 and 128: 10 of 100 gives 12, no
// life still shows 2, and a maximum of 0 counts as full. A roster percentage replaces it unless
// the monster is both attackable and open to attack, so 50 gives 64. An inactive monster has no
// bar, nor does a player passed to this function.
TEST_F(HoverLabelTest, TheLifeBarIsOnAScaleOf128)
{
    struct Case
    {
        std::int32_t life, maxLife, roster;
        bool attackable, canAttack, inactive;
        int bar;
    };
    const Case cases[] = {
        {50, 100, -1, true, true, false, 64},        {0, 100, -1, true, true, false, 2},
        {500, 100, -1, true, true, false, 128},      {10, 0, -1, true, true, false, 128},
        {10, 100, 50, false, false, false, 64},      {10, 100, 50, true, true, false, 12},
        {10, 100, 50, true, false, false, 64},       {10, 100, -1, true, true, true, 0},
        {0x7FFFFFFF, 1, -1, true, true, false, 128},
    };
    for (const Case& c : cases)
    {
        HoverSubject s = sMonster();
        s.life = c.life, s.maxLife = c.maxLife, s.rosterLife = c.roster;
        s.attackable = c.attackable, s.canAttack = c.canAttack, s.inactive = c.inactive;
        EXPECT_EQ(HoverMonsterLife(s), c.bar) << c.life << "/" << c.maxLife << " " << c.roster;
    }
    HoverSubject player = sMonster();
    player.type = 0;
    EXPECT_EQ(HoverMonsterLife(player), 0);
}

TEST_F(HoverLabelTest, PlayersPortalsAndExitsAreNamed)
{
    HoverSubject p;
    p.type = 0;
    p.name = kAlia;
    p.x = 100, p.y = 300;
    p.rosterLife = 50;
    p.hostile = true;
    HoverLabel l;
    HoverLabelBuild(p, 0, true, &l);
    EXPECT_EQ(sUtf8(l.text), "Alia");
    EXPECT_EQ(l.colour, 1);
    EXPECT_EQ(l.life, 64);
    // A player's label sits 72 pixels above the unit: 300 - 72.
    EXPECT_EQ(l.y, 228);
    // Mode 17 is the player's corpse. It stays in colour 1 though no longer hostile, and the
    // roster's 50 no longer gives it a bar.
    p.mode = 17;
    p.hostile = false;
    HoverLabelBuild(p, 0, true, &l);
    EXPECT_EQ(sUtf8(l.text), "Alia's " + sString(2315));
    EXPECT_EQ(l.colour, 1);
    EXPECT_EQ(l.life, 0);

    const UChar town[] = {'T', 'o', 'w', 'n', 0};
    HoverSubject portal;
    portal.type = 2;
    portal.subClass = 4;
    portal.destination = town;
    portal.owner = kAlia;
    portal.nameOffset = -20;
    portal.y = 100;
    portal.gameType = 1;
    HoverLabelBuild(portal, 0, true, &l);
    EXPECT_EQ(sUtf8(l.text), "Town");
    // Only game type 2 adds the owner, with a trailing space. The height is y plus the name
    // offset: 100 - 20 = 80.
    portal.gameType = 2;
    HoverLabelBuild(portal, 0, true, &l);
    EXPECT_EQ(sUtf8(l.text), "Town (Alia) ");
    EXPECT_EQ(l.y, 80);
    portal.subClass = 128;
    HoverLabelBuild(portal, 0, true, &l);
    EXPECT_FALSE(l.shown);

    // An exit's label is centred on its box, taken from the unit's position: 10 + 4 + 40 / 2 = 34
    // across and 20 + 6 + 10 / 2 = 31 down. It shows up to an edge distance of 100 inclusive.
    HoverSubject exit;
    exit.type = 5;
    exit.warpText = town;
    exit.x = 10, exit.y = 20;
    exit.exitLeft = 4, exit.exitTop = 6, exit.exitWidth = 40, exit.exitHeight = 10;
    exit.edgeDistance = 100;
    HoverLabelBuild(exit, 0, true, &l);
    EXPECT_TRUE(l.shown);
    EXPECT_EQ(l.x, 34);
    EXPECT_EQ(l.y, 31);
    exit.edgeDistance = 101;
    HoverLabelBuild(exit, 0, true, &l);
    EXPECT_FALSE(l.shown);
}

TEST_F(HoverLabelTest, NamesFromAHostAreCutAtTheLabelsRoom)
{
    std::u16string longName(3000, u'x');
    HoverSubject s = sMonster();
    // The cast needs UChar to be as wide as char16_t. The subject only points into the string,
    // which must outlive the builds.
    s.name = reinterpret_cast<const UChar*>(longName.c_str());
    HoverLabel l;
    HoverLabelBuild(s, 0, true, &l);
    EXPECT_EQ(UnicodeLength(l.text), HOVER_TEXT_MAX - 1);
    s.type = 0;
    HoverLabelBuild(s, 0, true, &l);
    EXPECT_EQ(UnicodeLength(l.text), HOVER_TEXT_MAX - 1);
    // The queued label has a smaller room of its own, 79 characters and the terminator.
    UiQueueLabel(s.name, 0, 0, 500);
    EXPECT_EQ(UnicodeLength(UiGetQueuedLabel()), 79u);
}

// The draw pass's step: the hovered unit's label becomes the hover text, its lines the top
// lines, and the next frame's clearing empties them.
TEST_F(HoverLabelTest, TheHoveredMonsterSetsTheHoverTextAndTopLines)
{
    CUnit* unit = CUnitCreateMonsterUnit(50, 10, 100, 100, 1, false);
    ASSERT_NE(unit, nullptr);
    // Only a player points at units.
    SetPlayerUnit(CUnitCreateSimple(1, 0, 104, 100, "Me"));
    HoverSetDescribe(
        [](CUnit*, HoverSubject* s)
        {
        *s = sMonster();
        s->undead = true;
        s->immunity[3] = 100;
        return true;
    });
    UiDrawHoverLabel(); // nothing hovered
    EXPECT_EQ(sUtf8(VrWinFontGetHoverText()), "");
    SelectSetHoverUnit(unit);
    UiDrawHoverLabel();
    EXPECT_NE(sUtf8(VrWinFontGetHoverText()).find("Zombie"), std::string::npos);
    EXPECT_EQ(sUtf8(UiGetTopLine(0)), sString(10077) + sString(3995));
    EXPECT_EQ(sShown(UiGetTopLine(1)), "<9>" + sString(10083));
    UiClearTopLabels();
    EXPECT_EQ(sUtf8(UiGetTopLine(0)), "");
    // Both halves covered: no label.
    VrWinFontSetHoverText(nullptr, 0, 0, 0, 0);
    PanelSetViewSplit(3);
    UiDrawHoverLabel();
    EXPECT_EQ(sUtf8(VrWinFontGetHoverText()), "");
    // The split goes back to 0 so that only the menus can hold the label back in the loop.
    PanelSetViewSplit(0);
    // Nor over the game menu or its key page: the label would follow the mouse over them.
    for (std::uint32_t menu : {PANEL_GAME_MENU, PANEL_KEY_CONFIG})
    {
        SetPanelState(menu, PANEL_OPEN, 0);
        ASSERT_NE(GetPanelStateFast(menu), 0u) << menu;
        SelectSetHoverUnit(unit); // the mouse moved over a unit behind the menu
        UiDrawHoverLabel();
        EXPECT_EQ(sUtf8(VrWinFontGetHoverText()), "") << menu;
        SetPanelState(menu, PANEL_CLOSE, 0);
    }
    // With both menus closed the same unit gets its label again, which shows that the menus caused
    // the empty texts and not a lost unit or callback.
    SelectSetHoverUnit(unit);
    UiDrawHoverLabel();
    EXPECT_NE(sUtf8(VrWinFontGetHoverText()).find("Zombie"), std::string::npos);
}
