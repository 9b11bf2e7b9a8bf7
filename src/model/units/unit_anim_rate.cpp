// Animation speed rules and the weapon a unit strikes with.
#include "model/units/unit_anim_rate.h"

#include <algorithm>
#include <initializer_list>

#include "model/paths/dynamic_path.h"
#include "model/items/equipment_rules.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_queries.h"
#include "model/items/item_data.h"
#include "model/items/item_requirements.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_targets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_derived.h"
#include "model/weapon_timing.h"
#include "tables/anim/anim_data.h"
#include "tables/composit.h"
#include "tables/general_tables.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// Short names keep the two tables narrow. The values are bits, so one mode can belong to several
// groups: A | C is a skill that may also follow the attack rule.
constexpr std::uint32_t A = UNITMODE_SKILL, B = UNITMODE_MOVING, C = UNITMODE_SKILL_ATTACK, D = UNITMODE_ATTACK,
                        E = UNITMODE_DEATH;
// Indexed by mode number: 0 and 17 are death, 2, 3 and 6 move, 7, 8, 11 and 12 attack. A 0 marks
// modes that the speed setup picks out by number or leaves to its last rule.
constexpr std::uint32_t kPlayerModes[UNITS_PLAYER_MODES] = {E, 0, B, B,     0,     0,     B,     D, D,     0,
                                                            0, D, D, A | C, A | C, A | C, A | C, E, A | C, 0};
// The same bits for monsters. Modes 8 to 11 carry skill, moving and skill attack at once, so the
// order in which the speed setup tries its rules decides which one applies.
constexpr std::uint32_t kMonsterModes[UNITS_MONSTER_MODES] = {
    E, 0, B, 0, D, D, 0, 0, A | B | C, A | B | C, A | B | C, A | B | C, E, 0, A | C, B};
// From this monster class up, the skill modes 8-11 do not move.
constexpr std::uint32_t kMonsterStillSkillClass = 410;

// One kind of speed bonus: the stat it is read from and the constant k of the curve k * s / (k +
// s). For positive s the result climbs towards k without reaching it.
struct BonusRow
{
    std::int32_t stat;
    std::int32_t k;
};
// Rows are picked by the UNITS_BONUS_ constants, so the order here has to follow them.
constexpr BonusRow kBonusRows[] = {{93, 120}, {99, 120}, {105, 120}, {102, 120}, {96, 150}};
enum : std::int32_t
{
    kBonusAttack = UNITS_BONUS_ATTACK,
    kBonusHitRecovery = UNITS_BONUS_HIT_RECOVERY,
    kBonusCast = UNITS_BONUS_CAST,
    kBonusBlock = UNITS_BONUS_BLOCK,
    kBonusMove = UNITS_BONUS_MOVE,
};

constexpr std::int32_t kBlockState = 101;
constexpr std::int32_t kFixedPathVelocity = 4096;
// Bits of the used skill's flags: the first makes a skill mode count as moving, the second vetoes
// that, and the third picks the left-drawn weapon when both hands hold a usable one.
constexpr std::uint32_t kSkillMoves = 0x1, kSkillNoMove = 0x1000, kSkillSecondHand = 0x2000;
constexpr std::int32_t kUnarmedAttackFrames = 19;
constexpr std::int32_t kSequenceAttackPenalty = 30;

std::int32_t sClampSpeed(std::int64_t v)
{
    return static_cast<std::int32_t>(v < 0 ? 0 : v > UNITS_ANIM_SPEED_MAX ? UNITS_ANIM_SPEED_MAX : v);
}

// factor percent of a rate, held at the speed limit. A negative factor gives 0: a slow
// far past the limit must not wrap to the top speed.
std::int32_t sCapped(std::int64_t factor, std::uint32_t rate) { return UnitsScaleAnimRate(factor, rate); }

std::int32_t sClamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

bool sIsPlayerMode(const UnitForm& f, std::uint32_t m) { return f.type == UNIT_PLAYER && f.mode == m; }
bool sIsMonsterMode(const UnitForm& f, std::uint32_t m) { return f.type == UNIT_MONSTER && f.mode == m; }

Unit* sHandItem(Unit* unit, std::int32_t location)
{
    return unit->inventory ? InventoryGetItemAtBodyLoc(unit->inventory, location) : nullptr;
}

bool sIsUsableWeapon(Unit* item)
{
    return item && ItemsCheckItemType(item, UNITS_ITEM_TYPE_WEAPON) && ItemsIsEquipmentUsable(item);
}

Unit* sHandWeapon(Unit* unit)
{
    Unit* weapon = nullptr;
    if (unit && unit->inventory)
        InventoryGetHandWeapon(unit->inventory, &weapon, nullptr, nullptr);
    return weapon;
}

// The hand item drawn as a component (5 right hand, 6 left hand; a dual wielder's second
// one-handed weapon is drawn as the left hand).
Unit* sHandByComponent(Unit* unit, std::int32_t component)
{
    for (std::int32_t location : {INVENTORY_RIGHT_HAND, INVENTORY_LEFT_HAND})
    {
        Unit* item = sHandItem(unit, location);
        if (item && ItemsGetBaseRecord(item) && UnitsGetComponentForItem(unit, item) == component)
            return item;
    }
    return nullptr;
}

const SkillsRecord* sUsedRow(const Unit* unit)
{
    return unit && unit->skills && unit->skills->used ? unit->skills->used->row : nullptr;
}

std::uint32_t sUsedFlags(const Unit* unit)
{
    return unit && unit->skills && unit->skills->used ? unit->skills->used->flags : 0;
}

// Only players and monsters get their path; the cast would be wrong for types that keep a
// StaticPosition in the same field. The result is also null when the unit has no position yet.
DynamicPath* sPath(Unit* unit)
{
    return unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER
               ? static_cast<DynamicPath*>(unit->position)
               : nullptr;
}
} // namespace

// The type, class and mode the unit is shown with. A state can override them, so the result may
// differ from the unit's own fields, which stay untouched because the override works on copies.
UnitForm UnitsGetEffectiveForm(const Unit* unit)
{
    UnitForm form{unit->unitType, unit->classId, unit->mode};
    std::int32_t kind = static_cast<std::int32_t>(form.type);
    std::int32_t cls = static_cast<std::int32_t>(form.classId);
    std::int32_t mode = static_cast<std::int32_t>(form.mode);
    if (SkillsGetStateGfxOverride(unit, &kind, &cls, &mode))
        form = {static_cast<std::uint32_t>(kind), static_cast<std::uint32_t>(cls),
                static_cast<std::uint32_t>(mode)};
    return form;
}

std::uint32_t UnitsGetModeFlags(std::uint32_t type, std::uint32_t classId, std::uint32_t mode)
{
    if (type == UNIT_PLAYER)
        return mode < UNITS_PLAYER_MODES ? kPlayerModes[mode] : 0;
    if (type != UNIT_MONSTER || mode >= UNITS_MONSTER_MODES)
        return 0;
    std::uint32_t flags = kMonsterModes[mode];
    // Class 410 in mode 8 keeps skill and skill attack but loses moving; class 409 keeps all
    // three.
    if (mode >= 8 && mode <= 11 && classId >= kMonsterStillSkillClass)
        flags &= ~UNITMODE_MOVING;
    return flags;
}

std::int32_t UnitsScaleAnimRate(std::int64_t factor, std::uint32_t rate)
{
    if (factor <= 0)
        return 0;
    const std::uint64_t p = static_cast<std::uint64_t>(factor) * rate;
    // Tested before the division: 3276699 / 100 is 32766, while 3276700 and up go straight to the
    // limit. Factor 150 on rate 256 gives 38400 / 100 = 384.
    return p > 3276699 ? UNITS_ANIM_SPEED_MAX : static_cast<std::int32_t>(p / 100);
}

std::int32_t UnitsSpeedBonusStat(std::int32_t row)
{
    return row >= 0 && row < static_cast<std::int32_t>(sizeof kBonusRows / sizeof kBonusRows[0])
               ? kBonusRows[row].stat
               : -1;
}

std::int32_t UnitsDiminishSpeedBonus(std::int32_t row, std::int64_t s)
{
    if (UnitsSpeedBonusStat(row) < 0 || s == 0)
        return 0;
    // With k = 120 a stat of 60 gives 7200 / 180 = 40, and 120 gives 60. Losses grow instead: -60
    // gives -7200 / 60 = -120, and -120 or less is held at -119, which gives -14280. Callers need
    // their own floor for such results.
    const std::int64_t k = kBonusRows[row].k;
    // At -k the divisor is 0 and below it the sign flips; hold s just above -k.
    if (k + s <= 0)
        s = 1 - k;
    return static_cast<std::int32_t>(k * s / (k + s));
}

std::int32_t UnitsGetDiminishedStat(const Unit* unit, std::int32_t row)
{
    const std::int32_t stat = UnitsSpeedBonusStat(row);
    return stat < 0 ? 0 : UnitsDiminishSpeedBonus(row, StatsGetUnitStatFromList(unit, stat, 0));
}

int UnitsIsDualWieldClass(const Unit* unit)
{
    if (!unit)
        return 0;
    if (unit->unitType == UNIT_PLAYER)
        return unit->classId == 4 || unit->classId == 6 ? 1 : 0;
    if (unit->unitType == UNIT_MONSTER)
        return (unit->classId == 417 || unit->classId == 418) &&
                       static_cast<std::int32_t>(unit->classId) < DataTblsGetMonStatsCount()
                   ? 1
                   : 0;
    return 0;
}

std::int32_t UnitsGetAttackStartFrame(Unit* unit)
{
    if (!unit)
        return 0;
    const UnitForm f = UnitsGetEffectiveForm(unit);
    if (f.type != UNIT_PLAYER)
        return 0;
    const bool attack = f.mode == 7 || f.mode == 8;
    const bool dual = (f.mode == 15 || f.mode == 16) && UnitsIsDualWieldClass(unit);
    if (!(attack || dual) || f.classId > 1)
        return 0;
    Unit* weapon = UnitsGetWeaponInUse(unit, 1);
    // No weapon and a weapon without a base record both count as class 0 and start at frame 1;
    // classes 2 to 6 start at 2, the rest at 0.
    const std::int32_t weaponClass = weapon && ItemsGetBaseRecord(weapon) ? ItemsGetWeaponClass(weapon) : 0;
    if (weaponClass == 0)
        return 1;
    return weaponClass >= 2 && weaponClass <= 6 ? 2 : 0;
}

// Base rate for the moving and fixed-rate rules. A player gets 101 in mode 3 and 213 in any other;
// a monster gets its run speed in mode 15 and its walk speed otherwise, or 0 when its class has no
// record.
std::int32_t UnitsGetModeAnimRate(std::uint32_t type, std::uint32_t classId, std::uint32_t mode)
{
    if (type == UNIT_PLAYER)
        return mode == 3 ? 101 : 213;
    if (type != UNIT_MONSTER)
        return 0;
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(classId));
    if (!mon)
        return 0;
    return mode == 15 ? mon->wRunSpeed : mon->wWalkSpeed;
}

void UnitsGetWalkRunVelocity(void*, std::int32_t playerClass, std::int32_t* walk, std::int32_t* run)
{
    const CharStatsRecord* cls = DataTblsGetCharStatsRecord(playerClass);
    if (walk)
        *walk = cls ? cls->nWalkVelocity : 0;
    if (run)
        *run = cls ? cls->nRunVelocity : 0;
}

// The component-file names read units through these; the table loader installs its own
// monster hooks beside them, so ours are added whenever they are missing.
namespace
{
// The hook table deals in void pointers, so these adapters cast back: u is a Unit, inv an
// Inventory and item a Unit again. Each slot must be given its own kind.
std::int32_t sCompType(void* u) { return static_cast<std::int32_t>(static_cast<Unit*>(u)->unitType); }
std::int32_t sCompClass(void* u) { return static_cast<std::int32_t>(static_cast<Unit*>(u)->classId); }
void* sCompInventory(void* u) { return static_cast<Unit*>(u)->inventory; }
bool sCompIsItem(void* u) { return static_cast<Unit*>(u)->unitType == UNIT_ITEM; }
std::int32_t sCompShownMode(void* u)
{
    return static_cast<std::int32_t>(UnitsGetShownMode(static_cast<Unit*>(u)));
}
void sCompGfx(void* u, std::int32_t* type, std::int32_t* cls, std::int32_t* mode)
{
    SkillsGetStateGfxOverride(static_cast<Unit*>(u), type, cls, mode);
}
void* sCompBodyLoc(void* inv, std::int32_t loc)
{
    return InventoryGetItemAtBodyLoc(static_cast<Inventory*>(inv), loc);
}
void* sCompActive(void* inv) { return InventoryGetActiveWeapon(static_cast<Inventory*>(inv)); }
void sCompEquipped(void* inv, void* item)
{
    InventoryOnWeaponEquipped(static_cast<Inventory*>(inv), static_cast<Unit*>(item));
}
std::int32_t sCompTwoHand(void* u, void* inv)
{
    return InventoryGetTwoHandMode(static_cast<Unit*>(u), static_cast<Inventory*>(inv));
}
bool sCompUsable(void* item) { return ItemsIsEquipmentUsable(static_cast<Unit*>(item)); }
bool sCompHasRecord(void* item) { return ItemsGetBaseRecord(static_cast<Unit*>(item)) != nullptr; }
std::int32_t sCompComponent(void* item)
{
    return sCompHasRecord(item) ? ItemsGetComponent(static_cast<Unit*>(item)) : 0;
}
bool sCompItemType(void* item, std::int32_t type) { return ItemsCheckItemType(static_cast<Unit*>(item), type); }
std::int32_t sCompWeaponClass(void* item)
{
    return sCompHasRecord(item) ? ItemsGetWeaponClass(static_cast<Unit*>(item)) : 0;
}
std::uint32_t sCompWeaponCode(void* item) { return ItemsGetWeaponClassCode(static_cast<Unit*>(item)); }
std::uint32_t sCompTwoHandCode(void* item) { return ItemsGetTwoHandWeaponClassCode(static_cast<Unit*>(item)); }
bool sCompBaseWeapon(std::int32_t cls, std::uint32_t* code)
{
    const CharStatsRecord* row = DataTblsGetCharStatsRecord(cls);
    if (!row)
        return false;
    *code = row->dwBaseWClass;
    return true;
}

void sEnsureCompositHooks()
{
    const CompositUnitHooks& current = CompositGetUnitHooks();
    // One slot stands for the whole set: if it is ours, the others were installed with it. The
    // test runs on each animation lookup, so a table replaced later gets our adapters again.
    if (current.getUnitType == sCompType)
        return;
    // Starting from a copy keeps the hooks others installed, such as the loader's monster hooks.
    CompositUnitHooks h = current;
    h.getUnitType = sCompType;
    h.getUnitClass = sCompClass;
    h.getInventory = sCompInventory;
    h.isItem = sCompIsItem;
    h.UnitsGetShownMode = sCompShownMode;
    h.SkillsGetStateGfxOverride = sCompGfx;
    h.InventoryGetItemAtBodyLoc = sCompBodyLoc;
    h.InventoryGetActiveWeapon = sCompActive;
    h.InventoryOnWeaponEquipped = sCompEquipped;
    h.InventoryGetTwoHandMode = sCompTwoHand;
    h.ItemsIsEquipmentUsable = sCompUsable;
    h.ItemsGetComponent = sCompComponent;
    h.ItemsCheckItemType = sCompItemType;
    h.ItemsGetWeaponClass = sCompWeaponClass;
    h.ItemsGetWeaponClassCode = sCompWeaponCode;
    h.ItemsGetTwoHandWeaponClassCode = sCompTwoHandCode;
    if (!h.getBaseWeaponClass)
        h.getBaseWeaponClass = sCompBaseWeapon;
    CompositSetUnitHooks(&h);
}
} // namespace

void UnitsSetAnimData(Unit* unit, std::uint32_t type, std::uint32_t classId, std::uint32_t mode)
{
    // Without a loaded table the lookup has no default record of its own to give.
    static const AnimDataRecord kFallback{{}, ANIM_DATA_DEFAULT_FRAMES, ANIM_DATA_NORMAL_SPEED, {}};
    if (!unit)
        return;
    sEnsureCompositHooks();
    const AnimDataRecord* record =
        AnimDataLookup(unit, static_cast<std::int32_t>(classId), static_cast<std::int32_t>(mode),
                       static_cast<std::int32_t>(type), unit->inventory);
    // animData is never left null for a unit, which lets UnitsSetupAnimSpeed read the speed
    // without a test. The fallback is static, so the stored pointer stays valid.
    unit->animData = record ? record : &kFallback;
}

void UnitsSetAnimSpeed(Unit* unit, std::int32_t speed)
{
    if (unit)
        unit->animSpeed = static_cast<std::int16_t>(sClamp(speed, 0, UNITS_ANIM_SPEED_MAX));
}

// Picks one of eight rules by the shown form and writes animSpeed, usually a percentage of the
// record's rate. The first rule that matches ends the call, so their order matters: cast, hit
// recovery, block and the fixed-rate modes are caught by number before the flag tests see them.
// Only the cast and attack rules write seqRate as well.
void UnitsSetupAnimSpeed(Unit* unit)
{
    if (!unit || unit->unitType > UNIT_MISSILE || unit->unitType == UNIT_OBJECT || unit->unitType == UNIT_MISSILE)
        return;
    const UnitForm f = UnitsGetEffectiveForm(unit);
    UnitsSetAnimData(unit, f.type, f.classId, f.mode);
    const std::uint32_t R = unit->animData->dwSpeed;
    const std::uint32_t flags = UnitsGetModeFlags(f.type, f.classId, f.mode);
    const SkillsRecord* used = sUsedRow(unit);

    // 1. cast
    if (sIsMonsterMode(f, 7) || sIsPlayerMode(f, 10) || (sIsPlayerMode(f, 18) && used && used->nSeqtrans == 10))
    {
        // A bonus of 40 plays at 140 percent; 75 and above stops at 175. There is no floor here,
        // so a heavy loss can bring the speed to 0.
        const std::int32_t factor = std::min(100 + UnitsGetDiminishedStat(unit, kBonusCast), 175);
        unit->animSpeed = static_cast<std::int16_t>(sCapped(factor, R));
        unit->seqRate = unit->animSpeed;
        return;
    }
    // 2. hit recovery
    if (sIsMonsterMode(f, 3) || sIsPlayerMode(f, 4))
    {
        unit->animSpeed = static_cast<std::int16_t>(
            sCapped(50 + std::int64_t(UnitsGetDiminishedStat(unit, kBonusHitRecovery)), R));
        return;
    }
    // 3. block
    if (sIsMonsterMode(f, 6) || sIsPlayerMode(f, 9))
    {
        const std::int64_t base = StatesHasState(unit, kBlockState) ? 100 : 50;
        const std::int64_t v = (UnitsGetDiminishedStat(unit, kBonusBlock) + base) * std::int64_t(R) / 100;
        // Unlike in the rules above, the floor is 1, so a block never comes to a standstill: base
        // 50 with a bonus of -60 is -10 percent and ends as 1.
        unit->animSpeed = static_cast<std::int16_t>(v < 1                      ? 1
                                                    : v > UNITS_ANIM_SPEED_MAX ? UNITS_ANIM_SPEED_MAX
                                                                               : v);
        return;
    }
    // 4. fixed rate
    if (sIsPlayerMode(f, 19) || sIsMonsterMode(f, 13))
    {
        unit->animSpeed = static_cast<std::int16_t>(sClampSpeed(UnitsGetModeAnimRate(f.type, f.classId, f.mode)));
        if (DynamicPath* path = sPath(unit))
            PathSetVelocity(path, kFixedPathVelocity);
        return;
    }
    // 5. moving
    bool moving;
    const MonStatsRecord* mon =
        f.type == UNIT_MONSTER ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(f.classId)) : nullptr;
    if (mon && (mon->dwFlags & MONSTATS_FLAG_NPC))
        moving = f.mode == 2 || f.mode == 15;
    else
        moving = flags & UNITMODE_MOVING;
    const std::uint32_t skillFlags = sUsedFlags(unit);
    // The used skill can add movement to a skill mode but never takes it away: kSkillNoMove only
    // cancels kSkillMoves.
    if ((flags & UNITMODE_SKILL) && (skillFlags & kSkillMoves) && !(skillFlags & kSkillNoMove))
        moving = true;
    if (moving)
    {
        DynamicPath* path = sPath(unit);
        if (!path)
            return;
        // b is a percentage that scales animation and path velocity alike, which keeps the steps
        // in line with the ground covered. With b = 130, rate 213 gives 276, and a velocity of 6
        // gives 6 * 256 * 130 / 100 = 1996. The floor of 25 keeps a slowed unit moving.
        std::int64_t b = UnitsGetDiminishedStat(unit, kBonusMove) +
                         std::int64_t(StatsGetUnitStat(unit, UNITS_STAT_RUN_BONUS, 0));
        if (b < 25)
            b = 25;
        unit->animSpeed =
            static_cast<std::int16_t>(sClampSpeed(UnitsGetModeAnimRate(f.type, f.classId, f.mode) * b / 100));
        std::int64_t velocity = 0;
        if (mon)
            velocity = mon->nVelocity;
        else if (f.type == UNIT_PLAYER)
        {
            std::int32_t walk = 0;
            UnitsGetWalkRunVelocity(nullptr, static_cast<std::int32_t>(f.classId), &walk, nullptr);
            velocity = walk;
        }
        PathSetVelocity(path, static_cast<std::int32_t>(velocity * 256 * b / 100));
        return;
    }
    // 6. attack
    if ((flags & UNITMODE_ATTACK) ||
        ((flags & UNITMODE_SKILL_ATTACK) && used && DataTblsSkillHasFlag(used, SKILLS_FLAG_USE_ATTACK_RATE)))
    {
        // Has to come before the stat reads: for a dual wielder it turns the idle weapon's stats
        // off, and the totals below depend on which lists are on.
        UnitsSelectStrikingWeaponStats(unit, 1);
        std::int64_t b = UnitsGetDiminishedStat(unit, kBonusAttack) +
                         std::int64_t(StatsGetUnitStat(unit, UNITS_STAT_ATTACK_RATE, 0));
        if (UnitsIsDualWieldClass(unit))
        {
            Unit* first = sHandItem(unit, INVENTORY_RIGHT_HAND);
            Unit* second = sHandItem(unit, INVENTORY_LEFT_HAND);
            if (sIsUsableWeapon(first) && sIsUsableWeapon(second))
            {
                const std::int64_t a = StatsGetUnitStat(first, UNITS_STAT_ATTACK_RATE, 0);
                const std::int64_t c = StatsGetUnitStat(second, UNITS_STAT_ATTACK_RATE, 0);
                // Swaps the right-hand weapon's rate for the mean of both. With b = 120, a = 20
                // and c = -10 that is 120 - 20 + 5 = 105.
                b = b - a + (a + c) / 2;
            }
        }
        if (sIsPlayerMode(f, 18))
            b -= kSequenceAttackPenalty;
        b = b < 15 ? 15 : b > 175 ? 175 : b;
        std::uint32_t base = R;
        // Tests the unit's own type, since the shown form of a changed player need not be a
        // player. A factor below 1 leaves the record's rate in force.
        if (unit->unitType == UNIT_PLAYER && StatesHasFlagState(unit, STATES_FLAG_MELEEONLY))
        {
            const std::int32_t factor = SkillsGetDisguiseAnimFactor(unit);
            if (factor >= 1)
                base = static_cast<std::uint32_t>(factor);
        }
        unit->animSpeed = static_cast<std::int16_t>(sCapped(b, base));
        unit->seqRate = unit->animSpeed;
        return;
    }
    // 7. death
    if (flags & UNITMODE_DEATH)
    {
        unit->animSpeed = static_cast<std::int16_t>(sClampSpeed(R));
        return;
    }
    // 8. anything else
    const std::int32_t other = sClamp(StatsGetUnitStat(unit, UNITS_STAT_OTHER_RATE, 0), 15, 175);
    unit->animSpeed = static_cast<std::int16_t>(sCapped(other, R));
}

// ---- weapons ----

Unit* UnitsGetMonsterHandWeapon(Unit* unit)
{
    return unit && unit->unitType == UNIT_MONSTER && unit->inventory ? sHandWeapon(unit) : nullptr;
}

// Starts from the inventory's hand weapon and lets the used skill's nWeapsel overrule it for dual
// wielders. Apart from case 4, the choice must be a usable weapon or the hand weapon is returned
// after all.
Unit* UnitsGetWeaponInUse(Unit* unit, int alternate)
{
    if (!unit || !unit->inventory)
        return nullptr;
    Unit* fallback = sHandWeapon(unit);
    const SkillsRecord* row = sUsedRow(unit);
    if (!UnitsIsDualWieldClass(unit) || !row)
        return fallback;
    Unit* chosen = nullptr;
    switch (row->nWeapsel)
    {
    case 1:
        chosen = sHandByComponent(unit, 6);
        break;
    case 2:
    {
        Unit* right = sHandByComponent(unit, 5);
        Unit* left = sHandByComponent(unit, 6);
        right = sIsUsableWeapon(right) ? right : nullptr;
        left = sIsUsableWeapon(left) ? left : nullptr;
        // The skill's flag matters only when both hands hold a usable weapon; with one, that one
        // strikes.
        if (right && left)
            chosen = (sUsedFlags(unit) & kSkillSecondHand) ? left : right;
        else
            chosen = right ? right : left;
        break;
    }
    case 3:
    {
        // seqPos counts in 256ths of a frame, so 848 is frame 3. Frame 0 is the first hand. Later
        // frames take the second hand without alternate; with it, a unit flagged as the server's
        // uses the second hand on odd frames, and others from frame 6 on.
        const std::int32_t frame = unit->seqPos >> 8;
        bool second;
        if (frame == 0)
            second = false;
        else if (!alternate)
            second = true;
        else if (unit->flagsEx & UNITFLAGEX_SERVER)
            second = frame & 1;
        else
            second = frame >= 6;
        chosen = sHandByComponent(unit, second ? 6 : 5);
        break;
    }
    case 4:
        // The one choice that skips the fallback: null here tells callers that no weapon strikes.
        return nullptr;
    default:
    {
        Unit* right = sHandByComponent(unit, 5);
        // Only the item type is tested here. A right-hand weapon that is not usable therefore
        // leads to the fallback, not to the left hand.
        chosen = right && ItemsCheckItemType(right, UNITS_ITEM_TYPE_WEAPON) ? right : sHandByComponent(unit, 6);
        break;
    }
    }
    return sIsUsableWeapon(chosen) ? chosen : fallback;
}

// A dual wielder's totals should count one weapon at a time, so the striking weapon's stats are
// switched on and the other's off.
void UnitsSelectStrikingWeaponStats(Unit* unit, int alternate)
{
    if (!UnitsIsDualWieldClass(unit) || !unit->inventory)
        return;
    auto linked = [](Unit* item) { return item && StatsGetOwnerUnitOfList(item, nullptr); };
    Unit* weapon = UnitsGetWeaponInUse(unit, alternate);
    if (!weapon)
    {
        Unit* active = InventoryGetActiveWeapon(unit->inventory);
        if (linked(active))
            StatsSetItemListEnabled(unit, active, 1);
        return;
    }
    if (linked(weapon))
        StatsSetItemListEnabled(unit, weapon, 1);
    for (std::int32_t location : {INVENTORY_RIGHT_HAND, INVENTORY_LEFT_HAND})
    {
        Unit* other = sHandItem(unit, location);
        // A shield or other non-weapon fails the usable-weapon test and keeps its stats.
        if (other && other != weapon && sIsUsableWeapon(other) && linked(other))
            StatsSetItemListEnabled(unit, other, 0);
    }
}

std::int32_t UnitsGetWeaponAttackFrames(Unit* unit, Unit* weapon)
{
    if (!weapon)
        return kUnarmedAttackFrames;
    return ItemsGetAttackFrames(unit, weapon);
}
