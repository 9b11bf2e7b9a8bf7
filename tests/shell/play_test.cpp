// The play driver over a fake program: the program pumps, the fake services catch what the
// driver hands out (SDL events, quit, shots, forced ends).
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"
#include "shell/play/play_internal.h"

namespace
{
// Everything the driver handed out during a test. forcedStatus starts at -1, which no test expects
// as an end status, so it means that no end was forced.
struct Fake
{
    std::vector<SDL_Event> events;
    std::vector<std::string> printed;
    std::vector<std::string> shots;
    int quits = 0;
    int forcedStatus = -1;
    bool shotFails = false;
};
Fake sFake;

// The services capture nothing and write to the global fake. The shot service fills in a reason
// only when it fails, and the driver puts that text in its error line.
PlayServices sServices()
{
    PlayServices s;
    s.pushEvent = [](const SDL_Event* e) { sFake.events.push_back(*e); };
    s.quit = [] { ++sFake.quits; };
    s.shot = [](const char* path, std::string* reason)
    {
        sFake.shots.push_back(path);
        if (sFake.shotFails)
            *reason = "no renderer";
        return !sFake.shotFails;
    };
    s.settingsLines = [](void (*line)(const char*, void*), void* context) { line("settings WINDOW=1", context); };
    s.forceEnd = [](int status) { sFake.forcedStatus = status; };
    return s;
}

class Play : public testing::Test
{
  protected:
    void SetUp() override
    {
        sFake = Fake{};
        PlaySetOutput([](const char* text) { sFake.printed.push_back(text); });
    }
    void TearDown() override
    {
        // Ends a run that the test left going, and is also reached after tests that ended theirs
        // themselves. It comes before the output is reset, so anything printed while ending still
        // goes to the fake.
        PlayEnd(0);
        PlaySetOutput(nullptr);
    }
    // Returns void because the fatal assertion inside needs it. A failed assertion leaves only
    // this helper, not the test that called it.
    void begin(const char* script)
    {
        std::vector<PlayStep> steps;
        std::string error;
        ASSERT_TRUE(PlayReadScript(script, &steps, &error)) << error;
        PlayBegin(std::move(steps), sServices(), "/tmp/shots");
    }
    // Pumps until the driver forces an end or the frame budget runs out.
    void pump(int frames)
    {
        // The count is an upper limit: once the run is no longer active the rest of the frames are
        // skipped.
        for (int i = 0; i < frames && PlayIsActive(); ++i)
            PlayPump();
    }
    // Only the kinds of the events, in order, which is enough to compare a sequence in one go.
    std::vector<Uint32> types() const
    {
        std::vector<Uint32> t;
        for (const SDL_Event& e : sFake.events)
            t.push_back(e.type);
        return t;
    }
};
} // namespace

TEST(PlayScript, BadLinesFailAtOnceNamingTheLine)
{
    struct Case
    {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1\n\n  # fine\nfly 3\n", "play: line 4: fly 3: no verb \"fly\""},
        {"wait x", "play: line 1: wait x: FRAMES must be a number"},
        {"wait -1", "play: line 1: wait -1: FRAMES"},
        {"click 10", "play: line 1: click 10: X and Y"},
        {"click 10 20 middle", "play: line 1: click 10 20 middle: \"middle\" is not left, right or shift"},
        {"hold 1 2", "play: line 1: hold 1 2: FRAMES"},
        {"move 1 99999", "play: line 1: move 1 99999: X and Y"},
        {"key Hyper+A", "play: line 1: key Hyper+A: no key \"Hyper+A\""},
        {"key F13", "play: line 1: key F13: no key"},
        {"type", "play: line 1: type: takes the text"},
        {"shot ../up", "play: line 1: shot ../up: NAME"},
        {"quit now", "play: line 1: quit now: takes nothing"},
        {"expect", "play: line 1: expect: takes the text"},
    };
    for (const Case& c : cases)
    {
        std::vector<PlayStep> steps;
        std::string error;
        EXPECT_FALSE(PlayReadScript(c.script, &steps, &error)) << c.script;
        // rfind with position 0 can match only at the start, so a case may give just the beginning
        // of the message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::vector<PlayStep> steps;
    std::string error;
    // Seven lines make six steps, as the first is a comment; the carriage return at its end does
    // no harm. The number at the end of an expect line is its frame limit and not part of the
    // text. A # inside a line is ordinary text, as the type step shows.
    ASSERT_TRUE(PlayReadScript("# a comment\r\nkey Ctrl+Shift+F12\nkey KP7\nkey Escape\nexpect Hello there 40\n"
                               "type a # b\nscreen main 5\n",
                               &steps, &error))
        << error;
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].line, 2);
    EXPECT_EQ(steps[3].text, "Hello there");
    EXPECT_EQ(steps[3].value[0], 40);
    EXPECT_EQ(steps[4].text, "a # b");
}

TEST_F(Play, InputBecomesSdlEventsOneStepAFrame)
{
    begin("click 10 20 right shift\nmove 5 6\nhold 1 2 3\nkey Alt+Return\n");
    const DWORD start = GetTickCount();
    // The click takes two frames, one for the press and one for the release. Shift goes down
    // before the button and comes up after it, so the program sees it held for the whole click.
    pump(2);
    EXPECT_EQ(types(), (std::vector<Uint32>{SDL_MOUSEMOTION, SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                                            SDL_KEYUP}));
    EXPECT_EQ(sFake.events[2].button.button, SDL_BUTTON_RIGHT);
    EXPECT_EQ(sFake.events[2].button.x, 10);
    EXPECT_EQ(sFake.events[1].key.keysym.scancode, SDL_SCANCODE_LSHIFT);
    // An exact comparison works because the clock moves by one fixed frame per pump and not with
    // real time.
    EXPECT_EQ(GetTickCount() - start, 2 * PLAY_FRAME_MS);
    sFake.events.clear();
    pump(1); // the release frame of the click ended it; the move goes out now
    ASSERT_EQ(types(), (std::vector<Uint32>{SDL_MOUSEMOTION}));
    sFake.events.clear();
    // Three frames for "hold 1 2 3" bring the motion and the press but no release; that comes with
    // the fourth pump below.
    pump(3); // the hold presses, then waits its frames
    EXPECT_EQ(types(), (std::vector<Uint32>{SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN}));
    pump(1);
    EXPECT_EQ(types().back(), SDL_MOUSEBUTTONUP);
    sFake.events.clear();
    pump(2);
    // The modifier encloses the key: Alt goes down first and comes up last, and Return itself
    // carries the Alt state in its own event.
    ASSERT_EQ(types(), (std::vector<Uint32>{SDL_KEYDOWN, SDL_KEYDOWN, SDL_KEYUP, SDL_KEYUP}));
    EXPECT_EQ(sFake.events[0].key.keysym.scancode, SDL_SCANCODE_LALT);
    EXPECT_EQ(sFake.events[1].key.keysym.scancode, SDL_SCANCODE_RETURN);
    EXPECT_EQ(sFake.events[1].key.keysym.mod, KMOD_LALT);
    EXPECT_EQ(sFake.events[3].key.keysym.scancode, SDL_SCANCODE_LALT);
}

TEST_F(Play, TypeGivesKeysForAsciiAndTextForTheRest)
{
    begin("type A1é?\n");
    pump(4);
    std::vector<std::pair<Uint32, int>> seen;
    // The scancode is read only from key events. A text event fills another member of the SDL
    // union, so its bytes there would mean nothing, and 0 stands in for them.
    for (const SDL_Event& e : sFake.events)
        seen.emplace_back(e.type, e.type == SDL_TEXTINPUT ? 0 : e.key.keysym.scancode);
    const std::vector<std::pair<Uint32, int>> want = {{SDL_KEYDOWN, SDL_SCANCODE_LSHIFT},
                                                      {SDL_KEYDOWN, SDL_SCANCODE_A},
                                                      {SDL_KEYUP, SDL_SCANCODE_A},
                                                      {SDL_KEYUP, SDL_SCANCODE_LSHIFT},
                                                      {SDL_KEYDOWN, SDL_SCANCODE_1},
                                                      {SDL_KEYUP, SDL_SCANCODE_1},
                                                      {SDL_TEXTINPUT, 0},
                                                      {SDL_KEYDOWN, SDL_SCANCODE_LSHIFT},
                                                      {SDL_KEYDOWN, SDL_SCANCODE_SLASH},
                                                      {SDL_KEYUP, SDL_SCANCODE_SLASH},
                                                      {SDL_KEYUP, SDL_SCANCODE_LSHIFT}};
    EXPECT_EQ(seen, want);
    // Index 6 follows four events for the shifted A and two for the 1. The accented letter has no
    // ASCII key and arrives as UTF-8 text.
    EXPECT_STREQ(sFake.events[6].text.text, "é");
    // The key code stays the lower-case letter even for a capital; the Shift press around it is
    // what makes the difference.
    EXPECT_EQ(sFake.events[1].key.keysym.sym, 'a');
}

TEST_F(Play, ScreensTextsAndSettingsAreWaitedForAndPrinted)
{
    begin("screen launcher 10\nexpect Single Player\nsettings\nshot first\n");
    // No screen has been noted yet, so this pump leaves the script waiting at its first line.
    PlayPump();
    PlayNoteScreen("launcher");
    PlayNoteText("Single Player Game");
    // One pump carries the script to its end, because steps that have nothing to wait for don't
    // use up a frame. "Single Player" is found inside the longer text that was drawn.
    PlayPump(); // the screen is up; expect sees the text of the frame just drawn
    // The log names where each picture went.
    EXPECT_EQ(sFake.printed,
              (std::vector<std::string>{"screen launcher", "settings WINDOW=1", "shot /tmp/shots/first.png"}));
    EXPECT_EQ(sFake.shots, (std::vector<std::string>{"/tmp/shots/first.png"}));
    EXPECT_EQ(sFake.quits, 1); // the script is done: the program is asked to quit
    // The fake quit only counts, so the program seems to ignore the request. Once the grace frames
    // have passed the driver forces the end, with status 0 because the script itself succeeded.
    pump(PLAY_END_GRACE_FRAMES + 1);
    EXPECT_EQ(sFake.forcedStatus, 0); // and ended when it does not
}

TEST_F(Play, WaitsTimeOutAndFailuresEndTheRun)
{
    struct Case
    {
        const char* script;
        int frames;
        std::string error;
    };
    // The frame counts are exact: "wait 2" and then five frames of expect make 7. The loop below
    // checks that nothing has ended one frame earlier and that the run fails on the very next
    // pump.
    const Case cases[] = {
        {"screen main 3\n", 3, "play: line 1: screen main 3: no screen main in 3 frames (the last was none)"},
        {"wait 2\nexpect Gold 5\n", 7, "play: line 2: expect Gold 5: no text \"Gold\" drawn in 5 frames"},
        {"shot x\n", 1, "play: line 1: shot x: no renderer"},
    };
    for (const Case& c : cases)
    {
        sFake = Fake{};
        // Set for all three cases, though only the last script takes a shot.
        sFake.shotFails = true;
        begin(c.script);
        testing::internal::CaptureStderr();
        pump(c.frames - 1);
        EXPECT_EQ(sFake.forcedStatus, -1) << c.script;
        pump(1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sFake.forcedStatus, 1) << c.script;
        EXPECT_EQ(err, c.error + "\n");
    }
}

TEST_F(Play, TheProgramEndingEarlyFailsUnlessOnlyALastQuitIsLeft)
{
    begin("quit\n");
    // A last quit that was not reached counts as done, since ending is what it asks for.
    EXPECT_EQ(PlayEnd(0), 0); // a program that ends at once (modstate0) never pumped
    begin("wait 5\nquit\n");
    pump(2);
    testing::internal::CaptureStderr();
    // The program's own status is 0, but the wait was still running after two of its five frames,
    // so the driver turns the result into a failure and names the line.
    EXPECT_EQ(PlayEnd(0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "play: line 1: wait 5: the program ended before this line\n");
    begin("wait 1\n");
    pump(1);
    testing::internal::CaptureStderr();
    // The script is finished here, so the program's own failing status is passed through as it is.
    EXPECT_EQ(PlayEnd(2), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "play: the program ended with status 2\n");
}

TEST_F(Play, ASleepOnTheRunsThreadIsClockTime)
{
    begin("wait 1\n");
    const DWORD start = GetTickCount();
    // During a run Sleep moves the run's clock by exactly the time asked for, where a real sleep
    // could only promise at least that much.
    Sleep(250);
    EXPECT_EQ(GetTickCount() - start, 250u);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    // The performance counter follows the same clock, so one pump moves it by a fixed number of
    // ticks.
    PlayPump();
    QueryPerformanceCounter(&b);
    EXPECT_EQ(b.QuadPart - a.QuadPart, 40000);
    PlayEnd(0);
    // Ending the run gives the clock back to real time, which the code that runs afterwards
    // depends on.
    EXPECT_FALSE(ClockIsManual());
}

// A game against another process's server sees real time: each paced pump waits out the wall
// time of a frame, while the run's clock still moves by exactly one frame.
TEST_F(Play, APacedRunWaitsWallTimeAndKeepsItsClock)
{
    begin("wait 10\n");
    // Has to come after begin, because starting a run clears the pace, as the end of this test
    // checks.
    PlaySetWallPace(PLAY_FRAME_MS);
    const DWORD clock = GetTickCount();
    const auto wall = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        PlayPump();
    // Wall time is only a lower bound, as the system may wake the thread late. The run's clock
    // below is compared exactly.
    EXPECT_GE(std::chrono::steady_clock::now() - wall, std::chrono::milliseconds(5 * PLAY_FRAME_MS));
    EXPECT_EQ(GetTickCount() - clock, 5 * PLAY_FRAME_MS);
    PlayEnd(0);
    begin("wait 10\n");
    EXPECT_EQ(PlayGetState().wallPaceMs, 0u) << "every run starts unpaced";
}
