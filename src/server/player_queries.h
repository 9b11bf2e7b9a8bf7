// What the rest of the server asks of a player: its attack weapon, whether it is busy, the
// portal it opened, the game's player count. They read the player's record and stats only,
// so they sit below every library that asks, not with the players' own code.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// The weapon an attack strikes with: the hand weapon, or for a class that fights with two
// weapons the one its skill in use selects (the hands alternate frame by frame for some).
// Null for a skill that uses no weapon.
Unit* PlayerGetAttackWeapon(Unit* unit);

int PlayerIsBusy(Unit* unit);
void PlayerClearBusy(Unit* unit);
void PlayerSetPortalObjectId(Unit* unit, std::uint32_t id);
std::uint32_t PlayerGetPortalObjectId(Unit* unit);
// 0 to 8; larger values are ignored.
void PlayerSetMinPlayerCount(std::uint32_t count);
std::uint32_t PlayerGetPlayerCount(SGAMEDATA* game);

// Closes the portal pair the player opened: the stored object, when it still is a portal,
// and its partner.
void PlayerRemovePortal(SGAMEDATA* game, Unit* unit);
// The player's life as a share of its maximum in 128ths (128 when full or unknown).
std::uint8_t PlrModesGetLifeIn128ths(Unit* unit);
