// The trails units leave while they walk: the movement step calls in before each move, and a
// trail drops its missile only on a step that entered another subtile.
#include <cstdint>

#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/skills/gravewarden_effects.h"
#include "client/skills/skill_unit_hooks.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include "tables/missiles.h"
#include "model/monster_class.h"

namespace
{
constexpr std::int32_t kTrailSkill = 173;
constexpr std::int32_t kTrailMissile = 143;
constexpr std::int32_t kTrailSound = 1830;
// The ring-2 step beside the path for each of its eight directions.
constexpr std::int32_t kTrailStep[8] = {10, 8, 22, 20, 18, 16, 14, 12};

bool sHolds(const DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    return x >= c.subtileX && y >= c.subtileY && x < c.subtileX + c.subtileWidth &&
           y < c.subtileY + c.subtileHeight;
}
} // namespace

DungeonRoom* ClientSkillsRoomHolding(CUnit* unit, std::int32_t x, std::int32_t y)
{
    if (!unit->room)
        return nullptr;
    if (sHolds(unit->room, x, y))
        return unit->room;
    DungeonRoom** near = nullptr;
    std::uint32_t n = 0;
    DungeonGetNearRooms(unit->room, &near, &n);
    for (std::uint32_t i = 0; near && i < n; ++i)
        if (near[i] && sHolds(near[i], x, y))
            return near[i];
    return nullptr;
}

CUnit* ClientSkillsCreateTrailMissile(CUnit* unit)
{
    const CPlayerPath* path = unit ? CUnitGetPath(unit) : nullptr;
    if (!path || !path->crossed)
        return nullptr;
    const std::int32_t level = ClientSkillsGetSkillLevel(unit, CSkillsGetSkill(unit, kTrailSkill));
    std::int32_t sx = 0, sy = 0;
    MonstersGetDirectionDelta(kTrailStep[(path->direction & 63) >> 3], &sx, &sy);
    const std::int32_t px = unit->x + sx, py = unit->y + sy;
    // A point outside every near room still gets its flame; only town refuses one.
    if (const DungeonRoom* room = ClientSkillsRoomHolding(unit, px, py); room && DungeonIsTownRoom(room))
        return nullptr;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_VELOCITY | MISSILE_F_TARGET_XY;
    p.owner = unit;
    p.classId = kTrailMissile;
    p.x = px, p.y = py;
    p.targetX = px + 2 * sx, p.targetY = py + 2 * sy;
    p.velocity = 3;
    p.source = unit;
    p.skill = kTrailSkill;
    p.level = level;
    // A data set without the flame's row makes no trail.
    CUnit* made = DataTblsGetMissilesRecord(kTrailMissile) ? CreateClientMissile(p) : nullptr;
    if (made)
        UnitSndPlay(kTrailSound, unit, 0);
    return made;
}
