// The client's item commands: each checks that the ids name items the player holds (or,
// for the floor, items in reach) before it hands over to the item operations. A refusal
// changes nothing.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

int CCmdDropCursorItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdPutItemInGrid(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdPickItemFromGrid(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdEquipItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdEquipItemB(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdUnequipItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdSwapEquippedItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdSwapEquippedItemB(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdSwapGridItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdStackItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdItemCmd22(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdPutItemInBelt(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdTakeItemFromBelt(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdSwapBeltItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdMoveItemToBelt(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdSwitchWeapons(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
// The pick-up of an interaction with a floor item in reach.
int ItemCmdPickupFloorItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId);
