// The game-list dispatch (order, the table against the transport's length rules, buffers out
// of step, held messages), join errors, and the character file the server sends back.
#include "client/units/unit_store.h"
#include "client_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "app/client_wiring.h"
#include "proto/char_image_layout.h"
#include "proto/message_lengths.h"
#include "server/char_image.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "tables/data_tbls.h"


namespace
{
// Copies of the observed messages in call order. They live at file scope because sObserve takes no
// context argument; SetUp empties them, so a test sees nothing of the one before.
std::vector<Bytes> sSeen;
void sObserve(const std::uint8_t* m, int length) { sSeen.emplace_back(m, m + length); }

// Keyed by unit type, then id. A std::map keeps its elements in place, so a CUnit pointer handed
// out by sFind stays good while other units are added.
std::map<std::pair<std::uint32_t, std::uint32_t>, CUnit> sUnits;
// Looks up with find, not operator[], so asking for an unknown unit creates none and gives null.
CUnit* sFind(std::uint32_t type, std::uint32_t id)
{
    auto it = sUnits.find({type, id});
    return it == sUnits.end() ? nullptr : &it->second;
}
UnitMsgQueue* sGetQueue(CUnit* u) { return u->held; }
void sSetQueue(CUnit* u, UnitMsgQueue* q) { u->held = q; }

// The length must be at least 1. From 6 bytes on, byte 1 holds the type and bytes 2 to 5 the unit
// id, low byte first: sMessage(0x0A, 6, 1, 2) gives 0A 01 02 00 00 00.
Bytes sMessage(std::uint8_t id, int length, std::uint8_t type = 0, std::uint32_t unit = 0)
{
    Bytes m(static_cast<std::size_t>(length), 0);
    m[0] = id;
    if (length >= 6)
    {
        m[1] = type;
        WriteLe32(&m[2], unit);
    }
    return m;
}

// Puts messages back to back with nothing between them, so the dispatcher has to find each
// boundary from the length rule of the message before it.
Bytes sJoin(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class Dispatch : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sSeen.clear();
        sUnits.clear();
        DispatchResetForGame();
        DispatchSetObserver(sObserve);
        DispatchSetUnitHooks({sFind, sGetQueue, sSetQueue});
    }
    void TearDown() override
    {
        // The queues go while sUnits still holds the pointers to them and the hooks are still set;
        // the next SetUp clears the map.
        for (auto& [key, unit] : sUnits)
            FreeUnitMessageQueue(&unit);
        CUnitFreeAllUnits(); // the real handlers' units, which a later clear would only forget
        DispatchSetObserver(nullptr);
        DispatchSetUnitHooks({});
    }
    void Dispatch_(const Bytes& b) { DispatchServerMessages(b.data(), static_cast<int>(b.size())); }
};

TEST_F(Dispatch, TableAgreesWithTheTransportsLengths)
{
    for (int id = 0; id < SERVER_MESSAGE_ROWS; ++id)
    {
        const ServerMessageRow& row = ServerMessageTableRow(id);
        const int transport = ProtoServerFixedLength(static_cast<std::uint8_t>(id));
        // Rows where either side gives no positive length are passed over, so this compares fixed
        // lengths known to both.
        if (row.length > 0 && transport > 0)
        {
            EXPECT_EQ(row.length, transport) << row.name;
        }
    }
    // The held-message test below steps through the queue's buffer by this 26.
    EXPECT_EQ(HeldMessageSlotSize(), 26);
    EXPECT_EQ(ServerMessageTableRow(0x80).handler, nullptr);
}

TEST_F(Dispatch, MessagesRunInOrderAndABadOneDropsTheRest)
{
    // 11 + 6 + 6 bytes make the 23 that the byte count must show for one packet.
    const Bytes a = sMessage(0x09, 11), b = sMessage(0x0A, 6, 1, 2), c = sMessage(0x08, 6);
    Dispatch_(sJoin({a, b, c}));
    EXPECT_EQ(sSeen, (std::vector<Bytes>{a, b, c}));
    EXPECT_EQ(ClientGetReceiveStats().packets, 1u);
    EXPECT_EQ(ClientGetReceiveStats().bytes, 23u);

    struct Case
    {
        const char* what;
        Bytes bad;
        bool counted; // the packet itself
    };
    const Case cases[] = {
        {"an id without a length rule", {0x80, 0, 0, 0}, false},
        {"a system id in the game list", {0xB0}, true},
        {"a message cut short", {0x09, 1, 2}, false},
    };
    // The good message b in front must still run and c behind must not. In the short case 0x09
    // needs 11 bytes, but its own 3 and the 6 of c leave 9, so c is never read as a message of its
    // own.
    for (const Case& k : cases)
    {
        DispatchResetForGame();
        sSeen.clear();
        Dispatch_(sJoin({b, k.bad, c}));
        EXPECT_EQ(sSeen, std::vector<Bytes>{b}) << k.what;
        EXPECT_EQ(ClientGetReceiveStats().dropped, 1u) << k.what;
        EXPECT_EQ(ClientGetReceiveStats().packets, k.counted ? 1u : 0u) << k.what;
    }
    DispatchResetForGame();
    DispatchServerMessages(nullptr, -1);
    EXPECT_EQ(ClientGetReceiveStats().packets, 0u) << "an empty list is no packet";
}

TEST_F(Dispatch, HeldMessagesWaitOnTheirUnitAndReplayInOrder)
{
    // The bare operator[] creates the unit, so that sFind can find it.
    sUnits[{0, 7}];
    CUnit& unit = sUnits[{0, 7}];
    Dispatch_(sMessage(0x0D, 13, 0, 99)); // an unknown unit: not held
    EXPECT_EQ(unit.held, nullptr);
    for (int i = 0; i < 5; ++i)
    {
        Bytes m = sMessage(0x0D, 13, 0, 7);
        // Byte 12 is the last of the 13 and carries the arrival number, which tells the otherwise
        // equal messages apart.
        m[12] = static_cast<std::uint8_t>(i);
        Dispatch_(m);
        if (i == 0)
        {
            EXPECT_EQ(unit.held->slotCount, 5);
        }
    }
    ASSERT_NE(unit.held, nullptr);
    // The first message made five slots. Growth comes as the fifth message takes the last of them,
    // not when a sixth finds none.
    EXPECT_EQ(unit.held->slotCount, 10) << "the fifth grows the queue by five";
    EXPECT_EQ(unit.held->usedCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(unit.held->buffer[static_cast<std::size_t>(i) * 26 + 12], i);
    // Replay empties the queue but leaves it on the unit, so held can still be read afterwards.
    ReplayUnitMessages(&unit);
    EXPECT_EQ(unit.held->usedCount, 0);

    // A unit that never updates cannot grow the client's memory without bound.
    for (int i = 0; i < HELD_QUEUE_MAX + 44; ++i)
        Dispatch_(sMessage(0x0D, 13, 0, 7));
    EXPECT_EQ(unit.held->usedCount, HELD_QUEUE_MAX);
    EXPECT_EQ(ClientGetReceiveStats().heldDropped, 44u);
    // The 6 are the message for the unknown unit and the five held ones. Replay adds nothing here,
    // as replayed messages do not reach the observer again.
    EXPECT_EQ(sSeen.size(), 6u + HELD_QUEUE_MAX + 44) << "the immediate handler runs for each";
}

TEST(JoinErrors, MapToExitReasons)
{
    const std::pair<std::uint32_t, int> cases[] = {{1, 0},   {6, 5},   {7, 10}, {21, 24}, {22, 9},
                                                   {23, 25}, {26, 28}, {27, 9}, {0, 9}};
    for (const auto& [code, reason] : cases)
    {
        EXPECT_EQ(JoinErrorToExitReason(code), reason) << code;
        // Without the reset a reason left by the case before could pass for this one: codes 27 and
        // 0 follow each other and both give 9.
        GameSessionReset();
        std::uint8_t m[5] = {0xB4};
        WriteLe32(m + 1, code);
        HandleSystemMessage(m, 5);
        EXPECT_EQ(GetGameExitState(), reason) << code;
    }
}

// The character file of 0xB3, against the real image checks of the character code.
class CharFileBack : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        AppWireClient();
        settings_.GAMETYPE = GAME_JOIN_TCP;
        std::strcpy(settings_.NAME, "Tester");
        ClientFreshState(settings_);
        ASSERT_TRUE(ClientCharFilePath("Tester", path_, sizeof path_));
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before a test reads it.
        std::ofstream(path_, std::ios::binary) << "the old save";
    }
    void TearDown() override { DataTblsFreeAllTables(); }

    static Bytes Image(const char* name)
    {
        std::uint32_t code = 0;
        Bytes image = CharImageWriteVector(CharNewCharacter(name, 3, true), 0, &code);
        EXPECT_EQ(code, 0u);
        return image;
    }
    // The file as the server sends it: chunks of up to 255 bytes, each naming the total.
    static void Send(const Bytes& file, std::uint32_t total, std::size_t chunk = 255, bool restart = false)
    {
        // The second condition lets an empty file still send one message. A file of 300 bytes goes
        // as chunks of 255 and 45.
        for (std::size_t at = 0; at < file.size() || at == 0; at += chunk)
        {
            const std::size_t n = std::min(chunk, file.size() - at);
            // Seven header bytes (id, chunk size, restart flag, four of total), then the data,
            // then one zero byte that counts in the length passed on. The chunk size has one byte,
            // hence the limit of 255.
            Bytes m(7 + n + 1, 0);
            m[0] = 0xB3;
            m[1] = static_cast<std::uint8_t>(n);
            m[2] = restart && at == 0;
            WriteLe32(&m[3], total);
            std::copy(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + n),
                      m.begin() + 7);
            HandleSystemMessage(m.data(), static_cast<int>(m.size()));
            if (file.empty())
                break;
        }
    }
    std::string Save() const { return SlurpFile(path_); }

    TempDir home_;
    // Must stay below home_, whose path it reads when it is built; members are destroyed in
    // reverse order, so the folder outlives it.
    ScopedDataHome data_{home_.path().string()};
    ProgramFolderScope folder_;
    LaunchSettings settings_{};
    char path_[1200] = {};
};

TEST_F(CharFileBack, AValidImageOfThisCharacterReplacesTheSaveAtomically)
{
    const Bytes image = Image("tester"); // the name is compared without regard to case
    Send(image, static_cast<std::uint32_t>(image.size()));
    EXPECT_EQ(ClientLastCharFileResult(), CharFileResult::Written);
    EXPECT_EQ(Save(), std::string(image.begin(), image.end()));
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path()))
        EXPECT_EQ(entry.path().extension(), ".vrs") << "no temporary left: " << entry.path();
    // An accepted image also updates the launch settings: its bytes 36 and 37, low byte first,
    // become the status word.
    EXPECT_EQ(settings_.StartStatusWord, ReadLe16(&image[36]));
}

TEST_F(CharFileBack, HostileTransfersNeverTouchTheSave)
{
    const Bytes image = Image("Tester");
    Bytes damaged = image;
    damaged[40] ^= 0xFF; // the checksum no longer holds
    struct Case
    {
        const char* what;
        Bytes file;
        std::uint32_t total;
        CharFileResult result;
    };
    // In the overflow case the first 255 bytes fit into 260 and the next 45 would make 300, so the
    // refusal comes at the second chunk.
    const Case cases[] = {
        {"total 0", {1, 2, 3}, 0, CharFileResult::RefusedTotal},
        {"total 7", {1, 2, 3}, 7, CharFileResult::RefusedTotal},
        {"total 8,193", {1, 2, 3}, CHAR_IMAGE_LIMIT + 1, CharFileResult::RefusedTotal},
        {"total 4 GB", {1, 2, 3}, 0xFFFFFFFF, CharFileResult::RefusedTotal},
        {"a chunk past the total", Bytes(300, 7), 260, CharFileResult::RefusedOverflow},
        {"another character", Image("Other"), 0, CharFileResult::RefusedImage},
        {"a damaged image", damaged, 0, CharFileResult::RefusedImage},
        {"no save magic", Bytes(400, 0), 0, CharFileResult::RefusedImage},
    };
    // Nothing is reset between the cases, so a refused transfer must not spoil the one after it.
    for (const Case& c : cases)
    {
        Send(c.file, c.total ? c.total : static_cast<std::uint32_t>(c.file.size()));
        EXPECT_EQ(ClientLastCharFileResult(), c.result) << c.what;
        EXPECT_EQ(Save(), "the old save") << c.what;
    }
    // In a game whose characters live on the server, nothing the server sends is written.
    SetGameType(GAME_REALM_JOIN);
    // This image carries the right name and an intact checksum, which leaves the game type as the
    // reason to refuse it.
    Send(image, static_cast<std::uint32_t>(image.size()));
    EXPECT_EQ(ClientLastCharFileResult(), CharFileResult::RefusedGameType);
    EXPECT_EQ(Save(), "the old save");
}

TEST_F(CharFileBack, TheRestartFlagStartsTheTransferOver)
{
    const Bytes image = Image("Tester");
    // One full chunk under the whole image's total leaves the transfer open, waiting for the rest.
    Send(Bytes(image.begin(), image.begin() + 255), static_cast<std::uint32_t>(image.size()));
    EXPECT_EQ(ClientLastCharFileResult(), CharFileResult::Receiving);
    // Without the flag the image would be added behind the 255 bytes already received and run past
    // the total.
    Send(image, static_cast<std::uint32_t>(image.size()), 255, true);
    EXPECT_EQ(ClientLastCharFileResult(), CharFileResult::Written);
    EXPECT_EQ(Save(), std::string(image.begin(), image.end()));
}
} // namespace
