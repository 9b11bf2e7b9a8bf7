// The text scroll: a server text of kind 7 opens it with its colour, a longer text than it
// holds is cut and terminated, and only a click on the left half closes it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/game/game_act.h"
#include "gameui/chat_messages.h"
#include "gameui/gameui_fixture.h"
#include "gameui/inventory/text_scroll.h"

namespace
{
class HirelingItems : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        SetExpansion(true); // an expansion panel
        TextScrollInstall();
    }
    void TearDown() override
    {
        TextSetTextScrollSink(nullptr);
        ClientResetGameFlags();
        GameUiTest::TearDown();
    }
    static ZMsgParams Down(std::int32_t x, std::int32_t y)
    {
        ZMsgParams p{};
        p.message = WM_LBUTTONDOWN;
        p.lParam =
            static_cast<LPARAM>((static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFF));
        return p;
    }
};
} // namespace

TEST_F(HirelingItems, TheTextScrollTakesKindSevenAndClosesOnTheLeftHalf)
{
    ServerChatRecord r;
    r.kind = CHAT_KIND_TEXT_PANEL;
    r.senderType = 2;
    r.colour = 4;
    std::strcpy(r.text, "Seek the stones");
    ChatShowServerMessage(r);
    EXPECT_NE(GetPanelStateFast(PANEL_TEXT_SCROLL), 0u);
    EXPECT_EQ(TextScrollColour(), 4);
    EXPECT_EQ(UnicodeLength(TextScrollText()), std::strlen("Seek the stones"));
    EXPECT_EQ(TextScrollText()[0], 'S');

    ZMsgParams right = Down(400, 200);
    TextScrollOnLButtonDown(&right);
    EXPECT_FALSE(right.handled);
    EXPECT_NE(GetPanelStateFast(PANEL_TEXT_SCROLL), 0u);
    ZMsgParams left = Down(100, 200);
    TextScrollOnLButtonDown(&left);
    EXPECT_TRUE(left.handled);
    EXPECT_EQ(GetPanelStateFast(PANEL_TEXT_SCROLL), 0u);

    // A text past the scroll's room is cut at 4,095 characters.
    std::vector<UChar> longText(5000, 'x');
    longText.push_back(0);
    TextScrollOpen(longText.data(), 0, 1);
    EXPECT_EQ(UnicodeLength(TextScrollText()), TEXT_SCROLL_CHARS - 1);
}
