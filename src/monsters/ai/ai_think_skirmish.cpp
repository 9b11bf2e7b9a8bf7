// Skirmishers: monsters that close in, strike once or a few times, back off, flee for a while
// when hurt or hit, sidestep and come back.
#include <algorithm>

#include "levels/drlg/drlg.h"
#include "levels/dungeon.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_events.h"
#include "monsters/monster_modes.h"
#include "model/collision_map.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/monsters/monsters.h"
#include "tables/quest_record.h"
#include "tables/seed.h"
#include "model/stats/stat_ids.h"

namespace
{
// Drives fighters that alternate between closing in, attacking and getting away. Each row keeps
// its place in that cycle in the monster's Param slots, often bound to named references, so
// writing to one of those locals changes what the next think sees. Hits, life and melee reach are
// tested ahead of the calmer choices, and the first branch taken usually ends the think. Movement
// can fail to start, so many moves are passed through OrWait or have a fallback attack, which
// keeps the monster thinking. Rows 14 and 30 also take orders from their command list before
// following their own cycle.
constexpr std::uint16_t kWalkFlags = AI_MOVE_NEED_LINE | AI_MOVE_WANDER | AI_MOVE_DROP_AI;
constexpr std::int32_t kStateNoSkill = 22;
constexpr std::int32_t kStateHeld = 84;
// Life percentage at which the flights of rows 11 and 26 count as recovered.
constexpr std::int32_t kHealthy = 76;
constexpr std::int32_t kCommandAttack = 1;
constexpr std::int32_t kCommandGoTo = 14;
constexpr unsigned kQuestFlee = 21;
constexpr std::uint16_t kCollisionNoFlee = 0x40;

struct Think : AiThinkView
{
    std::int32_t Life() const { return AiGetLifePercent(unit); }
    bool JustHit() const { return AiWasJustHit(unit) != 0; }
    // One of the two attacks is always started, so the result is always true.
    bool HitOrStrike(std::int32_t strikeChance) const
    {
        Chance(strikeChance) ? Strike(T()) : StartA2(T());
        return true;
    }
    std::int32_t WalkTo(Unit* u, std::uint16_t flags) const { return AiTaticsWalkToUnitEx(game, unit, u, flags); }
    std::int32_t Approach(std::uint16_t flags) const { return AiTaticsApproachUnit(game, unit, T(), flags); }
    std::int32_t Away(std::int32_t n, int drop) const
    {
        return AiTaticsWalkAwayFromUnit(game, unit, T(), n, drop);
    }
    std::int32_t Sidestep(std::int32_t steps) const { return AiTaticsSidestepToUnit(game, unit, T(), steps, 0); }
    std::int32_t Wander(std::int32_t r) const { return AiTaticsWalkRandomly(game, unit, r); }
    // Asks only whether an enemy can be found; the distance the search works with is thrown away.
    bool FindsEnemy() const
    {
        std::int32_t e = AI_NO_DISTANCE;
        return AiFindEnemyTarget(game, unit, &e, nullptr) != nullptr;
    }
};

std::int32_t sLifeRegen(Unit* unit) { return StatsGetUnitStat(unit, kStatLifeRegen, 0); }
void sSetLifeRegen(Unit* unit, std::int32_t v) { StatsSetUnitStat(unit, kStatLifeRegen, v, 0); }
} // namespace

// P(1) is the life percentage that splits the row. At or above it the monster fights and walks up;
// below it, it tries to stay between 3 and 15 away, using its second attack from there. A hit
// taken out of melee reach is answered at once in either case.
std::int32_t AiThink4(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (!t.Melee() && t.JustHit())
        return t.StartA2(t.T()), 0;
    if (t.Life() >= t.P(1))
    {
        if (t.Melee())
            t.Strike(t.T());
        else if (t.D() <= 14 && t.FindsEnemy() && t.Chance(t.P(3)))
            t.StartA2(t.T());
        else
            t.WalkTo(t.T(), kWalkFlags);
        return 0;
    }
    if (t.D() <= 2)
    {
        t.MoveParams(0, 50, 0);
        // With no room to back off, the monster attacks instead of standing idle beside its
        // target.
        if (!t.Away(5, 1))
            t.StartA2(t.T());
    }
    else if (t.D() >= 16)
        t.OrWait(AiTaticsWalkToUnitWithin(game, unit, t.T(), 6), 10);
    else if (t.FindsEnemy() && t.Chance(t.P(4)))
        t.StartA2(t.T());
    else if (t.Chance(t.P(2)))
        t.OrWait(t.Sidestep(3), 10);
    else
        t.Wait(10);
    return 0;
}

std::int32_t AiThink5(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // Read and cleared at once, so a charge counts for the very next think only. If it ended in
    // reach the monster strikes without a roll; if it fell short, the row starts afresh.
    const std::int32_t charged = t.Param(1);
    t.Param(1) = 0;
    if (charged == 1 && t.Melee())
        return t.Strike(t.T()), 0;
    // Drawn once and used for one of two questions: in reach, strike or back off by P(3); out of
    // reach, charge or not by P(1).
    const std::int32_t r = t.Roll();
    const auto backOff = [&]
    {
        t.MoveParams(0, t.P(4), 0);
        if (!t.Away(4, 1))
            t.Strike(t.T());
    };
    if (t.Melee())
    {
        r < t.P(3) ? t.Strike(t.T()) : backOff();
        return 0;
    }
    if (r < t.P(1))
    {
        t.MoveParams(0, t.P(5), t.D() & 0xFF);
        // Set before the walk is asked for, so it stays 1 even if the walk does not start and the
        // monster merely waits.
        t.Param(1) = 1;
        t.OrWait(t.WalkTo(t.T(), 0), 10);
        return 0;
    }
    if (t.D() < 4)
        return backOff(), 0;
    if (t.Chance(t.P(2)))
    {
        t.MoveParams(0, -50, 0);
        t.OrWait(t.Wander(4), 10);
    }
    else
    {
        t.MoveParams(0, 0, 0);
        t.OrWait(t.Wander(3), 10);
    }
    return 0;
}

// flight counts the thinks left in a retreat, attacked tells whether this bout has had its first
// attack, and boost is the regeneration lent for the retreat. Whichever way the flight ends, that
// same amount has to be taken back.
std::int32_t AiThink11(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& flight = t.Param(1);
    std::int32_t& attacked = t.Param(2);
    std::int32_t& boost = t.Param(3);
    const std::int32_t bonus = t.RunBonus();
    // The count drops before any test, so the think that brings it to 0 still acts as part of the
    // flight, though the boost is already gone. Recovering out of melee reach ends the flight
    // early and turns the monster round.
    if (flight != 0)
    {
        attacked = 0;
        --flight;
        const bool healthyAway = t.Life() >= kHealthy && !t.Melee();
        // The boost comes off once, when the flight ends: taken at every healthy think it
        // would wear the monster's regeneration below its data's rate.
        if (flight == 0 || healthyAway)
        {
            sSetLifeRegen(unit, sLifeRegen(unit) - boost);
            boost = 0;
        }
        if (healthyAway)
        {
            flight = 0;
            t.MoveParams(13, bonus, 0);
            t.Approach(kWalkFlags);
            return 0;
        }
        if (t.Melee() && t.Chance(33))
            return t.HitOrStrike(t.P(4)), 0;
        if (t.D() < 24 || t.JustHit())
        {
            t.MoveParams(2, bonus, 0);
            if (t.Away(15, 1))
                return 0;
            if (!t.Melee())
                t.OrWait(t.Wander(5), 20);
            else
                t.HitOrStrike(t.P(4));
            return 0;
        }
        if (t.Chance(33))
            t.Sidestep(4);
        t.Wait(20);
        return 0;
    }
    if (!t.Melee())
        return t.Approach(kWalkFlags), 0;
    if (t.JustHit() && t.Life() < t.P(1) && t.Chance(50))
    {
        // Gives 2 to 6 thinks of flight.
        flight = 2 + static_cast<std::int32_t>(SeedStep(&unit->seed) % 5);
        const std::int32_t s = sLifeRegen(unit);
        // The lent amount is kept as computed, so the later subtraction matches it despite the
        // rounding of the division. With P(5) = 4 and a rate of 10, boost is 4 * 10 / 8 = 5: the
        // rate becomes 15, then 10 again. A rate of 0 gets no boost.
        boost = s != 0 ? t.P(5) * s / 8 : 0;
        if (s != 0)
            sSetLifeRegen(unit, s + boost);
        t.MoveParams(2, bonus, 0);
        t.OrWait(t.Away(15, 0), 10);
        return 0;
    }
    // Only the first attack of a bout is certain. Further ones need the P(3) roll, while a
    // sidestep clears the mark and so makes the next attack in reach certain again.
    if (attacked)
    {
        if (t.JustHit() && t.Chance(20))
        {
            t.OrWait(t.Sidestep(3), 15);
            attacked = 0;
            return 0;
        }
        if (t.Chance(t.P(3)))
        {
            attacked = 1;
            return t.HitOrStrike(t.P(4)), 0;
        }
        if (t.Chance(t.P(2)))
        {
            t.Sidestep(3);
            attacked = 0;
        }
        t.Wait(15);
        return 0;
    }
    attacked = 1;
    t.HitOrStrike(t.P(4));
    return 0;
}

// A command is used up whether or not the unit it names is found. Its parameters are read before
// it is removed, as the node may not outlive the removal.
std::int32_t AiThink14(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (const AiCommandNode* c = AiGeneralGetCurrentCommand(unit))
    {
        const bool named = SUnitFindUnit(game, static_cast<std::uint32_t>(c->param[0]),
                                         static_cast<std::uint32_t>(c->param[1])) != nullptr;
        AiGeneralRemoveCurrentCommand(game, unit);
        if (named)
            return t.StartA2(t.T()), 0;
    }
    if (t.Melee())
        return t.Strike(t.T()), 0;
    if (t.JustHit())
        return t.StartA2(t.T()), 0;
    // Keeps the wander radius at 3 or more, so a small P(4) cannot leave the monster without room
    // to roam.
    const std::int32_t w = t.P(4) >= 3 ? t.LowByte(4) : 3;
    if (t.D() >= t.P(1))
        return t.OrWait(t.Wander(w), 10), 0;
    if (t.Roll() >= t.P(2))
    {
        if (t.Away(t.LowByte(4), 1))
            return 0;
        // The dropped walk leaves no think behind it.
        if (t.D() < 4 || !t.Wander(w))
            t.Wait(10);
        return 0;
    }
    t.StartA2(t.T());
    return 0;
}

// phase 0 closes in, 1 wanders at rest and 2 retreats. The melee test comes before the phases, so
// a target that steps into reach is dealt with even during a rest. count serves twice: attacks
// made while in reach, and thinks spent wandering in phase 1.
std::int32_t AiThink24(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& phase = t.Param(1);
    std::int32_t& count = t.Param(2);
    const auto attack = [&] { t.HasSkill(1) && t.Chance(t.P(4)) ? t.Cast(1, t.T()) : t.Strike(t.T()); };
    const auto retreat = [&]
    {
        t.MoveParams(2, 100, 0);
        const std::int32_t started = t.Away(10, 1);
        // The rest begins whether or not the walk started, so a blocked retreat does not repeat
        // itself.
        phase = 1;
        count = 0;
        t.OrWait(started, 15);
    };
    if (t.Melee())
    {
        if (t.Roll() < t.P(3))
            ++count, attack();
        else if (count == 0)
            count = 1, attack();
        else if (t.Chance(21))
            phase = 2, count = 0, retreat();
        else
            t.Wait(15);
        return 0;
    }
    switch (phase)
    {
    case 2:
        retreat();
        break;
    case 1:
        t.MoveParams(0, 50, 0);
        t.OrWait(t.Wander(4), 10);
        // With P(5) = 3 the fourth wander brings the count past the limit, and the next think out
        // of reach closes in.
        if (++count > t.P(5))
            phase = count = 0;
        break;
    case 0:
        t.MoveParams(13, 100, 0);
        t.OrWait(t.WalkTo(t.T(), 0), 10);
        break;
    default:
        phase = count = 0;
        t.Wait(10);
    }
    return 0;
}

// phase 1 is the flight and the only value tested; 0 and 2 lead to the same branches. closing
// makes the monster keep coming until a flight clears it, and cycle spaces out unprovoked
// approaches.
std::int32_t AiThink26(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& phase = t.Param(1);
    std::int32_t& closing = t.Param(2);
    std::int32_t& cycle = t.Param(3);
    if (phase == 1)
    {
        closing = 0;
        if (t.Life() >= kHealthy)
        {
            phase = 0;
            if (t.Roll() >= t.P(3))
                t.OrWait(t.Sidestep(6), 15);
            else
                phase = 2, t.OrWait(t.Approach(0), 15);
        }
        else if (t.Melee() && t.P(1) >= 26 && t.Roll() < t.P(1) - 25)
            t.Strike(t.T());
        else if (t.D() >= t.P(4) && !t.JustHit())
            phase = 0, t.OrWait(t.Sidestep(12), 15);
        else
            t.OrWait(t.Away(4, 0), 15);
        return 0;
    }
    if (t.Melee())
    {
        phase = 2;
        if (t.Chance(t.P(1)))
            t.Strike(t.T());
        else if (t.Life() < t.P(5))
        {
            // The flight starts here, but its first step is skill 1 on no target if the monster
            // has it and is not in state 22. Running begins at the next think.
            phase = 1;
            if (t.HasSkill(1) && !StatesHasState(unit, kStateNoSkill))
                t.Cast(1, nullptr);
            else
                t.OrWait(t.Away(8, 0), 15);
        }
        else if (t.Chance(t.P(2)))
            t.OrWait(t.Sidestep(4), 15);
        else
            t.Wait(15);
        return 0;
    }
    // A hit from out of reach starts a pursuit that goes on at later thinks, with no further hit
    // needed.
    if (t.JustHit() || closing == 1)
    {
        closing = 1;
        t.OrWait(t.Approach(0), 15);
        return 0;
    }
    // Runs from 0 to 20 and tries an approach only at 1, once in 21 idle thinks. Starting from 0,
    // the first idle think already gives that chance.
    cycle = cycle + 1 >= 21 ? 0 : cycle + 1;
    closing = 0;
    if (cycle == 1 && t.Chance(t.P(3)))
    {
        closing = 1;
        t.OrWait(t.Approach(0), 15);
    }
    else if (t.Roll() > 19)
        t.Wait(15);
    else
        t.OrWait(t.Wander(6), 15);
    return 0;
}

// left is the number of volley casts still to come, and strikes the number of ordinary attacks
// owed before another volley. Losing melee reach drops the rest of a volley without setting the
// debt.
std::int32_t AiThink27(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& left = t.Param(1);
    std::int32_t& strikes = t.Param(2);
    if (!t.T())
        return t.Wait(15), 0;
    if (!t.Melee())
    {
        left = 0;
        t.Approach(kWalkFlags);
        return 0;
    }
    // A volley cast is in mode A2; its end decides the next think unless it ends later.
    const auto volleyCast = [&]
    {
        AiTaticsUseSkill(game, unit, MONMODE_ATTACK2, t.SkillId(1), t.T(), 0, 0);
        const auto f = static_cast<std::int32_t>(EventGetUnitEventFrame(game, unit, MONSTER_EVENT_END));
        if (f > t.Frame())
            AiTaticsIdle(game, unit, t.P(5) + (f - t.Frame()));
    };
    if (left > 0)
    {
        volleyCast();
        // The debt is set by the last cast. Three ordinary attacks bring it to 0, and only then
        // can the test below start a new volley.
        if (--left <= 0)
            strikes = 3;
        return 0;
    }
    if (t.Roll() >= t.P(1))
    {
        if (t.Chance(t.P(3)))
            t.OrWait(t.Sidestep(4), 15);
        else
            t.Wait(15);
        return 0;
    }
    if (strikes < 1 && t.Chance(t.P(4)))
    {
        volleyCast();
        // The opening cast is not counted, so P(6) = 4 makes five casts if the target stays in
        // reach.
        left = t.P(6);
        return 0;
    }
    --strikes;
    t.Roll() >= t.P(2) ? t.Strike(t.T()) : t.StartA2(t.T());
    return 0;
}

// phase 0 closes in, 1 fights and 2 backs off and rests; count measures thinks inside the current
// phase. An order to go to a unit overrides all three and restarts the cycle.
std::int32_t AiThink30(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& phase = t.Param(1);
    std::int32_t& count = t.Param(2);
    if (const AiCommandNode* c = AiGeneralGetCurrentCommand(unit))
    {
        Unit* named = nullptr;
        if (c->kind == kCommandAttack || c->kind == kCommandGoTo)
            named = SUnitFindUnit(game, static_cast<std::uint32_t>(c->param[1]),
                                  static_cast<std::uint32_t>(c->param[0]));
        if (named)
        {
            phase = count = 0;
            t.MoveParams(13, 50, 0);
            const std::int32_t started = t.WalkTo(named, 0);
            AiGeneralRemoveCurrentCommand(game, unit);
            t.OrWait(started, 10);
            return 0;
        }
        // Orders of another kind, or naming a unit that cannot be found, are dropped too. Left in
        // place, they would be met again at the next think.
        AiGeneralRemoveCurrentCommand(game, unit);
    }
    const std::int32_t h = UnitsGetHitpointPercent(t.T());
    const auto fightOrWait = [&] { t.Roll() >= t.P(1) ? t.Wait(t.P(2)) : t.Strike(t.T()); };
    const auto closeIn = [&]
    {
        t.MoveParams(13, 50, 0);
        t.WalkTo(t.T(), kWalkFlags);
    };
    switch (phase)
    {
    case 0:
        if (!t.Melee())
            return closeIn(), 0;
        phase = 1, count = 0;
        fightOrWait();
        break;
    case 1:
        ++count;
        // The monster leaves only a target that still has more than P(4) percent of its life; a
        // weaker one is fought on. With P(3) = 3, the fourth think of this phase is the first that
        // can break off.
        if (count > t.P(3) && h > t.P(4))
        {
            phase = 2, count = 0;
            t.MoveParams(2, 50, 0);
            // The dropped back-off leaves no think behind it.
            t.OrWait(t.Away(14, 1), t.P(2));
        }
        else if (!t.Melee())
            closeIn();
        else
            fightOrWait();
        break;
    case 2:
        if (t.D() < 13)
        {
            t.MoveParams(2, 50, 0);
            if (t.Away(14, 1))
                return 0;
            // Cornered, it gives up backing off and returns to closing in.
            phase = count = 0;
            t.Wait(10);
            return 0;
        }
        // The old value is tested, so the first think at 13 or more only raises count to 1 and the
        // second ends the phase: two pauses before it comes back.
        if (count++ > 0)
            phase = count = 0;
        if (t.Chance(20))
            t.OrWait(t.Sidestep(4), 10);
        else
            t.Wait(10);
        break;
    default:
        t.Wait(10);
    }
    return 0;
}

// Flight from a player with a certain quest flag comes first, then the answer to a hit, then
// ordinary fighting. attacked and rest belong to the last two and are left alone while the monster
// flees for the quest.
std::int32_t AiThink48(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    const std::int32_t bonus = t.RunBonus();
    Unit* p = t.T() && t.T()->unitType == UNIT_PLAYER ? t.T() : nullptr;
    // A target that is itself a monster is traced to the player its own target reference names, so
    // such a unit can cause the quest flight on that player's behalf.
    if (t.T() && t.T()->unitType == UNIT_MONSTER)
    {
        std::uint32_t id = AI_NO_ID, type = 0xFFFFFFFF;
        AiGeneralGetTargetRef(t.T(), &id, &type);
        if (type == UNIT_PLAYER)
            p = SUnitFindUnit(game, UNIT_PLAYER, id);
    }
    if (p && DrlgGetActFromLevelId(DungeonGetLevelIdOfRoom(UnitsGetRoom(unit))) == 2)
    {
        const PlayerData* data = UnitsGetTypeData(p);
        // The remainder keeps the difficulty inside the quests array, and a player without data
        // simply has no quest record.
        const QuestRecord* quests = data ? data->quests[game->difficulty % PLAYER_DIFFICULTIES] : nullptr;
        if (quests && QuestRecordTestFlag(quests, kQuestFlee, 0))
        {
            t.MoveParams(0, bonus, 0);
            if (!AiTaticsRunAwayFromUnit(game, unit, t.T(), 8, 1))
                t.OrWait(t.Wander(6), 10);
            return 0;
        }
    }
    std::int32_t& attacked = t.Param(1);
    std::int32_t& rest = t.Param(2);
    if (t.JustHit())
    {
        if (rest == 0 && t.Life() < t.P(3))
        {
            attacked = 0;
            t.MoveParams(0, bonus, 0);
            if (AiTaticsRunAwayFromUnit(game, unit, t.T(), 8, 1))
                return 0;
            // A blocked flight is not tried again until this has run down. Going on in the same
            // think usually takes it to 4 straight away.
            rest = 5;
        }
        if (CollisnGetMaskAt(UnitsGetRoom(unit), UnitsGetX(unit), UnitsGetY(unit), kCollisionNoFlee))
        {
            // The cast gives both arms of the conditional the type void, which it needs to
            // compile.
            t.Melee() ? t.OrWait(t.Sidestep(4), 10) : static_cast<void>(t.WalkTo(t.T(), kWalkFlags));
            return 0;
        }
    }
    if (rest > 0)
        --rest;
    if (!t.Melee())
    {
        attacked = 0;
        if (t.Roll() >= t.P(4))
            t.WalkTo(t.T(), kWalkFlags);
        else
        {
            t.MoveParams(0, bonus, 0);
            t.OrWait(AiTaticsRunToUnit(game, unit, t.T()), 10);
        }
        return 0;
    }
    // The first attack in reach is certain and later ones need the P(1) roll. A failed roll clears
    // the mark, so one pause is followed by a sure attack if the target stays in reach.
    if (attacked && t.Roll() >= t.P(1))
    {
        attacked = 0;
        if (t.Roll() > 79)
            t.OrWait(t.Sidestep(4), 10);
        else
            t.Wait(10);
        return 0;
    }
    attacked = 1;
    t.Chance(t.P(2)) ? t.StartA2(t.T()) : t.Strike(t.T());
    return 0;
}

// A hit ends any flight and is answered by a strike or skill 1 where possible; otherwise the think
// goes on as if unhurt. fleeing and thinks hold the flight and its length.
std::int32_t AiThink70(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& fleeing = t.Param(1);
    std::int32_t& thinks = t.Param(2);
    const bool hit = t.JustHit();
    if (hit)
    {
        fleeing = 0;
        if (t.Melee())
            return t.Strike(t.T()), 0;
        if (t.HasSkill(1) && t.D() < t.P(5))
            return t.Cast(1, t.T()), 0;
    }
    else if (fleeing == 1)
    {
        ++thinks;
        // Flight lasts while life is at or below P(3), with a one in four chance of stopping at
        // each think. P(6) = 5 allows five such thinks at most and ends it at the sixth.
        if (t.Life() <= t.P(3) && t.Roll() >= 25 && thinks <= t.P(6))
        {
            if (t.D() > 13)
                t.Wait(15);
            else
            {
                t.MoveParams(0, t.RunBonus(), 0);
                t.OrWait(t.Away(14, 0), 15);
            }
        }
        else
        {
            fleeing = 0;
            t.Wait(15);
        }
        return 0;
    }
    // Life alone is not enough: a monster with a target unit assigned does not begin to flee here.
    if (!AiGeneralGetTargetUnit(unit) && t.Life() < t.P(4))
    {
        fleeing = 1, thinks = 0;
        t.OrWait(t.Away(9, 0), 15);
        return 0;
    }
    if (t.Melee())
    {
        if (t.Chance(t.P(1)))
            t.Strike(t.T());
        else if (t.HasSkill(1) && t.Chance(t.P(2)))
            t.Cast(1, t.T());
        else
            t.OrWait(t.Sidestep(5), 15);
        return 0;
    }
    // From P(7) on the target is ignored, and between P(5) and P(7) the monster walks up. Nearer
    // than P(5) it prefers skill 1 and holds its ground, moving in only on a target in state 84.
    if (t.D() >= t.P(5))
    {
        if (t.D() >= t.P(7))
            t.Wait(15);
        else
            t.WalkTo(t.T(), kWalkFlags);
        return 0;
    }
    if (t.HasSkill(1) && t.Chance(t.P(2)))
        t.Cast(1, t.T());
    else if (!StatesHasState(t.T(), kStateHeld))
        t.Wait(t.P(8));
    else
        t.OrWait(t.WalkTo(t.T(), 0), 15);
    return 0;
}
