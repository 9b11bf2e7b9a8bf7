// One hosted game played by 8 clients in the process: each joins through the host messages
// (create or join, the character upload, player-ready), its commands go through the
// transport's checks and queues, and it drains what the server sends it as a connection
// would. Each frame the clients play a seeded mix: walks and runs, chat, items dropped,
// picked up and moved in the inventory, and trades between two of them. Frames run on a
// clock of 40 ms a frame, so a second is 25 frames of game time.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_frames.h"
#include "model/items/inventory.h"
#include "model/units/unit.h"
#include "net/huffman.h"
#include "net/net_core.h"
#include "net/net_server.h"
#include "platform/byte_order.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/game/host_messages.h"
#include "server/item_messages.h"
#include "server/objects/object_operate.h"
#include "server/objects/object_travel.h"
#include "server/char_image.h"
#include "server/server_env.h"
#include "server/game/server_frame.h"
#include "server/social/chat_commands.h"
#include "server/stat_messages.h"
#include "server/trade/player_trade.h"
#include "server/game/game_lifecycle.h"
#include "tables/seed.h"
#include "tables/waypoint.h"
#include "util/bit_buffer.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

constexpr int kPlayers = 8;
constexpr std::uint32_t kFrameMs = 40;
constexpr int kJoinFrames = 400; // the eight joins, one after another
constexpr int kPingFrames = 125;
constexpr std::uint8_t kModeStored = 0, kModeCursor = 4;
constexpr std::uint8_t kTradeBeingAsked = 1, kTradeClosed = 12, kTradeDone = 13;
constexpr std::uint16_t kWaypointClass = 119; // the one waypoint class the sample data places
constexpr int kTownLevel = 1, kFieldLevel = 3, kFieldWaypoint = 1;
constexpr const char* kNames[kPlayers] = {"Alba", "Berit", "Cora", "Dora", "Edda", "Frida", "Gerda", "Hilde"};

struct HeldItem
{
    std::uint8_t mode = 0, page = 0;
    int x = 0, y = 0;
};

// What a client is doing over several frames; Idle picks the next thing.
enum class Task
{
    Idle,
    Drop,       // lifted to the cursor, the drop follows
    Pickup,     // waits for the dropped item on the floor, then asks for it
    Move,       // lifted to the cursor, put back into its cell
    TradeAsk,   // asked the partner, waits for the screen
    TradeOffer, // the screen is open: one item into the offer, then accept
    Waypoint    // to the nearest waypoint, its menu, the trip to the other level
};

struct PlayClient
{
    std::int32_t id = 0;
    std::string name;
    Bytes image;
    bool joined = false, placed = false, inGame = false, failed = false;
    std::uint32_t ownId = 0;
    int x = 0, y = 0, homeX = 0, homeY = 0;
    bool havePosition = false;
    std::map<std::uint32_t, HeldItem> held;
    std::map<std::uint32_t, std::pair<int, int>> floor;
    std::map<std::string, std::uint32_t> players; // others' unit ids by name
    std::array<int, 32> tradeNotices{};
    int tradeScreens = 0, trades = 0;
    Task task = Task::Idle;
    std::uint32_t taskItem = 0;
    int taskFrame = 0, busyUntil = 0;
    int cellX = 0, cellY = 0; // where the lifted item came from
    std::uint32_t waypointId = 0;
    bool walkedOut = false;
    Seed seed{};
    Bytes inbox;                       // the game packets the server sent, drained at the client's turn
    std::uint32_t connectionValue = 0; // what the server keeps with the connection
    Bytes saveFile;                    // the character file the server sends back
    std::map<std::uint32_t, std::pair<int, int>> waypoints;
    std::uint32_t menuFrom = 0; // the waypoint whose menu came last
    int level = kTownLevel;
    bool moved = false; // a jump of the position: the trip arrived
};

// The three queues a connection's messages go into, in the transport's order.
struct QueuedPacket
{
    std::int32_t clientId;
    Bytes bytes;
};

struct PlayFigures
{
    std::uint64_t bytesSent = 0, packetsSent = 0, wireBytes = 0;
};

struct HostedPlay;
HostedPlay* sHost = nullptr;
std::uint32_t sNow = 1000000;
std::uint32_t sClock() { return sNow; }

struct HostedPlay
{
    GameTable table;
    std::deque<QueuedPacket> queues[3];
    std::vector<std::unique_ptr<PlayClient>> clients;
    PlayFigures figures;
    int frame = 0;
    int pickups = 0, drops = 0, unseenDrops = 0, moves = 0, chats = 0, walks = 0, tradesDone = 0, trips = 0;
    bool knowsField = false; // the characters have touched the field's waypoint
    bool ended = false;

    static int Send(int mode, std::int32_t id, const std::uint8_t* data, int length)
    {
        sHost->figures.bytesSent += static_cast<std::uint64_t>(length);
        ++sHost->figures.packetsSent;
        // Framed and compressed as the network sends it, so the frame pays for that too.
        std::uint8_t frame[NET_MAX_FRAME];
        sHost->figures.wireBytes +=
            static_cast<std::uint64_t>(mode == NET_SEND_PLAIN || (mode == NET_SEND_COMPRESS_BUT_CONNECT_INFO &&
                                                                  data[0] == SCMD_SYS_CONNECT_INFO)
                                           ? length
                                           : NetServerBuildFrame(data, length, frame));
        PlayClient* c = sHost->ClientOf(id);
        if (!c || length <= 0)
            return length;
        if (mode == 1)
            c->inbox.insert(c->inbox.end(), data, data + length);
        else if (mode == 0 && data[0] == SCMD_SYS_JOIN_ERROR)
            c->failed = true;
        else if (mode == 0 && data[0] == SCMD_SYS_CHAR_FILE_CHUNK && length >= 7 && length >= 7 + data[1])
        {
            if (data[2])
                c->saveFile.clear();
            c->saveFile.insert(c->saveFile.end(), data + 7, data + 7 + data[1]);
        }
        return length;
    }

    PlayClient* ClientOf(std::int32_t id)
    {
        return id >= 1 && id <= static_cast<std::int32_t>(clients.size()) ? clients[id - 1].get() : nullptr;
    }

    template <int Q>
    static int Pop(void* buffer, int size)
    {
        auto& q = sHost->queues[Q];
        if (q.empty())
            return -1;
        const QueuedPacket& p = q.front();
        const int length = static_cast<int>(p.bytes.size());
        auto* out = static_cast<std::uint8_t*>(buffer);
        WriteLe32(out, static_cast<std::uint32_t>(p.clientId));
        std::memcpy(out + 4, p.bytes.data(), static_cast<std::size_t>(std::min(length, size - 4)));
        q.pop_front();
        return length;
    }

    static void Close(std::int32_t id)
    {
        if (PlayClient* c = sHost->ClientOf(id))
            c->failed = true;
    }
    static void SetValue(std::int32_t id, std::uint32_t value)
    {
        if (PlayClient* c = sHost->ClientOf(id))
            c->connectionValue = value;
    }
    static std::uint32_t Value(std::int32_t id)
    {
        PlayClient* c = sHost->ClientOf(id);
        return c ? c->connectionValue : 0;
    }
    static void NoHackList(std::int32_t, const char*, int) {}

    // New characters, or the images of played ones.
    explicit HostedPlay(std::uint32_t seed, const std::vector<Bytes>& images = {})
    {
        sHost = this;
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
        GameSetFixedSeed(seed);
        GameSetGameTable(&table, &table);
        HuffmanInit();
        GameServerInit();
        knowsField = images.size() == kPlayers;
        for (int i = 0; i < kPlayers; ++i)
        {
            auto c = std::make_unique<PlayClient>();
            c->id = i + 1;
            c->name = kNames[i];
            SeedInitLow(&c->seed, seed * 31 + static_cast<std::uint32_t>(i));
            std::uint32_t code = 0;
            c->image = knowsField ? images[i]
                                  : CharImageWriteVector(
                                        CharNewCharacter(c->name.c_str(), static_cast<std::uint8_t>(i % 7), true),
                                        0, &code);
            clients.push_back(std::move(c));
        }
    }

    // The game ends as the host ends it: every player saved and its character sent back.
    void End()
    {
        if (ended)
            return;
        ended = true;
        GameEndLocalGame();
        GameHousekeeping(1);
        GameServerShutdown();
        GameSetServerQueues(nullptr);
        ServerSetTransport(nullptr);
        PlrTradeSetTickSource(nullptr);
        ObjModeSetTickSource(nullptr);
        ServerSetClock(nullptr);
    }

    ~HostedPlay()
    {
        End();
        sHost = nullptr;
    }

    // A client's message through the transport's checks, into its queue.
    void Queue(PlayClient& c, const Bytes& m)
    {
        int length = 0, skip = 0, queue = 0, weight = 0;
        const int result =
            NetServerValidatePacket(m.data(), m.size(), &length, &skip, &queue, &weight, c.id, 0, 0);
        if ((result == NET_CHECK_QUEUE || result == NET_CHECK_QUEUE_WEIGHTED) && length > skip)
            queues[queue].push_back({c.id, Bytes(m.begin() + skip, m.begin() + length)});
    }

    void Command(PlayClient& c, std::uint8_t id, std::uint32_t first, std::uint32_t second)
    {
        int length = 0;
        if (NetClientPacketLength(&id, 1, &length) <= 0 || length < 5)
            return;
        Bytes m(static_cast<std::size_t>(length), 0);
        m[0] = id;
        WriteLe32(&m[1], first);
        if (length >= 9)
            WriteLe32(&m[5], second);
        Queue(c, m);
    }

    void Move(PlayClient& c, std::uint8_t id, int x, int y)
    {
        Bytes m(5);
        m[0] = id;
        WriteLe16(&m[1], static_cast<std::uint16_t>(x));
        WriteLe16(&m[3], static_cast<std::uint16_t>(y));
        Queue(c, m);
    }

    void PutInGrid(PlayClient& c, std::uint32_t item, int x, int y, std::uint32_t page)
    {
        Bytes m(17, 0);
        m[0] = CCMD_PUT_IN_GRID;
        WriteLe32(&m[1], item);
        WriteLe32(&m[5], static_cast<std::uint32_t>(x));
        WriteLe32(&m[9], static_cast<std::uint32_t>(y));
        WriteLe32(&m[13], page);
        Queue(c, m);
    }

    void TradeAction(PlayClient& c, std::uint16_t action)
    {
        Bytes m(7, 0);
        m[0] = CCMD_TRADE_ACTION;
        WriteLe16(&m[1], action);
        Queue(c, m);
    }

    void Join(PlayClient& c)
    {
        const bool first = c.id == 1;
        Bytes m(first ? CCMD_SYS_CREATE_GAME_SIZE : CCMD_SYS_JOIN_GAME_SIZE, 0);
        m[0] = first ? CCMD_SYS_CREATE_GAME : CCMD_SYS_JOIN_GAME;
        if (first)
        {
            std::memcpy(&m[1], "Bench", 5);
            m[17] = GAME_TYPE_HOSTED_OWNER;
            m[18] = static_cast<std::uint8_t>((c.id - 1) % 7);
            std::memcpy(&m[21], c.name.data(), c.name.size());
            WriteLe32(&m[39], 0x4 | GAME_OPTION_EXPANSION);
        }
        else
        {
            WriteLe16(&m[5], 1);
            m[7] = static_cast<std::uint8_t>((c.id - 1) % 7);
            WriteLe32(&m[8], CLIENT_VERSION);
            std::memcpy(&m[21], c.name.data(), c.name.size());
        }
        Queue(c, m);
        c.joined = true;
    }

    void Upload(PlayClient& c)
    {
        constexpr std::size_t kChunk = 255;
        for (std::size_t at = 0; at < c.image.size(); at += kChunk)
        {
            const std::size_t n = std::min(kChunk, c.image.size() - at);
            Bytes m(CCMD_SYS_SAVE_CHUNK_HEADER + n + 1, 0); // measured one byte past the data
            m[0] = CCMD_SYS_SAVE_CHUNK;
            m[1] = static_cast<std::uint8_t>(n);
            WriteLe32(&m[2], static_cast<std::uint32_t>(c.image.size()));
            std::memcpy(&m[CCMD_SYS_SAVE_CHUNK_HEADER], c.image.data() + at, n);
            Queue(c, m);
        }
        Queue(c, {CCMD_SYS_PLAYER_READY});
        c.placed = true;
    }

    // The frame as the host steps it: the queues drained, one frame, the housekeeping.
    double RunFrame()
    {
        sNow += kFrameMs;
        const auto t0 = std::chrono::steady_clock::now();
        GamePumpServerMessages();
        GameRunLocalFrame();
        GameHousekeeping(0);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        ++frame;
        return us;
    }

    // Every client reads what came and takes its turn; play is false while they only stand.
    void StepClients(bool play)
    {
        for (auto& c : clients)
        {
            Drain(*c);
            if (c->failed)
                continue;
            if (!c->joined && (c->id == 1 || clients[c->id - 2]->inGame))
                Join(*c);
            if (c->inGame && frame % kPingFrames == c->id)
            {
                Bytes ping(CCMD_SYS_PING_SIZE, 0);
                ping[0] = CCMD_SYS_PING;
                WriteLe32(&ping[1], sNow);
                Queue(*c, ping);
            }
            if (play && c->inGame && c->havePosition)
                Play(*c);
        }
    }

    int InGame() const
    {
        int n = 0;
        for (const auto& c : clients)
            n += c->inGame && !c->failed;
        return n;
    }

    // Joins all eight; false when one was not placed in time.
    bool JoinAll()
    {
        for (int i = 0; i < kJoinFrames && InGame() < kPlayers; ++i)
        {
            StepClients(false);
            RunFrame();
        }
        for (int i = 0; i < 25; ++i) // the first status with each player's position
        {
            StepClients(false);
            RunFrame();
        }
        return InGame() == kPlayers;
    }

    void Drain(PlayClient& c)
    {
        const Bytes& in = c.inbox;
        for (std::size_t at = 0; at < in.size();)
        {
            int length = 0;
            if (NetServerPacketLength(in.data() + at, in.size() - at, &length) != 1 || length <= 0)
                break;
            Message(c, in.data() + at, length);
            at += static_cast<std::size_t>(length);
        }
        c.inbox.clear();
    }

    void Message(PlayClient& c, const std::uint8_t* m, int length)
    {
        switch (m[0])
        {
        case SCMD_JOIN_ACCEPTED:
            if (!c.placed)
                Upload(c);
            return;
        case SCMD_LOAD_COMPLETE:
            c.inGame = true;
            return;
        case SCMD_PLAYER_ASSIGNED:
            if (length >= 6)
                c.ownId = ReadLe32(m + 2);
            return;
        case SCMD_ADD_PLAYER:
            if (length >= 26)
                c.players[std::string(reinterpret_cast<const char*>(m + 6),
                                      strnlen(reinterpret_cast<const char*>(m + 6), 16))] = ReadLe32(m + 1);
            return;
        case SCMD_PLAYER_STATUS_PACKED:
        case SCMD_PLAYER_STATUS_PACKED2:
        case SCMD_PLAYER_STAMINA_PACKED:
            return Status(c, m, length);
        case SCMD_ITEM_ACTION_WORLD:
        case SCMD_ITEM_ACTION_OWNED:
            return Item(c, m, length);
        case SCMD_TRADE_ACTION:
            if (length >= 2)
                ++c.tradeNotices[m[1] & 31];
            return;
        case SCMD_TRADE_REQUEST:
            ++c.tradeScreens;
            return;
        case SCMD_ADD_OBJECT:
            if (length >= 14 && ReadLe16(m + 6) == kWaypointClass)
                c.waypoints[ReadLe32(m + 2)] = {ReadLe16(m + 8), ReadLe16(m + 10)};
            return;
        case SCMD_REMOVE_UNIT:
            if (length >= 6 && m[1] == UNIT_OBJECT)
                c.waypoints.erase(ReadLe32(m + 2));
            return;
        case SCMD_WAYPOINT_MENU:
            if (length >= static_cast<int>(SCMD_WAYPOINT_MENU_SIZE))
                c.menuFrom = ReadLe32(m + 1);
            return;
        default:
            return;
        }
    }

    static void Status(PlayClient& c, const std::uint8_t* m, int length)
    {
        length = std::min(length, NET_MAX_PACKET);
        std::uint8_t copy[NET_MAX_PACKET] = {};
        std::memcpy(copy, m, static_cast<std::size_t>(length));
        BitBuffer bits;
        BitBufferInit(&bits, copy, static_cast<std::uint32_t>(length));
        const std::uint32_t id = BitBufferReadBits(&bits, 8);
        if (id != SCMD_PLAYER_STAMINA_PACKED)
            BitBufferReadBits(&bits, 30);
        BitBufferReadBits(&bits, 15);
        if (id == SCMD_PLAYER_STATUS_PACKED)
            BitBufferReadBits(&bits, 14);
        const int x = static_cast<int>(BitBufferReadBits(&bits, 16)),
                  y = static_cast<int>(BitBufferReadBits(&bits, 16));
        if (bits.overflow)
            return;
        if (!c.havePosition)
            c.homeX = x, c.homeY = y;
        else if (std::abs(x - c.x) > 40 || std::abs(y - c.y) > 40)
            c.moved = true;
        c.havePosition = true;
        c.x = x;
        c.y = y;
    }

    // The head of the item's stream: its mode and place.
    static void Item(PlayClient& c, const std::uint8_t* m, int length)
    {
        const bool owned = m[0] == SCMD_ITEM_ACTION_OWNED;
        const int head = static_cast<int>(owned ? ITEM_ACTION_OWNED_HEAD : ITEM_ACTION_WORLD_HEAD);
        const int streamBytes = std::min<int>(length, m[2]) - head;
        if (length < head + 6 || streamBytes <= 0)
            return;
        const std::uint32_t id = ReadLe32(m + 4);
        std::uint8_t copy[NET_MAX_PACKET] = {};
        std::memcpy(copy, m + head, static_cast<std::size_t>(streamBytes));
        BitBuffer bits;
        BitBufferInit(&bits, copy, static_cast<std::uint32_t>(streamBytes));
        const std::uint32_t flags = BitBufferReadBits(&bits, 32);
        BitBufferReadBits(&bits, 10);
        HeldItem item;
        item.mode = static_cast<std::uint8_t>(BitBufferReadBits(&bits, 3));
        const bool onFloor = item.mode == ITEM_MODE_ON_FLOOR || item.mode == 5;
        if (onFloor)
        {
            item.x = static_cast<int>(BitBufferReadBits(&bits, 16));
            item.y = static_cast<int>(BitBufferReadBits(&bits, 16));
        }
        else
        {
            BitBufferReadBits(&bits, 4);
            item.x = static_cast<int>(BitBufferReadBits(&bits, 4));
            item.y = static_cast<int>(BitBufferReadBits(&bits, 4));
            item.page = static_cast<std::uint8_t>(BitBufferReadBits(&bits, 3) - 1);
        }
        if (bits.overflow)
            return;
        if (owned && (m[8] != UNIT_PLAYER || ReadLe32(m + 9) != c.ownId))
        {
            c.held.erase(id);
            return;
        }
        if (onFloor)
        {
            c.held.erase(id);
            c.floor[id] = {item.x, item.y};
            return;
        }
        c.floor.erase(id);
        if (flags & ITEM_EXTRA_LEAVING)
            c.held.erase(id);
        else if (!(item.mode == kModeStored && item.page == TRADE_PAGE_VIEW))
            c.held[id] = item;
    }

    std::uint32_t StoredItem(PlayClient& c)
    {
        std::vector<std::uint32_t> ids;
        for (const auto& [id, item] : c.held)
            if (item.mode == kModeStored && item.page == 0)
                ids.push_back(id);
        return ids.empty() ? 0 : ids[SeedRandom(&c.seed, static_cast<std::int32_t>(ids.size()))];
    }

    // The trading pair: the first two players, the first asks.
    PlayClient* Partner(PlayClient& c) { return c.id <= 2 ? clients[2 - c.id].get() : nullptr; }

    // The item back into the cell it was lifted from, once the cursor holds it.
    void Stow(PlayClient& c)
    {
        if (c.held.count(c.taskItem) && c.held[c.taskItem].mode == kModeCursor)
            PutInGrid(c, c.taskItem, c.cellX, c.cellY, 0);
    }

    bool Stored(PlayClient& c)
    {
        const auto it = c.held.find(c.taskItem);
        return it != c.held.end() && it->second.mode == kModeStored && it->second.page == 0;
    }

    // A waypoint trip: up to the nearest waypoint, its menu, the other level, and off the
    // waypoint on arrival, where the player's walks now start.
    void Trip(PlayClient& c, int inTask)
    {
        if (!c.waypointId)
        {
            int best = 1 << 30;
            for (const auto& [id, at] : c.waypoints)
                if (const int d = std::abs(at.first - c.x) + std::abs(at.second - c.y); d < best)
                    best = d, c.waypointId = id;
            c.menuFrom = 0;
            c.moved = false;
        }
        const auto it = c.waypoints.find(c.waypointId);
        if (c.moved)
        {
            ++trips;
            c.level = c.level == kTownLevel ? kFieldLevel : kTownLevel;
            c.homeX = c.x + 6, c.homeY = c.y + 6;
            Move(c, CCMD_WALK_TO_XY, c.homeX, c.homeY);
            c.task = Task::Idle;
            c.busyUntil = frame + 25;
        }
        else if (c.menuFrom == c.waypointId && c.menuFrom)
        {
            Command(c, CCMD_WAYPOINT_TRAVEL, c.waypointId, c.level == kTownLevel ? kFieldLevel : kTownLevel);
            c.menuFrom = 0;
        }
        else if (it != c.waypoints.end() && inTask % 50 == 0)
        {
            // From further off than the interaction's range the player first runs up to it.
            if (std::max(std::abs(it->second.first - c.x), std::abs(it->second.second - c.y)) > 20)
                Move(c, CCMD_RUN_TO_XY, it->second.first, it->second.second + 4);
            else
                Command(c, CCMD_INTERACT, UNIT_OBJECT, c.waypointId);
        }
        if (c.task == Task::Waypoint && inTask > 500)
            c.task = Task::Idle;
    }

    void Play(PlayClient& c)
    {
        const int inTask = frame - c.taskFrame;
        switch (c.task)
        {
        case Task::Idle:
            break;
        case Task::Drop:
            Command(c, CCMD_DROP_CURSOR_ITEM, c.taskItem, 0);
            ++drops;
            c.task = Task::Pickup;
            c.taskFrame = frame;
            return;
        case Task::Pickup:
            if (Stored(c))
            {
                ++pickups;
                c.task = Task::Idle;
                return;
            }
            // An item the owner still sees on its cursor after the drop was dropped unseen:
            // the player picks it up where it fell all the same.
            if (inTask == 10 && c.held.count(c.taskItem) && c.held[c.taskItem].mode == kModeCursor)
                ++unseenDrops;
            if (inTask >= 10 && inTask % 25 == 10)
                Command(c, CCMD_INTERACT, UNIT_ITEM, c.taskItem);
            else if (inTask > 2 && c.held.count(c.taskItem) && c.held[c.taskItem].mode == kModeCursor &&
                     c.floor.count(c.taskItem) == 0 && inTask % 25 == 5)
                Stow(c); // picked up onto the cursor
            if (inTask > 250)
            {
                Stow(c);
                c.task = Task::Idle; // lost to another player or refused: play goes on
            }
            return;
        case Task::Move:
            if (inTask == 1)
                Stow(c);
            if (Stored(c) && inTask > 1)
                ++moves, c.task = Task::Idle;
            else if (inTask > 50)
                c.task = Task::Idle;
            return;
        case Task::TradeAsk:
            if (c.tradeScreens > 0 && c.tradeNotices[kTradeClosed] == 0)
                c.task = Task::TradeOffer, c.taskFrame = frame;
            else if (inTask > 125)
                c.task = Task::Idle;
            return;
        case Task::TradeOffer:
            if (inTask == 1 && (c.taskItem = StoredItem(c)))
                Command(c, CCMD_PICK_FROM_GRID, c.taskItem, 0);
            else if (inTask == 3 && c.taskItem)
                PutInGrid(c, c.taskItem, 0, 0, TRADE_PAGE_OFFER);
            else if (inTask == 10)
                TradeAction(c, TRADEACT_ACCEPT);
            if (c.tradeNotices[kTradeDone] > c.trades || c.tradeNotices[kTradeClosed] > 0 || inTask > 150)
            {
                if (c.tradeNotices[kTradeDone] > c.trades)
                    ++tradesDone, c.trades = c.tradeNotices[kTradeDone];
                else
                    TradeAction(c, TRADEACT_LEAVE);
                c.tradeNotices[kTradeClosed] = 0;
                c.tradeScreens = 0;
                c.task = Task::Idle;
                c.busyUntil = frame + 150; // the server's pause between trades
            }
            return;
        case Task::Waypoint:
            return Trip(c, inTask);
        }
        // Being asked to trade comes before the next thing of its own.
        if (c.tradeNotices[kTradeBeingAsked] > 0)
        {
            c.tradeNotices[kTradeBeingAsked] = 0;
            TradeAction(c, TRADEACT_OPEN);
            c.task = Task::TradeAsk;
            c.taskFrame = frame;
            return;
        }
        if (frame < c.busyUntil)
            return;
        const int pick = SeedRandom(&c.seed, 100);
        if (pick < 50)
        {
            // Out from home and back again, so the players stay near their start.
            const int dx = c.walkedOut ? 0 : SeedRandomRange(&c.seed, -12, 12);
            const int dy = c.walkedOut ? 0 : SeedRandomRange(&c.seed, -12, 12);
            Move(c, pick < 30 ? CCMD_WALK_TO_XY : CCMD_RUN_TO_XY, c.homeX + dx, c.homeY + dy);
            c.walkedOut = !c.walkedOut;
            ++walks;
            c.busyUntil = frame + 10 + SeedRandom(&c.seed, 20);
        }
        else if (pick < 65)
        {
            Bytes m{CCMD_CHAT_MESSAGE, 1, 0};
            const std::string text = "line " + std::to_string(++chats) + " of " + c.name;
            m.insert(m.end(), text.begin(), text.end());
            m.insert(m.end(), {0, 0, 0});
            Queue(c, m);
            c.busyUntil = frame + 10;
        }
        else if (pick < 92)
        {
            if (!(c.taskItem = StoredItem(c)))
                return;
            c.cellX = c.held[c.taskItem].x;
            c.cellY = c.held[c.taskItem].y;
            Command(c, CCMD_PICK_FROM_GRID, c.taskItem, 0);
            c.task = pick < 78 ? Task::Drop : Task::Move;
            c.taskFrame = frame;
        }
        else if (c.id > 2 && pick >= 96 && !c.waypoints.empty() && knowsField)
        {
            c.task = Task::Waypoint;
            c.taskFrame = frame;
            c.waypointId = 0;
        }
        else if (PlayClient* p = Partner(c); p && c.id == 1 && p->inGame && c.players.count(p->name))
        {
            Command(c, CCMD_INTERACT, UNIT_PLAYER, c.players[p->name]);
            c.task = Task::TradeAsk;
            c.taskFrame = frame;
        }
    }
};

// Characters that have played one short game and touched the field's waypoint, so that the
// players can take the waypoints; made once. Empty when that game failed.
const std::vector<Bytes>& sPlayedCharacters()
{
    static const std::vector<Bytes> images = []
    {
        std::vector<Bytes> out;
        HostedPlay first(77);
        if (!first.JoinAll())
            return out;
        first.End();
        CharReadRules rules;
        rules.expansionGame = true;
        for (const auto& c : first.clients)
        {
            CharImage image;
            if (CharImageRead(c->saveFile.data(), static_cast<std::uint32_t>(c->saveFile.size()), rules, &image,
                              nullptr) != 0)
                return std::vector<Bytes>{};
            for (auto& difficulty : image.waypoints)
            {
                WaypointRecord record{};
                if (!WaypointReadImage(&record, difficulty))
                    return std::vector<Bytes>{};
                WaypointSetFlag(&record, kFieldWaypoint);
                WaypointWriteImage(&record, difficulty);
            }
            std::uint32_t code = 0;
            out.push_back(CharImageWriteVector(image, 0, &code));
        }
        return out;
    }();
    return images;
}

// The process's resident bytes and the heap's allocated bytes.
struct MemoryNow
{
    double resident, allocated;
};

MemoryNow sMemory()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    const struct mallinfo2 heap = mallinfo2();
    return {static_cast<double>(resident) * 4096.0, static_cast<double>(heap.uordblks + heap.hblkhd)};
}

constexpr int kPlayFrames = 10000; // past the autosave at the game's 8,192nd frame
} // namespace

// Frame time of the hosted game with its 8 players playing; the reference is the same game
// in the same run with the players standing.
static void BM_HostedGame8PlayersPlaying(benchmark::State& state)
{
    if (!BenchSampleTablesOrSkip(state))
        return;
    if (sPlayedCharacters().empty())
        return state.SkipWithError("the characters of a first game did not come back");
    HostedPlay play(4321, sPlayedCharacters());
    if (!play.JoinAll())
        return state.SkipWithError("the eight players did not all join");
    std::vector<double> reference, us;
    for (int i = 0; i < 250; ++i)
    {
        play.StepClients(false);
        reference.push_back(play.RunFrame());
    }
    const ServerCounters before = ServerGetCounters();
    for (auto _ : state)
    {
        play.StepClients(true);
        us.push_back(play.RunFrame());
    }
    BenchReportRatio(state, us, reference);
    BenchReportFrames(state, us);
    state.counters["max_us"] = BenchPercentile(us, 100);
    const double frames = static_cast<double>(us.size());
    const ServerCounters after = ServerGetCounters();
    state.counters["commands"] = (after.messagesTaken - before.messagesTaken) / frames;
    state.counters["refused"] = after.messagesRefused - before.messagesRefused;
    state.counters["in_game"] = play.InGame();
    state.counters["walks"] = play.walks;
    state.counters["drops"] = play.drops;
    state.counters["pickups"] = play.pickups;
    state.counters["unseen_drops"] = play.unseenDrops;
    state.counters["moves"] = play.moves;
    state.counters["chats"] = play.chats;
    state.counters["trades"] = play.tradesDone;
    state.counters["waypoint_trips"] = play.trips;
}
BENCHMARK(BM_HostedGame8PlayersPlaying)->Iterations(kPlayFrames)->Unit(benchmark::kMicrosecond);

// Messages the server sends its 8 playing clients: queued messages (the server's own count)
// and bytes handed to the transport, per frame and per second of game time.
static void BM_HostedGameMessagesSent(benchmark::State& state)
{
    if (!BenchSampleTablesOrSkip(state))
        return;
    HostedPlay play(4321, sPlayedCharacters());
    if (!play.JoinAll())
        return state.SkipWithError("the eight players did not all join");
    const std::uint32_t messages = ServerGetCounters().messagesSent;
    const PlayFigures sent = play.figures;
    int frames = 0;
    for (auto _ : state)
    {
        play.StepClients(true);
        play.RunFrame();
        ++frames;
    }
    const double perFrame = (ServerGetCounters().messagesSent - messages) / static_cast<double>(frames);
    const double bytesPerFrame = static_cast<double>(play.figures.bytesSent - sent.bytesSent) / frames;
    const double fps = 1000.0 / kFrameMs;
    state.counters["messages_per_frame"] = perFrame;
    state.counters["messages_per_s"] = perFrame * fps;
    state.counters["bytes_per_frame"] = bytesPerFrame;
    state.counters["bytes_per_s"] = bytesPerFrame * fps;
    state.counters["wire_bytes_per_s"] =
        static_cast<double>(play.figures.wireBytes - sent.wireBytes) / frames * fps;
    state.counters["packets_per_s"] =
        static_cast<double>(play.figures.packetsSent - sent.packetsSent) / frames * fps;
    state.counters["in_game"] = play.InGame();
}
BENCHMARK(BM_HostedGameMessagesSent)->Iterations(kPlayFrames)->Unit(benchmark::kMicrosecond);

// The host's memory per game: K games one after another (the server holds one at a time),
// each joined by 8 players who play a few hundred frames before all leave and it closes.
// Counters: the peak growth of a game over the host before it (heap and resident), and
// what each closed game left behind.
static void BM_HostedGameMemory(benchmark::State& state)
{
    if (!BenchSampleTablesOrSkip(state))
        return;
    const std::vector<Bytes>& characters = sPlayedCharacters(); // before the first measure
    const int games = static_cast<int>(state.range(0));
    double peakHeap = 0, peakResident = 0, left = 0;
    for (auto _ : state)
    {
        const MemoryNow start = sMemory();
        for (int g = 0; g < games; ++g)
        {
            const MemoryNow before = sMemory();
            {
                HostedPlay play(100 + static_cast<std::uint32_t>(g), characters);
                if (!play.JoinAll())
                    return state.SkipWithError("the eight players did not all join");
                for (int f = 0; f < 400; ++f)
                {
                    play.StepClients(true);
                    play.RunFrame();
                    if (f % 50 == 0)
                    {
                        const MemoryNow now = sMemory();
                        peakHeap = std::max(peakHeap, now.allocated - before.allocated);
                        peakResident = std::max(peakResident, now.resident - before.resident);
                    }
                }
            }
        }
        malloc_trim(0);
        left = (sMemory().allocated - start.allocated) / games;
    }
    state.counters["heap_bytes_per_game"] = peakHeap;
    state.counters["resident_bytes_per_game"] = peakResident;
    state.counters["heap_left_per_closed_game"] = left;
}
BENCHMARK(BM_HostedGameMemory)->Arg(1)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);
