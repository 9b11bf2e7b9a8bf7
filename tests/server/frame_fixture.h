// A game with hand-made rooms for the frame tests: one act, a row of rooms each near
// itself and its neighbours, and players and items put into them directly.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "levels/drlg_types.h"
#include "levels/dungeon.h"
#include "util/mem.h"
#include "server/act_rooms.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server_fixture.h"

class FrameTest : public ServerTest
{
  protected:
    static constexpr int kRoomSize = 40;

    void SetUp() override
    {
        ServerTest::SetUp();
        GameResetFrameDriver();
        GameSetFrameHooks(nullptr);
        CreateGame(1);
        act_ = std::make_unique<DungeonAct>();
        Game()->acts[0] = act_.get();
    }

    void TearDown() override
    {
        if (SGAMEDATA* game = Game())
        {
            for (GameClient* c = game->clientList; c; c = c->nextInGame)
            {
                ClientsChangeRooms(game, c, nullptr);
                c->playerUnit = nullptr;
            }
            SUnitRemoveAllUnits(game);
            LevelFreeRoomUnitRefs(game);
            game->acts[0] = nullptr;
        }
        for (auto& r : rooms_)
            if (r->clients)
                POOL_FREE(0, r->clients);
        GameSetFrameHooks(nullptr);
        ServerTest::TearDown();
    }

    // n rooms side by side along x; room i is near i-1, i and i+1.
    void MakeRooms(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            auto room = std::make_unique<DungeonRoom>();
            room->act = act_.get();
            room->subtileRect = {i * kRoomSize, 0, kRoomSize, kRoomSize};
            room->tileRect = {i * kRoomSize / 5, 0, kRoomSize / 5, kRoomSize / 5};
            rooms_.push_back(std::move(room));
        }
        near_.resize(n);
        for (int i = 0; i < n; ++i)
        {
            for (int j = i - 1; j <= i + 1; ++j)
                if (j >= 0 && j < n)
                    near_[i].push_back(rooms_[j].get());
            rooms_[i]->nearRooms = near_[i].data();
            rooms_[i]->nearCount = static_cast<std::uint32_t>(near_[i].size());
            if (i + 1 < n)
                rooms_[i]->next = rooms_[i + 1].get();
        }
        act_->firstRoom = rooms_[0].get();
    }

    Unit* Place(std::uint32_t type, int room, int x, int y, std::uint32_t mode = 3)
    {
        return SUnitCreateUnit(type, 0, room * kRoomSize + x, y, Game(), rooms_[room].get(), SUNIT_CREATE_PLACE,
                               mode, 0);
    }

    // Every message of the client's game packets, split by the transport's length rule.
    std::vector<std::vector<std::uint8_t>> MessagesTo(std::int32_t id);

    std::unique_ptr<DungeonAct> act_;
    std::vector<std::unique_ptr<DungeonRoom>> rooms_;
    std::vector<std::vector<DungeonRoom*>> near_;
};

inline std::vector<std::vector<std::uint8_t>> FrameTest::MessagesTo(std::int32_t id)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (const SentPacket& p : net_.sent)
    {
        if (p.clientId != id || p.mode != 1)
            continue;
        std::size_t at = 0;
        while (at < p.bytes.size())
        {
            int length = 0;
            if (NetServerPacketLength(p.bytes.data() + at, p.bytes.size() - at, &length) != 1 || length <= 0)
                break;
            out.emplace_back(p.bytes.begin() + at, p.bytes.begin() + at + length);
            at += length;
        }
    }
    return out;
}
