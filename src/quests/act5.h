// The entry points of act 5's quests that the monster, object and player code call (each does
// nothing without the quest's record) and what their tests read of the quests' own data.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;
struct GameQuestRecord;

// The hunt: the named monster thinks; the town NPC's socket service was used.
void A5Q1OnBossThink(SGAMEDATA* game, Unit* monster);
void A5Q1ClaimReward(SGAMEDATA* game, Unit* player);

// The captives: a group placed at an object, a group freed by a captive's walk, what is left.
void A5Q2InitCaptiveGroup(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y);
void A5Q2FreeGroup(SGAMEDATA* game, Unit* player, Unit* captive);
int A5Q2HasDeadGuardNear(SGAMEDATA* game, Unit* player, Unit* captive);
std::int16_t A5Q2Remaining(GameQuestRecord* record);
struct A5Q2Counts
{
    std::int32_t spawned, killed, freed;
};
A5Q2Counts A5Q2GetCounts(SGAMEDATA* game);

// The captive town NPC: the prison set up and operated (1 when it opened), the town spot the
// NPC comes back to, the captive gone through its exit; the id of the NPC back in town (0 none).
void A5Q3InitPrison(SGAMEDATA* game, Unit* prison);
int A5Q3OperatePrison(SGAMEDATA* game, Unit* prison, Unit* player);
void A5Q3InitAnchor(SGAMEDATA* game, Unit* anchor);
void A5Q3CaptiveLeft(SGAMEDATA* game);
std::uint32_t A5Q3ReturnedNpcId(SGAMEDATA* game);

// The second hunt: the NPC's reward service used, the monster's AI reports, the portal owed to
// a game whose first player finished the hunt without its waypoint.
void A5Q4ClaimReward(SGAMEDATA* game, Unit* player);
void A5Q4OnMonsterAi(SGAMEDATA* game);
void A5Q4OpenLatePortal(SGAMEDATA* game, Unit* npc);

// The altars: set up per slot (0-2), their event 7 releasing a guardian, the warps they hold.
void A5Q5InitAltar(SGAMEDATA* game, Unit* altar, int slot);
void A5Q5OnAltarEvent(SGAMEDATA* game, Unit* altar);
void A5Q5OnPortalOpened(SGAMEDATA* game, Unit* user);
int A5Q5GuardiansDead(SGAMEDATA* game);
int A5Q5IsFightEngaged(SGAMEDATA* game);
void A5Q5GrantExperience(SGAMEDATA* game, Unit* player);

// The final boss: reported by its AI; the way into its level.
void A5Q6OnBossSeen(SGAMEDATA* game);
int A5Q6BlocksWarp(SGAMEDATA* game);

// Which act 5 quest a monster of the expansion belongs to by its named index or family; -1 none.
std::int32_t A5QuestOfMonster(Unit* monster);
