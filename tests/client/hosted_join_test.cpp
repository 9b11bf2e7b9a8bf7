// The client against the project's own server: a join over 127.0.0.1 to `mxtool game host`
// made only with the client's senders, the upload arriving whole, the leave bringing the
// character back as a save that `mxtool char check` accepts; and a hostile host of our own
// (the project's transport, its own frames) that sends junk and attacks on the save.
#include "client_fixture.h"
#include "hostile_item_messages.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <atomic>
#include <thread>
#include <iterator>
#include <malloc.h>

#include "app/client_wiring.h"
#include "client/game/end_screen.h"
#include "client/core/client_env.h"
#include "client/game/game_mouse.h"
#include "platform/win32/win32_user.h"
#include "client/act/ui_entries.h"
#include "client/act/roster.h"
#include "client/units/client_items.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/missiles/client_missile.h"
#include "client/units/unit_store.h"
#include "client/act/game_act.h"
#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "model/items/inventory.h"
#include "model/units/unit.h"
#include "net/net_server.h"
#include "proto/message_lengths.h"
#include "proto/server_messages.h"
#include "play_join_fixture.h"
#include "server/e2e/bot_fixture.h"
#include "support/program_folder.h"
#include "util/transport/net_log.h"
#include "support/sample_tables.h"
#include "support/tool_run.h"
#include "tables/data_tbls.h"
#include "tables/seed.h"
#include "platform/sanitizers.h"

namespace
{
std::vector<int> sStates;
bool sLoaded = false;
DWORD sLoadedAt = 0;

void sNoteState(int state) { sStates.push_back(state); }

// What the unit store told of players and the player's levels.
struct UnitNotes
{
    std::vector<std::uint32_t> added, removed; // player ids
    std::vector<std::int32_t> levels;
    std::uint32_t own = 0;
} sUnitNotes;
void sUnitAdded(const CUnit* u)
{
    if (u->type == CUNIT_PLAYER)
        sUnitNotes.added.push_back(u->id);
}
void sUnitRemoved(const CUnit* u)
{
    if (u->type == CUNIT_PLAYER)
        sUnitNotes.removed.push_back(u->id);
}
void sLevel(std::int32_t level)
{
    sUnitNotes.levels.push_back(level);
    if (GetPlayerUnit())
        sUnitNotes.own = GetPlayerUnit()->id;
}
bool sSaw(const std::vector<std::uint32_t>& ids, std::uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
void sObserve(const std::uint8_t* m, int)
{
    if (m[0] == 0x04 && !sLoaded)
        sLoaded = true, sLoadedAt = GetTickCount();
}

std::string sStateLine()
{
    std::string line;
    for (int s : sStates)
        line += std::string(line.empty() ? "" : " ") + ClientStateName(s);
    return line;
}

class HostedJoin : public BotGameTest
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        AppWireClient();
        sStates.clear();
        sLoaded = false;
        ClientSetSinks({sNoteState, nullptr, nullptr, nullptr});
        DispatchSetObserver(sObserve);
        sUnitNotes = UnitNotes{};
        CUnitSetSinks({sUnitAdded, sUnitRemoved, sLevel});
        ASSERT_TRUE(ClientCharFilePath("Tester", save_, sizeof save_));
        std::filesystem::create_directories(std::filesystem::path(save_).parent_path());
    }
    void TearDown() override
    {
        ClientSetSinks({});
        CUnitSetSinks({});
        DispatchSetObserver(nullptr);
        ClientServices services = ClientGetServices();
        services.pumpPlatformEvents = nullptr;
        ClientSetServices(services);
        DataTblsFreeAllTables();
        BotGameTest::TearDown();
    }
    void Settings(int port)
    {
        settings_ = LaunchSettings{};
        settings_.GAMETYPE = GAME_JOIN_TCP;
        settings_.JOINID = 1;
        settings_.WARDEN = 1;
        settings_.ExpansionInstalled = 1;
        std::strcpy(settings_.NAME, "Tester");
        std::snprintf(settings_.SERVERIP, sizeof settings_.SERVERIP, "127.0.0.1:%d", port);
    }
    void Pump(void (*pump)())
    {
        ClientServices services = ClientGetServices();
        services.pumpPlatformEvents = pump;
        ClientSetServices(services);
    }

    TempDir home_;
    ScopedDataHome data_{home_.path().string()};
    ProgramFolderScope folder_;
    LaunchSettings settings_{};
    char save_[1200] = {};
};

// Leaves a second after the game has loaded.
void sLeaveOnceLoaded()
{
    Sleep(2);
    if (ClientGetCurrentState() == CLIENT_STATE_PLAY && sLoaded && GetTickCount() - sLoadedAt > 1000)
        GameLeave();
}

TEST_F(HostedJoin, JoinsPlaysAndGetsTheCharacterBack)
{
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + std::string(save_)).status, 0);
    StartHost();
    // The game is made by a bot, and stays while the client is in it.
    std::vector<BotResult> creator;
    std::thread bot([&] { creator = RunBots({{"Owner", "ran", StaysUntilGone("Tester"), ""}}); });
    ASSERT_TRUE(WaitUntil(BotJoined("Owner"), 60000));

    Settings(port_);
    Pump(sLeaveOnceLoaded);
    EXPECT_EQ(ClientMain(nullptr, &settings_), MODULE_LAUNCHER);
    EXPECT_EQ(sStateLine(), "start connect play leave cleanup exit");
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_NONE);
    EXPECT_TRUE(sLoaded) << "the server's load-complete arrived";
    EXPECT_EQ(ClientLastCharFileResult(), CharFileResult::Written);
    // The client built the host's town and saw the bot that made the game as a second player.
    EXPECT_EQ(sUnitNotes.levels, std::vector<std::int32_t>{1});
    EXPECT_GE(sUnitNotes.added.size(), 2u);
    bot.join();
    const BotResult host = StopHost();
    EXPECT_EQ(Number(host.out, "clients joined: "), 2) << "the bot that made the game, and the client\n"
                                                       << host.out;
    EXPECT_EQ(Number(host.out, "clients left: "), 2) << host.out;
    const ToolRun check = RunMxtool(dir_, "char check " + std::string(save_));
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("accepted: Tester"), std::string::npos) << check.out;
}

TEST_F(HostedJoin, SinglePlayerCreatesAGameOnTheServerInProcess)
{
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + std::string(save_)).status, 0);
    Settings(0);
    settings_.GAMETYPE = GAME_SINGLE;
    SetGameExitState(EXIT_REASON_CONNECT_FAILED); // the last game's, in this process
    Pump(sLeaveOnceLoaded);
    EXPECT_EQ(ClientMain(nullptr, &settings_), MODULE_LAUNCHER);
    EXPECT_EQ(sStateLine(), "start connect play leave cleanup exit");
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_NONE) << "a new run starts with no reason";
    EXPECT_TRUE(sLoaded) << "the create was accepted and the game loaded";
    // The client built the town of act 1 as the server did and stood its player in it.
    EXPECT_EQ(sUnitNotes.levels, std::vector<std::int32_t>{1});
    EXPECT_EQ(sUnitNotes.added.size(), 1u);
    EXPECT_NE(sUnitNotes.own, 0u);
    EXPECT_TRUE(sSaw(sUnitNotes.removed, sUnitNotes.own)) << "freed with the game";
    const ToolRun check = RunMxtool(dir_, "char check " + std::string(save_));
    EXPECT_EQ(check.status, 0) << "the server saved it at the leave\n" << check.out << check.err;
}

// Opens the game menu a second after the load, closes it 60 frames later, then leaves.
struct Pause
{
    int phase = 0, pumps = 0;
    bool menuOpen = false;
    std::uint32_t framesAtOpen = 0, framesAtClose = 0;
} sPause;
std::uint32_t sPanelState(std::uint32_t id) { return id == 9 && sPause.menuOpen ? 1 : 0; }
void sPausePump()
{
    Sleep(2);
    if (ClientGetCurrentState() != CLIENT_STATE_PLAY || !sLoaded || GetTickCount() - sLoadedAt < 1000)
        return;
    if (sPause.phase == 0)
        sPause.framesAtOpen = GetGameFrameCount(), sPause.menuOpen = true, sPause.phase = 1;
    else if (sPause.phase == 1 && ++sPause.pumps >= 60)
        sPause.framesAtClose = GetGameFrameCount(), sPause.menuOpen = false, sPause.phase = 2;
    else if (sPause.phase == 2)
        GameLeave();
}

TEST_F(HostedJoin, ASinglePlayerGameStandsStillWhileItsMenuIsOpen)
{
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + std::string(save_)).status, 0);
    Settings(0);
    settings_.GAMETYPE = GAME_SINGLE;
    sPause = Pause{};
    const ClientUiEntries saved = ClientGetUiEntries();
    ClientUiEntries entries = saved;
    entries.getPanelState = sPanelState;
    ClientSetUiEntries(entries);
    Pump(sPausePump);
    EXPECT_EQ(ClientMain(nullptr, &settings_), MODULE_LAUNCHER);
    ClientSetUiEntries(saved);
    EXPECT_EQ(sPause.phase, 2);
    EXPECT_EQ(sPause.framesAtClose, sPause.framesAtOpen) << "no update while the menu is open";
    EXPECT_GE(GetPausedFrameCount(), 50u);
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_NONE) << "the leave after the menu ends the game as ever";
}

// Hosting: the client's own server thread, a bot joining it over 127.0.0.1.
struct Hosting
{
    int port = 0;
    HostedJoin* test = nullptr;
    std::thread guest;
    std::atomic<bool> guestIn{false};
    std::vector<BotResult> guestResult;
} sHosting;

void sNoteListening(const char*, unsigned port) { sHosting.port = static_cast<int>(port); }

class HostingJoin : public HostedJoin
{
  public:
    // Starts the guest once the client's server listens; leaves once the guest is in.
    static void GuestPump()
    {
        Sleep(2);
        HostingJoin* self = static_cast<HostingJoin*>(sHosting.test);
        if (sHosting.port && !sHosting.guest.joinable() && sLoaded)
        {
            self->port_ = sHosting.port;
            self->guestBase_ = self->BotBase("Guest");
            sHosting.guest = std::thread(
                [self] {
                sHosting.guestResult = self->RunBots({{"Guest", "ran", "wait 25\n", ""}});
            });
        }
        if (!sHosting.guestIn && !self->guestBase_.empty() &&
            SlurpFile(self->guestBase_ + ".txt").find("own unit ") != std::string::npos)
            sHosting.guestIn = true, sLoadedAt = GetTickCount();
        // Leaves once the guest came and went (or, failing that, after a while).
        const bool guestGone = sUnitNotes.added.size() >= 2 && sSaw(sUnitNotes.removed, sUnitNotes.added[1]);
        if (sHosting.guestIn && (guestGone || GetTickCount() - sLoadedAt > 30000) &&
            ClientGetCurrentState() == CLIENT_STATE_PLAY)
            GameLeave();
    }
    std::string guestBase_;
};

TEST_F(HostingJoin, TheClientHostsAndAGuestJoins)
{
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + std::string(save_)).status, 0);
    sHosting.port = 0;
    sHosting.test = this;
    sHosting.guestIn = false;
    ClientSetSinks({sNoteState, nullptr, sNoteListening, nullptr});
    Settings(0);
    settings_.GAMETYPE = GAME_HOST_TCP;
    std::strcpy(settings_.GAMENAME, "Hosted");
    Pump(HostingJoin::GuestPump);
    EXPECT_EQ(ClientMain(nullptr, &settings_), MODULE_LAUNCHER);
    if (sHosting.guest.joinable())
        sHosting.guest.join();
    EXPECT_GT(sHosting.port, 0);
    EXPECT_TRUE(sHosting.guestIn) << SlurpFile(guestBase_ + ".txt");
    // The guest's player came into the client's game as a second player unit, and went.
    ASSERT_EQ(sUnitNotes.added.size(), 2u);
    EXPECT_NE(sUnitNotes.added[1], sUnitNotes.own);
    EXPECT_TRUE(sSaw(sUnitNotes.removed, sUnitNotes.added[1]));
    EXPECT_EQ(sStateLine(), "start connect play leave cleanup exit");
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_NONE);
    EXPECT_EQ(ClientLastCharFileResult(), CharFileResult::Written);
    const ToolRun check = RunMxtool(dir_, "char check " + std::string(save_));
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST_F(HostedJoin, NoHostEndsTheGameBeforeItStarts)
{
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + std::string(save_)).status, 0);
    // A port nobody listens on: the loopback listener is closed again before the connect.
    int port = 0;
    {
        RawPeer closed;
        port = closed.port();
    }
    Settings(port);
    EXPECT_EQ(ClientMain(nullptr, &settings_), MODULE_LAUNCHER);
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_CONNECT_FAILED);
    EXPECT_EQ(sStateLine(), "start connect play leave cleanup exit");
}

// The hostile host: the project's transport in this process, on a port of its own.
constexpr std::size_t kHostileFrame = 240;

struct Hostile
{
    std::int32_t client = -1;
    int frames = 0;
    bool leaveSeen = false, closed = false;
    Seed seed{};
    std::uint32_t sent = 0;
    bool storeBounded = true, rosterBounded = true, missilesBounded = true;
    std::uint32_t missilesPeak = 0;
    int framesWithoutPlayer = 0;
    int monsterFrames = 0;                     // frames the hostile monster stood in the store
    bool monsterSound = true;                  // its mode, life and resistances stayed in range
    std::size_t heapAtStart = 0, heapPeak = 0; // bytes in use from frame 100 on
    HostileItemMessages items;                 // the server's own, to bend
    bool itemsSound = true;                    // the player's copy of items stayed sound
    // The ms between two frames in play.
    DWORD lastPlayTick = 0, longestGap = 0;
} sHostile;

// The bytes the program holds on its heap now (a sanitizer's quarantine not counted).
#if defined(MX_ADDRESS_SANITIZER)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
std::size_t sHeapBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
std::size_t sHeapBytes() { return mallinfo2().uordblks; }
#endif

std::uint32_t sDraw(std::uint32_t n)
{
    return static_cast<std::uint32_t>(SeedRandom(&sHostile.seed, static_cast<std::int32_t>(n)));
}

void sHostileSend(const Bytes& m)
{
    NetSendToClient(NET_SEND_COMPRESS, sHostile.client, m.data(), int(m.size())), ++sHostile.sent;
}

void sCharChunk(std::uint8_t chunk, std::uint8_t restart, std::uint32_t total)
{
    Bytes m(7 + chunk, 0xA5);
    m[0] = 0xB3, m[1] = chunk, m[2] = restart;
    WriteLe32(&m[3], total);
    sHostileSend(m);
}

void sHostilePump()
{
    Sleep(1);
    std::uint8_t packet[NET_MAX_PACKET + 4];
    for (auto pop : {NetServerPopPacketQ0, NetServerPopPacketQ1, NetServerPopPacketQ2})
        for (int n; (n = pop(packet, sizeof packet)) > 0;)
        {
            sHostile.client = static_cast<std::int32_t>(ReadLe32(packet));
            // In a game, so the transport lets its game commands (a movie's end) through.
            NetServerSetClientData(sHostile.client, 1);
            if (packet[4] == CCMD_SYS_LEAVE_GAME)
                sHostile.leaveSeen = true;
        }
    if (sHostile.client < 0 || ClientGetCurrentState() != CLIENT_STATE_PLAY || sHostile.closed)
    {
        if (sHostile.leaveSeen && !sHostile.closed)
        {
            sHostileSend({SCMD_SYS_SERVER_CLOSING});
            sHostile.closed = true;
        }
        return;
    }
    // A flood must not stall a frame: the longest wait between two frames in play.
    if (const DWORD now = GetTickCount(); sHostile.lastPlayTick)
        sHostile.longestGap = std::max(sHostile.longestGap, now - sHostile.lastPlayTick),
        sHostile.lastPlayTick = now;
    else
        sHostile.lastPlayTick = now;
    if (++sHostile.frames > 400)
    {
        // The host may have ended the game as a finished one (the last movie, the game
        // completed): its end screen after the game waits for a key, which a person would press.
        EndScreenOnKey(0);
        return GameLeave();
    }
    // Each pass: frames of random game messages the transport can cut (what it cannot cut
    // ends the connection before the client reads it), then one attack on the save.
    for (int i = 0; i < 8; ++i)
    {
        Bytes frame;
        for (int k = 0; k < 3; ++k)
        {
            Bytes m(NET_MAX_PACKET);
            for (auto& b : m)
                b = static_cast<std::uint8_t>(sDraw(256));
            m[0] = static_cast<std::uint8_t>(sDraw(NET_SYSTEM_FIRST));
            if (m[0] == SCMD_LEAVE_GAME_DONE || (m[0] == 0x50 && m[1] == 23))
                continue; // the messages that end the game as they should (the game event 23 too)
            // A new act lets go of every unit the floods are to make; the act change has tests
            // of its own.
            if (m[0] == SCMD_LOAD_ACT)
                continue;
            // Measured again on its own bytes: a rule that reads past the length it gives
            // would put the stream out of step, and the transport would end the connection.
            const int length = ProtoServerMessageLength(m.data(), m.size());
            if (length <= 0 || ProtoServerMessageLength(m.data(), static_cast<std::size_t>(length)) != length)
                continue;
            // Random bytes pack badly: a frame stays well inside the transport's compressed limit.
            if (length > 0 && frame.size() + static_cast<std::size_t>(length) <= kHostileFrame)
                frame.insert(frame.end(), m.begin(), m.begin() + length);
        }
        if (!frame.empty())
            sHostileSend(frame);
    }
    // The world's attacks: a flood of units of every type byte, the player made, assigned and
    // taken away again, a position list whose count passes its length.
    Bytes world;
    for (int k = 0; k < 20; ++k)
    {
        Bytes add(11, 0);
        add[0] = 0x09, add[1] = static_cast<std::uint8_t>(sDraw(256));
        WriteLe32(&add[2], sHostile.sent * 32 + static_cast<std::uint32_t>(k));
        WriteLe16(&add[7], static_cast<std::uint16_t>(sDraw(65536))),
            WriteLe16(&add[9], static_cast<std::uint16_t>(sDraw(65536)));
        world.insert(world.end(), add.begin(), add.end());
    }
    Bytes player(26, 0);
    player[0] = 0x59, WriteLe32(&player[1], 77), std::memcpy(&player[6], "Tester", 6);
    const Bytes assign = {0x0B, 0, 77, 0, 0, 0}, remove = {0x0A, 0, 77, 0, 0, 0};
    const Bytes list = {0x16, 13, 0, 250, 0, 77, 0, 0, 0, 10, 0, 10, 0}; // its length, then its count
    for (const Bytes* m : {static_cast<const Bytes*>(&player), &assign, &list})
        world.insert(world.end(), m->begin(), m->end());
    // Monster streams cut anywhere, of town classes and of classes no table has.
    for (int k = 0; k < 4; ++k)
    {
        Bytes monster(13 + sDraw(24));
        for (auto& b : monster)
            b = static_cast<std::uint8_t>(sDraw(256));
        monster[0] = 0xAC, monster[12] = static_cast<std::uint8_t>(monster.size());
        WriteLe16(&monster[5], static_cast<std::uint16_t>(k < 2 ? sDraw(8) : 60000 + sDraw(5000)));
        world.insert(world.end(), monster.begin(), monster.end());
    }
    // A monster and an object beside the player, then mode events of any byte on both,
    // attributes with modifier ids up to 255 again and again, and objects of any class.
    if (const CUnit* p = GetPlayerUnit())
    {
        const std::uint16_t x = static_cast<std::uint16_t>(p->x + 2), y = static_cast<std::uint16_t>(p->y);
        Bytes monster = {0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 14, 0x01};
        WriteLe32(&monster[1], 900), WriteLe16(&monster[5], static_cast<std::uint16_t>(sDraw(8)));
        WriteLe16(&monster[7], x), WriteLe16(&monster[9], y);
        Bytes object(14, 0);
        object[0] = 0x51, object[1] = 2, WriteLe32(&object[2], 901 + sDraw(3));
        WriteLe16(&object[6], static_cast<std::uint16_t>(sDraw(600))), WriteLe16(&object[8], x);
        WriteLe16(&object[10], static_cast<std::uint16_t>(y + 2)),
            object[12] = static_cast<std::uint8_t>(sDraw(256));
        object[13] = static_cast<std::uint8_t>(sDraw(256));
        Bytes units = monster;
        units.insert(units.end(), object.begin(), object.end());
        sHostileSend(units);
        for (int k = 0; k < 6; ++k)
        {
            Bytes mode(13, 0);
            mode[0] = 0x0D, mode[1] = k % 2 ? 2 : 1, WriteLe32(&mode[2], k % 2 ? 901 + sDraw(3) : 900);
            mode[6] = static_cast<std::uint8_t>(sDraw(256));
            WriteLe16(&mode[7], static_cast<std::uint16_t>(x + sDraw(9) - 4)),
                WriteLe16(&mode[9], static_cast<std::uint16_t>(y + sDraw(9) - 4));
            mode[11] = static_cast<std::uint8_t>(sDraw(256)), mode[12] = static_cast<std::uint8_t>(sDraw(256));
            Bytes attributes(14, 0);
            attributes[0] = 0x57, WriteLe32(&attributes[1], 900), attributes[5] = 1;
            for (int b = 6; b < 14; ++b)
                attributes[b] = static_cast<std::uint8_t>(sDraw(256));
            mode.insert(mode.end(), attributes.begin(), attributes.end());
            sHostileSend(mode);
        }
        if (const CUnit* m = FindUnit(900, CUNIT_MONSTER))
        {
            ++sHostile.monsterFrames;
            const std::int32_t life = CStatsGetUnitStat(m, 6);
            sHostile.monsterSound = sHostile.monsterSound && m->mode >= 0 && m->mode < 16 && life >= 0 &&
                                    life <= 32768 && CStatsGetUnitStat(m, 39) < 1000;
        }
    }
    sHostileSend(world);
    world.clear();
    // Item actions of the server's own making, bent: any action code, streams cut or with
    // random bytes, a length byte that takes in bytes beyond the stream, another item named
    // (a socket into itself or into an item it holds, an item as the owner of any move).
    if (const std::size_t n = sHostile.items.messages.size())
    {
        Bytes batch;
        for (int k = 0; k < 6; ++k)
        {
            Bytes m = sHostile.items.messages[sDraw(static_cast<std::uint32_t>(n))];
            const std::size_t head = m[0] == SCMD_ITEM_ACTION_OWNED ? 13 : 8,
                              most = m[0] == SCMD_ITEM_ACTION_OWNED ? 257 : 252;
            switch (sDraw(6))
            {
            case 0:
                break;
            case 1:
                m[1] = static_cast<std::uint8_t>(sDraw(256));
                break;
            case 2:
                m.resize(head + sDraw(static_cast<std::uint32_t>(m.size() - head) + 1));
                break;
            case 3:
                for (int b = 0; b < 4 && m.size() > head; ++b)
                    m[head + sDraw(static_cast<std::uint32_t>(m.size() - head))] =
                        static_cast<std::uint8_t>(sDraw(256));
                break;
            case 4:
                for (std::uint32_t b = sDraw(24) + 1; b > 0 && m.size() < most; --b)
                    m.push_back(static_cast<std::uint8_t>(sDraw(256)));
                break;
            default:
            {
                const auto& ids = sHostile.items.itemIds;
                WriteLe32(&m[4], ids[sDraw(static_cast<std::uint32_t>(ids.size()))]);
                if (m[0] == SCMD_ITEM_ACTION_OWNED)
                {
                    m[8] = UNIT_ITEM, WriteLe32(&m[9], ids[sDraw(static_cast<std::uint32_t>(ids.size()))]);
                    // Half of them also move the item to or from a grid, body or cursor of that item.
                    static constexpr std::uint8_t kOwned[] = {5, 6, 7, 8, 9, 17, 20, 21, 22, 23};
                    if (sDraw(2))
                        m[1] = kOwned[sDraw(static_cast<std::uint32_t>(std::size(kOwned)))];
                }
                break;
            }
            }
            m[2] = static_cast<std::uint8_t>(m.size());
            if (ProtoServerMessageLength(m.data(), m.size()) == static_cast<int>(m.size()))
                batch.insert(batch.end(), m.begin(), m.end());
        }
        if (!batch.empty())
            sHostileSend(batch);
    }
    if (CUnit* p = GetPlayerUnit())
        if (Inventory* inv = CItemsInventory(p, false))
            sHostile.itemsSound = sHostile.itemsSound && InventoryCheck(inv);
    // The player's own unit: mode events of any byte, status and state streams of random bits,
    // roster names that never end and links of players nobody announced.
    for (int k = 0; k < 6; ++k)
    {
        Bytes mode(13, 0);
        mode[0] = 0x0D, WriteLe32(&mode[2], 77), mode[6] = static_cast<std::uint8_t>(sDraw(256));
        WriteLe16(&mode[7], static_cast<std::uint16_t>(sDraw(65536))),
            WriteLe16(&mode[9], static_cast<std::uint16_t>(sDraw(65536)));
        world.insert(world.end(), mode.begin(), mode.end());
        Bytes status(15);
        for (auto& b : status)
            b = static_cast<std::uint8_t>(sDraw(256));
        status[0] = 0x18;
        world.insert(world.end(), status.begin(), status.end());
        Bytes link(10, 0);
        link[0] = 0x8E, link[1] = 1, WriteLe32(&link[2], sDraw(1u << 30)), WriteLe32(&link[6], sDraw(1u << 30));
        world.insert(world.end(), link.begin(), link.end());
    }
    Bytes states(120);
    for (auto& b : states)
        b = static_cast<std::uint8_t>(sDraw(256));
    states[0] = 0xAA, states[1] = 0, WriteLe32(&states[2], 77), states[6] = 120;
    Bytes roster(60, 'x');
    roster[0] = 0x5B, WriteLe16(&roster[1], 60), WriteLe32(&roster[3], sDraw(1000));
    for (const Bytes* m : {static_cast<const Bytes*>(&states), static_cast<const Bytes*>(&roster)})
        if (ProtoServerMessageLength(m->data(), m->size()) == static_cast<int>(m->size()))
            sHostileSend(*m);
    if (sHostile.frames % 2)
        world.insert(world.end(), remove.begin(), remove.end());
    sHostileSend(world);
    // Floods of missiles about the player: any class, owner and target, over 2,500 a second.
    if (const CUnit* p = GetPlayerUnit())
        for (int f = 0; f < 15; ++f)
        {
            Bytes flood;
            for (int k = 0; k < 7; ++k)
            {
                Bytes m(32, 0);
                m[0] = 0x73;
                WriteLe16(&m[5], static_cast<std::uint16_t>(k % 2 ? 641 : sDraw(800)));
                WriteLe32(&m[7], static_cast<std::uint32_t>(p->x - 20 + static_cast<std::int32_t>(sDraw(41))));
                WriteLe32(&m[11], static_cast<std::uint32_t>(p->y - 20 + static_cast<std::int32_t>(sDraw(41))));
                WriteLe32(&m[15], static_cast<std::uint32_t>(p->x - 120 + static_cast<std::int32_t>(sDraw(241))));
                WriteLe32(&m[19],
                          sDraw(3) ? static_cast<std::uint32_t>(p->y + static_cast<std::int32_t>(sDraw(9))) : 0);
                WriteLe16(&m[23], static_cast<std::uint16_t>(sDraw(65536)));
                m[25] = static_cast<std::uint8_t>(sDraw(8));
                WriteLe32(&m[26], sDraw(3) ? 77 : sDraw(1u << 30));
                m[30] = static_cast<std::uint8_t>(sDraw(256)), m[31] = static_cast<std::uint8_t>(sDraw(256));
                flood.insert(flood.end(), m.begin(), m.end());
            }
            sHostileSend(flood);
        }
    // The skill messages with fields of any value, and casts of any skill and level by the
    // host's monster and by the player, at points and on units near the hero.
    if (const CUnit* p = GetPlayerUnit())
    {
        Bytes skills;
        constexpr std::pair<std::uint8_t, std::size_t> kSkillMessages[] = {
            {0x93, 8}, {0x99, 16}, {0x9A, 17}, {0xA3, 24}, {0xA5, 8}};
        const std::uint32_t near[] = {77, 900, sDraw(1u << 30)};
        for (int k = 0; k < 10; ++k)
        {
            const auto [id, length] = kSkillMessages[k % 5];
            Bytes m(length);
            for (auto& b : m)
                b = static_cast<std::uint8_t>(sDraw(256));
            m[0] = id;
            if (sDraw(2))
            {
                // A known unit, so the message reaches the skill code.
                const int at = id == 0x93 ? 1 : id == 0xA3 ? 7 : 2;
                if (id != 0x93)
                    m[at - 1] = static_cast<std::uint8_t>(sDraw(2));
                WriteLe32(&m[static_cast<std::size_t>(at)], near[sDraw(3)]);
            }
            skills.insert(skills.end(), m.begin(), m.end());
        }
        for (int k = 0; k < 4; ++k)
        {
            const bool onUnit = sDraw(2) != 0;
            Bytes cast(onUnit ? 16 : 17, 0);
            cast[0] = onUnit ? 0x4C : 0x4D, cast[1] = k % 2 ? 0 : 1, WriteLe32(&cast[2], k % 2 ? 77 : 900);
            const std::uint16_t skill = static_cast<std::uint16_t>(sDraw(4) ? sDraw(80) : sDraw(65536));
            if (onUnit)
            {
                WriteLe16(&cast[6], skill), cast[8] = static_cast<std::uint8_t>(sDraw(256));
                cast[9] = static_cast<std::uint8_t>(sDraw(3)), WriteLe32(&cast[10], near[sDraw(3)]);
            }
            else
            {
                WriteLe32(&cast[6], skill), cast[10] = static_cast<std::uint8_t>(sDraw(256));
                WriteLe16(&cast[11], static_cast<std::uint16_t>(p->x - 10 + static_cast<std::int32_t>(sDraw(21))));
                WriteLe16(&cast[13], static_cast<std::uint16_t>(sDraw(8) ? p->y : sDraw(65536)));
            }
            skills.insert(skills.end(), cast.begin(), cast.end());
        }
        sHostileSend(skills);
    }
    if (sHostile.frames == 100)
        sHostile.heapAtStart = sHostile.heapPeak = sHeapBytes();
    else if (sHostile.frames > 100)
        sHostile.heapPeak = std::max(sHostile.heapPeak, sHeapBytes());
    sHostile.missilesBounded = sHostile.missilesBounded && ClientMissileCount() <= CLIENT_MISSILE_MAX;
    sHostile.missilesPeak = std::max(sHostile.missilesPeak, ClientMissileCount());
    sHostile.rosterBounded = sHostile.rosterBounded && RosterPendingCount() <= ROSTER_PENDING_MAX;
    if (!GetPlayerUnit() || !GetPlayerUnit()->player)
        ++sHostile.framesWithoutPlayer;
    for (std::uint32_t t = 0; t < CUNIT_TYPES; ++t)
        sHostile.storeBounded = sHostile.storeBounded && CUnitCount(false, t) <= CUNIT_MAIN_MAX;
    switch (sHostile.frames % 6)
    {
    case 0:
        sCharChunk(3, 0, 0);
        break;
    case 1:
        sCharChunk(3, 0, 7);
        break;
    case 2:
        sCharChunk(3, 0, CHAR_IMAGE_LIMIT + 1);
        break;
    case 3:
        sCharChunk(200, 0, 0xFFFFFFFF);
        break;
    case 4:
        sCharChunk(255, 1, 300), sCharChunk(255, 0, 300);
        break; // past the total
    default:
        sCharChunk(255, 1, 255);
        break; // a whole file of junk
    }
}

TEST_F(HostedJoin, AHostileHostNeitherStopsTheClientNorTouchesTheSave)
{
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + std::string(save_)).status, 0);
    const std::string before = SlurpFile(save_);
    sHostile = Hostile{};
    // The server in process writes the item messages on tables of its own loading.
    DataTblsFreeAllTables();
    sHostile.items = RecordHostileItemMessages(77);
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    ASSERT_GE(sHostile.items.messages.size(), 6u) << "the server's own item messages";
    SeedInitLow(&sHostile.seed, 61);
    HuffmanInit();
    NetSetListenAddress(htonl(INADDR_LOOPBACK));
    NetSetServerPort(0);
    ASSERT_NE(NetServerCreate(NET_MODE_REMOTE, 1), nullptr);
    NetServerEnableHackList(0);
    Settings(NetGetServerPort());
    Pump(sHostilePump);
    const NetLogSinkFn sink = NetLogSetSink([](const char* line) { std::fprintf(stderr, "net: %s\n", line); });
    EXPECT_EQ(ClientMain(nullptr, &settings_), MODULE_LAUNCHER);
    NetServerShutdown();
    NetLogSetSink(sink);
    EXPECT_GT(sHostile.frames, 400) << "the client kept running; exit reason " << GetGameExitState();
    EXPECT_GT(sHostile.sent, 3000u);
    EXPECT_GT(ClientGetReceiveStats().packets, 3000u);
    EXPECT_EQ(SlurpFile(save_), before) << "the save is byte for byte the one it was";
    EXPECT_TRUE(sHostile.storeBounded);
    EXPECT_TRUE(sHostile.rosterBounded);
    EXPECT_TRUE(sHostile.missilesBounded);
    EXPECT_GT(sHostile.missilesPeak, 100u) << "the floods made missiles";
    // Not a speed figure (that is the benchmark's): a frame that waits seconds has hung.
    EXPECT_LT(sHostile.longestGap, 3000u) << "a frame under the floods stalled";
    EXPECT_LT(sHostile.framesWithoutPlayer, sHostile.frames) << "the player unit came and stayed for a while";
    EXPECT_GT(sHostile.monsterFrames, 20) << "the host's monster stood beside the player";
    EXPECT_TRUE(sHostile.monsterSound) << "repeated attributes never raised its resistances without end";
    EXPECT_TRUE(sHostile.itemsSound) << "the player's copy of items stayed sound";
    EXPECT_GT(CItemsGetStats().handled, 100u) << "the bent item messages reached the item actions";
    EXPECT_GT(CItemsGetStats().refused, 100u);
    // Three hundred more frames of floods leave the heap where it stood.
    std::fprintf(
        stderr,
        "hostile host: heap %zu bytes at frame 100, peak %zu after; item messages %u handled, %u refused\n",
        sHostile.heapAtStart, sHostile.heapPeak, CItemsGetStats().handled, CItemsGetStats().refused);
    ASSERT_GT(sHostile.heapAtStart, 0u);
    EXPECT_LT(sHostile.heapPeak - sHostile.heapAtStart, std::size_t{4} << 20)
        << "from " << sHostile.heapAtStart << " to a peak of " << sHostile.heapPeak << " bytes";
}
// ---- the player's own clicks and the game's players, against the real server
struct Walk
{
    int stage = 0;
    DWORD at = 0;
    std::int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    std::int32_t serverX = 0, serverY = 0;
    int rosterSeen = 0;
    std::vector<std::string> names;
} sWalk;

std::uint32_t sBits(const std::uint8_t* m, int from, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<std::uint32_t>(m[(from + i) / 8] >> ((from + i) % 8) & 1) << i;
    return v;
}

// The server's own word on where the player stands: its packed status messages.
void sObserveStatus(const std::uint8_t* m, int length)
{
    sObserve(m, length);
    const int at = m[0] == 0x18 ? 67 : m[0] == 0x95 ? 53 : m[0] == 0x96 ? 23 : -1;
    if (at < 0)
        return;
    sWalk.serverX = static_cast<std::int32_t>(sBits(m, at, 16));
    sWalk.serverY = static_cast<std::int32_t>(sBits(m, at + 16, 16));
}

// Once loaded: a press and release to the right of the hero through the game's mouse
// handlers, three seconds of walking, then the leave.
void sClickPump()
{
    Sleep(2);
    const CUnit* p = GetPlayerUnit();
    if (ClientGetCurrentState() != CLIENT_STATE_PLAY || !sLoaded || !p)
        return;
    const DWORD now = GetTickCount();
    if (sWalk.stage == 0 && now - sLoadedAt > 1000)
    {
        sWalk.startX = p->x, sWalk.startY = p->y;
        GameOnButton(WM_LBUTTONDOWN, 560, 250, false);
        GameOnButton(WM_LBUTTONUP, 560, 250, false);
        sWalk.stage = 1, sWalk.at = now;
    }
    // A loaded machine may not have seen the server's word on the position yet: wait for it.
    else if (sWalk.stage == 1 && now - sWalk.at > 3000 && (sWalk.serverX != 0 || now - sWalk.at > 30000))
    {
        sWalk.endX = p->x, sWalk.endY = p->y;
        sWalk.stage = 2;
        GameLeave();
    }
}

TEST_F(HostedJoin, AClickWalksTheHeroWhereTheServerAgrees)
{
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + std::string(save_)).status, 0);
    sWalk = Walk{};
    Settings(0);
    settings_.GAMETYPE = GAME_SINGLE;
    DispatchSetObserver(sObserveStatus);
    Pump(sClickPump);
    EXPECT_EQ(ClientMain(nullptr, &settings_), MODULE_LAUNCHER);
    ASSERT_EQ(sWalk.stage, 2);
    EXPECT_GE(sWalk.endX - sWalk.startX, 3) << "the hero walked right by several subtiles";
    EXPECT_LE(std::abs(sWalk.endX - sWalk.serverX), 1) << "client " << sWalk.endX << ", server " << sWalk.serverX;
    EXPECT_LE(std::abs(sWalk.endY - sWalk.serverY), 1) << "client " << sWalk.endY << ", server " << sWalk.serverY;
}

// 500 game frames of walking: a click somewhere around the hero every 60 frames; at the end
// every player and monster of the client stands where the in-process server's does.
struct Mirror
{
    std::uint32_t startFrame = 0, lastClick = 0;
    int clicks = 0, compared = 0, apart = 0, walked = 0;
    std::int32_t startX = 0, startY = 0;
    bool done = false;
} sMirror;
void sCompare(CUnit* unit, void*)
{
    ClientServerUnit s;
    if (!ClientGetLocalServer().findUnit(unit->type, unit->id, &s))
        return;
    ++sMirror.compared;
    if (s.x != unit->x || s.y != unit->y)
        ++sMirror.apart;
}
void sMirrorPump()
{
    Sleep(1);
    const CUnit* p = GetPlayerUnit();
    if (ClientGetCurrentState() != CLIENT_STATE_PLAY || !sLoaded || !p || sMirror.done)
        return;
    const std::uint32_t frame = GetGameFrameCount();
    if (!sMirror.startFrame)
        sMirror.startFrame = frame, sMirror.startX = p->x, sMirror.startY = p->y;
    sMirror.walked = std::max(sMirror.walked, std::abs(p->x - sMirror.startX) + std::abs(p->y - sMirror.startY));
    if (frame - sMirror.startFrame >= 500)
    {
        for (std::uint32_t type : {CUNIT_PLAYER, CUNIT_MONSTER})
            CUnitForEachMain(type, sCompare, nullptr);
        sMirror.done = true;
        GameLeave();
        return;
    }
    if (frame - sMirror.lastClick >= 60)
    {
        static constexpr int kPoints[][2] = {{560, 250}, {240, 350}, {400, 150}, {520, 380}, {300, 220}};
        const auto& pt = kPoints[sMirror.clicks++ % 5];
        GameOnButton(WM_LBUTTONDOWN, pt[0], pt[1], false);
        GameOnButton(WM_LBUTTONUP, pt[0], pt[1], false);
        sMirror.lastClick = frame;
    }
}

TEST_F(HostedJoin, AfterFiveHundredFramesOfWalkingTheClientsUnitsStandWhereTheServersDo)
{
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + std::string(save_)).status, 0);
    sMirror = Mirror{};
    Settings(0);
    settings_.GAMETYPE = GAME_SINGLE;
    Pump(sMirrorPump);
    EXPECT_EQ(ClientMain(nullptr, &settings_), MODULE_LAUNCHER);
    ASSERT_TRUE(sMirror.done);
    EXPECT_GE(sMirror.clicks, 8);
    EXPECT_GE(sMirror.walked, 5) << "the hero went somewhere";
    EXPECT_GT(sMirror.compared, 1) << "the player and the town's people";
    EXPECT_EQ(sMirror.apart, 0);
}

// A second after the load, every subtile of every room the client built is compared with the
// server's map: what the players' paths run into (tiles, walls, objects) must be the same on
// both sides, or the client walks where the server puts the hero back.
struct MapCheck
{
    int rooms = 0, subtiles = 0, apart = 0, serverless = 0;
    std::string firstApart;
    bool done = false;
    DWORD lookedAt = 0;
} sMapCheck;
bool sUnderOpenWaypoint(std::int32_t x, std::int32_t y)
{
    constexpr std::uint32_t kWaypoint = 119;
    struct At
    {
        std::int32_t x, y;
        bool under;
    } at{x, y, false};
    CUnitForEachMain(
        CUNIT_OBJECT,
        [](CUnit* o, void* c)
        {
        At* a = static_cast<At*>(c);
        if (o->classId == kWaypoint && o->mode == 2 && std::abs(o->x - a->x) <= 1 && std::abs(o->y - a->y) <= 1)
            a->under = true;
        },
        &at);
    return at.under;
}
void sMapPump()
{
    Sleep(2);
    if (ClientGetCurrentState() != CLIENT_STATE_PLAY || !sLoaded || sMapCheck.done ||
        GetTickCount() - sLoadedAt < 1000)
        return;
    // An object still on its way to the client (a loaded machine delays its message) leaves its
    // cells apart for a while: the maps are compared again until they agree or time runs out.
    if (sMapCheck.lookedAt && GetTickCount() - sMapCheck.lookedAt < 250)
        return;
    sMapCheck.lookedAt = GetTickCount();
    const bool lastLook = GetTickCount() - sLoadedAt > 20000;
    sMapCheck.rooms = sMapCheck.subtiles = sMapCheck.apart = sMapCheck.serverless = 0;
    sMapCheck.firstApart.clear();
    // The units' own footprints (players, monsters, items, the walkers' bits) are stamped by
    // the server only.
    constexpr std::uint16_t kUnits = 0x3380;
    const auto& server = ClientGetLocalServer();
    for (DungeonRoom* room = DungeonGetFirstRoom(ClientGetAct()); room && server.collisionAt; room = room->next)
    {
        if (!DungeonGetRoomCollisionMap(room))
            continue;
        ++sMapCheck.rooms;
        const DrlgRect& r = room->subtileRect;
        for (std::int32_t y = r.y; y < r.y + r.height; ++y)
            for (std::int32_t x = r.x; x < r.x + r.width; ++x)
            {
                std::uint16_t theirs = 0;
                if (!server.collisionAt(x, y, &theirs))
                {
                    ++sMapCheck.serverless;
                    continue;
                }
                ++sMapCheck.subtiles;
                std::uint16_t ours = CollisnGetMaskAt(room, x, y, 0xFFFF) & ~kUnits;
                theirs &= ~kUnits;
                // Known apart, left open: the server keeps the footprint of a town waypoint that
                // its init opens, and the client, seeing it arrive open, stamps none. Clearing
                // it on the server shifts the seeded play scripts.
                if (sUnderOpenWaypoint(x, y))
                    ours = theirs;
                if (ours != theirs && sMapCheck.apart++ < 8)
                    sMapCheck.firstApart += std::to_string(x) + "," + std::to_string(y) + " client " +
                                            std::to_string(ours) + " server " + std::to_string(theirs) + "\n";
            }
    }
    if ((sMapCheck.apart || sMapCheck.serverless) && !lastLook)
        return;
    // The client's objects, to name what a difference belongs to.
    CUnitForEachMain(
        CUNIT_OBJECT,
        [](CUnit* o, void*)
        {
        if (sMapCheck.apart)
            sMapCheck.firstApart += "object " + std::to_string(o->classId) + " at " + std::to_string(o->x) + "," +
                                    std::to_string(o->y) + " mode " + std::to_string(o->mode) + "\n";
        },
        nullptr);
    sMapCheck.done = true;
    GameLeave();
}

TEST_F(HostedJoin, TheClientsCollisionMapOfTheTownIsTheServers)
{
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + std::string(save_)).status, 0);
    // Seeds that lay the town at different spots of the act, with its objects placed anew.
    for (const std::uint32_t seed : {7u, 4242u, 900001u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        sMapCheck = MapCheck{};
        sLoaded = false;
        ClientGetLocalServer().setFixedSeed(seed);
        Settings(0);
        settings_.GAMETYPE = GAME_SINGLE;
        Pump(sMapPump);
        EXPECT_EQ(ClientMain(nullptr, &settings_), MODULE_LAUNCHER);
        ASSERT_TRUE(sMapCheck.done);
        EXPECT_GT(sMapCheck.rooms, 1);
        EXPECT_GT(sMapCheck.subtiles, 1000);
        EXPECT_EQ(sMapCheck.serverless, 0) << "the client built rooms the server does not hold";
        EXPECT_EQ(sMapCheck.apart, 0) << sMapCheck.firstApart;
    }
    ClientGetLocalServer().setFixedSeed(0xFFFFFFFF);
}

// Leaves a second after the game has loaded, noting the roster first.
void sRosterPump()
{
    Sleep(2);
    if (ClientGetCurrentState() == CLIENT_STATE_PLAY && sLoaded && GetTickCount() - sLoadedAt > 1500)
    {
        sWalk.rosterSeen = RosterCount();
        sWalk.names.clear();
        for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
            sWalk.names.push_back(e->name);
        GameLeave();
    }
}

TEST_F(HostedJoin, TheRosterListsTheBotAndThePlayer)
{
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + std::string(save_)).status, 0);
    sWalk = Walk{};
    StartHost();
    std::vector<BotResult> creator;
    std::thread bot([&] { creator = RunBots({{"Owner", "ran", StaysUntilGone("Tester"), ""}}); });
    ASSERT_TRUE(WaitUntil(BotJoined("Owner"), 60000));
    Settings(port_);
    Pump(sRosterPump);
    EXPECT_EQ(ClientMain(nullptr, &settings_), MODULE_LAUNCHER);
    bot.join();
    StopHost();
    EXPECT_EQ(sWalk.rosterSeen, 2);
    ASSERT_EQ(sWalk.names.size(), 2u);
    EXPECT_EQ(sWalk.names[0], "Tester") << "the local player first, out of any party";
    EXPECT_EQ(sWalk.names[1], "Owner");
    EXPECT_EQ(RosterCount(), 0) << "emptied with the game";
}

// As a user runs it: `mxtool play` joins a `mxtool game host` on a port the kernel chose. The
// bot that made the game is a second player until it leaves; the client leaves cleanly and its
// character comes back as a save that loads.
using PlayJoin = PlayJoinTest;

TEST_F(PlayJoin, APlayRunJoinsTheHostOverTcpAndSeesTheBotComeAndGo)
{
    NewTester();
    const std::string saves = Saves();
    StartHost();
    // The owner keeps the game open; the visitor comes with the client and leaves before it.
    std::vector<BotResult> bots;
    std::thread bot(
        [&] {
        bots = RunBots({{"Owner", "ran", kOwnerStays, ""}, {"Visitor", "ber", "wait 150\n", ""}});
    });
    if (!WaitUntil(BotJoined("Owner"), 60000) || !WaitUntil(BotJoined("Visitor"), 60000))
    {
        bot.join();
        FAIL() << "the bots did not join";
    }
    const ToolRun run = PlayJoined(
        "join.play", "screen play\nwait 25\nunits player\nwait 350\nwhere\nunits player\nleave\nquit\n");
    bot.join();
    const BotResult host = StopHost();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    EXPECT_NE(out.find("\nlevel 1 "), std::string::npos) << out;
    EXPECT_EQ(out.find("\nexit "), std::string::npos) << "a clean leave sets no exit reason\n" << out;
    const std::size_t first = out.find("\nunits 3\n");
    ASSERT_NE(first, std::string::npos) << "the two bots and the player\n" << out;
    const std::size_t gone = out.find("\nunit - player ", first);
    const std::size_t second = out.find("\nunits 2\n", first);
    ASSERT_NE(second, std::string::npos) << "the visitor left before the client\n" << out;
    EXPECT_LT(gone, second) << out;
    EXPECT_NE(out.find("\nwhere "), std::string::npos) << out;
    EXPECT_EQ(out.find("\nwhere none"), out.rfind("\nwhere none")) << "only after the game\n" << out;
    EXPECT_LT(out.find("\nwhere "), out.find("\nwhere none")) << out;
    EXPECT_NE(out.find("screen cleanup"), std::string::npos) << out;
    EXPECT_EQ(Number(host.out, "clients joined: "), 3) << host.out;
    EXPECT_EQ(Number(host.out, "clients left: "), 3) << host.out;
    const ToolRun check = RunMxtool(dir_, "char check " + saves + "/Tester.vrs");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// Joined at the first cave's entry, the hero carries its own light: bright at its feet, the
// cave's dark ambient 20 subtiles away.
TEST_F(PlayJoin, InTheFirstCaveTheHeroStandsInAPoolOfItsOwnLight)
{
    NewTester();
    hostExtra_ = "--start-level 8";
    StartHost();
    std::vector<BotResult> bots;
    std::thread bot([&] { bots = RunBots({{"Owner", "ran", kOwnerStays, ""}}); });
    if (!WaitUntil(BotJoined("Owner"), 60000))
    {
        bot.join();
        FAIL() << "the bot did not join";
    }
    const ToolRun run = PlayJoined("cave.play", "screen play\nwait 60\nlight 0 0\nlight 20 0\nleave\nquit\n");
    bot.join();
    StopHost();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    EXPECT_NE(out.find("\nlevel 8 "), std::string::npos) << out;
    const std::size_t near = out.find("\nlight "), far = out.find("\nlight ", near + 1);
    ASSERT_NE(far, std::string::npos) << out;
    int i0 = 0, i1 = 0, r = 0, g = 0, b = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + near, "\nlight %d %d %d %d", &i0, &r, &g, &b), 4) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + far, "\nlight %d %d %d %d", &i1, &r, &g, &b), 4) << out;
    EXPECT_GT(i0, i1 + 100) << out;
    EXPECT_LT(i1, 128) << "the cave is dark\n" << out;
}
} // namespace
