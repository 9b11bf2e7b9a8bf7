// The skill choice pop-up over a client player of the sample's skills: which icons it lays out
// where, the commands a click and the hotkeys send, and a host's lists of any size.
#include "skill_desc_fixture.h"

#include <vector>

#include "base/window_message.h"
#include "client/game/game_session.h"
#include "client/handlers/player_handlers.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/panel_manager.h"
#include "gameui/skills/skill_popup.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "platform/clock.h"

namespace
{

// One recorded command: its id and two 32-bit arguments. The defaulted equality lets a test
// compare whole lists, so a missing, extra or reordered command fails it too.
struct Sent
{
    std::uint8_t id;
    std::uint32_t a, b;
    bool operator==(const Sent&) const = default;
};
// At file scope because the lambdas SetUp installs capture nothing; they write commands here and
// read the cursor from sCx and sCy.
std::vector<Sent> sSent;
int sCx = 0, sCy = 0;

class SkillPopup : public SkillDescFixture
{
  protected:
    void SetUp() override
    {
        SkillDescFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the set-up would run on over a broken fixture.
        if (HasFatalFailure())
            return;
        // Time stands still until a test calls ClockAdvance, so a test that clicks and then opens
        // the pop-up again has to step past the click delay itself.
        ClockSetManual(1000000);
        GameSessionReset();
        GameSessionInit();
        PanelResetAll();
        // Replaces the whole set of parts, so it must come before cursorGet is assigned below.
        GameUiGetParts() = GameUiParts{};
        UiSetScreenSize(800, 600);
        GameUiGetParts().cursorGet = [](int* x, int* y) { *x = sCx, *y = sCy; };
        SpellSelInstall();
        SpellSelSetSender([](std::uint8_t id, std::uint32_t a, std::uint32_t b) { sSent.push_back({id, a, b}); });
        SpellSelReset();
        // Cleared last, so nothing sent while installing or resetting counts in a test.
        sSent.clear();
        me_ = CUnitCreateSimple(1, 1, 100, 100, "Me");
        ASSERT_NE(me_, nullptr);
        SetPlayerUnit(me_);
    }
    void TearDown() override
    {
        SetPlayerUnit(nullptr);
        PanelResetAll();
        GameUiGetParts() = GameUiParts{};
        GameSessionShutdown();
        ClockSetReal();
        SkillDescFixture::TearDown();
    }
    std::int32_t Own(const char* name, std::int32_t level = 1)
    {
        const std::int32_t id = SkillId(name);
        CSkillsSetBaseLevel(me_, id, level, 0);
        return id;
    }
    // Goes from the skill's row to its description row. The cast edits the loaded table itself, so
    // the change shows in the next layout.
    static SkillDescRecord* Desc(std::int32_t id)
    {
        return const_cast<SkillDescRecord*>(DataTblsGetSkillDescRecord(DataTblsGetSkillsRecord(id)->wSkilldesc));
    }
    static void Flag(std::int32_t id, int bit)
    {
        auto* row = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(id));
        // Bit 10, for example, is mask 4 in byte 1; the OR keeps the row's other flags.
        row->flags[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    }
    std::vector<std::int32_t> Skills() const
    {
        std::vector<std::int32_t> out;
        for (int i = 0; i < SpellSelIconCount(); ++i)
            out.push_back(SpellSelIcon(i).skill);
        return out;
    }
    static void Click(int x, int y)
    {
        ZMsgParams p{};
        p.message = WM_LBUTTONDOWN;
        // x goes in the low 16 bits and y in the high 16; the masks keep a negative x from
        // spilling into y.
        p.lParam = static_cast<LPARAM>((y & 0xFFFF) << 16 | (x & 0xFFFF));
        SpellSelOnMouseDown(&p);
        // Holds for clicks that merely close the pop-up as well: while it is open, a click is
        // consumed.
        EXPECT_EQ(p.handled, 1u);
    }
    // An icon's x is its left edge and its y the bottom one, so a point inside lies to the right
    // and above.
    static void Point(const SkillPopupIcon& i) { sCx = i.x + 10, sCy = i.y - 10; }

    CUnit* me_ = nullptr;
};

TEST_F(SkillPopup, EligibilityRowsPoolsAndTheTopRow)
{
    const std::int32_t attack = Own("Attack"), bolt = Own("FlameBolt"), spear = Own("FrostSpear");
    const std::int32_t focus = Own("ElementalFocus"), spirit = Own("FlameSpirit");
    Desc(attack)->nListRow = 0;
    Desc(bolt)->nListRow = 2;
    Desc(spear)->nListRow = 0;
    Desc(spirit)->nListRow = 2;
    // Pool 0 groups nothing: attack and spear both have it and both keep their icons, unlike the
    // two skills of pool 7.
    Desc(attack)->nListPool = 0;
    Desc(spear)->nListPool = 0;
    Desc(bolt)->nListPool = 7;
    Desc(spirit)->nListPool = 7; // the same pool: only the first of the chain
    CSkillsAddOwnedSkill(me_, 500, SkillId("Teleport"), 3, 5, false);

    EXPECT_EQ(SpellSelLayout(0), 4);
    EXPECT_EQ(Skills(), (std::vector<std::int32_t>{attack, spear, bolt, SkillId("Teleport")}))
        << "row 0, row 2 (one of pool 7), then the item's skill on top; no passive";
    const int H = UiGetScreenHeight(), W = UiGetScreenWidth();
    // Icons step by 48 pixels: on the 800 x 600 screen the rows lie at 514, 466 and 418, and the
    // right hand's columns run leftwards from 672 to 624.
    EXPECT_EQ(SpellSelIcon(0).y, H - 86);
    EXPECT_EQ(SpellSelIcon(0).x, W - 128);
    EXPECT_EQ(SpellSelIcon(1).x, W - 176);
    EXPECT_EQ(SpellSelIcon(2).y, H - 134) << "the empty row 1 takes no room";
    EXPECT_EQ(SpellSelIcon(3).y, H - 182);
    EXPECT_EQ(SpellSelIcon(3).owner, 500);
    (void)focus;

    EXPECT_EQ(SpellSelLayout(1), 1) << "the left hand: leftskill skills only, the item's too";
    Flag(SkillId("Teleport"), SKILLS_FLAG_LEFT_SKILL);
    EXPECT_EQ(SpellSelLayout(1), 2);
    EXPECT_EQ(SpellSelIcon(0).skill, attack);
    EXPECT_EQ(SpellSelIcon(0).x, 80);

    // This flag is on the player's own skill record, not the table row. Skills() reads the last
    // layout, so the change shows only after another SpellSelLayout.
    CSkillsGetSkill(me_, spear)->flags |= 0x8;
    SpellSelLayout(0);
    EXPECT_EQ(Skills(), (std::vector<std::int32_t>{attack, bolt, SkillId("Teleport")})) << "flag 8 hides";
}

TEST_F(SkillPopup, AClickChoosesTheSkillAndItsBytesMarkTheLeftHand)
{
    const std::int32_t attack = Own("Attack");
    Desc(attack)->nListRow = 0;
    SetPanelState(PANEL_SKILL_CHOICE, PANEL_OPEN, 0);
    SpellSelSetSide(1);
    ASSERT_EQ(SpellSelLayout(1), 1);
    Click(SpellSelIcon(0).x + 5, SpellSelIcon(0).y - 5);
    // The first argument is the skill with bit 31 set for the left hand, so skill 5 would give
    // 0x80000005; the second is all ones when no item owns the skill.
    EXPECT_EQ(sSent, (std::vector<Sent>{{60, static_cast<std::uint32_t>(attack) | 0x80000000u, 0xFFFFFFFFu}}));
    EXPECT_EQ(GetPanelStateFast(PANEL_SKILL_CHOICE), 0u);
    EXPECT_EQ(SpellSelGetSide(), 0);

    // The bottom strip is consumed and leaves it open; a click elsewhere closes it.
    sSent.clear();
    ClockAdvance(1000); // past the click delay
    ASSERT_EQ(SetPanelState(PANEL_SKILL_CHOICE, PANEL_OPEN, 0), 1u);
    ASSERT_EQ(GetPanelStateFast(PANEL_SKILL_CHOICE), 1u);
    Click(400, UiGetScreenHeight() - 20);
    EXPECT_EQ(GetPanelStateFast(PANEL_SKILL_CHOICE), 1u);
    Click(400, 100);
    EXPECT_EQ(GetPanelStateFast(PANEL_SKILL_CHOICE), 0u);
    EXPECT_TRUE(sSent.empty());

    // An item's skill without charges closes the pop-up and sends nothing.
    CSkillsAddOwnedSkill(me_, 77, SkillId("ArcTouch"), 1, 0, false);
    ClockAdvance(1000);
    ASSERT_EQ(SetPanelState(PANEL_SKILL_CHOICE, PANEL_OPEN, 0), 1u);
    // The item's skill is listed even with no charges left, after the rows, which makes it icon 1.
    ASSERT_EQ(SpellSelLayout(0), 2);
    Click(SpellSelIcon(1).x + 5, SpellSelIcon(1).y - 5);
    EXPECT_TRUE(sSent.empty());
    EXPECT_EQ(GetPanelStateFast(PANEL_SKILL_CHOICE), 0u);
}

TEST_F(SkillPopup, AssigningAHotkeyEmptiesTheOtherSlotOfTheSameSkill)
{
    const std::int32_t attack = Own("Attack"), bolt = Own("FlameBolt");
    Desc(attack)->nListRow = 0;
    Desc(bolt)->nListRow = 0;
    Desc(bolt)->nListPool = 0;
    ASSERT_EQ(SpellSelLayout(0), 2);
    // Setting a slot directly sends nothing, which is why the list below holds just the two
    // commands of the assignment.
    SpellSelSetHotkey(7, bolt, 0, -1);
    Point(SpellSelIcon(1));
    SpellSelAssignHotkey(3);
    // The slot is in the high half, the skill in the low half and bit 15 marks the left hand: slot
    // 3 with skill 5 is 0x00030005, or 0x00038005 for the left. A low half of 0xFFFF empties the
    // slot.
    const std::uint32_t set3 = 3u << 16 | static_cast<std::uint32_t>(bolt);
    EXPECT_EQ(sSent, (std::vector<Sent>{{81, set3, 0xFFFFFFFFu}, {81, 7u << 16 | 0xFFFF, 0xFFFFFFFFu}}));
    EXPECT_EQ(SpellSelGetHotkey(7).skill, -1);

    sSent.clear();
    SpellSelSetHotkey(7, bolt, 0, -1);
    SpellSelSetSide(1);
    Point(SpellSelIcon(1));
    // Slot 7 holds the skill for the right hand and is still emptied, so the match ignores the
    // side.
    SpellSelAssignHotkey(3); // slot 3 held: emptied first, three commands in all
    EXPECT_EQ(sSent, (std::vector<Sent>{{81, 3u << 16 | 0xFFFF, 0xFFFFFFFFu},
                                        {81, 3u << 16 | 1u << 15 | static_cast<std::uint32_t>(bolt), 0xFFFFFFFFu},
                                        {81, 7u << 16 | 0xFFFF, 0xFFFFFFFFu}}));

    // Using it sends the choice and changes the hand at once.
    sSent.clear();
    SpellSelUseHotkey(3);
    EXPECT_EQ(sSent, (std::vector<Sent>{{60, static_cast<std::uint32_t>(bolt) | 0x80000000u, 0xFFFFFFFFu}}));
    // The local list changes without any reply from the server.
    EXPECT_EQ(CSkillsGetList(me_)->left, bolt);
    EXPECT_EQ(SpellSelCurrentSlot(), 3);
}

TEST_F(SkillPopup, TheWheelStepsThroughRightSlotsOnly)
{
    const std::int32_t attack = Own("Attack"), bolt = Own("FlameBolt");
    SpellSelSetHotkey(2, attack, 1, -1); // left: never chosen by the wheel
    SpellSelSetHotkey(5, bolt, 0, -1);
    // Slot 5 is the sole right-hand slot in use, so a step of any size or sign must wrap round to
    // it.
    for (int step : {1, -1, 3, -7})
    {
        sSent.clear();
        SpellSelCycleSkill(step);
        EXPECT_EQ(sSent, (std::vector<Sent>{{60, static_cast<std::uint32_t>(bolt), 0xFFFFFFFFu}})) << step;
    }
    SpellSelSetHotkey(9, SkillId("FrostSpear"), 0, -1); // held by no skill record: skipped
    sSent.clear();
    SpellSelCycleSkill(1);
    EXPECT_EQ(sSent.size(), 1u);
    EXPECT_EQ(sSent[0].a, static_cast<std::uint32_t>(bolt));
}

TEST_F(SkillPopup, HostileListsSlotsAndAMissingPlayerStayInBounds)
{
    const std::int32_t arc = SkillId("ArcTouch");
    // Each owner gives the same skill an icon of its own, so 90 owners overrun the list.
    for (int owner = 1; owner <= 90; ++owner)
        CSkillsAddOwnedSkill(me_, owner, arc, 1, 1, false);
    EXPECT_EQ(SpellSelLayout(0), SKILLPOPUP_ICONS) << "at most 60 icons";
    SpellSelDraw();
    EXPECT_EQ(SpellSelIconCount(), SKILLPOPUP_ICONS);

    // None of these may wrap into a real slot: cut to four bits, 16 would become 0 and 200 would
    // become 8.
    for (int slot : {16, 200, 255, -1})
        SpellSelSetHotkey(slot, arc, 0, -1);
    for (int i = 0; i < SKILLPOPUP_HOTKEYS; ++i)
        EXPECT_EQ(SpellSelGetHotkey(i).skill, -1);

    SetPlayerUnit(nullptr);
    ZMsgParams p{};
    // The handled field starts at 0 and must stay so, leaving the click to others.
    p.lParam = 100 << 16 | 100;
    SpellSelOnMouseDown(&p); // no player: nothing
    EXPECT_EQ(p.handled, 0u);
    SpellSelClearSpentScrollHotkeys();
    SpellSelUseHotkey(0);
    SpellSelCycleSkill(1);
    EXPECT_TRUE(sSent.empty());
}

// The server's hotkey message reaches the slots; a host's slot byte past 15 or a skill beyond the
// table leaves every slot as it was or empty.
TEST_F(SkillPopup, TheHostsHotkeyMessagesFillOnlyTheSixteenSlots)
{
    // The test never learns this skill; a slot stores it all the same.
    const std::int32_t bolt = SkillId("FlameBolt");
    for (int slot = 0; slot < 256; ++slot)
    {
        // Slots from 16 up carry skill 4095, which has no row, so a slot byte that wrapped would
        // empty a real slot and fail the check below. The word travels low byte first.
        const std::uint16_t word = static_cast<std::uint16_t>((slot & 1) << 15 | (slot < 16 ? bolt : 0xFFF));
        const std::uint8_t m[8] = {0x7B,
                                   static_cast<std::uint8_t>(slot),
                                   static_cast<std::uint8_t>(word & 0xFF),
                                   static_cast<std::uint8_t>(word >> 8),
                                   0xFF,
                                   0xFF,
                                   0xFF,
                                   0xFF};
        SCmdSkillHotkey(m, sizeof m);
    }
    for (int slot = 0; slot < SKILLPOPUP_HOTKEYS; ++slot)
    {
        EXPECT_EQ(SpellSelGetHotkey(slot).skill, bolt) << slot;
        EXPECT_EQ(SpellSelGetHotkey(slot).side, slot & 1) << slot;
    }
    // Slot 3 held a skill until now, so this shows that an unknown skill empties the slot rather
    // than leaving the old one.
    const std::uint8_t beyond[8] = {0x7B, 3, 0xFF, 0x0F, 0, 0, 0, 0}; // skill 4095: no such row
    SCmdSkillHotkey(beyond, sizeof beyond);
    EXPECT_EQ(SpellSelGetHotkey(3).skill, -1);
    EXPECT_FALSE(SpellSelIsHotkeyUsable(3));
}

TEST_F(SkillPopup, SpentScrollsLeaveTheirHotkeys)
{
    const std::int32_t bolt = Own("FlameBolt");
    Flag(bolt, SKILLS_FLAG_SCROLL);
    CSkillsGetSkill(me_, bolt)->quantity = 2;
    ASSERT_EQ(SpellSelLayout(0), 2);
    EXPECT_EQ(Skills(), (std::vector<std::int32_t>{0, bolt})) << "a counted scroll sits in the top row";
    EXPECT_EQ(SpellSelIcon(1).y, UiGetScreenHeight() - 86 - 48);
    SpellSelSetHotkey(4, bolt, 0, -1);
    SpellSelClearSpentScrollHotkeys();
    EXPECT_EQ(SpellSelGetHotkey(4).skill, bolt) << "two left";
    // The skill record stays and only its count drops to 0, so the count decides. The single
    // command expected below also shows that the earlier call, with two left, sent nothing.
    CSkillsGetSkill(me_, bolt)->quantity = 0;
    SpellSelClearSpentScrollHotkeys();
    EXPECT_EQ(SpellSelGetHotkey(4).skill, -1);
    EXPECT_EQ(sSent, (std::vector<Sent>{{81, 4u << 16 | 0xFFFF, 0xFFFFFFFFu}}));
}

} // namespace
