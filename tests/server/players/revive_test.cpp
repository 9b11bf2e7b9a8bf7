// On a generated act: reviving a dead player (it goes back to its act's town, whole; a
// hardcore character leaves the game instead) and a portal whose partner's room is gone.
#include "generated_act_fixture.h"

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_room.h"
#include "levels/drlg/drlg_status.h"
#include "model/paths/line_trace.h"
#include "server/objects/objects.h"
#include "model/units/unit_states.h"
#include "server/game/server_frame.h"

namespace
{
// Each test starts from DeadInCaves, then drives the dead unit by client message or direct server
// call and reads the result back from the unit, its client and the client's queue.
class ReviveTest : public GeneratedActTest
{
  protected:
    // A dead player of client 1 in the first room of a cave level.
    Unit* DeadInCaves()
    {
        DrlgLevel* level = DrlgGetLevel(act_->drlg, kCave);
        if (!level || (!level->firstRoom && !DrlgInitLevel(level)) ||
            !DrlgComputeNearRooms(act_->pool, level->firstRoom))
            return nullptr;
        DungeonRoom* room = DrlgRoomEnsureBuilt(level->firstRoom);
        if (!room)
            return nullptr;
        GamePopulateRoom(Game(), room);
        // The search takes spot by address, starting eight subtiles in from the room's corner. The
        // unit is then created in the room the search returns, not in the one it was given.
        CollisnPoint spot{room->subtileRect.x + 8, room->subtileRect.y + 8};
        DungeonRoom* at = CollisnFindFreeSpot(room, &spot, 2, 0x1C09, 0);
        if (!at)
            return nullptr;
        Unit* u = SUnitCreateUnit(UNIT_PLAYER, 1, spot.x, spot.y, Game(), at, SUNIT_CREATE_PLACE, PLRMODE_DEAD, 0);
        // These are the maxima; the revive test expects 6, 8 and 10, each one number lower, to be
        // filled up to them. Values carry eight fraction bits, so 60 points are stored as 15360.
        for (std::int32_t stat : {7, 9, 11})
            StatsSetUnitStat(u, stat, 60 << 8, 0);
        StatsSetUnitStat(u, kVelocityPercent, 100, 0);
        // Cleared here so that finding the flag set after a revive proves the revive set it.
        u->flags &= ~UNITFLAG_SELECTABLE;
        GameClient* client = Client(1);
        // No join runs in this fixture, so the client is tied to the unit and put in game by hand.
        client->playerUnit = u;
        client->state = CLIENT_IN_GAME;
        return u;
    }
    static constexpr std::int32_t kCave = 8;
};

TEST_F(ReviveTest, ADeadPlayerWakesInItsActsTownWithFullLifeManaAndStamina)
{
    Unit* p = DeadInCaves();
    ASSERT_NE(p, nullptr) << DungeonGetLastError();
    ASSERT_EQ(DungeonGetLevelIdOfRoom(UnitsGetRoom(p)), kCave);
    // Drops what is already queued, so the messages examined below come from the revive alone.
    SCmdFreeBlocks(Client(1));
    Client(1)->flagWord |= CLIENT_CHAR_DEAD; // as the death left it
    EXPECT_EQ(Run(p, {0x41}), 0);
    EXPECT_FALSE(Client(1)->flagWord & CLIENT_CHAR_DEAD) << "a revived character saves as alive";
    ASSERT_NE(UnitsGetRoom(p), nullptr);
    EXPECT_EQ(DungeonGetLevelIdOfRoom(UnitsGetRoom(p)), DungeonGetTownLevelId(0));
    EXPECT_EQ(p->mode, static_cast<std::uint32_t>(PLRMODE_TOWN_STAND)) << "standing, the town's way";
    EXPECT_TRUE(p->flags & UNITFLAG_SELECTABLE);
    EXPECT_FALSE(StatesHasState(p, PLRSTATE_NO_ACT));
    // DeadInCaves sets only 7, 9 and 11, so a value of 60 << 8 here must come from the revive.
    for (std::int32_t stat : {6, 8, 10})
        EXPECT_EQ(StatsGetUnitStat(p, stat, 0), 60 << 8) << stat;
    // Each refilled stat is told to the player in its own form (a word: 60 << 8).
    std::vector<int> told;
    // Byte 0 is the message type and byte 1 the stat. Comparing whole vectors also checks the
    // order and that no stat is told twice.
    for (const auto& m : Queued(Client(1)))
        if (m[0] == 0x1E)
            told.push_back(m[1]);
    EXPECT_EQ(told, (std::vector<int>{6, 8, 10}));
    // Alive, a second revive is dropped.
    EXPECT_EQ(Run(p, {0x41}), 0);
    EXPECT_EQ(p->mode, static_cast<std::uint32_t>(PLRMODE_TOWN_STAND));
}

TEST_F(ReviveTest, AHardcoreCharacterLeavesTheGame)
{
    Unit* p = DeadInCaves();
    ASSERT_NE(p, nullptr) << DungeonGetLastError();
    // The same message as in the first test must now remove the client, so nothing is read through
    // the client or the unit afterwards.
    Client(1)->flagWord |= 4;
    EXPECT_EQ(Run(p, {0x41}), 0);
    EXPECT_EQ(Client(1), nullptr);
}

TEST_F(ReviveTest, TravelWithinTheActWaitsForThePortalSkill)
{
    Unit* p = DeadInCaves();
    ASSERT_NE(p, nullptr) << DungeonGetLastError();
    // The helper leaves the unit dead; only its mode is changed, since this test is about travel
    // and not revival.
    p->mode = PLRMODE_STAND;
    DungeonRoom* before = UnitsGetRoom(p);
    // Level 9 is refused with 0 and the room stays the same, while level 0 below returns 1 and
    // moves the player.
    EXPECT_EQ(PlrMsgTravelToLevel(Game(), p, 9, 0), 0);
    EXPECT_EQ(UnitsGetRoom(p), before);
    EXPECT_EQ(PlrMsgTravelToLevel(Game(), p, 0, 0), 1) << "level 0 is the town";
    EXPECT_EQ(DungeonGetLevelIdOfRoom(UnitsGetRoom(p)), DungeonGetTownLevelId(0));
}

TEST_F(ReviveTest, APortalsPartnerRoomIsBuiltBeforeThePartnerIsLookedUp)
{
    Unit* p = DeadInCaves();
    ASSERT_NE(p, nullptr) << DungeonGetLastError();
    Unit* near = ObjectsCreateObject(Game(), UnitsGetRoom(p), 59, UnitsGetX(p) + 3, UnitsGetY(p), 0);
    ASSERT_NE(near, nullptr);
    DrlgLevel* level = DrlgGetLevel(act_->drlg, 9);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->firstRoom || DrlgInitLevel(level));
    DrlgRoomRecord* far = level->firstRoom;
    // If the room were already active, the check after the fetch could not show that the fetch
    // built it.
    ASSERT_EQ(far->publicRoom, nullptr) << "the far room must not be active yet";
    const std::int32_t sx = far->tileRect.x * SUBTILES_PER_TILE + 6, sy = far->tileRect.y * SUBTILES_PER_TILE + 6;
    // The destination is filled in by hand: the position is in subtiles, the room's corner in
    // tiles.
    ObjectServerData* data = ObjectsGetData(near);
    data->partnerLevel = 9;
    data->partnerX = sx;
    data->partnerY = sy;
    data->partnerRoomX = far->tileRect.x;
    data->partnerRoomY = far->tileRect.y;
    // The result is null because near has no owner yet, but the call still has to build the far
    // room as a side effect.
    EXPECT_EQ(SUnitFetchInteractUnit(Game(), near), nullptr) << "no partner is linked";
    ASSERT_NE(far->publicRoom, nullptr);
    EXPECT_EQ(DungeonFindRoomInAct(act_, sx, sy), far->publicRoom);

    // Linked and placed: each records the other, and the fetch finds the partner.
    Unit* partner = ObjectsCreateObject(Game(), far->publicRoom, 59, sx, sy, 0);
    ASSERT_NE(partner, nullptr);
    // Only near is given a link; the exchange then writes destinations into both objects. Near
    // keeps level 9 and sx because the partner stands exactly there.
    near->ownerType = UNIT_OBJECT;
    near->ownerId = partner->unitId;
    near->flagsEx |= UNITFLAGEX_HAS_OWNER;
    SUnitExchangePositions(near, partner);
    EXPECT_EQ(data->partnerLevel, 9);
    EXPECT_EQ(data->partnerX, sx);
    EXPECT_EQ(ObjectsGetData(partner)->partnerLevel, kCave);
    EXPECT_EQ(ObjectsGetData(partner)->partnerX, UnitsGetX(near));
    EXPECT_EQ(SUnitFetchInteractUnit(Game(), near), partner);
    EXPECT_EQ(SUnitFetchInteractUnit(Game(), p), nullptr) << "a player has no partner";
}
} // namespace
