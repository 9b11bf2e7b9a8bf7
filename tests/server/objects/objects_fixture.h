// A game of hand-made rooms with collision maps and the sample tables, whose rooms can be
// put into a level (a generator room and level of their own) for the object code.
#pragma once

#include <memory>
#include <vector>

#include "../players/commands_fixture.h"
#include "levels/drlg/drlg_types.h"
#include "model/object_data.h"
#include "server/objects/object_events.h"
#include "server/objects/object_operate.h"
#include "server/objects/object_populate.h"
#include "server/objects/object_region.h"
#include "server/objects/objects.h"
#include "tables/objects.h"

class ObjectsTest : public CommandTest
{
  protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ObjModeSetTickSource([] { return sTicks; });
        sTicks = 100000;
    }
    void TearDown() override
    {
        ObjModeSetTickSource(nullptr);
        CommandTest::TearDown();
        for (auto& r : drlgRooms_)
        {
            while (PresetUnit* u = r->presetUnits)
            {
                r->presetUnits = u->next;
                POOL_FREE(0, u);
            }
        }
    }

    // Puts room i into the level (each room gets a generator room of its own).
    DungeonRoom* InLevel(int i, std::int32_t levelId)
    {
        auto level = std::make_unique<DrlgLevel>();
        level->levelId = levelId;
        auto drlg = std::make_unique<DrlgRoomRecord>();
        drlg->level = level.get();
        rooms_[i]->drlgRoom = drlg.get();
        levels_.push_back(std::move(level));
        drlgRooms_.push_back(std::move(drlg));
        return rooms_[i];
    }

    Unit* Make(std::uint32_t cls, int x, int y, std::uint32_t mode = 0)
    {
        return ObjectsCreateObject(Game(), RoomAt(x), cls, x, y, mode);
    }

    std::vector<Unit*> ObjectsIn(DungeonRoom* room)
    {
        std::vector<Unit*> out;
        for (Unit* u = room->units; u; u = u->nextInRoom)
            if (u->unitType == UNIT_OBJECT)
                out.push_back(u);
        return out;
    }

    int Operate(Unit* player, Unit* object)
    {
        int out = 0;
        return static_cast<int>(ObjModeRunOperateFunc(Game(), player, UNIT_OBJECT, object->unitId, &out));
    }

    static inline std::uint32_t sTicks = 0;
    std::vector<std::unique_ptr<DrlgLevel>> levels_;
    std::vector<std::unique_ptr<DrlgRoomRecord>> drlgRooms_;
};
