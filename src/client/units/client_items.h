// The client's copy of the items the server tells it of. Each item unit (type 4) carries a
// model item record read from the message's item stream by the shared stream reader; each
// holder (a player, a monster, or an item with sockets) carries a model record whose
// inventory places the items where the server placed them. The two item-action messages
// and the cursor and flag messages keep this copy in step. A message that disagrees with
// the copy is refused whole: nothing changes, one log line, counted.
#pragma once

#include <cstdint>

struct CUnit;
struct Unit;
struct Inventory;

// The model record of an item unit; null for other units and items not yet read.
Unit* CItemRecord(const CUnit* unit);
// The inventory of a holder; with make, created for a player, a monster or an item.
Inventory* CItemsInventory(CUnit* holder, bool make);
// The client unit of an item record (its id, type 4).
CUnit* CItemUnitOf(const Unit* record);
// Frees what the item code hung on a unit; the store calls it as the unit goes.
void CItemsFreeUnit(CUnit* unit);
// The drop sound of an item (0 none) and its delay in frames: the base row's, or a unique's or
// set item's own row's when that names one.
std::int32_t CItemGetDropSoundAndFrame(const CUnit* unit, std::int32_t* frame);
// A falling item (mode 5) ends its fall on the ground (mode 3) with overlay 70; one on the
// ground gets the overlay back whenever it lacks it. Once a frame.
void CItemUpdateFrame(CUnit* unit);
inline constexpr std::int32_t CITEM_FALL_FRAMES = 12;

// The server-message handlers: each takes the message's bytes and its real length.
void ItemMsgActionWorld(const std::uint8_t* m, int length); // 0x9C
void ItemMsgActionOwned(const std::uint8_t* m, int length); // 0x9D
void ItemMsgCursorUpdate(const std::uint8_t* m, int length);
void ItemMsgSetFlags(const std::uint8_t* m, int length);
void ItemMsgClearCursorItem(const std::uint8_t* m, int length);
void ItemMsgConsumed(const std::uint8_t* m, int length);     // 0x7C
void ItemMsgUnitRefresh(const std::uint8_t* m, int length);  // 0x47 and 0x48
void ItemMsgOwnerUpdate(const std::uint8_t* m, int length);  // 0x7D
void ItemMsgPlayerCorpse(const std::uint8_t* m, int length); // 0x92: a dead player's items leave it
// A death: the worn items went to the corpse, so they leave the player's copy (and the store).
void CItemsDropWornItems(CUnit* unit);

// The item-use cursor (an item being applied, or an item action) as the clicks answer it:
// naming a target asks the server to apply the cursor's item to it; a click on nothing ends
// the cursor (the item applied to itself, or an action without a target). False, and nothing
// sent, without such a cursor.
bool CItemsApplyCursorTo(CUnit* target);
bool CItemsCancelItemCursor();

// Told after every item message the copy took (the belt's type follows the belt worn).
void CItemsSetChangeSink(void (*changed)());
// Told as an item's record goes, before it is freed (the panels forget a hovered item).
void CItemsSetRemovalSink(void (*removed)(Unit* record));
// Told when one of the cube's quest pieces lands in the player's cube, with its code.
void CItemsSetCubeItemSink(void (*placed)(std::uint32_t code));

// The store's NPC whose menu is open (items 11 and 12 go into its store): 0 for none.
void CItemsSetActiveNpcSource(std::uint32_t (*activeNpc)());

struct CItemsStats
{
    std::uint32_t handled = 0;       // messages that changed the copy or were answered
    std::uint32_t refused = 0;       // messages that disagreed with the copy
    std::uint32_t ignored = 0;       // action codes of the other message, or above 23
    char lastRefusal[96] = {};       // why the last one was refused
    std::uint32_t identifies = 0;    // identify requests sent
    std::uint32_t byAction[24] = {}; // handled messages of each action code
};
const CItemsStats& CItemsGetStats();
void CItemsResetStats();

// One line per item of a holder's copy, in the inventory's order (the cursor item last).
struct CItemView
{
    std::uint32_t id = 0;
    char code[5] = {};
    std::uint32_t mode = 0;
    std::uint32_t page = 255;
    std::int32_t x = 0, y = 0;
    std::uint32_t bodyLoc = 0;
};
// The count of items; at most capacity of them written to out.
int CItemsListHolder(CUnit* holder, CItemView* out, int capacity);
