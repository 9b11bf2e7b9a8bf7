// The client's side of a trade between two players: the trade state, the two yes/no prompts
// (the player's own request, and another player's), the partner's name and id, both gold
// offers and the wait for the server after an acceptance or a decline. The server drives it
// with its trade messages; the trade screen on panel 23 reads the marks and mode kept here.
#pragma once

#include <cstdint>

#include "lang/unicode_text.h"

struct Dialog;

enum TradeState : std::uint32_t
{
    TRADE_NONE = 0,
    TRADE_OWN_REQUEST = 1,
    TRADE_THEIR_REQUEST = 2,
    TRADE_TRADING = 3,
    TRADE_PARTNER_ACCEPTED = 5,
    TRADE_WAITING = 7,
};

// What the trade screen shows.
enum class TradeScreenMode : std::uint8_t
{
    None,
    Waiting,
    Trading,
};

void TradeResetState();
void TradePromptsReset();
void TradeClose(bool reopenInventory);
void DrawTradePrompts();
void TradeOnPanelOpen();
bool TradeIsPromptShown();
void TradeDeclineBusy();
void TradeAccept();
void TradeWithdraw();
void TradeOfferGold(std::uint32_t amount);
// In the wait for the server: the trade screen's item actions and its close are held; past
// 30 seconds the client leaves the game.
bool TradeIsWaiting();

// SCmdTradeAction (0x77), SCmdTradeRequest (0x78), SCmdTradeGold (0x79).
void TradeOnActionMessage(const std::uint8_t* m, int length);
void TradeOnRequestMessage(const std::uint8_t* m, int length);
void TradeOnGoldMessage(std::uint32_t amount, std::uint8_t flag);

TradeState TradeGetState();
const UChar* TradeGetPartnerName();
std::uint32_t TradeGetPartnerId();
std::uint32_t TradeGetPartnerGold();
std::uint32_t TradeGetOwnGold();
TradeScreenMode TradeGetScreenMode();
// The accept marks: the player's and the partner's; the lock mark.
void TradeGetMarks(bool* own, bool* partner, bool* locked);
Dialog* TradePromptA();
Dialog* TradePromptB();
// The prompts' choices, as a click on their entries runs them.
void TradeCancelRequest();
void TradeAcceptRequest();
void TradeDeclineRequest();

void TradeSetSender(void (*send)(const std::uint8_t* m, int length));
void TradeSetLeaveGame(void (*leave)());
