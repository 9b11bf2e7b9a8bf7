/*
 * Stores what the client knows of a unit's stats, skills and states. The stat and skill lists are
 * created when first needed and belong to the unit until their free functions run; plain lookups
 * take a missing list as zero or nothing. Stats stay sorted by key for binary search. The used
 * skill is kept as an index and the left and right ones as id and owner, because pointers into the
 * skill vector go stale when it grows or shrinks.
 */
#include "client/units/unit_data.h"

#include <algorithm>

#include "client/looks/light_map.h"
#include "client/units/missile.h"
#include "client/units/monster.h"
#include "client/units/unit_store.h"
#include "model/units/unit.h"
#include "tables/states.h"

namespace
{
CStatList* sList(CUnit* unit)
{
    if (!unit->stats)
        unit->stats = new CStatList;
    return unit->stats;
}

CSkillList* sSkills(CUnit* unit)
{
    if (!unit->skills)
        unit->skills = new CSkillList;
    return unit->skills;
}

// Falls back to the first entry of that id when the named owner no longer grants the skill. A
// negative id means that no skill is set.
CSkill* sBySide(CUnit* unit, std::int32_t id, std::int32_t owner)
{
    if (id < 0)
        return nullptr;
    if (CSkill* s = CSkillsGetSkillByIdAndOwner(unit, id, owner))
        return s;
    return CSkillsGetSkill(unit, id);
}
} // namespace

std::int32_t CStatsGetUnitStat(const CUnit* unit, std::int32_t stat, std::int32_t layer)
{
    if (!unit || !unit->stats)
        return 0;
    const std::uint32_t key = CStatKey(stat, layer);
    const auto& e = unit->stats->entries;
    auto it =
        std::lower_bound(e.begin(), e.end(), key, [](const CStatEntry& a, std::uint32_t k) { return a.key < k; });
    // The search gives the first key not below the wanted one, so it must still be compared. An
    // absent stat reads as 0, which is why zeros need not be stored.
    return it != e.end() && it->key == key ? it->value : 0;
}

void CStatsSetUnitStat(CUnit* unit, std::int32_t stat, std::int32_t value, std::int32_t layer, CUnit* changer)
{
    if (!unit)
        return;
    CStatList* list = sList(unit);
    const std::uint32_t key = CStatKey(stat, layer);
    auto& e = list->entries;
    // The place found serves to change, erase or insert. Inserting exactly there keeps the order
    // that the searches rely on.
    auto it =
        std::lower_bound(e.begin(), e.end(), key, [](const CStatEntry& a, std::uint32_t k) { return a.key < k; });
    std::int32_t old = 0;
    if (it != e.end() && it->key == key)
    {
        old = it->value;
        if (value == 0)
            e.erase(it);
        else
            it->value = value;
    }
    else if (value != 0)
        e.insert(it, CStatEntry{key, value});
    // Called after the list is updated, so a callback that reads the stat gets the new value.
    // Setting the same value again calls nothing.
    if (old != value && list->changed)
        list->changed(unit, changer, key, old, value);
}

void CStatsAddUnitStat(CUnit* unit, std::int32_t stat, std::int32_t delta, std::int32_t layer)
{
    // Added as unsigned, so an overflow wraps instead of being undefined: 2147483647 plus 1
    // becomes -2147483648.
    if (unit)
        CStatsSetUnitStat(
            unit, stat,
            static_cast<std::int32_t>(static_cast<std::uint32_t>(CStatsGetUnitStat(unit, stat, layer)) +
                                      static_cast<std::uint32_t>(delta)),
            layer);
}

void CStatsSetChangeCallback(CUnit* unit, CStatChangedFn fn)
{
    // Creates the list if needed, so the callback can be set before the first stat arrives.
    if (unit)
        sList(unit)->changed = fn;
}

// The change callback goes with the list and is not called for the stats dropped; it has to be set
// again afterwards.
void CStatsFree(CUnit* unit)
{
    if (!unit)
        return;
    delete unit->stats;
    unit->stats = nullptr;
}

// The pointer returned holds only until a skill is added to or removed from this unit.
CSkill* CSkillsGetSkillByIdAndOwner(CUnit* unit, std::int32_t skill, std::int32_t owner)
{
    if (!unit || !unit->skills)
        return nullptr;
    for (CSkill& s : unit->skills->skills)
        if (s.id == skill && s.owner == owner)
            return &s;
    return nullptr;
}

CSkill* CSkillsGetSkill(CUnit* unit, std::int32_t skill)
{
    if (!unit || !unit->skills)
        return nullptr;
    for (CSkill& s : unit->skills->skills)
        if (s.id == skill)
            return &s;
    return nullptr;
}

CSkill* CSkillsSetBaseLevel(CUnit* unit, std::int32_t skill, std::int32_t level, int)
{
    if (!unit || skill < 0)
        return nullptr;
    // Only the entry with owner -1 is touched; the same skill granted by another owner keeps its
    // own level.
    CSkill* s = CSkillsGetSkillByIdAndOwner(unit, skill, -1);
    if (!s)
    {
        CSkillList* list = sSkills(unit);
        // The used skill is kept by index; growing the vector keeps indexes.
        list->skills.push_back(CSkill{});
        s = &list->skills.back();
        s->id = skill;
    }
    s->baseLevel = level;
    return s;
}

void CSkillsRemoveSkill(CUnit* unit, std::int32_t skill)
{
    if (!unit || !unit->skills)
        return;
    auto& v = unit->skills->skills;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].id == skill && v[i].owner == -1)
        {
            // The used index follows the shift: with 3 in use, removing entry 1 makes it 2, and
            // removing entry 3 clears it. The left and right skills are kept by id and need no
            // change.
            const auto at = static_cast<std::int32_t>(i);
            if (unit->skills->used == at)
                unit->skills->used = -1;
            else if (unit->skills->used > at)
                --unit->skills->used;
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Adds, updates or removes the entry of one owner. Note that owner comes before skill here, the
// other way round from the lookup.
void CSkillsAddOwnedSkill(CUnit* unit, std::int32_t owner, std::int32_t skill, std::int32_t level,
                          std::int32_t charges, bool remove)
{
    if (!unit)
        return;
    CSkill* s = CSkillsGetSkillByIdAndOwner(unit, skill, owner);
    if (remove)
    {
        if (!s)
            return;
        // A found entry proves that the skill list exists.
        auto& v = unit->skills->skills;
        // Taken before the erase, after which s would no longer point at this entry.
        const auto at = static_cast<std::int32_t>(s - v.data());
        if (unit->skills->used == at)
            unit->skills->used = -1;
        else if (unit->skills->used > at)
            --unit->skills->used;
        v.erase(v.begin() + at);
        return;
    }
    if (!s)
    {
        sSkills(unit)->skills.push_back(CSkill{});
        s = &unit->skills->skills.back();
        s->id = skill;
        s->owner = owner;
    }
    s->baseLevel = level;
    s->charges = charges;
}

void CSkillsSetLeftSkill(CUnit* unit, std::int32_t skill, std::int32_t owner)
{
    // The first half creates the list that the second half uses. The skill need not be known yet,
    // as it is looked up at each read.
    if (unit)
        sSkills(unit)->left = skill, unit->skills->leftOwner = owner;
}
void CSkillsSetRightSkill(CUnit* unit, std::int32_t skill, std::int32_t owner)
{
    if (unit)
        sSkills(unit)->right = skill, unit->skills->rightOwner = owner;
}
CSkill* CSkillsGetLeftSkill(CUnit* unit)
{
    return unit && unit->skills ? sBySide(unit, unit->skills->left, unit->skills->leftOwner) : nullptr;
}
CSkill* CSkillsGetRightSkill(CUnit* unit)
{
    return unit && unit->skills ? sBySide(unit, unit->skills->right, unit->skills->rightOwner) : nullptr;
}
CSkill* CSkillsGetUsedSkill(CUnit* unit)
{
    // The index is checked against the current size, so a stale one gives null instead of a read
    // past the end.
    if (!unit || !unit->skills || unit->skills->used < 0 ||
        unit->skills->used >= static_cast<std::int32_t>(unit->skills->skills.size()))
        return nullptr;
    return &unit->skills->skills[static_cast<std::size_t>(unit->skills->used)];
}
void CSkillsSetUsedSkill(CUnit* unit, CSkill* skill)
{
    if (!unit)
        return;
    if (!skill)
    {
        // Clearing does not create a list just to hold -1.
        if (unit->skills)
            unit->skills->used = -1;
        return;
    }
    // The skill must point into this unit's own list; a copy or another unit's entry would give a
    // meaningless index.
    sSkills(unit)->used = static_cast<std::int32_t>(skill - unit->skills->skills.data());
}
void CSkillsFree(CUnit* unit)
{
    if (!unit)
        return;
    // The light goes first, as the list holds the only reference used here to remove it.
    if (unit->skills)
        RemoveLight(unit->skills->light);
    delete unit->skills;
    unit->skills = nullptr;
}

// Creates the list when there is none, so the result is null only for a null unit.
CSkillList* CSkillsGetList(CUnit* unit) { return unit ? sSkills(unit) : nullptr; }

bool CUnitHasState(const CUnit* unit, std::int32_t state)
{
    // State 37 is bit 5 of word 1.
    return unit && state >= 0 && state < 256 && (unit->states[state >> 5] >> (state & 31) & 1u);
}
void CUnitSetStateBit(CUnit* unit, std::int32_t state, bool on)
{
    if (!unit || state < 0 || state >= 256)
        return;
    if (on)
        unit->states[state >> 5] |= 1u << (state & 31);
    else
        unit->states[state >> 5] &= ~(1u << (state & 31));
}

std::int32_t ClientSkillsGetSkillLevel(CUnit*, const CSkill* skill)
{
    // A negative item bonus cannot take the level below 0: 3 with -5 gives 0.
    return skill ? std::max(0, skill->baseLevel + skill->itemBonus) : 0;
}

bool ClientSkillsHasStateList(CUnit* unit, std::int32_t state)
{
    if (!unit || !unit->skills)
        return false;
    for (const CStateStat& e : unit->skills->stateStats)
        if (e.state == state)
            return true;
    return false;
}
// The value is written only on success, so a caller's default survives a miss.
bool ClientSkillsGetStateStat(CUnit* unit, std::int32_t state, std::int32_t stat, std::int32_t* value)
{
    if (!unit || !unit->skills)
        return false;
    for (const CStateStat& e : unit->skills->stateStats)
        if (e.state == state && e.stat == stat)
        {
            *value = e.value;
            return true;
        }
    return false;
}
void ClientSkillsSetStateStat(CUnit* unit, std::int32_t state, std::int32_t stat, std::int32_t value)
{
    if (!unit || state < 0 || state >= DataTblsGetStatesCount())
        return;
    // A known pair is overwritten even when the list is full; a new pair beyond 1024 entries is
    // dropped silently.
    auto& v = CSkillsGetList(unit)->stateStats;
    for (CStateStat& e : v)
        if (e.state == state && e.stat == stat)
        {
            e.value = value;
            return;
        }
    // Bounded by the tables: one entry per state and stat the server names.
    if (v.size() < 1024)
        v.push_back(CStateStat{state, stat, value});
}

void ClientSkillsDropStateList(CUnit* unit, std::int32_t state)
{
    if (unit && unit->skills)
        std::erase_if(unit->skills->stateStats, [state](const CStateStat& e) { return e.state == state; });
}

// Monsters and missiles use the seed in their own data; the rest, and those without data, share
// the one in the skill list.
Seed* ClientSkillsUnitSeed(CUnit* unit)
{
    if (!unit)
        return nullptr;
    if (CMonsterData* d = unit->type == CUNIT_MONSTER ? CMonsterGetData(unit) : nullptr)
        return &d->seed;
    if (unit->type == CUNIT_MISSILE && MissileGetData(unit))
        return &MissileGetData(unit)->body->seed;
    CSkillList* list = CSkillsGetList(unit);
    // Seeded once, so later calls continue the same row of numbers. The unit's id stands in when
    // initSeed is 0, and freeing the skills makes the next call seed afresh.
    if (!list->seeded)
    {
        SeedInitLow(&list->seed, unit->initSeed ? unit->initSeed : unit->id);
        list->seeded = true;
    }
    return &list->seed;
}
