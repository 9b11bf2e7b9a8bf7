/*
 * Thin helpers over the skill tables, the unit store, rooms and overlays, kept free of any state
 * of their own. The unit setters accept a null unit and do nothing. The animation helpers hide
 * where the values live: a player keeps position and length in its player data, a monster keeps
 * the position on the unit and the length in its monster data. Record fills the parameters that
 * Create then takes.
 */
#include "client/skills/charged_kit.h"

#include "client/looks/unit_overlay.h"
#include "client/skills/client_skills.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/skills/skill_calc.h"
#include "tables/overlay.h"
#include "tables/skills.h"

namespace charged_kit
{
const SkillsRecord* Row(std::int32_t skill) { return skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr; }

std::int32_t Calc(std::int32_t calc, std::int32_t skill, std::int32_t level)
{
    return SkillsEvaluateCalc(nullptr, calc, skill, level);
}

CUnit* TargetUnit(CUnit* unit)
{
    // Type 0 with id 0 is how a zeroed unit looks, so it counts as no target instead of a search
    // for unit 0.
    if (!unit || unit->targetType > CUNIT_WARP || (unit->targetType == 0 && unit->targetId == 0))
        return nullptr;
    return FindUnit(unit->targetId, unit->targetType);
}

bool IsFighter(const CUnit* unit) { return unit && (unit->type == CUNIT_PLAYER || unit->type == CUNIT_MONSTER); }

bool InTownRoom(const CUnit* unit) { return unit && unit->room && DungeonIsTownRoom(unit->room); }

DungeonRoom* RoomAt(CUnit* unit, std::int32_t x, std::int32_t y)
{
    if (!unit || !unit->room)
        return nullptr;
    auto holds = [x, y](const DungeonRoom* r)
    {
        DungeonRoomCoords c{};
        DungeonGetRoomCoords(r, &c);
        // The far edges are exclusive: a room at 100 with width 40 holds 100 to 139, and 140 falls
        // to its neighbour.
        return x >= c.subtileX && x < c.subtileX + c.subtileWidth && y >= c.subtileY &&
               y < c.subtileY + c.subtileHeight;
    };
    if (holds(unit->room))
        return unit->room;
    DungeonRoom** near = nullptr;
    std::uint32_t n = 0;
    DungeonGetNearRooms(unit->room, &near, &n);
    for (std::uint32_t i = 0; near && i < n; ++i)
        if (near[i] && holds(near[i]))
            return near[i];
    return nullptr;
}

void Overlay(CUnit* unit, std::int32_t overlay)
{
    // An overlay the unit already wears is not added again, so repeated calls do not stack it.
    if (!unit || overlay <= 0 || overlay >= DataTblsGetOverlayCount() || GfxHasUnitOverlay(unit, overlay))
        return;
    GfxAddUnitOverlay(unit, overlay, 2, 0, 0, 0, 0, 0);
}

void Sound(std::int32_t id, CUnit* at)
{
    if (id > 0)
        UnitSndPlay(id, at, 0);
}

void MarkDone(CUnit* unit)
{
    if (unit)
        unit->flags1 |= CUNIT_F1_DO_DONE;
}

std::int32_t GetAnimPos(CUnit* unit)
{
    if (unit && unit->player)
        return unit->player->animPos;
    return unit && unit->type == CUNIT_MONSTER ? unit->animPos : 0;
}

void SetAnimPos(CUnit* unit, std::int32_t pos)
{
    if (unit && unit->player)
        unit->player->animPos = pos;
    else if (unit && unit->type == CUNIT_MONSTER)
        unit->animPos = pos;
}

void SetSequenceFrame(CUnit* unit, std::int32_t frame)
{
    // Frame 5 becomes position 1280. The mask keeps 23 bits, so the shift by 8 cannot reach the
    // sign bit.
    SetAnimPos(unit, (frame < 0 ? 0 : frame & 0x7FFFFF) << 8);
}

void SetAnimLength(CUnit* unit, std::int32_t length)
{
    if (unit && unit->player)
        unit->player->animLength = length;
    else if (CMonsterData* d = unit && unit->type == CUNIT_MONSTER ? CMonsterGetData(unit) : nullptr)
        d->animLength = length;
}

bool TargetPoint(CUnit* unit, std::int32_t* x, std::int32_t* y)
{
    SkillsGetTargetPosition(unit, x, y);
    return unit && *x != 0 && *y != 0;
}

CUnit* Create(const MissileCreateParams& p, bool* full)
{
    // A null missile alone does not tell why it failed; only a refusal count that moved during the
    // call means the live bound.
    const std::uint32_t before = ClientMissileRefusedCount();
    CUnit* m = CreateClientMissile(p);
    *full = ClientMissileRefusedCount() != before;
    return m;
}

MissileCreateParams Record(CUnit* unit, std::uint32_t flags, std::int32_t classId, std::int32_t skill,
                           std::int32_t level)
{
    MissileCreateParams p;
    p.flags = flags;
    p.owner = unit;
    p.classId = classId, p.skill = skill, p.level = level;
    return p;
}
} // namespace charged_kit
