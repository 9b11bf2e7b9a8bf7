// An in-process server for tests: a transport that records what is sent, a clock the
// test moves, and helpers that build the client's system messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/units/unit.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/game/host_messages.h"
#include "server/message_blocks.h"
#include "server/server_env.h"
#include "server/game/server_frame.h"
#include "server/game/game_lifecycle.h"

// Holds one successful FakeSend call. The bytes are copied, so a test can still read them after
// the sender has reused its buffer.
struct SentPacket
{
    int mode;
    std::int32_t clientId;
    std::vector<std::uint8_t> bytes;
};

// Everything the fake transport and clock remember for one test. A test moves time by writing now
// and makes sends fail by setting failSends.
struct FakeNet
{
    std::vector<SentPacket> sent;
    std::set<std::int32_t> hackListed;
    std::vector<std::int32_t> closed;
    std::map<std::int32_t, std::uint32_t> data;
    int failSends = 0; // the next n sends fail
    std::uint32_t now = 1000000;
};

// The callbacks below are plain functions with no context argument, so they reach the running
// test's FakeNet through this pointer. They do not check it for null, so they may run only between
// SetUp and TearDown.
inline FakeNet* gFakeNet = nullptr;

// A failed send uses up one of failSends, returns 0 and leaves no record; a good one returns the
// whole length.
inline int FakeSend(int mode, std::int32_t id, const std::uint8_t* bytes, int length)
{
    if (gFakeNet->failSends > 0)
    {
        --gFakeNet->failSends;
        return 0;
    }
    gFakeNet->sent.push_back({mode, id, std::vector<std::uint8_t>(bytes, bytes + length)});
    return length;
}
inline void FakeHackList(std::int32_t id, const char*, int) { gFakeNet->hackListed.insert(id); }
inline void FakeClose(std::int32_t id) { gFakeNet->closed.push_back(id); }
inline void FakeSetData(std::int32_t id, std::uint32_t v) { gFakeNet->data[id] = v; }
// An id that was never set reads as 0, and find keeps the lookup from adding an entry.
inline std::uint32_t FakeGetData(std::int32_t id)
{
    auto it = gFakeNet->data.find(id);
    return it == gFakeNet->data.end() ? 0 : it->second;
}
inline std::uint32_t FakeNow() { return gFakeNet->now; }

// Writes the low 16 bits, low byte first: 0x1234 at 5 puts 0x34 in m[5] and 0x12 in m[6]. The
// vector must already reach at + 1, since nothing here grows it.
inline void Put16(std::vector<std::uint8_t>& m, std::size_t at, std::uint32_t v)
{
    m[at] = static_cast<std::uint8_t>(v);
    m[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::vector<std::uint8_t>& m, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct CreateFields
{
    std::string gameName = "Duel";
    std::uint8_t gameType = 1;
    std::uint8_t charClass = 1;
    std::uint8_t startByte = 0;
    std::uint8_t difficulty = 0;
    std::string charName = "Aldric";
    std::uint32_t options = 0x4;
    std::uint8_t locale = 0;
};

inline std::vector<std::uint8_t> CreateMessage(const CreateFields& f)
{
    // The zero fill pads the names and the gaps. A game name has bytes 1 to 16, so "Duel" leaves 5
    // to 16 zero, while a name of 16 or more characters is cut there with no zero before the type
    // at 17.
    std::vector<std::uint8_t> m(46, 0);
    m[0] = CCMD_SYS_CREATE_GAME;
    std::memcpy(&m[1], f.gameName.data(), std::min<std::size_t>(f.gameName.size(), 16));
    m[17] = f.gameType;
    m[18] = f.charClass;
    m[19] = f.startByte;
    m[20] = f.difficulty;
    std::memcpy(&m[21], f.charName.data(), std::min<std::size_t>(f.charName.size(), 16));
    Put32(m, 39, f.options);
    m[45] = f.locale;
    return m;
}

struct JoinFields
{
    std::uint16_t number = 1;
    std::uint8_t charClass = 2;
    std::uint32_t version = 14;
    std::uint8_t locale = 0;
    std::string charName = "Berit";
};

inline std::vector<std::uint8_t> JoinMessage(const JoinFields& f)
{
    // 37 is the name's offset 21 plus its 16 bytes. Bytes 1 to 4 and 12 to 19 are not set from any
    // field and stay zero.
    std::vector<std::uint8_t> m(37, 0);
    m[0] = CCMD_SYS_JOIN_GAME;
    Put16(m, 5, f.number);
    m[7] = f.charClass;
    Put32(m, 8, f.version);
    m[20] = f.locale;
    std::memcpy(&m[21], f.charName.data(), std::min<std::size_t>(f.charName.size(), 16));
    return m;
}

inline std::vector<std::uint8_t> ChunkMessage(const std::uint8_t* data, std::uint8_t length, std::uint32_t total)
{
    // Six header bytes, the data, and one zero byte after it: a chunk of 255 makes a message of
    // 262 bytes.
    std::vector<std::uint8_t> m(7 + length, 0);
    m[0] = CCMD_SYS_SAVE_CHUNK;
    m[1] = length;
    Put32(m, 2, total);
    // An empty chunk may come with a null data pointer, which memcpy must not be given even for a
    // length of 0.
    if (length)
        std::memcpy(&m[6], data, length);
    return m;
}

// A character image with a header the server accepts as far as it reads headers.
inline std::vector<std::uint8_t> CharImage(std::uint32_t size, const std::string& name)
{
    // The size must be at least 41, because byte 40 is written without a check. The name is cut to
    // 15 characters from byte 20, so byte 35 stays zero and ends it.
    std::vector<std::uint8_t> image(size, 0);
    Put32(image, 0, CHAR_SAVE_MAGIC);
    Put32(image, 4, 96);
    Put32(image, 8, size);
    std::memcpy(&image[20], name.data(), std::min<std::size_t>(name.size(), 15));
    image[40] = 1;
    return image;
}

// The seed of the games a test makes. Fixed, so a failure replays; MX_TEST_SEED=<n> picks another and
// MX_TEST_SEED=any draws one per test to sweep the rolls. Every failure message names it.
inline std::uint32_t TestGameSeed()
{
    const char* chosen = std::getenv("MX_TEST_SEED");
    if (!chosen || !*chosen)
        return 0x2A5E11u;
    if (std::string(chosen) == "any")
    {
        static std::random_device device;
        return device();
    }
    // Base 0 takes decimal, 0x hexadecimal and leading-zero octal, so a seed can be given in
    // either style; text with no number gives 0.
    return static_cast<std::uint32_t>(std::strtoul(chosen, nullptr, 0));
}

class ServerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Set before the transport and clock are installed, since their callbacks read through it.
        gFakeNet = &net_;
        // Static because the server is handed its address, which has to outlive this function.
        static const ServerTransport transport{FakeSend, FakeHackList, FakeClose, FakeSetData, FakeGetData};
        ServerSetTransport(&transport);
        ServerSetClock(FakeNow);
        ServerSetLimits(ServerLimits{});
        ServerResetCounters();
        seed_ = TestGameSeed();
        // Kept in a member rather than a local, so the seed is still added to failures in the test
        // body after SetUp returns.
        seedTrace_.emplace(__FILE__, __LINE__, "game seed " + std::to_string(seed_));
        GameSetSeed(true, seed_);
        GameSetServerGameType(GAME_TYPE_HOSTED_OWNER);
        GameSetGameTable(&table_, &table_);
        GameServerInit();
    }

    void TearDown() override
    {
        // Only game number 1 is closed here. The game and server go down while the transport and
        // clock are still installed, so a send made on the way out still has gFakeNet behind it.
        if (HSGAMEDATA h = GameNumberToHandle(1))
            GameCloseGame(h);
        GameServerShutdown();
        ServerSetTransport(nullptr);
        ServerSetClock(nullptr);
        GameSetFixedSeed(0xFFFFFFFF);
        gFakeNet = nullptr;
        seedTrace_.reset();
    }

    void Host(std::int32_t id, const std::vector<std::uint8_t>& message)
    {
        // The server's packet is the client id in four bytes, low byte first, then the message: a
        // 46-byte create message becomes 50 bytes.
        std::vector<std::uint8_t> packet(4 + message.size());
        Put32(packet, 0, static_cast<std::uint32_t>(id));
        std::memcpy(packet.data() + 4, message.data(), message.size());
        CCmdHandleHostMessage(packet.data(), static_cast<int>(packet.size()));
    }

    void CreateGame(std::int32_t id = 1, CreateFields f = {}) { Host(id, CreateMessage(f)); }

    void Upload(std::int32_t id, const std::vector<std::uint8_t>& image, std::uint8_t chunk = 255)
    {
        // Each chunk carries the size of the whole image: 600 bytes go as 255, 255 and 90, each
        // with a total of 600. The chunk size must not be 0, or the loop would never advance; an
        // empty image sends nothing.
        for (std::size_t at = 0; at < image.size(); at += chunk)
        {
            const auto n = static_cast<std::uint8_t>(std::min<std::size_t>(chunk, image.size() - at));
            Host(id, ChunkMessage(image.data() + at, n, static_cast<std::uint32_t>(image.size())));
        }
    }

    SGAMEDATA* Game()
    {
        // The helpers work on game number 1, so the result is null when that game cannot be
        // locked.
        SGAMEDATA* game = GameLockGame(GameNumberToHandle(1));
        if (game)
            GameUnlockGame(game); // one thread: the record stays valid for the test
        return game;
    }

    GameClient* Client(std::int32_t id) { return ClientsFindInGame(Game(), id); }

    // The join errors sent to a client, in order.
    std::vector<std::uint32_t> JoinErrors(std::int32_t id)
    {
        // The code is in bytes 1 to 4, low byte first, so B4 05 00 00 00 gives 5. The last byte is
        // made unsigned before its shift by 24, to keep it out of an int's sign bit.
        std::vector<std::uint32_t> codes;
        for (const SentPacket& p : net_.sent)
            if (p.clientId == id && p.mode == 0 && p.bytes.size() == 5 && p.bytes[0] == 0xB4)
                codes.push_back(p.bytes[1] | p.bytes[2] << 8 | p.bytes[3] << 16 | std::uint32_t(p.bytes[4]) << 24);
        return codes;
    }

    // The test framework builds a new fixture object for each test, so packets, failures and clock
    // start fresh.
    FakeNet net_;
    GameTable table_;
    std::uint32_t seed_ = 0;
    std::optional<::testing::ScopedTrace> seedTrace_;
};
