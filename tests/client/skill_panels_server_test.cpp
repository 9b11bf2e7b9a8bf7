// The skill panels beside the project's own server in process: the commands the tree and the
// pop-up send travel over a real loopback socket, the server runs them with its command table,
// and its answers come back through the client's dispatch.
#include "item_panels_fixture.h"

#include "gameui/skills/skill_player.h"
#include "gameui/ui_parts.h"
#include "gameui/skills/skill_popup.h"
#include "gameui/skills/skill_tree.h"
#include "model/skills/skill_list.h"
#include "model/players/player_data.h"
#include "model/units/unit.h"
#include "skills/skills_install.h"
#include "tables/skills.h"

namespace
{
int sCx = 0, sCy = 0;
void sCursorAt(int x, int y)
{
    sCx = x, sCy = y;
    GameUiGetParts().cursorGet = [](int* cx, int* cy) { *cx = sCx, *cy = sCy; };
}

class SkillPanelsServer : public ItemPanels
{
  protected:
    void SetUp() override
    {
        ItemPanels::SetUp();
        if (HasFatalFailure())
            return;
        SkillsInstall(); // the server's own learning and selecting
        SkillTreeReset();
        SpellSelReset();
        SkillTreeSetSender(MsgSendIdWord, MsgSendIdTwoDwords);
        SpellSelSetSender(MsgSendIdTwoDwords);
        for (auto [stat, value] : {std::pair{12, 30}, std::pair{5, 1}})
        {
            StatsSetUnitStat(owner_, stat, value, 0);
            CStatsSetUnitStat(player_, stat, value);
        }
    }
    void TearDown() override
    {
        SkillsUninstall();
        ItemPanels::TearDown();
    }
    static void Click(UINT message, int x, int y, void (*handler)(ZMsgParams*))
    {
        ZMsgParams p{};
        p.message = message;
        p.lParam = static_cast<LPARAM>((y & 0xFFFF) << 16 | (x & 0xFFFF));
        handler(&p);
    }
};

TEST_F(SkillPanelsServer, APointSpentInTheTreeRaisesTheSkillOnTheServerAndComesBack)
{
    // The first skill of some tab that may take a point.
    std::int32_t skill = -1;
    for (int tab = 1; tab <= 3 && skill < 0; ++tab)
    {
        SkillTreeSetTab(tab);
        SkillTreeUpdate(SkillFigPlayerUnit());
        std::int32_t id = -1;
        int state = 0, colour = 0, x = 0, y = 0;
        for (int i = 0; SkillTreeSkillState(i, &id, &state, &colour) && skill < 0; ++i)
            if (state == 0 && SkillTreeIconPlace(id, &x, &y) &&
                !DataTblsSkillHasFlag(DataTblsGetSkillsRecord(id), SKILLS_FLAG_PASSIVE))
                skill = id;
    }
    ASSERT_GE(skill, 0) << "a level-30 character of the class with a point has a skill to raise";
    SkillTreeSetDrawn();
    int x = 0, y = 0;
    ASSERT_TRUE(SkillTreeIconPlace(skill, &x, &y));
    Click(WM_LBUTTONDOWN, x + 20, y - 20, SkillTreeOnMouseDown);
    Click(WM_LBUTTONUP, x + 20, y - 20, SkillTreeOnMouseUp);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << "one point spent";
    EXPECT_EQ(sent[0], (Bytes{SKILLTREE_ADD_POINT, static_cast<std::uint8_t>(skill & 0xFF),
                              static_cast<std::uint8_t>(skill >> 8)}));
    Serve(sent);
    const Skill* raised = SkillsGetSkillByIdAndOwner(owner_, skill, 0xFFFFFFFFu);
    ASSERT_NE(raised, nullptr) << "the server learned skill " << skill;
    EXPECT_EQ(raised->baseLevel, 1);
    EXPECT_EQ(StatsGetUnitBaseStat(owner_, 5, 0), 0) << "the point is spent";
    const CSkill* told = CSkillsGetSkillByIdAndOwner(player_, skill, -1);
    ASSERT_NE(told, nullptr) << "the server's answer reached the client";
    EXPECT_EQ(told->baseLevel, 1);

    // Picked in the pop-up, the skill becomes the right hand the server sends back.
    SpellSelSetSide(0);
    ASSERT_GT(SpellSelLayout(0), 0);
    int clicked = 0;
    for (int i = 0; i < SpellSelIconCount() && !clicked; ++i)
        if (SpellSelIcon(i).skill == skill)
        {
            Click(WM_LBUTTONDOWN, SpellSelIcon(i).x + 10, SpellSelIcon(i).y - 10, SpellSelOnMouseDown);
            ++clicked;
        }
    ASSERT_EQ(clicked, 1) << "the learned skill has its icon";
    Serve(Sent());
    ASSERT_NE(UnitsGetRightSkill(owner_), nullptr);
    EXPECT_EQ(CSkillsGetList(player_)->right, skill) << "the client's copy from the server's answer";

    // F1 over its icon assigns it; the server keeps the slot for the character.
    ASSERT_EQ(SpellSelLayout(0), SpellSelIconCount());
    for (int i = 0; i < SpellSelIconCount(); ++i)
        if (SpellSelIcon(i).skill == skill)
            GameUiGetParts().cursorGet = nullptr, sCursorAt(SpellSelIcon(i).x + 10, SpellSelIcon(i).y - 10);
    SpellSelAssignHotkey(0);
    UnitsGetTypeData(owner_)->client = client_; // the record the server keeps the slots in
    Serve(Sent());
    EXPECT_EQ(client_->hotkeys[0].skill, skill);
    EXPECT_EQ(client_->hotkeys[0].side, 0);
    EXPECT_EQ(SkillsGetSkillId(UnitsGetRightSkill(owner_)), skill) << "the server's right hand";
    EXPECT_EQ(CSkillsGetList(player_)->right, skill);
}

} // namespace
