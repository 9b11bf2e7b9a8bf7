// Shrines (an effect for the player who touches one, then a reset) and wells (charges that
// restore life, mana and stamina and come back with time).
#include "server/objects/object_placeholders.h"
#include "server/objects/object_shrines.h"

#include <algorithm>
#include <cstdio>

#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/objects/object_events.h"
#include "server/objects/object_operate.h"
#include "server/objects/objects.h"
#include "server/server_units.h"
#include "server/stat_messages.h"
#include "server/timed_events.h"
#include "tables/chat_text.h"
#include "tables/objects.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "levels/drlg/drlg_types.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/players/player_data.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "server/combat/damage.h"
#include "server/items/item_create.h"
#include "server/items/item_placement.h"
#include "server/missiles/missile_create.h"
#include "server/missiles/missile_services.h"
#include "model/paths/line_trace.h"
#include "server/state_cure.h"
#include "tables/general_tables.h"
#include "tables/items/items.h"
#include "tables/skills.h"
#include <cstring>

namespace
{
constexpr std::int32_t kLife = 6, kMaxLife = 7, kMana = 8, kMaxMana = 9, kStamina = 10, kMaxStamina = 11;
constexpr std::uint32_t kTextFrames = 300;
constexpr std::uint32_t kFramesPerMinute = 1200;

void sMarkChanged(Unit* object)
{
    UnitsMarkUpdated(object);
    object->flags |= OBJFLAG_CHANGED;
}

// Sends the value as it stands at the moment of the call, so the stat must be changed first. A
// player without a client is skipped.
void sSendStat(SGAMEDATA* game, Unit* player, std::int32_t stat)
{
    if (GameClient* client = SUnitGetPlayerClient(game, player))
        SCmdSendUnitStat(client, player, static_cast<std::uint8_t>(stat),
                         static_cast<std::uint32_t>(StatsGetUnitStat(player, stat, 0)));
}

// Sets the stat to exactly its maximum by adding the difference. A value above the maximum is
// therefore lowered: 900 against 800 adds -100.
void sFill(Unit* player, std::int32_t stat, std::int32_t maxStat)
{
    const std::int32_t now = StatsGetUnitStat(player, stat, 0), top = StatsGetUnitStat(player, maxStat, 0);
    if (now != top)
        StatsAddUnitStat(player, stat, top - now, 0);
}

// The stat and state of each effect code; codes without a state have -1.
struct ShrineEffectRow
{
    std::int32_t stat, state;
};
// Indexed by the shrine's effect code, so the order of the rows matters. Code 7 has a state but no
// stat here because sEffect writes two stats for it by hand.
constexpr ShrineEffectRow kShrineEffects[SHRINE_EFFECT_CODES] = {
    /*0*/ {-1, -1},   /*1*/ {-1, -1},   /*2*/ {-1, -1},
    /*3*/ {-1, -1},   /*4*/ {-1, -1},   /*5*/ {-1, -1},
    /*6*/ {171, 128}, /*7*/ {-1, 129},  /*8*/ {39, 131},
    /*9*/ {43, 132},  /*10*/ {41, 130}, /*11*/ {45, 133},
    /*12*/ {11, 134}, /*13*/ {27, 135}, /*14*/ {162, 136},
    /*15*/ {85, 137}, /*16*/ {-1, -1},  /*17*/ {-1, -1},
    /*18*/ {-1, -1},  /*19*/ {-1, -1},  /*20*/ {-1, -1},
    /*21*/ {-1, -1},  /*22*/ {-1, -1},  /*23*/ {-1, -1},
};

constexpr std::int32_t kGemType = 20, kThrowingPotionType = 38;
constexpr std::int32_t kExplosionMissile = 62, kPotionMissileA = 45, kPotionMissileB = 48;

// Handed to the timed state of code 14. It switches the state off and leaves stamina at the
// maximum that holds when it runs.
void sStaminaExpire(Unit* unit, std::uint32_t state, StatList*)
{
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    StatsSetUnitStat(unit, kStamina, StatsGetUnitStat(unit, kMaxStamina, 0), 0);
}

StatList* sTimedState(const ObjectOperateParams& p, const ShrinesRecord* s, std::int32_t state, std::int32_t stat,
                      std::int32_t value, StatRemoveCallback callback = nullptr)
{
    // The duration comes from the shrine's record. The list is returned so that callers can add
    // further stats to the same state, and it can be null, so they must test it first.
    StatList* list = SUnitApplyTimedState(p.game, p.object, p.operator_, state, s->dwDurationInFrames, callback);
    if (list && stat >= 0)
        StatsSetStatInList(list, stat, value, 0);
    return list;
}

// Missile level of the shrines' missiles: a fifth of the player's level, 1 to 8.
std::int32_t sMissileLevel(Unit* player) { return std::clamp(StatsGetUnitStat(player, kStatLevel, 0) / 5, 1, 8); }

void sFire(const ObjectOperateParams& p, std::int32_t missile, std::uint32_t flags, std::int32_t dx,
           std::int32_t dy)
{
    MissileCreateParams m{};
    m.flags = flags;
    m.owner = p.operator_;
    m.source = p.object;
    m.classId = missile;
    m.sourceX = UnitsGetX(p.object);
    m.sourceY = UnitsGetY(p.object);
    // dx and dy are distances from the shrine in either case, but only a target point needs them
    // made absolute. For a shrine at (100, 200), the pair (-6, 6) becomes (94, 206) with the point
    // flag and stays (-6, 6) without it.
    const bool point = flags & MISSILE_CREATE_TARGET_POINT;
    m.targetX = point ? m.sourceX + dx : dx;
    m.targetY = point ? m.sourceY + dy : dy;
    m.level = sMissileLevel(p.operator_);
    MissilesCreateMissile(p.game, &m);
}

// A new item next to the player, of quantity one; the old gem it replaces leaves.
bool sUpgradeGem(const ObjectOperateParams& p, std::uint32_t code, Unit* oldGem)
{
    // Unpacks the item code from its lowest byte up and adds the terminator that a C string needs.
    char text[5] = {static_cast<char>(code), static_cast<char>(code >> 8), static_cast<char>(code >> 16),
                    static_cast<char>(code >> 24), 0};
    Unit* gem = ObjModeCreateItemNearUnit(p.game, p.operator_, text, ITEM_QUALITY_NORMAL);
    if (!gem)
        return false;
    StatsSetUnitStat(gem, kStatQuantity, 1, 0);
    UnitsMarkUpdated(gem);
    // The old gem goes only after the new one exists, so a failed creation costs the player
    // nothing.
    if (oldGem)
        ItemModeDestroyInventoryItem(p.game, p.operator_, oldGem, 1);
    return true;
}

// Upgrades at most one gem: the first stored one on inventory page 0 that can be turned into its
// better gem. If none can, the player gets a random chipped gem instead.
void sGems(const ObjectOperateParams& p)
{
    constexpr std::uint32_t kNone = 0x20656E6F; // "non "
    Unit* player = p.operator_;
    for (Unit* it = player->inventory ? InventoryGetFirstItem(player->inventory) : nullptr; it;
         it = InventoryGetNextItem(it))
    {
        if (ItemsGetInvPage(it) != 0 || it->mode != ITEM_MODE_STORED || !ItemsCheckItemType(it, kGemType))
            continue;
        const ItemsRecord* base = ItemsGetBaseRecord(it);
        // Success must return at once, because the item the loop stands on has been destroyed and
        // can't lead to the next. After a failed creation the item is still there and the walk
        // goes on.
        if (base && base->dwBetterGem && base->dwBetterGem != kNone && sUpgradeGem(p, base->dwBetterGem, it))
            return;
    }
    static constexpr const char* kChipped[6] = {"gcw ", "gcr ", "gcg ", "gcb ", "gcy ", "gcv "};
    const char* code = kChipped[SeedStep(&player->seed) % 6];
    // Packs the four letters with the first in the lowest byte, the order in which sUpgradeGem
    // unpacks them. The null old gem means nothing is taken away.
    sUpgradeGem(p, code[0] | code[1] << 8 | code[2] << 16 | static_cast<std::uint32_t>(code[3]) << 24, nullptr);
}

void sExplosion(const ObjectOperateParams& p, const ShrinesRecord* s)
{
    DungeonRoom* room = UnitsGetRoom(p.object);
    const std::int32_t ox = UnitsGetX(p.object), oy = UnitsGetY(p.object);
    for (std::uint32_t r = 0; room && r < room->nearCount; ++r)
        for (Unit* u = room->nearRooms[r]->units; u; u = u->nextInRoom)
        {
            // Players count as targets too, including the one who touched the shrine. Dead units
            // and units without stats are passed over.
            if ((u->unitType != UNIT_PLAYER && u->unitType != UNIT_MONSTER) || SUnitIsDead(u) || !u->stats)
                continue;
            // The larger of the two axis distances decides, so the area is a square reaching
            // dwArg1 to each side of the shrine, edge included.
            if (std::max(std::abs(UnitsGetX(u) - ox), std::abs(UnitsGetY(u) - oy)) > s->dwArg1)
                continue;
            // Life is held in 1/256 points, and the loss is a percentage of the whole points the
            // unit has now. With 100 points (25600) and dwArg0 of 50, the loss is 50 points, or
            // 12800. The floor of 1 << 8 leaves one whole point, so this loss never kills.
            const std::int32_t loss = ((StatsGetUnitStat(u, kLife, 0) >> 8) * s->dwArg0 / 100) * 256;
            StatsSetUnitStat(u, kLife, std::max(StatsGetUnitStat(u, kLife, 0) - loss, 1 << 8), 0);
        }
    // Sixteen missiles, one for each pairing of the four x and four y offsets. They are fired even
    // when no unit was in range.
    for (std::int32_t x : {5, -10, 15, -20})
        for (std::int32_t y : {5, -10, 15, -20})
            sFire(p, kExplosionMissile, MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET, x, y);
}

// A portal pair to the act's town beside the player; no free spot or no skill code: nothing.
void sTownPortal(const ObjectOperateParams& p)
{
    constexpr std::uint32_t kPortalSpotMask = 0x1C09;
    constexpr std::int32_t kPortalOffset = 5, kTownPortalClass = 59;
    const MissileServiceHooks& hooks = MissilesGetServiceHooks();
    DungeonRoom* room = UnitsGetRoom(p.operator_);
    // The search starts at the player and gets the spot by address, so the portal position is
    // taken from it only after the search succeeds.
    CollisnPoint spot{UnitsGetX(p.operator_), UnitsGetY(p.operator_)};
    if (!hooks.openTownPortal || !room || !CollisnFindFreeSpot(room, &spot, 3, kPortalSpotMask, 0))
        return;
    hooks.openTownPortal(p.game, p.operator_, room, spot.x + kPortalOffset, spot.y + kPortalOffset,
                         kTownPortalClass);
}

void sPotions(const ObjectOperateParams& p, const ShrinesRecord* s, bool second)
{
    // The upper argument is exclusive: 3 and 8 give a spread of 5 and a count of 3 to 7. When the
    // spread is zero or negative, the count is dwArg0 and no random number is drawn, which also
    // avoids a modulo by zero.
    const std::int32_t spread = s->dwArg1 - s->dwArg0;
    const std::int32_t count =
        spread > 0 ? s->dwArg0 + static_cast<std::int32_t>(SeedStep(p.seed) % static_cast<std::uint32_t>(spread))
                   : s->dwArg0;
    // At most 64 potions are tried, whatever the record asks for. A potion that can't be created
    // is skipped and not tried again.
    for (std::int32_t i = 0; i < count && i < 64; ++i)
        if (Unit* potion = ObjModeCreateItemNearUnit(p.game, p.operator_, second ? "gpm " : "opm ", 0))
        {
            StatsSetUnitStat(potion, kStatQuantity, 1, 0);
            UnitsMarkUpdated(potion);
        }
    // Offsets from the shrine, which sFire turns into map points. These six missiles fly
    // regardless of how many potions were made.
    constexpr std::int32_t kTargets[6][2] = {{-6, 6}, {-6, -6}, {0, 6}, {0, -6}, {6, 6}, {6, -6}};
    for (const auto& t : kTargets)
        sFire(p, second ? kPotionMissileB : kPotionMissileA, MISSILE_CREATE_TARGET_POINT | 0x500, t[0], t[1]);
}

void sReverseName(Unit* player)
{
    PlayerData* data = UnitsGetTypeData(player);
    // The length is bounded by the buffer, so a name that fills it without a terminator isn't read
    // past its end. Reversing in place means that a second use restores the name.
    const std::size_t n = strnlen(data->name, PLAYER_NAME_SIZE);
    std::reverse(data->name, data->name + n);
}

void sEffect(const ObjectOperateParams& p, const ShrinesRecord* s)
{
    Unit* player = p.operator_;
    if (!player || !player->stats)
        return;
    // A missing record becomes code 0, which ends in the default branch. The branches that read s
    // are reached only with a nonzero code, so s is never null there.
    const std::uint8_t code = s ? s->nCode : 0;
    // The range test keeps unknown codes from reading past the table; they too end in the default
    // branch.
    const ShrineEffectRow row = code < SHRINE_EFFECT_CODES ? kShrineEffects[code] : ShrineEffectRow{-1, -1};
    switch (code)
    {
    case 1:
        sFill(player, kLife, kMaxLife);
        sFill(player, kMana, kMaxMana);
        break;
    case 2:
        sFill(player, kLife, kMaxLife);
        break;
    case 3:
        sFill(player, kMana, kMaxMana);
        break;
    case 4:
    {
        // Trades life for mana. The life taken is rounded to whole points before it goes back to
        // 1/256 units: 100 points with dwArg0 of 50 lose 50, and with dwArg1 of 200 the mana gain
        // is 100 points. The gain isn't capped here.
        const std::int32_t t = ((StatsGetUnitStat(player, kLife, 0) >> 8) * s->dwArg0 / 100) << 8;
        StatsAddUnitStat(player, kLife, -t, 0);
        StatsAddUnitStat(player, kMana, t * s->dwArg1 / 100, 0);
        break;
    }
    case 5:
    {
        // The reverse trade, worked in raw stat units without rounding to whole points. Mana of
        // 10240 with arguments 50 and 200 loses 5120 and gives 10240 life, again without a cap
        // here.
        const std::int32_t t = StatsGetUnitStat(player, kMana, 0) * s->dwArg0 / 100;
        StatsAddUnitStat(player, kMana, -t, 0);
        StatsAddUnitStat(player, kLife, t * s->dwArg1 / 100, 0);
        break;
    }
    // These codes differ only in their table row, so a new effect with one stat and one state
    // needs just a row and a case label here.
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 15:
        sTimedState(p, s, row.state, row.stat, ShrineScaleValue(row.stat, s->dwArg0, player));
        break;
    case 7:
        // The arguments are crossed: dwArg1 is the damage percentage and goes in unscaled, while
        // dwArg0 is a percentage of the player's attack rating and has to be converted.
        if (StatList* list = sTimedState(p, s, row.state, kStatDamagePercent, s->dwArg1))
            StatsSetStatInList(list, kStatAttackRating, ShrineScaleValue(kStatAttackRating, s->dwArg0, player), 0);
        break;
    case 12:
        // The skills' recount after this state comes with the skill code.
        sTimedState(p, s, row.state, row.stat, 0);
        break;
    case 14:
    {
        StatsSetUnitStat(player, kStamina, StatsGetUnitStat(player, kMaxStamina, 0), 0);
        // Worked out before the timed state is applied, so the new list can't feed into its own
        // value. If no list comes back, the stamina refill above is all the player gets.
        const std::int32_t value = ShrineScaleValue(row.stat, s->dwArg0, player);
        if (StatList* list = sTimedState(p, s, row.state, row.stat, value, sStaminaExpire))
        {
            StatsSetStatInList(list, kStamina, 2 * value, 0);
            StatsSetStatInList(list, kStatStaminaRegen, 1000, 0);
        }
        break;
    }
    case 16:
        sReverseName(player);
        break;
    case 17:
        sTownPortal(p);
        break;
    case 18:
        sGems(p);
        break;
    case 19:
        sExplosion(p, s);
        break;
    case 20:
        // The hook is optional; while it is unset, the shrine is used up without an effect.
        if (const ObjMonsterHooks& hooks = ObjGetMonsterHooks(); hooks.promoteNearest)
            hooks.promoteNearest(p.game, player);
        break;
    case 21:
    case 22:
        sPotions(p, s, code == 22);
        break;
    // Code 0, a shrine without a record and unknown codes land here and act like code 1.
    default:
        sFill(player, kLife, kMaxLife);
        sFill(player, kMana, kMaxMana);
        break;
    }
}

// A restore of share/256 of the maximum, capped at it; true when something changed.
bool sRestore(SGAMEDATA* game, Unit* player, std::int32_t stat, std::int32_t maxStat, std::int32_t share)
{
    // A stat at or above its maximum is left alone and reported as unchanged, where sFill would
    // lower it.
    const std::int32_t now = StatsGetUnitStat(player, stat, 0), top = StatsGetUnitStat(player, maxStat, 0);
    if (now >= top)
        return false;
    // The product is 64-bit because share times a maximum in 1/256 units can outgrow 32 bits. With
    // share 128, a maximum of 25600 and 20000 now, the sum is 32800 and the cap gives 25600.
    const std::int32_t value = std::min<std::int64_t>(now + std::int64_t(share) * top / 256, top);
    StatsSetUnitStat(player, stat, value, 0);
    sSendStat(game, player, stat);
    return true;
}

void sWellModeFor(Unit* well, std::int32_t charges, std::int32_t perStep)
{
    // Changes the mode only at full, half and empty. With perStep 5, 10 charges give mode 0, 5
    // give mode 1 and 0 give mode 2, while 7 leaves the mode as it was. Testing perStep first
    // prevents a division by zero.
    if (perStep > 0 && charges <= 2 * perStep && charges % perStep == 0)
        ObjectsSetMode(well, static_cast<std::uint32_t>(2 - charges / perStep));
}
} // namespace

std::int32_t ShrineScaleValue(std::int32_t stat, std::int32_t argument, Unit* player)
{
    if (!player || !player->stats)
        return 0;
    // The stats listed first take the argument as a flat amount; the others treat it as a
    // percentage of what the player has now.
    switch (stat)
    {
    case 11:
    case 27:
    case 39:
    case 41:
    case 43:
    case 45:
    case 85:
    case 171:
        return argument;
    case kStatAttackRating:
    {
        Unit* weapon = player->inventory ? InventoryGetActiveWeapon(player->inventory) : nullptr;
        // A throwing potion as the active weapon brings the base rating to zero, so only the
        // class's own factor is left to scale.
        const std::int64_t rating =
            weapon && ItemsCheckItemType(weapon, kThrowingPotionType) ? 0 : UnitsGetAttackRating(player);
        const SkillsRecord* attack = DataTblsGetSkillsRecord(0);
        // The weapon-type bonus joins with the skill code's mastery bonuses.
        const std::int64_t bonus =
            StatsGetUnitStatFromList(player, kStatAttackRatingPercent, 0) + (attack ? attack->nToHit : 0);
        // The bonus applies to the rating alone, the class factor is added afterwards, and the
        // argument scales the sum. A rating of 200 with a bonus of 50 gives 300, a factor of 20
        // makes 320, and an argument of 50 returns 160.
        std::int64_t value = rating + bonus * rating / 100;
        if (const CharStatsRecord* cls = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(player->classId)))
            value += cls->nToHitFactor;
        return static_cast<std::int32_t>(value * argument / 100);
    }
    case kStatMinDamage:
    {
        // The hand mode decides which minimum damage is scaled, so a weapon held in both hands
        // uses its two-handed value.
        const bool twoHanded = player->inventory && InventoryGetTwoHandMode(player, player->inventory) == 2;
        const std::int32_t base = StatsGetUnitStat(player, twoHanded ? kStatMinDamage2H : kStatMinDamage, 0);
        return static_cast<std::int32_t>(std::int64_t(base) * argument / 100);
    }
    default:
        return static_cast<std::int32_t>(std::int64_t(StatsGetUnitStat(player, stat, 0)) * argument / 100);
    }
}

// Claims the shrine before applying the effect, so it already counts as used while sEffect runs.
// Returns 1 when the shrine was used, and 0 with nothing changed when it was taken already.
std::uint32_t ObjOperateShrine(const ObjectOperateParams& p)
{
    ObjectServerData* data = ObjectsGetData(p.object);
    if (data->userWord != 0 || p.object->mode != 0)
        return 0;
    // The one added keeps unit id 0 apart from the zero that means unused. Without an operator the
    // word stays 0, and the mode set below is what blocks a second use.
    data->userWord = p.operator_ ? p.operator_->unitId + 1 : 0;
    sMarkChanged(p.object);
    ObjectsSetMode(p.object, 1);
    // The old text must be freed before its pointer is overwritten, or it would leak.
    if (p.object->chatText)
        ChatFreeText(0, reinterpret_cast<ChatText*>(p.object->chatText));
    char text[16];
    // The text holds a string number in decimal digits, not the name itself. An unsigned 32-bit
    // number has at most ten digits, so it fits the buffer.
    std::snprintf(text, sizeof text, "%u", SHRINE_NAME_STRING_BASE + ObjectsGetState(p.object));
    p.object->chatText = reinterpret_cast<ChatTextRecord*>(ChatAllocText(0, text, p.game->frameCount));
    UnitsMarkUpdated(p.object);
    p.object->flags |= OBJFLAG_TEXT_CHANGED;
    ObjectsQueueEvent(p.game, p.object, OBJEVENT_TEXT_EXPIRE, kTextFrames);
    const ShrinesRecord* shrine = UnitsGetShrineRecord(p.object);
    sEffect(p, shrine);
    // A reset time of zero queues no reset, so the shrine stays used. Otherwise 2 minutes give
    // 2400 frames, and the low bit makes that 2401.
    if (shrine && shrine->nResetTimeInMinutes)
        ObjectsQueueEvent(p.game, p.object, OBJEVENT_SHRINE_RESET,
                          (shrine->nResetTimeInMinutes * kFramesPerMinute) | 1);
    const ObjectsRecord* row = ObjectsGetRow(p.object);
    // The mode is read again because the effect ran in between. The opening event is needed only
    // when the mode 1 animation doesn't repeat and the object has a mode 2 to go on to.
    if (p.object->mode == 1 && !row->nCycleAnim[1] && row->nMode[2])
        ObjectsQueueOpeningEvent(p.game, p.object);
    return 1;
}

void ObjEventShrineReset(SGAMEDATA*, Unit* object)
{
    if (!(ObjectsGetRow(object)->nSubClass & 0x1))
        return;
    sMarkChanged(object);
    // Mode and user word must both return to zero, since ObjOperateShrine refuses the shrine while
    // either is set.
    ObjectsSetMode(object, 0);
    ObjectsGetData(object)->userWord = 0;
}

void ObjEventTextExpire(SGAMEDATA* game, Unit* object)
{
    auto* text = reinterpret_cast<ChatText*>(object->chatText);
    if (!text)
        return;
    // An event may come before the current text is due, for example when a later text has replaced
    // the one it was queued for. It is then queued again for the text's own end frame: at frame
    // 450 with an end of 500, it runs again at 500.
    const std::uint32_t end = ChatGetEndTime(text);
    if (end > game->frameCount)
    {
        EventAddUnitEvent(game, object, OBJEVENT_TEXT_EXPIRE, end, 0, 0);
        return;
    }
    ChatFreeText(0, text);
    object->chatText = nullptr;
    UnitsMarkUpdated(object);
    object->flags |= OBJFLAG_TEXT_CHANGED;
}

// The object's state byte holds the charges. A charge is spent only if a stat rose or a state was
// cured, so a player in full health doesn't drain the well. The result is 0 in either case.
std::uint32_t ObjOperateWell(const ObjectOperateParams& p)
{
    const std::int32_t charges = ObjectsGetState(p.object);
    Unit* player = p.operator_;
    if (charges == 0 || !player || !player->stats)
        return 0;
    const ObjectsRecord* row = ObjectsGetRow(p.object);
    bool restored = false;
    // Bit 0x2 of dwParm[3] allows life and bit 0x1 mana, while stamina is tried at every well. The
    // |= operator doesn't short-circuit, so each restore runs even after an earlier one succeeded.
    if (row->dwParm[3] & 0x2)
        restored |= sRestore(p.game, player, kLife, kMaxLife, row->dwParm[1]);
    if (row->dwParm[3] & 0x1)
        restored |= sRestore(p.game, player, kMana, kMaxMana, row->dwParm[1]);
    restored |= sRestore(p.game, player, kStamina, kMaxStamina, row->dwParm[1]);
    restored |= NpcCureStates(player) != 0;
    // Refreshing the player's pets comes with the pet code's walk of living pets.
    if (!restored)
        return 0;
    sWellModeFor(p.object, charges - 1, row->dwParm[2]);
    ObjectsSetState(p.object, static_cast<std::uint8_t>(charges - 1));
    // Each use that spends a charge queues one refill. A negative delay counts as zero, and the
    // added one puts the refill at least a frame ahead.
    const std::int32_t delay = row->dwParm[0];
    ObjectsQueueEvent(p.game, p.object, OBJEVENT_WELL_REFILL,
                      static_cast<std::uint32_t>(delay > 0 ? delay : 0) + 1);
    return 0;
}

void ObjEventWellRefill(SGAMEDATA*, Unit* object)
{
    const ObjectsRecord* row = ObjectsGetRow(object);
    const std::int32_t charges = ObjectsGetState(object) + 1;
    // The limit is twice dwParm[2], the count at which sWellModeFor shows the full mode. The
    // second test keeps the count within the byte that stores it.
    if (charges > 2 * row->dwParm[2] || charges > 255)
        return;
    ObjectsSetState(object, static_cast<std::uint8_t>(charges));
    // With dwParm[2] of 5, going from 4 to 5 charges sets mode 1 and from 9 to 10 sets mode 0; the
    // steps between leave the mode alone.
    sWellModeFor(object, charges, row->dwParm[2]);
    sMarkChanged(object);
}
