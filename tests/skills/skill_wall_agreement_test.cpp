// The elementalist's wall on both sides: the server's do function and the client's lay the same
// missiles (classes, start points and aims) for the same caster, point and rooms.
#include "client_side_wall.h"
#include "skill_fixture.h"

#include <algorithm>
#include <ostream>
#include <tuple>
#include <vector>

#include "model/paths/dynamic_path.h"
#include "skills/skills_elementalist.h"

// Compared as sets: each side makes the two runs and the standing one in its own order.
bool operator<(const ClientShot& a, const ClientShot& b)
{
    return std::tie(a.cls, a.x, a.y, a.tx, a.ty) < std::tie(b.cls, b.x, b.y, b.tx, b.ty);
}
bool operator==(const ClientShot& a, const ClientShot& b) { return !(a < b) && !(b < a); }
void PrintTo(const ClientShot& s, std::ostream* os)
{
    *os << s.cls << "@" << s.x << "," << s.y << "->" << s.tx << "," << s.ty;
}

namespace
{
constexpr std::int32_t kSkill = 319;

class SkillWallAgreement : public SkillTest
{
  protected:
    std::vector<ClientShot> ServerShots()
    {
        std::vector<ClientShot> out;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MISSILE)
                {
                    DynamicPath* path = UnitsGetPath(u);
                    out.push_back({static_cast<std::int32_t>(u->classId), UnitsGetX(u), UnitsGetY(u),
                                   PathGetTargetX(path), PathGetTargetY(path)});
                }
        return out;
    }
    void ClearMissiles()
    {
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u;)
            {
                Unit* next = u->nextInRoom;
                if (u->unitType == UNIT_MISSILE)
                    SUnitRemoveUnit(Game(), u);
                u = next;
            }
    }
};

TEST_F(SkillWallAgreement, TheClientsWallLiesWhereTheServersDoes)
{
    SetRoomLevel(0, 1); // town
    SetRoomLevel(1, 2);
    SetRoomLevel(2, 2);
    SkillsRecord* row = PlainRow(kSkill);
    // A moving wall missile whose first sub-missile is the standing one (the client's rule),
    // the same pair in the server's columns.
    const std::int32_t moving = AnyMissile(), standing = moving + 1;
    ASSERT_NE(DataTblsGetMissilesRecord(standing), nullptr);
    auto* wall = const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(moving));
    wall->wSubMissile[0] = static_cast<std::uint16_t>(standing);
    row->wSrvmissilea = static_cast<std::uint16_t>(moving);
    row->wSrvmissileb = static_cast<std::uint16_t>(standing);
    row->wCltmissilea = static_cast<std::uint16_t>(moving);
    SetFlag(row, SKILLS_FLAG_IN_TOWN, false);
    struct Case
    {
        int x, y, tx, ty;
    } cases[] = {{70, 10, 60, 14},
                 {50, 30, 58, 22},
                 {85, 20, 85, 12},
                 {45, 15, 60, 15},
                 {62, 30, 60, 28},
                 // One half aimed past the map's edge (y = -6): both keep the path's 16-bit aim.
                 {70, 10, 60, 4}};
    // The standing missile aims nowhere: its start is what both lay.
    const auto placed = [&](std::vector<ClientShot> v)
    {
        for (ClientShot& s : v)
            if (s.cls == standing)
                s.tx = s.ty = 0;
        std::sort(v.begin(), v.end());
        return v;
    };
    for (const Case& c : cases)
    {
        Unit* p = Caster(c.x, c.y, kSkill);
        Use(p, kSkill);
        PathSetTarget(UnitsGetPath(p), c.tx, c.ty);
        ASSERT_EQ(SkillsDoMissileWall(Game(), p, kSkill, 1), 1) << c.x << "," << c.y;
        const std::vector<ClientShot> theirs = placed(ServerShots());
        const std::vector<ClientShot> ours = placed(ClientWallShots(RoomAt(c.x), c.x, c.y, c.tx, c.ty, kSkill));
        ASSERT_EQ(theirs.size(), 3u);
        EXPECT_EQ(ours, theirs) << c.x << "," << c.y << " to " << c.tx << "," << c.ty;
        if (c.ty == 4)
            EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [](const ClientShot& s) { return s.ty == 65530; }));
        ClearMissiles();
    }
    // Aimed into the town room: neither side builds it.
    Unit* p = Caster(70, 10, kSkill);
    Use(p, kSkill);
    PathSetTarget(UnitsGetPath(p), 30, 14);
    EXPECT_EQ(SkillsDoMissileWall(Game(), p, kSkill, 1), 0);
    EXPECT_TRUE(ClientWallShots(RoomAt(70), 70, 10, 30, 14, kSkill).empty());
}
} // namespace
