// The common set-up of a new object and the init functions its objects row chooses.
#include "server/objects/object_init.h"

#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/paths/line_trace.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "server/game_table.h"
#include "server/items/drop_items.h"
#include "server/objects/object_events.h"
#include "server/objects/object_placeholders.h"
#include "server/objects/object_region.h"
#include "server/objects/object_travel.h"
#include "server/objects/objects.h"
#include "server/timed_events.h"
#include "tables/levels.h"
#include "tables/objects.h"
#include "tables/seed.h"
#include "util/transport/net_log.h"

namespace
{
// Brings a newly made object into its starting condition. ObjectsInitObject resets the unit's
// fields, then runs the init function that the object's row picks by number, taking an entry from
// sInitRows ahead of the one in kInitTable. The init functions receive one ObjectInitParams bundle
// and set the mode, write the state byte or queue timed events. Their random draws come from the
// seed in that bundle, which the object region shares between its objects, so adding, removing or
// reordering a draw changes the results of later objects too.
constexpr std::uint32_t kPreOperateEvery = 14;
constexpr std::uint32_t kChestSeedHigh = 666;

// A level id of zero or less, or one without a row, counts as monster level 0, so the chance
// formulas below fall back to their constant part.
std::int32_t sMonLvl1(std::int32_t levelId)
{
    const LevelsRecord* row = levelId > 0 ? DataTblsGetLevelRecord(levelId) : nullptr;
    return row ? static_cast<std::int16_t>(row->wMonLvl[0]) : 0;
}

// Gives 0 for an object without a room or whose room has no drlgRoom; sMonLvl1 accepts that value.
std::int32_t sLevelOf(const ObjectInitParams& p)
{
    return p.room && p.room->drlgRoom ? DungeonGetLevelIdOfRoom(p.room) : 0;
}

void sSetMode(const ObjectInitParams& p, std::uint32_t mode) { ObjectsSetMode(p.object, mode); }

// An object already in mode 2 is left alone, so ObjectsSetMode does not run again for it.
void sToMode2UnlessThere(const ObjectInitParams& p)
{
    if (p.object->mode != 2)
        sSetMode(p, 2);
}

// The number a shrine row gives: a few rows stand for their neighbours.
std::uint32_t sFoldShrine(std::uint32_t n)
{
    switch (n)
    {
    case 4:
        return 2;
    case 5:
        return 3;
    case 16:
        return 18;
    default:
        return n;
    }
}

// The row's first parameter narrows the choice: 1 asks for effect class 2, 2 for class 3, and
// other nonzero values give class 1 one time in ten and class 4 otherwise. Zero draws from the
// whole shrines table instead.
void sInitShrine(const ObjectInitParams& p)
{
    const std::int32_t level = sLevelOf(p);
    std::uint32_t shrine = 1;
    if (p.row->dwParm[0] != 0)
    {
        std::uint32_t effectClass = 0;
        if (p.row->dwParm[0] == 1)
            effectClass = 2;
        else if (p.row->dwParm[0] == 2)
            effectClass = 3;
        else
            effectClass = SeedRandom(p.seed, 10) == 0 ? 1 : 4;
        shrine = ObjectsPickShrineOfClass(p.game, effectClass, level);
    }
    else
    {
        const std::int32_t count = DataTblsGetShrineCount();
        // Redraws while the shrine needs a higher level than this one, but stops after eight draws
        // and keeps the last, so the level limit is a preference and not a guarantee. With 10 rows
        // the draw gives 1 to 9, which leaves row 0 out; the count test avoids drawing from an
        // empty range.
        for (int tries = 0; tries < 8; ++tries)
        {
            shrine = count < 2 ? 1 : 1 + static_cast<std::uint32_t>(SeedRandom(p.seed, count - 1));
            const ShrinesRecord* s = DataTblsGetShrineRecord(static_cast<std::int32_t>(shrine));
            if (!s || s->dwLevelMin <= level)
                break;
        }
    }
    // Folding follows the level test, so the test looks at the row drawn and not at the neighbour
    // that replaces it.
    shrine = sFoldShrine(shrine);
    ObjectsSetShrine(p.object, shrine);
}

// The chance in percent grows with monster level: level 40 gives 40 / 8 + 5 = 10. The state
// becomes a trap number from 1 to 8, or 0 for no trap.
void sInitTrap(const ObjectInitParams& p)
{
    const std::int32_t chance = sMonLvl1(sLevelOf(p)) / 8 + 5;
    std::uint8_t trap = 0;
    if (SeedRandom(p.seed, 100) < chance)
        trap = static_cast<std::uint8_t>(SeedRandom(p.seed, 8) + 1);
    ObjectsSetState(p.object, trap);
}

void sInitChest(const ObjectInitParams& p)
{
    // Must come first, because sInitTrap overwrites the whole state byte and would wipe a lock bit
    // set earlier.
    sInitTrap(p);
    std::uint8_t state = ObjectsGetState(p.object);
    if (p.row->nLockable)
    {
        // At monster level 40 the lock chance is 40 / 2 + 8 = 28 percent. The lock bit is added to
        // the trap number, so a chest can be both locked and trapped.
        if (SeedRandom(p.seed, 100) < sMonLvl1(sLevelOf(p)) / 2 + 8)
            state |= OBJECT_STATE_LOCKED;
        else
            state &= ~OBJECT_STATE_LOCKED;
    }
    else
        state &= ~OBJECT_STATE_LOCKED;
    ObjectsSetState(p.object, state);
    // The remainder runs from 0 to 65533, so the low half of the object's own seed is 1 to 65534
    // and never zero.
    const std::uint32_t low = SeedStep(p.seed) % 65534 + 1;
    SeedSet(&p.object->seed, low, kChestSeedHigh);
}

void sInitChestInteract(const ObjectInitParams& p)
{
    sInitChest(p);
    // Bit 0 of interactType is what sChest reads to force better drops. ObjectsInitObject clears
    // the field before the init function runs, so it has to be set here.
    p.object->interactType = 1;
}

void sInitOpen(const ObjectInitParams& p) { sSetMode(p, 2); }
void sInitModeOne(const ObjectInitParams& p) { sSetMode(p, 1); }
void sNothing(const ObjectInitParams&) {}

void sInitFlame(const ObjectInitParams& p)
{
    // On level 1 the flame keeps its mode and waits for the time-of-day event; on other levels it
    // goes to mode 2 and starts the area damage event at once.
    if (sLevelOf(p) == 1)
    {
        ObjectsQueueEvent(p.game, p.object, OBJEVENT_TIME_OF_DAY, 60);
        return;
    }
    sSetMode(p, 2);
    ObjectsQueueEvent(p.game, p.object, OBJEVENT_AREA_DAMAGE, 25);
}

void sInitTownTarget(const ObjectInitParams& p)
{
    // An act number past 4 falls back to act 0. The state byte then carries the town level id of
    // that act.
    const std::int32_t act = p.object->actNo < 5 ? p.object->actNo : 0;
    ObjectsSetState(p.object, static_cast<std::uint8_t>(DungeonGetTownLevelId(act)));
    if (p.object->mode == 1)
    {
        // Collision can only be written where the room has a collision map; the opening event is
        // queued either way.
        if (p.room && DungeonGetRoomCollisionMap(p.room))
            UnitsSetCollision(p.object, p.room, static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y));
        ObjectsQueueOpeningEvent(p.game, p.object);
    }
}

void sInitWell(const ObjectInitParams& p)
{
    // The state is twice the row's third parameter, cut to a byte: a parameter of 3 starts the
    // well at 6.
    ObjectsSetState(p.object, static_cast<std::uint8_t>(p.row->dwParm[2] * 2));
}

void sInitDamageTimer(const ObjectInitParams& p)
{
    // The move to mode 2 needs a row that has mode 2 but not mode 0, and an object still in mode
    // 0. The damage event is queued whatever the outcome.
    if (p.row->nMode[2] && p.object->mode == 0 && p.row->nMode[0] == 0)
        sSetMode(p, 2);
    ObjectsQueueEvent(p.game, p.object, OBJEVENT_AREA_DAMAGE, 25);
}

void sInitPressurePlate(const ObjectInitParams& p)
{
    ObjectsQueueEvent(p.game, p.object, OBJEVENT_PRESSURE_PLATE, 25);
}

void sInitMaybeArmed(const ObjectInitParams& p)
{
    ObjectsSetState(p.object, SeedRandom(p.seed, 1000) < 333 ? 3 : 0);
}

bool sInOwnRoom(const ObjectInitParams& p, std::int32_t x, std::int32_t y)
{
    return p.room && DungeonRectContains(&p.room->subtileRect, x, y);
}

// Works only from mode 0 and leaves it at once, so a second run scatters nothing.
void sInitItemScatter(const ObjectInitParams& p)
{
    if (p.object->mode != 0)
        return;
    sSetMode(p, 2);
    // One to nine attempts, each 0 to 3 subtiles from the object on both axes. A spot that is
    // outside the room or blocked is skipped and not drawn again, so fewer piles than attempts may
    // appear.
    const std::int32_t tries = static_cast<std::int32_t>(SeedStep(p.seed) % 9) + 1;
    for (std::int32_t i = 0; i < tries; ++i)
    {
        const std::int32_t x = static_cast<std::int32_t>(p.x) + SeedRandom(p.seed, 4);
        const std::int32_t y = static_cast<std::int32_t>(p.y) + SeedRandom(p.seed, 4);
        if (sInOwnRoom(p, x, y) && !CollisnGetMaskInRect(p.room, x, y, 1, 1, 0x3F11))
        {
            const CollisnPoint at{x, y};
            ItemsDropRandomGold(p.game, p.room, &at);
        }
    }
}

void sInitMaybeOpen(const ObjectInitParams& p)
{
    if (SeedStep(p.seed) & 1)
        sSetMode(p, 1);
}

void sInitBurning(const ObjectInitParams& p)
{
    if (p.object->mode == 1 || p.object->mode == 2)
        ObjectsQueueEvent(p.game, p.object, OBJEVENT_BURN, 35);
}

// The delay lies between 25 and 274, which spreads the first event of objects created together.
void sInitTimeOfDay(const ObjectInitParams& p)
{
    ObjectsQueueEvent(p.game, p.object, OBJEVENT_TIME_OF_DAY,
                      25 + static_cast<std::uint32_t>(SeedRandom(p.seed, 250)));
}

void sInitOpenWithEvent(const ObjectInitParams& p)
{
    if (p.object->mode != 0)
        return;
    sSetMode(p, 1);
    ObjectsQueueEvent(p.game, p.object, OBJEVENT_QUEST, 27);
    ObjectsQueueOpeningEvent(p.game, p.object);
}

// Quest records belong to the quest code, which is not built: every game is one without them.
void sQuestFrameworkOpen(const ObjectInitParams& p) { sToMode2UnlessThere(p); }

void sQuestRecordRequired(const ObjectInitParams& p)
{
    NetLogLine("[OBJECTS] class %u needs a quest record the game does not have; it stays inert",
               p.object->classId);
}

// Fills the object's room with monsters by a random walk. The object goes to mode 2 once a monster
// has really been made, so a room without space leaves it in mode 0.
void sMonsterNest(const ObjectInitParams& p)
{
    if (p.object->mode != 0 || !p.room)
        return;
    const DrlgRect& r = p.room->subtileRect;
    // The budget grows with the room's area: 80 by 80 is 6400, shifted to 50, times 30 is 1500,
    // shifted to 5 monsters. An area below 1152 gives 0 and ends here.
    std::int32_t budget = ((r.width * r.height) >> 7) * 30 >> 8;
    if (budget < 1)
        return;
    // The bounds are tested before the collision map, so the two rectangle queries run only for
    // points inside the room and clear of its edges.
    auto fits = [&](std::int32_t x, std::int32_t y)
    {
        return r.width >= 5 && r.height >= 5 && r.x + 1 < x && x < r.x + r.width - 5 && r.y + 1 < y &&
               y < r.y + r.height - 5 && !CollisnGetMaskInRect(p.room, x, y, 10, 10, 0x0C01) &&
               !CollisnGetMaskInRect(p.room, x, y, 3, 3, 0x3F11);
    };
    auto spawn = [&](std::int32_t x, std::int32_t y)
    {
        const std::uint32_t cls = 403 + static_cast<std::uint32_t>(SeedStep(p.seed) & 1);
        // Only a successful spawn uses up budget, so failures do not shorten the nest.
        if (ObjPlaceholderSpawnMonster(p.game, p.room, cls, x, y))
        {
            sSetMode(p, 2);
            --budget;
        }
    };
    for (int tries = 0; tries < 11 && budget >= 1; ++tries)
    {
        std::int32_t x = r.x + SeedRandom(p.seed, r.width - 4);
        std::int32_t y = r.y + SeedRandom(p.seed, r.height - 4);
        if (!fits(x, y))
            continue;
        // The first monster goes to the object's own position; the point just found serves as the
        // start of the walk.
        spawn(static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y));
        const std::int32_t steps = budget < 4 ? 12 : 3 * budget;
        bool found = true;
        for (std::int32_t n = 1; budget >= 1 && found; ++n)
        {
            // Each further monster is less likely: n of 1 to 3 always goes on, 4 and 5 go on half
            // the time, 6 and 7 one time in three.
            if (const std::int32_t h = n >> 1; h && SeedRandom(p.seed, h) != 0)
                break;
            found = false;
            for (std::int32_t s = 0; s < steps && !found; ++s)
            {
                const std::int32_t dir = SeedRandom(p.seed, 8);
                // Each step moves 10 to 18 subtiles along an axis the direction uses. Rejected
                // points are kept as the new position, so the walk continues from them, and both
                // distance draws are made even when the direction's factor is 0.
                x += 2 * (5 + SeedRandom(p.seed, 5)) * ObjectDirections[dir][0];
                y += 2 * (5 + SeedRandom(p.seed, 5)) * ObjectDirections[dir][1];
                if (fits(x, y))
                {
                    found = true;
                    spawn(x, y);
                }
            }
        }
    }
}

using InitFn = void (*)(const ObjectInitParams&);

// Entries of the quest code are empty until it is built.
// clang-format off
constexpr InitFn kInitTable[OBJECT_INIT_FUNCTIONS] = {
    /*0*/  nullptr, sInitShrine, sInitTrap, sInitChest, nullptr, sNothing, nullptr, sQuestFrameworkOpen,
    /*8*/  sInitOpen, nullptr, sInitFlame, sInitTownTarget, ObjInitLevelPortal, nullptr, sInitModeOne,
    /*15*/ sQuestFrameworkOpen, sInitWell, ObjInitWaypoint, nullptr, nullptr, sQuestFrameworkOpen, nullptr,
    /*22*/ sInitDamageTimer, sQuestRecordRequired, sInitPressurePlate, nullptr, sInitModeOne, sInitMaybeArmed,
    /*28*/ sInitItemScatter, nullptr, nullptr, nullptr, nullptr, nullptr, sInitMaybeOpen, nullptr, nullptr,
    /*37*/ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sMonsterNest,
    /*47*/ nullptr, nullptr, nullptr, nullptr, sInitBurning, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*57*/ sInitChestInteract, sInitTimeOfDay, sInitOpenWithEvent, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*65*/ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*76*/ nullptr, nullptr, nullptr, nullptr};
// clang-format on

// Rows filled from above the objects (the quests' objects), over the table's own.
InitFn sInitRows[OBJECT_INIT_FUNCTIONS] = {};
} // namespace

// Slots outside the table are ignored. The row is read when an object is set up, so a change does
// not reach objects already initialized.
void ObjectsSetInitRow(std::uint32_t slot, void (*fn)(const ObjectInitParams&))
{
    if (slot < OBJECT_INIT_FUNCTIONS)
        sInitRows[slot] = fn;
}

const std::int32_t ObjectDirections[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

void ObjectsSetShrine(Unit* object, std::uint32_t shrine)
{
    const ShrinesRecord* record = shrine < static_cast<std::uint32_t>(DataTblsGetShrineCount())
                                      ? DataTblsGetShrineRecord(static_cast<std::int32_t>(shrine))
                                      : nullptr;
    if (!record)
    {
        NetLogLine("[OBJECTS] shrine %u is not in the shrines table; the shrine stays empty", shrine);
        shrine = 0;
    }
    // State and record are written together. For an unknown number they become 0 and null, which
    // clears any shrine the object held before.
    ObjectsSetState(object, static_cast<std::uint8_t>(shrine));
    UnitsSetShrineRecord(object, record);
}

// Returns a shrine number that is never 0. A class outside 1 to 4 is treated as 2, which also
// keeps the index within the region's lists.
std::uint32_t ObjectsPickShrineOfClass(SGAMEDATA* game, std::uint32_t effectClass, std::int32_t levelId)
{
    if (effectClass < 1 || effectClass > 4)
        effectClass = 2;
    ObjectRegion* region = ObjRgnGet(game);
    if (!region || region->shrineCounts[effectClass] == 0)
    {
        // The shrines table is data: a class without rows gives the first shrine.
        NetLogLine("[OBJECTS] no shrine of effect class %u; shrine 1 stands in", effectClass);
        return 1;
    }
    std::uint32_t shrine = 1;
    // Same rule as in sInitShrine: at most eight draws, and the last one stands even when its
    // minimum level is too high.
    for (int tries = 0; tries < 8; ++tries)
    {
        const std::int32_t i =
            SeedRandom(&region->seed, static_cast<std::int32_t>(region->shrineCounts[effectClass]));
        shrine = region->shrineLists[effectClass][i];
        if (shrine == 0)
            shrine = 1;
        const ShrinesRecord* s = DataTblsGetShrineRecord(static_cast<std::int32_t>(shrine));
        if (!s || s->dwLevelMin <= levelId)
            break;
    }
    return shrine;
}

void ObjectsInitObject(SGAMEDATA* game, Unit* object, std::uint32_t unitId, DungeonRoom* room, std::int32_t x,
                       std::int32_t y)
{
    // The resets below have to precede the init function, since it writes the same state,
    // interactType and event queue and its work would be lost.
    MX_CHECK(game && object);
    ObjectServerData* data = ObjectsGetData(object);
    object->unitId = unitId;
    object->interactType = 0;
    object->flags &= ~OBJFLAG_SETUP;
    // The creator refuses modes and classes outside the table; reaching here with one is ours.
    MX_CHECK(object->mode < OBJECT_MODE_LIMIT && object->classId < OBJECT_CLASS_LIMIT);
    const std::uint32_t mode = object->mode;
    data->initMode = mode;
    const ObjectsRecord* row = data->base.row;
    if (row->nIsAttackable0)
        object->flags |= OBJFLAG_ATTACKABLE;
    else
        object->flags &= ~OBJFLAG_ATTACKABLE;
    data->state = 0;
    EventClearUnitEvents(game, object);
    if (row->nInitFn < OBJECT_INIT_FUNCTIONS)
    {
        // With no entry in either table the object simply has no special set-up, and the steps
        // after this block still run.
        if (const InitFn fn = sInitRows[row->nInitFn] ? sInitRows[row->nInitFn] : kInitTable[row->nInitFn])
        {
            const ObjectInitParams p{game,
                                     object,
                                     room,
                                     ObjRgnGetSeed(game),
                                     row,
                                     static_cast<std::uint32_t>(x),
                                     static_cast<std::uint32_t>(y)};
            fn(p);
        }
    }
    else
        NetLogLine("[OBJECTS] class %u names init function %u; it is not run", object->classId, row->nInitFn);
    // Uses the mode the object had on entry, not one the init function may have set since.
    if (row->nSelectable[mode])
        object->flags |= OBJFLAG_SELECTABLE;
    else
        object->flags &= ~OBJFLAG_SELECTABLE;
    // One object in 14 starts in mode 2. The draw is the last condition, so the region seed
    // advances only for rows and objects that allow it.
    if (row->nPreOperate && !(object->flags & OBJFLAG_NO_PREOPERATE) &&
        SeedStep(ObjRgnGetSeed(game)) % kPreOperateEvery == 0)
        ObjectsSetMode(object, 2);
    // A list that already exists is kept. ObjModeReleaseClaim later reads and rewrites the first
    // node of such a list.
    if (!object->objectList)
        object->objectList = ObjectsAllocIdList(game);
}
