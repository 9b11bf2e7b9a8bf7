// Item units on the server: the type hooks that give a new item unit its data and free it
// with its socketed items, and the small shared pieces of creation.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// Unique rows a game remembers as found (rows past it are never made at random).
inline constexpr std::int32_t ITEM_UNIQUES_TRACKED = 4097;
inline constexpr std::int32_t ITEM_UNIQUES_WORDS = (ITEM_UNIQUES_TRACKED + 31) / 32;
inline constexpr std::uint32_t ITEM_COPY_BUFFER_SIZE = 1024;

// Installs the item type's hooks of the server's units.
void ItemsInstallUnitHooks();
// Regenerating items (stats 252, 253) get their timed event unless one is queued.
void ItemsQueueRegenEvents(SGAMEDATA* game, Unit* item);
