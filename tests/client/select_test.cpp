// What the mouse points at over the sample tables: the hover's priorities between units whose
// boxes share the point, the parts of the screen that show no world, the lock a unit set from
// outside holds, and the targets a skill click resolves to.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "client/core/dispatch.h"
#include "client/act/ui_entries.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "client/game/select.h"
#include "client/skills/client_skills.h"
#include "client/units/client_effects.h"
#include "client/units/object.h"
#include "client/units/player.h"
#include "client/units/select_rules.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "platform/clock.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/items/items.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "tables/objects.h"
#include "tables/skills.h"
#include "tables/table_folder.h"
#include "world/world_rooms.h"

namespace
{
class Hover : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        ASSERT_TRUE(stageSampleSet()) << "the sample tables are built with the project";
        DataTblsSetTextMode(0);
        ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
        ClockSetManual(100000);
        GameSessionReset();
        GameSessionInit();
        DispatchResetForGame();
        SelectReset();
        SelectSetScreenSizeOverride(800, 600);
        player_ = CUnitCreateSimple(1, 0, 100, 100, "Me");
        SetPlayerUnit(player_);
        DispatchUnitModeEvent(7, player_, ModeEventParams{}, 1);
        for (std::int32_t i = 0; i < DataTblsGetObjectCount() && door_ < 0; ++i)
            if (DataTblsGetObjectRecord(i)->nIsDoor && DataTblsGetObjectRecord(i)->nOrientation == 0)
                door_ = i;
        ASSERT_GE(door_, 0);
        SelectUpdateViewOffset();
    }
    void TearDown() override
    {
        SelectReset();
        SelectSetScreenSizeOverride(0, 0);
        GameSessionShutdown();
        DataTblsFreeAllTables();
        ClockSetReal();
        TableFolder::TearDown();
    }
    // The screen point dy pixels below a unit's foot.
    void PointAt(const CUnit* u, std::int32_t dy, std::int32_t* x, std::int32_t* y)
    {
        SelectUnitScreenPoint(u, x, y);
        *y += dy;
    }
    CUnit* player_ = nullptr;
    std::int32_t door_ = -1;
};

enum Kind
{
    MONSTER,
    DEAD_MONSTER,
    CLOSED_DOOR,
    ITEM,
    CORPSE, // a dead player the roster relates to us
};
struct Placed
{
    Kind kind;
    std::int32_t x, y;
};
} // namespace

// Each case puts units whose boxes share one point and names the one hovered there (-1:
// none). Players are met before monsters and monsters before objects and items.
TEST_F(Hover, ThePrioritiesChooseBetweenUnitsUnderThePoint)
{
    struct Case
    {
        const char* name;
        std::vector<Placed> units;
        int pointAt;
        std::int32_t dy;
        int expected;
        bool noPickup;
    };
    const Case cases[] = {
        {"a live monster before a closed door not between",
         {{MONSTER, 101, 101}, {CLOSED_DOOR, 102, 102}},
         0,
         0,
         0,
         false},
        {"a door between: the first met stays", {{MONSTER, 106, 106}, {CLOSED_DOOR, 103, 103}}, 1, -8, 0, false},
        {"a dead monster behind a closed door",
         {{DEAD_MONSTER, 106, 106}, {CLOSED_DOOR, 103, 103}},
         1,
         -8,
         1,
         false},
        {"a monster before an item", {{ITEM, 102, 102}, {MONSTER, 102, 102}}, 0, -4, 1, false},
        {"an item alone", {{ITEM, 102, 102}}, 0, -4, 0, false},
        {"no item with /nopickup", {{ITEM, 102, 102}}, 0, -4, -1, true},
        {"the nearer of two monsters", {{MONSTER, 103, 103}, {MONSTER, 102, 102}}, 1, 0, 1, false},
        {"a corpse met first gives way to a nearer monster",
         {{CORPSE, 103, 103}, {MONSTER, 102, 102}},
         1,
         0,
         1,
         false},
        {"a corpse met first stays before a farther monster",
         {{CORPSE, 102, 102}, {MONSTER, 103, 103}},
         0,
         0,
         0,
         false},
    };
    std::uint32_t nextId = 10;
    for (const Case& c : cases)
    {
        std::vector<CUnit*> made;
        for (const Placed& p : c.units)
        {
            const std::uint32_t id = nextId++;
            CUnit* u = nullptr;
            switch (p.kind)
            {
            case MONSTER:
            case DEAD_MONSTER:
                u = CUnitCreateMonsterUnit(id, 5, p.x, p.y, p.kind == DEAD_MONSTER ? 12 : 1, false);
                if (u && p.kind == DEAD_MONSTER)
                    u->flags1 |= CUNIT_F1_SELECTABLE; // a corpse still in the selection
                break;
            case CLOSED_DOOR:
                u = CUnitCreateEx(id, static_cast<std::uint32_t>(door_), p.x, p.y, CUNIT_OBJECT, 0, 0, 0);
                if (u)
                    u->mode = 0;
                break;
            case ITEM:
                u = CUnitCreate(id, 0, p.x, p.y, CUNIT_ITEM, 0);
                if (u)
                    u->mode = 3;
                break;
            case CORPSE:
                u = CUnitCreateSimple(id, 1, p.x, p.y, "Fallen");
                if (u)
                {
                    u->flags1 |= CUNIT_F1_INACTIVE;
                    u->mode = 17;
                    RosterAddPlayer(id, 1, "Fallen", 1, 0xFFFF, 0, 0, 0, "", "");
                    RosterSetRelationFlags(id, player_->id, 1);
                }
                break;
            }
            ASSERT_TRUE(u) << c.name;
            made.push_back(u);
        }
        SelectSetNoPickup(c.noPickup);
        std::int32_t x = 0, y = 0;
        PointAt(made[static_cast<std::size_t>(c.pointAt)], c.dy, &x, &y);
        SelectClearHoverUnit();
        SelectUpdateHoverAt(x, y, 0x7FFFFFFF);
        CUnit* want = c.expected < 0 ? nullptr : made[static_cast<std::size_t>(c.expected)];
        EXPECT_EQ(SelectGetHoverUnit(), want) << c.name;
        for (CUnit* u : made)
            CUnitFreeUnit(u);
        RosterClear();
    }
    SelectSetNoPickup(false);

    // Panel 13 hides the items on the ground from the pointer.
    CUnit* item = CUnitCreate(90, 0, 102, 102, CUNIT_ITEM, 0);
    ASSERT_TRUE(item);
    item->mode = 3;
    std::int32_t x = 0, y = 0;
    PointAt(item, -4, &x, &y);
    SelectUpdateHoverAt(x, y, 0x7FFFFFFF);
    EXPECT_EQ(SelectGetHoverUnit(), item);
    const ClientUiEntries saved = ClientGetUiEntries();
    ClientUiEntries entries = saved;
    entries.getPanelState = [](std::uint32_t id) { return id == 13 ? 1u : 0u; };
    ClientSetUiEntries(entries);
    SelectClearHoverUnit();
    SelectUpdateHoverAt(x, y, 0x7FFFFFFF);
    EXPECT_EQ(SelectGetHoverUnit(), nullptr);
    ClientSetUiEntries(saved);
}

// A town portal and a waypoint are pointed at over their foot while they open and once open,
// as the server's mode messages leave them; a mode their row leaves out is not.
TEST_F(Hover, PortalsAndWaypointsArePointedAtWhileOpeningAndOpen)
{
    struct Case
    {
        std::uint32_t cls;
        std::uint32_t mode;
        bool hovered;
    };
    constexpr std::uint32_t kTownPortal = 59, kPermanentPortal = 60, kWaypoint = 119;
    const Case cases[] = {{kTownPortal, 1, true},      {kTownPortal, 2, true}, {kPermanentPortal, 1, true},
                          {kPermanentPortal, 2, true}, {kWaypoint, 2, true},   {kWaypoint, 0, true},
                          {kTownPortal, 3, false}};
    std::uint32_t id = 40;
    for (const Case& c : cases)
    {
        CUnit* u = CUnitCreateEx(id++, c.cls, 102, 102, CUNIT_OBJECT, 0, 0, 0);
        ASSERT_TRUE(u) << c.cls;
        ModeEventParams params{};
        params.word[1] = c.mode;
        ASSERT_EQ(ObjectOnModeEvent(OBJECT_EVENT_MODE, u, params), 1);
        std::int32_t x = 0, y = 0;
        PointAt(u, -8, &x, &y);
        SelectClearHoverUnit();
        SelectUpdateHoverAt(x, y, 0x7FFFFFFF);
        EXPECT_EQ(SelectGetHoverUnit(), c.hovered ? u : nullptr) << "class " << c.cls << " mode " << c.mode;
        CUnitFreeUnit(u);
    }
}

// The control panel's row, the dialog rectangle and the panel halves point at no world; a
// unit set from outside stays until the hover is unlocked.
TEST_F(Hover, PanelsAndDialogsHideTheWorldAndASetUnitLocksTheHover)
{
    SelectSetScreenSizeOverride(800, 600);
    // A monster whose box reaches down to the control panel's row.
    CUnit* m = nullptr;
    for (std::int32_t y = 100; y < 140 && !m; ++y)
    {
        CUnit* u = CUnitCreateMonsterUnit(20, 5, y, y, 1, false);
        std::int32_t sx = 0, sy = 0;
        SelectUnitScreenPoint(u, &sx, &sy);
        if (sy + 8 >= 552 && sy - 72 <= 551)
            m = u;
        else
            CUnitFreeUnit(u);
    }
    ASSERT_TRUE(m);
    std::int32_t sx = 0, sy = 0;
    SelectUnitScreenPoint(m, &sx, &sy);
    SelectUpdateHoverAt(sx, 551, 0x7FFFFFFF);
    EXPECT_EQ(SelectGetHoverUnit(), m) << "H - 49 still shows the world";
    SelectUpdateHoverAt(sx, 552, 0x7FFFFFFF);
    EXPECT_EQ(SelectGetHoverUnit(), nullptr) << "H - 48 is the control panel";

    const std::int32_t py = sy - 20;
    const std::int32_t rect[4] = {sx - 10, py - 10, sx + 10, py + 10};
    SelectSetScreenRect(rect);
    SelectUpdateHoverAt(sx, py, 0x7FFFFFFF);
    EXPECT_EQ(SelectGetHoverUnit(), nullptr) << "inside a dialog";
    SelectSetScreenRect(nullptr);
    SelectUpdateHoverAt(sx, py, 0x7FFFFFFF);
    EXPECT_EQ(SelectGetHoverUnit(), m);

    // Panel modes: 1 keeps the left half, 2 the right, 3 nothing; 4 and above change nothing.
    struct Split
    {
        int mode;
        bool leftShows, rightShows;
    };
    for (const Split& s : {Split{0, true, true}, Split{1, true, false}, Split{2, false, true},
                           Split{3, false, false}, Split{4, true, true}})
    {
        SelectSetPanelMode(s.mode);
        EXPECT_EQ(SelectScreenPointIsWorld(399), s.leftShows) << s.mode;
        EXPECT_EQ(SelectScreenPointIsWorld(400), s.rightShows) << s.mode;
    }
    SelectSetPanelMode(1);
    EXPECT_EQ(SelectGetViewOffsetX(), SelectGetViewOffsetXRaw() + 200) << "the world moves a quarter left";
    SelectSetPanelMode(2);
    EXPECT_EQ(SelectGetViewOffsetX(), SelectGetViewOffsetXRaw() - 200);
    SelectSetPanelMode(3);
    EXPECT_FALSE(CUnitIsSelectable(m, 0, 0, 0)) << "panels over everything";
    SelectSetPanelMode(0);

    // A unit set from outside locks the hover against the frame's update.
    SelectSetHoverUnit(m);
    SelectUpdateHoverAt(10, 10, 0x7FFFFFFF);
    EXPECT_EQ(SelectGetHoverUnit(), m);
    SelectUnlockHover();
    SelectUpdateHoverAt(10, 10, 0x7FFFFFFF);
    EXPECT_EQ(SelectGetHoverUnit(), nullptr);
    // A hovered unit that goes away stops being hovered.
    SelectUpdateHoverAt(sx, py, 0x7FFFFFFF);
    ASSERT_EQ(SelectGetHoverUnit(), m);
    CUnitFreeUnit(m);
    EXPECT_EQ(SelectGetHoverUnit(), nullptr);
}

namespace
{
// The first skill of the sample whose row has every flag of `with` and none of `without`.
std::int32_t FindSkill(std::initializer_list<SkillsFlag> with, std::initializer_list<SkillsFlag> without)
{
    for (std::int32_t i = 0; i < DataTblsGetSkillsCount(); ++i)
    {
        const SkillsRecord* row = DataTblsGetSkillsRecord(i);
        bool ok = row != nullptr;
        for (SkillsFlag f : with)
            ok = ok && DataTblsSkillHasFlag(row, f);
        for (SkillsFlag f : without)
            ok = ok && !DataTblsSkillHasFlag(row, f);
        if (ok)
            return i;
    }
    return -1;
}
} // namespace

namespace
{
void SetFlag(std::int32_t skill, SkillsFlag flag)
{
    auto* row = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(skill));
    ASSERT_TRUE(row);
    row->flags[flag / 8] |= static_cast<std::uint8_t>(1u << (flag % 8));
}
} // namespace

// A skill click's target: the enemy in front for skills that search there, the nearest within
// reach of the point for skills that search near it, and no corpse for a skill that cannot
// take one.
TEST_F(Hover, SkillClicksFindTheirTargets)
{
    const std::int32_t inFront = FindSkill({SKILLS_FLAG_SEARCH_ENEMY_XY}, {SKILLS_FLAG_SEARCH_ENEMY_NEAR});
    const std::int32_t plain =
        FindSkill({}, {SKILLS_FLAG_SEARCH_ENEMY_NEAR, SKILLS_FLAG_SEARCH_ENEMY_XY, SKILLS_FLAG_TARGET_CORPSE});
    ASSERT_GE(inFront, 0);
    ASSERT_GE(plain, 0);
    CSkill* skill = CSkillsSetBaseLevel(player_, plain, 1, 0);
    ASSERT_TRUE(skill);

    // A corpse is dropped for a skill without TargetCorpse: the point becomes its place.
    CUnit* dead = CUnitCreateMonsterUnit(30, 5, 104, 101, 12, false);
    dead->flags1 |= CUNIT_F1_INACTIVE;
    std::int32_t x = 0, y = 0;
    EXPECT_EQ(SelectResolveSkillTarget(skill, dead, &x, &y, 0, 0), nullptr);
    EXPECT_EQ(x, 104);
    EXPECT_EQ(y, 101);
    CUnitFreeUnit(dead);
    // A click on the player's own subtile aims in front of it (facing south).
    player_->player->path.direction = 0;
    x = player_->x, y = player_->y;
    SelectResolveSkillTarget(skill, nullptr, &x, &y, 0, 0);
    std::int32_t fx = 0, fy = 0;
    SkillsGetPointInFront(player_, &fx, &fy);
    EXPECT_EQ(x, fx);
    EXPECT_EQ(y, fy);
    EXPECT_GT(y, player_->y) << "the point in front";

    {
        // Facing south (direction 0: dy 3), the monster three subtiles ahead is found; one to
        // the side at (-2, 2) is found when the one ahead is missing.
        CSkill* s = CSkillsSetBaseLevel(player_, inFront, 1, 0);
        x = player_->x, y = player_->y;
        EXPECT_EQ(SelectResolveSkillTarget(s, nullptr, &x, &y, 0, 1), nullptr) << "nobody in front";
        CUnit* side = CUnitCreateMonsterUnit(31, 5, 98, 102, 1, false);
        side->flags1 |= CUNIT_F1_ATTACKABLE;
        EXPECT_EQ(SelectResolveSkillTarget(s, nullptr, &x, &y, 0, 1), side);
        CUnit* ahead = CUnitCreateMonsterUnit(32, 5, 100, 103, 1, false);
        ahead->flags1 |= CUNIT_F1_ATTACKABLE;
        EXPECT_EQ(SelectResolveSkillTarget(s, nullptr, &x, &y, 0, 1), ahead);
        EXPECT_EQ(SelectResolveSkillTarget(s, nullptr, &x, &y, 0, 0), nullptr) << "no search asked";
        CUnitFreeUnit(side);
        CUnitFreeUnit(ahead);
    }
    {
        // The nearest living unit to the point within nine subtiles.
        SetFlag(plain, SKILLS_FLAG_SEARCH_ENEMY_NEAR);
        CUnit* a = CUnitCreateMonsterUnit(33, 5, 110, 100, 1, false);
        CUnit* b = CUnitCreateMonsterUnit(34, 5, 113, 100, 1, false);
        x = 114, y = 100;
        EXPECT_EQ(SelectResolveSkillTarget(skill, nullptr, &x, &y, 0, 0), b);
        x = 124, y = 100;
        EXPECT_EQ(SelectResolveSkillTarget(skill, nullptr, &x, &y, 0, 0), nullptr) << "ten away is too far";
        // A kept target moves the point to itself before the search.
        x = 0, y = 0;
        EXPECT_EQ(SelectResolveSkillTarget(skill, a, &x, &y, 0, 0), a);
        EXPECT_EQ(x, 110);
        CUnitFreeUnit(a);
        CUnitFreeUnit(b);
    }
    {
        // Skill 90 looks only for the items whose row is marked, and keeps a marked item it is
        // given; an item class the table lacks is not marked.
        ASSERT_TRUE(DataTblsGetSkillsRecord(90));
        SetFlag(90, SKILLS_FLAG_SEARCH_ENEMY_NEAR);
        CSkill* s = CSkillsSetBaseLevel(player_, 90, 1, 0);
        ASSERT_TRUE(s);
        const_cast<ItemsRecord*>(DataTblsGetItemRecord(1))->nBitField1 |= 2;
        const_cast<ItemsRecord*>(DataTblsGetItemRecord(0))->nBitField1 &= ~2u;
        CUnit* plainItem = CUnitCreate(40, 0, 111, 100, CUNIT_ITEM, 0);
        CUnit* marked = CUnitCreate(41, 1, 115, 100, CUNIT_ITEM, 0);
        CUnit* unknown = CUnitCreate(42, 0xFFFF, 110, 100, CUNIT_ITEM, 0);
        CUnit* monster = CUnitCreateMonsterUnit(43, 5, 110, 100, 1, false);
        ASSERT_TRUE(plainItem && marked && unknown && monster);
        plainItem->mode = marked->mode = unknown->mode = 3;
        EXPECT_FALSE(SelectIsMarkedItem(unknown));
        EXPECT_FALSE(SelectIsMarkedItem(monster));
        x = 110, y = 100;
        EXPECT_EQ(SelectResolveSkillTarget(s, nullptr, &x, &y, 0, 0), marked);
        x = 110, y = 100;
        EXPECT_EQ(SelectResolveSkillTarget(s, plainItem, &x, &y, 0, 0), marked)
            << "an unmarked item is searched past";
        marked->x = 140;
        x = 0, y = 0;
        EXPECT_EQ(SelectResolveSkillTarget(s, marked, &x, &y, 0, 0), marked) << "kept without a search";
        for (CUnit* u : {plainItem, marked, unknown, monster})
            CUnitFreeUnit(u);
    }
}

// A skill that searches an open spot over the sample's real cave rooms as the client loads
// them: a point on a wall moves to the nearest open subtile and the target is dropped.
namespace
{
class SkillOpenSpot : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.moveTo(SampleDataFolderOfTests()));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        ClockSetManual(50000);
        GameSessionReset();
        GameSessionInit();
        DispatchResetForGame();
        SelectReset();
        LevelInstallRoomHooks(); // the rooms get their collision maps
        ASSERT_TRUE(LoadAct(0, 7, 0, 1));
        act_ = ClientGetAct();
        std::int32_t tx = 0, ty = 0;
        ASSERT_TRUE(DungeonFindLevelStartRoom(act_, 8, 0, &tx, &ty));
        DungeonAddRoomRefAt(act_, 8, tx, ty, nullptr);
    }
    void TearDown() override
    {
        SetPlayerUnit(nullptr);
        SelectReset();
        CUnitFreeAllUnits();
        GameSessionShutdown();
        DataTblsFreeAllTables();
        ClockSetReal();
    }
    ProgramFolderScope folder_;
    DungeonAct* act_ = nullptr;
};
} // namespace

TEST_F(SkillOpenSpot, APointOnAWallMovesToTheNearestOpenSubtile)
{
    // A wall subtile of a loaded room with open floor right of it.
    std::int32_t wx = 0, wy = 0;
    DungeonRoom* room = nullptr;
    for (DungeonRoom* r = DungeonGetFirstRoom(act_); r && !room; r = r->next)
    {
        DungeonRoomCoords c{};
        DungeonGetRoomCoords(r, &c);
        for (std::int32_t y = c.subtileY + 8; y < c.subtileY + c.subtileHeight - 8 && !room; ++y)
            for (std::int32_t x = c.subtileX; x < c.subtileX + c.subtileWidth - 4 && !room; ++x)
                if (CollisnGetMaskAt(r, x, y, 1) && !CollisnGetMaskAt(r, x + 1, y, 1) &&
                    !CollisnGetMaskAt(r, x + 3, y, 1))
                    wx = x, wy = y, room = r;
    }
    ASSERT_TRUE(room) << "the cave's rooms have walls";
    CUnit* player = CUnitCreateSimple(1, 0, wx + 3, wy, "Me");
    ASSERT_TRUE(player);
    SetPlayerUnit(player);
    DispatchUnitModeEvent(7, player, ModeEventParams{}, 1);
    ASSERT_EQ(GetPlayerRoom(), room);
    std::int32_t id = -1;
    for (std::int32_t i = 0; i < DataTblsGetSkillsCount() && id < 0; ++i)
    {
        const SkillsRecord* row = DataTblsGetSkillsRecord(i);
        if (row && i > 0 && !DataTblsSkillHasFlag(row, SKILLS_FLAG_SEARCH_ENEMY_NEAR) &&
            !DataTblsSkillHasFlag(row, SKILLS_FLAG_SEARCH_ENEMY_XY) &&
            !DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_TOWN))
            id = i;
    }
    ASSERT_GE(id, 0);
    CSkill* skill = CSkillsSetBaseLevel(player, id, 1, 0);
    ASSERT_TRUE(skill);
    auto* row = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(id));
    row->flags[SKILLS_FLAG_SEARCH_OPEN_XY / 8] |=
        static_cast<std::uint8_t>(1u << (SKILLS_FLAG_SEARCH_OPEN_XY % 8));
    CUnit* monster = CUnitCreateMonsterUnit(2, 5, wx + 2, wy, 1, false);
    ASSERT_TRUE(monster);

    // On the floor the point and the target stay.
    std::int32_t x = wx + 1, y = wy;
    EXPECT_EQ(SelectResolveSkillTarget(skill, monster, &x, &y, 0, 0), monster);
    EXPECT_EQ(x, wx + 1);
    // On the wall the point moves to the open subtile beside it.
    x = wx, y = wy;
    EXPECT_EQ(SelectResolveSkillTarget(skill, nullptr, &x, &y, 0, 0), nullptr);
    EXPECT_EQ(x, wx + 1);
    EXPECT_EQ(y, wy);
    // A target standing on the wall gives its place, and is dropped.
    monster->x = wx;
    x = 0, y = 0;
    EXPECT_EQ(SelectResolveSkillTarget(skill, monster, &x, &y, 0, 0), nullptr);
    EXPECT_EQ(x, wx + 1);
    // Far outside every room nothing is open within 7: the point and the target stay.
    x = wx - 200, y = wy;
    monster->x = wx + 2;
    EXPECT_EQ(SelectResolveSkillTarget(skill, nullptr, &x, &y, 0, 0), nullptr);
    EXPECT_EQ(x, wx - 200);
}
