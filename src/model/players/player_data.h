// A player's own record (the typeData of a unit of type 0): name, quest and waypoint
// records per difficulty, known portal levels, the saved skills of both hands and weapon
// sets, and the pending mode request. The game server's player code adds its own words.
#pragma once

#include <cstdint>

#include "tables/quest_record.h"

struct GameClient;
struct Unit;
struct WaypointRecord;

inline constexpr int PLAYER_NAME_SIZE = 16;
inline constexpr int PLAYER_DIFFICULTIES = 3;
inline constexpr std::uint32_t PLAYER_NO_SKILL_OWNER = 0xFFFFFFFFu;
inline constexpr std::uint32_t PLAYER_SKILL_ITEM_SWAPPED = 0xFFFFFFFFu;

struct PlayerData
{
    char name[PLAYER_NAME_SIZE];
    QuestRecord* quests[PLAYER_DIFFICULTIES];
    WaypointRecord* waypoints[PLAYER_DIFFICULTIES];
    std::uint32_t portalLevels;
    void* arena;     // server
    void* relations; // server
    void* pets;      // server
    std::uint32_t portalObjectId;
    std::uint32_t busy;
    std::uint32_t trade[4];
    std::int32_t rightSkill, leftSkill;
    std::uint32_t rightSkillOwner, leftSkillOwner;
    std::int32_t altRightSkill, altLeftSkill;
    std::uint32_t altRightSkillOwner, altLeftSkillOwner;
    std::uint32_t skillItemId;
    std::uint32_t skillItemState;
    GameClient* client;
    std::uint32_t modePending;
    std::uint32_t pendingArg1, pendingArg2, pendingArg3;
    // Server command code: the frame of the last accepted position command, and the
    // commands taken in the current frame (the flood bound).
    std::uint32_t lastMoveFrame;
    std::uint32_t commandFrame, commandsThisFrame;
    // Where the player walked: a ring of points at least 7 subtiles apart.
    std::uint32_t historyIndex;
    std::uint32_t historyTick;
    std::uint32_t historyX[20], historyY[20];
};

void UnitsAllocPlayerData(Unit* unit);
void UnitsFreePlayerData(std::uint32_t pool, Unit* unit);
void UnitsSetPlayerName(Unit* unit, const char* name);
const char* UnitsGetPlayerName(Unit* unit);
void UnitsSetPlayerPortalLevels(Unit* unit, std::uint32_t mask);
std::uint32_t UnitsGetPlayerPortalLevels(Unit* unit);
void UnitsSetPlayerPendingMode(Unit* unit, std::uint32_t a, std::uint32_t b, std::uint32_t c);
// The portal-level bit of a level id; 0 for a level that is not a portal level.
std::uint32_t UnitsGetPortalLevelBit(std::int32_t levelId);

void UnitsSaveRightSkill(Unit* unit);
void UnitsSaveLeftSkill(Unit* unit);
void UnitsSaveRightSkillAlt(Unit* unit);
void UnitsSaveLeftSkillAlt(Unit* unit);
void UnitsGetSavedRightSkill(Unit* unit, std::int32_t* id, std::uint32_t* owner);
void UnitsGetSavedLeftSkill(Unit* unit, std::int32_t* id, std::uint32_t* owner);
void UnitsGetSavedRightSkillAlt(Unit* unit, std::int32_t* id, std::uint32_t* owner);
void UnitsGetSavedLeftSkillAlt(Unit* unit, std::int32_t* id, std::uint32_t* owner);
void UnitsSetSavedRightSkillAlt(Unit* unit, std::int32_t id, std::uint32_t owner);
void UnitsSetSavedLeftSkillAlt(Unit* unit, std::int32_t id, std::uint32_t owner);
void UnitsTakeSavedRightSkillAlt(Unit* unit, std::int32_t* id, std::uint32_t* owner);
void UnitsTakeSavedLeftSkillAlt(Unit* unit, std::int32_t* id, std::uint32_t* owner);
void UnitsSetSkillItemId(Unit* unit, Unit* item);
std::uint32_t UnitsGetSkillItemId(Unit* unit);
