// Monsters of a quest or a boss fight: a boss that raises and calls its kin (128), a captive that
// is freed and walks out (131), one that sets off its room when its quest is done (132), three
// guardians that fight while their quest runs (133), a boss that calls five waves of named
// monsters and then changes its form (134), and one that walks into its object (138).
#include "levels/dungeon.h"
#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_late_hooks.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_armed.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_spawn.h"
#include "server/game_tasks.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "model/stats/stat_ids.h"

namespace
{
constexpr std::int32_t kStateHold = 12;
constexpr std::int32_t kStateGone = 146;
constexpr std::int32_t kStateFinalForm = 142;
constexpr std::int32_t kStateLeapBlocked = 54;
constexpr std::int32_t kRaisedKin = 453;
constexpr std::int32_t kSummonPlace = 528;
constexpr std::uint32_t kFlaggedAlly = 8;
constexpr std::int32_t kRoomSkill = 302;
constexpr std::int32_t kPrepareSkill = 285;
constexpr std::int32_t kWaveSkill = 286;
constexpr std::int32_t kFinalClass = 559;
// s134 indexes this with Param(1), so that count must be tested against kWaves before a read. The
// table needs as many entries as kWaves says.
constexpr std::int32_t kWaveHcIdx[5] = {61, 62, 63, 64, 65};
constexpr int kWaves = 5;
constexpr std::int32_t kExitObjectClass = 563;
constexpr std::uint32_t kCaptiveList = 8;
constexpr std::uint16_t kWaveSound = 16;

// 1 when the monster holds the skill of its own.
Skill* sHeld(Unit* unit, std::int32_t id)
{
    return id >= 0 && DataTblsGetSkillsRecord(id) ? SkillsGetSkillById(unit, id) : nullptr;
}

std::int32_t sLevel(Unit* unit, std::int32_t id)
{
    Skill* s = sHeld(unit, id);
    return s ? SkillsGetSkillLevel(unit, s, 1) : 0;
}

// Leaves the game without a death: the room's clients hear of it with the frame's updates.
void sLeaveGame(SGAMEDATA* game, Unit* unit)
{
    // Order matters: the path and the queued thinks are cleared while the unit is still in the
    // game, and the removal comes last. s131 and s138 return true after this so that their callers
    // do not arm the unit again.
    if (DynamicPath* path = UnitsGetPath(unit))
        PathResetPoints(path);
    EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0);
    SUnitRemoveUnit(game, unit);
}

// Returns true when the think is over.
bool s128WithTarget(const AiThinkView& t)
{
    Unit* target = t.T();
    // The steps below are tried in order and the first that applies ends the think. Where true
    // follows a comma, the think ends even if the skill or walk did not start.
    if (t.Melee() && sHeld(t.unit, t.SkillId(1)))
        if (t.Chance(t.P(1)))
            return AiTaticsUseSkillNearSelf(t.game, t.unit, t.P(2), t.SkillId(1), t.SkillMode(1)), true;
    if (t.D() < t.P(5) && t.Chance(40) && AiTaticsWalkAwayFromUnit(t.game, t.unit, target, 5, 1))
        return true;
    if (sHeld(t.unit, t.SkillId(3)) && t.Chance(t.P(3)))
    {
        const AiLateHooks& hooks = AiGetLateHooks();
        if (Unit* corpse = hooks.findCorpseNear ? hooks.findCorpseNear(t.game, t.unit, target, t.SkillId(3),
                                                                       sLevel(t.unit, t.SkillId(3)))
                                                : nullptr)
            if (AiTaticsUseSkill(t.game, t.unit, t.SkillMode(3), t.SkillId(3), corpse, 0, 0))
                return true;
    }
    if (sHeld(t.unit, t.SkillId(4)) && t.Chance(60) && t.D() < 14)
        return t.Cast(4, target), true;
    if (t.HasSkill(2) && t.Chance(t.P(4)) && AiMonsterHasSkill(t.unit, t.SkillId(2)))
    {
        AiSupportSearch s{0, 625, 50, nullptr, nullptr, 0};
        AiSearchUnits(t.game, t.unit, &s, AiSearchCbSupportTargets, 1);
        // A wounded ally goes before a merely near one. The one chosen must still have base class
        // 453, be within 25 and lack the flag, or the monster tries to call new kin instead.
        Unit* ally = s.wounded ? s.wounded : s.near;
        if (ally && MonsterBaseClassOf(ally) == kRaisedKin && AiGetUnitDistance(t.unit, ally) <= 25 &&
            !MonsterHasTypeFlag(ally, kFlaggedAlly))
            return t.Cast(2, ally), true;
        if (t.HasSkill(5))
        {
            if (MonsterCheckSpawnPosition(kSummonPlace, UnitsGetRoom(t.unit), UnitsGetX(t.unit), UnitsGetY(t.unit),
                                          0))
            {
                // The class to call is resolved for this room and put in the control record before
                // skill 5 is cast, so it is in place when the cast begins.
                t.context->controlRecord->storedClass =
                    static_cast<std::uint32_t>(MonstersResolveClassForLevel(UnitsGetRoom(t.unit), kRaisedKin));
                return t.Cast(5, target), true;
            }
        }
        return AiTaticsWalkRandomly(t.game, t.unit, 6), true;
    }
    // The same skill as above, now without a chance test: it is the fallback when the support
    // branch was not taken.
    if (sHeld(t.unit, t.SkillId(4)) && t.D() < 14)
        return t.Cast(4, target), true;
    if (t.Chance(60) && AiTaticsWalkToUnit(t.game, t.unit, target))
        return true;
    t.Wait(5);
    return true;
}

void s128(const AiThinkView& t)
{
    const AiLateHooks& hooks = AiGetLateHooks();
    if (hooks.record34OnThink)
        hooks.record34OnThink(t.game, t.unit);
    if (StatesHasState(t.unit, kStateHold))
        StatesSetUnitState(t.unit, kStateHold, 0);
    if (t.T())
        return void(s128WithTarget(t));
    if (sHeld(t.unit, t.SkillId(1)) && AiWasJustHit(t.unit))
        AiTaticsUseSkillNearSelf(t.game, t.unit, t.P(2), t.SkillId(1), t.SkillMode(1));
    else
        t.Wait(25);
}

// Returns true when the captive left the game.
bool s131(const AiThinkView& t)
{
    const AiLateHooks& hooks = AiGetLateHooks();
    if (Unit* exit = hooks.record32ExitObject ? hooks.record32ExitObject(t.game, t.unit) : nullptr)
    {
        const bool counted = hooks.record32SlotCounted && hooks.record32SlotCounted(t.game, t.unit);
        // Once counted, the captive skips the walk and leaves at once; otherwise it has to come
        // within 3 of the exit object first.
        if (!counted && AiGetDistanceToPoint(t.unit, UnitsGetX(exit), UnitsGetY(exit)) > 3)
        {
            if (t.Chance(70))
                AiTaticsWalkToUnitEx(t.game, t.unit, exit, 7);
            else if (t.Roll() > 9)
                t.Wait(10);
            else
                AiTaticsWalkRandomly(t.game, t.unit, 4);
            return false;
        }
        if (hooks.record32CountArrival)
            hooks.record32CountArrival(t.game, t.unit);
        sLeaveGame(t.game, t.unit);
        return true;
    }
    if (Unit* player = AiTaticsFindNearbyPlayer(t.game, t.unit, nullptr))
    {
        if (hooks.isClass434DeadNear && hooks.isClass434DeadNear(t.game, player))
        {
            if (hooks.record32FreeCaptive)
                hooks.record32FreeCaptive(t.game, t.unit);
            // This can run again on later thinks, so the test for TARGET_LIST_NONE keeps a captive
            // that already has a list from being added again.
            if (t.unit->targetList == TARGET_LIST_NONE)
                TargetsAddToHeadList(t.game, t.unit, 0, kCaptiveList);
        }
        else
        {
            if (hooks.record32Remind)
                hooks.record32Remind(t.game, t.unit);
            // The remainder runs from 0 to 999, so 0 to 99 signals about one time in ten. The seed
            // advances before the hook is tested, whether or not a hook is set.
            if (SeedStep(&t.unit->seed) % 1000 <= 99 && hooks.npcSignal)
                hooks.npcSignal(t.game, player, UNIT_MONSTER, t.unit->unitId);
        }
    }
    t.Wait(25);
    return false;
}

void s132(const AiThinkView& t)
{
    const AiLateHooks& hooks = AiGetLateHooks();
    const bool closed = hooks.isQuest35Closed && hooks.isQuest35Closed(t.game);
    const std::int32_t word3 = hooks.quest35Word3 ? hooks.quest35Word3(t.game) : 0;
    // A missing isQuest35Closed hook counts as not closed, so the monster keeps waiting; a missing
    // quest35Word3 counts as 0. Once the unit carries kStateGone the skill is not used again.
    if (closed && word3 == 0 && !StatesHasState(t.unit, kStateGone))
    {
        DungeonSetRoomStatusFlag(UnitsGetRoom(t.unit), 0);
        AiTaticsUseSkill(t.game, t.unit, MONMODE_ATTACK1, kRoomSkill, nullptr, UnitsGetX(t.unit),
                         UnitsGetY(t.unit));
        return;
    }
    t.Wait(25);
}

void s133Melee(const AiThinkView& t, Unit* target, bool melee)
{
    if (!melee)
    {
        AiTaticsWalkToUnit(t.game, t.unit, target);
        AiTaticsIdle(t.game, t.unit, 10);
        return;
    }
    if (t.Roll() >= t.P(3))
        return t.Wait(25);
    // A fresh roll decides the attack: odd takes MONMODE_ATTACK1, even MONMODE_ATTACK2.
    AiTaticsStartModeOnUnit(t.game, t.unit, (t.Roll() & 1) ? MONMODE_ATTACK1 : MONMODE_ATTACK2, target);
}

void s133(const AiThinkView& t)
{
    const std::uint32_t cls = t.unit->classId;
    if (cls < 540 || cls > 542)
    {
        // Other classes have nothing to do in this row.
        AiSetDormant(t.unit, 1);
        return;
    }
    const AiLateHooks& hooks = AiGetLateHooks();
    if (hooks.isQuest35Open && hooks.isQuest35Open(t.game))
        return t.Wait(25);
    std::int32_t score = 0, count = 0;
    Unit* target = cls == 540 && t.T()
                       ? t.T()
                       : AiChooseTacticalTarget(t.game, t.unit, &score, &count, nullptr, AiFilterSameLevel);
    if (!target)
        return t.Wait(25);
    const bool melee = UnitsIsInMeleeRange(t.unit, target, 0) != 0;
    const std::int32_t edge = UnitsGetEdgeDistance(t.unit, target);
    const std::int32_t id = t.SkillId(1);
    if (cls == 540)
    {
        if (!StatesHasState(t.unit, kStateLeapBlocked) && id > 0 && sHeld(t.unit, id) && edge < t.P(1) &&
            t.Chance(t.P(2)))
        {
            const std::int32_t tx = UnitsGetX(target), ty = UnitsGetY(target);
            const std::int32_t ux = UnitsGetX(t.unit), uy = UnitsGetY(t.unit);
            // k carries the landing point past the target along the line from the unit: from (100,
            // 100) to (110, 100) with n 10 and k 4, x becomes 110 + 10 * 4 / 10 = 114. The floor
            // of 1 keeps the division valid when both stand on one point.
            const std::int32_t n = std::max<std::int32_t>(AiGetDistanceToXY(t.unit, tx, ty), 1), k = t.P(4);
            AiTaticsUseSkill(t.game, t.unit, t.SkillMode(1), id, nullptr, tx + (tx - ux) * k / n,
                             ty + (ty - uy) * k / n);
            return;
        }
        return s133Melee(t, target, melee);
    }
    if (cls == 541)
    {
        if (melee && t.Chance(t.P(4)) && AiTaticsWalkAwayFromUnit(t.game, t.unit, target, t.P(5), 1))
            return AiTaticsIdle(t.game, t.unit, 25);
        if (id > 0 && DataTblsGetSkillsRecord(id))
        {
            // A negative state means the skill has none to test. Otherwise the skill is held back
            // while the unit or its target still carries the matching state, so it is not repeated
            // on top of itself.
            const std::int32_t own = AiSkillAuraState(id), other = AiSkillTargetAuraState(id);
            if ((own < 0 || !StatesHasState(t.unit, own)) && (other < 0 || !StatesHasState(target, other)) &&
                t.Chance(t.P(3)) && AiTaticsUseSkill(t.game, t.unit, t.SkillMode(1), id, nullptr, 0, 0))
                return;
        }
        // Closer than P(1) it attacks by chance; from there on it walks off the surplus, which is
        // clamped before the cast to a byte so that it cannot wrap: edge 30 and P(1) 12 give 18, a
        // surplus of 388 gives 255.
        if (edge < t.P(1))
        {
            if (t.Chance(t.P(2)) && AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, target))
                return;
        }
        else if (AiTaticsWalkToUnitWithin(t.game, t.unit, target,
                                          static_cast<std::uint8_t>(std::clamp(edge - t.P(1), 0, 255))))
            return;
        return t.Wait(10);
    }
    if (id > 0 && edge < t.P(1) && t.Chance(t.P(2)) && AiMonsterHasSkill(t.unit, id))
        return void(AiTaticsStartSequence(t.game, t.unit, id, target, 0, 0));
    s133Melee(t, target, melee);
}

void s134(const AiThinkView& t)
{
    if (!t.context->monStats)
        return t.Wait(10);
    // Param(3) is the frame before which the boss does nothing more. At frame 1000 with 1250
    // stored it waits the 250 that are left.
    if (t.Frame() - t.Param(3) < 0)
        return t.Wait(t.Param(3) - t.Frame());
    AiNearestSearch allies{nullptr, AI_NO_DISTANCE, 0, 64};
    AiSearchUnits(t.game, t.unit, &allies, AiSearchCbNearestAlly, 3);
    // While the search finds an ally no new wave starts; the boss can only cast skill 1 here, and
    // only when neither side already carries its state.
    if (allies.unit || allies.count > 0)
    {
        const std::int32_t id = t.SkillId(1);
        if (id > 0 && DataTblsGetSkillsRecord(id) && t.T())
        {
            const std::int32_t own = AiSkillAuraState(id), other = AiSkillTargetAuraState(id);
            if ((own < 0 || !StatesHasState(t.unit, own)) && (other < 0 || !StatesHasState(t.T(), other)) &&
                t.Chance(t.P(1)))
                return t.Cast(1, t.T());
        }
        return t.Wait(10);
    }
    // Both are references, so changes go back to the params. waves counts the waves called; bit 0
    // of step says that the next action has been prepared.
    std::int32_t& waves = t.Param(1);
    std::int32_t& step = t.Param(2);
    // Null stands for a wave that cannot come: no row, no record, no class or no monster row. It
    // reads kWaveHcIdx by waves, so call it only while waves is below kWaves.
    auto superUnique = [&]() -> const SuperUniquesRecord*
    {
        const std::int32_t row = DataTblsGetHardcodedSuperUnique(kWaveHcIdx[waves]);
        const SuperUniquesRecord* su = row >= 0 ? DataTblsGetSuperUniqueRecord(row) : nullptr;
        return su && su->nClass >= 0 && DataTblsGetMonStatsRecord(su->nClass) ? su : nullptr;
    };
    // Preparing and calling take turns. Prepared at frame 1000, the wave is due from 1250; called
    // then, it makes 1350 the earliest frame for the next step. After the fifth wave the same
    // preparation comes before the change of form.
    if (!(step & 1))
    {
        if (waves < kWaves)
        {
            const SuperUniquesRecord* su = superUnique();
            // Without its named monster the wave cannot come: look again later.
            if (!su)
                return t.Wait(10);
            SUnitMsgQueuePreloadMonster(t.unit, static_cast<std::uint16_t>(su->nClass));
            if (su->nClass == 105)
                SUnitMsgQueuePreloadMonster(t.unit, 381);
            if (su->nClass == 62)
                SUnitMsgQueuePreloadMonster(t.unit, 23);
        }
        AiTaticsUseSkill(t.game, t.unit, MONMODE_SKILL3, kPrepareSkill, t.unit, 0, 0);
        step |= 1;
        t.Param(3) = t.Frame() + 250;
        SUnitQueueSound(t.unit, kWaveSound, nullptr);
        return;
    }
    if (waves < kWaves)
    {
        const std::int32_t row = DataTblsGetHardcodedSuperUnique(kWaveHcIdx[waves]);
        if (!superUnique())
            return t.Wait(10);
        AiSummonWave(t.game, t.unit, DataTblsGetMonsterIndexByKind(MONPRESET_KIND_SUPERUNIQUE, row), t.context);
        return;
    }
    // Reached once the five waves have been called. If the class is not in the table or the change
    // fails, step and waves stay as they are, so a later think tries again.
    if (kFinalClass < DataTblsGetMonStatsCount() && MonsterChangeClass(t.game, t.unit, kFinalClass, 1))
    {
        // The new class comes with a record of its own: the context's is gone.
        AiSetSpecialState(t.game, t.unit, AiGeneralGetRecord(t.unit), 0);
        StatesSetUnitState(t.unit, kStateFinalForm, 1);
        // The new class is also kept as a stat in a list marked with the same state. If no list
        // comes back, the state alone is set.
        if (StatList* list = StatsAllocList(t.unit->pool, 2, 0, t.unit->unitType, t.unit->unitId))
        {
            StatsSetState(list, kStateFinalForm);
            StatsSetStatInList(list, kStatChangedClass, kFinalClass, 0);
            StatsAddListToUnit(t.unit, list, 1);
        }
    }
    t.Wait(5);
}

struct ObjectSearch
{
    Unit* found;
};

// On a match it keeps the unit in found and returns 1. found stays null when no object of class
// 563 lies within 25, and s138 then just waits.
int sCbObject563(SGAMEDATA*, Unit* searcher, Unit* unit, void* data)
{
    if (!unit || unit->unitType != UNIT_OBJECT || unit->classId != kExitObjectClass ||
        UnitsGetEdgeDistance(unit, searcher) > 25)
        return 0;
    static_cast<ObjectSearch*>(data)->found = unit;
    return 1;
}

// Returns true when the monster left the game.
bool s138(const AiThinkView& t)
{
    ObjectSearch s{nullptr};
    AiSearchUnits(t.game, t.unit, &s, sCbObject563, 1);
    if (!s.found)
        return t.Wait(25), false;
    if (UnitsGetEdgeDistance(t.unit, s.found) >= t.P(1))
    {
        t.MoveParams(1, 0, 0);
        AiTaticsWalkToUnit(t.game, t.unit, s.found);
        return false;
    }
    const AiLateHooks& hooks = AiGetLateHooks();
    if (hooks.record36OnArrival)
        hooks.record36OnArrival(t.game, t.unit);
    StatesSetUnitState(t.unit, kStateGone, 1);
    sLeaveGame(t.game, t.unit);
    return true;
}

// Gives a think function the signature that the AiThink functions share. AiKeepArmed runs after F
// on the same unit, so this suits only functions that leave the unit in the game; s131 and s138
// are called directly instead.
template <void (*F)(const AiThinkView&)>
std::int32_t sRun(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    F(AiThinkView{game, unit, context});
    AiKeepArmed(game, unit, 10);
    return 0;
}
} // namespace

void AiSummonWave(SGAMEDATA* game, Unit* unit, std::int32_t monsterIndex, AiThinkContext* context)
{
    const AiThinkView t{game, unit, context};
    // The skill is given level 1 before the lookup so that there is something to find. If the
    // lookup still fails, the params stay as they are and the same wave is due again.
    SkillsSetBaseLevel(unit, kWaveSkill, 1, 0);
    Skill* s = SkillsGetSkillById(unit, kWaveSkill);
    if (!s)
        return t.Wait(10);
    // The monster index travels in the skill's target id, so it has to be set before the skill is
    // used.
    SkillsSetTargetUnitId(s, static_cast<std::uint32_t>(monsterIndex));
    AiTaticsUseSkill(game, unit, MONMODE_SKILL3, kWaveSkill, nullptr, UnitsGetX(unit), UnitsGetY(unit) + 13);
    ++t.Param(1);
    t.Param(3) = t.Frame() + 100;
    // Clears the two low bits and sets bit 1, so 1 becomes 2. With bit 0 clear, s134 prepares
    // again before its next wave or the change of form.
    t.Param(2) = (t.Param(2) & ~3) | 2;
}

std::int32_t AiInit128(SGAMEDATA*, Unit*, AiThinkContext*) { return 0; }
std::int32_t AiInit134(SGAMEDATA*, Unit*, AiThinkContext*) { return 0; }

std::int32_t AiThink128(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s128>(g, u, c); }
std::int32_t AiThink131(SGAMEDATA* g, Unit* u, AiThinkContext* c)
{
    // A captive that has left the game must not be armed for another think.
    if (!s131(AiThinkView{g, u, c}))
        AiKeepArmed(g, u, 25);
    return 0;
}
std::int32_t AiThink132(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s132>(g, u, c); }
std::int32_t AiThink133(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s133>(g, u, c); }
std::int32_t AiThink134(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s134>(g, u, c); }
std::int32_t AiThink138(SGAMEDATA* g, Unit* u, AiThinkContext* c)
{
    if (!s138(AiThinkView{g, u, c}))
        AiKeepArmed(g, u, 25);
    return 0;
}
