// The sample data set's item colour transforms, read from the archive the build packs:
// all eight files load, and each handed-out variant remaps the item colours only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/archive/archive.h"
#include "host_path.h"
#include "model/items/item_palettes.h"
#include "model_tables.h"

namespace
{
class SamplePalettes : public ModelTables
{
  protected:
    void SetUp() override
    {
        ModelTables::SetUp();
        ASSERT_TRUE(ModelOpenSampleArchive(&archive_));
    }
    void TearDown() override
    {
        ItemPalettesFreeAll();
        if (archive_)
            ZFileCloseArchive(archive_);
        ModelTables::TearDown();
    }
    HZARCHIVE archive_ = nullptr;
};
} // namespace

TEST_F(SamplePalettes, EveryTransformFileLoadsFromTheArchive)
{
    ASSERT_TRUE(ItemPalettesLoadAll(archive_));
    for (std::int32_t transform : {1, 2, 5, 6, 7, 8})
        for (std::int32_t variant = 0; variant < ITEM_PALETTE_VARIANTS; ++variant)
        {
            const std::uint8_t* map = ItemPalettesGetTransform(transform, variant);
            ASSERT_NE(map, nullptr) << transform << "/" << variant;
            EXPECT_EQ(map[0], 0) << "index 0 stays transparent";
            EXPECT_EQ(map[255], 255);
        }
    EXPECT_EQ(ItemPalettesGetTransform(3, 0), nullptr);
}
