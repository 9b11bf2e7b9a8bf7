// What the game server needs from outside a game: the transport (sends, the
// hack list, closing a connection, the value kept with a connection), a clock
// and the limits a host sets. Tests install their own transport and clock.
#pragma once

#include <cstdint>

struct ServerTransport
{
    // Mode 0 system packets, 1 game packets, 2 control replies; > 0 on success.
    int (*send)(int mode, std::int32_t clientId, const std::uint8_t* data, int length);
    void (*hackList)(std::int32_t clientId, const char* file, int line);
    void (*close)(std::int32_t clientId);
    void (*setClientData)(std::int32_t clientId, std::uint32_t value);
    std::uint32_t (*getClientData)(std::int32_t clientId);
    // Optional: true before a frame's sends to all clients, false after, so that the
    // transport can write them out once for the lot.
    void (*holdSends)(bool hold) = nullptr;
};

// Null puts the network's transport back.
void ServerSetTransport(const ServerTransport* transport);
const ServerTransport& ServerGetTransport();

// Milliseconds; null puts the tick count back.
void ServerSetClock(std::uint32_t (*now)());
std::uint32_t ServerNow();

struct ServerLimits
{
    // A client with this many output blocks waiting is not reading: it is dropped.
    std::uint32_t maxQueuedBlocks = 64;
    // A joined client gets this long before its first message counts as overdue.
    std::uint32_t joinGraceMs = 180000;
    // A client silent for longer than this is dropped (pings count as messages).
    std::uint32_t idleTimeoutMs = 60000;
};
void ServerSetLimits(const ServerLimits& limits);
const ServerLimits& ServerGetLimits();

// What a host reports when it stops.
struct ServerCounters
{
    std::uint32_t clientsJoined;
    std::uint32_t clientsLeft;
    std::uint32_t messagesTaken;
    std::uint32_t messagesRefused;
    std::uint32_t framesRun;
    std::uint32_t messagesSent; // queued on clients
};
ServerCounters& ServerGetCounters();
void ServerResetCounters();
