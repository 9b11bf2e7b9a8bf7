// The treasure-class walk: a stack of frames (class, picks left, modifiers), no-drop scaled
// by the players of the game, entries found by their cumulative chances, and the quality roll
// of the item ratio table. Everything a modder's table can get wrong is refused with a log line.
#include "server/items/drop_treasure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/items/item_data.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/game_table.h"
#include "server/items/drop_classes.h"
#include "server/items/item_create.h"
#include "server/player_queries.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/treasure_classes.h"
#include "util/log_thread.h"

namespace
{
// Magic find damping per quality: unique, set, rare.
constexpr std::int32_t kDamping[] = {250, 500, 600};

// One class being worked on the walk's stack. The frame keeps its own modifiers because they can
// grow, through what it inherits and through the entries it picks.
struct Frame
{
    const TreasureClass* tc;
    // Starts at 1 or more, as sPicks gives it; the frame is popped when it reaches 0.
    std::int32_t picksLeft;
    std::uint32_t counted; // picks made, for a class of negative picks
    bool sequential;
    std::uint16_t mods[ITEMDROP_MODIFIERS];
};

// Chances are stored separately for classic and expansion games. The total and the entry starts
// must be read for the same kind of game, or the ranges do not fit together.
std::uint32_t sTotal(const TreasureClass* tc, bool expansion)
{
    return expansion ? tc->dwExpansionTotal : tc->dwClassicTotal;
}

std::uint32_t sStart(const TreasureClass* tc, std::uint32_t i, bool expansion)
{
    return expansion ? tc->entries[i].dwExpansionStart : tc->entries[i].dwClassicStart;
}

// The first entry whose range ends above the value: entries of no width (left out of this
// kind of game) are passed over. Null when the value lies beyond every entry.
const TreasureClassItem* sEntryAt(const TreasureClass* tc, std::uint32_t value, bool expansion)
{
    const std::uint32_t total = sTotal(tc, expansion);
    std::uint32_t lo = 0, hi = tc->dwEntryCount;
    // Starts of 0, 5 and 5 with a total of 9 give the ranges 0 to 4, none, and 5 to 8: value 5
    // skips the empty second entry and finds the third.
    while (lo < hi) // first entry whose end exceeds the value
    {
        const std::uint32_t mid = (lo + hi) / 2;
        // No entry stores its end: it ends where the next one starts, and the last one at the
        // total.
        const std::uint32_t end = mid + 1 < tc->dwEntryCount ? sStart(tc, mid + 1, expansion) : total;
        if (end > value)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo < tc->dwEntryCount ? &tc->entries[lo] : nullptr;
}

// The sign only selects the mode in sFrameOf, so -3 gives 3 picks here; 0 gives 1.
std::int32_t sPicks(const TreasureClass* tc)
{
    const std::int32_t picks = std::abs(tc->dwPicks);
    return picks < 1 ? 1 : picks;
}

// A negative pick count makes the frame sequential, so its entries are taken in order without a
// draw.
Frame sFrameOf(const TreasureClass* tc)
{
    Frame f{tc, sPicks(tc), 0, tc->dwPicks < 0, {}};
    for (int i = 0; i < ITEMDROP_MODIFIERS; ++i)
        f.mods[i] = tc->wQuality[i];
    return f;
}

std::int32_t sMagicFind(Unit* killer)
{
    if (!killer || (killer->unitType != UNIT_PLAYER && killer->unitType != UNIT_MONSTER))
        return 0;
    return StatsGetUnitStat(killer, kStatMagicFind, 0);
}

// The quality an item entry gets before any roll: 0 means roll it.
std::uint32_t sFixedQuality(const TreasureClassItem& entry, const ItemsRecord* record, std::uint32_t wanted,
                            std::int32_t* qualityIndex)
{
    *qualityIndex = 0;
    // The entry's own unique or set flag is tested before the wanted quality, so the caller cannot
    // override it. The row is stored plus one, which leaves 0 free to mean no particular row.
    if (entry.nFlags & TREASURE_CLASS_UNIQUE)
    {
        *qualityIndex = entry.wExtra + 1;
        return ITEM_QUALITY_UNIQUE;
    }
    if (entry.nFlags & TREASURE_CLASS_SET)
    {
        *qualityIndex = entry.wExtra + 1;
        return ITEM_QUALITY_SET;
    }
    // A wanted quality skips the item type's limits below as well as the roll.
    if (wanted)
        return wanted;
    const ItemTypesRecord* type = DataTblsGetItemTypesRecord(record->wType);
    if (type && type->nNormal)
        return ITEM_QUALITY_NORMAL;
    if (record->nUnique || (record->nQuest && type && type->nMagic))
        return ITEM_QUALITY_UNIQUE;
    return 0;
}

// One chance of the roll: c of 0 or less always succeeds, else rand(c) below 128 does.
bool sChance(Seed* seed, std::int64_t c)
{
    // Nothing is drawn here, so a sure success leaves the seed where it was. Odds of 10 arrive as
    // 1280, of which 128 values succeed: 1 in 10.
    if (c <= 0)
        return true;
    return SeedRandom(seed, static_cast<std::int32_t>(std::min<std::int64_t>(c, INT32_MAX))) < 128;
}

// A divisor of 0 in a modder's row counts as 1 rather than dividing by zero.
std::int32_t sDiv(std::int32_t divisor) { return divisor == 0 ? 1 : divisor; }
} // namespace

// For noDrop 100, total 60 and 3 players, p is 0.625 and q about 0.244, so the weight falls to 19
// and more picks yield something.
std::int32_t ItemsAdjustNoDrop(std::int32_t noDrop, std::uint32_t total, std::int32_t players)
{
    if (players <= 1 || noDrop <= 0)
        return noDrop;
    const double p = static_cast<double>(noDrop) / (static_cast<double>(noDrop) + static_cast<double>(total));
    const double q = std::pow(p, players);
    // With a total of 0, p and q are both 1 and the division below would be by zero.
    if (1.0 - q == 0.0)
        return 0;
    return static_cast<std::int32_t>(static_cast<double>(total) * q / (1.0 - q));
}

std::int32_t ItemsDropPlayerFactor(SGAMEDATA* game, Unit* source, Unit* killer)
{
    // The killer's party counts whole (at most kMaxParty); parties are not kept on the
    // server yet, so a killer counts alone.
    (void)killer;
    const std::int32_t party = 1;
    const auto inGame = static_cast<std::int32_t>(game ? PlayerGetPlayerCount(game) : 0);
    // Half of the others counts, rounded down: 3 players give 2 and 8 give 4. With nobody in the
    // game, -1 / 2 is 0 and the factor is still 1.
    std::int32_t factor = (inGame - party) / 2 + party;
    // A monster's party count caps the factor; a monster without that stat is treated as 1.
    if (source && source->unitType == UNIT_MONSTER)
        factor = std::min(factor, std::max(1, StatsGetUnitStat(source, kStatPartyCount, 0)));
    return factor < 1 ? 1 : factor;
}

// Qualities are tried from the best down and the first success wins, so a chance further down
// applies only after the earlier ones have failed. Low quality is what remains.
std::uint32_t ItemsRollTreasureQuality(Seed* seed, std::int32_t itemClass, std::int32_t itemLevel,
                                       std::int32_t magicFind, const std::uint16_t modifiers[ITEMDROP_MODIFIERS])
{
    const ItemsRecord* record = DataTblsGetItemRecord(static_cast<std::uint32_t>(itemClass));
    const ItemRatioRecord* ratio =
        record ? DataTblsGetItemRatioRecord(itemClass, 0, ITEMS_VERSION_EXPANSION) : nullptr;
    if (!ratio)
    {
        LogMessage("Item drop refused: no item ratio row for item class %d", itemClass);
        return 0;
    }
    const ItemTypesRecord* type = DataTblsGetItemTypesRecord(record->wType);
    // A higher item level improves the odds: base 400 and divisor 2 give 395 for L = 10 and 405
    // for L = -10.
    const std::int32_t L = itemLevel - record->nLevel;
    const std::int32_t m = magicFind;
    // At -100 or less the divisor 100 + m would be 0 or negative, so the qualities from unique to
    // magic are skipped.
    if (m > -100)
    {
        struct Column
        {
            std::int32_t base, divisor, minimum;
            int modifier;
            std::uint32_t quality;
        };
        const Column columns[] = {
            {ratio->nUnique, ratio->nUniqueDivisor, ratio->nUniqueMin, ITEMDROP_MOD_UNIQUE, ITEM_QUALITY_UNIQUE},
            {ratio->nSet, ratio->nSetDivisor, ratio->nSetMin, ITEMDROP_MOD_SET, ITEM_QUALITY_SET},
            {ratio->nRare, ratio->nRareDivisor, ratio->nRareMin, ITEMDROP_MOD_RARE, ITEM_QUALITY_RARE},
        };
        for (int i = 0; i < 3; ++i)
        {
            const Column& col = columns[i];
            if (col.quality == ITEM_QUALITY_RARE && !(type && type->nRare))
                continue;
            const std::int64_t odds = col.base - L / sDiv(col.divisor);
            std::int64_t c = odds * 128;
            if (m != 0)
            {
                std::int64_t e = 100 + m;
                // Above 10 magic find has diminishing returns, strongest for unique: m = 100 gives
                // e = 171 for unique, 183 for set and 185 for rare.
                if (e > 110)
                    e = 100 + static_cast<std::int64_t>(m) * kDamping[i] / (m + kDamping[i]);
                c = odds * 12800 / e;
            }
            // The minimum is applied before the modifier, so a modifier can still bring c below
            // it; 1024 brings c to 0, a sure success.
            c = std::max<std::int64_t>(c, col.minimum);
            c -= c * modifiers[col.modifier] / 1024;
            if (sChance(seed, c))
                return col.quality;
        }
        if (type && type->nMagic)
            return ITEM_QUALITY_MAGIC;
        const std::int64_t odds = ratio->nMagic - L / sDiv(ratio->nMagicDivisor);
        // Magic uses the full magic find without damping: m = 100 halves c.
        std::int64_t c = m != 0 ? odds * 12800 / (100 + m) : odds * 128;
        c = std::max<std::int64_t>(c, ratio->nMagicMin);
        c -= c * modifiers[ITEMDROP_MOD_MAGIC] / 1024;
        if (sChance(seed, c))
            return ITEM_QUALITY_MAGIC;
    }
    // Magic find and modifiers play no part from here on. A value below 1 succeeds without a draw.
    const std::int64_t superior = (ratio->nHiQuality - L / sDiv(ratio->nHiQualityDivisor)) * std::int64_t{128};
    if (superior < 1 ||
        SeedRandom(seed, static_cast<std::int32_t>(std::min<std::int64_t>(superior, INT32_MAX))) < 128)
        return ITEM_QUALITY_SUPERIOR;
    const std::int64_t normal = (ratio->nNormal - L / sDiv(ratio->nNormalDivisor)) * std::int64_t{128};
    if (normal < 1 || SeedRandom(seed, static_cast<std::int32_t>(std::min<std::int64_t>(normal, INT32_MAX))) < 128)
        return ITEM_QUALITY_NORMAL;
    return ITEM_QUALITY_LOW;
}

// Each pick is taken from the top frame. A nested class it names is pushed and worked to its end
// before the remaining picks of the frame below go on.
int ItemsWalkTreasureClass(const ItemDropWalk& walk, const TreasureClass* treasureClass, ItemDropMaker maker,
                           void* context)
{
    if (!walk.game || !walk.source || !treasureClass || !maker)
        return 0;
    SGAMEDATA* game = walk.game;
    // This points at the unit's own seed, so adding, removing or reordering a draw changes
    // whatever is drawn on it later.
    Seed* seed = &walk.source->seed;
    const bool expansion = game->expansion != 0;
    const std::int32_t players = ItemsDropPlayerFactor(game, walk.source, walk.killer);
    const std::int32_t magicFind = sMagicFind(walk.killer);
    const std::int32_t fallback = expansion ? -1 : ItemsClassOfCode("lsd ");
    // Counted over the whole walk, not per frame: once the retries are used up, later throwables
    // become the fallback at once.
    int throwableRetries = 0;
    int framesPushed = 0;

    Frame stack[ITEM_DROP_STACK_DEPTH];
    int depth = 0;
    stack[depth++] = sFrameOf(treasureClass);
    while (depth > 0)
    {
        Frame& f = stack[depth - 1];
        const std::uint32_t total = sTotal(f.tc, expansion);
        // A class with no chances in this kind of game has nothing to pick.
        if (total == 0)
        {
            --depth;
            continue;
        }
        const TreasureClassItem* entry = nullptr;
        // Here the chances act as counts: chances of 2 and 1 give the first entry for picks 0 and
        // 1 and the second for pick 2.
        if (f.sequential)
            entry = sEntryAt(f.tc, f.counted, expansion);
        else
        {
            std::int32_t noDrop = walk.ignoreNoDrop ? 0 : ItemsAdjustNoDrop(f.tc->dwNoDrop, total, players);
            const std::int64_t span = static_cast<std::int64_t>(noDrop) + total;
            if (span > 0)
            {
                // With noDrop 19 and total 60, r from 0 to 18 drops nothing, while r = 25 looks up
                // value 6.
                const std::int32_t r =
                    SeedRandom(seed, static_cast<std::int32_t>(std::min<std::int64_t>(span, INT32_MAX)));
                if (r >= noDrop)
                    entry = sEntryAt(f.tc, static_cast<std::uint32_t>(r - noDrop), expansion);
            }
        }

        // A no-drop result or an unusable row still spends the pick; only the throwable retry
        // below does not.
        bool consumed = true;
        bool full = false;
        // The push waits until the pick is counted and a finished frame is popped, so a class on
        // its last pick frees its slot first.
        const TreasureClass* push = nullptr;
        std::uint16_t pushMods[ITEMDROP_MODIFIERS] = {};
        if (entry && (entry->nFlags & TREASURE_CLASS_CLASS))
        {
            push = DataTblsGetTreasureClassForLevel(entry->wItem, 0);
            std::copy(f.mods, f.mods + ITEMDROP_MODIFIERS, pushMods);
        }
        else if (entry && entry->wItem != ITEM_DROP_NO_ITEM)
        {
            std::int32_t itemClass = entry->wItem;
            const ItemsRecord* record = DataTblsGetItemRecord(static_cast<std::uint32_t>(itemClass));
            if (record && (expansion || record->wVersion <= 99))
            {
                // The order must follow ItemDropModifier, because the loop below pairs the values
                // by index.
                const std::uint16_t own[ITEMDROP_MODIFIERS] = {entry->wCm, entry->wCr, entry->wCs,
                                                               entry->wCu, entry->wCe, entry->wCg};
                for (int i = 0; i < ITEMDROP_MODIFIERS; ++i)
                    f.mods[i] = std::max(f.mods[i], own[i]);
                ItemDropPick pick{itemClass, 0, 0, 0, entry->wExtra};
                pick.quality = sFixedQuality(*entry, record, walk.quality, &pick.qualityIndex);
                if (pick.quality == 0)
                    pick.quality = ItemsRollTreasureQuality(seed, itemClass, walk.itemLevel, magicFind, f.mods);
                // The masked step is 0 to 1023, so a modifier of 256 means 1 in 4 and 1024 is
                // certain. A modifier of 0 draws nothing.
                if (f.mods[ITEMDROP_MOD_ETHEREAL] && (SeedStep(seed) & 0x3FF) < f.mods[ITEMDROP_MOD_ETHEREAL])
                    pick.creationFlags |= ITEMCREATE_ETHEREAL;
                if (f.mods[ITEMDROP_MOD_SOCKET] && (SeedStep(seed) & 0x3FF) < f.mods[ITEMDROP_MOD_SOCKET])
                    pick.creationFlags |= ITEMCREATE_SOCKETS;
                const ItemTypesRecord* type = DataTblsGetItemTypesRecord(record->wType);
                // On a retry a random frame draws afresh, while a sequential one meets the same
                // entry again until the retries run out.
                if (!expansion && type && type->nThrowable)
                {
                    if (throwableRetries < ITEM_DROP_THROWABLE_RETRIES)
                    {
                        ++throwableRetries;
                        consumed = false;
                    }
                    else
                        pick.itemClass = fallback;
                }
                // Quality 0 means the ratio row was missing; a class below 0 can only come from
                // the fallback.
                if (consumed && pick.quality != 0 && pick.itemClass >= 0)
                    full = maker(context, pick) == ITEMDROP_FULL;
            }
        }

        if (consumed)
        {
            ++f.counted;
            if (--f.picksLeft <= 0 || (f.sequential && f.counted >= total))
                --depth;
        }
        if (full)
            return 1;
        if (push)
        {
            if (++framesPushed > ITEM_DROP_FRAMES_MAX)
            {
                LogMessage("Item drop stopped: treasure classes loop through more than %d classes",
                           ITEM_DROP_FRAMES_MAX);
                return 0;
            }
            if (depth >= ITEM_DROP_STACK_DEPTH)
            {
                LogMessage("Item drop stopped: treasure classes nest deeper than %d", ITEM_DROP_STACK_DEPTH);
                return 0;
            }
            Frame next = sFrameOf(push);
            // The larger value wins, so a modifier does not shrink on its way into nested classes.
            for (int i = 0; i < ITEMDROP_MODIFIERS; ++i)
                next.mods[i] = std::max(pushMods[i], next.mods[i]);
            stack[depth++] = next;
        }
    }
    return 1;
}
