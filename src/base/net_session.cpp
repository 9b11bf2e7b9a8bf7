// The network session core. Every operation on the players, their queues and
// the provider runs under the unit's recursive lock.
#include "base/net_session.h"

#include <cstring>
#include <iterator>
#include <new>

#include "base/crit_sect.h"
#include "base/event.h"
#include "base/log.h"
#include "base/memory.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/sync.h"

namespace
{
constexpr DWORD kEventClass = ZEvtFourCC("ZNET");
constexpr std::uintptr_t kEventSubtypes[] = {1, 2};
constexpr DWORD ERROR_NO_PROVIDER = 1204;
// Scaled by 1000 to match length * 1000 in ZNetSendPacket, whose quotient is in milliseconds.
constexpr DWORD kPacingOverhead = 64000; // per packet, in bytes x 1000

// The unit's whole state, reached through sNet(). The lock guards the rest, except where
// ZNetDestroy handles the event and the thread.
struct ZNetState
{
    CCritSect lock;
    const ZNetProvider* provider = nullptr;
    HMODULE providerModule = 0;
    std::uint8_t* sendBuffer = nullptr;
    std::uint32_t sendBufferSize = 0;
    void* pendingBuffer = nullptr;
    std::uint8_t localPlayerId = ZNET_NO_PLAYER;
    DWORD nextSendTime = 0;
    DWORD bytesSent = 0;
    DWORD packetDump = 1;
    ZLogDeferred dumpLog{};
    HANDLE wakeEvent = 0;
    HANDLE receiveThread = 0;
    volatile LONG stopReceiving = 0;
    // The lists are intrusive: the offset tells them where each player keeps its link, so linking
    // a player allocates nothing.
    TZList<ZNetPlayer> localPlayers{offsetof(ZNetPlayer, link)};
    TZList<ZNetPlayer> otherPlayers{offsetof(ZNetPlayer, link)};
    ZNetPacketQueue pending;
    ZNetPacketQueue remaining;

    ZNetState()
    {
        dumpLog.keepTimeStamps = 1;
        dumpLog.nameFromPreferences = 1;
        std::strcpy(dumpLog.name, ZNET_DUMP_PREF_KEY);
        dumpLog.valueName = ZNET_DUMP_PREF_VALUE;
    }
};

// Made once and never destroyed: shutdown may reach this unit after static destructors began.
ZNetState& sNet()
{
    // The object is built in static storage by placement new, so no destructor is registered for
    // it. A call from another unit's static initialiser also works, because the first call builds
    // it.
    alignas(ZNetState) static unsigned char storage[sizeof(ZNetState)];
    static ZNetState* state = new (storage) ZNetState();
    return *state;
}

// The unit starts before main, as the library's other units do.
[[maybe_unused]] const bool sNetStarted = (sNet(), true);

// Holds the lock for a scope, so early returns release it too. The public functions nest, for
// example ZNetBuildPacket into ZNetSendPacket into ZNetDumpPacket, and so depend on the lock being
// recursive.
class ZNetLock
{
  public:
    ZNetLock() { sNet().lock.Enter(); }
    ~ZNetLock() { sNet().lock.Leave(); }
    ZNetLock(const ZNetLock&) = delete;
    ZNetLock& operator=(const ZNetLock&) = delete;
};

constexpr const char* kTypeNames[] = {"TYPE_SYSTEM", "TYPE_MESSAGE", "TYPE_TURN", "TYPE_DATAGRAM"};
constexpr const char* kSystemNames[] = {
    "SYS_UNUSED",                 // 0
    "SYS_INITIALCONTACT",         // 1
    "SYS_CIRCUITCHECK",           // 2
    "SYS_CIRCUITCHECKRESPONSE",   // 3
    "SYS_PING",                   // 4
    "SYS_PINGRESPONSE",           // 5
    "SYS_PLAYERINFO",             // 6
    "SYS_PLAYERJOIN",             // 7
    "SYS_PLAYERJOIN_ACCEPTSTART", // 8
    "SYS_PLAYERJOIN_ACCEPTDONE",  // 9
    "SYS_PLAYERJOIN_REJECT",      // 10
    "SYS_PLAYERLEAVE",            // 11
    "SYS_DROPPLAYER",             // 12
    "SYS_NEWGAMEOWNER",           // 13
    "SYS_NEWGAMEMODE",            // 14
};

// Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
void sPut16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Numbers past the last type count as datagrams, as the dump names them.
std::uint8_t sTypeIndex(std::uint8_t type) { return type < ZNET_TYPE_COUNT ? type : std::uint8_t{TYPE_DATAGRAM}; }

std::uint16_t sGet16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The packet buffer has room to the next multiple of 4, always one spare byte at least.
std::uint32_t sBufferSize(std::uint32_t length) { return (length + 4) & ~3u; }

ZNetPlayer* sNewPlayer(TZList<ZNetPlayer>& list, std::uint8_t id)
{
    void* block = ZALLOC(sizeof(ZNetPlayer), ZMEM_ZERO);
    if (!block)
        return nullptr;
    // The constructor runs in place on the zeroed block, so the player must be released through
    // sFreePlayer, which calls the destructor and frees the block, and not with delete.
    auto* player = new (block) ZNetPlayer();
    player->createdTick = GetTickCount();
    player->playerId = id;
    list.LinkTail(player);
    return player;
}

void sFreeQueued(ZNetQueuedPacket* queued)
{
    // Unlinked first, while the link is still valid; sEmptyQueue also depends on it to reach the
    // next head.
    queued->link.Unlink();
    const ZNetProvider* provider = sNet().provider;
    // freeWhenEmptied marks a packet that sQueue took over from this unit's heap.
    if (queued->freeWhenEmptied || !provider || !provider->releasePacket)
    {
        if (queued->packet)
            ZFREE(queued->packet);
    }
    else
    {
        // The provider's received packets go back to it; it gave us three words for that.
        DWORD words[3] = {};
        std::memcpy(words, queued->address, sizeof words);
        provider->releasePacket(words);
    }
    ZFREE(queued);
}

void sEmptyQueue(ZNetPacketQueue& queue)
{
    while (ZNetQueuedPacket* queued = queue.Head())
        sFreeQueued(queued);
}

void sFreePlayer(ZNetPlayer* player)
{
    // The queues are emptied before the destructor runs, since their entries own packets that have
    // to be freed one by one.
    for (std::uint32_t t = 0; t < ZNET_TYPE_COUNT; ++t)
    {
        sEmptyQueue(player->sent[t]);
        sEmptyQueue(player->incoming[t]);
    }
    sEmptyQueue(player->further);
    player->link.Unlink();
    player->~ZNetPlayer();
    ZFREE(player);
}

// On TRUE the queue owns the packet and frees it with its entry. On FALSE the packet still belongs
// to the caller, who must free it. The address is copied, so the entry does not point into the
// player.
BOOL sQueue(ZNetPacketQueue& queue, const ZNetPlayer* target, std::uint8_t* packet, std::uint32_t length)
{
    auto* queued = static_cast<ZNetQueuedPacket*>(ZALLOC(sizeof(ZNetQueuedPacket), ZMEM_ZERO));
    if (!queued)
        return FALSE;
    new (queued) ZNetQueuedPacket();
    std::memcpy(queued->address, target->address, ZNET_ADDRESS_SIZE);
    queued->packet = packet;
    queued->length = length;
    queued->freeWhenEmptied = 1;
    queued->queuedTick = GetTickCount();
    queue.LinkTail(queued);
    return TRUE;
}

// Returns 0 while dumping is off or when the log could not be opened, and callers then skip their
// output. The first call with dumping on opens the log.
HZLOG sDumpLog()
{
    ZNetState& net = sNet();
    if (!net.packetDump)
        return 0;
    ZLogOpenDeferred(&net.dumpLog);
    return net.dumpLog.log;
}

void sRule(HZLOG log, char c)
{
    char line[ZNET_DUMP_RULE + 1];
    std::memset(line, c, ZNET_DUMP_RULE);
    line[ZNET_DUMP_RULE] = '\0';
    ZLogPrintf(log, "%s", line);
}
} // namespace

std::uint16_t ZNetChecksum(const std::uint8_t* bytes, std::size_t count)
{
    // Reduced as it goes, which equals one reduction at the end and cannot overflow.
    std::uint32_t s1 = 0, s2 = 0;
    // Runs from the last byte to the first; s2 sums the running s1, so the order of the bytes
    // matters. For the bytes 1, 2: s1 goes 2, 3 and s2 goes 2, 5, then h is 8 ^ 255 = 247 and the
    // low byte is 250 ^ 255 = 5, giving 0xF705. Both sums stay below 255, so neither result byte
    // is ever 0.
    for (std::size_t i = count; i-- > 0;)
    {
        s1 = (s1 + bytes[i]) % 255;
        s2 = (s2 + s1) % 255;
    }
    const std::uint32_t h = ((s1 + s2) % 255) ^ 255;
    return static_cast<std::uint16_t>(h * 256 + (((s1 + h) % 255) ^ 255));
}

// The fields go to fixed offsets instead of being copied as a struct, so padding and byte order
// cannot change the packet. ZNetReadHeader mirrors these offsets, and ZNetResendPacket uses 6 and
// 8 directly.
void ZNetWriteHeader(const ZNetPacketHeader& header, std::uint8_t out[ZNET_HEADER_SIZE])
{
    sPut16(out + 0, header.checksum);
    sPut16(out + 2, header.length);
    sPut16(out + 4, header.sequence);
    sPut16(out + 6, header.ack);
    out[8] = header.type;
    out[9] = header.subtype;
    out[10] = header.playerId;
    out[11] = header.flags;
}

bool ZNetReadHeader(const std::uint8_t* bytes, std::size_t size, ZNetPacketHeader* out)
{
    if (!bytes || !out || size < ZNET_HEADER_SIZE)
        return false;
    out->checksum = sGet16(bytes + 0);
    out->length = sGet16(bytes + 2);
    out->sequence = sGet16(bytes + 4);
    out->ack = sGet16(bytes + 6);
    out->type = bytes[8];
    out->subtype = bytes[9];
    out->playerId = bytes[10];
    out->flags = bytes[11];
    return true;
}

void ZNetStoreChecksum(std::uint8_t* packet, std::size_t length)
{
    MX_CHECK(packet != nullptr && length >= 2);
    // The first two bytes hold the checksum itself and are left out of it. Any later change to the
    // packet needs a new call.
    sPut16(packet, ZNetChecksum(packet + 2, length - 2));
}

const char* ZNetTypeName(std::uint8_t type) { return kTypeNames[sTypeIndex(type)]; }

const char* ZNetSystemSubtypeName(std::uint8_t subtype)
{
    return subtype < std::size(kSystemNames) ? kSystemNames[subtype] : "**UNKNOWN**";
}

ZNetPlayer* ZNetFindLocalPlayer(BOOL create)
{
    ZNetLock lock;
    ZNetState& net = sNet();
    ZNetPlayer* local = net.localPlayers.Head();
    // The new player takes the current local id, which is ZNET_NO_PLAYER until one has been
    // assigned.
    if (!local && create)
        local = sNewPlayer(net.localPlayers, net.localPlayerId);
    return local;
}

std::uint8_t ZNetGetLocalPlayerId()
{
    ZNetLock lock;
    return sNet().localPlayerId;
}

BOOL ZNetBuildPacket(ZNetPlayer* target, std::uint8_t type, std::uint8_t subtype, const void* payload,
                     std::uint32_t size)
{
    // The length field has 16 bits, so header and payload together may not pass 65535 bytes.
    if (!target || type >= ZNET_TYPE_COUNT || size > 0xFFFF - ZNET_HEADER_SIZE || (size && !payload))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ZNetLock lock;
    ZNetState& net = sNet();
    ZNetPlayer* local = ZNetFindLocalPlayer(TRUE);
    if (!local)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(ZNET_HEADER_SIZE) + size;
    // The size is rounded up past the length: a 17-byte packet gets 20 bytes, and a 16-byte one
    // gets 20 as well. The spare bytes are zero.
    auto* packet = static_cast<std::uint8_t*>(ZALLOC(sBufferSize(length), ZMEM_ZERO));
    if (!packet)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    ZNetPacketHeader header{};
    header.length = static_cast<std::uint16_t>(length);
    // Initial contact comes before any count is agreed.
    header.sequence = type == TYPE_SYSTEM && subtype == SYS_INITIALCONTACT ? 0 : ++target->nextSequence[type];
    // Each packet also acknowledges the last one received of its type.
    header.ack = target->lastReceived[type];
    header.type = type;
    header.subtype = subtype;
    header.playerId = net.localPlayerId;
    ZNetWriteHeader(header, packet);
    if (size)
        std::memcpy(packet + ZNET_HEADER_SIZE, payload, size);

    // Taken only now, because it covers both the finished header and the payload.
    ZNetStoreChecksum(packet, length);
    // A packet to ourselves skips the provider and goes straight into our own incoming queue,
    // which then owns it.
    if (target == local)
    {
        if (!sQueue(target->incoming[type], target, packet, length))
        {
            ZFREE(packet);
            return FALSE;
        }
        return TRUE;
    }
    // Datagrams are sent once and no copy is kept, so the packet is freed here whatever the send
    // returned.
    if (type == TYPE_DATAGRAM)
    {
        const BOOL sent = ZNetSendPacket(target, packet, length);
        ZFREE(packet);
        return sent;
    }
    // Other types are queued before they are sent, so that a copy is there for a resend. From here
    // on the queue owns the packet, and a failed send below must not free it.
    if (!sQueue(target->sent[type], target, packet, length))
    {
        ZFREE(packet);
        return FALSE;
    }
    return ZNetSendPacket(target, packet, length);
}

BOOL ZNetSendPacket(ZNetPlayer* target, std::uint8_t* packet, std::uint32_t length)
{
    ZNetLock lock;
    ZNetState& net = sNet();
    if (!packet || length < ZNET_HEADER_SIZE)
    {
        if (HZLOG log = sDumpLog())
        {
            sRule(log, '*');
            ZLogPrintf(log, "******   !!!! ConnSendPacket: Bad packet send !!!!    ******");
            // A null packet is dumped with length 0, so the dump prints its title and reads no
            // bytes.
            ZNetDumpPacket("ConnSendPacket", FALSE, packet, packet ? length : 0);
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ZNetDumpPacket("ConnSendPacket", FALSE, packet, length);
    if (net.provider && target)
    {
        const DWORD now = GetTickCount();
        // The signed difference survives the tick count's wrap: a send time of 0xFFFFFFF0 against
        // a tick of 0x10 gives -32, so it counts as past. Moving it up to now means idle time is
        // not saved up as credit.
        if (static_cast<LONG>(net.nextSendTime - now) < 0)
            net.nextSendTime = now;
        // Adds the time the packet takes on the line. 136 bytes at 10000 bytes per second give
        // (136000 + 64000) / 10000 = 20 ms. A rate of 0 adds nothing and must not reach the
        // division.
        if (net.provider->bytesPerSecond)
            net.nextSendTime += (length * 1000 + kPacingOverhead) / net.provider->bytesPerSecond;
        if (net.sendBuffer)
        {
            // The address goes in front of the packet in the send buffer, so both must fit;
            // otherwise nothing is sent.
            if (length >= ZNET_SEND_BUFFER_LIMIT || ZNET_ADDRESS_SIZE + length > net.sendBufferSize)
                return FALSE;
            std::memcpy(net.sendBuffer, target->address, ZNET_ADDRESS_SIZE);
            std::memcpy(net.sendBuffer + ZNET_ADDRESS_SIZE, packet, length);
        }
        if (net.provider->send)
            net.provider->send(1, target->address, packet, length);
        net.bytesSent += length;
    }
    // Runs even without a provider. The length was checked above, so the header read succeeds, and
    // the acknowledgement it carries is noted as the last one sent for that type.
    if (target)
    {
        ZNetPacketHeader header{};
        ZNetReadHeader(packet, length, &header);
        const std::uint8_t type = sTypeIndex(header.type);
        target->lastAckSent[type] = header.ack;
        target->typeWord[type] = 0;
    }
    return TRUE;
}

BOOL ZNetResendPacket(ZNetPlayer* target, std::uint8_t* packet, std::uint32_t length)
{
    // Bad arguments are passed on, so that ZNetSendPacket alone decides how they are refused and
    // reported.
    if (!target || !packet || length < ZNET_HEADER_SIZE)
        return ZNetSendPacket(target, packet, length);
    ZNetLock lock;
    // A resend carries the newest acknowledgement, so its checksum is taken afresh.
    const std::uint8_t type = sTypeIndex(packet[8]);
    // Rewrites the caller's packet in place; the sequence number and the payload stay as first
    // sent.
    sPut16(packet + 6, target->lastReceived[type]);
    ZNetStoreChecksum(packet, length);
    return ZNetSendPacket(target, packet, length);
}

void ZNetDumpPacket(const char* title, BOOL received, const std::uint8_t* packet, std::uint32_t length)
{
    ZNetLock lock;
    HZLOG log = sDumpLog();
    if (!log)
        return;
    sRule(log, '-');
    // Received packets are set 16 columns in, which tells the two directions apart in the log. The
    // indent goes back to 0 at the end.
    ZLogSetIndent(log, received ? 16 : 0);
    ZLogPrintf(log, "%s: (%d bytes)", title ? title : "", static_cast<int>(length));
    ZLogAddIndent(log, 2);
    ZNetPacketHeader h{};
    if (ZNetReadHeader(packet, length, &h))
    {
        ZLogPrintf(log, "Checksum: 0x%04X", h.checksum);
        ZLogPrintf(log, "Seq/Ack : %d, %d", h.sequence, h.ack);
        ZLogPrintf(log, "Type/Sub: %s=%d %s=%d", ZNetTypeName(h.type), h.type, ZNetSystemSubtypeName(h.subtype),
                   h.subtype);
        ZLogPrintf(log, "PlayerID: %d", h.playerId);
        ZLogPrintf(log, "Flags:    0x%02X%s%s%s%s%s%s", h.flags, h.flags ? " =" : "",
                   h.flags & MF_ACK ? " MF_ACK" : "", h.flags & MF_RESENDREQUEST ? " MF_RESENDREQUEST" : "",
                   h.flags & MF_FORWARDED ? " MF_FORWARDED" : "", h.flags & PF_JOINING ? " PF_JOINING" : "",
                   h.flags & PF_LEAVING ? " PF_LEAVING" : "");
    }
    if (packet && length)
        ZLogDump(log, packet, length);
    ZLogSetIndent(log, 0);
}

BOOL ZNetLeaveGame(DWORD reason)
{
    ZNetLock lock;
    ZNetState& net = sNet();
    if (!net.provider)
    {
        SetLastError(ERROR_NO_PROVIDER);
        return FALSE;
    }
    ZNetPlayer* local = net.localPlayers.Head();
    if (!local)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (local->joined && net.provider->leaveGame)
        net.provider->leaveGame();
    // The payload begins with two 32-bit values: the id of the player who leaves and the reason.
    std::uint8_t payload[ZNET_LEAVE_PAYLOAD_SIZE];
    const DWORD leaving = net.localPlayerId;
    std::memcpy(payload, &leaving, 4);
    std::memcpy(payload + 4, &reason, 4);
    for (ZNetPlayer* p = net.otherPlayers.Head(); p; p = net.otherPlayers.Next(p))
    {
        if (p->playerId == ZNET_NO_PLAYER)
            continue;
        const std::uint32_t length = ZNET_HEADER_SIZE + ZNET_LEAVE_PAYLOAD_SIZE;
        auto* packet = static_cast<std::uint8_t*>(ZALLOC(sBufferSize(length), ZMEM_ZERO));
        if (!packet)
            continue;
        // Built by hand rather than through ZNetBuildPacket, which would put the packet in the
        // player's sent queue. This one is freed a few lines down.
        ZNetPacketHeader header{};
        header.length = static_cast<std::uint16_t>(length);
        header.sequence = ++p->nextSequence[TYPE_SYSTEM];
        header.ack = p->lastReceived[TYPE_SYSTEM];
        header.type = TYPE_SYSTEM;
        header.subtype = SYS_PLAYERLEAVE;
        header.playerId = net.localPlayerId;
        ZNetWriteHeader(header, packet);
        std::memcpy(packet + ZNET_HEADER_SIZE, payload, sizeof payload);
        ZNetStoreChecksum(packet, length);
        ZNetSendPacket(p, packet, length);
        // The players are freed right after this, so no answer can be waited for. The notice is
        // repeated at once instead.
        for (std::uint32_t i = 0; i < ZNET_LEAVE_RESENDS; ++i)
            ZNetResendPacket(p, packet, length);
        ZFREE(packet);
        // Whatever is still in the sent queues goes out one last time before the queues are
        // emptied.
        for (std::uint32_t t = 0; t < ZNET_TYPE_COUNT; ++t)
            for (ZNetQueuedPacket* q = p->sent[t].Head(); q; q = p->sent[t].Next(q))
                ZNetResendPacket(p, q->packet, q->length);
    }
    if (net.pendingBuffer)
    {
        ZFREE(net.pendingBuffer);
        net.pendingBuffer = nullptr;
    }
    // Reset only after the sends, since their headers carry the id. It also keeps a later
    // ZNetDestroy from leaving the game again.
    net.localPlayerId = ZNET_NO_PLAYER;
    ZNetFreePlayers();
    return TRUE;
}

void ZNetFreePlayers()
{
    ZNetLock lock;
    ZNetState& net = sNet();
    while (ZNetPlayer* p = net.localPlayers.Head())
        sFreePlayer(p);
    while (ZNetPlayer* p = net.otherPlayers.Head())
        sFreePlayer(p);
}

void ZNetUnloadProvider()
{
    ZNetLock lock;
    ZNetState& net = sNet();
    if (net.providerModule)
    {
        // Must run while the module is still loaded.
        if (net.provider && net.provider->beforeRelease)
            net.provider->beforeRelease();
        FreeLibrary(net.providerModule);
        net.providerModule = 0;
    }
    net.provider = nullptr;
    if (net.sendBuffer)
    {
        ZFREE(net.sendBuffer);
        net.sendBuffer = nullptr;
        net.sendBufferSize = 0;
    }
    sEmptyQueue(net.remaining);
}

int ZNetDestroy()
{
    ZNetState& net = sNet();
    if (ZNetGetLocalPlayerId() < ZNET_NO_PLAYER)
        ZNetLeaveGame(ZNET_REASON_SHUTDOWN);
    // The receive thread is joined outside the lock, which it may be waiting for.
    if (net.wakeEvent && net.receiveThread)
    {
        // The flag is raised before the event, so that the thread finds it set when it wakes. It
        // is lowered again only once the thread has ended.
        InterlockedExchange(&net.stopReceiving, 1);
        SetEvent(net.wakeEvent);
        WaitForSingleObject(net.receiveThread, INFINITE);
        InterlockedExchange(&net.stopReceiving, 0);
        CloseHandle(net.receiveThread);
        net.receiveThread = 0;
    }
    if (net.wakeEvent)
    {
        CloseHandle(net.wakeEvent);
        net.wakeEvent = 0;
    }
    ZNetLock lock;
    sEmptyQueue(net.pending);
    for (std::uintptr_t subtype : kEventSubtypes)
        ZEvtUnregisterAll(kEventClass, subtype);
    // Players go before the provider is unloaded, because received packets in their queues are
    // handed back through its releasePacket.
    ZNetFreePlayers();
    ZNetUnloadProvider();
    return 1;
}

void ZNetSetPacketDump(BOOL on)
{
    ZNetLock lock;
    sNet().packetDump = on ? 1 : 0;
}

void ZNetResetDumpLog()
{
    ZNetLock lock;
    ZNetState& net = sNet();
    if (net.dumpLog.log)
        ZLogClose(net.dumpLog.log);
    // With the handle and the opened mark cleared, the next dump looks up the preference again and
    // can open another log.
    net.dumpLog.log = 0;
    net.dumpLog.opened = 0;
}

DWORD ZNetGetBytesSent()
{
    ZNetLock lock;
    // Counts header and payload of each packet handed to a provider, resends included, but not the
    // address.
    return sNet().bytesSent;
}
