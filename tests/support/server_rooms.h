// Hand-made rooms for server tests and benchmarks: one act and a row of square rooms,
// each near itself and its neighbours, with no generator behind them.
#pragma once

#include <memory>
#include <vector>

#include "levels/drlg/drlg_types.h"
#include "util/mem.h"

struct ServerTestRooms
{
    std::unique_ptr<DungeonAct> act = std::make_unique<DungeonAct>();
    std::vector<std::unique_ptr<DungeonRoom>> rooms;
    std::vector<std::vector<DungeonRoom*>> nearLists;

    // n rooms of size subtiles side by side along x; room i is near i-1, i and i+1.
    void Make(int n, int size)
    {
        for (int i = 0; i < n; ++i)
        {
            auto room = std::make_unique<DungeonRoom>();
            room->act = act.get();
            room->subtileRect = {i * size, 0, size, size};
            room->tileRect = {i * size / 5, 0, size / 5, size / 5};
            rooms.push_back(std::move(room));
        }
        nearLists.resize(n);
        for (int i = 0; i < n; ++i)
        {
            for (int j = i - 1; j <= i + 1; ++j)
                if (j >= 0 && j < n)
                    nearLists[i].push_back(rooms[j].get());
            rooms[i]->nearRooms = nearLists[i].data();
            rooms[i]->nearCount = static_cast<std::uint32_t>(nearLists[i].size());
            if (i + 1 < n)
                rooms[i]->next = rooms[i + 1].get();
        }
        act->firstRoom = rooms.empty() ? nullptr : rooms[0].get();
    }

    // The client lists the level code grew in each room.
    ~ServerTestRooms()
    {
        for (auto& r : rooms)
            if (r->clients)
                POOL_FREE(0, r->clients);
    }
};
