// The unit's skill list: the chain of skill records and the skills assigned to each hand
// and in use. The skill records and their operations are the skills unit's; this holds
// the list record the unit keeps and its release.
#pragma once

#include <cstdint>

struct Unit;
struct Skill;

struct SkillList
{
    std::uint32_t pool;
    Skill* first;
    Skill* left;
    Skill* right;
    Skill* used;
    std::uint32_t clientLight;
};

// A zero-filled list with the pool set; the caller stores it in the unit.
SkillList* SkillsAllocList(std::uint32_t pool);
// Frees the list into the unit's pool and clears the unit's skill list field.
void SkillsFreeList(Unit* unit);
