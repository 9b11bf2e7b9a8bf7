// To-hit, block and avoidance rolls, the pending hits of melee swings and the area hit;
// see damage.h.
#include <algorithm>

#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_queries.h"
#include "model/monster_class.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "server/combat/combat_internal.h"
#include "server/game_table.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "tables/composit.h"
#include "tables/monsters/monsters.h"

using namespace combat;

namespace
{
// Used when a caller of the area hit passes 0 as its search flags.
constexpr std::uint32_t kDefaultAreaSearch = 1411;
constexpr std::uint32_t kAreaTraceMask = 0x805;
constexpr std::int32_t kClawWeaponClass = 13;
constexpr std::int32_t kDefenseZeroLength = 120000;
constexpr std::int32_t kArmourType = 50;
// Entry i here goes with entry i of kArmourWeights; sWearArmour walks both with one index up to 7,
// so they must change together.
constexpr std::int32_t kArmourLocs[7] = {1, 3, 4, 5, 8, 9, 10};
constexpr std::int32_t kArmourWeights[7] = {3, 5, 4, 4, 2, 2, 2};

// Steps the rolled unit's own seed. A chance of 0 or less fails but still uses up a step, which
// shifts that unit's later rolls.
bool sRoll(Unit* unit, std::int32_t chance) { return SeedRandom(&unit->seed, 100) < chance; }


// The monster-type layers of a stat that match the defender's type.
std::int32_t sMonTypeLayers(Unit* attacker, Unit* defender, std::int32_t stat)
{
    const MonStatsRecord* row = MonRow(defender);
    // A defender without a row, or whose type is 0 or less, gets no bonus.
    if (!row || row->nMonType <= 0)
        return 0;
    StatEntry layers[128];
    const std::int32_t n = StatsGetUnitStatLayers(attacker, stat, layers, 128);
    const std::int32_t types = DataTblsGetMonTypeCount();
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t type = StatsKeyLayer(layers[i].key);
        // Both types are checked against the table's count before the matrix test, so a layer
        // beyond it is skipped. The sum is 64-bit and only clamped at the end.
        if (layers[i].value && type < types && row->nMonType < types &&
            DataTblsMonTypeMatrixTest(row->nMonType, type))
            sum += layers[i].value;
    }
    return DmgClamp(sum);
}

// Does nothing without the hook or the item, so callers can pass an empty weapon slot straight in.
void sWear(SGAMEDATA* game, Unit* owner, Unit* item)
{
    if (const CombatHooks& h = CombatGetHooks(); h.wearDurability && item)
        h.wearDurability(game, owner, item);
}

// One armour piece of a hit player wears, picked by weight from a random start.
void sWearArmour(SGAMEDATA* game, Unit* defender)
{
    Unit* items[7] = {};
    std::int32_t sum = 0;
    for (int i = 0; i < 7; ++i)
    {
        Unit* item =
            defender->inventory ? InventoryGetItemAtBodyLoc(defender->inventory, kArmourLocs[i]) : nullptr;
        if (item && ItemsCheckItemType(item, kArmourType))
        {
            items[i] = item;
            sum += kArmourWeights[i];
        }
    }
    // Both seed steps are taken before the empty check, so the defender's seed moves by two even
    // when no armour is worn.
    const std::int32_t start = static_cast<std::int32_t>(SeedStep(&defender->seed) % 7);
    const std::uint32_t low = SeedStep(&defender->seed);
    if (sum == 0)
        return;
    const std::uint32_t s = static_cast<std::uint32_t>(sum);
    // The pick lies from 0 to sum - 1; the mask gives the same remainder as % when the sum is a
    // power of two.
    std::int32_t pick = static_cast<std::int32_t>((s & (s - 1)) == 0 ? low & (s - 1) : low % s);
    for (int k = 0; k < 7; ++k)
    {
        const int i = (start + k) % 7;
        if (!items[i])
            continue;
        // Pieces of weights 3 and 5 give a sum of 8. Starting at the first, picks 0 to 3 stop
        // there and 4 to 7 go on to the second. The weights together exceed the pick, so a worn
        // piece is found within one round.
        pick -= kArmourWeights[i];
        if (pick < 1)
        {
            sWear(game, defender, items[i]);
            return;
        }
    }
}

int sMeleeReach(Unit* attacker) { return IsMonster(attacker) ? 3 : 1; }
} // namespace

// Returns 1 for a hit, rolled on the attacker's seed. Attack rating and defence give a base
// chance, the two levels scale it, and the result is held between 5 and 95 percent. Blocking and
// dodging are rolled separately, by SUnitDmgRollBlock.
int SUnitDmgRollToHit(Unit* attacker, Unit* defender, std::int32_t ratingBonus, int missile)
{
    if (!attacker || !defender)
        return 0;
    const std::int32_t dLevel = St(defender, kLevel);
    std::int64_t def =
        std::int64_t(UnitsGetStat31WithBonuses(defender)) + St(defender, missile ? kDefMissile : kDefMelee);
    const std::int32_t aLevel = St(attacker, kLevel);
    std::int64_t ar, pct;
    if (!IsPlayer(attacker))
    {
        // For attackers other than players ratingBonus is a flat addition to the rating, with 5
        // more per point of kDex; for players it joins the percentage below.
        ar = std::int64_t(St(attacker, kAttackRating)) + ratingBonus + 5 * std::int64_t(St(attacker, kDex));
        pct = St(attacker, 119);
    }
    else
    {
        ar = UnitsGetAttackRating(attacker);
        const bool boss = MonstersIsBoss(nullptr, defender);
        // Stat 115 drops the whole defence, but not for players, bosses, hirelings or monsters
        // with type flag 10.
        if (St(attacker, 115) && IsMonster(defender) && !HasTypeFlag(defender, 10) && !boss &&
            !SUnitDmgIsHireling(defender))
            def = 0;
        std::int32_t s116 = St(attacker, 116);
        if (s116 >= 1)
        {
            // The reduction is halved for these defenders before it is clamped: 50 counts as 25
            // against a boss, and 1 becomes 0.
            if (IsPlayer(defender) || boss || HasTypeFlag(defender, 2) || SUnitDmgIsHireling(defender))
                s116 /= 2;
            s116 = std::clamp(s116, 0, 100);
            def -= PercentOf(DmgClamp(def), s116);
        }
        if (IsMonster(defender) && MonstersIsDemon(defender))
            ar += St(attacker, 123);
        if (IsMonster(defender) && MonstersIsUndead(defender))
            ar += St(attacker, 124);
        pct = std::int64_t(St(attacker, 119)) + ratingBonus;
        const CombatHooks& h = CombatGetHooks();
        Unit* weapon = PlayerGetAttackWeapon(attacker);
        if (!missile && weapon && h.weaponTypeBonus)
            pct += h.weaponTypeBonus(attacker, weapon, 0);
        if (IsMonster(defender))
            pct += sMonTypeLayers(attacker, defender, 179);
    }
    std::int64_t a = ar + PercentOf(DmgClamp(ar), DmgClamp(pct));
    // Negative values change sides: a defence of -50 adds 50 to the attack, and an attack of -30
    // adds 30 to the defence. Neither term of the division below can then be negative.
    if (def < 0)
        a -= def;
    const std::int64_t d =
        std::max<std::int64_t>(std::max<std::int64_t>(def, 0) - std::min<std::int64_t>(a, 0), 0);
    a = std::max<std::int64_t>(a, 0);
    // The chance is doubled because the level share halves it at equal levels. Attack 300 against
    // defence 100 gives 75, so 150; level 10 against level 10 brings it back to 75, and level 20
    // against 10 makes it 100, clamped to 95. With both terms zero, 200 avoids a division by zero.
    const std::int64_t chance = a + d == 0 ? 200 : 2 * (100 * a / (a + d));
    const std::int64_t r = SeedStep(&attacker->seed) % 100;
    const std::int64_t levels = std::int64_t(aLevel) + dLevel;
    std::int64_t c = levels != 0 ? chance * aLevel / levels : 0;
    c = std::clamp<std::int64_t>(c, 5, 95);
    const bool hit = r < c;
    // Runs as soon as the to-hit roll succeeds, so in SUnitDmgRollHitResult the state is applied
    // even if the defender then blocks or dodges. Classes 704 to 709 are exempt.
    if (hit && IsPlayer(attacker) && IsMonster(defender) && (defender->classId < 704 || defender->classId > 709) &&
        St(attacker, 117))
        if (const CombatHooks& h = CombatGetHooks(); h.applyStateSkill)
            h.applyStateSkill(attacker->game, defender, attacker, kDefenseZero, kDefenseZeroLength);
    return hit ? 1 : 0;
}

// Takes the highest fitting layer, not the sum. A layer of type 0 fits even with both hands empty;
// another type must match the item at location 4 or 5.
std::int32_t SUnitDmgGetWeaponBlockChance(Unit* unit)
{
    if (!unit)
        return 0;
    StatEntry layers[32];
    const std::int32_t n = StatsGetUnitStatLayers(unit, kStatWeaponBlock, layers, 32);
    Unit* right = unit->inventory ? InventoryGetItemAtBodyLoc(unit->inventory, 5) : nullptr;
    Unit* left = unit->inventory ? InventoryGetItemAtBodyLoc(unit->inventory, 4) : nullptr;
    std::int32_t best = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t type = StatsKeyLayer(layers[i].key);
        const bool fits =
            type == 0 || (right && ItemsCheckItemType(right, type)) || (left && ItemsCheckItemType(left, type));
        if (fits)
            best = std::max(best, layers[i].value);
    }
    return best;
}

std::int32_t SUnitDmgRollAvoidance(Unit* attacker, Unit* defender, int missile)
{
    (void)attacker;
    if (!defender)
        return 0;
    const std::uint32_t m = defender->mode;
    // A moving defender can only evade; weapon block, dodge and avoid are for one that isn't
    // moving. The evade roll is drawn even at chance 0, unlike the rolls further down.
    const bool moving = IsPlayer(defender) ? (m == 2 || m == 3) : (m == 2 || m == 15);
    if (moving)
    {
        const std::int32_t evade = std::max(St(defender, 340), 0);
        return sRoll(defender, evade) ? AVOID_EVADE : 0;
    }
    const std::int32_t w = SUnitDmgGetWeaponBlockChance(defender);
    if (w >= 1)
    {
        // Starts at -1 so that it can't equal the claw class unless the call below sets it.
        std::int32_t number = -1;
        CompositGetWeaponClass(defender, defender->inventory, &number, -1, false);
        if (number == kClawWeaponClass && sRoll(defender, w))
            return AVOID_WEAPON_BLOCK;
    }
    const std::int32_t chance = St(defender, missile ? 339 : 338);
    if (chance < 1)
        return 0;
    if (sRoll(defender, chance))
        return missile ? AVOID_AVOID : AVOID_DODGE;
    return 0;
}

// Rolls the block first and tries avoidance only when that fails, so one attack yields at most one
// AVOID_ result. With useBlock 0 the block and its seed step are skipped.
std::int32_t SUnitDmgRollBlock(SGAMEDATA* game, Unit* attacker, Unit* defender, int missile, int useBlock)
{
    if (!defender)
        return 0;
    if (useBlock)
    {
        std::int32_t chance = UnitsGetBlockChance(defender, game && game->expansion ? 1 : 0);
        if (chance > 0)
        {
            // A player in a moving mode other than 2 keeps a third of the chance, so 60 becomes
            // 20.
            if (IsPlayer(defender) && UnitsIsInMovingMode(defender) && defender->mode != 2)
                chance /= 3;
            if (sRoll(defender, chance))
                return AVOID_BLOCK;
        }
    }
    return SUnitDmgRollAvoidance(attacker, defender, missile);
}

// Decides a melee swing's result before any damage is worked out. A return of 0 covers an attack
// that isn't allowed, one out of reach, a miss and an evade alike.
std::uint32_t SUnitDmgRollHitResult(SGAMEDATA* game, Unit* attacker, Unit* defender, std::int32_t ratingBonus,
                                    std::int32_t rangeReduction)
{
    if (!attacker || !defender || !(IsPlayer(attacker) || IsMonster(attacker)) ||
        !(IsPlayer(defender) || IsMonster(defender)) || !SUnitCanAttack(game, attacker, defender))
        return 0;
    if (IsMonster(defender))
        if (const CombatHooks& h = CombatGetHooks(); h.isMonsterUnit && !h.isMonsterUnit(defender))
            return 0;
    const bool running = IsPlayer(defender) && defender->mode == 3;
    std::int32_t extra = sMeleeReach(attacker);
    // The reduction and the attacker's own melee range both come off the reach: 3 with a reduction
    // of 1 and a range of 2 leaves 0.
    if (rangeReduction)
        extra = extra - rangeReduction - UnitsGetMeleeRange(attacker);
    if (!UnitsIsInMeleeRange(attacker, defender, extra))
        return 0;
    // A player in mode 3 is hit without a to-hit roll, so the attacker's seed isn't stepped and
    // the state of stat 117 isn't applied. The block and evade rolls below still count.
    std::uint32_t flags =
        running || SUnitDmgRollToHit(attacker, defender, ratingBonus, 0) ? HitResultFlags::Hit : 0;
    if (flags & HitResultFlags::Hit)
    {
        // Each avoidance replaces the flags instead of adding to them, so Hit is gone and neither
        // Interrupt nor damage follows.
        switch (SUnitDmgRollBlock(game, attacker, defender, 0, 1))
        {
        case AVOID_AVOID:
            flags = HitResultFlags::Avoided;
            break;
        case AVOID_DODGE:
            flags = HitResultFlags::Dodged;
            break;
        case AVOID_WEAPON_BLOCK:
            flags = HitResultFlags::WeaponBlock;
            break;
        case AVOID_BLOCK:
            flags = HitResultFlags::Blocked;
            break;
        case AVOID_EVADE:
            flags = 0;
            break;
        default:
            break;
        }
    }
    if ((flags & HitResultFlags::Hit) && !StatesHasState(defender, kHold))
        flags |= HitResultFlags::Interrupt;
    return flags;
}

void SUnitDmgQueuePendingHit(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record,
                             std::uint8_t scale)
{
    if (!attacker || !defender || !record)
        return;
    // The mask 0x8381 is Hit, Dodged, Avoided, Evaded and WeaponBlock, so damage is computed only
    // for a Hit without those marks. It is written into the caller's record, and Computed keeps
    // finished amounts from being rolled again.
    if ((record->resultFlags & 0x8381) == HitResultFlags::Hit)
    {
        if (!(record->flags & DamageInputFlags::Computed))
            SUnitDmgComputeAttackDamage(game, attacker, defender, record, 0, scale);
        SUnitDmgApplyDefenseModifiers(game, attacker, defender, record);
        std::int64_t sum = std::int64_t(record->fire) + record->physical + record->lightning + record->magic +
                           record->cold + record->poison;
        // For plain monsters lifeLeech is an amount drained, not a percentage, so it counts
        // towards the kill.
        if (SUnitDmgIsPlainMonster(attacker))
            sum += record->lifeLeech;
        // Compares whole units of 256: damage 2600 and life 2700 both come to 10, so Killed isn't
        // set; damage 2816 comes to 11 and sets it.
        if (sum / 256 > St(defender, kLife) / 256)
            record->resultFlags |= HitResultFlags::Killed;
    }
    if (!IsPlayer(defender) && !IsMonster(defender))
        return;
    // Misses and blocks are queued too, since their events and outcome also run on resolving. The
    // entry holds its own copy of the record and ids instead of unit pointers; the attacker's list
    // owns it, newest first.
    auto* hit = new UnitPendingHit{};
    hit->game = game;
    hit->attackerType = attacker->unitType;
    hit->attackerId = attacker->unitId;
    hit->defenderType = defender->unitType;
    hit->defenderId = defender->unitId;
    hit->damage = *record;
    hit->next = attacker->pendingHits;
    attacker->pendingHits = hit;
}

// Lands the queued hit: checks the range again, applies damage, runs the events, then the outcome,
// and drops the entry last. A defender who has moved out of reach loses the entry without damage
// or events.
void SUnitDmgResolvePendingHit(SGAMEDATA* game, Unit* attacker, Unit* defender)
{
    const DamageRecord* found = SUnitDmgFindPendingHit(attacker, defender);
    if (!found)
        return;
    // Works on a copy because the entry belongs to the attacker's list, which is freed when the
    // attacker changes mode, and the calls below may cause that.
    DamageRecord copy = *found;
    if (!UnitsIsInMeleeRange(attacker, defender, sMeleeReach(attacker)))
    {
        SUnitDmgDropPendingHit(game, attacker, defender);
        return;
    }
    const bool hit = copy.resultFlags & HitResultFlags::Hit;
    if (hit)
    {
        if ((IsPlayer(attacker) || IsMonster(attacker)) && attacker->mode == 0)
            return;
        // Replaces all the input flags, which were for the computation; the result flags stay as
        // they were rolled.
        copy.flags = DamageInputFlags::FromAttacker;
        SUnitDmgApplyDamage(game, attacker, defender, 0, &copy);
        if (copy.overlay > 0)
            UnitsSetOverlay(defender, copy.overlay, 0);
        // The attacker's hit class is filled in only when the low 4 bits are empty, so an element
        // mark in bits 4 to 7 survives.
        if (!copy.hitClassFixed && !(copy.hitClass & 0x0F))
            copy.hitClass |= UnitsGetHitClass(attacker);
        if (IsPlayer(attacker))
            sWear(game, attacker, PlayerGetAttackWeapon(attacker));
        if (IsPlayer(defender))
            sWearArmour(game, defender);
    }
    // Both sides' events run for misses and blocks as well, and get the same copy, so what the
    // first changes in it the second sees.
    SUnitDmgRunUnitEvents(game, 7, attacker, defender, &copy);
    SUnitDmgRunUnitEvents(game, 3, defender, attacker, &copy);
    if (hit)
    {
        // The mode is tested again since the damage or the events may have changed it after the
        // first test.
        if (attacker->mode == 0)
            return;
        if (const CombatHooks& h = CombatGetHooks(); h.applyThorns)
            h.applyThorns(game, attacker, defender, &copy);
    }
    SUnitDmgResolveHitOutcome(game, attacker, defender, &copy);
    SUnitDmgDropPendingHit(game, attacker, defender);
}

namespace
{
// The room of the point, from the source's own room or one near it.
DungeonRoom* sRoomOfPoint(Unit* source, std::int32_t x, std::int32_t y)
{
    DungeonRoom* room = UnitsGetRoom(source);
    auto contains = [x, y](const DungeonRoom* r)
    {
        const DrlgRect& b = r->subtileRect;
        // The far edges are outside: x 10 with width 5 covers 10 to 14, so a point on a shared
        // border belongs to one room only.
        return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
    };
    if (room && !contains(room))
    {
        DungeonRoom** near = nullptr;
        std::uint32_t count = 0;
        DungeonGetNearRooms(room, &near, &count);
        // Cleared first, so a point in none of the near rooms gives null and the callers hit
        // nothing.
        room = nullptr;
        for (std::uint32_t i = 0; i < count && near; ++i)
            if (near[i] && contains(near[i]))
            {
                room = near[i];
                break;
            }
    }
    return room;
}

// Every unit around the point the attacker may attack and sees the point from takes a copy of
// the record: through the missile code's delivery when a missile is the source, else directly.
int sHitAround(SGAMEDATA* game, Unit* source, Unit* linked, Unit* linkedLinked, DungeonRoom* room, std::int32_t x,
               std::int32_t y, std::int32_t radius, DamageRecord* record, int hitLinked, int hitLinkedLinked,
               SUnitDmgAreaFilter filter, std::uint32_t searchFlags, bool viaSource)
{
    UnitFindFilter findFilter{};
    findFilter.filterFlags = searchFlags ? searchFlags : kDefaultAreaSearch;
    findFilter.x = x;
    findFilter.y = y;
    findFilter.radius = radius;
    UnitFindSearch search{};
    UnitFindsInitSearch(0, &search, room, x, y, radius, nullptr, &findFilter);
    search.searchFlags = findFilter.filterFlags;
    UnitFindsRunSearch(&search);
    int any = 0;
    const CombatHooks& h = CombatGetHooks();
    for (std::uint32_t i = 0; i < search.count; ++i)
    {
        Unit* unit = search.results[i];
        // A null linkedLinked matches no unit here, because null results are skipped first.
        if (!unit || (unit == linked && !hitLinked) || (unit == linkedLinked && !hitLinkedLinked))
            continue;
        // The right to attack is judged for linked, not for source, which may be a missile.
        if (!SUnitCanAttack(game, linked, unit) || UnitsIsLineToPointBlocked(unit, x, y, kAreaTraceMask))
            continue;
        // A fresh copy for each unit, so that what one hit writes into the record doesn't carry
        // over to the next.
        DamageRecord copy = *record;
        if (filter && !filter(game, source, unit))
            continue;
        // Without the delivery hook a missile's hit is applied directly, with linked as the
        // attacker.
        if (viaSource && h.deliverHit)
            h.deliverHit(game, source, unit, &copy);
        else
        {
            SUnitDmgApplyDamage(game, linked, unit, 1, &copy);
            SUnitDmgResolveHitOutcome(game, linked, unit, &copy);
        }
        // Marks that a unit was given the hit, whether or not it lost life.
        any = 1;
    }
    UnitFindsFreeSearch(&search);
    return any;
}
} // namespace

// Needs a unit linked to the source, since the hits are made in its name; without one nothing is
// hit. That unit and the one linked to it are spared unless hitLinked or hitLinkedLinked is set.
int SUnitDmgHitUnitsAround(SGAMEDATA* game, Unit* source, std::int32_t x, std::int32_t y, std::int32_t radius,
                           DamageRecord* record, int hitLinked, int hitLinkedLinked, SUnitDmgAreaFilter filter,
                           std::uint32_t searchFlags)
{
    if (!source || !record)
        return 0;
    DungeonRoom* room = sRoomOfPoint(source, x, y);
    if (!room)
        return 0;
    Unit* linked = SUnitGetInteractUnit(game, source);
    if (!linked)
        return 0;
    return sHitAround(game, source, linked, SUnitGetInteractUnit(game, linked), room, x, y, radius, record,
                      hitLinked, hitLinkedLinked, filter, searchFlags, true);
}

// The attacker stands in as both source and linked unit, so it is left out of its own area, and
// damage is applied directly instead of through the missile hook.
int SUnitDmgHitUnitsAroundFrom(SGAMEDATA* game, Unit* attacker, std::int32_t x, std::int32_t y,
                               std::int32_t radius, DamageRecord* record, std::uint32_t searchFlags)
{
    if (!attacker || !record)
        return 0;
    DungeonRoom* room = sRoomOfPoint(attacker, x, y);
    return room ? sHitAround(game, attacker, attacker, nullptr, room, x, y, radius, record, 0, 0, nullptr,
                             searchFlags, false)
                : 0;
}
