// Two clients join one hosted game in the process (create, join, the character upload,
// player-ready), stand, walk, chat and ping for a while, and the game ends; every byte each
// side hands the other is written down, in order, and held against a recording. The wire
// vocabulary can move between libraries without a byte changing: this test says whether one did.
// MX_RECORD_JOIN=path writes the recording anew (only for a change meant to alter the wire).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/huffman.h"
#include "net/net_core.h"
#include "net/net_server.h"
#include "platform/byte_order.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/game/host_messages.h"
#include "server/objects/object_operate.h"
#include "server/char_image.h"
#include "server/players/char_save.h"
#include "server/server_env.h"
#include "server/game/server_frame.h"
#include "server/trade/player_trade.h"
#include "server/game/game_lifecycle.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/temp_dir.h"
#include "tables/data_tbls.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The frame count and step are part of what the recording pins: 300 frames of 40 ms move the clock
// by 12 seconds, and Play repeats every 100 frames, so changing either one changes the recorded
// lines.
constexpr int kClients = 2;
constexpr std::uint32_t kFrameMs = 40;
constexpr int kFrames = 300;
constexpr const char* kNames[kClients] = {"Alba", "Berit"};

// A client moves one way through its flags: joined once its create or join packet is queued,
// placed once its character is uploaded, inGame once the load-complete message arrives. The value
// is a number the server stores per client through the transport; Queue hands it back to the
// packet check.
struct JoinClient
{
    std::int32_t id = 0;
    Bytes image, inbox;
    bool joined = false, placed = false, inGame = false;
    std::uint32_t value = 0;
    int homeX = 0, homeY = 0; // where the player-assigned message put it
    std::size_t saveAt = 0;   // bytes of the character file sent back so far
};

// One packet that passed the transport's checks, already without the leading bytes the check said
// to skip. Pop puts the client id in front of it.
struct QueuedPacket
{
    std::int32_t clientId;
    Bytes bytes;
};

// The transport and queue callbacks are plain function pointers with no context argument, so they
// reach the recorder through this one pointer. Only one Recorder can therefore be live at a time.
struct Recorder;
Recorder* sRec = nullptr;
// Time moves only when Run adds a frame's worth, so ticks that end up in packets are the same on
// every run.
std::uint32_t sNow = 1000000;
std::uint32_t sClock() { return sNow; }

// Two digits for each byte, 0x0a giving "0a", so a column in a log line divided by two is the
// offset in the packet.
std::string sHex(const std::uint8_t* data, int length)
{
    std::string s;
    char b[3];
    for (int i = 0; i < length; ++i)
    {
        std::snprintf(b, sizeof b, "%02x", data[i]);
        s += b;
    }
    return s;
}

// A character file sent back carries the wall-clock time of its save (and so its checksum):
// both are zeroed in what is recorded, every other byte stays.
constexpr std::size_t kSaveChecksumAt = 12, kSaveTimeAt = 48;

// The chunk holds its count of file bytes at 1 and the file bytes from 7 on; a nonzero byte at 2
// starts the file over. The position is kept in saveAt across chunks, because the fields are
// placed by offset in the file and not in the packet. In a first chunk the checksum is m[19] to
// m[22] and the time m[55] to m[58]. The caller has to pass at least 7 bytes, or the subtraction
// would wrap.
void sMaskSaveTime(JoinClient& c, std::vector<std::uint8_t>& m)
{
    if (m[2])
        c.saveAt = 0;
    const std::size_t n = std::min<std::size_t>(m[1], m.size() - 7);
    for (std::size_t i = 0; i < n; ++i, ++c.saveAt)
        if ((c.saveAt >= kSaveChecksumAt && c.saveAt < kSaveChecksumAt + 4) ||
            (c.saveAt >= kSaveTimeAt && c.saveAt < kSaveTimeAt + 4))
            m[7 + i] = 0;
}

struct Recorder
{
    GameTable table;
    std::deque<QueuedPacket> queues[3];
    JoinClient clients[kClients];
    std::ostringstream log;
    int frame = 0;

    // Ids start at 1, so id 1 is clients[0]; an id outside the range gives null, which the callers
    // check.
    JoinClient* ClientOf(std::int32_t id) { return id >= 1 && id <= kClients ? &clients[id - 1] : nullptr; }

    // Whatever the mode, each send is logged, but only mode 1 bytes reach the client's inbox for
    // Drain to read. Masking works on a copy made for the log.
    static int Send(int mode, std::int32_t id, const std::uint8_t* data, int length)
    {
        JoinClient* c = sRec->ClientOf(id);
        std::vector<std::uint8_t> shown(data, data + std::max(length, 0));
        if (c && mode == 0 && length >= 7 && data[0] == SCMD_SYS_CHAR_FILE_CHUNK)
            sMaskSaveTime(*c, shown);
        sRec->log << "S " << sRec->frame << " " << mode << " " << id << " " << sHex(shown.data(), length) << "\n";
        if (c && mode == 1 && length > 0)
            c->inbox.insert(c->inbox.end(), data, data + length);
        return length;
    }
    // A template, so that each of the three queues gets a function of its own with the same
    // signature. The buffer receives the client id in four little-endian bytes and then the
    // packet; the returned length leaves those four out, and -1 means the queue is empty.
    template <int Q>
    static int Pop(void* buffer, int size)
    {
        auto& q = sRec->queues[Q];
        if (q.empty())
            return -1;
        const QueuedPacket& p = q.front();
        const int length = static_cast<int>(p.bytes.size());
        auto* out = static_cast<std::uint8_t*>(buffer);
        WriteLe32(out, static_cast<std::uint32_t>(p.clientId));
        std::memcpy(out + 4, p.bytes.data(), static_cast<std::size_t>(std::min(length, size - 4)));
        // Popped last, since p refers to the front element until here.
        q.pop_front();
        return length;
    }
    static void Close(std::int32_t id)
    {
        if (sRec)
            sRec->log << "X " << sRec->frame << " " << id << "\n";
    }
    static void SetValue(std::int32_t id, std::uint32_t value)
    {
        if (JoinClient* c = sRec->ClientOf(id))
            c->value = value;
    }
    static std::uint32_t Value(std::int32_t id)
    {
        JoinClient* c = sRec->ClientOf(id);
        return c ? c->value : 0;
    }
    static void NoHackList(std::int32_t, const char*, int) {}

    Recorder()
    {
        // Set before anything is installed, so that a callback made during the setup below already
        // finds the recorder.
        sRec = this;
        // Static, as the server is given only the addresses of these two tables and they have to
        // outlive the constructor.
        static const ServerTransport transport{Send, NoHackList, Close, SetValue, Value};
        static const ServerQueues queues{{Pop<0>, Pop<1>, Pop<2>}};
        ServerSetTransport(&transport);
        ServerSetClock(sClock);
        PlrTradeSetTickSource(sClock);
        ObjModeSetTickSource(sClock);
        GameSetServerQueues(&queues);
        ServerSetLimits(ServerLimits{});
        ServerResetCounters();
        GameResetFrameDriver();
        GameSetServerGameType(GAME_TYPE_HOSTED_OWNER);
        // Together with the driven clock, a fixed seed keeps random choices from changing the
        // bytes between runs.
        GameSetFixedSeed(4242);
        GameSetGameTable(&table, &table);
        HuffmanInit();
        GameServerInit();
        for (int i = 0; i < kClients; ++i)
        {
            clients[i].id = i + 1;
            std::uint32_t code = 0;
            clients[i].image =
                CharImageWriteVector(CharNewCharacter(kNames[i], static_cast<std::uint8_t>(i), true), 0, &code);
        }
    }
    ~Recorder() { End(); }
    // The host ends the game: every player saved and sent its character file.
    void End()
    {
        // The test calls End itself to get the closing lines into the log before reading it; the
        // destructor's later call then stops here.
        if (!sRec)
            return;
        // The game ends while the transport is still installed, so the character files sent on the
        // way out are logged. The hooks come off afterwards, and sRec is cleared last because the
        // callbacks use it.
        GameEndLocalGame();
        GameHousekeeping(1);
        GameServerShutdown();
        GameSetServerQueues(nullptr);
        ServerSetTransport(nullptr);
        PlrTradeSetTickSource(nullptr);
        ObjModeSetTickSource(nullptr);
        ServerSetClock(nullptr);
        sRec = nullptr;
    }

    // A client's bytes as sent, then through the transport's checks into their queue.
    void Queue(JoinClient& c, const Bytes& m)
    {
        // Logged before the check, so a packet the check turns away still shows in the recording.
        log << "C " << frame << " " << c.id << " " << sHex(m.data(), static_cast<int>(m.size())) << "\n";
        int length = 0, skip = 0, queue = 0, weight = 0;
        const int result =
            NetServerValidatePacket(m.data(), m.size(), &length, &skip, &queue, &weight, c.id, c.value, 0);
        // The check picks the queue and says how many leading bytes to drop: with length 5 and
        // skip 1, bytes 1 to 4 are queued. A packet with nothing left after the skip is not
        // queued.
        if ((result == NET_CHECK_QUEUE || result == NET_CHECK_QUEUE_WEIGHTED) && length > skip)
            queues[queue].push_back({c.id, Bytes(m.begin() + skip, m.begin() + length)});
    }

    // The first client creates the game and the second joins it, each with its own packet layout.
    // The names are copied without a terminator, which the zero-filled buffer supplies.
    void Join(JoinClient& c)
    {
        const bool first = c.id == 1;
        const std::string name = kNames[c.id - 1];
        Bytes m(first ? CCMD_SYS_CREATE_GAME_SIZE : CCMD_SYS_JOIN_GAME_SIZE, 0);
        m[0] = first ? CCMD_SYS_CREATE_GAME : CCMD_SYS_JOIN_GAME;
        if (first)
        {
            std::memcpy(&m[1], "Wire", 4);
            m[17] = GAME_TYPE_HOSTED_OWNER;
            m[18] = 0;
            std::memcpy(&m[21], name.data(), name.size());
            WriteLe32(&m[39], 0x4 | GAME_OPTION_EXPANSION);
        }
        else
        {
            WriteLe16(&m[5], 1);
            // The same number the constructor made this client's character with.
            m[7] = static_cast<std::uint8_t>(c.id - 1);
            WriteLe32(&m[8], CLIENT_VERSION);
            std::memcpy(&m[21], name.data(), name.size());
        }
        Queue(c, m);
        // Set without waiting for an answer, so the join is sent once; a refused one shows as
        // inGame staying false.
        c.joined = true;
    }

    void Upload(JoinClient& c)
    {
        // The largest count that fits the single length byte. An image of 600 bytes would go as
        // 255, 255 and 90, each chunk repeating the full size.
        constexpr std::size_t kChunk = 255;
        for (std::size_t at = 0; at < c.image.size(); at += kChunk)
        {
            const std::size_t n = std::min(kChunk, c.image.size() - at);
            Bytes m(CCMD_SYS_SAVE_CHUNK_HEADER + n + 1, 0);
            m[0] = CCMD_SYS_SAVE_CHUNK;
            m[1] = static_cast<std::uint8_t>(n);
            WriteLe32(&m[2], static_cast<std::uint32_t>(c.image.size()));
            std::memcpy(&m[CCMD_SYS_SAVE_CHUNK_HEADER], c.image.data() + at, n);
            Queue(c, m);
        }
        Queue(c, {CCMD_SYS_PLAYER_READY});
        c.placed = true;
    }

    // One inbox may hold several packets back to back, so each is measured to find the next. Bytes
    // that cannot be measured end the walk and are dropped with the rest. Upload writes to the
    // server's queues and not to the inbox, so calling it during the walk is fine.
    void Drain(JoinClient& c)
    {
        for (std::size_t at = 0; at < c.inbox.size();)
        {
            int length = 0;
            if (NetServerPacketLength(c.inbox.data() + at, c.inbox.size() - at, &length) != 1 || length <= 0)
                break;
            const std::uint8_t id = c.inbox[at];
            if (id == SCMD_JOIN_ACCEPTED && !c.placed)
                Upload(c);
            else if (id == SCMD_LOAD_COMPLETE)
                c.inGame = true;
            else if (id == SCMD_PLAYER_ASSIGNED && length >= 10)
            {
                c.homeX = ReadLe16(&c.inbox[at + 6]);
                c.homeY = ReadLe16(&c.inbox[at + 8]);
            }
            at += static_cast<std::size_t>(length);
        }
        c.inbox.clear();
    }

    // What a client does in game, by frame: walks out and back, a chat line, a ping.
    void Play(JoinClient& c)
    {
        const int t = frame % 100;
        // Client 1 walks at 10 and 60 of each hundred frames, client 2 at 20 and 70. The first
        // walk goes 3 out on both axes, the second back to the starting point.
        if (t == 10 * c.id || t == 10 * c.id + 50)
        {
            Bytes m(5);
            m[0] = CCMD_WALK_TO_XY;
            const int d = t < 50 ? 3 : 0;
            WriteLe16(&m[1], static_cast<std::uint16_t>(c.homeX + d));
            WriteLe16(&m[3], static_cast<std::uint16_t>(c.homeY + d));
            Queue(c, m);
        }
        if (t == 30 + c.id)
        {
            const std::string text = "hello from " + std::string(kNames[c.id - 1]);
            Bytes m{CCMD_CHAT_MESSAGE, CHAT_TYPE_NORMAL, 0};
            m.insert(m.end(), text.begin(), text.end());
            m.insert(m.end(), {0, 0, 0});
            Queue(c, m);
        }
        if (t == 70 + c.id)
        {
            Bytes ping(CCMD_SYS_PING_SIZE, 0);
            ping[0] = CCMD_SYS_PING;
            // The ping carries the driven clock, which keeps its bytes repeatable.
            WriteLe32(&ping[1], sNow);
            Queue(c, ping);
        }
    }

    void Run()
    {
        // The loop counter is the member that the log lines print; it is left at 300, so what End
        // sends is logged under frame 300.
        for (frame = 0; frame < kFrames; ++frame)
        {
            for (JoinClient& c : clients)
            {
                Drain(c);
                // Client 2 waits until client 1 is in the game, as there must be a game to join.
                // The id test comes first and keeps client 1 from looking at the element before
                // the array.
                if (!c.joined && (c.id == 1 || clients[c.id - 2].inGame))
                    Join(c);
                if (c.inGame)
                    Play(c);
            }
            // Clients act first, then the clock moves and the server reads and runs its frame, so
            // a client sees the answers to its packets on the next frame at the earliest.
            // Reordering these steps would shift the recorded lines.
            sNow += kFrameMs;
            GamePumpServerMessages();
            GameRunLocalFrame();
            GameHousekeeping(0);
        }
    }
};

TEST(JoinBytes, AJoinAndItsPlaySendTheRecordedBytesBothWays)
{
    const std::string data = SampleDataFolderOfTests();
    ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(data));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    TempDir saves;
    // Saves go to a temporary folder, so the run neither finds nor leaves characters elsewhere.
    CharSaveSetFolder(saves.path().string() + "/");
    std::string recorded;
    bool bothInGame = false;
    {
        // The inner scope destroys the recorder before the tables are freed below.
        Recorder rec;
        rec.Run();
        bothInGame = rec.clients[0].inGame && rec.clients[1].inGame;
        rec.End();
        recorded = rec.log.str();
    }
    CharSaveSetFolder("");
    DataTblsFreeAllTables();
    // Checked ahead of the recording branch, so a join that failed is reported even while
    // recording.
    EXPECT_TRUE(bothInGame);

    const char* out = std::getenv("MX_RECORD_JOIN");
    if (out && *out)
    {
        std::ofstream(out, std::ios::binary) << recorded;
        GTEST_SKIP() << "recorded to " << out;
    }
    const char* source = std::getenv("MX_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "MX_SOURCE_DIR is set by CTest";
    std::ifstream in(std::string(source) + "/tests/server/e2e/join_bytes.txt", std::ios::binary);
    ASSERT_TRUE(in) << "the recording is missing";
    std::stringstream expected;
    expected << in.rdbuf();
    const std::string want = expected.str();
    if (want == recorded)
        return;
    // Name the first line that differs rather than printing megabytes.
    std::istringstream a(want), b(recorded);
    std::string la, lb;
    for (int line = 1;; ++line)
    {
        const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb)
            break;
        // Comparing ha with hb catches a side that ended early, even where the other side's extra
        // line is blank.
        if (la != lb || ha != hb)
        {
            ADD_FAILURE() << "line " << line << " differs\n want: " << la.substr(0, 200)
                          << "\n  got: " << lb.substr(0, 200);
            break;
        }
    }
}
} // namespace
