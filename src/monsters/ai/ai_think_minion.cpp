// Monsters that keep a rhythm of two skills or bring others forth: a leader's minion that
// alternates its skills and dies with its leader (56), the same without a leader (57), a
// spawner of its fixed minion (66), and a fighter that keeps its related class around it by
// casting at free spots (68).
#include "levels/dungeon.h"
#include "model/monster_class.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_spawn.h"
#include "server/combat/damage.h"
#include "server/unit_messages.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::uint32_t kSpawnedFlag = 0x04000000;
constexpr std::uint16_t kSpawnFlags = 0x42;
// Indexed by an eight-way direction, this yields direction codes, only four of them distinct, so
// the eight steps of AiCastAtFreeSpot test at most four different spots. Starting at direction 3
// the codes run 2, 2, 0, 6, 6, 6, 4, 2.
constexpr std::int32_t kFreeSpotTable[8] = {6, 4, 2, 2, 2, 0, 6, 6};

// A class past the end of the table becomes -1, while a class already negative passes through
// unchanged.
std::int32_t sClass(std::int32_t cls) { return cls < DataTblsGetMonStatsCount() ? cls : -1; }

// Holds the rhythm shared by AiThink56 and AiThink57. Param(3) is the phase: 0 before any cast, 1
// after Skill1, 2 after Skill2. Param(2) is the frame that must have passed before the other skill
// is considered. AiThink66 and AiThink68 use the same slots for their own counters.
struct Think : AiThinkView
{
    void Again(std::int32_t n) const { AiTaticsIdle(game, unit, n); }
    void StrikeOrWait() const
    {
        if (Melee() && Chance(P(1)))
            OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, T()), P(5));
        else
            Wait(P(5));
    }
    // Skill1 on the target, then 25 x aip3 frames before Skill2.
    void FirstSkill(std::int32_t again) const
    {
        Cast(1, T());
        Again(again);
        // The deadline is an absolute frame and both thinks test it with a strict greater-than.
        // With aip3 at 4, a cast on frame 1000 stores 1100, so Skill2 is possible from frame 1101.
        Param(2) = Frame() + 25 * P(3);
        Param(3) = 1;
    }
    // Skill2 is cast on the monster itself, not on the target. Phase 2 then holds Skill1 back
    // until aip4 x 25 frames have passed.
    void SecondSkill() const
    {
        Cast(2, unit);
        Param(2) = Frame() + 25 * P(4);
        Param(3) = 2;
    }
};

// Adapter with the signature that MonstersGetSpawnedMinion takes as its callback in AiThink66.
std::int32_t sStoredClass(Unit* spawner) { return static_cast<std::int32_t>(AiGeneralGetStoredClass(spawner)); }

// Row 68's related class: as far along 301's chain as the monster's own class is along its own.
std::int32_t sRelatedClass(Unit* unit)
{
    // The count is checked before row 301 is fetched, and a table without that row gives -1 as the
    // related class.
    const MonStatsRecord* start = DataTblsGetMonStatsCount() > 301 ? DataTblsGetMonStatsRecord(301) : nullptr;
    if (!start)
        return -1;
    std::int32_t k = 0;
    // k starts at 0, so a class at the head of its chain maps to the base class of 301's chain.
    DataTblsGetMonStatsChainInfo(static_cast<std::int32_t>(unit->classId), nullptr, &k);
    std::int32_t c = start->nBaseId;
    for (std::int32_t i = 0; i < k; ++i)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(c);
        const std::int32_t next = row ? row->nNextInClass : -1;
        // A chain shorter than k ends the walk early and the last valid class is returned. With k
        // = 3 and only two classes in the chain, the result is the second.
        if (next < 0 || !DataTblsGetMonStatsRecord(next))
            break;
        c = next;
    }
    return c;
}
} // namespace

std::int32_t AiThink56(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    Unit* leader = AiGeneralGetTargetUnit(unit);
    // A minion without a leader kills itself with no killer given, and the think ends there
    // because the unit must not act any more.
    if (!leader)
        return SUnitDmgKillUnit(game, unit, nullptr, 1), 0;
    // Only a leader already in its dead mode counts, not one still falling. The roll is repeated
    // on each think, so minions of one leader need not drop together, and one that survives the
    // roll acts as usual until its next think.
    if (leader->mode == MONMODE_DEAD && t.Roll() < 40)
        return SUnitDmgKillUnit(game, unit, SUnitGetActionTarget(game, leader), 1), 0;
    const std::int32_t phase = t.Param(3);
    const bool later = t.Frame() > t.Param(2);
    // Phase 0 casts Skill1 at once, with no deadline. Phase 2 needs the deadline passed and one
    // further reason: the target beyond aip6, the target out of melee with a chance of aip2, or
    // the leader in its sequence mode with a roll up to 49.
    if (t.HasSkill(1) && (phase == 0 || (phase == 2 && later &&
                                         (t.D() > t.P(6) || (!t.Melee() && t.Chance(t.P(2))) ||
                                          (leader->mode == MONMODE_SEQUENCE && t.Roll() <= 49)))))
        return t.FirstSkill(8), 0;
    // The conditions mirror those of Skill1: a near target, or now and then a leader outside its
    // sequence mode, brings on Skill2.
    if (t.HasSkill(2) && phase == 1 && later &&
        (t.Melee() || t.D() < t.P(6) || (leader->mode != MONMODE_SEQUENCE && t.Roll() <= 4)))
        return t.SecondSkill(), 0;
    // While Skill2 is still due the minion only idles. Ordinary blows are left to phase 2, or to a
    // monster that has no Skill1.
    if (phase == 1)
        return t.Again(t.P(5)), 0;
    t.StrikeOrWait();
    return 0;
}

std::int32_t AiThink57(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    const std::int32_t phase = t.Param(3);
    const bool later = t.Frame() > t.Param(2);
    if (t.HasSkill(1))
    {
        if (phase == 0)
            return t.FirstSkill(8), 0;
        // A repeat of Skill1 idles for 20, where the first one idles for 8.
        if (phase == 2 && later && (t.D() > t.P(6) || (!t.Melee() && t.Chance(t.P(2)))))
            return t.FirstSkill(20), 0;
    }
    if (t.HasSkill(2) && phase == 1 && later)
    {
        // The deadline has passed but the target is neither in melee nor nearer than aip6. The
        // phase stays 1, so the same test is made on the next think.
        if (!t.Melee() && t.D() >= t.P(6))
            return t.Again(t.P(5)), 0;
        return t.SecondSkill(), 0;
    }
    if (phase == 1)
        return t.Again(t.P(5)), 0;
    std::int32_t d = 0;
    // The blow goes to an enemy searched for here, which may differ from the think's own target.
    // The distance written to d is not used.
    Unit* e = AiFindEnemyTarget(game, unit, &d, nullptr);
    if (t.Chance(t.P(1)))
        t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, e), t.P(5));
    else
        t.Wait(t.P(5));
    return 0;
}

std::int32_t AiThink66(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // These are references into the stored parameters, so the cycle survives between thinks. One
    // spawn takes three of them: start the skill mode (phase 0 to 1), place the minion (phase back
    // to 0, rest set), then a long wait that clears rest.
    std::int32_t& spawned = t.Param(1);
    std::int32_t& phase = t.Param(2);
    std::int32_t& rest = t.Param(3);
    if (rest != 0)
    {
        // The pause is aip2 x 25, so an aip2 of 3 waits 75, against 3 between the other steps.
        t.Wait(25 * t.P(2));
        rest = 0;
        return 0;
    }
    if (phase == 0)
    {
        // Its spawns are out: it waits for something else to wake it.
        if (spawned >= t.P(1))
            return AiSetDormant(unit, 1), 0;
        // The skill mode is started at the monster's own position, and the minion itself appears
        // only on the next think, when phase is 1.
        t.OrWait(AiTaticsStartModeNearXY(game, unit, UnitsGetX(unit), UnitsGetY(unit), MONMODE_SKILL1), t.P(2));
        t.Again(t.P(2));
        phase = 1;
        return 0;
    }
    std::int32_t cls = -1, x = 0, y = 0, mode = MONMODE_NEUTRAL;
    // cls starts at -1 so that a call which picks no class leads to no spawn below.
    MonstersGetSpawnedMinion(unit, &cls, &x, &y, &mode, 0, sStoredClass);
    if (DungeonRoom* room = MonsterRoomAt(UnitsGetRoom(unit), x, y); room && cls >= 0)
        if (Unit* m = MonsterSpawn(game, room, x, y, cls, mode, 2, kSpawnFlags))
        {
            // Only a monster that was really created is flagged and counted. A missing room or a
            // failed spawn leaves the count alone, and the cycle tries again after its rest.
            m->flags |= kSpawnedFlag;
            ++spawned;
        }
    t.Again(t.P(2));
    phase = 0;
    rest = 1;
    return 0;
}

// Returns 1 once a cast has been handed over, whatever that call reports, and 0 for a null
// argument, a missing first skill or no free spot. On 0 nothing was started, so the caller must
// still choose an action.
int AiCastAtFreeSpot(SGAMEDATA* game, Unit* monster, Unit* unit, const MonStatsRecord* row)
{
    if (!monster || !unit || !row)
        return 0;
    // The search begins on the side facing the unit and turns through the other directions from
    // there.
    std::int32_t d = MonstersGetDirection8(UnitsGetDirectionTo(monster, UnitsGetX(unit), UnitsGetY(unit)));
    for (int k = 0; k < 8; ++k, ++d)
    {
        std::int32_t sx = 0, sy = 0;
        // The double modulo keeps the index within 0 to 7 even for a negative direction: -1
        // becomes 7.
        MonstersGetDirectionDelta(kFreeSpotTable[((d % 8) + 8) % 8], &sx, &sy);
        const std::int32_t x = UnitsGetX(monster) + 3 * sx, y = UnitsGetY(monster) + 3 * sy;
        // The spot is tested with class 298, or with -1 if the table is too short, and not with
        // the class being counted by AiThink68.
        if (row->nSkill[0] >= 0 && MonsterCheckSpawnPosition(sClass(298), UnitsGetRoom(monster), x, y, 0) == 1)
        {
            AiTaticsUseSkill(game, monster, row->nSkillMode[0], row->nSkill[0], nullptr, x, y);
            return 1;
        }
    }
    return 0;
}

std::int32_t AiThink68(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // Counts successful casts and is not lowered here, so aip1 limits how often this monster casts
    // in total.
    std::int32_t& casts = t.Param(1);
    if (casts < t.P(1) && StatsGetUnitAlignment(unit) == 0 && t.Chance(t.P(3)))
    {
        // A second limit beside the total: aip2 caps how many of the related class may be around
        // at the moment. When no spot is free, the count stays and the think goes on to fight or
        // move.
        AiCountSearch s{sRelatedClass(unit), 25, 0};
        AiSearchUnits(game, unit, &s, AiSearchCbCountSameClass, 12);
        if (s.count < t.P(2) && AiCastAtFreeSpot(game, unit, t.T(), context->monStats))
            return ++casts, 0;
    }
    if (!t.Melee())
    {
        // While casts remain it mostly keeps back, waiting or sidestepping, and walks in only on a
        // roll below aip5. Once they are used up it walks at the target whenever it is out of
        // melee.
        if (casts < t.P(1) && t.Roll() >= t.P(5))
        {
            if (t.Roll() >= t.P(6))
                t.Wait(15);
            else
                t.OrWait(AiTaticsSidestepToUnit(game, unit, t.T(), 4, 0), 15);
        }
        else
            t.OrWait(AiTaticsWalkToUnitEx(game, unit, t.T(), AI_MOVE_NEED_LINE | AI_MOVE_WANDER | AI_MOVE_DROP_AI),
                     15);
        return 0;
    }
    if (t.Chance(t.P(4)))
        t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, t.T()), t.P(7));
    else
        t.Wait(t.P(7));
    return 0;
}
