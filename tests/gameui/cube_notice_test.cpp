// The cube's notice: once per quest for its two quest pieces, at once for anything else; the
// cube's items come back at the animation's frame 14 and it ends after frame 29.
#include "gameui_fixture.h"

#include "gameui/inventory/cube_notice.h"
#include "gameui/npc/npc_interaction.h"
#include "util/excel_index.h"

namespace
{
class InvPanel : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        NpcMenuInit(); // the client's quest marks
    }
    void TearDown() override
    {
        InvFreeMysticNotice();
        NpcMenuFree();
        GameUiTest::TearDown();
    }
    static bool Shows(const char* code)
    {
        InvFreeMysticNotice();
        InvShowMysticNotice(ExcelMakeCode(code));
        return CubeNoticeShowing();
    }
};
} // namespace

TEST_F(InvPanel, TheCubeNoticeShowsOncePerQuestPieceAndEveryTimeForOtherItems)
{
    const struct
    {
        const char* code;
        bool shows;
    } steps[] = {
        {"qf2 ", true}, {"qf2 ", false}, {"hst ", true}, {"hst ", false}, {"box ", true}, {"box ", true},
    };
    for (const auto& s : steps)
        EXPECT_EQ(Shows(s.code), s.shows) << s.code;
}

TEST_F(InvPanel, TheCubesItemsReturnAtNoticeFrame14AndTheNoticeEndsAfterFrame29)
{
    ASSERT_TRUE(Shows("box "));
    EXPECT_TRUE(CubeNoticeHidesItems());
    // A frame only after more than 70 ms.
    ClockAdvance(CUBE_NOTICE_STEP_MS);
    CubeNoticeDraw();
    EXPECT_EQ(CubeNoticeFrame(), 0u);
    std::uint32_t revealedAt = 0, lastFrame = 0;
    for (int step = 0; step < 40 && CubeNoticeShowing(); ++step)
    {
        ClockAdvance(CUBE_NOTICE_STEP_MS + 1);
        CubeNoticeDraw();
        if (!CubeNoticeShowing())
            break;
        lastFrame = CubeNoticeFrame();
        if (!revealedAt && !CubeNoticeHidesItems())
            revealedAt = lastFrame;
    }
    EXPECT_EQ(revealedAt, 14u);
    EXPECT_EQ(lastFrame, 29u);
    EXPECT_FALSE(CubeNoticeShowing());
    EXPECT_FALSE(CubeNoticeHidesItems());
}
