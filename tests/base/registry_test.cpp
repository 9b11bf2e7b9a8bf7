// Preference files: escaping, values surviving a write and a fresh read,
// atomic replacement, and files that are damaged or hostile.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "base/registry.h"
#include "platform/win32/kernel_object.h"
#include "support/temp_dir.h"

namespace
{
// Exercises the preference store through its public calls against real files in a temporary
// directory, then compares the values read back or the exact bytes on disk. Each fixture test
// begins with the store's memory dropped and XDG_CONFIG_HOME pointing at a folder of its own, so
// whatever the store knows comes from that test. Where a test needs an existing file, it plants
// the file before its first call on that key. Saved values are flushed with ZRegWriteAll or
// ZRegDestroy before a test looks at the file. The escape tests work on strings alone and need no
// fixture.
std::string sReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void sWriteAll(const std::string& path, const std::string& bytes)
{
    // An ofstream does not create missing folders, and a fresh temporary directory has no
    // preference folder yet.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Points the store at a private folder for one test. The environment belongs to the whole process,
// so the previous value is saved and put back.
class RegistryTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Records still in memory from an earlier test could otherwise answer this test's loads or
        // be written into its folder.
        ZRegFreeAll();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Tells a variable that was unset from one that was set but empty, so that TearDown
        // restores the right state.
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    void TearDown() override
    {
        // Comes before the variable is restored: the library writes preferences at process exit,
        // and leftovers of a test must not land in the user's real folder.
        ZRegFreeAll();
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    std::string folder() const { return dir_.file("morvex2"); }
    std::string prefs(const std::string& top) const { return folder() + "/org.morvex." + top + ".prefs"; }

    // As a member it is built before SetUp and destroyed after TearDown, so the path stays valid
    // for the whole test.
    TempDir dir_;
    std::string old_;
    bool hadOld_ = false;
};

struct EscapeCase
{
    // A std::string with an explicit length, because one row holds a zero byte that would end a C
    // string.
    std::string bytes;
    std::string escaped;
};

TEST(RegistryEscape, WritesAndReadsBack)
{
    // Plain bytes are copied and a lone '%' is doubled. Other bytes open a run of upper-case hex
    // pairs between two '%'. Inside a run, a single plain byte followed by one that needs escaping
    // stays in as hex: 01 02 41 03 gives %01024103%. Two plain bytes in a row close the run, so 01
    // 41 42 02 gives %01%AB%02%. A '%' inside a run is written as 25, not doubled.
    const EscapeCase cases[] = {
        {"100%", "100%%"},
        {"\x01\x02\x41\x03", "%01024103%"},
        {"a\tb", "a%09%b"},
        {"\x01\x41\x42\x02", "%01%AB%02%"},
        {"\x25\x01\x25", "%%%0125%"},
        {"", ""},
        {"\x01\x41", "%01%A"},
        {std::string("\x00\xff", 2), "%00FF%"},
        {"plain text ~\x7f", "plain text ~\x7f"},
    };
    for (const EscapeCase& c : cases)
    {
        std::string out;
        ZRegWriteEscaped(out, reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(out, c.escaped);
        EXPECT_EQ(ZRegReadEscapedText(c.escaped), c.bytes) << c.escaped;
    }
}

TEST(RegistryEscape, ReaderTakesLowerCaseAndCountsOtherCharactersAsZero)
{
    EXPECT_EQ(ZRegReadEscapedText("%ff0a%"), "\xff\x0a");
    // 'z' counts as digit 0, so the pair is 0 * 16 + 1 = 1.
    EXPECT_EQ(ZRegReadEscapedText("%z1%"), "\x01");
    // An odd digit starts a byte that the run's end leaves as it is; an unclosed run ends with the line.
    EXPECT_EQ(ZRegReadEscapedText("%4%x"), "\x40x");
    EXPECT_EQ(ZRegReadEscapedText("%41"), "A");
}

TEST(RegistryEscape, AnyBytesRoundTripOnOneLineOfPrintableText)
{
    // Bytes at the edges of the plain range, '%' and line ends, in every order.
    const std::uint8_t alphabet[] = {0x00, 0x0A, 0x0D, 0x1F, 0x20, 0x25, 0x41, 0x42, 0x7E, 0x7F, 0x80, 0xFF};
    // A fixed seed gives the same inputs on every run, so the round number in a failure is enough
    // to find its input again.
    std::uint32_t state = 12345;
    for (int round = 0; round < 5000; ++round)
    {
        std::string bytes;
        state = state * 1664525u + 1013904223u;
        // Lengths run from 0 to 23. The high bits are used because the low bits of a generator
        // with a power-of-two modulus repeat after short periods.
        std::size_t length = (state >> 24) % 24;
        for (std::size_t i = 0; i < length; ++i)
        {
            state = state * 1664525u + 1013904223u;
            bytes.push_back(static_cast<char>(alphabet[(state >> 20) % sizeof alphabet]));
        }
        std::string out;
        ZRegWriteEscaped(out, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        // A value takes one line of the file, so a raw line end in the output would break the
        // records after it.
        for (unsigned char c : out)
            ASSERT_TRUE(c >= 0x20 && c <= 0x7F) << "round " << round;
        ASSERT_EQ(ZRegReadEscapedText(out), bytes) << out;
    }
}

TEST_F(RegistryTest, ValuesSurviveAWriteAndAFreshRead)
{
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.push_back(static_cast<char>(i));
    ASSERT_TRUE(ZRegSaveValue("Morvex II", "Video Mode", 0, 3));
    // This is -10 as a signed number. The file holds numbers in signed decimal, so the load has to
    // bring back the same 32 bits.
    ASSERT_TRUE(ZRegSaveValue("Morvex II", "Negative", 0, 0xFFFFFFF6u));
    ASSERT_TRUE(ZRegSaveString("Morvex II", "Name", 0, "100% a\tb"));
    ASSERT_TRUE(ZRegSaveString("Morvex II", "Empty", 0, ""));
    ASSERT_TRUE(ZRegSaveData("Morvex II\\Sub", "Blob", 0, allBytes.data(), 256));
    // A null pointer with size 0 is stored as a value without bytes. It differs from a missing
    // value: the load below succeeds with size 0.
    ASSERT_TRUE(ZRegSaveData("Morvex II", "Nothing", 0, nullptr, 0));
    // Writes the file and drops the records, so the loads below have to read from disk.
    ZRegDestroy();

    struct stat st;
    ASSERT_EQ(stat(folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    DWORD number = 0;
    EXPECT_TRUE(ZRegLoadValue("Morvex II", "Video Mode", 0, &number));
    EXPECT_EQ(number, 3u);
    EXPECT_TRUE(ZRegLoadValue("Morvex II", "Negative", 0, &number));
    EXPECT_EQ(number, 0xFFFFFFF6u);
    char text[64];
    EXPECT_TRUE(ZRegLoadString("Morvex II", "Name", 0, text, sizeof text));
    EXPECT_STREQ(text, "100% a\tb");
    EXPECT_TRUE(ZRegLoadString("Morvex II", "Empty", 0, text, sizeof text));
    EXPECT_STREQ(text, "");
    // Larger than the value, so that the reported size of 256 is the value's and not the buffer's.
    char blob[300];
    DWORD size = 0;
    EXPECT_TRUE(ZRegLoadData("Morvex II\\Sub", "Blob", 0, blob, sizeof blob, &size));
    EXPECT_EQ(size, 256u);
    // Built with the explicit size, as the very first byte is zero.
    EXPECT_EQ(std::string(blob, size), allBytes);
    EXPECT_TRUE(ZRegLoadData("Morvex II", "Nothing", 0, nullptr, 0, &size));
    EXPECT_EQ(size, 0u);

    // A value of another kind is no value.
    EXPECT_FALSE(ZRegLoadValue("Morvex II", "Name", 0, &number));
    EXPECT_FALSE(ZRegLoadString("Morvex II", "Video Mode", 0, text, sizeof text));
}

TEST_F(RegistryTest, FileHoldsTheRecordsInTheOrderTheyWereCreated)
{
    ZRegSaveValue("Morvex II", "Video Mode", 0, 3);
    ZRegSaveValue("Morvex II", "Gamma", 0, 0xFFFFFFFFu);
    ZRegSaveString("Morvex II", "Name", 0, "100%");
    ZRegSaveString("Morvex II", "Empty", 0, "");
    const std::uint8_t bytes[] = {1, 2, 0x41, 3};
    ZRegSaveData("Morvex II", "Bytes", 0, bytes, 4);
    ZRegSaveValue("Other", "One", 0, 1);
    ZRegWriteAll();
    // Each record is two lines. The first has a sign for the kind ('#' number, '$' string, '@'
    // data) followed by root, key and name; the second has the value. Numbers are signed, so
    // 0xFFFFFFFF appears as -1.
    EXPECT_EQ(sReadAll(prefs("Morvex II")), "#Current User\\Morvex II\\Video Mode\n3\n"
                                            "#Current User\\Morvex II\\Gamma\n-1\n"
                                            "$Current User\\Morvex II\\Name\n100%%\n"
                                            "$Current User\\Morvex II\\Empty\n\n"
                                            "@Current User\\Morvex II\\Bytes\n%01024103%\n");
    EXPECT_EQ(sReadAll(prefs("Other")), "#Current User\\Other\\One\n1\n");
}

TEST_F(RegistryTest, RootsHaveTheirOwnFilesAndFolders)
{
    // With both root flags set the service root wins: this value lands under Vossgard and not
    // under Harnwick.
    ZRegSaveValue("Game", "V", ZREG_ROOT_SERVICE | ZREG_ROOT_LOCAL_MACHINE, 1);
    ZRegSaveValue("Game", "V", ZREG_ROOT_LOCAL_MACHINE, 2);
    ZRegSaveValue("Game", "V", 0, 3);
    ZRegDestroy();
    EXPECT_EQ(sReadAll(folder() + "/Shared/Vossgard/org.morvex.Game.prefs"), "#Vossgard\\Game\\V\n1\n");
    EXPECT_EQ(sReadAll(folder() + "/Shared/Harnwick/org.morvex.Game.prefs"), "#Local Machine\\Game\\V\n2\n");
    EXPECT_EQ(sReadAll(prefs("Game")), "#Current User\\Game\\V\n3\n");
    for (const char* sub : {"/Shared", "/Shared/Vossgard", "/Shared/Harnwick"})
    {
        struct stat st;
        ASSERT_EQ(stat((folder() + sub).c_str(), &st), 0);
        // 0002 is the write permission for other users, which none of the shared folders may
        // grant.
        EXPECT_EQ(st.st_mode & 0002, 0u) << sub;
    }
}

TEST_F(RegistryTest, SavingReadsTheFileFirstSoItsOtherValuesSurvive)
{
    sWriteAll(prefs("Morvex II"), "#Current User\\Morvex II\\Kept\n42\n$Current User\\Morvex II\\Title\nold\n");
    // The save has to load the planted file first. If it did not, the rewrite would hold only
    // Title and lose Kept. The new text also takes the old record's place instead of moving to the
    // end.
    ZRegSaveString("Morvex II", "Title", 0, "new");
    ZRegDestroy();
    EXPECT_EQ(sReadAll(prefs("Morvex II")),
              "#Current User\\Morvex II\\Kept\n42\n$Current User\\Morvex II\\Title\nnew\n");
}

TEST_F(RegistryTest, NamesDifferingInCaseAddressOneValueAndOneFile)
{
    sWriteAll(prefs("Morvex II"), "$Current User\\Morvex II\\Title\nMorvex II\n");
    // Room for three characters and the terminator: the stored text is cut to "Mor" and the load
    // still succeeds.
    char text[4];
    EXPECT_TRUE(ZRegLoadString("MORVEX ii", "title", 0, text, sizeof text));
    EXPECT_STREQ(text, "Mor");
    ZRegSaveValue("morvex ii", "NUMBER", 0, 7);
    ZRegDestroy();
    // The file on disk keeps its spelling; no second file appears.
    EXPECT_EQ(sReadAll(prefs("Morvex II")),
              "$Current User\\Morvex II\\Title\nMorvex II\n#Current User\\morvex ii\\NUMBER\n7\n");
    EXPECT_FALSE(std::filesystem::exists(prefs("morvex ii")));
}

TEST_F(RegistryTest, DuplicatePathKeepsTheFirstRecordAndReadsOnFromItsDataLine)
{
    sWriteAll(prefs("K"), "#Current User\\K\\V\n1\n#Current User\\K\\V\n#Current User\\K\\W\n5\n");
    DWORD n = 0;
    EXPECT_TRUE(ZRegLoadValue("K", "V", 0, &n));
    EXPECT_EQ(n, 1u);
    // Nothing of the duplicate past its head is consumed: the next line heads a record.
    EXPECT_TRUE(ZRegLoadValue("K", "W", 0, &n));
    EXPECT_EQ(n, 5u);
}

TEST_F(RegistryTest, DeletingEveryValueDeletesTheFile)
{
    sWriteAll(prefs("K"), "#Current User\\K\\V\n1\n");
    EXPECT_TRUE(ZRegDeleteValue("K", "V", 0));
    // Deleting a value that does not exist counts as success.
    EXPECT_TRUE(ZRegDeleteValue("K", "Missing", 0));
    DWORD n = 0;
    EXPECT_FALSE(ZRegLoadValue("K", "V", 0, &n));
    ZRegDestroy();
    EXPECT_FALSE(std::filesystem::exists(prefs("K")));
}

TEST_F(RegistryTest, ArgumentErrorsSetInvalidParameter)
{
    DWORD n = 0;
    char text[8];
    struct Case
    {
        const char* what;
        std::function<BOOL()> call;
    };
    // The lambdas hold n and text by reference, so both must outlive the table. The last two rows
    // are refused because the first part of a key becomes part of a file name.
    const Case cases[] = {
        {"load value, empty key", [&] { return ZRegLoadValue("", "V", 0, &n); }},
        {"load value, null out", [&] { return ZRegLoadValue("K", "V", 0, nullptr); }},
        {"load value, empty name", [&] { return ZRegLoadValue("K", "", 0, &n); }},
        {"load string, null buffer", [&] { return ZRegLoadString("K", "V", 0, nullptr, 8); }},
        {"load string, size 0", [&] { return ZRegLoadString("K", "V", 0, text, 0); }},
        {"load data, null key", [&] { return ZRegLoadData(nullptr, "V", 0, nullptr, 0, nullptr); }},
        {"save value, empty key", [&] { return ZRegSaveValue("", "V", 0, 1); }},
        {"save string, null text", [&] { return ZRegSaveString("K", "V", 0, nullptr); }},
        {"save data, empty name", [&] { return ZRegSaveData("K", "", 0, "x", 1); }},
        {"key that leaves the folder", [&] { return ZRegSaveValue("../x", "V", 0, 1); }},
        {"key that is a folder", [&] { return ZRegSaveValue("..\\x", "V", 0, 1); }},
    };
    for (const Case& c : cases)
    {
        // Cleared for each row, or the code left by the row before would satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
    }
    SetLastError(0);
    EXPECT_FALSE(ZRegLoadValue("K", "Missing", 0, &n));
    EXPECT_EQ(GetLastError(), 0u) << "a missing value is not an error";
}

TEST_F(RegistryTest, StrayTemporaryFileIsIgnoredAndReplaced)
{
    const std::string path = prefs("K");
    sWriteAll(path, "#Current User\\K\\V\n1\n");
    // What a crash in the middle of a write leaves behind.
    sWriteAll(path + ".Ab12Cd", "#Current User\\K\\V\n9");
    DWORD n = 0;
    EXPECT_TRUE(ZRegLoadValue("K", "V", 0, &n));
    // Had the stray file been read, this would be 9.
    EXPECT_EQ(n, 1u);
    ZRegSaveValue("K", "V", 0, 2);
    ZRegDestroy();
    EXPECT_EQ(sReadAll(path), "#Current User\\K\\V\n2\n");
}

TEST_F(RegistryTest, WriteThatFailsMidwayKeepsTheOldFile)
{
    const std::string path = prefs("K");
    const std::string old = "#Current User\\K\\V\n1\n";
    sWriteAll(path, old);
    ZRegSaveData("K", "Big", 0, std::string(100000, 'x').data(), 100000);

    // The file-size limit makes the write fail after a few bytes.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again below. 64 bytes is far less than
    // the 100000-byte value needs.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ZRegWriteAll();
    // Restored before the checks, because the limit covers every file this process writes,
    // including redirected test output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(sReadAll(path), old);
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        EXPECT_EQ(entry.path().string(), path) << "no temporary file is left";
}

TEST_F(RegistryTest, DamagedFileIsReadAsFarAsItIsSound)
{
    // The damage lies between two good records, so Cut loads only if the reader gets past a bad
    // number, a number that is too large, blank lines, an unknown kind and a line of 5000
    // characters. Cut itself lacks both the closing '%' and the line end.
    std::string damaged = "#Current User\\K\\Good\n12\n"
                          "#Current User\\K\\BadNumber\nabc\n"
                          "#Current User\\K\\TooBig\n99999999999\n"
                          "\n\n"
                          "?Current User\\K\\Unknown\n" +
                          std::string(5000, 'p') +
                          "\n"
                          "$Current User\\K\\Cut\n%41";
    sWriteAll(prefs("K"), damaged);
    DWORD n = 0;
    EXPECT_TRUE(ZRegLoadValue("K", "Good", 0, &n));
    EXPECT_EQ(n, 12u);
    EXPECT_FALSE(ZRegLoadValue("K", "BadNumber", 0, &n));
    // 99999999999 does not fit in 32 bits. It counts as no value and is not clipped to the largest
    // one.
    EXPECT_FALSE(ZRegLoadValue("K", "TooBig", 0, &n));
    char text[8];
    EXPECT_TRUE(ZRegLoadString("K", "Cut", 0, text, sizeof text));
    EXPECT_STREQ(text, "A");
}

TEST_F(RegistryTest, ValuePathsFromAFileNeverWriteOutsideTheFolder)
{
    sWriteAll(prefs("K"), "#Current User\\K\\V\n1\n"
                          "#Current User\\../../escaped\\V\n2\n"
                          "#Current User\\..\\V\n3\n"
                          "#Elsewhere\\K\\V\n4\n"
                          "#NoBackslash\n5\n");
    DWORD n = 0;
    ASSERT_TRUE(ZRegLoadValue("K", "V", 0, &n));
    ZRegDestroy();
    // The other four records are dropped, not kept for later, and the file is written back without
    // them although no value was saved.
    EXPECT_EQ(sReadAll(prefs("K")), "#Current User\\K\\V\n1\n");
    std::size_t files = 0;
    // The walk starts one level above the preference folder, so a file created beside that folder
    // would be counted too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(RegistryTest, RelativeConfigHomeFallsBackToHome)
{
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    const char* home = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards home is only tested
    // for null.
    std::string savedHome = home ? home : "";
    setenv("HOME", dir_.path().c_str(), 1);
    ZRegSaveValue("K", "V", 0, 1);
    EXPECT_EQ(ZRegGetFilePath("K", 0), dir_.file(".config/morvex2/org.morvex.K.prefs"));
    // The flush happens while HOME still names the temporary directory.
    ZRegDestroy();
    EXPECT_TRUE(std::filesystem::exists(dir_.file(".config/morvex2/org.morvex.K.prefs")));
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
}
} // namespace
