// A game with hand-made rooms for the frame tests: one act, a row of rooms each near
// itself and its neighbours, and players and items put into them directly.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "util/mem.h"
#include "server/act_rooms.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server_fixture.h"
#include "support/server_rooms.h"

// Points act 0 of a created game at rooms the fixture builds itself, so frame code runs on a map
// of known size. After SetUp a test calls MakeRooms and then Place, which indexes rooms_. The act
// belongs to world_, so TearDown clears out the units and takes the act back from the game before
// the base class tears down. MessagesTo reads what net_ recorded.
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
        Game()->acts[0] = world_.act.get();
    }

    void TearDown() override
    {
        if (SGAMEDATA* game = Game())
        {
            // Clients let go of their rooms and units first, so that none keeps a pointer to a
            // unit removed below.
            for (GameClient* c = game->clientList; c; c = c->nextInGame)
            {
                ClientsChangeRooms(game, c, nullptr);
                c->playerUnit = nullptr;
            }
            SUnitRemoveAllUnits(game);
            LevelFreeRoomUnitRefs(game);
            game->acts[0] = nullptr;
        }
        GameSetFrameHooks(nullptr);
        ServerTest::TearDown();
    }

    void MakeRooms(int n)
    {
        world_.Make(n, kRoomSize);
        for (auto& r : world_.rooms)
            rooms_.push_back(r.get());
    }

    // x and y count from the room's corner: with kRoomSize 40, room 2 and x 5 give 85.
    Unit* Place(std::uint32_t type, int room, int x, int y, std::uint32_t mode = 3)
    {
        return SUnitCreateUnit(type, 0, room * kRoomSize + x, y, Game(), rooms_[room], SUNIT_CREATE_PLACE, mode,
                               0);
    }

    // Every message of the client's game packets, split by the transport's length rule.
    std::vector<std::vector<std::uint8_t>> MessagesTo(std::int32_t id);

    ServerTestRooms world_;
    std::vector<DungeonRoom*> rooms_;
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
            // A length of zero would never move `at` forward, so the rest of such a packet is
            // dropped.
            if (NetServerPacketLength(p.bytes.data() + at, p.bytes.size() - at, &length) != 1 || length <= 0)
                break;
            out.emplace_back(p.bytes.begin() + at, p.bytes.begin() + at + length);
            at += length;
        }
    }
    return out;
}
