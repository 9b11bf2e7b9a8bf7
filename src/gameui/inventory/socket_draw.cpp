/*
 * Finds where the sockets of an item go and draws them with their contents. InvDrawSocketed asks
 * InvSocketScreenPoint for each socket, which looks up the half-cell position in kTable and scales
 * it to the grid's cells. The socket picture is loaded at the first drawing and kept until
 * InvFreeSocketArt.
 */
#include "gameui/inventory/socket_draw.h"

#include "gameui/inventory/inv_grid.h"
#include "gameui/ui_frame.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/units/unit.h"
#include "ui/ui_archive.h"

namespace
{
struct Pos
{
    std::int8_t x, y;
};
// [sockets 1-6][width 1-2][height 1-4]: the positions, in half cells; empty where none.
struct Entry
{
    std::int8_t sockets, w, h;
    Pos at[6];
};
// The order inside an entry is the order the sockets fill: five sockets on a 2 by 3 item start at
// the centre {2, 3} and go on to the corners.
constexpr Entry kTable[] = {
    {1, 1, 1, {{1, 1}}},
    {1, 1, 2, {{1, 2}}},
    {1, 1, 3, {{1, 3}}},
    {1, 1, 4, {{1, 4}}},
    {1, 2, 1, {{2, 1}}},
    {1, 2, 2, {{2, 2}}},
    {1, 2, 3, {{2, 3}}},
    {1, 2, 4, {{2, 4}}},
    {2, 1, 2, {{1, 1}, {1, 3}}},
    {2, 1, 3, {{1, 2}, {1, 4}}},
    {2, 1, 4, {{1, 3}, {1, 5}}},
    {2, 2, 1, {{1, 1}, {3, 1}}},
    {2, 2, 2, {{2, 1}, {2, 3}}},
    {2, 2, 3, {{2, 2}, {2, 4}}},
    {2, 2, 4, {{2, 2}, {2, 6}}},
    {3, 1, 3, {{1, 1}, {1, 3}, {1, 5}}},
    {3, 1, 4, {{1, 2}, {1, 4}, {1, 6}}},
    {3, 2, 2, {{1, 1}, {3, 1}, {2, 3}}},
    {3, 2, 3, {{2, 1}, {2, 3}, {2, 5}}},
    {3, 2, 4, {{2, 2}, {2, 4}, {2, 6}}},
    {4, 1, 4, {{1, 1}, {1, 3}, {1, 5}, {1, 7}}},
    {4, 2, 2, {{1, 1}, {3, 3}, {1, 3}, {3, 1}}},
    {4, 2, 3, {{1, 2}, {3, 4}, {1, 4}, {3, 2}}},
    {4, 2, 4, {{2, 1}, {2, 3}, {2, 5}, {2, 7}}},
    {5, 2, 3, {{2, 3}, {1, 1}, {3, 5}, {1, 5}, {3, 1}}},
    {5, 2, 4, {{2, 4}, {1, 2}, {3, 6}, {1, 6}, {3, 2}}},
    {6, 2, 3, {{1, 1}, {1, 3}, {1, 5}, {3, 1}, {3, 3}, {3, 5}}},
    {6, 2, 4, {{1, 2}, {1, 4}, {1, 6}, {3, 2}, {3, 4}, {3, 6}}},
};

CelFile* sSocketCel = nullptr;
bool sSocketTried = false;
} // namespace

bool InvSocketPosition(std::int32_t sockets, std::int32_t w, std::int32_t h, std::int32_t i, std::int32_t* x,
                       std::int32_t* y)
{
    // Keeps the index within the filled part of an entry; the places behind it are zero and no
    // real position.
    if (i < 0 || i >= sockets)
        return false;
    for (const Entry& e : kTable)
        if (e.sockets == sockets && e.w == w && e.h == h)
        {
            *x = e.at[i].x;
            *y = e.at[i].y;
            return true;
        }
    return false;
}

bool InvSocketScreenPoint(Unit* item, const InvGridLayout& grid, std::int32_t x, std::int32_t y, std::int32_t i,
                          std::int32_t* px, std::int32_t* py)
{
    std::int32_t w = 0, h = 0, tx = 0, ty = 0;
    ItemsGetInvSize(item, &w, &h);
    // The table gives a socket's centre, the result is the left and bottom edge of a one-cell
    // square around it. With 28-pixel cells, an item at (100, 200) and position {2, 3}, px is 100
    // - 1 + 14 = 113 and py is 200 + 56 = 256.
    if (!InvSocketPosition(ItemsGetSocketCount(item), w, h, i, &tx, &ty))
        return false;
    *px = x - 1 + (tx - 1) * grid.cellWidth / 2;
    *py = y + (ty + 1) * grid.cellHeight / 2;
    return true;
}

void InvDrawSocketed(Unit* item, const InvGridLayout& grid, std::int32_t x, std::int32_t y)
{
    if (!item || !ItemsTestFlag(item, ITEMFLAG_IDENTIFIED) || !VrGfxHasRenderer())
        return;
    // The flag is set whatever the load returns, so a missing picture is not looked for again at
    // each drawing.
    if (!sSocketTried)
        sSocketTried = true, sSocketCel = UiArtPath("Panel\\GemSocket");
    Unit* inner = item->inventory ? InventoryGetFirstItem(item->inventory) : nullptr;
    const std::int32_t sockets = ItemsGetSocketCount(item);
    for (std::int32_t i = 0; i < sockets; ++i)
    {
        std::int32_t px = 0, py = 0;
        if (!InvSocketScreenPoint(item, grid, x, y, i, &px, &py))
            return;
        UiDrawCelFrame(sSocketCel, 0, px, py, 0);
        if (inner)
        {
            // py is the bottom edge, so the inner item's top lies one cell height higher. When the
            // inner items run out, the remaining sockets show the picture alone.
            InvDrawItemAt(inner, px + 1, py - grid.cellHeight);
            inner = InventoryGetNextItem(inner);
        }
    }
}

void InvFreeSocketArt()
{
    if (sSocketCel)
        VrWinArchiveFreeCel(sSocketCel);
    sSocketCel = nullptr;
    sSocketTried = false;
}
