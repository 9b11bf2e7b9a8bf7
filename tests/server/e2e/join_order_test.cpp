// The messages of a join, in their order, as a client meets them on the wire: a test client
// records every server message from its connect until the game tells everyone it joined, and
// the ids (with the unit they name where it matters) are compared with the join's table. The
// first player makes the game; a second one enters it with the first in it.
#include <poll.h>

#include <functional>
#include <set>
#include <sstream>

#include "bot_fixture.h"
#include "net/huffman.h"
#include "model/units/unit.h"
#include "net/net_core.h"
#include "platform/clock.h"
#include "platform/byte_order.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/game/host_messages.h"
#include "server/char_image.h"
#include "server/stat_messages.h"
#include "server/unit_messages.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kJoinedEvent = 2;

// A client that speaks the wire itself and keeps every message the server sent, split out of
// the compressed blocks by the transport's own length rules.
class RecordingClient
{
  public:
    explicit RecordingClient(int port) : fd_(hostile::Connect(port)) {}
    ~RecordingClient()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool connected() const { return fd_ >= 0; }

    void Send(const Bytes& m) { ASSERT_EQ(send(fd_, m.data(), m.size(), MSG_NOSIGNAL), ssize_t(m.size())); }

    void Create(const std::string& name, std::uint8_t charClass)
    {
        Bytes m(CCMD_SYS_CREATE_GAME_SIZE, 0);
        m[0] = CCMD_SYS_CREATE_GAME;
        std::memcpy(&m[1], "Order", 5);
        m[17] = 1;
        m[18] = charClass;
        std::memcpy(&m[21], name.data(), name.size());
        WriteLe32(&m[39], 0x4 | GAME_OPTION_EXPANSION);
        Send(m);
    }

    void Join(const std::string& name, std::uint8_t charClass)
    {
        Bytes m = hostile::JoinPacket(name.c_str());
        m[7] = charClass;
        Send(m);
    }

    // A new character of the class, uploaded in chunks, then ready.
    void Enter(const std::string& name, std::uint8_t charClass)
    {
        std::uint32_t code = 0;
        const Bytes image = CharImageWriteVector(CharNewCharacter(name.c_str(), charClass, true), 0, &code);
        ASSERT_EQ(code, 0u);
        for (std::size_t at = 0; at < image.size(); at += 200)
        {
            const std::size_t n = std::min<std::size_t>(200, image.size() - at);
            Bytes m(CCMD_SYS_SAVE_CHUNK_HEADER + n + 1, 0); // measured one byte past the data
            m[0] = CCMD_SYS_SAVE_CHUNK;
            m[1] = static_cast<std::uint8_t>(n);
            WriteLe32(&m[2], static_cast<std::uint32_t>(image.size()));
            std::memcpy(&m[CCMD_SYS_SAVE_CHUNK_HEADER], image.data() + at, n);
            Send(m);
        }
        Send({CCMD_SYS_PLAYER_READY});
    }

    // Reads until a message satisfies the test, or the time is up.
    bool ReadUntil(const std::function<bool(const Bytes&)>& done, int ms)
    {
        const DWORD start = GetTickCount();
        std::size_t seen = 0;
        while (GetTickCount() - start < static_cast<DWORD>(ms))
        {
            for (; seen < messages.size(); ++seen)
                if (done(messages[seen]))
                    return true;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            std::uint8_t buf[4096];
            const ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            stream_.insert(stream_.end(), buf, buf + n);
            Split();
        }
        return false;
    }

    std::vector<Bytes> messages;

  private:
    void Split()
    {
        for (;;)
        {
            // The connect notice comes plain; every other packet is one compressed frame.
            if (stream_.size() >= 2 && stream_[0] == SCMD_SYS_CONNECT_INFO)
            {
                messages.push_back({stream_.begin(), stream_.begin() + 2});
                stream_.erase(stream_.begin(), stream_.begin() + 2);
                continue;
            }
            if (stream_.empty())
                return;
            std::size_t frame = stream_[0], header = 1;
            if (stream_[0] >= 0xF0)
            {
                if (stream_.size() < 2)
                    return;
                frame = (std::size_t(stream_[0] & 0x0F) << 8) | stream_[1];
                header = 2;
            }
            if (frame <= header || stream_.size() < frame)
                return;
            std::uint8_t out[NET_MAX_PACKET * 2];
            const std::size_t n = HuffmanDecompress(out, sizeof out, stream_.data() + header, frame - header);
            stream_.erase(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(frame));
            for (std::size_t at = 0; at < n;)
            {
                int length = 0;
                ASSERT_EQ(NetServerPacketLength(out + at, n - at, &length), 1) << "id " << int(out[at]);
                ASSERT_LE(at + static_cast<std::size_t>(length), n);
                messages.push_back(Bytes(out + at, out + at + length));
                at += static_cast<std::size_t>(length);
            }
        }
    }

    int fd_;
    Bytes stream_;
};

std::uint32_t sUnitOf(const Bytes& m) { return m.size() >= 6 ? ReadLe32(&m[2]) : UNIT_NO_ID; }

// One row of a join's table: what a message is, and how many of them stand there in a row.
struct Row
{
    std::string what;
    std::function<bool(const Bytes&)> is;
    int least = 1, most = 1;
};

bool sIsStat(const Bytes& m) { return m[0] >= SCMD_STAT14_ADD_BYTE && m[0] <= SCMD_SET_PLAYER_STAT; }
bool sIsStatus(const Bytes& m)
{
    return m[0] == SCMD_PLAYER_STATUS_PACKED || m[0] == SCMD_PLAYER_STATUS_PACKED2 ||
           m[0] == SCMD_PLAYER_STAMINA_PACKED;
}

// The table of a join for the player `own`; `others` are the players already in the game.
std::vector<Row> sJoinTable(const std::string& name, std::uint32_t own, const std::set<std::uint32_t>& others)
{
    auto id = [](std::uint8_t which) { return [which](const Bytes& m) { return m[0] == which; }; };
    auto roster = [](std::uint32_t who)
    { return [who](const Bytes& m) { return m[0] == SCMD_ROSTER_ADD_PLAYER && ReadLe32(&m[3]) == who; }; };
    std::vector<Row> rows{
        {"game flags", id(SCMD_GAME_FLAGS)},
        {"game loading", id(SCMD_GAME_LOADING)},
        {"join accepted", id(SCMD_JOIN_ACCEPTED)},
        // The client makes its player unit of this alone, before it is told the unit is its own.
        {"own unit added", [own](const Bytes& m) { return m[0] == SCMD_ADD_PLAYER && ReadLe32(&m[1]) == own; }},
        {"own roster info",
         [own](const Bytes& m) { return m[0] == SCMD_ROSTER_PLAYER_INFO && ReadLe32(&m[1]) == own; }},
        {"player assigned", [own](const Bytes& m) { return m[0] == SCMD_PLAYER_ASSIGNED && sUnitOf(m) == own; }},
        {"portal mask", id(SCMD_PLAYER_DATA_VALUE)},
        {"stats", sIsStat, 1, 1000},
        {"left hand's skill",
         [own](const Bytes& m) { return m[0] == SCMD_SET_ACTIVE_SKILL && sUnitOf(m) == own && m[6] == 1; }},
        {"right hand's skill",
         [own](const Bytes& m) { return m[0] == SCMD_SET_ACTIVE_SKILL && sUnitOf(m) == own && m[6] == 0; }},
        {"forced status", sIsStatus},
        {"act", id(SCMD_LOAD_ACT)},
        {"time of day", id(SCMD_ENV_TIME)},
        {"start room", id(SCMD_ADD_ROOM)},
        {"own position", [own](const Bytes& m)
         { return m[0] == SCMD_UNIT_SET_POSITION && m[1] == UNIT_PLAYER && sUnitOf(m) == own; }},
        {"act graphics", id(SCMD_RELOAD_ACT_GFX)},
        // The rest of the rooms, and what each frame tells of the player meanwhile.
        {"other rooms and updates",
         [](const Bytes& m) { return m[0] == SCMD_ADD_ROOM || sIsStat(m) || sIsStatus(m); }, 0, 1000},
        {"load complete", id(SCMD_LOAD_COMPLETE)},
    };
    for (std::uint32_t other : others)
        rows.push_back({"roster of player " + std::to_string(other), roster(other)});
    rows.push_back({"own roster", roster(own)});
    const int scores = static_cast<int>(others.size()) + 1;
    rows.push_back({"arena scores", id(SCMD_ROSTER_VALUE), scores, scores});
    rows.push_back({"joined", [name](const Bytes& m)
                    {
        return m[0] == SCMD_PLAYER_EVENT && m[1] == kJoinedEvent &&
               std::string(reinterpret_cast<const char*>(&m[8])) == name;
                    }});
    return rows;
}

std::string sHex(std::uint8_t id)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", id);
    return text;
}

// The messages the table speaks of must come as its rows say: empty when they do; else what
// came, and the row where it went wrong.
std::string sCompare(const std::vector<Bytes>& messages, const std::vector<Row>& rows)
{
    std::vector<const Bytes*> seen;
    for (const Bytes& m : messages)
        for (const Row& row : rows)
            if (row.is(m))
            {
                seen.push_back(&m);
                break;
            }
    std::ostringstream trace;
    trace << "the join's messages:";
    for (const Bytes* m : seen)
        trace << ' ' << sHex((*m)[0]);
    std::size_t at = 0;
    for (const Row& row : rows)
    {
        int n = 0;
        while (n < row.most && at < seen.size() && row.is(*seen[at]))
            ++n, ++at;
        if (n < row.least)
            return trace.str() + "\nwanted " + std::to_string(row.least) + " \"" + row.what + "\" at message " +
                   std::to_string(at) + ", found " + std::to_string(n);
    }
    if (at != seen.size())
        return trace.str() + "\n" + std::to_string(seen.size() - at) + " messages past the table's end";
    return {};
}

class JoinOrder : public BotGameTest
{
  protected:
    void SetUp() override { HuffmanInit(); }

    // Joins (or makes the game) and records until the game announces the player.
    std::uint32_t Enter(RecordingClient& client, const std::string& name, std::uint8_t charClass, bool create)
    {
        EXPECT_TRUE(client.ReadUntil([](const Bytes& m) { return m[0] == SCMD_SYS_CONNECT_INFO; }, 5000));
        if (create)
            client.Create(name, charClass);
        else
            client.Join(name, charClass);
        EXPECT_TRUE(client.ReadUntil([](const Bytes& m) { return m[0] == SCMD_JOIN_ACCEPTED; }, 5000));
        client.Enter(name, charClass);
        auto isJoined = [&](const Bytes& m)
        {
            return m[0] == SCMD_PLAYER_EVENT && m[1] == kJoinedEvent &&
                   std::string(reinterpret_cast<const char*>(&m[8])) == name;
        };
        const bool joined = client.ReadUntil(isJoined, 30000);
        EXPECT_TRUE(joined) << name << " was never announced";
        // What came in the same block after the announcement belongs to the game, not the join.
        for (std::size_t i = 0; i < client.messages.size(); ++i)
            if (isJoined(client.messages[i]))
            {
                client.messages.resize(i + 1);
                break;
            }
        for (const Bytes& m : client.messages)
            if (m[0] == SCMD_PLAYER_ASSIGNED)
                return sUnitOf(m);
        ADD_FAILURE() << name << " was never given its unit";
        return UNIT_NO_ID;
    }
};

TEST_F(JoinOrder, TheFirstPlayerAndASecondOneGetTheJoinInItsOrder)
{
    StartHost();
    RecordingClient first(port_);
    ASSERT_TRUE(first.connected());
    const std::uint32_t firstId = Enter(first, "Prima", 1, true);
    ASSERT_NE(firstId, UNIT_NO_ID);
    EXPECT_EQ(sCompare(first.messages, sJoinTable("Prima", firstId, {})), "");
    // A lost-connection notice from the client itself changes nothing: it stays in the game.
    first.Send({CCMD_SYS_CONNECTION_LOST});

    RecordingClient second(port_);
    ASSERT_TRUE(second.connected());
    const std::uint32_t secondId = Enter(second, "Secunda", 4, false);
    ASSERT_NE(secondId, UNIT_NO_ID);
    EXPECT_EQ(sCompare(second.messages, sJoinTable("Secunda", secondId, {firstId})), "");
    // Each arena score names a player of the game once.
    std::set<std::uint32_t> scored;
    for (const Bytes& m : second.messages)
        if (m[0] == SCMD_ROSTER_VALUE)
            scored.insert(ReadLe32(&m[1]));
    EXPECT_EQ(scored, (std::set<std::uint32_t>{firstId, secondId}));
    // The player already in the game is still there and hears of the newcomer.
    EXPECT_TRUE(first.ReadUntil(
        [&](const Bytes& m) { return m[0] == SCMD_ROSTER_ADD_PLAYER && ReadLe32(&m[3]) == secondId; }, 5000));
}
} // namespace
