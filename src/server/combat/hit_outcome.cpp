// A defender's reaction to a hit and the death of a unit; see damage.h.
#include <algorithm>

#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/monster_class.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "server/arena.h"
#include "server/combat/combat_internal.h"
#include "server/game_table.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "model/units/unit_modes.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

using namespace combat;

namespace
{
// Tested against the victim's unit flags in SUnitDmgKillUnit; it withholds the experience but not
// the arena score.
constexpr std::uint32_t kGivesNoExperience = 1u << 26;
constexpr std::int32_t kNoHitClass = 13;
// Indexed by hit class. Maximum life divided by the entry is the least damage that can stagger, so
// a larger divisor means easier staggering.
constexpr std::int32_t kHitRecoveryDivisors[13] = {16, 16, 8, 16, 32, 64, 8, 16, 32, 16, 8, 8, 16};
constexpr std::int32_t kMonModeHit = 3, kMonModeBlock = 6, kMonModeKnockback = 13;
constexpr std::int32_t kMonModeFlagHit = 3, kMonModeFlagBlock = 6, kMonModeFlagKnockback = 13;
constexpr std::int32_t kHitReactionFlash = 19;

void sFlash(Unit* unit)
{
    unit->flags |= UNITFLAG_HIT;
    UnitsMarkUpdated(unit);
}

// Without the hook the mode is written directly and the target is not used.
void sMonsterMode(SGAMEDATA* game, Unit* monster, std::uint32_t mode, Unit* target)
{
    const CombatHooks& h = CombatGetHooks();
    if (h.setMonsterMode)
        h.setMonsterMode(game, monster, mode, target);
    else
    {
        monster->mode = mode;
        UnitsMarkUpdated(monster);
    }
}

void sHitReaction(Unit* monster, std::int32_t value)
{
    if (const CombatHooks& h = CombatGetHooks(); h.setHitReaction)
        h.setHitReaction(monster, value);
}

void sModsOnOutcome(SGAMEDATA* game, Unit* defender, Unit* attacker)
{
    if (const CombatHooks& h = CombatGetHooks(); h.monsterModsOnHitOutcome)
        h.monsterModsOnHitOutcome(game, defender, attacker);
}

// The element mark of a hit: cold, fire, lightning, poison from a rotating start, the
// first part of at least one point.
std::int32_t sElementMark(SGAMEDATA* game, const DamageRecord* r)
{
    // The order must match kMarks, since one index serves both. With cold 512 and fire 300, a
    // start of 0, 2 or 3 finds cold first (0x30) and a start of 1 finds fire (0x20), so mixed hits
    // vary their mark.
    const std::int32_t parts[4] = {r->cold, r->fire, r->lightning, r->poison};
    static constexpr std::int32_t kMarks[4] = {0x30, 0x20, 0x40, 0x50};
    // The counter moves on at each call, even if no part is large enough to mark the hit.
    const std::uint8_t start = game ? game->hitMarkCounter++ : 0;
    for (int i = 0; i < 4; ++i)
    {
        const int k = (start + i) % 4;
        if (parts[k] >= 256)
            return kMarks[k];
    }
    return 0;
}

// A player's dodge, avoid or evade skill of a state list.
std::int32_t sStateSkill(Unit* unit, std::int32_t state)
{
    StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state));
    if (!list)
        return -1;
    const std::int32_t skill = StatsGetListStat(list, kSkillOfState, 0);
    // A skill number outside the table becomes -1, so callers need only one test before they look
    // up the skill.
    return skill >= 0 && skill < DataTblsGetSkillsCount() ? skill : -1;
}

// A player's reaction mode, towards the attacker where the mode takes a target, else in
// place. Death has no start of its own in the player modes yet: it is set in place.
void sPlayerMode(SGAMEDATA* game, Unit* player, Skill* skill, std::uint32_t mode, Unit* attacker, int forced)
{
    const PlrModeStartRow& row = PlrModeStartTable[mode];
    if (row.toUnit && attacker)
        StartModeID(game, player, skill, mode, attacker->unitType, attacker->unitId, forced);
    else if (row.toXY)
        PlrModesStartModeXY(game, player, skill, mode, -1, 0, forced);
    else if (PlrModesCanChangeMode(game, player, mode))
    {
        // Events of the old mode go first and those of the new mode are queued after the change;
        // queued earlier, they would be removed with the old ones.
        SUnitRemoveModeEvents(game, player);
        UnitsSetAnimMode(player, mode);
        SUnitQueueAnimEvents(game, player);
        UnitsMarkUpdated(player);
    }
}

// The first matching result decides and the rest are ignored, so the order of the tests is the
// priority: dodge or avoid, evade, block, death, knockback, interrupt, flash.
void sPlayerReaction(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* r)
{
    const std::uint32_t f = r->resultFlags;
    if (f & (HitResultFlags::Dodged | HitResultFlags::Avoided))
    {
        // Dodge wins if both flags are set. Without a matching state list or skill the player
        // shows no reaction, and no later flag is looked at.
        const std::int32_t skill = sStateSkill(defender, f & HitResultFlags::Dodged ? 65 : 66);
        if (skill >= 0)
        {
            Skill* s = SkillsGetSkillById(defender, skill);
            if (s)
            {
                // The flag is set on the skill before the mode that uses it starts.
                SkillsSetFlags(s, SkillsGetFlags(s) | 4);
                sPlayerMode(game, defender, s, 13, attacker, 0);
            }
        }
        return;
    }
    if (f & HitResultFlags::Evaded)
    {
        const std::int32_t skill = sStateSkill(defender, 68);
        const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
        if (row && row->wStsound >= 1 && row->wStsound != 0xFFFF)
            if (const CombatHooks& h = CombatGetHooks(); h.queueSound)
                h.queueSound(game, defender, defender, 12);
        return;
    }
    if (f & (HitResultFlags::Blocked | HitResultFlags::WeaponBlock))
    {
        if (f & HitResultFlags::FlashOnly)
            return;
        // The frame difference is taken in 64 bits, so a stored frame later than the current one
        // gives a negative value, not a huge one.
        const std::int64_t since = std::int64_t(game ? game->frameCount : 0) - St(defender, kLastBlock);
        // Block animations are spaced out: a block speed of 40 gives 40 / 8 + 15 = 20, so the next
        // one starts after 21 frames at the earliest. Blocks in between show nothing.
        if (since > St(defender, kBlockSpeed) / 8 + 15)
        {
            sPlayerMode(game, defender, nullptr, PLRMODE_BLOCK, attacker, 0);
            StatsSetUnitStat(defender, kLastBlock, static_cast<std::int32_t>(game ? game->frameCount : 0), 0);
        }
        return;
    }
    if (f & HitResultFlags::Killed)
    {
        // Death is forced over the current mode, but a player already dying or dead is not started
        // again.
        if (defender->mode != PLRMODE_DYING && defender->mode != PLRMODE_DEAD)
            sPlayerMode(game, defender, nullptr, PLRMODE_DYING, attacker, 1);
        return;
    }
    if (f & HitResultFlags::Knockback)
    {
        sPlayerMode(game, defender, nullptr, PLRMODE_KNOCKBACK, attacker, 0);
        return;
    }
    if (f & HitResultFlags::Interrupt)
    {
        // A stun is tested first and always allows the stagger; the short circuit also keeps the
        // recovery test from stepping the unit's seed.
        if (StatsGetModifierList(defender, kStunned) || !SUnitDmgSkipsHitRecovery(defender, r, r->hitClass))
            sPlayerMode(game, defender, nullptr, PLRMODE_GET_HIT, attacker, 0);
        else
            sFlash(defender);
        return;
    }
    if (f & HitResultFlags::FlashOnly)
        sFlash(defender);
}

// Like the player's reaction, the first match wins, but the flags are adjusted beforehand. They
// are a reference into the damage record, so the caller sees the changes as well.
void sMonsterReaction(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* r)
{
    if (defender->mode == 0 || defender->mode == 12)
        return;
    std::uint32_t& f = r->resultFlags;
    // A monster with no knockback mode is staggered instead.
    if ((f & HitResultFlags::Knockback) && !MonHasModeFlag(defender, kMonModeFlagKnockback))
        f = (f & ~(HitResultFlags::Knockback | HitResultFlags::Interrupt)) | HitResultFlags::Interrupt;
    // This comes after the swap above, so it also sees an Interrupt that the swap has just set.
    // Freezing prevents the push.
    if ((f & HitResultFlags::Interrupt) && MonstersIsBaseClass78(defender, 0) &&
        !StatesHasState(defender, kFrozen))
        f |= HitResultFlags::Knockback;
    // Death is tested before knockback, so a killing blow that also pushes goes through
    // SUnitDmgKillUnit.
    if (f & HitResultFlags::Killed)
    {
        SUnitDmgKillUnit(game, defender, attacker, 1);
        return;
    }
    if (f & HitResultFlags::Knockback)
    {
        sMonsterMode(game, defender, kMonModeKnockback, attacker);
        return;
    }
    if (f & HitResultFlags::Blocked)
    {
        const std::uint32_t c = defender->classId;
        // The block animation needs the mode and a hit that is not flash only; the three listed
        // classes and the remaining cases get the hit reaction value.
        if (!(f & HitResultFlags::FlashOnly) && c != 243 && c != 333 && c != 705 &&
            MonHasModeFlag(defender, kMonModeFlagBlock))
            sMonsterMode(game, defender, kMonModeBlock, attacker);
        else
            sHitReaction(defender, kHitReactionFlash);
        return;
    }
    const bool interrupt = f & HitResultFlags::Interrupt;
    if (interrupt &&
        (StatsGetModifierList(defender, kStunned) || !SUnitDmgSkipsHitRecovery(defender, r, r->hitClass)))
    {
        sMonsterMode(game, defender, kMonModeHit, attacker);
        sModsOnOutcome(game, defender, attacker);
        return;
    }
    if (interrupt || (f & HitResultFlags::FlashOnly))
    {
        sFlash(defender);
        sHitReaction(defender, kHitReactionFlash);
        sModsOnOutcome(game, defender, attacker);
        return;
    }
    if ((f & HitResultFlags::Hit) && r->total >= 1)
    {
        const std::int32_t max = St(defender, kMaxLife);
        // Life in 128ths of the maximum, compared with the low byte of the last value sent. At
        // half life this is 64: against 70 the difference is 6 and the monster flashes, against 67
        // it does not. Small losses therefore cause no update here.
        const std::int32_t now =
            max > 0 ? static_cast<std::int32_t>(std::int64_t(St(defender, kLife)) * 128 / max) : 128;
        if (std::abs(now - (St(defender, kLastLifeSent) & 0xFF)) >= 5)
            sFlash(defender);
    }
}

} // namespace

// Settles the hit class, then hands the hit to the player or monster reaction. The class comes
// first because the recovery test reads it from the record.
void SUnitDmgResolveHitOutcome(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* r)
{
    if (!defender || !r)
        return;
    if (DungeonRoom* room = UnitsGetRoom(defender); room && DungeonIsTownRoom(room))
    {
        // In town, a hit has an outcome only if the attacker is a monster whose row carries the
        // town flag.
        const MonStatsRecord* row = MonRow(attacker);
        if (!row || !(row->dwFlags & MONSTATS_FLAG_INTOWN))
            return;
    }
    if (r->resultFlags & HitResultFlags::Hit)
    {
        // The low four bits hold the class and the high four the element mark. A class that is
        // fixed or already marked is kept. Otherwise class 0 turns into 13, so an unclassed fire
        // hit becomes 0x0D | 0x20 = 0x2D.
        if (!r->hitClassFixed && !(r->hitClass & 0xF0))
        {
            const std::int32_t cls = r->hitClass & 0x0F;
            r->hitClass = (cls ? cls : kNoHitClass) | sElementMark(game, r);
        }
        defender->hitClass = static_cast<std::uint32_t>(r->hitClass);
    }
    // A held unit shows no reaction, and a killing hit only sets the no-heal state on it;
    // SUnitDmgKillUnit is not reached from here.
    if (StatesHasState(defender, kHold))
    {
        if (r->resultFlags & HitResultFlags::Killed)
            StatesSetUnitState(defender, kNoHeal, 1);
        return;
    }
    if (IsPlayer(defender))
        sPlayerReaction(game, attacker, defender, r);
    else if (IsMonster(defender))
        sMonsterReaction(game, attacker, defender, r);
}

// Returns 1 if the hit should not stagger the unit. The tests run from certain to random, and the
// seed is stepped only when damage falls in a random band, so reordering them changes later rolls
// of that unit.
int SUnitDmgSkipsHitRecovery(Unit* unit, DamageRecord* r, std::int32_t hitClass)
{
    if (!unit || !r)
        return 1;
    if (StatesHasState(unit, kFrozen))
        return 1;
    // Damage that is poison alone does not stagger.
    if (r->poison != 0 && r->poison == r->total)
        return 1;
    if (r->total < 256)
        return 1;
    // With 8000 maximum life and class 2 the divisor is 8. Below 1000 there is no stagger; from
    // 1000 to 1999 half the hits are skipped here and a quarter of the rest below; from 2000 to
    // 3999 only that quarter is; from 4000 on no roll is made. The smallest divisor is 8, so d / 4
    // is never zero.
    const std::int32_t d = hitClass >= 1 && hitClass <= 12 ? kHitRecoveryDivisors[hitClass] : 16;
    const std::int32_t life = St(unit, kMaxLife);
    if (r->total < life / d)
        return 1;
    if (r->total < life / (d / 2) && (SeedStep(&unit->seed) & 1) == 0)
        return 1;
    if (r->total < life / (d / 4) && (SeedStep(&unit->seed) & 3) == 0)
        return 1;
    if (IsMonster(unit) && !MonHasModeFlag(unit, kMonModeFlagHit))
        return 1;
    return 0;
}

// Carries out a death: experience and score first, then for monsters the facing, the mode, the
// quest hook and any object tied to the body. For a player it stops after the score, as the dying
// mode is started by sPlayerReaction.
void SUnitDmgKillUnit(SGAMEDATA* game, Unit* victim, Unit* killer, int petDeath)
{
    if (!victim)
        return;
    if (IsMonster(victim))
    {
        const MonStatsRecord* row = MonRow(victim);
        // Modes 0 and 12 mean the death was already handled; returning here keeps a second call
        // from paying experience again.
        if (victim->mode == 0 || victim->mode == 12 || !row || !(row->dwFlags & MONSTATS_FLAG_KILLABLE))
            return;
        if (petDeath)
        {
            Unit* target = AiTarget(victim);
            if (IsPlayer(target))
                if (const CombatHooks& h = CombatGetHooks(); h.onPetDeath)
                    h.onPetDeath(game, target, victim);
        }
    }
    else if (IsPlayer(victim))
    {
        if (victim->mode == PLRMODE_DYING || victim->mode == PLRMODE_DEAD)
            return;
    }
    else
        return;

    if (killer)
    {
        if (!(victim->flags & kGivesNoExperience))
            SUnitDmgShareKillExperience(game, killer, victim);
        ArenaScoreKill(game, killer, victim);
    }
    if (!IsMonster(victim))
        return;
    if (killer && killer->position)
    {
        // The victim is turned towards its killer before the death mode starts.
        UnitPoint p{};
        UnitsGetCoords(killer, &p);
        UnitsFaceTowards(victim, p.x, p.y);
    }
    sMonsterMode(game, victim, 0, killer);
    if (!SUnitDmgIsPlayerOwned(victim))
        if (const CombatHooks& h = CombatGetHooks(); h.questsMonsterKilled)
            h.questsMonsterKilled(game, killer, victim);
    const MonStats2Record* looks = MonLooks(victim);
    if (victim->classId == 433 && looks && (looks->dwFlags & (1u << 18)))
        SUnitDmgReleaseDeathObject(victim, 572);
    else if (victim->classId == 432)
        SUnitDmgReleaseDeathObject(victim, 571);
}

// Finds the first object of the given class in the victim's room at exactly its coordinates,
// switches it to mode 2 and frees its collision. Nothing happens if there is none.
void SUnitDmgReleaseDeathObject(Unit* victim, std::int32_t objectClass)
{
    DungeonRoom* room = victim ? UnitsGetRoom(victim) : nullptr;
    if (!room)
        return;
    const std::int32_t x = UnitsGetX(victim), y = UnitsGetY(victim);
    for (Unit* u = room->units; u; u = u->nextInRoom)
        if (u->unitType == UNIT_OBJECT && u->classId == static_cast<std::uint32_t>(objectClass) &&
            UnitsGetX(u) == x && UnitsGetY(u) == y)
        {
            u->mode = 2;
            UnitsClearCollision(u);
            UnitsMarkUpdated(u);
            return;
        }
}

// Turning the state on only marks the unit. Turning it off also drops a monster's pending AI
// events and carries out a death that was held back.
void SUnitSetDeferDeathState(SGAMEDATA* game, Unit* unit, int on)
{
    if (!unit)
        return;
    StatesSetUnitState(unit, SUNIT_STATE_MOVE_SKILL, on ? 1 : 0);
    if (on)
        return;
    if (unit->unitType == UNIT_MONSTER)
        EventRemoveUnitEvents(game, unit, SUNIT_EVENT_AI, 0);
    // A kill that landed while the movement skill ran is carried out now.
    if (!StatesHasState(unit, SUNIT_STATE_DEFERRED_DEATH))
        return;
    // Cleared before the kill, so the same held death is not carried out again on a later call.
    StatesSetUnitState(unit, SUNIT_STATE_DEFERRED_DEATH, 0);
    // The last argument is 0, so the pet death hook does not run on this path.
    SUnitDmgKillUnit(game, unit, SUnitGetKiller(game, unit), 0);
}

void SUnitQueueAiEvent(SGAMEDATA* game, Unit* unit, std::uint32_t frame, std::uint32_t param1,
                       std::uint32_t param2)
{
    // Queuing a real AI event ends a running movement skill. This must come before the event is
    // added, because ending the skill removes the monster's AI events and would take the new one
    // with them.
    if (unit && unit->unitType == UNIT_MONSTER && frame != EVENT_NO_FRAME &&
        StatesHasState(unit, SUNIT_STATE_MOVE_SKILL))
        SUnitSetDeferDeathState(game, unit, 0);
    EventAddUnitEvent(game, unit, SUNIT_EVENT_AI, frame, param1, param2);
}
