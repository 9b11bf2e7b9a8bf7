// The queued TCP server: one thread serves the listening socket and every
// client with poll, cuts each client's stream into packets with its owner's
// check and files them into receive queues the owner drains when it likes.
// It protects itself with a per-address limit, a reconnect record, a spam
// counter per client and a hack list of addresses that misbehaved, and bounds
// what any connection costs it (QSrvLimits): queued input, output that waits for
// a slow reader, the time to join and the number of connections in all.
// A connection counts as joined once its owner has given it a non-zero value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32_types.h"

inline constexpr int QSRV_BUCKETS = 16;
inline constexpr int QSRV_COUNT_BUCKETS = 17;
inline constexpr int QSRV_MAX_QUEUES = 8;
inline constexpr int QSRV_INPUT_SIZE = 1460;
inline constexpr int QSRV_PACKET_DATA = 1456;
inline constexpr int QSRV_POLL_GROUP = 64;
inline constexpr int QSRV_BACKLOG = 25;
inline constexpr std::int32_t QSRV_SPAM_LIMIT = 1000;
inline constexpr std::int32_t QSRV_SPAM_DECAY = 200;
inline constexpr DWORD QSRV_SPAM_PERIOD_MS = 1001;
inline constexpr DWORD QSRV_RECONNECT_WINDOW_MS = 15000;
inline constexpr DWORD QSRV_HACK_SECONDS = 120;
inline constexpr DWORD QSRV_HACK_AGING_MS = 1000;
inline constexpr DWORD QSRV_HACK_LOG_MS = 2001;
inline constexpr DWORD QSRV_STOP_WAIT_MS = 2000;
// Spent queue nodes kept for reuse, per node size; the rest go back to the system.
inline constexpr int QSRV_NODE_RESERVE = 32;
// An output buffer that has drained keeps at most this much for the next burst.
inline constexpr int QSRV_OUTPUT_KEEP = 4096;
// Descriptors the default connection cap leaves to the process's own files.
inline constexpr int QSRV_DESCRIPTOR_RESERVE = 64;
inline constexpr DWORD QSRV_SWEEP_PERIOD_MS = 100;

// What one connection may cost the host. Every field is a setting with a default; a
// connection past one of them is closed with a log line, whether or not checks are on.
struct QSrvLimits
{
    // Packets of one client waiting in the receive queues for the owner to take them.
    std::int32_t maxQueuedPackets = 512;
    // Memory one client holds on the input side: its waiting queue nodes and its input buffer.
    std::int32_t maxBufferedBytes = 64 * 1024;
    // Bytes waiting to go out to one client while its socket takes no more.
    std::int32_t maxOutputBytes = 512 * 1024;
    // A connection that has not joined a game by then is closed; 0 never closes one.
    DWORD joinTimeoutMs = 15000;
    // Connections in all; 0 takes the descriptor limit less QSRV_DESCRIPTOR_RESERVE.
    std::int32_t maxConnections = 0;
};

struct QSrvObject;

// Results of the message check.
inline constexpr int QSRV_CHECK_QUEUE = 1;
inline constexpr int QSRV_CHECK_QUEUE_WEIGHTED = 2;
inline constexpr int QSRV_CHECK_MORE = 3;
inline constexpr int QSRV_CHECK_INVALID = 4;
inline constexpr int QSRV_CHECK_CONSUME = 5;
// A packet the owner does not take from this connection now (a game command before any
// join): consumed, and its weight counts as spam whether or not checks are on.
inline constexpr int QSRV_CHECK_STRAY = 6;

using QSrvCheckFn = int (*)(const std::uint8_t* data, std::size_t available, int* length, int* skip, int* queue,
                            int* weight, std::int32_t clientId, std::uint32_t clientValue,
                            std::uint32_t clientAddress);
using QSrvClientFn = int (*)(QSrvObject* server, std::int32_t clientId, const char* file, int line);
using QSrvLocalSendFn = int (*)(QSrvObject* server, const std::uint8_t* data, int length);

struct QSrvCallbacks
{
    QSrvCheckFn check;
    QSrvClientFn connect;
    QSrvClientFn close;
    QSrvLocalSendFn localSend;
};

// What the server has done since it was created.
struct QSrvStats
{
    std::uint32_t accepted;
    std::uint32_t refusedConnects;
    std::uint32_t packetsQueued;
    std::uint32_t packetsRefused;
    std::uint32_t addressesBanned;
    std::uint32_t packetsStray;
    // Connections closed for a limit: input, output, the join time-out, the cap.
    std::uint32_t droppedInput;
    std::uint32_t droppedOutput;
    std::uint32_t droppedJoinTimeOut;
    std::uint32_t droppedForRoom;
    // Bytes of queue nodes: waiting now, the most ever waiting, spent and kept for reuse.
    std::uint32_t queuedBytes;
    std::uint32_t peakQueuedBytes;
    std::uint32_t reserveBytes;
};

// address is the IPv4 address to listen on, in network order.
QSrvObject* QSrvCreate(std::int32_t mode, int queueCount, std::uint32_t address, std::uint16_t port, int flag,
                       const QSrvCallbacks* callbacks);
int QSrvDestroy(QSrvObject* server, const void* lastMessage, int length);
bool QSrvIsListening(const QSrvObject* server);
std::uint16_t QSrvGetPort(const QSrvObject* server);
std::int32_t QSrvGetMode(const QSrvObject* server);
// 1 when the bytes went out or wait, in order, within the client's output limit; 0 when
// the client is gone, or was closed because its socket broke or its output passed the limit.
int QSrvSend(QSrvObject* server, std::int32_t clientId, const void* data, int length);
// As QSrvSend, but the caller never waits on the socket: the bytes go behind what already
// waits for the client and the server thread sends them. For the game frame's sends.
int QSrvPost(QSrvObject* server, std::int32_t clientId, const void* data, int length);
// Held, posts do not wake the server thread; the release wakes it once for all of them.
void QSrvHoldWakes(QSrvObject* server, bool hold);
int QSrvEnqueuePacket(QSrvObject* server, const std::uint8_t* data, int length, std::int32_t clientId);
int QSrvPopPacket(QSrvObject* server, int queue, void* buffer, int size);
void QSrvCloseClient(QSrvObject* server, std::int32_t clientId);
void QSrvCloseRemoteConnection(QSrvObject* server, std::int32_t clientId);
void QSHackList(QSrvObject* server, std::int32_t clientId, const char* file, int line);
void QSBanClient(QSrvObject* server, std::int32_t clientId, int line);
int QSBanByAddr(QSrvObject* server, std::uint32_t address, const char* file, int line);
void QSrvSetMaxConnectionsPerAddress(QSrvObject* server, std::int32_t limit);
void QSrvEnableHackList(QSrvObject* server, int on);
void QSrvGetClientIpText(QSrvObject* server, std::int32_t clientId, char* buffer, int size);
void QSrvSetClientData(QSrvObject* server, std::int32_t clientId, std::uint32_t value);
std::uint32_t QSrvGetClientData(QSrvObject* server, std::int32_t clientId);
void QSrvSetSpareValue(QSrvObject* server, std::uint32_t value);
std::int32_t QSrvGetClientCount(QSrvObject* server);
void QSrvGetStats(QSrvObject* server, QSrvStats* stats);
// The limits apply to what happens after the call; connections already open included.
void QSrvSetLimits(QSrvObject* server, const QSrvLimits& limits);
QSrvLimits QSrvGetLimits(QSrvObject* server);
// The connection cap in force (the setting, or what the descriptor limit gives).
std::int32_t QSrvGetConnectionCap(QSrvObject* server);
// Bytes accepted by QSrvSend that the client's socket has not taken yet; -1 without the client.
int QSrvGetPendingOutput(QSrvObject* server, std::int32_t clientId);

// The protection rules, with the time passed in so that their clocks can be tested.
void QSHackListAddr(QSrvObject* server, std::uint32_t address);
bool QSIsHackListed(QSrvObject* server, std::uint32_t address);
void QSAgeHackList(QSrvObject* server);
void QSAgeHackListAt(QSrvObject* server, DWORD now);
int QSHackListSize(QSrvObject* server);
bool QSTooManyConnections(QSrvObject* server, std::uint32_t address);
bool QSCheckReconnectSpamAt(QSrvObject* server, std::uint32_t address, DWORD now);
