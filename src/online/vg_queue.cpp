/*
 * Holds a bounded first-in, first-out list of messages and a single pending status, both in sQueue
 * under one lock. VgQueueMessage copies the data into a new node, lets sMakeRoom evict old chat
 * events if a bound is reached, and appends the node at the tail. VgGetMessage unlinks the head,
 * copies it out and frees it. The status functions share the lock but not the list: the code stays
 * pending until VgTakeStatus or VgQueueInit resets it, or VgSetStatus replaces it.
 */
#include "online/vg_queue.h"

#include <cstdio>
#include <cstring>

#include "online/vg_log.h"
#include "platform/fatal.h"
#include "platform/sync.h"
#include "util/mem.h"

namespace
{
struct Node
{
    std::uint32_t type;
    std::uint8_t data[VG_QUEUE_DATA_SIZE];
    std::uint32_t length;
    Node* next;
};

struct QueueState
{
    QueueState() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    Node* head = nullptr;
    Node* tail = nullptr;
    std::uint32_t count = 0;
    // Sum of the length fields of the queued nodes, not of the memory they occupy.
    std::uint32_t bytes = 0;
    // Counts evicted chat events and refused new messages alike. Clearing the queue does not reset
    // it.
    std::uint32_t dropped = 0;
    // Reset by VgClearQueue, or when VgGetMessage leaves fewer than 1024 messages, half the bound.
    bool dropping = false; // inside a burst of drops, which has logged its line
    std::uint32_t code = 0;
    char text[128] = {};
    // Borrowed from the caller of VgSetStatusText, so the string must outlive its use here. The
    // text array above holds a copy instead.
    const char* textPointer = nullptr;
};
QueueState sQueue;

// Not copyable, because a second destructor would leave the lock once too often.
struct Guard
{
    Guard() { EnterCriticalSection(&sQueue.lock); }
    ~Guard() { LeaveCriticalSection(&sQueue.lock); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

// The caller holds the lock, passes the node's direct predecessor (null for the head) and still
// owns the node afterwards. Removing the only node sets head and tail to null.
void sUnlink(Node* previous, Node* node)
{
    if (previous)
        previous->next = node->next;
    else
        sQueue.head = node->next;
    if (sQueue.tail == node)
        sQueue.tail = previous;
    --sQueue.count;
    sQueue.bytes -= node->length;
}

// Drops the oldest chat events until one more message of length fits; false when it cannot.
bool sMakeRoom(std::uint32_t length)
{
    // Either bound can be the first to bite. With full 288-byte messages, 910 take 262080 of the
    // 262144 bytes, so the next one is over the byte bound long before 2048 messages.
    auto full = [&]
    { return sQueue.count + 1 > VG_QUEUE_MAX_MESSAGES || sQueue.bytes + length > VG_QUEUE_MAX_BYTES; };
    Node* previous = nullptr;
    Node* node = sQueue.head;
    // One pass from the oldest node. After an eviction previous stays put, since it now links to
    // the next candidate. Events already evicted stay gone even if the result is false.
    while (full() && node)
    {
        Node* next = node->next;
        if (node->type == VG_QUEUE_CHAT_EVENT)
        {
            sUnlink(previous, node);
            MEM_FREE(node);
            ++sQueue.dropped;
        }
        else
            previous = node;
        node = next;
    }
    return !full();
}
} // namespace

void VgQueueInit()
{
    VgClearQueue();
    Guard g;
    sQueue.code = 0;
    sQueue.text[0] = '\0';
    sQueue.textPointer = nullptr;
}

void VgQueueShutdown() { VgClearQueue(); }

void VgQueueMessage(std::uint32_t type, const void* data, std::uint32_t length)
{
    if (length > VG_QUEUE_DATA_SIZE)
        length = VG_QUEUE_DATA_SIZE;
    auto* node = static_cast<Node*>(MEM_ALLOC(sizeof(Node), 0));
    if (!node)
        return;
    node->type = type;
    node->length = length;
    node->next = nullptr;
    if (length && data)
        std::memcpy(node->data, data, length);
    else
        node->data[0] = 0;
    bool logDrop = false;
    {
        Guard g;
        const std::uint32_t before = sQueue.dropped;
        const bool room = sMakeRoom(length);
        if (!room)
            ++sQueue.dropped;
        // The counter moves for an eviction as well as for a refusal, so one comparison detects
        // both.
        if (sQueue.dropped != before)
        {
            logDrop = !sQueue.dropping;
            sQueue.dropping = true;
        }
        if (room)
        {
            if (sQueue.tail)
                sQueue.tail->next = node;
            else
                sQueue.head = node;
            sQueue.tail = node;
            ++sQueue.count;
            sQueue.bytes += length;
            // The list owns the node from here on.
            node = nullptr;
        }
        else
            MEM_FREE(node);
    }
    // Logged after the guard's scope has ended, so other threads do not wait on the log.
    if (logDrop)
        VgLogPrintf("message queue full (%u messages, %u bytes): dropping the oldest chat events",
                    VG_QUEUE_MAX_MESSAGES, VG_QUEUE_MAX_BYTES);
}

void VgQueueText(std::uint32_t type, const char* text)
{
    char copy[VG_QUEUE_DATA_SIZE];
    std::snprintf(copy, sizeof copy, "%s", text ? text : "");
    // The length includes the NUL, so a null or empty text is sent with length 1. Longer texts are
    // cut to 287 characters.
    VgQueueMessage(type, copy, static_cast<std::uint32_t>(std::strlen(copy) + 1));
}

int VgGetMessage(std::uint32_t* type, std::uint8_t* buffer)
{
    Guard g;
    Node* node = sQueue.head;
    if (!node)
        return 0;
    sUnlink(nullptr, node);
    if (type)
        *type = node->type;
    if (buffer)
        std::memcpy(buffer, node->data, node->length ? node->length : 1);
    // Read before the node is freed.
    const int length = static_cast<int>(node->length);
    MEM_FREE(node);
    // The burst ends once the caller drains below the bounds again.
    if (sQueue.count < VG_QUEUE_MAX_MESSAGES / 2)
        sQueue.dropping = false;
    return length;
}

void VgClearQueue()
{
    Guard g;
    while (Node* node = sQueue.head)
    {
        sQueue.head = node->next;
        MEM_FREE(node);
    }
    sQueue.tail = nullptr;
    sQueue.count = 0;
    sQueue.bytes = 0;
    sQueue.dropping = false;
}

std::uint32_t VgQueueCount()
{
    Guard g;
    return sQueue.count;
}

std::uint32_t VgQueueBytes()
{
    Guard g;
    return sQueue.bytes;
}

std::uint32_t VgQueueDropped()
{
    Guard g;
    return sQueue.dropped;
}

void VgSetStatus(std::uint32_t code)
{
    Guard g;
    sQueue.code = code;
}

void VgSetStatusIfNone(std::uint32_t code)
{
    Guard g;
    // The first code wins, so a follow-up failure does not hide the one that came before it.
    if (sQueue.code == 0)
        sQueue.code = code;
}

void VgSetStatusWithText(std::uint32_t code, const char* text)
{
    Guard g;
    // Code and text are stored together or not at all, so a pending code never gets another one's
    // text.
    if (sQueue.code != 0)
        return;
    sQueue.code = code;
    std::snprintf(sQueue.text, sizeof sQueue.text, "%s", text ? text : "");
}

void VgSetStatusText(const char* text)
{
    Guard g;
    sQueue.textPointer = text;
}

std::uint32_t VgPeekStatus(VgStatusRecord* out)
{
    Guard g;
    if (out)
    {
        out->code = sQueue.code;
        // The text is handed out as a pointer, not a copy. For VG_STATUS_WITH_TEXT it points into
        // sQueue and holds until the buffer is next written.
        out->text = sQueue.code == VG_STATUS_WITH_TEXT ? sQueue.text : sQueue.textPointer;
    }
    return sQueue.code;
}

std::uint32_t VgTakeStatus(VgStatusRecord* out)
{
    MX_CHECK(out != nullptr);
    Guard g;
    out->code = sQueue.code;
    out->text = sQueue.code == VG_STATUS_WITH_TEXT ? sQueue.text : sQueue.textPointer;
    // Only the code is reset. The text stays in place for the caller to read.
    sQueue.code = 0;
    return out->code;
}

bool VgStatusPending()
{
    Guard g;
    return sQueue.code != 0;
}
