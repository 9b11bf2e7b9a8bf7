// The client's act changing under its units, as a host drives it: through the message dispatch,
// the act change in the server's order and back, a lone load, an act out of range, rooms
// released under their units, and rooms a host names in levels the client's act has not. The
// sanitizer build is the oracle for what is left pointing into a freed act.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "client/core/dispatch.h"
#include "client/looks/light_map.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "platform/byte_order.h"
#include "world/world_rooms.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"

namespace
{
constexpr std::uint32_t kPlayer = 5, kMonster = 60, kObject = 61;

using Bytes = std::vector<std::uint8_t>;

void sSend(const Bytes& m) { DispatchServerMessages(m.data(), static_cast<int>(m.size())); }

Bytes sLoadAct(std::uint8_t act, std::uint16_t level)
{
    Bytes m(12, 0);
    m[0] = 0x03, m[1] = act;
    WriteLe32(&m[2], 7);
    WriteLe16(&m[6], level);
    return m;
}

Bytes sRoom(std::uint8_t id, std::int32_t tileX, std::int32_t tileY, std::int32_t level)
{
    Bytes m(6, 0);
    m[0] = id;
    WriteLe16(&m[1], static_cast<std::uint16_t>(tileX));
    WriteLe16(&m[3], static_cast<std::uint16_t>(tileY));
    m[5] = static_cast<std::uint8_t>(level);
    return m;
}

Bytes sPlace(std::uint32_t type, std::uint32_t id, std::int32_t x, std::int32_t y)
{
    Bytes m(11, 0);
    m[0] = 0x15, m[1] = static_cast<std::uint8_t>(type);
    WriteLe32(&m[2], id);
    WriteLe16(&m[6], static_cast<std::uint16_t>(x));
    WriteLe16(&m[8], static_cast<std::uint16_t>(y));
    m[10] = 1;
    return m;
}

Bytes sMissile(std::int32_t x, std::int32_t y)
{
    Bytes m(32, 0);
    m[0] = 0x73;
    WriteLe16(&m[5], 1);
    WriteLe32(&m[7], static_cast<std::uint32_t>(x));
    WriteLe32(&m[11], static_cast<std::uint32_t>(y));
    WriteLe32(&m[15], static_cast<std::uint32_t>(x + 6));
    WriteLe32(&m[19], static_cast<std::uint32_t>(y + 6));
    m[25] = 6;
    WriteLe32(&m[26], 0xFFFFFFFFu);
    return m;
}

class ActChange : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.moveTo(SampleDataFolderOfTests()));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        GameSessionReset();
        GameSessionInit();
        DispatchResetForGame();
        LevelInstallRoomHooks();
        PresetInitLock();
        Bytes add(26, 0);
        add[0] = 0x59;
        WriteLe32(&add[1], kPlayer);
        add[5] = 1;
        add[6] = 'T';
        sSend(add);
        Bytes assigned(6, 0);
        assigned[0] = 0x0B;
        WriteLe32(&assigned[2], kPlayer);
        sSend(assigned);
        ASSERT_NE(GetPlayerUnit(), nullptr);
    }
    void TearDown() override
    {
        GameSessionShutdown();
        DataTblsFreeAllTables();
    }

    // The server's order of an act change (and of the first load): unload, load, rooms, the
    // player placed in the level's start room, load complete. Monsters, objects and a missile
    // stand beside the player afterwards, and the frame runs over them.
    void Enter(std::uint8_t act, std::int32_t level, bool unload)
    {
        if (unload)
            sSend({0x05});
        sSend(sLoadAct(act, static_cast<std::uint16_t>(level)));
        ASSERT_NE(ClientGetAct(), nullptr);
        std::int32_t tx = 0, ty = 0;
        ASSERT_NE(DungeonFindLevelStartRoom(ClientGetAct(), level, 0, &tx, &ty), nullptr) << level;
        sSend(sRoom(0x07, tx, ty, level));
        DungeonRoom* room = DungeonGetRoomAtPos(ClientGetAct(), tx, ty);
        ASSERT_NE(room, nullptr);
        DungeonRoomCoords c{};
        DungeonGetRoomCoords(room, &c);
        x_ = c.subtileX + c.subtileWidth / 2, y_ = c.subtileY + c.subtileHeight / 2;
        tileX_ = tx, tileY_ = ty, level_ = level;
        sSend(sPlace(CUNIT_PLAYER, kPlayer, x_, y_));
        sSend({0x04});
        ASSERT_EQ(GetPlayerRoom(), room);
        ASSERT_NE(CUnitCreateMonsterUnit(kMonster, 1, x_ + 1, y_, 1, false), nullptr);
        ASSERT_NE(CUnitCreate(kObject, 20, x_, y_ + 1, CUNIT_OBJECT, 0), nullptr);
        sSend(sMissile(x_, y_));
        for (int i = 0; i < 3; ++i)
            GameUpdate();
        LightMapBuild();
    }

    ProgramFolderScope folder_;
    std::int32_t x_ = 0, y_ = 0, tileX_ = 0, tileY_ = 0, level_ = 0;
};
} // namespace

// Into the second act's town and back: the player goes along, what stood in the old act does
// not, and the frame and the light map run on the new act's rooms.
TEST_F(ActChange, ThePlayerTravelsToAnotherActAndBackAlone)
{
    Enter(0, 1, false);
    CUnit* player = GetPlayerUnit();
    for (const auto& [act, level] : {std::pair{1, 40}, std::pair{0, 1}, std::pair{1, 40}})
    {
        Enter(static_cast<std::uint8_t>(act), level, true);
        EXPECT_EQ(GetPlayerUnit(), player) << "the player is not sent again";
        EXPECT_EQ(player->levelId, level);
        EXPECT_EQ(player->act, act);
        EXPECT_TRUE(IsInGame());
    }
    // Only what the last arrival made stands beside it: the old act's units went with it.
    EXPECT_EQ(CUnitCount(false, CUNIT_MONSTER), 1u);
    EXPECT_EQ(CUnitCount(false, CUNIT_OBJECT), 1u);
}

// The unload alone leaves the act and its units standing until the next load, which lets go of
// every unit in it, with or without an unload before it; an act above 4 is refused and leaves
// everything as it was.
TEST_F(ActChange, ALoadWithoutUnloadAndAnActOutOfRange)
{
    Enter(0, 1, false);
    sSend({0x05});
    EXPECT_NE(GetPlayerRoom(), nullptr);
    GameUpdate();
    sSend(sLoadAct(0, 1));
    EXPECT_EQ(CUnitCount(false, CUNIT_MONSTER), 0u);
    EXPECT_EQ(CUnitCount(false, CUNIT_OBJECT), 0u);
    EXPECT_EQ(CUnitCount(true, CUNIT_MISSILE), 0u);
    EXPECT_EQ(GetPlayerRoom(), nullptr);
    EXPECT_NE(GetPlayerUnit(), nullptr);
    Enter(0, 1, false);
    // A lone load: nothing runs on the old rooms afterwards.
    sSend(sLoadAct(1, 40));
    EXPECT_EQ(GetPlayerRoom(), nullptr);
    EXPECT_EQ(CUnitCount(false, CUNIT_MONSTER), 0u);
    for (int i = 0; i < 3; ++i)
        GameUpdate();
    LightMapBuild();
    Enter(1, 40, false);
    DungeonAct* held = ClientGetAct();
    DungeonRoom* room = GetPlayerRoom();
    for (std::uint8_t act : {5, 7, 255})
    {
        sSend(sLoadAct(act, 1));
        EXPECT_EQ(ClientGetAct(), held) << int(act);
        EXPECT_EQ(GetPlayerRoom(), room) << int(act);
        EXPECT_EQ(CUnitCount(false, CUNIT_MONSTER), 1u) << int(act);
    }
    GameUpdate();
}

// A released room that the level code frees takes no unit's pointer with it: its units stand in
// no room until the host places or sends them again.
TEST_F(ActChange, ARoomReleasedUnderItsUnitsLeavesThemInNone)
{
    Enter(0, 1, false);
    CUnit* monster = FindUnit(kMonster, CUNIT_MONSTER);
    ASSERT_NE(monster, nullptr);
    ASSERT_NE(monster->room, nullptr);
    sSend(sRoom(0x08, tileX_, tileY_, level_));
    for (std::int32_t dx = -1; dx <= 1; ++dx)
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            sSend(sRoom(0x08, tileX_ + dx * 8, tileY_ + dy * 8, level_));
    DungeonRoom* left = DungeonFindRoomInAct(ClientGetAct(), x_, y_);
    if (FindUnit(kMonster, CUNIT_MONSTER) == monster)
        EXPECT_EQ(monster->room, left);
    EXPECT_EQ(GetPlayerRoom(), left);
    for (int i = 0; i < 3; ++i)
        GameUpdate();
    LightMapBuild();
}

// Rooms named in a level that is not the loaded act's are refused; a level whose generation
// gives no room is generated once, however often a room of it is asked for.
TEST_F(ActChange, RoomsOfAnotherActsLevelAreRefusedAndALevelIsBuiltOnce)
{
    Enter(0, 1, false);
    const std::size_t rooms = []
    {
        std::size_t n = 0;
        for (DungeonRoom* r = DungeonGetFirstRoom(ClientGetAct()); r; r = r->next)
            ++n;
        return n;
    }();
    for (std::int32_t level : {0, 40, 77, 200, 255})
    {
        sSend(sRoom(0x08, 900, 900, level));
        sSend(sRoom(0x07, 900, 900, level));
        sSend(sRoom(0x07, 900, 900, level));
    }
    std::size_t after = 0;
    for (DungeonRoom* r = DungeonGetFirstRoom(ClientGetAct()); r; r = r->next)
        ++after;
    EXPECT_EQ(after, rooms);
    // The level code itself, asked twice for a room of a level that generates none.
    DrlgAct* drlg = DungeonGetActDrlg(ClientGetAct());
    for (std::int32_t level : {77, 40})
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(DrlgFindRoomAt(900, 900, drlg, nullptr, DrlgGetLevel(drlg, level)), nullptr) << level;
    GameUpdate();
}
