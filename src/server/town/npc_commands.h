// The client's store and hireling commands: each checks its exact length, then hands the
// fields to the store and hiring code, which checks the NPC and everything named.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

int CCmdNpcBuy(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
int CCmdNpcSell(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
int CCmdNpcIdentifyAll(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
int CCmdNpcRepair(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
// 0x62 {u32 NPC id}: revives the player's dead hireling.
int CCmdNpcReviveHireling(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
int CCmdNpcHire(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
int CCmdIdentifyItem(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
// Fills the rows of the town's commands (store, hiring, services and the menu) in the
// players' command table; the server's start calls it.
void NpcInstallCommands();
