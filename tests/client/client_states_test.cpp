// The client module's start-up pieces: launch settings, the state road and its queue, module
// results, the options of the "Default Command Line" preference, the memory budget, the
// resolution switch, cinematics and the hosting thread's flags.
#include "client_fixture.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "base/registry.h"
#include "client/core/client_env.h"
#include "client/draw/game_draw.h"
#include "client/game/record.h"
#include "gfx/sprites/sprite_cache.h"
#include "levels/tiles/tile_cache.h"

namespace
{
// Each case starts from zeroed settings, so the renderer follows from the flags that case sets.
// Where two are set, the later slot overwrites the earlier: WINDOW alone gives 1, but WINDOW with
// OPENGL gives 5. With none set the choice is 3.
TEST(LaunchSettingsApply, SlotsApplyInOrder)
{
    struct Case
    {
        const char* what;
        void (*set)(LaunchSettings&);
        std::uint32_t renderer;
    };
    const Case cases[] = {
        {"3dfx then rave", [](LaunchSettings& s) { s.USE3DFX = s.RAVE = 1; }, 7},
        {"window then opengl", [](LaunchSettings& s) { s.WINDOW = s.OPENGL = 1; }, 5},
        {"window alone", [](LaunchSettings& s) { s.WINDOW = 1; }, 1},
        {"nothing", [](LaunchSettings&) {}, 3},
    };
    for (const Case& c : cases)
    {
        LaunchSettings s{};
        c.set(s);
        EXPECT_EQ(ApplyLaunchSettings(&s), 1) << c.what;
        EXPECT_EQ(GetRendererChoice(), c.renderer) << c.what;
        // The acceleration check is a plain threshold: 5 and 7 count as accelerated, 1 and 3 do
        // not.
        EXPECT_EQ(IsAcceleratedRenderer(), c.renderer > 3) << c.what;
    }

    LaunchSettings s{};
    std::strcpy(s.SERVERIP, "0");
    std::strcpy(s.NAME, "Abcdefghijklmnopqrst");
    s.RANGER = s.BERSERKER = 1;
    // The record counts acts from one and the launch state from zero, so 3 becomes joinAct 2
    // below.
    s.ACT = 3;
    ApplyLaunchSettings(&s);
    const std::string builtIn = ClientGetLaunchState().serverAddress[0];
    EXPECT_FALSE(builtIn.empty()) << "\"0\" keeps the built-in address";
    EXPECT_STREQ(ClientPlayerName(), "Abcdefghijklmno") << "cut at 15";
    EXPECT_EQ(ClientGetLaunchState().charClass, 4) << "the last set class flag wins";
    EXPECT_EQ(ClientGetLaunchState().joinAct, 2u);
    // The same record is applied again with a real address, which replaces the built-in one in
    // slot 0.
    std::strcpy(s.SERVERIP, "127.0.0.1:4500");
    ApplyLaunchSettings(&s);
    EXPECT_STREQ(ClientGetLaunchState().serverAddress[0], "127.0.0.1:4500");
}

// An act of 6 makes ApplyLaunchSettings return 0, and ClientMain turns that refusal into
// MODULE_END with process status 1. An act of 0 is not refused: the zeroed records of the test
// before leave it so and apply with 1. The record is a local of this test, so a pointer kept after
// the run would dangle.
TEST(LaunchSettingsApply, AnActOutsideOneToFiveEndsTheRunWithStatusOne)
{
    LaunchSettings s{};
    s.ACT = 6;
    EXPECT_EQ(ApplyLaunchSettings(&s), 0);
    EXPECT_EQ(ClientMain(nullptr, &s), MODULE_END);
    EXPECT_EQ(ClientGetProcessStatus(), 1);
    EXPECT_EQ(GetLaunchSettings(), nullptr) << "the caller's record is not kept past the run";
}

TEST(LaunchSettingsApply, ServerAddresses)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* host;
        std::uint16_t port;
    };
    // A missing port takes the default, but a colon with nothing after it is refused. 65535 is the
    // last port that fits 16 bits; 65536 would wrap to 0 if it were stored unchecked. An empty
    // host is refused with or without a port.
    const Case cases[] = {
        {"127.0.0.1:4500", true, "127.0.0.1", 4500},
        {"127.0.0.1", true, "127.0.0.1", NET_DEFAULT_PORT},
        {"host:65535", true, "host", 65535},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:", false, "", 0},
        {"host:45x", false, "", 0},
        {":4500", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases)
    {
        char host[64] = {};
        std::uint16_t port = 0;
        EXPECT_EQ(ClientParseServerAddress(c.text, host, sizeof host, &port), c.ok) << c.text;
        // Host and port are compared on success alone, so the "" and 0 of the refused rows are
        // fillers and promise nothing about the outputs after a failure.
        if (c.ok)
        {
            EXPECT_STREQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
    char host[64];
    // The port starts at 1 so that the 0 expected below must have been written by the call. The
    // last argument is what lets port 0 through; without it "host:0" is refused above.
    std::uint16_t port = 1;
    EXPECT_TRUE(ClientParseServerAddress("127.0.0.1:0", host, sizeof host, &port, true)) << "a host may ask for 0";
    EXPECT_EQ(port, 0);
}

TEST(ClientStates, PendingQueueIsFirstInFirstOut)
{
    ClientResetPendingStates();
    PushPendingState(CLIENT_STATE_PLAY);
    PushPendingState(CLIENT_STATE_CLEANUP);
    EXPECT_EQ(PopPendingState(), CLIENT_STATE_PLAY);
    // This push comes while CLEANUP still waits, so LEAVE has to come out behind it.
    PushPendingState(CLIENT_STATE_LEAVE);
    EXPECT_EQ(PopPendingState(), CLIENT_STATE_CLEANUP);
    EXPECT_EQ(PopPendingState(), CLIENT_STATE_LEAVE);
    // The three pops above left the queue empty, so this loop fills exactly its capacity and the
    // next push is the first one too many.
    for (int i = 0; i < PENDING_STATE_SLOTS; ++i)
        PushPendingState(CLIENT_STATE_PLAY);
    EXPECT_DEATH(PushPendingState(CLIENT_STATE_PLAY), "Unrecoverable internal error");
    // A death test runs its statement in a child process, so here the queue is still full and must
    // be emptied before a pop from an empty queue can be tried.
    ClientResetPendingStates();
    EXPECT_DEATH(PopPendingState(), "Unrecoverable internal error");
}

TEST(ClientStates, ModuleResultsByGameType)
{
    for (int type = 0; type <= 9; ++type)
    {
        // Types 2, 3, 6 and 7 return to the multiplayer screens and the other six to the launcher.
        // With the second argument true the type no longer matters.
        const bool multiplayer = type == 2 || type == 3 || type == 6 || type == 7;
        EXPECT_EQ(ClientModuleResultFor(type, false), multiplayer ? MODULE_MULTIPLAYER : MODULE_LAUNCHER) << type;
        EXPECT_EQ(ClientModuleResultFor(type, true), MODULE_END) << type;
    }
}

// The effects are reset before each test, but the stored preference is not, so the tests delete it
// themselves when they are done with it.
class Options : public ::testing::Test
{
  protected:
    void SetUp() override { ClientResetOptionEffects(); }
    // Goes through the stored preference rather than handing the line over directly, so reading it
    // back from the registry is tested too.
    static void Run(const char* line)
    {
        ZRegSaveString(CLIENT_PREF_SECTION, CLIENT_PREF_COMMAND_LINE, 0, line);
        ClientRunDefaultCommandLine();
    }
    static std::string Preference()
    {
        char value[300] = {};
        ZRegLoadString(CLIENT_PREF_SECTION, CLIENT_PREF_COMMAND_LINE, 0, value, sizeof value);
        return value;
    }
};

TEST_F(Options, SetStoresThePreferenceOnly)
{
    // The option overwrites the very preference it was read from: "-set newline" is stored first,
    // and "newline" is left after the run.
    Run("-set newline");
    EXPECT_EQ(Preference(), "newline");
    const ClientOptionEffects& e = ClientGetOptionEffects();
    // -1 means that no mode option ran; a mode that ran leaves 1 when accepted and 0 when refused.
    EXPECT_EQ(e.modeAccepted, -1);
    EXPECT_FALSE(e.recordArmed || e.playbackLoaded || e.touchedMemory);
    ZRegDeleteValue(CLIENT_PREF_SECTION, CLIENT_PREF_COMMAND_LINE, 0);
    ClientResetOptionEffects();
    EXPECT_FALSE(ClientRunDefaultCommandLine()) << "no preference, no options";
}

TEST_F(Options, ModeRecordPlaybackAndTheHelpOnce)
{
    // The two effect flags note that an option ran, while IsRecordingArmed and IsPlaybackLoaded
    // give the state left at the end. That is why both flags are true here and both states false.
    Run("-mode game -r -p");
    EXPECT_EQ(ClientGetOptionEffects().modeAccepted, 1) << "compared without regard to case";
    EXPECT_TRUE(ClientGetOptionEffects().recordArmed);
    EXPECT_TRUE(ClientGetOptionEffects().playbackLoaded);
    EXPECT_FALSE(IsRecordingArmed()) << "\"p\" after \"r\" disarms the recording";
    EXPECT_FALSE(IsPlaybackLoaded());
    // The effects are not reset between these runs, so the help count carries over: the refused
    // mode raises it to 1 and the unknown option leaves it there.
    Run("-mode other");
    EXPECT_EQ(ClientGetOptionEffects().modeAccepted, 0);
    EXPECT_EQ(ClientGetOptionEffects().helpShown, 1);
    Run("-nosuchoption");
    EXPECT_EQ(ClientGetOptionEffects().helpShown, 1) << "at most once a run";
    Run("-c");
    EXPECT_TRUE(ClientGetOptionEffects().touchedMemory);
    ZRegDeleteValue(CLIENT_PREF_SECTION, CLIENT_PREF_COMMAND_LINE, 0);
}

TEST(MemoryBudget, ByPhysicalMemory)
{
    constexpr std::uint64_t MB = 1 << 20;
    struct Case
    {
        std::uint64_t physical;
        bool enough;
        std::uint64_t sprite;
    };
    // The first two rows are one byte apart and fix the minimum at 23580672. The last row rests on
    // integer division: 0x4800002 is 72 MB plus 2 bytes, a third of which rounds down to exactly
    // 24 MB, and one byte more would give 24 MB plus 1.
    const Case cases[] = {
        {23580671, false, 0},
        {23580672, true, 24 * MB},
        {64 * MB, true, 24 * MB},
        {256 * MB, true, 64 * MB},
        {16ull << 30, true, 64 * MB},
        {64ull << 30, true, 64 * MB},
        {0x4800002 + 23 * MB, true, 24 * MB}, // the largest remainder that still gets 24 MB
    };
    for (const Case& c : cases)
    {
        const ClientMemoryBudget b = ClientComputeMemoryBudget(c.physical, true);
        EXPECT_EQ(b.enough, c.enough) << c.physical;
        EXPECT_EQ(b.spriteCache, c.sprite) << c.physical;
        if (b.enough)
        {
            EXPECT_GE(b.soundReserve, 3 * MB);
            EXPECT_LE(b.soundReserve, 5 * MB);
        }
    }
    // A third of the remainder between the two steps.
    EXPECT_EQ(ClientComputeMemoryBudget(128 * MB, false).spriteCache, (128 * MB - 11 * MB - 5 * MB - 2 * MB) / 3);
    // A machine of 16 GiB passes: the size is read in 64 bits, not cut to a 32-bit word.
    ClientServices services = ClientGetServices();
    // The low 32 bits of 16 GiB are all zero, so a cut size would read as no memory and the budget
    // would be refused.
    services.physicalMemory = [] { return std::uint64_t{16} << 30; };
    ClientSetServices(services);
    EXPECT_TRUE(SetClientMemoryBudget(true));
    services.physicalMemory = nullptr;
    ClientSetServices(services);
}

// A game's tile and sprite caches take the budget's sizes; the front end's sprite cache, of
// its own size, is back once the game's drawing stops.
TEST(MemoryBudget, TheGamesCachesTakeItsSizesAndTheFrontEndsComesBack)
{
    constexpr DWORD MB = 1 << 20;
    ClientServices services = ClientGetServices();
    // 8 MB differs from both budget sizes, so the check after GameDrawStop can tell the front
    // end's cache from a game's.
    SpriteCacheInit(0, 8 * MB, 512000, 256 * MB);
    for (const auto& [physical, sprite] :
         {std::pair{std::uint64_t{64} * MB, 24 * MB}, std::pair{std::uint64_t{16} << 30, 64 * MB}})
    {
        // The unary plus turns each lambda into a plain function pointer, which gives both
        // branches one type. Such a lambda cannot capture physical, so each returns its own
        // constant.
        services.physicalMemory = physical == 64 * MB ? +[] { return std::uint64_t{64} << 20; }
                                                      : +[] { return std::uint64_t{16} << 30; };
        ClientSetServices(services);
        // The budget has to be set before GameDrawStart, which sizes the caches from it.
        ASSERT_TRUE(SetClientMemoryBudget(true));
        GameDrawStart();
        EXPECT_EQ(SpriteCacheGetMemorySize(), sprite) << physical;
        DWORD tiles = 0;
        TileCacheGetStats(&tiles, nullptr, nullptr, nullptr);
        EXPECT_EQ(tiles, 6 * MB);
        GameDrawStop();
        EXPECT_EQ(SpriteCacheGetMemorySize(), 8 * MB) << "the front end's cache again";
    }
    SpriteCacheFlush(TRUE);
    services.physicalMemory = nullptr;
    ClientSetServices(services);
}

TEST(ScreenResolution, Switches)
{
    ClientResetScreen();
    EXPECT_EQ(SetScreenResolution(0), 0);
    EXPECT_EQ(ClientGetScreen().switches, 0) << "the current mode does nothing";
    SetScreenResolution(2);
    // This reference is taken once and follows the later switches: the count read through it at
    // the end is 3, for modes 2, 1 and 0, while the first call for mode 0 was not counted.
    const ClientScreen& s = ClientGetScreen();
    EXPECT_EQ(s.screenWidth, 800);
    EXPECT_EQ(s.viewHeight, 560);
    EXPECT_EQ(s.highResolution, 1);
    SetScreenResolution(1);
    EXPECT_EQ(s.viewWidth, 800);
    EXPECT_EQ(s.viewHeight, 560);
    SetScreenResolution(0);
    EXPECT_EQ(s.viewWidthCopy, 640);
    EXPECT_EQ(s.viewHeight, 440);
    EXPECT_EQ(s.switches, 3);
}

TEST(Movies, NamesAndProgress)
{
    char name[64];
    const std::pair<std::uint32_t, const char*> names[] = {
        {0, "vr_promo.bik"}, {1, "vrintro640x292.bik"}, {4, "ACT04START640x292.BIK"}, {7, "VrX_OUT_640x292.BIK"}};
    for (const auto& [number, expected] : names)
    {
        ASSERT_TRUE(ClientMovieFileName(number, name, sizeof name));
        EXPECT_STREQ(name, expected);
    }
    EXPECT_FALSE(ClientMovieFileName(8, name, sizeof name));

    // Reads the registry afresh on each call and gives an empty string when the value is missing.
    auto progress = []
    {
        char value[100] = {};
        ZRegLoadString(CLIENT_PREF_SECTION, CLIENT_PREF_PROGRESS, 0, value, sizeof value);
        return std::string(value);
    };
    ZRegDeleteValue(CLIENT_PREF_SECTION, CLIENT_PREF_PROGRESS, 0);
    RecordMovieSeen(5);
    EXPECT_EQ(progress(), "") << "without the value nothing is recorded";
    // The progress sits in the last part of this dotted value; the first three parts stay as they
    // are throughout.
    ZRegSaveString(CLIENT_PREF_SECTION, CLIENT_PREF_PROGRESS, 0, "1.10.0.34");
    RecordMovieSeen(2);
    EXPECT_EQ(progress(), "1.10.0.38");
    RecordMovieSeen(5);
    EXPECT_EQ(progress(), "1.10.0.178");
    EXPECT_EQ(ClientProgressLevel(178), 6) << "level 5 stored as 178 reads back as 6";
    // Movie 6 changes nothing either, because the stored 178 already reads back as level 6.
    RecordMovieSeen(6);
    RecordMovieSeen(3);
    EXPECT_EQ(progress(), "1.10.0.178") << "a level already passed changes nothing";
    // The stored number falls from 178 to 35 although the level rises, so it must be read through
    // ClientProgressLevel and not compared as it stands.
    RecordMovieSeen(7);
    EXPECT_EQ(progress(), "1.10.0.35");
    ZRegDeleteValue(CLIENT_PREF_SECTION, CLIENT_PREF_PROGRESS, 0);
}

TEST(Movies, AnyNumberTheServerSendsEndsWithMovieDone)
{
    LaunchSettings settings{};
    settings.GAMETYPE = GAME_JOIN_TCP;
    ClientFreshState(settings);
    RawPeer peer;
    ASSERT_TRUE(peer.ConnectClient());
    // 200 lies far past 7, the last number with a file name, yet the peer must still get its
    // single reply byte.
    PlayMovie(200);
    EXPECT_EQ(peer.Read(1), Bytes{CCMD_MOVIE_DONE});
    EXPECT_FALSE(IsMoviePlaying());
}

// The movie archive and its files as a fake host has them: which are there, what was played.
struct MovieWorld
{
    bool archive = true;
    std::vector<std::string> files, played;
    int reopened = 0, restored = 0;
} sMovies;

// The callbacks capture nothing and work on sMovies, so the host is installed once and each case
// swaps the record beneath it. They are given by position and must keep the order of the host's
// fields.
void sInstallMovieWorld()
{
    ClientSetMovieHost(
        {[](bool) { return sMovies.archive; }, [] {}, [] { ++sMovies.reopened; },
         [](const char* path)
         { return std::find(sMovies.files.begin(), sMovies.files.end(), path) != sMovies.files.end(); },
         [] { return true; }, [](const char* path, int, int (*)()) { sMovies.played.push_back(path); },
         [](int) { ++sMovies.restored; }});
}

// Each case: the archive, the files in it, the movie asked for, and the file that plays.
TEST(Movies, AMissingArchiveOrFileIsSkippedAndTheMovieStillEnds)
{
    struct Case
    {
        bool archive;
        std::vector<std::string> files;
        std::uint32_t number;
        std::string played;
    };
    // The second row has its file in the local folder alone, so the search must go beyond the
    // global one. The last three play nothing, each for its own reason: no file, no archive, and a
    // number without a name.
    const Case cases[] = {
        {true, {"DATA\\GLOBAL\\video\\vr_promo.bik"}, 0, "DATA\\GLOBAL\\video\\vr_promo.bik"},
        {true,
         {"DATA\\LOCAL\\video\\CHI\\ACT02START640x292.BIK"},
         2,
         "DATA\\LOCAL\\video\\CHI\\ACT02START640x292.BIK"},
        {true, {}, 3, ""},
        {false, {"DATA\\GLOBAL\\video\\vr_promo.bik"}, 0, ""},
        {true, {"DATA\\GLOBAL\\video\\vr_promo.bik"}, 8, ""},
    };
    LaunchSettings settings{};
    settings.GAMETYPE = GAME_JOIN_TCP;
    ClientFreshState(settings);
    RawPeer peer;
    ASSERT_TRUE(peer.ConnectClient());
    sInstallMovieWorld();
    // A manual clock makes the 250 ms step below exact, whatever the speed of the machine.
    ClockSetManual(100000);
    for (const Case& c : cases)
    {
        ClockAdvance(250); // past the repeat gate of one command
        sMovies = MovieWorld{c.archive, c.files, {}, 0, 0};
        PlayMovie(c.number);
        EXPECT_EQ(peer.Read(1), Bytes{CCMD_MOVIE_DONE}) << c.number;
        EXPECT_EQ(sMovies.played.empty() ? "" : sMovies.played[0], c.played) << c.number;
        EXPECT_EQ(sMovies.restored, c.played.empty() ? 0 : 1);
        // The row without files still reopens the media archive, since the movie archive had been
        // opened by then. A missing archive or number 8 ends earlier and leaves the media archive
        // alone.
        EXPECT_EQ(sMovies.reopened, c.archive && c.number < 8 ? 1 : 0) << "the media archive comes back";
        EXPECT_FALSE(IsMoviePlaying());
    }
    ClientSetMovieHost({});
    ClockSetReal();
}

// Atomic because the server thread counts while the test thread reads.
std::atomic<int> sFrames{0}, sEnded{0};

TEST(ServerThread, StopBeforeGoRunsNoFrame)
{
    sFrames = sEnded = 0;
    ClientLocalServer server{};
    server.runFrame = [](int) -> std::uint32_t { return ++sFrames, 1u; };
    server.endGame = [] { ++sEnded; };
    ClientSetLocalServer(server);
    ASSERT_TRUE(ServerThreadStart());
    // The thread has started but was never told to go, so it must end without a frame and still
    // call endGame. The counts are read at once, which relies on the stop waiting for the thread
    // to finish.
    ServerThreadStop();
    EXPECT_EQ(sFrames, 0);
    EXPECT_EQ(sEnded, 1);

    // A second start after a stop must work; sEnded is not cleared in between, so it reaches 2.
    ASSERT_TRUE(ServerThreadStart());
    ServerThreadGo();
    // The frame runs on the other thread, so the test waits for the first one before stopping.
    EXPECT_TRUE(WaitUntil([] { return sFrames > 0; }));
    ServerThreadStop();
    EXPECT_EQ(sEnded, 2);
    ClientSetLocalServer({});
}

// Plain integers are enough here, because the test calls ServerThreadNoteCount directly on its own
// thread.
int sListed = 0, sUnlisted = 0;

TEST(ServerThread, ListingFollowsThePlayerCount)
{
    sListed = sUnlisted = 0;
    VgClientInterface online{};
    online.createGame = [](const char*, const char*, const char*, std::uint32_t) { ++sListed; };
    online.sendNotify02 = [] { return ++sUnlisted; };
    LaunchSettings s{};
    // The listing calls reach the online interface through the launch settings, so these must be
    // applied before the first count is noted.
    s.COMINT = &online;
    ApplyLaunchSettings(&s);
    std::uint32_t previous = 0;
    // previous carries the last count from one call to the next. Six counts give one unlisting and
    // one listing in all, so the repeated 4 and 2 must not trigger a second call.
    for (std::uint32_t count : {1u, 3u, 4u, 4u, 2u, 2u})
        ServerThreadNoteCount(&previous, count);
    EXPECT_EQ(sUnlisted, 1);
    EXPECT_EQ(sListed, 1);
}
} // namespace
