// The dancer (25): a fighter that now and then gathers four or five of its kin (base class 118)
// around its target for a dance in time with the game's frame counter. Four dancers step
// through seven figures, five dance one; a finished figure gives a living player target a
// long stat bonus, of which a player keeps at most one dance's worth.
#include "model/monster_class.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/seed.h"
#include "model/stats/stat_ids.h"

namespace
{
constexpr std::int32_t kBeat = 67, kBar = 337, kPause = 1800;
constexpr std::int32_t kBonusFrames = 1728000;
constexpr std::uint32_t kBonusFlags = 2;
constexpr std::uint32_t kTimedListsEvent = 12;
constexpr std::int32_t kDancerBase = 118;

// Distances from the target's position, so the whole formation moves along with the target.
struct Offset
{
    std::int32_t dx, dy;
};
// Four-dancer places and cast points by figure (S 6-12) and place (1-4).
constexpr Offset kPlaces[7][4] = {
    {{-10, -3}, {1, -5}, {6, 0}, {4, 10}},  {{-9, -2}, {-6, -11}, {-2, -5}, {6, 1}},
    {{0, 13}, {-12, 0}, {7, 5}, {-3, -11}}, {{-15, -3}, {-6, -3}, {-4, -5}, {-6, -13}},
    {{-12, -2}, {-6, 2}, {-5, 5}, {1, 11}}, {{-13, -6}, {-8, -11}, {-7, 0}, {1, 8}},
    {{-5, -8}, {-8, 1}, {1, -6}, {6, 9}},
};
// An offset of {0, 0} means that this place waits out the beat without casting, as place 4 does in
// the last figure.
constexpr Offset kCasts[7][4] = {
    {{1, -5}, {6, 0}, {4, 10}, {-10, -3}},   {{1, 8}, {-9, -2}, {-5, 4}, {1, 8}},
    {{-12, 0}, {7, 5}, {-3, -11}, {11, -2}}, {{7, 9}, {-15, -3}, {-6, -13}, {9, 7}},
    {{-5, -7}, {-5, -7}, {9, 0}, {-12, -2}}, {{-8, -11}, {-2, -6}, {-2, -6}, {-13, -6}},
    {{-8, 1}, {1, -6}, {6, 9}, {0, 0}},
};
constexpr Offset kFivePlaces[5] = {{-5, -5}, {3, -5}, {6, 3}, {3, 6}, {-5, 3}};
// Each dancer casts at the place two further round the ring: place 1 at place 3, place 4 at place
// 1.
constexpr Offset kFiveCasts[5] = {{6, 3}, {3, 6}, {-5, 3}, {-5, -5}, {3, -5}};

struct Think : AiThinkView
{
    // Runs from 1 to 67 and is never 0: frame 130 gives 4, and frame 134, itself on the beat,
    // gives a full 67. Since the game's frame is shared, the dancers keep time without signalling
    // each other.
    std::int32_t ToBeat() const { return kBeat - Frame() % kBeat; }
    std::int32_t ToBar() const { return kBar - Frame() % kBar; }
    bool OnBeat() const { return Frame() % kBeat == 0; }
    void StartNoUnit(std::uint32_t mode) const { OrWait(AiTaticsStartModeAtXY(game, unit, mode, 0, 0), 8); }
    // Walks to the place; 1 while it is not there.
    bool Approach(Offset place) const
    {
        // The target must exist, since its current position is the origin. If it moves, dancers
        // that had arrived walk again before their next cast.
        const std::int32_t x = UnitsGetX(T()) + place.dx, y = UnitsGetY(T()) + place.dy;
        if (AiGetDistanceToPoint(unit, x, y) < 4)
            return false;
        // Low rolls take a random walk, which can free a dancer whose straight way is barred.
        if (Roll() > 33)
            OrWait(AiTaticsStartModeOnXY(game, unit, x, y, MONMODE_WALK), 8);
        else
            OrWait(AiTaticsWalkRandomly(game, unit, 4), 8);
        return true;
    }
    void CastAt(Offset point) const
    {
        // If the cast cannot start, the dancer waits for the next beat and stays in time.
        OrWait(
            AiTaticsStartModeAtXY(game, unit, MONMODE_CAST, UnitsGetX(T()) + point.dx, UnitsGetY(T()) + point.dy),
            ToBeat());
    }
    void EndDance() const
    {
        // State 2 puts the unit back to fighting, with a cast due as soon as it is out of melee.
        Param(1) = 2;
        Wait(8);
    }
};

struct Gathering
{
    Unit* found[6];
    int count;
};

int sCollectDancer(Unit* unit, void* argument)
{
    auto* g = static_cast<Gathering*>(argument);
    if (!AiIsDancerMonster(unit))
        return 0;
    // The count goes on past the six slots, so a larger crowd is recognised and turned down by
    // sGather.
    if (g->count < 6)
        g->found[g->count] = unit;
    ++g->count;
    return 0;
}

bool sIsDanceList(const StatList* l, const Unit* player)
{
    // A bonus list is known by the player being its owner, the bonus flag and a magic find value
    // that is not zero.
    return !StatsIsExtended(l) && (l->flags & kBonusFlags) && StatsGetOwnerType(l) == player->unitType &&
           StatsGetOwnerId(l) == player->unitId && StatsGetListStat(l, kStatMagicFind, 0) != 0;
}

// A player keeps one dance's worth of bonus lists: a new one beyond that replaces the oldest.
void sGiveBonus(SGAMEDATA* game, Unit* player)
{
    if (!StatsIsExtended(player->stats))
        return;
    StatList* oldest = nullptr;
    int count = 0;
    // The loop ends with the last match in the chain, which is taken as the oldest.
    for (StatList* l = player->stats->activeChain; l; l = l->next)
        if (sIsDanceList(l, player))
            ++count, oldest = l;
    // Freed before the new list is added, so the number of lists does not pass the limit.
    if (count >= AI_DANCE_BONUS_LISTS && oldest)
        StatsFreeListEx(oldest);
    const std::int32_t expiry = static_cast<std::int32_t>(game->frameCount) + kBonusFrames;
    StatList* list = StatsAllocList(0, kBonusFlags, expiry, player->unitType, player->unitId);
    if (!list)
        return;
    // Gives 50, 100 or 150 for difficulty 0, 1 or 2.
    StatsSetStatInListIfAny(list, kStatMagicFind, 50 + 50 * static_cast<std::int32_t>(game->difficulty), 0);
    StatsSetExpireFrameEx(list, expiry);
    // The event and the list must carry the same expiry frame, so that the event fires when the
    // list runs out.
    EventAddUnitEvent(game, player, kTimedListsEvent, static_cast<std::uint32_t>(expiry), 0, 0);
    StatsAddListToUnit(player, list, 1);
}

void sGather(const Think& t)
{
    Gathering g{};
    UnitFindSearch search{};
    UnitFindsInitSearch(0, &search, UnitsGetRoom(t.unit), UnitsGetX(t.unit), UnitsGetY(t.unit), 32, sCollectDancer,
                        &g);
    UnitFindsRunSearch(&search);
    UnitFindsFreeSearch(&search);
    // Any other number calls the dance off, and the unit goes back to fighting.
    if (g.count != 4 && g.count != 5)
    {
        t.Param(1) = 2;
        t.Wait(8);
        return;
    }
    const std::int32_t figure = g.count == 4 ? 6 : 5;
    for (int i = 0; i < g.count; ++i)
    {
        // All of the dancers get the same figure, a cleared cast count and a place of their own
        // from 1 up. They are stopped until the same bar, so they begin together.
        AiGeneralSetParam(g.found[i], 1, figure);
        AiGeneralSetParam(g.found[i], 2, 0);
        AiGeneralSetParam(g.found[i], 3, i + 1);
        AiTaticsStopAndIdle(t.game, g.found[i], t.ToBar());
    }
    t.Wait(t.ToBar());
}
} // namespace

bool AiIsDancerMonster(Unit* unit)
{
    return unit && unit->unitType == UNIT_MONSTER && !MonstersIsDeadOrDying(unit) && MonsterBaseRowOf(unit) &&
           MonsterBaseClassOf(unit) == kDancerBase;
}

std::int32_t AiThink25(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& s = t.Param(1);
    std::int32_t& c = t.Param(2);
    // This slot has two uses: a dancer's place during a dance, and otherwise the frame before
    // which no new dance may start.
    std::int32_t& v = t.Param(3);
    // The seed is rolled only when the other conditions hold. On difficulty 0 the rolls 0 to 2
    // pass, 3 in 1000; on difficulty 2 it is 5 in 1000. The test s < 4 keeps a running dance from
    // being restarted.
    if (t.Frame() > v && AiGetSquaredDistance(unit, t.T()) < 1024 && s < 4 &&
        static_cast<std::int32_t>(SeedStep(&unit->seed) % 1000) <= static_cast<std::int32_t>(game->difficulty) + 2)
        s = 4;
    if (s == 4)
        return sGather(t), 0;
    if (s >= 6 && s <= 12)
    {
        // A place outside 1-4 (set from outside) ends the dance.
        if (v < 1 || v >= 5)
            return t.EndDance(), 0;
        if (t.Approach(kPlaces[s - 6][v - 1]))
            return 0;
        // A dancer that arrives between beats waits, so that casts begin on a beat.
        if (!t.OnBeat())
            return t.Wait(t.ToBeat()), 0;
        // Three casts make up a figure; the visit after the third moves on to the next one.
        if (c < 3)
        {
            const Offset b = kCasts[s - 6][v - 1];
            ++c;
            if (b.dx == 0 && b.dy == 0)
                t.Wait(t.ToBeat());
            else
                t.CastAt(b);
            return 0;
        }
        // Kept aside because s changes on the next line. Figure 12 leads back to state 2, and only
        // then does v turn from place into pause.
        const bool last = s == 12;
        s = last ? 2 : s + 1;
        c = 0;
        if (last)
            v = t.Frame() + kPause;
        t.Wait(t.ToBar());
        // Every dancer that completes a figure does this for itself, so one figure can add several
        // bonus lists.
        if (Unit* target = t.T(); target->unitType == UNIT_PLAYER && !SUnitIsDead(target))
            sGiveBonus(game, target);
        return 0;
    }
    if (s == 5)
    {
        if (v < 1 || v >= 6)
            return t.EndDance(), 0;
        if (t.Approach(kFivePlaces[v - 1]))
            return 0;
        if (!t.OnBeat())
            return t.Wait(t.ToBeat()), 0;
        if (c < 3)
        {
            const Offset r = kFiveCasts[v - 1];
            ++c;
            if (r.dx == 0 && r.dy == 0)
                t.Wait(t.ToBar());
            else
                t.CastAt(r);
            return 0;
        }
        // The five-dancer dance ends after its single figure and gives no bonus.
        s = 2;
        v = t.Frame() + kPause;
        t.Wait(t.ToBar());
        return 0;
    }
    if (s == 1)
    {
        // c counts the wandering thoughts still to come. Once it is used up, the unit readies
        // itself with MONMODE_SKILL1 and remembers what follows: 3 for a melee attack, 2 for a
        // cast.
        if (c < 1)
        {
            if (t.Melee())
                return t.StartNoUnit(MONMODE_SKILL1), s = 3, 0;
            if (t.Chance(t.P(1)))
                return t.StartNoUnit(MONMODE_SKILL1), s = 2, 0;
        }
        --c;
        s = 1;
        if (t.Chance(t.P(3)))
            t.OrWait(AiTaticsWalkToUnitEx(game, unit, t.T(), 0), 8);
        else
            t.OrWait(AiTaticsWalkRandomly(game, unit, 6), 8);
        return 0;
    }
    // State 2 makes the cast certain and state 3 does the same for the attack below, as long as
    // the range fits. Otherwise the usual chance decides.
    if (!t.Melee() && (s == 2 || t.Chance(t.P(1))))
        return t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_CAST, t.T()), 8), s = 0, 0;
    if (t.Melee() && (s == 3 || t.Chance(t.P(2))))
        return t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, t.T()), 8), s = 0, 0;
    s = 1;
    if (t.Chance(t.P(3)))
        t.OrWait(AiTaticsWalkToUnitEx(game, unit, t.T(), 0), 8);
    else
        t.OrWait(AiTaticsWalkRandomly(game, unit, 4), 8);
    // Gives three wandering thoughts in state 1, counting 3, 2, 1, before the fourth may ready an
    // attack.
    c = 3;
    return 0;
}
