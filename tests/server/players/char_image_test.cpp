// The character image: new and played characters written and read back equal, the
// checksum and CRC against independent sums, the older stat form, and damaged images
// (cut at every section boundary, counts and fields changed, checksum wrong) refused.
#include <zlib.h>

#include <functional>

#include "char_fixture.h"
#include "support/python_oracle.h"

namespace
{
// The rules under which a character made by rich() should load. The client name is lower case
// while the character is called "Aldric", so each read with these rules also depends on names
// matching whatever their case. Difficulty and hardcore keep their defaults.
CharReadRules RulesFor(const CharImage& c)
{
    CharReadRules r;
    r.clientName = "aldric";
    r.expansionGame = c.status & CHAR_STATUS_EXPANSION;
    return r;
}

// Compares two item lists record by record. The bytes decide whether a save would come out the
// same; code, mode and innerCount are compared as well because they are held beside the bytes and
// could be wrong even when the bytes agree.
void ExpectItemsEqual(const std::vector<CharItem>& a, const std::vector<CharItem>& b)
{
    // An ASSERT in a helper returns from the helper alone. It keeps the loop from indexing past
    // the end of b, while the calling test runs on with the failure recorded.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].bytes, b[i].bytes) << i;
        EXPECT_EQ(a[i].code, b[i].code) << i;
        EXPECT_EQ(a[i].mode, b[i].mode) << i;
        EXPECT_EQ(a[i].innerCount, b[i].innerCount) << i;
    }
}
} // namespace

// Tests here build a character, write it, often change the bytes, and read them back. The base
// class has the tables loaded before each test and frees the item units that rich() made after it,
// so a test may call rich() as often as it likes.
class CharImageTest : public CharTables
{
  protected:
    // Writes an image that is expected to succeed. The time is a fixed default rather than the
    // clock, so writing equal characters twice gives equal bytes, which the round trip tests rely
    // on.
    std::vector<std::uint8_t> write(const CharImage& c, std::uint32_t time = 1700000000)
    {
        // Starts at a value that is not success, so the check below also proves that the writer
        // sets the code to 0 when it succeeds.
        std::uint32_t code = 99;
        std::vector<std::uint8_t> bytes = CharImageWriteVector(c, time, &code);
        EXPECT_EQ(code, 0u);
        return bytes;
    }
    // Hands back the reader's code unchanged: 0 means the character loaded, any other value is the
    // reason for refusal. The text in why is optional and may be left null.
    std::uint32_t read(const std::vector<std::uint8_t>& bytes, const CharReadRules& rules, CharImage* out,
                       std::string* why = nullptr)
    {
        return CharImageRead(bytes.data(), std::uint32_t(bytes.size()), rules, out, why);
    }
};

TEST_F(CharImageTest, NewCharacterOfEveryClassIsAHeaderThatReadsBack)
{
    for (int c = 0; c < CHAR_CLASSES; ++c)
    {
        // Classes 5 and up are made as expansion characters, and the rules below ask for an
        // expansion game for the same classes. If the two disagreed, the read would be refused for
        // the game type.
        const CharImage made = CharNewCharacter("Mira", std::uint8_t(c), c >= 5);
        const std::vector<std::uint8_t> bytes = write(made);
        // A new character has no sections after the header, so its image is exactly the header's
        // length. The reader tells it from a played one and sets newCharacter.
        ASSERT_EQ(bytes.size(), CHAR_HEADER_BYTES) << c;
        CharReadRules rules;
        rules.clientName = "MIRA";
        rules.expansionGame = c >= 5;
        CharImage back;
        ASSERT_EQ(read(bytes, rules, &back), 0u) << c;
        EXPECT_TRUE(back.newCharacter);
        EXPECT_EQ(back.charClass, c);
        EXPECT_STREQ(back.name, "Mira");
        EXPECT_EQ(back.skillCount, CharClassSkillCount(c));
        EXPECT_EQ(write(back), bytes) << c;
        // The same header followed by anything is refused.
        std::vector<std::uint8_t> longer = bytes;
        // The size and checksum are made right for the longer image, so the refusal with 9 comes
        // from the extra byte itself and not from the integrity checks, which answer 14.
        longer.push_back(0);
        CharReseal(longer);
        EXPECT_EQ(read(longer, rules, &back), 9u) << c;
    }
}

// Five classes are run as classic characters and the whole range as expansion ones. Each is
// written, read and written again; the single checks that follow mainly serve to show which field
// went wrong.
TEST_F(CharImageTest, PlayedCharactersRoundTripByteExact)
{
    for (const bool expansion : {false, true})
        for (int c = 0; c < (expansion ? CHAR_CLASSES : 5); ++c)
        {
            // Puts the class and game type into each failure message, including those raised
            // inside ExpectItemsEqual, which knows neither.
            SCOPED_TRACE(testing::Message() << "class " << c << " expansion " << expansion);
            const CharImage made = rich(c, expansion);
            const std::vector<std::uint8_t> bytes = write(made);
            ASSERT_FALSE(bytes.empty());
            CharImage back;
            std::string why;
            ASSERT_EQ(read(bytes, RulesFor(made), &back, &why), 0u) << why;
            // Both writes use the same default time, so a saved field that the reader lost or
            // altered shows up as a difference here, even one that has no check of its own below.
            EXPECT_EQ(write(back), bytes);
            EXPECT_EQ(back.saveTime, 1700000000u);
            EXPECT_EQ(back.level, 23);
            EXPECT_EQ(back.saveFlags, 1);
            EXPECT_EQ(back.mapSeed, 0x5EED1234u);
            EXPECT_EQ(back.headerValue44, 0xCAFE0001u);
            EXPECT_EQ(CharHotkeySkill(back.hotkeys[3]), CharHotkeySkill(made.hotkeys[3]));
            EXPECT_EQ(CharHotkeySide(back.hotkeys[3]), 1);
            EXPECT_EQ(back.hotkeys[3].itemPosition, 2);
            // rich() fills hotkeys 0 and 3 only. A slot never assigned must come back as -1 and
            // not as skill 0, which is a valid skill number.
            EXPECT_EQ(CharHotkeySkill(back.hotkeys[5]), -1) << "unassigned stays unassigned";
            EXPECT_EQ(std::memcmp(back.quests, made.quests, sizeof made.quests), 0);
            EXPECT_EQ(std::memcmp(back.waypoints, made.waypoints, sizeof made.waypoints), 0);
            EXPECT_EQ(std::memcmp(back.news, made.news, sizeof made.news), 0);
            // Stops before the loop when the counts differ, since the loop indexes both lists by
            // the length of the first.
            ASSERT_EQ(back.stats.size(), made.stats.size());
            for (std::size_t i = 0; i < made.stats.size(); ++i)
                EXPECT_EQ(back.stats[i].value, made.stats[i].value) << "stat " << made.stats[i].stat;
            EXPECT_EQ(back.skills, made.skills);
            ExpectItemsEqual(back.items, made.items);
            // Index 1 is the axe with one gem socketed. The gem is counted inside the axe's record
            // and not in the list, so rich() still has five items, not six.
            EXPECT_EQ(back.items[1].innerCount, 1u) << "the socketed gem rides with its weapon";
            EXPECT_TRUE(back.hasCorpse);
            EXPECT_EQ(back.corpseX, 5120u);
            ExpectItemsEqual(back.corpseItems, made.corpseItems);
            EXPECT_EQ(back.expansionSections, expansion);
            ExpectItemsEqual(back.hirelingItems, made.hirelingItems);
            EXPECT_EQ(back.hireling.experience, made.hireling.experience);
            // True only in an expansion run of the class that holds skill 90; rich() gives no
            // golem item to the others.
            EXPECT_EQ(back.hasGolemItem, made.hasGolemItem);
        }
}

TEST_F(CharImageTest, ExpansionImageEndingAfterTheCorpseLoadsWithoutHirelingAndGolem)
{
    CharImage c = rich(5, true);
    // The status keeps its expansion bit, so this is still an expansion character. Just the
    // hireling and golem sections are left out, and the image ends with the corpse list.
    c.expansionSections = false;
    c.hireling = {};
    CharImage back;
    ASSERT_EQ(read(write(c), RulesFor(rich(5, true)), &back), 0u);
    EXPECT_FALSE(back.expansionSections);
    EXPECT_TRUE(back.hirelingItems.empty());
}

// Sums the written image a second time in Python, so a mistake shared by the writer and reader
// cannot hide. It then shows which bytes the CRC leaves out and which it covers.
TEST_F(CharImageTest, ChecksumAndCrcAgreeWithIndependentSums)
{
    const CharImage c = rich(1, false);
    const std::vector<std::uint8_t> bytes = write(c);
    bool ok = false;
    std::string hex;
    for (std::uint8_t b : bytes)
    {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    // The checksum starts at 0 with its own four bytes zeroed; for each byte the sum is rotated
    // left by one bit and the byte added, in 32 bits. From 0x80000001 and a byte of 2, the
    // rotation gives 3 and the sum 5. The CRC is taken with bytes 48 to 55 and 171 to 174 zeroed
    // as well.
    const std::string out = RunPython("import zlib\n"
                                      "b = bytearray.fromhex('" +
                                          hex +
                                          "')\n"
                                          "b[12:16] = bytes(4)\n"
                                          "s = 0\n"
                                          "for x in b:\n"
                                          "    s = (((s << 1) | (s >> 31)) & 0xFFFFFFFF) + x & 0xFFFFFFFF\n"
                                          "c = bytearray(b); c[48:56] = bytes(8); c[171:175] = bytes(4)\n"
                                          "print(s, zlib.crc32(bytes(c)))\n",
                                      &ok);
    ASSERT_TRUE(ok);
    const std::uint32_t stored = ReadLe32(bytes.data() + 12);
    const std::uint32_t crc = CharImageCrc(bytes.data(), std::uint32_t(bytes.size()));
    EXPECT_EQ(out, std::to_string(stored) + " " + std::to_string(crc) + "\n");
    // The CRC ignores what changes at every save: time, seed and checksum.
    std::vector<std::uint8_t> later = write(c, 1800000000);
    // Overwrites the map seed in place without mending the checksum. That is enough here, because
    // the CRC is computed from the bytes and does not depend on a valid checksum.
    WriteLe32(later.data() + 171, 0x99);
    EXPECT_EQ(CharImageCrc(later.data(), std::uint32_t(later.size())), crc);
    // The stored checksum does cover the save time, so two saves of one character at different
    // times differ in it while their CRC stays equal.
    EXPECT_NE(ReadLe32(later.data() + 12), stored);
    // Byte 40 is the class, which the CRC covers. Changing a single covered bit always changes a
    // CRC-32.
    later[40] ^= 1;
    EXPECT_NE(CharImageCrc(later.data(), std::uint32_t(later.size())), crc);
    EXPECT_EQ(CharImageCrc(nullptr, 0), 0u);
    // Older images are taken whole.
    std::vector<std::uint8_t> old(200, 3);
    // The image is filled with 3, not 0, so blanking the time, seed or checksum before summing
    // would give a different result from the plain zlib sum over all 200 bytes.
    WriteLe32(old.data() + 4, 85);
    EXPECT_EQ(CharImageCrc(old.data(), 200), ::crc32(0, old.data(), 200));
}

TEST_F(CharImageTest, CutAtAnySectionBoundaryOrInsideARecordKeepsWhatCameBefore)
{
    const CharImage c = rich(5, true);
    const std::vector<std::uint8_t> whole = write(c);
    CharImage plain = c;
    plain.items.clear();
    plain.hasCorpse = false;
    plain.expansionSections = false;
    // With no items, corpse or expansion sections, the image ends in two empty lists of 4 bytes
    // each, a two-byte tag and a two-byte count. Stepping back 8 bytes therefore lands on the item
    // list, at the same offset as in the full image.
    const std::uint32_t itemsAt = std::uint32_t(write(plain).size()) - 8;
    // Every length from inside the header to one byte short, each made self-consistent.
    for (std::uint32_t size = 16; size < whole.size(); ++size)
    {
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + size);
        // Resealing writes bytes 8 to 15, which is why the loop starts at a length of 16. With
        // size and checksum right, the reader has to notice the cut from the sections themselves.
        CharReseal(cut);
        CharImage back;
        const std::uint32_t code = read(cut, RulesFor(c), &back);
        // Up to the skills a cut refuses the image; from the item lists on it costs what it
        // cut off, and the character loads. The expansion tail's sections are each
        // optional: ending right after the corpse list or the hireling section is whole.
        if (size < itemsAt)
        {
            EXPECT_NE(code, 0u) << size;
            continue;
        }
        ASSERT_EQ(code, 0u) << size;
        // The golem section comes last, so even a cut of one byte must leave the character without
        // a golem item.
        EXPECT_FALSE(back.hasGolemItem) << size;
        EXPECT_LE(back.items.size(), c.items.size()) << size;
        EXPECT_LE(back.corpseItems.size(), c.corpseItems.size()) << size;
        // The rule being kept: nothing is lost silently. When the reader notes no drops, each list
        // it claims to have read must be complete; a shorter list is allowed only together with a
        // noted loss.
        if (back.drops.empty())
        {
            if (back.expansionSections)
            {
                EXPECT_EQ(back.hirelingItems.size(), c.hirelingItems.size()) << size;
            }
            EXPECT_EQ(back.items.size(), c.items.size()) << size;
            EXPECT_EQ(back.corpseItems.size(), c.corpseItems.size()) << size;
        }
    }
    // Without resealing, a cut image fails its size and checksum checks.
    for (std::uint32_t size : {334u, 335u, 633u, 700u, std::uint32_t(whole.size() - 1)})
    {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + size);
        CharImage back;
        // The header length is tested before the size and checksum. At 334 bytes the image is one
        // byte short of a header and gives 9; from 335 on the stale size field and checksum give
        // 14.
        EXPECT_EQ(read(cut, RulesFor(c), &back), size < CHAR_HEADER_BYTES ? 9u : 14u) << size;
    }
}

TEST_F(CharImageTest, DamagedFieldsAreRefusedWithTheirCodes)
{
    const CharImage c = rich(2, false);
    const std::vector<std::uint8_t> whole = write(c);
    // Everything up to here has a fixed length: 335 + 298 + 80 + 52 = 765, where the stat
    // section's tag stands. The sections after it vary in length, so their offsets are measured by
    // writing trimmed characters.
    const std::uint32_t fixedEnd = CHAR_HEADER_BYTES + CHAR_QUEST_BYTES + CHAR_WAYPOINT_BYTES + CHAR_INTRO_BYTES;
    // Where the item list starts: after the stat stream and the skills.
    CharImage plain = c;
    plain.items.clear();
    plain.hasCorpse = false;
    const std::uint32_t itemsAt = std::uint32_t(write(plain).size()) - 8;
    CharImage noCorpse = c;
    noCorpse.hasCorpse = false;
    // Without a corpse the image ends in an empty corpse list of 4 bytes. The bytes before it are
    // the same as in the full image, so this is also where the real corpse list starts.
    const std::uint32_t corpseAt = std::uint32_t(write(noCorpse).size()) - 4;
    struct Case
    {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        bool reseal;
        std::uint32_t code;
    };
    // Cases with reseal false test the size and checksum themselves and expect 14. The others are
    // resealed so that the reader gets as far as the damaged field, and the expected code then
    // names the section at fault: 2 for quests, 3 for waypoints, 11 for introductions, 4 for
    // stats, 5 for skills.
    const Case cases[] = {
        {"one byte changed", [](auto& b) { b[500] ^= 0x10; }, false, 14},
        {"checksum changed", [](auto& b) { b[12] ^= 1; }, false, 14},
        {"one byte longer", [](auto& b) { b.push_back(0); }, false, 14},
        {"size field", [](auto& b) { WriteLe32(b.data() + 8, std::uint32_t(b.size() + 1)); }, false, 14},
        {"no image mark", [](auto& b) { b[0] = 0; }, true, 9},
        {"version 97", [](auto& b) { WriteLe32(b.data() + 4, 97); }, true, 1},
        {"class 7", [](auto& b) { b[40] = 7; }, true, 9},
        {"other name", [](auto& b) { b[20] = 'Z'; }, true, 1},
        {"quest tag", [](auto& b) { b[CHAR_HEADER_BYTES] = 'X'; }, true, 2},
        {"quest version", [](auto& b) { b[CHAR_HEADER_BYTES + 4] = 7; }, true, 2},
        {"waypoint tag", [](auto& b) { b[CHAR_HEADER_BYTES + CHAR_QUEST_BYTES] = 0; }, true, 3},
        {"waypoint mark", [](auto& b) { b[CHAR_HEADER_BYTES + CHAR_QUEST_BYTES + 8 + 24] = 9; }, true, 3},
        {"introduction tag", [=](auto& b) { b[fixedEnd - CHAR_INTRO_BYTES] = 0; }, true, 11},
        {"stat tag", [=](auto& b) { b[fixedEnd] = 'x'; }, true, 4},
        {"stat id not saved", [=](auto& b) { b[fixedEnd + 2] = 0xFE, b[fixedEnd + 3] |= 1; }, true, 4},
        {"skill count beyond the image", [](auto& b) { b[42] = 250; }, true, 5},
    };
    for (const Case& k : cases)
    {
        // Each case starts from a fresh copy, so damage does not add up from one case to the next.
        std::vector<std::uint8_t> b = whole;
        k.damage(b);
        if (k.reseal)
            CharReseal(b);
        CharImage back;
        std::string why;
        EXPECT_EQ(read(b, RulesFor(c), &back, &why), k.code) << k.what << ": " << why;
    }
    // Damage from the item lists on costs the items it touches; the character loads, and
    // each loss is noted with its reason.
    struct Loss
    {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::size_t items, corpseItems;
    };
    // The full character has 5 items and 2 corpse items. With the item count one too high, all 5
    // load but a sixth is looked for where the corpse list begins; one too low, and the corpse
    // list is looked for inside the fifth item. Either way the corpse items are lost as well.
    const Loss losses[] = {
        {"item list tag", [=](auto& b) { b[itemsAt] = 'X'; }, 0, 0},
        {"item count one more", [=](auto& b) { b[itemsAt + 2] += 1; }, 5, 0},
        {"item count one less", [=](auto& b) { b[itemsAt + 2] -= 1; }, 4, 0},
        {"corpse count 2", [=](auto& b) { b[corpseAt + 2] = 2; }, 5, 0},
        {"trailing byte", [](auto& b) { b.push_back(0); }, 5, 2},
    };
    for (const Loss& k : losses)
    {
        std::vector<std::uint8_t> b = whole;
        k.damage(b);
        CharReseal(b);
        CharImage back;
        std::string why;
        ASSERT_EQ(read(b, RulesFor(c), &back, &why), 0u) << k.what << ": " << why;
        EXPECT_EQ(back.items.size(), k.items) << k.what;
        EXPECT_EQ(back.corpseItems.size(), k.corpseItems) << k.what;
        // Must stop the test when it fails, because calling back() on an empty list is undefined.
        ASSERT_FALSE(back.drops.empty()) << k.what;
        EXPECT_FALSE(back.drops.back().why.empty()) << k.what;
    }
    // A size field that disagrees with the bytes is refused for that, even with a checksum
    // that matches what was changed.
    for (std::int64_t delta : {std::int64_t{1}, std::int64_t{-1}, std::int64_t{4096}, -std::int64_t(whole.size())})
    {
        std::vector<std::uint8_t> b = whole;
        WriteLe32(b.data() + 8, std::uint32_t(std::int64_t(b.size()) + delta));
        // Mends the checksum alone. CharReseal would also put the right size back and undo the
        // change being tested. The last delta makes the stored size 0.
        CharMendChecksum(b);
        CharImage back;
        std::string why;
        EXPECT_EQ(read(b, RulesFor(c), &back, &why), 14u) << delta;
        // A wrong checksum also gives 14, so the text is what shows that the size field was the
        // reason.
        EXPECT_NE(why.find("size field"), std::string::npos) << delta << ": " << why;
    }
}

TEST_F(CharImageTest, StatusDecidesWhichGamesTakeTheCharacter)
{
    struct Case
    {
        std::uint32_t status;
        bool expansionGame, hardcoreGame;
        std::uint8_t difficulty;
        std::uint32_t code;
    };
    // Bits 8 to 11 of the status hold the progress. The classic rows are refused at 3 and taken at
    // 4 for difficulty 1, and refused at 7 and taken at 8 for difficulty 2. An expansion character
    // is still refused at 4 and at 9, and taken at 10.
    const Case cases[] = {
        {0x20, false, false, 0, 24},  {0x00, true, false, 0, 23},   {0x0C, false, true, 0, 21},
        {0x04, false, false, 0, 20},  {0x00, false, true, 0, 19},   {0x0300, false, false, 1, 17},
        {0x0400, false, false, 1, 0}, {0x0420, true, false, 1, 17}, {0x0700, false, false, 2, 18},
        {0x0800, false, false, 2, 0}, {0x0920, true, false, 2, 18}, {0x0A24, true, true, 2, 0},
    };
    for (const Case& k : cases)
    {
        CharImage c = rich(0, false);
        c.status = k.status;
        c.expansionSections = false;
        CharReadRules rules;
        rules.expansionGame = k.expansionGame;
        rules.hardcoreGame = k.hardcoreGame;
        rules.difficulty = k.difficulty;
        CharImage back;
        EXPECT_EQ(read(write(c), rules, &back), k.code) << std::hex << k.status;
    }
}

TEST_F(CharImageTest, OlderCurrentVersionsReadTheirStatForms)
{
    const CharImage c = rich(3, false);
    const std::vector<std::uint8_t> whole = write(c);
    const std::uint32_t statsAt = CHAR_HEADER_BYTES + CHAR_QUEST_BYTES + CHAR_WAYPOINT_BYTES + CHAR_INTRO_BYTES;
    CharImage noStats = c;
    noStats.stats.clear();
    // An empty stat stream still takes 2 bytes for its end. The difference between the two images
    // leaves those out, so they are added back to get the length of the whole stream after the
    // tag.
    const std::uint32_t streamBytes = std::uint32_t(whole.size() - write(noStats).size()) + 2;
    for (std::uint32_t version : {92u, 93u, 94u, 95u})
    {
        std::vector<std::uint8_t> b = whole;
        WriteLe32(b.data() + 4, version);
        if (version < 95)
        {
            // The mask form: 16 bits, then one u32 per set bit.
            std::vector<std::uint8_t> section = {'g', 'f', 0, 0};
            // Stat n sets bit n % 8 of mask byte n / 8. The stats of rich(), 0 to 7 and 12 to 14,
            // give the mask bytes 0xFF and 0x70, followed by eleven values of 4 bytes, lowest byte
            // first.
            for (const CharStat& s : c.stats)
                if (s.stat < 16)
                    section[2 + s.stat / 8] |= std::uint8_t(1 << (s.stat % 8));
            for (const CharStat& s : c.stats)
                if (s.stat < 16)
                    for (int i = 0; i < 4; ++i)
                        section.push_back(std::uint8_t(std::uint32_t(s.value) >> (8 * i)));
            // Removes the two-byte tag and the stream together, since the new section brings its
            // own tag. The skills and item lists then follow at a shifted offset.
            b.erase(b.begin() + statsAt, b.begin() + statsAt + 2 + streamBytes);
            b.insert(b.begin() + statsAt, section.begin(), section.end());
        }
        CharReseal(b);
        CharImage back;
        std::string why;
        ASSERT_EQ(read(b, RulesFor(c), &back, &why), 0u) << version << ": " << why;
        EXPECT_EQ(back.version, version);
        std::size_t low = 0;
        for (const CharStat& s : c.stats)
            low += s.stat < 16;
        EXPECT_EQ(back.stats.size(), version < 95 ? low : c.stats.size()) << version;
        EXPECT_EQ(back.stats[0].value, 55);
        // The items can match only if the reader consumed the stat section to its exact end,
        // whichever form it had.
        ExpectItemsEqual(back.items, c.items);
    }
    // Version 91 is not one the current reader knows.
    std::vector<std::uint8_t> b = whole;
    WriteLe32(b.data() + 4, 91);
    CharReseal(b);
    CharImage back;
    EXPECT_EQ(CharImageReadCurrent(b.data(), std::uint32_t(b.size()), RulesFor(c), &back, nullptr), 1u);
}

TEST_F(CharImageTest, WriterClampsStatsAndRefusesWhatItCannotCarry)
{
    CharImage c = rich(0, false);
    c.stats = {{0, 0, 1 << 20}, {4, 0, -5}};
    CharImage back;
    ASSERT_EQ(read(write(c), RulesFor(c), &back), 0u);
    const ItemStatCostRecord* strength = DataTblsGetItemStatCostRecord(0);
    // The upper limit comes from the stat's width in the loaded table, so the test holds for other
    // data too. A width of 10 bits, for instance, would give 1023.
    EXPECT_EQ(back.stats[0].value, (1 << strength->nCsvBits) - 1);
    EXPECT_EQ(back.stats[1].value, 0) << "an unsigned stat is clamped at 0";

    std::uint32_t code = 0;
    CharImage badName = c;
    std::strcpy(badName.name, "");
    EXPECT_TRUE(CharImageWriteVector(badName, 0, &code).empty());
    EXPECT_EQ(code, CHAR_WRITE_BAD_CHARACTER);
    // More items than the limit holds: nothing is written, the caller keeps its last save.
    CharImage full = c;
    // Repeats the record of the socketed axe until the image cannot fit. The writer must return
    // nothing at all rather than a shortened character.
    while (full.items.size() < 2000)
        full.items.push_back(c.items[1]);
    EXPECT_TRUE(CharImageWriteVector(full, 0, &code).empty());
    EXPECT_EQ(code, CHAR_WRITE_NO_ROOM);
    // Large enough for the header of 335 bytes but not for the quest section after it, so the
    // writer runs out of room partway and must report 0 bytes written.
    std::uint8_t small[400];
    EXPECT_EQ(CharImageWrite(c, small, sizeof small, 0, &code), 0u);
    EXPECT_EQ(code, CHAR_WRITE_NO_ROOM);
}

TEST_F(CharImageTest, HeaderAndSectionsSitWhereAnIndependentReaderLooks)
{
    CharImage c = rich(6, true);
    c.hotkeys[1] = CharMakeHotkey(300, 1, 9);
    // The four bytes of this time all differ, so a wrong byte order would be visible in the
    // printed value.
    const std::vector<std::uint8_t> bytes = write(c, 0x01020304);
    std::string hex;
    for (std::uint8_t b : bytes)
    {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    bool ok = false;
    const std::string out =
        RunPython("import struct\n"
                  "b = bytes.fromhex('" +
                      hex +
                      "')\n"
                      "u32 = lambda o: struct.unpack_from('<I', b, o)[0]\n"
                      "u16 = lambda o: struct.unpack_from('<H', b, o)[0]\n"
                      "print(hex(u32(0)), u32(4), u32(8) == len(b), b[16], b[20:26].decode(),\n"
                      "      hex(u32(36)), b[40], b[41], b[43], hex(u32(44)), hex(u32(48)),\n"
                      "      hex(u32(52)), hex(u16(60)), u16(62), hex(u16(64)), b[136:139].hex(),\n"
                      "      hex(b[168]), hex(u32(171)), u32(179), u16(183), u16(185), u32(187),\n"
                      "      b[207], b[335:339], u32(339), u16(343), b[633:635], u16(639),\n"
                      "      hex(u16(713)), u16(715), b[765:767])\n",
                  &ok);
    ASSERT_TRUE(ok);
    // Hotkey 1 was made from skill 300 on side 1: 300 is 0x12c, and the side sets the top bit,
    // giving 0x812c. The slot after it is unassigned and reads 0xffff. The section tags at 335,
    // 633, 713 and 765 pin the length of each section before them.
    EXPECT_EQ(out, "0xaa55aa55 96 True 1 Aldric 0x320 6 16 23 0xcafe0001 0x1020304 0xffffffff 0x812c 9 0xffff "
                   "000102 0x82 0x5eed1234 30583 3 1 5000 7 b'Woo!' 6 298 b'WS' 80 0x7701 52 b'gf'\n");
}

// Builds a bare player by hand to see which items are taken and in what order: the flagged ring is
// left out, the cursor item comes last, and of the items at body locations 4 and 5 the weapon in
// use comes first.
TEST_F(CharImageTest, OwnersItemsAndStatsAreTakenInSaveOrder)
{
    Unit* owner = UnitsAlloc(0, UNIT_PLAYER);
    owner->unitId = 1;
    StatsAllocUnitStatsEx(owner, 0, nullptr, nullptr);
    owner->inventory = InventoryAlloc(0, owner);
    Unit* cap = item("cap", 0, 1, 1);
    Unit* never = item("rin", 0, 3, 0);
    never->flagsEx |= 0x8000;
    Unit* axe = item("axe", 1, 0, 0, 4);
    Unit* hax = item("hax", 1, 0, 0, 5);
    InventoryAppendItem(owner->inventory, cap);
    ASSERT_EQ(InventoryPlaceItemInLayout(owner->inventory, axe, 4, 0, 0, nullptr), 1);
    ASSERT_EQ(InventoryPlaceItemInLayout(owner->inventory, hax, 5, 0, 0, nullptr), 1);
    InventoryAppendItem(owner->inventory, never);
    InventorySetCursorItem(owner->inventory, item("amu", 4));
    StatsSetUnitStat(owner, 0, 30, 0);
    StatsSetUnitStat(owner, 12, 9, 0);
    StatsSetUnitStat(owner, 13, 4000, 0);

    std::vector<std::string> order;
    // Takes the owner's items anew on each call, so the same lambda can be used again after the
    // weapon in use changes. The sample codes have three letters, so three bytes of the code are
    // enough.
    auto codes = [&]
    {
        std::vector<CharItem> items;
        CharTakeInventoryItems(owner, &items);
        order.clear();
        for (const CharItem& i : items)
            order.push_back(std::string(reinterpret_cast<const char*>(&i.code), 3));
        return order;
    };
    EXPECT_EQ(codes(), (std::vector<std::string>{"cap", "axe", "hax", "amu"})) << "no weapon in use: 4 before 5";
    owner->inventory->weaponId = hax->unitId;
    EXPECT_EQ(codes(), (std::vector<std::string>{"cap", "hax", "axe", "amu"})) << "the weapon in use first";

    CharImage c = rich(0, false);
    // Both calls replace what rich() had put in the lists: the counts read back are 3 stats and 4
    // items, with nothing left of the earlier 11 and 5.
    CharTakeStats(owner, &c.stats);
    CharTakeInventoryItems(owner, &c.items);
    CharImage back;
    ASSERT_EQ(read(write(c), RulesFor(c), &back), 0u);
    ASSERT_EQ(back.stats.size(), 3u);
    EXPECT_EQ(back.stats[2].stat, 13);
    EXPECT_EQ(back.stats[2].value, 4000);
    EXPECT_EQ(back.items.size(), 4u);

    // The owner is not in units_, so the test frees it here. Its items are, and TearDown frees
    // them later; they must be taken off the cursor and out of the inventory before the inventory
    // goes.
    InventorySetCursorItem(owner->inventory, nullptr);
    InventoryUnlinkAllItems(owner->inventory);
    InventoryFree(owner->inventory);
    owner->inventory = nullptr;
    UnitsFree(owner);
}
