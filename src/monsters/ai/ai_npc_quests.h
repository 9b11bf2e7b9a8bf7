// What the town NPCs' and a named monster's thinks ask the quests. Each hook is optional: without it the answer is
// that of a game without the quest, so the NPC goes on with its ordinary think.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

struct AiNpcQuestHooks
{
    // A player some quest wants this NPC to talk to: an NPC players interact with greets only
    // such a player (without: nobody is wanted, so it greets nobody).
    int (*npcWantsPlayer)(SGAMEDATA* game, Unit* npc, Unit* player);
    // Row 32's quest NPCs by class (254, 255, 265, 512): 1 when the quest took the think over
    // (it queued what comes next); without: 0.
    int (*townNpcThink)(SGAMEDATA* game, Unit* npc);
    // Row 32's class 201: idle for its quest (without: the hooks are not asked), where the
    // quest moves it (idle, go), and whether its home shifts east.
    int (*isQuestNpcIdle)(SGAMEDATA* game, Unit* npc);
    void (*moveQuestNpc)(SGAMEDATA* game, Unit* npc, int* idle, int* go);
    int (*takeHomeShift)(SGAMEDATA* game, Unit* npc);
    // Row 31's leaving NPC: still wanted (without: yes); told when it is removed; held back
    // (without: no); may start leaving (without: no); its exit point (without: none).
    int (*isLeavingNpcWanted)(SGAMEDATA* game, Unit* npc);
    void (*leavingNpcRemoved)(SGAMEDATA* game, Unit* npc);
    int (*isLeavingNpcHeld)(SGAMEDATA* game, Unit* npc);
    int (*leavingNpcStartLeaving)(SGAMEDATA* game, Unit* npc);
    int (*leavingNpcExit)(SGAMEDATA* game, Unit* npc, std::int32_t* x, std::int32_t* y);
    // Row 54: the NPC may leave once no player is near (without: no); told when it left.
    int (*mayNpcLeave)(SGAMEDATA* game, Unit* npc);
    std::int32_t (*npcLeft)(SGAMEDATA* game, Unit* npc);
    // Row 81: waiting and called (without: no); a point of the quest's (without: none), its
    // result whether the NPC stands at its place.
    int (*isNpcWaiting)(SGAMEDATA* game, Unit* npc);
    int (*isNpcCalled)(SGAMEDATA* game, Unit* npc);
    int (*npcPoint)(SGAMEDATA* game, Unit* npc, std::int32_t* x, std::int32_t* y, int* atPlace);
    // Row 120: the act 5 quest hears a named monster's think (without: nothing).
    void (*namedMonsterThink)(SGAMEDATA* game, Unit* monster);
};

// Copied; null clears them.
void AiSetNpcQuestHooks(const AiNpcQuestHooks* hooks);
const AiNpcQuestHooks& AiGetNpcQuestHooks();
