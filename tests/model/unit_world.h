// Units standing in hand-made rooms for the search, distance and type-data tests: players,
// monsters and missiles on paths, objects and items on static positions, all freed with
// the world. A small missile table gives missiles of the sizes the tests ask for.
#pragma once

#include <cstring>
#include <vector>

#include "model/paths/dynamic_path.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "room_fixture.h"
#include "tables/missiles.h"

class UnitWorld
{
  public:
    // Missile classes: 0 size 1, 1 size 1 with the explosion flag, 2 size 3, 3 size 2.
    UnitWorld()
    {
        MissilesRecord rows[4]{};
        rows[0].nSize = 1;
        rows[1].nSize = 1;
        rows[1].wFlags = MISSILES_FLAG_EXPLOSION;
        rows[2].nSize = 3;
        rows[3].nSize = 2;
        DataTblsSetMissilesRows(rows, sizeof rows);
    }
    ~UnitWorld()
    {
        for (Unit* unit : units_)
        {
            if (UnitsGetRoom(unit))
                UnitsRemoveFromRoom(unit);
            if (UnitsIsStaticType(unit->unitType))
                UnitsFreeStaticPosition(unit);
            else
            {
                PathFree(0, static_cast<DynamicPath*>(unit->position));
                unit->position = nullptr;
            }
            UnitsFree(unit);
        }
        DataTblsFreeMissiles();
    }
    Unit* make(std::uint32_t type, DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t classId = 0,
               std::uint32_t mode = 1)
    {
        Unit* unit = UnitsAlloc(0, type);
        unit->unitId = static_cast<std::uint32_t>(units_.size() + 1);
        unit->classId = classId;
        unit->mode = mode;
        if (UnitsIsStaticType(type))
        {
            UnitsAllocStaticPosition(unit);
            UnitsSetStaticPosition(unit, room, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (room)
                UnitsAddToRoom(unit, room);
        }
        else
            PathAlloc(0, room, x, y, unit, 0);
        units_.push_back(unit);
        return unit;
    }
    const std::vector<Unit*>& all() const { return units_; }

    TestRooms rooms;

  private:
    std::vector<Unit*> units_;
};
