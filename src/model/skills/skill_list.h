// The unit's skill list: the chain of skill records (one per skill the unit knows, plus
// one per skill an item grants through charges), the skills assigned to each hand and the
// one in use; levels with their bonuses from stats, the passive stat lists that known
// skills put on their owner, default skills, and the per-class skill tables.
#pragma once

#include <cstdint>

struct Unit;
struct SkillsRecord;

struct Skill
{
    const SkillsRecord* row;
    Skill* next;
    std::uint32_t mode;
    std::uint32_t flags; // the server's skill code's own
    std::uint32_t targetUnitId;
    std::uint32_t targetUnitType;
    std::uint32_t secondUnitId; // 0xFFFFFFFF when none
    std::uint32_t stepValue;
    std::int32_t baseLevel;
    std::int32_t bonusLevels;
    std::int32_t quantity;
    std::uint32_t ownerId; // SKILLS_OWN for the unit's own skill, else the granting item's id
    std::int32_t charges;
    std::uint32_t charged; // 1 on records added for an item
};

struct SkillList
{
    std::uint32_t pool;
    Skill* first;
    Skill* left;
    Skill* right;
    Skill* used;
    std::uint32_t clientLight;
};

inline constexpr std::uint32_t SKILLS_OWN = 0xFFFFFFFFu;
inline constexpr std::int32_t SKILLS_DEFAULT_MAX_LEVEL = 20;
inline constexpr std::uint32_t SKILLS_MODE_LIMIT = 33;
inline constexpr std::int32_t SKILLS_NO_CHARCLASS = 7;

// The state of bonus levels and the cap of single-skill bonuses the skill levels read.
inline constexpr std::int32_t SKILLS_STATE_BONUS_LEVELS = 134;
inline constexpr std::int32_t SKILLS_SINGLE_SKILL_CAP = 3;

// ---- lists and records ----

// A zero-filled list with the pool set; the caller stores it in the unit.
SkillList* SkillsAllocList(std::uint32_t pool);
// Frees every record and the list into the unit's pool and clears the unit's field.
void SkillsFreeList(Unit* unit);
// Adds the skill (base level 1) or raises the unit's own record; null for a null unit, an
// id outside the table or a unit without a list.
Skill* SkillsAddSkillRecord(Unit* unit, std::int32_t skillId);
void SkillsRemoveSkill(Unit* unit, std::int32_t skillId);
void SkillsRemoveSkillEx(Unit* unit, std::int32_t skillId, int decrement);
void SkillsSetBaseLevel(Unit* unit, std::int32_t skillId, std::int32_t level, int removeAtZero);
// Item-granted skills, players only.
void SkillsAddOwnedSkill(Unit* unit, std::uint32_t ownerId, std::int32_t skillId, std::int32_t level,
                         std::int32_t charges, int remove);
void SkillsInitDefaultSkills(Unit* unit);

// ---- lookup ----

Skill* SkillsGetSkillByIdAndOwner(Unit* unit, std::int32_t skillId, std::uint32_t ownerId);
// The unit's own record wins; among item records the higher base level, the earlier on a
// tie. Records with the charged marker are passed over.
Skill* SkillsGetSkillById(Unit* unit, std::int32_t skillId);
Skill* SkillsListGetFirst(SkillList* list);
Skill* SkillsGetNextSkill(Skill* skill);

// ---- hands and the skill in use ----

Skill* SkillsSetLeftSkill(Unit* unit, std::int32_t skillId, std::uint32_t ownerId);
Skill* SkillsSetRightSkill(Unit* unit, std::int32_t skillId, std::uint32_t ownerId);
Skill* SkillsListGetLeft(SkillList* list);
Skill* SkillsListGetRight(SkillList* list);
void SkillsListSetInUse(SkillList* list, Skill* skill);
Skill* SkillsListGetInUse(SkillList* list);
std::uint32_t SkillsSwapClientLight(Unit* unit, std::uint32_t light);

// ---- record fields ----

const SkillsRecord* SkillsGetSkillsRow(const Skill* skill);
std::int32_t SkillsGetSkillId(const Skill* skill);
std::uint32_t SkillsGetSkillMode(const Skill* skill);
void SkillsSetSkillMode(Skill* skill, std::uint32_t mode);
std::uint32_t SkillsGetSkillModeOfUnit(const Unit* unit, const Skill* skill);
std::uint32_t SkillsGetFlags(const Skill* skill);
void SkillsSetFlags(Skill* skill, std::uint32_t flags);
std::uint32_t SkillsGetTargetUnitId(const Skill* skill);
void SkillsSetTargetUnitId(Skill* skill, std::uint32_t id);
std::uint32_t SkillsGetTargetUnitType(const Skill* skill);
void SkillsSetTargetUnitType(Skill* skill, std::uint32_t type);
std::uint32_t SkillsGetSecondUnitId(const Skill* skill);
void SkillsSetSecondUnitId(Skill* skill, std::uint32_t id);
std::uint32_t SkillsGetStepValue(const Skill* skill);
void SkillsSetStepValue(Skill* skill, std::uint32_t value);
std::int32_t SkillsGetQuantity(const Skill* skill);
void SkillsSetQuantity(Skill* skill, std::int32_t quantity);
std::uint32_t SkillsGetOwnerIdChecked(const Skill* skill);
int SkillsGetOwnerInfo(const Skill* skill, std::uint32_t* ownerId, std::int32_t* skillId, std::int32_t* level,
                       std::int32_t* charges);
// The animation sequence a skill plays for the unit; 0 for none.
std::int32_t SkillsGetSeqNum(const Unit* unit, const Skill* skill);

// ---- levels ----

std::int32_t SkillsGetSkillLevel(const Unit* unit, const Skill* skill, int withBonus);
std::int32_t SkillsGetBonusLevels(const Unit* unit, const Skill* skill);
std::int32_t SkillsGetSkillBonus(Unit* unit, std::int32_t skillId);
std::int32_t SkillsGetLevelById(Unit* unit, std::int32_t skillId);
void SkillsSetItemBonus(Unit* unit, std::int32_t skillId, std::int32_t value);
void SkillsAddItemBonus(Unit* unit, std::int32_t skillId, std::int32_t amount);

// ---- passive effects ----

std::int32_t SkillsGetPassiveState(std::int32_t skillId);
void SkillsApplyPassiveStats(Unit* unit, std::int32_t skillId);
struct StatList;
StatList* SkillsGetPassiveList(Unit* unit, std::int32_t state, std::int32_t level);
void SkillsRefreshAllPassives(Unit* unit);

// ---- classes ----

std::int32_t SkillsGetCharClass(std::int32_t skillId);
bool SkillsTryGetCharClass(std::int32_t skillId, std::int32_t* playerClass);
std::int32_t SkillsGetClassSkillCount(std::int32_t playerClass);
std::int32_t SkillsGetClassSkillId(std::int32_t playerClass, std::int32_t n);
