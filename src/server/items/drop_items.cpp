// Making the items of drops: a creation block at a free floor spot near the source, mode 3,
// the game's item version. Treasure-class drops take their picks from the walk of
// drop_treasure.h and add the gold multipliers and gold find; the walk decides, this makes.
#include "server/items/drop_items.h"

#include <algorithm>

#include "levels/drlg/drlg_types.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/paths/line_trace.h"
#include "model/room_hooks.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/game_table.h"
#include "server/items/drop_classes.h"
#include "server/items/drop_treasure.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "tables/items/items.h"
#include "tables/levels.h"
#include "tables/monsters/monsters.h"
#include "tables/treasure_classes.h"
#include "util/excel_index.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint32_t kSpecialMonsterClass = 391;
constexpr std::uint32_t kFreshGoldFlag = ITEMFLAG_NEW;
constexpr int kWeaponRedraws = 6;
constexpr int kMagicRedraws = 11;
// Lies below ITEM_DROP_LEVEL_LIMIT, so a drop in a high-level room is capped instead of being
// refused by ItemsPickRandomClass.
constexpr std::int32_t kObjectDropLevelMax = 64;

// One below the level's monster level, but the step never takes it under 1: 30 gives 29, 2 gives
// 1, and 1 stays 1.
std::int32_t sRoomLevel(SGAMEDATA* game, DungeonRoom* room)
{
    std::int32_t level =
        DataTblsGetLevelMonsterLevel(RoomGetLevelId(room), game->difficulty, game->expansion != 0);
    if (level >= 2)
        --level;
    return level;
}

// The block of an item made on the floor near point in room; false when no spot is free.
bool sFloorBlock(SGAMEDATA* game, DungeonRoom* room, const CollisnPoint& point, Seed* seed, std::int32_t itemClass,
                 std::int32_t level, ItemCreateParams* block)
{
    CollisnPoint spot{};
    DungeonRoom* spotRoom = ItemsFindFloorPosition(room, &point, &spot, 1, 1);
    // On failure the block is left unwritten, so a caller must not read it after false.
    if (!spotRoom)
        return false;
    *block = {};
    block->seed = seed;
    block->game = game;
    block->itemLevel = level;
    block->itemClass = itemClass;
    block->mode = ITEM_MODE_FLOOR;
    block->x = static_cast<std::uint32_t>(spot.x);
    block->y = static_cast<std::uint32_t>(spot.y);
    // The free spot may lie in another room than the one searched from; room and coordinates have
    // to come from the same search.
    block->room = spotRoom;
    block->createFlag = 1;
    block->itemVersion = game->itemVersion;
    return true;
}

// A floor item made by a drop expires as a dropped one does.
Unit* sCreateOnFloor(SGAMEDATA* game, ItemCreateParams* block)
{
    Unit* item = ItemsCreateItem(game, block, 0);
    // Only an expiry of 0 is filled in, so a frame set during creation is kept.
    if (ItemData* data = ItemsData(item); data && data->expireFrame == 0)
        data->expireFrame = ItemsGetFloorExpiryFrame(game, item);
    return item;
}

// The shared path of the room drops. A class of -1 from a picker ends here as null, so callers
// pass pick results on unchecked. Position and creation use the room's seed, even when a source is
// given. The block is copied to out after creation, also when creation returned no item, but out
// stays untouched when the drop is refused earlier.
Unit* sObjectDrop(SGAMEDATA* game, DungeonRoom* room, const CollisnPoint* point, std::int32_t itemClass,
                  std::int32_t level, std::uint32_t creationFlags, Unit* source, ItemCreateParams* out)
{
    if (!game || !room || !point || itemClass < 0)
        return nullptr;
    ItemCreateParams block;
    if (!sFloorBlock(game, room, *point, &room->seed, itemClass, level, &block))
        return nullptr;
    block.creationFlags |= creationFlags;
    block.source = source;
    Unit* item = sCreateOnFloor(game, &block);
    if (out)
        *out = block;
    return item;
}

// The state of one treasure drop, handed through the walk as its untyped context. It lives on the
// stack of ItemsDropTreasureClass and is valid only during that call.
struct TreasureMaker
{
    SGAMEDATA* game;
    Unit* source;
    Unit* killer;
    DungeonRoom* room;
    // The level given to the created items; the walk has its own, which the caller may override.
    std::int32_t level;
    Unit** outItems;
    int* outCount;
    // Both the number of items made and the next free index in outItems.
    int count;
    int maximum;
};

// Units other than players and monsters give 0, as does a missing killer.
std::int32_t sGoldFind(Unit* killer)
{
    if (!killer || (killer->unitType != UNIT_PLAYER && killer->unitType != UNIT_MONSTER))
        return 0;
    return StatsGetUnitStat(killer, kStatGoldFind, 0);
}

// Called by the walk for a pick. ITEMDROP_NONE reports that no item came of it, ITEMDROP_MADE that
// one did, and ITEMDROP_FULL that the maximum is reached.
int sMakeTreasureItem(void* context, const ItemDropPick& pick)
{
    auto* m = static_cast<TreasureMaker*>(context);
    const CollisnPoint at{UnitsGetX(m->source), UnitsGetY(m->source)};
    ItemCreateParams block;
    if (!sFloorBlock(m->game, m->room, at, &m->source->seed, pick.itemClass, m->level, &block))
        return ITEMDROP_NONE;
    block.source = m->source;
    block.quality = pick.quality;
    block.qualityIndex = pick.qualityIndex;
    // An assignment, so it replaces the flags in the block; the special monster flag has to be
    // added after it.
    block.creationFlags = pick.creationFlags;
    if (m->source->unitType == UNIT_MONSTER && m->source->classId == kSpecialMonsterClass)
        block.creationFlags |= ITEMCREATE_FROM_SPECIAL_MONSTER;
    Unit* item = sCreateOnFloor(m->game, &block);
    if (!item)
        return ITEMDROP_NONE;
    const bool gold = ItemsCheckItemType(item, ITEM_TYPE_GOLD) != 0;
    if (gold && pick.entryValue != 0)
    {
        // The entry value is in 256ths: 100 gold with 384 becomes 150, with 512 it becomes 200. A
        // value of 0 leaves the amount as created. The product is formed in 64 bits and a negative
        // result becomes 0.
        const std::int64_t amount = std::int64_t{StatsGetUnitStat(item, kStatGold, 0)} * pick.entryValue / 256;
        StatsSetUnitStat(item, kStatGold, static_cast<std::int32_t>(std::max<std::int64_t>(amount, 0)), 0);
    }
    // Written before the count rises. The list needs room for maximum items, and staying inside it
    // relies on the walk stopping once it gets ITEMDROP_FULL.
    if (m->outItems)
        m->outItems[m->count] = item;
    ++m->count;
    if (m->outCount)
        *m->outCount = m->count;
    if (m->count >= m->maximum)
        return ITEMDROP_FULL;
    if (gold && m->killer)
    {
        // Gold find is a percentage on top of the amount already scaled by the entry value: 200
        // gold with a find of 50 becomes 200 * 150 / 100 = 300. A find below -100 turns the factor
        // negative, and the amount then ends at 0.
        const std::int64_t factor = 100 + std::int64_t{sGoldFind(m->killer)};
        const std::int64_t product = std::int64_t{StatsGetUnitStat(item, kStatGold, 0)} * factor;
        const std::int64_t amount = product < -99 ? 0 : product / 100;
        StatsSetUnitStat(item, kStatGold,
                         static_cast<std::int32_t>(std::clamp<std::int64_t>(amount, 0, INT32_MAX)), 0);
    }
    return ITEMDROP_MADE;
}
} // namespace

// The capped level serves both for the class draw and as the level of the item. Quest bodies are
// excluded, and there is no source unit.
Unit* ItemsDropRandomItem(SGAMEDATA* game, DungeonRoom* room, const CollisnPoint* point, ItemCreateParams* out)
{
    if (!game || !room)
        return nullptr;
    const std::int32_t level = std::min(sRoomLevel(game, room), kObjectDropLevelMax);
    const std::int32_t itemClass = ItemsPickRandomClass(game, &room->seed, level, ITEM_DROP_ANY_TYPE, 0, 0);
    return sObjectDrop(game, room, point, itemClass, level, 0, nullptr, out);
}

Unit* ItemsDropRandomGold(SGAMEDATA* game, DungeonRoom* room, const CollisnPoint* point)
{
    if (!game || !room)
        return nullptr;
    // The class is fixed, so no class draw is made and the room level needs no cap here.
    Unit* item =
        sObjectDrop(game, room, point, ItemsClassOfCode("gld "), sRoomLevel(game, room), 0, nullptr, nullptr);
    if (item)
        ItemsSetFlag(item, kFreshGoldFlag, 0);
    return item;
}

Unit* ItemsDropRandomArmor(SGAMEDATA* game, DungeonRoom* room, const CollisnPoint* point, std::int32_t itemType,
                           int noRarity, Unit* source)
{
    if (!game || !room)
        return nullptr;
    const std::int32_t level = sRoomLevel(game, room);
    const std::int32_t itemClass = ItemsPickArmorClass(game, &room->seed, level, itemType, noRarity);
    return sObjectDrop(game, room, point, itemClass, level, ITEMCREATE_SUPERIOR_ON_FAIL, source, nullptr);
}

// Weapons are redrawn up to six times until a record has bit 2 of nBitField1. A miss of -1 also
// leads to a redraw, since the rarity draws may turn out otherwise next time. When no draw
// qualifies, the last one is used as it is.
Unit* ItemsDropRandomWeapon(SGAMEDATA* game, DungeonRoom* room, const CollisnPoint* point, std::int32_t itemType,
                            int noRarity, Unit* source)
{
    if (!game || !room)
        return nullptr;
    const std::int32_t level = sRoomLevel(game, room);
    std::int32_t itemClass = -1;
    for (int i = 0; i < kWeaponRedraws; ++i)
    {
        itemClass = ItemsPickWeaponClass(game, &room->seed, level, itemType, noRarity);
        if (itemClass >= 0 && (DataTblsGetItemRecord(static_cast<std::uint32_t>(itemClass))->nBitField1 & 2))
            break;
    }
    return sObjectDrop(game, room, point, itemClass, level, ITEMCREATE_SUPERIOR_ON_FAIL, source, nullptr);
}

// A code carried by the source decides the class outright; otherwise one is drawn from the
// source's seed. outLevel is written before the class is settled, so it holds the level even when
// null is returned.
Unit* ItemsCreateDropByCode(SGAMEDATA* game, Unit* source, std::uint32_t quality, std::int32_t* outLevel,
                            ItemCreateParams* out, std::int32_t itemType, int noRarity)
{
    if (!game || !source)
        return nullptr;
    DungeonRoom* room = UnitsGetRoom(source);
    const std::int32_t level = ItemsGetUnitLevel(game, source, room ? RoomGetLevelId(room) : 0);
    if (outLevel)
        *outLevel = level;
    std::int32_t itemClass = -1;
    if (source->dropItemCode)
    {
        // With a carried code, itemType and noRarity have no effect and the magic redraws below do
        // not run.
        itemClass = DataTblsGetItemIndexFromCode(source->dropItemCode);
        if (itemClass < 0)
        {
            LogMessage("Item drop refused: unit %u carries an unknown item code", source->unitId);
            return nullptr;
        }
    }
    else
    {
        // Doubles as allowQuestBody, so only monsters can draw from the misc records otherwise
        // held back.
        const int monster = source->unitType == UNIT_MONSTER;
        itemClass = ItemsPickRandomClass(game, &source->seed, level, itemType, noRarity, monster);
        // For magic quality the class must pass the bit 0 test. The first 11 redraws choose among
        // all parts, the next 53 among weapons only. The test comes before each redraw, so the
        // result of the 64th is taken untested, and the loop is sure to end.
        for (int redraw = 0; quality == ITEM_QUALITY_MAGIC && redraw < 64; ++redraw)
        {
            if (itemClass >= 0 && ItemsRecordTestBitfield1Bit0(itemClass))
                break;
            itemClass = redraw < kMagicRedraws
                            ? ItemsPickRandomClass(game, &source->seed, level, itemType, noRarity, monster)
                            : ItemsPickWeaponClass(game, &source->seed, level, itemType, noRarity);
        }
    }
    // The room is tested only now: a source in no room still has its level reported and its seed
    // advanced, but makes no item.
    if (itemClass < 0 || !room)
        return nullptr;
    const CollisnPoint at{UnitsGetX(source), UnitsGetY(source)};
    ItemCreateParams block;
    if (!sFloorBlock(game, room, at, &source->seed, itemClass, level, &block))
        return nullptr;
    block.source = source;
    block.quality = quality;
    Unit* item = sCreateOnFloor(game, &block);
    if (out)
        *out = block;
    return item;
}

int ItemsDropTreasureClass(SGAMEDATA* game, Unit* source, Unit* killer, const TreasureClass* treasureClass,
                           std::uint32_t quality, std::int32_t itemLevel, int ignoreNoDrop, Unit** outItems,
                           int* outCount, int maximum)
{
    // Cleared before the checks, so a refused drop reports 0 instead of a stale count.
    if (outCount)
        *outCount = 0;
    if (!game || !source || !treasureClass)
        return 0;
    // A list of no stated size could be overrun, so it is refused, whereas a drop without a list
    // falls back to the default maximum. Past this point maximum is at least 1.
    if (outItems && maximum < 1)
    {
        LogMessage("Item drop refused: a drop into a list needs room for one item or more");
        return 0;
    }
    if (!outItems && maximum < 1)
        maximum = ITEM_DROP_DEFAULT_MAX;
    DungeonRoom* room = UnitsGetRoom(source);
    if (!room)
        return 0;
    TreasureMaker maker{game, source, killer, room, 0, outItems, outCount, 0, maximum};
    maker.level = ItemsGetUnitLevel(game, source, RoomGetLevelId(room));
    // A positive itemLevel steers only the walk. With itemLevel 30 and a source of level 12, picks
    // are made at 30 while the items are created at level 12.
    const ItemDropWalk walk{game, source, killer, quality, itemLevel > 0 ? itemLevel : maker.level, ignoreNoDrop};
    ItemsWalkTreasureClass(walk, treasureClass, sMakeTreasureItem, &maker);
    return maker.count;
}

// Chooses the treasure class row by level, then drops from it. The monster's own level counts only
// in an expansion game, at difficulty 1 or higher, and for monsters with neither the no-ratio nor
// the boss flag; in the other cases the lookup gets level 0.
int ItemsDropLevelTreasure(SGAMEDATA* game, Unit* source, Unit* killer, std::uint16_t treasureClass,
                           std::uint32_t quality, std::int32_t itemLevel, int ignoreNoDrop, Unit** outItems,
                           int* outCount, int maximum)
{
    if (outCount)
        *outCount = 0;
    if (!game || !source)
        return 0;
    std::int32_t level = 0;
    if (game->expansion && game->difficulty >= 1 && source->unitType == UNIT_MONSTER)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(source->classId));
        if (row && !(row->dwFlags & (MONSTATS_FLAG_NORATIO | MONSTATS_FLAG_BOSS)))
            level = StatsGetUnitStat(source, kStatLevel, 0);
    }
    const TreasureClass* tc = DataTblsGetTreasureClassForLevel(treasureClass, level);
    if (!tc)
        return 0;
    return ItemsDropTreasureClass(game, source, killer, tc, quality, itemLevel, ignoreNoDrop, outItems, outCount,
                                  maximum);
}

Unit* ItemsDropPlayerEar(SGAMEDATA* game, Unit* player)
{
    if (!game || !player || player->unitType != UNIT_PLAYER)
        return nullptr;
    const std::int32_t ear = ItemsClassOfCode("ear ");
    DungeonRoom* room = UnitsGetRoom(player);
    if (ear < 0 || !room)
        return nullptr;
    const CollisnPoint at{UnitsGetX(player), UnitsGetY(player)};
    CollisnPoint spot{};
    // The spot is found before the item is made, so a crowded floor leaves no ear behind without a
    // place.
    DungeonRoom* spotRoom = ItemsFindFloorPosition(room, &at, &spot, 1, 1);
    if (!spotRoom)
        return nullptr;
    // The ear is created in cursor mode with the player's level, and placed on the floor as a
    // separate step, so it does not pass through sFloorBlock.
    Unit* item = ItemsCreateItemFromClass(player, ear, game, ITEM_MODE_CURSOR, ITEM_QUALITY_NORMAL, 1, 1,
                                          StatsGetUnitStat(player, kStatLevel, 0), 0, 0, 0);
    if (item)
        ItemsPlaceItemOnFloor(game, nullptr, item, spotRoom, spot.x, spot.y);
    return item;
}

namespace
{
// The index is the act index, plus 2 above the first difficulty, held to 0-3. Act index 1 gives
// the second code at difficulty 0 and the fourth at higher ones; act index 4 also gives the
// fourth. Without a unit the first code is used.
std::uint32_t sPotionCode(Unit* unit, const char* const codes[4])
{
    DungeonRoom* room = unit ? UnitsGetRoom(unit) : nullptr;
    std::int32_t index = room ? RoomGetActIndex(room) : 0;
    if (unit && unit->game && unit->game->difficulty != 0)
        index += 2;
    return ExcelMakeCode(codes[std::clamp(index, 0, 3)]);
}
} // namespace

std::uint32_t ItemsGetHealthPotionCode(Unit* unit)
{
    // The trailing space fills each code to four characters, the form in which item codes are
    // looked up.
    static constexpr const char* kCodes[4] = {"hp1 ", "hp2 ", "hp3 ", "hp4 "};
    return sPotionCode(unit, kCodes);
}

std::uint32_t ItemsGetManaPotionCode(Unit* unit)
{
    static constexpr const char* kCodes[4] = {"mp1 ", "mp2 ", "mp3 ", "mp4 "};
    return sPotionCode(unit, kCodes);
}
