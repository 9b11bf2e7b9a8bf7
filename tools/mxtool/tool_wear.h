// Putting an item on a tool's player as the body takes it.
#pragma once

struct SGAMEDATA;
struct Unit;

// Worn at the first free body place that fits it; false (the item removed) when none does.
bool MxWearItem(SGAMEDATA* game, Unit* player, Unit* item);
