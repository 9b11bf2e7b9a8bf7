// The client side of the transport: the connect and receive threads over TCP,
// the splitting of what the server sends into packets, and in-process delivery.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/net_core.h"
#include "platform/win32/win32_types.h"

inline constexpr int NET_RECEIVE_CHUNK = 1460;
inline constexpr int NET_RECEIVE_BUFFER = NET_MAX_PACKET + NET_RECEIVE_CHUNK; // 1976
inline constexpr int NET_FRAME_BUFFER = NET_MAX_FRAME + NET_RECEIVE_CHUNK;
inline constexpr DWORD NET_CONNECT_POLL_MS = 100;
inline constexpr DWORD NET_SHUTDOWN_WAIT_MS = 6000;

// Results of NetClientStartReceiveThread.
inline constexpr int NET_START_FAILED = 0;
inline constexpr int NET_START_PENDING = 1;
inline constexpr int NET_START_READY = 2;

// What the receive thread keeps between receives.
struct NetClientStream
{
    std::int32_t framed;
    std::int32_t pending;
    std::uint8_t frames[NET_FRAME_BUFFER];
};

// Mode 0 returns the connect thread's handle (null when it could not start); in process the
// result of NetServerConnectLocalClient.
std::intptr_t NetClientInit(std::int32_t mode, const char* host);
int NetClientStartReceiveThread();
int NetSendToServer(int length, int kind, const void* data);
int NetClientShutdown();
int NetClientIsConnected();
void NetClientSetConnected(int flag);
DWORD ConnectThread(void* host);
DWORD ClientThread(void* unused);
// 1 when it cut a connect-info message with a non-zero mode byte, else 0.
int NetClientSplitPackets();
void NetClientDeliverLocal(const std::uint8_t* data, int length);

// One receive's bytes through the stream, under the packet lock held by the caller. Returns
// what the receive loop judges a pass by: the decompressed count of the last frame, or the
// byte count when no frame was complete; 0 for a frame that decompressed to nothing, and -1
// when the stream is malformed and the connection must end.
int NetClientFeed(NetClientStream* stream, const std::uint8_t* bytes, int count);
