// What the missile code asks of the subsystems above it (skills, monsters, objects, items,
// quests). Each installs its part at start-up; an operation without a hook does nothing and
// reports that nothing was done, so a missile that needs it simply has no such effect.
#pragma once

#include <cstdint>

struct DamageRecord;
struct DungeonRoom;
struct SGAMEDATA;
struct StatList;
struct Unit;

// Per-unit callback of an area search; 1 counts the unit.
using MissileAreaFn = int (*)(SGAMEDATA* game, Unit* unit, void* argument);

struct MissileServiceHooks
{
    // Skills.
    // The owner fires `classId` at (x, y): a missile made at that point with its skill and level.
    Unit* (*fireMissileAt)(SGAMEDATA* game, Unit* owner, std::int32_t classId, std::int32_t x, std::int32_t y,
                           std::int32_t skill, std::int32_t level);
    // Every unit within radius of (x, y) that the filter flags accept gets fn; the count of 1s.
    std::int32_t (*forUnitsAround)(SGAMEDATA* game, Unit* caster, Unit* center, std::int32_t radius,
                                   std::uint32_t filter, std::int32_t skill, MissileAreaFn fn, void* argument);
    // The first unit within radius of the center that the skill search flags accept, or null.
    Unit* (*findFirstUnit)(SGAMEDATA* game, Unit* owner, Unit* center, std::int32_t radius, std::uint32_t flags,
                           Unit* skip);
    // A skill's do function by number, for a missile.
    void (*runSkillDo)(SGAMEDATA* game, Unit* owner, Unit* missile, std::int32_t number, std::int32_t skill,
                       std::int32_t level);
    // The skill's stats for its level into a state list.
    void (*addSkillStats)(SGAMEDATA* game, Unit* owner, StatList* list, std::int32_t skill, std::int32_t level);
    // The skill's state-end callback for a state list it made.
    void (*setStateEndCallback)(StatList* list, std::int32_t skill);
    // Spread creation of n missiles (1-40) from one block.
    void (*createSpread)(SGAMEDATA* game, const void* params, std::int32_t count);
    // Whether the missile's skill may reach the target with the filter flags.
    int (*canReachTarget)(SGAMEDATA* game, Unit* owner, Unit* target, std::int32_t skill, std::uint32_t filter);
    // A state request {owner, target, skill, level, duration, state}; the new list or null.
    StatList* (*applyState)(SGAMEDATA* game, Unit* owner, Unit* target, std::int32_t skill, std::int32_t level,
                            std::int32_t duration, std::int32_t state);
    // The skill's ally effect for the target from the owner.
    void (*allyEffect)(SGAMEDATA* game, Unit* owner, Unit* target, std::int32_t skill, std::int32_t level);
    // The skill's multi-missile operation.
    void (*fireMultiMissile)(SGAMEDATA* game, Unit* missile, Unit* owner, std::int32_t classId, std::int32_t count,
                             std::int32_t spread);
    // The skill's timed effect on the target from the owner.
    void (*timedEffect)(SGAMEDATA* game, Unit* owner, Unit* target, std::int32_t skill, std::int32_t level,
                        std::int32_t time);
    // Summons a monster of the class for the owner; the new monster or null.
    Unit* (*summonMonster)(SGAMEDATA* game, Unit* owner, std::int32_t monsterClass, std::int32_t x, std::int32_t y,
                           std::int32_t mode, std::int32_t petType, Unit* leader, std::int32_t skill,
                           std::int32_t level);
    // Skill 124's unit effect (with or without its chance roll) and its area.
    void (*skill124Effect)(SGAMEDATA* game, Unit* missile, Unit* unit, int always);
    // Opens a portal pair of the object class at (x, y) for the owner.
    void (*openTownPortal)(SGAMEDATA* game, Unit* owner, DungeonRoom* room, std::int32_t x, std::int32_t y,
                           std::int32_t objectClass);

    // Monsters.
    Unit* (*spawnMonster)(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                          std::int32_t monsterClass, std::int32_t spawnKind);
    Unit* (*spawnLevelMonster)(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y);
    void (*setSpecialAi)(SGAMEDATA* game, Unit* from, Unit* target, std::int32_t skill, std::int32_t duration1,
                         std::int32_t duration2);
    // 1 demon, 2 undead, 0 neither.
    int (*monsterKind)(Unit* monster);
    int (*isSpecialClass)(Unit* monster);
    void (*doubleDamageRoll)(SGAMEDATA* game, Unit* owner, DamageRecord* record);
    void (*missileCreated)(SGAMEDATA* game, Unit* owner, Unit* missile);

    // Objects, items, quests.
    void (*objectBreak)(SGAMEDATA* game, Unit* object, Unit* missile);
    void (*objectSound)(SGAMEDATA* game, Unit* object, std::int32_t sound);
    Unit* (*dropGold)(SGAMEDATA* game, Unit* missile, std::int32_t x, std::int32_t y);
    void (*openQuestPortal)(SGAMEDATA* game, DungeonRoom* room, Unit* missile);
};

// Copies the table; null puts every operation back to doing nothing.
void MissilesSetServiceHooks(const MissileServiceHooks* hooks);
const MissileServiceHooks& MissilesGetServiceHooks();
