/*
 * Carries out what item stats do when an event fires, such as extra damage, life or mana gains,
 * timed states, skill casts and revivals. SkillsRunItemStatEvent finds the handler by its entry
 * number and passes it the holder, the other unit and a key that names the stat and its layer.
 * Handlers read the stat's value through that key, and those with a chance roll on the holder's
 * seed; they return 0 when nothing was done. Casts go through sCastAt to SkillItemCastSkill, which
 * borrows the caster's target and puts it back. A revival takes two steps: the event registers a
 * handler on the monster, and that handler later raises the new one.
 */
#include "skills/skills_item_events.h"

#include <algorithm>
#include <limits>

#include "model/monster_class.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_spawn.h"
#include "server/game_tasks.h"
#include "server/timed_events.h"
#include "levels/dungeon.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_mods.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/unit_events.h"
#include "server/unit_messages.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_states.h"
#include "skills/skills_tables.h"
#include "skills/skills_targets.h"
#include "tables/data_tbls.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint32_t kHitFlags = 0x4021;
constexpr std::uint32_t kTypeChampionOrUnique = 12, kTypeSuperUnique = 2;
constexpr std::int32_t kStateDrain = 62, kStateSlow = 24, kStateMark = 172;
constexpr std::uint32_t kUnitTargetable = 0x4;
constexpr std::uint32_t kSkillFlag40 = 0x40;
constexpr std::uint32_t kLooksSmall = 1u << 10, kLooksLarge = 1u << 11;
constexpr std::int32_t kOverlayCrush = 147, kOverlayLife = 151, kOverlayMana = 152;

// Takes 64-bit values so that a product or sum worked out wide is limited before it is narrowed to
// 32 bits.
std::int32_t sClamp(std::int64_t v, std::int64_t lo, std::int64_t hi)
{
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}
std::int32_t sSt(Unit* u, std::int32_t stat) { return StatsGetUnitStat(u, stat, 0); }
// Each call moves the holder's seed on, so adding, removing or reordering rolls changes all later
// ones. Handlers therefore tend to test their cheap conditions first and roll last.
std::uint32_t sRoll(Unit* holder) { return SeedStep(&holder->seed); }
// The roll is 0 to 99, so 25 passes on 0 to 24, 0 fails and 100 passes. The seed is stepped even
// when the outcome is certain.
bool sPercent(Unit* holder, std::int32_t p) { return static_cast<std::int32_t>(sRoll(holder) % 100) < p; }
// Here the roll is 0 to 127: 64 is an even chance, and 128 or more passes every time.
bool sOutOf128(Unit* holder, std::int32_t p) { return static_cast<std::int32_t>(sRoll(holder) & 127) < p; }
bool sMonster(const Unit* u) { return u && u->unitType == UNIT_MONSTER; }
bool sPlayer(const Unit* u) { return u && u->unitType == UNIT_PLAYER; }
bool sStrong(Unit* u) { return sMonster(u) && MonsterHasTypeFlag(u, kTypeChampionOrUnique); }

// Splits a stat's layer into a skill in the upper bits and a level in the lower ones. With 6 level
// bits and a mask of 63, layer 3466 is 54 * 64 + 10: skill 54 at level 10.
void sSkillOfLayer(std::uint32_t key, std::int32_t* skill, std::int32_t* level)
{
    const std::uint16_t layer = StatsKeyLayer(key);
    const int bits = DataTblsGetStatParamBits();
    *skill = layer >> bits;
    *level = layer & static_cast<std::int32_t>(DataTblsGetStatParamMask());
}

// Declared ahead, like sItemCurse, because event functions above the definitions call them.
std::int32_t sValue(Unit* holder, std::uint32_t key);
bool sItemCurse(Unit* holder, Unit* other, std::int32_t skillId, std::int32_t frames);

// One element's damage from the holder to the other unit.
std::int32_t sElemental(SGAMEDATA* game, Unit* holder, Unit* other, std::int32_t value,
                        std::int32_t DamageRecord::*part, std::int32_t hitKind, std::int32_t coldLength)
{
    // A value below 1 or a unit without the targetable flag ends the event before any record is
    // built.
    if (!other || !(other->flags & kUnitTargetable) || value < 1)
        return 0;
    DamageRecord r{};
    // The value is in whole points and the record holds 256ths, so 10 becomes 2560. The product is
    // taken in 64 bits and capped, since a value above about 8.3 million would not fit in 32. The
    // member pointer picks which element's field is filled.
    r.*part = sClamp(std::int64_t{value} * 256, 0, std::numeric_limits<std::int32_t>::max());
    r.resultFlags = kHitFlags;
    r.hitClass = hitKind;
    r.coldLength = coldLength;
    // Both calls share one record, so anything the first writes into it reaches the second.
    SUnitDmgApplyDamage(game, holder, other, 1, &r);
    SUnitDmgResolveHitOutcome(game, holder, other, &r);
    return 1;
}

} // namespace

// The four elemental events differ in the damage field they fill and the hit class they pass; only
// the cold one also gives a length.
std::int32_t SkillItemElementalEvent6(SGAMEDATA* g, std::uint8_t, Unit* h, Unit* o, std::int32_t,
                                      std::uint32_t key, std::uint32_t)
{
    return sElemental(g, h, o, sValue(h, key), &DamageRecord::physical, 141, 0);
}
std::int32_t SkillItemElementalEvent10(SGAMEDATA* g, std::uint8_t, Unit* h, Unit* o, std::int32_t,
                                       std::uint32_t key, std::uint32_t)
{
    return sElemental(g, h, o, sValue(h, key), &DamageRecord::lightning, 77, 0);
}
std::int32_t SkillItemElementalEvent11(SGAMEDATA* g, std::uint8_t, Unit* h, Unit* o, std::int32_t,
                                       std::uint32_t key, std::uint32_t)
{
    return sElemental(g, h, o, sValue(h, key), &DamageRecord::fire, 45, 0);
}
std::int32_t SkillItemElementalEvent12(SGAMEDATA* g, std::uint8_t, Unit* h, Unit* o, std::int32_t,
                                       std::uint32_t key, std::uint32_t)
{
    // Checked here because the other unit's level is read before sElemental makes its own test.
    if (!o)
        return 0;
    // The cold lasts 25, plus 10 for each level the holder is above the other unit. Level 30
    // against 27 gives 55; an equal or lower holder gives 25.
    const std::int32_t above = sSt(h, kStatLevel) - sSt(o, kStatLevel);
    return sElemental(g, h, o, sValue(h, key), &DamageRecord::cold, 61, above > 0 ? 25 + 10 * above : 25);
}

// The value of the stat the event was registered for.
namespace
{
// Reading with the layer matters: a stat that names a skill or a monster class in its layer can be
// present several times, and only the entry for this event counts.
std::int32_t sValue(Unit* holder, std::uint32_t key)
{
    return StatsGetUnitStat(holder, StatsKeyStat(key), StatsKeyLayer(key));
}
} // namespace

std::int32_t SkillItemHitReactionEvent(SGAMEDATA* game, std::uint8_t, Unit* h, Unit* o, std::int32_t,
                                       std::uint32_t key, std::uint32_t)
{
    DamageRecord* r = SUnitDmgGetEventRecord(game);
    // The stat's value only switches the event on; it has no part in the chance below.
    if (!r || sValue(h, key) < 1)
        return 0;
    // Out of 128: one in two by default, one in four for large monsters and certain for small
    // ones. The large flag is tested first and wins if both are set.
    std::int32_t chance = 64;
    if (sMonster(o))
        if (const MonStats2Record* looks = MonsterLooksOf(o))
            chance = (looks->dwFlags & kLooksLarge) ? 32 : ((looks->dwFlags & kLooksSmall) ? 128 : 64);
    if (!sOutOf128(h, chance))
        return 0;
    // Changes the record of the hit in progress, so the effect depends on the code that reads that
    // record afterwards.
    r->resultFlags |= 0x8;
    return 1;
}

std::int32_t SkillItemManaFromDamageEvent(SGAMEDATA* game, std::uint8_t, Unit* h, Unit*, std::int32_t,
                                          std::uint32_t key, std::uint32_t)
{
    DamageRecord* r = SUnitDmgGetEventRecord(game);
    const std::int32_t v = sValue(h, key);
    // Only a player whose mana is below its maximum gains; a full one gets neither mana nor
    // overlay.
    if (!sPlayer(h) || !r || r->total < 1 || v < 1 || sSt(h, kStatMana) >= sSt(h, kStatMaxMana))
        return 0;
    // The total is used as it stands, without the factor 256 of sGain. A total of 5120 with a
    // value of 5 gives 256, which is one point of mana.
    const std::int64_t gain = std::int64_t{r->total} * v / 100;
    StatsSetUnitStat(h, kStatMana, sClamp(sSt(h, kStatMana) + gain, 0, sSt(h, kStatMaxMana)), 0);
    UnitsSetOverlay(h, kOverlayMana, 0);
    return 1;
}

namespace
{
// Adds whole points to a stat kept in 256ths, so 3 adds 768, and stops at the maximum. A negative
// value lowers the stat, but not below 0. A unit already at its maximum is left alone.
std::int32_t sGain(Unit* u, std::int32_t stat, std::int32_t maxStat, std::int32_t v, std::int32_t overlay)
{
    if (!u || v == 0 || sSt(u, stat) >= sSt(u, maxStat))
        return 0;
    StatsSetUnitStat(u, stat, sClamp(std::int64_t{sSt(u, stat)} + std::int64_t{v} * 256, 0, sSt(u, maxStat)), 0);
    UnitsSetOverlay(u, overlay, 0);
    return 1;
}
} // namespace
std::int32_t SkillItemManaOnEvent(SGAMEDATA*, std::uint8_t, Unit* h, Unit* o, std::int32_t, std::uint32_t key,
                                  std::uint32_t)
{
    // Mana goes to players only, while the life event below serves any holder. Both need another
    // unit to be present.
    return sPlayer(h) && o ? sGain(h, kStatMana, kStatMaxMana, sValue(h, key), kOverlayMana) : 0;
}
std::int32_t SkillItemLifeOnEvent(SGAMEDATA*, std::uint8_t, Unit* h, Unit* o, std::int32_t, std::uint32_t key,
                                  std::uint32_t)
{
    return o ? sGain(h, kStatLife, kStatMaxLife, sValue(h, key), kOverlayLife) : 0;
}
std::int32_t SkillItemLifeOnDemonEvent(SGAMEDATA* g, std::uint8_t k, Unit* h, Unit* o, std::int32_t v,
                                       std::uint32_t key, std::uint32_t w)
{
    return o && MonstersIsDemon(o) ? SkillItemLifeOnEvent(g, k, h, o, v, key, w) : 0;
}

namespace
{
// Puts a state on the other unit with the holder as its source, no skill and level 1. Callers
// write their stats into the returned list, so they must test it for null first.
StatList* sTimedState(Unit* holder, Unit* other, std::int32_t state, std::int32_t frames)
{
    return SkillsApplyState({holder, other, 0, 1, frames, -1, 0, state, nullptr});
}
} // namespace

std::int32_t SkillItemDrainEvent(SGAMEDATA*, std::uint8_t kind, Unit* h, Unit* o, std::int32_t, std::uint32_t key,
                                 std::uint32_t)
{
    // The stat's value is the percent chance; the strength depends on the holder's level alone.
    if (!o || !sPercent(h, sValue(h, key)))
        return 0;
    static constexpr std::int32_t kSlopes[5] = {9, 18, 27, 36, 45};
    // At level 20 the scale gives 14 * 9 + 5 * 18 = 216, and 40 more makes 256. At level 1 the
    // scale gives 0 and only the 40 remains.
    std::int32_t amount = SkillItemLevelScale(std::max(1, sSt(h, kStatLevel)), kSlopes) + 40;
    if (sStrong(o))
        amount /= 2;
    // From 256, a champion or unique monster gets 128, a player 64, and a player hit by a missile
    // 32.
    if (sPlayer(o))
        amount /= kind == SKILLS_EVENT_MISSILE_HIT ? 8 : 4;
    StatList* list = sTimedState(h, o, kStateDrain, 200);
    if (!list)
        return 0;
    // Stored as a negative regeneration, so life is lost over the 200 frames of the state.
    StatsSetStatInList(list, kStatLifeRegen, -amount, 0);
    return 1;
}

std::int32_t SkillItemSlowEvent(SGAMEDATA*, std::uint8_t, Unit* h, Unit* o, std::int32_t, std::uint32_t key,
                                std::uint32_t)
{
    const std::int32_t v = sValue(h, key);
    if (v == 0 || !(sPlayer(o) || sMonster(o)))
        return 0;
    std::int32_t cap = 90;
    // The player test comes first, so the monster lookups after it are made for monsters only. A
    // super unique that meets any test in this line gets 50; the 75 below is for the rest.
    if (sPlayer(o) || sStrong(o) || MonstersIsBoss(nullptr, o) || MonstersGetSpecialKind(o) != 0)
        cap = 50;
    else if (MonsterHasTypeFlag(o, kTypeSuperUnique))
        cap = 75;
    // A value of 60 slows a player by 50 and an ordinary monster by the full 60.
    const std::int32_t s = std::min(v, cap);
    StatList* list = sTimedState(h, o, kStateSlow, 750);
    if (!list)
        return 0;
    for (std::int32_t stat : {kStatVelocityPercent, kStatAttackRate, kStatOtherRate})
        StatsSetStatInList(list, stat, -s, 0);
    return 1;
}

// Neither rolls nor reads the stat's value. The state is switched on directly, without a stat
// list, so no length is set here.
std::int32_t SkillItemMarkEvent(SGAMEDATA*, std::uint8_t, Unit*, Unit* o, std::int32_t, std::uint32_t,
                                std::uint32_t)
{
    if (!o)
        return 0;
    StatesSetUnitState(o, kStateMark, 1);
    return 1;
}

// The holder casts the stat's skill at the other unit, or at its own path target without one.
namespace
{
std::int32_t sCastAt(Unit* h, Unit* o, std::uint32_t key, int itemEffect)
{
    std::int32_t skill = 0, level = 0;
    sSkillOfLayer(key, &skill, &level);
    const SkillsRecord* row = SkillsGetRow(skill);
    if (!row || skill == 0)
        return 0;
    // For skills with this flag the other unit becomes the caster and its own target, and the item
    // effect is passed as 0.
    if (DataTblsSkillHasFlag(row, SKILLS_FLAG_ITEM_TGT_DO) && o)
        return SkillItemCastSkillOnUnit(o, skill, level, o, 0) ? 1 : 0;
    if (o)
        return SkillItemCastSkillOnUnit(h, skill, level, o, itemEffect) ? 1 : 0;
    // With no other unit the skill goes to the point the holder's path aims at, so a holder
    // without a path casts nothing.
    const DynamicPath* path = UnitsGetPath(h);
    if (!path)
        return 0;
    return SkillItemCastSkillAtXY(h, skill, level, PathGetTargetX(path), PathGetTargetY(path), itemEffect) ? 1 : 0;
}
} // namespace

std::int32_t SkillItemCastOnEvent(SGAMEDATA* g, std::uint8_t, Unit* h, Unit* o, std::int32_t, std::uint32_t key,
                                  std::uint32_t)
{
    const std::int32_t v = sValue(h, key);
    if (v < 1)
        return 0;
    // A record, if there is one, must have bit 0x20 in its flags. Without a record the event goes
    // on, unlike the hit event below, which requires one.
    if (DamageRecord* r = SUnitDmgGetEventRecord(g); r && !(r->flags & 0x20))
        return 0;
    return sPercent(h, v) ? sCastAt(h, o, key, 1) : 0;
}
std::int32_t SkillItemCastOnHitEvent(SGAMEDATA* g, std::uint8_t, Unit* h, Unit* o, std::int32_t, std::uint32_t key,
                                     std::uint32_t)
{
    const std::int32_t v = sValue(h, key);
    DamageRecord* r = SUnitDmgGetEventRecord(g);
    // Looks at the result flags, not at the flags tested above: bit 0x4 must be set by the time
    // this event runs.
    if (v < 1 || !r || !(r->resultFlags & 0x4))
        return 0;
    return sPercent(h, v) ? sCastAt(h, o, key, 0) : 0;
}
// Needs no damage record, so it also works for events that do not come from a hit.
std::int32_t SkillItemCastEvent(SGAMEDATA*, std::uint8_t, Unit* h, Unit* o, std::int32_t, std::uint32_t key,
                                std::uint32_t)
{
    const std::int32_t v = sValue(h, key);
    return v >= 1 && sPercent(h, v) ? sCastAt(h, o, key, 0) : 0;
}

std::int32_t SkillItemFearEvent(SGAMEDATA* game, std::uint8_t, Unit* h, Unit* o, std::int32_t, std::uint32_t key,
                                std::uint32_t)
{
    constexpr std::int32_t kFearFrames = 20;
    const std::int32_t v = sValue(h, key);
    // The value is a chance out of 128, not a percentage: 32 works one time in four. Champions and
    // uniques are left out before the roll.
    if (!sMonster(o) || sStrong(o) || v < 1 || !sOutOf128(h, v))
        return 0;
    AiApplyStateWithSpecialAi(game, h, o, 130, kFearFrames, kFearFrames);
    return 1;
}

std::int32_t SkillItemCurseEvent(SGAMEDATA*, std::uint8_t kind, Unit* h, Unit* o, std::int32_t, std::uint32_t key,
                                 std::uint32_t)
{
    const std::int32_t v = sValue(h, key);
    if (!sMonster(o) || v == 0)
        return 0;
    // Each point of the stat counts as four levels. Holder level 40, value 3 and target level 45
    // give 40 + 12 - 4 - 45 = 3, so the chance is 65, or 21 for a missile.
    const std::int64_t b = std::int64_t{sSt(h, kStatLevel)} + 4 * std::int64_t{v} - 4 - sSt(o, kStatLevel);
    std::int64_t chance = 5 * b + 50;
    if (kind == SKILLS_EVENT_MISSILE_HIT && chance > 0)
        chance /= 3;
    // Held between 1 and 99, so neither success nor failure is ever certain.
    const std::int32_t c = sClamp(chance, 1, 99);
    const std::int32_t roll = static_cast<std::int32_t>(sRoll(h) % 100);
    if (roll >= c)
        return 0;
    constexpr std::int32_t kCurseSkill = 71;
    // The margin of the roll sets the length: chance 65 and roll 10 give 55 / 5 + 1 = 12 frames.
    // The result lies between 1 and 20.
    return sItemCurse(h, o, kCurseSkill, std::min(20, std::max(1, (c - roll) / 5 + 1))) ? 1 : 0;
}

std::int32_t SkillItemFreezeEvent(SGAMEDATA* game, std::uint8_t kind, Unit* h, Unit* o, std::int32_t,
                                  std::uint32_t key, std::uint32_t)
{
    const std::int32_t v = sValue(h, key);
    if (!h || !o || v <= 0)
        return 0;
    std::int64_t b = 4 * std::int64_t{v} - 4 - sSt(o, kStatLevel) + sSt(h, kStatLevel);
    // A missile pays twice: six levels off here and a third of the chance below. With a base of 3
    // the chance is 65; for a missile the base is -3, the chance 35 and then 11.
    if (kind == SKILLS_EVENT_MISSILE_HIT)
        b -= 6;
    std::int64_t chance = 5 * b + 50;
    if (kind == SKILLS_EVENT_MISSILE_HIT)
        chance /= 3;
    // Unlike the curse, this may reach 0 or 100, so a large level gap decides the outcome
    // outright.
    const std::int32_t c = sClamp(chance, 0, 100);
    const std::int32_t roll = static_cast<std::int32_t>(sRoll(h) % 100);
    if (roll >= c)
        return 0;
    DamageRecord r{};
    // Grows with the margin of the roll: chance 65 and roll 10 give 55 * 2 + 25 = 135. The record
    // holds no damage, only this length.
    r.freezeLength = std::max(25, std::min(250, (c - roll) * 2 + 25));
    SUnitDmgApplyDamage(game, h, o, 1, &r);
    return 1;
}

std::int32_t SkillItemCrushEvent(SGAMEDATA* game, std::uint8_t kind, Unit* h, Unit* o, std::int32_t,
                                 std::uint32_t key, std::uint32_t)
{
    if (!o || !(sPlayer(o) || sMonster(o)) || !sPercent(h, sValue(h, key)))
        return 0;
    const bool special = sMonster(o) && MonstersGetSpecialKind(o) != 0;
    // The divisor is the share of current life taken: a quarter from ordinary monsters, an eighth
    // from bosses and super uniques, a tenth from players and special monsters.
    std::int64_t divisor = 4;
    if (sPlayer(o) || special)
        divisor = 10;
    else if (MonstersIsBoss(nullptr, o) || MonsterHasTypeFlag(o, kTypeSuperUnique))
        divisor = 8;
    // The player count bonus is a percentage added to the divisor, so crowded games weaken the
    // effect: a bonus of 50 turns 4 into 6. Players and special monsters keep their 10.
    if (sMonster(o) && !special)
        divisor +=
            divisor * MonsterGetPlayerCountBonus(static_cast<std::uint32_t>(std::max(1, sSt(o, 100)))) / 100;
    if (kind == SKILLS_EVENT_MISSILE_HIT)
        divisor *= 2;
    const std::int32_t life = sSt(o, kStatLife);
    // Life of 25600 with divisor 4 loses 6400; a resistance of 50 halves that to 3200 and leaves
    // 22400. At 100 nothing is lost, and a negative resistance does not add to the cut.
    std::int64_t cut = life / std::max<std::int64_t>(divisor, 1);
    if (const std::int32_t resist = std::min(sSt(o, 36), 100); resist > 0)
        cut -= cut * resist / 100;
    const std::int32_t after = sClamp(std::int64_t{life} - cut, 0, life);
    StatsSetUnitStat(o, kStatLife, after, 0);
    // Life is written directly here, not through the damage code, so reaching 0 has to be reported
    // in the event's record, if there is one.
    if (after == 0)
        if (DamageRecord* r = SUnitDmgGetEventRecord(game))
            r->resultFlags |= 0x2;
    if (cut > 0)
        UnitsSetOverlay(o, kOverlayCrush, 0);
    return 1;
}

namespace
{
// The curse an item's stat puts on: the skill's target state for the frames, owned by the
// holder (the state's curse rules and resistance apply as for a cast curse).
bool sItemCurse(Unit* holder, Unit* other, std::int32_t skillId, std::int32_t frames)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    // A skill without a target state has nothing to put on, so the curse event reports failure
    // although its roll succeeded.
    if (!row || row->wAuratargetstate == 0)
        return false;
    return SkillsApplyState({holder, other, skillId, 1, frames, -1, 0, row->wAuratargetstate, nullptr}) != nullptr;
}

constexpr std::uint32_t kRevivedFlags = 0x402000E, kRevivedMark = 0x80000000u;
constexpr std::int32_t kStateRevived = 96, kStateRevivedLook = 118, kStatePlayerReviver = 173;
constexpr std::int32_t kModifierBound = 21;
constexpr std::uint32_t kReviveLifeFrames = 1500;
constexpr std::uint32_t kCorpseSelectable = 1u << 7;

// A corpse must be in dead mode, belong to a class that can move and have the selectable flag in
// its looks.
bool sUsableCorpse(Unit* corpse)
{
    const MonStatsRecord* row = MonsterRowOf(corpse);
    const MonStats2Record* looks = MonsterLooksOf(corpse);
    return sMonster(corpse) && corpse->mode == MONMODE_DEAD && row && row->nVelocity >= 1 && looks &&
           (looks->dwFlags & kCorpseSelectable);
}
} // namespace

// Runs once when the marked monster's death ends: the class rises in its place, bound to the player.
std::int32_t SkillItemReviveHandler(SGAMEDATA* game, std::uint8_t, Unit* corpse, Unit*, std::int32_t,
                                    std::uint32_t monsterClass, std::uint32_t playerId)
{
    if (!game || !sUsableCorpse(corpse))
        return 0;
    // The player was stored by id when the event was registered and may have left since; then
    // nothing rises.
    Unit* player = SUnitFindUnit(game, UNIT_PLAYER, playerId);
    const auto cls = static_cast<std::int32_t>(monsterClass);
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(cls);
    if (!player || !row || !DataTblsGetMonStats2Record(row->wMonStatsEx))
        return 0;
    DungeonRoom* room = UnitsGetRoom(corpse);
    if (!room)
        return 0;
    const std::int32_t x = UnitsGetX(corpse), y = UnitsGetY(corpse);
    // Bit 0x8000 is cleared under the corpse before the spawn, because the new monster is placed
    // at the very same coordinates.
    if (const DynamicPath* path = UnitsGetPath(corpse))
        CollisnClearMaskForPattern(room, x, y, PathGetCollisionPattern(path), 0x8000);
    Unit* m = MonsterSpawn(game, room, x, y, cls, MONMODE_NEUTRAL, -1, 0x4A);
    if (!m)
        return 0;
    m->flags |= kRevivedFlags;
    if (AiControlRecord* record = AiGeneralGetRecord(m))
        AiSetSpecialState(game, m, record, 0);
    MonsterRearmAi(game, m);
    AiGeneralSetTarget(game, m, player->unitId, UNIT_PLAYER, 0, 0);
    AiGeneralSetLeader(m, player);
    // Comes after the rearm, so an AI event pending by then is dropped and the monster's next one
    // is due 25 frames from now.
    EventRemoveUnitEvents(game, m, MONSTER_EVENT_AI, 0);
    SUnitQueueAiEvent(game, m, game->frameCount + 25, 0, 0);
    SUnitSetAlignment(m, 2, 0);
    m->flags |= kRevivedMark;
    StatesSetUnitState(m, kStateRevived, 1);
    MonsterAddModifier(game, m, kModifierBound, 0);
    // Queues the modifier event 1500 frames ahead, after the modifier itself has been added.
    EventAddUnitEvent(game, m, MONSTER_EVENT_MODIFIER, game->frameCount + kReviveLifeFrames, 0, 0);
    // The monster joins the player's target list if that is one of the player lists. It is taken
    // off its old list first, so that it does not stand on two.
    if (player->targetList < TARGET_PLAYER_LISTS && m->targetList != player->targetList)
    {
        TargetsRemoveUnit(game, m);
        TargetsAddToList(game, m, 0, player->targetList);
    }
    // Only classes whose looks name the sequence mode for rising play one; the others stay in the
    // neutral mode they were spawned with.
    if (const MonStats2Record* looks = MonsterLooksOf(m); looks && looks->nResurrectMode == MONMODE_SEQUENCE)
        AiTaticsStartSequence(game, m, 158, nullptr, UnitsGetX(m), UnitsGetY(m));
    StatesSetUnitState(m, kStateRevivedLook, 1);
    StatesSetUnitState(player, kStatePlayerReviver, 1);
    return 1;
}

std::int32_t SkillItemReviveEvent(SGAMEDATA* game, std::uint8_t, Unit* h, Unit* o, std::int32_t, std::uint32_t key,
                                  std::uint32_t)
{
    const std::int32_t v = sValue(h, key);
    if (!sMonster(o) || MonsterHasTypeFlag(o, kTypeChampionOrUnique) || v < 1 || !sPercent(h, v))
        return 0;
    // The holder may be a pet or summon, so the player is sought along its links. With none found
    // the roll is spent and nothing is registered.
    Unit* player = SkillItemFindReviveMaster(h);
    if (!player)
        return 0;
    // The stat's layer holds the class that will rise, which need not be the class that died.
    // Returning 1 means the handler is registered, not that a monster has risen.
    SUnitEventAdd(game, o, SKILLS_EVENT_REVIVE, StatsKeyLayer(key), player->unitId, SkillItemReviveHandler, 0,
                  player->unitId);
    return 1;
}

// A sum of slopes over level brackets: up to 15, 30, 45, 60 and beyond. Level 1 gives 0, so the
// first bracket has 14 steps and the next three have 15. With slopes 9, 18, 27, 36 and 45, level
// 50 gives 14 * 9 + 15 * 45 + 5 * 36 = 981.
std::int32_t SkillItemLevelScale(std::int32_t level, const std::int32_t s[5])
{
    if (level < 2)
        return 0;
    const std::int64_t L = level;
    std::int64_t v = 0;
    if (L <= 15)
        v = (L - 1) * s[0];
    else if (L <= 30)
        v = 14 * s[0] + (L - 15) * s[1];
    else if (L <= 45)
        v = 14 * s[0] + 15 * s[1] + (L - 30) * s[2];
    else if (L <= 60)
        v = 14 * s[0] + 15 * (s[1] + s[2]) + (L - 45) * s[3];
    else
        v = 14 * s[0] + 15 * (s[1] + s[2] + s[3]) + (L - 60) * s[4];
    return sClamp(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

// Follows target links from the holder until it meets a player. A holder that is a player is
// returned at once; a broken link, a repeated unit or too long a chain gives null.
Unit* SkillItemFindReviveMaster(Unit* holder)
{
    // A leader links to itself and links may loop: the walk is bounded and never revisits.
    Unit* seen[SKILLS_REVIVE_LINK_STEPS + 1] = {};
    Unit* u = holder;
    for (int step = 0; u && step <= SKILLS_REVIVE_LINK_STEPS; ++step)
    {
        if (sPlayer(u))
            return u;
        // Only the filled part of the array is searched. The array has one place more than the
        // step limit, because the loop also runs with step equal to it.
        if (std::find(seen, seen + step, u) != seen + step)
            return nullptr;
        seen[step] = u;
        u = AiGeneralGetTargetUnit(u);
    }
    return nullptr;
}

// Casts a skill for an item by lending the unit another target for the length of the cast. From
// the first change of target on there is no early return, so the restore at the end is reached on
// failure too.
std::int32_t SkillItemCastSkill(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level,
                                Unit* target, std::int32_t x, std::int32_t y, std::uint32_t* outType,
                                std::uint32_t* outId, std::int32_t* outX, std::int32_t* outY, int itemEffect)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!game || !unit || skillId == 0 || !row || row->wItemEffect == 0)
        return 0;
    DynamicPath* path = UnitsGetPath(unit);
    Unit* oldTarget = SUnitGetActionTarget(game, unit);
    const std::int32_t oldX = path ? PathGetTargetX(path) : 0, oldY = path ? PathGetTargetY(path) : 0;
    const std::uint32_t oldFlag = unit->flags & kSkillFlag40;
    // An id of all ones means that no unit was chosen by the target rule; SkillItemCastSkillOnUnit
    // tests for it.
    std::uint32_t type = 6, id = 0xFFFFFFFFu;
    std::int32_t px = 0, py = 0;
    if (target)
        UnitsSetTargetUnit(unit, target);
    else
    {
        UnitsSetTargetUnit(unit, nullptr);
        if (path)
            PathSetTarget(path, x, y);
    }
    std::int32_t result = 1;
    // The row's target rule can replace the target just set. A rule that finds nothing clears the
    // result, which skips the cast but not the restore.
    switch (row->nItemTarget)
    {
    case 1:
        UnitsSetTargetUnit(unit, unit);
        type = unit->unitType, id = unit->unitId;
        break;
    case 2:
    {
        result = 0;
        const std::int32_t ux = UnitsGetX(unit), uy = UnitsGetY(unit);
        for (int tries = 0; tries < 10 && path; ++tries)
        {
            // Offsets run from -20 to 19, so a unit at 100 tries 80 to 119. Each try takes two
            // rolls and the first free spot wins; ten blocked tries, or no path, mean no cast.
            const std::int32_t tx = ux - 20 + static_cast<std::int32_t>(SeedStep(&unit->seed) % 40);
            const std::int32_t ty = uy - 20 + static_cast<std::int32_t>(SeedStep(&unit->seed) % 40);
            DungeonRoom* room = UnitsGetRoom(unit);
            if (room &&
                !CollisnTestPattern(room, tx, ty, PathGetCollisionPattern(path), PathGetFootprintMask(path)))
            {
                UnitsSetTargetUnit(unit, nullptr);
                PathSetTarget(path, tx, ty);
                px = tx, py = ty, result = 1;
                break;
            }
        }
        break;
    }
    case 3:
        if (Unit* corpse = SkillsFindCorpseNear(unit, SUnitGetActionTarget(game, unit), skillId, level))
        {
            UnitsSetTargetUnit(unit, corpse);
            type = corpse->unitType, id = corpse->unitId;
        }
        else
            result = 0;
        break;
    case 4:
        // The killer is used only when the unit has no target. If there is no killer either, the
        // cast still goes ahead.
        if (!SUnitGetActionTarget(game, unit))
            if (Unit* killer = SUnitGetKiller(game, unit))
            {
                UnitsSetTargetUnit(unit, killer);
                type = killer->unitType, id = killer->unitId;
            }
        break;
    default:
        break;
    }
    // The start check is made only for skills flagged for it, and after the target is settled, so
    // it sees the target the cast will use.
    if (result && DataTblsSkillHasFlag(row, SKILLS_FLAG_ITEM_CHECK_START) &&
        !SkillsSrvStart(game, unit, skillId, level, 1))
        result = 0;
    if (result)
        result = SkillsSrvDo(game, unit, skillId, level, 0, 1, itemEffect);
    // The old point is put back only when there was no old target unit, after the unit target has
    // been cleared.
    UnitsSetTargetUnit(unit, oldTarget);
    if (!oldTarget && path)
        PathSetTarget(path, oldX, oldY);
    // Bit 0x40 returns to its earlier value, whatever the cast did to it; the other flags keep
    // their changes.
    unit->flags = (unit->flags & ~kSkillFlag40) | oldFlag;
    if (outType)
        *outType = type;
    if (outId)
        *outId = id;
    if (outX)
        *outX = px;
    if (outY)
        *outY = py;
    return result;
}

bool SkillItemCastSkillOnUnit(Unit* unit, std::int32_t skillId, std::int32_t level, Unit* target, int itemEffect)
{
    // A caster in the no-hit state casts nothing, and no message is sent.
    if (!unit || StatesHasState(unit, SKILLS_STATE_NO_HIT))
        return false;
    std::uint32_t type = 6, id = 0xFFFFFFFFu;
    if (!SkillItemCastSkill(unit->game, unit, skillId, level, target, 0, 0, &type, &id, nullptr, nullptr,
                            itemEffect))
        return false;
    // The clients see the cast on the unit the target rule chose, else on the given one.
    if (id == 0xFFFFFFFFu && target)
        type = target->unitType, id = target->unitId;
    SUnitMsgQueueSkillCastOnUnit(unit, static_cast<std::uint16_t>(skillId), static_cast<std::int8_t>(level),
                                 static_cast<std::uint8_t>(type), id, static_cast<std::uint8_t>(itemEffect));
    return true;
}

bool SkillItemCastSkillAtXY(Unit* unit, std::int32_t skillId, std::int32_t level, std::int32_t x, std::int32_t y,
                            int itemEffect)
{
    if (!unit)
        return false;
    std::int32_t px = 0, py = 0;
    if (!SkillItemCastSkill(unit->game, unit, skillId, level, nullptr, x, y, nullptr, nullptr, &px, &py,
                            itemEffect))
        return false;
    // Both are 0 unless the random rule picked a spot. In that case the clients are sent the
    // picked spot, otherwise the point that was asked for.
    if (px == 0 && py == 0)
        px = x, py = y;
    SUnitMsgQueueCastAtXY(unit, static_cast<std::uint16_t>(skillId), static_cast<std::int8_t>(level),
                          static_cast<std::uint16_t>(px), static_cast<std::uint16_t>(py),
                          static_cast<std::uint8_t>(itemEffect));
    return true;
}

std::int32_t SkillsRunItemStatEvent(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                    std::int32_t value, std::uint32_t entry, std::uint32_t key)
{
    if (!game || !holder)
        return 0;
    SkillsEventFn fn = SkillsGetEventFunc(static_cast<std::int32_t>(entry));
    if (!fn)
        return 0;
    // Marked before the call, so an entry counts as run even when its handler returns 0. The null
    // test above comes before the entry is used as an index.
    SkillsGetRunRecord().event[entry] = true;
    return fn(game, kind, holder, other, value, key, 0);
}
