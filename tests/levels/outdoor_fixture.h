// The fixture of the outdoor tests: the sample tables with the real preset and outdoor
// generators and room kinds, and acts made bare (no act generator) or generated.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>

#include "level_fixture.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/outdoor/outdoor.h"
#include "levels/outdoor/outdoor_layout.h"
#include "levels/outdoor/outdoor_room.h"
#include "levels/presets/preset_area.h"
#include "levels/presets/preset_room.h"
#include "support/tool_run.h"

using namespace level_fixture;

namespace outdoor_fixture
{
class Outdoor : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        PresetInitLock();
        ASSERT_TRUE(world_.open(&error)) << error;
        // Pieces whose maps are scanned (the cave mouth's warp cell) read them from the archive.
        ASSERT_TRUE(
            ZFileOpenArchive(ZoqWinPath(ToolBinDir() + "/Morvex II Game Data").c_str(), 100, 0, &archive_));
        DrlgSetLevelGenerator(DRLG_TYPE_PRESET, &PRESET_LEVEL_GENERATOR);
        DrlgSetLevelGenerator(DRLG_TYPE_OUTDOOR, &OUTDOOR_LEVEL_GENERATOR);
        DrlgSetRoomKind(DRLG_ROOM_OUTDOOR, &OUTDOOR_ROOM_KIND);
        DrlgSetRoomKind(DRLG_ROOM_PRESET, &PRESET_ROOM_KIND);
    }
    void TearDown() override
    {
        DrlgSetRoomKind(DRLG_ROOM_OUTDOOR, &OUTDOOR_ROOM_KIND);
        if (archive_)
            ZFileCloseArchive(archive_);
        archive_ = nullptr;
        world_.close();
        PresetFreeLock();
        DataTblsSetLevelPresetHooks(nullptr);
    }
    // An act whose level has its grids but no act generator has touched them.
    DrlgLevel* bare(std::uint32_t seed, std::int32_t levelId)
    {
        act_ = DungeonAllocAct(0, seed, 0, nullptr, 0, 0, 0, nullptr, nullptr);
        EXPECT_NE(act_, nullptr);
        DrlgLevel* level = DrlgGetLevel(act_->drlg, levelId);
        const OutdoorsActGenerator saved = OutdoorsSetActGenerator(DrlgGetActFromLevelId(levelId), nullptr);
        EXPECT_TRUE(DrlgInitLevel(level)) << DrlgGetActError(act_->drlg);
        OutdoorsSetActGenerator(DrlgGetActFromLevelId(levelId), saved);
        return level;
    }
    // The act's level made by its act generator.
    DrlgLevel* generated(std::uint32_t seed, std::int32_t levelId)
    {
        act_ = DungeonAllocAct(std::uint8_t(DrlgGetActFromLevelId(levelId)), seed, 0, nullptr, 0, 0, 0, nullptr,
                               nullptr);
        EXPECT_NE(act_, nullptr) << DungeonGetLastError();
        if (!act_)
            return nullptr;
        DrlgLevel* level = DrlgGetLevel(act_->drlg, levelId);
        EXPECT_TRUE(DrlgInitLevel(level)) << seed << " " << DrlgGetActError(act_->drlg);
        return level;
    }
    void drop()
    {
        if (act_)
            DungeonFreeAct(act_);
        act_ = nullptr;
    }
    World world_;
    HZARCHIVE archive_ = nullptr;
    DungeonAct* act_ = nullptr;
};

// Every room of a level as one line: rectangle, kind and flags, in creation order.
inline std::string sShape(DrlgLevel* level)
{
    std::string out;
    for (const DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        out += std::to_string(room->tileRect.x) + "," + std::to_string(room->tileRect.y) + " " +
               std::to_string(room->kind) + " " + std::to_string(room->flags & ~DRLG_ROOM_CLIENT) + " " +
               std::to_string(room->seed.low) + "\n";
    return out;
}
} // namespace outdoor_fixture
