// Older images (versions 71 to 91) built by hand: the header and its checks, the old skill
// numbering, the fixed stat mask, the hireling record and its experience conversion, the
// hotkey trailer, the earliest item records, and damage after the skills refusing the image.
#include <functional>

#include "char_fixture.h"
#include "server/char_versions.h"
#include "tables/hirelings.h"
#include "util/bit_buffer.h"

namespace
{
// Appends the low byte first, so 0xABCD becomes CD AB whatever the host's byte order. Bits above
// the sixteenth are dropped, which limits the counts written this way to 65535.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
// The low half goes first, which keeps the whole value little-endian: 44 becomes 2C 00 00 00.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
} // namespace

// Fixture for the old layouts: a test edits an Old, build turns it into bytes, and read parses
// them under fixed rules and keeps the reader's explanation for the assertion messages.
class CharVersions : public CharTables
{
  protected:
    // The defaults describe an image that loads, so a test changes just the parts it is about.
    // Records are raw bytes and the stored counts come from the vector sizes, so one element must
    // stand for one counted item.
    struct Old
    {
        std::uint32_t version = 85;
        std::uint32_t status = 0;
        int charClass = 1;
        std::vector<std::vector<std::uint8_t>> items;                // whole records, tag included for version 71
        std::vector<std::vector<std::vector<std::uint8_t>>> corpses; // each corpse's item records
        bool endAfterCorpse = false;
        std::vector<std::uint8_t> hireling = {0}; // the hireling block as it stands
        std::vector<std::uint8_t> trailer;        // empty: a default one when the version has it
    };

    // The sections follow one another with no offset table, so resizing one shifts all that come
    // after it. The offsets in the damage test have to be kept in step with this layout.
    std::vector<std::uint8_t> build(const Old& o)
    {
        // Allocated at full size first, because the header writes go to fixed offsets, up to byte
        // 129, and do not grow the vector.
        std::vector<std::uint8_t> b(CHAR_OLD_HEADER_BYTES, 0);
        WriteLe32(b.data(), CHAR_IMAGE_MAGIC);
        WriteLe32(b.data() + 4, o.version);
        std::memcpy(b.data() + 8, "Oldtimer", 8);
        WriteLe32(b.data() + 24, o.status);
        WriteLe16(b.data() + 28, 30);
        WriteLe16(b.data() + 30, 16);
        WriteLe16(b.data() + 32, CHAR_OLD_HEADER_BYTES);
        WriteLe16(b.data() + 34, std::uint32_t(o.charClass));
        // Hotkeys are pairs of a skill byte and a side byte. All eight are emptied here, so only
        // the first, overwritten just below, holds a skill.
        for (int i = 0; i < 8; ++i)
            b[70 + 2 * i] = 255, b[71 + 2 * i] = 0;
        b[70] = 200; // old numbering: skill 265
        b[71] = 1;
        b[86] = 0;
        b[87] = 36;
        b[88] = 0x02; // normal, act 3
        b[123] = 9;
        WriteLe32(b.data() + 126, 0xABCD);
        // The shared sections as today's writer makes them.
        const std::vector<std::uint8_t> today = CharImageWriteVector(rich(o.charClass, false), 0, nullptr);
        // The range skips today's header and stops after the intro section. The three copied
        // sections come to 430 bytes, a figure the damage test builds its offsets on.
        b.insert(b.end(), today.begin() + CHAR_HEADER_BYTES,
                 today.begin() + CHAR_HEADER_BYTES + CHAR_QUEST_BYTES + CHAR_WAYPOINT_BYTES + CHAR_INTRO_BYTES);
        // The mask is read from the low bit up: 0x05 gives bits 0 and 2, and 0x10 in the second
        // byte gives 8 + 4 = 12. One value per set bit must follow in the same order, so 17
        // belongs to stat 12.
        b.insert(b.end(), {'g', 'f', 0x05, 0x10, 0x00}); // stats 0, 2 and 12
        Put32(b, 44);
        Put32(b, 33);
        Put32(b, 17);
        b.insert(b.end(), {'i', 'f'});
        // One byte per skill with no count stored, so the length hangs on the class, and the item
        // list starts wherever that length ends.
        for (int i = 0; i < CharClassSkillCount(o.charClass); ++i)
            b.push_back(std::uint8_t(i == 2 ? 5 : 0));
        b.insert(b.end(), {'J', 'M'});
        Put16(b, std::uint32_t(o.items.size()));
        for (const auto& item : o.items)
            b.insert(b.end(), item.begin(), item.end());
        b.insert(b.end(), {'J', 'M'});
        Put16(b, std::uint32_t(o.corpses.size()));
        for (std::size_t i = 0; i < o.corpses.size(); ++i)
        {
            Put32(b, 0);
            // The x position carries the corpse's index, so a test can tell from corpseX which
            // corpse was kept.
            Put32(b, std::uint32_t(1000 + i));
            Put32(b, 2000);
            b.insert(b.end(), {'J', 'M'});
            Put16(b, std::uint32_t(o.corpses[i].size()));
            for (const auto& item : o.corpses[i])
                b.insert(b.end(), item.begin(), item.end());
        }
        // Returning here leaves out both the hireling block and the trailer, even if the test has
        // set them.
        if (o.endAfterCorpse)
            return b;
        b.insert(b.end(), o.hireling.begin(), o.hireling.end());
        if (o.version >= 73)
        {
            std::vector<std::uint8_t> trailer = o.trailer;
            // Empty selects the default, so a test that wants a damaged trailer has to supply at
            // least one byte.
            if (trailer.empty())
            {
                // Each entry takes six bytes, the first two being skill and side, so the trailer
                // is 8 * 6 = 48 bytes, or 56 from version 82 on. The entries continue the header's
                // eight hotkeys: entry 1 becomes hotkeys[9].
                for (int i = 0; i < 8; ++i)
                    trailer.insert(trailer.end(), {std::uint8_t(i == 1 ? 160 : 255), 0, 0, 0, 0, 0});
                if (o.version >= 82)
                {
                    Put32(trailer, 7);
                    Put32(trailer, 0xFFFFFFFF);
                }
            }
            b.insert(b.end(), trailer.begin(), trailer.end());
        }
        return b;
    }
    std::uint32_t read(const std::vector<std::uint8_t>& b, CharImage* out, bool expansionGame = false)
    {
        CharReadRules rules;
        // The image says "Oldtimer", so each read that succeeds also shows that the name
        // comparison ignores case.
        rules.clientName = "OLDTIMER";
        rules.expansionGame = expansionGame;
        std::string why;
        const std::uint32_t code = CharImageRead(b.data(), std::uint32_t(b.size()), rules, out, &why);
        why_ = why;
        return code;
    }
    // A version-71 record: the tag, then the long bit-packed form.
    static std::vector<std::uint8_t> oldItem(const char* code, std::uint32_t mode, std::uint32_t x,
                                             std::uint32_t y, std::uint32_t bodyLoc, std::uint32_t sockets = 0)
    {
        // The fields below add up to 227 bits, well within these 64 bytes. Their order and widths
        // are the format, so arguments must fit: x and bodyLoc below 32, and y, mode and sockets
        // below 8.
        std::uint8_t bytes[64] = {};
        BitBuffer w;
        BitBufferInit(&w, bytes, sizeof bytes);
        BitBufferWriteBits(&w, 0x100000, 32);
        BitBufferWriteBits(&w, 71, 10);
        BitBufferWriteBits(&w, ExcelMakeCode(code), 32);
        BitBufferWriteBits(&w, bodyLoc, 5);
        BitBufferWriteBits(&w, sockets, 3);
        BitBufferWriteBits(&w, 9, 12);
        BitBufferWriteBits(&w, mode, 3);
        BitBufferWriteBits(&w, 2, 4);
        BitBufferWriteBits(&w, 1, 20);
        BitBufferWriteBits(&w, 0x2020, 16);
        BitBufferWriteBits(&w, x, 5);
        BitBufferWriteBits(&w, y, 3);
        BitBufferWriteBits(&w, 0, 10);
        BitBufferWriteBits(&w, 0x11111111, 32);
        BitBufferWriteBits(&w, 0x22222222, 32);
        BitBufferWriteBits(&w, 0, 8);
        std::vector<std::uint8_t> out = {'J', 'M'};
        // Only the used bytes are copied. The next record follows directly, so leftover buffer
        // bytes would be read as part of it.
        out.insert(out.end(), bytes, bytes + BitBufferGetBytesUsed(&w));
        return out;
    }
    // With MX_CHAR_CORPUS_DIR set, the image is also left there to seed the fuzz corpus.
    static void seedCorpus(const char* name, const std::vector<std::uint8_t>& image)
    {
        const char* corpus = std::getenv("MX_CHAR_CORPUS_DIR");
        if (!corpus)
            return;
        // The seed starts with one extra zero byte, so every image offset is one higher in the
        // file: the version is at byte 5 instead of 4.
        std::vector<std::uint8_t> seed = {0};
        seed.insert(seed.end(), image.begin(), image.end());
        // A file that cannot be opened is passed over, so a bad corpus directory does not fail the
        // test.
        if (FILE* f = std::fopen((std::string(corpus) + "/" + name).c_str(), "wb"))
        {
            std::fwrite(seed.data(), 1, seed.size(), f);
            std::fclose(f);
        }
    }
    std::string why_;
};

TEST_F(CharVersions, Version85ReadsEverySection)
{
    // Item records of older stream versions are the item stream's own tests.
    Old o;
    CharImage c;
    ASSERT_EQ(read(build(o), &c), 0u) << why_;
    seedCorpus("old_85", build(o));
    EXPECT_EQ(c.version, 85u);
    EXPECT_STREQ(c.name, "Oldtimer");
    EXPECT_EQ(c.charClass, 1);
    EXPECT_EQ(CharHotkeySkill(c.hotkeys[0]), 265) << "old numbering";
    EXPECT_EQ(CharHotkeySide(c.hotkeys[0]), 1);
    EXPECT_EQ(CharHotkeySkill(c.hotkeys[2]), -1) << "255 is none";
    EXPECT_EQ(CharHotkeySkill(c.hotkeys[9]), 225) << "trailer, 160 + 65";
    // The old numbering moves 200 to 265 and 160 to 225, but low numbers such as 36 and 7 come
    // through unchanged.
    EXPECT_EQ(CharHotkeySkill(c.activeSkills[1]), 36);
    EXPECT_EQ(CharHotkeySkill(c.activeSkills[2]), 7) << "other weapon set, version 82 on";
    EXPECT_EQ(CharHotkeySkill(c.activeSkills[3]), -1);
    // The header byte was 0x02; the reader also sets the high bit, giving 0x82.
    EXPECT_EQ(c.progress[0], 0x82);
    EXPECT_EQ(c.mapSeed, 0xABCDu);
    EXPECT_EQ(c.saveBytes[0], 9);
    ASSERT_EQ(c.stats.size(), 3u);
    EXPECT_EQ(c.stats[2].stat, 12);
    EXPECT_EQ(c.stats[2].value, 17);
    EXPECT_EQ(c.skills[2], 5);
    EXPECT_TRUE(c.items.empty());
    EXPECT_EQ(c.readNote, nullptr);
    // Read into today's form, it writes as a current image that reads back the same.
    const std::vector<std::uint8_t> today = CharImageWriteVector(c, 0, nullptr);
    CharImage again;
    CharReadRules rules;
    // The default rules carry no client name, unlike those in read, and the image is still
    // accepted.
    ASSERT_EQ(CharImageRead(today.data(), std::uint32_t(today.size()), rules, &again, nullptr), 0u);
    EXPECT_EQ(again.stats.size(), 3u);
    EXPECT_EQ(CharHotkeySkill(again.hotkeys[0]), 265);
}

TEST_F(CharVersions, ImageEndingAfterTheCorpseListLoadsWithANote)
{
    Old o;
    o.endAfterCorpse = true;
    CharImage c;
    ASSERT_EQ(read(build(o), &c), 0u) << why_;
    ASSERT_NE(c.readNote, nullptr);
    EXPECT_STREQ(c.readNote, "Premature end of save data.");
    EXPECT_FALSE(CharHirelingPresent(c.hireling));
}

TEST_F(CharVersions, HirelingRecordAndOldExperience)
{
    ASSERT_NE(DataTblsGetHirelingRecord(0, 0, 1), nullptr) << "the sample set has hireling kind 0";
    // Taken from the table so the expected threshold, 1 * 1 * 2 * perLevel, follows the sample
    // data.
    const std::int32_t perLevel = DataTblsGetHirelingRecord(0, 0, 1)->dwExpPerLvl;
    // One version on each side of the cutoff at 90: version 88 converts the experience, version 90
    // keeps the stored 100.
    for (const std::uint32_t version : {88u, 90u})
    {
        Old o;
        o.version = version;
        o.hireling = {1, 0};
        Put32(o.hireling, 0x10000); // dead
        Put32(o.hireling, 0x4444);  // seed
        Put16(o.hireling, 2);       // name
        Put16(o.hireling, 0);       // hireling kind
        Put32(o.hireling, 100);     // experience
        // The tag and a little-endian count of 1, which has to match the single helm record
        // appended after it.
        const std::vector<std::uint8_t> list = {'J', 'M', 1, 0};
        o.hireling.insert(o.hireling.end(), list.begin(), list.end());
        const std::vector<std::uint8_t> helm = record(item("cap", 1, 0, 0, 1)).bytes;
        o.hireling.insert(o.hireling.end(), helm.begin(), helm.end());
        CharImage c;
        ASSERT_EQ(read(build(o), &c), 0u) << version << ": " << why_;
        seedCorpus(version < 90 ? "old_88_hireling" : "old_90_hireling", build(o));
        EXPECT_EQ(c.hireling.seed, 0x4444u);
        EXPECT_EQ(c.hireling.flags, 0x10000u);
        // Experience 100 was earned at old level 1; before 90 it is raised to that threshold.
        EXPECT_EQ(c.hireling.experience, version < 90 ? std::uint32_t(1 * 1 * 2 * perLevel) : 100u) << version;
        ASSERT_EQ(c.hirelingItems.size(), 1u);
        // Set by the hireling data even though the read ran with expansionGame false.
        EXPECT_TRUE(c.expansionSections);
    }
    EXPECT_EQ(CharOldHirelingExpRate(0, 24), 100u);
    EXPECT_EQ(CharOldHirelingExpRate(0, 48), 200u);
    EXPECT_EQ(CharOldHirelingExpRate(16, 61), 260u);
    EXPECT_EQ(CharOldHirelingExpRate(22, 1), 500u);
    // A first argument as high as 99 still gets a rate instead of zero.
    EXPECT_EQ(CharOldHirelingExpRate(99, 1), 960u);
}

TEST_F(CharVersions, EarliestVersionReadsItsOldItemRecords)
{
    Old o;
    o.version = 71;
    o.items = {oldItem("cap", 0, 2, 1, 0), oldItem("axe", 1, 0, 0, 4, 1)};
    o.items.back() = oldItem("axe", 1, 0, 0, 4, 1);
    // The gem's bytes are joined to the axe's element, so the stored item count stays at 2. The
    // reader attaches the gem to the axe, whose socket field is 1, and reports it through
    // innerCount.
    const std::vector<std::uint8_t> gem = oldItem("gcv", 6, 0, 0, 0);
    o.items.back().insert(o.items.back().end(), gem.begin(), gem.end());
    // Version 71 gets no trailer from build, so these eight bytes end the image.
    o.hireling = {'J', 'M', 0, 0, 0, 0, 0, 0};
    // Of several corpses the one with the most items is kept, the later on equal counts.
    const std::vector<std::uint8_t> ring = oldItem("rin", 0, 0, 0, 0);
    o.corpses = {{ring}, {ring, ring}, {}, {ring, ring}, {ring}};
    CharImage c;
    ASSERT_EQ(read(build(o), &c), 0u) << why_;
    seedCorpus("old_71", build(o));
    ASSERT_EQ(c.items.size(), 2u);
    EXPECT_TRUE(c.items[0].oldRecord);
    EXPECT_EQ(c.items[0].code, ExcelMakeCode("cap"));
    EXPECT_EQ(c.items[0].x, 2);
    EXPECT_EQ(c.items[1].bodyLoc, 4);
    EXPECT_EQ(c.items[1].innerCount, 1u);
    EXPECT_TRUE(c.hasCorpse);
    // The corpses hold 1, 2, 0, 2 and 1 items. Indexes 1 and 3 tie at two, the later wins, and its
    // x is 1000 + 3.
    EXPECT_EQ(c.corpseX, 1003u);
    EXPECT_EQ(c.corpseItems.size(), 2u);
    // Old records are never written back as they are.
    std::uint32_t code = 0;
    // A refused write shows as an empty vector plus a code, so callers have to check for both.
    EXPECT_TRUE(CharImageWriteVector(c, 0, &code).empty());
    EXPECT_EQ(code, CHAR_WRITE_ITEMS);
}

TEST_F(CharVersions, TheOldHeaderRefusesAndDamageAfterTheSkillsCostsWhatItTouches)
{
    // Setup edits the description before build and damage edits the finished bytes; a null one is
    // skipped. A code of 0 means the character loads but something must be noted as dropped.
    struct Case
    {
        const char* what;
        std::function<void(Old&)> setup;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::uint32_t code;
    };
    const std::vector<std::uint8_t> cap = record(item("cap", 0, 1, 1)).bytes;
    // Offset of the item list's tag: 430 bytes of shared sections, 17 of stats (tag 2, mask 3,
    // values 12), the 2-byte skill tag and the skill bytes. The count is then at +2 and the first
    // record at +4.
    const std::uint32_t itemsAt = CHAR_OLD_HEADER_BYTES + 430 + 17 + 2 + std::uint32_t(CharClassSkillCount(1));
    // Several rows share a code, so the label is what tells them apart. In the row with cut stat
    // values, the 9 bytes kept are the tag, the mask and one of the three values.
    const Case cases[] =
        {
            {"version 70", [](Old& o) { o.version = 70; }, nullptr, 1},
            {"header size", nullptr, [](auto& b) { b[32] = 129; }, 14},
            {"other name", nullptr, [](auto& b) { b[8] = 'X'; }, 1},
            {"expansion character", [](Old& o) { o.status = 0x20; }, nullptr, 24},
            {"dead hardcore", [](Old& o) { o.status = 0x0C; }, nullptr, 21},
            {"act byte", nullptr, [](auto& b) { b[88] = 48; }, 9},
            {"class", nullptr, [](auto& b) { b[34] = 9; }, 9},
            {"short header", nullptr, [](auto& b) { b.resize(100); }, 9},
            {"quest tag", nullptr, [](auto& b) { b[CHAR_OLD_HEADER_BYTES] = 0; }, 2},
            {"stat tag", nullptr, [](auto& b) { b[CHAR_OLD_HEADER_BYTES + 430] = 0; }, 4},
            {"stat values cut", nullptr, [](auto& b) { b.resize(CHAR_OLD_HEADER_BYTES + 430 + 9); }, 4},
            // From the item list on, damage ends the reading and the character loads.
            {"item record damaged", [&](Old& o) { o.items = {cap}; }, [=](auto& b) { b[itemsAt + 4] ^= 0xFF; }, 0},
            {"item count beyond the items", [&](Old& o) { o.items = {cap}; }, [=](auto& b) { b[itemsAt + 2] = 3; },
             0},
            {"hireling record cut",
             [](Old& o)
             {
        // The one-byte trailer matters here: an empty one would bring in the 56 default bytes,
        // which could be read as the rest of the hireling record.
        o.hireling = {1, 0, 0, 0};
        o.trailer = {1};
             },
             nullptr, 0},
            {"trailer cut",
             [](Old& o) {
        o.trailer = {1, 2, 3};
             },
             nullptr, 0},
               {"trailing bytes", nullptr, [](auto& b) { b.push_back(0); }, 0},
               };
    for (const Case& k : cases)
    {
        // A fresh description for each row, so no setup carries over into the next.
        Old o;
        if (k.setup)
            k.setup(o);
        std::vector<std::uint8_t> b = build(o);
        if (k.damage)
            k.damage(b);
        CharImage c;
        EXPECT_EQ(read(b, &c), k.code) << k.what << ": " << why_;
        if (k.code == 0)
        {
            EXPECT_FALSE(c.drops.empty()) << k.what << ": the loss is noted";
        }
    }
}

TEST_F(CharVersions, NewCharacterInAnOldHeader)
{
    Old o;
    // Only the status word changes; the rest of the image is still the full set of sections.
    o.status = 1;
    CharImage c;
    ASSERT_EQ(read(build(o), &c), 0u);
    EXPECT_TRUE(c.newCharacter);
    EXPECT_EQ(c.status & CHAR_STATUS_NEW, 1u);
}
