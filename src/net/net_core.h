// What both sides of the game-packet transport share: the mode, the packet
// length rules of both directions, the check of client packets, and the
// client's game and system lists with the packet lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sync.h"

enum NetMode : std::int32_t
{
    NET_MODE_REMOTE = 0,
    NET_MODE_IN_PROCESS = 1,
    NET_MODE_IN_PROCESS_DELAYED = 2,
};

inline constexpr int NET_MAX_PACKET = 516;
// A frame: a one- or two-byte length, then the compressed packet.
inline constexpr int NET_MAX_COMPRESSED = 1032;
inline constexpr int NET_MAX_FRAME = NET_MAX_COMPRESSED + 2; // 1034
inline constexpr int NET_FRAME_ONE_BYTE_MAX = 239;
inline constexpr std::uint16_t NET_DEFAULT_PORT = 4000;
inline constexpr std::uint32_t NET_HOLD_MS = 500; // visibility delay of the delayed mode
inline constexpr int NET_SERVER_IDS = 181;
inline constexpr int NET_CLIENT_IDS = 113;
inline constexpr std::uint8_t NET_SYSTEM_FIRST = 0xAF;
inline constexpr std::uint8_t NET_SYSTEM_LAST = 0xB4;
inline constexpr int NET_SPAM_WEIGHT = 100;

// Server-to-client ids the transport itself looks at.
inline constexpr std::uint8_t SCMD_PONG = 0x8F;
inline constexpr std::uint8_t SCMD_SYS_CONNECT_INFO = 0xAF;
inline constexpr std::uint8_t SCMD_SYS_SERVER_CLOSING = 0xB0;
inline constexpr std::uint8_t CCMD_SYS_CONNECTION_LOST = 0x70;

// Results of the client-packet check.
inline constexpr int NET_CHECK_QUEUE = 1;
inline constexpr int NET_CHECK_QUEUE_WEIGHTED = 2;
inline constexpr int NET_CHECK_MORE = 3;
inline constexpr int NET_CHECK_INVALID = 4;
inline constexpr int NET_CHECK_CONSUME = 5;
inline constexpr int NET_CHECK_STRAY = 6; // a game command from a connection in no game

struct NetPacketNode
{
    std::uint8_t data[NET_MAX_PACKET];
    std::int32_t length;
    std::uint32_t arrivalTick;
    NetPacketNode* next;
};

void NetSetMode(std::int32_t mode);
std::int32_t NetGetMode();
bool NetIsInProcess();

// Where the hosted server listens and the client connects. The port is 4000 unless set;
// a server created on port 0 writes back the port it was given.
void NetSetServerPort(std::uint16_t port);
std::uint16_t NetGetServerPort();
// IPv4 in network order the server binds to; INADDR_ANY unless set.
void NetSetListenAddress(std::uint32_t address);
std::uint32_t NetGetListenAddress();

int NetServerPacketLength(const std::uint8_t* data, std::size_t available, int* length);
int NetClientPacketLength(const std::uint8_t* data, std::size_t available, int* length);
int NetServerValidatePacket(const std::uint8_t* data, std::size_t available, int* length, int* skip, int* queue,
                            int* weight, std::int32_t clientId, std::uint32_t clientValue,
                            std::uint32_t clientAddress);

// The internal measure behind NetServerPacketLength: -1 when no further bytes can make the
// packet measurable (an id without a length, or a computed length below 1), 0 when more bytes
// are needed, 1 with the length.
int NetServerMeasure(const std::uint8_t* data, std::size_t available, int* length);

// The lists and their lock live here; the client side creates and deletes the lock.
void NetCreatePacketLock();
void NetDeletePacketLock();
CRITICAL_SECTION* NetGetPacketLock();
NetPacketNode** NetGetGameList();
NetPacketNode** NetGetSystemList();
// Appends a copy of a packet; the caller holds the packet lock.
void NetAppendPacket(NetPacketNode** list, const std::uint8_t* data, int length, std::uint32_t arrivalTick);

int NetPopPacket(NetPacketNode** list, void* buffer, int size);
int NetClientPopGamePacket(void* buffer, int size);
int NetClientPopSystemPacket(void* buffer, int size);
int NetFreePacketList(NetPacketNode** list);
int NetGetLastSocketError();
