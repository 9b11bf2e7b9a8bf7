// Attack length. The animation is found by its component-file name, built from the unit's
// type and class, the attack mode and the weapon's class code, straight from the loaded
// animation table.
#include "model/weapon_timing.h"

#include <cstdint>

#include "model/items/item_queries.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "platform/fatal.h"
#include "tables/anim/anim_data.h"
#include "tables/composit.h"
#include "tables/items/items.h"

namespace
{
// A speed this low or lower would stop or reverse the swing; the swing keeps the slowest
// positive rate instead.
constexpr std::int64_t kSlowestSpeed = 1;
} // namespace

std::int32_t ItemsGetAttackFrames(Unit* unit, Unit* weapon)
{
    MX_CHECK(unit != nullptr && weapon != nullptr && weapon->unitType == UNIT_ITEM &&
             ItemsCheckItemType(weapon, ITEM_TYPE_WEAPON));
    char name[COMPOSIT_PATH_SIZE] = {};
    std::uint32_t weaponClass = ItemsGetWclass(weapon);
    std::int32_t frames = 0, speed = 0, firstEvent = 0;
    if (!CompositBuildCofPath(unit, static_cast<std::int32_t>(unit->classId), ITEM_ATTACK_MODE,
                              static_cast<std::int32_t>(unit->unitType), unit->inventory, name, sizeof(name),
                              &weaponClass, false, false) ||
        !AnimDataGetFrameInfo(name, &frames, &speed, &firstEvent))
        return ITEM_ATTACK_NO_ANIMATION;
    // The frame count comes from the animation file: an empty animation is refused there.
    if (frames <= 0)
        return ITEM_ATTACK_NO_ANIMATION;
    const std::int64_t bonus = static_cast<std::int64_t>(StatsGetUnitStat(weapon, kStatAttackSpeed, 0)) +
                               StatsGetUnitStat(weapon, kStatAttackRate, 0) + 100;
    std::int64_t rate = bonus * speed / 100;
    if (rate < kSlowestSpeed)
        rate = kSlowestSpeed;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(frames) * 256 / rate);
}
