// The option table and its parser, the start-state matcher and the stored command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "base/registry.h"
#include "shell/launch_settings.h"
#include "support/temp_dir.h"

namespace
{
// Collects the descriptions into a set, so comparisons don't depend on the order in which the
// fields are reported. The lambda captures nothing, which lets it convert to a plain function
// pointer; the set reaches it through the context argument instead.
std::set<std::string> sDescribe(const LaunchSettings& settings)
{
    std::set<std::string> lines;
    LaunchSettingsDescribe(
        settings,
        [](const char* text, void* context) { static_cast<std::set<std::string>*>(context)->insert(text); },
        &lines);
    return lines;
}

std::set<std::string> sParse(const std::string& line)
{
    // Zeroed first, so a line in the result can come only from something the parser stored. A
    // token that is refused or unknown therefore shows up as a missing line, and an empty set
    // means that nothing was stored.
    LaunchSettings settings{};
    ParseLaunchOptions(&settings, line.c_str());
    return sDescribe(settings);
}
} // namespace

TEST(LaunchOptions, TheTableHasItsRowsInOrder)
{
    // These indexes are positions in the table, so a row added or removed ahead of one of them
    // fails here even if the row itself is unchanged.
    EXPECT_STREQ(kCmdLineOptions[0].option, "crash");
    EXPECT_STREQ(kCmdLineOptions[3].option, "windowed");
    EXPECT_STREQ(kCmdLineOptions[3].section, "VIDEO");
    EXPECT_STREQ(kCmdLineOptions[3].key, "WINDOW");
    EXPECT_STREQ(kCmdLineOptions[57].option, "sndbkg");
    int texts = 0, numbers = 0;
    for (const CmdLineOption& row : kCmdLineOptions)
    {
        // The comparison adds 1 for a match and 0 otherwise, so each sum is the number of rows of
        // that type.
        texts += row.type == LAUNCH_OPTION_TEXT;
        numbers += row.type == LAUNCH_OPTION_NUMBER;
    }
    EXPECT_EQ(texts, 7); // with the account name the lobby logs on with by itself
    EXPECT_EQ(numbers, 11);
}

TEST(LaunchOptions, CommandLinesSetTheirFields)
{
    // A token too long to be taken. Its case below puts -w after it, to show that the parser drops
    // the token and goes on with the rest of the line.
    const std::string longToken = "-" + std::string(300, 'q');
    const std::string longName = std::string(40, 'g');
    struct Case
    {
        std::string line;
        std::set<std::string> fields;
    };
    // Numbers wrap to the width of their field and are not clamped: 70000 - 65536 = 4464 for the
    // 16-bit JOINID, and twenty nines keep their low 32 bits, 1661992959, for SEED. Text is
    // handled in two ways: a forty-letter game name is cut to 23 characters, while names and
    // realms that are not accepted, such as "../x", "A" or "a/b", leave their field unset.
    const Case cases[] = {
        {"", {}},
        {"-w", {"settings WINDOW=1"}},
        {"-windowed", {"settings WINDOW=1"}},
        {"-windows", {"settings WINDOW=1"}}, // the longest option that begins the token
        {"-W", {"settings WINDOW=1"}},
        {"-ns", {"settings NOSOUND=1"}},
        {"-nosound", {"settings NOSOUND=1"}},
        {"-seed 12", {"settings SEED=12"}}, // not "s"
        {"-s 10.0.0.7", {"settings SERVERIP=10.0.0.7"}},
        {"-s 127.0.0.1:4500 -w", {"settings SERVERIP=127.0.0.1:4500", "settings WINDOW=1"}}, // with its port
        {"-s:10.0.0.7", {"settings SERVERIP=10.0.0.7"}},
        {"-name Fred:x", {"settings NAME=Fred"}}, // a colon ends other values
        {"-name:Fred", {"settings NAME=Fred"}},
        {"-name FrEd -w", {"settings NAME=FrEd", "settings WINDOW=1"}},
        {"-gamma -5", {}}, // the dash starts a token that names no option
        {"-gamma 7 -fr 30", {"settings GAMMA=7", "settings FRAMERATE=30"}},
        {"-joinid 70000", {"settings JOINID=4464"}}, // stored at the field's width
        {"-seed 99999999999999999999", {"settings SEED=1661992959"}},
        {longToken + " -w", {"settings WINDOW=1"}},
        {"-comint 12345", {}},
        {"-name ../x", {}},
        {"-name A", {}},
        {"-realm a/b", {}},
        {"-realm ..", {}},
        {"-realm East", {"settings REALM=East"}},
        {"-gamename " + longName, {"settings GAMENAME=" + longName.substr(0, 23)}},
        {"-crash -3dfx -ran", {"settings CRASHAPP=1", "settings 3DFX=1", "settings RANGER=1"}},
        {"--w", {}}, // the walk goes on two characters after a dash
        {"-", {}},
        {"-zzz -i", {"settings INVINCIBLE=1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sParse(c.line), c.fields) << c.line;
}

TEST(LaunchOptions, RefusalsAndCutsAreSaidOnTheErrorOutput)
{
    testing::internal::CaptureStderr();
    LaunchSettings settings{};
    // A value from before the parse, so the test can tell a refused name that leaves the field
    // alone from one that clears it.
    std::strcpy(settings.NAME, "Kept");
    // Three refusals on one line: the second and third messages can appear only if the parser
    // carries on after the one before. The long token is quoted by its first characters and three
    // dots.
    ParseLaunchOptions(&settings, ("-" + std::string(300, 'x') + " -comint 5 -name ../x").c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"-xxxxxxxxxxxxxxxx...\" is too long"), std::string::npos) << err;
    EXPECT_NE(err.find("-comint"), std::string::npos) << err;
    EXPECT_NE(err.find("../x"), std::string::npos) << err;
    EXPECT_STREQ(settings.NAME, "Kept");
    EXPECT_EQ(settings.COMINT, nullptr);
}

TEST(LaunchOptions, StartStatesTheLastMatchWinning)
{
    struct Case
    {
        const char* line;
        std::uint32_t state;
    };
    // The default passed in is 4, so a result of 4 for "-w client" means that nothing matched:
    // without its dash the word counts at the start of the line but not after another option.
    // "-multiplayerx" gives 3 because extra letters after a known word don't spoil the match.
    // "-client -launcher" gives 4 and not 1, since the later match replaces the earlier one.
    const Case cases[] = {
        {"", 4},
        {"client", 1},
        {"-modstate0", 0},
        {"-server", 2},
        {"-w -expand", 5},
        {"-client -launcher", 4},
        {"-multiplayerx", 3},
        {"-w client", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchStartState(c.line, 4), c.state) << c.line;
}

// A quoted name may hold spaces, so the cut comes after the closing quote and not at the first
// space. With no closing quote the whole line counts as the name, and the result is an empty
// string, not null.
TEST(LaunchOptions, SkipProgramName)
{
    EXPECT_STREQ(SkipProgramName("morvex2 -w"), "-w");
    EXPECT_STREQ(SkipProgramName("\"/opt/my games/morvex2\" -w -ns"), "-w -ns");
    EXPECT_STREQ(SkipProgramName("morvex2"), "");
    EXPECT_STREQ(SkipProgramName("\"unclosed"), "");
}

// Points the configuration folder at a temporary one for the length of a test, so the stored
// command line is read and written there and not in the user's own settings. The registry is
// emptied before the variable changes at either end, to keep values from one folder out of the
// other.
class StoredCommandLine : public testing::Test
{
  protected:
    void SetUp() override
    {
        ZRegFreeAll();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, because the setenv below may invalidate the pointer that getenv
        // returned.
        if (old)
            old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    void TearDown() override
    {
        ZRegFreeAll();
        // An empty string stands for a variable that was not set, and it is then removed again
        // instead of being set to nothing.
        if (!old_.empty())
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // The buffer starts uninitialised, so LaunchChooseCommandLine has to write a terminated line
    // even when it chooses no options.
    std::string choose(const char* arguments)
    {
        char line[LAUNCH_STORED_LINE_MAX];
        LaunchChooseCommandLine(arguments, line, sizeof line);
        return line;
    }
    std::string stored()
    {
        // Zeroed so that a value that isn't there reads as an empty string; the result of the load
        // is not looked at.
        char line[LAUNCH_STORED_LINE_MAX] = {};
        ZRegLoadString(LAUNCH_PREF_KEY, "CmdLine", 0, line, sizeof line);
        return line;
    }
    TempDir dir_;
    std::string old_;
};

TEST_F(StoredCommandLine, ArgumentsAreKeptForOneLaterStart)
{
    // No arguments and no request: the stored line becomes the online shortcut.
    EXPECT_EQ(choose(""), "");
    EXPECT_EQ(stored(), "-skiptovoss");
    // Arguments are used and stored with the shortcut.
    EXPECT_EQ(choose("-w -ns"), "-w -ns");
    EXPECT_EQ(stored(), "-w -ns -skiptovoss");
    // A later start asked to use it gets it once.
    ZRegSaveValue(LAUNCH_PREF_KEY, "UseCmdLine", 0, 1);
    EXPECT_EQ(choose(nullptr), "-w -ns -skiptovoss");
    // Neither 0 nor the 1 saved above, so the 0 checked below must have come from the registry.
    DWORD use = 7;
    ASSERT_TRUE(ZRegLoadValue(LAUNCH_PREF_KEY, "UseCmdLine", 0, &use));
    EXPECT_EQ(use, 0u);
    // The request was cleared by the start before, so the stored line is not handed out a second
    // time.
    EXPECT_EQ(choose(""), "");
}

// The password and its short hash are printed only as set, never their values.
TEST(LaunchSettingsDescription, SecretsAreMasked)
{
    LaunchSettings settings{};
    EXPECT_TRUE(sDescribe(settings).empty());
    std::snprintf(settings.AccountName, sizeof settings.AccountName, "%s", "Rowan");
    std::snprintf(settings.AccountPassword, sizeof settings.AccountPassword, "%s", "Ember7");
    settings.AccountPasswordHash = 0x5EC2E7u;
    std::string all;
    // The lines are joined with newlines so that the searches below can include the end of the
    // line; "***\n" then proves that nothing follows the mask.
    for (const std::string& line : sDescribe(settings))
        all += line + "\n";
    EXPECT_NE(all.find("settings AccountName=Rowan\n"), std::string::npos) << all;
    EXPECT_NE(all.find("settings AccountPassword=***\n"), std::string::npos) << all;
    EXPECT_NE(all.find("settings AccountPasswordHash=***\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("Ember7"), std::string::npos) << all;
    // Looks for the decimal form, which is how the numeric fields are printed, as in SEED=12.
    EXPECT_EQ(all.find(std::to_string(0x5EC2E7u)), std::string::npos) << all;
}
