// The grids where items sit on screen: the layouts of the inventory table for the player's
// pages, the body-location boxes and a store's page, the cell under a point, where a held item
// would land, the tint of each cell, and the list of what one grid draws. The inventory,
// stash, cube, trade and store panels all place their items through this file.
#pragma once

#include <cstdint>

struct Unit;
struct Inventory;
struct ItemsRecord;
struct DrawRequest;

// Pages of the player's inventory that have a grid on screen.
enum InvPage : std::int32_t
{
    INV_PAGE_MAIN = 0,
    INV_PAGE_OTHER_OFFER = 1,
    INV_PAGE_OWN_OFFER = 2,
    INV_PAGE_CUBE = 3,
    INV_PAGE_STASH = 4,
    INV_PAGE_NONE = 255,
};
inline constexpr int INV_GRID_PAGES = 5;
inline constexpr int INV_BODY_LOCS = 11; // 1 to 10; 0 has an empty box

struct InvGridLayout
{
    std::uint8_t columns = 0, rows = 0;
    std::int32_t left = 0, right = 0, top = 0, bottom = 0; // inclusive screen pixels
    std::uint8_t cellWidth = 0, cellHeight = 0;
};
struct InvBox
{
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
    std::uint8_t width = 0, height = 0;
};

enum InvTint : std::int32_t
{
    INV_TINT_NONE = -1,
    INV_TINT_RED = 0,   // cannot be used, or a held item that cannot go there
    INV_TINT_GREEN = 1, // hovered, or a held item that fits
    INV_TINT_BLUE = 2,  // usable
    INV_TINT_OLIVE = 3, // the item a held one would swap with, or the cube that takes it
    INV_TINT_BROWN = 4, // unidentified
};

// Layouts by the screen's resolution index (0 at 640 x 480, 1 at 800 x 600) and the running
// edition; read again whenever either changes or after InvLayoutsInvalidate.
void InvLoadLayouts();
void InvLayoutsInvalidate();
int InvLayoutsResolutionIndex();
std::uint32_t InvLayoutsLoadCount(); // how many times the rows were read (tests)
// The inventory table's kind of the player's page (the class row for page 0); -1 without one.
std::int32_t InvLayoutKind(std::int32_t page);
const InvGridLayout& InvGetGrid(std::int32_t page); // empty layout for other pages
const InvBox& InvGetPanelRect();                    // the inventory panel (width and height 0)
const InvBox& InvGetPagePanelRect(std::int32_t page);
const InvBox& InvGetBodyBox(std::int32_t location); // empty outside 1 to 10
// The hireling's panel and its body-location boxes (inventory kind 13); a box of left 0 or less
// is not there.
const InvBox& InvGetHirelingPanelRect();
const InvBox& InvGetHirelingBox(std::int32_t location);
// A store's page comes from the NPC's own kind; false when the table has no such row.
bool InvLoadStoreLayout(std::int32_t kind);
const InvGridLayout& InvGetStoreGrid();
const InvBox& InvGetStorePanelRect();

// Whether a point lies in a grid or a box (edges inclusive); an empty one holds nothing.
bool InvGridHit(const InvGridLayout& grid, std::int32_t x, std::int32_t y);
bool InvBoxHit(const InvBox& box, std::int32_t x, std::int32_t y);
// The cell under a point; false outside the grid.
bool InvCellAt(const InvGridLayout& grid, std::int32_t x, std::int32_t y, std::int32_t* column, std::int32_t* row);
// Where an item of w x h cells and a graphic of gw x gh pixels, held by its centre, lands.
void InvLandingCell(const InvGridLayout& grid, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    std::int32_t gw, std::int32_t gh, std::int32_t* column, std::int32_t* row);
bool InvFootprintInside(const InvGridLayout& grid, std::int32_t column, std::int32_t row, std::int32_t w,
                        std::int32_t h);

// The tint of a stored item as the grid draws it. The player record answers the requirement
// test; pending is the client's mark of a request under way.
InvTint InvItemTint(Unit* item, Unit* player, bool hovered, bool pending);

struct InvShownItem
{
    Unit* item = nullptr;
    std::int32_t column = 0, row = 0;
    std::int32_t x = 0, y = 0, w = 0, h = 0; // screen box
    InvTint tint = INV_TINT_NONE;
};
// The items of one page of an inventory placed by a layout, in the inventory's order, with
// their tints; the count of them, at most capacity written. Items outside the layout's
// cells are not shown.
struct InvTintSource
{
    Unit* player = nullptr;
    Unit* hovered = nullptr;
    bool (*pending)(Unit* item) = nullptr;
};
int InvListGridItems(Inventory* inventory, std::int32_t page, const InvGridLayout& grid,
                     const InvTintSource& tints, InvShownItem* out, int capacity);

// Where a held item would land at a hover cell and in which tint: green over free cells,
// olive over the one item it would swap with (or a cube under it), else red over its own
// footprint. Nothing shown for a negative cell or without a held item.
struct InvLanding
{
    bool shown = false;
    std::int32_t column = 0, row = 0, w = 0, h = 0;
    InvTint tint = INV_TINT_NONE;
};
InvLanding InvLandingFeedback(Inventory* inventory, Unit* held, std::int32_t page, const InvGridLayout& grid,
                              std::int32_t layoutKind, std::int32_t hoverColumn, std::int32_t hoverRow);

// Draws: a tint over each cell of a footprint whose corner lies on the screen, and the items
// with their tints.
void InvDrawCellTint(const InvGridLayout& grid, std::int32_t column, std::int32_t row, std::int32_t w,
                     std::int32_t h, InvTint tint);
void InvDrawShownItems(const InvShownItem* items, int count);
// A body-location box filled in a tint's colour; the usable tint (2) and a box whose corner
// lies off the screen draw nothing.
void InvDrawBoxTint(const InvBox& box, InvTint tint);
// The first frame of an items row's inventory picture in *req; false without one (or without
// a renderer or the sprite cache).
bool InvGetItemPicture(const ItemsRecord* row, DrawRequest* req);
// The inventory picture of an item with its top left corner at a point; false without one.
bool InvDrawItemAt(Unit* item, std::int32_t x, std::int32_t y);
