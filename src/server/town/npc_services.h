// The choices of an NPC's menu: trading, gambling, the hireling list, and the class
// services (healing, imbuing, sockets, personalizing). An item service makes the new item
// before the old one goes, so a failure never costs the player the item.
#pragma once

#include <cstdint>

#include "server/objects/object_operate.h" // SCMD_USE_ITEM_UI
#include "server/state_cure.h"

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint8_t NPC_SERVICE_DONE = 6;
inline constexpr std::uint8_t NPC_SERVICE_REFUSED = 7;

// The quests' part of an act's travel (the NPC's own talk on leaving); without it, nothing.
using NpcQuestTalkHook = void (*)(SGAMEDATA* game, Unit* player, Unit* npc);
void NpcSetQuestTalkHook(NpcQuestTalkHook hook);
// The quests' rewards an NPC's service gives: the smith's stat and skill reset (it answers as
// NpcRunService does), and the upgrade of NPC 154 once it is made. A null hook: no such service
// (the reset), or nothing marked used (the upgrade).
struct NpcQuestRewardHooks
{
    int (*reset)(SGAMEDATA* game, Unit* player, Unit* npc);
    void (*upgradeUsed)(SGAMEDATA* game, Unit* player);
};
void NpcSetQuestRewardHooks(const NpcQuestRewardHooks* hooks);
int NpcRunService(SGAMEDATA* game, Unit* player, std::uint32_t choice, std::uint32_t npcId, std::uint32_t itemId);
// Life, mana and stamina to their maximums when the NPC heals and is the player's target;
// 1 when anything changed.
int NpcHealPlayer(SGAMEDATA* game, Unit* player, Unit* npc);
void NpcHealVisitor(SGAMEDATA* game, Unit* player, Unit* npc);
int CCmdNpcMenuAction(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
