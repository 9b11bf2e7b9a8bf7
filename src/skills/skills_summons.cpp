/*
 * Places a monster for a summoning skill and binds it to its owner. SkillsSummonMonster finds the
 * point and room, spawns the monster, replaces an earlier single summon if asked, enters it as a
 * pet, sets its AI and schedules its first think. Stats and level are not set here, so the caller
 * must apply them to the monster returned.
 */
#include "skills/skills_summons.h"

#include "monsters/monster_spawn.h"

#include <algorithm>

#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_events.h"
#include "model/monster_class.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/pets/pets.h"
#include "server/server_units.h"
#include "server/single_summon.h"
#include "server/timed_events.h"
#include "skills/skills_damage.h"
#include "tables/monsters/monsters.h"
#include "skills/skills_targets.h"

namespace
{
constexpr std::uint32_t kSummonMark = 0x80000000u, kPetMark = 0x20000u;
constexpr std::uint32_t kReplacedMark = 0x4000000u, kRemoveAtOnce = 0x100u;

// The owner's earlier single summon dies (or, flagged so, goes at once); the new one takes its place.
void sReplaceSingleSummon(SGAMEDATA* game, Unit* owner, Unit* monster)
{
    const std::uint32_t oldId = SUnitGetSingleSummonId(game, owner);
    // The stored id may be unset or its unit gone; either way there is nothing to replace, and
    // only the new id is written.
    Unit* old = oldId != SUNIT_NO_SUMMON ? SUnitFindUnit(game, UNIT_MONSTER, oldId) : nullptr;
    // Only a monster still bound to this owner is its summon: an id may have come round again.
    if (old && old != monster && AiGeneralGetTargetUnit(old) == owner)
    {
        if (old->flagsEx & kRemoveAtOnce)
            SUnitRemoveUnit(game, old);
        else
        {
            // The mark is set before the kill, so it is already on the unit while the death is
            // handled.
            old->flags |= kReplacedMark;
            SUnitDmgKillUnit(game, old, owner, 1);
        }
    }
    SUnitSetSingleSummonId(game, owner, monster->unitId);
}
} // namespace

std::int32_t SkillsGetSummonClass(Unit* unit, int fromMonstats, std::int32_t skillId, std::int32_t level,
                                  std::int32_t* mode, std::int32_t* x, std::int32_t* y)
{
    (void)level;
    // The caster's own spawn columns are used only for a monster; with fromMonstats set, any other
    // unit still goes by the skill.
    const int own = fromMonstats && unit && unit->unitType == UNIT_MONSTER ? 1 : 0;
    const std::int32_t cls = MonstersGetSpawnPosition(unit, own, skillId, 0, mode, x, y);
    return cls >= 0 && cls < DataTblsGetMonStatsCount() ? cls : -1;
}

Unit* SkillsSpawnSummon(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t cls,
                        std::int32_t mode, int ringSearch)
{
    return MonsterSpawn(game, room, x, y, cls, mode, ringSearch ? 4 : -1, SPAWN_NO_SETUP | SPAWN_NO_MINIONS);
}

Unit* SkillsSummonMonster(SGAMEDATA* game, const SkillsSummonRequest& request)
{
    Unit* owner = request.owner;
    // Summons are placed by their owner's room; a replace names the owner's single summon.
    if (!game || !owner)
        return nullptr;
    std::int32_t x = request.x, y = request.y;
    if (!(request.flags & SKILLS_SUMMON_AT_POINT) && !SkillsSrvGetTargetPosition(game, owner, &x, &y))
        return nullptr;
    // The room is sought from the owner's room, so a point for which none is found there gives no
    // summon.
    DungeonRoom* room = MonsterRoomAt(UnitsGetRoom(owner), x, y);
    if (!room)
        return nullptr;
    // The exact point is tried first; only if that fails, and retries are allowed, are the rings
    // around it searched.
    Unit* monster = SkillsSpawnSummon(game, room, x, y, request.monsterClass, request.mode, 0);
    if (!monster && !(request.flags & SKILLS_SUMMON_NO_RETRY))
        monster = SkillsSpawnSummon(game, room, x, y, request.monsterClass, request.mode, 1);
    if (!monster)
        return nullptr;
    // A fresh summon that cannot be hit yet is not one the AI may take over: refused, removed.
    if (StatesHasState(monster, SKILLS_STATE_NO_HIT))
    {
        SUnitRemoveUnit(game, monster);
        return nullptr;
    }
    if (!(request.flags & SKILLS_SUMMON_UNMARKED))
        monster->flags |= kSummonMark;
    if (request.flags & SKILLS_SUMMON_REPLACE)
        sReplaceSingleSummon(game, owner, monster);
    // Only players keep a pet list. A limit of 0 or less is raised to 1, leaving room for the new
    // pet.
    if (owner->unitType == UNIT_PLAYER)
        PlayerPetsAddSummonedPet(game, owner, monster, request.petType, std::max(1, request.petLimit));
    monster->flags |= kPetMark;
    // This binding is what sReplaceSingleSummon checks later to tell whether an old summon still
    // belongs to the owner.
    AiGeneralSetTarget(game, monster, owner->unitId, owner->unitType, 0, 0);
    if (AiControlRecord* record = AiGeneralGetRecord(monster))
        AiSetSpecialState(game, monster, record, static_cast<std::uint32_t>(request.aiState));
    MonsterRearmAi(game, monster);
    // AI events queued up to this point are cleared first, so the delayed one is the only think
    // pending: a summon made at frame 1000 first thinks at 1025.
    EventRemoveUnitEvents(game, monster, MONSTER_EVENT_AI, 0);
    SUnitQueueAiEvent(game, monster, game->frameCount + SKILLS_SUMMON_FIRST_THINK, 0, 0);
    return monster;
}
