// What a click on a grid cell or a body-location box asks of the server. The client never moves
// an item itself: it checks what the server would refuse anyway, sends at most one command,
// marks the items it names as pending and plays the item's sound; the server's item messages
// move the items and lift the marks. Also the hover state the drawing and the pop-up read.
#pragma once

#include <cstdint>

#include "gameui/inventory/inv_grid.h"

struct CUnit;
struct Unit;
struct Inventory;

// What a click in the inventory panels means.
enum InvMode : std::uint32_t
{
    INV_MODE_PLAIN = 0,
    INV_MODE_STORE = 1,
    INV_MODE_BUY = 2,
    INV_MODE_SELL = 3,
    INV_MODE_REPAIR = 4,
    INV_MODE_CONFIRM = 5,
    INV_MODE_SENT = 6,
    INV_MODE_REFUSED = 7,
    INV_MODE_TRADE_ASKED = 10,
    INV_MODE_TRADE = 11,
    INV_MODE_STASH = 12,
    INV_MODE_CUBE = 14,
    INV_MODE_ITEM_USE = 19,
};
std::uint32_t InvGetPanelMode();
void InvSetPanelMode(std::uint32_t mode);
std::int32_t InvGetStoreTab();
void InvSetStoreTab(std::int32_t tab);

struct InvHoverState
{
    std::int32_t cellX = -1, cellY = -1;                    // where the held item would land
    std::int32_t rectX = -1, rectTop = -1, rectBottom = -1; // the pop-up's anchor
    Unit* item = nullptr;                                   // under the pointer
    Unit* last = nullptr;
    bool grid = false, body = false; // feedback over a grid or a box
    std::int32_t bodyLoc = 0;        // the box under a held item
    bool onStore = false;
};
const InvHoverState& InvGetHover();
InvHoverState& InvHoverMutable(); // the mouse-move handlers
void InvClearHover();
// The client's item code calls this as an item goes: the hover never holds a vanished item.
void InvClearHoverIfItem(Unit* item);
bool InvItemMovedFlag();
void InvSetItemMovedFlag(bool on);

// Two item clicks closer than this in a game over the network send one command.
inline constexpr std::uint32_t INV_CLICK_INTERVAL_MS = 251;
bool InvCheckClickRate();
void InvResetClickTime();

// The client's pending mark of a request under way (the item's, or the player's own state).
bool InvItemPending(Unit* item);
void InvMarkPending(Unit* item);

// The graphic size of an item in pixels (its cells when the sprite is not at hand).
void InvItemGraphicSize(Unit* item, const InvGridLayout& grid, std::int32_t* gw, std::int32_t* gh);
// The item whose footprint covers a cell of a page.
Unit* InvItemAtCell(Inventory* inventory, std::int32_t page, std::int32_t column, std::int32_t row);

void InvUpdateGridHover(Unit* held, std::int32_t x, std::int32_t y, const InvGridLayout& grid, std::int32_t page);
// Key flags are the message's wParam (MK_SHIFT, MK_CONTROL). Non-zero when the click was used.
int InvClickGridCell(CUnit* owner, Inventory* inventory, std::int32_t x, std::int32_t y, std::uint32_t keyFlags,
                     const InvGridLayout& grid, std::int32_t page);
int InvRightClickGridItem(std::int32_t x, std::int32_t y, std::int32_t page);
bool InvCanSocketInto(Unit* held, Unit* target);
// Locations 1 to 10; 4 and 5 weigh the other hand too.
int InvClickBodyLoc(CUnit* owner, Inventory* inventory, std::int32_t location);
bool InvHitWeaponTabs(std::int32_t x, std::int32_t y);
void InvSwitchWeaponSets();

// The NPC store's side of a click (the store panel fills it): a click on an item in a store
// mode, and a Ctrl-click sale. Empty entries do nothing.
struct InvStoreHooks
{
    void (*itemAction)(Unit* item, bool own, std::int32_t x, std::int32_t y);
    // The NPC and price of an immediate sale; false without an NPC.
    bool (*sellPrice)(Unit* item, std::uint32_t* npcId, std::uint32_t* price, bool* sellable);
    void (*openItemText)(Unit* item); // a readable item right-clicked
};
void InvSetStoreHooks(const InvStoreHooks& hooks);
// Where a readable item right-clicked opens its text (the item text panel fills it).
void InvSetItemTextHook(void (*open)(Unit* item));

// The player's client record with the stats the requirement test reads brought up to date.
Unit* InvPlayerRecord();
Inventory* InvPlayerInventory();
