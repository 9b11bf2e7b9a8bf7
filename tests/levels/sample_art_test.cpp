// The sample world draws: every floor and wall piece that the rooms of the towns, the outdoor
// levels, the Hollow Cave and the lava maze lay comes from a tile with art, and none is the
// stand-in for a key that no tile file of the room holds.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_status.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "levels/tiles/tile_projects.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"
#include "tables/levels.h"

namespace
{
// Invisible walls only block; drawing nothing is what they are for.
bool sInvisible(const TileRecord* tile)
{
    return tile->file && std::string(tile->file->name).find("InvisWal") != std::string::npos;
}
} // namespace

TEST(SampleArt, EveryPieceTheTownsFieldsAndCaveLayHasArt)
{
    const std::string data = SampleDataFolderOfTests();
    ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(data));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    PresetInitLock();
    struct Case
    {
        std::uint8_t act;
        std::vector<std::int32_t> levels;
    };
    // Each act's town and outdoor levels (act 5's 134 is made as a level of act 2); in act 1
    // also the three floors of the Hollow Cave, in act 4 the lava maze.
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 26, 39}},
        {1, {40, 41, 42, 43, 44, 45, 46}},
        {2, {75, 76, 77, 78, 79, 80, 81, 82, 83}},
        {3, {103, 104, 105, 106, 107, 108}},
        {4, {109, 110, 111, 112, 117, 134}},
    };
    std::set<std::string> missing;
    std::map<int, int> drawn;
    for (std::uint32_t seed : {1u, 2u})
        for (const Case& c : cases)
        {
            DungeonAct* act = DungeonAllocAct(c.act, seed, 0, nullptr, 0, 0,
                                              std::uint32_t(DungeonGetTownLevelId(c.act)), nullptr, nullptr);
            ASSERT_NE(act, nullptr) << DungeonGetLastError();
            DrlgAct* drlg = DungeonGetActDrlg(act);
            std::string refused;
            for (std::int32_t id : c.levels)
            {
                DrlgLevel* level = DrlgGetLevel(drlg, id);
                if (!level->firstRoom)
                    DrlgInitLevel(level);
                for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
                    DrlgRoomEnsureBuilt(room);
                if (drlg->error[0] || !level->firstRoom)
                {
                    refused = "level " + std::to_string(id) + ": " + drlg->error;
                    break;
                }
                for (const DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
                    for (int list : {ROOM_TILES_FLOORS, ROOM_TILES_WALLS})
                        for (std::uint32_t i = 0; room->roomTiles && i < room->roomTiles->used[list]; ++i)
                        {
                            const TileEntry& e = room->roomTiles->entries[list][i];
                            if (!e.tile || sInvisible(e.tile))
                                continue;
                            const std::string where = "level " + std::to_string(id) + ": (" +
                                                      std::to_string(e.tile->keyA) + ", " +
                                                      std::to_string(e.tile->keyB) + ", " +
                                                      std::to_string(e.tile->keyC) + ") of " + e.tile->file->name;
                            // The stand-in is a tile of another orientation than the piece asked for.
                            if (e.tile->keyA != e.orientation)
                                missing.insert(where + " stands in for orientation " +
                                               std::to_string(e.orientation));
                            else if (e.tile->blockCount == 0)
                                missing.insert(where + " has no art");
                            else
                                ++drawn[c.act];
                        }
            }
            DungeonFreeAct(act);
            EXPECT_EQ(refused, "") << "act " << c.act + 1 << " seed " << seed;
        }
    std::string list;
    for (const std::string& m : missing)
        list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << list;
    for (const Case& c : cases)
        EXPECT_GT(drawn[c.act], 1000) << "act " << c.act + 1;
    TileProjectsFreeAll();
    DataTblsFreeAllTables();
    PresetFreeLock();
}
