// The numbers the client keeps of a unit: its stats (keyed stat << 16 | layer, a change
// callback for the owner's reactions), its skills with their levels and quantities, the
// chosen left and right skills, and its states as bits. Every value comes from the server
// or from the client's own prediction; nothing here trusts an id to be in a table.
#pragma once

#include <cstdint>
#include <vector>

#include "tables/seed.h"

struct CUnit;
struct LightSource;

using CStatChangedFn = void (*)(CUnit* unit, CUnit* changer, std::uint32_t key, std::int32_t oldValue,
                                std::int32_t newValue);

struct CStatEntry
{
    std::uint32_t key;
    std::int32_t value;
};
struct CStatList
{
    std::vector<CStatEntry> entries; // sorted by key
    CStatChangedFn changed = nullptr;
};

inline constexpr std::uint32_t CStatKey(std::int32_t stat, std::int32_t layer)
{
    return (static_cast<std::uint32_t>(stat) << 16) | (static_cast<std::uint32_t>(layer) & 0xFFFF);
}

// A unit gets its list on the first write; a read of a unit without one is 0.
std::int32_t CStatsGetUnitStat(const CUnit* unit, std::int32_t stat, std::int32_t layer = 0);
void CStatsSetUnitStat(CUnit* unit, std::int32_t stat, std::int32_t value, std::int32_t layer = 0,
                       CUnit* changer = nullptr);
void CStatsAddUnitStat(CUnit* unit, std::int32_t stat, std::int32_t delta, std::int32_t layer = 0);
void CStatsSetChangeCallback(CUnit* unit, CStatChangedFn fn);
void CStatsFree(CUnit* unit);

struct CSkill
{
    std::int32_t id = 0;
    std::int32_t baseLevel = 0;
    std::int32_t quantity = 0;
    std::int32_t owner = -1; // the item id of an owned (charged) skill, -1 for the unit's own
    std::int32_t charges = 0;
    std::uint32_t flags = 0; // 0x1 a moving skill, 0x2 its start ran, 0x8 added by the start
    std::int32_t itemBonus = 0;
    std::int32_t step = 0;  // a dual wielder's alternation of the plain attack; a move's struck unit id
    std::int32_t count = 0; // the effects' count word: strikes, shots or calls still to come
    // Scratch of one use that its start and do functions share: a unit (id and type), a point
    // or a class, a second unit.
    std::int32_t targetId = 0, targetType = 0, secondId = 0;
    // A moving skill's landing point and the type of the unit it strikes (6 none).
    std::int32_t moveX = 0, moveY = 0;
    std::uint32_t secondType = 6;
    std::int32_t mode = -1; // the mode a hireling's row gives it; -1 the class's own
};
// A value of a state's modifier list (the server's state stats, the skills' charges).
struct CStateStat
{
    std::int32_t state, stat, value;
};
struct CSkillList
{
    std::vector<CSkill> skills;
    std::int32_t left = -1, right = -1;
    std::int32_t leftOwner = -1, rightOwner = -1;
    std::int32_t used = -1;       // index of the skill in use, -1 none
    LightSource* light = nullptr; // the light of the current start, removed by the next do
    std::int32_t param = 0;       // the skill parameter word of a do function
    Seed seed{};                  // the unit's own seed for units without another
    bool seeded = false;
    std::vector<CStateStat> stateStats;
};

CSkill* CSkillsGetSkillByIdAndOwner(CUnit* unit, std::int32_t skill, std::int32_t owner);
CSkill* CSkillsGetSkill(CUnit* unit, std::int32_t skill); // any owner
// Adds the skill when missing; the flag is the server's and kept for the panel.
CSkill* CSkillsSetBaseLevel(CUnit* unit, std::int32_t skill, std::int32_t level, int flag);
void CSkillsRemoveSkill(CUnit* unit, std::int32_t skill);
void CSkillsAddOwnedSkill(CUnit* unit, std::int32_t owner, std::int32_t skill, std::int32_t level,
                          std::int32_t charges, bool remove);
void CSkillsSetLeftSkill(CUnit* unit, std::int32_t skill, std::int32_t owner);
void CSkillsSetRightSkill(CUnit* unit, std::int32_t skill, std::int32_t owner);
CSkill* CSkillsGetLeftSkill(CUnit* unit);
CSkill* CSkillsGetRightSkill(CUnit* unit);
CSkill* CSkillsGetUsedSkill(CUnit* unit);
void CSkillsSetUsedSkill(CUnit* unit, CSkill* skill);
void CSkillsFree(CUnit* unit);
// The unit's skill list, made on first use.
CSkillList* CSkillsGetList(CUnit* unit);
// The unit's level of a skill with its bonuses (0 without the skill).
std::int32_t ClientSkillsGetSkillLevel(CUnit* unit, const CSkill* skill);
// A value a state's modifier list holds (the server's state stats); absent: false.
bool ClientSkillsGetStateStat(CUnit* unit, std::int32_t state, std::int32_t stat, std::int32_t* value);
void ClientSkillsSetStateStat(CUnit* unit, std::int32_t state, std::int32_t stat, std::int32_t value);
void ClientSkillsDropStateList(CUnit* unit, std::int32_t state);
bool ClientSkillsHasStateList(CUnit* unit, std::int32_t state);
// The seed a unit's skills draw from: a monster's or a missile's own, else the list's.
Seed* ClientSkillsUnitSeed(CUnit* unit);

// States: 0 to 255.
bool CUnitHasState(const CUnit* unit, std::int32_t state);
void CUnitSetStateBit(CUnit* unit, std::int32_t state, bool on);
