// mxtool game host: a hosted game's server on 127.0.0.1, stepped every 40 ms as the
// host thread steps it, with a summary of what it took and how long its frames ran.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <set>
#include <netinet/in.h>
#include <sys/stat.h>
#include <vector>

#include "base/archive/archive.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_status.h"
#include "levels/dungeon.h"
#include "lang/string_table.h"
#include "levels/presets/preset_file.h"
#include "command.h"
#include "frame_histogram.h"
#include "game_bot.h"
#include "game_wiring.h"
#include "host_path.h"
#include "net/huffman.h"
#include "net/net_core.h"
#include "net/net_server.h"
#include "server/act_rooms.h"
#include "quests/quests.h"
#include "quests/quests_install.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_populate.h"
#include "monsters/monster_region.h"
#include "server/audit.h"
#include "server/game_table.h"
#include "server/players/char_save.h"
#include "server/server_env.h"
#include "server/game/server_frame.h"
#include "server/test_commands.h"
#include "server/trade/player_trade.h"
#include "server/game/game_lifecycle.h"
#include "tables/master_load.h"
#include "util/library.h"
#include "util/transport/net_log.h"

#include <filesystem>

namespace
{
constexpr long kFrameMs = 40;
constexpr const char* kSampleArchive = "Morvex II Game Data";

std::string sDataWhere; // the game data archive's name as the refusals give it

// One act made with its town built, room by room, and freed again; false with the reason when
// the data does not make it.
bool sBuildTown(std::uint8_t act, std::string* refusal)
{
    const std::int32_t town = DungeonGetTownLevelId(act);
    DungeonAct* made =
        DungeonAllocAct(act, 0, 0, nullptr, 0, 0, static_cast<std::uint32_t>(town), nullptr, nullptr);
    if (!made)
        return *refusal = DungeonGetLastError(), false;
    DrlgAct* drlg = DungeonGetActDrlg(made);
    DrlgLevel* level = DrlgGetLevel(drlg, town);
    if (!level->firstRoom)
        DrlgInitLevel(level);
    for (DrlgRoomRecord* room = level->firstRoom; room && !DrlgActFailed(drlg); room = room->nextInLevel)
        DrlgRoomEnsureBuilt(room);
    const bool built = !DrlgActFailed(drlg);
    if (!built)
        *refusal = DrlgGetActError(drlg);
    DungeonFreeAct(made);
    return built;
}

// The towns of the later acts, one between two frames (a couple of milliseconds each), so that
// the host listens without waiting for them and a join into their act finds their files read;
// a join that comes first reads them itself. False, with the refusal said, when the data does
// not make one: the host ends then, as it would have refused to start.
bool sBuildNextTown(std::uint8_t* next)
{
    if (*next >= DRLG_ACTS)
        return true;
    std::string refusal;
    if (sBuildTown((*next)++, &refusal))
        return true;
    std::fprintf(stderr, "mxtool game host: the game data archive \"%s\" does not load: %s\n", sDataWhere.c_str(),
                 refusal.c_str());
    return false;
}

// The game data: the archive given with --data, else the sample data set beside the program
// when the build made it (without it the host runs on what needs no tables). Data that is
// there but damaged is refused here, naming the file and the reason: a host that started on
// it would refuse every join. Null with *failed set after such a refusal.
HZARCHIVE sLoadGameData(const char* dataPath, bool* loaded, bool* failed)
{
    *loaded = *failed = false;
    std::error_code ec;
    const std::filesystem::path path =
        dataPath ? std::filesystem::absolute(dataPath, ec)
                 : std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / kSampleArchive;
    if (!dataPath && (ec || !std::filesystem::is_regular_file(path, ec)))
    {
        std::printf("no sample data beside the program: data tables not loaded\n");
        return nullptr;
    }
    UtilLibraryInit(0, 0);
    PresetInitLock();
    HZARCHIVE archive = nullptr;
    char where[ZFILE_PATH_SIZE] = {};
    if (!ZFileOpenArchive(ZoqWinPath(path.string()).c_str(), 100, 0, &archive))
    {
        char reason[128] = {};
        ZFileArchiveOpenFailure(where, sizeof where, reason, sizeof reason);
        std::fprintf(stderr, "mxtool game host: the game data archive \"%s\" %s\n",
                     where[0] ? where : path.c_str(), reason);
        return *failed = true, nullptr;
    }
    ZFileArchiveHostPath(archive, where, sizeof where);
    sDataWhere = where;
    const char* refusal = nullptr;
    std::string actRefusal;
    // The string tables first, so the tables' name keys (the hirelings' names the host offers)
    // resolve to the ids every client reads; data without them keeps the names unresolved.
    StringTableLoad(0, "ENG", 1);
    if (!DataTblsLoadAll(archive, 0, 0))
        refusal = DataTblsGetLastError();
    else
    {
        *loaded = true;
        // The first act's town, rooms and all, as a join makes it: the tile files and the
        // presets a new character meets first are read now, and they stay loaded for the game.
        // The other towns are built after the first frame (sBuildNextTown).
        if (!sBuildTown(0, &actRefusal))
            refusal = actRefusal.c_str();
    }
    if (refusal)
    {
        std::fprintf(stderr, "mxtool game host: the game data archive \"%s\" does not load: %s\n", where, refusal);
        if (*loaded)
            DataTblsFreeAllTables();
        StringTableUnload();
        ZFileCloseArchive(archive);
        *loaded = false;
        return *failed = true, nullptr;
    }
    std::printf("sample data tables loaded\n");
    return archive;
}

volatile std::sig_atomic_t sInterrupted = 0;

bool sParseNumber(const char* text, long lo, long hi, long* out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < lo || value > hi)
        return false;
    *out = value;
    return true;
}

// The process's resident memory in kB: now, or at its peak.
long sMemoryKb(const char* field)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(field);
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0)
            kb = std::strtol(line + n, nullptr, 10);
    if (f)
        std::fclose(f);
    return kb;
}

// The heap's bytes in use (glibc's count; 0 where another allocator, a sanitizer's, serves it).
// The CPU time this thread has run, in ms: a frame long on the clock but short here waited
// for a core (the machine's load), not for the game.
double sThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What the frames of 1 ms or more spent their time on, so that a high 99th percentile can be
// told apart: the messages (joins, character loads), the game's frame (level building,
// monsters), the housekeeping, or a wait for a core.
struct SlowFrames
{
    static constexpr double kLimitMs = 1.0;
    std::uint64_t count = 0, waited = 0, joins = 0, spawns = 0;
    std::uint64_t byPhase[3] = {};
    void Add(const double phaseMs[3], double cpuMs, bool joined, bool spawned)
    {
        const double wall = phaseMs[0] + phaseMs[1] + phaseMs[2];
        if (wall < kLimitMs)
            return;
        ++count;
        waited += cpuMs < wall / 2;
        joins += joined;
        spawns += spawned;
        ++byPhase[std::max_element(phaseMs, phaseMs + 3) - phaseMs];
    }
};

std::size_t sHeapBytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

int sHost(int argc, char** argv)
{
    const auto hostBegan = std::chrono::steady_clock::now();
    // The data's loads allocate and free large buffers one after another: kept in the heap and
    // held there rather than mapped, faulted in and handed back each time.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 32 << 20);
    long port = 0, seconds = -1, seed = -1, difficulty = 0;
    const char* saveDir = nullptr;
    bool noBan = false; // tests: every client comes from 127.0.0.1, hostile ones too
    const char* auditPath = nullptr;
    const char* dataPath = nullptr;
    const char* questTrace = nullptr;
    bool questsOn = true;
    long framePeriod = kFrameMs; // a soak runs the game's frames on a faster clock
    if (argc < 3 || !sParseNumber(argv[2], 0, 65535, &port))
    {
        std::fprintf(stderr, "mxtool game host: need a port from 0 (the kernel picks one) to 65535\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
        {
            if (!sParseNumber(argv[++i], 0, 1L << 30, &seconds))
                return std::fprintf(stderr, "mxtool game host: bad --seconds\n"), 2;
        }
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
        {
            if (!sParseNumber(argv[++i], 0, 0xFFFFFFFFL, &seed))
                return std::fprintf(stderr, "mxtool game host: bad --seed\n"), 2;
        }
        else if (std::strcmp(argv[i], "--save-dir") == 0 && i + 1 < argc)
            saveDir = argv[++i];
        else if (std::strcmp(argv[i], "--no-ban") == 0)
            noBan = true;
        else if (std::strcmp(argv[i], "--inline-sends") == 0)
            NetServerSetPostedSends(false); // the former sends, a benchmark's reference
        else if (std::strcmp(argv[i], "--test-commands") == 0)
            TestCommandsEnable(true); // chat lines "#die" and the like, for tests' clients
        else if (std::strcmp(argv[i], "--audit") == 0 && i + 1 < argc)
            auditPath = argv[++i];
        else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            dataPath = argv[++i];
        else if (std::strcmp(argv[i], "--quest-trace") == 0 && i + 1 < argc)
            questTrace = argv[++i];
        else if (std::strcmp(argv[i], "--quests") == 0 && i + 1 < argc)
        {
            const std::string v = argv[++i];
            if (v != "on" && v != "off")
                return std::fprintf(stderr, "mxtool game host: bad --quests (on or off)\n"), 2;
            questsOn = v == "on"; // off: a game without quests, the frame's reference
        }
        else if (std::strcmp(argv[i], "--monsters") == 0 && i + 1 < argc)
        {
            const std::string v = argv[++i];
            if (v != "on" && v != "off")
                return std::fprintf(stderr, "mxtool game host: bad --monsters (on or off)\n"), 2;
            MonstersSetPopulationOn(v == "on");
        }
        else if (std::strcmp(argv[i], "--difficulty") == 0 && i + 1 < argc)
        {
            if (!sParseNumber(argv[++i], 0, 2, &difficulty))
                return std::fprintf(stderr, "mxtool game host: bad --difficulty (0-2)\n"), 2;
        }
        else if (std::strcmp(argv[i], "--start-level") == 0 && i + 1 < argc)
        {
            long level = 0;
            if (!sParseNumber(argv[++i], 1, 39, &level))
                return std::fprintf(stderr,
                                    "mxtool game host: bad --start-level (1-39, a level of the first act)\n"),
                       2;
            LevelSetFirstActStartLevel(static_cast<std::uint32_t>(level));
        }
        else if (std::strcmp(argv[i], "--frame-ms") == 0 && i + 1 < argc)
        {
            if (!sParseNumber(argv[++i], 1, kFrameMs, &framePeriod))
                return std::fprintf(stderr, "mxtool game host: bad --frame-ms (1-40)\n"), 2;
        }
        else
            return std::fprintf(stderr, "mxtool game host: unknown option '%s'\n", argv[i]), 2;
    }
    if (saveDir)
    {
        struct stat st
        {
        };
        if (stat(saveDir, &st) != 0 || !S_ISDIR(st.st_mode))
            return std::fprintf(stderr, "mxtool game host: '%s' is not a folder\n", saveDir), 2;
        // A hosted game keeps its characters in its clients' records; only local games write here.
        CharSaveSetFolder(std::string(saveDir) + "/");
        std::printf("save folder %s: a hosted game sends its characters back to their clients\n", saveDir);
    }
    if (auditPath && !AuditOpen(auditPath))
        return std::fprintf(stderr, "mxtool game host: cannot write the audit to %s\n", auditPath), 2;
    // The data first: damaged data is refused before the host listens.
    bool tablesLoaded = false, dataFailed = false;
    HZARCHIVE archive = sLoadGameData(dataPath, &tablesLoaded, &dataFailed);
    if (dataFailed)
        return AuditClose(), 1;
    HuffmanInit();
    NetSetListenAddress(htonl(INADDR_LOOPBACK));
    NetSetServerPort(static_cast<std::uint16_t>(port));
    // The transport says why it cannot listen in its log: those lines go to stderr meanwhile.
    const NetLogSinkFn sink =
        NetLogSetSink([](const char* line) { std::fprintf(stderr, "mxtool game host: %s\n", line); });
    const bool listening = NetServerCreate(NET_MODE_REMOTE, 1) != nullptr;
    NetLogSetSink(sink);
    if (!listening)
    {
        std::fprintf(stderr, "mxtool game host: cannot listen on 127.0.0.1:%ld\n", port);
        if (tablesLoaded)
            DataTblsFreeAllTables();
        StringTableUnload();
        if (archive)
            ZFileCloseArchive(archive);
        AuditClose();
        return 1;
    }
    port = NetGetServerPort();
    NetServerSetMaxConnectionsPerAddress(noBan ? 64 : 8);
    NetServerEnableHackList(noBan ? 0 : 1);
    MxWireGameHost();
    ServerResetCounters();
    GameSetServerGameType(GAME_TYPE_HOSTED_OWNER);
    GameSetSeed(seed >= 0, static_cast<std::uint32_t>(seed < 0 ? 0 : seed));
    GameSetDifficulty(static_cast<int>(difficulty));
    GameTable table;
    GameSetGameTable(&table, &table);
    GameServerInit();
    MxWireGameServerLibraries();
    if (!questsOn)
        QuestsUninstall();
    if (questTrace)
        QuestsSetTraceFile(questTrace);
    std::signal(SIGINT, [](int) { sInterrupted = 1; });
    std::signal(SIGTERM, [](int) { sInterrupted = 1; });
    // Bounded: a long-running host keeps no sample a frame.
    const auto frameMs = std::make_unique<FrameHistogram>();
    const auto thinkMs = std::make_unique<FrameHistogram>();
    const auto cpuMs = std::make_unique<FrameHistogram>();
    // Frames of play alone: none within a few seconds of a join or a leave, whose uploads and
    // room sends are another load.
    const auto playMs = std::make_unique<FrameHistogram>();
    constexpr std::uint64_t kSettleFrames = 125;
    std::uint64_t framesRun = 0, lastRosterChange = 0;
    SlowFrames slow;
    const long memoryBefore = sMemoryKb("VmRSS:");
    const std::size_t heapBefore = sHeapBytes();
    std::printf("listening on 127.0.0.1:%ld\n", port);
    std::fflush(stdout);

    std::uint8_t nextTown = tablesLoaded ? 1 : DRLG_ACTS;
    std::set<std::uint32_t> frozen;
    std::vector<std::uint32_t> frozenNow;
    const DWORD start = GetTickCount();
    DWORD next = start;
    while (!sInterrupted && (seconds < 0 || GetTickCount() - start < static_cast<DWORD>(seconds) * 1000))
    {
        using Clock = std::chrono::steady_clock;
        const auto ms = [](Clock::time_point a, Clock::time_point b)
        { return std::chrono::duration<double, std::milli>(b - a).count(); };
        const std::uint32_t joinedBefore = ServerGetCounters().clientsJoined;
        const std::uint32_t leftBefore = ServerGetCounters().clientsLeft;
        const std::uint32_t spawnedBefore = MonstersGetTotals().spawned;
        const double cpu0 = sThreadCpuMs();
        const auto t0 = Clock::now();
        const std::uint64_t thinkBefore = AiGetStats().nanos;
        GamePumpServerMessages();
        const auto tPumped = Clock::now();
        GameRunLocalFrame();
        const auto tRun = Clock::now();
        GameHousekeeping(0);
        const auto t1 = Clock::now();
        const double cpu = sThreadCpuMs() - cpu0;
        frameMs->Add(ms(t0, t1));
        if (++framesRun == 1)
        {
            std::printf("first frame done %.1f ms after the host began\n", ms(hostBegan, t1));
            std::fflush(stdout);
        }
        if (ServerGetCounters().clientsJoined != joinedBefore || ServerGetCounters().clientsLeft != leftBefore)
            lastRosterChange = framesRun;
        else if (framesRun - lastRosterChange > kSettleFrames && ServerGetCounters().clientsJoined > 0)
            playMs->Add(ms(t0, t1));
        cpuMs->Add(cpu);
        thinkMs->Add(static_cast<double>(AiGetStats().nanos - thinkBefore) / 1e6);
        const double phases[3] = {ms(t0, tPumped), ms(tPumped, tRun), ms(tRun, t1)};
        slow.Add(phases, cpu, ServerGetCounters().clientsJoined != joinedBefore,
                 MonstersGetTotals().spawned != spawnedBefore);
        if (SGAMEDATA* game = GameLockLocalGame())
        {
            frozenNow.clear();
            AiCountFrozenMonsters(game, &frozenNow);
            frozen.insert(frozenNow.begin(), frozenNow.end());
        }
        GameUnlockLocalGame();
        if (!sBuildNextTown(&nextTown))
        {
            dataFailed = true;
            break;
        }
        next += static_cast<DWORD>(framePeriod);
        const DWORD now = GetTickCount();
        if (static_cast<std::int32_t>(next - now) > 0)
            Sleep(next - now);
        else
            next = now;
    }
    // A run shorter than the towns still checks them all.
    while (!dataFailed && nextTown < DRLG_ACTS)
        dataFailed = !sBuildNextTown(&nextTown);
    GameEndLocalGame();
    GameHousekeeping(1);
    GameServerShutdown();
    NetServerShutdown();
    // What the closed game left behind in the heap: the tables and the server were there before.
    const std::size_t heapAfter = sHeapBytes();
    AuditClose();
    if (tablesLoaded)
        DataTblsFreeAllTables();
    StringTableUnload();
    if (archive)
        ZFileCloseArchive(archive);
    const ServerCounters c = ServerGetCounters();
    const double ranSeconds = static_cast<double>(GetTickCount() - start) / 1000.0;
    std::printf("clients joined: %u\nclients left: %u\ncommands taken: %u\ncommands refused: %u\n"
                "frames run: %llu\nframe time median: %.3f ms\nframe time 99th percentile: %.3f ms\n"
                "messages sent: %u (%.0f a second)\nmemory: %ld kB before the games, %ld kB at the peak\n"
                "heap: %zu kB before the games, %zu kB after they closed\n",
                c.clientsJoined, c.clientsLeft, c.messagesTaken, c.messagesRefused,
                static_cast<unsigned long long>(frameMs->Count()), frameMs->Percentile(0.5),
                frameMs->Percentile(0.99), c.messagesSent, ranSeconds > 0 ? c.messagesSent / ranSeconds : 0.0,
                memoryBefore, sMemoryKb("VmHWM:"), heapBefore / 1024, heapAfter / 1024);
    std::printf("frames in play: %llu, frame time median %.3f ms, 99th percentile %.3f ms\n",
                static_cast<unsigned long long>(playMs->Count()), playMs->Percentile(0.5),
                playMs->Percentile(0.99));
    std::printf("monster think time median: %.3f ms a frame\nmonster think time 99th percentile: %.3f ms a frame\n"
                "monsters frozen: %zu\nmonsters spawned: %u\nmonsters killed: %u\n",
                thinkMs->Percentile(0.5), thinkMs->Percentile(0.99), frozen.size(), MonstersGetTotals().spawned,
                MonstersGetTotals().killed);
    std::printf("frame CPU time 99th percentile: %.3f ms\n"
                "slow frames (1 ms or more): %llu, %llu of them on the CPU for under half their time; longest in "
                "the messages %llu, the game frame %llu, the housekeeping %llu; with a join %llu, with monsters "
                "spawned %llu\n",
                cpuMs->Percentile(0.99), static_cast<unsigned long long>(slow.count),
                static_cast<unsigned long long>(slow.waited), static_cast<unsigned long long>(slow.byPhase[0]),
                static_cast<unsigned long long>(slow.byPhase[1]), static_cast<unsigned long long>(slow.byPhase[2]),
                static_cast<unsigned long long>(slow.joins), static_cast<unsigned long long>(slow.spawns));
    std::printf("quest claims refused: %u\nquest faults: %u\n", QuestsGetRefusedClaims(), QuestsGetFaultCount());
    QuestsSetTraceFile(nullptr);
    if (const TradeSaveWindows w = PlrTradeGetSaveWindows(); w.exchanges)
        std::printf("trade saves: %u exchanges, both files sent within %llu us (longest), %llu us (mean)\n",
                    w.exchanges, static_cast<unsigned long long>(w.longestMicros),
                    static_cast<unsigned long long>(w.totalMicros / w.exchanges));
    return dataFailed ? 1 : 0;
}

int sGame(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "host") == 0)
        return sHost(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "bot") == 0)
    {
        MxWireGameBot();
        return MxGameBot(argc, argv);
    }
    std::fprintf(stderr, "usage: mxtool game host PORT [--seconds N] [--seed S] [--save-dir DIR] [--no-ban]\n"
                         "                        [--audit FILE] [--frame-ms N] [--data DATA] [--test-commands]\n"
                         "                        [--monsters on|off] [--difficulty 0-2] [--inline-sends]\n"
                         "                        [--quest-trace FILE] [--quests on|off]\n"
                         "       mxtool game bot PORT --name NAME --class CODE [--script FILE] [--seconds N]\n"
                         "                       [--char FILE.vrs] [--save FILE.vrs]\n");
    return 2;
}
} // namespace

MX_COMMAND(
    game, "game",
    "game host PORT [--seconds N] [--seed S] [--save-dir DIR] [--no-ban] [--audit FILE] [--frame-ms N] "
    "[--data DATA] [--test-commands] [--monsters on|off] [--difficulty 0-2] [--quest-trace FILE] [--quests on|off]: a hosted game's server on 127.0.0.1 (PORT 0: one the kernel picks, "
    "printed as \"listening on 127.0.0.1:N\"); "
    "game bot PORT --name NAME --class CODE [--script FILE]: a scripted test client of it (its verbs, the "
    "quest verbs quests, quest, questflags, questlog, talk, heard, npcmenu, endtalk, operate, signals and events "
    "among them: mxtool game bot with no port); a host's --test-commands take #goto LEVEL, #populate, #killall, "
    "#questflag INDEX FLAG 0|1 and #queststate QUEST STATE [STATUS] among others (the bot's hosttest)",
    sGame);
