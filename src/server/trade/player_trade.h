// Trade between two players in town, the stash's gold and closing the cube, all through the
// one trade command (an action code and a value). An exchange either completes for both
// players or changes nothing for either: every check runs before anything moves.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint8_t CCMD_TRADE_ACTION = 0x4F;
inline constexpr std::uint8_t SCMD_TRADE_ACTION = 0x77;
inline constexpr std::uint8_t SCMD_TRADE_GOLD = 0x79;

enum TradeState : std::uint32_t
{
    TRADE_NONE = 0,
    TRADE_ASKING = 1,
    TRADE_ASKED = 2,
    TRADE_OPEN = 3,
    TRADE_ACCEPTED = 4,
    TRADE_ENDED = 9,
    TRADE_ENDED2 = 10,
    TRADE_REFUSED = 12,
    TRADE_REFUSED2 = 13,
};

enum TradeAction : std::uint32_t
{
    TRADEACT_LEAVE = 2,
    TRADEACT_OPEN = 3,
    TRADEACT_ACCEPT = 4,
    TRADEACT_UNACCEPT = 7,
    TRADEACT_GOLD = 8,
    TRADEACT_STASH_CLOSE = 18,
    TRADEACT_STASH_TAKE = 19,
    TRADEACT_STASH_PUT = 20,
    TRADEACT_CUBE_CLOSE = 23,
    TRADEACT_CUBE_TRANSMUTE = 24,
};

inline constexpr std::uint32_t TRADE_PAUSE_MS = 5000;
inline constexpr std::int32_t STASH_OBJECT_CLASS = 267;

std::uint32_t PlrTradeGetState(Unit* player);
std::uint32_t PlrTradeGetGoldOffer(SGAMEDATA* game, Unit* player);
void PlrTradeRequest(SGAMEDATA* game, Unit* player, Unit* target);
// 1 for a null player or a stash action without a stash, 3 for a trade action without a
// player partner or a cube action without the cube, 0 otherwise.
std::uint32_t PlrTradeAction(SGAMEDATA* game, Unit* player, std::uint32_t action, std::uint32_t value);
void PlrTradeStep(SGAMEDATA* game, Unit* player);
int PlrTradeIsEngagedWithPlayer(SGAMEDATA* game, Unit* player);
void PlrTradeCancel(SGAMEDATA* game, Unit* player);
void PlrTradeCloseCube(SGAMEDATA* game, Unit* player);
// The trade command handler of the client command table.
int PlrMsgTradeAction(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
// Frees the trade records of a closing game.
void PlrTradeFreeGame(SGAMEDATA* game);
