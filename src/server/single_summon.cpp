/*
 * Keeps one process-wide map from game pointer, owner type and owner id to a summon's id, so a
 * game's entries have to be dropped before its address can serve another game.
 */
#include "server/single_summon.h"

#include <map>
#include <tuple>

#include "model/units/unit.h"

namespace
{
using Key = std::tuple<const SGAMEDATA*, std::uint32_t, std::uint32_t>;
std::map<Key, std::uint32_t>& sTable()
{
    static std::map<Key, std::uint32_t> table;
    return table;
}
} // namespace

std::uint32_t SUnitGetSingleSummonId(SGAMEDATA* game, const Unit* owner)
{
    if (!game || !owner)
        return SUNIT_NO_SUMMON;
    const auto it = sTable().find({game, owner->unitType, owner->unitId});
    return it == sTable().end() ? SUNIT_NO_SUMMON : it->second;
}

void SUnitSetSingleSummonId(SGAMEDATA* game, const Unit* owner, std::uint32_t id)
{
    if (!game || !owner)
        return;
    const Key key{game, owner->unitType, owner->unitId};
    if (id == SUNIT_NO_SUMMON)
        sTable().erase(key);
    else
        sTable()[key] = id;
}

void SUnitForgetSingleSummons(SGAMEDATA* game)
{
    auto& table = sTable();
    // Erasing yields the next iterator, because the erased one can no longer be advanced.
    for (auto it = table.begin(); it != table.end();)
        it = std::get<0>(it->first) == game ? table.erase(it) : std::next(it);
}
