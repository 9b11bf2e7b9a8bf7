/*
 * Answers how long a packet is from its first bytes, and keeps the transport's settings and the
 * client's two lists of received packets. A measure looks the id up in the table of its direction
 * and turns to a rule when the length depends on the contents; it yields a length, a need for more
 * bytes, or a refusal. NetServerValidatePacket builds on the client measure to pick a queue and a
 * spam weight. Packets enter a list through NetAppendPacket, under a lock the caller holds, and
 * leave through NetPopPacket, which takes the lock itself. Settings, lists and lock share
 * sNetCoreState, and the lock must be created before the lists are used.
 */
#include "net/net_core.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>

#include "platform/clock.h"
#include "util/mem.h"

namespace
{
inline constexpr std::int32_t V = -1; // a variable length with a rule of its own

// clang-format off
constexpr std::int32_t kServerLengths[NET_SERVER_IDS] = {
    1, 8, 1, 12, 1, 1, 1, 6, 6, 11,
    6, 6, 9, 13, 12, 16, 16, 8, 26, 14,
    18, 11, V, 0, 15, 2, 2, 3, 5, 3,
    4, 6, 10, 12, 12, 13, 90, 90, V, 40,
    103, 97, 15, 0, 8, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, V, 8, 13, 0, 6, 0, 0, 13,
    0, 11, 11, 0, 0, 0, 16, 17, 7, 1,
    15, 14, 42, 10, 3, 0, 0, 14, 7, 26,
    40, V, 5, 6, 38, 5, 7, 2, 7, 21,
    0, 7, 7, 16, 21, 12, 12, 16, 16, 10,
    1, 1, 1, 1, 1, 32, 10, 13, 6, 2,
    21, 6, 13, 8, 6, 18, 5, 10, 0, 20,
    29, 0, 0, 0, 0, 0, 0, 2, 6, 6,
    11, 7, 10, 33, 13, 26, 6, 8, V, 13,
    9, 1, 7, 16, 17, 7, V, V, 7, 8,
    10, 7, 8, 24, 3, 8, V, 7, V, 7,
    V, 7, V, 0, V, V, 1, 0, 53, V,
    5,
};

// Indexed by the first byte of a packet. A positive entry is the whole length with the id byte
// counted, and 0 marks an id that is refused. The V entries, 0x14, 0x15, 0x66 and 0x6C, each need
// a case in sClientRule; without one the id falls to its default and is refused too.
constexpr std::int32_t kClientLengths[NET_CLIENT_IDS] = {
    0, 5, 9, 5, 9, 5, 9, 9, 5, 9,
    9, 1, 5, 9, 9, 5, 9, 9, 1, 9,
    V, V, 13, 5, 17, 5, 9, 9, 3, 9,
    9, 17, 13, 9, 5, 9, 5, 9, 13, 9,
    9, 9, 9, 0, 0, 1, 3, 9, 9, 9,
    17, 17, 5, 17, 9, 5, 13, 5, 3, 3,
    9, 5, 5, 3, 1, 1, 1, 1, 17, 9,
    13, 13, 1, 9, 0, 9, 5, 3, 0, 7,
    9, 9, 5, 1, 1, 0, 0, 0, 3, 17,
    0, 0, 0, 7, 6, 5, 1, 3, 5, 5,
    0, 0, V, 46, 37, 1, 1, 1, V, 13,
    1, 0, 1,
};
// clang-format on

inline constexpr std::uint8_t CLIENT_ID_LONG = 0xFF;
inline constexpr int CLIENT_ID_LONG_LENGTH = 16;
inline constexpr int CLIENT_FIRST_INVALID = NET_CLIENT_IDS;
// Ids from 103 up go to queue 0 and lower ones to queue 1 in NetServerValidatePacket.
inline constexpr int CLIENT_FIRST_HOST_ID = 103;
// The largest length word that is believed: 509 plus the 3 bytes in front gives 512, inside
// NET_MAX_PACKET. With 510 or more the packet counts as those 3 bytes alone.
inline constexpr int WORD_LENGTH_CAP = 509;

// The packet lock guards the lists and their tails. Mode, port and address are plain fields, read
// and written without it.
struct NetCoreState
{
    std::int32_t mode = NET_MODE_REMOTE;
    std::uint16_t port = NET_DEFAULT_PORT;
    std::uint32_t listenAddress = INADDR_ANY;
    CRITICAL_SECTION packetLock;
    bool lockReady = false;
    NetPacketNode* gameList = nullptr;
    NetPacketNode* systemList = nullptr;
    // The last node of each list: appends do not walk a list a flooding peer made long.
    // Valid while the list is not empty (nodes leave from the head only).
    NetPacketNode* gameTail = nullptr;
    NetPacketNode* systemTail = nullptr;
};
NetCoreState sNetCoreState;

// Results of the internal length rules.
enum LengthResult
{
    LENGTH_NEVER = -1, // no rule can measure these bytes
    LENGTH_MORE = 0,   // more bytes are needed
    LENGTH_OK = 1,
};

// Reads a little-endian 16-bit value, so the bytes 34 12 give 0x1234. Callers make sure both bytes
// have arrived.
int sWord(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// Length of a NUL-terminated string at offset, or -1 when its terminator is not present.
int sStringLength(const std::uint8_t* data, std::size_t available, std::size_t offset)
{
    // Also keeps the subtraction below from wrapping around when the offset lies past the bytes
    // received.
    if (offset >= available)
        return -1;
    const void* end = std::memchr(data + offset, 0, available - offset);
    return end ? static_cast<int>(static_cast<const std::uint8_t*>(end) - (data + offset)) : -1;
}

// Handles the ids marked V in kServerLengths. Each case waits for a minimum number of bytes before
// it reads a length field, so no field is read past the end. A result may still be 0, as for 0x3E
// with a zero second byte; NetServerMeasure refuses that.
int sServerRule(const std::uint8_t* data, std::size_t available, int* length)
{
    auto need = [&](std::size_t n) { return available >= n; };
    switch (data[0])
    {
    case 0x16:
        if (!need(13))
            return LENGTH_MORE;
        *length = sWord(data + 1);
        return LENGTH_OK;
    case 0x26:
    {
        if (!need(10))
            return LENGTH_MORE;
        const int a = sStringLength(data, available, 10);
        if (a < 0)
            return LENGTH_MORE;
        // The second string starts behind the 10-byte head, the first string and its NUL. Strings
        // of 3 and 2 characters give 3 + 2 + 12 = 17 bytes, both terminators included.
        const int b = sStringLength(data, available, 11 + static_cast<std::size_t>(a));
        if (b < 0)
            return LENGTH_MORE;
        *length = a + b + 12;
        return LENGTH_OK;
    }
    case 0x3E:
        if (!need(2))
            return LENGTH_MORE;
        *length = data[1];
        return LENGTH_OK;
    case 0x5B:
        if (!need(34))
            return LENGTH_MORE;
        *length = sWord(data + 1);
        return LENGTH_OK;
    case 0x94:
        if (!need(9))
            return LENGTH_MORE;
        *length = 3 * data[1] + 6;
        return LENGTH_OK;
    case 0x9C:
    case 0x9D:
        if (!need(3))
            return LENGTH_MORE;
        *length = data[2];
        return LENGTH_OK;
    case 0xA6:
        if (!need(4))
            return LENGTH_MORE;
        *length = sWord(data + 2);
        return LENGTH_OK;
    case 0xA8:
    case 0xAA:
        if (!need(7))
            return LENGTH_MORE;
        *length = data[6];
        return LENGTH_OK;
    case 0xAC:
        if (!need(13))
            return LENGTH_MORE;
        *length = data[12];
        return LENGTH_OK;
    case 0xAE:
    {
        if (!need(3))
            return LENGTH_MORE;
        const int w = sWord(data + 1);
        *length = w > WORD_LENGTH_CAP ? 3 : w + 3;
        return LENGTH_OK;
    }
    // The connect-info message. Second bytes 0 and 1 both measure 2 bytes, which fits the two
    // forms the server sends; a second byte of 5 would measure 6.
    case 0xAF:
        if (!need(2))
            return LENGTH_MORE;
        *length = data[1] == 0 ? 2 : data[1] + 1;
        return LENGTH_OK;
    case 0xB3:
        if (!need(8))
            return LENGTH_MORE;
        *length = data[1] + 7;
        return LENGTH_OK;
    default:
        return LENGTH_NEVER;
    }
}

int sClientRule(const std::uint8_t* data, std::size_t available, int* length)
{
    switch (data[0])
    {
    case 0x14:
    case 0x15:
    {
        if (available < 3)
            return LENGTH_MORE;
        const int a = sStringLength(data, available, 3);
        if (a < 0)
            return LENGTH_MORE;
        const int b = sStringLength(data, available, 4 + static_cast<std::size_t>(a));
        if (b < 0)
            return LENGTH_MORE;
        // Behind the 3-byte head and two terminated strings sits a count byte. Strings of 2 and 0
        // characters put it at index 7, and a count of 4 makes the packet 12 bytes. The count is
        // read as signed, so the sum can drop below 1, which sClientMeasure refuses.
        const std::size_t countAt = static_cast<std::size_t>(a + b + 5);
        if (countAt >= available)
            return LENGTH_MORE;
        *length = a + b + 6 + static_cast<std::int8_t>(data[countAt]);
        return LENGTH_OK;
    }
    case 0x66:
    {
        if (available < 3)
            return LENGTH_MORE;
        const int w = sWord(data + 1);
        *length = w > WORD_LENGTH_CAP ? 3 : w + 3;
        return LENGTH_OK;
    }
    case 0x6C:
        if (available < 6)
            return LENGTH_MORE;
        *length = data[1] + 7;
        return LENGTH_OK;
    default:
        return LENGTH_NEVER;
    }
}
} // namespace

// Shared with the client side: LENGTH_NEVER for bytes no rule can measure, a length of 0
// included (a packet of no bytes would stall every stream).
int NetServerMeasure(const std::uint8_t* data, std::size_t available, int* length)
{
    if (available == 0)
        return LENGTH_MORE;
    // Must come before the lookup: the table ends at id 0xB4.
    if (data[0] >= NET_SERVER_IDS)
        return LENGTH_NEVER;
    const std::int32_t entry = kServerLengths[data[0]];
    if (entry == 0)
        return LENGTH_NEVER;
    if (entry > 0)
    {
        *length = entry;
        return LENGTH_OK;
    }
    // The rule writes to a local, so the caller's length stays untouched unless the result is
    // LENGTH_OK.
    int computed = 0;
    const int result = sServerRule(data, available, &computed);
    if (result != LENGTH_OK)
        return result;
    if (computed < 1)
        return LENGTH_NEVER;
    *length = computed;
    return LENGTH_OK;
}

// The counterpart of NetServerMeasure for what a client sends. LENGTH_OK means the length is
// known, not that the whole packet has arrived.
static int sClientMeasure(const std::uint8_t* data, std::size_t available, int* length)
{
    if (available == 0)
        return LENGTH_MORE;
    // This id lies outside the table, so it has to be picked out before the range check below.
    if (data[0] == CLIENT_ID_LONG)
    {
        *length = CLIENT_ID_LONG_LENGTH;
        return LENGTH_OK;
    }
    if (data[0] >= CLIENT_FIRST_INVALID)
        return LENGTH_NEVER;
    const std::int32_t entry = kClientLengths[data[0]];
    if (entry == 0)
        return LENGTH_NEVER;
    if (entry > 0)
    {
        *length = entry;
        return LENGTH_OK;
    }
    int computed = 0;
    const int result = sClientRule(data, available, &computed);
    if (result != LENGTH_OK)
        return result;
    if (computed < 1)
        return LENGTH_NEVER;
    *length = computed;
    return LENGTH_OK;
}

void NetSetMode(std::int32_t mode) { sNetCoreState.mode = mode; }

std::int32_t NetGetMode() { return sNetCoreState.mode; }

bool NetIsInProcess()
{
    return sNetCoreState.mode == NET_MODE_IN_PROCESS || sNetCoreState.mode == NET_MODE_IN_PROCESS_DELAYED;
}

void NetSetServerPort(std::uint16_t port) { sNetCoreState.port = port; }

std::uint16_t NetGetServerPort() { return sNetCoreState.port; }

void NetSetListenAddress(std::uint32_t address) { sNetCoreState.listenAddress = address; }

std::uint32_t NetGetListenAddress() { return sNetCoreState.listenAddress; }

// Folds "more bytes needed" and "never measurable" into 0. A caller that must tell a short read
// from a broken stream needs NetServerMeasure.
int NetServerPacketLength(const std::uint8_t* data, std::size_t available, int* length)
{
    return NetServerMeasure(data, available, length) == LENGTH_OK ? 1 : 0;
}

// Unlike its server counterpart, returns the length itself on success.
int NetClientPacketLength(const std::uint8_t* data, std::size_t available, int* length)
{
    int measured = 0;
    if (sClientMeasure(data, available, &measured) != LENGTH_OK)
        return 0;
    *length = measured;
    return measured;
}

// Judges the bytes at the head of a client's stream. The output values are written only once a
// complete packet with an accepted id is there; on NET_CHECK_MORE and NET_CHECK_INVALID they are
// left alone.
int NetServerValidatePacket(const std::uint8_t* data, std::size_t available, int* length, int* skip, int* queue,
                            int* weight, std::int32_t clientId, std::uint32_t clientValue, std::uint32_t)
{
    if (available == 0)
        return NET_CHECK_MORE;
    if (data[0] >= CLIENT_FIRST_INVALID && data[0] != CLIENT_ID_LONG)
        return NET_CHECK_INVALID;
    int measured = 0;
    const int result = sClientMeasure(data, available, &measured);
    // Bytes that no amount of further input makes measurable would stall the stream.
    if (result == LENGTH_NEVER)
        return NET_CHECK_INVALID;
    if (result == LENGTH_MORE)
        return NET_CHECK_MORE;
    // Refused as soon as the length is known, before the check below would wait for the rest of an
    // oversized packet.
    if (measured > NET_MAX_PACKET)
        return NET_CHECK_INVALID;
    // A fixed-length id is measured from its first byte alone, so a 9-byte packet can reach this
    // point with 1 byte received.
    if (static_cast<std::size_t>(measured) > available)
        return NET_CHECK_MORE;
    if (data[0] == CLIENT_ID_LONG)
        return NET_CHECK_INVALID;
    *skip = 0;
    *length = measured;
    *weight = NET_SPAM_WEIGHT;
    // Client id 0, which NetServerReceiveLocal passes, is never a stray, whatever its value.
    if (data[0] < CLIENT_FIRST_HOST_ID)
    {
        *queue = 1;
        // A remote connection has a game value once it joined: before that no game takes its
        // commands, so they cost it spam instead of a place in the queue.
        return clientId != 0 && clientValue == 0 ? NET_CHECK_STRAY : NET_CHECK_QUEUE;
    }
    *queue = 0;
    return NET_CHECK_QUEUE_WEIGHTED;
}

void NetCreatePacketLock()
{
    if (!sNetCoreState.lockReady)
        InitializeCriticalSection(&sNetCoreState.packetLock);
    sNetCoreState.lockReady = true;
}

// Free the lists before this call: NetFreePacketList does nothing once lockReady is false.
void NetDeletePacketLock()
{
    if (sNetCoreState.lockReady)
        DeleteCriticalSection(&sNetCoreState.packetLock);
    sNetCoreState.lockReady = false;
}

CRITICAL_SECTION* NetGetPacketLock() { return &sNetCoreState.packetLock; }

// Hands out the address of the head, by which NetAppendPacket also recognises the list and finds
// its tail.
NetPacketNode** NetGetGameList() { return &sNetCoreState.gameList; }

NetPacketNode** NetGetSystemList() { return &sNetCoreState.systemList; }

void NetAppendPacket(NetPacketNode** list, const std::uint8_t* data, int length, std::uint32_t arrivalTick)
{
    auto* node = static_cast<NetPacketNode*>(MEM_ALLOC(sizeof(NetPacketNode), 0));
    const int copied = std::clamp(length, 0, NET_MAX_PACKET);
    std::memcpy(node->data, data, static_cast<std::size_t>(copied));
    node->length = length;
    node->arrivalTick = arrivalTick;
    node->next = nullptr;
    // A list other than the two kept here has no stored tail and is walked to its end.
    NetPacketNode** tail = list == &sNetCoreState.gameList     ? &sNetCoreState.gameTail
                           : list == &sNetCoreState.systemList ? &sNetCoreState.systemTail
                                                               : nullptr;
    // The head is tested first because the tail is not cleared when a list runs empty; following
    // it then would touch a freed node.
    if (!*list)
        *list = node;
    else if (tail && *tail)
        (*tail)->next = node;
    else
    {
        NetPacketNode* at = *list;
        while (at->next)
            at = at->next;
        at->next = node;
    }
    if (tail)
        *tail = node;
}

// Takes the oldest packet off a list and returns its length, or -1 when there is no lock, no
// packet, or the packet is still held back.
int NetPopPacket(NetPacketNode** list, void* buffer, int size)
{
    if (!sNetCoreState.lockReady)
        return -1;
    EnterCriticalSection(&sNetCoreState.packetLock);
    NetPacketNode* head = *list;
    // The unsigned difference survives a wrap of the tick counter: arrival at 0xFFFFFF00 and now
    // 0x100 gives 512 ms, past the 500 ms hold. Looking at the head is enough, since appends go to
    // the end.
    if (!head || (sNetCoreState.mode == NET_MODE_IN_PROCESS_DELAYED &&
                  static_cast<std::uint32_t>(GetTickCount() - head->arrivalTick) < NET_HOLD_MS))
    {
        LeaveCriticalSection(&sNetCoreState.packetLock);
        return -1;
    }
    // A buffer that is too small gets the front of the packet and the remainder is lost with the
    // node, though the full length is still returned.
    const int copied = std::min({std::max(size, 0), NET_MAX_PACKET, head->length});
    std::memcpy(buffer, head->data, static_cast<std::size_t>(copied));
    *list = head->next;
    const int length = head->length;
    LeaveCriticalSection(&sNetCoreState.packetLock);
    // The node is already unlinked, so it can be freed outside the lock.
    MEM_FREE(head);
    return length;
}

int NetClientPopGamePacket(void* buffer, int size) { return NetPopPacket(&sNetCoreState.gameList, buffer, size); }

int NetClientPopSystemPacket(void* buffer, int size)
{
    return NetPopPacket(&sNetCoreState.systemList, buffer, size);
}

int NetFreePacketList(NetPacketNode** list)
{
    if (!sNetCoreState.lockReady)
        return 1;
    EnterCriticalSection(&sNetCoreState.packetLock);
    for (NetPacketNode* n = *list; n;)
    {
        NetPacketNode* next = n->next;
        MEM_FREE(n);
        n = next;
    }
    *list = nullptr;
    LeaveCriticalSection(&sNetCoreState.packetLock);
    return 1;
}

// errno belongs to the calling thread and later calls may overwrite it, so read it right after the
// failure.
int NetGetLastSocketError() { return errno; }
