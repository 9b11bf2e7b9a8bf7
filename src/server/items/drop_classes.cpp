// The base record picks of object drops. Each picker walks its own part of the merged items
// table (weapons, armour, misc, in that order) and takes one candidate with one draw.
#include "server/items/drop_classes.h"

#include "server/game_table.h"
#include "tables/items/items.h"
#include "tables/seed.h"
#include "util/excel_index.h"
#include "util/log_thread.h"

namespace
{
// Rarity eases at these levels: a record's rarity draw loses one for each level reached.
constexpr std::int32_t kRarityThresholds[] = {40, 75, 103, 109};

enum class Part
{
    Weapons,
    Armor,
    Misc
};

// Records that pass ItemsClassAllowedAtLevel are gathered first, then one is drawn with equal
// odds. Rarity therefore acts while gathering, through a separate draw per record, and not in the
// final choice.
std::int32_t sPick(SGAMEDATA* game, Seed* seed, std::int32_t level, std::int32_t itemType, int noRarity, Part part,
                   int allowQuestBody)
{
    const ItemsTable* table = DataTblsGetItemsTable();
    if (!table || !table->rows)
        return -1;
    // The parts lie end to end: with 300 weapons and 200 armours, armour starts at 300 and misc at
    // 500. The loop also stops at table->count, should the part counts add up to more.
    std::int32_t first = 0, count = table->weaponsCount;
    if (part == Part::Armor)
    {
        first = table->weaponsCount;
        count = table->armorCount;
    }
    else if (part == Part::Misc)
    {
        first = table->weaponsCount + table->armorCount;
        count = table->miscCount;
    }
    std::int32_t candidates[ITEM_DROP_CANDIDATES_MAX];
    std::int32_t found = 0;
    const bool expansion = game && game->expansion;
    for (std::int32_t i = first; i < first + count && i < table->count && found < ITEM_DROP_CANDIDATES_MAX; ++i)
    {
        const ItemsRecord* record = &table->rows[i];
        // A null game counts as one without the expansion.
        if (!expansion && record->wVersion > 99)
            continue;
        if (part == Part::Misc && !allowQuestBody && record->wType == 40)
            continue;
        if (ItemsClassAllowedAtLevel(seed, record, level, itemType, noRarity))
            candidates[found++] = i;
    }
    // Returning here also keeps SeedRandom from being asked for a range of 0.
    if (found == 0)
        return -1;
    return candidates[SeedRandom(seed, found)];
}
} // namespace

// The order of the tests is part of the result: the rarity draw comes before the type test, so
// records of other types also advance the seed. Moving the type test up would change which items a
// given seed yields.
int ItemsClassAllowedAtLevel(Seed* seed, const ItemsRecord* record, std::int32_t level, std::int32_t itemType,
                             int noRarity)
{
    if (!record || !record->nSpawnable || record->nQuest != 0)
        return 0;
    // A record level below 1 counts as 1, so at level 0 nothing qualifies.
    const std::int32_t needed = record->nLevel < 1 ? 1 : record->nLevel;
    if (needed > level)
        return 0;
    if (!noRarity)
    {
        std::int32_t reached = 0;
        for (std::int32_t t : kRarityThresholds)
            reached += level >= t;
        // At level 80 two thresholds are reached: rarity 5 leaves odds of 3 and passes one time in
        // three, while rarity 2 leaves 0 and passes without a draw.
        const std::int32_t odds = record->nRarity - reached;
        if (odds > 0 && SeedRandom(seed, odds) != 0)
            return 0;
    }
    return itemType == ITEM_DROP_ANY_TYPE || record->wType == itemType;
}

std::int32_t ItemsPickArmorClass(SGAMEDATA* game, Seed* seed, std::int32_t level, std::int32_t itemType,
                                 int noRarity)
{
    return sPick(game, seed, level, itemType, noRarity, Part::Armor, 1);
}

std::int32_t ItemsPickWeaponClass(SGAMEDATA* game, Seed* seed, std::int32_t level, std::int32_t itemType,
                                  int noRarity)
{
    return sPick(game, seed, level, itemType, noRarity, Part::Weapons, 1);
}

std::int32_t ItemsPickMiscClass(SGAMEDATA* game, Seed* seed, std::int32_t level, std::int32_t itemType,
                                int noRarity, int allowQuestBody)
{
    return sPick(game, seed, level, itemType, noRarity, Part::Misc, allowQuestBody);
}

std::int32_t ItemsClassOfCode(const char* code) { return DataTblsGetItemIndexFromCode(ExcelMakeCode(code)); }

std::int32_t ItemsPickRandomClass(SGAMEDATA* game, Seed* seed, std::int32_t level, std::int32_t itemType,
                                  int noRarity, int allowQuestBody)
{
    // A level from a modder's table must not stop the game: it is refused instead.
    if (level >= ITEM_DROP_LEVEL_LIMIT || level < 0)
    {
        LogMessage("Item drop refused: level %d is outside 0-%d", level, ITEM_DROP_LEVEL_LIMIT - 1);
        return -1;
    }
    // Looked up before the draw, so a refusal takes nothing from the seed.
    const std::int32_t gold = ItemsClassOfCode("gld ");
    if (gold < 0)
    {
        LogMessage("Item drop refused: the tables have no gold item");
        return -1;
    }
    const std::int32_t r = SeedRandom(seed, 100);
    // At level 20 the draw splits into gold 0-44, armour 45-59, weapon 60-79 and misc 80-99. Gold
    // shrinks by one per level and is gone at 65, where armour takes 0-36. Gold is returned
    // without regard to itemType, so a typed request can still yield it.
    const std::int32_t goldBelow = 65 - level;
    if (r < goldBelow)
        return gold;
    if (r < goldBelow + level / 2 + 5)
        return ItemsPickArmorClass(game, seed, level, itemType, noRarity);
    if (r < 80)
        return ItemsPickWeaponClass(game, seed, level, itemType, noRarity);
    return ItemsPickMiscClass(game, seed, level, itemType, noRarity, allowQuestBody);
}
