/*
 * Turns a chosen item quality into concrete table rows: it filters the rows an item may take,
 * draws among them with the item's seed, stores the result on the item and applies its properties.
 * The rare makers first pick names, then fill prefix and suffix slots without applying anything,
 * and apply all slots together at the end before adding class skills. Version 0 items follow
 * separate, simpler rules in most steps. Because each draw advances the item's seed, the number
 * and order of draws decide the result, and moving one changes what a given seed produces.
 */
#include "server/items/item_affixes.h"

#include <algorithm>
#include <vector>

#include "model/items/item_affix_rules.h"
#include "model/items/item_data.h"
#include "model/items/item_props.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/items/item_create.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_sets.h"
#include "tables/items/items.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
// Upper bound on the candidate lists of the magic and rare name picks. The weighted pick goes on
// summing weights past it, and a draw landing there takes the last listed row.
constexpr int kMaxCandidates = 511;
constexpr int kRareTries = 252;
constexpr std::uint32_t kOwnModsFlag = 64;
// Skill id that the version 0 branch of ItemAffixAddStaffMods never hands out.
constexpr std::int32_t kSkipSkill = 73;
constexpr std::int32_t kTypeWeapon = 45;
constexpr std::int32_t kTypeArmor = 50;
constexpr std::int32_t kTypeRareSpecial = 58;
// Set whose rows are open only to items created with ITEMCREATE_FROM_SPECIAL_MONSTER.
constexpr std::uint16_t kSetForSpecialMonster = 29;
// A row with this class value is open to items of any class.
constexpr std::uint8_t kNoClass = 0xFF;
// An item of this type class skips the class check altogether.
constexpr std::int32_t kTypeNoClass = 7;

// A run of count rows inside the magic affix table. A null first means that the table or the
// wanted section is absent.
struct Range
{
    const MagicAffixRecord* first = nullptr;
    std::int32_t count = 0;
};

// prefix: 1 prefixes, 0 suffixes; automagic when a group is given.
Range sMagicRange(int prefix, bool automagic)
{
    const MagicAffixTable* t = DataTblsGetMagicAffixTable();
    if (!t || !t->rows || t->count <= 0)
        return {};
    // The sections lie in the order suffixes, prefixes, automagic, so each one ends where the next
    // begins. When the next is absent, the table's end takes its place.
    const MagicAffixRecord* end = t->rows + t->count;
    const MagicAffixRecord* s = t->suffixes ? t->suffixes : t->rows;
    const MagicAffixRecord* p = t->prefixes ? t->prefixes : end;
    const MagicAffixRecord* a = t->autoMagic ? t->autoMagic : end;
    if (automagic)
        return {t->autoMagic, t->autoMagic ? std::int32_t(end - a) : 0};
    if (prefix)
        return {t->prefixes, t->prefixes ? std::int32_t(a - p) : 0};
    return {t->suffixes, t->suffixes ? std::int32_t(p - s) : 0};
}

// Ids count from 1 over the whole table, not within a section, which keeps 0 free for no affix.
// The row must point into the table itself, since the id comes from its address.
int sMagicId(const MagicAffixRecord* row) { return int(row - DataTblsGetMagicAffixTable()->rows) + 1; }

Seed* sSeed(Unit* item) { return ItemsGetSeed(item); }

std::int32_t sItemLevel(Unit* item) { return std::int32_t(ItemsGetItemLevel(item)); }

bool sIsRareKind(std::uint32_t quality)
{
    return quality == ITEM_QUALITY_RARE || quality == ITEM_QUALITY_CRAFTED || quality == ITEM_QUALITY_TEMPERED;
}

// A placed prefix or suffix of the item is of the row's group (each list read up to its
// first empty slot).
bool sGroupTaken(const Unit* item, std::int32_t group)
{
    for (int kind = 0; kind < 2; ++kind)
        for (int slot = 0; slot < ITEM_AFFIX_SLOTS; ++slot)
        {
            const std::uint16_t id = kind ? ItemsGetPrefix(item, slot) : ItemsGetSuffix(item, slot);
            if (!id)
                break;
            const MagicAffixRecord* row = DataTblsGetMagicAffixRecord(id);
            if (row && row->nGroup == group)
                return true;
        }
    return false;
}

// An empty slot or an id without a row is passed over.
void sApplyMagic(Unit* item, int id)
{
    if (const MagicAffixRecord* row = id > 0 ? DataTblsGetMagicAffixRecord(id) : nullptr)
        ItemModsApplyProperties(ITEMMODS_AFFIX, nullptr, item, row, 0, 0);
}

// Runs once the slots are final, because the rare picks only store ids. Calling it again would
// apply the same rows again.
void sApplyAllSlots(Unit* item)
{
    for (int slot = 0; slot < ITEM_AFFIX_SLOTS; ++slot)
        sApplyMagic(item, ItemsGetPrefix(item, slot));
    for (int slot = 0; slot < ITEM_AFFIX_SLOTS; ++slot)
        sApplyMagic(item, ItemsGetSuffix(item, slot));
}

// The forced row for a slot as a 1-based index within its section, or 0 for none. Slots beyond the
// creation block's list are never read.
std::int32_t sForced(const ItemCreateParams* params, int prefix, int slot)
{
    if (!params || slot < 0 || slot >= ITEM_CREATE_FORCED_AFFIXES)
        return 0;
    return prefix ? params->forcedPrefix[slot] : params->forcedSuffix[slot];
}

// Counts the slots before the first empty one; anything after a gap is not seen.
int sFilled(const Unit* item, int prefix)
{
    int n = 0;
    while (n < ITEM_AFFIX_SLOTS && (prefix ? ItemsGetPrefix(item, n) : ItemsGetSuffix(item, n)))
        ++n;
    return n;
}

void sSetSlot(Unit* item, int prefix, int slot, int id)
{
    if (prefix)
        ItemsSetPrefix(item, std::uint16_t(id), slot);
    else
        ItemsSetSuffix(item, std::uint16_t(id), slot);
}

// One pass of the oldest form's rare rules: a prefix or a suffix by the draw, tried until
// one that the item does not hold yet (by row or group) is found.
void sRarePass(Unit* item, int* placed, const ItemCreateParams* params, bool forced)
{
    const std::uint32_t r = SeedStep(sSeed(item));
    // placed[0] counts suffixes and placed[1] prefixes. An even draw or full suffixes gives a
    // prefix, as long as prefixes have room; otherwise it is a suffix. With both full, a suffix is
    // selected and the next check ends the pass.
    const int prefix = placed[1] < ITEM_AFFIX_SLOTS && (placed[0] == ITEM_AFFIX_SLOTS || (r & 1) == 0) ? 1 : 0;
    const int slot = placed[prefix];
    if (slot >= ITEM_AFFIX_SLOTS)
        return;
    const int forcedIndex = forced ? sForced(params, prefix, slot) : 0;
    for (int tries = 0; tries < kRareTries; ++tries)
    {
        // The row is picked without being applied, as it may still be rejected below and
        // sApplyAllSlots applies the kept ones later.
        const int id = ItemAffixPickMagic(item, 1, 1, 0, prefix, forcedIndex);
        if (!id)
            return;
        const MagicAffixRecord* row = DataTblsGetMagicAffixRecord(id);
        bool clash = false;
        // Only earlier slots of the same kind are compared. This matters for version 0 items,
        // whose pick does not look at groups already on the item.
        for (int i = 0; i < slot && !clash; ++i)
        {
            const int other = prefix ? ItemsGetPrefix(item, i) : ItemsGetSuffix(item, i);
            const MagicAffixRecord* o = DataTblsGetMagicAffixRecord(other);
            clash = other == id || (row && o && o->nGroup == row->nGroup);
        }
        if (clash)
            continue;
        sSetSlot(item, prefix, slot, id);
        ++placed[prefix];
        return;
    }
    // With the tries used up, the slot stays empty and the count unchanged, so a later pass may
    // fill it.
    sSetSlot(item, prefix, slot, 0);
}

// Both rare name parts, stored; false when either is missing.
bool sPickRareNames(Unit* item)
{
    // Both names are drawn before either is checked, and nothing is stored unless both exist.
    const int prefix = ItemAffixPickRareName(item, 1);
    const int suffix = ItemAffixPickRareName(item, 0);
    if (!prefix || !suffix)
        return false;
    ItemsSetRarePrefix(item, std::uint16_t(prefix));
    ItemsSetRareSuffix(item, std::uint16_t(suffix));
    return true;
}

// Skill tier by item level: 1 below 12, 2 up to 18, 3 up to 24, then 4.
std::int32_t sSkillTier(std::int32_t level) { return level < 12 ? 1 : level <= 18 ? 2 : level <= 24 ? 3 : 4; }

// For a roll of 0 to 99: 81 and up raises the tier by one, 31 to 80 keeps it, 11 to 30 lowers it
// by one, and 10 or less by two. Tier 1 with a roll of 5 gives -1, so callers must handle values
// below 1.
std::int32_t sTierShift(std::int32_t r, std::int32_t tier)
{
    return r >= 81 ? tier + 1 : r >= 31 ? tier : r >= 11 ? tier - 1 : tier - 2;
}

// Of rolls 0 to 99, 60 give level 1, 30 give level 2 and 10 give level 3. Rolls raised past 99 by
// a bonus also give 3.
std::int32_t sSkillLevel(std::int32_t r) { return r < 60 ? 1 : r < 90 ? 2 : 3; }
} // namespace

int ItemAffixPickMagic(Unit* item, int spawnableOnly, int alwaysPick, int apply, int prefix, int forcedIndex)
{
    if (ItemsGetVersion(item) == 0)
        return ItemAffixPickMagicV0(item, spawnableOnly, alwaysPick, apply, prefix, forcedIndex);
    return ItemAffixPickMagicWeighted(item, spawnableOnly, alwaysPick, apply, prefix, forcedIndex, 0);
}

// The group counts only for items of a nonzero version; version 0 items get the ordinary prefix or
// suffix pick.
int ItemAffixPickMagicInGroup(Unit* item, int spawnableOnly, int alwaysPick, int apply, int prefix,
                              int forcedIndex, int group)
{
    if (ItemsGetVersion(item) == 0)
        return ItemAffixPickMagicV0(item, spawnableOnly, alwaysPick, apply, prefix, forcedIndex);
    return ItemAffixPickMagicWeighted(item, spawnableOnly, alwaysPick, apply, prefix, forcedIndex, group);
}

// Filters a section's rows, then draws one in proportion to its weight. A nonzero group switches
// to the automagic section, where prefix no longer matters, and admits only rows of that group.
int ItemAffixPickMagicWeighted(Unit* item, int spawnableOnly, int alwaysPick, int apply, int prefix,
                               int forcedIndex, int group)
{
    const Range range = sMagicRange(prefix, group != 0);
    if (!range.first)
        return 0;
    // The seed steps before alwaysPick is looked at, so a sure pick uses up the same draw as one
    // that may be refused. Swapping the two conditions would shift later results.
    if ((SeedStep(sSeed(item)) & 1) == 0 && !alwaysPick)
        return 0;
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    if (!base || range.count <= 0)
        return 0;

    const std::int32_t baseLevel = base->nLevel;
    const std::int32_t quality = std::max(sItemLevel(item), baseLevel);
    std::int32_t affixLevel;
    if (base->nMagicLvl == 0)
    {
        // With base level 20, h is 10: item level 50 gives affix level 40, while 95 is past 89 and
        // gives 2 * 95 - 99 = 91. Both formulas meet at 89, giving 79. A base with its own magic
        // level adds that instead.
        const std::int32_t h = baseLevel / 2;
        affixLevel = quality < 99 - h ? quality - h : 2 * quality - 99;
    }
    else
        affixLevel = quality + base->nMagicLvl;
    affixLevel = std::clamp(affixLevel, 1, 99);

    const std::uint16_t version = ItemsGetVersion(item);
    const std::uint32_t itemQuality = ItemsGetQuality(item);
    const std::int32_t typeClass = ItemsGetTypeClass(item);
    // A 1-based index within the section. Zero or an index past the end means that no row is
    // forced.
    const MagicAffixRecord* forced =
        forcedIndex >= 1 && forcedIndex <= range.count ? &range.first[forcedIndex - 1] : nullptr;

    std::vector<std::pair<const MagicAffixRecord*, std::int64_t>> candidates;
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < range.count; ++i)
    {
        const MagicAffixRecord* row = &range.first[i];
        if (spawnableOnly && !row->nSpawnable)
            continue;
        if (row->wVersion >= ITEM_VERSION_EXPANSION && version < ITEM_VERSION_EXPANSION)
            continue;
        // A forced row is excused from the level limits alone; it must still pass the other
        // filters.
        if (row != forced && (row->nLevel > affixLevel || (row->nMaxLevel != 0 && row->nMaxLevel < affixLevel)))
            continue;
        if (!row->nRare && sIsRareKind(itemQuality))
            continue;
        if (!ItemModsCanTakeAffixRow(item, row))
            continue;
        if (group && row->nGroup != group)
            continue;
        if (!row->nFrequency)
            continue;
        if (row->nClassSpecific != kNoClass && typeClass != kTypeNoClass && typeClass != row->nClassSpecific)
            continue;
        // This reads the ids stored on the item, so a caller placing several affixes must store
        // each one before picking the next, or a group could come up twice.
        if (sGroupTaken(item, row->nGroup))
            continue;
        // Reaching the forced row ends the pick at once, without the weighted draw, so the seed
        // advances less than in a free pick.
        if (row == forced)
        {
            if (apply)
                ItemModsApplyProperties(ITEMMODS_AFFIX, nullptr, item, row, 0, 0);
            return sMagicId(row);
        }
        // On a base with a magic level, higher rows become likelier: frequency 4 at level 10
        // weighs 40 instead of 4.
        const std::int64_t weight = std::int64_t(row->nFrequency) * (base->nMagicLvl ? row->nLevel : 1);
        sum += weight;
        if (std::int32_t(candidates.size()) < kMaxCandidates)
            candidates.emplace_back(row, weight);
    }
    if (candidates.empty())
        return 0;
    // The draw's bound is a 32-bit count; weights beyond it saturate.
    const std::int32_t bound = std::int32_t(std::min<std::int64_t>(sum + 1, 0x7FFFFFFF));
    // The bound is one above the sum, so a draw can outlast the weights; the last candidate,
    // preset below, then stands. Weights 3 and 5 give draws 0 to 8: 0 to 2 take the first row, 3
    // to 8 the second.
    std::int64_t r = SeedRandom(sSeed(item), bound);
    const MagicAffixRecord* chosen = candidates.back().first;
    for (const auto& [row, weight] : candidates)
    {
        r -= weight;
        if (r < 0)
        {
            chosen = row;
            break;
        }
    }
    if (apply)
        ItemModsApplyProperties(ITEMMODS_AFFIX, nullptr, item, chosen, 0, 0);
    return sMagicId(chosen);
}

// The version 0 pick gives each candidate the same chance. Frequency, maximum level, class and
// groups already on the item play no part.
int ItemAffixPickMagicV0(Unit* item, int spawnableOnly, int alwaysPick, int apply, int prefix, int forcedIndex)
{
    const Range range = sMagicRange(prefix, false);
    if (!range.first)
        return 0;
    if ((SeedStep(sSeed(item)) & 1) == 0 && !alwaysPick)
        return 0;
    if (range.count <= 0)
        return 0;
    // Item level 10 admits rows up to level 12; the base record's level is not considered.
    const std::int32_t affixLevel = std::clamp(sItemLevel(item) + 2, 1, 99);
    const std::uint16_t version = ItemsGetVersion(item);
    std::vector<const MagicAffixRecord*> candidates;
    for (std::int32_t i = 0; i < range.count && std::int32_t(candidates.size()) < kMaxCandidates; ++i)
    {
        const MagicAffixRecord* row = &range.first[i];
        if (spawnableOnly && !row->nSpawnable)
            continue;
        if (row->wVersion >= ITEM_VERSION_EXPANSION && version < ITEM_VERSION_EXPANSION)
            continue;
        if (row->nLevel > affixLevel || !ItemModsCanTakeAffixRow(item, row))
            continue;
        candidates.push_back(row);
    }
    if (candidates.empty())
        return 0;
    const MagicAffixRecord* chosen = candidates[SeedRandom(sSeed(item), std::int32_t(candidates.size()))];
    // The free draw has already been made here, so forcing a row does not change the seed's
    // course. A forced index whose row is not a candidate gives 0 instead of the drawn row.
    if (forcedIndex >= 1)
    {
        const MagicAffixRecord* forced = forcedIndex <= range.count ? &range.first[forcedIndex - 1] : nullptr;
        if (!forced || std::find(candidates.begin(), candidates.end(), forced) == candidates.end())
            return 0;
        chosen = forced;
    }
    if (apply)
        ItemModsApplyProperties(ITEMMODS_AFFIX, nullptr, item, chosen, 0, 0);
    return sMagicId(chosen);
}

int ItemAffixPickRareName(Unit* item, int prefix)
{
    const RareAffixTable* t = DataTblsGetRareAffixTable();
    if (!t || !t->rows || t->count <= 0)
        return 0;
    const RareAffixRecord* end = t->rows + t->count;
    const RareAffixRecord* first = prefix ? t->prefixes : t->suffixes;
    // Suffix names end where prefix names begin, or at the table's end when there are no prefixes.
    const RareAffixRecord* last = prefix ? end : (t->prefixes ? t->prefixes : end);
    if (!first)
        return 0;
    std::vector<const RareAffixRecord*> candidates;
    for (const RareAffixRecord* row = first; row < last && std::int32_t(candidates.size()) < kMaxCandidates; ++row)
        if (ItemModsCanTakeAffix(item, row))
            candidates.push_back(row);
    if (candidates.empty())
        return 0;
    const RareAffixRecord* chosen = candidates[SeedRandom(sSeed(item), std::int32_t(candidates.size()))];
    return int(chosen - t->rows) + 1;
}

// Fails before any affix is drawn when the type cannot be rare or a name part is missing. Affix
// properties are applied only after at least one affix is placed.
int ItemAffixMakeRare(Unit* item, ItemCreateParams* params)
{
    if (!ItemsGetBaseRecord(item) || !ItemsTypeAllowsRare(item) || !sPickRareNames(item))
        return 0;
    static constexpr int kCounts[8] = {3, 4, 4, 5, 5, 5, 6, 6};
    const std::uint32_t r = SeedStep(sSeed(item));
    const bool v0 = ItemsGetVersion(item) == 0;
    // Special types get 3 or 4 affixes. Version 0 gets 4, 5 or 6, as 0, 1 or 2 combined with the
    // bit of 4. Others read eight equally likely entries: 3 once, 4 twice, 5 three times, 6 twice.
    const int n = ItemsCheckItemType(item, kTypeRareSpecial) ? int(r & 1) + 3
                  : v0                                       ? int(r % 3) | 4
                                                             : kCounts[r & 7];
    int placed[2] = {0, 0}; // suffixes, prefixes
    // A version 0 pass may place nothing, so n is an upper limit. Forced affixes are not used
    // here.
    if (v0)
        for (int pass = 0; pass < n; ++pass)
            sRarePass(item, placed, params, false);
    else
    {
        // A side is done when its slots are full or no row fits it. Each turn either places an
        // affix or closes a side, so the loop ends even if n is never reached.
        bool done[2] = {false, false};
        int total = 0;
        while (total < n && !(done[0] && done[1]))
        {
            int prefix;
            // The side is drawn only while both are open; afterwards the open one is used without
            // touching the seed.
            if (!done[0] && !done[1])
                prefix = (SeedStep(sSeed(item)) & 1) ? 0 : 1;
            else
                prefix = done[1] ? 0 : 1;
            const int slot = placed[prefix];
            const int id = ItemAffixPickMagicWeighted(item, 1, 1, 0, prefix, sForced(params, prefix, slot), 0);
            if (!id)
            {
                done[prefix] = true;
                continue;
            }
            // Stored at once because the next pick reads the slots to keep groups apart.
            sSetSlot(item, prefix, slot, id);
            ++placed[prefix];
            ++total;
            if (placed[prefix] == ITEM_AFFIX_SLOTS)
                done[prefix] = true;
        }
    }
    if (sFilled(item, 1) == 0 && sFilled(item, 0) == 0)
        return 0;
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 0);
    sApplyAllSlots(item);
    ItemAffixAddStaffMods(item, params);
    return 1;
}

// Like ItemAffixMakeRare it needs both names, but it does not ask whether the type allows rares,
// uses sRarePass for items of any version and honours forced affixes. Once the names are found it
// returns 1.
int ItemAffixMakeQuality8(Unit* item, ItemCreateParams* params)
{
    if (!ItemsGetBaseRecord(item) || !sPickRareNames(item))
        return 0;
    const std::uint32_t r = SeedStep(sSeed(item));
    const std::int32_t level = params ? params->itemLevel : sItemLevel(item);
    const int tier = level < 31 ? 1 : level <= 50 ? 2 : level <= 70 ? 3 : 4;
    // The tier is a lower limit on the passes. At level 60 it is 3, so a draw of 0 to 3 gives 3
    // passes and only a 4 gives 4; above level 70 there are always 4.
    const int n = std::max(int(r % 5), tier);
    int placed[2] = {0, 0};
    for (int pass = 0; pass < n; ++pass)
        sRarePass(item, placed, params, true);
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 0);
    sApplyAllSlots(item);
    ItemAffixAddStaffMods(item, params);
    return 1;
}

// Gives items tied to a class up to three bonuses to single skills of that class. Other items
// return before the seed is touched.
void ItemAffixAddStaffMods(Unit* item, ItemCreateParams* params)
{
    if (!ItemsGetBaseRecord(item))
        return;
    const std::int32_t playerClass = ItemsGetStaffModsClass(item);
    if (playerClass < 0 || playerClass > 6 || DataTblsGetClassSkillCount(playerClass) <= 0)
        return;
    const std::uint16_t* classSkills = DataTblsGetClassSkillList(playerClass);
    if (!classSkills)
        return;
    // Skills are reached by adding to this first id, five ids to a tier, so the class's skill ids
    // must be consecutive: tier 3 covers first + 10 to first + 14.
    const std::int32_t first = classSkills[0];
    const std::int32_t level = params ? params->itemLevel : sItemLevel(item);
    const std::uint16_t version = ItemsGetVersion(item);
    const std::uint32_t quality = ItemsGetQuality(item);
    Seed* seed = sSeed(item);
    std::int32_t chosen[3] = {0, 0, 0};
    std::int32_t levels[3] = {0, 0, 0};
    int count = 0;
    if (version == 0)
    {
        const std::int32_t r = SeedRandom(seed, 100);
        // Of the 100 rolls, 31 give no skill, 40 give one, 20 give two and 9 give three.
        const int n = r < 31 ? 0 : r <= 70 ? 1 : r <= 90 ? 2 : 3;
        const std::int32_t tier = sSkillTier(level);
        for (int k = 0; k < n; ++k)
        {
            const std::int32_t t = sTierShift(SeedRandom(seed, 100), tier);
            const std::int32_t base = t < 1 ? first : first + 5 * (t - 1);
            std::int32_t candidate;
            // At most two earlier picks and the skipped id are ruled out, which leaves at least
            // two of the five skills, so the loop can end.
            for (;;)
            {
                candidate = std::int32_t(SeedStep(seed) % 5) + base;
                if (candidate != kSkipSkill && std::find(chosen, chosen + count, candidate) == chosen + count)
                    break;
            }
            chosen[count] = candidate;
            levels[count] = sSkillLevel(std::int32_t(SeedStep(seed) % 100));
            ++count;
        }
    }
    else
    {
        // With ITEMCREATE_SKILL_BONUS the item's level is added to the count roll, and a nonzero
        // bonus assures at least one skill. At level 30, a roll of 61 reaches 91 and gives three.
        const std::int32_t bonus = params && (params->creationFlags & ITEMCREATE_SKILL_BONUS) ? level : 0;
        const std::int32_t r = SeedRandom(seed, 100) + bonus;
        const int n = r >= 91 ? 3 : r >= 71 ? 2 : (r < 31 && bonus == 0) ? 0 : 1;
        // The fifth tier opens at level 37, and only for items of version 100 or later.
        const std::int32_t tier = level >= 37 && version > 99 ? 5 : sSkillTier(level);
        std::int32_t taken[3] = {0, 0, 0};
        int takenCount = 0;
        for (int k = 0; k < n; ++k)
        {
            // Rolls that fall below the first tier are raised to it, and low quality items are
            // held to the fourth.
            std::int32_t t = std::max(1, sTierShift(SeedRandom(seed, 100), tier));
            if (quality == ITEM_QUALITY_LOW)
                t = std::min(t, 4);
            const std::int32_t base = first + 5 * (t - 1);
            std::int32_t candidate = base;
            bool entered = false;
            // Six tries bound the search for a skill that suits the item type and was not taken
            // before. If none passes, the last one drawn is used.
            for (int tries = 0; tries < 6 && !entered; ++tries)
            {
                candidate = std::int32_t(SeedStep(seed) % 5) + base;
                const SkillsRecord* skill = DataTblsGetSkillsRecord(candidate);
                if (skill && skill->wItypea[0] > 0 && !ItemsCheckItemType(item, skill->wItypea[0]))
                    continue;
                if (std::find(taken, taken + takenCount, candidate) != taken + takenCount)
                    continue;
                taken[takenCount++] = candidate;
                entered = true;
            }
            chosen[count] = candidate;
            // This case sets level 1 without a draw, so the seed is not advanced for it.
            if (quality == ITEM_QUALITY_LOW && version >= ITEM_VERSION_EXPANSION)
                levels[count] = 1;
            else
                levels[count] = sSkillLevel(SeedRandom(seed, 100) + bonus / 2);
            ++count;
        }
    }
    if (count == 0)
        return;
    // The list is requested only once there is at least one skill to write.
    StatList* list = ItemModsGetTargetList(nullptr, item, 0, kOwnModsFlag);
    for (int k = 0; k < count; ++k)
        StatsSetStatInList(list, kStatClassOnlySkill, levels[k], std::uint16_t(chosen[k]));
}

// Finds a set row for the item's base code. Newer items draw by rarity among the matching rows,
// while version 0 items search the early sets from a random start. With no match the result is 0
// and no set row is stored.
int ItemAffixMakeSetItem(Unit* item, ItemCreateParams* params)
{
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    if (!base)
        return 0;
    const std::uint32_t code = base->dwCode;
    const std::uint16_t version = ItemsGetVersion(item);
    const SetItemsRecord* rows = DataTblsGetSetItemsRows();
    const std::int32_t rowCount = DataTblsGetSetItemsCount();
    std::int32_t chosen = -1;
    if (version > 0)
    {
        // A copy names its own row; any other block names a wanted row plus 1.
        const std::int32_t wanted = !params ? 0 : params->copy ? params->qualityIndex + 1 : params->qualityIndex;
        std::vector<std::pair<std::int32_t, std::int32_t>> candidates;
        std::int64_t sum = 0;
        for (std::int32_t i = 0; rows && i < rowCount; ++i)
        {
            const SetItemsRecord& row = rows[i];
            if (row.wSetVersion >= ITEM_VERSION_EXPANSION && version < ITEM_VERSION_EXPANSION)
                continue;
            if (std::int32_t(row.wLvl) > sItemLevel(item) || row.dwItem != code)
                continue;
            if (row.wSet == kSetForSpecialMonster &&
                !(params && (params->creationFlags & ITEMCREATE_FROM_SPECIAL_MONSTER)))
                continue;
            // A rarity of zero or less counts as 1, so the sum is zero only when no row matched.
            const std::int32_t weight = row.nRarity > 0 ? row.nRarity : 1;
            candidates.emplace_back(i, weight);
            sum += weight;
            // The wanted row counts only if it passed the filters above; otherwise the draw below
            // decides.
            if (wanted >= 1 && i == wanted - 1)
                chosen = i;
        }
        if (chosen < 0)
        {
            if (sum == 0)
                return 0;
            std::int64_t r = SeedRandom(sSeed(item), std::int32_t(std::min<std::int64_t>(sum, 0x7FFFFFFF)));
            // Weights 1 and 3 give draws 0 to 3: 0 takes the first row, 1 to 3 the second.
            for (const auto& [row, weight] : candidates)
            {
                if (weight > r)
                {
                    chosen = row;
                    break;
                }
                r -= weight;
            }
            if (chosen < 0)
                chosen = candidates.back().first;
        }
    }
    else
    {
        Seed* seed = sSeed(item);
        // Kept so that a search without a match can put the low word of the seed back.
        const std::uint32_t low = seed->low;
        // Durability and its maximum are doubled up to 255 before any set is looked for: 40
        // becomes 80, 200 becomes 255.
        for (std::int32_t stat : {ITEM_STAT_DURABILITY, ITEM_STAT_MAX_DURABILITY})
            StatsSetUnitStat(item, stat, std::min(255, StatsGetUnitBaseStat(item, stat, 0) * 2), 0);
        // Counts the leading run of sets older than the expansion; the search below never goes
        // past it.
        std::int32_t early = 0;
        while (early < DataTblsGetSetsCount() && DataTblsGetSetsRecord(early)->wVersion < ITEM_VERSION_EXPANSION)
            ++early;
        if (early == 0)
        {
            seed->low = low;
            return 0;
        }
        const std::int32_t start = SeedRandom(seed, early);
        // Goes once around the early sets: with four of them and a start of 2 the order is 2, 3,
        // 0, 1. The search does not stop at a match, so the last match in that order is kept.
        for (std::int32_t k = 0; k < early; ++k)
        {
            const std::int32_t set = (start + k) % early;
            const SetsRecord* record = DataTblsGetSetsRecord(set);
            for (std::int32_t m = 0; m < record->nMembers && m < SETS_MEMBER_MAX; ++m)
            {
                const SetItemsRecord* member = DataTblsGetSetMember(set, m);
                if (member && member->dwItem == code)
                    chosen = std::int32_t(record->dwMembers[m]);
            }
        }
        if (chosen < 0)
        {
            seed->low = low;
            return 0;
        }
    }
    ItemsSetQualityIndex(item, std::uint32_t(chosen));
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 0);
    ItemModsApplyProperties(ITEMMODS_SET, nullptr, item, DataTblsGetSetItemsRecord(chosen), 0, 0);
    return 1;
}

int ItemAffixMakeSuperior(Unit* item, ItemCreateParams* params)
{
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    const QualityItemsTable* table = DataTblsGetQualityItemsTable();
    if (!base || !table)
        return 0;
    // Throwable items and those without durability draw from the first four rows only.
    const std::int32_t n = ItemsIsThrowable(item) || base->nNoDurability ? 4 : table->count;
    if (n <= 0)
        return 0;
    std::vector<bool> tried(std::size_t(n), false);
    std::int32_t left = n;
    for (;;)
    {
        // Rows already tried are drawn again. This ends because the loop is left as soon as no
        // untried row remains.
        std::int32_t row;
        do
            row = SeedRandom(sSeed(item), n);
        while (tried[std::size_t(row)]);
        const QualityItemsRecord* record = DataTblsGetQualityItemRecord(row);
        if (!record)
            return 0;
        if (ItemModsAffixMatchesType(item, record))
        {
            ItemsSetQualityIndex(item, std::uint32_t(row));
            ItemModsApplyProperties(ITEMMODS_SUPERIOR, nullptr, item, record, 0, 0);
            ItemAffixAddStaffMods(item, params);
            return 1;
        }
        tried[std::size_t(row)] = true;
        if (--left == 0)
            return 0;
    }
}

int ItemAffixMakeLowQuality(Unit* item, ItemCreateParams* params)
{
    return ItemsGetVersion(item) == 0 ? ItemAffixMakeLowQualityV0(item, params)
                                      : ItemAffixMakeLowQualityV1(item, params);
}

namespace
{
// Integer division rounds down, then the floor applies: 10 becomes 7, and 2 with a floor of 2
// stays 2.
std::int32_t sThreeQuarters(std::int32_t value, std::int32_t least) { return std::max(least, value * 3 / 4); }

// The shared low-quality rules; the two forms differ in the durability cut only.
int sMakeLowQuality(Unit* item, bool v0)
{
    // The result is -1 without a base record or table, 1 for a weapon or armor, and 0 for any
    // other type, whose durability may still have been cut.
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    const LowQualityItemsTable* table = DataTblsGetLowQualityItemsTable();
    if (!base || !table)
        return -1;
    const std::int32_t row = table->count > 0 ? SeedRandom(sSeed(item), table->count) : 0;
    ItemsSetQualityIndex(item, std::uint32_t(row));
    if (ItemsHasDurability(item))
    {
        const std::int32_t d = base->nDurability;
        // About a third of the base durability, at least 1. A base of 150 gives 50 in version 0
        // and 49 otherwise.
        const std::int32_t m = v0 ? (d < 3 ? 1 : d / 3) : (d * 33 < 100 ? 1 : d * 33 / 100);
        const std::int32_t h = m / 2;
        // Current durability falls between h and 2h - 1, never above the new maximum. A maximum of
        // 33 gives 16 to 31; a maximum of 1 makes h zero, skips the draw and leaves 1.
        const std::int32_t value = h ? SeedRandom(&item->seed, h) : 0;
        StatsSetUnitStat(item, ITEM_STAT_DURABILITY, std::max(1, value + h), 0);
        StatsSetUnitStat(item, ITEM_STAT_MAX_DURABILITY, m, 0);
    }
    auto cut = [item](std::int32_t stat, std::int32_t least)
    {
        // A damage kind the base item lacks stays absent.
        if (const std::int32_t v = StatsGetUnitBaseStat(item, stat, 0))
            StatsSetUnitStat(item, stat, sThreeQuarters(v, least), 0);
    };
    if (ItemsCheckItemType(item, kTypeWeapon))
    {
        cut(22, 2);
        cut(24, 2);
        cut(21, 1);
        cut(23, 1);
        if (ItemsIsThrowable(item))
        {
            cut(159, 2);
            cut(160, 1);
        }
        return 1;
    }
    if (ItemsCheckItemType(item, kTypeArmor))
    {
        const std::int32_t v = StatsGetUnitBaseStat(item, kStatDefense, 0);
        // Defense 100 becomes 75, and a value of 0 or 1 becomes 1, so armor keeps at least one
        // point.
        StatsSetUnitStat(item, kStatDefense, v * 75 < 100 ? 1 : v * 3 / 4, 0);
        return 1;
    }
    return 0;
}
} // namespace

// Folds the -1 of missing data into 0 and adds no class skills, unlike the later form.
int ItemAffixMakeLowQualityV0(Unit* item, ItemCreateParams*) { return std::max(0, sMakeLowQuality(item, true)); }

int ItemAffixMakeLowQualityV1(Unit* item, ItemCreateParams* params)
{
    const int result = sMakeLowQuality(item, false);
    // Only missing data stops here; a result of 0 still goes on to the class skills.
    if (result < 0)
        return 0;
    ItemAffixAddStaffMods(item, params);
    return result;
}

int ItemAffixGetBookIndex(Unit* item, int scroll)
{
    const BooksTable* books = DataTblsGetBooksTable();
    if (!books || !books->rows)
        return -1;
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    if (!base)
        return books->count;
    // The first row with the code wins. The row count returned otherwise is not a valid index, so
    // callers must compare before using it.
    for (std::int32_t i = 0; i < books->count; ++i)
        if ((scroll ? books->rows[i].dwScrollSpellCode : books->rows[i].dwBookSpellCode) == base->dwCode)
            return i;
    return books->count;
}
