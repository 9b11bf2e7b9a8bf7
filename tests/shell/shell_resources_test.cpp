// The user-interface resource image: our writer's source format, string lists read back by the
// shell, and images that are damaged refused without reading past their bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "res_writer.h"
#include "shell/display_switch.h"
#include "shell/shell_resources.h"
#include "shell/system_check.h"

namespace
{
// A parse failure is only recorded, not fatal: the test goes on with an image of whatever strings
// the parser had stored, so later lookups may fail as well.
std::vector<std::uint8_t> sBuild(const std::string& source)
{
    std::vector<ResString> strings;
    std::string error;
    EXPECT_TRUE(ResParseSource(source, &strings, &error)) << error;
    return ResBuildImage(strings);
}

// The destructor also runs when an ASSERT leaves the test early, so no image stays set in the
// shell for the next test.
struct ForgetResources
{
    ~ForgetResources() { ShellSetResources(nullptr, 0); }
};
} // namespace

TEST(ShellResources, StringListsComeFromTheImage)
{
    ForgetResources forget;
    // Items 15 and 16 sit in different blocks of 16 (20015 and 20016 are in blocks 1251 and 1252).
    const auto image = sBuild("# texts\nlist 200\n1 first\n15 fifteen\n16 sixteen\n99 last\\nline\nlist 201\n"
                              "2 other list\nlanguage 1031\nlist 200\n1 erste\n");
    // The ASSERT stops the test here because every lookup below needs the image to be set.
    ASSERT_TRUE(ShellSetResources(image.data(), image.size()));
    EXPECT_EQ(ShellIndString(200, 1), "first");
    EXPECT_EQ(ShellIndString(200, 15), "fifteen");
    EXPECT_EQ(ShellIndString(200, 16), "sixteen");
    EXPECT_EQ(ShellIndString(200, 99), "last\nline");
    EXPECT_EQ(ShellIndString(201, 2), "other list");
    // Anything missing reads as an empty string. 200/2 and 201/1 are gaps inside lists that exist,
    // 202 is no list at all, items 0 and 100 lie just outside the range 1 to 99, and lists 0 and
    // -1 are no valid numbers.
    for (auto [list, item] : {std::pair{200, 2}, {201, 1}, {202, 1}, {200, 0}, {200, 100}, {0, 1}, {-1, 1}})
        EXPECT_EQ(ShellIndString(list, item), "") << list << " " << item;
    // Four bytes hold three characters and the closing zero, so "fifteen" is cut to "fif" and the
    // result is the 3 characters copied, not the 7 of the whole string.
    char small[4];
    EXPECT_EQ(GetIndString(small, sizeof small, 200, 15), 3);
    EXPECT_STREQ(small, "fif");
    EXPECT_EQ(VideoResetAlertText(), "fifteen\n\nsixteen");
    EXPECT_EQ(SystemCheckText(1), "first");
}

TEST(ShellResources, DamagedOrEmptyImagesAreRefused)
{
    ForgetResources forget;
    const auto image = sBuild("list 200\n6 no display\n13 damaged data\n");
    // Every cut inside an entry is refused; a whole image is kept.
    for (std::size_t cut = 1; cut < image.size(); ++cut)
        if (ShellSetResources(image.data(), cut))
        {
            EXPECT_EQ(ShellIndString(200, 6), "") << cut; // a cut after the empty first entry only
        }
    EXPECT_FALSE(ShellSetResources(image.data(), 0));
    EXPECT_FALSE(ShellHasResources());
    // Damage goes into a copy, since the whole image is needed again at the end.
    auto hostile = image;
    // The empty first entry takes 32 bytes, and an entry's header size is its second 32-bit field,
    // so byte 36 is the low byte of that size. 0xF0 makes the header at least 240 bytes long,
    // reaching offset 272.
    hostile[32 + 4] = 0xF0; // the string block's header size far past the end
    EXPECT_FALSE(ShellSetResources(hostile.data(), hostile.size()));
    // Without an image the text is empty, yet the reason still has its words, so a failed check
    // can be explained when the resources themselves are missing.
    EXPECT_EQ(SystemCheckText(6), "");
    EXPECT_NE(std::string(SystemCheckReason(6)).find("SDL_VIDEODRIVER=offscreen"), std::string::npos);
    // A refused image does not block a good one set after it.
    ASSERT_TRUE(ShellSetResources(image.data(), image.size()));
    EXPECT_EQ(ShellIndString(200, 13), "damaged data");
}

TEST(ShellResources, SourceErrorsNameTheirLine)
{
    struct Case
    {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"1 before a list\n", "line 1: an item before any list"},
        {"list 0\n", "line 1: a list is a number from 1 to 655"},
        {"list 656\n", "line 1: a list is a number from 1 to 655"},
        {"list 200\n100 x\n", "line 2: expected language, list or an item number from 1 to 99"},
        {"list 200\n1 a\n\n1 b\n", "line 4: list 200 item 1 again (first on line 2)"},
        {"language 70000\n", "line 1: a language is a number from 1 to 65535"},
        {"list 200\n1 \xF0\x9F\x98\x80\n", "line 2: a character beyond U+FFFF"},
        {"list 200\n1 \xC3\n", "line 2: bad UTF-8"},
        {"list 200\n1 a\\tb\n", "line 2: unknown escape \\t"},
    };
    for (const Case& c : cases)
    {
        std::vector<ResString> strings;
        std::string error;
        EXPECT_FALSE(ResParseSource(c.source, &strings, &error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

TEST(ShellResources, TheSampleSourceHasEveryShellString)
{
    // Checked before use, because a path cannot be built from a null pointer.
    const char* root = std::getenv("MX_SOURCE_DIR");
    ASSERT_NE(root, nullptr) << "MX_SOURCE_DIR is set by CTest";
    std::ifstream in(std::filesystem::path(root) / "data/sample/macui/ENG/resources.txt");
    std::stringstream source;
    // If the file cannot be opened nothing is copied, and the test then fails at the checks below
    // rather than here.
    source << in.rdbuf();
    ForgetResources forget;
    const auto image = sBuild(source.str());
    ASSERT_TRUE(ShellSetResources(image.data(), image.size()));
    for (int i = 1; i <= 16; ++i)
        EXPECT_NE(ShellIndString(200, i), "") << "list 200 string " << i;
    EXPECT_NE(ShellIndString(201, 1), "");
    EXPECT_NE(ShellIndString(201, 2), "");
    EXPECT_NE(ShellIndString(200, 13).find("the game data is missing or damaged"), std::string::npos);
    EXPECT_NE(SystemCheckText(6).find("SDL_VIDEODRIVER=offscreen"), std::string::npos);
}
