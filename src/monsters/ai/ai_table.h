// The AI table (a row per monstats AI value) and the special table (a row per special
// state), the AI entry the monster's AI event runs, and entering and leaving special states.
#pragma once

#include <cstdint>

#include "monsters/ai/ai_control.h"

struct SGAMEDATA;
struct Unit;
struct MonStatsRecord;
struct MonStats2Record;

inline constexpr int AI_TABLE_ROWS = 148;
inline constexpr int AI_SPECIAL_ROWS = 18;
inline constexpr std::int32_t AI_NO_DISTANCE = 0x7FFFFFFF;

// What the entry hands every think, init and switch function; built afresh each time.
struct AiThinkContext
{
    AiControlRecord* controlRecord;
    Unit* target;
    std::int32_t targetDistance;
    std::int32_t targetInMelee;
    const MonStatsRecord* monStats;
    const MonStats2Record* monStats2;
};

enum AiSearchKind : std::uint32_t
{
    AI_SEARCH_NONE = 0,
    AI_SEARCH_OR_IDLE = 1,    // think only with a target
    AI_SEARCH_ALWAYS = 2,     // think with or without one
    AI_SEARCH_OR_WAIT = 4,    // think only with a target; else again in 20 frames
    AI_SEARCH_WAIT_THINK = 5, // as 4, but think either way
};

struct AiTableRow
{
    std::uint32_t searchKind;
    AiThinkFn initFunc;
    AiThinkFn thinkFunc; // null: AiThink1
    AiThinkFn switchFunc;
};

const AiTableRow* AiGetMainRow(std::int32_t row);      // row 0 outside 0-147
const AiTableRow* AiGetSpecialRow(std::int32_t state); // null outside 0-17
const AiTableRow* AiGetTableRow(Unit* unit, std::uint32_t state);
int AiIsSpecialStateAllowed(Unit* unit, std::uint32_t state, int check);
int AiCanEnterSpecialState(Unit* unit, std::uint32_t state);
void AiSetSpecialState(SGAMEDATA* game, Unit* unit, AiControlRecord* record, std::uint32_t state);
// The missile service's flee request: a and b are not used.
void AiApplyStateWithSpecialAi(SGAMEDATA* game, Unit* source, Unit* target, std::int32_t a, std::int32_t b,
                               std::int32_t duration);

// The monster event of type 2.
void AiRunMonsterAi(SGAMEDATA* game, Unit* unit, std::uint32_t arg1, std::uint32_t arg2);
// The entry's steps, for the entry and the tests; 1 when a check acted.
int AiRunPreChecks(SGAMEDATA* game, Unit* unit, AiThinkContext* context);
int AiTryOpenDoor(SGAMEDATA* game, Unit* unit);
int AiKeepNearBoundUnit(SGAMEDATA* game, Unit* unit, AiControlRecord* record, const MonStats2Record* looks);
// 1 when the think function runs.
int AiAcquireTarget(SGAMEDATA* game, Unit* unit, AiThinkContext* context, std::uint32_t searchKind);
int AiRunTargetChecks(SGAMEDATA* game, Unit* unit, AiThinkContext* context);
int AiPlayFirstSightSound(SGAMEDATA* game, Unit* unit, AiThinkContext* context);
int AiTrySkillAtFreeSpot(SGAMEDATA* game, Unit* unit, AiThinkContext* context);

// Counters for the sweep and the host: think calls, and mode changes the AI started.
// By the row (or special state) the monster thought with; nanos is the time in the AI entry.
struct AiStats
{
    std::uint64_t thinks;
    std::uint64_t actions;
    std::uint64_t nanos;
    std::uint64_t rowThinks[AI_TABLE_ROWS];
    std::uint64_t rowActions[AI_TABLE_ROWS];
    std::uint64_t specialThinks[AI_SPECIAL_ROWS];
    std::uint64_t specialActions[AI_SPECIAL_ROWS];
};
AiStats& AiGetStats();
// Counts one mode change the AI started, under the monster thinking now.
void AiCountAction();

// Installs the AI into the monster event table and the missile services; undone by uninstall.
void AiInstall();
void AiUninstall();
