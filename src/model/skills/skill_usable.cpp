// Skill usability and learning requirements.
#include "model/skills/skill_usable.h"

#include <utility>

#include "model/items/equipment_rules.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "tables/composit.h"
#include "tables/items/item_types.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// While this state is set, mana costs are checked against life.
constexpr std::int32_t kStateBloodMana = 114;
constexpr std::int32_t kStateCooldown = 121;
// This state waives a player's minimum mana for starting a skill, but not the skill's cost.
constexpr std::int32_t kStateFreeStart = 12;
constexpr std::uint16_t kDisguiseDoFunc = 116;
constexpr std::uint32_t kItemFlagNoStrike = 0x4000 | 0x100;

// The tables keep these fields unsigned, with unset entries as negative numbers: 0xFFFF has to
// read as -1 here, or it would pass for a huge type or id.
std::int32_t sType(std::uint16_t value) { return static_cast<std::int16_t>(value); }

bool sThrowable(Unit* item)
{
    return item && (ItemsIsThrowable(item) || StatsGetUnitStatFromList(item, kStatThrowable, 0) != 0);
}

// Always overwrites the output, with null when the other hand is empty.
bool sOtherHandOf(Inventory* inventory, Unit* weapon, Unit** other)
{
    *other = SkillsGetOtherHandItem(inventory, static_cast<std::int32_t>(ItemsGetBodyLoc(weapon)));
    return *other != nullptr;
}

// Scrolls need a quantity left. Beyond that, just skills 2, 4 and 5 have rules here, and they
// differ in whether the active weapon or the one in the other hand is tested.
bool sHandsAllow(Unit* unit, const Skill* skill, const SkillsRecord* row)
{
    if (DataTblsSkillHasFlag(row, SKILLS_FLAG_SCROLL))
        return unit->inventory && skill->quantity > 0;
    const std::int32_t id = row->wSkill;
    if (id != 2 && id != 4 && id != 5)
        return true;
    Inventory* inventory = unit->inventory;
    Unit* weapon = nullptr;
    if (!inventory || !InventoryGetHandWeapon(inventory, &weapon, nullptr, nullptr))
        return false;
    const bool active = InventoryGetActiveWeapon(inventory) == weapon;
    Unit* other = nullptr;
    if (id == 5)
    {
        if (!UnitsIsDualWieldClass(unit))
            return false;
        // Skill 5 needs a weapon in the hand that is not active, so when the weapon found is the
        // active one, the other hand is looked at.
        if (active)
            return sOtherHandOf(inventory, weapon, &other) && ItemsCheckItemType(other, UNITS_ITEM_TYPE_WEAPON);
        return ItemsCheckItemType(weapon, UNITS_ITEM_TYPE_WEAPON);
    }
    if (id == 4)
    {
        // Skill 4 tests the item that is not active, skill 2 below the active side, so the two
        // cover opposite hands.
        Unit* tested = weapon;
        if (active && !sOtherHandOf(inventory, weapon, &tested))
            return false;
        return sThrowable(tested);
    }
    Unit* tested = weapon;
    if (UnitsIsDualWieldClass(unit))
    {
        // The result can be ignored: an empty other hand leaves tested null, which sThrowable
        // refuses.
        if (!active)
            sOtherHandOf(inventory, weapon, &tested);
    }
    else if (!active)
        return false;
    return sThrowable(tested);
}

bool sPaysCost(Unit* unit, const Skill* skill, const SkillsRecord* row, std::int32_t level)
{
    // A skill granted by an item is paid for with charges, so mana and life don't matter.
    if (skill->ownerId != SKILLS_OWN)
        return skill->charges > 0;
    const bool blood = StatesHasState(unit, kStateBloodMana);
    // A disguised unit may use such a skill at no cost, unless it pays with life.
    if (!blood && row->wSrvdofunc == kDisguiseDoFunc && StatesIsDisguised(unit))
        return true;
    // The level is raised to at least 1 before the cost is worked out.
    const std::int32_t cost = SkillsGetManaCost(row->wSkill, level > 1 ? level : 1);
    return StatsGetUnitStat(unit, blood ? kStatLife : kStatMana, 0) >= cost;
}

// Restrict 0 bars the skill in a restricting state, 2 demands such a state and one of those in
// wState, and other values allow it either way.
bool sRestrictAllows(Unit* unit, const SkillsRecord* row)
{
    if (row->nRestrict == 0)
        return !StatesHasRestrictState(unit);
    if (row->nRestrict != 2)
        return true;
    if (!StatesHasRestrictState(unit))
        return false;
    for (std::uint16_t state : row->wState)
    {
        // The first negative entry ends the list.
        if (sType(state) < 0)
            break;
        if (StatesHasState(unit, state))
            return true;
    }
    return false;
}

bool sChargesLeft(Unit* unit, const Skill* skill)
{
    if (skill->ownerId == SKILLS_OWN || !unit->inventory)
        return true;
    for (Unit* item = InventoryGetFirstItem(unit->inventory); item; item = InventoryGetNextItem(item))
    {
        if (item->unitId != skill->ownerId)
            continue;
        // The stat layer packs the skill into the upper 10 bits and the level into the lower 6:
        // skill 54 at level 3 gives 54 * 64 + 3 = 3459. The low byte of the value is the charges
        // left.
        const auto layer = static_cast<std::uint16_t>((skill->row->wSkill & 0x3FF) << 6 | (skill->baseLevel & 63));
        return (StatsGetUnitStat(item, kStatCharged, layer) & 0xFF) != 0;
    }
    // An owner that is not among the inventory's items does not block the skill.
    return true;
}

// The layer of a mastery stat is the item type it applies to. The best matching layer counts, not
// the sum: 30 and 45 give 45, and negative values give 0.
std::int32_t sMastery(Unit* unit, Unit* item, std::int32_t stat)
{
    StatEntry layers[32];
    const std::int32_t n = StatsGetUnitStatLayers(unit, stat, layers, 32);
    std::int32_t best = 0;
    for (std::int32_t i = 0; i < n; ++i)
        if (ItemsCheckItemType(item, StatsKeyLayer(layers[i].key)) && layers[i].value > best)
            best = layers[i].value;
    return best;
}
} // namespace

// The checks run in a fixed order and the first failure is the answer, so a skill that lacks both
// hands and mana reports SKILL_BAD_HANDS. Nothing is spent here.
std::int32_t SkillsCheckUsable(Unit* unit, Skill* skill)
{
    MX_CHECK(skill);
    const SkillsRecord* row = skill->row;
    if (!row || !DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_GAME))
        return SKILL_NOT_IN_GAME;
    const std::int32_t level = SkillsGetSkillLevel(unit, skill, 1);
    if (level == 0)
        return SKILL_NO_LEVEL;
    if (DataTblsSkillHasFlag(row, SKILLS_FLAG_AURA))
        return SKILL_IS_AURA;
    if (DataTblsSkillHasFlag(row, SKILLS_FLAG_PASSIVE))
        return SKILL_IS_PASSIVE;
    if (!unit || !sHandsAllow(unit, skill, row) || !SkillsHandsHoldItemTypes(unit->inventory, row))
        return SKILL_BAD_HANDS;
    if (!sPaysCost(unit, skill, row, level))
        return SKILL_NO_MANA;
    if (!sRestrictAllows(unit, row))
        return SKILL_RESTRICTED;
    // Mana is held in 256ths, so a start mana of 10 needs a stat of at least 2560. This comes on
    // top of the cost already checked.
    if (unit->unitType == UNIT_PLAYER && row->nStartmana > 0 &&
        StatsGetUnitStat(unit, kStatMana, 0) < row->nStartmana * 256 && !StatesHasState(unit, kStateFreeStart))
        return SKILL_NO_MANA;
    if (!sChargesLeft(unit, skill))
        return SKILL_BAD_HANDS;
    // The cool-down state blocks only skills whose own delay works out above 0; others stay usable
    // during it.
    if (unit->unitType == UNIT_PLAYER && StatesHasState(unit, kStateCooldown) &&
        SkillsEvaluateCalc(unit, row->nDelay, row->wSkill, level) > 0)
        return SKILL_COOLING_DOWN;
    return SKILL_USABLE;
}

// Tests one hand against one of the row's two type sets; the other hand matters for ammunition and
// for the empty-hand rule. Excluded types are refused before wanted types are looked at.
bool SkillsCheckItemTypes(Unit* item, Unit* other, const SkillsRecord* row, int set)
{
    if (!row)
        return false;
    const std::uint16_t* itypes = set ? row->wItypeb : row->wItypea;
    const std::uint16_t* etypes = set ? row->wEtypeb : row->wEtypea;
    if (!item)
    {
        if (sType(etypes[0]) < 1 && sType(itypes[0]) < 1)
            return true;
        const std::int32_t a1 = sType(row->wItypea[0]);
        // An empty hand still passes for these three first types, if the second set is unset and
        // the other hand holds no weapon.
        return (a1 == 45 || a1 == 46 || a1 == 67) && sType(row->wItypeb[0]) < 1 &&
               !(other && ItemsCheckItemType(other, UNITS_ITEM_TYPE_WEAPON));
    }
    for (int i = 0; i < 2; ++i)
    {
        if (sType(etypes[i]) < 1)
            break;
        if (ItemsCheckItemType(item, sType(etypes[i])))
            return false;
    }
    if (sType(itypes[0]) >= 1)
    {
        bool any = false;
        // One match among the three is enough, and an unset entry in between is passed over,
        // unlike in the loop above.
        for (int i = 0; i < 3 && !any; ++i)
            any = sType(itypes[i]) >= 1 && ItemsCheckItemType(item, sType(itypes[i]));
        if (!any)
            return false;
    }
    // The first itype unset lets any item pass before the flag and ammunition rules.
    else
        return true;
    const std::int32_t id = row->wSkill;
    // An item with these flags still serves skill 0, but no other skill.
    if (ItemsTestFlag(item, kItemFlagNoStrike))
        return id == 0;
    const std::int32_t shoots = ItemsGetShootsType(item);
    if (shoots == 0 || DataTblsSkillHasFlag(row, SKILLS_FLAG_NO_AMMO) ||
        (id == 0 && StatsGetUnitStat(item, kStatArrowLevel, 0) != 0))
        return true;
    // The ammunition must lie in the other hand and be of the type this item shoots.
    if (!other || !ItemsCheckItemType(other, shoots))
        return false;
    if (id == 0 && StatsGetUnitStat(other, kStatArrowLevel, 0) != 0)
        return true;
    // Ammunition that does not stack has no quantity to count, so holding it is enough.
    if (ItemsGetMaxStack(other) == 0)
        return true;
    return StatsGetUnitStat(other, kStatQuantity, 0) >= 1;
}

bool SkillsHandsHoldItemTypes(Inventory* inventory, const SkillsRecord* row)
{
    // Only the first set decides whether the row asks for anything; a second set on its own is not
    // looked at.
    if (!row || (sType(row->wEtypea[0]) <= 0 && sType(row->wItypea[0]) <= 0))
        return true;
    if (!inventory)
        return false;
    Unit* a = InventoryGetItemAtBodyLoc(inventory, INVENTORY_RIGHT_HAND);
    Unit* b = InventoryGetItemAtBodyLoc(inventory, INVENTORY_LEFT_HAND);
    // For these two skills the active weapon is treated as absent, which leaves the other hand to
    // meet the rules.
    if (row->wSkill == 4 || row->wSkill == 5)
    {
        Unit* active = InventoryGetActiveWeapon(inventory);
        if (a == active)
            a = nullptr;
        else if (b == active)
            b = nullptr;
    }
    // Each set must be met by a different hand. Both assignments are tried, so it doesn't matter
    // which hand holds which item.
    if (SkillsCheckItemTypes(a, b, row, 0))
        return SkillsCheckItemTypes(b, a, row, 1);
    if (SkillsCheckItemTypes(a, b, row, 1))
        return SkillsCheckItemTypes(b, a, row, 0);
    return false;
}

Unit* SkillsGetOtherHandItem(Inventory* inventory, std::int32_t bodyLocation)
{
    if (!inventory)
        return nullptr;
    // Any location other than the left hand leads to the left hand, so an unexpected value is
    // treated like the right.
    return InventoryGetItemAtBodyLoc(inventory, bodyLocation != INVENTORY_LEFT_HAND ? INVENTORY_LEFT_HAND
                                                                                    : INVENTORY_RIGHT_HAND);
}

std::int32_t SkillsGetReqLevel(std::int32_t skillId)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    // An unknown skill gets the largest level there is, which keeps it out of reach of any
    // comparison with a unit's level.
    return row ? row->nReqlevel : 0x7FFFFFFF;
}

std::int32_t SkillsGetNextReqLevel(Unit* unit, std::int32_t skillId)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row)
        return 0x7FFFFFFF;
    const Skill* own = SkillsGetSkillByIdAndOwner(unit, skillId, SKILLS_OWN);
    // Each point already put in raises the demand by one: a skill with required level 6 and 3
    // points needs level 9. The unit's own entry is used, not one granted by an item.
    return row->nReqlevel + (own ? own->baseLevel : 0);
}

bool SkillsUnitHasSkillRow(Unit* unit, const SkillsRecord* row)
{
    // The unit must have a non-empty skill list; SkillsCanLearn tests for that before it calls.
    MX_CHECK(unit && unit->skills && unit->skills->first);
    for (const Skill* skill = unit->skills->first; skill; skill = skill->next)
        if (skill->row == row)
            return true;
    return false;
}

bool SkillsCanLearn(Unit* unit, std::int32_t skillId)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row || !unit)
        return false;
    if (SkillsGetNextReqLevel(unit, skillId) > StatsGetUnitStat(unit, kStatLevel, 0))
        return false;
    for (std::uint16_t req : row->wReqskill)
    {
        // Unset entries are skipped, so a requirement after a gap still counts.
        if (sType(req) < 0)
            continue;
        const SkillsRecord* reqRow = DataTblsGetSkillsRecord(req);
        if (!reqRow || !unit->skills || !unit->skills->first || !SkillsUnitHasSkillRow(unit, reqRow))
            return false;
        const Skill* own = SkillsGetSkillByIdAndOwner(unit, req, SKILLS_OWN);
        // Having the row is not enough, as an item may have granted it: the unit needs at least
        // one point of its own.
        if (!own || own->baseLevel < 1)
            return false;
    }
    return true;
}

bool SkillsCheckStatRequirements(Unit* unit, std::int32_t skillId)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row || !unit || !DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_GAME))
        return false;
    if (SkillsGetNextReqLevel(unit, skillId) > StatsGetUnitStat(unit, kStatLevel, 0))
        return false;
    // The stat ids do not follow the order of the row: dexterity is 2 and nReqint is held against
    // 1.
    const std::pair<std::int32_t, std::int32_t> reqs[] = {
        {row->nReqstr, 0}, {row->nReqdex, 2}, {row->nReqint, 1}, {row->nReqvit, 3}};
    for (const auto& [need, stat] : reqs)
        if (need > StatsGetUnitStat(unit, stat, 0))
            return false;
    return true;
}

// The applied flag tells a throwing mastery of 0 apart from a case where throwing does not apply.
// Without a skill given, the unit's used one is taken.
std::int32_t SkillsGetThrowMastery(Unit* unit, Unit* item, Skill* skill, std::int32_t kind, int* applied)
{
    if (applied)
        *applied = 0;
    if (!skill && unit && unit->skills)
        skill = unit->skills->used;
    if (!unit || !item || !skill || !skill->row)
        return 0;
    const SkillsRecord* row = skill->row;
    const std::int32_t a1 = sType(row->wItypea[0]);
    if (!ItemsIsThrowable(item) || a1 <= 0 || !ItemsTypeIsEquivalent(a1, 48) || row->nRange != 2)
        return 0;
    if (kind < 0 || kind > 2)
        return 0;
    if (applied)
        *applied = 1;
    // Kinds 0 to 2 select stats 345 to 347, and the plain weapon masteries 342 to 344 in the same
    // way.
    return sMastery(unit, item, 345 + kind);
}

std::int32_t SkillsGetWeaponMastery(Unit* unit, Unit* item, Skill* skill, std::int32_t kind)
{
    if (!unit || !item)
        return 0;
    int applied = 0;
    const std::int32_t thrown = SkillsGetThrowMastery(unit, item, skill, kind, &applied);
    // Once throwing applies, its value stands even if it is 0; the weapon mastery is neither added
    // nor used instead.
    if (applied)
        return thrown;
    if (kind < 0 || kind > 2)
        return 0;
    return sMastery(unit, item, 342 + kind);
}

std::int32_t SkillsGetRangeKind(Unit* unit, Skill* skill)
{
    if (!skill || !skill->row)
        return 0;
    // Range 3 leaves the choice to the weapon in use: the result is then 2 for ranged, otherwise
    // 1. A player in a melee-only state gets 1 whatever the weapon.
    if (skill->row->nRange != 3)
        return skill->row->nRange;
    const bool ranged = unit && CompositTestWeaponClass1Or7(unit);
    if (unit && unit->unitType == UNIT_PLAYER)
        return StatesHasFlagState(unit, STATES_FLAG_MELEEONLY) || !ranged ? 1 : 2;
    return ranged ? 2 : 1;
}

// Arrows win over bolts when both stats are set. The value is written only when one of the two
// supplies the missile, so it keeps its old content on the results 31, 0 and -1.
std::int32_t SkillsGetRangedMissile(Unit* unit, std::int32_t* value)
{
    if (!unit)
        return 0;
    const std::int32_t arrows = StatsGetUnitStat(unit, kStatArrowLevel, 0);
    const std::int32_t bolts = StatsGetUnitStat(unit, kStatBoltLevel, 0);
    auto give = [value](std::int32_t v, std::int32_t missile)
    {
        if (value)
            *value = v;
        return missile;
    };
    if (unit->unitType == UNIT_PLAYER)
    {
        const std::int32_t c = UnitsGetWeaponClassOfHand(unit);
        if (c == 7)
            return arrows > 0 ? give(arrows, 27) : bolts >= 1 ? give(bolts, 41) : 31;
        // A player with any other weapon class gets -1, distinct from the 0 of class 1 without
        // either stat.
        if (c != 1)
            return -1;
    }
    return arrows > 0 ? give(arrows, 27) : bolts >= 1 ? give(bolts, 41) : 0;
}

int SkillsIsEnhanceable(std::int32_t skillId)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    return row && DataTblsSkillHasFlag(row, SKILLS_FLAG_ENHANCEABLE) ? 1 : 0;
}
