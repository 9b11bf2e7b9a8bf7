// Portal pairs on a generated act: the town rule, the partner at the target level's entry,
// each object the other's owner, and every place a pair cannot be made of refused without a
// half pair left behind; the town portal scroll's row.
#include <gtest/gtest.h>

#include "../server/players/generated_act_fixture.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_room.h"
#include "levels/drlg/drlg_status.h"
#include "model/paths/line_trace.h"
#include "server/object_records.h"
#include "server/objects/objects.h"
#include "server/player_queries.h"
#include "server/room_population.h"
#include "skills/skills_install.h"
#include "skills/skills_portals.h"

namespace
{
constexpr std::int32_t kTown = 1, kField = 2, kCave = 8;

class SkillPortalTest : public GeneratedActTest
{
  protected:
    void SetUp() override
    {
        GeneratedActTest::SetUp();
        SkillsInstall();
    }
    void TearDown() override
    {
        SkillsUninstall();
        GeneratedActTest::TearDown();
    }
    // A built, populated room of the level.
    DungeonRoom* RoomOf(std::int32_t levelId)
    {
        DrlgLevel* level = DrlgGetLevel(act_->drlg, levelId);
        if (!level || (!level->firstRoom && !DrlgInitLevel(level)) ||
            !DrlgComputeNearRooms(act_->pool, level->firstRoom))
            return nullptr;
        DungeonRoom* room = DrlgRoomEnsureBuilt(level->firstRoom);
        if (room)
            GamePopulateRoom(Game(), room);
        return room;
    }
    Unit* StandingIn(DungeonRoom* room)
    {
        CollisnPoint spot{room->subtileRect.x + 8, room->subtileRect.y + 8};
        DungeonRoom* at = CollisnFindFreeSpot(room, &spot, 2, 0x1C09, 0);
        if (!at)
            return nullptr;
        Unit* u =
            SUnitCreateUnit(UNIT_PLAYER, 1, spot.x, spot.y, Game(), at, SUNIT_CREATE_PLACE, PLRMODE_STAND, 0);
        GameClient* client = Client(1);
        client->playerUnit = u;
        client->state = CLIENT_IN_GAME;
        return u;
    }
    // Objects of the class (rooms brought to life add their own objects).
    int Objects(std::uint32_t cls = SKILLS_TOWN_PORTAL_CLASS)
    {
        int n = 0;
        for (Unit* head : Game()->unitHash[UNIT_OBJECT])
            for (Unit* u = head; u; u = u->nextInHash)
                n += u->classId == cls;
        return n;
    }
};

TEST_F(SkillPortalTest, APairLinksAPlaceToTheTargetLevelsEntry)
{
    DungeonRoom* cave = RoomOf(kCave);
    ASSERT_NE(cave, nullptr) << DungeonGetLastError();
    Unit* p = StandingIn(cave);
    ASSERT_NE(p, nullptr);
    Unit* near = nullptr;
    ASSERT_TRUE(
        SkillsOpenPortal(Game(), p, cave, UnitsGetX(p), UnitsGetY(p), kTown, &near, SKILLS_TOWN_PORTAL_CLASS, 0));
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(DungeonGetLevelIdOfRoom(UnitsGetRoom(near)), kCave);
    EXPECT_LE(std::abs(UnitsGetX(near) - UnitsGetX(p)) + std::abs(UnitsGetY(near) - UnitsGetY(p)), 12);
    Unit* partner = SUnitFetchInteractUnit(Game(), near);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(DungeonGetLevelIdOfRoom(UnitsGetRoom(partner)), kTown);
    EXPECT_EQ(SUnitFetchInteractUnit(Game(), partner), near) << "each owns the other";
    EXPECT_EQ(ObjectsGetState(partner), kCave) << "the partner leads back to the cave";
    EXPECT_EQ(UnitsGetObjectFlags(partner) & 0x3, 0x3);
    EXPECT_EQ(partner->classId, SKILLS_TOWN_PORTAL_CLASS);
    // Exact: the near object stands on the very point.
    Unit* exact = nullptr;
    ASSERT_TRUE(SkillsOpenPortal(Game(), nullptr, cave, UnitsGetX(p), UnitsGetY(p), kTown, &exact,
                                 SKILLS_TOWN_PORTAL_CLASS, 1));
    EXPECT_EQ(UnitsGetX(exact), UnitsGetX(p));
    EXPECT_EQ(UnitsGetY(exact), UnitsGetY(p));
}

TEST_F(SkillPortalTest, TheTownRuleAndEveryUnmakeablePairAreRefusedWhole)
{
    DungeonRoom* town = RoomOf(kTown);
    DungeonRoom* cave = RoomOf(kCave);
    ASSERT_NE(town, nullptr);
    ASSERT_NE(cave, nullptr);
    Unit* p = StandingIn(town);
    ASSERT_NE(p, nullptr);
    const int before = Objects();
    Unit* out = reinterpret_cast<Unit*>(1);
    // From town a caster may open only class 60 to the fixed levels; without a caster it may.
    EXPECT_FALSE(
        SkillsOpenPortal(Game(), p, town, UnitsGetX(p), UnitsGetY(p), kField, &out, SKILLS_TOWN_PORTAL_CLASS, 0));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(p->pendingSound, SKILLS_SOUND_REFUSED);
    struct Case
    {
        DungeonRoom* room;
        std::int32_t level;
        const char* why;
    };
    const Case cases[] = {{nullptr, kTown, "no room"},
                          {cave, 40, "a level of another act"},
                          {cave, 0, "no level"},
                          {cave, 5000, "outside the levels table"}};
    for (const Case& c : cases)
    {
        EXPECT_FALSE(SkillsOpenPortal(Game(), nullptr, c.room, cave->subtileRect.x + 8, cave->subtileRect.y + 8,
                                      c.level, &out, SKILLS_TOWN_PORTAL_CLASS, 0))
            << c.why;
        EXPECT_EQ(Objects(), before) << c.why << ": no half pair";
    }
    // A partner that cannot be made takes the near object with it.
    Unit* lone = ObjectsCreateObject(Game(), cave, SKILLS_TOWN_PORTAL_CLASS, cave->subtileRect.x + 8,
                                     cave->subtileRect.y + 8, 1);
    ASSERT_NE(lone, nullptr);
    const std::uint32_t id = lone->unitId;
    EXPECT_EQ(SkillsCreatePortalPartner(Game(), nullptr, lone, kTown, 300), nullptr) << "source level above 255";
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_OBJECT, id), nullptr);
    EXPECT_EQ(Objects(), before);
}

TEST_F(SkillPortalTest, ATownPortalScrollOpensAPairOutsideTownOnly)
{
    DungeonRoom* town = RoomOf(kTown);
    DungeonRoom* cave = RoomOf(kCave);
    ASSERT_NE(town, nullptr);
    ASSERT_NE(cave, nullptr);
    Unit* inTown = StandingIn(town);
    EXPECT_EQ(SkillItemTownPortal(Game(), inTown, nullptr, nullptr, 0, 0, -1), 0);
    EXPECT_EQ(inTown->pendingSound, SKILLS_SOUND_REFUSED);
    SUnitRemoveUnit(Game(), inTown);
    Unit* p = StandingIn(cave);
    const int before = Objects();
    // Level 136 keeps its readers as a town does (the cave stands in for it a moment).
    DrlgLevel* level = cave->drlgRoom->level;
    level->levelId = SKILLS_NO_PORTAL_LEVEL;
    p->pendingSound = 0;
    EXPECT_EQ(SkillItemTownPortal(Game(), p, nullptr, nullptr, 0, 0, -1), 0);
    EXPECT_EQ(p->pendingSound, SKILLS_SOUND_REFUSED);
    EXPECT_EQ(Objects(), before);
    level->levelId = kCave;
    ASSERT_EQ(SkillItemTownPortal(Game(), p, nullptr, nullptr, 0, 0, -1), 1);
    EXPECT_EQ(Objects(), before + 2);
    Unit* near = nullptr;
    for (Unit* head : Game()->unitHash[UNIT_OBJECT])
        for (Unit* u = head; u; u = u->nextInHash)
            if (u->classId == SKILLS_TOWN_PORTAL_CLASS && DungeonGetLevelIdOfRoom(UnitsGetRoom(u)) == kCave)
                near = u;
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(ObjectsGetLinkedObjectId(near), p->unitId);
    // Each object's state names the level it leads to.
    Unit* partner = SUnitFetchInteractUnit(Game(), near);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(ObjectsGetState(near), kTown);
    EXPECT_EQ(ObjectsGetState(partner), kCave);
    // A second scroll closes the first pair: one portal per player.
    const std::uint32_t first = near->unitId;
    ASSERT_EQ(SkillItemTownPortal(Game(), p, nullptr, nullptr, 0, 0, -1), 1);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_OBJECT, first), nullptr);
    EXPECT_EQ(Objects(), before + 2);
}
} // namespace

#include "server/objects/object_operate.h"
#include "server/objects/object_travel.h"

namespace
{
// A scroll's portal takes its reader to town, and its partner there takes it back and closes
// the pair behind it.
TEST_F(SkillPortalTest, AScrollsPortalLeadsToTownAndBackAndThenCloses)
{
    DungeonRoom* cave = RoomOf(kCave);
    ASSERT_NE(cave, nullptr);
    ASSERT_NE(RoomOf(kTown), nullptr);
    Unit* p = StandingIn(cave);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(SkillItemTownPortal(Game(), p, nullptr, nullptr, 0, 0, -1), 1);
    Unit* near = SUnitFindUnit(Game(), UNIT_OBJECT, PlayerGetPortalObjectId(p));
    ASSERT_NE(near, nullptr);
    Unit* partner = SUnitFetchInteractUnit(Game(), near);
    ASSERT_NE(partner, nullptr);
    const std::uint32_t nearId = near->unitId, partnerId = partner->unitId;
    const auto levelOf = [&] { return DungeonGetLevelIdOfRoom(UnitsGetRoom(p)); };

    ObjOperatePortal(ObjectOperateParams{Game(), near, p, nullptr, near->classId});
    EXPECT_EQ(levelOf(), kTown);
    EXPECT_NE(SUnitFindUnit(Game(), UNIT_OBJECT, nearId), nullptr) << "the way back stays open";
    ObjOperatePortal(ObjectOperateParams{Game(), partner, p, nullptr, partner->classId});
    EXPECT_EQ(levelOf(), kCave);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_OBJECT, nearId), nullptr);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_OBJECT, partnerId), nullptr);
}

// Players standing together each open their own pair; the partners share the town's entry.
TEST_F(SkillPortalTest, PlayersSideBySideEachOpenTheirOwnPair)
{
    DungeonRoom* cave = RoomOf(kCave);
    ASSERT_NE(cave, nullptr);
    ASSERT_NE(RoomOf(kTown), nullptr);
    const int before = Objects();
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        Unit* p = StandingIn(cave);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(SkillItemTownPortal(Game(), p, nullptr, nullptr, 0, 0, -1), 1);
        EXPECT_EQ(Objects(), before + 2 * (i + 1));
    }
}

TEST_F(SkillPortalTest, AFixedPortalWhosePartnerCannotBeMadeLeavesNoHalfPair)
{
    DungeonRoom* field = RoomOf(kField);
    ASSERT_TRUE(field);
    Unit* p = StandingIn(field);
    ASSERT_TRUE(p);
    Unit* fixed = SUnitCreateUnit(UNIT_OBJECT, SKILLS_TOWN_PORTAL_CLASS, UnitsGetX(p) + 2, UnitsGetY(p), Game(),
                                  UnitsGetRoom(p), SUNIT_CREATE_PLACE, 1, 0);
    ASSERT_TRUE(fixed);
    const std::uint32_t id = fixed->unitId;
    const int before = Objects();
    // Its destination lies in another act: refused, and the near object goes with it.
    ObjEventOpenPortalPartner(Game(), fixed);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_OBJECT, id), nullptr);
    EXPECT_EQ(Objects(), before - 1);
}
} // namespace

namespace
{
int sAsked = 0;
std::int32_t sQuestX = 0, sQuestY = 0;
bool sQuestTarget(SGAMEDATA*, Unit*, std::int32_t* x, std::int32_t* y)
{
    ++sAsked;
    if (sQuestX == 0)
        return false;
    *x = sQuestX, *y = sQuestY;
    return true;
}

// The quest code may move the partner of a portal out of level 73, and only of that level;
// a place it names outside the entry's rooms, or none, leaves the partner at the entry.
TEST_F(SkillPortalTest, OnlyAPortalOutOfLevelSeventyThreeAsksTheQuestCodeWhereItsPartnerStands)
{
    DungeonRoom* cave = RoomOf(kCave);
    DungeonRoom* town = RoomOf(kTown);
    ASSERT_TRUE(cave && town);
    std::int32_t ex = 0, ey = 0;
    ASSERT_NE(DungeonFindLevelStartPos(Game()->acts[0], kTown, 11, &ex, &ey, 3), nullptr);
    SkillsSetPortalTargetHook(sQuestTarget);
    const auto partnerFrom = [&](std::int32_t sourceLevel)
    {
        Unit* near = SUnitCreateUnit(UNIT_OBJECT, SKILLS_TOWN_PORTAL_CLASS, cave->subtileRect.x + 8,
                                     cave->subtileRect.y + 8, Game(), cave, SUNIT_CREATE_PLACE, 1, 0);
        return near ? SkillsCreatePortalPartner(Game(), nullptr, near, kTown, sourceLevel) : nullptr;
    };
    const auto from = [](Unit* u, std::int32_t x, std::int32_t y)
    { return std::max(std::abs(UnitsGetX(u) - x), std::abs(UnitsGetY(u) - y)); };
    struct Case
    {
        std::int32_t source, dx, dy;
        bool asked, moved;
        const char* what;
    };
    const Case cases[] = {{kCave, 12, 0, false, false, "another source level"},
                          {73, 12, 0, true, true, "a place beside the entry"},
                          {73, 0, 0, true, false, "no place"},
                          {73, 5000, 5000, true, false, "a place in no room near the entry"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sAsked = 0;
        sQuestX = c.dx ? ex + c.dx : 0;
        sQuestY = ey + c.dy;
        Unit* partner = partnerFrom(c.source);
        ASSERT_NE(partner, nullptr);
        EXPECT_EQ(sAsked > 0, c.asked);
        EXPECT_EQ(ObjectsGetState(partner), c.source);
        if (c.moved)
        {
            EXPECT_LE(from(partner, sQuestX, sQuestY), 6);
        }
        else
        {
            EXPECT_LE(from(partner, ex, ey), 10);
        }
    }
    SkillsSetPortalTargetHook(nullptr);
}
} // namespace
