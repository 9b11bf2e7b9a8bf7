// The players an NPC is talking to or trading with: a holder of one pointer to the first
// node, new visitors in front. A node holds its player until the talk ends.
#pragma once

#include <cstdint>

struct GameClient;
struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t VISIT_TALKING = 0;
inline constexpr std::int32_t VISIT_INTERACTING = 1;
inline constexpr std::int32_t VISIT_TRADING = 2;

struct VisitorNode
{
    Unit* player;
    std::int32_t state;
    VisitorNode* next;
    std::uint32_t playerId; // a unit record freed and made again is not the same visitor
};

struct NpcVisitorList
{
    VisitorNode* first;
};

NpcVisitorList* MonsterAIAllocVisitorList(SGAMEDATA* game);
void MonsterAIFreeVisitorList(SGAMEDATA* game, NpcVisitorList* holder);
// The NPC's holder (made on first use), or null for a unit that is no server monster.
NpcVisitorList* MonsterAIGetVisitorList(Unit* npc);
std::int32_t MonsterAICountNpcVisitors(NpcVisitorList* holder);
int MonsterAINpcHasVisitors(NpcVisitorList* holder);
int MonsterAIIsNpcVisitor(NpcVisitorList* holder, Unit* player);
VisitorNode* MonsterAIFindNpcVisitor(NpcVisitorList* holder, Unit* player);
void MonsterAIRemoveNpcVisitor(SGAMEDATA* game, Unit* player, NpcVisitorList* holder);
void MonsterAISetVisitorTrading(Unit* npc, Unit* player);
int MonsterAIIsVisitorTrading(Unit* npc, Unit* player);
// 1 when the player is not in the list, else whether its state is above talking; 0 for a
// unit that is no monster or has no list.
int MonsterAINpcHasVisitor(Unit* npc, Unit* player);

// A talk starts: nothing when the player operates something already, the NPC is missing,
// dying or dead or takes no talk, the player is busy or already a visitor. 1 when it started.
int MonsterAIStartNpcTalk(SGAMEDATA* game, Unit* player, Unit* npc, NpcVisitorList* holder, int flag);
// The player's visit ends; the last trading visitor to leave releases the NPC's store.
void MonsterAIEndNpcTalk(SGAMEDATA* game, Unit* player, Unit* npc, NpcVisitorList* holder);
// Every visitor's talk with the NPC ends at once: each client is told, each player's operate
// request cleared (with ownRequestsOnly, only a request naming this NPC), the callback run
// for each; the list ends empty.
using NpcVisitorEnd = void (*)(SGAMEDATA* game, Unit* player);
void MonsterAIEndNpcInteractions(SGAMEDATA* game, Unit* npc, NpcVisitorEnd callback, int ownRequestsOnly);
// A talking visitor starts to interact: the NPC's first service step runs.
void MonsterAINpcInit(SGAMEDATA* game, Unit* player, Unit* npc, NpcVisitorList* holder);
// Opens the NPC's talk on the player's client.
void NpcOpenTalk(GameClient* client, Unit* npc);
// The NPC's first service step for a visitor that starts to interact (the healers heal).
void NpcStartInteraction(SGAMEDATA* game, Unit* player, Unit* npc);
