// The server's start puts the level library's rooms behind the object model's room queries.
#include "frame_fixture.h"
#include "model/room_hooks.h"

namespace
{
using ModelRoomsTest = FrameTest;

TEST_F(ModelRoomsTest, ARoomTellsTheModelItsLevelActAndLiftedUnits)
{
    MakeRooms(2);
    world_.act->actIndex = 3;
    DrlgLevel level{};
    DrlgRoomRecord generated{};
    generated.level = &level;
    rooms_[0]->drlgRoom = &generated;
    // Level ids count up through the acts: the first of act 2 and the last of act 1.
    for (const auto& [levelId, act] : {std::pair{40, 1}, std::pair{39, 0}, std::pair{103, 3}})
    {
        level.levelId = levelId;
        EXPECT_EQ(RoomGetLevelId(rooms_[0]), levelId);
        EXPECT_EQ(RoomGetActIndex(rooms_[0]), act) << levelId;
    }
    rooms_[0]->drlgRoom = nullptr;
    EXPECT_EQ(RoomGetLevelId(rooms_[1]), -1) << "a room outside generation has no level";
    EXPECT_EQ(RoomGetActIndex(rooms_[1]), 3) << "but it knows the act it is in";

    ASSERT_NE(RoomGetHooks().addUnitRef, nullptr);
    RoomGetHooks().addUnitRef(rooms_[1], UNIT_ITEM, 77);
    const RoomUnitRef* ref = DungeonGetRoomUnitRefs(rooms_[1]);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->unitType, static_cast<std::uint32_t>(UNIT_ITEM));
    EXPECT_EQ(ref->unitId, 77u);
    EXPECT_TRUE(world_.act->unitRefsPending) << "the frame frees the references";
}
} // namespace
