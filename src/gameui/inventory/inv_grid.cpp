/*
 * Reads the inventory table's rows into cached screen layouts and answers geometry, tint and
 * drawing questions from them. InvLoadLayouts fills the shared cache for the current resolution,
 * edition and player class, and the getters only hand out what it holds, so it has to run before
 * them. The hit and cell functions turn a pointer position into a cell. InvListGridItems and
 * InvLandingFeedback combine a layout with the model's inventory to decide what is shown and in
 * which tint. The draw functions at the end paint such results and do nothing without a renderer.
 */
#include "gameui/inventory/inv_grid.h"

#include <algorithm>

#include "client/looks/draw_request.h"
#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "gameui/ui_frame.h"
#include "gfx/gfx_front.h"
#include "gfx/sprites/sprite_cache.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/units/unit.h"
#include "model/units/unit_static_position.h"
#include "util/excel_index.h"
#include "tables/items/items.h"
#include "tables/layout_tables.h"

namespace
{
// Palette indexes of the five tints.
constexpr int kTintColours[5] = {0x0A, 0x76, 0x9B, 0xA8, 0x8B};
constexpr int kTintDrawMode = 2;

constexpr std::int32_t kHirelingKind = 13;

// The cache and its key. The first three fields say what the rest was read for; loaded covers the
// player's pages, the body boxes and the hireling's boxes, while storeLoaded covers only store and
// storePanel.
struct Layouts
{
    // No real index is -1, so the first InvLoadLayouts always finds a changed key and reads the
    // table.
    int resolution = -1;
    bool expansion = false;
    std::int32_t playerClass = -1;
    bool loaded = false, storeLoaded = false;
    InvGridLayout grid[INV_GRID_PAGES];
    InvBox pagePanel[INV_GRID_PAGES];
    InvBox body[INV_BODY_LOCS];
    InvBox hirelingPanel;
    InvBox hirelingBody[INV_BODY_LOCS];
    InvGridLayout store;
    InvBox storePanel;
    std::uint32_t loads = 0;
} s;

// Handed out by reference for a page or location out of range. With all fields zero they fail
// InvGridHit and InvBoxHit, so callers need no check of their own.
const InvGridLayout kNoGrid{};
const InvBox kNoBox{};

// Body locations of the table's ten boxes, in its column order.
constexpr std::int32_t kSlotLocation[INVENTORY_BODY_SLOTS] = {4, 3, 5, 1, 2, 6, 7, 8, 9, 10};

// Panel rectangles leave w and h at 0; only body boxes pass a size.
InvBox sBox(const InventoryRect& r, std::uint8_t w = 0, std::uint8_t h = 0)
{
    return InvBox{r.nLeft, r.nRight, r.nTop, r.nBottom, w, h};
}
InvGridLayout sGrid(const InventoryGrid& g)
{
    return InvGridLayout{g.nGridX,    g.nGridY,       g.rect.nLeft,    g.rect.nRight,
                         g.rect.nTop, g.rect.nBottom, g.nGridBoxWidth, g.nGridBoxHeight};
}
// The table holds one block of INVENTORY_KINDS rows per resolution: kind 9 at resolution 1 is row
// INVENTORY_KINDS + 9. The range check matters for the -1 that sKind returns, which at resolution
// 1 would otherwise pick the last row of the block before. s.resolution must be set first.
const InventoryRecord* sRow(std::int32_t kind)
{
    if (kind < 0 || kind >= INVENTORY_KINDS)
        return nullptr;
    return DataTblsGetInventoryRecord(s.resolution * INVENTORY_KINDS + kind);
}

// Without a player unit this is class 0, so the layouts still load; the key changes once a player
// of another class appears.
std::int32_t sPlayerClass()
{
    const CUnit* p = GetPlayerUnit();
    return p ? static_cast<std::int32_t>(p->classId) : 0;
}

// The player's row kind of a page, as the model reads it (an expansion stash has its own).
std::int32_t sKind(std::int32_t page, std::int32_t playerClass, bool expansion)
{
    switch (page)
    {
    case INV_PAGE_OTHER_OFFER:
        return 6;
    case INV_PAGE_OWN_OFFER:
        return 7;
    case INV_PAGE_CUBE:
        return 9;
    case INV_PAGE_STASH:
        return expansion ? 12 : 8;
    case INV_PAGE_MAIN:
        if (playerClass >= 0 && playerClass <= 4)
            return playerClass;
        // The class rows are not contiguous: classes 0 to 4 are their own kinds, but 5 and 6 sit
        // at 14 and 15. Another class gives -1, which sRow turns into no row.
        return playerClass == 5 ? 14 : playerClass == 6 ? 15 : -1;
    default:
        return -1;
    }
}
} // namespace

int InvLayoutsResolutionIndex() { return UiGetScreenWidth() >= 800 ? 1 : 0; }

// Cheap enough to call from every handler and draw: with an unchanged key and loaded set it
// returns before touching the table.
void InvLoadLayouts()
{
    const int resolution = InvLayoutsResolutionIndex();
    const bool expansion = ClientIsExpansionGame();
    const std::int32_t playerClass = sPlayerClass();
    if (resolution != s.resolution || expansion != s.expansion || playerClass != s.playerClass)
    {
        s.resolution = resolution;
        s.expansion = expansion;
        s.playerClass = playerClass;
        // A new key also drops the store's layout, which is not read again here. The store getters
        // return empty layouts until InvLoadStoreLayout is called again.
        s.loaded = s.storeLoaded = false;
    }
    if (s.loaded)
        return;
    ++s.loads;
    for (int page = 0; page < INV_GRID_PAGES; ++page)
    {
        // Cleared before the lookup, so a page without a row ends up empty instead of keeping the
        // previous key's numbers.
        s.grid[page] = {};
        s.pagePanel[page] = {};
        if (const InventoryRecord* row = sRow(sKind(page, playerClass, expansion)))
        {
            s.grid[page] = sGrid(row->grid);
            s.pagePanel[page] = sBox(row->panel);
        }
    }
    for (InvBox& b : s.body)
        b = {};
    // The body boxes come from the same class row as the main page. kSlotLocation maps the table's
    // column to the location, so slot 0 fills location 4 and slot 3 fills location 1; location 0
    // is never written and stays empty.
    if (const InventoryRecord* row = sRow(sKind(INV_PAGE_MAIN, playerClass, expansion)))
        for (int i = 0; i < INVENTORY_BODY_SLOTS; ++i)
            s.body[kSlotLocation[i]] = sBox(row->slots[i].rect, row->slots[i].nWidth, row->slots[i].nHeight);
    // The hireling's panel (kind 13): its rectangle and the boxes of its body locations.
    s.hirelingPanel = {};
    for (InvBox& b : s.hirelingBody)
        b = {};
    if (const InventoryRecord* row = sRow(kHirelingKind))
    {
        s.hirelingPanel = sBox(row->panel);
        for (int i = 0; i < INVENTORY_BODY_SLOTS; ++i)
            s.hirelingBody[kSlotLocation[i]] =
                sBox(row->slots[i].rect, row->slots[i].nWidth, row->slots[i].nHeight);
    }
    s.loaded = true;
}

// Only marks the cache stale. The page getters keep returning the old numbers until the next
// InvLoadLayouts, while the store getters turn empty at once.
void InvLayoutsInvalidate() { s.loaded = s.storeLoaded = false; }
std::uint32_t InvLayoutsLoadCount() { return s.loads; }

std::int32_t InvLayoutKind(std::int32_t page) { return sKind(page, sPlayerClass(), ClientIsExpansionGame()); }

// The reference points into the cache, so its contents change with the next load; copy the layout
// to keep it across one.
const InvGridLayout& InvGetGrid(std::int32_t page)
{
    return page >= 0 && page < INV_GRID_PAGES ? s.grid[page] : kNoGrid;
}
const InvBox& InvGetPanelRect() { return s.pagePanel[INV_PAGE_MAIN]; }
const InvBox& InvGetPagePanelRect(std::int32_t page)
{
    return page >= 0 && page < INV_GRID_PAGES ? s.pagePanel[page] : kNoBox;
}
const InvBox& InvGetHirelingPanelRect() { return s.hirelingPanel; }
const InvBox& InvGetHirelingBox(std::int32_t location)
{
    return location >= 1 && location < INV_BODY_LOCS ? s.hirelingBody[location] : kNoBox;
}
const InvBox& InvGetBodyBox(std::int32_t location)
{
    return location >= 1 && location < INV_BODY_LOCS ? s.body[location] : kNoBox;
}

// InvLoadLayouts must run first: it sets the resolution sRow indexes by, and a key change there
// would clear storeLoaded after the fact. Without a row the two layouts are already zeroed, so the
// getters give empty ones whatever storeLoaded says.
bool InvLoadStoreLayout(std::int32_t kind)
{
    InvLoadLayouts();
    s.store = {};
    s.storePanel = {};
    const InventoryRecord* row = sRow(kind);
    if (!row)
        return false;
    s.store = sGrid(row->grid);
    s.storePanel = sBox(row->panel);
    s.storeLoaded = true;
    return true;
}
const InvGridLayout& InvGetStoreGrid() { return s.storeLoaded ? s.store : kNoGrid; }
const InvBox& InvGetStorePanelRect() { return s.storeLoaded ? s.storePanel : kNoBox; }

bool InvGridHit(const InvGridLayout& g, std::int32_t x, std::int32_t y)
{
    return g.columns && g.rows && x >= g.left && x <= g.right && y >= g.top && y <= g.bottom;
}
// The size tests keep out a zeroed box, which with inclusive edges would otherwise contain the
// point (0, 0).
bool InvBoxHit(const InvBox& b, std::int32_t x, std::int32_t y)
{
    return b.right > b.left && b.bottom > b.top && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

// With left 100, right 390, cells 29 wide and 10 columns, x = 390 gives 290 / 29 = 10, which is
// clamped to column 9. The zero-size test guards the divisions; on false the outputs are left
// untouched.
bool InvCellAt(const InvGridLayout& g, std::int32_t x, std::int32_t y, std::int32_t* column, std::int32_t* row)
{
    if (!g.cellWidth || !g.cellHeight || !InvGridHit(g, x, y))
        return false;
    // The inclusive right and bottom edges belong to the last cells.
    *column = std::min<std::int32_t>((x - g.left) / g.cellWidth, g.columns - 1);
    *row = std::min<std::int32_t>((y - g.top) / g.cellHeight, g.rows - 1);
    return true;
}

// Both axes use the same rule: find the cell for the pointer, then step back half the item's size
// to its first cell. The result can still run past the far edge, which InvFootprintInside is there
// to refuse.
void InvLandingCell(const InvGridLayout& g, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    std::int32_t gw, std::int32_t gh, std::int32_t* column, std::int32_t* row)
{
    auto axis = [](std::int32_t p, std::int32_t size, std::int32_t graphic, std::int32_t origin, std::int32_t cell,
                   std::int32_t count)
    {
        if (!cell)
            return 0;
        std::int32_t at = (p - origin) / cell;
        // An even size has its centre on a cell border, so a quarter of the graphic is added to
        // round to the nearer cell. Two cells of 29 with a graphic of 58, pointer 50 from the
        // edge: (50 + 14) / 29 = 2, less 1 gives cell 1. Without the shift it would be cell 0.
        if (size % 2 == 0)
            at = (p + graphic / 4 - origin) / cell;
        // An item as long as the grid has one possible place. For 4 cells of 4 this gives 2, and
        // the step back below makes it 0 wherever the pointer is.
        if (size == count)
            at = size / 2;
        if (size > 1)
            at -= size / 2;
        return at < 0 ? 0 : at;
    };
    *column = axis(x, w, gw, g.left, g.cellWidth, g.columns);
    *row = axis(y, h, gh, g.top, g.cellHeight, g.rows);
}

// Needs a positive size, so an item whose size reads as 0 never counts as inside.
bool InvFootprintInside(const InvGridLayout& g, std::int32_t column, std::int32_t row, std::int32_t w,
                        std::int32_t h)
{
    return column >= 0 && row >= 0 && w > 0 && h > 0 && column + w <= g.columns && row + h <= g.rows;
}

// Hover wins over everything else; after that red wins over blue and brown. Without a player
// record no requirement is met, so an item that is not hovered is red.
InvTint InvItemTint(Unit* item, Unit* player, bool hovered, bool pending)
{
    // With an item action on the cursor the hovered item says whether it would change.
    if (hovered)
    {
        const ItemsRecord* row = CursorIsItemAction() ? ItemsGetBaseRecord(item) : nullptr;
        return !CursorIsItemAction() || (row && row->nTransmogrify) ? INV_TINT_GREEN : INV_TINT_RED;
    }
    // The requirement test comes first: an unidentified item the player cannot use is red. The
    // model's test refuses every unidentified item, so for those its three parts decide.
    int strength = 0, dexterity = 0, level = 0;
    const bool met = player && (ItemsCheckRequirements(item, player, 0, &strength, &dexterity, &level) ||
                                (!ItemsTestFlag(item, ITEMFLAG_IDENTIFIED) && strength && dexterity && level));
    if (!met || ItemsTestFlag(item, 0x4) || pending || !ItemsIsEquipmentUsable(item))
        return INV_TINT_RED;
    return ItemsTestFlag(item, ITEMFLAG_IDENTIFIED) ? INV_TINT_BLUE : INV_TINT_BROWN;
}

// The return value counts all matching items, even those past capacity that were not written. A
// caller must stop its loop at the smaller of the two.
int InvListGridItems(Inventory* inventory, std::int32_t page, const InvGridLayout& grid,
                     const InvTintSource& tints, InvShownItem* out, int capacity)
{
    if (!inventory || page < 0 || page >= INV_PAGE_NONE)
        return 0;
    int n = 0;
    for (Unit* item = InventoryGetFirstItem(inventory); item; item = InventoryGetNextItem(item))
    {
        // The inventory's list mixes pages and items that are not stored in a grid, so mode and
        // page are both tested.
        if (item->mode != ITEM_MODE_STORED || ItemsGetInvPage(item) != page || !ItemsGetBaseRecord(item))
            continue;
        InvShownItem shown;
        shown.item = item;
        shown.column = static_cast<std::int32_t>(UnitsGetStaticX(item));
        shown.row = static_cast<std::int32_t>(UnitsGetStaticY(item));
        std::int32_t w = 0, h = 0;
        ItemsGetInvSize(item, &w, &h);
        // A row whose grid is smaller than the items' cells shows nothing past it.
        if (!InvFootprintInside(grid, shown.column, shown.row, w, h))
            continue;
        shown.x = grid.left + shown.column * grid.cellWidth;
        shown.y = grid.top + shown.row * grid.cellHeight;
        shown.w = w * grid.cellWidth;
        shown.h = h * grid.cellHeight;
        shown.tint = InvItemTint(item, tints.player, item == tints.hovered, tints.pending && tints.pending(item));
        if (n < capacity)
            out[n] = shown;
        ++n;
    }
    return n;
}

// Tries three answers in order: green for free cells, olive for a swap or a cube, red for the
// rest. A call that cannot be answered returns the default, with shown false.
InvLanding InvLandingFeedback(Inventory* inventory, Unit* held, std::int32_t page, const InvGridLayout& grid,
                              std::int32_t layoutKind, std::int32_t hoverColumn, std::int32_t hoverRow)
{
    InvLanding l;
    if (!inventory || !held || !ItemsGetBaseRecord(held) || hoverColumn < 0 || hoverRow < 0 || page < 0 ||
        page >= INV_PAGE_NONE)
        return l;
    ItemsGetInvSize(held, &l.w, &l.h);
    l.shown = true;
    l.column = hoverColumn;
    l.row = hoverRow;
    Unit* last = nullptr;
    std::int32_t count = 0;
    const bool inside = InvFootprintInside(grid, hoverColumn, hoverRow, l.w, l.h);
    // A result of 1 is the free case. When the footprint is not inside, the call is skipped, so
    // last and count keep null and 0 and the cube test further down fails too.
    if (inside &&
        InventoryCountItemsUnder(inventory, held, hoverColumn, hoverRow, layoutKind, &last, &count, page) == 1)
    {
        l.tint = INV_TINT_GREEN;
        return l;
    }
    Unit* under = nullptr;
    const bool swap =
        inside && InventoryCanPlaceWithSwap(inventory, held, hoverColumn, hoverRow, layoutKind, &under, page, 1);
    // A cube takes what is dropped on it, even where a swap would be refused.
    const bool cube = count == 1 && last && ItemsGetCode(last) == ExcelMakeCode("box");
    Unit* target = swap && under ? under : cube ? last : nullptr;
    if (target)
    {
        // Olive marks the target's own cells and size, not the held item's: a 1 x 1 item held over
        // a 2 x 3 one tints all six cells.
        l.column = static_cast<std::int32_t>(UnitsGetStaticX(target));
        l.row = static_cast<std::int32_t>(UnitsGetStaticY(target));
        ItemsGetInvSize(target, &l.w, &l.h);
        l.tint = INV_TINT_OLIVE;
        return l;
    }
    l.tint = INV_TINT_RED;
    return l;
}

void InvDrawCellTint(const InvGridLayout& g, std::int32_t column, std::int32_t row, std::int32_t w, std::int32_t h,
                     InvTint tint)
{
    // The range test also protects the kTintColours lookup, since INV_TINT_NONE is -1.
    if (tint < INV_TINT_RED || tint > INV_TINT_BROWN || !VrGfxHasRenderer())
        return;
    const int sw = UiGetScreenWidth(), sh = UiGetScreenHeight();
    for (std::int32_t r = row; r < row + h; ++r)
        for (std::int32_t c = column; c < column + w; ++c)
        {
            const std::int32_t x = g.left + c * g.cellWidth, y = g.top + r * g.cellHeight;
            if (x < 0 || y < 0 || x >= sw || y >= sh)
                continue;
            VrGfxFillRect(x, y, x + g.cellWidth, y + g.cellHeight, kTintColours[tint], kTintDrawMode);
        }
}

void InvDrawBoxTint(const InvBox& b, InvTint tint)
{
    if (tint < INV_TINT_RED || tint > INV_TINT_BROWN || tint == INV_TINT_BLUE || !VrGfxHasRenderer())
        return;
    if (b.left < 0 || b.left >= UiGetScreenWidth() || b.top < 0 || b.top >= UiGetScreenHeight())
        return;
    // An InvBox includes its right and bottom edge, while the fill takes the end past the last
    // pixel, as the cell version passes x + cellWidth; hence the + 1.
    VrGfxFillRect(b.left, b.top, b.right + 1, b.bottom + 1, kTintColours[tint], kTintDrawMode);
}

bool InvGetItemPicture(const ItemsRecord* row, DrawRequest* req)
{
    if (!row || !row->szInvFile[0] || !VrGfxHasRenderer() || !SpriteCacheIsReady())
        return false;
    *req = DrawRequest{};
    req->kind = DRAW_KIND_ITEM;
    req->mode = 4;
    // Only the pointer is stored, so the row must outlive the request.
    req->name = row->szInvFile;
    // Both parts are needed: InvDrawItemAt reads frameOut without testing it.
    return SpriteCacheGetFrame(req, FALSE, FALSE) && req->frameOut;
}

bool InvDrawItemAt(Unit* item, std::int32_t x, std::int32_t y)
{
    DrawRequest req{};
    if (!InvGetItemPicture(item ? ItemsGetBaseRecord(item) : nullptr, &req))
        return false;
    // Frames draw from their bottom row.
    const std::int32_t h = static_cast<std::int32_t>(req.frameOut->height);
    // The caller gives the top left corner, so the height is added: a picture 58 high at y = 100
    // with no offsets is drawn at 158.
    VrGfxDrawImage(&req, x - req.frameOut->offsetX, y + h - req.frameOut->offsetY, 0xFFFFFFFFu, 5, nullptr);
    return true;
}

void InvDrawShownItems(const InvShownItem* items, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const InvShownItem& it = items[i];
        std::int32_t w = 0, h = 0;
        ItemsGetInvSize(it.item, &w, &h);
        // The cell size is worked back from the pixel box, so 58 pixels over 2 cells gives 29.
        // That lets items from any grid or body box be drawn without their layout; an item size of
        // 0 gives 0 instead of a division by zero.
        const std::int32_t cw = w ? it.w / w : 0, ch = h ? it.h / h : 0;
        InvGridLayout g{};
        g.left = it.x;
        g.top = it.y;
        g.cellWidth = static_cast<std::uint8_t>(cw);
        g.cellHeight = static_cast<std::uint8_t>(ch);
        // The tint goes first, or it would cover the picture.
        InvDrawCellTint(g, 0, 0, w, h, it.tint);
        InvDrawItemAt(it.item, it.x, it.y);
    }
}
