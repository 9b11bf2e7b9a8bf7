// A player's pets: the monsters that belong to it (summoned creatures and the hired companion),
// one list per row of the pet type table with a limit each. The hireling (pet type 7) is never
// trimmed and stays listed when it dies, marked dead, so that its owner can pay to get it back.
// Every client of the game hears which monsters are whose pets.
#pragma once

#include <cstdint>

#include "server/pet_trade_messages.h"

struct DungeonRoom;
struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t PET_TYPE_HIRELING = 7;
inline constexpr std::uint32_t PETNODE_DEAD = 0x1;
inline constexpr int PET_DATA_VALUES = 3;
// A summoned monster while it is a pet, and one that was dismissed.
inline constexpr std::uint32_t UNITFLAG_PET_DISMISSED = 0x04000000;
// Monsters the pet code must not dismiss (second flag word).
inline constexpr std::uint32_t UNITFLAGEX_NO_DISMISS = 0x00000100;
// A range pet dies at this squared distance from its owner after the owner moved.
inline constexpr std::int64_t PET_RANGE_LIMIT_SQUARED = 1601;


// Node data of a hireling: the offer's seed, its name id and the hireling row id.
enum PetData : int
{
    PETDATA_SEED = 0,
    PETDATA_NAME = 1,
    PETDATA_HIRELING_ID = 2,
};

struct PetNode
{
    std::uint32_t flags;
    std::uint32_t monsterId;
    std::uint32_t data[PET_DATA_VALUES];
    PetNode* next;
};

struct PetListEntry
{
    PetNode* first;
    std::int32_t count;
    std::int32_t limit;
};

// PlayerData::pets points at this holder.
struct PlayerPets
{
    PetListEntry* lists;
    std::int32_t typeCount;
};

// ---- lists ----

void PlayerPetsAllocLists(SGAMEDATA* game, Unit* player);
void PlayerPetsFreeLists(SGAMEDATA* game, Unit* player);
void PlayerPetsSetLimit(SGAMEDATA* game, Unit* player, std::int32_t petType, std::int32_t limit);
void PlayerPetsUpdateLimits(SGAMEDATA* game, Unit* player);
// 1 when listed.
int PlayerPetsAddSummonedPet(SGAMEDATA* game, Unit* player, Unit* monster, std::int32_t petType,
                             std::int32_t limit);
int PlayerPetsAddHireling(SGAMEDATA* game, Unit* player, Unit* monster, std::int32_t petType,
                          const std::uint32_t* data);
// 1 when the monster was a dead hireling node, which is alive again.
int PlayerPetsReviveHireling(SGAMEDATA* game, Unit* player, Unit* monster);
void PlayerPetsSetNodeData(Unit* player, std::int32_t petType, std::uint32_t monsterId, const std::uint32_t* data);
void PlayerPetsRemovePet(SGAMEDATA* game, Unit* player, std::uint32_t monsterId, int kill);
// Takes a monster out of the world as a dismissed pet: killed when its class can die, else
// put to death mode.
void PlayerPetsDismissMonster(SGAMEDATA* game, std::uint32_t monsterId);
void PlayerPetsOnPetDeath(SGAMEDATA* game, Unit* player, Unit* monster);
int PlayerPetsOnPetInactive(SGAMEDATA* game, Unit* player, Unit* monster);
void PlayerPetsOnOwnerDeath(SGAMEDATA* game, Unit* player);
void PlayerPetsMoveWithOwner(SGAMEDATA* game, Unit* player, std::int32_t x, std::int32_t y);
// SUnitTeleport, then a teleported player's pets follow it.
int PlayerPetsTeleport(SGAMEDATA* game, Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y,
                       int noFreeCheck, int flag);
void PlayerPetsPeriodicCheck(SGAMEDATA* game, Unit* player);

// ---- questions ----

std::int32_t PlayerPetsGetPetType(Unit* player, std::uint32_t monsterId);
const PetListEntry* PlayerPetsGetList(Unit* player, std::int32_t petType);
PetNode* PlayerPetsFindNode(Unit* player, std::int32_t petType, std::uint32_t monsterId);
const std::uint32_t* PlayerPetsFindPetNode(Unit* player, std::uint32_t monsterId);
// With any set the oldest pet of the type (dead hirelings too), else the first living one.
Unit* PlayerPetsFindPet(SGAMEDATA* game, Unit* player, std::int32_t petType, int any);
void PlayerPetsForEachPet(SGAMEDATA* game, Unit* player, void (*fn)(SGAMEDATA*, Unit* player, Unit* pet, void*),
                          void* argument);
std::int32_t PlayerPetsCountPets(Unit* player);
// The type's limit; 0 without lists.
std::int32_t PlayerPetsGetLimit(Unit* player, std::int32_t petType);
// Moves a pet beside its owner (from another act too); 0 when no spot takes it.
int PlayerPetsWarpPet(SGAMEDATA* game, Unit* player, Unit* pet, std::int32_t x, std::int32_t y);
void PlayerPetsSendPets(GameClient* client, Unit* player);

// The pet questions the damage code asks, and a monster type's own data (a hireling's
// inventory) freed with the unit.
void PlayerPetsInstall();
