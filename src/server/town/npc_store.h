// The store commands a player gives an NPC: buy, sell, repair and identify, and how gold is
// taken. No gold or item is ever lost or copied: a sale takes the item away before the gold
// is given, a purchase pays before the copy is placed and gives the exact gold back when it
// cannot be placed, and a payment whose result would leave the gold limits is refused.
// Every outcome reaches the client as one transaction message.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"

struct SGAMEDATA;
struct Unit;
struct GameClient;

enum NpcResult : std::uint8_t
{
    NPC_RESULT_BOUGHT = 0,
    NPC_RESULT_SOLD = 1,
    NPC_RESULT_REPAIRED = 2,
    NPC_RESULT_IDENTIFIED = 3,
    NPC_RESULT_HIRED = 5,
    NPC_RESULT_NOT_AVAILABLE = 7,
    NPC_RESULT_REFUSED = 9,
    NPC_RESULT_NO_ROOM = 10,
    NPC_RESULT_NOT_IN_INVENTORY = 11,
    NPC_RESULT_NO_GOLD = 12,
    NPC_RESULT_NO_HIRE_PLACE = 15,
};

enum NpcKind : std::uint8_t
{
    NPC_KIND_NONE = 0,
    NPC_KIND_REPAIR = 1,
    NPC_KIND_SOLD = 3,
    NPC_KIND_NEW_ITEM = 4,
    NPC_KIND_STACKED = 5,
};

inline constexpr std::uint32_t NPC_NO_UNIT = 0xFFFFFFFFu;

// Queues the transaction result to the player's client (none without a client).
void SCmdSendNpcTransaction(GameClient* client, std::uint8_t result, std::int32_t gold, std::uint32_t unitId,
                            std::uint8_t kind);
void NpcSendResult(Unit* player, std::uint8_t result, std::uint32_t unitId, std::uint8_t kind);

// 1 paid; 0 (nothing changed) when carried plus stashed gold is below the price, the price
// is negative, or the result would leave a limit.
int NpcPayGold(Unit* player, std::int32_t price);

// The NPC the player talks to, when it is the monster of that id; else null.
Unit* NpcGetTalkTarget(SGAMEDATA* game, Unit* player, std::uint32_t npcId);

int NpcBuyRequest(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint32_t itemId, std::uint32_t page,
                  std::uint32_t mode, std::uint32_t spare, int multiBuy);
int NpcSellItem(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint32_t itemId, std::uint32_t itemMode);
int NpcRepairItems(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint32_t itemId, std::uint32_t spare,
                   std::int32_t all);
// Full durability and a full stack; the client is told when a player is given.
void NpcRepairItem(SGAMEDATA* game, Unit* item, Unit* player);
void NpcIdentifyAll(SGAMEDATA* game, Unit* player, std::uint32_t npcId);
// The item the player bought last is identified free; 1 when it was.
int NpcIdentifyItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId);
// Whether the item is the cursor item or in the player's inventory.
int NpcPlayerHolds(Unit* player, Unit* item);
// The player's stack (worn ones first) that a bought automatically stacking item joins, with
// the room left in it; none: null with room the item's full stack (1 for other items).
Unit* NpcFindStackFor(Unit* player, Unit* item, std::int32_t* room);
