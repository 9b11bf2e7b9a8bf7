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
#include "server/game_table.h"
#include "server/players/pets.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "skills/skills_damage.h"
#include "skills/skills_targets.h"

namespace
{
constexpr std::uint32_t kSummonMark = 0x80000000u, kPetMark = 0x20000u;
} // namespace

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
    DungeonRoom* room = MonsterRoomAt(UnitsGetRoom(owner), x, y);
    if (!room)
        return nullptr;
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
    if (owner->unitType == UNIT_PLAYER)
        PlayerPetsAddSummonedPet(game, owner, monster, request.petType, std::max(1, request.petLimit));
    monster->flags |= kPetMark;
    AiGeneralSetTarget(game, monster, owner->unitId, owner->unitType, 0, 0);
    if (AiControlRecord* record = AiGeneralGetRecord(monster))
        AiSetSpecialState(game, monster, record, static_cast<std::uint32_t>(request.aiState));
    MonsterRearmAi(game, monster);
    EventRemoveUnitEvents(game, monster, MONSTER_EVENT_AI, 0);
    EventAddUnitEvent(game, monster, MONSTER_EVENT_AI, game->frameCount + SKILLS_SUMMON_FIRST_THINK, 0, 0);
    return monster;
}
