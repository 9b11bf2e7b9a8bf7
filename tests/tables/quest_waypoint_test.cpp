// Quest and waypoint images byte for byte, normalising, and refused images.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tables/quest_record.h"
#include "tables/waypoint.h"

namespace
{
using QuestImage = std::array<std::uint8_t, QUEST_IMAGE_SIZE>;

// Drives the quest and waypoint records through their public functions and compares the stored
// images byte by byte. A record is allocated, changed by flag calls or by reading an image, then
// written back out, so that layout, normalising and refusal all show in the written bytes. The
// quest tests share two small helpers that write an image and pick one quest's 16-bit word from
// it. The waypoint lookups also need a level source, which one test installs and takes away again.
QuestImage sWrite(const QuestRecord* r)
{
    QuestImage image{};
    EXPECT_TRUE(QuestRecordWriteImage(r, image.data(), QUEST_IMAGE_SIZE));
    return image;
}

// Each quest owns two bytes, low byte first: quest 5 sits in bytes 10 and 11.
std::uint16_t sQuestWord(const QuestImage& image, unsigned q)
{
    return static_cast<std::uint16_t>(image[2 * q] | (image[2 * q + 1] << 8));
}
} // namespace

// Flag f of quest q is bit q * 16 + f of the image. Quest 1 flag 0 is bit 16, so byte 2 becomes
// 0x01; quest 0 flag 15 is the top bit of byte 1, 0x80.
TEST(QuestRecord, FlagLayout)
{
    QuestRecord* r = QuestRecordAlloc(0);
    EXPECT_EQ(sWrite(r), QuestImage{});
    QuestRecordSetFlag(r, 1, 0);
    QuestRecordSetFlag(r, 0, 15);
    QuestImage image = sWrite(r);
    EXPECT_EQ(image[2], 0x01);
    EXPECT_EQ(image[1], 0x80);
    EXPECT_EQ(QuestRecordTestFlag(r, 1, 0), 1);
    EXPECT_EQ(QuestRecordTestFlag(r, 1, 1), 0);
    QuestRecordClearFlag(r, 1, 0);
    EXPECT_EQ(QuestRecordTestFlag(r, 1, 0), 0);

    // With all 16 flags set, the clear leaves 0xF003: flags 0, 1 and 12 to 15 survive, flags 2 to
    // 11 go.
    for (unsigned f = 0; f < 16; ++f)
        QuestRecordSetFlag(r, 5, f);
    QuestRecordClearQuestFlags(r, 5);
    EXPECT_EQ(sQuestWord(sWrite(r), 5), 0xF003);
    QuestRecordFree(0, r);
    QuestRecordFree(0, nullptr);
}

TEST(QuestRecord, NormalisingOnRead)
{
    QuestImage image{};
    // Builds the image without the record's own setter. Quest 3 flag 13 is bit 61, so bit 5 of
    // byte 7.
    auto set = [&](unsigned q, unsigned f) { image[(q * 16 + f) / 8] |= std::uint8_t(1u << ((q * 16 + f) % 8)); };
    set(3, 1);
    set(3, 13);
    set(3, 14);
    set(4, 13);
    set(45, 13);
    set(45, 14);
    QuestRecord* r = QuestRecordAlloc(0);
    ASSERT_TRUE(QuestRecordReadImage(r, image.data(), QUEST_IMAGE_SIZE, true));
    QuestImage out = sWrite(r);
    // Flags 13 and 14 together turn into flag 15, and flag 13 alone is dropped. Quest 45 keeps
    // both as they were.
    EXPECT_EQ(sQuestWord(out, 3), (1u << 1) | (1u << 15));
    EXPECT_EQ(sQuestWord(out, 4), 0);
    EXPECT_EQ(sQuestWord(out, 45), (1u << 13) | (1u << 14));

    ASSERT_TRUE(QuestRecordReadImage(r, image.data(), QUEST_IMAGE_SIZE, false));
    EXPECT_EQ(sWrite(r), image);
    // A wrong size is refused and the record keeps its image.
    QuestImage other{};
    // All ones, so a byte taken over by the refused read would differ from the image.
    other.fill(0xFF);
    EXPECT_FALSE(QuestRecordReadImage(r, other.data(), 95, false));
    EXPECT_FALSE(QuestRecordWriteImage(r, other.data(), 97));
    EXPECT_EQ(sWrite(r), image);
    QuestRecordFree(0, r);
}

TEST(Waypoint, NewRecordImageAndBitPositions)
{
    WaypointRecord* w = WaypointAlloc(0);
    std::uint8_t image[WAYPOINT_IMAGE_SIZE];
    WaypointWriteImage(w, image);
    // The header is 0x0102 (258), low byte first; the third byte holds waypoint 0, which a new
    // record already has.
    const std::uint8_t fresh[WAYPOINT_IMAGE_SIZE] = {0x02, 0x01, 0x01};
    EXPECT_EQ(std::memcmp(image, fresh, sizeof image), 0);

    // Waypoint n is bit n % 8 of byte 2 + n / 8: 16 opens byte 4, and 111 is the top bit of byte
    // 15.
    WaypointSetFlag(w, 16);
    WaypointSetFlag(w, 111);
    WaypointWriteImage(w, image);
    EXPECT_EQ(image[4], 0x01);
    EXPECT_EQ(image[15], 0x80);
    EXPECT_NE(WaypointTestFlag(w, 111), 0);
    EXPECT_EQ(WaypointTestFlag(w, 110), 0);
    // Numbers from the levels table beyond the record are refused.
    WaypointSetFlag(w, 112);
    WaypointSetFlag(w, 254);
    EXPECT_EQ(WaypointTestFlag(w, 200), 0);
    std::uint8_t again[WAYPOINT_IMAGE_SIZE];
    WaypointWriteImage(w, again);
    EXPECT_EQ(std::memcmp(image, again, sizeof image), 0);
    WaypointFree(0, w);
}

TEST(Waypoint, ReadingOldAndHostileImages)
{
    WaypointRecord* w = WaypointAlloc(0);
    std::uint8_t old[WAYPOINT_IMAGE_SIZE];
    std::memset(old, 0xFF, sizeof old);
    old[0] = 0x01;
    old[1] = 0x01; // 257
    // Header 257 is accepted but its body is not taken over: despite the 0xFF bytes just waypoint
    // 0 is set, and writing gives header 258.
    ASSERT_TRUE(WaypointReadImage(w, old));
    EXPECT_NE(WaypointTestFlag(w, 0), 0);
    for (std::uint16_t n = 1; n < WAYPOINT_COUNT; ++n)
        ASSERT_EQ(WaypointTestFlag(w, n), 0) << n;
    std::uint8_t out[WAYPOINT_IMAGE_SIZE];
    WaypointWriteImage(w, out);
    EXPECT_EQ(out[0], 0x02);
    EXPECT_EQ(out[1], 0x01);

    // Bit 4 of byte 3 is waypoint (3 - 2) * 8 + 4 = 12.
    std::uint8_t valid[WAYPOINT_IMAGE_SIZE] = {0x02, 0x01, 0x00, 0x10};
    ASSERT_TRUE(WaypointReadImage(w, valid));
    EXPECT_NE(WaypointTestFlag(w, 0), 0); // always set after a read
    EXPECT_NE(WaypointTestFlag(w, 12), 0);

    // Any other header from a peer or a file is refused; the record is unchanged.
    std::uint8_t hostile[WAYPOINT_IMAGE_SIZE] = {0x34, 0x12, 0xFF, 0xFF};
    EXPECT_FALSE(WaypointReadImage(w, hostile));
    EXPECT_NE(WaypointTestFlag(w, 12), 0);
    EXPECT_EQ(WaypointTestFlag(w, 1), 0);
    WaypointFree(0, w);
}

TEST(Waypoint, LevelLookupsThroughTheLevelsTable)
{
    std::uint16_t wp = 0;
    std::uint32_t level = 9;
    // No levels table yet: nothing has a waypoint.
    EXPECT_FALSE(WaypointGetIndexOfLevel(3, &wp));
    EXPECT_EQ(wp, WAYPOINT_NONE);
    EXPECT_FALSE(WaypointGetLevelIdOfIndex(1, &level));
    EXPECT_EQ(level, 0u);

    // Levels 0-4; level 2 has waypoint 1, level 3 none, level 4 waypoint 1 again.
    static const std::uint8_t bytes[] = {255, 0, 1, 255, 1};
    WaypointLevelSource source{[]() -> std::uint32_t { return 5; },
                               [](std::uint32_t id, std::uint8_t* out)
                               {
        *out = bytes[id];
        return true;
                               }};
    WaypointSetLevelSource(&source);
    EXPECT_TRUE(WaypointGetIndexOfLevel(2, &wp));
    EXPECT_EQ(wp, 1);
    EXPECT_FALSE(WaypointGetIndexOfLevel(3, &wp));
    EXPECT_EQ(wp, WAYPOINT_NONE);
    EXPECT_FALSE(WaypointGetIndexOfLevel(5, &wp)); // beyond the table
    EXPECT_TRUE(WaypointGetLevelIdOfIndex(1, &level));
    EXPECT_EQ(level, 2u);
    // Level 0 also carries index 0 in the table, but the search passes over it and finds level 1.
    EXPECT_TRUE(WaypointGetLevelIdOfIndex(0, &level)); // level 0 is never taken
    EXPECT_EQ(level, 1u);
    EXPECT_FALSE(WaypointGetLevelIdOfIndex(255, &level));
    WaypointSetLevelSource(nullptr);
}
