// A hosted game with the sample tables loaded and a row of hand-made rooms, for the item
// tests: items are made through the server's creation code and freed with the game.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../frame_fixture.h"
#include "model/items/item_data.h"
#include "model/items/item_stream.h"
#include "server/items/item_create.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/items/items.h"
#include "tables/master_load.h"
#include "tables/seed.h"
#include "util/excel_index.h"

class ItemsTest : public FrameTest
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        FrameTest::SetUp();
        MakeRooms(2);
        game_ = Game();
        ASSERT_NE(game_, nullptr);
        game_->expansion = 1;
        game_->itemVersion = 101;
        SeedInitLow(&game_->seed, 20261219); // a game's own seed is drawn per game
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        DataTblsFreeAllTables();
    }

    static std::int32_t Class(const char* code) { return DataTblsGetItemIndexFromCode(ExcelMakeCode(code)); }

    // A creation block as a drop would fill it: the game's seed, the game's item version.
    ItemCreateParams Block(const char* code, std::int32_t level, std::uint32_t quality = 0,
                           std::uint32_t mode = ITEM_MODE_CURSOR)
    {
        ItemCreateParams p{};
        p.seed = &game_->seed;
        p.game = game_;
        p.itemLevel = level;
        p.itemClass = Class(code);
        p.mode = mode;
        p.createFlag = 1;
        p.itemVersion = game_->itemVersion;
        p.quality = quality;
        return p;
    }

    Unit* Make(const char* code, std::int32_t level, std::uint32_t quality = 0)
    {
        ItemCreateParams p = Block(code, level, quality);
        return ItemsCreateItem(game_, &p, 0);
    }

    // The item's save-form stream: what a save file or a copy carries of it.
    static std::vector<std::uint8_t> Stream(Unit* item)
    {
        std::vector<std::uint8_t> bytes(1024);
        bytes.resize(ItemsWriteToBuffer(item, bytes.data(), std::uint32_t(bytes.size()), 1, 0, 0));
        return bytes;
    }

    SGAMEDATA* game_ = nullptr;
    ProgramFolderScope folder_;
};
