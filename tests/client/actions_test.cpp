// The current player's clicks as actions, the selection and attack rules, and the roster with
// its pets, all without a server: the requests are counted as they would be sent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/core/client_main.h"
#include "client/core/dispatch.h"
#include "client/act/ui_entries.h"
#include "client/looks/unit_gfx_info.h"
#include "client/act/game_act.h"
#include "client/game/game_mouse.h"
#include "client/game/game_session.h"
#include "client/game/player_actions.h"
#include "client/act/roster.h"
#include "client/game/roster_commands.h"
#include "client/game/select.h"
#include "client/units/client_effects.h"
#include "client/units/player.h"
#include "client/units/select_rules.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/game/unit_request.h"
#include "client/units/unit_store.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/process_quit.h"
#include "platform/win32/win32_user.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

class Actions : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ClockSetManual(100000);
        GameSessionReset();
        GameSessionInit();
        DispatchResetForGame();
        PlayerActionsReset();
        ClientResetRequestCounts();
        ClientResetEffectCounts();
        player_ = CUnitCreateSimple(1, 0, 100, 100, "Me");
        SetPlayerUnit(player_);
        DispatchUnitModeEvent(7, player_, ModeEventParams{}, 1); // standing in the field
    }
    void TearDown() override
    {
        RosterClear();
        GameSessionShutdown();
        ClockSetReal();
    }
    ActionRecord Press(std::int32_t x, std::int32_t y, CUnit* target = nullptr)
    {
        ActionRecord r;
        r.flags = ACTION_LEFT | ACTION_PRESS | ACTION_ACT;
        r.player = player_;
        r.target = target;
        r.x = x, r.y = y;
        r.skill = CSkillsGetLeftSkill(player_);
        return r;
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            CUnitUpdateAll();
            PlayerActionsSetFrameTick(PlayerActionsFrame() + 1);
            PlayerRunPendingAction(GetPlayerUnit());
        }
    }
    static std::uint32_t PlayerActionsFrame() { return sFrame++; }
    static inline std::uint32_t sFrame = 0;
    CUnit* player_ = nullptr;
};
} // namespace

TEST_F(Actions, AGroundPressWalksAtLeastThreeSubtiles)
{
    ActionRecord r = Press(102, 100);
    PlayerAct(r);
    EXPECT_EQ(ClientLastRequest(), 1u) << "a walk to a point";
    EXPECT_EQ(player_->mode, 2);
    EXPECT_EQ(player_->player->path.targetX, 103) << "2 subtiles away walks 3";
    EXPECT_EQ(player_->player->path.targetY, 100);

    const struct
    {
        std::uint32_t flags;
        std::int32_t dx, dy;
        bool allowed;
        std::int32_t ex, ey;
    } cases[] = {
        {ACTION_PRESS, 0, 0, false, 0, 0},  {ACTION_PRESS, 256, 0, false, 0, 0},
        {ACTION_PRESS, 1, 1, true, 3, 3},   {ACTION_PRESS | ACTION_RUN, 2, 0, true, 5, 0},
        {ACTION_RELEASE, 1, 0, true, 1, 0}, {ACTION_PRESS, 10, -4, true, 10, -4},
    };
    for (const auto& k : cases)
    {
        ActionRecord a = Press(100 + k.dx, 100 + k.dy);
        a.flags = k.flags;
        PlayerActionsReset();
        EXPECT_EQ(PlayerAdjustMoveTarget(player_, a), k.allowed) << k.dx << " " << k.dy;
        if (k.allowed)
        {
            EXPECT_EQ(a.x - 100, k.ex);
            EXPECT_EQ(a.y - 100, k.ey);
        }
    }
}

TEST_F(Actions, HeldRepeatsMoveAtMostEverySevenFrames)
{
    ActionRecord first = Press(120, 100);
    PlayerAct(first); // walking now
    std::uint32_t moved = 0;
    for (std::uint32_t frame = 1; frame <= 14; ++frame)
    {
        PlayerActionsSetFrameTick(frame);
        ActionRecord r = Press(120, 100 + static_cast<std::int32_t>(frame));
        r.flags = ACTION_LEFT | ACTION_REPEAT | ACTION_ACT;
        if (PlayerAdjustMoveTarget(player_, r))
            ++moved;
    }
    EXPECT_EQ(moved, 2u) << "frames 7 and 14: seven frames after the press and after each other";
}

TEST_F(Actions, AFarMonsterIsWalkedToAndStruckOnArrival)
{
    CUnit* m = CUnitCreateMonsterUnit(50, 5, 110, 100, 1, false);
    ASSERT_NE(m, nullptr);
    m->flags1 |= 0x2 | 0x4;
    ActionRecord r = Press(110, 100, m);
    PlayerAct(r);
    EXPECT_EQ(ClientLastRequest(), 2u) << "a walk to the unit";
    const CPendingAction& a = player_->player->action;
    EXPECT_EQ(a.pending, 1u);
    EXPECT_EQ(a.command, 6u);
    EXPECT_EQ(a.targetType, 1u);
    EXPECT_EQ(a.targetId, 50u);
    EXPECT_EQ(CStatsGetUnitStat(player_, kStatShotCount), 0) << "a walk is no shot";
    // The strike's start on arrival reads the skills table.
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(SampleDataFolderOfTests()));
    ASSERT_EQ(SampleTablesLoadText(), 1);
    struct Free
    {
        ~Free() { DataTblsFreeAllTables(); }
    } freeTables;
    Frames(80);
    EXPECT_LE(std::abs(player_->x - m->x), 1);
    EXPECT_EQ(ClientLastRequest(), 6u) << "the left skill on the unit, once there";
    EXPECT_EQ(CStatsGetUnitStat(player_, kStatShotCount), 1) << "counted as the server counts the command";
    EXPECT_EQ(player_->player->action.command, 0u);
}

TEST_F(Actions, AWarpClickedTwiceWithinHalfASecondSendsOneInteraction)
{
    CUnit* w = CUnitCreate(60, 3, 102, 100, CUNIT_WARP, 0);
    ASSERT_NE(w, nullptr);
    ActionRecord r = Press(102, 100, w);
    PlayerInteractUnit(r, CUNIT_WARP, 60);
    EXPECT_EQ(ClientRequestsSent(), 1u);
    ClockAdvance(300);
    DispatchUnitModeEvent(7, player_, ModeEventParams{}, 1);
    PlayerInteractUnit(r, CUNIT_WARP, 60);
    EXPECT_EQ(ClientRequestsSent(), 1u);
    ClockAdvance(250);
    PlayerInteractUnit(r, CUNIT_WARP, 60);
    EXPECT_EQ(ClientRequestsSent(), 2u);
}

TEST_F(Actions, TheFilterKeepsHeldPressesOnUnitsWhileStanding)
{
    CUnit* m = CUnitCreateMonsterUnit(50, 5, 110, 100, 1, false);
    CUnit* o = CUnitCreateEx(70, 1, 104, 100, CUNIT_OBJECT, 0, 0, 0);
    ActionRecord r = Press(0, 0);
    r.flags = ACTION_REPEAT;
    EXPECT_FALSE(PlayerFilterClick(r)) << "no press is held";
    r.flags = ACTION_PRESS;
    r.target = m;
    EXPECT_TRUE(PlayerFilterClick(r));
    r.flags = ACTION_REPEAT;
    EXPECT_TRUE(PlayerFilterClick(r));
    DispatchUnitModeEvent(1, player_, ModeEventParams{{120, 100}}, 0);
    EXPECT_FALSE(PlayerFilterClick(r)) << "not while walking";
    r.target = o;
    EXPECT_FALSE(PlayerFilterClick(r)) << "never on an object";
    r.target = nullptr;
    EXPECT_TRUE(PlayerFilterClick(r));
    r.flags = ACTION_RELEASE;
    EXPECT_FALSE(PlayerFilterClick(r));
    r.flags = ACTION_REPEAT;
    EXPECT_FALSE(PlayerFilterClick(r));
}

TEST_F(Actions, MayActByMode)
{
    const struct
    {
        std::int32_t mode;
        std::uint32_t cls;
        bool can;
    } cases[] = {{1, 0, true},   {2, 0, true},   {0, 0, false},  {4, 0, false}, {7, 0, false},
                 {17, 0, false}, {19, 0, false}, {13, 3, false}, {13, 2, true}, {14, 6, false},
                 {15, 4, false}, {16, 1, true},  {18, 0, true}};
    for (const auto& k : cases)
    {
        player_->classId = k.cls;
        CUnitSetMode(player_, k.mode);
        EXPECT_EQ(CUnitCanAct(player_), k.can) << k.mode << " class " << k.cls;
    }
    CUnit* m = CUnitCreateMonsterUnit(50, 5, 110, 100, 1, false);
    EXPECT_FALSE(CUnitCanAct(m));
}

TEST_F(Actions, AttackRules)
{
    CUnit* other = CUnitCreateSimple(2, 1, 105, 100, "Other");
    CUnit* monster = CUnitCreateMonsterUnit(50, 5, 110, 100, 1, false);
    CUnit* pet = CUnitCreateMonsterUnit(51, 5, 111, 100, 1, false);
    CUnit* object = CUnitCreateEx(70, 1, 104, 100, CUNIT_OBJECT, 0, 0, 0);
    RosterAddPlayer(1, 0, "Me", 20, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    RosterAddPlayer(2, 1, "Other", 20, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    RosterPetsAddOrUpdate(51, 1, 3, 5);
    EXPECT_FALSE(CanUnitAttackUnit(player_, player_));
    EXPECT_FALSE(CanUnitAttackUnit(player_, pet)) << "its own pet";
    EXPECT_FALSE(CanUnitAttackUnit(pet, player_)) << "its owner";
    EXPECT_TRUE(CanUnitAttackUnit(pet, monster)) << "a pet attacks what its owner may";
    EXPECT_TRUE(CanUnitAttackUnit(player_, monster));
    EXPECT_TRUE(CanUnitAttackUnit(player_, object));
    EXPECT_FALSE(CanUnitAttackUnit(player_, other)) << "players are peaceful until hostile";
    RosterSetRelationFlags(1, 2, 8);
    EXPECT_TRUE(CanUnitAttackUnit(player_, other));
    EXPECT_FALSE(CanUnitAttackUnit(other, player_)) << "hostility is one way";
    // A dead player needs the roster's first relation.
    DispatchUnitModeEvent(9, other, ModeEventParams{}, 1);
    EXPECT_FALSE(CanUnitAttackUnit(player_, other));
    RosterSetRelationFlags(2, 1, 1);
    EXPECT_TRUE(CanUnitAttackUnit(player_, other));
    EXPECT_FALSE(CanUnitAttackUnit(nullptr, other));
    EXPECT_EQ(TestPlayerRelation(1, 1, 8), 0u);
}

TEST_F(Actions, TheScreenTurnsIntoSubtilesAroundThePlayer)
{
    SelectSetScreenSizeOverride(800, 600);
    SelectUpdateViewOffset();
    std::int32_t cx = 400, cy = 300;
    SelectScreenToSubtile(&cx, &cy);
    EXPECT_EQ(cx, 101) << "the view's centre sits 16 pixels below the player's feet";
    EXPECT_EQ(cy, 101);
    // A subtile's step to the right on screen is one up in x and one down in y.
    std::int32_t rx = 432, ry = 300;
    SelectScreenToSubtile(&rx, &ry);
    EXPECT_EQ(rx, cx + 1);
    EXPECT_EQ(ry, cy - 1);
    EXPECT_EQ(SelectGetViewOffsetY(), SelectGetViewOffsetYRaw() - 8);
    // A walk started from a click on the screen reaches the subtile under it.
    PlayerClearClickLatch();
    EXPECT_EQ(PlayerHandleWorldClick(0, 560, 300, 0), 1);
    EXPECT_EQ(ClientLastRequest(), 1u);
    std::int32_t tx = 560, ty = 300;
    SelectScreenToSubtile(&tx, &ty);
    EXPECT_EQ(player_->player->path.targetX, tx);
    EXPECT_EQ(player_->player->path.targetY, ty);
    EXPECT_EQ(PlayerHandleWorldClick(0, 560, 300, 0), 0) << "one world click a frame";
    EXPECT_EQ(PlayerHandleWorldClick(9, 560, 300, 0), 1);
    SelectSetScreenSizeOverride(0, 0);
}

TEST(FrameBoxes, ATinyFrameStillGivesAThirtyTwoPixelBox)
{
    const FrameBox b = CUnitFrameBoxAt(100, 200, -4, -2, 8, 8);
    EXPECT_GE(b.right - b.left, 32);
    EXPECT_GE(b.bottom - b.top, 32);
    const FrameBox z = CUnitFrameBoxAt(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(z.right - z.left, 32);
    EXPECT_EQ(z.bottom - z.top, 32);
    EXPECT_EQ(z.left, -16) << "widened evenly around its centre";
    const FrameBox big = CUnitFrameBoxAt(0, 0, 0, 0, 60, 90);
    EXPECT_EQ(big.right - big.left, 84);
}

// ---- roster
TEST_F(Actions, RosterOrderByPartyWithTheLocalPlayerFirst)
{
    RosterAddPlayer(5, 0, "Zed", 10, 3, 0, 0, 0, "", "");
    RosterAddPlayer(6, 0, "Amy", 10, 3, 0, 0, 0, "", "");
    RosterAddPlayer(7, 0, "Yan", 10, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    RosterAddPlayer(8, 0, "Bob", 10, 7, 0, 0, 0, "", "");
    RosterAddPlayer(1, 0, "Me", 10, 7, 0, 0, 0, "", "");
    RosterAddPlayer(9, 0, "Cat", 10, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    RosterAddPlayer(10, 0, "Abe", 10, 7, 0, 0, 0, "", "");
    std::string order;
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
        order += std::string(e->name) + " ";
    EXPECT_EQ(order, "Me Abe Bob Amy Zed Cat Yan ");
    // Out of any party, the local player leads the whole list.
    RosterSetPartyId(1, ROSTER_NO_PARTY);
    EXPECT_STREQ(RosterGetNext(nullptr)->name, "Me");
    // The value order: highest first within a party.
    const std::uint8_t flags[8] = {0x01, 0, 2, 0, 0, 0, 0, 0}; // the game's option bit 1
    DispatchServerMessages(flags, 8);
    ASSERT_TRUE(GameOptionsTestBit1());
    RosterSetValue(5, -3);
    RosterSetValue(6, 12);
    RosterSetValue(5, 40);
    std::string party3;
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
        if (e->partyId == 3)
            party3 += std::string(e->name) + " ";
    EXPECT_EQ(party3, "Zed Amy ");
    EXPECT_EQ(RosterFindEntry(5)->value, 40);
    RosterSetValue(6, static_cast<std::int16_t>(0xFFFE));
    EXPECT_EQ(RosterFindEntry(6)->value, -2) << "sign-extended";
    ClientResetGameFlags();
}

TEST_F(Actions, RosterHostilityPartiesAndNames)
{
    RosterAddPlayer(1, 0, "Me", 30, 4, 0, 0, 0, "", "");
    RosterAddPlayer(2, 1, "Low", 8, ROSTER_NO_PARTY, 0, 0, 0, "ab", "");
    RosterAddPlayer(3, 1, "Mate", 30, 4, 0, 0, 0, "", "");
    RosterToggleHostile(RosterFindEntry(2));
    EXPECT_FALSE(RosterIsHostile(RosterFindEntry(2))) << "level 8 cannot be declared hostile";
    RosterFindEntry(2)->level = 9;
    RosterToggleHostile(RosterFindEntry(2));
    EXPECT_TRUE(RosterIsHostile(RosterFindEntry(2)));
    RosterFindEntry(2)->level = 2;
    RosterToggleHostile(RosterFindEntry(2));
    EXPECT_FALSE(RosterIsHostile(RosterFindEntry(2))) << "peace at any level";
    EXPECT_EQ(RosterGetPartyId(RosterFindEntry(3)), 4);
    // Hostility against a party mate takes the local player out of the party.
    RosterToggleHostile(RosterFindEntry(3));
    EXPECT_EQ(RosterFindEntry(1)->partyId, ROSTER_NO_PARTY);
    EXPECT_EQ(RosterGetPartyId(RosterFindEntry(3)), ROSTER_NO_PARTY) << "a one-man party is shown as none";
    EXPECT_STREQ(RosterGetName(RosterFindEntry(2)), "Low {ab}");
    EXPECT_STREQ(RosterGetName(RosterFindEntry(3)), "Mate");
    // Ids of -1 and party actions without the local player's entry change nothing.
    RosterAddPlayer(ROSTER_NO_ID, 0, "X", 1, 0, 0, 0, 0, "", "");
    RosterRemovePlayer(ROSTER_NO_ID);
    EXPECT_EQ(RosterCount(), 3);
    RosterRemovePlayer(1);
    RosterLeaveParty();
    RosterToggleHostile(RosterFindEntry(2));
}

TEST_F(Actions, RosterMessagesStopAtTheirEndAndTheirFields)
{
    // The name fills its 16 bytes without an end, the tag runs past 4, the text past the message.
    Bytes m(50, 'x');
    m[0] = 0x5B;
    WriteLe16(m.data() + 1, 50);
    WriteLe32(m.data() + 3, 33);
    m[7] = 2;
    WriteLe16(m.data() + 24, 12);
    WriteLe16(m.data() + 26, ROSTER_NO_PARTY);
    m[42] = 0; // the tag ends after 8 characters
    SCmdRosterAddPlayer(m.data(), static_cast<int>(m.size()));
    const RosterEntry* e = RosterFindEntry(33);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::strlen(e->name), 15u);
    EXPECT_EQ(std::strlen(e->tag), 3u);
    EXPECT_EQ(std::strlen(e->text), 7u) << "the text stops at the message's end";
    EXPECT_LT(std::strlen(e->displayName), sizeof e->displayName);
    SCmdRosterAddPlayer(m.data(), 20); // shorter than its fixed part
    // Links of unknown players are held for a bounded number of players.
    Bytes link(10, 0);
    link[0] = 0x8E, link[1] = 1;
    for (std::uint32_t i = 0; i < 1000; ++i)
    {
        WriteLe32(link.data() + 2, 1000 + i);
        WriteLe32(link.data() + 6, 5000 + i);
        SCmdRosterLink(link.data(), static_cast<int>(link.size()));
    }
    EXPECT_EQ(RosterPendingCount(), ROSTER_PENDING_MAX);
    // A held entry joins the roster with its links when the player arrives.
    RosterAddPlayer(1000, 1, "Late", 5, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    EXPECT_EQ(RosterFindEntry(5000), RosterFindEntry(1000));
    EXPECT_EQ(RosterPendingCount(), ROSTER_PENDING_MAX - 1);
    // Life from the unit life message.
    Bytes life = {0xAB, 0, 1, 0, 0, 0, 64};
    RosterAddPlayer(1, 0, "Me", 1, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    DispatchServerMessages(life.data(), static_cast<int>(life.size()));
    EXPECT_EQ(RosterGetLifeById(1), 50u);
}

TEST_F(Actions, PetsHirelingsPalettesAndAutomap)
{
    RosterAddPlayer(1, 0, "Me", 30, 4, 0, 0, 0, "", "");
    RosterAddPlayer(2, 0, "Them", 30, 5, 0, 0, 0, "", "");
    RosterPetsAddOrUpdate(80, 1, PET_TYPE_HIRELING, 271);
    RosterPetsSetLifeAndLevel(80, 40, 1);
    RosterPetsRemove(80);
    EXPECT_EQ(RosterPetsFindPet(1, PET_TYPE_HIRELING, false), ROSTER_NO_ID) << "kept, flagged dead";
    EXPECT_EQ(RosterPetsFindPet(1, PET_TYPE_HIRELING, true), 80u);
    RosterPetsAddOrUpdate(80, 1, PET_TYPE_HIRELING, 271);
    EXPECT_EQ(RosterPetsFindPet(1, PET_TYPE_HIRELING, false), 80u);
    EXPECT_EQ(RosterPetsGetLife(80), 100u) << "a hireling listed again starts at full life";
    RosterPetsAddOrUpdate(81, 2, 3, 5);
    RosterPetsSetLifeAndLevel(81, 40, 1);
    RosterPetsAddOrUpdate(81, 2, 3, 5);
    EXPECT_EQ(RosterPetsGetLife(81), 40u) << "other pets keep theirs";
    RosterPetsRemove(81);
    EXPECT_EQ(RosterPetsFind(81), nullptr);

    // A hireling's life follows its percent of its maximum.
    CUnit* h = CUnitCreateMonsterUnit(80, 271, 110, 110, 1, false);
    CStatsSetUnitStat(h, 7, 301);
    RosterPetsSetLifeAndLevel(80, 50, 1);
    EXPECT_EQ(CStatsGetUnitStat(h, 6), 150);

    // Palettes by the owner's hostility toward the local player, on the pet's own figure: the
    // base palette follows only while it equalled the palette.
    CUnit* pet = CUnitCreateMonsterUnit(82, 363, 120, 120, 1, false);
    RosterPetsAddOrUpdate(82, 2, 4, 363);
    RosterSetRelationFlags(2, 1, 8);
    EXPECT_EQ(RosterPetsFind(82)->palette, 0);
    EXPECT_EQ(GetUnitGfxInfo(pet)->paletteIndex, 0);
    EXPECT_EQ(GetUnitGfxInfo(pet)->basePaletteIndex, 0);
    GetUnitGfxInfo(pet)->basePaletteIndex = 5;
    RosterSetRelationFlags(2, 1, 0);
    EXPECT_EQ(RosterPetsFind(82)->palette, 1);
    EXPECT_EQ(GetUnitGfxInfo(pet)->paletteIndex, 1);
    EXPECT_EQ(GetUnitGfxInfo(pet)->basePaletteIndex, 5) << "a base of its own stays";
    // A player's new party state recolours every type-4 pet, base and all, by the local
    // player's hostility toward it.
    RosterSetRelationFlags(1, 2, 8);
    RosterSetPlayerInfo(2, 5, 30, 0, 0);
    EXPECT_EQ(GetUnitGfxInfo(pet)->paletteIndex, 0);
    EXPECT_EQ(GetUnitGfxInfo(pet)->basePaletteIndex, 0);
    RosterSetRelationFlags(1, 2, 0);
    EXPECT_FALSE(RosterPetsIsHostileTo(1, 82, false)) << "other parties, no hostility";
    RosterSetRelationFlags(1, 2, 8);
    EXPECT_TRUE(RosterPetsIsHostileTo(1, 82, false));
    RosterSetPartyId(2, 4);
    EXPECT_FALSE(RosterPetsIsHostileTo(1, 82, false)) << "never in one party";
    // Without a pettype table every kind is the plain marker.
    EXPECT_EQ(RosterPetsGetAutomapKind(82), 3);
    EXPECT_EQ(RosterPetsGetAutomapKind(999), 0);
    // Without a local player the owner counts as hostile.
    SetPlayerUnit(nullptr);
    EXPECT_TRUE(RosterPetsOwnerHostileToLocal(82));
    EXPECT_TRUE(RosterPetsOwnerHostileToLocal(999));
}

// The hover search: the unit whose box holds the point, of two that overlap the nearer to the
// player, never the player itself, and nothing at or below the control panel's top.
TEST_F(Actions, TheHoverFollowsTheUnitUnderThePoint)
{
    SelectSetScreenSizeOverride(800, 600);
    CUnit* near = CUnitCreateMonsterUnit(50, 5, 103, 100, 1, false);
    CUnit* far = CUnitCreateMonsterUnit(51, 5, 104, 100, 1, false);
    ASSERT_TRUE(near && far);
    SelectUpdateViewOffset();
    std::int32_t x = 0, y = 0, px = 0, py = 0;
    SelectUnitScreenPoint(near, &x, &y);
    SelectUnitScreenPoint(player_, &px, &py);
    EXPECT_EQ(px, 400); // the player stands in the middle of the screen
    EXPECT_EQ(SelectFindUnitAt(x, y - 30), near);
    EXPECT_EQ(SelectFindUnitAt(x + 16, y - 30), near);
    EXPECT_EQ(SelectFindUnitAt(x + 30, y - 30), far);
    EXPECT_EQ(SelectFindUnitAt(x, y - 100), nullptr);
    EXPECT_EQ(SelectFindUnitAt(px, py - 30), nullptr);
    SelectUpdateHoverAt(x, y - 30, 600);
    EXPECT_EQ(SelectGetHoverUnit(), near);
    SelectUpdateHoverAt(x, y - 30, y - 30);
    EXPECT_EQ(SelectGetHoverUnit(), nullptr);
    SelectSetScreenSizeOverride(0, 0);
}

// A right press on the half a side panel covers is the panel's, used by it or not: no world
// click, so no hover locked on nothing (the inventory's empty cells left it so, when the frame's
// click latch took the release). Elsewhere it is one.
TEST_F(Actions, ARightPressOnAPanelsHalfIsNoWorldClick)
{
    SelectSetScreenSizeOverride(800, 600);
    const struct
    {
        int mode;
        std::int32_t x, y;
        bool world;
    } cases[] = {
        {0, 600, 300, true},  {1, 600, 300, false}, {1, 401, 300, false}, {1, 400, 300, true},
        {1, 600, 559, false}, {1, 600, 560, true},  {2, 200, 300, false}, {2, 399, 300, false},
        {2, 400, 300, true},  {2, 200, 552, false}, {2, 200, 553, true},  {3, 600, 300, false},
    };
    for (const auto& c : cases)
    {
        SelectSetPanelMode(c.mode);
        SelectClearHoverUnit();
        PlayerClearClickLatch();
        ClientResetRequestCounts();
        GameOnButton(WM_RBUTTONDOWN, c.x, c.y, false);
        EXPECT_EQ(ClientLastRequest() != 0, c.world) << "mode " << c.mode << " at " << c.x << " " << c.y;
        GameOnButton(WM_RBUTTONUP, c.x, c.y, false); // in the same frame
        EXPECT_FALSE(SelectIsHoverLocked() && !SelectGetHoverUnit())
            << "mode " << c.mode << " at " << c.x << " " << c.y;
        GameReleaseMouseButtons();
    }
    SelectSetPanelMode(0);
    SelectSetScreenSizeOverride(0, 0);
}

// The middle and extra buttons and the wheel reach the key commands: the wheel counts its
// delta to a notch of 120 and runs once whatever the count; extra buttons other than 1 and 2
// are no one's.
TEST_F(Actions, TheMiddleExtraButtonsAndWheelReachTheKeyCommands)
{
    static std::vector<std::string> calls;
    calls.clear();
    ClientUiEntries e{};
    e.keyCommandMouseButton = [](std::uint32_t code, bool pressed)
    { calls.push_back(std::to_string(code) + (pressed ? " down" : " up")); };
    e.keyCommandWheel = [](int notches) { calls.push_back("wheel " + std::to_string(notches)); };
    ClientSetUiEntries(e);
    GameMouseInstall(true); // no window here: the wheel's count starts afresh
    auto wheel = [](int delta) { return static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16; };
    GameOnCommandMouse(WM_MBUTTONDOWN, 0);
    GameOnCommandMouse(WM_MBUTTONUP, 0);
    GameOnCommandMouse(WM_XBUTTONDOWN, std::uintptr_t{1} << 16);
    GameOnCommandMouse(WM_XBUTTONUP, std::uintptr_t{2} << 16);
    GameOnCommandMouse(WM_XBUTTONDOWN, std::uintptr_t{3} << 16);
    GameOnCommandMouse(WM_MOUSEWHEEL, wheel(60));
    GameOnCommandMouse(WM_MOUSEWHEEL, wheel(60));
    GameOnCommandMouse(WM_MOUSEWHEEL, wheel(360));
    GameOnCommandMouse(WM_MOUSEWHEEL, wheel(-130));
    const std::vector<std::string> expected = {"256 down", "256 up",  "257 down", "258 up",
                                               "wheel 1",  "wheel 3", "wheel -1"};
    EXPECT_EQ(calls, expected);
    ClientSetUiEntries(ClientUiEntries{});
    GameMouseInstall(false); // the cursor it started would animate in later tests
}

// The window's close during a game: first the game menu asks (page 5), once it is open the game
// is left; a close while the game already ends is let through.
TEST_F(Actions, TheWindowsCloseAsksThroughTheMenuThenLeaves)
{
    static int page = -1;
    static bool menuOpen = false;
    page = -1, menuOpen = false; // the statics of a run before
    GameSessionReset();
    ClientUiEntries ui{};
    ui.openGameMenu = [](int p) { page = p, menuOpen = true; };
    ui.getPanelState = [](std::uint32_t id) -> std::uint32_t { return id == 9 && menuOpen ? 1 : 0; };
    ClientSetUiEntries(ui);
    SetQuitToDesktop(1);
    EXPECT_TRUE(GameOnClose());
    EXPECT_EQ(page, 5);
    EXPECT_FALSE(IsLeaveRequested());
    EXPECT_TRUE(GameOnClose()) << "the menu is open: the game is left";
    EXPECT_TRUE(IsLeaveRequested());
    EXPECT_TRUE(GameClosedByWindow()) << "and the program ends with it";
    SetGameQuitFlag(true);
    EXPECT_FALSE(GameOnClose());
    SetGameQuitFlag(false);

    // The program's own quit (a signal, a script) asks nothing: the game is left at once.
    GameSessionReset();
    menuOpen = false, page = -1;
    SetQuitToDesktop(1);
    SetProcessQuitting(true);
    EXPECT_TRUE(GameOnClose());
    SetProcessQuitting(false);
    EXPECT_EQ(page, -1);
    EXPECT_TRUE(IsLeaveRequested());

    // The save-and-exit request asks on its own page and leaves nothing by itself.
    GameSessionReset();
    page = -1;
    GameOnSaveAndExitRequest();
    EXPECT_EQ(page, 6);
    EXPECT_FALSE(IsLeaveRequested());

    // Without a menu to ask, a close leaves at once.
    ClientSetUiEntries(ClientUiEntries{});
    GameSessionReset();
    EXPECT_TRUE(GameOnClose());
    EXPECT_TRUE(IsLeaveRequested());
    GameOnSaveAndExitRequest(); // nothing to ask with
    GameSessionReset();
}
