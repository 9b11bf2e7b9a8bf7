// The socket contents of an item, drawn over it while it is hovered: a socket picture at each
// position of the table for its socket count and size, and the items socketed in it in order.
#pragma once

#include <cstdint>

struct Unit;
struct InvGridLayout;

// The i-th socket position in half cells of an item of w x h cells with that many sockets;
// false where the table has none (more than 6 sockets, wider than 2, taller than 4).
bool InvSocketPosition(std::int32_t sockets, std::int32_t w, std::int32_t h, std::int32_t i, std::int32_t* x,
                       std::int32_t* y);
// Where socket i of an item drawn at (x, y) of a grid's cells goes on the screen; false as above.
bool InvSocketScreenPoint(Unit* item, const InvGridLayout& grid, std::int32_t x, std::int32_t y, std::int32_t i,
                          std::int32_t* px, std::int32_t* py);
void InvDrawSocketed(Unit* item, const InvGridLayout& grid, std::int32_t x, std::int32_t y);
void InvFreeSocketArt();
