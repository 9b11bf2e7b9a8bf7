// Container traps, damaging objects and ambushes. The damage value is ours; applying it and
// spawning monsters go through the damage code and the monster hooks the monsters install.
#include "server/objects/object_traps.h"

#include <algorithm>

#include "levels/dungeon.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/objects/object_events.h"
#include "server/objects/object_operate.h"
#include "server/objects/object_placeholders.h"
#include "server/objects/object_region.h"
#include "server/objects/objects.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "util/transport/net_log.h"

namespace
{
constexpr std::uint32_t kSoundTrap = 13;
constexpr std::uint32_t kTrapDelay = 35;
constexpr std::int32_t kDefaultAmbush = 234;
constexpr std::int32_t kStateNoInterrupt = 54;

bool sHurtable(Unit* u)
{
    return (u->unitType == UNIT_PLAYER && u->mode != 17) || (u->unitType == UNIT_MONSTER && u->mode != 12);
}

void sSpawnTrapMonster(SGAMEDATA* game, Unit* object, std::uint32_t cls)
{
    ObjPlaceholderSpawnMonster(game, UnitsGetRoom(object), cls, UnitsGetX(object), UnitsGetY(object));
}

void sSpawnTrapObjects(SGAMEDATA* game, Unit* object)
{
    DungeonRoom* room = UnitsGetRoom(object);
    const std::int32_t x = UnitsGetX(object), y = UnitsGetY(object);
    if (Unit* a = ObjectsCreateObject(game, room, 162, x, y, 1))
        a->interactType = 2;
    if (room && x + 1 >= room->subtileRect.x && x + 1 < room->subtileRect.x + room->subtileRect.width)
        if (Unit* b = ObjectsCreateObject(game, room, 160, x + 1, y, 1))
            b->interactType = 2;
}

bool sAmbushAllowed(DungeonRoom* room, std::int32_t base)
{
    return !room || !(base == kDefaultAmbush && room->act && DungeonGetActNo(room->act) == 0);
}

void sAmbush(SGAMEDATA* game, Unit* object)
{
    const std::uint32_t low = SeedStep(ObjRgnGetSeed(game));
    const ObjectOperateParams p{game, object, nullptr, ObjRgnGetSeed(game), object->classId};
    const std::int32_t base = ObjRgnGetAmbushClass(p);
    if (base < 0 || base >= DataTblsGetMonStatsCount())
        return;
    for (std::uint32_t i = 0; i < (low & 1) + 1; ++i)
        ObjModeSpawnAmbushMonster(p, base);
}
} // namespace

std::int32_t ObjDamageUnit(SGAMEDATA* game, Unit* object, Unit* target, std::uint32_t kind)
{
    if (!target || !target->stats || DungeonIsTownRoom(UnitsGetRoom(target)))
        return 0;
    const ObjectsRecord* row = ObjectsGetRow(object);
    const std::int32_t life = StatsGetUnitStat(target, kStatLife, 0);
    const std::int32_t minimum = std::max(1, life >> 5);
    const std::int32_t maximum = std::max(life >> 3, minimum + 1);
    const std::int32_t level = StatsGetUnitStat(target, kStatLevel, 0);
    const std::int32_t bonus = (level >> 2) > 0 ? SeedRandom(&object->seed, level >> 2) : 0;
    const std::uint32_t draw = SeedStep(&object->seed);
    const std::int32_t chance = std::max(125 - StatsGetUnitStat(target, kStatDefense, 0) -
                                             10 * (StatsGetUnitStat(target, kStatDexterity, 0) >> 1) +
                                             2 * (((level + bonus) & 0xFF) - level),
                                         65);
    if (static_cast<std::int32_t>(draw % 100) >= chance)
        return 0;
    const std::int32_t range = maximum - minimum + 256;
    const std::int32_t damage = minimum + (range > 0 ? SeedRandom(&object->seed, range) : 0);
    if (row->nDamage == 0)
    {
        NetLogLine("[OBJECTS] class %u deals damage without a Damage value; none dealt", object->classId);
        return 0;
    }
    const std::int64_t scaled = std::int64_t(damage) * row->nDamage;
    if (scaled < 100)
        return 0;
    const std::int32_t value = static_cast<std::int32_t>(scaled / 100);
    DamageRecord record{};
    switch (kind)
    {
    case OBJDAMAGE_FIRE:
        record.fire = value, record.hitClass = 0x20;
        break;
    case OBJDAMAGE_LIGHTNING:
        record.lightning = value, record.hitClass = 0x40;
        break;
    case OBJDAMAGE_COLD:
        record.cold = value, record.hitClass = 0x30;
        break;
    default:
        record.physical = value;
        break;
    }
    // Objects stand on no side: their damage applies to whoever they reach.
    record.flags = DamageInputFlags::Forced;
    record.resultFlags =
        HitResultFlags::Hit | (StatsTestStateBit(target, kStateNoInterrupt) ? 0 : HitResultFlags::Interrupt);
    SUnitDmgApplyDefenseModifiers(game, object, target, &record);
    SUnitDmgApplyDamage(game, object, target, 0, &record);
    SUnitDmgResolveHitOutcome(game, object, target, &record);
    return value;
}

void ObjModeDamagePlayersNear(SGAMEDATA* game, Unit* object, std::int32_t range)
{
    DungeonRoom* room = UnitsGetRoom(object);
    for (Unit* u = room ? room->units : nullptr; u; u = u->nextInRoom)
        if (u->unitType == UNIT_PLAYER && u->mode != 17 && UnitsGetEdgeDistance(u, object) <= range)
            ObjDamageUnit(game, object, u, OBJDAMAGE_FIRE);
}

void ObjModeArmTrap(const ObjectOperateParams& p, std::uint32_t trapType)
{
    if (trapType < 1 || trapType > 9)
        return;
    if ((trapType == 8 || trapType == 9) && !sAmbushAllowed(UnitsGetRoom(p.object), ObjRgnGetAmbushClass(p)))
        return;
    ObjectsQueueEvent(p.game, p.object, OBJEVENT_TRAP_TRIGGER, kTrapDelay);
    ObjPlaceholderQueueSound(p.object, kSoundTrap);
}

std::int32_t ObjRgnGetAmbushClass(const ObjectOperateParams& p)
{
    ObjectRegionLevel* level = ObjRgnGetLevel(p.game, ObjectsGetLevelId(p.object));
    if (!level)
        return kDefaultAmbush;
    if (level->ambushClass >= 0 && level->ambushClass < DataTblsGetMonStatsCount())
        return level->ambushClass;
    level->ambushClass = kDefaultAmbush;
    if (const ObjMonsterHooks& hooks = ObjGetMonsterHooks(); hooks.ambushFamily)
    {
        DungeonRoom* room = UnitsGetRoom(p.object);
        const int act = room && room->act ? DungeonGetActNo(room->act) : 0;
        const std::int32_t family = hooks.ambushFamily(p.game, ObjectsGetLevelId(p.object), act, kDefaultAmbush);
        if (family >= 0 && family < DataTblsGetMonStatsCount())
            level->ambushClass = family;
    }
    return level->ambushClass;
}

void ObjModeSpawnAmbushMonster(const ObjectOperateParams& p, std::int32_t baseClass)
{
    if (baseClass < 0 || baseClass >= DataTblsGetMonStatsCount() ||
        !sAmbushAllowed(UnitsGetRoom(p.object), baseClass))
        return;
    const ObjMonsterHooks& hooks = ObjGetMonsterHooks();
    if (!hooks.spawnLevelClassNear)
        return;
    for (std::int32_t radius : {-1, 1, 3})
        if (hooks.spawnLevelClassNear(p.game, p.object, baseClass, radius))
            return;
}

void ObjEventAreaDamage(SGAMEDATA* game, Unit* object)
{
    if (object->mode == 1)
        object->mode = 2;
    ObjModeDamagePlayersNear(game, object, ObjectsGetRow(object)->dwParm[0] + 1);
    ObjectsQueueEvent(game, object, OBJEVENT_AREA_DAMAGE, 15 + SeedStep(ObjRgnGetSeed(game)) % 35);
}

void ObjEventPressurePlate(SGAMEDATA* game, Unit* object)
{
    const std::uint8_t s = ObjectsGetState(object);
    if (s <= 1)
    {
        bool armed = false, hit = false;
        DungeonRoom* room = UnitsGetRoom(object);
        for (Unit* u = room ? room->units : nullptr; u; u = u->nextInRoom)
            if (u->unitType == UNIT_PLAYER && u->mode != 17 && UnitsGetEdgeDistance(u, object) < 1)
            {
                if (s == 1)
                {
                    ObjDamageUnit(game, object, u, OBJDAMAGE_PHYSICAL);
                    hit = true;
                }
                else
                {
                    ObjPlaceholderQueueSound(object, kSoundTrap);
                    armed = true;
                }
            }
        if (armed)
        {
            ObjectsSetState(object, 1);
            ObjectsQueueEvent(game, object, OBJEVENT_PRESSURE_PLATE, 25);
            return;
        }
        if (s == 1)
        {
            ObjectsSetState(object, hit ? 2 : 0);
            if (hit)
                ObjectsSetMode(object, 1);
            const std::int32_t frames = ObjectsGetRow(object)->dwFrameCnt[1] >> 8;
            ObjectsQueueEvent(game, object, OBJEVENT_PRESSURE_PLATE,
                              static_cast<std::uint32_t>(frames > 0 ? frames : 0) + 1);
            return;
        }
    }
    else if (s == 2 && object->mode != 0)
    {
        ObjectsSetMode(object, 0);
        ObjectsSetState(object, 0);
    }
    ObjectsQueueEvent(game, object, OBJEVENT_PRESSURE_PLATE, 15);
}

void ObjEventTrapTrigger(SGAMEDATA* game, Unit* object)
{
    const std::uint32_t t = ObjectsGetState(object) & 0x7F;
    if (t > 9)
        return;
    const std::int32_t level = ObjectsGetLevelId(object);
    if (((t == 1 || t == 4) && level <= 39) || (t == 3 && level <= 39 && level != 25) || (t == 8 && level >= 75))
    {
        sSpawnTrapMonster(game, object, 326);
        return;
    }
    switch (t)
    {
    case 1:
        sSpawnTrapMonster(game, object, 330);
        break;
    case 2:
    case 6:
        sSpawnTrapMonster(game, object, 326);
        break;
    case 3:
        sSpawnTrapMonster(game, object, 329);
        break;
    case 4:
        sSpawnTrapMonster(game, object, 369);
        break;
    case 5:
    case 7:
        sSpawnTrapObjects(game, object);
        break;
    case 8:
    case 9:
        sAmbush(game, object);
        break;
    default:
        break;
    }
}

std::uint32_t ObjOperateExplodingBarrel(const ObjectOperateParams& p)
{
    if (p.object->mode != 0)
        return 0;
    ObjectsSetMode(p.object, 1);
    ObjectsClearSelectable(p.object);
    DungeonRoom* room = UnitsGetRoom(p.object);
    const std::int32_t point[2] = {UnitsGetX(p.object), UnitsGetY(p.object)};
    for (Unit* u = room ? room->units : nullptr; u;)
    {
        Unit* next = u->nextInRoom;
        if (u != p.object && u->unitType != UNIT_TILE)
        {
            if (sHurtable(u) && UnitsIsNearPointList(u, point, 3))
                ObjDamageUnit(p.game, p.object, u, OBJDAMAGE_PHYSICAL);
            else if (u->unitType == UNIT_OBJECT && u->classId == 11 && u->mode == 0 &&
                     UnitsGetEdgeDistance(u, p.object) < 3)
                ObjOperateExplodingBarrel({p.game, u, p.operator_, p.seed, u->classId});
        }
        u = next;
    }
    UnitsClearCollision(p.object);
    ObjectsQueueOpeningEvent(p.game, p.object);
    return 1;
}

std::uint32_t ObjOperateHurtUser(const ObjectOperateParams& p)
{
    if (p.object->mode != 0)
        return 0;
    ObjDamageUnit(p.game, p.object, p.operator_, OBJDAMAGE_PHYSICAL);
    ObjDamageUnit(p.game, p.object, p.operator_, OBJDAMAGE_FIRE);
    ObjectsSetMode(p.object, 1);
    ObjectsQueueOpeningEvent(p.game, p.object);
    return 1;
}
