// Room population with objects: preset objects, object groups, room themes, special presets.
// Population draws on the object region's seed unless a function says the room's own.
#include "server/objects/object_populate.h"

#include <algorithm>

#include "levels/dungeon.h"
#include "levels/presets/preset_room.h"
#include "model/collision_map.h"
#include "model/paths/line_trace.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "server/game_table.h"
#include "server/items/drop_items.h"
#include "server/objects/object_init.h"
#include "server/objects/object_placeholders.h"
#include "server/objects/object_region.h"
#include "server/objects/objects.h"
#include "server/server_units.h"
#include "tables/levels.h"
#include "tables/objects.h"
#include "tables/seed.h"
#include "util/transport/net_log.h"

namespace
{
// Every bit of the wide mask is also in the usual one, so the larger rectangle tested with it is
// judged more leniently than the footprint tested with the usual mask.
constexpr std::uint16_t kMaskUsual = 0x3F11;
constexpr std::uint16_t kMaskWide = 0x0C01;
constexpr std::uint32_t kPresetRefused = 0x80000000; // preset entry the hand-over refused
constexpr int kMaxCreations = 8;

// Highest nGore a group member may have and still be chosen in sObjectGroups. One value serves
// every game in the process.
std::uint8_t sGoreLevel = 2;

// What one room's population passes around. It holds a reference to the room's own rectangle, so
// it must not outlive the room; functions that draw on the room's seed reach it through room, not
// through seed.
struct Pop
{
    SGAMEDATA* game;
    DungeonRoom* room;
    Seed* seed;
    const DrlgRect& r;
    std::int32_t levelId;
};

// Turns a density into a count by room area, rounding down twice. A room of 40 by 40 has 1600
// subtiles, 1600 >> 7 is 12, and density 64 gives 12 * 64 >> 8 = 3. Below 128 subtiles the result
// is 0 whatever the density.
std::int32_t sArea(const DrlgRect& r, std::int32_t density) { return ((r.width * r.height) >> 7) * density >> 8; }

bool sClear(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint16_t mask)
{
    return CollisnGetMaskInRect(room, x, y, w, h, mask) == 0;
}

// The limit is tested on the unsigned value, so a negative number cast by a caller turns huge and
// yields null instead of reaching the table.
const ObjectsRecord* sRow(std::uint32_t cls)
{
    return cls < OBJECT_CLASS_LIMIT ? DataTblsGetObjectRecord(static_cast<std::int32_t>(cls)) : nullptr;
}

Unit* sCreate(const Pop& p, std::uint32_t cls, std::int32_t x, std::int32_t y)
{
    return ObjectsCreateObject(p.game, p.room, cls, x, y, 0);
}

// Reads the flag for the mode the object has now, so it must run after creation and again if the
// mode is changed later.
void sSelectableFromMode(Unit* object)
{
    if (ObjectsGetRow(object)->nSelectable[object->mode])
        object->flags |= OBJFLAG_SELECTABLE;
    else
        object->flags &= ~OBJFLAG_SELECTABLE;
}

// The wide placement test of a class's footprint (function 1 and the row themes).
bool sWideFits(const Pop& p, std::int32_t sx, std::int32_t sy, std::int32_t x, std::int32_t y)
{
    // Both bounds are strict: with r.x 0, width 20 and sx 3, x may be 2 to 14. The margin around
    // the footprint is checked with the wide mask, the footprint itself with the usual one.
    const DrlgRect& r = p.r;
    return r.width >= sx + 2 && r.height >= sy + 2 && r.x + 1 < x && x < r.x + r.width - sx - 2 && r.y + 1 < y &&
           y < r.y + r.height - sy - 2 && sClear(p.room, x, y, sx + 7, sy + 7, kMaskWide) &&
           sClear(p.room, x, y, sx, sy, kMaskUsual);
}

bool sNarrowFits(const Pop& p, std::int32_t sx, std::int32_t sy, std::int32_t x, std::int32_t y)
{
    // Unlike the wide test it allows spots close to the far edge and checks a single rectangle,
    // two larger than the footprint. With r.x 0, width 20 and sx 3, x may be 3 to 16.
    const DrlgRect& r = p.r;
    return r.width >= 2 && r.height >= 2 && r.x + 2 < x && x < r.x + r.width - sx && r.y + 2 < y &&
           y < r.y + r.height - sy && sClear(p.room, x, y, sx + 2, sy + 2, kMaskUsual);
}

// Only proposes a spot: offset 0 can come up, which the fit tests refuse, so callers must test the
// result. x is drawn before y, and swapping them would change every layout that follows from a
// seed.
void sInterior(const Pop& p, std::int32_t sx, std::int32_t sy, std::int32_t* x, std::int32_t* y)
{
    *x = p.r.x + SeedRandom(p.seed, p.r.width - sx - 1);
    *y = p.r.y + SeedRandom(p.seed, p.r.height - sy - 1);
}

// Cluster growth: members follow a random walk from the first object until a draw of
// n >> 1 says stop or a member's walk finds no spot. Returns the creations made.
template <typename StepFn, typename FitFn, typename ClassFn, typename MadeFn>
void sGrowCluster(const Pop& p, std::int32_t* x, std::int32_t* y, std::int32_t steps, StepFn step, FitFn fits,
                  ClassFn pickClass, MadeFn made)
{
    // Starts true so that the first member is tried; afterwards it tells whether the previous
    // member's walk found a spot.
    bool lastFound = true;
    for (std::int32_t n = 1;; ++n)
    {
        // For n 1 to 3 the draw can't stop the growth, since h is 0 or 1. At n 4 and 5 it goes on
        // one time in two, at 6 and 7 one in three, so long clusters grow ever rarer.
        const std::int32_t h = n >> 1;
        const std::int32_t stop = h ? SeedRandom(p.seed, h) : 0;
        if (stop != 0 || !lastFound)
            return;
        // The class is picked before the walk, so its draw is spent even when no spot is found.
        const std::uint32_t cls = pickClass();
        lastFound = false;
        for (std::int32_t s = 0; s < steps; ++s)
        {
            // The direction is drawn before the step length, which may draw too. A refused step
            // still moves x and y, so the walk goes on from there and the next member starts where
            // this one ended.
            const std::int32_t dir = SeedRandom(p.seed, 8);
            std::int32_t dx = 0, dy = 0;
            step(&dx, &dy);
            *x += dx * ObjectDirections[dir][0];
            *y += dy * ObjectDirections[dir][1];
            if (fits(*x, *y))
            {
                // Set before the creation and regardless of its result: a fitting spot keeps the
                // growth going even if no unit came of it. Only the callback's false ends the
                // cluster here.
                lastFound = true;
                if (!made(sCreate(p, cls, *x, *y)))
                    return;
                break;
            }
        }
    }
}

bool sGivesUp(const Pop& p, std::int32_t probability)
{
    // A draw equal to the probability still passes, so 0 lets one room in a hundred through and
    // 100 never gives up. The seed moves on in either case.
    return static_cast<std::int32_t>(SeedStep(p.seed) % 100) > probability;
}

using PopulateFn = Unit* (*)(const Pop& p, std::int32_t density, std::uint32_t cls, std::int32_t probability);

// Populate function 1. The class asked for selects a list, and the first object and each member
// are then drawn from that list; the asked class itself only supplies the footprint used in the
// fit tests. Classes outside the switch make nothing and spend no draw.
Unit* sPopClusterByClass(const Pop& p, std::int32_t density, std::uint32_t cls, std::int32_t probability)
{
    static constexpr std::uint32_t kChests[] = {79, 53, 1}, kUrns[] = {3, 28}, kCrates[] = {4, 9, 52, 94, 95},
                                   kBig[] = {89, 284}, kPair[] = {208, 209};
    const std::uint32_t* list = nullptr;
    std::int32_t count = 0, tries = 12;
    bool wideWalk = true;
    switch (cls)
    {
    case 3:
        list = kUrns, count = 2, tries = 18;
        break;
    case 1:
    case 79:
        list = kChests, count = 3;
        break;
    case 89:
        list = kBig, count = 2;
        break;
    case 4:
        list = kCrates, count = 5, wideWalk = false;
        break;
    case 208:
    case 209:
        list = kPair, count = 2, wideWalk = false;
        break;
    default:
        return nullptr;
    }
    if (sGivesUp(p, probability))
        return nullptr;
    // Not tested for null: sObjectGroups, which calls through the table, only chooses members that
    // have a row.
    const ObjectsRecord* row = sRow(cls);
    const std::int32_t sx = row->dwSizeX, sy = row->dwSizeY;
    // Counts clusters, not objects; each started cluster takes one off, while a try whose spot
    // does not fit costs only the try.
    std::int32_t budget = sArea(p.r, density);
    if (budget == 0)
        return nullptr;
    Unit* last = nullptr;
    auto pick = [&] { return list[SeedRandom(p.seed, count)]; };
    for (std::int32_t t = 0; t < tries && budget > 0; ++t)
    {
        const std::uint32_t first = pick();
        std::int32_t x = 0, y = 0;
        sInterior(p, sx, sy, &x, &y);
        if (!sWideFits(p, sx, sy, x, y))
            continue;
        if (Unit* o = sCreate(p, first, x, y))
            last = o;
        // Steps each member may walk, from the budget still left: 6 gives 18, 5 gives 15, and from
        // 4 down it stays at 12.
        const std::int32_t steps = budget < 4 ? 12 : budget * 3;
        sGrowCluster(
            p, &x, &y, steps,
            [&](std::int32_t* dx, std::int32_t* dy)
            {
            // The wide walk jumps 10 to 18 subtiles along each axis, always an even number,
            // spreading the members out. The other walk moves 2 at a time and uses the narrow
            // test, which lets members stand close together.
            if (wideWalk)
            {
                *dx = 2 * (5 + SeedRandom(p.seed, 5));
                *dy = 2 * (5 + SeedRandom(p.seed, 5));
            }
            else
                *dx = *dy = 2;
            },
            [&](std::int32_t mx, std::int32_t my)
            { return wideWalk ? sWideFits(p, sx, sy, mx, my) : sNarrowFits(p, sx, sy, mx, my); },
            pick,
            [&](Unit* o)
            {
            if (o)
                last = o;
            // No creation limit here; the cluster ends by the stop draw or by a walk without a
            // spot.
            return true;
        });
        --budget;
    }
    return last;
}

// Populate function 3: single objects over the room, as many attempts as the area count. The
// result is that of the last attempt, so null does not mean that the room got nothing.
Unit* sPopScattered(const Pop& p, std::int32_t density, std::uint32_t cls, std::int32_t probability)
{
    if (sGivesUp(p, probability))
        return nullptr;
    const ObjectsRecord* row = sRow(cls);
    Unit* last = nullptr;
    for (std::int32_t n = sArea(p.r, density); n > 0; --n)
    {
        last = ObjectsPlaceAtRandom(p.game, cls, row->dwSizeX, row->dwSizeY, p.room);
        if (last)
            sSelectableFromMode(last);
    }
    return last;
}

// Barrels (function 4) and crates (function 5): clusters that stop at the eighth creation.
Unit* sPopBarrelsOrCluster(const Pop& p, std::int32_t density, std::uint32_t cls, std::int32_t probability,
                           bool barrels)
{
    static constexpr std::uint32_t kCrates[] = {4, 9, 52, 94, 95};
    if (sGivesUp(p, probability))
        return nullptr;
    // Barrels are measured by class 7 whatever class was asked for, and class 11 is placed with
    // that same footprint.
    const ObjectsRecord* row = sRow(barrels ? 7 : cls);
    if (!row)
        return nullptr;
    const std::int32_t sx = row->dwSizeX, sy = row->dwSizeY;
    const std::int32_t xs = row->nXSpace, ys = row->nYSpace;
    std::int32_t budget = sArea(p.r, density);
    // Twice as many starting spots as clusters wanted, so about half may miss. A budget of 0
    // leaves no tries, and nothing is made.
    const std::int32_t tries = 2 * budget;
    const std::int32_t steps = barrels ? 15 : std::max(4 * budget, 4);
    int made = 0;
    Unit* last = nullptr;
    auto pickBarrel = [&](bool first)
    {
        // Class 11 comes up once in three for the first barrel of a cluster, once in four for the
        // members that follow.
        if (first)
            return SeedStep(p.seed) % 3 == 0 ? 11u : 7u;
        return (SeedStep(p.seed) & 3) == 0 ? 11u : 7u;
    };
    // Class 46 clusters hold nothing else and spend no draw on the choice; for any other class the
    // five crates are equally likely, the asked one having no preference.
    auto pickCrate = [&] { return cls == 46 ? 46u : kCrates[SeedRandom(p.seed, 5)]; };
    for (std::int32_t t = 0; t < tries && budget > 0 && made < kMaxCreations; ++t)
    {
        const std::uint32_t first = barrels ? pickBarrel(true) : pickCrate();
        // Drawn over the full width and height without taking off the footprint, so spots at the
        // edges come up and are left to the narrow test to refuse.
        std::int32_t x = p.r.x + SeedRandom(p.seed, p.r.width);
        std::int32_t y = p.r.y + SeedRandom(p.seed, p.r.height);
        if (!sNarrowFits(p, sx, sy, x, y))
            continue;
        if (Unit* o = sCreate(p, first, x, y))
            last = o;
        // The count rises here for barrels alone: the first crate of a cluster is left out of it,
        // so crate clusters can end with more than eight objects in all. The count runs on across
        // clusters.
        if (barrels && ++made == kMaxCreations)
            return last;
        sGrowCluster(
            p, &x, &y, steps, [&](std::int32_t* dx, std::int32_t* dy) { *dx = xs, *dy = ys; },
            [&](std::int32_t mx, std::int32_t my) { return sNarrowFits(p, sx, sy, mx, my); },
            [&] { return barrels ? pickBarrel(false) : pickCrate(); },
            [&](Unit* o)
            {
            if (o)
                last = o;
            // Barrels count every request; crates only the members that were made.
            if (barrels || o)
                ++made;
            // False ends this cluster, and the same count then ends the outer loop.
            return made < kMaxCreations;
            });
        --budget;
    }
    return last;
}

Unit* sPopBarrels(const Pop& p, std::int32_t density, std::uint32_t cls, std::int32_t probability)
{
    return sPopBarrelsOrCluster(p, density, cls, probability, true);
}

Unit* sPopCluster(const Pop& p, std::int32_t density, std::uint32_t cls, std::int32_t probability)
{
    return sPopBarrelsOrCluster(p, density, cls, probability, false);
}

// Places class 103 on the object's own spot in 29 of 100 cases (draws 71 to 99), with no fit test
// because the object already stands there. A null object costs no draw.
void sAddCompanion(const Pop& p, Unit* object)
{
    if (!object || SeedStep(p.seed) % 100 < 71)
        return;
    sCreate(p, 103, UnitsGetX(object), UnitsGetY(object));
}

// Only the last placed object can get a companion, however many were scattered.
Unit* sPopScatteredPlus(const Pop& p, std::int32_t density, std::uint32_t cls, std::int32_t probability)
{
    Unit* last = sPopScattered(p, density, cls, probability);
    sAddCompanion(p, last);
    return last;
}

// Populate function 7: one of four fixed patterns around a centre. The density is ignored, and the
// class supplies only the footprint, since the members are always class 57 or 58.
Unit* sPopArrangement(const Pop& p, std::int32_t, std::uint32_t cls, std::int32_t probability)
{
    static constexpr std::int32_t kLists[4][7][2] = {
        {{-4, 0}, {0, 0}, {4, 0}, {8, 0}, {0, 4}, {0, -4}},
        {{-8, 0}, {-4, 0}, {0, 0}, {4, 0}, {8, 0}},
        {{0, -8}, {0, -4}, {0, 0}, {0, 4}, {0, 8}},
        {{-7, -5}, {-5, -3}, {-3, -1}, {0, 0}, {3, -1}, {5, -3}, {7, -5}}};
    // Shorter patterns are padded with zeros, which would read as extra members at the centre.
    // These counts keep the loop on the real entries and must follow any change to the lists.
    static constexpr int kCounts[4] = {6, 5, 5, 7};
    if (sGivesUp(p, probability))
        return nullptr;
    const int list = static_cast<int>(SeedStep(p.seed) & 3);
    const ObjectsRecord* row = sRow(cls);
    const std::int32_t sx = row->dwSizeX, sy = row->dwSizeY;
    const DrlgRect& r = p.r;
    std::int32_t cx = 0, cy = 0;
    bool centre = false;
    for (int t = 0; t < 8 && !centre; ++t)
    {
        sInterior(p, sx, sy, &cx, &cy);
        // The wide fit test written out for a footprint of 5 by 5 (7 is 5 + 2, 12 is 5 + 7),
        // whatever the class's real size.
        centre = r.width >= 7 && r.height >= 7 && r.x + 1 < cx && cx < r.x + r.width - 7 && r.y + 1 < cy &&
                 cy < r.y + r.height - 7 && sClear(p.room, cx, cy, 12, 12, kMaskWide) &&
                 sClear(p.room, cx, cy, 5, 5, kMaskUsual);
    }
    if (!centre)
        return nullptr;
    Unit* last = nullptr;
    for (int i = 0; i < kCounts[list]; ++i)
    {
        // Each member is tested by itself, so a pattern near a wall loses some and keeps the rest.
        // With the centre at 100,100 the last pattern begins at 93,95.
        const std::int32_t x = cx + kLists[list][i][0], y = cy + kLists[list][i][1];
        if (!sWideFits(p, sx, sy, x, y))
            continue;
        Unit* o = sCreate(p, 57 + (SeedStep(p.seed) & 1), x, y);
        if (o)
            last = o;
        sAddCompanion(p, o);
    }
    return last;
}

Unit* sPopSingle(const Pop& p, std::int32_t density, std::uint32_t cls, std::int32_t probability)
{
    // The chance is drawn on the room's seed, but ObjectsPlaceAtRandom below draws its spots on
    // the object region's.
    if (static_cast<std::int32_t>(SeedStep(&p.room->seed) % 100) > probability)
        return nullptr;
    const ObjectsRecord* row = sRow(cls);
    // The area count is a number of attempts here, not of objects: the first success ends the
    // loop. A count of 0 places nothing.
    for (std::int32_t n = sArea(p.r, density); n > 0; --n)
        if (Unit* o = ObjectsPlaceAtRandom(p.game, cls, row->dwSizeX, row->dwSizeY, p.room))
        {
            sSelectableFromMode(o);
            return o;
        }
    return nullptr;
}

// Populate function 2, drawing on the room's own seed. A forced shrine skips the probability and
// searches ten times as long, but still obeys the level's limit on shrines. The density is
// ignored.
Unit* sPopShrine(const Pop& p, std::int32_t, std::uint32_t cls, std::int32_t probability)
{
    Seed* seed = &p.room->seed;
    const std::int32_t level = p.levelId;
    const bool forced = ObjRgnShrineForced(p.game, level);
    // Drawn even when the shrine is forced, so the seed stands at the same point in both cases.
    const std::uint32_t draw = SeedStep(seed);
    if (!forced && static_cast<std::int32_t>(draw % 100) > probability)
        return nullptr;
    if (ObjRgnShrinesFull(p.game, level))
        return nullptr;
    const ObjectsRecord* row = sRow(cls);
    const std::int32_t sx = row->dwSizeX, sy = row->dwSizeY;
    const DrlgRect& r = p.r;
    Unit* object = nullptr;
    std::int32_t x = 0, y = 0;
    // Each round tries five spots, so a forced shrine gets up to 150 and any other up to 15. A
    // failed creation leaves object null and the search continues with the next round.
    for (int t = 0; t < (forced ? 30 : 3) && !object; ++t)
    {
        if (r.width < sx + 2 || r.height < sy + 2)
            continue;
        for (int k = 0; k < 5; ++k)
        {
            // Orientation 2 puts the shrine beside the low x edge, in the middle half of the
            // room's height: for height 40 the offset is 10 to 29. Orientation 1 does the same
            // along the low y edge. The tests below 2 keep the draw's bound from being 0.
            if (row->nOrientation == 2)
            {
                x = r.x + 1;
                y = r.y + r.height / 4 + (r.height < 2 ? 0 : SeedRandom(seed, r.height / 2));
            }
            else if (row->nOrientation == 1)
            {
                x = r.x + r.width / 4 + (r.width < 2 ? 0 : SeedRandom(seed, r.width / 2));
                y = r.y + 1;
            }
            else
            {
                x = r.x + SeedRandom(seed, r.width - sx - 1);
                y = r.y + SeedRandom(seed, r.height - sy - 1);
            }
            if (x != 0 && y != 0 && r.x + 1 <= x && x < r.x + r.width - 1 && r.y + 1 <= y &&
                y < r.y + r.height - 1 && sClear(p.room, x, y, sx + 6, sy + 6, kMaskUsual) &&
                ObjRgnShrineSpotFree(p.game, level, x, y))
            {
                // The break keeps x and y at the spot used, because ObjRgnAddShrine records them
                // after the loops.
                object = sCreate(p, cls, x, y);
                break;
            }
        }
    }
    if (!object)
        return nullptr;
    sSelectableFromMode(object);
    // A shrine that came out as number 2 by itself counts as the level's number 2 shrine and keeps
    // its class; only a forced one with another number is converted.
    if (ObjectsGetState(object) == 2)
        ObjRgnCountShrine2(p.game, level);
    else if (forced)
    {
        // The forced shrine is always number 2, shown by the class the row names.
        const std::int32_t alt = row->dwParm[1];
        // The row's parameter is used only if it names an existing class: 0, a negative number or
        // one past the limit falls back to class 84.
        const std::uint32_t shownClass =
            alt > 0 && alt < static_cast<std::int32_t>(OBJECT_CLASS_LIMIT) && sRow(static_cast<std::uint32_t>(alt))
                ? static_cast<std::uint32_t>(alt)
                : 84u;
        if (const ObjectsRecord* shown = sRow(shownClass))
        {
            // Class and row are changed together so that the object's data keeps describing the
            // class it shows. The selectable flag was already set, from the object as it was
            // created.
            object->classId = shownClass;
            ObjectsGetData(object)->base.row = shown;
        }
        ObjectsSetShrine(object, 2);
        ObjRgnCountShrine2(p.game, level);
    }
    // Runs for every shrine, converted or not, so that ObjRgnShrineSpotFree can take it into
    // account for later ones.
    ObjRgnAddShrine(p.game, level, x, y);
    return object;
}

// Populate function 8, on the room's own seed. Here a full level is noticed before the chance is
// drawn, so it costs no draw, unlike the shrine's.
Unit* sPopWell(const Pop& p, std::int32_t, std::uint32_t cls, std::int32_t probability)
{
    Seed* seed = &p.room->seed;
    const std::int32_t level = p.levelId;
    if (ObjRgnWellsFull(p.game, level))
        return nullptr;
    if (static_cast<std::int32_t>(SeedStep(seed) % 100) > probability)
        return nullptr;
    const ObjectsRecord* row = sRow(cls);
    const std::int32_t sx = row->dwSizeX, sy = row->dwSizeY;
    const DrlgRect& r = p.r;
    // Keeps the draw bounds below from going negative: with sx 3 the width must be at least 8.
    if (r.width < 2 || r.height < 2 || r.width <= 2 * sx + 1 || r.height <= 2 * sy + 1)
        return nullptr;
    for (int k = 0; k < 5; ++k)
    {
        const std::int32_t x = r.x + SeedRandom(seed, r.width - 2 * sx - 2);
        const std::int32_t y = r.y + SeedRandom(seed, r.height - 2 * sy - 2);
        if (x == 0 || y == 0 || x < r.x + 1 || x >= r.x + r.width - 1 || y < r.y + 1 || y >= r.y + r.height - 1 ||
            !sClear(p.room, x, y, 2 * sx + 7, 2 * sy + 7, kMaskUsual) || !ObjRgnWellSpotFree(p.game, level, x, y))
            continue;
        Unit* well = sCreate(p, cls, x, y);
        // A failed creation ends the search, where a spot that doesn't fit only moves on to the
        // next of the five.
        if (!well)
            return nullptr;
        sSelectableFromMode(well);
        ObjRgnAddWell(p.game, level, x, y);
        return well;
    }
    return nullptr;
}

// Indexed by the row's nPopulateFn, so the order is part of the data's meaning and entries can't
// be moved. Slot 0 places nothing.
constexpr PopulateFn kPopulateTable[OBJECT_POPULATE_FUNCTIONS] = {
    nullptr,     sPopClusterByClass, sPopShrine,      sPopScattered, sPopBarrels,
    sPopCluster, sPopScatteredPlus,  sPopArrangement, sPopWell,      sPopSingle};

// ---- room themes ----

int sThemeEmpty(const Pop&) { return 1; }

int sThemeBarrelField(const Pop& p)
{
    const ObjectsRecord* row = sRow(7);
    if (!row)
        return 0;
    int made = 0;
    for (std::int32_t x = p.r.x; x < p.r.x + p.r.width + 1; x += 2)
        for (std::int32_t y = p.r.y; y < p.r.y + p.r.height + 1; y += 2)
        {
            // Drawn for each grid point before the fit test, so the number of draws does not
            // depend on what blocks the room, until the 32nd barrel ends the field.
            const std::uint32_t draw = SeedStep(p.seed);
            if (sNarrowFits(p, row->dwSizeX, row->dwSizeY, x, y))
            {
                sCreate(p, (draw & 3) ? 7 : 11, x, y);
                if (++made == 32)
                    return 1;
            }
        }
    return 1;
}

int sThemeItemField(const Pop& p)
{
    const DrlgRect& r = p.r;
    int dropped = 0;
    // Covers only the corner at the low coordinates. Offsets run 1, 3, 5, 7, 9, 11 and the test
    // drops 1, so a room of 13 by 13 or more has at most 25 spots.
    for (std::int32_t x = r.x + 1; x < r.x + std::min(r.width, 12); x += 2)
        for (std::int32_t y = r.y + 1; y < r.y + std::min(r.height, 12); y += 2)
            if (r.width >= 2 && r.height >= 2 && x > r.x + 2 && y > r.y + 2 && x < r.x + r.width - 1 &&
                y < r.y + r.height - 1 && sClear(p.room, x, y, 3, 3, kMaskUsual))
            {
                const CollisnPoint at{x, y};
                ItemsDropRandomItem(p.game, p.room, &at, nullptr);
                if (++dropped == 32)
                    return 1;
            }
    return 1;
}

int sThemeRows(const Pop& p, int set)
{
    static constexpr std::uint32_t kSets[2][2] = {{104, 105}, {106, 107}};
    // One draw decides both the class of the pair and the edge: 1 lines the second class up along
    // the low x edge, 0 the first along the low y edge.
    const std::uint32_t bit = SeedStep(p.seed) & 1;
    const std::uint32_t cls = kSets[set][bit];
    const ObjectsRecord* row = sRow(cls);
    if (!row)
        return 1;
    const std::int32_t sx = row->dwSizeX, sy = row->dwSizeY;
    const DrlgRect& r = p.r;
    // Like sWideFits, but the lower bounds are inclusive. The rows stand at offset 1 from the
    // edge, which sWideFits would refuse.
    auto fits = [&](std::int32_t x, std::int32_t y)
    {
        return r.width >= sx + 2 && r.height >= sy + 2 && r.x + 1 <= x && x < r.x + r.width - sx - 2 &&
               r.y + 1 <= y && y < r.y + r.height - sy - 2 && sClear(p.room, x, y, sx + 7, sy + 7, kMaskWide) &&
               sClear(p.room, x, y, sx, sy, kMaskUsual);
    };
    if (bit)
    {
        // Starts one size in and leaves a gap of one size between objects. With sy 3 and height 20
        // the offsets are 3, 9 and 15, and the last fails the fit test. A size of 0 would never
        // advance, hence the test in the condition.
        for (std::int32_t y = r.y + sy; sy > 0 && y < r.y + r.height - sy; y += 2 * sy)
            if (fits(r.x + 1, y))
                sCreate(p, cls, r.x + 1, y);
    }
    else
    {
        for (std::int32_t x = r.x + sx; sx > 0 && x < r.x + r.width - sx; x += 2 * sx)
            if (fits(x, r.y + 1))
                sCreate(p, cls, x, r.y + 1);
    }
    return 1;
}

// Gives 1 when the theme took the room. Numbers without a theme give 0, and the room then gets its
// ordinary object groups.
int sTryTheme(const Pop& p, std::int32_t theme)
{
    switch (theme)
    {
    case 1:
        return sThemeEmpty(p);
    case 2:
        return sThemeBarrelField(p);
    case 4:
        return sThemeItemField(p);
    case 5:
        return sThemeRows(p, 0);
    case 6:
        return sThemeRows(p, 1);
    default:
        return 0;
    }
}

bool sTheme(const Pop& p, const LevelsRecord* row, const ObjectRegionLevel* level)
{
    const std::uint32_t themes = static_cast<std::uint32_t>(row->nThemes);
    if (themes == 0)
        return false;
    // The chance grows as the level fills: with 20 rooms it is 12 in 100 up to the 10th populated
    // room, 17 from the 11th and 22 from the 16th. The current room is already counted.
    std::int32_t chance = 12;
    if (level->roomsPopulated > level->roomCount / 2)
        chance += 5;
    if (level->roomsPopulated > level->roomCount - level->roomCount / 4)
        chance += 5;
    if (static_cast<std::int32_t>(SeedStep(p.seed) % 100) >= chance)
        return false;
    // Bit 0 of the mask stands for theme 1 and bit 6 for theme 7, so seven entries are enough.
    std::int32_t list[7];
    std::int32_t count = 0;
    for (std::int32_t n = 1; n <= 7; ++n)
        if (themes & (1u << (n - 1)))
            list[count++] = n;
    const std::int32_t theme = list[SeedRandom(p.seed, count)];
    if (theme == 0 || theme == 3 || theme >= count)
        return false;
    return sTryTheme(p, theme) == 1;
}

std::int32_t sCountRooms(DungeonRoom* room, std::int32_t levelId)
{
    if (room->act && DungeonGetActDrlg(room->act))
        return DungeonCountLevelRooms(room->act, levelId);
    std::int32_t n = 0;
    // Fallback without the act's level data: walks the room list and counts those of the level.
    // With no act either, it starts at the given room and sees only the ones linked after it.
    for (DungeonRoom* r = room->act ? room->act->firstRoom : room; r; r = r->next)
        n += r->drlgRoom && DungeonGetLevelIdOfRoom(r) == levelId;
    return n;
}

// Goes through the level's group slots; each that passes its probability gets one member, whose
// populate function does the placing. Rolls here use the room's seed, while the function called
// may use the region's.
bool sObjectGroups(const Pop& p, const LevelsRecord* row)
{
    const bool late = ObjRgnShrineForced(p.game, p.levelId);
    for (int i = 0; i < LEVELS_OBJECT_GROUPS; ++i)
    {
        // Rolled before the slot is looked at, so an empty slot moves the seed as well.
        std::int32_t roll = static_cast<std::int32_t>(SeedStep(&p.room->seed) % 100);
        const std::uint8_t group = row->nObjGrp[i];
        if (late && group)
            if (const ObjectsRecord* named = sRow(group); named && named->nSubClass)
                roll = 100;
        if (group == 0 || roll > row->nObjPrb[i])
            continue;
        const ObjGroupRecord* g = DataTblsGetObjGroupRecord(group);
        // An unknown group ends the whole loop, not just this slot; the objects already placed
        // stay.
        if (!g)
            return false;
        const std::int32_t pick = static_cast<std::int32_t>(SeedStep(&p.room->seed) % 100);
        std::int32_t sum = 0;
        int chosen = -1;
        for (int j = 0; j < OBJGROUP_MEMBERS && g->dwId[j] != 0; ++j)
        {
            // Running sum over the members: with 50, 30 and 20 a pick of 60 takes the second. A
            // member that is too gory or has no row still adds its share, so its picks pass to the
            // next one allowed. If the sum never exceeds the pick, the slot stays empty.
            sum += g->nProb[j];
            const ObjectsRecord* member = sRow(static_cast<std::uint32_t>(g->dwId[j]));
            if (pick < sum && member && member->nGore <= sGoreLevel)
            {
                chosen = j;
                break;
            }
        }
        if (chosen < 0)
            continue;
        const std::uint32_t cls = static_cast<std::uint32_t>(g->dwId[chosen]);
        const ObjectsRecord* member = sRow(cls);
        // Read as a signed byte, so a table value of 200 becomes -56 and is refused below instead
        // of giving a huge count.
        const std::int32_t density = static_cast<std::int8_t>(g->nDensity[chosen]);
        if (member->nPopulateFn >= OBJECT_POPULATE_FUNCTIONS || density < 0 || density > 128)
        {
            NetLogLine("[OBJECTS] group %u member %u: populate function %u, density %d refused", group, cls,
                       member->nPopulateFn, density);
            continue;
        }
        if (const PopulateFn fn = kPopulateTable[member->nPopulateFn])
            fn(p, density, cls, 100);
    }
    return true;
}

// A preset entry whose class is neither an objects row nor a special preset is refused when
// the room hands it over, so that population never meets it.
void sUnitHandedOver(DrlgRoomRecord*, PresetUnit* unit)
{
    // Units of other kinds pass untouched. An object with a negative class is marked at once,
    // before the cast below could turn it into a large number.
    if (unit->unitType != UNIT_OBJECT || unit->classId < 0)
    {
        if (unit->unitType == UNIT_OBJECT)
            unit->flags |= kPresetRefused;
        return;
    }
    const auto cls = static_cast<std::uint32_t>(unit->classId);
    // Special presets need neither a row nor a valid mode; ObjectsSpawnRoomPresets replaces a mode
    // out of range with 0.
    const bool special = cls >= OBJECT_PRESET_NOTHING && cls < OBJECT_PRESET_END;
    const bool modeOk = unit->mode >= 0 && unit->mode < static_cast<std::int32_t>(OBJECT_MODE_LIMIT);
    if (!special && (!sRow(cls) || !modeOk))
    {
        NetLogLine("[OBJECTS] preset object class %d mode %d refused", unit->classId, unit->mode);
        unit->flags |= kPresetRefused;
    }
}

// Call it once for each preset object: on level 134 it also advances the game's counter, so a
// second call would shift which object is left out.
bool sSkipPreset(SGAMEDATA* game, std::int32_t levelId, std::uint32_t cls)
{
    if ((levelId == 133 || levelId == 135) && cls == 397)
        return true;
    if (levelId == 134)
    {
        if (cls == 402)
            return true;
        // Leaves out a single object, the one met when the counter stands at 3, 4 or 5, depending
        // on the game's seed. With initSeed 7 that is 7 % 3 + 3 = 4. Class 402 is not counted.
        return game->presetObjectCount++ == game->initSeed % 3 + 3;
    }
    return levelId == 136 && (cls == 26 || cls == 268 || cls == 269);
}

std::uint32_t sActOf(DungeonRoom* room) { return room->act ? DungeonGetActNo(room->act) : 0; }
} // namespace

// Takes effect for rooms populated afterwards; objects already placed stay.
void ObjectsSetGoreLevel(std::uint8_t level) { sGoreLevel = level; }
std::uint8_t ObjectsGetGoreLevel() { return sGoreLevel; }

void ObjectsInstallPresetHooks()
{
    // Static so that the table outlives this call, as its address is handed on. Rooms handed over
    // before the installation don't get the class check.
    static const PresetRoomUnitHooks hooks{sUnitHandedOver};
    PresetRoomSetUnitHooks(&hooks);
}

// Tries five spots on the object region's seed and creates in mode 0 at the first that is clear.
// If that creation fails, null is returned without trying the remaining spots.
Unit* ObjectsPlaceAtRandom(SGAMEDATA* game, std::uint32_t classId, std::int32_t sizeX, std::int32_t sizeY,
                           DungeonRoom* room)
{
    const DrlgRect& r = room->subtileRect;
    if (r.width < 2 || r.height < 2)
        return nullptr;
    Seed* seed = ObjRgnGetSeed(game);
    for (int t = 0; t < 5; ++t)
    {
        const std::int32_t x = r.x + SeedRandom(seed, r.width - sizeX - 1);
        const std::int32_t y = r.y + SeedRandom(seed, r.height - sizeY - 1);
        if (x == 0 || y == 0 || x < r.x + 1 || x >= r.x + r.width - 1 || y < r.y + 1 || y >= r.y + r.height - 1 ||
            !sClear(room, x, y, sizeX + 6, sizeY + 6, kMaskUsual))
            continue;
        return ObjectsCreateObject(game, room, classId, x, y, 0);
    }
    return nullptr;
}

Unit* ObjectsCreateSpecialPreset(SGAMEDATA* game, DungeonRoom* room, std::uint32_t presetId, std::int32_t x,
                                 std::int32_t y, std::uint32_t mode)
{
    // First number and the bound above it, which is itself not drawn: {8, 11} gives 8 to 10. Equal
    // numbers mean a fixed shrine.
    static constexpr std::uint32_t kShrineRanges[6][2] = {{2, 6}, {7, 7}, {8, 11}, {12, 12}, {1, 5}, {14, 14}};
    if (!room || presetId < OBJECT_PRESET_FIRST || presetId >= OBJECT_PRESET_END)
        return nullptr;
    const std::int32_t levelId = room->drlgRoom ? DungeonGetLevelIdOfRoom(room) : 0;
    Seed* seed = ObjRgnGetSeed(game);
    auto randomByAct = [&](bool asked371) -> Unit*
    {
        static constexpr std::uint32_t kAct2Level74[] = {387, 389, 390, 391}, kAct2[] = {87, 88},
                                       kAct3Level83[] = {329, 330, 331, 332}, kAct3[] = {181, 183},
                                       kOthers[] = {5, 6, 139, 140, 141, 144, 176, 177, 198, 240, 241, 242, 243};
        const std::uint32_t act = sActOf(room);
        std::uint32_t cls = 0;
        if (act == 1)
            cls = levelId == 74 ? kAct2Level74[SeedRandom(seed, 4)] : kAct2[SeedRandom(seed, 2)];
        else if (act == 2)
            cls = levelId == 83 ? kAct3Level83[SeedRandom(seed, 4)] : kAct3[SeedRandom(seed, 2)];
        else
            cls = kOthers[SeedRandom(seed, 13)];
        // Replaces the class after the draw, so the region's seed advances as it would without the
        // override.
        if (asked371)
            cls = 371;
        return ObjectsCreateObject(game, room, cls, x, y, mode);
    };
    if (presetId <= 579)
    {
        const std::uint32_t* range = kShrineRanges[presetId - OBJECT_PRESET_FIRST];
        Unit* shrine = ObjectsCreateObject(game, room, 136, x, y, mode);
        if (!shrine)
            return nullptr;
        const std::int32_t span = static_cast<std::int32_t>(range[1] - range[0]);
        std::uint32_t n = range[0];
        // Drawn on the new shrine's own seed, which is why the shrine has to be created first.
        if (span > 0)
            n += SeedStep(&shrine->seed) % static_cast<std::uint32_t>(span);
        // Folds 4 and 5 into 2: the range {2, 6} draws 2 to 5, so number 2 comes up three times in
        // four and 3 once.
        if (n == 4 || n == 5)
            n = 2;
        ObjectsSetShrine(shrine, n);
        return shrine;
    }
    if (presetId == 580)
    {
        Unit* object = randomByAct(levelId == 25);
        if (!object)
            return nullptr;
        bool interact = true;
        // On levels 62 to 64 only 51 in 100 of these objects get the interaction; on other levels
        // all do, without a draw.
        if (levelId >= 62 && levelId <= 64)
            interact = SeedStep(seed) % 100 < 51;
        if (interact)
        {
            object->interactType = 1;
            if (levelId == 25)
                ObjectsSetState(object, 3);
        }
        object->flags |= OBJFLAG_NO_PREOPERATE;
        // Overrides the mode the preset asked for, which was used only for the creation. Preset
        // 581 below keeps it.
        ObjectsSetMode(object, 0);
        return object;
    }
    if (presetId == 581)
        return randomByAct(false);
    // 582: the quest code chooses the class; it is not built, so nothing is made.
    return nullptr;
}

// Places the units the room's preset hands over, in list order, which matters for the counter in
// sSkipPreset. Entries marked as refused are passed over, and a bad entry never stops the ones
// after it.
void ObjectsSpawnRoomPresets(SGAMEDATA* game, DungeonRoom* room)
{
    if (!room || !room->drlgRoom)
        return;
    const std::int32_t levelId = DungeonGetLevelIdOfRoom(room);
    for (PresetUnit* u = DungeonTakeRoomPresetUnits(room); u; u = u->next)
    {
        if ((u->flags & kPresetRefused) || u->classId < 0)
            continue;
        // A preset unit past the room's edge (a map larger than its room) would be placed in
        // a room that does not hold it.
        if (!DungeonRectContains(&room->subtileRect, room->subtileRect.x + u->x, room->subtileRect.y + u->y))
        {
            NetLogLine("preset unit %d/%d at %d,%d lies outside its room: not placed", u->unitType, u->classId,
                       u->x, u->y);
            u->flags |= kPresetRefused;
            continue;
        }
        if (u->unitType == UNIT_TILE) // warps: their class is the warp's id
        {
            if (Unit* tile =
                    SUnitCreateUnit(UNIT_TILE, static_cast<std::uint32_t>(u->classId), room->subtileRect.x + u->x,
                                    room->subtileRect.y + u->y, game, room, SUNIT_CREATE_PLACE, 0, 0))
                tile->flags |= OBJFLAG_FROM_PRESET;
            continue;
        }
        if (u->unitType != UNIT_OBJECT)
            continue;
        const auto cls = static_cast<std::uint32_t>(u->classId);
        if (sSkipPreset(game, levelId, cls))
            continue;
        const std::int32_t x = room->subtileRect.x + u->x, y = room->subtileRect.y + u->y;
        const std::uint32_t mode = u->mode >= 0 && u->mode < static_cast<std::int32_t>(OBJECT_MODE_LIMIT)
                                       ? static_cast<std::uint32_t>(u->mode)
                                       : 0;
        Unit* object = nullptr;
        // Special numbers are tested first, since they are no rows of the objects table.
        // OBJECT_PRESET_NOTHING creates nothing, yet it has already gone through sSkipPreset and
        // counts there.
        if (cls >= OBJECT_PRESET_FIRST)
            object = ObjectsCreateSpecialPreset(game, room, cls, x, y, mode);
        else if (cls != OBJECT_PRESET_NOTHING)
            object = ObjectsCreateObject(game, room, cls, x, y, mode);
        if (object)
            object->flags |= OBJFLAG_FROM_PRESET;
    }
}

// Fills a room with random objects: a theme if one is drawn, otherwise the level's object groups.
// It keeps no mark on the room, so a second call would populate it again and count it twice.
void ObjectsPopulateRoom(SGAMEDATA* game, DungeonRoom* room)
{
    if (!room || !room->drlgRoom || !ObjRgnGet(game))
        return;
    const std::int32_t levelId = DungeonGetLevelIdOfRoom(room);
    const LevelsRecord* row = levelId > 0 ? DataTblsGetLevelRecord(levelId) : nullptr;
    // Fields get their chests, shrines and wells; only the road itself stays clear.
    if (!row || DungeonTestRoomKindBits(room) || DungeonIsOutdoorRoom(room) ||
        levelId >= DataTblsGetLevelsCount() || DungeonIsTownRoom(room))
        return;
    ObjectRegionLevel* level = ObjRgnGetLevel(game, levelId);
    if (!level)
        return;
    // The rooms are counted once per level, at the first one populated; the theme chance depends
    // on this number.
    if (level->roomCount == OBJRGN_ROOMS_UNCOUNTED)
        level->roomCount = sCountRooms(room, levelId);
    // Must come before sTheme, which expects the current room to be included.
    ++level->roomsPopulated;
    const Pop p{game, room, ObjRgnGetSeed(game), room->subtileRect, levelId};
    if (sTheme(p, row, level))
        return;
    sObjectGroups(p, row);
}
