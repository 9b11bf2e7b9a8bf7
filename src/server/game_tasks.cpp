/*
 * Keeps a process-wide registry of worker queues and the target lists of a game. Task records go
 * round the registered queues in turn: TaskAdd feeds the queue at the back and moves it to the
 * front, and with no queue registered it accepts nothing. Where both are held, the registry's lock
 * is entered before a bucket's. The target functions take no lock themselves. A unit joins a
 * target list only while its targetList is TARGET_LIST_NONE, and joining stores the list's index
 * there.
 */
#include "server/game_tasks.h"

#include "model/units/unit.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/sync.h"
#include "server/game_table.h"

namespace
{
struct WorkerQueue
{
    std::uint32_t bucket;
    std::uint32_t taskCount;
    TaskRecord* head;
    TaskRecord* tail;
    WorkerQueue* prev; // registry order: front is the most recently fed
    WorkerQueue* next;
};

struct TaskRegistry
{
    TaskRegistry()
    {
        InitializeCriticalSection(&lock);
        for (CRITICAL_SECTION& b : bucketLocks)
            InitializeCriticalSection(&b);
    }
    ~TaskRegistry()
    {
        for (CRITICAL_SECTION& b : bucketLocks)
            DeleteCriticalSection(&b);
        DeleteCriticalSection(&lock);
    }
    CRITICAL_SECTION lock;
    CRITICAL_SECTION bucketLocks[TASK_BUCKETS];
    WorkerQueue* buckets[TASK_BUCKETS] = {};
    WorkerQueue* front = nullptr;
    WorkerQueue* back = nullptr;
    std::uint32_t queued = 0;
    std::uint32_t other = 0;
};

TaskRegistry& sRegistry()
{
    // Built on first use, so the critical sections are initialised before a caller can enter them.
    static TaskRegistry registry;
    return registry;
}

// q must be linked: a null neighbour is read as q standing at that end, and front or back moves
// instead.
void sUnlinkQueue(TaskRegistry& r, WorkerQueue* q)
{
    (q->prev ? q->prev->next : r.front) = q->next;
    (q->next ? q->next->prev : r.back) = q->prev;
    q->prev = q->next = nullptr;
}

// In an empty registry q becomes the back as well, which is where TaskAdd looks.
void sPushFront(TaskRegistry& r, WorkerQueue* q)
{
    q->prev = nullptr;
    q->next = r.front;
    (r.front ? r.front->prev : r.back) = q;
    r.front = q;
}

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days. At 10,000,000 ticks a
// second the divisor is 10,000, and a counter of 50,000,000 gives 5,000. A frequency below 1,000
// would make the divisor 0, so 1 stands in.
std::uint32_t sNowMs()
{
    LARGE_INTEGER frequency{}, counter{};
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 && QueryPerformanceCounter(&counter))
        return static_cast<std::uint32_t>(counter.QuadPart /
                                          (frequency.QuadPart / 1000 ? frequency.QuadPart / 1000 : 1));
    return static_cast<std::uint32_t>(GetTickCount());
}

bool sListed(const Unit* unit)
{
    return unit && (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER);
}
} // namespace

int TaskAdd(TaskRecord* record, std::uint32_t value, std::uint32_t gameHandle)
{
    MX_CHECK(record != nullptr);
    // Filled in before the lock, while no queue can reach the record; this happens even when 0 is
    // returned.
    record->time = sNowMs();
    record->value = value;
    record->gameHandle = gameHandle;
    record->next = nullptr;
    TaskRegistry& r = sRegistry();
    EnterCriticalSection(&r.lock);
    int queued = 0;
    if (WorkerQueue* q = r.back)
    {
        EnterCriticalSection(&r.bucketLocks[q->bucket]);
        (q->tail ? q->tail->next : q->head) = record;
        q->tail = record;
        LeaveCriticalSection(&r.bucketLocks[q->bucket]);
        ++q->taskCount;
        ++r.queued;
        // With queues A, B, C from front to back, C has just been fed and the order becomes C, A,
        // B, so B is next.
        sUnlinkQueue(r, q);
        sPushFront(r, q);
        queued = 1;
    }
    LeaveCriticalSection(&r.lock);
    return queued;
}

int TaskRegisterQueue(std::uint32_t bucket)
{
    TaskRegistry& r = sRegistry();
    if (bucket >= TASK_BUCKETS)
        return 0;
    EnterCriticalSection(&r.lock);
    int made = 0;
    if (!r.buckets[bucket])
    {
        auto* q = new WorkerQueue{bucket, 0, nullptr, nullptr, nullptr, nullptr};
        r.buckets[bucket] = q;
        sPushFront(r, q);
        made = 1;
    }
    LeaveCriticalSection(&r.lock);
    return made;
}

// Only TaskClearAll lowers this count.
std::uint32_t TaskQueuedCount()
{
    TaskRegistry& r = sRegistry();
    EnterCriticalSection(&r.lock);
    const std::uint32_t n = r.queued;
    LeaveCriticalSection(&r.lock);
    return n;
}

// Removes the queues themselves, so TaskAdd returns 0 until TaskRegisterQueue is called again.
void TaskClearAll()
{
    TaskRegistry& r = sRegistry();
    EnterCriticalSection(&r.lock);
    for (int b = 0; b < TASK_BUCKETS; ++b)
    {
        EnterCriticalSection(&r.bucketLocks[b]);
        if (WorkerQueue* q = r.buckets[b])
        {
            sUnlinkQueue(r, q);
            // The queued records belong to whoever queued them.
            delete q;
            r.buckets[b] = nullptr;
        }
        LeaveCriticalSection(&r.bucketLocks[b]);
    }
    r.queued = 0;
    r.other = 0;
    LeaveCriticalSection(&r.lock);
}

// The player becomes the head node of the first empty list among 0 to 7; if all are taken,
// targetList stays as it was.
void TargetsCreateList(SGAMEDATA* game, Unit* player, std::uint32_t value)
{
    if (!game || !player || player->unitType != UNIT_PLAYER || player->targetList != TARGET_LIST_NONE ||
        game->clientCount > GAME_MAX_CLIENTS)
        return;
    for (std::uint32_t list = 0; list < TARGET_PLAYER_LISTS; ++list)
        if (!game->targetLists[list])
        {
            game->targetLists[list] = new TargetNode{player, value, nullptr, nullptr};
            player->targetList = list;
            return;
        }
}

void TargetsAddToList(SGAMEDATA* game, Unit* unit, std::uint32_t value, std::uint32_t list)
{
    if (!game || !sListed(unit) || unit->targetList != TARGET_LIST_NONE || list >= TARGET_PLAYER_LISTS)
        return;
    TargetNode* head = game->targetLists[list];
    if (!head || !head->unit)
        return;
    // Goes in right behind the head, which must remain the player's node: P, A becomes P, B, A.
    auto* node = new TargetNode{unit, value, head->next, head};
    if (head->next)
        head->next->prev = node;
    head->next = node;
    unit->targetList = list;
}

// Serves lists 8 and 9, which have no player at their head, so the new node becomes the front.
void TargetsAddToHeadList(SGAMEDATA* game, Unit* unit, std::uint32_t value, std::uint32_t list)
{
    if (!game || !sListed(unit) || unit->targetList != TARGET_LIST_NONE || list < TARGET_PLAYER_LISTS ||
        list >= GAME_TARGET_LISTS)
        return;
    TargetNode*& front = game->targetLists[list];
    auto* node = new TargetNode{unit, value, front, nullptr};
    if (front)
        front->prev = node;
    front = node;
    unit->targetList = list;
}

void TargetsRemoveUnit(SGAMEDATA* game, Unit* unit)
{
    // TARGET_LIST_NONE is 11, past the 10 lists, so this range test also turns away units in no
    // list.
    if (!game || !sListed(unit) || unit->targetList >= GAME_TARGET_LISTS)
        return;
    const std::uint32_t list = unit->targetList;
    TargetNode*& front = game->targetLists[list];
    // In a player's list the search starts behind the head, so the head node is never the one
    // deleted.
    TargetNode* node = front ? (list < TARGET_PLAYER_LISTS ? front->next : front) : nullptr;
    while (node && node->unit != unit)
        node = node->next;
    if (node)
    {
        if (node->prev)
            node->prev->next = node->next;
        else
            front = node->next;
        if (node->next)
            node->next->prev = node->prev;
        delete node;
    }
    unit->targetList = TARGET_LIST_NONE;
}

void TargetsFreeList(SGAMEDATA* game, Unit* player)
{
    if (!game || !sListed(player) || player->targetList >= GAME_TARGET_LISTS)
        return;
    // The reference is bound before the loop because the loop resets player->targetList on
    // reaching the player's node, and 11 is no valid index.
    TargetNode*& front = game->targetLists[player->targetList];
    while (TargetNode* node = front)
    {
        front = node->next;
        if (node->unit)
            node->unit->targetList = TARGET_LIST_NONE;
        delete node;
    }
    player->targetList = TARGET_LIST_NONE;
}

// Leaves every unit's targetList untouched and never reads the units.
void TargetsFreeAll(SGAMEDATA* game)
{
    for (TargetNode*& front : game->targetLists)
        while (TargetNode* node = front)
        {
            front = node->next;
            delete node;
        }
}
