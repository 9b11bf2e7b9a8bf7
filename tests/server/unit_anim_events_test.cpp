/*
 * Checks which timed events a unit gets when its animation starts, restarts or stands still, and
 * how long a teleport mark lasts. The animation tests fill in a bare Unit on the stack, let the
 * server queue its events and compare the unit's whole event list with frame numbers worked out by
 * hand. The teleport test places a player in a two-room game and runs real frames past the mark's
 * expiry.
 */
#include "frame_fixture.h"
#include "model/players/player_modes.h"
#include "model/units/unit_position.h"
#include "server/unit_anim_events.h"
#include "tables/anim/anim_data.h"

namespace
{
using AnimEventsTest = FrameTest;

struct Queued
{
    std::uint32_t type, due, p1, p2;
    bool operator==(const Queued&) const = default;
};

// Follows the unit's own chain of events and sorts the copies by due frame, so expectations do not
// depend on the chain's order. Events due on the same frame would come out in no fixed order.
std::vector<Queued> sQueued(Unit* u)
{
    std::vector<Queued> out;
    for (auto* n = static_cast<EventNode*>(u->events); n; n = n->nextOfUnit)
        out.push_back({n->type, n->due, n->param1, n->param2});
    std::sort(out.begin(), out.end(), [](const Queued& a, const Queued& b) { return a.due < b.due; });
    return out;
}

TEST_F(AnimEventsTest, FrameEventsAndTheModeEndFollowTheAnimation)
{
    AnimDataRecord anim{};
    anim.nEvents[3] = 1;
    anim.nEvents[7] = 1;
    Unit u{};
    u.unitType = UNIT_MONSTER;
    u.animData = &anim;
    // Counted in 1/256 of a frame: 2560 at speed 256 lasts 10 game frames, so the mode ends at
    // 1010.
    u.frameCount = 10 * 256;
    u.animSpeed = 256;
    Game()->frameCount = 1000;
    SUnitQueueAnimEvents(Game(), &u);
    EXPECT_EQ(sQueued(&u), (std::vector<Queued>{{0, 1003, 1, 0}, {0, 1007, 1, 1}, {1, 1010, 0, 0}}));
    EXPECT_EQ(u.animStartFrame, 1000 * 256);

    // Four frames later the animation is restarted as if it began 5 frames ago.
    Game()->frameCount = 1004;
    // Frame 3 is already behind position 5, so only frame 7 is queued again, at 1004 + (7 - 5) =
    // 1006, and the end at 1004 + (10 - 5) = 1009.
    SUnitRestartModeEvents(Game(), &u, 5);
    EXPECT_EQ(sQueued(&u), (std::vector<Queued>{{0, 1006, 1, 0}, {1, 1009, 0, 0}}));

    SUnitRemoveModeEvents(Game(), &u);
    // At speed 0 no animation frame is ever reached: only the end is queued, one game frame on.
    u.animSpeed = 0;
    SUnitQueueAnimEvents(Game(), &u);
    EXPECT_EQ(sQueued(&u), (std::vector<Queued>{{1, 1005, 0, 0}}));
    EventClearUnitEvents(Game(), &u);
}

// A player's sequence queues the events of its own rows; its mode's record (none of its own, or
// another mode's) has none of them.
TEST_F(AnimEventsTest, APlayersSequenceQueuesTheEventsOfItsRows)
{
    const AnimSeqRecord* seq = AnimSeqGetPlayerRecord(1, 0);
    ASSERT_NE(seq, nullptr);
    std::uint32_t hit = 0;
    while (hit < seq->dwFrames && seq->pFrames[hit].nEvent != 1)
        ++hit;
    ASSERT_LT(hit, seq->dwFrames);
    AnimDataRecord anim{};
    anim.nEvents[3] = 1;
    Unit u{};
    u.unitType = UNIT_PLAYER;
    u.mode = PLRMODE_SEQUENCE;
    u.animData = &anim;
    u.seqFrames = seq->pFrames;
    u.seqLength = u.frameCount = static_cast<std::int32_t>(seq->dwFrames * 256);
    u.animSpeed = 256;
    Game()->frameCount = 1000;
    SUnitQueueAnimEvents(Game(), &u);
    EXPECT_EQ(sQueued(&u), (std::vector<Queued>{{0, 1000 + hit, 1, 0}, {1, 1000 + seq->dwFrames, 0, 0}}));
    EventClearUnitEvents(Game(), &u);

    u.mode = 7; // out of the sequence the record's events hold
    u.seqFrames = nullptr;
    SUnitQueueAnimEvents(Game(), &u);
    EXPECT_EQ(sQueued(&u), (std::vector<Queued>{{0, 1003, 1, 0}, {1, 1000 + seq->dwFrames, 0, 0}}));
    EventClearUnitEvents(Game(), &u);
}

int gCleared = 0;

TEST_F(AnimEventsTest, ATeleportMarkLastsFiftyFramesFromTheFirstTeleport)
{
    MakeRooms(2);
    gCleared = 0;
    SUnitSetTeleportClearHook([](SGAMEDATA*, Unit*) { ++gCleared; });
    Unit* player = Place(UNIT_PLAYER, 0, 5, 5, 1);
    ASSERT_EQ(SUnitTeleport(Game(), player, nullptr, 50, 10, 1, 0), 1);
    EXPECT_EQ(UnitsGetRoom(player), rooms_[1]);
    EXPECT_EQ(UnitsGetX(player), 50);
    for (int i = 0; i < 30; ++i)
        GameRunFrame(Game());
    // 30 of the mark's 50 frames are gone. This teleport must not start it afresh, so 19 more
    // frames clear nothing and the 20th does.
    ASSERT_EQ(SUnitTeleport(Game(), player, nullptr, 10, 10, 1, 0), 1);
    EXPECT_EQ(UnitsGetRoom(player), rooms_[0]);
    for (int i = 0; i < 19; ++i)
        GameRunFrame(Game());
    EXPECT_EQ(gCleared, 0);
    GameRunFrame(Game());
    EXPECT_EQ(gCleared, 1);
    // A mark renewed at frame 30 would run out at frame 80, so running on to frame 90 would show a
    // second clearing.
    for (int i = 0; i < 40; ++i)
        GameRunFrame(Game());
    EXPECT_EQ(gCleared, 1);
    EXPECT_EQ(EventGetUnitEventFrame(Game(), player, EVENT_TELEPORT_EXPIRY), 0u);
    EXPECT_EQ(SUnitTeleport(Game(), player, nullptr, 500, 10, 1, 0), 0); // outside every room
    SUnitSetTeleportClearHook(nullptr);
}
} // namespace
