// The belt's clicks and keys with items: the client's requests travel over a real loopback
// socket, the project's own server runs them with its command table, and its answers come
// back through the client's dispatch; the two copies of the items must then agree.
#include "client_items_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/huffman.h"
#include "net/net_client.h"
#include "support/socket_waits.h"

#include "client/core/senders.h"
#include "client/core/ui_entries.h"
#include "client/units/client_effects.h"
#include "client/units/unit_data.h"
#include "gameui/belt_items.h"
#include "gameui/control_panel.h"
#include "gameui/control_panel_input.h"
#include "platform/clock.h"
#include "proto/client_commands.h"
#include "proto/message_lengths.h"
#include "server/players/client_commands.h"
#include "tables/items/items.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The server end of the client's transport: a raw loopback socket the test reads.
class Peer
{
  public:
    Peer()
    {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listen_, 1);
        socklen_t n = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~Peer()
    {
        NetClientShutdown();
        if (fd_ >= 0)
            close(fd_);
        close(listen_);
    }
    bool Connect()
    {
        HuffmanInit();
        NetSetServerPort(port_);
        if (!NetClientInit(NET_MODE_REMOTE, "127.0.0.1"))
            return false;
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            return false;
        fd_ = accept(listen_, nullptr, nullptr);
        return WaitUntil([] { return NetClientStartReceiveThread() == NET_START_READY; });
    }
    // Every whole message the client sent within ms.
    std::vector<Bytes> Messages(int ms = 150)
    {
        Bytes stream;
        pollfd p{fd_, POLLIN, 0};
        while (poll(&p, 1, ms) == 1)
        {
            std::uint8_t buffer[4096];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            stream.insert(stream.end(), buffer, buffer + n);
        }
        std::vector<Bytes> out;
        std::size_t at = 0;
        int length = 0;
        while (at < stream.size() && NetClientPacketLength(stream.data() + at, stream.size() - at, &length) > 0 &&
               length > 0 && at + static_cast<std::size_t>(length) <= stream.size())
        {
            out.emplace_back(stream.begin() + static_cast<long>(at),
                             stream.begin() + static_cast<long>(at) + length);
            at += static_cast<std::size_t>(length);
        }
        if (at < stream.size())
            out.emplace_back(stream.begin() + static_cast<long>(at), stream.end());
        return out;
    }

  private:
    int listen_ = -1, fd_ = -1;
    std::uint16_t port_ = 0;
};

class BeltItems : public ClientItems
{
  protected:
    void SetUp() override
    {
        ClientItems::SetUp();
        if (HasFatalFailure())
            return;
        ClockSetManual(500000);
        PlrMsgInstallCommands();
        ClientSendersReset();
        ClientResetEffectCounts();
        ASSERT_TRUE(peer_.Connect());
        ClientUiEntries e{};
        e.setBeltColumnFlag = SetBeltSlotFilled;
        e.resetBeltHover = BeltResetHover;
        ClientSetUiEntries(e);
        for (int c = 0; c < 4; ++c)
            SetBeltSlotFilled(c, 0);
        BeltItemsInstall();
        BeltItemsResetNotes();
    }
    void TearDown() override
    {
        ClientSetUiEntries(ClientUiEntries{});
        ClockSetReal();
        ClientItems::TearDown();
    }

    // What the client sent since the last call, as whole messages.
    std::vector<Bytes> Sent() { return peer_.Messages(); }
    // Each sent message through the server's own command table, then its answers delivered.
    void Serve(const std::vector<Bytes>& sent)
    {
        for (const Bytes& m : sent)
            PlrMsgRunCommand(game_, owner_, m.data(), static_cast<int>(m.size()));
        Deliver();
    }
    // Past the send gate's window for a repeat of the same message.
    static void Later() { ClockAdvance(300); }

    Unit* InBelt(const char* code, int slot)
    {
        int reason = 0;
        Unit* item = OnCursor(code);
        EXPECT_NE(item, nullptr);
        EXPECT_EQ(ItemModePlaceInBelt(game_, owner_, item->unitId, slot, 0, &reason), 1);
        Deliver();
        return item;
    }

    Peer peer_;
};
} // namespace

// A potion put from the cursor into an empty box, then swapped with the one there; a second
// click before the server answers sends nothing.
TEST_F(BeltItems, APotionIsPutThenSwappedAndASecondClickWaitsForTheServer)
{
    Unit* first = OnCursor("hp1");
    ASSERT_NE(first, nullptr);
    Deliver();
    BeltClickBox(0);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    Bytes put(9, 0);
    put[0] = CCMD_PUT_IN_BELT;
    WriteLe32(put.data() + 1, first->unitId); // box 0
    EXPECT_EQ(sent[0], put);
    EXPECT_EQ(static_cast<int>(sent[0].size()), ProtoClientFixedLength(CCMD_PUT_IN_BELT));
    Later();
    BeltClickBox(0); // still blocked: the answer has not come
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(BeltItemsGetNotes().dropSounds, 2u) << "the drop sound plays on each click";
    Serve(sent);
    ExpectSameCopy("the potion put into box 0");
    EXPECT_EQ(first->mode, ITEM_MODE_BELT);
    EXPECT_EQ(BeltSlotFilled(0), 1);
    EXPECT_FALSE(CUnitHasState(FindUnit(first->unitId, CUNIT_ITEM), 54)) << "the answer clears the block";

    Unit* second = OnCursor("hp1");
    ASSERT_NE(second, nullptr);
    Deliver();
    Later();
    BeltClickBox(0);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], CCMD_SWAP_BELT_ITEM);
    EXPECT_EQ(ReadLe32(sent[0].data() + 1), second->unitId);
    EXPECT_EQ(ReadLe32(sent[0].data() + 5), first->unitId);
    Serve(sent);
    ExpectSameCopy("the potions swapped");
    EXPECT_EQ(InventoryGetCursorItem(owner_->inventory), first);
    EXPECT_EQ(second->mode, ITEM_MODE_BELT);

    // With nothing on the cursor a click takes the box's item.
    ASSERT_TRUE(DropCursor(first));
    Later();
    BeltClickBox(0);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    Bytes take(5, 0);
    take[0] = CCMD_TAKE_FROM_BELT;
    WriteLe32(take.data() + 1, second->unitId);
    EXPECT_EQ(sent[0], take);
    Serve(sent);
    ExpectSameCopy("the potion taken off the belt");
    EXPECT_EQ(BeltSlotFilled(0), 0);
}

// The number keys use the four lowest boxes: the potion goes to the server and is drunk; an
// empty box's key does nothing; a quest item is read instead; an unusable one says so.
TEST_F(BeltItems, TheNumberKeysUseTheLowestBoxes)
{
    Unit* potion = InBelt("hp1", 1);
    ASSERT_NE(potion, nullptr);
    EXPECT_EQ(BeltSlotFilled(1), 1);
    BeltUseSlot(0); // empty
    EXPECT_TRUE(Sent().empty());
    BeltUseSlot(1);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], CCMD_USE_BELT_ITEM);
    EXPECT_EQ(ReadLe32(sent[0].data() + 1), potion->unitId);
    EXPECT_EQ(ReadLe32(sent[0].data() + 5), 0u) << "not on a hireling";
    EXPECT_EQ(static_cast<int>(sent[0].size()), ProtoClientFixedLength(CCMD_USE_BELT_ITEM));
    Later();
    BeltUseSlot(1);
    EXPECT_TRUE(Sent().empty()) << "blocked until the server answers";
    const std::uint32_t potionId = potion->unitId;
    Serve(sent);
    ExpectSameCopy("the potion drunk");
    EXPECT_EQ(FindUnit(potionId, CUNIT_ITEM), nullptr);

    // A scroll the tables call a quest item is read, never sent.
    Unit* scroll = InBelt("isc", 2);
    ASSERT_NE(scroll, nullptr);
    auto* row = const_cast<ItemsRecord*>(ItemsGetBaseRecord(scroll));
    const std::int8_t quest = row->nQuest;
    row->nQuest = 1;
    BeltUseItem(2, false);
    row->nQuest = quest;
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(BeltItemsGetNotes().readItem, scroll->unitId);

    // An item its row does not let be used makes the hero say so.
    const std::int8_t useable = row->nUseable;
    row->nUseable = 0;
    BeltUseItem(2, false);
    row->nUseable = useable;
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(ClientGetEffectCounts().lastVoice, 20);
}
