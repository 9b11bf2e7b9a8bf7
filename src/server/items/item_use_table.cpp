/*
 * Decides what using an item does and carries it out. SkillItemUseItem asks SkillItemGetUseKind
 * for the item's kind, takes that row of kTable and runs its check or its effect; potions and
 * identification are done here, while placeholder rows give way to the functions in sSkillHooks. A
 * kind with a check takes two calls: the first arms the item through ITEMFLAG_IN_USE, the second,
 * made with the flag set, applies it. A result of 0 means no effect took place in that call.
 */
#include "server/items/item_use_table.h"

#include <algorithm>
#include <cstdlib>

#include "model/items/inventory.h"
#include "model/items/item_calc.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/game_table.h"
#include "server/item_messages.h"
#include "server/items/item_placement.h"
#include "server/items/item_use.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "tables/seed.h"
#include "tables/states.h"

namespace
{
// Marks an empty reference in 16-bit record fields; besides stats it is also tested against a
// potion's state.
constexpr std::uint16_t kNoStat = 0xFFFF;

using UseFunc = ItemUseFn;
// Shared by all uses and replaced as a whole by ItemUseSetSkillHooks. Potions with a duration
// depend on it too, through timedStateList.
ItemUseSkillHooks sSkillHooks{};

// Arms the item: the client now picks the item it is used on.
int sArmTargeting(SGAMEDATA* game, Unit* unit, Unit* item, Unit*, std::int32_t, std::int32_t, std::int32_t skill)
{
    // This flag is what makes the next SkillItemUseItem call skip the check and go on to
    // sIdentify.
    ItemsSetFlag(item, ITEMFLAG_IN_USE, 1);
    const std::int32_t icon = ItemsGetSpellIcon(item);
    if (icon >= 0)
        if (GameClient* client = SUnitGetPlayerClient(game, unit))
            SCmdSendItemCursorUpdate(client, item, icon, 0, 1, skill);
    return 1;
}

int sIdentify(SGAMEDATA* game, Unit* unit, Unit*, Unit* target, std::int32_t, std::int32_t, std::int32_t)
{
    // The target has to lie in the unit's own inventory and still be unidentified, so a repeated
    // request returns 0 instead of identifying twice.
    if (!target || !unit->inventory || SUnitIsEngagedWithPlayer(game, unit) ||
        ItemsTestFlag(target, ITEMFLAG_IDENTIFIED) || !InventoryContainsItem(unit->inventory, target))
        return 0;
    ItemModeIdentifyItem(game, unit, target);
    return 1;
}

const ItemStatCostRecord* sStatRow(std::int32_t stat)
{
    const ItemStatCostRecord* rows = DataTblsGetItemStatCostRows();
    return rows && stat >= 0 && stat < DataTblsGetItemStatCostCount() ? &rows[stat] : nullptr;
}

// The cap is the unit's current value of another stat, named by the row. INT32_MAX stands for no
// cap, and sPotion tests for exactly that value.
std::int32_t sCapOf(Unit* unit, const ItemStatCostRecord* row)
{
    const std::int32_t cap = row->wMaxStat;
    return cap != kNoStat && sStatRow(cap) ? StatsGetUnitStat(unit, cap, 0) : INT32_MAX;
}

// The amount a potion gives for one of its stats, before its shift.
std::int64_t sPotionAmount(Unit* unit, std::int32_t kind, std::int32_t stat, std::int64_t amount)
{
    const bool lifeKind = stat == kStatLife || stat == kStatLifeRegen;
    const bool manaKind = stat == kStatMana || stat == kStatManaRegen;
    if (stat == kStatLifeRegen || stat == kStatManaRegen)
        amount *= 256;
    if (kind != ITEMUSE_POTION || !(lifeKind || manaKind))
        return amount;
    amount = lifeKind ? ItemsClassScaleA(unit, static_cast<std::int32_t>(amount))
                      : ItemsClassScaleB(unit, static_cast<std::int32_t>(amount));
    // The stat gives a chance to double the amount, rolled anew for each life or mana stat. With
    // vitality 100, a first roll of 80 doubles it when the second roll is below 40; over all first
    // rolls that is about 24.5 percent. The test for at least 1 also keeps the remainder from
    // dividing by zero.
    const std::int32_t base = StatsGetUnitStat(unit, lifeKind ? kStatVitality : kStatEnergy, 0);
    if (base >= 1)
    {
        const std::uint32_t r1 = SeedStep(&unit->seed) % static_cast<std::uint32_t>(base);
        const std::uint32_t r2 = SeedStep(&unit->seed) % 100;
        if (r2 < r1 / 2)
            amount *= 2;
    }
    return amount;
}

// Life is compared in 128ths with the value last sent, so changes under 5 steps stay quiet unless
// always is set. The sent value must be stored along with each message, or the next comparison
// would start from a stale one.
void sRefreshLifeShown(Unit* unit, bool always)
{
    if (unit->unitType != UNIT_PLAYER)
        return;
    const std::uint8_t life = PlrModesGetLifeIn128ths(unit);
    const std::int32_t shown = StatsGetUnitStat(unit, kStatLastLifeFraction, 0) & 0xFF;
    if (always || std::abs(static_cast<int>(life) - shown) >= 5)
    {
        SUnitMsgQueueUnitLife(unit, life);
        StatsSetUnitStat(unit, kStatLastLifeFraction, life, 0);
    }
}

// A potion with a duration: its state's list carries each stat per frame until the end, and
// a second potion of the state while one runs mixes the rest of the old effect with its own.
struct TimedPotion
{
    // Stays null for an instant potion, which is how sPotion tells the two sorts apart.
    StatList* list = nullptr;
    // Frames left of the old effect, and those plus the new potion's length.
    std::int64_t rest = 0, total = 0;
};

bool sStartTimed(SGAMEDATA* game, Unit* unit, const ItemsRecord* record, std::int32_t length, TimedPotion* out)
{
    const std::int32_t state = record->wState == kNoStat ? -1 : record->wState;
    if (!game || !sSkillHooks.timedStateList || state <= 0 || state >= DataTblsGetStatesCount())
        return false;
    StatList* old = StatsGetModifierList(unit, static_cast<std::uint32_t>(state));
    // An expiry already past gives a negative number, which the next step raises to 0 so that it
    // cannot shorten the new effect.
    const std::int64_t left = old ? std::int64_t{StatsGetExpireFrame(old)} - game->frameCount : 0;
    out->rest = std::max<std::int64_t>(left, 0);
    out->total = out->rest + length;
    const auto expiry =
        static_cast<std::uint32_t>(game->frameCount + std::min<std::int64_t>(out->total, 0x7FFFFFFF));
    // The old expiry has to be read before this call, which is given the new one. With 100 frames
    // left and a length of 200, the state ends 300 frames from now.
    out->list = sSkillHooks.timedStateList(game, unit, state, expiry);
    return out->list != nullptr;
}

int sPotion(SGAMEDATA* game, Unit* unit, Unit* item, std::int32_t kind)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!record)
        return 0;
    const std::int32_t length = ItemsEvaluateCalc(unit, 0, record->nLen);
    TimedPotion timed;
    // The state is started before any stat is touched, so a failure here leaves the stats as they
    // were.
    if (length > 0 && !sStartTimed(game, unit, record, length, &timed))
        return 0;
    bool applied = false, life = false;
    for (int i = 0; i < ITEMS_STAT_COUNT; ++i)
    {
        const std::int32_t stat = record->wStat[i];
        const ItemStatCostRecord* row = stat == kNoStat ? nullptr : sStatRow(stat);
        // The first empty or unknown stat ends the list; later slots are not looked at.
        if (!row)
            break;
        const std::int32_t cap = sCapOf(unit, row);
        std::int64_t amount = ItemsEvaluateCalc(unit, 0, record->nCalc[i]);
        // Percent amounts skip the shift: 35 percent of a cap of 51200 is 17920. Without a cap
        // there is nothing to take a percent of, so the amount is 0.
        if (kind == ITEMUSE_PERCENT_POTION)
            // A percent of the maximum, which is already in the stat's own units.
            amount = cap == INT32_MAX ? 0 : amount == 100 ? cap : amount * cap / 100;
        else
            amount = sPotionAmount(unit, kind, stat, amount) << std::min<int>(row->nValShift, 31);
        if (amount <= 0)
            continue;
        if (timed.list)
        {
            const std::int64_t old = StatsGetListBaseStat(timed.list, stat, 0);
            // Spreads what the old effect still owed and the new amount over the joint time. At 10
            // per frame with 100 frames left, 3000 more over 200 frames gives (1000 + 3000) / 300,
            // which is 13 per frame after rounding down. With no time left the old value drops
            // out.
            const std::int64_t perFrame = timed.total > 0 ? (old * timed.rest + amount) / timed.total : amount;
            StatsSetStatInList(timed.list, stat,
                               static_cast<std::int32_t>(std::clamp<std::int64_t>(perFrame, INT32_MIN, INT32_MAX)),
                               0);
            applied = true;
            continue;
        }
        const std::int64_t now = StatsGetUnitStat(unit, stat, 0);
        // A stat already above its cap keeps its value: at 500 with a cap of 400 it stays 500.
        // That still counts as applied, so a potion drunk at full life reports success.
        const std::int64_t next = std::min<std::int64_t>(now + amount, std::max<std::int64_t>(now, cap));
        StatsSetUnitStat(unit, stat, static_cast<std::int32_t>(next), 0);
        applied = true;
        life = life || stat == kStatLife;
    }
    if (life)
        sRefreshLifeShown(unit, kind == ITEMUSE_PERCENT_POTION);
    return applied ? 1 : 0;
}

int sUsePotion(SGAMEDATA* game, Unit* unit, Unit* item, Unit*, std::int32_t, std::int32_t, std::int32_t)
{
    return sPotion(game, unit, item, ITEMUSE_POTION);
}
int sUsePlainPotion(SGAMEDATA* game, Unit* unit, Unit* item, Unit*, std::int32_t, std::int32_t, std::int32_t)
{
    return sPotion(game, unit, item, ITEMUSE_PLAIN_POTION);
}
int sUsePercentPotion(SGAMEDATA* game, Unit* unit, Unit* item, Unit*, std::int32_t, std::int32_t, std::int32_t)
{
    return sPotion(game, unit, item, ITEMUSE_PERCENT_POTION);
}

// Portals, cures, timed states, panels, permanent stats and casts belong to the skills of
// the server; until they are installed the use does not happen.
int sPlaceholderSkillUse(SGAMEDATA*, Unit*, Unit*, Unit*, std::int32_t, std::int32_t, std::int32_t) { return 0; }

struct UseRow
{
    UseFunc check;
    UseFunc use;
};
// Indexed by use kind, so the order of rows must follow the ITEMUSE values. A kind added without a
// row would be zero-filled and leave SkillItemUseItem calling a null function.
constexpr UseRow kTable[ITEMUSE_KIND_COUNT] = {
    {nullptr, nullptr},
    {sArmTargeting, sIdentify},
    {nullptr, sPlaceholderSkillUse},
    {nullptr, sUsePotion},
    {nullptr, sUsePlainPotion},
    {nullptr, sUsePercentPotion},
    {nullptr, sPlaceholderSkillUse},
    {nullptr, sPlaceholderSkillUse},
    {nullptr, sPlaceholderSkillUse},
    {nullptr, sPlaceholderSkillUse},
    {nullptr, sPlaceholderSkillUse},
    {nullptr, sPlaceholderSkillUse},
};

void sFailed(SGAMEDATA* game, Unit* unit, Unit* item)
{
    ItemModeClearRequestFlags(unit);
    if (GameClient* client = SUnitGetPlayerClient(game, unit))
        SCmdSendItemConsumed(client, item);
}
} // namespace

std::int32_t SkillItemGetUseKind(Unit* item, std::int32_t* skillId)
{
    if (skillId)
        *skillId = -1;
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!record)
        return 0;
    // Books and scrolls take kind and skill from the book record their suffix selects. If that
    // record is absent or has no kind, the base record decides and the skill stays -1.
    if (ItemsCheckItemType(item, ITEM_TYPE_BOOK) || ItemsCheckItemType(item, ITEM_TYPE_SCROLL))
        if (const BooksRecord* book = DataTblsGetBookRecord(ItemsGetSuffix(item, 0)); book && book->nPSpell > 0)
        {
            if (skillId)
                *skillId = book->nBookSkill;
            return book->nPSpell;
        }
    return record->nPSpell;
}

int SkillItemUseItem(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x, std::int32_t y)
{
    if (!game || !unit || (unit->unitType != UNIT_PLAYER && unit->unitType != UNIT_MONSTER) || !item ||
        item->unitType != UNIT_ITEM || !ItemsData(item))
        return 0;
    std::int32_t skill = -1;
    const std::int32_t kind = SkillItemGetUseKind(item, &skill);
    if (kind < 1 || kind >= ITEMUSE_KIND_COUNT)
        return 0;
    // A copy, so that a hook can replace the placeholder without touching the constant table.
    UseRow row = kTable[kind];
    if (row.use == sPlaceholderSkillUse && sSkillHooks.rows[kind])
        row.use = sSkillHooks.rows[kind];
    // Arming returns 0 even when it succeeds, since nothing has been applied yet and the caller
    // must not use the item up.
    if (row.check && !ItemsTestFlag(item, ITEMFLAG_IN_USE))
    {
        if (!row.check(game, unit, item, target, x, y, skill))
            sFailed(game, unit, item);
        return 0;
    }
    // Kinds without a check arrive here on their first call, so the flag is set for them now. On
    // success it is left set.
    ItemsSetFlag(item, ITEMFLAG_IN_USE, 1);
    const int result = row.use(game, unit, item, target, x, y, skill);
    if (result)
        return result;
    sFailed(game, unit, item);
    return 0;
}

// The hooks are copied, so the caller's structure need not outlive the call; null takes them all
// out again.
void ItemUseSetSkillHooks(const ItemUseSkillHooks* hooks) { sSkillHooks = hooks ? *hooks : ItemUseSkillHooks{}; }
