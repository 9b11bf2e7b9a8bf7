// The save folder as the launcher sees it: headers of both layouts, the new character's file
// (checked by the server's own reader through `mxtool char check`), the expansion mark and
// deletion by name.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "base/atomic_file.h"
#include "platform/byte_order.h"
#include "shell/launcher/char_files.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "util/bit_buffer.h"

namespace
{
// Each test gets an empty folder of its own and works on raw bytes in it, so the file functions
// are checked against offsets and not against each other.
class SavedChars : public testing::Test
{
  protected:
    void SetUp() override { CharFilesSetFolder(dir_.path().string() + "/"); }
    void TearDown() override
    {
        CharFilesSetFolder("");
        // A null pointer brings back the normal file operations. Doing it here covers a test that
        // stops at a failed assertion while its own operations are still in force.
        AtomicFileSetOps(nullptr);
    }
    // Binary mode keeps the bytes as they are. The stream is a temporary, so the file is closed
    // and complete by the end of the statement.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(dir_.file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A file that cannot be opened comes back as an empty vector.
    std::vector<std::uint8_t> Read(const std::string& name)
    {
        std::ifstream in(dir_.file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    TempDir dir_;
};

// Sets the mark at 0 and the version at 4 and leaves the rest zero, the size at 8 and the checksum
// at 12 included. The preview reader accepts such a header, so it does not depend on those two
// fields.
std::vector<std::uint8_t> sHeader(std::uint32_t version, std::size_t size)
{
    std::vector<std::uint8_t> b(size, 0);
    WriteLe32(b.data(), 0xAA55AA55);
    WriteLe32(b.data() + 4, version);
    return b;
}
} // namespace

TEST_F(SavedChars, HeadersAreReadByTheirVersionsLayout)
{
    struct Case
    {
        std::uint32_t version;
        std::size_t size;
        bool accepted;
    };
    // The newer layout needs 335 bytes and the old one 130. Versions 80 and 91 pass with exactly
    // 130 and 80 fails with 129; 92 fails with 334. Versions 70 and 97 are refused although their
    // sizes would do.
    const Case cases[] = {{95, 200, false}, {95, 335, true},  {97, 400, false}, {80, 130, true},
                          {80, 129, false}, {70, 200, false}, {91, 130, true},  {92, 334, false}};
    for (const Case& c : cases)
    {
        CharHeaderInfo info{};
        const auto b = sHeader(c.version, c.size);
        EXPECT_EQ(ReadCharPreviewBytes(b.data(), b.size(), &info), c.accepted) << c.version << " " << c.size;
    }
    auto bad = sHeader(96, 335);
    bad[0] = 0;
    CharHeaderInfo info{};
    EXPECT_FALSE(ReadCharPreviewBytes(bad.data(), bad.size(), &info));
    // Seven bytes cannot hold both the mark and the version, which take eight.
    EXPECT_FALSE(ReadCharPreviewBytes(bad.data(), 7, &info));

    // The old layout: status at 24, class at 34, level at 36, appearance at 38, colours at 54.
    auto old = sHeader(80, 130);
    WriteLe16(old.data() + 24, 0x24);
    old[34] = 3, old[36] = 12;
    // Two runs of eleven bytes with different values, 2 to 12 and 40 to 50, so that swapped or
    // shifted runs would be noticed.
    for (int i = 0; i < 11; ++i)
        old[38 + i] = std::uint8_t(2 + i), old[54 + i] = std::uint8_t(40 + i);
    ASSERT_TRUE(ReadCharPreviewBytes(old.data(), old.size(), &info));
    EXPECT_EQ(info.charClass, 3);
    EXPECT_EQ(info.level, 12);
    EXPECT_EQ(info.status, 0x24u);
    const std::uint8_t* p = info.preview.bytes;
    // The preview holds a 14-bit number in its first two bytes, then the appearance from byte 2,
    // the class plus one at 13 (3 gives 4), the colours from 14, the level at 25, the status as
    // another 14-bit number at 26 and four more bytes at 30.
    EXPECT_EQ(Decode14Bit(p), 14u);
    EXPECT_EQ(p[2], 2);
    EXPECT_EQ(p[13], 4);
    EXPECT_EQ(p[14], 40);
    EXPECT_EQ(p[25], 12);
    EXPECT_EQ(Decode14Bit(p + 26), 0x24u);
    EXPECT_EQ(ReadLe32(p + 30), 0x00FFFFFFu);
}

TEST_F(SavedChars, AFirstTokenOfZeroGivesTheDefaultLook)
{
    auto b = sHeader(96, 335);
    b[137] = 9; // ignored: the first token is 0
    CharHeaderInfo info{};
    ASSERT_TRUE(ReadCharPreviewBytes(b.data(), b.size(), &info));
    // These fill preview bytes 2 to 12, the place of the appearance, and the 9 stored above turns
    // up in none of them.
    const std::uint8_t expected[11] = {1, 1, 1, 1, 1, 0xFF, 0xFF, 0xFF, 1, 1, 0xFF};
    EXPECT_EQ(std::memcmp(info.preview.bytes + 2, expected, 11), 0);
}

TEST_F(SavedChars, NewHeadersCarryTheirFlagsAndPassTheServersReader)
{
    for (int cls = 0; cls < 7; ++cls)
    {
        CharPreview preview{};
        BuildNewCharHeader("Tester", cls, &preview, 0);
        const std::uint32_t status = ReadLe32(NewCharHeader() + 36);
        // The builder sets bit 1 by itself, and for classes 5 and 6 the expansion bit too: 32 + 1
        // = 33, even though the status passed in was 0.
        EXPECT_EQ(status, cls >= 5 ? 33u : 1u) << cls;
        EXPECT_EQ(preview.bytes[13], cls + 1);
    }
    BuildNewCharHeader("Tester", 4, nullptr, 4);
    MarkNewCharHeader(1);
    // 4 was passed in, the builder added 1, and the mark added 2.
    EXPECT_EQ(ReadLe32(NewCharHeader() + 36), 7u);

    BuildNewCharHeader("Tester", 3, nullptr, 0);
    ASSERT_TRUE(WriteNewCharFile("Tester"));
    const auto bytes = Read("Tester.vrs");
    ASSERT_EQ(bytes.size(), 335u);
    EXPECT_EQ(ReadLe32(bytes.data() + 8), 335u);
    // The checksum at 12 is taken over the file with its own field at zero, so that field is
    // cleared in a copy before the sum is repeated.
    std::vector<std::uint8_t> zeroed = bytes;
    WriteLe32(zeroed.data() + 12, 0);
    EXPECT_EQ(ReadLe32(bytes.data() + 12), ChecksumRotateAdd(zeroed.data(), 335));
    const ToolRun check = RunMxtool(dir_, "char check " + dir_.file("Tester.vrs"));
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("accepted: Tester"), std::string::npos) << check.out;
}

TEST_F(SavedChars, MarkingChangesOnlyWhatItMust)
{
    auto old = sHeader(80, 130);
    // Filling from byte 8 leaves the mark and the version alone. The varied pattern, cut to one
    // byte per value, makes a stray write show.
    for (std::size_t i = 8; i < old.size(); ++i)
        old[i] = std::uint8_t(i * 7);
    Write("Oldie.vrs", old);
    ASSERT_TRUE(MarkExpansionCharacter("Oldie"));
    const auto marked = Read("Oldie.vrs");
    ASSERT_EQ(marked.size(), old.size());
    int changed = 0;
    for (std::size_t i = 0; i < old.size(); ++i)
    {
        if (marked[i] != old[i])
        {
            ++changed;
            // In the old layout the status at 24 to 27 is the one place that may differ; this
            // header has no checksum to renew.
            EXPECT_TRUE(i >= 24 && i < 28) << i;
        }
    }
    EXPECT_LE(changed, 4);
    EXPECT_EQ(ReadLe32(marked.data() + 24), ReadLe32(old.data() + 24) | 32);

    BuildNewCharHeader("Newer", 0, nullptr, 0);
    ASSERT_TRUE(WriteNewCharFile("Newer"));
    const auto before = Read("Newer.vrs");
    ASSERT_TRUE(MarkExpansionCharacter("Newer"));
    const auto after = Read("Newer.vrs");
    EXPECT_EQ(ReadLe32(after.data() + 36), 33u);
    std::vector<std::uint8_t> zeroed = after;
    WriteLe32(zeroed.data() + 12, 0);
    EXPECT_EQ(ReadLe32(after.data() + 12), ChecksumRotateAdd(zeroed.data(), 335));
    for (std::size_t i = 0; i < after.size(); ++i)
    {
        // In the newer layout two fields may change: the status at 36 and the checksum at 12,
        // which covers it.
        if (!(i >= 12 && i < 16) && !(i >= 36 && i < 40))
        {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    }
    EXPECT_FALSE(MarkExpansionCharacter("Nobody"));
}

TEST_F(SavedChars, AWriteThatFailsHalfWayLeavesTheOldFile)
{
    BuildNewCharHeader("Keeper", 0, nullptr, 0);
    ASSERT_TRUE(WriteNewCharFile("Keeper"));
    const auto before = Read("Keeper.vrs");
    // Static, so the table outlives the call that takes its address. The write passes on half of
    // what it was asked for: 335 bytes become 167, and when a single byte is left it asks for 0,
    // so trying again cannot finish the file either.
    static const AtomicFileOps kShort = {
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        [](int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count / 2); }, ::fsync,
        ::close, ::rename};
    AtomicFileSetOps(&kShort);
    EXPECT_FALSE(MarkExpansionCharacter("Keeper"));
    // Class 6 instead of 0, so that a file replaced by mistake would differ from the one read
    // before.
    BuildNewCharHeader("Keeper", 6, nullptr, 0);
    EXPECT_FALSE(WriteNewCharFile("Keeper"));
    AtomicFileSetOps(nullptr);
    EXPECT_EQ(Read("Keeper.vrs"), before);
    // Counts regular files, each adding 1; a leftover temporary would make it 2.
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary is left behind";
}

TEST_F(SavedChars, NamesReachThePathOnlyWhenTheyPassTheRule)
{
    const auto header = sHeader(96, 335);
    for (const char* f : {"Bob.vrs", "Bob.key", "BOB.map", "Bobby.vrs", "Box.vrs", "B?b.vrs", "B*.vrs", "Bib.key",
                          "with space.vrs", "-Lead.vrs", "empty.vrs"})
        Write(f, f == std::string("empty.vrs") ? std::vector<std::uint8_t>{} : header);
    // A directory whose name matches the deletion pattern; it must survive.
    std::filesystem::create_directory(dir_.file("Bob.dir"));
    const std::vector<std::string> listed = ListSavedCharacters();
    // A name is listed when it has a .vrs file and passes the name rule. Bib has just a key file,
    // the names with a blank, a leading dash or a wildcard break the rule, and the empty file is
    // listed because its content is not looked at.
    EXPECT_EQ(listed, (std::vector<std::string>{"Bob", "Bobby", "Box", "empty"}));
    EXPECT_TRUE(HasSavedCharacters());
    CharHeaderInfo info{};
    EXPECT_FALSE(ReadCharPreview("empty", &info));
    EXPECT_FALSE(ReadCharPreview("B?b", &info));

    // The three are Bob.vrs, Bob.key and BOB.map: the name matches in either case, with whatever
    // extension.
    EXPECT_EQ(DeleteCharacterFiles("Bob", nullptr), 3);
    for (const char* gone : {"Bob.vrs", "Bob.key", "BOB.map"})
        EXPECT_FALSE(std::filesystem::exists(dir_.file(gone))) << gone;
    for (const char* kept : {"Bobby.vrs", "Box.vrs", "B?b.vrs", "Bib.key", "Bob.dir"})
        EXPECT_TRUE(std::filesystem::exists(dir_.file(kept))) << kept;
    // -1 is a refusal, unlike 0 for nothing deleted. The wildcard name is turned down even though
    // a file of exactly that name exists.
    EXPECT_EQ(DeleteCharacterFiles("B?b", nullptr), -1);
    EXPECT_EQ(DeleteCharacterFiles("B*", nullptr), -1);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("B?b.vrs")));
    // A realm's sub-folder is one path component or nothing.
    EXPECT_EQ(DeleteCharacterFiles("Box", "../x"), -1);
    EXPECT_EQ(DeleteCharacterFiles("Box", ".."), -1);
    // Box.vrs lies in the main folder, so nothing in the realm's folder matches. The next line
    // shows that the folder has been made all the same.
    EXPECT_EQ(DeleteCharacterFiles("Box", "Realm"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("Realm")));
}

TEST_F(SavedChars, AnEmptyFolderHasNoCharacters)
{
    EXPECT_FALSE(HasSavedCharacters());
    // A folder that does not exist counts as one without characters.
    CharFilesSetFolder(dir_.file("missing") + "/");
    EXPECT_FALSE(HasSavedCharacters());
}
