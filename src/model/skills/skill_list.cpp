// Skill lists and records. Records come from the unit's pool and are appended to the
// chain; every level change brings the skill's passive stat list up to date.
#include "model/skills/skill_list.h"

#include "model/skills/skill_calc.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "tables/general_tables.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "tables/states.h"
#include "util/mem.h"

namespace
{
// Keeps a unit's skill records in one singly linked chain, where a record is found by skill id
// plus owner id: the unit's own records carry SKILLS_OWN, an item's carry the item's id. The hand
// and in-use slots point straight into that chain, so a record has to leave the slots before it is
// freed. For an own skill the usual path is to create or change its record, add up its level from
// base and bonuses, and rebuild the stat list tied to its passive state. That rebuild looks the
// record up again, so it runs after the chain or level has changed.
constexpr std::int32_t kPlayerClassWithSecondHand = 6;
constexpr std::int32_t kSecondHandSkill = 5;
constexpr std::uint32_t kSecondHandMode = 16;
constexpr std::uint32_t kItemSkillDefaultMode = 10;

// A record without a table row reads as id 0, the same as a record of skill 0.
std::int32_t sId(const Skill* skill) { return skill && skill->row ? skill->row->wSkill : 0; }

bool sIsOwn(const Skill* skill) { return skill->ownerId == SKILLS_OWN; }

Skill* sOwnRecord(Unit* unit, std::int32_t skillId)
{
    return SkillsGetSkillByIdAndOwner(unit, skillId, SKILLS_OWN);
}

// Reinterprets an unsigned table column as signed: 0xFFFF comes back as -1, so callers can reject
// it with a plain test for below zero.
std::int32_t sSigned16(std::uint16_t value) { return static_cast<std::int16_t>(value); }

// Walks the addresses of the links, so an empty list needs no special case. Adding at the tail
// keeps the oldest record first, which decides ties in SkillsGetSkillById.
void sAppend(SkillList* list, Skill* skill)
{
    Skill** link = &list->first;
    while (*link)
        link = &(*link)->next;
    *link = skill;
}

// Leaves the left, right and used slots alone; the caller must clear them first or they would
// point at freed memory.
void sUnlinkAndFree(Unit* unit, Skill* skill)
{
    SkillList* list = unit->skills;
    for (Skill** link = &list->first; *link; link = &(*link)->next)
        if (*link == skill)
        {
            *link = skill->next;
            break;
        }
    POOL_FREE(list->pool, skill);
}

Skill* sNewRecord(SkillList* list, const SkillsRecord* row)
{
    // The zero fill below gives a null next, which ends the chain once the record is appended, and
    // a charged marker of 0, which makes the record visible to SkillsGetSkillById.
    auto* skill = static_cast<Skill*>(POOL_ALLOC(list->pool, sizeof(Skill), 0));
    *skill = {};
    skill->row = row;
    return skill;
}
} // namespace

SkillList* SkillsAllocList(std::uint32_t pool)
{
    auto* list = static_cast<SkillList*>(POOL_ALLOC(pool, sizeof(SkillList), 0));
    *list = {};
    list->pool = pool;
    return list;
}

void SkillsFreeList(Unit* unit)
{
    if (!unit || !unit->skills)
        return;
    SkillList* list = unit->skills;
    for (Skill* skill = list->first; skill;)
    {
        // The link is read before the record is freed, since the record can't be touched
        // afterwards.
        Skill* next = skill->next;
        POOL_FREE(list->pool, skill);
        skill = next;
    }
    // Records go back to the list's pool but the list itself to the unit's, so the list must have
    // been allocated from the unit's pool.
    POOL_FREE(unit->pool, list);
    unit->skills = nullptr;
}

// Calling this again for a known skill raises its base level by one instead of adding a second own
// record. Either way the passive stats are brought up to date before the return.
Skill* SkillsAddSkillRecord(Unit* unit, std::int32_t skillId)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!unit || !row || !unit->skills)
        return nullptr;
    const std::int32_t passiveState = SkillsGetPassiveState(skillId);
    if (passiveState > 0)
        StatesSetUnitState(unit, passiveState, 1);
    if (Skill* own = sOwnRecord(unit, skillId))
    {
        // A table maximum of 0 or less falls back to 20: a player's record at 19 goes to 20 and
        // then stays there. Monsters skip the cap.
        const std::int32_t cap = row->nMaxlvl > 0 ? row->nMaxlvl : SKILLS_DEFAULT_MAX_LEVEL;
        if (unit->unitType == UNIT_MONSTER || own->baseLevel < cap)
            ++own->baseLevel;
        SkillsApplyPassiveStats(unit, skillId);
        return own;
    }
    Skill* skill = sNewRecord(unit->skills, row);
    skill->baseLevel = 1;
    skill->ownerId = SKILLS_OWN;
    // The starting mode depends on who learns the skill: monsters take nMonanim, class 6 takes
    // mode 16 for skill 5, and the rest take nAnim. The int8 cast sign-extends, so a negative
    // column value becomes a very large mode.
    if (unit->unitType == UNIT_MONSTER)
        skill->mode = static_cast<std::uint32_t>(static_cast<std::int8_t>(row->nMonanim));
    else if (unit->unitType == UNIT_PLAYER && unit->classId == kPlayerClassWithSecondHand &&
             skillId == kSecondHandSkill)
        skill->mode = kSecondHandMode;
    else
        skill->mode = static_cast<std::uint32_t>(static_cast<std::int8_t>(row->nAnim));
    sAppend(unit->skills, skill);
    SkillsApplyPassiveStats(unit, skillId);
    return skill;
}

void SkillsRemoveSkill(Unit* unit, std::int32_t skillId) { SkillsRemoveSkillEx(unit, skillId, 1); }

// With decrement set, the skill loses one level and its record stays while the level is above 0: 3
// becomes 2 and is kept, 1 becomes 0 and is freed. Without it the record goes whatever its level.
void SkillsRemoveSkillEx(Unit* unit, std::int32_t skillId, int decrement)
{
    if (!unit || !unit->skills || !unit->skills->first || !DataTblsGetSkillsRecord(skillId))
        return;
    const std::int32_t passiveState = SkillsGetPassiveState(skillId);
    if (passiveState > 0)
        StatesSetUnitState(unit, passiveState, 0);
    SkillList* list = unit->skills;
    Skill* own = sOwnRecord(unit, skillId);
    // The hand falls back to the unit's own skill 0. If the unit has no such record the call
    // changes nothing, which is why the hands are tested again before the free.
    if (own && list->left == own)
        SkillsSetLeftSkill(unit, 0, SKILLS_OWN);
    if (own && list->right == own)
        SkillsSetRightSkill(unit, 0, SKILLS_OWN);
    if (own && list->used == own)
        list->used = nullptr;
    if (!own)
    {
        SkillsApplyPassiveStats(unit, skillId);
        return;
    }
    if (decrement)
    {
        --own->baseLevel;
        if (own->baseLevel > 0)
        {
            SkillsApplyPassiveStats(unit, skillId);
            return;
        }
    }
    // A hand may still name the record when skill 0 itself goes.
    if (list->left == own)
        list->left = nullptr;
    if (list->right == own)
        list->right = nullptr;
    // The order matters: the passive refresh looks the skill up again and drops the stat list only
    // once the record is out of the chain.
    sUnlinkAndFree(unit, own);
    SkillsApplyPassiveStats(unit, skillId);
}

// Sets the level outright, without the table's cap. A missing record is first made by
// SkillsAddSkillRecord at level 1 and then overwritten. Level 0 removes the skill only if
// removeAtZero is set; otherwise a record of base level 0 stays, as sBonusRecord needs.
void SkillsSetBaseLevel(Unit* unit, std::int32_t skillId, std::int32_t level, int removeAtZero)
{
    if (level == 0 && removeAtZero)
    {
        SkillsRemoveSkillEx(unit, skillId, 0);
        SkillsApplyPassiveStats(unit, skillId);
        return;
    }
    Skill* own = unit ? sOwnRecord(unit, skillId) : nullptr;
    if (!own)
        own = SkillsAddSkillRecord(unit, skillId);
    if (!own)
        return;
    own->baseLevel = level;
    SkillsApplyPassiveStats(unit, skillId);
}

// Grants or takes back the record an item's charges give. A level below 1 is refused on both
// paths, so a removal must pass at least 1 too. Granting again with the same owner and skill
// reuses the record and overwrites its level and charges.
void SkillsAddOwnedSkill(Unit* unit, std::uint32_t ownerId, std::int32_t skillId, std::int32_t level,
                         std::int32_t charges, int remove)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!unit || unit->unitType != UNIT_PLAYER || level < 1 || !row || !unit->skills)
        return;
    SkillList* list = unit->skills;
    Skill* skill = SkillsGetSkillByIdAndOwner(unit, skillId, ownerId);
    if (!remove)
    {
        if (!skill)
        {
            skill = sNewRecord(list, row);
            const std::uint32_t anim = row->nAnim;
            // Only these animation values are taken over as the mode; other values become 10.
            const bool playable = anim == 7 || anim == 8 || anim == 10 || anim == 11 || anim == 18;
            skill->mode = playable ? anim : kItemSkillDefaultMode;
            skill->ownerId = ownerId;
            sAppend(list, skill);
        }
        // The marker makes SkillsGetSkillById pass the record over, so a charged skill feeds
        // neither SkillsGetLevelById nor the passive stats.
        skill->charged = 1;
        skill->baseLevel = level;
        skill->charges = charges;
        return;
    }
    if (!skill)
        return;
    if (list->left == skill)
        SkillsSetLeftSkill(unit, 0, SKILLS_OWN);
    if (list->right == skill)
        SkillsSetRightSkill(unit, 0, SKILLS_OWN);
    if (list->used && sId(list->used) == skillId)
        list->used = nullptr;
    // Reached with the hand unchanged when the unit has no own skill 0 to fall back to; the slot
    // is emptied so it doesn't outlive the record.
    if (list->left == skill)
        list->left = nullptr;
    if (list->right == skill)
        list->right = nullptr;
    sUnlinkAndFree(unit, skill);
}

void SkillsInitDefaultSkills(Unit* unit)
{
    if (!unit || !unit->skills)
        return;
    // An own skill 0 record marks the defaults as already given. Without this test a second call
    // would raise the level of each default skill through SkillsAddSkillRecord.
    if (!sOwnRecord(unit, 0))
    {
        const CharStatsRecord* cls = unit->unitType == UNIT_PLAYER
                                         ? DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId))
                                         : nullptr;
        // Leaves before anything is added, so a player whose class has no table row gets no skill
        // 0 and no hands.
        if (unit->unitType == UNIT_PLAYER && !cls)
            return;
        SkillsAddSkillRecord(unit, 0);
        if (cls)
            for (std::uint16_t id : cls->wSkill)
                if (DataTblsGetSkillsRecord(id))
                    SkillsAddSkillRecord(unit, id);
    }
    SkillList* list = unit->skills;
    // A hand that is already set is kept; only empty ones receive skill 0.
    if (list->left)
    {
        if (!list->right)
            SkillsSetRightSkill(unit, 0, SKILLS_OWN);
        return;
    }
    SkillsSetLeftSkill(unit, 0, SKILLS_OWN);
    if (!list->right)
        SkillsSetRightSkill(unit, 0, SKILLS_OWN);
}

// ---- lookup ----

Skill* SkillsGetSkillByIdAndOwner(Unit* unit, std::int32_t skillId, std::uint32_t ownerId)
{
    if (!unit || !unit->skills)
        return nullptr;
    for (Skill* skill = unit->skills->first; skill; skill = skill->next)
        if (sId(skill) == skillId && skill->ownerId == ownerId)
            return skill;
    return nullptr;
}

Skill* SkillsGetSkillById(Unit* unit, std::int32_t skillId)
{
    if (!unit || !unit->skills)
        return nullptr;
    Skill* best = nullptr;
    for (Skill* skill = unit->skills->first; skill; skill = skill->next)
    {
        // Charged records are skipped before the owner test, so they can't win even with the
        // highest level.
        if (sId(skill) != skillId || skill->charged)
            continue;
        if (sIsOwn(skill))
            return skill;
        // Strictly greater, so of two records at level 4 the one earlier in the chain is returned.
        if (!best || skill->baseLevel > best->baseLevel)
            best = skill;
    }
    return best;
}

Skill* SkillsListGetFirst(SkillList* list) { return list ? list->first : nullptr; }
Skill* SkillsGetNextSkill(Skill* skill) { return skill ? skill->next : nullptr; }

// ---- hands ----

static Skill* sSetHand(Unit* unit, std::int32_t skillId, std::uint32_t ownerId, bool left)
{
    // The id may come from a client's request: one outside the table is refused.
    if (!DataTblsGetSkillsRecord(skillId))
        return nullptr;
    // A match also proves that the unit and its list exist, which the assignment below relies on.
    // When there is none, the hand keeps its previous skill.
    Skill* skill = SkillsGetSkillByIdAndOwner(unit, skillId, ownerId);
    if (!skill)
        return nullptr;
    (left ? unit->skills->left : unit->skills->right) = skill;
    return skill;
}

Skill* SkillsSetLeftSkill(Unit* unit, std::int32_t skillId, std::uint32_t ownerId)
{
    return sSetHand(unit, skillId, ownerId, true);
}
Skill* SkillsSetRightSkill(Unit* unit, std::int32_t skillId, std::uint32_t ownerId)
{
    return sSetHand(unit, skillId, ownerId, false);
}
Skill* SkillsListGetLeft(SkillList* list)
{
    // The list must not be null here, unlike in SkillsListGetFirst and SkillsListGetInUse, which
    // return null for it.
    MX_CHECK(list);
    return list->left;
}
Skill* SkillsListGetRight(SkillList* list)
{
    MX_CHECK(list);
    return list->right;
}
void SkillsListSetInUse(SkillList* list, Skill* skill)
{
    if (list)
        list->used = skill;
}
Skill* SkillsListGetInUse(SkillList* list) { return list ? list->used : nullptr; }

// Hands back the previous value so that a caller can tell whether it changed; 0 also stands for a
// unit without a list.
std::uint32_t SkillsSwapClientLight(Unit* unit, std::uint32_t light)
{
    if (!unit || !unit->skills)
        return 0;
    const std::uint32_t old = unit->skills->clientLight;
    unit->skills->clientLight = light;
    return old;
}

// ---- record fields ----

const SkillsRecord* SkillsGetSkillsRow(const Skill* skill) { return skill ? skill->row : nullptr; }
std::int32_t SkillsGetSkillId(const Skill* skill) { return sId(skill); }
std::uint32_t SkillsGetSkillMode(const Skill* skill) { return skill ? skill->mode : 0; }
void SkillsSetSkillMode(Skill* skill, std::uint32_t mode)
{
    // A mode of 33 or more is dropped without notice and the old one stays.
    if (skill && mode < SKILLS_MODE_LIMIT)
        skill->mode = mode;
}
std::uint32_t SkillsGetSkillModeOfUnit(const Unit* unit, const Skill* skill)
{
    return unit && skill ? skill->mode : 0;
}
std::uint32_t SkillsGetFlags(const Skill* skill) { return skill ? skill->flags : 0; }
void SkillsSetFlags(Skill* skill, std::uint32_t flags)
{
    MX_CHECK(skill);
    skill->flags = flags;
}
// Generates a getter and setter pair for one field. Both require a record, while
// SkillsGetSkillMode and SkillsGetFlags return 0 for null.
#define MX_SKILL_FIELD(Name, field, Type)                                                                         \
    Type SkillsGet##Name(const Skill* skill)                                                                      \
    {                                                                                                             \
        MX_CHECK(skill);                                                                                          \
        return skill->field;                                                                                      \
    }                                                                                                             \
    void SkillsSet##Name(Skill* skill, Type value)                                                                \
    {                                                                                                             \
        MX_CHECK(skill);                                                                                          \
        skill->field = value;                                                                                     \
    }
// This line, for example, defines SkillsGetTargetUnitId and SkillsSetTargetUnitId.
MX_SKILL_FIELD(TargetUnitId, targetUnitId, std::uint32_t)
MX_SKILL_FIELD(TargetUnitType, targetUnitType, std::uint32_t)
MX_SKILL_FIELD(SecondUnitId, secondUnitId, std::uint32_t)
MX_SKILL_FIELD(StepValue, stepValue, std::uint32_t)
MX_SKILL_FIELD(Quantity, quantity, std::int32_t)
#undef MX_SKILL_FIELD

std::uint32_t SkillsGetOwnerIdChecked(const Skill* skill)
{
    MX_CHECK(skill);
    return skill->ownerId;
}

// Returns 0 and leaves the outputs untouched for the unit's own skill, so they may be read only
// after a 1. Each output pointer may be null if the caller doesn't need that value.
int SkillsGetOwnerInfo(const Skill* skill, std::uint32_t* ownerId, std::int32_t* skillId, std::int32_t* level,
                       std::int32_t* charges)
{
    MX_CHECK(skill);
    if (sIsOwn(skill))
        return 0;
    if (ownerId)
        *ownerId = skill->ownerId;
    if (skillId)
        *skillId = sId(skill);
    if (level)
        *level = skill->baseLevel;
    if (charges)
        *charges = skill->charges;
    return 1;
}

std::int32_t SkillsGetSeqNum(const Unit* unit, const Skill* skill)
{
    if (!unit || !skill || !skill->row)
        return 0;
    if (unit->unitType == UNIT_PLAYER)
        return skill->row->nSeqnum;
    // Units other than players take the sequence from their monster row, in the slot that lists
    // this skill; the first matching slot counts. Skill 199 is answered with 0 before the row is
    // read.
    const std::int32_t id = sId(skill);
    if (id == 199)
        return 0;
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    if (!mon)
        return 0;
    for (int slot = 0; slot < MONSTATS_SKILLS; ++slot)
        if (mon->nSkill[slot] == id)
            return mon->nSkillSeq[slot];
    return 0;
}

// ---- levels ----

std::int32_t SkillsGetSkillLevel(const Unit* unit, const Skill* skill, int withBonus)
{
    if (!unit || !skill)
        return 0;
    // Summed in 64 bits so that base plus bonus can't overflow before the clamp. The result lies
    // between 0 and the table's maximum: base 1 with a bonus of -3 gives 0. Item records get no
    // bonus.
    std::int64_t level = skill->baseLevel;
    if (withBonus && sIsOwn(skill))
        level += SkillsGetBonusLevels(unit, skill);
    if (level < 0)
        return 0;
    const std::int64_t max = DataTblsGetMaxLevel(0);
    return static_cast<std::int32_t>(level > max ? max : level);
}

// Adds up the bonus from unit stats and the record's own bonusLevels without clamping, so the
// result can be negative; SkillsGetSkillLevel does the limiting.
std::int32_t SkillsGetBonusLevels(const Unit* unit, const Skill* skill)
{
    if (!skill || !skill->row)
        return 0;
    const SkillsRecord* row = skill->row;
    const std::int32_t s = row->wSkill;
    const auto layer = static_cast<std::uint16_t>(s);
    std::int32_t g = StatsGetUnitStat(unit, kStatAllSkills, 0) + skill->bonusLevels;
    if (StatesHasState(unit, SKILLS_STATE_BONUS_LEVELS))
        g += 2;
    const std::int32_t single = StatsGetUnitStat(unit, kStatOwnedSkill, layer);
    // Only the upper side is capped: 5 becomes 3, while 2 or -1 stays as it is.
    const std::int32_t capped = single > SKILLS_SINGLE_SKILL_CAP ? SKILLS_SINGLE_SKILL_CAP : single;
    // The cap depends on who uses the skill. With a single-skill bonus of 5, a player of the
    // skill's class gets 3 and a player of another class gets 5. A unit that isn't a player gets 3
    // once it has a base level of its own, otherwise 5.
    if (!unit || unit->unitType != UNIT_PLAYER)
        g += skill->baseLevel > 0 ? capped : single;
    else if (static_cast<std::int32_t>(unit->classId) == SkillsGetCharClass(s))
    {
        const auto cls = static_cast<std::uint16_t>(unit->classId);
        g += StatsGetUnitStat(unit, kStatClassSkills, cls);
        const SkillDescRecord* desc = DataTblsGetSkillDescRecord(row->wSkilldesc);
        // Each class has eight layers for its skill pages, and pages count from 1: class 3, page 2
        // reads layer 3 * 8 + 2 - 1 = 25. Page 0 means no page bonus.
        if (desc && desc->nSkillpage != 0)
            g += StatsGetUnitStat(unit, kStatSkillTab,
                                  static_cast<std::uint16_t>((cls * 8 + desc->nSkillpage - 1) & 0xFFFF));
        g += capped;
    }
    else
        g += single;
    if (row->nEType != 0)
        g += StatsGetUnitStat(unit, kStatElementalSkills, row->nEType);
    // Added in full for players and other units alike, outside the cap above.
    g += StatsGetUnitStat(unit, kStatClassOnlySkill, layer);
    return g;
}

std::int32_t SkillsGetSkillBonus(Unit* unit, std::int32_t skillId)
{
    const Skill* own = sOwnRecord(unit, skillId);
    return own ? SkillsGetBonusLevels(unit, own) : 0;
}

// An unknown skill gives 0, because SkillsGetSkillLevel accepts the null record.
std::int32_t SkillsGetLevelById(Unit* unit, std::int32_t skillId)
{
    return unit ? SkillsGetSkillLevel(unit, SkillsGetSkillById(unit, skillId), 1) : 0;
}

// The own record that bonus levels go on; a positive bonus makes one of base level 0.
static Skill* sBonusRecord(Unit* unit, std::int32_t skillId, std::int32_t amount)
{
    if (Skill* own = sOwnRecord(unit, skillId))
        return own;
    // A zero or negative bonus has nothing to act on without a record, so none is made for it.
    if (amount < 1 || !SkillsAddSkillRecord(unit, skillId))
        return nullptr;
    // The new record starts at base level 1; it is put back to 0 so that only the bonus counts.
    // Passing 0 for removeAtZero keeps it from being deleted at once.
    SkillsSetBaseLevel(unit, skillId, 0, 0);
    return sOwnRecord(unit, skillId);
}

// Replaces the earlier bonus rather than adding to it. Setting 0 keeps the record in the chain.
void SkillsSetItemBonus(Unit* unit, std::int32_t skillId, std::int32_t value)
{
    Skill* own = sBonusRecord(unit, skillId, value);
    if (!own)
        return;
    own->bonusLevels = value;
    SkillsApplyPassiveStats(unit, skillId);
}

void SkillsAddItemBonus(Unit* unit, std::int32_t skillId, std::int32_t amount)
{
    Skill* own = sBonusRecord(unit, skillId, amount);
    if (!own)
        return;
    // The 64-bit sum is clamped to 0 through INT32_MAX: a bonus of 3 with an amount of -5 ends at
    // 0, not -2.
    const std::int64_t sum = std::int64_t(own->bonusLevels) + amount;
    own->bonusLevels = sum < 0 ? 0 : static_cast<std::int32_t>(sum > INT32_MAX ? INT32_MAX : sum);
}

// ---- passive effects ----

std::int32_t SkillsGetPassiveState(std::int32_t skillId)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row)
        return 0;
    // Negative column values and unknown skills both come out as 0, so callers need only test for
    // above 0.
    const std::int32_t state = sSigned16(row->wPassivestate);
    return state < 0 ? 0 : state;
}

// Finds or creates the stat list for a state, or removes it when level is 0. The null return for
// level 0 tells SkillsApplyPassiveStats that there is nothing to fill.
StatList* SkillsGetPassiveList(Unit* unit, std::int32_t state, std::int32_t level)
{
    if (!unit)
        return nullptr;
    StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state));
    if (level == 0)
    {
        if (list)
        {
            // Unmerged while the list still exists; after the free it could no longer be passed
            // on.
            StatsUnmergeList(unit, list);
            StatsFreeList(list);
        }
        return nullptr;
    }
    if (!list)
    {
        list = StatsAllocList(unit->pool, 0, 0, unit->unitType, unit->unitId);
        StatsSetState(list, static_cast<std::uint32_t>(state));
        StatsAddListToUnit(unit, list, 1);
    }
    return list;
}

// Makes the skill's passive stat list match its present level, so it can be called after any
// change, including a removal. Skills without a valid passive state are left alone.
void SkillsApplyPassiveStats(Unit* unit, std::int32_t skillId)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!unit || !row)
        return;
    const std::int32_t state = SkillsGetPassiveState(skillId);
    if (state < 1 || state >= DataTblsGetStatesCount())
        return;
    const Skill* record = SkillsGetSkillById(unit, skillId);
    const std::int32_t auraState = sSigned16(row->wAurastate);
    // A skill the unit no longer knows, or one whose aura state is on the unit, must not keep its
    // passive stats, so the list is taken away.
    if (!record || (auraState > 0 && StatesHasState(unit, auraState)))
    {
        SkillsGetPassiveList(unit, state, 0);
        return;
    }
    const std::int32_t level = SkillsGetSkillLevel(unit, record, 1);
    StatList* list = SkillsGetPassiveList(unit, state, level);
    if (!list)
        return;
    // The list stores the level it was filled for. If that hasn't changed, the calcs are not run
    // again.
    if (StatsGetListStat(list, kStatStateSkillLevel, 0) == level)
        return;
    const std::int32_t itype = sSigned16(row->wPassiveitype);
    // The item type becomes the layer of the passive stats; without a positive type they go to
    // layer 0.
    const auto layer = static_cast<std::uint16_t>(itype > 0 ? itype : 0);
    for (int i = 0; i < 5; ++i)
    {
        const std::int32_t stat = sSigned16(row->wPassivestat[i]);
        // The first stat outside the table ends the loop, so entries must be filled from the
        // front: a gap in slot 1 hides slots 2 to 4.
        if (stat < 0 || stat >= DataTblsGetItemStatCostCount())
            break;
        const std::int32_t value = SkillsEvaluateCalc(unit, row->nPassivecalc[i], skillId, level);
        StatsSetStatInListIfAny(list, stat, value, layer);
    }
    StatsSetStatInListIfAny(list, kStatStateSkill, skillId, 0);
    // Written after the values, as the mark that the early return above compares against on the
    // next call.
    StatsSetStatInListIfAny(list, kStatStateSkillLevel, level, 0);
    StatesSetChanged(unit, state, 1);
}

void SkillsRefreshAllPassives(Unit* unit)
{
    const std::uint16_t* passives = DataTblsGetPassiveSkillList();
    const std::int32_t count = DataTblsGetPassiveSkillCount();
    for (std::int32_t i = 0; passives && i < count; ++i)
    {
        const std::int32_t id = passives[i];
        const std::int32_t state = SkillsGetPassiveState(id);
        // Refreshes only skills whose passive state is already on the unit; it doesn't turn states
        // on.
        if (state > 0 && SkillsGetSkillById(unit, id) && StatesHasState(unit, state))
            SkillsApplyPassiveStats(unit, id);
    }
}

// ---- classes ----

std::int32_t SkillsGetCharClass(std::int32_t skillId)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    // A class number outside the range is treated like a missing row, so a result other than
    // SKILLS_NO_CHARCLASS is below SKILLS_CLASS_COUNT.
    if (!row || row->nCharclass >= SKILLS_CLASS_COUNT)
        return SKILLS_NO_CHARCLASS;
    return row->nCharclass;
}

// The output is written even when the result is false; it then holds SKILLS_NO_CHARCLASS.
bool SkillsTryGetCharClass(std::int32_t skillId, std::int32_t* playerClass)
{
    MX_CHECK(playerClass);
    *playerClass = SkillsGetCharClass(skillId);
    return *playerClass != SKILLS_NO_CHARCLASS;
}

std::int32_t SkillsGetClassSkillCount(std::int32_t playerClass)
{
    return playerClass >= 0 && playerClass < SKILLS_CLASS_COUNT ? DataTblsGetClassSkillCount(playerClass) : 0;
}

std::int32_t SkillsGetClassSkillId(std::int32_t playerClass, std::int32_t n)
{
    // The count is 0 for an invalid class, so this one test rejects a bad class as well as a bad
    // index, before the list is fetched.
    if (n < 0 || n >= SkillsGetClassSkillCount(playerClass))
        return -1;
    const std::uint16_t* list = DataTblsGetClassSkillList(playerClass);
    return list ? list[n] : -1;
}
