// Death events of the special monster classes, called as a monster enters its death mode.
#include "quests/act4_deaths.h"

#include <algorithm>
#include <iterator>

#include "levels/dungeon.h"
#include "model/missiles/missile_data.h"
#include "model/monster_class.h"
#include "model/units/monster_modes.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/monster_mods.h"
#include "quests/quests.h"
#include "server/game_table.h"
#include "server/items/drop_items.h"
#include "server/items/item_use.h"
#include "server/missiles/missile_create.h"
#include "server/timed_events.h"
#include "skills/skills_missiles.h"
#include "tables/missiles.h"
#include "tables/objects.h"

namespace
{
// Reacts to the death of certain monster classes by waking the monsters around the body, firing a
// missile or dropping items. QuestsMonsterDeathEvent checks the unit and switches on its class id;
// most cases go to DeathRouseNearby with their own radius and delays. The rousing search filters
// through sRousable and schedules think events, spread out by the dead monster's own seed.
// DeathTrioDrops instead keeps its progress in the game's trioDeathMarks, and
// QuestsFireAtNearObject is a separate entry that sends a missile at an object.
constexpr std::uint32_t kEventThink = 7;
constexpr std::int32_t kRousedModifier = 21;
constexpr std::uint32_t kNeverRoused = 333;
constexpr std::uint32_t kSearchFilter = 0x583;
constexpr std::uint32_t kTrio[3] = {704, 705, 709};

struct RouseArgs
{
    UnitFindFilter filter;
    int undeadOnly;
};

int sRousable(Unit* unit, void* argument)
{
    // The argument must be the RouseArgs that DeathRouseNearby keeps on its stack for the length
    // of the search; the shared filter test runs first, then the tests special to rousing.
    auto* a = static_cast<RouseArgs*>(argument);
    if (!UnitFindsTestUnit(unit, &a->filter))
        return 0;
    return unit->unitType == UNIT_MONSTER && StatsGetUnitAlignment(unit) == 0 &&
           (!a->undeadOnly || MonstersIsUndead(unit)) && unit->classId != kNeverRoused;
}

Unit* sDropCode(SGAMEDATA* game, Unit* source, const char (&code)[5], std::uint32_t quality)
{
    // The drop code is lent to the source unit just for this one call and put back afterwards, so
    // the monster's own drop is unchanged.
    const std::uint32_t kept = source->dropItemCode;
    source->dropItemCode = QuestsItemCode(code);
    Unit* item = ItemsCreateDropByCode(game, source, quality, nullptr, nullptr, -1, 0);
    source->dropItemCode = kept;
    return item;
}

void sMissile242(SGAMEDATA* game, Unit* dead)
{
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_LIFETIME;
    p.owner = dead;
    p.source = dead;
    p.classId = 299;
    p.level = 1;
    p.lifetime = 100; // the further word the missile block carries with this event
    MissilesCreateMissile(game, &p);
}

void sRouseThenFire229(SGAMEDATA* game, Unit* dead)
{
    const MissilesRecord* m = DataTblsGetMissilesRecord(347);
    // Delays run from 40 up to the missile's range less 100, but the upper bound is at least 100.
    // A range of 250 gives delays 40 to 149; no table row counts as range 0 and gives 40 to 99.
    const std::int32_t range = m ? m->nRange : 0;
    DeathRouseNearby(game, dead, 35, 40, std::max(range - 100, 100), 0);
    SkillsFireMissileAt(game, dead, 0, 1, 347, UnitsGetX(dead), UnitsGetY(dead));
}
} // namespace

std::uint32_t DeathRouseOffset(Unit* dead, std::uint32_t span)
{
    // One seed step is spent even for a span of 1, where the offset is 0. A power of two masks the
    // low bits (span 8 keeps r & 7), other spans take the remainder (span 50 gives 0 to 49).
    // Callers must pass a nonzero span.
    const std::uint32_t r = SeedStep(&dead->seed);
    return (span & (span - 1)) == 0 ? r & (span - 1) : r % span;
}

int DeathRouseNearby(SGAMEDATA* game, Unit* dead, std::int32_t radius, std::int32_t minDelay,
                     std::int32_t maxDelay, int undeadOnly)
{
    // This keeps the span at 1 or more before it is cast to unsigned. The upper delay is
    // exclusive: delays 1 and 51 give 1 to 50 frames, and 1 and 2 give exactly 1.
    if (maxDelay == 0 || maxDelay <= minDelay)
        return QuestsFault(game, "a rousing death with no span of delays"), 0;
    DungeonRoom* room = UnitsGetRoom(dead);
    if (!room)
        return 0;
    RouseArgs a{};
    a.filter.filterFlags = kSearchFilter;
    a.filter.skipUnit = dead;
    a.filter.x = UnitsGetX(dead);
    a.filter.y = UnitsGetY(dead);
    a.filter.radius = radius;
    a.undeadOnly = undeadOnly;
    UnitFindSearch search{};
    UnitFindsInitSearch(0, &search, room, a.filter.x, a.filter.y, radius, sRousable, &a);
    UnitFindsRunSearch(&search);
    const std::uint32_t span = static_cast<std::uint32_t>(maxDelay - minDelay);
    int roused = 0;
    for (std::uint32_t i = 0; i < search.count; ++i)
        if (Unit* u = search.results[i])
        {
            // The offset is drawn afresh per monster found, so a group does not wake on the same
            // frame unless the span is 1.
            const std::uint32_t due =
                game->frameCount + static_cast<std::uint32_t>(minDelay) + DeathRouseOffset(dead, span);
            EventAddUnitEvent(game, u, kEventThink, due, 0, 0);
            MonsterAddModifier(game, u, kRousedModifier, 0);
            ++roused;
        }
    UnitFindsFreeSearch(&search);
    return roused;
}

void DeathTrioDrops(SGAMEDATA* game, Unit* monster)
{
    const std::uint32_t* at = std::find(std::begin(kTrio), std::end(kTrio), monster->classId);
    if (at == std::end(kTrio))
        return QuestsFault(game, "a trio drop for a monster outside the trio");
    // The mark's index is the class's place in kTrio, so trioDeathMarks follows that order. The
    // death that sets the last mark goes on to the drops, at its own position.
    game->trioDeathMarks[at - kTrio] = 1;
    for (std::uint32_t mark : game->trioDeathMarks)
        if (!mark)
            return;
    if (Unit* charm = sDropCode(game, monster, "cm2 ", 7))
        ItemModeRefillItemCharges(game, nullptr, charm);
    for (std::uint32_t i = 0; i < game->clientCount; ++i)
        sDropCode(game, monster, "std ", 2);
}

void QuestsMonsterDeathEvent(SGAMEDATA* game, Unit* monster)
{
    if (!game || !monster || monster->unitType != UNIT_MONSTER || monster->mode != MONMODE_DEATH)
        return;
    switch (monster->classId)
    {
    case 156:
        DeathRouseNearby(game, monster, 35, 1, 51, 0);
        break;
    case 229:
        sRouseThenFire229(game, monster);
        break;
    case 242:
        sMissile242(game, monster);
        break;
    case 256:
        DeathRouseNearby(game, monster, 105, 1, 2, 0);
        break;
    case 267:
        DeathRouseNearby(game, monster, 35, 25, 125, 1);
        break;
    case 479:
        DeathRouseNearby(game, monster, 35, 25, 125, 0);
        break;
    case 704:
    case 705:
    case 709:
        DeathTrioDrops(game, monster);
        break;
    default: // 540-542 and every other class: nothing
        break;
    }
}

void QuestsFireAtNearObject(SGAMEDATA* game, Unit* unit)
{
    Unit* target = unit ? UnitFindsFindInNearRooms(UnitsGetRoom(unit), UNIT_OBJECT, 386) : nullptr;
    if (!target)
        return QuestsFault(game, "no object 386 near the unit that fires at it");
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_FRAMES_TO_TARGET;
    p.owner = unit;
    p.source = unit;
    p.classId = 368;
    p.targetX = UnitsGetX(target);
    p.targetY = UnitsGetY(target);
    p.level = 1;
    if (Unit* missile = MissilesCreateMissile(game, &p))
    {
        MissileSetValue4(missile, static_cast<std::int32_t>(target->unitId));
        DungeonSetRoomStatusFlag(UnitsGetRoom(target), 0);
    }
    else if (target->mode == 0)
    {
        // Without a missile, an object still in mode 0 is switched to mode 1 here, and its event 1
        // is due when that mode's animation ends. The frame count is stored in 256ths: 2560 >> 8
        // is 10 frames.
        const ObjectsRecord* row = DataTblsGetObjectRecord(386);
        UnitsSetAnimMode(target, 1);
        EventAddUnitEvent(game, target, 1,
                          game->frameCount + (row ? static_cast<std::uint32_t>(row->dwFrameCnt[1]) >> 8 : 0), 0,
                          0);
    }
}
