// What the think functions and the AI entry measure and search: distances, lines, the unit
// search over the near rooms with its table of callbacks, the target search, and small tests.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct AiControlRecord;

// (2 x larger axis + smaller axis) / 2.
std::int32_t AiOctagonalDistance(std::int32_t dx, std::int32_t dy);
std::int32_t AiGetUnitDistance(Unit* a, Unit* b);
std::int32_t AiGetEdgeDistanceToXY(Unit* unit, std::int32_t x, std::int32_t y);
std::int32_t AiGetDistanceToXY(Unit* unit, std::int32_t x, std::int32_t y);
// As AiGetDistanceToXY; -1 for a unit without a path.
std::int32_t AiGetDistanceToPoint(Unit* unit, std::int32_t x, std::int32_t y);
std::int32_t AiGetSquaredDistance(Unit* a, Unit* b);
int AiHasLineToUnit(Unit* a, Unit* b);
// The side offset the three lines of AiHasClearPathTo use at that distance.
std::int32_t AiClearPathWidth(std::int32_t distance);
int AiHasClearPathTo(Unit* a, Unit* b);

using AiSearchFn = int (*)(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data);
inline constexpr int AI_SEARCH_ENTRIES = 13;
int AiSearchUnits(SGAMEDATA* game, Unit* searcher, void* data, AiSearchFn callback, int entry);

struct AiHostileSearch
{
    Unit* unit;
    std::int32_t distance;
    int lineNeeded;
    std::int32_t maximum;
    void* nearRoom;
    Unit* lowUnit;
    std::int32_t lowDistance;
};
struct AiVisibleSearch
{
    Unit* unit;
    std::int32_t distance;
    Unit* lowUnit;
    std::int32_t lowDistance;
    // The searcher's alignment, asked once a search (-1 until then).
    std::int32_t side = -1;
};
struct AiExcludingSearch
{
    Unit* unit;
    std::int32_t distance;
    Unit* excluded;
};
struct AiNearestSearch
{
    Unit* unit;
    std::int32_t distance; // squared for doors and same-base monsters
    std::int32_t count;
    std::int32_t maximum;
};
struct AiCountSearch
{
    std::int32_t classId;
    std::int32_t maximum;
    std::int32_t count;
};

int AiSearchCbHostileTarget(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data);
int AiSearchCbVisibleEnemy(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data);
int AiSearchCbOtherVisibleEnemy(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data);
int AiSearchCbReachableEnemy(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data);
int AiSearchCbNearestAlly(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data);
int AiSearchCbDyingMonster(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data);
int AiSearchCbNearestDoor(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data);
int AiSearchCbCountSameClass(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data);
int AiSearchCbGroupMember(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data);
int AiSearchCbSameBaseMonster(SGAMEDATA* game, Unit* searcher, Unit* unit, void* data);

Unit* AiFindTarget(SGAMEDATA* game, Unit* monster, AiControlRecord* record, std::int32_t* distance,
                   std::int32_t* inMelee);
Unit* AiFindEnemyTarget(SGAMEDATA* game, Unit* monster, std::int32_t* distance, std::int32_t* inMelee);
int AiGetOrderedTarget(SGAMEDATA* game, Unit* monster, int lineNeeded, int visibleOnly, Unit** target,
                       std::int32_t* distance);
int AiRetargetIfUnreachable(SGAMEDATA* game, Unit* monster, Unit** unit, std::int32_t* distance, Unit* candidate,
                            std::int32_t candidateDistance);

void AiSetFreeSpotSkillFlag(Unit* unit, int on);
int AiWasJustHit(Unit* unit);
int AiMonsterHasSkill(Unit* unit, std::int32_t skillId);
std::int32_t AiGetThreat(Unit* unit);
std::int32_t AiGetLifePercent(Unit* unit);
int AiIsAttackableUnit(SGAMEDATA* game, Unit* searcher, Unit* unit);
int AiIsValidEnemy(SGAMEDATA* game, Unit* searcher, Unit* unit);
// The difficulty column of aip1..aip8 (n 1-8) of the monster's class; 0 outside.
std::int32_t AiParamOf(SGAMEDATA* game, Unit* unit, int n);
// One step of the monster's seed, modulo 100.
std::int32_t AiRoll(Unit* unit);
