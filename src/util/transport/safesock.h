// TCP client sockets with a lock, an error state and an optional receive
// thread, plus the address helpers the online parts and the transport share.
#pragma once

#include <cstdint>
#include <sys/socket.h>

#include "platform/sync.h"
#include "platform/win32/win32_types.h"

// Error states kept in SafesockSocket::errorState.
inline constexpr std::int32_t SAFESOCK_OK = 0;
inline constexpr std::int32_t SAFESOCK_ERR_SOCKET = 2;
inline constexpr std::int32_t SAFESOCK_ERR_CONNECT = 3;
inline constexpr std::int32_t SAFESOCK_ERR_IO = 4;
inline constexpr std::int32_t SAFESOCK_ERR_CLOSE = 5;

inline constexpr std::uint32_t SAFESOCK_NONBLOCKING = 0x1;
inline constexpr DWORD SAFESOCK_CLOSE_WAIT_MS = 5000;
inline constexpr int SAFESOCK_SELECT_MS = 100;
inline constexpr int SAFESOCK_IP_TEXT_SIZE = 16;

struct SafesockSocket
{
    std::int32_t valid;
    std::int32_t connecting;
    int socket;
    CRITICAL_SECTION lock;
    HANDLE thread;
    DWORD threadId;
    volatile std::int32_t closing;
    std::int32_t errorState;
    std::int32_t lastError;
};

SafesockSocket* SafesockConnect(const char* address, std::uint16_t port, LPTHREAD_START_ROUTINE threadProc,
                                void* threadArg, const char* label, std::uint32_t flags);
SafesockSocket* SafesockConnectBlocking(const char* address, std::uint16_t port, LPTHREAD_START_ROUTINE threadProc,
                                        void* threadArg, const char* label);
void SafesockClose(SafesockSocket* s);
int SafesockRecv(SafesockSocket* s, void* buffer, int size);
int SafesockSend(SafesockSocket* s, const void* buffer, int length);
int SafesockSendRaw(SafesockSocket* s, const void* buffer, int length);
void SafesockLock(SafesockSocket* s);
void SafesockUnlock(SafesockSocket* s);
int SafesockSelect(SafesockSocket* s);
int SafesockGetPeerName(SafesockSocket* s, sockaddr* address, socklen_t* length);
int SafesockGetSockName(SafesockSocket* s, sockaddr* address, socklen_t* length);
int SafesockGetCounters(SafesockSocket* s, std::int32_t* state, std::int32_t* error);
int SafesockSetNonBlocking(SafesockSocket* s, int on);
void SafesockCloseSocket(int descriptor);
const char* SafesockResolveHost(const char* host);
const char* SafesockGetLocalIp();
const char* SafesockIpToText(std::uint32_t address);
int SafesockStubReturnTrue();
void SafesockStubNoOp();

// The public address whose route names the local address when the host name does not
// resolve; no datagram is sent to it.
void SafesockSetProbeAddress(const char* dotted);
