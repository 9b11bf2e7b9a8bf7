// A hireling's level and stats from its hireling row, the stats its owner's client is told,
// and the orders a monster of a class that takes them keeps.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct HirelingRecord;
struct HirelingOffer;

// Makes a freshly spawned monster the player's hireling from the rolled offer: an ally on the
// player's target list (unless noTargetList), the player its leader, the pet node petData
// {seed, name, row id}; a living former hireling leaves (its items back to the player first).
// levelFlag 0xFFFF or above also sets its level and stats from its row. 1 when bound.
int MonsterAICreateHireling(SGAMEDATA* game, Unit* player, Unit* hireling, std::int32_t levelFlag,
                            const HirelingOffer* offer, const std::uint32_t* petData, int noTargetList);
// The combat code's hireling hooks: the row's experience factor (-1 without a row), and the
// stats of a level gained.
std::int32_t MonsterAIHirelingExpFactor(SGAMEDATA* game, Unit* hireling);
void MonsterAIHirelingLevelUp(SGAMEDATA* game, Unit* owner, Unit* hireling);

// The hireling's stats for level L from its row (a null hireling: the player's current one;
// level 0: its level + 1). 0 when there is no player, hireling or row.
int MonsterAIInitHireling(SGAMEDATA* game, Unit* player, Unit* hireling, std::int32_t level);
// The same from a given row, for the row the hireling was hired by.
void MonsterAIApplyHirelingRow(SGAMEDATA* game, Unit* hireling, const HirelingRecord* row, std::int32_t level);
// Queues the player's hireling's main stats for the clients that see it.
void MonsterAISendHirelingStats(SGAMEDATA* game, Unit* player);

inline constexpr std::uint32_t MONSTER_ORDER_KINDS = 4; // 1 player, 2 monster, 3 near, 4 missile
int MonsterAISetOrder(Unit* unit, std::uint32_t kind, std::uint32_t targetId);
std::uint32_t MonsterAIGetOrderKind(Unit* unit);
std::uint32_t MonsterAIGetOrderTarget(Unit* unit);
void MonsterAIClearOrder(Unit* unit);
