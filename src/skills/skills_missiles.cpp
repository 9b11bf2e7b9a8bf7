/*
 * Builds the creation blocks for skill missiles and keeps the count of the ammunition that pays
 * for them. A firing function settles the points it needs, fills a MissileCreateParams block and
 * passes it to MissilesCreateMissile; when a needed target or ammunition is lacking, it returns
 * null. Ring and spread reuse one block and change just its target between missiles.
 * SkillsHasAmmunition only looks, while SkillsUseAmmunition picks the item and
 * SkillsUseItemQuantity takes one from it and tells the client. The other helpers shape offsets,
 * test a landing spot, add throw bonuses and place an item on the floor.
 */
#include "skills/skills_missiles.h"

#include <algorithm>
#include <cmath>

#include "model/items/inventory.h"
#include "model/skills/skill_usable.h"
#include "model/paths/line_trace.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "tables/items/items.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/collision_map.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "server/game_table.h"
#include "server/items/item_events.h"
#include "server/item_messages.h"
#include "server/missiles/missile_create.h"
#include "server/players/hand_items.h"
#include "server/players/player_units.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_targets.h"
#include "tables/missiles.h"

namespace
{
constexpr std::int32_t kHandRight = 4, kHandLeft = 5;
constexpr std::int32_t kItemTypeBow = 27, kItemTypeCrossbow = 35;
constexpr std::uint32_t kSpotMask = 0x5;

// Accepts an item by its type or by a nonzero kStatThrowable stat, so a single item can be
// throwable though its type is not. An empty hand (null) gives false.
bool sIsAmmunition(Unit* item)
{
    return item &&
           (ItemsIsStackable(item) || ItemsIsThrowable(item) || StatsGetUnitStat(item, kStatThrowable, 0) != 0);
}

// Shared body of the straight and the lobbed shot. The offset dx, dy moves the start point away
// from the caster, not the target.
Unit* sFire(SGAMEDATA* game, std::int32_t missileClass, Unit* caster, std::int32_t skillId, std::int32_t level,
            std::int32_t dx, std::int32_t dy, std::int32_t targetX, std::int32_t targetY, int useAmmunition,
            bool lob)
{
    if (!game || !caster || !DataTblsGetMissilesRecord(missileClass))
        return nullptr;
    MissileCreateParams p{};
    // Both kinds end up with a target point and a start point; a lob differs by
    // MISSILE_CREATE_FRAMES_TO_TARGET and by naming the caster as source.
    p.flags = lob ? (MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_FRAMES_TO_TARGET)
                  : (MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_AT_POINT);
    p.owner = caster;
    if (lob)
    {
        p.source = caster;
        p.flags |= MISSILE_CREATE_AT_POINT;
    }
    p.classId = missileClass;
    p.sourceX = UnitsGetX(caster) + dx;
    p.sourceY = UnitsGetY(caster) + dy;
    p.skill = skillId;
    p.level = level;
    // A target counts as given only when both coordinates are nonzero; (0, 0) or (120, 0) falls
    // back to the caster's own skill target, and without one there is no shot.
    if (targetX != 0 && targetY != 0)
    {
        p.targetX = targetX;
        p.targetY = targetY;
    }
    else
    {
        std::int32_t x = 0, y = 0;
        if (!SkillsSrvGetTargetPosition(game, caster, &x, &y))
            return nullptr;
        p.targetX = x;
        p.targetY = y;
    }
    // A monster's attack rating travels in the block, and the flag marks it as set; a rating of 0
    // leaves both untouched.
    if (!lob && caster->unitType == UNIT_MONSTER)
        if (const std::int32_t toHit = StatsGetUnitStat(caster, kStatAttackRating, 0))
        {
            p.toHit = toHit;
            p.flags |= MISSILE_CREATE_TO_HIT;
        }
    // Comes after the target lookup, so a shot without a target costs no ammunition. The player
    // test matters because SkillsUseAmmunition returns 0 for other units, which would cancel their
    // shots.
    if (useAmmunition && caster->unitType == UNIT_PLAYER && SkillsUseAmmunition(game, caster) < 1)
        return nullptr;
    return MissilesCreateMissile(game, &p);
}

// The passes of a spread: slopes A and B, signs per pair, and one single target per pass.
constexpr std::int32_t kSlopeA[7] = {18, 20, 17, 20, 15, 19, 18};
// Paired with kSlopeA, each entry gives an offset about 20 long: 18 and 8 make 19.7, 20 and 4 make
// 20.4. Keep new pairs near that length, or the spread loses its round shape.
constexpr std::int32_t kSlopeB[7] = {8, 2, 11, 4, 13, 6, 9};
constexpr std::int32_t kSignX[4] = {-1, 1, 1, -1};
constexpr std::int32_t kSignY[4] = {-1, -1, 1, 1};
constexpr std::int32_t kSingleX[7] = {20, -20, 0, 0, 14, -14, -14};
constexpr std::int32_t kSingleY[7] = {0, 0, 20, -20, 14, 14, -14};
} // namespace

Unit* SkillsFireMissile(SGAMEDATA* game, std::int32_t missileClass, Unit* caster, std::int32_t skillId,
                        std::int32_t level, std::int32_t dx, std::int32_t dy, std::int32_t targetX,
                        std::int32_t targetY, int useAmmunition)
{
    return sFire(game, missileClass, caster, skillId, level, dx, dy, targetX, targetY, useAmmunition, false);
}

Unit* SkillsFireLobMissile(SGAMEDATA* game, std::int32_t missileClass, Unit* caster, std::int32_t skillId,
                           std::int32_t level, std::int32_t dx, std::int32_t dy, std::int32_t targetX,
                           std::int32_t targetY, int useAmmunition)
{
    return sFire(game, missileClass, caster, skillId, level, dx, dy, targetX, targetY, useAmmunition, true);
}

// Creates the missile on the spot itself, with no target of its own. Passing (0, 0) asks for the
// caster's skill target; after that a zero on either axis, or a distance of 101 or more, gives
// null.
Unit* SkillsFireMissileAt(SGAMEDATA* game, Unit* caster, std::int32_t skillId, std::int32_t level,
                          std::int32_t missileClass, std::int32_t x, std::int32_t y)
{
    if (!game || !caster)
        return nullptr;
    if (x == 0 && y == 0 && !SkillsSrvGetTargetPosition(game, caster, &x, &y))
        return nullptr;
    if (x == 0 || y == 0 || UnitsGetDistanceToPoint(caster, x, y) >= SKILLS_FIRE_AT_RANGE)
        return nullptr;
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT;
    p.owner = caster;
    p.sourceX = x;
    p.sourceY = y;
    p.classId = missileClass;
    p.skill = skillId;
    p.level = level;
    return MissilesCreateMissile(game, &p);
}

// The missiles start at the source unit's position but belong to the owner, so the two may differ.
// Returns the last missile made, or null when none was; a single failure does not stop the ring.
Unit* SkillsFireMissileRing(SGAMEDATA* game, Unit* owner, Unit* source, std::int32_t missileClass,
                            std::int32_t skillId, std::int32_t level, std::int32_t velocity)
{
    if (!game || !owner || !source)
        return nullptr;
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
    // A velocity of 0 leaves the flag off, so the block carries no speed of its own.
    if (velocity)
    {
        p.flags |= MISSILE_CREATE_VELOCITY;
        p.velocity = velocity;
    }
    p.owner = owner;
    p.sourceX = UnitsGetX(source);
    p.sourceY = UnitsGetY(source);
    p.classId = missileClass;
    p.skill = skillId;
    p.level = level;
    Unit* last = nullptr;
    for (std::int32_t k = 0; k < SKILLS_RING_COUNT; ++k)
    {
        SkillsGetRingOffset(k, &p.targetX, &p.targetY);
        if (Unit* made = MissilesCreateMissile(game, &p))
            last = made;
    }
    return last;
}

void SkillsGetRingOffset(std::int32_t k, std::int32_t* x, std::int32_t* y)
{
    // Truncation keeps the ring symmetric: k = 8 gives (21, 21) and k = 24 gives (-21, 21), where
    // rounding down would give -22.
    const double angle = 2.0 * 3.14159265358979323846 * k / SKILLS_RING_COUNT;
    *x = static_cast<std::int32_t>(std::trunc(30.0 * std::cos(angle)));
    *y = static_cast<std::int32_t>(std::trunc(30.0 * std::sin(angle)));
}

// The caller's array must hold as many pairs as the clamped count. The first offset is fixed, then
// each pass adds up to four mirrored pairs and one single offset.
std::int32_t SkillsGetSpreadOffsets(std::int32_t count, std::int32_t (*out)[2])
{
    count = std::clamp(count, 0, SKILLS_SPREAD_MAX);
    std::int32_t made = 0;
    // Drops whatever exceeds the count, which lets a pass overshoot. A count of 4 yields (14,
    // -14), (-18, -8), (-8, -18) and (18, -8); the second half of the last pair is discarded.
    auto put = [&](std::int32_t x, std::int32_t y)
    {
        if (made < count)
        {
            out[made][0] = x;
            out[made][1] = y;
            ++made;
        }
    };
    if (count == 0)
        return 0;
    put(14, -14);
    std::int32_t r = count - 1;
    for (int i = 0; i < 7 && made < count; ++i)
    {
        if (r > 0)
        {
            // Half of what is left, rounded up and at most four: with 9 left, four pairs and the
            // single offset use up exactly 9.
            const std::int32_t k = std::min((r + 1) / 2, 4);
            for (std::int32_t j = 0; j < k; ++j)
            {
                put(kSignX[j] * kSlopeA[i], kSignY[j] * kSlopeB[i]);
                put(kSignX[j] * kSlopeB[i], kSignY[j] * kSlopeA[i]);
            }
            r -= 2 * k;
        }
        put(kSingleX[i], kSingleY[i]);
        r -= 1;
    }
    return made;
}

// Writes into the caller's block, which afterwards still holds the last target. The other fields
// are taken as they stand, so the caller must have set the source point, class and flags.
Unit* SkillsFireMissileSpread(SGAMEDATA* game, std::int32_t count, MissileCreateParams* block)
{
    if (!game || !block)
        return nullptr;
    std::int32_t offsets[SKILLS_SPREAD_MAX][2];
    const std::int32_t n = SkillsGetSpreadOffsets(count, offsets);
    Unit* last = nullptr;
    for (std::int32_t i = 0; i < n; ++i)
    {
        block->targetX = offsets[i][0];
        block->targetY = offsets[i][1];
        // The offsets are relative to the source; without the offset flag the block's target is a
        // map point, so the source is added.
        if (!(block->flags & MISSILE_CREATE_TARGET_OFFSET))
        {
            block->targetX += block->sourceX;
            block->targetY += block->sourceY;
        }
        if (Unit* made = MissilesCreateMissile(game, block))
            last = made;
    }
    return last;
}

bool SkillsIsMissileSpotFree(SGAMEDATA* game, Unit* caster, std::int32_t missileClass)
{
    const MissilesRecord* row = DataTblsGetMissilesRecord(missileClass);
    if (!game || !caster || !row)
        return false;
    DungeonRoom* room = UnitsGetRoom(caster);
    std::int32_t x = 0, y = 0;
    if (!room || !SkillsSrvGetTargetPosition(game, caster, &x, &y))
        return false;
    // A size below 1 still tests one cell. Size 3 at x = 50 starts at 49 and spans three cells, so
    // the target lies in the middle.
    const std::int32_t size = std::max<std::int32_t>(row->nSize, 1);
    return CollisnGetMaskInRect(room, x - size / 2, y - size / 2, size, size, kSpotMask) == 0;
}

// Brings a nonzero offset to a length of at least 4, keeping its direction: (1, 0) becomes (4, 0)
// and (2, 1) becomes (4, 2). The comparisons use squared lengths in 64 bits, so large offsets do
// not overflow; (0, 0) stays as it is.
void SkillsScaleUpOffset(std::int32_t* x, std::int32_t* y)
{
    if (!x || !y)
        return;
    if (std::int64_t{*x} * *x + std::int64_t{*y} * *y < 4)
    {
        *x *= 4;
        *y *= 4;
    }
    if (std::int64_t{*x} * *x + std::int64_t{*y} * *y < 16)
    {
        *x *= 2;
        *y *= 2;
    }
}

// Turns the offset a quarter turn, (x, y) to (y, -x), and shrinks it to a step of at most one cell
// per axis. For example (10, 4) turns to (4, -10), then halves to (2, -5), (1, -2) and (0, -1).
void SkillsGetPerpendicularStep(std::int32_t* x, std::int32_t* y)
{
    if (!x || !y)
        return;
    const std::int32_t ox = *x;
    const bool longer = std::int64_t{*x} * *x + std::int64_t{*y} * *y >= 4;
    *x = *y;
    *y = -ox;
    if (!longer)
        return;
    // A squared length above 3 means that one axis is at least 2, so halving never brings a
    // nonzero offset to (0, 0).
    while (std::int64_t{*x} * *x + std::int64_t{*y} * *y > 3)
    {
        *x /= 2;
        *y /= 2;
    }
}

// Changes nothing, and units other than players pass at once. A shooting weapon looks for
// ammunition in both hands, while other weapons must be the ammunition themselves.
bool SkillsHasAmmunition(Unit* unit)
{
    if (!unit)
        return false;
    if (unit->unitType != UNIT_PLAYER)
        return true;
    Unit* weapon = PlayerGetAttackWeapon(unit);
    Skill* used = UnitsGetUsedSkill(unit);
    if (!weapon || !used || !unit->inventory)
        return false;
    if (ItemsGetShootsType(weapon) != 0)
    {
        // Skill 0 with an arrow level on the weapon needs no stack in the other hand.
        if (SkillsGetSkillId(used) == 0 && StatsGetUnitStat(weapon, kStatArrowLevel, 0) > 0)
            return true;
        for (std::int32_t hand : {kHandRight, kHandLeft})
        {
            Unit* item = InventoryGetItemAtBodyLoc(unit->inventory, hand);
            if (sIsAmmunition(item) && ItemsHasQuantity(item))
                return true;
        }
        return false;
    }
    return sIsAmmunition(weapon) && ItemsHasQuantity(weapon);
}

// Returns the quantity held before the shot, so 1 or more means the shot is paid for and 0 means
// it is not.
std::int32_t SkillsUseAmmunition(SGAMEDATA* game, Unit* unit)
{
    if (!unit || unit->unitType != UNIT_PLAYER || !unit->inventory)
        return 0;
    Unit* weapon = PlayerGetAttackWeapon(unit);
    if (!weapon)
        return 0;
    const bool eitherHand =
        ItemsCheckItemType(weapon, kItemTypeBow) || ItemsCheckItemType(weapon, kItemTypeCrossbow);
    for (std::int32_t hand : {kHandRight, kHandLeft})
    {
        Unit* item = InventoryGetItemAtBodyLoc(unit->inventory, hand);
        // Without a bow or crossbow only the attack weapon itself may be used up, never a stack in
        // the other hand.
        if (!eitherHand && item != weapon)
            continue;
        if (sIsAmmunition(item))
            return SkillsUseItemQuantity(game, unit, item);
    }
    return 0;
}

std::int32_t SkillsUseItemQuantity(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!game || !item)
        return 0;
    const std::int32_t old = StatsGetUnitStat(item, SKILLS_STAT_QUANTITY, 0);
    // An empty stack stays at 0 instead of going negative.
    const std::int32_t now = std::max(old - 1, 0);
    StatsSetUnitStat(item, SKILLS_STAT_QUANTITY, now, 0);
    // Adds the replenish event only when none is pending, so a run of quick shots neither queues
    // several nor pushes the first one back.
    if (EventGetUnitEventFrame(game, item, ITEM_EVENT_REPLENISH) == 0)
        EventAddUnitEvent(game, item, ITEM_EVENT_REPLENISH, game->frameCount + ITEM_REPLENISH_MIN_FRAMES, 0, 0);
    GameClient* client = player ? SUnitGetPlayerClient(game, player) : nullptr;
    if (client)
        SCmdSendUpdateItemStat(client, item, 1, SKILLS_STAT_QUANTITY, static_cast<std::uint32_t>(now), 0);
    // Brings the durability stat in line with StatsGetUnitStat73 and sends it only when it
    // changed.
    const std::int32_t durability = StatsGetUnitStat73(item);
    if (StatsGetUnitStat(item, kStatDurability, 0) != durability)
    {
        StatsSetUnitStat(item, kStatDurability, durability, 0);
        if (client)
            SCmdSendUpdateItemStat(client, item, 1, kStatDurability, static_cast<std::uint32_t>(durability), 0);
    }
    if (player)
        PlrModesValidateSelectedSkills(game, player);
    // The old quantity, not the new one: the last piece returns 1 though the stack now holds 0, so
    // that shot still goes off.
    return old >= 1 ? old : 0;
}

// Adds the thrower's mastery for this item on top of what the missile already has, so calling it
// twice would add the bonuses twice.
void SkillsAddThrowBonuses(Unit* caster, Unit* missile, Unit* item)
{
    if (!caster || !missile || !item)
        return;
    const std::int32_t toHit = SkillsGetThrowMastery(caster, item, nullptr, 0, nullptr);
    const std::int32_t damage = SkillsGetThrowMastery(caster, item, nullptr, 1, nullptr);
    auto add = [&](std::int32_t stat, std::int32_t bonus)
    {
        if (bonus == 0)
            return;
        // Summed in 64 bits and clamped, so a huge bonus cannot wrap to the opposite sign.
        const std::int64_t v = std::int64_t{StatsGetUnitStat(missile, stat, 0)} + bonus;
        StatsSetUnitStat(missile, stat,
                         static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -0x7FFFFFFF, 0x7FFFFFFF)), 0);
    };
    add(kStatAttackRating, toHit);
    add(kStatDamagePercent, damage);
}

// Puts the item on a floor spot found near the unit, which may lie in another room, hence the
// block takes spotRoom. An unknown code, a unit without a room or no place to lay the item gives
// null.
Unit* SkillsCreateItemByCode(SGAMEDATA* game, Unit* unit, std::uint32_t code, std::uint32_t quality)
{
    DungeonRoom* room = unit ? UnitsGetRoom(unit) : nullptr;
    const std::int32_t itemClass = DataTblsGetItemIndexFromCode(code);
    if (!game || !room || itemClass < 0)
        return nullptr;
    const CollisnPoint at{UnitsGetX(unit), UnitsGetY(unit)};
    CollisnPoint spot{};
    DungeonRoom* spotRoom = ItemsFindFloorPosition(room, &at, &spot, 1, 1);
    if (!spotRoom)
        return nullptr;
    ItemCreateParams block{};
    block.source = unit;
    // A pointer to the unit's own seed, so the creation code works on that seed and not on a copy.
    block.seed = &unit->seed;
    block.game = game;
    block.itemClass = itemClass;
    block.mode = ITEM_MODE_ON_FLOOR;
    block.x = static_cast<std::uint32_t>(spot.x);
    block.y = static_cast<std::uint32_t>(spot.y);
    block.room = spotRoom;
    block.createFlag = 1;
    block.itemVersion = game->itemVersion;
    block.quality = quality;
    block.itemLevel = ItemsGetUnitLevel(game, unit, 0);
    return ItemsCreateItem(game, &block, 0);
}
