// The server-wide task registry, to which every new game hands a task record (no
// worker queue takes them yet), and the per-game target lists that tie units together.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr int TASK_BUCKETS = 32;
inline constexpr std::uint32_t TARGET_LIST_NONE = 11;
inline constexpr int TARGET_PLAYER_LISTS = 8;

struct TaskRecord
{
    std::uint32_t time;
    std::uint32_t value;
    std::uint32_t gameHandle;
    TaskRecord* next;
};

// 1 when queued (the queue then owns the record until it is cleared), else 0.
int TaskAdd(TaskRecord* record, std::uint32_t value, std::uint32_t gameHandle);
void TaskClearAll();
// A worker queue in a bucket; 0 when the bucket is taken or out of range.
int TaskRegisterQueue(std::uint32_t bucket);
std::uint32_t TaskQueuedCount();

struct TargetNode
{
    Unit* unit;
    std::uint32_t value;
    TargetNode* next;
    TargetNode* prev;
};

void TargetsCreateList(SGAMEDATA* game, Unit* player, std::uint32_t value);
void TargetsAddToList(SGAMEDATA* game, Unit* unit, std::uint32_t value, std::uint32_t list);
void TargetsAddToHeadList(SGAMEDATA* game, Unit* unit, std::uint32_t value, std::uint32_t list);
void TargetsFreeList(SGAMEDATA* game, Unit* player);
void TargetsRemoveUnit(SGAMEDATA* game, Unit* unit);
// Every list's nodes, with the game.
void TargetsFreeAll(SGAMEDATA* game);
