// Hire offers of the town NPCs that offer hirelings: each offer is a name of the NPC's
// hireling row and a seed that fixes the hireling's rolled values. At most ten names are on
// offer at once; when every offer was taken the list is drawn anew from the store seed.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct GameClient;
struct NpcStoreEntry;

inline constexpr int NPC_HIRE_ON_OFFER = 10;
inline constexpr std::uint8_t SCMD_NPC_HIRE_INFO = 0x4E;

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
