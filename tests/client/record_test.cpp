// Recording and playback on a test clock: which messages are kept and in which blocks, the
// file written and read back byte for byte, the replay on the recorded updates, the report of
// a playback that goes apart, and every refusal of a damaged file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "client/core/client_env.h"
#include "client/game/record.h"
#include "platform/byte_order.h"

namespace
{
// Runs the recorder against hooks backed by plain globals: the tests set gUpdate as the clock,
// gSeed catches the seed a load hands over, and gDispatched gathers what the replay sends. The
// recorder's state outlives a test, so the fixture resets it before and after each one and gives
// each its own file. Some tests record, write and load through the recorder; others build a file
// word by word, to reach orders and damage that a recording would not give. Since gUpdate moves
// only when a test moves it, every due, late or final update is exact.
std::uint32_t gUpdate = 0, gSeed = 0;
std::vector<RecordEntry> gDispatched;

class Record : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id and the test name keep the folder apart from that of another test process
        // running at the same time.
        dir_ = std::filesystem::temp_directory_path() /
               ("mx_record_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "game.dr1").string();
        RecordSetPath(path_.c_str());
        gUpdate = 0, gSeed = 0;
        gDispatched.clear();
        RecordSetHooks({[] { return gUpdate; }, [] { return 0xABCDu; },
                        [](std::uint32_t m, std::uint32_t w, std::uint32_t l) {
            // Stamped with the clock at delivery, not with the recorded update, so a test can see
            // when a message was really replayed.
            gDispatched.push_back({gUpdate, m, w, l});
                        },
                        [](std::uint32_t seed) { gSeed = seed; }});
        // Whatever an earlier test armed, loaded or hooked in is not this one's.
        savedServer_ = ClientGetLocalServer();
        ClientSetLocalServer({});
        RecordSetDigestSource(nullptr);
        RecordSetObserver({});
        RecordReset();
    }
    void TearDown() override
    {
        RecordReset();
        ClientSetLocalServer(savedServer_);
        RecordSetHooks({});
        RecordSetPath(nullptr);
        std::filesystem::remove_all(dir_);
    }
    void WriteFile(const std::vector<std::uint8_t>& bytes)
    {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // An empty vector still leaves a file of zero bytes, which is a case of its own below and
        // not the same as a missing file.
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Six header words come first: header size, version, blocks, messages, update count, seed.
    // Then four words a message: update, message, wParam, lParam. So 10 words are a file of one
    // message, 40 bytes.
    static std::vector<std::uint8_t> File(std::vector<std::uint32_t> words)
    {
        std::vector<std::uint8_t> b(words.size() * 4);
        for (std::size_t i = 0; i < words.size(); ++i)
            WriteLe32(b.data() + 4 * i, words[i]);
        return b;
    }
    // Records n mouse moves, one an update, with the message number i in wParam.
    static void RecordMoves(std::uint32_t n)
    {
        StartRecording();
        // gUpdate runs on from one call to the next while i starts again at 0, so a later call's
        // messages have a wParam behind their update.
        for (std::uint32_t i = 0; i < n; ++i, ++gUpdate)
            RecordWindowMessage(512, i, 0x00100020);
    }
    std::filesystem::path dir_;
    std::string path_;
    ClientLocalServer savedServer_{};
};

TEST_F(Record, OptionsUndoEachOther)
{
    OptionRecord();
    EXPECT_TRUE(IsRecordingArmed());
    OptionPlayback();
    EXPECT_FALSE(IsRecordingArmed());
    EXPECT_FALSE(IsPlaybackLoaded()) << "\"r\" then \"p\": neither";
    RecordMoves(3);
    std::string reason;
    ASSERT_TRUE(WriteRecording(&reason)) << reason;
    // This time nothing is armed and the file just written exists, so the same option loads it.
    OptionPlayback();
    EXPECT_TRUE(IsPlaybackLoaded());
    OptionRecord();
    EXPECT_FALSE(IsPlaybackLoaded());
    EXPECT_FALSE(IsRecordingArmed()) << "\"p\" then \"r\": neither";
}

TEST_F(Record, OnlyInputIsKeptInBlocksOf500)
{
    RecordWindowMessage(512, 1, 2);
    EXPECT_EQ(RecordGetInfo().entries, 0u) << "not recording yet";
    StartRecording();
    for (std::uint32_t m : {16u, 256u, 257u, 258u, 273u, 512u, 513u, 514u, 516u, 517u})
        RecordWindowMessage(m, 0, 0);
    // 515 lies between kept numbers, and 15 and 518 just outside them, so a filter by one plain
    // range would fail here.
    for (std::uint32_t m : {515u, 15u, 518u, 519u, 522u, 0u})
        RecordWindowMessage(m, 0, 0);
    EXPECT_EQ(RecordGetInfo().entries, 10u) << "a double click and the rest are not kept";
    // Drops the ten entries, so the block counts below start from nothing.
    FreeRecording();

    RecordMoves(500);
    EXPECT_EQ(RecordGetInfo().blocks, 1u) << "500 fill one block";
    RecordMoves(1);
    EXPECT_EQ(RecordGetInfo().blocks, 2u) << "the 501st starts a block";
    // 500 + 1 + 749 = 1250 messages: two full blocks and a third half full.
    RecordMoves(749);
    EXPECT_EQ(RecordGetInfo().blocks, 3u);
    EXPECT_EQ(RecordGetInfo().entries, 1250u);
    std::string reason;
    ASSERT_TRUE(WriteRecording(&reason)) << reason;
    // 20024 bytes: the blocks add nothing to the file but their count in the header.
    EXPECT_EQ(std::filesystem::file_size(path_), 24u + 16u * 1250u);
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    std::uint8_t head[24];
    ASSERT_EQ(std::fread(head, 1, 24, f), 24u);
    std::uint8_t last[16];
    std::fseek(f, -16, SEEK_END);
    ASSERT_EQ(std::fread(last, 1, 16, f), 16u);
    std::fclose(f);
    EXPECT_EQ(ReadLe32(head), 20u);
    EXPECT_EQ(ReadLe32(head + 4), 1u);
    EXPECT_EQ(ReadLe32(head + 8), 3u);
    EXPECT_EQ(ReadLe32(head + 12), 1250u);
    // The clock as it stood at writing, one past the last message's update of 1249.
    EXPECT_EQ(ReadLe32(head + 16), 1250u) << "the update count at the end";
    EXPECT_EQ(ReadLe32(head + 20), 0xABCDu);
    EXPECT_EQ(ReadLe32(last), 1249u);
    EXPECT_EQ(ReadLe32(last + 4), 512u);
    // The third call numbered its 749 messages from 0, so the last is 748.
    EXPECT_EQ(ReadLe32(last + 8), 748u);
    EXPECT_EQ(ReadLe32(last + 12), 0x00100020u);
}

TEST_F(Record, AReadBackPlaybackReplaysOnTheRecordedUpdates)
{
    StartRecording();
    gUpdate = 3;
    RecordWindowMessage(513, 1, 0x00050006);
    // Two messages on one update must both come back on it, in this order.
    RecordWindowMessage(514, 1, 0x00050006);
    gUpdate = 9;
    RecordWindowMessage(256, 0x41, 7);
    // No message falls here; writing stores 12 as the update count, and that is where the playback
    // ends.
    gUpdate = 12;
    std::string reason;
    ASSERT_TRUE(WriteRecording(&reason)) << reason;
    // With the recording gone, what is replayed can only come from the file.
    FreeRecording();

    ASSERT_TRUE(LoadPlayback(&reason)) << reason;
    EXPECT_TRUE(IsPlaybackLoaded());
    EXPECT_EQ(gSeed, 0xABCDu) << "the seed goes to the local server";
    RecordEntry e{};
    ASSERT_TRUE(RecordGetEntry(2, &e));
    EXPECT_EQ(e.update, 9u);
    EXPECT_EQ(e.wParam, 0x41u);
    StartPlayback();
    // The hook reads gUpdate, so the loop must count in it; it runs past 12 to show the end.
    for (gUpdate = 0; gUpdate < 20; ++gUpdate)
        ReplayDueMessages();
    ASSERT_EQ(gDispatched.size(), 3u);
    EXPECT_EQ(gDispatched[0].update, 3u);
    EXPECT_EQ(gDispatched[0].message, 513u);
    EXPECT_EQ(gDispatched[1].update, 3u);
    EXPECT_EQ(gDispatched[2].update, 9u);
    EXPECT_EQ(gDispatched[2].lParam, 7u);
    EXPECT_FALSE(IsPlaybackRunning()) << "ended at update 12";
    EXPECT_TRUE(RecordGetInfo().ended);
    EXPECT_FALSE(RecordGetInfo().desynced);
}

TEST_F(Record, APlaybackThatGoesApartStopsAndSaysWhere)
{
    // Entries at updates 2 and 5; the game skips from update 4 to 7.
    WriteFile(File({20, 1, 1, 2, 100, 1, 2, 512, 0, 0, 5, 513, 1, 2}));
    std::string reason;
    ASSERT_TRUE(LoadPlayback(&reason)) << reason;
    StartPlayback();
    // Update 2 sends the first message and 4 is too early for the second. At 7 its update 5 has
    // been passed, so the playback stops there without sending it.
    for (std::uint32_t u : {0u, 1u, 2u, 3u, 4u, 7u, 8u})
    {
        gUpdate = u;
        ReplayDueMessages();
    }
    ASSERT_EQ(gDispatched.size(), 1u);
    const RecordInfo info = RecordGetInfo();
    EXPECT_TRUE(info.desynced);
    // The update at which the miss was noticed; desyncEntry holds the message that was missed.
    EXPECT_EQ(info.desyncUpdate, 7u);
    EXPECT_EQ(info.desyncEntry.update, 5u);
    EXPECT_EQ(info.desyncEntry.message, 513u);
    EXPECT_FALSE(IsPlaybackRunning()) << "live input again";
    EXPECT_TRUE(IsPlaybackLoaded());

    // Entries out of order (5 then 3): the second is behind at once.
    WriteFile(File({20, 1, 1, 2, 100, 1, 5, 512, 0, 0, 3, 512, 0, 0}));
    // Loads over the stopped playback, with no reset between.
    ASSERT_TRUE(LoadPlayback(&reason)) << reason;
    StartPlayback();
    for (gUpdate = 0; gUpdate < 10; ++gUpdate)
        ReplayDueMessages();
    EXPECT_TRUE(RecordGetInfo().desynced);
    // The entry for 3 waits behind the one for 5, so it is met only at update 5, already two late.
    EXPECT_EQ(RecordGetInfo().desyncUpdate, 5u);
}

TEST_F(Record, DamagedFilesAreRefusedWithTheReason)
{
    const std::vector<std::uint32_t> good = {20, 1, 1, 1, 10, 7, 2, 512, 0, 0};
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // Changes one word of a copy of the good file, so each such case has a single fault.
    auto with = [&](int word, std::uint32_t v)
    {
        auto w = good;
        w[static_cast<std::size_t>(word)] = v;
        return File(w);
    };
    auto cut = File(good);
    // 37 bytes where the header promises 24 + 16 = 40.
    cut.resize(cut.size() - 3);
    auto header = File(good);
    header.resize(20);
    auto longer = File(good);
    longer.push_back(0);
    // The reasons also fix the order of the checks: 2000000 messages fit neither one block nor the
    // file, yet the bound must be named. Two messages do fit one block, so only the size, 56 bytes
    // against 40, is left to refuse them.
    std::vector<Case> cases = {
        {"empty", {}, "shorter than its header"},
        {"cut in its header", header, "shorter than its header"},
        {"cut in its messages", cut, "size"},
        {"a byte too many", longer, "size"},
        {"header size", with(0, 24), "header size"},
        {"version", with(1, 2), "version"},
        {"more blocks than messages", with(2, 3), "blocks cannot hold"},
        {"a huge block count", with(2, 0xFFFFFFFFu), "blocks cannot hold"},
        {"no blocks", with(2, 0), "blocks cannot hold"},
        {"more messages than the bound", with(3, 2000000), "more than 1000000"},
        {"a huge message count", with(3, 0xFFFFFFFFu), "more than"},
        {"more messages than the file", with(3, 2), "size"},
    };
    for (const Case& c : cases)
    {
        WriteFile(c.bytes);
        std::string reason;
        EXPECT_FALSE(LoadPlayback(&reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        EXPECT_FALSE(IsPlaybackLoaded()) << c.what;
        // Starting after a refused load must leave the playback stopped.
        StartPlayback();
        EXPECT_FALSE(IsPlaybackRunning()) << c.what;
    }
    std::filesystem::remove(path_);
    std::string reason;
    EXPECT_FALSE(LoadPlayback(&reason));
    EXPECT_NE(reason.find("no file"), std::string::npos);
    // The unchanged file loads after all the refusals, so it was the damage that was refused and
    // no failure lingers.
    WriteFile(File(good));
    EXPECT_TRUE(LoadPlayback(&reason)) << reason;
    EXPECT_EQ(gSeed, 7u);
}
} // namespace
