/*
 * Feeds the waypoint lookups from the levels table: one function gives the row count, the other a
 * row's waypoint byte, and both are read afresh at each lookup once WaypointUseLevelsTable has
 * installed them.
 */
#include "tables/waypoint_levels.h"

#include <algorithm>
#include <cstdint>

#include "tables/levels.h"
#include "tables/waypoint.h"

namespace
{
// A negative count becomes 0; cast directly, it would turn into a huge bound.
std::uint32_t sLevelCount() { return static_cast<std::uint32_t>(std::max(DataTblsGetLevelsCount(), 0)); }

bool sLevelWaypoint(std::uint32_t levelId, std::uint8_t* waypoint)
{
    const LevelsRecord* row =
        levelId < sLevelCount() ? DataTblsGetLevelRecord(static_cast<std::int32_t>(levelId)) : nullptr;
    if (!row)
        return false;
    *waypoint = row->nWaypoint;
    return true;
}
} // namespace

void WaypointUseLevelsTable()
{
    static const WaypointLevelSource source{sLevelCount, sLevelWaypoint};
    WaypointSetLevelSource(&source);
}
