// The automap in the client's act 1 of the sample set: the town revealed by the level builder,
// the walking reveal, units on the map, and the markers of units and party members.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/act/ui_entries.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "client/units/monster.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/automap/automap_cells.h"
#include "gameui/automap/automap_draw.h"
#include "gameui/automap/automap_files.h"
#include "gameui/automap/automap_settings.h"
#include "gameui/ui_frame.h"
#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "server/act_rooms.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/states.h"
#include "user_folders.h"

namespace
{
class AutomapWorld : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.moveTo(SampleDataFolderOfTests()));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        GameSessionReset();
        GameSessionInit();
        LevelInstallRoomHooks();
        PresetInitLock();
        AutomapResetSettings();
        AutomapFreeLayers();
        AutomapSetCharacter(nullptr, nullptr);
        AutomapResetReveal();
        UiSetScreenSize(800, 600);
        ClientUiEntries e = ClientGetUiEntries();
        saved_ = e;
        e.automapRoomRevealed = AutomapOnRoomRevealed;
        e.automapTown = AutomapAddTownLayout;
        e.automapActLoad = [](std::uint32_t seed, std::uint32_t key) { AutomapSetMapKeys(seed, key); };
        ClientSetUiEntries(e);
        ASSERT_TRUE(LoadAct(0, 12, 77, 1));
        std::int32_t tx = 0, ty = 0;
        room_ = DungeonFindLevelStartRoom(ClientGetAct(), 1, 0, &tx, &ty);
        DungeonAddRoomRefAt(ClientGetAct(), 1, tx, ty, nullptr);
        room_ = DungeonGetRoomAtPos(ClientGetAct(), tx, ty);
        ASSERT_NE(room_, nullptr);
        DungeonTileToSubtile(&tx, &ty);
        x_ = tx + 2, y_ = ty + 2;
        player_ = CUnitCreateSimple(1, 0, x_, y_, "Wanderer");
        ASSERT_NE(player_, nullptr);
        SetPlayerUnit(player_);
        ASSERT_EQ(GetPlayerRoom(), room_);
    }
    void TearDown() override
    {
        AutomapFreeLayers();
        AutomapSetCharacter(nullptr, nullptr);
        AutomapResetSettings();
        SetPlayerUnit(nullptr);
        GameSessionShutdown();
        ClientSetUiEntries(saved_);
        DataTblsFreeAllTables();
    }
    static int Count(int tree)
    {
        const AutomapLayer* l = AutomapGetCurrentLayer();
        return l ? AutomapCountCells(l->trees[tree], false) : -1;
    }
    CUnit* Object(std::uint32_t id, std::uint32_t cls, int dx = 1, int dy = 1)
    {
        CUnit* u = CUnitCreate(id, cls, x_ + dx, y_ + dy, CUNIT_OBJECT, 0);
        EXPECT_NE(u, nullptr);
        return u;
    }
    ProgramFolderScope folder_;
    ClientUiEntries saved_{};
    DungeonRoom* room_ = nullptr;
    CUnit* player_ = nullptr;
    std::int32_t x_ = 0, y_ = 0;
};

TEST_F(AutomapWorld, TheTownIsRevealedWholeAndWalkingNeeds160Units)
{
    // The town's preset asks for whole rooms: its layer is current with cells before a step.
    const std::uint32_t town = AutomapLayerOfLevel(1);
    ASSERT_NE(AutomapGetCurrentLayer(), nullptr);
    EXPECT_EQ(AutomapGetCurrentLayer()->layer, town);
    EXPECT_GT(Count(AUTOMAP_TREE_TILES_A) + Count(AUTOMAP_TREE_TILES_B), 0);
    for (int t = 0; t < AUTOMAP_TREES; ++t)
        EXPECT_GE(AutomapCheckTree(AutomapGetCurrentLayer()->trees[t]), 0);

    AutomapUpdate();
    ASSERT_EQ(AutomapWalkRevealCount(), 1);
    struct Step
    {
        int dx, dy; // subtiles from the last reveal
        bool reveals;
    };
    // A subtile step (1, 0) is (16, 8) screen pixels: 2 * max + min.
    for (const Step& s : {Step{3, 0, false}, Step{4, 0, true}, Step{2, 2, false}, Step{5, 5, true},
                          Step{-3, 0, false}, Step{0, -4, true}})
    {
        const int before = AutomapWalkRevealCount();
        player_->x += s.dx, player_->y += s.dy;
        AutomapUpdate();
        EXPECT_EQ(AutomapWalkRevealCount() - before, s.reveals ? 1 : 0) << s.dx << ", " << s.dy;
        if (!s.reveals)
            player_->x -= s.dx, player_->y -= s.dy;
    }
    // A placement waits two frames.
    AutomapSetRevealDelay();
    player_->x += 10;
    const int before = AutomapWalkRevealCount();
    AutomapUpdate();
    AutomapUpdate();
    EXPECT_EQ(AutomapWalkRevealCount(), before);
    AutomapUpdate();
    EXPECT_EQ(AutomapWalkRevealCount(), before + 1);
    // The frame runs on after the player unit is gone.
    SetPlayerUnit(nullptr);
    AutomapUpdate();
    EXPECT_EQ(AutomapWalkRevealCount(), before + 1);
}

// A walk reveals the tiles of the near rooms the level marks for the map, and no others.
TEST_F(AutomapWorld, WalkingRevealsOnlyTheMarkedTilesOfTheNearRooms)
{
    AutomapFreeLayers();
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room_, &near, &count);
    ASSERT_GT(count, 0u);
    std::vector<TileEntry*> marked, plain;
    for (std::uint32_t r = 0; r < count; ++r)
        for (auto list : {DungeonGetRoomTileList1, DungeonGetRoomTileList2})
        {
            std::uint32_t n = 0;
            const bool town =
                near[r] && AutomapLayerOfLevel(DungeonGetLevelIdOfRoom(near[r])) == AutomapLayerOfLevel(1);
            TileEntry* tiles = town ? list(near[r], &n) : nullptr;
            for (std::uint32_t i = 0; tiles && i < n; ++i)
            {
                TileEntry* e = &tiles[i];
                e->flags &= ~0x40000u; // not on the map yet
                if (e->flags & 0x8)
                    continue;
                const bool mark = (marked.size() + plain.size()) % 3 == 0;
                e->flags = mark ? e->flags | 0x20000u : e->flags & ~0x20000u;
                (mark ? marked : plain).push_back(e);
            }
        }
    ASSERT_FALSE(marked.empty());
    ASSERT_FALSE(plain.empty());
    AutomapUpdate();
    ASSERT_EQ(AutomapWalkRevealCount(), 1);
    int onMap = 0;
    for (const TileEntry* e : marked)
        onMap += (e->flags & 0x40000) != 0;
    EXPECT_EQ(onMap, int(marked.size()));
    int leaked = 0;
    for (const TileEntry* e : plain)
        leaked += (e->flags & 0x40000) != 0;
    EXPECT_EQ(leaked, 0) << "of " << plain.size() << " unmarked tiles";
    EXPECT_GT(Count(AUTOMAP_TREE_TILES_A) + Count(AUTOMAP_TREE_TILES_B), 0);
}

TEST_F(AutomapWorld, AWholeRoomOfAnotherLayerLeavesTheCurrentOneSelected)
{
    PrivateUserFolders folders;
    AutomapSetCharacter("Wanderer", "");
    AutomapSelectLayer(90);
    AutomapOnRoomRevealed(room_);
    EXPECT_EQ(AutomapGetCurrentLayer()->layer, 90u);
    // The room went to the town's layer, by way of the file.
    AutomapSelectLayer(AutomapLayerOfLevel(1));
    EXPECT_GT(AutomapSavedCellCount(), 0);
}

TEST_F(AutomapWorld, AUnitOnTheMapIsNeverAddedAgain)
{
    PrivateUserFolders folders;
    AutomapSetCharacter("Wanderer", "");
    auto* row = const_cast<ObjectsRecord*>(DataTblsGetObjectRecord(1));
    ASSERT_NE(row, nullptr);
    row->dwAutoMap = 12;
    CUnit* u = Object(500, 1);
    AutomapLayer* layer = AutomapGetCurrentLayer();
    AutomapRevealRoom(room_, 0, layer);
    EXPECT_EQ(Count(AUTOMAP_TREE_UNITS), 0) << "a unit never drawn is not on the map";
    u->flags1 |= CUNIT_F1_DRAWN;
    AutomapRevealRoom(room_, 0, layer);
    EXPECT_EQ(Count(AUTOMAP_TREE_UNITS), 1);
    EXPECT_TRUE(u->flags1 & CUNIT_F1_ON_AUTOMAP);
    // Move it: were it added again, a second cell would show.
    u->x += 3;
    AutomapRevealRoom(room_, 0, layer);
    EXPECT_EQ(Count(AUTOMAP_TREE_UNITS), 1);
    const std::uint32_t town = layer->layer;
    AutomapSelectLayer(91);
    layer = AutomapSelectLayer(town);
    EXPECT_EQ(Count(AUTOMAP_TREE_UNITS), 1);
    AutomapRevealRoom(room_, 0, layer);
    EXPECT_EQ(Count(AUTOMAP_TREE_UNITS), 1);
}

std::vector<AutomapMarker> Markers(int colour)
{
    std::vector<AutomapMarker> out;
    for (const AutomapMarker& m : AutomapCollectMarkers())
        if (m.colour == colour)
            out.push_back(m);
    return out;
}

TEST_F(AutomapWorld, PartyMarkersFollowTheSettings)
{
    RosterAddPlayer(1, 0, "Wanderer", 1, 5, 0, 0, 0, "", "");
    RosterAddPlayer(2, 0, "Friend", 1, 5, 0, 0, 0, "", "");
    RosterAddPlayer(3, 0, "Stranger", 1, 9, 0, 0, 0, "", "");
    RosterAddPlayer(4, 0, "Faraway", 1, 5, 0, 0, 0, "", "");
    RosterAddPlayer(6, 0, "OtherAct", 1, 5, 0, 0, 0, "", "");
    ASSERT_NE(CUnitCreateSimple(2, 0, x_ + 1, y_, "Friend"), nullptr);
    ASSERT_NE(CUnitCreateSimple(3, 0, x_, y_ + 1, "Stranger"), nullptr);
    // Member 4 has no unit here: the roster's place stands for it, if it is in this act.
    RosterSetLifeAndLevel(4, 100, 2);
    RosterSetPosition(4, static_cast<std::uint32_t>(x_ + 3), static_cast<std::uint32_t>(y_ + 3));
    RosterSetLifeAndLevel(6, 100, 40);
    RosterSetPosition(6, static_cast<std::uint32_t>(x_), static_cast<std::uint32_t>(y_));

    EXPECT_EQ(Markers(AUTOMAP_COLOUR_SELF).size(), 1u);
    auto party = Markers(AUTOMAP_COLOUR_PARTY);
    ASSERT_EQ(party.size(), 2u);
    std::vector<std::string> names{party[0].name, party[1].name};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Faraway", "Friend"}));
    auto hostile = Markers(AUTOMAP_COLOUR_HOSTILE);
    ASSERT_EQ(hostile.size(), 1u);
    EXPECT_EQ(hostile[0].name, "Stranger");
    EXPECT_EQ(hostile[0].nameColour, 1);
    EXPECT_EQ(Markers(AUTOMAP_COLOUR_SELF)[0].name, "");

    AutomapSetParty(0);
    EXPECT_TRUE(Markers(AUTOMAP_COLOUR_PARTY).empty());
    EXPECT_EQ(Markers(AUTOMAP_COLOUR_SELF).size(), 1u);
    hostile = Markers(AUTOMAP_COLOUR_HOSTILE);
    ASSERT_EQ(hostile.size(), 1u);
    EXPECT_EQ(hostile[0].name, "") << "names need the party markers on too";
    AutomapSetParty(1);
    AutomapSetPartyNames(0);
    for (const AutomapMarker& m : AutomapCollectMarkers())
        EXPECT_EQ(m.name, "");
    RosterClear();
}

TEST_F(AutomapWorld, UnitClassRulesForMarkers)
{
    Object(600, 59);
    CUnit* gate = Object(601, 60, 2, 0);
    EXPECT_EQ(Markers(AUTOMAP_COLOUR_PORTAL).size(), 2u);
    gate->levelId = 112;
    EXPECT_EQ(Markers(AUTOMAP_COLOUR_PORTAL).size(), 1u);
    // A monster that talks is marked, except the three classes that never are.
    const MonStatsRecord* base = DataTblsGetMonStatsRecord(0);
    ASSERT_NE(base, nullptr);
    const_cast<MonStatsRecord*>(base)->dwFlags |= MONSTATS_FLAG_INTERACT;
    CUnit* npc = CreateLocalUnit(0, x_ + 1, y_ + 2, CUNIT_MONSTER, 0);
    ASSERT_NE(npc, nullptr);
    npc->flags1 &= ~0x200000u;
    EXPECT_EQ(Markers(AUTOMAP_COLOUR_NPC).size(), 1u);
    npc->classId = 538;
    if (const MonStatsRecord* r = DataTblsGetMonStatsRecord(538))
        const_cast<MonStatsRecord*>(r)->dwFlags |= MONSTATS_FLAG_INTERACT;
    EXPECT_TRUE(Markers(AUTOMAP_COLOUR_NPC).empty());
    npc->classId = 0;
    npc->mode = 12;
    EXPECT_TRUE(Markers(AUTOMAP_COLOUR_NPC).empty());
}

// A monster in a player's looks that holds a boss-inventory state and is linked to a unit is
// marked as a player, with the linked player's name; lacking any of the three it is not marked.
TEST_F(AutomapWorld, PlayerShapedMonstersAreMarkedAsPlayers)
{
    const int lookState = 50, flagState = 51;
    auto* rows = const_cast<StatesRecord*>(DataTblsGetStatesRows());
    ASSERT_NE(DataTblsGetStatesRecord(flagState), nullptr);
    // The two rows go back as they were, whatever the test's end, for the tests after it.
    struct Restore
    {
        StatesRecord* rows;
        StatesRecord look, flag;
        ~Restore()
        {
            rows[50] = look;
            rows[51] = flag;
            DataTblsBuildStatesDerived();
        }
    } restore{rows, rows[lookState], rows[flagState]};
    auto setBit = [](StatesRecord& r, int bit) { r.nFlags[bit / 8] |= static_cast<std::uint8_t>(1u << bit % 8); };
    setBit(rows[lookState], STATES_FLAG_DISGUISE);
    rows[lookState].nGfxType = 2;
    setBit(rows[flagState], STATES_FLAG_BOSSINV);
    DataTblsBuildStatesDerived();
    RosterAddPlayer(1, 0, "Wanderer", 1, 5, 0, 0, 0, "", "");
    ASSERT_NE(CUnitCreateSimple(2, 0, x_ + 4, y_, "Mirrored"), nullptr);
    CUnit* twin = CreateLocalUnit(0, x_ + 1, y_ + 2, CUNIT_MONSTER, 0);
    ASSERT_NE(twin, nullptr);
    twin->flags1 &= ~CUNIT_F1_LOCAL; // drawn as a unit the server sent
    struct Case
    {
        bool looks, flag, linked, names;
        std::size_t hostile, named; // markers in the hostile colour, and those named "Mirrored"
    };
    // The other player is marked (and named) in every case; the twin only in the first two.
    for (const Case& c : {Case{true, true, true, true, 2, 2}, Case{true, true, true, false, 2, 0},
                          Case{false, true, true, true, 1, 1}, Case{true, false, true, true, 1, 1},
                          Case{true, true, false, true, 1, 1}})
    {
        CUnitSetStateBit(twin, lookState, c.looks);
        CUnitSetStateBit(twin, flagState, c.flag);
        CMonsterGetData(twin)->ownerType = c.linked ? CUNIT_PLAYER : -1;
        CMonsterGetData(twin)->ownerId = 2;
        AutomapSetPartyNames(c.names ? 1 : 0);
        const auto hostile = Markers(AUTOMAP_COLOUR_HOSTILE);
        EXPECT_EQ(hostile.size(), c.hostile) << c.looks << c.flag << c.linked;
        EXPECT_EQ(std::count_if(hostile.begin(), hostile.end(),
                                [](const AutomapMarker& m) { return m.name == "Mirrored" && m.nameColour == 1; }),
                  static_cast<std::ptrdiff_t>(c.named))
            << c.looks << c.flag << c.linked << c.names;
    }
    // Local again, so that its free finds it in the table it lies in.
    twin->flags1 |= CUNIT_F1_LOCAL;
    RosterClear();
}
} // namespace
