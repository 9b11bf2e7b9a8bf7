// The module loop over test modules and recording steps: the order around each module, the states
// that end the loop, sound and the display, and the refusals with their statuses.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/module_loop.h"
#include "shell/shell.h"
#include "platform/path.h"
#include "support/temp_dir.h"
#include "util/folders.h"

namespace
{
// What the fake modules and steps did, and what they are to answer. It is one global object
// because the callbacks are plain functions that can't carry a pointer to the test.
struct Record
{
    std::vector<std::string> calls;
    std::vector<std::uint32_t> nextStates; // what the modules' runs return, in turn
    bool archivesFail = false;
    bool displayFails = false;
    std::vector<bool> keysOn; // the shell's keys at each module run
};
Record sRecord;

void sCall(const std::string& what) { sRecord.calls.push_back(what); }

// Takes the next planned state off the front of the list. An empty list gives 0, the state that
// ends the loop, so a test that plans nothing runs one module and stops, and the loop can't run on
// for ever.
std::uint32_t sNext()
{
    if (sRecord.nextStates.empty())
        return 0;
    const std::uint32_t next = sRecord.nextStates.front();
    sRecord.nextStates.erase(sRecord.nextStates.begin());
    return next;
}

// N is the state the module is registered under, 1 for the client and 4 for the launcher, and it
// appears in the recorded calls to tell them apart. The interface is static because the loop goes
// on using the returned pointer after this function has returned; each N gets its own copy.
template <int N>
const ModuleInterface* sCreate(HMODULE)
{
    static const ModuleInterface module{[](LaunchSettings*)
                                        {
        sCall("run " + std::to_string(N));
        // Taken inside the run, since the question is whether the keys are on while a module has
        // control, not before or after the loop.
        sRecord.keysOn.push_back(ShellMenusEnabled());
        return sNext();
    }};
    sCall("create " + std::to_string(N));
    return &module;
}
template <int N>
void sDestroy()
{
    sCall("destroy " + std::to_string(N));
}

// Steps that only record their names. The archives and the display succeed unless the record's
// fail flags are set, and the alert keeps its text so that tests can check the wording and its
// place in the order.
ModuleLoopSteps sSteps()
{
    ModuleLoopSteps steps{};
    steps.startLibraries = [](LaunchSettings*) { sCall("libraries"); };
    steps.stopLibraries = [](LaunchSettings*) { sCall("stop libraries"); };
    steps.openArchives = [](LaunchSettings*)
    {
        sCall("archives");
        return !sRecord.archivesFail;
    };
    steps.closeArchives = [] { sCall("close archives"); };
    steps.openDisplay = [](HMODULE, LaunchSettings*)
    {
        sCall("display");
        return !sRecord.displayFails;
    };
    steps.closeDisplay = [] { sCall("close display"); };
    steps.startSound = [](LaunchSettings*) { sCall("sound"); };
    steps.stopSound = [] { sCall("stop sound"); };
    steps.alert = [](const char* text) { sCall(std::string("alert ") + text); };
    return steps;
}

// Gives each test a fresh record, recording steps and just two modules, client and launcher. The
// server and multiplayer states are left without a module on purpose, for the tests of missing
// ones.
class ModuleLoop : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The loop writes the survey's locale files into the user's data folder: the test's own.
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        sRecord = Record{};
        ShellClearModules();
        ShellSetModule(MODULE_STATE_CLIENT, {sCreate<1>, sDestroy<1>});
        ShellSetModule(MODULE_STATE_LAUNCHER, {sCreate<4>, sDestroy<4>});
        ShellSetModuleLoopSteps(sSteps());
        // Capturing starts here and ends in run(). A test that calls run() a second time has to
        // start both captures again first, because googletest holds one capture per stream at a
        // time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        // Modules and steps are global to the shell, so they are taken out again before another
        // test can meet them.
        ShellClearModules();
        ShellSetModuleLoopSteps({});
    }
    int run(std::uint32_t start, bool noSound = false)
    {
        LaunchSettings settings{};
        settings.NOSOUND = noSound;
        const int status = RunModuleLoop(0, &settings, start);
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        return status;
    }
    TempDir dir_;
    std::string out_, err_;
};

// Closing mirrors opening: what was started last is stopped first, so the display goes before the
// archives and the libraries go last.
const std::vector<std::string> kOpen = {"libraries", "archives", "display", "sound"};
const std::vector<std::string> kClose = {"stop sound", "close display", "close archives", "stop libraries"};

// The full list of calls for a start in which everything opened, with the modules' own calls
// between the opening and the closing steps.
std::vector<std::string> sAround(std::vector<std::string> middle)
{
    std::vector<std::string> all = kOpen;
    all.insert(all.end(), middle.begin(), middle.end());
    all.insert(all.end(), kClose.begin(), kClose.end());
    return all;
}
} // namespace

TEST_F(ModuleLoop, ModulesRunInTurnEachBetweenItsCreateAndDestroy)
{
    sRecord.nextStates = {1, 1, 4, 0}; // the launcher starts the client, which runs itself again
    DisableShellMenus();               // as the start leaves them after the system check
    EXPECT_EQ(run(MODULE_STATE_LAUNCHER), SHELL_EXIT_OK);
    EXPECT_EQ(sRecord.keysOn, std::vector<bool>(4, true)) << "the loop turns the shell's keys on";
    // The client that asks for state 1 again is destroyed and created anew, not kept. The opening
    // and closing steps stand once around all four runs, so changing modules doesn't reopen the
    // display or the archives.
    EXPECT_EQ(sRecord.calls, sAround({"create 4", "run 4", "destroy 4", "create 1", "run 1", "destroy 1",
                                      "create 1", "run 1", "destroy 1", "create 4", "run 4", "destroy 4"}));
    EXPECT_EQ(out_, "module launcher\nmodule client\nmodule client\nmodule launcher\nmodule end\n");
}

TEST_F(ModuleLoop, StartAndStopWithoutModules)
{
    // Starting in the end state still opens and closes everything; there is simply no module in
    // between.
    EXPECT_EQ(run(MODULE_STATE_END), SHELL_EXIT_OK);
    EXPECT_EQ(sRecord.calls, sAround({}));
    EXPECT_EQ(out_, "module end\n");
    sRecord = Record{};
    sRecord.nextStates = {77}; // outside 0 to 5 ends the loop as 0 does
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // With NOSOUND set neither sound step is called, so the stop is left out along with the start.
    EXPECT_EQ(run(MODULE_STATE_LAUNCHER, true), SHELL_EXIT_OK);
    EXPECT_EQ(sRecord.calls,
              (std::vector<std::string>{"libraries", "archives", "display", "create 4", "run 4", "destroy 4",
                                        "close display", "close archives", "stop libraries"}));
}

TEST_F(ModuleLoop, MissingModulesAndDataEndWithTheirStatus)
{
    // When the first module is missing, the loop finds out before it opens the archives or the
    // display, so only the libraries have to be stopped.
    EXPECT_EQ(run(MODULE_STATE_SERVER), SHELL_EXIT_NO_MODULE);
    EXPECT_EQ(sRecord.calls, (std::vector<std::string>{"libraries", "stop libraries"}));
    EXPECT_EQ(out_, "module end\n");
    EXPECT_EQ(err_, "morvex2: this program has no server module\n");

    sRecord = Record{};
    sRecord.nextStates = {3};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Here the missing module is asked for by one that has already run. Everything is open by
    // then, so the full closing sequence has to follow, with the same exit status as above.
    EXPECT_EQ(run(MODULE_STATE_LAUNCHER), SHELL_EXIT_NO_MODULE);
    EXPECT_EQ(err_, "morvex2: this program has no multiplayer module\n");
    EXPECT_EQ(sRecord.calls, sAround({"create 4", "run 4", "destroy 4"}));

    sRecord = Record{};
    sRecord.archivesFail = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(MODULE_STATE_LAUNCHER), SHELL_EXIT_START_FAILED);
    // The archives are closed even though opening them failed, so the close step must cope with a
    // partial opening. The alert comes before any closing.
    EXPECT_EQ(sRecord.calls,
              (std::vector<std::string>{"libraries", "archives",
                                        "alert the game data is missing or damaged: reinstall the game",
                                        "close archives", "stop libraries"}));
    EXPECT_EQ(out_, "");

    sRecord = Record{};
    sRecord.displayFails = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(MODULE_STATE_LAUNCHER), SHELL_EXIT_START_FAILED);
    // Unlike the archives, a display that failed to open gets no close call. Sound was not started
    // yet, so it isn't stopped either.
    EXPECT_EQ(sRecord.calls,
              (std::vector<std::string>{
                  "libraries", "archives", "display",
                  "alert Morvex II could not set up its display; its video settings were reset to their defaults.",
                  "close archives", "stop libraries"}));
}

TEST(SurveyLocale, FilesOfFourBytesPerEdition)
{
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    char support[260];
    ASSERT_TRUE(GetAppSupportFolder(support, sizeof support));
    // A file that can't be opened reads as an empty string, which is how the test sees that an
    // edition was not written. A path that fails to convert gives a different text, so it can't
    // pass for a missing file. The support folder is joined without a separator, so its path has
    // to end in one.
    auto read = [&](const char* product)
    {
        char posix[1024];
        const std::string win = std::string(support) + "System Survey\\ProductData\\" + product + "\\locale";
        if (WinPathToPosixPath(win.c_str(), posix, sizeof posix) != MAC_NO_ERR)
            return std::string("(no path)");
        std::ifstream in(posix, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // The code's highest byte comes first in the file. Copying the number straight from memory on
    // a little-endian machine would give "SUne" instead. Reading the whole file back also shows
    // that no terminator is written.
    ShellWriteSurveyLocaleFiles(support, 0x656E5553u, false); // 'e' 'n' 'U' 'S'
    EXPECT_EQ(read("VRCL"), "enUS");
    EXPECT_EQ(read("VREX"), "");
    // With the flag set the second edition's file is written too.
    ShellWriteSurveyLocaleFiles(support, 0x656E5553u, true);
    EXPECT_EQ(read("VREX"), "enUS");
}
