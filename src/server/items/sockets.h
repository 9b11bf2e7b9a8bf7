// Putting a gem, rune or jewel into an item's sockets. The filler is linked into the
// target's own inventory in one step (which takes it off the cursor), its properties
// become part of the target's stats, and a filled set of runes may form a runes word.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// 1 when inserted. With a player, the target must be an item it holds and the filler its
// cursor item. *outReason is 1 when the request named something absent or in another state.
// mark: the target is marked changed even when no runes word formed;
// gridOrWornOnly: the target must lie in a grid or be worn; refill: a runes word refills
// the target's charges.
int ItemModeInsertIntoSocket(SGAMEDATA* game, Unit* player, std::uint32_t fillerId, std::uint32_t targetId,
                             int* outReason, int mark, int clearCursor, int gridOrWornOnly, int refill);

// A filler just made (copied, loaded or restored) and held nowhere, into target's sockets,
// ending as a real insert does: its table row's properties given (compact fillers carry
// none of their own), its stats acting on the target, a runes word formed. No player,
// cursor or charge refill takes part. A target that breaks the insert's rules (read from
// elsewhere) still gets the filler linked, so nothing it held is lost. 1 when linked.
int ItemModeInsertNewFiller(SGAMEDATA* game, Unit* filler, Unit* target);
