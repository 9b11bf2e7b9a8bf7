// The experience of a kill: the receiver, its hireling and its party; see damage.h.
#include <algorithm>

#include "model/monster_class.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "server/combat/combat_internal.h"
#include "server/game_table.h"
#include "server/combat/class_stats.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "tables/general_tables.h"

using namespace combat;

namespace
{
constexpr std::int32_t kHirelingPetType = 7;
// This is 80 squared, so the distance test needs no square root; a member at dx 48 and dy 64 gives
// exactly 6400 and still counts.
constexpr std::int64_t kPartyRangeSquared = 6400;
// Base experience is held to 8388607 before scaling, so a single reward cannot start above that.
constexpr std::int32_t kExperienceCap = 0x7FFFFF;
constexpr std::uint32_t kOwnerStateFlag = 0x800;
constexpr std::int32_t kLevelUpSound = 91;
// Parts of 256 kept when the unit outlevels the victim, indexed by the level gap minus 6; a gap of
// 10 or more uses the last entry.
constexpr std::int32_t kTooHighTable[5] = {207, 159, 110, 61, 13};
constexpr std::int32_t kTooLowTable[5] = {225, 174, 92, 38, 5};

// Anything that is not a player, hirelings included, uses the maximum of class 0.
std::int32_t sMaxLevel(Unit* unit)
{
    return static_cast<std::int32_t>(
        DataTblsGetMaxLevel(IsPlayer(unit) ? static_cast<std::int32_t>(unit->classId) : 0));
}

// The hireling experience factor of a player's pet, -1 for a monster that is none.
std::int32_t sHirelingFactor(SGAMEDATA* game, Unit* monster, Unit** ownerOut)
{
    // The AI target is written to ownerOut before the checks, so the caller gets it even when the
    // result is -1. A hook that is not installed also gives -1, which callers treat as "earns
    // nothing".
    const CombatHooks& h = CombatGetHooks();
    Unit* owner = AiTarget(monster);
    if (ownerOut)
        *ownerOut = owner;
    if (!IsPlayer(owner) || !h.isPetOf || !h.isPetOf(game, owner, monster) || !h.hirelingExpFactor)
        return -1;
    return h.hirelingExpFactor(game, monster);
}

// Negative levels count as 0 and the unsigned table value is held to the signed maximum, so
// callers can subtract and compare results without a wrap to negative.
std::int32_t sCubic(std::int32_t level, std::int32_t factor)
{
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(MonstersCubicLevelValue(static_cast<std::uint32_t>(std::max(level, 0)),
                                                        static_cast<std::uint32_t>(factor)),
                                0x7FFFFFFF));
}

// The receiver of a monster killer's experience: its AI target, or the owner of an
// owner-marked state list of the killer or, winning over that, of the victim.
Unit* sReceiver(SGAMEDATA* game, Unit* killer, Unit* victim)
{
    if (IsPlayer(killer))
        return killer;
    Unit* receiver = AiTarget(killer);
    // The victim comes last in the list because a later find overwrites an earlier one. An owner
    // that turns out not to be a player still replaces the AI target, and then the kill has no
    // receiver.
    for (Unit* u : {killer, victim})
        if (StatList* list = StatsGetModifierListByFlags(u, kOwnerStateFlag))
            receiver = SUnitFindUnit(game, StatsGetOwnerType(list), StatsGetOwnerId(list));
    return IsPlayer(receiver) ? receiver : nullptr;
}

void sRunEvents12(SGAMEDATA* game, Unit* unit) { SUnitDmgRunUnitEvents(game, 12, unit, nullptr, nullptr); }
} // namespace

// Callback for PartyForEachMember, with a KillPartyRecord as arg. It adds living members in range
// and keeps count, levelSum and the two arrays in step. Without a victim position the range test
// is skipped and each living member counts.
void SUnitDmgCollectPartyMember(SGAMEDATA*, Unit* unit, void* arg)
{
    auto* rec = static_cast<KillPartyRecord*>(arg);
    if (!rec || !unit || SUnitIsDead(unit))
        return;
    Unit* victim = rec->victim;
    if (victim && victim->position)
    {
        if (UnitsGetX(victim) == 0 || !unit->position)
            return;
        // The differences are widened to 64 bits before squaring, so far apart coordinates cannot
        // overflow.
        const std::int64_t dx = std::int64_t(UnitsGetX(unit)) - UnitsGetX(victim);
        const std::int64_t dy = std::int64_t(UnitsGetY(unit)) - UnitsGetY(victim);
        if (dx * dx + dy * dy > kPartyRangeSquared)
            return;
    }
    // A game holds at most eight players.
    MX_CHECK(rec->count < 8);
    rec->members[rec->count] = unit;
    // The level is stored here and reused for both the share and the payout, so a member who
    // levels up during the payout does not shift the shares of the others.
    rec->levels[rec->count] = BaseSt(unit, kLevel);
    rec->levelSum += rec->levels[rec->count];
    ++rec->count;
}

// Pays the hireling first, then the receiver alone or its party. The hireling's part is worked out
// from the full reward and is not taken off what the players get.
void SUnitDmgShareKillExperience(SGAMEDATA* game, Unit* killer, Unit* victim)
{
    // A player's stat 13 is the experience it has earned, not a reward for killing it: two
    // players taking turns would otherwise hand each other their whole totals.
    if (!killer || !victim || !(IsPlayer(killer) || IsMonster(killer)) || IsPlayer(victim))
        return;
    const std::int32_t E = BaseSt(victim, kExperience);
    if (E <= 0)
        return;
    Unit* receiver = sReceiver(game, killer, victim);
    if (!receiver)
        return;
    const std::int32_t V = BaseSt(victim, kLevel);
    const CombatHooks& h = CombatGetHooks();
    if (Unit* hireling = h.findPet ? h.findPet(game, receiver, kHirelingPetType) : nullptr)
    {
        const std::int32_t level = BaseSt(hireling, kLevel);
        std::int32_t e = SUnitDmgScaleExperience(game, hireling, level, V, E);
        // A hireling that did not strike the killing blow keeps 86/256, about a third: 1000
        // becomes 335.
        if (hireling != killer)
            e = static_cast<std::int32_t>(std::int64_t(e) * 86 / 256);
        SUnitDmgGiveHirelingExperience(game, receiver, hireling, level, e);
    }
    const std::int32_t P = BaseSt(receiver, kLevel);
    const std::uint16_t party = SUnitGetPartyId(receiver);
    if (party == PARTY_NONE)
    {
        SUnitDmgGivePlayerExperience(game, receiver, P, SUnitDmgScaleExperience(game, receiver, P, V, E));
        return;
    }
    KillPartyRecord rec{};
    rec.victim = victim;
    PartyForEachMember(game, party, SUnitDmgCollectPartyMember, &rec);
    // This also protects the division by levelSum below.
    if (rec.count == 0 || rec.levelSum <= 0)
        return;
    // A lone member in range gets the full reward. It need not be the receiver, who may be dead or
    // too far away.
    if (rec.count == 1)
    {
        Unit* only = rec.members[0];
        SUnitDmgGivePlayerExperience(game, only, rec.levels[0],
                                     SUnitDmgScaleExperience(game, only, rec.levels[0], V, E));
        return;
    }
    // Each member beyond the first adds 89/256 of the reward to the pool, which is then split by
    // level. With a reward of 1000 and members of level 10, 20 and 30, the pool is 1000 + 695 =
    // 1695, f is 28.25 and the shares are 282, 565 and 847.
    const std::int32_t T = DmgClamp(E + std::int64_t(rec.count - 1) * E * 89 / 256);
    const float f = static_cast<float>(T) / static_cast<float>(rec.levelSum);
    for (std::int32_t i = 0; i < rec.count; ++i)
    {
        const float share = static_cast<float>(rec.levels[i]) * f;
        // 2147483520 is the largest float below 2^31; converting anything greater to a 32-bit
        // integer would be undefined, so such shares are pinned instead.
        const std::int32_t amount = share >= 2147483520.0f ? DMG_INT_MAX : static_cast<std::int32_t>(share);
        SUnitDmgGivePlayerExperience(game, rec.members[i], rec.levels[i],
                                     SUnitDmgScaleExperience(game, rec.members[i], rec.levels[i], V, amount));
    }
}

// Turns a raw reward into what a unit of level U earns from a victim of level V: level gap, then
// experience ratio, then the unit's percent bonus, and for a hireling a limit per kill. Each step
// truncates, so changing the order changes the results.
std::int32_t SUnitDmgScaleExperience(SGAMEDATA* game, Unit* unit, std::int32_t U, std::int32_t V,
                                     std::int32_t experience)
{
    std::int64_t e = std::min(experience, kExperienceCap);
    // A reward below one point becomes 1 before any other test, so even a unit at its maximum
    // level gets 1 here, not 0.
    if (e < 1)
        return 1;
    if (!unit || U >= sMaxLevel(unit))
        return 0;
    if (V <= U)
    {
        // Gaps up to 5 cost nothing. Level 30 against level 22 is a gap of 8, entry 2, so 1000
        // becomes 1000 * 110 / 256 = 429.
        const std::int32_t d = std::min(U - V, 10);
        if (d >= 6)
            e = e * kTooHighTable[d - 6] / 256;
    }
    else if (U >= 25)
        e = U > 0 ? e * U / V : e;
    else
    {
        // Below level 25 the table applies instead: level 10 against 17 is a gap of 7, entry 1, so
        // 1000 becomes 679.
        const std::int32_t d = std::min(V - U, 10);
        if (d >= 6)
            e = e * kTooLowTable[d - 6] / 256;
    }
    if (e > 0)
    {
        // The ratio is a fixed point factor whose shift is kept in row 0: a ratio of 512 with a
        // shift of 10 halves the reward. A shift outside 1 to 31 leaves the reward as it is.
        const std::uint64_t r = DataTblsGetExpRatio(U), s = DataTblsGetExpRatio(0);
        if (s >= 1 && s <= 31)
            e = static_cast<std::int64_t>(
                std::min<std::uint64_t>((r * static_cast<std::uint64_t>(e)) >> s, 0x7FFFFFFF));
    }
    std::int32_t result = static_cast<std::int32_t>(e);
    if (const std::int32_t bonus = St(unit, kExpPct))
        result = DmgClamp(std::int64_t(result) + PercentOf(result, bonus));
    if (IsPlayer(unit))
        return result;
    const std::int32_t factor = IsMonster(unit) ? sHirelingFactor(game, unit, nullptr) : -1;
    if (factor < 0)
        return 0;
    // A hireling's reward is limited to 1/64 of the experience between its level and the next; a
    // span of 6400 allows 100. A span under 64 gives 0, which SUnitDmgGiveHirelingExperience
    // ignores.
    return std::min((sCubic(U + 1, factor) - sCubic(U, factor)) >> 6, result);
}

// Adds experience to a hireling and raises its level as far as the new total allows. The level
// argument must be its current level, since both the limits and the level-up test start from it.
void SUnitDmgGiveHirelingExperience(SGAMEDATA* game, Unit* owner, Unit* hireling, std::int32_t level,
                                    std::int32_t amount)
{
    if (amount < 1 || !owner || !hireling)
        return;
    Unit* target = nullptr;
    const std::int32_t factor = sHirelingFactor(game, hireling, &target);
    // Gains stop once the hireling has reached its owner's level, and the given owner must be the
    // one its AI target names.
    if (factor < 0 || target != owner || BaseSt(owner, kLevel) <= level)
        return;
    const std::int32_t maxLevel = static_cast<std::int32_t>(DataTblsGetMaxLevel(0));
    if (level >= maxLevel - 1)
        return;
    // The amount counts twice: a gain of 100 raises the total by 200. The sum is 64-bit and
    // clamped, so it cannot wrap.
    const std::int32_t exp = DmgClamp(std::int64_t(BaseSt(hireling, kExperience)) + 2 * std::int64_t(amount));
    StatsSetUnitStat(hireling, kExperience, exp, 0);
    const CombatHooks& h = CombatGetHooks();
    if (h.sendStat)
        h.sendStat(game, owner, hireling, kExperience);
    std::int32_t now = level;
    // One large gain can pass several thresholds; sCubic(now + 1) is the total needed for the next
    // level.
    while (now < maxLevel && sCubic(now + 1, factor) <= exp)
        ++now;
    if (now == level)
        return;
    // The level is stored before the hooks and events run, so they read the new one.
    StatsSetUnitStat(hireling, kLevel, now, 0);
    if (h.hirelingLevelUp)
        h.hirelingLevelUp(game, owner, hireling);
    if (h.queueSound)
        h.queueSound(game, hireling, owner, kLevelUpSound);
    sRunEvents12(game, hireling);
}

void SUnitDmgGivePlayerExperience(SGAMEDATA* game, Unit* player, std::int32_t level, std::int32_t amount)
{
    if (!IsPlayer(player))
        return;
    const std::int32_t cls = static_cast<std::int32_t>(player->classId);
    const std::uint32_t old = static_cast<std::uint32_t>(BaseSt(player, kExperience));
    // Level L needs the table entry L - 1, so this is the total for the highest level, and
    // experience stops there.
    const std::uint32_t cap =
        DataTblsGetLevelExperience(cls, static_cast<std::int32_t>(DataTblsGetMaxLevel(cls)) - 1);
    const std::uint32_t now = std::min(old + static_cast<std::uint32_t>(amount), cap);
    // The delta is the gain after the cap: 10 points below it, an amount of 50 records 10.
    StatsSetUnitStat(player, kExpDelta, static_cast<std::int32_t>(now - old), 0);
    StatsSetUnitStat(player, kExperience, static_cast<std::int32_t>(now), 0);
    // The level passed in is compared with the one the new total stands for, so a stale value
    // would trigger or miss the level update.
    if (DataTblsGetLevelFromExperience(cls, now) != level)
    {
        PlayerUpdateLevel(game, player);
        sRunEvents12(game, player);
    }
}

// Gives the amount without the level scaling; a monster receives it only if its AI target is a
// player.
void SUnitDmgGiveExperience(SGAMEDATA* game, Unit* unit, std::int32_t amount)
{
    if (IsPlayer(unit))
        SUnitDmgGivePlayerExperience(game, unit, BaseSt(unit, kLevel), amount);
    else if (IsMonster(unit))
    {
        Unit* owner = AiTarget(unit);
        if (IsPlayer(owner))
            SUnitDmgGiveHirelingExperience(game, owner, unit, BaseSt(unit, kLevel), amount);
    }
}

// Raises a unit by granting the missing experience, so the usual level-up path runs. A unit
// already at or above the level is left alone.
void SUnitDmgRaiseToLevel(SGAMEDATA* game, Unit* unit, std::int32_t level)
{
    const std::int32_t current = BaseSt(unit, kLevel);
    if (!unit || current >= level)
        return;
    if (IsPlayer(unit))
    {
        const std::int32_t cls = static_cast<std::int32_t>(unit->classId);
        const std::uint32_t need = DataTblsGetLevelExperience(cls, level - 1);
        const std::uint32_t have = static_cast<std::uint32_t>(BaseSt(unit, kExperience));
        if (need > have)
            SUnitDmgGivePlayerExperience(
                game, unit, current, static_cast<std::int32_t>(std::min<std::uint32_t>(need - have, 0x7FFFFFFF)));
        return;
    }
    Unit* owner = nullptr;
    const std::int32_t factor = IsMonster(unit) ? sHirelingFactor(game, unit, &owner) : -1;
    if (factor < 0 || current >= static_cast<std::int32_t>(DataTblsGetMaxLevel(0)))
        return;
    // The usual hireling limits still apply, so nothing happens unless the owner's level is
    // higher. A difference of zero or less is ignored there too.
    SUnitDmgGiveHirelingExperience(game, owner, unit, current,
                                   DmgClamp(std::int64_t(sCubic(level, factor)) - BaseSt(unit, kExperience)));
}
