// The text scroll: a server text of kind 7 opens it with its colour, a longer text than it
// holds is cut and terminated, and only a click on the left half closes it. The socket
// positions by count and size, and none outside the table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/act/game_act.h"
#include "gameui/text/chat_messages.h"
#include "gameui/gameui_fixture.h"
#include "gameui/inventory/socket_draw.h"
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

// The socket positions by count and size, in half cells; nothing outside the table.
TEST(HirelingItemsSockets, SocketPositionsTable)
{
    struct Case
    {
        std::int32_t sockets, w, h;
        std::vector<std::pair<std::int32_t, std::int32_t>> at; // empty: no positions
    } cases[] = {
        {1, 1, 3, {{1, 3}}},
        {1, 2, 4, {{2, 4}}},
        {2, 1, 4, {{1, 3}, {1, 5}}},
        {3, 2, 2, {{1, 1}, {3, 1}, {2, 3}}},
        {4, 2, 3, {{1, 2}, {3, 4}, {1, 4}, {3, 2}}},
        {5, 2, 4, {{2, 4}, {1, 2}, {3, 6}, {1, 6}, {3, 2}}},
        {6, 2, 3, {{1, 1}, {1, 3}, {1, 5}, {3, 1}, {3, 3}, {3, 5}}},
        {2, 1, 1, {}}, // two sockets do not fit one cell
        {4, 1, 3, {}},
        {7, 2, 4, {}}, // a count a host sends past the table
        {2, 3, 2, {}},
        {2, 2, 5, {}},
        {0, 2, 3, {}},
        {-1, 2, 3, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> got;
        for (std::int32_t i = 0; i < 8; ++i)
        {
            std::int32_t x = 0, y = 0;
            if (InvSocketPosition(c.sockets, c.w, c.h, i, &x, &y))
                got.emplace_back(x, y);
        }
        EXPECT_EQ(got, c.at) << c.sockets << " sockets, " << c.w << " x " << c.h;
    }
}
