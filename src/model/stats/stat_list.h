// Stat lists: sorted arrays of (stat id << 16 | layer, value) searched by halving. A plain
// StatList is one source of changes (an affix, a state, an overlay); a unit's StatListEx
// also keeps the unit's effective values, its chains of linked lists (stat_chains.h), the
// changed stats the server sends, and the unit's state bits (unit_states.h). Stat ids are
// rows of the item stat cost table (tables/items/item_stats.h); an id outside it is absent.
#pragma once

#include <cstdint>

struct Unit;
struct StatList;
struct StatListEx;

struct StatEntry
{
    std::uint32_t key; // stat << 16 | layer, ordered as a signed 32-bit number
    std::int32_t value;
};
static_assert(sizeof(StatEntry) == 8);

struct StatEntryArray
{
    StatEntry* entries;
    std::int16_t count;
    std::int16_t capacity;
    // Bit (stat % 64) of every stat that may be present: a chain walk skips most lists
    // without searching them. Set on insert, rebuilt when the array shrinks.
    std::uint64_t presence;
};

// Keys of base values changed since the server last sent them.
struct StatChangedArray
{
    std::uint32_t* keys;
    std::uint16_t count;
    std::uint16_t capacity;
};

// Arrays grow and shrink by this many entries; one shrinks once this many places are free.
inline constexpr std::int16_t STATS_ARRAY_STEP = 4;
inline constexpr std::int16_t STATS_ARRAY_SLACK = 9;
// The counts are 16-bit; an insert that would pass this is refused.
inline constexpr std::int16_t STATS_ARRAY_MAX = 0x7FF0;
inline constexpr std::uint16_t STATS_CHANGED_MAX = 0xFFF0;

constexpr std::uint32_t StatsMakeKey(std::int32_t stat, std::uint16_t layer)
{
    return static_cast<std::uint32_t>(stat) << 16 | layer;
}
constexpr std::int32_t StatsKeyStat(std::uint32_t key) { return static_cast<std::int32_t>(key >> 16); }
constexpr std::uint16_t StatsKeyLayer(std::uint32_t key) { return static_cast<std::uint16_t>(key); }

enum StatListFlag : std::uint32_t
{
    STATLIST_KEEP_AT_DEATH = 0x1,         // modifier list survives the unit's death
    STATLIST_EXPIRES = 0x2,               // modifier: has an expiry; extended: a linked list has 0x4
    STATLIST_ENDS_WITH_MODE = 0x4,        // ends when the parent unit's mode changes
    STATLIST_ITEM_PROPERTIES = 0x40,      // an item's own, set-bonus or runes-word list
    STATLIST_OVERLAY = 0x80,              // the unit's overlay list (stat 178); survives death
    STATLIST_CHANGED = 0x100,             // extended: overlay changed; modifier: survives death
    STATLIST_INACTIVE = 0x2000,           // in the inactive chain; contributes nothing
    STATLIST_HAS_PARENT_OPS = 0x20000000, // extended: holds a stat whose op reads the parent
    STATLIST_DISABLED = 0x40000000,       // damage-related stats withheld from the parent
    STATLIST_EXTENDED = 0x80000000,
};

using StatRemoveCallback = void (*)(Unit* parentUnit, std::uint32_t state, StatList* list);
// (argument, owner unit, source unit, key, old value, new value)
using StatChangeCallback = void (*)(void* argument, Unit* owner, Unit* source, std::uint32_t key,
                                    std::int32_t oldValue, std::int32_t newValue);

struct StatList
{
    std::uint32_t pool;
    Unit* parentUnit;
    std::uint32_t ownerType; // 6 when none
    std::uint32_t ownerId;   // 0xFFFFFFFF when none
    std::uint32_t flags;
    std::uint32_t state;
    std::int32_t expiry;
    std::uint32_t skill;
    std::uint32_t skillLevel;
    StatEntryArray base;
    StatList* next;
    StatList* prev;
    StatListEx* parentList;
    StatRemoveCallback removeCallback;
};

// Starts with every field of StatList, so every plain-list operation works on it.
struct StatListEx : StatList
{
    StatList* activeChain;
    StatList* inactiveChain;
    Unit* ownerUnit;
    StatEntryArray accumulated;
    StatChangedArray changed;
    std::uint32_t* stateBits; // stateWords words of states, then stateWords of changed states
    StatChangeCallback changeCallback;
    void* callbackArgument;  // pointer-sized: the server hands in its game record
    std::int32_t stateWords; // the width the bits were made with, which bounds every access
    // Presence bits of every list of the active chain (a superset), so that a stat no
    // linked list holds is summed without walking the chain.
    std::uint64_t chainPresence;
};

inline bool StatsIsExtended(const StatList* list) { return list && (list->flags & STATLIST_EXTENDED); }
inline StatListEx* StatsAsExtended(StatList* list)
{
    return StatsIsExtended(list) ? static_cast<StatListEx*>(list) : nullptr;
}

// ---- allocation ----

StatList* StatsAllocList(std::uint32_t pool, std::uint32_t flags, std::int32_t expiry, std::uint32_t ownerType,
                         std::uint32_t ownerId);
StatListEx* StatsAllocUnitStatsEx(Unit* unit, std::uint32_t flags, StatChangeCallback callback, void* argument);
// Frees a plain list (an extended one is left alone).
void StatsFreeList(StatList* list);
// Frees the unit's extended list and clears the unit's stat list field.
void StatsFreeUnitStats(Unit* unit);

// ---- fields ----

std::uint32_t StatsGetOwnerType(const StatList* list);
std::uint32_t StatsGetOwnerId(const StatList* list);
void StatsSetState(StatList* list, std::uint32_t state);
std::uint32_t StatsGetState(const StatList* list);
void StatsSetExpireFrame(StatList* list, std::int32_t value);
void StatsSetExpireFrameEx(StatList* list, std::int32_t value);
std::int32_t StatsGetExpireFrame(const StatList* list);
std::int32_t StatsGetListExpireFrame(const StatList* list);
void StatsSetSkillId(StatList* list, std::uint32_t skill);
std::uint32_t StatsGetSkillId(const StatList* list);
void StatsSetSkillLevel(StatList* list, std::uint32_t level);
std::uint32_t StatsGetSkillLevel(const StatList* list);
void StatsSetCallback(StatList* list, StatRemoveCallback callback);
std::int32_t StatsGetUnitAccumulatedCount(const Unit* unit);

// ---- reads (0 for null, a stat outside the table, or an absent entry) ----

std::int32_t StatsGetUnitStat(const Unit* unit, std::int32_t stat, std::uint16_t layer);
std::int32_t StatsGetUnitBaseStat(const Unit* unit, std::int32_t stat, std::uint16_t layer);
std::int32_t StatsGetListStat(const StatList* list, std::int32_t stat, std::uint16_t layer);
std::int32_t StatsGetUnitStatFromList(const Unit* unit, std::int32_t stat, std::uint16_t layer);
std::int32_t StatsGetListBaseStat(const StatList* list, std::int32_t stat, std::uint16_t layer);
std::int32_t StatsGetListStatValue(const StatList* list, std::int32_t stat, std::uint16_t layer);
std::int32_t StatsGetAccumulatedStat(const StatList* list, std::int32_t stat);
std::int32_t StatsGetListBonusStat(const StatList* list, std::int32_t stat, std::uint16_t layer);
std::int32_t StatsGetUnitBonusStat(const Unit* unit, std::int32_t stat, std::uint16_t layer);
std::int32_t StatsGetUnitStat7(const Unit* unit);
std::int32_t StatsGetUnitStat9(const Unit* unit);
std::int32_t StatsGetUnitStat11(const Unit* unit);
std::int32_t StatsGetUnitStat31(const Unit* unit);
std::int32_t StatsGetUnitStat24Or22(const Unit* unit, int flag);
std::int32_t StatsGetUnitStat23Or21(const Unit* unit, int flag);
std::int32_t StatsGetUnitStat73(const Unit* unit);

// ---- writes ----

int StatsSetStatInList(StatList* list, std::int32_t stat, std::int32_t value, std::uint16_t layer);
int StatsSetStatInListForUnit(StatList* list, std::int32_t stat, std::int32_t value, std::uint16_t layer,
                              Unit* source);
int StatsSetStatInListIfAny(StatList* list, std::int32_t stat, std::int32_t value, std::uint16_t layer);
int StatsSetListStat(StatList* list, std::int32_t stat, std::int32_t value);
int StatsSetUnitStat(Unit* unit, std::int32_t stat, std::int32_t value, std::uint16_t layer);
void StatsAddStatToList(StatList* list, std::int32_t stat, std::int32_t amount, std::uint16_t layer);
void StatsAddUnitStat(Unit* unit, std::int32_t stat, std::int32_t amount, std::uint16_t layer);
void StatsClearList(StatList* list);
void StatsAddListStats(StatList* destination, const StatList* source);
void StatsClampToMaximums(Unit* unit);

// ---- copies out (at most n entries; the number copied) ----

std::int32_t StatsGetListEntries(const StatList* list, StatEntry* out, std::int32_t n);
std::int32_t StatsGetUnitAccumulatedEntries(const Unit* unit, StatEntry* out, std::int32_t n);
std::int32_t StatsGetStatLayers(const StatList* list, std::int32_t stat, StatEntry* out, std::int32_t n);
std::int32_t StatsGetUnitStatLayers(const Unit* unit, std::int32_t stat, StatEntry* out, std::int32_t n);

// ---- changed stats and the overlay mark ----

using StatSentCallback = void (*)(Unit* unit, std::int32_t stat, std::int32_t value, void* argument);
void StatsForEachSentStat(Unit* unit, void* argument, StatSentCallback callback);
using StatSendCallback = void (*)(Unit* unit, std::int32_t stat, std::int32_t value, Unit* other);
void StatsSendStatIfChanged(Unit* unit, Unit* other, std::int32_t stat, StatSendCallback callback);
void StatsFreeChangedStats(Unit* unit);
void StatsMarkChanged(Unit* unit);
int StatsIsChanged(const Unit* unit);
void StatsClearChangedAndFlag80List(Unit* unit);
