// Trade between two players in town, the stash and closing the cube, all through the one
// trade command (an action code and a value). Each player puts items into its own offer
// page (2); a copy of each is shown in the partner's view page (1). An exchange either
// completes for both players or changes nothing for either: every check runs and every
// item's new place is found before anything is final, and a failed step puts every item
// back. The offered items themselves change hands (their ids stay), never copies.
#pragma once

#include <cstdint>
#include <vector>
#include "proto/server_messages.h"
#include "proto/client_commands.h"
#include "model/items/inventory.h"
#include "proto/message_fields.h"

struct SGAMEDATA;
struct Unit;
struct CharItem;
struct ObjectOperateParams;
struct Inventory;

// Second flag word of a trading player: it moved an item, or the trade is being settled.
// Either makes the player's items count as still moving.
inline constexpr std::uint32_t TRADE_FLAG_MOVED = 0x00400000;
inline constexpr std::uint32_t TRADE_FLAG_SETTLING = 0x00800000;

// The player's trade event, run by the frame's event table.
inline constexpr std::uint32_t PLREVENT_TRADE = 13;
inline constexpr std::uint32_t TRADE_LOCK_MS = 10000;

enum TradeState : std::uint32_t
{
    TRADE_NONE = 0,
    TRADE_ASKING = 1,
    TRADE_ASKED = 2,
    TRADE_OPEN = 3,
    TRADE_ACCEPTED = 4,
    TRADE_FAILED = 5,
    TRADE_FAILED2 = 6,
    TRADE_MOVED = 7,
    TRADE_MOVED2 = 8,
    TRADE_ENDED = 9,
    TRADE_ENDED2 = 10,
    TRADE_LOCKED = 11,
    TRADE_REFUSED = 12,
    TRADE_REFUSED2 = 13,
    TRADE_LATE = 14,
    TRADE_LATE2 = 15,
    TRADE_LATE3 = 16,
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
// The exchanges whose two character files were sent, and the time from the first save to
// the last byte of the second file handed to the transport: the window in which a host that
// stops has saved one side of a trade and not the other.
struct TradeSaveWindows
{
    std::uint32_t exchanges;
    std::uint64_t longestMicros;
    std::uint64_t totalMicros;
};
TradeSaveWindows PlrTradeGetSaveWindows();
// The trade command handler of the client command table.
int PlrMsgTradeAction(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
// Frees the trade records of a closing game.
void PlrTradeFreeGame(SGAMEDATA* game);

// The item code tells the trade of an item put into or taken out of the offer page.
void PlrTradeOnItemPlaced(SGAMEDATA* game, Unit* player, Unit* item);
// ItemModePlaceInInventory and ItemModeTakeToCursor with the trade's part: an item that lands
// on or leaves a player's own offer shows in or leaves the partner's view.
int PlrTradePlaceInInventory(const char* sourceName, int line, SGAMEDATA* game, Unit* unit, std::uint32_t itemId,
                             std::int32_t x, std::int32_t y, int findFreeSpot, int mark, Inventory* inventory);
int PlrTradeTakeToCursor(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, int* outReason, int mark, int leaving,
                         Inventory* inventory, int evenWithCursorItem);
void PlrTradeOnItemRemoved(SGAMEDATA* game, Unit* player, Unit* item);
// 0 or 1: whether a trading player may move the item (null for any move) now.
int PlrTradeItemMoveAllowed(SGAMEDATA* game, Unit* player, Unit* item);
// 0 while a trade is open and the belt holds anything: the belt may not come off then.
int PlrTradeMayChangeEquipment(SGAMEDATA* game, Unit* player);
// The player's items as they were when its trade opened, as the save writes them; false
// outside a trade. A save during a trade keeps these, not the offers' current places.
bool PlrTradeGetRollbackItems(Unit* player, std::vector<CharItem>* out);
// Milliseconds of the accept lock left; 0 when not locked or not trading.
std::uint32_t PlrTradeGetLockLeft(SGAMEDATA* game, Unit* player);
// The stash object's operate function: always 0.
std::uint32_t PlrTradeOperateStash(const ObjectOperateParams& params);
// Puts the stash's operate function into the objects' table (at the server's start).
void PlrTradeInstallStash();
void PlrTradeSendEvent(SGAMEDATA* game, Unit* player, std::uint8_t event, const char* name);
// The millisecond clock of the trade's pauses and locks; null for the system's.
void PlrTradeSetTickSource(std::uint32_t (*ticks)());
