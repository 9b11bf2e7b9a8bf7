// The two sides build one world: a client's act, built as the server tells it the rooms
// near a walking player (and freed as they fall out of sight), gives every room the tiles
// and collision map the server's act gave the room at the same place, which the server
// built through its own status rings in another order.
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "levels/drlg/drlg_status.h"
#include "players/generated_act_fixture.h"
#include "world/room_digest.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
class RoomAgreementTest : public GeneratedActTest
{
  protected:
    void TearDown() override
    {
        if (client_)
            DungeonFreeAct(client_);
        GeneratedActTest::TearDown();
    }
    static DrlgRoomRecord* Same(DrlgLevel* level, const DrlgRect& at)
    {
        for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
            if (r->tileRect.x == at.x && r->tileRect.y == at.y && r->tileRect.width == at.width)
                return r;
        return nullptr;
    }
    DungeonAct* client_ = nullptr;
};
} // namespace

TEST_F(RoomAgreementTest, AWalkingClientBuildsEveryRoomAsTheServerDid)
{
    client_ = DungeonAllocAct(0, Game()->initSeed, 1, nullptr, Game()->difficulty, 0,
                              std::uint32_t(DungeonGetTownLevelId(0)), nullptr, nullptr);
    ASSERT_NE(client_, nullptr) << DungeonGetLastError();
    DrlgAct* server = act_->drlg;
    DrlgAct* client = DungeonGetActDrlg(client_);
    int compared = 0, rebuilt = 0;
    std::set<const DrlgRoomRecord*> freed;
    // The town, then the fields beside it, walked room by room in the server's list order
    // backwards, as a player would cross them in some order of its own.
    for (std::int32_t levelId : {DungeonGetTownLevelId(0), 2})
    {
        DrlgLevel* level = DrlgGetLevel(server, levelId);
        ASSERT_TRUE(level->firstRoom || DrlgInitLevel(level)) << DrlgGetActError(server);
        std::vector<DrlgRoomRecord*> walk;
        for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
            walk.insert(walk.begin(), r);
        DrlgRoomRecord* standing = nullptr;
        std::vector<std::pair<std::int32_t, DrlgRect>> told;
        for (DrlgRoomRecord* room : walk)
        {
            // The server moves the player: its rings build the rooms near the new one.
            DrlgMoveRoomRef(standing, room);
            standing = room;
            std::vector<std::pair<std::int32_t, DrlgRect>> now;
            for (std::uint32_t i = 0; i < room->nearCount; ++i)
                if (room->nearRooms[i] && room->nearRooms[i]->publicRoom)
                    now.push_back({DrlgRoomGetLevelId(room->nearRooms[i]), room->nearRooms[i]->tileRect});
            // The client is told the near rooms: it adds those it has not, drops the others.
            for (const auto& [id, r] : now)
                DrlgAddRoomRefAt(client, id, r.x, r.y, nullptr);
            for (const auto& [id, r] : told)
            {
                bool still = false;
                for (const auto& n : now)
                    still = still || (n.first == id && n.second.x == r.x && n.second.y == r.y);
                if (still)
                    continue;
                DrlgReleaseRoomRefAt(client, id, r.x, r.y, nullptr);
                // Out of sight, a client's room goes with its tiles.
                if (DrlgRoomRecord* gone = Same(DrlgGetLevel(client, id), r); gone && !gone->publicRoom)
                    freed.insert(gone);
            }
            told = now;
            ASSERT_FALSE(DrlgActFailed(client)) << DrlgGetActError(client);
            // Every room the client holds now agrees with the server's room there.
            for (const auto& [id, r] : now)
            {
                DrlgRoomRecord* mine = Same(DrlgGetLevel(client, id), r);
                DrlgRoomRecord* theirs = Same(DrlgGetLevel(server, id), r);
                ASSERT_TRUE(mine && theirs) << id << " " << r.x << "," << r.y;
                if (!mine->publicRoom)
                    continue;
                RoomDigest a, b;
                ASSERT_TRUE(RoomDigestOf(mine->publicRoom, &a));
                ASSERT_TRUE(RoomDigestOf(DrlgRoomEnsureBuilt(theirs), &b));
                std::int32_t x = 0, y = 0;
                EXPECT_FALSE(RoomDigestFirstDifference(a, b, &x, &y))
                    << "level " << id << " room " << r.x << "," << r.y << ": first differing subtile " << x << ","
                    << y;
                ++compared;
                rebuilt += freed.erase(mine) ? 1 : 0;
            }
        }
        DrlgMoveRoomRef(standing, nullptr);
        for (const auto& [id, r] : told)
            DrlgReleaseRoomRefAt(client, id, r.x, r.y, nullptr);
    }
    EXPECT_GT(compared, 50);
    EXPECT_GT(rebuilt, 0) << "some rooms were compared again after the client freed and rebuilt them";
}
