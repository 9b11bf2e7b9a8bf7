// Items on the floor and the item chores no single item operation owns: a free spot near a
// point, laying an item down with its expiry frame, the periodic clean-up of expired floor
// items, removing items from a game, look-ups in a unit's possession, wear on hits and
// taking a runes word off an item.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;
struct Inventory;
struct CollisnPoint;

// How long floor items stay, in frames (25 a second).
inline constexpr std::uint32_t ITEM_FLOOR_FRAMES_LONG = 45000;   // set to tempered, big gold piles
inline constexpr std::uint32_t ITEM_FLOOR_FRAMES_MAGIC = 30000;  // magic, socket fillers
inline constexpr std::uint32_t ITEM_FLOOR_FRAMES_NORMAL = 15000; // everything else
inline constexpr std::int32_t ITEM_FLOOR_BIG_GOLD = 10001;
// The collision bits that make a cell no spot for a dropped item.
inline constexpr std::uint32_t ITEM_FLOOR_SPOT_MASK = 0x3E01;

// The room of a free spot near the point (two subtiles across and three down first, when
// that lies in the room or a near room), *out moved there; null when none. size is the
// spot's size; withField keeps the spot reachable from the point.
DungeonRoom* ItemsFindFloorPosition(DungeonRoom* room, const CollisnPoint* point, CollisnPoint* out,
                                    std::int32_t size, std::int32_t withField);

// The quests' events of an item that came into a player's hands (a pickup taken) or that a
// player put on the floor; without them, nothing.
struct ItemQuestHooks
{
    void (*acquired)(SGAMEDATA* game, Unit* player, Unit* item);
    void (*dropped)(SGAMEDATA* game, Unit* player, Unit* item);
};
void ItemsSetQuestHooks(const ItemQuestHooks* hooks); // copied; null clears them
const ItemQuestHooks& ItemsGetQuestHooks();

// Lays the item in the room at (x, y) with its expiry frame, which it returns; 0 and
// nothing done without a room.
std::uint32_t ItemsPlaceItemOnFloor(SGAMEDATA* game, Unit* dropper, Unit* item, DungeonRoom* room, std::int32_t x,
                                    std::int32_t y);
// The frame at which the item would expire if dropped now; 0 for never.
std::uint32_t ItemsGetFloorExpiryFrame(SGAMEDATA* game, Unit* item);

// Removes every expired floor item of the act's rooms.
void ItemsCleanupActRooms(SGAMEDATA* game, int act);
void ItemsRemoveFloorItem(SGAMEDATA* game, Unit* item);

// Takes the item out of every player's possession, then removes the unit.
void ItemsRemoveItem(SGAMEDATA* game, Unit* item);
// What an item owns beyond its record: the items it holds, its inventory, its events.
void ItemsFreeItemData(SGAMEDATA* game, Unit* item);
// Every item of the game; socketed items go with their holders.
void ItemsFreeAllItems(SGAMEDATA* game);

// 1 when the cursor or the item chain of the inventory (the unit's own when null) holds it.
int ItemsInventoryHasItem(Unit* unit, Unit* item, Inventory* inventory);
// The unit's item of the code that it may use in this game's difficulty, or null.
Unit* ItemsFindUnitItemByCode(SGAMEDATA* game, Unit* unit, std::uint32_t code);

// A hit may wear a weapon or armour by one point of durability.
void ItemsWearDurability(SGAMEDATA* game, Unit* owner, Unit* item);
// Every hit on what can wear wears it with this chance in percent (negative: the usual chances);
// for tests that cannot wait for a hundred blows.
void ItemsSetWearChanceForTests(std::int32_t percent);
void ItemsClearRuneword(SGAMEDATA* game, Unit* item);
