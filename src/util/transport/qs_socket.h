// A client connection that frames messages with a 2-byte length counting
// itself, receives them on a thread and queues them for polling.
#pragma once

#include <cstdint>

#include "util/transport/qs_queue.h"
#include "util/transport/safesock.h"

inline constexpr int QS_HOST_SIZE = 259;
inline constexpr int QS_HEADER_SIZE = 2;
inline constexpr int QS_MESSAGE_LIMIT = 8292; // a whole message is shorter than this
inline constexpr int QS_MAX_PAYLOAD = QS_MESSAGE_LIMIT - 1 - QS_HEADER_SIZE;
inline constexpr int QS_SEND_WOULD_BLOCK = -2;
inline constexpr int QS_SEND_ERROR = -3;
inline constexpr int QS_SEND_NO_CONNECTION = -1;

// Returns non-zero when it consumed the payload; 0 lets it be queued.
using QSFilterFn = int (*)(const std::uint8_t* payload, int length, void* user);

struct QSSocket
{
    HANDLE connectThread;
    char host[QS_HOST_SIZE];
    std::uint16_t port;
    SafesockSocket* volatile connection;
    int headerSize;
    int lengthOffset;
    volatile std::int32_t closing;
    QSFilterFn filter;
    void* filterUser;
    QSQueue queue;
};

QSSocket* QSSocketCreate(const char* host, std::uint16_t port, const char* label);
void QSSocketSetUserData(QSSocket* object, QSFilterFn filter, void* user);
void QSSocketConnect(QSSocket* object);
int QSSocketSend(QSSocket* object, const void* payload, int length);
int QSSocketSendRaw(QSSocket* object, const void* bytes, int length);
int QSSocketReceive(QSSocket* object, void* buffer, int size);
void QSSocketClose(QSSocket* object);
void QSSocketDestroy(QSSocket* object);
SafesockSocket* QSSocketGetSocket(QSSocket* object);
