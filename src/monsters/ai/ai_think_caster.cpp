// Casters and skirmishers of the second family: a two-state caster that heals its wounded
// (85), a dasher that turns toward its target in bursts (94), a striker that obeys commands
// and cycles strike, sidestep and retreat (96), skill users by the target's kind (118, 119), a
// support caster that keeps a band (120) and a home-bound thrower (59).
#include <algorithm>

#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_npc_quests.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_events.h"
#include "monsters/monster_formation.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_modes.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "tables/missiles.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"

namespace
{
// Command kinds: the first two are orders that row 96 carries out; the last is row 59's own note
// of its home position.
constexpr std::int32_t kCommandAttack = 1, kCommandWalkTo = 14, kCommandHome = 10;
// Corners of a square around the target, 5 off on both axes; a random number masked to 0 to 3
// picks one.
constexpr std::int32_t kOffsets85[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
// One step for each of the eight directions. The index is the same direction number that kTurn94
// takes and returns.
constexpr std::int32_t kStep94[8][2] = {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
// Row is the wanted direction, column the present one, and the entry is the new facing, at most
// one eighth nearer. Wanted 2 from facing 5 gives 4; wanted equal to facing stays.
constexpr std::int32_t kTurn94[8][8] = {
    {0, 0, 1, 2, 5, 6, 7, 0}, {1, 1, 1, 2, 3, 6, 7, 0}, {1, 2, 2, 2, 3, 4, 7, 0}, {1, 2, 3, 3, 3, 4, 5, 6},
    {1, 2, 3, 4, 4, 4, 5, 6}, {7, 2, 3, 4, 5, 5, 5, 6}, {7, 0, 3, 4, 5, 6, 6, 6}, {7, 0, 1, 4, 5, 6, 7, 7},
};
// The base class that row 120 supports; the search compares base classes, so variants of that
// class count as well.
constexpr std::uint32_t kSupportBase = 453;
constexpr std::int32_t kStateExcluded = 141;

// Away and Side report whether the move started, so a think can try its next choice on false. The
// other movers pass that result to OrWait with a wait time.
struct Think : AiThinkView
{
    void Strike(Unit* u, std::int32_t wait = 10) const
    {
        OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, u), wait);
    }
    void Start(std::uint32_t mode, Unit* u, std::int32_t wait = 10) const
    {
        OrWait(AiTaticsStartModeOnUnit(game, unit, mode, u), wait);
    }
    bool Away(std::int32_t n, int drop) const { return AiTaticsWalkAwayFromUnit(game, unit, T(), n, drop) != 0; }
    bool Side(std::int32_t steps, int drop) const
    {
        return AiTaticsSidestepToUnit(game, unit, T(), steps, drop) != 0;
    }
    void Walk(Unit* u, std::uint16_t flags, std::int32_t wait = 10) const
    {
        OrWait(AiTaticsWalkToUnitEx(game, unit, u, flags), wait);
    }
    // Used by row 59 after a failed run, before the same think goes on to pick another action.
    void DropAi() const { EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0); }
};

// Rows 118 and 119's skills against the target: 1 when one was cast.
bool sSkillBlock(const Think& t)
{
    Unit* target = t.T();
    // The chance is rolled last, so the seed advances only when the target, its modifier lists and
    // the distance already allow a skill.
    if (!target || StatsGetModifierListByFlags(target, 0x20) || t.D() >= t.P(4) || !t.Chance(t.P(3)))
        return false;
    const bool player = target->unitType == UNIT_PLAYER;
    // The skills are tried in order and the first that fits wins: 1 needs a target with enough
    // life left, 2 needs the caster itself to be low.
    if (t.SkillId(1) > 0 && UnitsGetHitpointPercent(target) >= t.P(7))
        return t.Cast(1, target), true;
    if (t.SkillId(2) > 0 && AiGetLifePercent(t.unit) <= t.P(8))
        return t.Cast(2, target), true;
    // Skill 3 suits a monster target, or a player with more maximum life than mana. A player with
    // 300 life and 500 mana passes on to skill 4.
    if (t.SkillId(3) > 0 &&
        (!player || StatsGetUnitStat(target, kStatMaxLife, 0) > StatsGetUnitStat(target, kStatMaxMana, 0)))
        return t.Cast(3, target), true;
    if (t.SkillId(4) > 0 && player)
        return t.Cast(4, target), true;
    return false;
}
} // namespace

// Finds the ally with the lowest life percentage, not the nearest. Because the comparison is
// strict, the first of two equally wounded units is kept. It returns 0 throughout and answers
// through the record.
int AiSearchCbWoundedAlly(SGAMEDATA*, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiWoundedAllySearch*>(data);
    // The searcher itself is let through the side test, so it can be its own patient when called
    // directly.
    if (!candidate || candidate->unitType != UNIT_MONSTER || MonstersIsDeadOrDying(candidate) ||
        (candidate != searcher && !UnitsIsSameSide(searcher, candidate)) || StatsGetUnitAlignment(candidate) != 0)
        return 0;
    const std::int32_t life = UnitsGetHitpointPercent(candidate);
    if (AiGetSquaredDistance(searcher, candidate) > s->limit || life > 75 || life >= s->bestLife)
        return 0;
    s->best = candidate;
    s->bestLife = life;
    return 0;
}

// Gathers three answers in one pass: how many supported monsters there are, the first one wounded
// and in reach, and the first one near enough for the other skill.
int AiSearchCbSupportTargets(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiSupportSearch*>(data);
    if (!candidate || candidate == searcher || candidate->unitType != UNIT_MONSTER ||
        !MonsterBaseRowOf(candidate) ||
        static_cast<std::uint32_t>(MonsterBaseClassOf(candidate)) != kSupportBase ||
        MonstersIsDeadOrDying(candidate) || SUnitCanAttack(game, searcher, candidate) ||
        StatesHasState(candidate, kStateExcluded))
        return 0;
    // Counted before the distance tests, so count covers units outside both limits.
    ++s->count;
    const std::int32_t d = AiGetSquaredDistance(searcher, candidate);
    if (!s->wounded && d <= s->woundedLimit && UnitsGetHitpointPercent(candidate) < s->lifeLimit)
        s->wounded = candidate;
    if (!s->near && d <= s->nearLimit && !MonsterHasTypeFlag(candidate, 8))
        s->near = candidate;
    return 0;
}

// state 0 keeps to spells and distance, state 1 fights close up. A think in state 0 that finds
// nothing to do falls through into the state 1 code below. next is one cooldown shared by both
// skills.
std::int32_t AiThink85(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& state = t.Param(1);
    std::int32_t& next = t.Param(2);
    if (state == 0)
    {
        if (t.Melee())
        {
            if (t.Chance(t.P(1)))
                return state = 1, t.Strike(t.T()), 0;
            // The walk away must not leave it without a next think.
            return t.OrWait(t.Away(6, 1), 10), 0;
        }
        if (t.HasSkill(2) && t.Frame() > next && t.Chance(t.P(2)))
        {
            AiWoundedAllySearch s{nullptr, 75, 2500};
            // The unit search passes over the searcher, which may be the one to heal.
            AiSearchCbWoundedAlly(game, unit, unit, &s);
            AiSearchUnits(game, unit, &s, AiSearchCbWoundedAlly, 1);
            // The cooldown starts only when someone was found to heal; otherwise skill 1 may still
            // be used in this same think.
            if (s.best)
                return next = t.Frame() + t.P(3), t.Cast(2, s.best), 0;
        }
        if (t.HasSkill(1) && t.Frame() > next && t.D() < t.P(8) && t.Chance(t.P(4)))
        {
            // Index 1 is (5, -5), so a target at (100, 200) puts the cast at (105, 195).
            const auto& o = kOffsets85[SeedStep(&unit->seed) & 3];
            AiTaticsUseSkill(game, unit, t.SkillMode(1), t.SkillId(1), t.T(), UnitsGetX(t.T()) + o[0],
                             UnitsGetY(t.T()) + o[1]);
            // This pause of 100 frames holds back healing too, as both read next.
            next = t.Frame() + 100;
            return 0;
        }
        const MissilesRecord* missile =
            context->monStats ? DataTblsGetMissilesRecord(context->monStats->wMissile[2]) : nullptr;
        // The margin of 2 keeps the shot within reach: a range of 20 needs a target nearer than
        // 18. With no record for the third missile slot, the shot is skipped.
        if (t.P(5) > 0 && missile && t.D() < missile->nRange - 2 && t.Chance(t.P(5)))
            return t.Start(MONMODE_SKILL1, t.T()), 0;
        // A roll of 80 or more leaves this block and turns the monster to close fighting.
        if (t.Roll() < 80)
        {
            if (t.D() <= t.P(8))
                t.OrWait(t.Side(3, 0), 10);
            else
                t.OrWait(AiTaticsWalkToUnitWithin(game, unit, t.T(), 6), 10);
            return 0;
        }
    }
    state = 1;
    if (t.Melee())
    {
        if (t.Chance(t.P(7)))
            return t.Start(MONMODE_SKILL1, t.T()), 0;
        // Breaking off returns it to state 0, even if the walk away could not start.
        if (t.Chance(t.P(6)))
            return t.OrWait(t.Away(6, 1), 10), state = 0, 0;
        if (t.Chance(90))
            return t.Strike(t.T()), 0;
        return t.Wait(10), 0;
    }
    if (t.D() < 6 && t.Chance(t.P(7)))
        return t.Start(MONMODE_SKILL1, t.T()), 0;
    if (t.Chance(t.P(6)))
        return state = 0, t.Wait(10), 0;
    if (t.Chance(70))
        t.Walk(t.T(), AI_MOVE_NEED_LINE | AI_MOVE_WANDER | AI_MOVE_DROP_AI);
    else
        t.OrWait(AiTaticsWalkRandomly(game, unit, 12), 10);
    return 0;
}

// next is the frame of the next permitted dash, casts the number made in the current burst, and
// facing the direction kept between thinks.
std::int32_t AiThink94(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& next = t.Param(1);
    std::int32_t& casts = t.Param(2);
    std::int32_t& facing = t.Param(3);
    // next == 0 marks the first think with the skill. Storing the frame number ends that phase, so
    // the opening cast normally happens once.
    if (t.HasSkill(1) && next == 0)
    {
        t.CastAt(1, 0, 0);
        facing = 0;
        next = t.Frame();
        return 0;
    }
    if (t.Frame() < next)
        return t.Wait(10), 0;
    if (t.D() > t.P(4))
    {
        // Each think out of range takes one from the burst count, so a broken-off burst fades
        // instead of resuming in full.
        if (casts > 0)
            --casts;
        return t.Wait(15), 0;
    }
    const std::int32_t wanted =
        MonstersGetDirection8(UnitsGetDirectionTo(unit, UnitsGetX(t.T()), UnitsGetY(t.T()))) & 7;
    // The double remainder maps a negative stored facing into 0 to 7: -3 becomes 5. Without it the
    // column index could be negative.
    facing = kTurn94[wanted][((facing % 8) + 8) % 8];
    UnitsSetTargetUnit(unit, t.T());
    if (t.HasSkill(1))
    {
        // The dash goes along facing, not straight at the target, so it can miss while still
        // turning. With P(5) = 6 and facing 2 it ends 6 less in x and 6 more in y.
        const std::int32_t x = UnitsGetX(unit) + t.P(5) * kStep94[facing][0];
        const std::int32_t y = UnitsGetY(unit) + t.P(5) * kStep94[facing][1];
        // The skill must be usable both at the end of the dash and at the target's position.
        if (MonsterCheckSkillUsable(game, unit, t.SkillId(1), t.T(), x, y) &&
            MonsterCheckSkillUsable(game, unit, t.SkillId(1), t.T(), UnitsGetX(t.T()), UnitsGetY(t.T())))
        {
            t.CastAt(1, x, y);
            if (DynamicPath* path = UnitsGetPath(unit))
                PathSetTarget(path, x, y);
            ++casts;
            // With P(2) = 3 an unbroken burst has four casts: three followed by the short pause
            // P(1), the fourth by P(3) and a fresh count.
            if (casts <= t.P(2))
                next = t.Frame() + t.P(1);
            else
                next = t.Frame() + t.P(3), casts = 0;
            return 0;
        }
    }
    if (casts > 0)
        --casts;
    t.Wait(10);
    return 0;
}

// state 0 strikes, 1 sidesteps once and 2 retreats. A waiting command comes before all of these,
// and obeying one resets both state and strikes.
std::int32_t AiThink96(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& state = t.Param(1);
    std::int32_t& strikes = t.Param(2);
    if (const AiCommandNode* command = AiGeneralGetCurrentCommand(unit))
    {
        // The kind and the unit are read out before the command is removed from the list.
        const std::int32_t kind = command->kind;
        Unit* u = kind == kCommandAttack || kind == kCommandWalkTo
                      ? SUnitFindUnit(game, static_cast<std::uint32_t>(command->param[1]),
                                      static_cast<std::uint32_t>(command->param[0]))
                      : nullptr;
        // Removed even when its unit is not found, so a stale order is dropped and the think goes
        // on normally.
        AiGeneralRemoveCurrentCommand(game, unit);
        if (u && kind == kCommandAttack)
            return state = strikes = 0, t.Strike(u), 0;
        if (u)
        {
            state = strikes = 0;
            t.MoveParams(13, 50, 0);
            return t.Walk(u, 0), 0;
        }
    }
    if (!t.Melee() && t.D() > t.P(1))
    {
        t.MoveParams(0, 50, 0);
        return t.OrWait(AiTaticsWalkNearUnit(game, unit, t.T(), 6), 10), 0;
    }
    // Being close can force a retreat from whatever state it was in.
    if ((t.Melee() || t.D() <= 5) && t.Chance(t.P(2)))
        state = 2;
    std::int32_t d = 0;
    Unit* e = AiFindEnemyTarget(game, unit, &d, nullptr);
    switch (state)
    {
    case 2:
        if (t.D() < 13)
        {
            t.MoveParams(2, 50, 0);
            // Cornered, with no way to walk off, it strikes instead and starts the cycle again.
            if (t.Away(14, 1))
                return 0;
            return t.Strike(e), state = strikes = 0, 0;
        }
        if (t.Chance(20) && t.Side(4, 1))
            return 0;
        state = strikes = 0;
        return t.Wait(10), 0;
    case 1:
        state = strikes = 0;
        t.MoveParams(0, 50, 0);
        return t.OrWait(t.Side(6, 1), 10), 0;
    case 0:
        // The limit is drawn anew each think and lies between 3 and 5. Passing it only sets the
        // state for the next think; this one still strikes.
        if (++strikes > static_cast<std::int32_t>(SeedStep(&unit->seed) % 3) + 3)
            state = 1, strikes = 0;
        if (e)
            t.Strike(e);
        else
            t.OrWait(t.Side(4, 0), 10);
        return 0;
    default:
        return t.Wait(10), 0;
    }
}

// Tries the shared skill block first, then melee, then skill 5, and last walks or waits.
std::int32_t AiThink118(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (sSkillBlock(t))
        return 0;
    if (t.Melee())
        return t.Chance(t.P(1)) ? t.Strike(t.T(), t.P(5)) : t.Wait(t.P(5)), 0;
    if (t.SkillId(5) > 0 && t.P(8) > 0)
    {
        // d goes in holding the distance to the current target, and the search may write to it.
        // The chance is rolled only if an enemy was found.
        std::int32_t d = t.D();
        if (Unit* e = AiFindEnemyTarget(game, unit, &d, nullptr); e && t.Chance(t.P(8)))
            return t.Cast(5, e), 0;
    }
    if (t.Chance(t.P(2)))
        return t.Walk(t.T(), 0, t.P(6)), 0;
    t.Wait(t.P(6));
    return 0;
}

// Differs from row 118 in giving ground: it may back off by n when in melee or when the target is
// within P(4). The sign of SkillId(5) picks between casting that skill and starting
// MONMODE_SKILL2.
std::int32_t AiThink119(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (sSkillBlock(t))
        return 0;
    const std::int32_t n = t.LowByte(4);
    if (t.Melee())
    {
        if (t.Chance(t.P(3)) && t.Away(n, 1))
            return 0;
        return t.Chance(t.P(1)) ? t.Strike(t.T(), t.P(6)) : t.Wait(t.P(6)), 0;
    }
    // Two chances have to succeed, P(5) here and P(8) once an enemy is found, so with both at 50
    // about one think in four casts.
    if (t.SkillId(5) >= 0 && t.P(8) > 0 && t.Chance(t.P(5)))
    {
        std::int32_t d = t.D();
        if (Unit* e = AiFindEnemyTarget(game, unit, &d, nullptr); e && t.Chance(t.P(8)))
            return t.Cast(5, e), 0;
    }
    if (t.D() < t.P(4) && t.Chance(t.P(3)) && t.Away(n, 1))
        return 0;
    // A negative id means there is no skill to cast, so the mode is started directly on the enemy,
    // with P(5) as the only chance.
    if (t.SkillId(5) < 0)
    {
        std::int32_t d = t.D();
        if (Unit* e = AiFindEnemyTarget(game, unit, &d, nullptr); e && t.Chance(t.P(5)))
            return t.Start(MONMODE_SKILL2, e, t.P(6)), 0;
    }
    // A walk that cannot start does not end the think; it tries the sidestep next and then waits.
    if (t.Chance(t.P(2)) && AiTaticsWalkToUnitEx(game, unit, t.T(), 0))
        return 0;
    if (t.Chance(50) && t.Side(6, 1))
        return 0;
    t.Wait(t.P(6));
    return 0;
}

// Answers an attacker first, then strikes in melee, then helps its allies. Where it stands depends
// on whether the search counted one at all.
std::int32_t AiThink120(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // The hook is optional, and the normal thinking follows whether or not it ran.
    if (const auto& hooks = AiGetNpcQuestHooks(); hooks.namedMonsterThink)
        hooks.namedMonsterThink(game, unit);
    Unit* attacker = AiTaticsGetAttacker(game, unit);
    // Param(1) holds the frame until which this answer is blocked; it moves on by P(1) with each
    // cast, so rapid hits do not cause a cast each.
    if (t.HasSkill(1) && AiWasJustHit(unit) && t.Frame() > t.Param(1) && attacker &&
        AiMonsterHasSkill(unit, t.SkillId(1)))
        return t.Cast(1, attacker), t.Param(1) = t.Frame() + t.P(1), 0;
    if (t.Melee() && t.Chance(t.P(6)))
        return t.Start(t.Roll() >= t.P(7) ? MONMODE_ATTACK1 : MONMODE_ATTACK2, t.T()), 0;
    // The distance limits are squares, 576 for 24 and 400 for 20.
    AiSupportSearch s{576, 400, 50, nullptr, nullptr, 0};
    AiSearchUnits(game, unit, &s, AiSearchCbSupportTargets, 1);
    if (t.HasSkill(2) && s.wounded && t.Chance(t.P(2)) && AiMonsterHasSkill(unit, t.SkillId(2)))
        return t.Cast(2, s.wounded), 0;
    if (t.SkillId(3) != 0 && s.near && t.Chance(t.P(3)) && StatsGetUnitAlignment(unit) != 2 &&
        AiMonsterHasSkill(unit, t.SkillId(3)))
        return t.Cast(3, s.near), 0;
    if (s.count > 0)
    {
        // Keeps between P(4) - P(5) and P(4) + P(5) from the target. With 15 and 3, a distance of
        // 10 makes it walk 5 away, 12 to 18 makes it wait or sidestep, and beyond 18 it closes in.
        if (t.D() < t.P(4) - t.P(5))
            t.OrWait(AiTaticsWalkAwayFromUnit(game, unit, t.T(), t.P(4) - t.D(), 0), 10);
        else if (t.D() <= t.P(4) + t.P(5))
            t.Roll() >= 50 ? t.Wait(10) : t.OrWait(t.Side(5, 0), 10);
        else
            t.Walk(t.T(), 0);
        return 0;
    }
    if (t.Roll() >= 60)
        t.Wait(10);
    else
        t.Walk(t.T(), 0);
    return 0;
}

std::int32_t AiInit59(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    // Param(3) is the return-home mark of AiThink59; it starts cleared so the monster may fight at
    // once.
    Think{{game, unit, context}}.Param(3) = 0;
    return 0;
}

// Thinks in stages: stay near home, close in on the target, throw skill 1, then fight or back off.
// A stage whose move fails hands on to the next, and the strike at the end is the last resort.
std::int32_t AiThink59(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    bool near = true;
    // The position at the first think becomes home and is kept as a command on the unit. It is
    // looked up again after the push, because c is only a local record. If it is still not found,
    // the home rules are skipped.
    AiCommandNode* home = AiGeneralFindCommand(unit, kCommandHome, 0);
    if (!home)
    {
        AiCommandNode c{};
        c.kind = kCommandHome;
        c.param[0] = UnitsGetX(unit), c.param[1] = UnitsGetY(unit);
        AiGeneralPushCommand(game, unit, &c);
        home = AiGeneralFindCommand(unit, kCommandHome, 0);
    }
    const auto runHome = [&]
    {
        t.MoveParams(7, 100, 0);
        if (AiTaticsRunToXY(game, unit, home->param[0], home->param[1]))
            return true;
        t.DropAi();
        return false;
    };
    std::int32_t d = t.D();
    if (home)
    {
        const std::int32_t dT = AiGetEdgeDistanceToXY(t.T(), home->param[0], home->param[1]);
        if (d >= 46)
            return t.Wait(5), 0;
        // Either one straying too far sends it back: the target beyond 49 from home, or the
        // monster beyond 50.
        if (dT > 49 || AiGetEdgeDistanceToXY(unit, home->param[0], home->param[1]) > 50)
        {
            t.Param(3) = 1;
            if (runHome())
                return 0;
        }
        // The mark keeps it running until it is within 6 of home, so it does not turn around at
        // the border. A run that fails clears the mark and lets it fight.
        if (t.Param(3) && AiGetDistanceToPoint(unit, home->param[0], home->param[1]) >= 6 && runHome())
            return 0;
        t.Param(3) = 0;
        // False when the target is too far from home, which then blocks both runs toward it below.
        near = dT < 50;
    }
    if (d >= 21 && near)
    {
        t.MoveParams(7, 100, 0);
        // Closes half the distance but stops no nearer than 12: from 40 the radius is 20, from 21
        // it is 12.
        const std::int32_t r = std::max(d >> 1, 12);
        if (AiTaticsRunNearUnit(game, unit, t.T(), r))
            return 0;
        t.DropAi();
        // After a failed run the rest of the think works with r, which is at least 12, so the
        // retreat below 12 further down cannot happen.
        d = r;
    }
    // The odds of a throw rise by 3 each time this is reached and fall to 0 after one, so after
    // ten such thinks without a throw the roll must be under 30.
    t.Param(1) += 3;
    // Throws are capped by difficulty: 8 at 0, 10 at 1 and 12 at 2. Param(2) is not reset here, so
    // the cap holds over the whole fight.
    if (t.HasSkill(1) && !t.Melee() && t.Param(2) < 2 * static_cast<std::int32_t>(game->difficulty) + 8 &&
        t.Roll() < t.Param(1))
    {
        std::uint32_t s[5];
        for (std::uint32_t& v : s)
            v = SeedStep(&unit->seed);
        // b is 5 to 19 and a is less than b, so the point lies at least 5 from the target on one
        // axis. If b is 12 and s[1] is odd, x is 12 and y is 0 to 11, before the last two draws
        // choose the signs.
        const std::int32_t b = static_cast<std::int32_t>(s[0] % 15) + 5;
        const std::int32_t a = static_cast<std::int32_t>(s[2] % static_cast<std::uint32_t>(b));
        std::int32_t x = (s[1] & 1) ? b : a, y = (s[1] & 1) ? a : b;
        if (s[3] & 1)
            x = -x;
        if (s[4] & 1)
            y = -y;
        t.CastAt(1, UnitsGetX(t.T()) + x, UnitsGetY(t.T()) + y);
        t.Param(1) = 0;
        ++t.Param(2);
        return 0;
    }
    if (d > 5)
    {
        if (t.Chance(5) && near)
        {
            t.MoveParams(7, 100, 0);
            return t.OrWait(AiTaticsRunNearUnit(game, unit, t.T(), 12), 10), 0;
        }
        std::int32_t ed = 0, em = 0;
        Unit* e = AiFindEnemyTarget(game, unit, &ed, &em);
        if (e && !AiWasJustHit(unit) && t.Chance(80))
        {
            // Skill 2 is favoured more on higher difficulty: the roll must be under 40, 50 or 60
            // for 0, 1 and 2.
            if (t.HasSkill(2) && t.Roll() < static_cast<std::int32_t>(game->difficulty) * 10 + 40)
                return t.Cast(2, e), 0;
            return t.Strike(e), 0;
        }
        t.MoveParams(0, 50, 0);
        if (t.Side(4, 1))
            return 0;
    }
    if (t.Chance(30) && d < 12)
    {
        t.MoveParams(7, 100, 0);
        // Runs just far enough to reach 12: from a distance of 5 it asks for 7.
        if (AiTaticsRunAwayFromUnit(game, unit, t.T(), 12 - d, 0))
            return 0;
        t.DropAi();
    }
    t.Strike(t.T());
    return 0;
}
