// Units for the object model tests: made with their extended stat list, freed at the end
// of the test with everything the test hung on them.
#pragma once

#include <memory>
#include <vector>

#include "model/items/item_data.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"

class ModelUnits
{
  public:
    ~ModelUnits()
    {
        for (Unit* unit : units_)
            UnitsFree(unit);
    }
    // A unit of the type with an extended list; items get item data of their own.
    Unit* make(std::uint32_t type, std::uint32_t id, std::uint32_t classId = 0,
               StatChangeCallback callback = nullptr, void* argument = nullptr)
    {
        Unit* unit = UnitsAlloc(0, type);
        unit->unitId = id;
        unit->classId = classId;
        if (type == UNIT_ITEM)
        {
            items_.push_back(std::make_unique<ItemData>());
            unit->typeData = items_.back().get();
        }
        StatsAllocUnitStatsEx(unit, 0, callback, argument);
        units_.push_back(unit);
        return unit;
    }

  private:
    std::vector<Unit*> units_;
    std::vector<std::unique_ptr<ItemData>> items_;
};

// The effective value of a stat at layer 0.
inline std::int32_t Total(const Unit* unit, std::int32_t stat) { return StatsGetUnitStat(unit, stat, 0); }
