// Entry points of the introductions and act 1's first quests that the rest of the server and
// the tests call by name.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct GameQuestRecord;

// The set-up of the four introduction records (ids 37-40).
void QuestsSetUpIntroduction(GameQuestRecord* record);

// The cave's reward of one stat and skill reset: granted, and used (after the reset itself).
void A1Q1GrantRespec(SGAMEDATA* game, Unit* player);
void A1Q1UseRespec(SGAMEDATA* game, Unit* player);
std::int32_t A1Q1GetRemaining(GameQuestRecord* record);
std::uint8_t A1Q1IsCaveCleared(GameQuestRecord* record);
// The smith's reset service: class skills and stat points, once per grant; 0 as services answer.
int A1Q1RunRespec(SGAMEDATA* game, Unit* player, Unit* npc);

// The hammer: the quest object's set-up and operation, and the upgrade of NPC 154 used.
void A1Q3SetupObject(GameQuestRecord* record, Unit* object);
std::uint32_t A1Q3OperateObject(SGAMEDATA* game, Unit* object, Unit* player);
void A1Q3UseReward(SGAMEDATA* game, Unit* player);
