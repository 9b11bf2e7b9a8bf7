// The client's commands that use items: an item of the grid or the belt by itself, one
// item on another, a socket filler into an item, a scroll into a tome. Each checks that
// the ids name items the player holds (or, for a scroll on the floor, one in reach)
// before it hands over to the item use operations; a refusal changes nothing.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

int CCmdUseItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdUseBeltItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdApplyItemToItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdInsertSocket(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
int CCmdItemCmd29(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size);
