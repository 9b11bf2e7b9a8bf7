// The locked FIFO of received messages inside a QSSocket.
#pragma once

#include <cstdint>

#include "platform/sync.h"

struct QSQueueNode
{
    std::uint16_t length;
    QSQueueNode* next;
    std::uint8_t bytes[1]; // length bytes, allocated past the node
};

struct QSQueue
{
    std::int32_t overflow;
    CRITICAL_SECTION lock;
    QSQueueNode* head;
    QSQueueNode* tail;
};

void QSQueueInit(QSQueue* queue);
void QSQueueFree(QSQueue* queue);
void QSQueuePush(QSQueue* queue, const void* bytes, std::uint16_t length);
// The oldest message's length, or 0 when empty or when it did not fit (it is dropped then).
int QSQueuePop(QSQueue* queue, void* buffer, int size);
int QSQueueStubReturnZero();
