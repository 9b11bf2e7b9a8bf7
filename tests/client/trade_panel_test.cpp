// The trade screen's clicks: the accept button, its withdrawal by a click elsewhere, the cancel
// key, and an item put into the own offer through the inventory's placement, each checked byte
// for byte as the client sends it; and the two offers of gold it draws.
#include "item_panels_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gameui/inventory/trade_panel.h"
#include "gameui/panel_manager.h"
#include "gameui/panels/trade_prompts.h"
#include "gameui/ui_parts.h"
#include "gfx/gfx_front_state.h"
#include "gfx/null_renderer.h"
#include "platform/byte_order.h"
#include "ui/ui_font.h"

namespace
{
class InvInput : public ItemPanels
{
  protected:
    void SetUp() override
    {
        ItemPanels::SetUp();
        if (HasFatalFailure())
            return;
        PanelResetAll();
        TradePromptsReset();
        TradeResetState();
        GameUiGetParts().onOpen[PANEL_TRADE] = TradeOnPanelOpen;
        TradePanelInstall();
    }
    void TearDown() override
    {
        PanelResetAll();
        TradeResetState();
        TradePanelSync();
        GameUiGetParts() = GameUiParts{};
        ItemPanels::TearDown();
    }
    static void Subtype(int subtype)
    {
        const std::uint8_t m[2] = {0x77, static_cast<std::uint8_t>(subtype)};
        TradeOnActionMessage(m, 2);
    }
    static Bytes Trade(std::uint16_t action, std::uint32_t value = 0)
    {
        Bytes m(7, 0);
        m[0] = CCMD_TRADE_ACTION;
        WriteLe16(&m[1], action);
        WriteLe16(&m[3], static_cast<std::uint16_t>(value >> 16));
        WriteLe16(&m[5], static_cast<std::uint16_t>(value & 0xFFFF));
        return m;
    }
    static void TradeClick(std::int32_t x, std::int32_t y)
    {
        ZMsgParams move = Params(WM_MOUSEMOVE, x, y);
        TradeOnMouseMove(&move);
        ZMsgParams down = Params(WM_LBUTTONDOWN, x, y);
        TradeOnLButtonDown(&down);
        ZMsgParams up = Params(WM_LBUTTONUP, x, y);
        TradeOnLButtonUp(&up);
    }
};
} // namespace

TEST_F(InvInput, TheTradeButtonsAcceptWithdrawAndCancelAndTheOwnOfferTakesAnItem)
{
    Unit* sword = OnCursor("lsd");
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(PlaceInGrid(sword, 2, 0), 1);
    Deliver();

    // Another player's request accepted, and the server starts the trade.
    Subtype(1);
    ASSERT_EQ(TradeGetState(), TRADE_THEIR_REQUEST);
    TradePanelSync();
    EXPECT_EQ(InvGetPanelMode(), static_cast<std::uint32_t>(INV_MODE_TRADE_ASKED)) << "a request draws nothing";
    TradeAcceptRequest();
    Subtype(6);
    TradePanelSync();
    EXPECT_EQ(InvGetPanelMode(), static_cast<std::uint32_t>(INV_MODE_TRADE));
    EXPECT_EQ(PanelGetViewSplit(), 3u) << "both halves covered";
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Trade(3), Trade(8)}));

    const std::int32_t ox = UiGetOffsetX(), b = UiGetScreenHeight() + UiGetOffsetY();
    const std::int32_t acceptX = ox + 239, cancelX = ox + 291, buttonY = b - 80;
    ASSERT_TRUE(TradeIsOverAccept(acceptX, buttonY));
    ASSERT_TRUE(TradeIsOverCancel(cancelX, buttonY));
    ASSERT_FALSE(TradeIsOverAccept(ox + 223, buttonY)) << "the button's edges are outside it";

    // Accepted; a click anywhere else withdraws it; accepted again, and the button pressed once
    // more withdraws it as well.
    TradeClick(acceptX, buttonY);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Trade(4)}));
    EXPECT_TRUE(TradeGetButtons().acceptPressed) << "the press shows the acceptance";
    TradeClick(ox + 150, b - 250);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Trade(7)}));
    EXPECT_FALSE(TradeGetButtons().acceptPressed);
    TradeClick(acceptX, buttonY);
    TradeClick(acceptX, buttonY);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Trade(4), Trade(7)}));
    Subtype(6); // the server restarts the trade on the withdrawal
    Sent();

    // The sword from the inventory into the own offer's cell (2, 1).
    auto [sx, sy] = Cell(2, 1);
    TradeClick(sx, sy);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], CCMD_PICK_FROM_GRID);
    Serve(sent);
    ASSERT_EQ(InventoryGetCursorItem(owner_->inventory), sword);
    Later();
    const InvGridLayout& offer = InvGetGrid(INV_PAGE_OWN_OFFER);
    ASSERT_EQ(offer.columns, 10) << "the sample's trade page";
    // Held by its centre, the 1 x 3 sword over row 2 has its top at row 1.
    const std::int32_t ox2 = offer.left + 2 * offer.cellWidth + offer.cellWidth / 2;
    const std::int32_t oy2 = offer.top + 2 * offer.cellHeight + offer.cellHeight / 2;
    TradeClick(ox2, oy2);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    Bytes put{CCMD_PUT_IN_GRID};
    for (std::uint32_t d : {sword->unitId, 2u, 1u, 2u})
        for (int i = 0; i < 4; ++i)
            put.push_back(static_cast<std::uint8_t>(d >> (8 * i)));
    EXPECT_EQ(sent[0], put);

    // The cancel key ends the trade.
    ZMsgParams key = Params(WM_KEYDOWN, 0, 0);
    TradeOnCancelKey(&key);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Trade(2)}));
}

TEST_F(InvInput, TheCancelButtonAndACloseFromTheServerEndTheTradeScreen)
{
    Subtype(1);
    TradeAcceptRequest();
    Subtype(6);
    TradePanelSync();
    Sent();
    const std::int32_t ox = UiGetOffsetX(), b = UiGetScreenHeight() + UiGetOffsetY();
    TradeClick(ox + 291, b - 80);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Trade(2)}));
    EXPECT_TRUE(TradeIsWaiting()) << "the screen stays until the server answers";
    Subtype(12);
    TradePanelSync();
    EXPECT_EQ(InvGetPanelMode(), static_cast<std::uint32_t>(INV_MODE_PLAIN));
    EXPECT_FALSE(GetPanelState(PANEL_TRADE));
}

// The partner's offer of gold is drawn on the partner's half (the upper, drawn first) and the
// player's own below it, each from its own message.
TEST_F(InvInput, TheTradeScreenShowsThePartnersGoldAboveTheOwn)
{
    Subtype(1);
    TradeAcceptRequest();
    Subtype(6);
    TradePanelSync();
    Sent();
    TradeOnGoldMessage(4321, 0);
    TradeOnGoldMessage(1234, 1);
    ASSERT_EQ(VrWinFontInit(), 1);
    static std::vector<std::string> texts;
    texts.clear();
    const RendererFunctionTable* saved = gGfxFront.renderer;
    gGfxFront.renderer = NullRendererGetFunctionTable();
    VrWinFontSetTextSink([](const char* utf8) { texts.emplace_back(utf8); });
    TradePanelDraw();
    VrWinFontSetTextSink(nullptr);
    gGfxFront.renderer = saved;
    VrWinFontUnloadAll();
    const auto partner = std::find(texts.begin(), texts.end(), "4321");
    const auto own = std::find(texts.begin(), texts.end(), "1234");
    ASSERT_TRUE(partner != texts.end()) << "the partner's offer is shown";
    ASSERT_TRUE(own != texts.end()) << "the own offer is shown";
    EXPECT_TRUE(partner < own) << "the partner's half first";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "1234"), 1);
}

// The partner's name is cut from its end until it fits 112 pixels.
TEST(TradeName, ALongNameIsCutCharacterByCharacterToFit)
{
    const auto width = [](const UChar* t)
    {
        int n = 0;
        while (t[n])
            ++n;
        return n * 10;
    };
    const struct
    {
        const char* name;
        const char* shown;
    } cases[] = {
        {"Bartholomew-The-Wide", "Bartholomew"}, {"Ann", "Ann"}, {"", ""}, {"Exactly-11!", "Exactly-11!"}};
    for (const auto& c : cases)
    {
        UChar text[24];
        UnicodeFromAscii(text, c.name, 24);
        TradeFitName(text, TRADE_NAME_WIDTH, width);
        char back[24] = {};
        for (int i = 0; i < 23 && text[i]; ++i)
            back[i] = static_cast<char>(text[i]);
        EXPECT_STREQ(back, c.shown);
    }
}
