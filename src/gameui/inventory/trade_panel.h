// The trade screen (panel 23) beside the inventory: the partner's offer above, the player's own
// below, both names and gold offers, the accept button and the cancel button. It follows the
// trade prompts' screen mode and accept marks; items go into and out of the own offer through
// the inventory's placement code, and any click after an acceptance withdraws it, so the
// partner never accepts an offer that changed under the mark.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "lang/unicode_text.h"

// The prompts' mode: false while a request waits (nothing drawn), true once both trade.
void InvStartTrade(bool trading);
void InvSetTradeAccepted(bool mine, bool other);
// Takes up what the prompts changed since the last call (their mode, marks and wait).
void TradePanelSync();

struct TradeButtons
{
    bool acceptArmed, acceptPressed, cancelArmed, cancelPressed, buttonPressed;
    bool mineAccepted, otherAccepted;
};
TradeButtons TradeGetButtons();

bool TradeIsOverAccept(std::int32_t x, std::int32_t y);
bool TradeIsOverCancel(std::int32_t x, std::int32_t y);

void TradeOnLButtonDown(ZMsgParams* params);
void TradeOnLButtonUp(ZMsgParams* params);
void TradeOnMouseMove(ZMsgParams* params);
void TradeOnCancelKey(ZMsgParams* params);

// Cuts a name character by character from its end until it is at most max pixels wide.
void TradeFitName(UChar* text, int maxWidth, int (*width)(const UChar* text));
inline constexpr int TRADE_NAME_WIDTH = 112;

void TradePanelDraw(); // the left panel in trade mode, beside the inventory's drawing
void TradePanelFreeArt();
void TradePanelInstall();
