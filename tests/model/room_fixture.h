// Hand-made rooms for the collision and path tests: rectangles of subtiles with their own
// maps, near-room lists and unit lists, served to the model through its room hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/collision_map.h"
#include "model/room_hooks.h"
#include "model/units/unit.h"

struct TestRoom
{
    std::int32_t coords[8]{};
    CollisionMap* map = nullptr;
    std::vector<DungeonRoom*> near;
    Unit* units = nullptr;
    Unit* updated = nullptr;
    std::int32_t playerCount = 0;
    bool client = false;
    bool town = false;
};

inline TestRoom* AsTest(DungeonRoom* room) { return reinterpret_cast<TestRoom*>(room); }

class TestRooms
{
  public:
    TestRooms() { install(); }
    ~TestRooms()
    {
        install(); // another set may have been torn down first
        for (auto& room : rooms_)
            CollisnFreeRoomMap(0, reinterpret_cast<DungeonRoom*>(room.get()));
        RoomSetHooks(nullptr);
    }
    static void install()
    {
        RoomHooks hooks{};
        hooks.getMap = [](DungeonRoom* r) { return AsTest(r)->map; };
        hooks.setMap = [](DungeonRoom* r, CollisionMap* m) { AsTest(r)->map = m; };
        hooks.getCoords = [](DungeonRoom* r, std::int32_t c[8])
        {
            for (int i = 0; i < 8; ++i)
                c[i] = AsTest(r)->coords[i];
        };
        hooks.getNearRooms = [](DungeonRoom* r, DungeonRoom* const** out)
        {
            *out = AsTest(r)->near.data();
            return static_cast<std::int32_t>(AsTest(r)->near.size());
        };
        hooks.isTownRoom = [](DungeonRoom* r) { return AsTest(r)->town; };
        hooks.unitListHead = [](DungeonRoom* r) { return &AsTest(r)->units; };
        hooks.updatedListHead = [](DungeonRoom* r) { return &AsTest(r)->updated; };
        hooks.changePlayerCount = [](DungeonRoom* r, std::int32_t d) { AsTest(r)->playerCount += d; };
        hooks.isClientRoom = [](DungeonRoom* r) { return AsTest(r)->client; };
        RoomSetHooks(&hooks);
    }
    // A room of w x h subtiles at (x, y) with a zeroed map; every room made so far becomes
    // its neighbour and it theirs.
    DungeonRoom* add(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
    {
        auto room = std::make_unique<TestRoom>();
        std::int32_t c[8] = {x, y, w, h, x / 5, y / 5, (w + 4) / 5, (h + 4) / 5};
        for (int i = 0; i < 8; ++i)
            room->coords[i] = c[i];
        auto* handle = reinterpret_cast<DungeonRoom*>(room.get());
        for (auto& other : rooms_)
        {
            other->near.push_back(handle);
            room->near.push_back(reinterpret_cast<DungeonRoom*>(other.get()));
        }
        rooms_.push_back(std::move(room));
        CollisnAllocRoomMap(0, handle);
        return handle;
    }
    // Draws a picture into the maps: '#' is 0x01 (wall), '.' nothing; row 0 at y0.
    void draw(DungeonRoom* any, std::int32_t x0, std::int32_t y0, const std::vector<std::string>& rows,
              std::uint16_t bits = 0x01)
    {
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] == '#')
                    CollisnSetMaskAt(any, x0 + static_cast<std::int32_t>(c), y0 + static_cast<std::int32_t>(r),
                                     bits);
    }

  private:
    std::vector<std::unique_ptr<TestRoom>> rooms_;
};
