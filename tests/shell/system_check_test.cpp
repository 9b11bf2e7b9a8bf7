// The system check over facts the test fills, and the patch check's three outcomes.
#include <gtest/gtest.h>

#include "shell/system_check.h"

TEST(SystemCheck, TheFirstFailingTestNamesItsString)
{
    // Memory and free space sit exactly on their limits, 64 MB and 10240 bytes, so this also shows
    // that the limits themselves pass. The cases below start from these values.
    const SystemFacts good{64ull << 20, true, true, 10240, true, ""};
    EXPECT_EQ(SystemCheckFacts(good), 0);
    struct Case
    {
        const char* what;
        SystemFacts facts;
        int string;
    };
    // All but the last case change a single fact, so the number returned can only come from that
    // fact. The last one fails everything and still gives 11: memory is tested before the rest,
    // whatever order the string numbers suggest.
    const Case cases[] = {
        {"one byte under 64 MB", {(64ull << 20) - 1, true, true, 10240, true, ""}, 11},
        {"no display", {64ull << 20, true, true, 10240, false, "no driver"}, 6},
        {"no program file", {64ull << 20, false, true, 10240, true, ""}, 13},
        {"read-only data folder", {64ull << 20, true, false, 10240, true, ""}, 8},
        {"10,239 free bytes", {64ull << 20, true, true, 10239, true, ""}, 9},
        {"8 TB free", {64ull << 20, true, true, 8ull << 40, true, ""}, 0}, // no 16-bit block count here
        {"memory first", {0, false, false, 0, false, ""}, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemCheckFacts(c.facts), c.string) << c.what;
    EXPECT_NE(std::string(SystemCheckReason(6)).find("SDL_VIDEODRIVER=offscreen"), std::string::npos);
}

TEST(SystemCheck, TheMachinesOwnFactsPassUnderTheOffscreenDriver)
{
    // These facts come from the machine running the test, so they are held only to lower bounds
    // and never to exact values.
    const SystemFacts facts = SystemGatherFacts("/tmp");
    EXPECT_GE(facts.memoryBytes, SYSTEM_MEMORY_MIN);
    EXPECT_TRUE(facts.programFileFound);
    EXPECT_TRUE(facts.displayStarts) << facts.displayError;
    EXPECT_GT(facts.dataFolderFreeBytes, 0u);
}

TEST(SystemCheck, PatchAgainstEdition)
{
    // Once the file opens, the other two arguments have to agree, both false or both true. When it
    // does not open, that message wins even though the two agree.
    EXPECT_EQ(PatchZOQMatchesGameType(true, false, false), "");
    EXPECT_EQ(PatchZOQMatchesGameType(true, true, true), "");
    EXPECT_EQ(PatchZOQMatchesGameType(false, false, false), "The file \"Morvex II Patch\" cannot be opened.");
    EXPECT_NE(PatchZOQMatchesGameType(true, false, true).find("for use with classic"), std::string::npos);
    EXPECT_NE(PatchZOQMatchesGameType(true, true, false).find("You have classic Morvex II installed"),
              std::string::npos);
}
