// The network session core: players with per-type packet queues, the 12-byte
// packet header with its checksum, sending through a provider's function table,
// and the packet-dump log. No provider is ever installed in this game (its
// traffic goes through the packet transport in src/net/), so at run time only
// the unit's start and ZNetDestroy at shutdown do anything.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/list.h"
#include "platform/win32/win32_types.h"

inline constexpr std::size_t ZNET_HEADER_SIZE = 12;
inline constexpr std::size_t ZNET_ADDRESS_SIZE = 16;
inline constexpr std::uint32_t ZNET_TYPE_COUNT = 4;
inline constexpr std::uint8_t ZNET_NO_PLAYER = 255;
// Packets this large or larger do not fit the provider's send buffer behind the address.
inline constexpr std::uint32_t ZNET_SEND_BUFFER_LIMIT = 7937;
inline constexpr std::uint32_t ZNET_LEAVE_PAYLOAD_SIZE = 8;
inline constexpr std::uint32_t ZNET_LEAVE_RESENDS = 2;
inline constexpr std::uint32_t ZNET_REASON_SHUTDOWN = 3;
inline constexpr std::size_t ZNET_DUMP_RULE = 60;
inline constexpr const char* ZNET_DUMP_PREF_KEY = "Internal";
inline constexpr const char* ZNET_DUMP_PREF_VALUE = "ZNet Packet Dump";

enum ZNetPacketType : std::uint8_t
{
    TYPE_SYSTEM = 0,
    TYPE_MESSAGE = 1,
    TYPE_TURN = 2,
    TYPE_DATAGRAM = 3,
};

enum ZNetSystemSubtype : std::uint8_t
{
    SYS_UNUSED = 0,
    SYS_INITIALCONTACT = 1,
    SYS_CIRCUITCHECK = 2,
    SYS_CIRCUITCHECKRESPONSE = 3,
    SYS_PING = 4,
    SYS_PINGRESPONSE = 5,
    SYS_PLAYERINFO = 6,
    SYS_PLAYERJOIN = 7,
    SYS_PLAYERJOIN_ACCEPTSTART = 8,
    SYS_PLAYERJOIN_ACCEPTDONE = 9,
    SYS_PLAYERJOIN_REJECT = 10,
    SYS_PLAYERLEAVE = 11,
    SYS_DROPPLAYER = 12,
    SYS_NEWGAMEOWNER = 13,
    SYS_NEWGAMEMODE = 14,
};

inline constexpr std::uint8_t MF_ACK = 0x01;
inline constexpr std::uint8_t MF_RESENDREQUEST = 0x02;
inline constexpr std::uint8_t MF_FORWARDED = 0x04;
inline constexpr std::uint8_t PF_JOINING = 0x04; // the same bit, named for joins
inline constexpr std::uint8_t PF_LEAVING = 0x08;

// The header as fields; on the wire it is little-endian in this order.
struct ZNetPacketHeader
{
    std::uint16_t checksum;
    std::uint16_t length; // header included
    std::uint16_t sequence;
    std::uint16_t ack;
    std::uint8_t type;
    std::uint8_t subtype;
    std::uint8_t playerId;
    std::uint8_t flags;
};

struct ZNetQueuedPacket
{
    TZLink link;
    std::uint8_t address[ZNET_ADDRESS_SIZE];
    std::uint8_t* packet;
    std::uint32_t length;
    std::uint32_t freeWhenEmptied; // 1: ours to free; otherwise handed back to the provider
    DWORD queuedTick;
    DWORD nextSendTime;
};

struct ZNetPacketQueue : TZList<ZNetQueuedPacket>
{
    ZNetPacketQueue() : TZList<ZNetQueuedPacket>(offsetof(ZNetQueuedPacket, link)) {}
};

struct ZNetPlayer
{
    TZLink link;
    std::uint8_t address[ZNET_ADDRESS_SIZE];
    DWORD createdTick;
    ZNetPacketQueue sent[ZNET_TYPE_COUNT];     // not yet acknowledged
    ZNetPacketQueue incoming[ZNET_TYPE_COUNT]; // addressed to the local player
    ZNetPacketQueue further;
    std::uint16_t nextSequence[ZNET_TYPE_COUNT];
    std::uint16_t lastReceived[ZNET_TYPE_COUNT];
    std::uint16_t lastAckSent[ZNET_TYPE_COUNT];
    DWORD typeWord[ZNET_TYPE_COUNT]; // cleared on every send
    DWORD joined;
    std::uint8_t playerId;
};

// What a provider supplies, by its table slot.
struct ZNetProvider
{
    void (*beforeRelease)();                     // slot 2
    void (*releasePacket)(const DWORD words[3]); // slot 3
    BOOL (*send)(DWORD one, const std::uint8_t address[ZNET_ADDRESS_SIZE], const void* bytes, DWORD length); // 14
    void (*leaveGame)(); // slot 17
    DWORD bytesPerSecond;
};

std::uint16_t ZNetChecksum(const std::uint8_t* bytes, std::size_t count);
void ZNetWriteHeader(const ZNetPacketHeader& header, std::uint8_t out[ZNET_HEADER_SIZE]);
// False when fewer than 12 bytes are present.
bool ZNetReadHeader(const std::uint8_t* bytes, std::size_t size, ZNetPacketHeader* out);
// Stores the checksum of bytes 2 to the end in bytes 0 and 1.
void ZNetStoreChecksum(std::uint8_t* packet, std::size_t length);
const char* ZNetTypeName(std::uint8_t type);
const char* ZNetSystemSubtypeName(std::uint8_t subtype);

// The local player's record, made on demand when create is set.
ZNetPlayer* ZNetFindLocalPlayer(BOOL create);
std::uint8_t ZNetGetLocalPlayerId();
// FALSE with ERROR_INVALID_PARAMETER for an unknown type or a payload too long for the length field.
BOOL ZNetBuildPacket(ZNetPlayer* target, std::uint8_t type, std::uint8_t subtype, const void* payload,
                     std::uint32_t size);
BOOL ZNetSendPacket(ZNetPlayer* target, std::uint8_t* packet, std::uint32_t length);
BOOL ZNetResendPacket(ZNetPlayer* target, std::uint8_t* packet, std::uint32_t length);
void ZNetDumpPacket(const char* title, BOOL received, const std::uint8_t* packet, std::uint32_t length);
BOOL ZNetLeaveGame(DWORD reason);
void ZNetFreePlayers();
void ZNetUnloadProvider();
// The unit's shutdown; always 1.
int ZNetDestroy();

// Internal, shared with the tests.
void ZNetSetPacketDump(BOOL on);
// Closes the dump log so the next dump reads its name from the preferences again.
void ZNetResetDumpLog();
DWORD ZNetGetBytesSent();
