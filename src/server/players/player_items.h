// A player's own items: the starting kit of a new character, what a client is told of a
// player's items, and the weapon lists an attack strikes with.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct GameClient;
struct Unit;

// A new character's kit from its class row: equipped, belted or stored. An entry whose
// code has no item row or whose count is 0 is skipped; an item that fits nowhere is let go
// (logged). The number of items placed.
int PlayerGiveStartItems(Unit* unit, SGAMEDATA* game);


// Around an attack: with both hands set, both weapons' lists are withheld; a class that
// fights with two weapons then strikes with the one its skill selects. Restore undoes it.
void PlayerSelectAttackWeaponStats(Unit* unit, std::int32_t bothHands);
void PlayerRestoreWeaponStats(Unit* unit, std::int32_t bothHands);

// Installs the weapon-list hooks of the damage code.
void PlayerInstallCombatHooks();
