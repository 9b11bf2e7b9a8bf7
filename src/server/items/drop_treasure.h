// The treasure-class walk: which items a treasure class drops and with what quality, drawn
// on the source's seed. The walk only decides; a maker callback turns each pick into an
// item (drop_items.h makes them on the floor), so the walk can be tested and measured alone.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct Seed;
struct TreasureClass;

// Nested classes deeper than this are a broken table: the walk stops there.
inline constexpr int ITEM_DROP_STACK_DEPTH = 64;
// A class that names itself as its last pick never deepens the stack; a walk that works
// more frames than this is a loop of the table and is stopped.
inline constexpr int ITEM_DROP_FRAMES_MAX = 4096;
// Items of one drop when the caller keeps no list and names no maximum.
inline constexpr int ITEM_DROP_DEFAULT_MAX = 6;
// A classic game gives a throwable pick back this many times, then drops the fallback item.
inline constexpr int ITEM_DROP_THROWABLE_RETRIES = 10;
inline constexpr std::uint16_t ITEM_DROP_NO_ITEM = 0xFFFF;

// The six chance modifiers of a class, a frame and an entry, in this order.
enum ItemDropModifier
{
    ITEMDROP_MOD_MAGIC,
    ITEMDROP_MOD_RARE,
    ITEMDROP_MOD_SET,
    ITEMDROP_MOD_UNIQUE,
    ITEMDROP_MOD_ETHEREAL,
    ITEMDROP_MOD_SOCKET,
    ITEMDROP_MODIFIERS
};

struct ItemDropPick
{
    std::int32_t itemClass;
    std::uint32_t quality;       // ItemQuality; never 0
    std::int32_t qualityIndex;   // unique or set row + 1, else 0
    std::uint32_t creationFlags; // ItemCreateFlag: ethereal and sockets
    std::uint16_t entryValue;    // the entry's value: a gold multiplier in 256ths
};

// What the maker tells the walk: nothing made, an item made, or the drop is full.
enum ItemDropMade
{
    ITEMDROP_NONE = 0,
    ITEMDROP_MADE = 1,
    ITEMDROP_FULL = 2,
};
using ItemDropMaker = int (*)(void* context, const ItemDropPick& pick);

struct ItemDropWalk
{
    SGAMEDATA* game;
    Unit* source;          // its seed draws everything; a monster caps the player factor
    Unit* killer;          // magic find, party size
    std::uint32_t quality; // wanted quality, 0 for the roll
    std::int32_t itemLevel;
    int ignoreNoDrop;
};

// Walks the class: 1 when it ran to its end or the maker said full, 0 when it was refused
// (no game or source, a nesting deeper than 64 or a loop of classes; logged). Items made before a refusal stay.
int ItemsWalkTreasureClass(const ItemDropWalk& walk, const TreasureClass* treasureClass, ItemDropMaker maker,
                           void* context);

// The no-drop weight for an effective player count: total x q / (1 - q) with
// q = (noDrop / (noDrop + total)) ^ players, truncated; unchanged for one player.
std::int32_t ItemsAdjustNoDrop(std::int32_t noDrop, std::uint32_t total, std::int32_t players);
// The effective player count of a drop: the killer's party and half the other players.
std::int32_t ItemsDropPlayerFactor(SGAMEDATA* game, Unit* source, Unit* killer);

// The quality of a treasure-class item of the class at the item level, with magic find and
// the unique, set, rare and magic modifiers of the frame (in 1024ths). 0 when the tables
// have no ratio row for the item (logged).
std::uint32_t ItemsRollTreasureQuality(Seed* seed, std::int32_t itemClass, std::int32_t itemLevel,
                                       std::int32_t magicFind, const std::uint16_t modifiers[ITEMDROP_MODIFIERS]);
