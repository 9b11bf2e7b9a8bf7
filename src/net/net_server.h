// The server side of the transport: the queued server with the transport's
// four callbacks, compressed and framed sends to one client, and the receive
// queues the game server drains every frame.
#pragma once

#include <cstdint>

#include "util/transport/qserver.h"

inline constexpr int NET_SERVER_QUEUES = 3;
inline constexpr int NET_SEND_COMPRESS_BUT_CONNECT_INFO = 0;
inline constexpr int NET_SEND_COMPRESS = 1;
inline constexpr int NET_SEND_PLAIN = 2;

// Null when a hosted server cannot listen.
QSrvObject* NetServerCreate(std::int32_t mode, int flag);
int NetSendToClient(int flag, std::int32_t clientId, const std::uint8_t* data, int length);
// On (the default), the compressed game packets a frame sends are handed to the transport's
// thread, which writes them to the sockets, instead of one send() each in the caller.
// Off is the former way, kept as the benchmarks' reference.
void NetServerSetPostedSends(bool on);
// Around a frame's sends: the transport's thread is woken once, at the end.
void NetServerHoldSends(bool hold);
int NetServerConnectLocalClient();
int NetServerReceiveLocal(const std::uint8_t* data, int length);
int NetServerPopPacketQ0(void* buffer, int size);
int NetServerPopPacketQ1(void* buffer, int size);
int NetServerPopPacketQ2(void* buffer, int size);
void NetServerShutdown();
QSrvObject* NetServerGet();

void NetServerSetMaxConnectionsPerAddress(std::int32_t limit);
void NetServerEnableHackList(int on);
// The transport's limits on what one connection may cost the host (QSrvLimits).
void NetServerSetLimits(const QSrvLimits& limits);
void NetServerGetClientIpText(std::int32_t clientId, char* buffer, int size);
void NetServerHackList(std::int32_t clientId, const char* file, int line);
void NetServerCloseClient(std::int32_t clientId);
void NetServerSetSpareValue(std::uint32_t value);
void NetServerSetClientData(std::int32_t clientId, std::uint32_t value);
std::uint32_t NetServerGetClientData(std::int32_t clientId);

// In-process delivery to the client side, which installs it when it starts; until then
// what the server sends in process is dropped, as the client would drop it.
using NetLocalDeliveryFn = void (*)(const std::uint8_t* data, int length);
void NetServerSetLocalDelivery(NetLocalDeliveryFn deliver);

// The callbacks, public for tests.
int NetServerOnConnect(QSrvObject* server, std::int32_t clientId, const char* file, int line);
int NetServerOnDisconnect(QSrvObject* server, std::int32_t clientId, const char* file, int line);
int NetServerOnLocalSend(QSrvObject* server, const std::uint8_t* data, int length);

// Writes the frame of one message (header and code) into out, which holds NET_MAX_FRAME
// bytes; returns the frame length.
int NetServerBuildFrame(const std::uint8_t* data, int length, std::uint8_t* out);
