// Hire offers of the town NPCs that offer hirelings: each offer is a name of the NPC's
// hireling row and a seed that fixes the hireling's rolled values. At most ten names are on
// offer at once; when every offer was taken the list is drawn anew from the store seed.
// A hireling is a monster unit bound to its player as the pet of type 7 (players/pets.h);
// it is paid for only once it stands in the world, and a dead one is revived for gold.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"

struct SGAMEDATA;
struct Unit;
struct GameClient;
struct NpcStoreEntry;
struct HirelingOffer;

inline constexpr int NPC_HIRE_ON_OFFER = 10;

struct NpcHireOffer
{
    std::uint16_t nameId;
    std::uint32_t seed;
    std::uint32_t hired;
    std::uint32_t offered;
};

// The name count of the class's hireling row (difficulty 0), or -1 without a row.
std::int32_t NpcHireGetNameRange(SGAMEDATA* game, std::uint32_t classId, std::int32_t* first, std::int32_t* last,
                                 std::int32_t* hirelingClass);
void NpcHireRefreshOffers(SGAMEDATA* game, std::uint32_t classId, NpcStoreEntry* entry);
// The offers on sale: offered and not hired.
std::int32_t NpcHireCountAvailable(const NpcStoreEntry* entry);
void NpcHireSendOffers(SGAMEDATA* game, GameClient* client, Unit* npc);
int NpcHireRequest(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint32_t nameId);

// Binds the monster as the player's hireling: owner, the rolled level and values, an inventory
// for its equipment and the pet node {seed, name, row id}; dead ones wait to be revived. The
// hireling's AI comes with the monster code. 0 (nothing bound) when the pet list takes none.
int NpcHireBindHireling(SGAMEDATA* game, Unit* player, Unit* monster, const HirelingOffer* offer,
                        std::uint32_t seed, std::uint16_t nameId, int dead);
// The monster code's part of a hire: the hireling's side and flags, the player as its leader,
// a living former hireling replaced (its items back to the player), the pet node and the row's
// stats for the offer's level. 1 when bound. Without it the bind adds the pet node itself and
// the hireling keeps the offer's rolled values.
using NpcHireCreateHook = int (*)(SGAMEDATA* game, Unit* player, Unit* hireling, const HirelingOffer* offer,
                                  const std::uint32_t* petData);
void NpcHireSetCreateHook(NpcHireCreateHook hook);
// Revives the player's dead hireling at an NPC that revives (expansion games): paid once, and
// only when the hireling stands beside the player again.
int NpcReviveHireling(SGAMEDATA* game, Unit* player, std::uint32_t npcId);
// Brings the hireling back to life at the player; 0 (it stays dead) when no spot takes it.
int NpcHirePlaceRevived(SGAMEDATA* game, Unit* player, Unit* hireling);
void NpcHireRefreshItemStats(SGAMEDATA* game, Unit* hireling);
// Re-creates a hireling of a loaded character; null when its row is gone or no spot takes it.
Unit* NpcRestoreHireling(SGAMEDATA* game, Unit* player, std::uint16_t nameId, std::uint32_t seed,
                         std::uint32_t hirelingId, std::int32_t classOverride, int dead);
// The first offer of the NPC class, free (a quest's reward).
void NpcGrantHireling(SGAMEDATA* game, Unit* player, std::uint32_t classId);
void NpcHireMoveWithOwner(SGAMEDATA* game, Unit* player);
// A placed player's inventory nodes of kind 0 name hirelings its save brought along
// {seed, name id}: each node goes, and its hireling is re-created alive beside the player.
inline constexpr std::uint32_t NPC_HIRE_NODE_KIND = 0;
void NpcHireRestoreFromNodes(SGAMEDATA* game, Unit* player);

void SCmdSendGameEvent(GameClient* client, std::uint8_t event, std::uint8_t value, std::uint16_t word);
// Once a joining player stands in the world: its saved hireling made again with its items.
void NpcRestoreSavedHireling(SGAMEDATA* game, Unit* player);
