// Data-array handles: slots, serials, reuse and stale handles.
#include <gtest/gtest.h>

#include "util/data_array.h"

namespace
{
// Exercises an array whose records are reached through handles, with the slot in the high 16 bits
// and a serial in the low 16. Each allocation takes the next serial, so a handle kept after its
// record is freed no longer matches the slot's new occupant. The tests run on eight slots of this
// record, which leads with its serial. They cover reuse, the used counts, the serial's wrap and
// the handles that are turned away.
struct Item
{
    std::uint16_t serial;
    std::uint16_t pad;
    int value;
};

class DataArrayTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        array = DataArrayCreate("items", 8, sizeof(Item));
        ASSERT_NE(array, nullptr);
        DataArrayInit(array);
    }
    void TearDown() override { DataArrayDestroy(array); }
    DataArray* array = nullptr;
};
} // namespace

TEST_F(DataArrayTest, HandlesCarrySlotAndSerial)
{
    EXPECT_EQ(DataArrayAllocRecord(array), 0x00008000);
    EXPECT_EQ(DataArrayAllocRecord(array), 0x00018001);
    EXPECT_STREQ(array->name, "items");
}

TEST_F(DataArrayTest, FreedSlotIsReusedAndTheOldHandleIsStale)
{
    std::int32_t h[6];
    for (auto& x : h)
        x = DataArrayAllocRecord(array);
    static_cast<Item*>(DataArrayGetRecord(array, h[3]))->value = 42;
    DataArrayFreeRecord(array, h[3]);
    EXPECT_EQ(DataArrayGetRecord(array, h[3]), nullptr);
    std::int32_t again = DataArrayAllocRecord(array);
    // Slot 3 is taken again although 6 and 7 were still unused. Its handle goes from 0x00038003 to
    // 0x00038006.
    EXPECT_EQ(again >> 16, 3);
    EXPECT_NE(again, h[3]);
    EXPECT_EQ(DataArrayGetRecord(array, h[3]), nullptr);
    auto* item = static_cast<Item*>(DataArrayGetRecord(array, again));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->value, 0); // records are zeroed on allocation
    // A handle with serial 0 finds whatever lives in the slot.
    EXPECT_EQ(DataArrayGetRecord(array, 3 << 16), item);
    EXPECT_EQ(array->usedCount, 6);
}

TEST_F(DataArrayTest, FullArrayAndHighestUsed)
{
    std::int32_t h[8];
    for (auto& x : h)
        x = DataArrayAllocRecord(array);
    EXPECT_EQ(DataArrayAllocRecord(array), DATA_ARRAY_NULL_HANDLE);
    DataArrayFreeRecord(array, h[5]);
    DataArrayFreeRecord(array, h[6]);
    EXPECT_EQ(array->highestUsed, 7);
    DataArrayFreeRecord(array, h[7]);
    EXPECT_EQ(array->highestUsed, 4); // past every free slot below
    for (int i = 0; i < 5; ++i)
        DataArrayFreeRecord(array, h[i]);
    EXPECT_EQ(array->highestUsed, -1);
    EXPECT_EQ(array->usedCount, 0);
}

TEST_F(DataArrayTest, SerialWrapsToTheFirstSerial)
{
    std::int32_t last = 0;
    // Serials run from 0x8000 to 0xFFFF, so 0x8000 rounds use each one once. Freeing in every
    // round keeps the eight slots from running out.
    for (int i = 0; i < 0x8000; ++i)
    {
        last = DataArrayAllocRecord(array);
        DataArrayFreeRecord(array, last);
    }
    EXPECT_EQ(last & 0xFFFF, 0xFFFF);
    // The wrap skips 0, which in a handle would match any occupant.
    EXPECT_EQ(DataArrayAllocRecord(array) & 0xFFFF, 0x8000);
}

TEST_F(DataArrayTest, OutsideHandlesAreRefused)
{
    EXPECT_EQ(DataArrayGetRecord(array, DATA_ARRAY_NULL_HANDLE), nullptr);
    EXPECT_EQ(DataArrayGetRecord(array, (100 << 16) | 0x8000), nullptr);
    // As a signed number this handle has a negative slot, so a check against the upper bound alone
    // would let it through.
    EXPECT_EQ(DataArrayGetRecord(array, static_cast<std::int32_t>(0x80008000u)), nullptr);
    std::int32_t h = DataArrayAllocRecord(array);
    DataArrayFreeRecord(array, h);
    // Freeing twice ends the process, so it runs in a child.
    EXPECT_EXIT(DataArrayFreeRecord(array, h), testing::ExitedWithCode(1), "Unrecoverable internal error");
    // One byte cannot hold the 16-bit serial.
    EXPECT_EQ(DataArrayCreate("bad", 4, 1), nullptr);
    EXPECT_EQ(DataArrayCreate("bad", -1, 8), nullptr);
}
