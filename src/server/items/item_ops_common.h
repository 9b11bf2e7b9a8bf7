// Small steps the item operations share: marking a moved item for its holder's clients
// and finding an item a unit holds.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct Inventory;

// Pending mark, changed flag for an item with socketed items, and the changed list.
void ItemOpsMark(Unit* unit, Unit* item, std::uint32_t pending);
// The item unit of that id when the unit holds it (chain or cursor); null otherwise.
Unit* ItemOpsHeldItem(SGAMEDATA* game, Unit* unit, std::uint32_t itemId);
Unit* ItemOpsCursorItem(Unit* unit);
// Whether the unit holds the container whose own grid is page 3.
bool ItemOpsHasBox(Unit* unit);

// The unit plays the sound to its own client (refusals, pick-ups).
void ItemOpsQueueSound(SGAMEDATA* game, Unit* unit, std::uint16_t sound);
