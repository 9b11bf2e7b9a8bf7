/*
 * Keeps messages as a linked list of heap nodes under a critical section, each push copying the
 * bytes and each pop copying them out and freeing the node. Initialisation must come first, and
 * nothing may use the queue once it is freed, because its lock is deleted.
 */
#include "util/transport/qs_queue.h"

#include <cstddef>
#include <cstring>

#include "platform/fatal.h"
#include "util/mem.h"

void QSQueueInit(QSQueue* queue)
{
    queue->overflow = 0;
    queue->head = nullptr;
    queue->tail = nullptr;
    InitializeCriticalSection(&queue->lock);
}

void QSQueueFree(QSQueue* queue)
{
    EnterCriticalSection(&queue->lock);
    for (QSQueueNode* n = queue->head; n;)
    {
        QSQueueNode* next = n->next;
        MEM_FREE(n);
        n = next;
    }
    queue->head = queue->tail = nullptr;
    LeaveCriticalSection(&queue->lock);
    DeleteCriticalSection(&queue->lock);
}

void QSQueuePush(QSQueue* queue, const void* bytes, std::uint16_t length)
{
    MX_CHECK(length != 0);
    // Sized from the start of bytes, so the array runs on past its declared single element.
    // Filling the node before locking keeps the lock short.
    auto* node = static_cast<QSQueueNode*>(MEM_ALLOC(offsetof(QSQueueNode, bytes) + length, 0));
    node->length = length;
    node->next = nullptr;
    std::memcpy(node->bytes, bytes, length);
    EnterCriticalSection(&queue->lock);
    if (queue->tail)
        queue->tail->next = node;
    else
        queue->head = node;
    queue->tail = node;
    LeaveCriticalSection(&queue->lock);
}

int QSQueuePop(QSQueue* queue, void* buffer, int size)
{
    EnterCriticalSection(&queue->lock);
    QSQueueNode* node = queue->head;
    if (!node)
    {
        LeaveCriticalSection(&queue->lock);
        return 0;
    }
    queue->head = node->next;
    // Without this the next push would link to the freed node.
    if (!queue->head)
        queue->tail = nullptr;
    int result = 0;
    if (node->length <= size)
    {
        std::memcpy(buffer, node->bytes, node->length);
        result = node->length;
    }
    else
        queue->overflow = 1;
    LeaveCriticalSection(&queue->lock);
    MEM_FREE(node);
    return result;
}

int QSQueueStubReturnZero() { return 0; }
