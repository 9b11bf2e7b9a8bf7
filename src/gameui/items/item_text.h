// The text of an item's magic properties: one line per stat (or per group of stats) in the
// tables' description order, through each stat's description columns. The stats come from a
// host, so every line is written whole within the output's size or left out whole, and the
// output is always terminated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/unicode_text.h"

struct Unit;
struct StatList;
struct ItemStatCostRecord;

inline constexpr std::size_t ITEM_TEXT_LINE_SIZE = 256;
inline constexpr std::size_t ITEM_TEXT_PROPERTIES_SIZE = 1024;

enum ItemTextLineMode : int
{
    ITEM_TEXT_JOINED = 0, // one line, texts after the first behind the separator
    ITEM_TEXT_LINES = 1,  // a line break after every text
};

// Where the time-of-day lines read the hour (an angle 0 to 359; false without one). Null reads
// the client's act.
using ItemTextTimeSource = bool (*)(std::int32_t* angle);
void ItemTextSetTimeSource(ItemTextTimeSource source);

// A stat's value as shown: op-based stats scaled by the player's base stat, then valshift;
// stat 122 of a throwing item gets 50 more. player may be null.
std::int32_t ItemTextGetDisplayValue(Unit* unit, Unit* player, std::int32_t stat, std::int32_t value,
                                     const ItemStatCostRecord* row);

// The lines of a stat list, appended to output (size characters with the terminator). unit is
// what the stats belong to (an item or a player), player the one whose class and base stats
// the texts read (may be null).
void ItemTextListLines(Unit* unit, Unit* player, const StatList* stats, UChar* output, std::size_t size,
                       bool fiftyLine, int lineMode);
// The same for a unit's modifier lists of a state and flags, with a second state's and the
// socketed items' lists merged in.
void ItemTextStatLines(Unit* unit, Unit* player, UChar* output, std::size_t size, bool fiftyLine,
                       std::uint32_t state, std::uint32_t secondState, std::uint32_t flags, int lineMode);
// The item's own magic properties (state 0, flags 64, with state 171).
void ItemTextAppendProperties(Unit* item, Unit* player, UChar* output, std::size_t size, int lineMode,
                              const UChar* header);
// The text one stat gives on its own (a description function with its value and layer).
void ItemTextOneStat(Unit* unit, Unit* player, std::int32_t stat, std::int32_t value, std::uint16_t layer,
                     UChar* output, std::size_t size);

// The bonus lines of a set item by the members the unit wears (the set row's add func 2: the
// lists of states 165 on by the count worn; 1: one list for each other member worn), line mode 1.
void ItemTextSetBonusLines(Unit* unit, Unit* setItem, Unit* player, UChar* output, std::size_t size);
// The first of the unit's full-set lists (states 165 to 170) that belongs to the item's set.
void ItemTextSetActiveLines(Unit* unit, Unit* setItem, Unit* player, UChar* output, std::size_t size);
