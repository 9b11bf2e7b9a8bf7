// The outdoor generator of act index 1 (and of level 134): borders and gates, the camp row,
// the border substitutions, the level's gate, and its fixed and listed presets.
#include <initializer_list>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/outdoor/outdoor.h"
#include "platform/fatal.h"

namespace
{
// Lays out one outdoor level by placing preset pieces on its cells. OutdoorsGenerateAct1 marks the
// linked edges, builds the borders where the level has a border column, and then runs the steps of
// the level's own case. Fixed pieces go down first, then come border substitution and the gate,
// then marked spots and preset lists, as far as a case has them. A false from a helper ends the
// level at once; steps that return nothing are covered by the final look at the act's failure
// state.
void sList(DrlgLevel* level, std::initializer_list<std::int32_t> ids, int allFiles)
{
    OutdoorsPlacePresetList(level, ids.begin(), std::int32_t(ids.size()), allFiles);
}

// Takes the id before the cell, while OutdoorsPlacePreset wants the cell first; a mix-up still
// compiles, as all four are plain integers.
bool sPlace(DrlgLevel* level, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t file)
{
    return OutdoorsPlacePreset(level, x, y, id, file, 0);
}

// The file stands before the cell, unlike the arguments of sPlace: {376, 1, 0, 4} is preset 376,
// file 1, at x 0, y 4.
struct CampPiece
{
    std::int32_t id, file, x, y;
};

// Five pieces in a row across the level or down it, the tent (378 or 381) at one place.
constexpr CampPiece kCamps[8][5] = {
    {{376, 1, 0, 4}, {378, -1, 2, 4}, {377, -1, 4, 4}, {377, -1, 6, 4}, {376, 2, 8, 4}},
    {{376, 1, 0, 4}, {377, -1, 2, 4}, {378, -1, 4, 4}, {377, -1, 6, 4}, {376, 2, 8, 4}},
    {{376, 1, 0, 4}, {377, -1, 2, 4}, {377, -1, 4, 4}, {378, -1, 6, 4}, {376, 2, 8, 4}},
    {{376, 2, 8, 4}, {377, -1, 6, 4}, {382, -1, 4, 4}, {381, -1, 4, 6}, {379, 2, 4, 8}},
    {{376, 2, 8, 4}, {378, -1, 6, 4}, {382, -1, 4, 4}, {380, -1, 4, 6}, {379, 2, 4, 8}},
    {{379, 1, 4, 0}, {381, -1, 4, 2}, {380, -1, 4, 4}, {380, -1, 4, 6}, {379, 2, 4, 8}},
    {{379, 1, 4, 0}, {380, -1, 4, 2}, {381, -1, 4, 4}, {380, -1, 4, 6}, {379, 2, 4, 8}},
    {{379, 1, 4, 0}, {380, -1, 4, 2}, {380, -1, 4, 4}, {381, -1, 4, 6}, {379, 2, 4, 8}},
};

// Level 41's corner piece towards level 40, by the direction of the link to it.
bool sTownCorner(DrlgLevel* level)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    for (const DrlgLevelLink* link = o->levelLinks; link; link = link->next)
    {
        // Rooms and empty targets are passed over before the cast, which is only valid for a
        // target that is a level.
        if (link->isRoom || !link->target || static_cast<const DrlgLevel*>(link->target)->levelId != 40)
            continue;
        // The first link to level 40 decides. On a level 10 cells wide and 8 high, direction 3
        // puts 363 at (0, 7); other directions put 362 at (9, 0).
        return link->direction == 3 ? sPlace(level, 363, 0, o->height - 1, -1)
                                    : sPlace(level, 362, o->width - 1, 0, -1);
    }
    return true;
}
} // namespace

void OutdoorsAct1BorderSubst(DrlgLevel* level)
{
    OutdoorsSubstituteBorders(level, 2, 364);
    OutdoorsSubstituteBorders(level, 1, 364);
    OutdoorsSubstituteBorders(level, 3, 364);
}

bool OutdoorsAct1PlaceGate(DrlgLevel* level)
{
    std::int32_t id = 0;
    switch (level->levelId)
    {
    case 41:
    case 42:
        id = 388;
        break;
    case 43:
        id = 390;
        break;
    case 44:
        id = 412;
        break;
    case 45:
        id = 389;
        break;
    default:
        DrlgActFail(level->act, "level %d has no gate of act index 1", level->levelId);
        return false;
    }
    if (OutdoorsPlacePresetRandom(level, id, -1, 0, 15))
        return true;
    // A reason already recorded during the placement is kept.
    if (!DrlgActFailed(level->act))
        DrlgActFail(level->act, "level %d: its gate %d fits nowhere", level->levelId, id);
    return false;
}

bool OutdoorsAct1PlaceCamp(DrlgLevel* level)
{
    // The low three bits give 0 to 7, one for each row of kCamps: a draw of 13 gives row 5, a
    // column at x 4. Rows 3 and 4 bend, running along y 4 from x 8 to x 4 and then down to y 8.
    const std::uint32_t v = SeedStep(&level->seed) & 7;
    for (const CampPiece& p : kCamps[v])
        if (!sPlace(level, p.id, p.x, p.y, p.file))
            return false;
    return true;
}

void OutdoorsAct1PlaceRuins(DrlgLevel* level)
{
    sList(level, {401, 402, 406, 407, 403}, 0);
    sList(level, {392, 393}, 1);
}

namespace
{
// The first steps of the camp levels 42-44.
bool sCampAndGate(DrlgLevel* level)
{
    // The camp has fixed cells, so it is laid before the gate searches for a random place.
    if (!OutdoorsAct1PlaceCamp(level))
        return false;
    OutdoorsAct1BorderSubst(level);
    return OutdoorsAct1PlaceGate(level);
}

void sWaypointAndShrines(DrlgLevel* level)
{
    OutdoorsMarkWaypointSpot(level);
    OutdoorsMarkShrineSpots(level, 5);
}
} // namespace

bool OutdoorsGenerateAct1(DrlgLevel* level)
{
    OutdoorsMarkLinkedEdges(level);
    if (OutdoorsBorderColumn(level, 0) >= 0)
        OutdoorsBuildBorders(level);
    if (DrlgActFailed(level->act))
        return false;
    switch (level->levelId)
    {
    case 41:
        if (!sTownCorner(level))
            return false;
        OutdoorsAct1BorderSubst(level);
        if (!OutdoorsAct1PlaceGate(level))
            return false;
        OutdoorsMarkShrineSpots(level, 5);
        sList(level, {395, 411, 401, 402, 399, 398, 403}, 0);
        break;
    case 42:
        if (!sCampAndGate(level))
            return false;
        sWaypointAndShrines(level);
        sList(level, {395, 411, 400, 398}, 0);
        sList(level, {404, 405, 406, 407}, 1);
        break;
    case 43:
        if (!sCampAndGate(level))
            return false;
        sList(level, {396, 397}, 0);
        sWaypointAndShrines(level);
        sList(level, {411, 399, 398, 403}, 0);
        sList(level, {395}, 1);
        // A second round with the same list; dropping it would take away one chance for 395 to be
        // placed.
        sList(level, {395}, 1);
        break;
    case 44:
        if (!sCampAndGate(level))
            return false;
        sList(level, {413, 408, 409, 410}, 0);
        sWaypointAndShrines(level);
        sList(level, {395, 400, 398, 404, 405}, 0);
        sList(level, {411}, 1);
        sList(level, {411}, 1);
        break;
    case 45:
        if (!OutdoorsAct1PlaceGate(level))
            return false;
        break;
    case 46:
        // Five pieces run along the top from x 8 to 387 at (0, 0), four more down the left side to
        // y 8. The fields are in CampPiece order, so {383, 2, 6, 0} is file 2 at (6, 0).
        for (const CampPiece& p : {CampPiece{384, 0, 8, 0},
                                   {383, 2, 6, 0},
                                   {383, 1, 4, 0},
                                   {383, 0, 2, 0},
                                   {387, 0, 0, 0},
                                   {385, 0, 0, 2},
                                   {385, 1, 0, 4},
                                   {385, 2, 0, 6},
                                   {386, 0, 0, 8}})
            if (!sPlace(level, p.id, p.x, p.y, p.file))
                return false;
        if (!sPlace(level, 394, 4, 4, -1))
            return false;
        OutdoorsAct1BorderSubst(level);
        OutdoorsMarkShrineSpots(level, 5);
        OutdoorsAct1PlaceRuins(level);
        break;
    case 134:
        if (!sPlace(level, 394, 4, 4, -1))
            return false;
        OutdoorsAct1BorderSubst(level);
        OutdoorsAct1PlaceRuins(level);
        OutdoorsMarkShrineSpots(level, 5);
        break;
    default:
        break;
    }
    return !DrlgActFailed(level->act);
}
