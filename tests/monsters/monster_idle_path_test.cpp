// A townsman placed by its room's preset strolls the points of the preset's path; stored with
// its idle room and made again, it has them again, from the preset of its class nearest to
// where it stood.
#include "monster_fixture.h"

#include "levels/presets/preset_file.h"
#include "monsters/monster_idle.h"
#include "monsters/monster_populate.h"
#include "server/idle_monsters.h"
#include "server/server_units.h"

namespace
{
constexpr std::int32_t kSmith = 148;

class MonsterIdlePathTest : public MonsterTest
{
  protected:
    void TearDown() override
    {
        for (DungeonRoom* r : {RoomAt(0), RoomAt(40)})
            if (r->drlgRoom)
                r->drlgRoom->presetUnits = nullptr;
        MonsterTest::TearDown();
    }
    static const PresetPath* Points(Unit* m)
    {
        void** block = AiGeneralGetParamBlock(m);
        return block ? static_cast<const PresetPath*>(*block) : nullptr;
    }
};

TEST_F(MonsterIdlePathTest, ARestoredTownsmanStrollsItsPresetPathAgain)
{
    SetRoomLevel(0, 1);
    SetRoomLevel(1, 1);
    DungeonRoom* room = RoomAt(40);
    PresetPathPoint points[] = {{1, 4, 10}, {2, 12, 10}, {3, 8, 14}};
    PresetPath path{3, points};
    PresetPathPoint otherPoints[] = {{1, 30, 30}};
    PresetPath otherPath{1, otherPoints};
    // Two smiths of the room's preset; the one at (8, 10) is nearer the spot it is stored at.
    PresetUnit far{UNIT_MONSTER, kSmith, MONMODE_NEUTRAL, 30, 30, nullptr, 0, &otherPath};
    PresetUnit smith{UNIT_MONSTER, kSmith, MONMODE_NEUTRAL, 8, 10, &far, 0, &path};
    room->drlgRoom->presetUnits = &smith;
    MonsterSpawnRoomPresets(Game(), room);
    Unit* placed = nullptr;
    for (Unit* u = room->units; u && !placed; u = u->nextInRoom)
        if (u->unitType == UNIT_MONSTER && u->classId == kSmith)
            placed = u;
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(Points(placed), nullptr);
    const std::int32_t ox = room->subtileRect.x, oy = room->subtileRect.y;

    // Stored a few subtiles off its spot, in the room beside (it strolled across), and made again.
    InactiveMonsterExtra extra{};
    extra.superUnique = -1;
    Unit* back =
        MonstersGetIdleHooks()->restore(Game(), RoomAt(0), ox - 3, oy + 11, kSmith, 0, MONMODE_NEUTRAL, extra);
    ASSERT_NE(back, nullptr);
    const PresetPath* again = Points(back);
    ASSERT_NE(again, nullptr) << "made again without its path, it would stand for good";
    ASSERT_EQ(again->count, 3);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(again->points[k].x, ox + points[k].x) << k;
        EXPECT_EQ(again->points[k].y, oy + points[k].y) << k;
        EXPECT_EQ(again->points[k].action, points[k].action) << k;
    }
    // A monster no preset placed comes back without points.
    Unit* plain = MonstersGetIdleHooks()->restore(Game(), room, ox + 20, oy + 20, 0, 0, MONMODE_NEUTRAL, extra);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Points(plain), nullptr);
}
} // namespace
