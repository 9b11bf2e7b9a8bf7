// Monsters that make others or live only a while: spawners working in their skill modes (76),
// nests (82), strikers and casters of a fixed number of actions (77, 80, 92), a caster that
// needs room for a class of its own (83), a monster that lives for its skill's time (84), and
// summoners that call their kin while few are near (121, 129).
#include <cstdlib>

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
#include "monsters/monster_data.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_region.h"
#include "monsters/monster_spawn.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
// Counts the monster's treasure as dropped already.
constexpr std::uint32_t kTreasureDroppedFlag = 0x00020000;
// Holds the bit of kTreasureDroppedFlag as well, so a minion marked with these flags counts as
// having dropped its treasure.
constexpr std::uint32_t kSpawnedFlags = 0x04020000;
constexpr std::uint16_t kSpawnFlags = 0x42;
constexpr std::int32_t kMarkingSpawner = 711;
constexpr std::int32_t kMarkState = 184;
constexpr std::int32_t kMarkOverlay = 202;
constexpr std::int32_t kSummonSequence = 167;

// A fixed class the code names, or no class (-1) when the table is too short for it.
std::int32_t sClass(std::int32_t cls) { return cls < DataTblsGetMonStatsCount() ? cls : -1; }

struct Think : AiThinkView
{
    void Die() const { AiTaticsStartModeAtXY(game, unit, MONMODE_DEATH, 0, 0); }
    // The flag goes on before the death mode starts, so whatever runs at that start already sees
    // it.
    void DieWithoutTreasure() const
    {
        unit->flags |= kTreasureDroppedFlag;
        Die();
    }
};

// Rows 80 and 92: at most aip2 casts, every second think, while the target is within aip1.
void sCastCounted(const Think& t)
{
    // Param(1) counts the casts made and Param(2) tells a casting think from a resting one. With
    // aip2 = 2 the thinks run cast, rest, cast, rest, and the fifth finds 2 >= 2 and dies. Losing
    // the target or its leaving the range ends the monster at once, whatever casts are left.
    if (!t.T() || t.D() > t.P(1) || t.Param(1) >= t.P(2))
        return t.DieWithoutTreasure();
    // Without a first skill the count never rises, so then only the target check above can end the
    // monster.
    if (t.HasSkill(1) && t.Param(2) == 0)
    {
        t.Cast(1, t.T());
        ++t.Param(1);
        t.Param(2) = 1;
        return;
    }
    t.Param(2) = 0;
    t.Wait(t.P(3));
}

// A negative class or one without a row counts as not generic, so callers may pass region entries
// unchecked.
bool sGenericSpawn(std::int32_t cls)
{
    const MonStatsRecord* row = cls >= 0 ? DataTblsGetMonStatsRecord(cls) : nullptr;
    return row && (row->dwFlags & MONSTATS_FLAG_GENERICSPAWN);
}
} // namespace

// The modes drive the life of this spawner: in neutral it waits for a target nearer than 6, passes
// through SKILL3 once, and then stays in SKILL4, where it spawns until its count is used up.
// Param(1) holds the frame that must pass before the next minion and Param(2) the minions left.
std::int32_t AiThink76(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& next = t.Param(1);
    std::int32_t& left = t.Param(2);
    // Runs on the first think, whatever the mode, so the first delay is already running while the
    // spawner still waits in neutral. With aip1 = 3 and aip2 = 10 at frame 100, next becomes 110
    // and left 3.
    if (next < 1)
        next = t.P(2) + t.Frame(), left = t.P(1);
    switch (unit->mode)
    {
    case MONMODE_SKILL4:
    {
        // Tested before spawning, so the spawner outlives its last minion by one idle of aip2 and
        // dies on the think after it.
        if (left <= 0)
            return t.Die(), 0;
        // The comparison is strict: with next at 110 nothing is spawned at frame 110, but at 111
        // it is, and next moves to 121.
        if (t.Frame() > next)
        {
            // Moved on before the attempt, so a failed spawn also costs the full delay, though it
            // leaves the count alone.
            next = t.Frame() + t.P(2);
            // The class starts at -1, so if the call below sets none, the cls test stops the
            // spawn.
            std::int32_t cls = -1, x = 0, y = 0, mode = MONMODE_NEUTRAL;
            MonstersGetSpawnedMinion(unit, &cls, &x, &y, &mode, 0, nullptr);
            // The room is looked up from the spawn point, which need not lie in the spawner's own
            // room; without a room there is no spawn.
            if (DungeonRoom* room = MonsterRoomAt(UnitsGetRoom(unit), x, y); room && cls >= 0)
                if (Unit* m = MonsterSpawn(game, room, x, y, cls, mode, 2, kSpawnFlags))
                {
                    --left;
                    m->flags |= kSpawnedFlags;
                    if (unit->classId == kMarkingSpawner)
                    {
                        StatesSetUnitState(m, kMarkState, 1);
                        UnitsSetOverlay(m, kMarkOverlay, 0);
                    }
                }
        }
        AiTaticsIdle(game, unit, t.P(2));
        return 0;
    }
    case MONMODE_SKILL3:
        AiTaticsStartModeAtXY(game, unit, MONMODE_SKILL4, 0, 0);
        AiTaticsIdle(game, unit, 20);
        return 0;
    case MONMODE_NEUTRAL:
        if (t.D() >= 6)
            return t.Wait(5), 0;
        AiTaticsStartModeAtXY(game, unit, MONMODE_SKILL3, 0, 0);
        AiTaticsIdle(game, unit, 20);
        return 0;
    // Any mode but the three above ends the spawner, so a new mode for this class needs a case of
    // its own.
    default:
        t.Die();
        return 0;
    }
}

// Keeps the same count and every-second-think rhythm as sCastCounted, but with a plain attack on
// the target in place of a skill.
std::int32_t AiThink77(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (!t.T() || t.D() > t.P(1) || t.Param(1) >= t.P(2))
        return t.DieWithoutTreasure(), 0;
    if (t.Param(2) == 0)
    {
        t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, t.T()), t.P(3));
        // Counted whatever the start returned, so an attack that did not begin uses up one of the
        // aip2 actions too.
        ++t.Param(1);
        t.Param(2) = 1;
        return 0;
    }
    t.Param(2) = 0;
    t.Wait(t.P(3));
    return 0;
}

std::int32_t AiThink80(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    sCastCounted(Think{{game, unit, context}});
    return 0;
}

std::int32_t AiThink92(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    sCastCounted(Think{{game, unit, context}});
    return 0;
}

std::int32_t AiThink82(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& next = t.Param(1);
    std::int32_t& left = t.Param(2);
    // Until the first spawn succeeds next stays 0, so the count is refilled on each think; from
    // then on next holds a frame and left only falls.
    if (next == 0)
        left = t.P(1);
    if (t.D() <= t.P(2))
    {
        // Reached only with a target within aip2, so a spent nest stays standing until a think
        // finds one that close.
        if (left < 1)
            return t.Die(), 0;
        DungeonRoom* room = UnitsGetRoom(unit);
        const std::int32_t fixed = sClass(96);
        // A next of 0 passes at once, so the first spawn needs no delay, only a near target.
        if (next <= t.Frame() && room && fixed >= 0)
        {
            const std::int32_t cls = MonstersResolveClassForLevel(room, fixed);
            std::int32_t x = 0, y = 0;
            if (cls >= 0 && MonsterFindSpawnPosition(game, room, nullptr, cls, &x, &y, 0) &&
                MonsterSpawn(game, room, x, y, cls, MONMODE_NEUTRAL, 2, kSpawnFlags))
            {
                // Count and delay change only after a real spawn. A failed placement leaves next
                // alone, and the think 15 frames later tries again. With aip3 = 50, a spawn at
                // frame 200 bars the next one until frame 250.
                --left;
                next = t.Frame() + t.P(3);
            }
        }
    }
    t.Wait(15);
    return 0;
}

std::int32_t AiThink83(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.D() <= t.P(2))
    {
        // Param(2) counts the casts, and the test is strictly greater: with aip1 = 3 the casts at
        // counts 0, 1, 2 and 3 all go ahead, and death comes when the count is 4.
        if (t.Param(2) > t.P(1))
            return t.DieWithoutTreasure(), 0;
        // The room is tested at the caster's own spot, for class 334. When it is blocked, neither
        // the delay nor the count changes, so the next try comes with the think 25 frames later.
        if (t.HasSkill(1) && t.Frame() > t.Param(1) &&
            MonsterCheckSpawnPosition(sClass(334), UnitsGetRoom(unit), UnitsGetX(unit), UnitsGetY(unit), 0) == 1)
        {
            t.Param(1) = t.Frame() + t.P(3);
            ++t.Param(2);
            t.Cast(1, t.T());
            return 0;
        }
    }
    t.Wait(25);
    return 0;
}

// Sets the frame that AiThink84 compares with, and must therefore run before it. Without a class
// row or a first skill Param(1) is left as it was.
std::int32_t AiInit84(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (context->monStats && t.SkillId(1) >= 1)
    {
        const SkillsRecord* skill = DataTblsGetSkillsRecord(t.SkillId(1));
        // A lifetime of 250 set at frame 1000 gives 1250; AiThink84 lets the monster live through
        // that frame and ends it at its first think after it. Without a skill row the lifetime is
        // 0.
        t.Param(1) = t.Frame() + (skill ? skill->nParam[1] : 0);
    }
    return 0;
}

std::int32_t AiThink84(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Param(1) < t.Frame())
        return t.Die(), 0;
    t.Wait(15);
    return 0;
}

// Search callback: data must point to an std::int32_t that the caller has set to 0. It counts
// living monsters of alignment 0 by their base class, so variants of 453 and 461 count too. It
// returns 0 for every candidate; the result is in the counter.
int AiSearchCbCountKin(SGAMEDATA*, Unit* searcher, Unit* candidate, void* data)
{
    if (!candidate || candidate == searcher || candidate->unitType != UNIT_MONSTER ||
        MonstersIsDeadOrDying(candidate) || StatsGetUnitAlignment(candidate) != 0 || !MonsterBaseRowOf(candidate))
        return 0;
    const std::int32_t base = MonsterBaseClassOf(candidate);
    if (base == 453 || base == 461)
        ++*static_cast<std::int32_t*>(data);
    return 0;
}

std::int32_t AiThink121(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // Its casts are spent: it waits for something else to wake it.
    if (t.Param(2) >= t.P(1))
        return AiSetDormant(unit, 1), 0;
    // Range and delay are tested first, so the search for kin runs only when a cast is due.
    // Param(1) is the earliest frame of the next cast, Param(2) the number of casts made.
    if (t.D() <= t.P(4) && t.Frame() >= t.Param(1))
    {
        std::int32_t count = 0;
        AiSearchUnits(game, unit, &count, AiSearchCbCountKin, 1);
        if (t.HasSkill(1) && count < t.P(2))
        {
            t.Param(1) = t.Frame() + t.P(3);
            ++t.Param(2);
            t.Cast(1, t.T());
            return 0;
        }
    }
    // The same aip2 is the limit on kin above and the length of this wait, so changing it in the
    // table alters both.
    t.Wait(t.P(2));
    return 0;
}

// Picks a class from the region of the monster's level, else class 496. It returns 1 on every
// path, so success says nothing of the class: *cls is -1 when the table is too short for the
// fallback.
int AiChooseSpawnClass(SGAMEDATA* game, Unit* monster, std::int32_t* cls)
{
    *cls = sClass(453);
    const MonsterRegion* region =
        MonsterRegionGet(MonsterRegionTableOf(game), static_cast<std::int32_t>(MonsterGetSpawnLevel(monster)));
    const std::uint32_t n = region ? region->entryCount : 0;
    if (n > 0)
    {
        // The seed moves on only when the region has entries, since the remainder needs n above 0.
        // With n = 5 a step of 13 picks entry 3; if that is not a generic spawn, the first entry
        // that is one is taken instead.
        const std::uint32_t k = SeedStep(&monster->seed) % n;
        if (sGenericSpawn(region->entries[k].monsterClass))
            return *cls = region->entries[k].monsterClass, 1;
        for (std::uint32_t i = 0; i < n; ++i)
            if (sGenericSpawn(region->entries[i].monsterClass))
                return *cls = region->entries[i].monsterClass, 1;
    }
    *cls = sClass(496);
    return 1;
}

std::int32_t AiInit129(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    AiInit43(game, unit, context);
    // Marks the class as not chosen yet, which makes AiThink129 choose it at its first think with
    // a target.
    context->controlRecord->storedClass = AI_NO_ID;
    return 0;
}

std::int32_t AiThink129(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (!t.T())
        return t.Wait(20), 0;
    if (context->controlRecord->storedClass == AI_NO_ID)
    {
        std::int32_t cls = -1;
        AiChooseSpawnClass(game, unit, &cls);
        // The choice is kept in the control record; this function spawns nothing itself and only
        // starts the summoning sequence.
        context->controlRecord->storedClass = static_cast<std::uint32_t>(cls);
    }
    if (t.D() < 21)
    {
        if (t.Param(2) >= t.P(3))
            return t.DieWithoutTreasure(), 0;
        // The absolute difference lets the test pass also when the stored frame lies ahead of the
        // current one by aip1 or more.
        if (std::abs(t.Frame() - t.Param(1)) >= t.P(1))
        {
            // Stamped before the room is tested, so a blocked spot costs the whole aip1 delay. The
            // count in Param(2) rises only when there is room.
            t.Param(1) = t.Frame();
            if (MonsterCheckSpawnPosition(sClass(528), UnitsGetRoom(unit), UnitsGetX(unit), UnitsGetY(unit), 0) ==
                1)
            {
                ++t.Param(2);
                t.OrWait(AiTaticsStartSequence(game, unit, kSummonSequence, t.T(), 0, 0), 20);
                return 0;
            }
        }
    }
    t.Wait(20);
    return 0;
}
