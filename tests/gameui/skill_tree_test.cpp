// The skill tree over a client player of the sample's elementalist: which skills may take a
// point, the commands a press and release send, the tabs, and the hover's groups.
#include "skill_desc_fixture.h"

#include <vector>

#include "base/window_message.h"
#include "client/game/game_session.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/panel_manager.h"
#include "gameui/skills/skill_desc.h"
#include "gameui/skills/skill_player.h"
#include "gameui/skills/skill_tree.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "platform/clock.h"

namespace
{

// Drives the skill tree through its public calls and checks what it sends, plays and shows. The
// fixture builds a game session with one player, and hooks the tree's two senders and the sound
// part so that commands and sound numbers land in two file-wide lists. A test then changes stats
// or skill levels, lets the tree see them through an update or a draw, feeds it mouse messages and
// compares the lists or the icon states. Both lists outlive a single test, so SetUp empties them
// once the tree is reset.
struct Sent
{
    std::uint8_t id;
    std::uint32_t a, b;
    bool operator==(const Sent&) const = default;
};
std::vector<Sent> sSent;
std::vector<int> sSounds;

class SkillTree : public SkillDescFixture
{
  protected:
    void SetUp() override
    {
        SkillDescFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        // From here time moves only by ClockAdvance.
        ClockSetManual(1000000);
        GameSessionReset();
        GameSessionInit();
        PanelResetAll();
        GameUiGetParts() = GameUiParts{};
        GameUiGetParts().playSound = [](int id) { sSounds.push_back(id); };
        UiSetScreenSize(640, 480);
        SkillTreeSetSender(
            [](std::uint8_t id, std::uint16_t a) {
            // The short command records b as 0, so one Sent type compares both forms.
            sSent.push_back({id, a, 0});
            },
            [](std::uint8_t id, std::uint32_t a, std::uint32_t b) {
            sSent.push_back({id, a, b});
        });
        SkillTreeReset();
        sSent.clear();
        sSounds.clear();
        me_ = CUnitCreateSimple(1, 1, 100, 100, "Me"); // an elementalist
        ASSERT_NE(me_, nullptr);
        SetPlayerUnit(me_);
        CStatsSetUnitStat(me_, 12, 30); // level
        // No test changes these four again; only the level, the points and the skill's own level
        // vary.
        for (std::int32_t stat : {0, 1, 2, 3})
            CStatsSetUnitStat(me_, stat, 200);
        bolt_ = SkillId("FlameBolt");
        const SkillDescRecord* d = DataTblsGetSkillDescRecord(DataTblsGetSkillsRecord(bolt_)->wSkilldesc);
        SkillTreeSetTab(d->nSkillpage);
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
    // Walks the tree's entries until the index is refused; -99 then means the skill is not among
    // them. State and colour fold into one number: state 1 with colour 3 gives 13, state 0 with
    // colour -5 gives -5.
    int StateOf(std::int32_t skill)
    {
        for (int i = 0;; ++i)
        {
            std::int32_t id = -1;
            int state = 0, colour = 0;
            if (!SkillTreeSkillState(i, &id, &state, &colour))
                return -99;
            if (id == skill)
                return state * 10 + colour; // -5 locked, 0 normal, 13 pressed
        }
    }
    // Packs the point as mouse messages do, y in the high word and x in the low: 400, 100 becomes
    // 0x00640190. The masks keep a negative x from spilling into y.
    static ZMsgParams Msg(UINT message, int x, int y)
    {
        ZMsgParams p{};
        p.message = message;
        p.lParam = static_cast<LPARAM>((y & 0xFFFF) << 16 | (x & 0xFFFF));
        return p;
    }
    // Needs an earlier SkillTreeDraw, since clicks before the first draw are swallowed. The point
    // lies 20 right of and 20 above the icon's place.
    void PressAndRelease(std::int32_t skill)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(SkillTreeIconPlace(skill, &x, &y));
        ZMsgParams down = Msg(WM_LBUTTONDOWN, x + 20, y - 20), up = Msg(WM_LBUTTONUP, x + 20, y - 20);
        SkillTreeOnMouseDown(&down);
        SkillTreeOnMouseUp(&up);
    }
    void Update() { SkillTreeUpdate(SkillFigPlayerUnit()); }

    CUnit* me_ = nullptr;
    std::int32_t bolt_ = -1;
};

TEST_F(SkillTree, PointsLevelAndOwnershipDecideWhatMayTakeAPoint)
{
    Update();
    EXPECT_EQ(StateOf(bolt_), -5) << "no point, not held";
    // Two levels held makes the next point the third, which the level check below relies on.
    CSkillsSetBaseLevel(me_, bolt_, 2, 0);
    Update();
    EXPECT_EQ(StateOf(bolt_), 0) << "no point, held";
    CStatsSetUnitStat(me_, 5, 1);
    Update();
    EXPECT_EQ(StateOf(bolt_), 0) << "a point";
    CStatsSetUnitStat(me_, 12, 1);
    Update();
    EXPECT_EQ(StateOf(bolt_), -5) << "a character of level 1 is below the third level's requirement";
    // Back to level 30, so that the maximum alone can lock the skill. A table maximum of 0 or less
    // counts as 20.
    CStatsSetUnitStat(me_, 12, 30);
    CSkillsSetBaseLevel(
        me_, bolt_, DataTblsGetSkillsRecord(bolt_)->nMaxlvl <= 0 ? 20 : DataTblsGetSkillsRecord(bolt_)->nMaxlvl,
        0);
    Update();
    EXPECT_EQ(StateOf(bolt_), -5) << "at its maximum";
}

TEST_F(SkillTree, APressAndReleaseSpendsAPointAndBlockedSpendingSendsNothing)
{
    ZMsgParams early = Msg(WM_LBUTTONDOWN, 400, 100);
    SkillTreeOnMouseDown(&early);
    EXPECT_EQ(early.handled, 1u) << "a click before the first draw is swallowed";
    CStatsSetUnitStat(me_, 5, 1);
    SkillTreeDraw();
    PressAndRelease(bolt_);
    EXPECT_EQ(sSent, (std::vector<Sent>{{59, static_cast<std::uint32_t>(bolt_), 0}}));
    EXPECT_EQ(sSounds, (std::vector<int>{5}));
    EXPECT_EQ(StateOf(bolt_), 0);

    sSent.clear();
    // The point from above is still set, so only this state differs from the press that sent.
    CUnitSetStateBit(me_, 54, true);
    SkillTreeDraw();
    PressAndRelease(bolt_);
    EXPECT_TRUE(sSent.empty()) << "state 54 blocks spending";
}

TEST_F(SkillTree, WithoutPointsAClickChoosesAHeldSkillForTheRightHand)
{
    CSkillsSetBaseLevel(me_, bolt_, 1, 0);
    ClockAdvance(1000);
    // The panel opens while no player is set; the unit returns before the draw and the click.
    SetPlayerUnit(nullptr);
    SetPanelState(PANEL_SKILL_TREE, PANEL_OPEN, 0);
    SetPlayerUnit(me_);
    SkillTreeDraw();
    int x = 0, y = 0;
    ASSERT_TRUE(SkillTreeIconPlace(bolt_, &x, &y));
    ZMsgParams down = Msg(WM_LBUTTONDOWN, x + 20, y - 20);
    SkillTreeOnMouseDown(&down);
    // The press alone sends this, and the nonzero b shows it came through the three-argument
    // sender.
    EXPECT_EQ(sSent, (std::vector<Sent>{{60, static_cast<std::uint32_t>(bolt_), 0xFFFFFFFFu}}));
}

TEST_F(SkillTree, TabsSwitchWithASoundOnlyWhenTheyChange)
{
    SkillTreeDraw();
    const int W = UiGetScreenWidth(), H = UiGetScreenHeight();
    struct Case
    {
        int y, tab;
        std::vector<int> sounds;
    };
    // Each row starts from the tab the row before left, so their order matters: the second row
    // repeats the first's click and must be silent.
    SkillTreeSetTab(1);
    for (const Case& c : std::vector<Case>{{H - 300, 3, {6}},
                                           {H - 300, 3, {}},
                                           {H - 200, 2, {6}},
                                           {H - 100, 1, {6}},
                                           {H - 40, 1, {}}}) // below bottom 49: no tab
    {
        sSounds.clear();
        ZMsgParams p = Msg(WM_LBUTTONDOWN, W - 40, c.y);
        SkillTreeOnMouseDown(&p);
        EXPECT_EQ(SkillTreeTab(), c.tab) << c.y;
        EXPECT_EQ(sSounds, c.sounds) << c.y;
    }
}

TEST_F(SkillTree, TheHoverGroupsTheNextAndCurrentLevels)
{
    Unit* u = SkillFigPlayerUnit();
    UChar text[SKILLDESC_TEXT_SIZE];
    SkillTreeBuildHover(u, bolt_, 0, false, text);
    const std::string hover = Utf8(text);
    EXPECT_EQ(hover.rfind(S(4252), 0), 0u) << "starts with its heading";
    EXPECT_NE(hover.find(S(4372)), std::string::npos) << "nothing learned yet";
    SkillTreeBuildHover(u, -1, 0, false, text);
    EXPECT_EQ(text[0], 0);
    // A length below the buffer's size means the terminator also fitted.
    SkillTreeBuildHover(u, bolt_, 255, true, text); // a host's level: bounded
    EXPECT_LT(UnicodeLength(text), SKILLDESC_TEXT_SIZE);
}

} // namespace
