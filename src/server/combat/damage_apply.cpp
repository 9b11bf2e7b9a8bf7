// Applying a damage record to a defender and the timed states a hit leaves; see damage.h.
#include <algorithm>

#include "levels/dungeon.h"
#include "model/stats/stat_ids.h"
#include "model/monster_class.h"
#include "model/skills/skill_targets.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "server/combat/combat_internal.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "tables/common_log.h"
#include "tables/general_tables.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

using namespace combat;

namespace
{
// Turns a damage record into changes of the defender's life, mana, stamina and states, and pays
// leech to the attacker. SUnitDmgApplyDamage drives it: checks that may refuse the hit, optional
// defence modifiers, events, leech, losses, timed states, then the verdict on death. These steps
// share and rewrite one record, so their order decides the result. A timed state is a stat list on
// the defender with an expiry frame and an end callback, matched by a queued event that counts the
// lists down. Life is held in 256ths of a point.
constexpr std::uint32_t kStateEvent = 12;
constexpr std::uint32_t kAiEvent = 2;
constexpr std::uint32_t kRegenEvent = 3;
constexpr std::uint32_t kListFlags = 2;
// Both limits are in frames. A hireling's stun is cut to 13 before the general limit is applied,
// so a stun of 40 frames holds a hireling for 13 and a player for 40.
constexpr std::int32_t kMaxStun = 250;
constexpr std::int32_t kHirelingMaxStun = 13;
constexpr std::int32_t kOverlayLife = 151;
constexpr std::int32_t kOverlayMana = 152;

// Ignores the frame the event was queued for and counts the unit's lists down against the current
// frame. One handler can therefore serve whichever timed state is due.
void sExpireStates(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t, std::uint32_t)
{
    if (game && unit)
        StatsCountDownLists(unit, static_cast<std::int32_t>(game->frameCount));
}

// The attacker's game wins over the defender's. The result may be null, and sFrame then counts
// from frame 0.
SGAMEDATA* sGameOf(Unit* a, Unit* b)
{
    if (a && a->game)
        return a->game;
    return b ? b->game : nullptr;
}

std::uint32_t sFrame(SGAMEDATA* game) { return game ? game->frameCount : 0; }

// The frame a state of a length ends; a length that would carry the expiry past what a
// stat list holds ends at the last frame it can hold.
std::uint32_t sExpiry(SGAMEDATA* game, std::int32_t length)
{
    // The sum is made in 64 bits so that it can't wrap before it is capped. A negative length
    // counts as 0: at frame 1000, length 50 gives 1050 and length -5 gives 1000.
    const std::int64_t end = std::int64_t(sFrame(game)) + std::max(length, 0);
    return static_cast<std::uint32_t>(std::min<std::int64_t>(end, 0x7FFFFFFE));
}

// A timed state list owned by the attacker (type 6, id -1 without one), attached and
// flagged, with its expiry event.
StatList* sAttachState(SGAMEDATA* game, Unit* attacker, Unit* defender, std::int32_t state, std::uint32_t expiry,
                       StatRemoveCallback callback)
{
    // The list comes from the defender's pool because it is attached to the defender. The attacker
    // is recorded by type and id, not by pointer.
    StatList* list = StatsAllocList(defender->pool, kListFlags, 0, attacker ? attacker->unitType : UNIT_NO_TYPE,
                                    attacker ? attacker->unitId : UNIT_NO_ID);
    // Without a list neither the state nor its event is set, so a caller that writes stats into
    // the result must test it for null first.
    if (!list)
        return nullptr;
    // State, expiry and callback go in before the list is attached, so the unit doesn't carry a
    // half-filled list.
    StatsSetState(list, static_cast<std::uint32_t>(state));
    StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
    StatsSetCallback(list, callback);
    StatsAddListToUnit(defender, list, 1);
    StatesSetUnitState(defender, state, 1);
    QueueStateExpiry(game, defender, expiry);
    return list;
}

// Moves a monster's regeneration event to the next frame. The pending one is removed first, so
// repeated hits don't pile up events.
void sRequeueRegen(SGAMEDATA* game, Unit* monster)
{
    EventRemoveUnitEvents(game, monster, kRegenEvent, 0);
    EventAddUnitEvent(game, monster, kRegenEvent, sFrame(game) + 1, 0, 0);
}

void sStun(SGAMEDATA* game, Unit* attacker, Unit* defender, std::int32_t length)
{
    if (IsMonster(defender))
    {
        // The roll uses the attacker's seed: 0 to 89 refuses the stun, 90 to 99 lets it through.
        // Without an attacker there is no roll and no refusal here.
        if (HasTypeFlag(defender, 8) && attacker && SeedRandom(&attacker->seed, 100) < 90)
            return;
        const MonStatsRecord* row = MonRow(defender);
        // Bosses and monsters with a velocity of 0 in their table row are not stunned at all.
        if (MonstersIsBoss(row, defender) || (row && row->nVelocity == 0))
            return;
        if (SUnitDmgIsHireling(defender))
            length = std::min(length, kHirelingMaxStun);
    }
    if (length < 1)
        return;
    const std::uint32_t expiry = sExpiry(game, std::min(length, kMaxStun));
    // A new stun replaces the running expiry even when it is shorter: with 200 frames left, a stun
    // of 10 leaves 10. Freeze and chill differ, as they only lengthen.
    if (StatList* list = StatsGetModifierList(defender, kStunned))
    {
        StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
        QueueStateExpiry(game, defender, expiry);
        return;
    }
    sAttachState(game, attacker, defender, kStunned, expiry, EndPlainState);
}

void sFreeze(SGAMEDATA* game, Unit* attacker, Unit* defender, std::int32_t length)
{
    // A held monster is neither frozen nor given the chill that may stand in for a freeze below.
    if (IsMonster(defender) && StatesHasState(defender, kHold))
        return;
    if (IsPlayer(defender) || (IsMonster(defender) && (MonstersIsBoss(nullptr, defender) ||
                                                       HasTypeFlag(defender, 8) || SUnitDmgIsHireling(defender))))
    {
        // These defenders are slowed instead of frozen. The undivided length is passed on because
        // SUnitDmgApplyChill applies its own divisor.
        SUnitDmgApplyChill(attacker, defender, length);
        return;
    }
    // A monster can be frozen only if its cold effect is negative; 0 or a positive value refuses
    // the freeze.
    if (!IsMonster(defender) || SUnitDmgGetColdEffect(game, defender) >= 0)
        return;
    const DifficultyLevelsRecord* diff = Difficulty(game);
    if (!diff || diff->nMonsterFreezeDivisor == 0)
    {
        // Table data, not our own state: the freeze is refused and the game goes on.
        LoggingWrite(0, 0, 0, 0, "VrGame/COMBAT/Damage", __LINE__,
                     "freeze refused: the difficulty has no MonsterFreezeDivisor");
        return;
    }
    length /= diff->nMonsterFreezeDivisor;
    const std::uint32_t expiry = sExpiry(game, length);
    if (StatList* list = StatsGetModifierList(defender, kFrozen))
    {
        // A shorter freeze leaves the running expiry alone, so the event is queued for the frame
        // the list really holds, not for this hit's own expiry.
        if (static_cast<std::int32_t>(expiry) > StatsGetExpireFrame(list))
            StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
        QueueStateExpiry(game, defender, static_cast<std::uint32_t>(StatsGetExpireFrame(list)));
    }
    else
        sAttachState(game, attacker, defender, kFrozen, expiry, SUnitDmgEndFreeze);
    // The pending AI event would let the monster act while frozen. On a fresh freeze the
    // replacement falls one frame after the expiry, and SUnitDmgEndFreeze may replace it again
    // when the state ends.
    EventRemoveUnitEvents(game, defender, kAiEvent, 0);
    SUnitQueueAiEvent(game, defender, expiry + 1, 0, 0);
}

// Poison and burning: a stronger or equal per-frame loss restarts the length, a weaker one
// leaves the running state alone.
void sDamageOverTime(SGAMEDATA* game, Unit* attacker, Unit* defender, std::int32_t state, std::int32_t perFrame,
                     std::int32_t length)
{
    // This happens before strengths are compared, so even a weaker poison that changes nothing
    // else moves the regeneration event.
    if (IsMonster(defender))
        sRequeueRegen(game, defender);
    const std::uint32_t expiry = sExpiry(game, length);
    if (StatList* list = StatsGetModifierList(defender, static_cast<std::uint32_t>(state)))
    {
        // The list stores the loss as a negative number, hence the sign change. With -300 stored,
        // a new loss of 300 restarts the state, even with a shorter length, while 200 is dropped.
        if (perFrame >= -StatsGetListStat(list, kPerFrameLife, 0))
        {
            StatsSetExpireFrameEx(list, static_cast<std::int32_t>(expiry));
            QueueStateExpiry(game, defender, expiry);
            StatsSetStatInList(list, kPerFrameLife, -perFrame, 0);
        }
        return;
    }
    if (StatList* list = sAttachState(game, attacker, defender, state, expiry, EndPlainState))
        StatsSetStatInList(list, kPerFrameLife, -perFrame, 0);
}

// Leech (players, hirelings, player forms) or drain (monsters) for the attacker.
void sLeech(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* r)
{
    std::int32_t factor = 100;
    if (IsMonster(defender))
    {
        const MonStatsRecord* row = MonRow(defender);
        if (!row)
            return;
        // The monster's drain percentage scales what can be leeched from it, and 0 ends the leech.
        // Defenders that aren't monsters keep the factor of 100.
        factor = row->nDrain[std::min<std::int32_t>(game ? game->difficulty : 0, MONSTATS_DIFFICULTIES - 1)];
        if (factor == 0)
            return;
    }
    // The factor of 64 keeps fractions through the divisions below. A leech of 5 with a divisor of
    // 2 becomes 160, or 2.5 percent; on physical damage of 2560 that yields 4096, and 4096 / 64
    // restores 64.
    std::int64_t life = std::int64_t(r->lifeLeech) * 64, mana = std::int64_t(r->manaLeech) * 64;
    bool leech;
    if (IsPlayer(attacker))
    {
        // The steal divisors weaken players only; hirelings leech at the full rate. A divisor of 0
        // is skipped rather than divided by.
        if (const DifficultyLevelsRecord* d = Difficulty(game))
        {
            if (d->nLifeStealDivisor)
                life /= d->nLifeStealDivisor;
            if (d->nManaStealDivisor)
                mana /= d->nManaStealDivisor;
        }
        leech = true;
    }
    else if (SUnitDmgIsHireling(attacker))
        leech = true;
    else
    {
        std::int32_t kind = attacker ? static_cast<std::int32_t>(attacker->unitType) : UNIT_NO_TYPE;
        std::int32_t cls = attacker ? static_cast<std::int32_t>(attacker->classId) : -1;
        std::int32_t mode = attacker ? static_cast<std::int32_t>(attacker->mode) : 0;
        // A state may override the attacker's kind. If the result is 0, the attacker leeches by
        // percentage like a player instead of draining fixed amounts.
        if (attacker)
            SkillsGetStateGfxOverride(attacker, &kind, &cls, &mode);
        leech = kind == 0;
    }
    if (!attacker)
        return;
    if (!leech)
    {
        // For a drain the fields are amounts, not percentages, so the scale of 64 is taken off
        // again. Each part is limited by what the defender can lose, and the sum goes to the
        // attacker's life: life 512 against physical 300, plus mana 256 against a pool of 100,
        // heals 400.
        life /= 64;
        mana /= 64;
        std::int64_t heal = std::min<std::int64_t>(life, r->physical) +
                            std::min<std::int64_t>(mana, St(defender, kMana)) +
                            std::min<std::int64_t>(r->staminaLeech, St(defender, kStamina));
        std::int32_t h = DmgClamp(heal);
        if (h && factor != 100)
            h = PercentOf(h, factor);
        const std::int64_t room = std::int64_t(St(attacker, kMaxLife)) - St(attacker, kLife);
        const std::int64_t add = std::min<std::int64_t>(h, room);
        if (add > 0)
        {
            StatsSetUnitStat(attacker, kLife, DmgClamp(St(attacker, kLife) + add), 0);
            UnitsSetOverlay(attacker, kOverlayLife, 0);
        }
        return;
    }
    // Leech of this kind is a share of physical damage, so a purely elemental hit gives none.
    if (r->physical <= 0)
        return;
    bool manaLeeched = false;
    if (mana)
    {
        std::int32_t m = PercentOf(r->physical, DmgClamp(mana));
        if (factor != 100)
            m = PercentOf(m, factor);
        // Set even if the gain rounds down to nothing, so the overlay can still show. Below 64 the
        // division would give 0, and the stat isn't written.
        manaLeeched = true;
        if (m >= 64)
            StatsSetUnitStat(attacker, kMana,
                             DmgClamp(std::min<std::int64_t>(std::int64_t(St(attacker, kMana)) + m / 64,
                                                             St(attacker, kMaxMana))),
                             0);
    }
    if (life)
    {
        std::int32_t l = PercentOf(r->physical, DmgClamp(life));
        if (factor != 100)
            l = PercentOf(l, factor);
        SUnitDmgHealLife(attacker, l / 64);
        std::int32_t overlay = kOverlayLife;
        // With both leeches active, one bit of the attacker's seed picks the overlay. The seed is
        // not stepped when only life was leeched.
        if (manaLeeched && (SeedStep(&attacker->seed) & 1))
            overlay = kOverlayMana;
        UnitsSetOverlay(attacker, overlay, 0);
    }
    else if (manaLeeched)
        UnitsSetOverlay(attacker, kOverlayMana, 0);
}

// Life, mana and stamina below one point become exactly 0.
std::int32_t sLower(std::int32_t value, std::int32_t amount)
{
    // 1000 less 700 leaves 300, but 900 less 700 leaves 200, which is under one point and becomes
    // 0. A defender therefore can't survive a hit on a fraction of a point.
    const std::int64_t v = std::int64_t(value) - amount;
    return v < 256 ? 0 : DmgClamp(v);
}
} // namespace

namespace combat
{
// Adds an event without removing an earlier one for the same unit.
void QueueStateExpiry(SGAMEDATA* game, Unit* unit, std::uint32_t frame)
{
    EventAddUnitEventCallback(game, unit, kStateEvent, frame, sExpireStates, 0, 0);
}

// End callback for states with nothing else to undo. A corpse keeps the states that are marked as
// staying on death.
void EndPlainState(Unit* unit, std::uint32_t state, StatList*)
{
    if (unit && !(SUnitIsDead(unit) && StatesStaysOnDeath(unit, static_cast<std::int32_t>(state))))
        StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
}
} // namespace combat

StatList* SUnitApplyTimedState(SGAMEDATA* game, Unit* source, Unit* unit, std::int32_t state, std::int32_t length,
                               StatRemoveCallback callback)
{
    if (!game || !unit || !unit->stats || state < 0)
        return nullptr;
    // A state given again starts over with its new list.
    if (StatList* old = StatsGetModifierList(unit, static_cast<std::uint32_t>(state)))
    {
        // The callback is cleared first so that removing the old list can't run its end handler.
        // The list is unlinked before it is freed, or the unit would still point to it.
        StatsSetCallback(old, nullptr);
        StatsUnlinkList(old);
        StatsFreeList(old);
    }
    return sAttachState(game, source, unit, state, sExpiry(game, length), callback ? callback : EndPlainState);
}

// Zero and negative amounts do nothing, so callers may pass results unchecked. The dead and units
// in the kNoHeal state gain nothing, and life stops at its maximum.
void SUnitDmgHealLife(Unit* unit, std::int32_t amount)
{
    if (amount <= 0 || !unit || SUnitIsDead(unit) || StatesHasState(unit, kNoHeal))
        return;
    StatsSetUnitStat(unit, kLife,
                     DmgClamp(std::min<std::int64_t>(std::int64_t(St(unit, kLife)) + amount, St(unit, kMaxLife))),
                     0);
}

void SUnitDmgApplyChill(Unit* attacker, Unit* defender, std::int32_t length)
{
    if (length < 1 || !defender)
        return;
    SGAMEDATA* game = sGameOf(attacker, defender);
    const std::int32_t ce = SUnitDmgGetColdEffect(game, defender);
    // A cold effect of 0 means the unit can't be chilled.
    if (ce == 0)
        return;
    if (IsMonster(defender) && ce < 0)
        if (const DifficultyLevelsRecord* d = Difficulty(game); d && d->nMonsterColdDivisor)
            length /= d->nMonsterColdDivisor;
    // The division may reach 0, so at least one frame is kept: length 3 with a divisor of 4 still
    // chills for 1.
    const std::uint32_t expiry = sExpiry(game, std::max(length, 1));
    if (StatList* list = StatsGetModifierList(defender, kChilled))
    {
        if (static_cast<std::int32_t>(expiry) > StatsGetExpireFrame(list))
        {
            StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
            QueueStateExpiry(game, defender, expiry);
        }
    }
    else if (StatList* list = sAttachState(game, attacker, defender, kChilled, expiry, SUnitDmgEndChill))
    {
        // The slowdown lives in the list itself, so it belongs to this state alone. The animation
        // speed is set up afterwards to take in the new rates. A chill that merely lengthens keeps
        // the values already there.
        for (std::int32_t stat : {kStatVelocityPercent, kStatAttackRate, kStatOtherRate})
            StatsSetStatInList(list, stat, ce, 0);
        UnitsSetupAnimSpeed(defender);
    }
    // The seed is stepped whether or not the look can apply, so the defender's random sequence
    // doesn't depend on its looks. A roll under 20 sets the look on a suitable monster; otherwise
    // it is cleared, even if an earlier chill had set it.
    const std::uint32_t low = SeedStep(&defender->seed);
    const MonStats2Record* looks = MonLooks(defender);
    const bool deadColClear = looks && !(looks->dwFlags & (1u << 19));
    StatesSetUnitState(defender, kChillLook, IsMonster(defender) && deadColClear && low % 100 < 20);
}

void SUnitDmgEndChill(Unit* unit, std::uint32_t state, StatList*)
{
    if (!unit || (SUnitIsDead(unit) && StatesStaysOnDeath(unit, static_cast<std::int32_t>(state))))
        return;
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    // A unit that died chilled keeps the chilled look on its corpse.
    if (!SUnitIsDead(unit))
        StatesSetUnitState(unit, kChillLook, 0);
    UnitsSetupAnimSpeed(unit);
}

void SUnitDmgEndFreeze(Unit* unit, std::uint32_t state, StatList*)
{
    if (!unit || (SUnitIsDead(unit) && StatesStaysOnDeath(unit, static_cast<std::int32_t>(state))))
        return;
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    SGAMEDATA* game = unit->game;
    if (IsMonster(unit))
    {
        // Puts the monster back into mode 1, through the hook if one is set, so other code can
        // take part in the change.
        const CombatHooks& h = CombatGetHooks();
        if (h.setMonsterMode)
            h.setMonsterMode(game, unit, 1, nullptr);
        else
            unit->mode = 1;
        if (const MonStatsRecord* row = MonRow(unit))
        {
            // The difficulty column is used only when the game type or ladder field is set;
            // otherwise column 0 applies. A delay of 0 becomes 15, so at frame 1000 the monster
            // thinks again at 1015.
            const bool perDifficulty = game && (game->gameType || game->ladder);
            const std::int32_t d = perDifficulty ? std::min<std::int32_t>(game->difficulty, 2) : 0;
            std::int32_t delay = row->nAiDel[d];
            if (delay == 0)
                delay = 15;
            EventRemoveUnitEvents(game, unit, kAiEvent, 0);
            SUnitQueueAiEvent(game, unit, sFrame(game) + static_cast<std::uint32_t>(delay), 0, 0);
        }
    }
    else
        unit->mode = 1;
}

void SUnitDmgApplyDamage(SGAMEDATA* game, Unit* attacker, Unit* defender, int applyModifiers, DamageRecord* r)
{
    if (!defender || !r)
        return;
    // Forced overrides a failed attack check, but not a missing room.
    if ((!SUnitCanAttack(game, attacker, defender) && !(r->flags & DamageInputFlags::Forced)) ||
        !UnitsGetRoom(defender))
    {
        r->resultFlags &= ~(HitResultFlags::Hit | HitResultFlags::Killed);
        return;
    }
    // In town only a monster with the in-town flag can do damage; a player or a missing attacker
    // has no row and is refused. The Hit flag stays set here.
    if (DungeonIsTownRoom(UnitsGetRoom(defender)))
    {
        const MonStatsRecord* row = MonRow(attacker);
        if (!row || !(row->dwFlags & MONSTATS_FLAG_INTOWN))
        {
            r->resultFlags &= ~HitResultFlags::Killed;
            return;
        }
    }
    if (IsMonster(defender))
    {
        const MonStatsRecord* row = MonRow(defender);
        if (!row || !(row->dwFlags & MONSTATS_FLAG_KILLABLE))
            return;
    }
    // Stops a second hit on a corpse from running the death events again.
    if (SUnitIsDead(defender))
        return;

    UnitsSetLastAttacker(defender, attacker);
    // Must come before the events and losses, because it computes the total they read. Without it
    // the caller's own total is used.
    if (applyModifiers)
        SUnitDmgApplyDefenseModifiers(game, attacker, defender, r);

    // Each pair runs one event for the attacker and then one for the defender. With modifiers they
    // need FromAttacker, which SUnitDmgComputeAttackDamage sets; NoPreHitEvent drops only the
    // attacker's.
    if ((r->resultFlags & HitResultFlags::Hit) && !(r->resultFlags & HitResultFlags::Quiet))
    {
        if (applyModifiers)
        {
            if (r->flags & DamageInputFlags::FromAttacker)
            {
                if (!(r->flags & DamageInputFlags::NoPreHitEvent))
                    SUnitDmgRunUnitEvents(game, 6, attacker, defender, r);
                SUnitDmgRunUnitEvents(game, 2, defender, attacker, r);
            }
        }
        else
        {
            SUnitDmgRunUnitEvents(game, 5, attacker, defender, r);
            SUnitDmgRunUnitEvents(game, 1, defender, attacker, r);
        }
    }

    // Limits leech to the life that is there: physical 5000 against life 2000 leeches from 2000.
    // The total is unchanged. Leech must run before the losses, since a drain reads the defender's
    // remaining mana and stamina.
    r->physical = std::min(r->physical, St(defender, kLife));
    if (r->lifeLeech || r->manaLeech)
        sLeech(game, attacker, defender, r);
    if (IsMonster(attacker) && (r->resultFlags & HitResultFlags::Hit))
        if (const CombatHooks& h = CombatGetHooks(); h.monsterModsOnDamage)
            h.monsterModsOnDamage(game, attacker);

    // Healing comes before the loss and can save the defender: life 1000 with 500 absorbed and a
    // total of 1200 leaves 300, if maximum life allows 1500.
    SUnitDmgHealLife(defender, r->absorbed);
    if (r->total > 0)
        StatsSetUnitStat(defender, kLife, sLower(St(defender, kLife), r->total), 0);
    if (r->manaLeech > 0)
        StatsSetUnitStat(defender, kMana, sLower(St(defender, kMana), r->manaLeech), 0);
    if (r->staminaLeech > 0)
        StatsSetUnitStat(defender, kStamina, sLower(St(defender, kStamina), r->staminaLeech), 0);

    SGAMEDATA* stateGame = attacker && attacker->game ? attacker->game : game;
    // States are applied before the death check, so a killing hit leaves them too.
    if (r->stunLength > 0)
        sStun(stateGame, attacker, defender, r->stunLength);
    SUnitDmgApplyChill(attacker, defender, r->coldLength);
    if (r->freezeLength > 0)
        sFreeze(stateGame, attacker, defender, r->freezeLength);
    if (r->poisonLength > 0 && r->poison > 0)
        sDamageOverTime(stateGame, attacker, defender, kPoisoned, r->poison, r->poisonLength);
    if (r->burnLength > 0 && r->burning > 0)
        sDamageOverTime(stateGame, attacker, defender, kBurning, r->burning, r->burnLength);

    // Life alone decides; whatever Killed flag the record arrived with is overwritten.
    if (St(defender, kLife) < 1)
        r->resultFlags |= HitResultFlags::Killed;
    else
    {
        r->resultFlags &= ~HitResultFlags::Killed;
        if (IsMonster(defender) && r->total != 0 && St(defender, kPerFrameLife) != 0)
            sRequeueRegen(game, defender);
        if (const CombatHooks& h = CombatGetHooks(); h.removeStatesOnHit)
            h.removeStatesOnHit(defender);
    }
    if ((r->resultFlags & HitResultFlags::Killed) && !(r->resultFlags & HitResultFlags::Quiet))
    {
        // The defender's death event runs before the attacker's kill event, and Quiet suppresses
        // both.
        SUnitDmgRunUnitEvents(game, 10, defender, attacker, r);
        SUnitDmgRunUnitEvents(game, 9, attacker, defender, r);
    }
}
