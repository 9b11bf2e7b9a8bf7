/*
 * Tests a command against the player's current skills, items and rooms, and returns the first
 * check that fails. The skill comes before the place, so a bad target is reported only for a skill
 * the player can use.
 */
#include "skills/skills_input.h"

#include "levels/dungeon.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "skills/skills_dispatch.h"

SkillsCommandCheck SkillsCheckCommand(SGAMEDATA* game, Unit* player, Skill* skill, Unit* target, std::int32_t x,
                                      std::int32_t y)
{
    if (!game || !player || !skill)
        return SKILLS_COMMAND_BAD_SKILL;
    const std::int32_t id = SkillsGetSkillId(skill);
    if (!SkillsGetRow(id))
        return SKILLS_COMMAND_BAD_SKILL;
    // The hand's record must still be one of the player's own records.
    bool listed = false;
    for (Skill* s = UnitsGetFirstSkill(player); s && !listed; s = SkillsGetNextSkill(s))
        listed = s == skill;
    if (!listed)
        return SKILLS_COMMAND_NOT_HELD;
    if (skill->ownerId == SKILLS_OWN)
    {
        if (SkillsGetSkillLevel(player, skill, 1) < 1)
            return SKILLS_COMMAND_NOT_HELD;
    }
    else
    {
        Unit* item = SUnitFindUnit(game, UNIT_ITEM, skill->ownerId);
        // The item may still exist but have left the player, so its owner is compared too.
        if (!item || item->ownerId != player->unitId)
            return SKILLS_COMMAND_NOT_HELD;
        if (SkillsGetItemCharges(game, player, skill) < 1)
            return SKILLS_COMMAND_NO_CHARGES;
    }
    DungeonRoom* room = UnitsGetRoom(player);
    if (!room)
        return target ? SKILLS_COMMAND_BAD_TARGET : SKILLS_COMMAND_BAD_POINT;
    if (target)
    {
        // The lookup must give back this very unit, not another one found under the same type and
        // id.
        if (SUnitFindUnit(game, target->unitType, target->unitId) != target || target->act != player->act ||
            !UnitFindsIsInNearRooms(target, player))
            return SKILLS_COMMAND_BAD_TARGET;
        return SKILLS_COMMAND_OK;
    }
    if (x == 0 || y == 0)
        return SKILLS_COMMAND_BAD_POINT;
    DungeonRoom* at = DungeonFindRoomInAct(room->act, x, y);
    // A room found in the act is not enough: a point across a level border is refused.
    if (!at || DungeonGetLevelIdOfRoom(at) != DungeonGetLevelIdOfRoom(room))
        return SKILLS_COMMAND_BAD_POINT;
    return SKILLS_COMMAND_OK;
}
