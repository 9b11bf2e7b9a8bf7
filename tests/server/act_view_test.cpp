// A viewer walking the server's act keeps exactly the near rooms of its room, and a client's
// copy fed those rooms by their keys holds a room at every key, built as the server built it.
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_status.h"
#include "players/generated_act_fixture.h"
#include "world/act_view.h"
#include "world/room_digest.h"

#include <set>
#include <vector>

namespace
{
// The set holds the view across the whole walk, while the two vectors log one move and are cleared
// before the next. A set would swallow a repeated add or a stray removal, so those are counted
// apart: twice for a room added while still held, unknown for a removal of a room not held. Both
// must end at 0.
struct Seen
{
    std::set<DungeonRoom*> rooms;
    std::vector<DungeonRoom*> added, removed;
    int twice = 0, unknown = 0;
};

// The callbacks capture nothing, so their state travels through the context pointer. The result
// keeps the raw pointer to seen, which has to outlive each move made with it.
WorldViewChange sTrack(Seen* seen)
{
    WorldViewChange change;
    change.added = [](DungeonRoom* room, void* context)
    {
        auto* s = static_cast<Seen*>(context);
        s->twice += s->rooms.insert(room).second ? 0 : 1;
        s->added.push_back(room);
    };
    change.removed = [](DungeonRoom* room, void* context)
    {
        auto* s = static_cast<Seen*>(context);
        s->unknown += s->rooms.erase(room) ? 0 : 1;
        s->removed.push_back(room);
    };
    change.context = seen;
    return change;
}

int sMadeRooms = 0;

// Finds a record by level id and tile corner, the parts of the key that mean the same in both
// acts; room pointers belong to one act. A missing level gives null, as does a corner no record
// has.
DrlgRoomRecord* sRecordAt(DungeonAct* act, const WorldRoomKey& key)
{
    DrlgLevel* level = DrlgGetLevel(DungeonGetActDrlg(act), key.levelId);
    for (DrlgRoomRecord* r = level ? level->firstRoom : nullptr; r; r = r->nextInLevel)
        if (r->tileRect.x == key.tileX && r->tileRect.y == key.tileY)
            return r;
    return nullptr;
}
} // namespace

TEST_F(GeneratedActTest, AWalkKeepsTheNearRoomsAndTheClientsCopyFollowsByKey)
{
    WorldActSpec spec;
    spec.seed = Game()->initSeed, spec.client = true, spec.difficulty = Game()->difficulty;
    // This callback takes no context, hence the file-level counter, zeroed before the act is made.
    spec.newRoom = [](DungeonRoom*) { ++sMadeRooms; };
    sMadeRooms = 0;
    const char* why = nullptr;
    DungeonAct* client = WorldMakeAct(spec, &why);
    ASSERT_NE(client, nullptr) << why;

    DrlgLevel* town = DrlgGetLevel(act_->drlg, DungeonGetTownLevelId(0));
    ASSERT_TRUE(town->firstRoom || DrlgInitLevel(town));
    Seen seen;
    const WorldViewChange change = sTrack(&seen);
    DungeonRoom* standing = nullptr;
    int steps = 0, compared = 0;
    for (DrlgRoomRecord* r = town->firstRoom; r; r = r->nextInLevel, ++steps)
    {
        DungeonRoom* to = DrlgRoomEnsureBuilt(r);
        ASSERT_NE(to, nullptr);
        seen.added.clear(), seen.removed.clear();
        WorldMoveView(standing, to, change);
        const std::set<DungeonRoom*> near(to->nearRooms, to->nearRooms + to->nearCount);
        ASSERT_EQ(seen.rooms, near) << "step " << steps;
        // standing is still the room being left here, and null on the first step, when nothing can
        // have been seen before.
        for (DungeonRoom* a : seen.added)
            EXPECT_FALSE(WorldIsNearRoom(standing, a)) << "a room already seen was added again";
        for (DungeonRoom* a : seen.added)
            WorldActivateRoom(client, WorldRoomKeyOf(a), nullptr);
        for (DungeonRoom* g : seen.removed)
            WorldReleaseRoom(client, WorldRoomKeyOf(g), nullptr);
        for (DungeonRoom* room : seen.rooms)
        {
            DrlgRoomRecord* mine = sRecordAt(client, WorldRoomKeyOf(room));
            ASSERT_NE(mine, nullptr) << "the client finds no room at the server's key";
            // A record without a built room is passed over, so the count of comparisons is checked
            // after the walk: without it, a client that built nothing would pass.
            if (!mine->publicRoom)
                continue;
            RoomDigest a, b;
            ASSERT_TRUE(RoomDigestOf(mine->publicRoom, &a));
            ASSERT_TRUE(RoomDigestOf(room, &b));
            std::int32_t x = 0, y = 0;
            EXPECT_FALSE(RoomDigestFirstDifference(a, b, &x, &y)) << x << "," << y;
            ++compared;
        }
        standing = to;
    }
    EXPECT_EQ(seen.twice, 0);
    EXPECT_EQ(seen.unknown, 0);
    EXPECT_GT(compared, 10);
    EXPECT_GT(sMadeRooms, 0) << "the client's new-room callback was set";

    // Out of the act: every room goes, and a second move to nowhere changes nothing.
    seen.removed.clear();
    // The view equals the near rooms of the last room, so leaving must remove exactly that many.
    WorldMoveView(standing, nullptr, change);
    EXPECT_TRUE(seen.rooms.empty());
    EXPECT_EQ(seen.removed.size(), static_cast<std::size_t>(standing->nearCount));
    WorldMoveView(nullptr, nullptr, change);
    EXPECT_EQ(seen.unknown, 0);
    for (DungeonRoom* g : seen.removed)
        WorldReleaseRoom(client, WorldRoomKeyOf(g), nullptr);
    DungeonFreeAct(client);
}

TEST(WorldMakeAct, AnActTheWireNamesThatDoesNotExistIsRefused)
{
    // 0x10000 has its low 16 bits all zero: a check made after narrowing the number would take it
    // for act 0.
    for (std::uint32_t act : {5u, 7u, 255u, 0x10000u})
        for (bool client : {false, true})
        {
            WorldActSpec spec;
            spec.act = act, spec.client = client;
            const char* why = nullptr;
            EXPECT_EQ(WorldMakeAct(spec, &why), nullptr) << act;
            EXPECT_STREQ(why, "no such act");
        }
}
