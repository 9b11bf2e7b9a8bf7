// Corpses, landing spots, disguise forms and kick damage.
#include "model/skills/skill_targets.h"

#include <initializer_list>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/paths/line_trace.h"
#include "model/room_hooks.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "tables/anim/anim_data.h"
#include "tables/items/items.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/states.h"

namespace
{
// A class whose looks record lacks this flag can't have its bodies targeted, and the soft-corpse
// test needs kSoftBit as well.
constexpr std::uint32_t kCorpseSelBit = 1u << 7;
constexpr std::uint32_t kSoftBit = 1u << 12;
// The landing spot is tested against this mask and the straight way to it against kLeapLineMask.
// The two share just 0x800, so a tile with bit 0x1 stops a landing but not the passage over it.
constexpr std::uint32_t kSpotMask = 0x1C09;
constexpr std::uint32_t kLeapLineMask = 0x804;
constexpr std::int32_t kBootsLocation = 9;

// Indexed by player mode. Several player modes share a monster mode (7 and 11 both give 4), so
// going through both tables need not return the mode it started from: 11 becomes 4, and 4 becomes
// 7.
constexpr std::int32_t kPlayerToMonster[UNITS_PLAYER_MODES] = {0, 1, 2,  15, 3, 1,  2,  4,  5,  6,
                                                               7, 4, 11, 8,  9, 10, 11, 12, 14, 13};
constexpr std::int32_t kMonsterToPlayer[UNITS_MONSTER_MODES] = {0,  1,  2,  4,  7,  8,  9,  10,
                                                                13, 14, 15, 16, 17, 19, 18, 3};

// The looks hang off the class record through wMonStatsEx, so a class without a record has none
// and callers must take null.
const MonStats2Record* sLooks(std::int32_t monsterClass)
{
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(monsterClass);
    return mon ? DataTblsGetMonStats2Record(mon->wMonStatsEx) : nullptr;
}

const std::uint16_t* sDisguises(std::uint16_t* count)
{
    *count = 0;
    // A missing list forces the count back to 0, which lets callers loop over the count without
    // testing the pointer.
    const std::uint16_t* list = DataTblsGetStatesList(STATES_LIST_DISGUISE, count);
    if (!list)
        *count = 0;
    return list;
}

std::int32_t sSubtileX(Unit* unit) { return UnitsGetX(unit); }
std::int32_t sSubtileY(Unit* unit) { return UnitsGetY(unit); }
} // namespace

// ---- corpses ----

bool SkillsIsCorpseSelectable(const Unit* unit, int allowDeathMode)
{
    if (!unit || unit->unitType != UNIT_MONSTER)
        return false;
    // Mode 12 counts in any case; mode 0 counts just for callers that pass allowDeathMode.
    if (!(unit->mode == 12 || (unit->mode == 0 && allowDeathMode)))
        return false;
    if (StatesHasUdeadState(unit))
        return false;
    const MonStats2Record* looks = sLooks(static_cast<std::int32_t>(unit->classId));
    return looks && (looks->dwFlags & kCorpseSelBit);
}

bool SkillsIsCorpse(const Unit* unit) { return SkillsIsCorpseSelectable(unit, 0); }

bool SkillsIsSoftCorpse(const Unit* unit)
{
    if (!SkillsIsCorpseSelectable(unit, 0))
        return false;
    const MonStats2Record* looks = sLooks(static_cast<std::int32_t>(unit->classId));
    return looks && (looks->dwFlags & kSoftBit);
}

bool SkillsIsMovingCorpse(const Unit* unit, int allowDeathMode)
{
    // The caller's choice on mode 0 is passed on here, while SkillsIsCorpse and SkillsIsSoftCorpse
    // insist on mode 12.
    if (!SkillsIsCorpseSelectable(unit, allowDeathMode))
        return false;
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    return mon && mon->nVelocity != 0;
}

// ---- lines and spots ----

bool SkillsTraceLinePoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, DungeonRoom* room,
                           std::uint32_t mask)
{
    const CollisnPoint start{x1, y1};
    CollisnPoint end{x2, y2};
    // A trace result of 0 means nothing in the mask was met, so true stands for a free line.
    return CollisnTraceLine(room, &start, &end, mask) == 0;
}

bool SkillsTraceLineToUnit(std::int32_t x, std::int32_t y, Unit* unit, std::uint32_t mask)
{
    if (!unit)
        return false;
    return SkillsTraceLinePoints(x, y, sSubtileX(unit), sSubtileY(unit), UnitsGetRoom(unit), mask);
}

// Picks a spot about two subtiles beyond the target as seen from the unit, or the nearest fallback
// around the target, then demands a free line and a room that is not a town room. Without a
// target, a player or monster uses its path's target point. The outputs are written before the
// room checks, so read them only after a true result.
bool SkillsFindTargetSpot(Unit* unit, Unit* target, std::int32_t* x, std::int32_t* y)
{
    if (!unit)
        return false;
    // A target already within melee range needs no travel, so no spot is given.
    if (target && UnitsIsInMeleeRange(unit, target, 0))
        return false;
    const std::int32_t ux = sSubtileX(unit), uy = sSubtileY(unit);
    std::int32_t tx, ty;
    auto* path = unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER
                     ? static_cast<DynamicPath*>(unit->position)
                     : nullptr;
    if (target)
    {
        tx = sSubtileX(target);
        ty = sSubtileY(target);
    }
    else if (path)
    {
        tx = PathGetTargetX(path);
        ty = PathGetTargetY(path);
    }
    else
        return false;
    const std::int32_t d = UnitsGetDistanceToPoint(unit, tx, ty);
    // A distance of 0 gives no direction to go on in, and the division below would fail.
    if (d == 0)
        return false;
    // With the unit at x 100, the target at 110 and a distance of 10, x becomes 110 + 2 * 10 / 10
    // = 112. Multiplying before the integer division keeps the fraction from being lost too early.
    CollisnPoint spot{tx + 2 * (tx - ux) / d, ty + 2 * (ty - uy) / d};
    DungeonRoom* room = UnitsGetRoom(unit);
    MX_CHECK(room);
    const std::int32_t pattern = path ? PathGetCollisionPattern(path) : 0;
    if (CollisnTestPattern(room, spot.x, spot.y, pattern, kSpotMask))
    {
        // The search starts again from the target point itself, not from the blocked spot beyond
        // it.
        spot = {tx, ty};
        if (!CollisnFindFreeSpot(room, &spot, UnitsGetSizeX(unit), kSpotMask, 0))
            return false;
    }
    const CollisnPoint start{ux, uy};
    // The trace gets its own copy of the end point, so whatever it does to that copy, the spot
    // handed out stays the one tested above.
    CollisnPoint end = spot;
    if (CollisnTraceLine(room, &start, &end, kLeapLineMask))
        return false;
    if (x)
        *x = spot.x;
    if (y)
        *y = spot.y;
    DungeonRoom* holder = RoomFindForSubtile(room, spot.x, spot.y);
    if (!holder)
        return false;
    const RoomHooks& hooks = RoomGetHooks();
    // The hook is optional: while none is set, no room counts as town.
    return !(hooks.isTownRoom && hooks.isTownRoom(holder));
}

// ---- disguise forms ----

int SkillsGetStateGfxOverride(const Unit* unit, std::int32_t* kind, std::int32_t* classId, std::int32_t* mode)
{
    // The flag is tested first, which spares undisguised units the walk through the state list.
    if (!unit || !(unit->flagsEx & UNITFLAGEX_TRANSFORMED))
        return 0;
    std::uint16_t count = 0;
    const std::uint16_t* list = sDisguises(&count);
    for (std::uint16_t i = 0; i < count; ++i)
    {
        const StatesRecord* row = DataTblsGetStatesRecord(list[i]);
        // The first state in list order that the unit has and that carries a graphics type of 1 or
        // 2 decides; later ones are not looked at.
        if (!row || !StatesHasState(unit, list[i]) || (row->nGfxType != 1 && row->nGfxType != 2))
            continue;
        const std::int32_t gfxClass = row->wGfxClass;
        if (row->nGfxType == 2)
        {
            *kind = 0;
            *classId = gfxClass;
            // The mode is translated only when the unit changes kind. A player drawn as another
            // player class already holds a player mode.
            if (unit->unitType == UNIT_MONSTER)
            {
                const std::int32_t m = *mode;
                // For class 6, monster mode 4 becomes player mode 12 instead of the table's 7.
                if (gfxClass == 6 && m == 4)
                    *mode = 12;
                else if (m >= 0 && m < UNITS_MONSTER_MODES)
                    *mode = kMonsterToPlayer[m];
            }
        }
        else
        {
            *kind = 1;
            *classId = gfxClass;
            if (unit->unitType == UNIT_PLAYER)
                *mode = SkillsMapModeForMonster(*mode, gfxClass);
        }
        return 1;
    }
    return 0;
}

std::int32_t SkillsMapModeForMonster(std::int32_t playerMode, std::int32_t monsterClass)
{
    // A player mode out of range starts from mode 1 instead of reading past the table.
    std::int32_t m = playerMode >= 0 && playerMode < UNITS_PLAYER_MODES ? kPlayerToMonster[playerMode] : 1;
    const MonStats2Record* looks = sLooks(monsterClass);
    // Each step falls back towards mode 1, which every class plays; 16 steps end any chain.
    for (int guard = 0; guard < 16; ++guard)
    {
        // Bit m of dwModeFlags says whether the class has mode m. Player mode 14 starts as 9; a
        // class without bit 9 is tried with 8, then gets 1. Without a looks record no mode passes,
        // so the chain runs down to 1.
        if (looks && m >= 0 && m < UNITS_MONSTER_MODES && (looks->dwModeFlags & (1u << m)))
            return m;
        if (m < 1 || m > 15)
            m = 1;
        else if (m == 1)
            return 1;
        else if (m == 5 || m == 7)
            m = 4;
        else if (m == 6)
            m = 3;
        else if (m >= 9 && m <= 11)
            m = 8;
        else if (m == 15)
            m = 2;
        else
            m = 1;
    }
    return 1;
}

// True means the unit was flagged as transformed, even if none of the listed states was set on it.
bool SkillsRemoveDisguiseStates(Unit* unit)
{
    if (!unit || !(unit->flagsEx & UNITFLAGEX_TRANSFORMED))
        return false;
    std::uint16_t count = 0;
    const std::uint16_t* list = sDisguises(&count);
    for (std::uint16_t i = 0; i < count; ++i)
    {
        const std::int32_t state = list[i];
        if (!StatesHasState(unit, state))
            continue;
        if (StatList* modifiers = StatsGetModifierList(unit, static_cast<std::uint32_t>(state)))
        {
            // Unlinking takes the list's stats back out of the unit and must come before the free,
            // after which the pointer is dead. The state is cleared last, because the list is
            // looked up by that state.
            StatsUnmergeList(unit, modifiers);
            StatsFreeList(modifiers);
        }
        StatesSetUnitState(unit, state, 0);
    }
    return true;
}

std::int32_t SkillsGetDisguiseAnimFactor(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_PLAYER || !StatesIsDisguised(unit) || !unit->animData)
        return 0;
    // Both lengths are compared in 8-bit fixed point, where 256 means equal: dwFrames 16 against 8
    // attack frames gives 4096 / 8 = 512, twice the length. The mask keeps the shifted value
    // within a positive 32-bit number.
    const std::int32_t frames = static_cast<std::int32_t>((unit->animData->dwFrames & 0x7FFFFFu) << 8) & ~0xFF;
    const std::int32_t attack = UnitsGetWeaponAttackFrames(unit, UnitsGetWeaponInUse(unit, 0));
    return attack < 1 ? 0 : frames / attack;
}

// ---- kick ----

void SkillsGetKickDamageRange(Unit* unit, std::int32_t* minimum, std::int32_t* maximum, std::int32_t* percent)
{
    if (!unit)
        return;
    const std::int32_t s = StatsGetUnitStatFromList(unit, kStatKickDamage, 0);
    *minimum += s;
    *maximum += s;
    Inventory* inventory = unit->inventory;
    if (!inventory)
        return;
    Unit* a = InventoryGetActiveWeapon(inventory);
    Unit* b = nullptr;
    if (a)
        b = InventoryGetItemAtBodyLoc(
            inventory, ItemsGetBodyLoc(a) == INVENTORY_RIGHT_HAND ? INVENTORY_LEFT_HAND : INVENTORY_RIGHT_HAND);
    Unit* disabled[2] = {};
    int n = 0;
    for (Unit* item : {a, b})
    {
        // The same item may turn up in both places; it must be recorded once, as the array has
        // room for two.
        if (!item || (n == 1 && item == disabled[0]))
            continue;
        // The owner test keeps out a weapon whose stats hang under no unit, since switching that
        // one would link it in.
        if (ItemsCheckItemType(item, UNITS_ITEM_TYPE_WEAPON) && ItemsIsEquipmentUsable(item) &&
            StatsGetOwnerUnitOfList(item, nullptr))
        {
            // With the weapons' damage withheld, the damage percentages read below leave it out.
            // Every path from here must reach the loop at the end, or the weapons stay switched
            // off.
            StatsSetItemListEnabled(unit, item, 0);
            disabled[n++] = item;
        }
    }
    Unit* boots = InventoryGetItemAtBodyLoc(inventory, kBootsLocation);
    const ItemsRecord* base = boots ? ItemsGetBaseRecord(boots) : nullptr;
    if (base)
    {
        std::int64_t p = 0;
        if (const std::int32_t bonus = ItemsGetStrBonus(boots))
            p += ScalePercent(StatsGetUnitStat(unit, kStatStrength, 0), bonus);
        if (const std::int32_t bonus = ItemsGetDexBonus(boots))
            p += ScalePercent(StatsGetUnitStat(unit, kStatDexterity, 0), bonus);
        std::int64_t extra = StatsGetUnitStat(unit, kStatDamagePercent, 0) + p;
        // The floor covers the strength and dexterity bonuses together with the damage percent: a
        // sum of -120 counts as -90. The maximum damage percent is added outside it.
        if (extra < -90)
            extra = -90;
        *percent = static_cast<std::int32_t>(*percent + StatsGetUnitStat(unit, kStatMaxDamagePercent, 0) + extra);
        // The table bytes are read as unsigned, so a value above 127 does not turn negative.
        const std::int32_t low = static_cast<std::uint8_t>(base->nMinDam) + s;
        const std::int32_t high = static_cast<std::uint8_t>(base->nMaxDam) + s;
        *minimum += low;
        *maximum += low > high ? low : high;
    }
    for (int i = 0; i < n; ++i)
        StatsSetItemListEnabled(unit, disabled[i], 1);
}
