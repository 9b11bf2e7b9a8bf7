// The actions a think function takes: start a mode toward a unit or a point, use a skill,
// walk or run, keep a distance, wander, wait, show a text; and the two target searches the
// AI entry runs before a think.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct AiControlRecord;

enum AiMoveFlag : std::uint16_t
{
    AI_MOVE_NEED_LINE = 0x1, // a free line at the next target search
    AI_MOVE_WANDER = 0x2,    // wander instead when the mode does not start
    AI_MOVE_DROP_AI = 0x4,   // drop the AI events: the caller decides what comes next
};

std::int32_t AiTaticsStartModeOnUnit(SGAMEDATA* game, Unit* unit, std::uint32_t mode, Unit* target);
std::int32_t AiTaticsStartModeAtXY(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t x,
                                   std::int32_t y);
std::int32_t AiTaticsStartModeNearXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y,
                                     std::uint32_t mode);
std::int32_t AiTaticsStartModeOnXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y,
                                   std::uint32_t mode);
std::int32_t AiTaticsUseSkill(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t skillId, Unit* target,
                              std::int32_t x, std::int32_t y);
std::int32_t AiTaticsStartSequence(SGAMEDATA* game, Unit* unit, std::int32_t skillId, Unit* target, std::int32_t x,
                                   std::int32_t y);
std::int32_t AiTaticsUseSkillNearSelf(SGAMEDATA* game, Unit* unit, std::int32_t spread, std::int32_t skillId,
                                      std::uint32_t mode);

void AiTaticsIdle(SGAMEDATA* game, Unit* unit, std::int32_t frames);
void AiTaticsStopAndIdle(SGAMEDATA* game, Unit* unit, std::int32_t frames);
// The frame the AI is due at afterwards.
std::uint32_t AiTaticsThinkWithin(SGAMEDATA* game, Unit* unit, std::int32_t frames);

std::int32_t AiTaticsMove(SGAMEDATA* game, Unit* unit, Unit* target, std::uint32_t mode, std::int32_t x,
                          std::int32_t y, std::uint8_t stop, std::uint16_t flags);
std::int32_t AiTaticsWalkToUnit(SGAMEDATA* game, Unit* unit, Unit* target);
std::int32_t AiTaticsWalkToUnitEx(SGAMEDATA* game, Unit* unit, Unit* target, std::uint16_t flags);
std::int32_t AiTaticsRunToUnit(SGAMEDATA* game, Unit* unit, Unit* target);
std::int32_t AiTaticsRunToUnitEx(SGAMEDATA* game, Unit* unit, Unit* target, std::uint16_t flags);
std::int32_t AiTaticsApproachUnit(SGAMEDATA* game, Unit* unit, Unit* target, std::uint16_t flags);
std::int32_t AiTaticsMoveToXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y);
std::int32_t AiTaticsRunToXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y);
std::int32_t AiTaticsTryWalkToXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y);
std::int32_t AiTaticsTryRunToXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y);
std::int32_t AiTaticsWalkExactlyToXY(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y);
std::int32_t AiTaticsWalkToUnitWithin(SGAMEDATA* game, Unit* unit, Unit* target, std::uint8_t stop);
std::int32_t AiTaticsRunToUnitWithin(SGAMEDATA* game, Unit* unit, Unit* target, std::uint8_t stop);
std::int32_t AiTaticsWalkAwayFromUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t n, int drop);
std::int32_t AiTaticsRunAwayFromUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t n, int drop);
// A point on the border of the square of radius r around (x, y), from the unit's seed.
void AiTaticsRandomBorderPoint(Unit* unit, std::int32_t r, std::int32_t* x, std::int32_t* y);
std::int32_t AiTaticsWalkRandomly(SGAMEDATA* game, Unit* unit, std::int32_t r);
std::int32_t AiTaticsWanderRandomly(SGAMEDATA* game, Unit* unit, std::int32_t r);
std::int32_t AiTaticsWalkNearUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t r);
std::int32_t AiTaticsRunNearUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t r);
std::int32_t AiTaticsSidestepToUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t steps, int drop);
// The point the unit aims at to hold the wanted distance, at most maxStep away.
void AiTaticsKeepDistancePoint(Unit* unit, Unit* other, std::int32_t maxStep, std::int32_t wanted, std::int32_t* x,
                               std::int32_t* y);
std::int32_t AiTaticsKeepDistance(SGAMEDATA* game, Unit* unit, Unit* other, std::uint32_t mode,
                                  std::int32_t maxStep, std::int32_t wanted);
std::int32_t AiTaticsWalkToKeepDistance(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t maxStep,
                                        std::int32_t wanted);
std::int32_t AiTaticsWalkToRangeOfUnit(SGAMEDATA* game, Unit* unit, Unit* other, std::int32_t wanted);
// Path type 1 is stored as 7; the speed is held within -126..126 (it comes from data).
void AiTaticsSetMoveParams(Unit* unit, std::int32_t pathType, std::int32_t speed, std::int32_t stepLimit);

Unit* AiTaticsFindTargetOrIdle(SGAMEDATA* game, Unit* unit, AiControlRecord* record, std::int32_t* distance,
                               std::int32_t* inMelee);
Unit* AiTaticsFindTargetOrWait(SGAMEDATA* game, Unit* unit, AiControlRecord* record, std::int32_t* distance,
                               std::int32_t* inMelee);
Unit* AiTaticsFindTargetWithin(SGAMEDATA* game, Unit* unit, AiControlRecord* record, std::int32_t* distance,
                               std::int32_t* inMelee, std::int32_t maximum);
Unit* AiTaticsFindNearbyPlayer(SGAMEDATA* game, Unit* unit, int* within3);
Unit* AiTaticsGetAttacker(SGAMEDATA* game, Unit* unit);

void AiTaticsShowOverheadText(SGAMEDATA* game, Unit* unit, Unit* player, std::uint16_t stringId, int toPlayer);
