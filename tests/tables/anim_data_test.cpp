// Animation data: the file written by our builder and checked whole at load, lookups by
// name, frame info, and the animation sequences and their frame accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "anim_writer.h"
#include "tables/anim/anim_data.h"
#include "tables/table_folder.h"
#include "util/mem.h"

// Found by argument lookup: the row type lives in the global namespace.
static bool operator==(const AnimSeqFrameRow& a, const AnimSeqFrameRow& b)
{
    // Lets EXPECT_EQ compare whole vectors of rows; a field left out here would go unchecked in
    // every sequence test.
    return a.wSeq == b.wSeq && a.nMode == b.nMode && a.nFrame == b.nFrame && a.nDir == b.nDir &&
           a.nEvent == b.nEvent;
}

namespace
{
std::vector<std::uint8_t> sBuild(const std::string& source)
{
    std::vector<std::uint8_t> image;
    std::string error;
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT; the
    // builder's message is printed on failure.
    EXPECT_TRUE(AnimBuild(source, &image, &error)) << error;
    return image;
}

AnimDataTable* sInstall(const std::vector<std::uint8_t>& image)
{
    // An empty image still gets a one-byte block, so the loader sees a real pointer with size 0.
    // The block is handed to the loader and not freed here.
    void* block = MEM_ALLOC(image.empty() ? 1 : image.size(), 0);
    if (!image.empty())
        std::memcpy(block, image.data(), image.size());
    return AnimDataLoadImage(block, static_cast<std::uint32_t>(image.size()));
}

std::uint32_t sU32(const std::vector<std::uint8_t>& image, std::size_t at)
{
    // The file's numbers are little-endian. The top byte is widened before its shift, since a byte
    // of 0x80 or more moved up 24 bits does not fit a signed int.
    return image[at] | image[at + 1] << 8 | image[at + 2] << 16 | static_cast<std::uint32_t>(image[at + 3]) << 24;
}

// The loaded table and the unit hooks are shared by the whole process, so each test of this
// fixture must leave both cleared for the next one.
class AnimData : public TableFolder
{
  protected:
    void TearDown() override
    {
        // The table may already be gone when a test freed it or its load was refused; AnimDataFree
        // is then called with null.
        AnimDataFree(AnimDataGetTable());
        AnimSeqSetUnitHooks(nullptr);
        TableFolder::TearDown();
    }
};

TEST_F(AnimData, RecordsLieInTheBucketOfTheirByteSum)
{
    // "AB" sums to 131: buckets 0 to 130 are empty, then bucket 131 holds the record.
    const std::vector<std::uint8_t> image = sBuild("# one record\nab 13 200 0=3 12=1\n");
    // 256 bucket counts of 4 bytes and one record of 160: 8 for the name, 4 for the frame count, 4
    // for the speed and 144 event bytes, 1184 in all.
    ASSERT_EQ(image.size(), 256u * 4 + 160);
    for (std::size_t bucket = 0; bucket < 131; ++bucket)
        EXPECT_EQ(sU32(image, bucket * 4), 0u);
    EXPECT_EQ(sU32(image, 131 * 4), 1u);
    // A bucket's records follow its own count directly, so the record starts after the counts of
    // buckets 0 to 131, at byte 528.
    const std::size_t record = 132 * 4;
    // The length of 8 is given so that the zero padding is compared too; without it the string
    // would end after "AB".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[record]), 8), std::string("AB\0\0\0\0\0\0", 8));
    EXPECT_EQ(sU32(image, record + 8), 13u);
    EXPECT_EQ(sU32(image, record + 12), 200u);
    // Event bytes start at offset 16, one per frame: "0=3" lands at 16 and "12=1" at 28, and
    // frames not named stay 0.
    EXPECT_EQ(image[record + 16], 3);
    EXPECT_EQ(image[record + 16 + 12], 1);
    EXPECT_EQ(image[record + 16 + 1], 0);
    // Byte 688 holds the next bucket's count, which shows that the buckets after the record are
    // shifted by exactly its size.
    EXPECT_EQ(sU32(image, record + 160), 0u) << "bucket 132 follows the record";
}

TEST_F(AnimData, FindsByNameWhateverTheCaseAndUpperCasesTheCallersName)
{
    // "AB" and "BA" share a bucket; so do the two 4-letter names.
    ASSERT_NE(sInstall(sBuild("AB 10 256\nBA 20 256\nRANU 16 128\nNURA 7 256\nEVENTS 200 256 143=1\n")), nullptr);
    // An array, not a pointer to a literal, because the lookup upper-cases the name in place.
    char name[] = "ranu";
    const AnimDataRecord* record = AnimDataFindRecord(name);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(name, "RANU");
    EXPECT_EQ(record->dwFrames, 16u);
    char ba[] = "Ba";
    // The name shares its bucket with "AB", so a lookup that took the bucket's first record would
    // give 10 frames here instead of 20.
    ASSERT_NE(record = AnimDataFindRecord(ba), nullptr);
    EXPECT_EQ(record->dwFrames, 20u);
    char nura[] = "NURA";
    ASSERT_NE(record = AnimDataFindRecord(nura), nullptr);
    EXPECT_EQ(record->dwFrames, 7u);
    char missing[] = "RANUX";
    EXPECT_EQ(AnimDataFindRecord(missing), nullptr);
    // A prefix of a stored name is another name.
    char prefix[] = "RAN";
    EXPECT_EQ(AnimDataFindRecord(prefix), nullptr);
}

TEST_F(AnimData, FrameInfoGivesTheFirstEventBelowTheFrameCountAnd144)
{
    ASSERT_NE(sInstall(sBuild("QUIET 200 256\nSHORT 13 256\nHIT 20 300 9=1 5=3\nLATE 10 256\n")), nullptr);
    struct Case
    {
        const char* name;
        bool found;
        std::int32_t frames, speed, firstEvent;
    };
    // QUIET has no event and 200 frames, so the answer stops at 144; SHORT has none in 13 frames
    // and gives 13. HIT lists 9 before 5, yet the lowest frame wins. An unknown name gets the
    // default record's values, and its first event is 2048, not held to 144.
    for (const Case& c : {Case{"quiet", true, 200, 256, 144}, Case{"short", true, 13, 256, 13},
                          Case{"hit", true, 20, 300, 5}, Case{"nothere", false, 2048, 256, 2048}})
    {
        char name[16];
        // A fresh copy for each case, since the lookup may rewrite the name it is given.
        std::strcpy(name, c.name);
        // Starting from -1 shows that all three outputs are written, also when the name is not
        // found.
        std::int32_t frames = -1, speed = -1, firstEvent = -1;
        EXPECT_EQ(AnimDataGetFrameInfo(name, &frames, &speed, &firstEvent), c.found) << c.name;
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(speed, c.speed) << c.name;
        EXPECT_EQ(firstEvent, c.firstEvent) << c.name;
    }
    EXPECT_EQ(AnimDataGetTable()->defaultRecord.dwFrames, 2048u);
    EXPECT_EQ(AnimDataGetTable()->defaultRecord.dwSpeed, 256u);
    EXPECT_EQ(AnimDataGetTable()->defaultRecord.szName[0], '\0');
}

TEST_F(AnimData, LongNamesAreRefusedNotFatal)
{
    // An 8-character record needs a zero byte after it: the low byte of its frame count.
    ASSERT_NE(sInstall(sBuild("ABCDEFGH 256 256\n")), nullptr);
    char eight[] = "abcdefgh";
    // 256 is stored as the bytes 00 01 00 00, so the ninth byte ends the name. A count of 13 would
    // begin with 0D and leave the name open.
    EXPECT_NE(AnimDataFindRecord(eight), nullptr);
    char nine[] = "abcdefghi";
    EXPECT_EQ(AnimDataFindRecord(nine), nullptr);
    EXPECT_STREQ(nine, "abcdefghi") << "a refused name is left alone";
    std::int32_t frames, speed, firstEvent;
    // The outputs need no starting values: a refused name still fills them from the default
    // record.
    EXPECT_FALSE(AnimDataGetFrameInfo(nine, &frames, &speed, &firstEvent));
    EXPECT_EQ(frames, 2048);
}

TEST_F(AnimData, AFileThatIsNotWholeIsRefused)
{
    const std::vector<std::uint8_t> good = sBuild("AB 13 256\n");
    // Cuts bytes off the end of the file. The last 160 bytes are bucket counts, not the record,
    // which lies in the middle. Cutting them leaves 1024 bytes, the size of a file with no
    // records, but bucket 131 still claims one, so a check of the size alone would not catch it.
    auto without = [&](std::size_t bytes) { return std::vector<std::uint8_t>(good.begin(), good.end() - bytes); };
    std::vector<std::uint8_t> padded = good;
    padded.push_back(0);
    std::vector<std::uint8_t> overCounted = good;
    // The second record would be read from the counts of the buckets that follow, and the walk
    // would no longer end at the file's end.
    overCounted[131 * 4] = 2; // bucket 131 claims a second record
    std::vector<std::uint8_t> longName = good;
    std::memset(&longName[132 * 4], 'A', 8);
    longName[132 * 4 + 8] = 13; // frame count 13: no zero within 9 bytes
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},           {1, 2, 3},    without(1),
        without(160), without(161), padded,
        overCounted,  longName,     std::vector<std::uint8_t>(255 * 4, 0)};
    for (std::size_t i = 0; i < bad.size(); ++i)
    {
        // A refused image must also leave no table installed, so both the result and the current
        // table are checked.
        EXPECT_EQ(sInstall(bad[i]), nullptr) << "case " << i;
        EXPECT_EQ(AnimDataGetTable(), nullptr) << "case " << i;
    }
    EXPECT_TRUE(AnimDataCheckImage(std::vector<std::uint8_t>(256 * 4, 0).data(), 256 * 4, nullptr))
        << "an empty file of 256 empty buckets is whole";
}

TEST_F(AnimData, BuilderRefusesWhatTheReaderCouldNotUse)
{
    // In order: a 9-letter name, an 8-letter name with no zero byte after it, no speed, no frames,
    // a count that is no number, an event past the last frame (10 frames end at 9), one past the
    // 144 event bytes, event values 0 and 256, which lie outside 1 to 255, an event without a
    // value, and two names that are equal once upper-cased.
    for (const char* source :
         {"TOOLONGNM 10 256\n", "ABCDEFGH 13 256\n", "AB 10\n", "AB 0 256\n", "AB x 256\n", "AB 10 256 10=1\n",
          "AB 200 256 144=1\n", "AB 10 256 3=0\n", "AB 10 256 3=256\n", "AB 10 256 3\n", "AB 10 256\nab 11 256\n"})
    {
        std::vector<std::uint8_t> image;
        std::string error;
        EXPECT_FALSE(AnimBuild(source, &image, &error)) << source;
        EXPECT_FALSE(error.empty()) << source;
    }
}

TEST_F(AnimData, LoadsFromTheGlobalDataFolder)
{
    EXPECT_EQ(AnimDataLoad(nullptr), nullptr) << "missing";
    // The mixed-case source name is found below as "RANUHTH", so the builder must store names
    // upper-cased.
    const std::vector<std::uint8_t> image = sBuild("RANUhth 16 256\n");
    putFile("../AnimData.vr", std::string(image.begin(), image.end()));
    AnimDataTable* table = AnimDataLoad(nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(AnimDataGetTable(), table);
    char name[] = "RANUHTH";
    EXPECT_NE(AnimDataFindRecord(name), nullptr);
    AnimDataFree(table);
    EXPECT_EQ(AnimDataGetTable(), nullptr);
    // With no table loaded a lookup answers null, as for a name that is not there.
    EXPECT_EQ(AnimDataFindRecord(name), nullptr);
    AnimDataFree(nullptr);
}

// Sequences.

std::vector<AnimSeqFrameRow> sRows(const AnimSeqRecord& record)
{
    // An empty slot, with null frames and a count of 0, gives an empty vector.
    return {record.pFrames, record.pFrames + record.dwFrames};
}

TEST(AnimSeq, PlayerTableHoldsTheFixedSequencesAndSoundOnes)
{
    std::vector<AnimSeqFrameRow> strike;
    // Thirteen rows in mode 7, one per frame, with the single event on frame 8.
    for (std::uint8_t f = 0; f < 13; ++f)
        strike.push_back({0, 7, f, 0, static_cast<std::uint8_t>(f == 8 ? 1 : 0)});
    EXPECT_EQ(sRows(PlayerAnimSeqTable[1][0]), strike);
    // Eight rows for seven frames: frame 3 is held for two rows and only the first carries the
    // event, so it fires once. From there on a row's index is one more than its frame.
    const std::vector<AnimSeqFrameRow> swing = {{0, 7, 0, 0, 0}, {0, 7, 1, 0, 0}, {0, 7, 2, 0, 0},
                                                {0, 7, 3, 0, 1}, {0, 7, 3, 0, 0}, {0, 7, 4, 0, 0},
                                                {0, 7, 5, 0, 0}, {0, 7, 6, 0, 1}};
    EXPECT_EQ(sRows(PlayerAnimSeqTable[10][0]), swing);
    // Sequence 0 is empty in every slot, and a unit whose sequence is 0 gets no record.
    for (int slot = 0; slot < ANIM_SEQ_WEAPON_SLOTS; ++slot)
        EXPECT_EQ(PlayerAnimSeqTable[0][slot].pFrames, nullptr);
    for (int seq = 1; seq < ANIM_SEQ_PLAYER_SEQUENCES; ++seq)
    {
        // A sequence need not exist for every weapon slot, but an empty slot must have length 0
        // and at least one slot must be filled.
        int used = 0;
        for (int slot = 0; slot < ANIM_SEQ_WEAPON_SLOTS; ++slot)
        {
            const AnimSeqRecord& record = PlayerAnimSeqTable[seq][slot];
            if (!record.pFrames)
            {
                EXPECT_EQ(record.dwFrames, 0u);
                continue;
            }
            ++used;
            EXPECT_GE(record.dwFrames, 7u) << seq;
            EXPECT_LE(record.dwFrames, 25u) << seq;
            EXPECT_EQ(record.dwFrames2, record.dwFrames);
            bool event = false;
            for (const AnimSeqFrameRow& row : sRows(record))
            {
                EXPECT_EQ(row.wSeq, 0);
                EXPECT_TRUE(row.nEvent == 0 || row.nEvent == 1 || row.nEvent == 3) << seq;
                EXPECT_TRUE(row.nMode >= 7 && row.nMode <= 16) << seq; // attack, cast and skill modes
                event = event || row.nEvent;
            }
            EXPECT_TRUE(event) << "sequence " << seq << " does something";
        }
        EXPECT_GT(used, 0) << seq;
    }
}

TEST(AnimSeq, FrameDataReportsTheLastEventPassedSinceThePreviousPosition)
{
    // Positions count 256 to a row: 0x0480 is halfway through row 4. The high part picks the row
    // and the low byte is the way through it.
    const AnimSeqFrameRow rows[] = {{0, 7, 0, 0, 0}, {0, 7, 1, 0, 0}, {0, 7, 2, 1, 0}, {0, 7, 3, 2, 1},
                                    {0, 8, 4, 0, 3}, {0, 8, 5, 0, 1}, {0, 8, 6, 0, 0}};
    struct Case
    {
        std::int32_t position, previous;
        std::int32_t mode, frame, dir, event;
    };
    // Events are taken from the rows after the previous position's row up to the current one, so
    // from 0x0300 to 0x0500 row 3 is not reported again. Equal positions are the exception and
    // give the row's own event. A previous position of -1 lies before row 0, so that row counts as
    // passed too.
    for (const Case& c : {Case{0x0500, 0x0300, 8, 5, 0, 1},  // rows 4 and 5: the last one, 1
                          Case{0x0480, 0x0300, 8, 4, 0, 3},  // row 4 alone
                          Case{0x0300, 0x0300, 7, 3, 2, 1},  // equal: row 3's own
                          Case{0x0380, 0x0300, 7, 3, 2, 0},  // same row, later: nothing passed
                          Case{0x0600, 0x0500, 8, 6, 0, 0},  // row 6 has none
                          Case{0x0300, -1, 7, 3, 2, 1},      // from before the start
                          Case{0x0700, 0x0600, 0, 0, 0, 0},  // past the last row
                          Case{-0x100, -0x100, 0, 0, 0, 0}}) // before the first
    {
        std::int32_t mode = -1, frame = -1, dir = -1, event = -1;
        AnimSeqGetFrameData(rows, 7, c.position, c.previous, &mode, &frame, &dir, &event);
        EXPECT_EQ(mode, c.mode) << c.position << " from " << c.previous;
        EXPECT_EQ(frame, c.frame) << c.position << " from " << c.previous;
        EXPECT_EQ(dir, c.dir) << c.position << " from " << c.previous;
        EXPECT_EQ(event, c.event) << c.position << " from " << c.previous;
    }
    std::int32_t mode = -1, frame = -1, dir = -1, event = -1;
    AnimSeqGetFrameData(nullptr, 7, 0x100, 0, &mode, &frame, &dir, &event);
    // The OR is 0 only when all four outputs are 0, so none may keep its -1.
    EXPECT_EQ(mode | frame | dir | event, 0);
    std::int32_t out = -1;
    // 0x04FF is the last step of row 4, so the event is still that row's 3.
    EXPECT_EQ(AnimSeqGetFrameEvent(rows, 7, 0x04FF, &out), 3);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(AnimSeqGetFrameEvent(rows, 7, 0x0700, &out), 0);
    EXPECT_EQ(AnimSeqGetFrameEvent(nullptr, 7, 0, &out), 0);
    EXPECT_EQ(out, 0);
}

// A stand-in unit for the hooks.
struct FakeUnit
{
    // As the tests use it, type 0 is a player and 1 a monster; other types have no sequences.
    std::int32_t type;
    std::int32_t sequence;
    std::int32_t weaponClass;
};
const AnimSeqFrameRow kMonsterRows[] = {{5, 4, 0, 0, 0}, {5, 4, 1, 0, 1}};
const AnimSeqRecord kMonsterSeq{kMonsterRows, 2, 2};
// Keeps the number the monster hook was last given, so that a test can see it arrived unchanged.
std::int32_t sMonsterSeqAsked;

// Set by position: the unit's type, its sequence, its weapon class, then the lookup of a monster's
// record. A change of order in the struct must be followed here.
const AnimSeqUnitHooks kHooks{
    [](void* u) { return static_cast<FakeUnit*>(u)->type; },
    [](void* u) { return static_cast<FakeUnit*>(u)->sequence; },
    [](void* u) { return static_cast<FakeUnit*>(u)->weaponClass; },
    [](void*, std::int32_t seq)
    {
    sMonsterSeqAsked = seq;
    return &kMonsterSeq;
    },
    };

TEST_F(AnimData, UnitSequencesFollowTheSkillAndWeaponClass)
{
    FakeUnit archer{0, 3, 1}; // a bow: slot 5
    // Must run before the hooks are set below; it relies on the fixture having cleared them after
    // the test before.
    EXPECT_EQ(AnimSeqGetUnitRecord(&archer), nullptr) << "no hooks, no sequence";
    AnimSeqSetUnitHooks(&kHooks);
    EXPECT_EQ(AnimSeqGetUnitRecord(&archer), &PlayerAnimSeqTable[3][5]);
    EXPECT_EQ(AnimSeqGetUnitFrames(&archer), PlayerAnimSeqTable[3][5].pFrames);
    // The length is in position units, 256 to a row, so 13 rows would give 3328; the next call
    // gives the plain row count.
    EXPECT_EQ(AnimSeqGetUnitLength(&archer), static_cast<std::int32_t>(PlayerAnimSeqTable[3][5].dwFrames * 256));
    EXPECT_EQ(AnimSeqGetUnitSeqWord2(&archer), static_cast<std::int32_t>(PlayerAnimSeqTable[3][5].dwFrames));
    FakeUnit brawler{0, 1, 0}; // both hands empty: slot 0
    EXPECT_EQ(AnimSeqGetUnitRecord(&brawler), &PlayerAnimSeqTable[1][0]);
    // One reason each: sequence 0, sequence 24 out of range, weapon class 14 past the last one,
    // and a type that is neither player nor monster.
    for (const FakeUnit& none : {FakeUnit{0, 0, 0}, FakeUnit{0, 24, 0}, FakeUnit{0, 1, 14}, FakeUnit{2, 1, 0}})
    {
        FakeUnit unit = none;
        EXPECT_EQ(AnimSeqGetUnitRecord(&unit), nullptr)
            << unit.type << " " << unit.sequence << " " << unit.weaponClass;
        EXPECT_EQ(AnimSeqGetUnitLength(&unit), 0);
    }
    FakeUnit monster{1, 40, 0};
    // The monster's record comes straight from the hook; 40 would be refused for a player.
    EXPECT_EQ(AnimSeqGetUnitRecord(&monster), &kMonsterSeq);
    EXPECT_EQ(sMonsterSeqAsked, 40) << "monster sequences have no upper bound of their own";
    EXPECT_EQ(AnimSeqGetUnitRecord(nullptr), nullptr);
}

TEST(AnimSeq, WeaponSlotsFollowTheFixedOrder)
{
    // Classes 1 to 7 are shuffled, so class 1 takes slot 5 and class 7 slot 6; class 0 and those
    // from 8 on keep their own number.
    const std::int32_t expected[14] = {0, 5, 3, 1, 7, 4, 2, 6, 8, 9, 10, 11, 12, 13}; // by weapon-class number
    for (std::int32_t number = 0; number < 14; ++number)
        EXPECT_EQ(AnimSeqGetWeaponSlot(number), expected[number]) << number;
    EXPECT_EQ(AnimSeqGetWeaponSlot(14), -1);
    EXPECT_EQ(AnimSeqGetWeaponSlot(-1), -1);
    EXPECT_EQ(AnimSeqGetPlayerRecord(3, 0), nullptr) << "sequence 3 has no bare-handed form";
    // Takes a weapon class, not a slot: class 7 is looked up in slot 6.
    EXPECT_EQ(AnimSeqGetPlayerRecord(3, 7), &PlayerAnimSeqTable[3][6]);
}
} // namespace
