/*
 * Carries out skills that strike in melee, shout, use up corpses, throw the held weapon or lure
 * monsters. A strike takes two steps: sSkillStrike queues a pending hit, and a later resolve call
 * applies it, so a skill can still change the hit in between. A state's bonuses live in a stat
 * list that sStateList finds or makes; timed skills then set its end with sTime before the list is
 * filled. Corpse skills share sCorpseTarget and sMarkUsed, so a corpse that was spent is refused
 * wherever an unused one is asked for.
 */
#include "skills/skills_berserker.h"

#include <algorithm>

#include "levels/drlg/drlg.h"
#include "model/items/item_queries.h"
#include "model/paths/line_trace.h"
#include "model/room_hooks.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_targets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_modes.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/timed_events.h"
#include "server/missiles/missile_create.h"
#include "server/player_queries.h"
#include "server/players/hand_items.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "skills/skills_charges.h"
#include "skills/skills_curses.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_learning.h"
#include "skills/skills_missiles.h"
#include "skills/skills_stat_lists.h"
#include "skills/skills_states.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// An empty state or missile column in a skill row.
constexpr std::uint16_t kNone = 0xFFFF;
// The source damage share handed to the pending hit when the row's own nSrcDam is 0.
constexpr std::uint8_t kShare = 128;
constexpr std::uint32_t kStrikeFilter = SkillsFilter::Players | SkillsFilter::Monsters | SkillsFilter::InMelee;
constexpr std::uint32_t kSmallBit = 1u << 10;
constexpr std::uint32_t kLargeBit = 1u << 11;
constexpr std::uint32_t kCorpseSpotMask = 0x1000;
constexpr std::int32_t kCorpseSpotSize = 2;
constexpr std::int32_t kActs = 5;
constexpr std::int32_t kItemTypeLobbed = 38;

// The potions of do 69 by difficulty x 5 + act.
constexpr const char* kPotions[15][3] = {
    {"hp2 ", "mp2 ", "rvs "}, {"hp3 ", "mp3 ", "rvs "}, {"hp3 ", "mp3 ", "rvs "}, {"hp4 ", "mp4 ", "rvl "},
    {"hp4 ", "mp4 ", "rvl "}, {"hp4 ", "mp4 ", "rvl "}, {"hp4 ", "mp5 ", "rvl "}, {"hp5 ", "mp5 ", "rvl "},
    {"hp5 ", "mp5 ", "rvl "}, {"hp5 ", "mp5 ", "rvl "}, {"hp5 ", "mp5 ", "rvl "}, {"hp5 ", "mp5 ", "rvl "},
    {"hp5 ", "mp5 ", "rvl "}, {"hp5 ", "mp5 ", "rvl "}, {"hp5 ", "mp5 ", "rvl "}};

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
// Both 0 and the empty mark mean that the row names no state. The strikes still count as done
// then; only the buff is left out.
bool sValidState(std::uint16_t state) { return state != kNone && state > 0 && state < DataTblsGetStatesCount(); }
bool sValidMissile(std::int32_t missile)
{
    return missile > 0 && missile < DataTblsGetMissilesCount() && DataTblsGetMissilesRecord(missile);
}
bool sTownRoom(DungeonRoom* room)
{
    // Without a hook installed no room counts as town, so strikes are not held back.
    const RoomHooks& hooks = RoomGetHooks();
    return room && hooks.isTownRoom && hooks.isTownRoom(room);
}
// Packs four characters with the first in the lowest byte: "hp2 " becomes 0x20327068. The casts to
// unsigned bytes keep a character above 0x7F from spreading its sign into the other bytes.
std::uint32_t sCode(const char* text)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[3])) << 24;
}
std::uint32_t sExpiry(SGAMEDATA* game, std::int64_t frames)
{
    // The sum is made in 64 bits and held to what a signed 32-bit frame can carry, because the
    // stat list takes the expiry as one. A very long buff ends at 0x7FFFFFFF and does not wrap to
    // a negative frame.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(game->frameCount + frames, 0, 0x7FFFFFFF));
}

// The skill strike: a pending hit of the skill's own numbers on the target.
void sSkillStrike(SGAMEDATA* game, Unit* attacker, Unit* target, const SkillsRecord* row, std::int32_t skillId,
                  std::int32_t level)
{
    DamageRecord record{};
    record.resultFlags =
        SUnitDmgRollHitResult(game, attacker, target, SkillsGetToHit(attacker, skillId, level), 0);
    // A miss skips the damage but is queued below all the same, with only its result flags, so the
    // resolve step still has a record to work on.
    if (record.resultFlags & HitResultFlags::Hit)
    {
        record.resultFlags |= row->wResultFlags;
        record.flags |= row->dwHitFlags;
        if (row->dwHitClass != 0)
            record.hitClass = static_cast<std::int32_t>(row->dwHitClass);
        record.damagePercent = sCalc(attacker, row->nCalc[0], skillId, level);
        if (row->nEType != 0)
        {
            record.convertPercent = sCalc(attacker, row->nCalc[3], skillId, level);
            // The element is set only when some of the damage is converted; at 0 percent or less
            // the record keeps no type.
            if (record.convertPercent > 0)
                record.convertType = row->nEType;
        }
        SkillsRollDamage(attacker, &record, skillId, level);
    }
    SUnitDmgQueuePendingHit(game, attacker, target, &record, row->nSrcDam ? row->nSrcDam : kShare);
}

// The unit's list of the state, or a new one with the skill's end callback; null when none
// can be made.
StatList* sStateList(Unit* unit, Unit* owner, std::uint16_t state, std::uint32_t flags, std::uint32_t expiry)
{
    // A list already there comes back as it is, with its old flags and expiry. Callers with a
    // timed state must therefore call sTime afterwards, or a repeated cast would not make it last
    // longer.
    if (StatList* list = StatsGetModifierList(unit, state))
        return list;
    if (!unit->stats)
        return nullptr;
    StatList* list =
        StatsAllocList(unit->pool, flags, static_cast<std::int32_t>(expiry), owner->unitType, owner->unitId);
    if (!list)
        return nullptr;
    // The state and its end callback are in place before the list goes onto the unit.
    StatsSetState(list, state);
    StatsSetCallback(list, SkillsEndState);
    StatsAddListToUnit(unit, list, 1);
    StatesSetUnitState(unit, state, 1);
    return list;
}

// A timed list: its expiry set and the count-down queued there.
void sTime(SGAMEDATA* game, Unit* unit, StatList* list, std::uint32_t expiry)
{
    StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
    // The list's expiry and the queued event have to carry the same frame, so they are changed
    // together here.
    SkillsQueueStateExpiry(game, unit, expiry);
}

// The unit's action target if it is a corpse of the kind asked for, else null. With unused set, a
// corpse that a skill has already spent is refused too; a null game or unit gives null.
Unit* sCorpseTarget(SGAMEDATA* game, Unit* unit, bool soft, bool unused)
{
    Unit* target = game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target || !(soft ? SkillsIsSoftCorpse(target) : SkillsIsCorpse(target)))
        return nullptr;
    return unused && StatesHasState(target, SKILLS_STATE_CORPSE_USED) ? nullptr : target;
}
void sMarkUsed(Unit* corpse)
{
    StatesSetUnitState(corpse, SKILLS_STATE_CORPSE_USED, 1);
    UnitsMarkUpdated(corpse);
}
void sPlayerHandChecks(SGAMEDATA* game, Unit* unit)
{
    if (unit->unitType != UNIT_PLAYER)
        return;
    PlrModesValidateSelectedSkills(game, unit);
    PlrModesDisableExhaustedItems(game, unit);
}
Unit* sNextInReach(SGAMEDATA* game, Unit* unit, std::uint32_t after)
{
    std::int32_t count = 0;
    Unit* next = SkillsFindUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), SkillsGetMeleeReach(unit),
                                        kStrikeFilter, after, &count);
    // The search may come back to the striker itself, which counts as finding nobody.
    return next == unit ? nullptr : next;
}
// The frame position has 8 fraction bits, so the shift leaves the whole frame: 0x0340 is frame 3
// and odd. The multi-strike skills use this to tell a blow that moves to another target from one
// that stays.
bool sOddFrame(const Unit* unit) { return ((unit->framePos >> 8) & 1) != 0; }
} // namespace

const char* SkillsGetCorpsePotion(std::int32_t difficulty, std::int32_t act, std::int32_t column)
{
    // Difficulty 1 with act 2 is row 7. The act needs its own test: act 5 of difficulty 0 would
    // give row 5, a valid row that belongs to the next difficulty.
    const std::int32_t row = difficulty * kActs + act;
    if (act < 0 || act >= kActs || row < 0 || row >= 15 || column < 0 || column > 2)
        return nullptr;
    return kPotions[row][column];
}

// ---- strikes ----

std::int32_t SkillsHitAndBuffSelf(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // Leaves the hit pending for the caller or a later step to resolve. Once the strike is queued
    // the result is 1, even when the row has no state or no list can be made.
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target || sTownRoom(UnitsGetRoom(target)))
        return 0;
    SkillsAddSpeedList(unit, sCalc(unit, row->nCalc[2], skillId, level));
    sSkillStrike(game, unit, target, row, skillId, level);
    // The flat bonus is added to the queued hit in 1/256 points, so a calc of 5 adds 1280. The sum
    // is made in 64 bits and clamped to keep a large bonus from overflowing.
    if (DamageRecord* pending = SUnitDmgFindPendingHit(unit, target))
        pending->physical = DmgClamp(std::int64_t{pending->physical} +
                                     std::int64_t{sCalc(unit, row->nCalc[1], skillId, level)} * 256);
    if (!sValidState(row->wAurastate))
        return 1;
    StatList* list = sStateList(unit, unit, row->wAurastate, SKILLS_LIST_PERMANENT, 0);
    if (!list)
        return 1;
    // sStateList sets the state only along with a new list; this sets it for a list that was
    // already there too.
    StatesSetUnitState(unit, row->wAurastate, 1);
    SkillsFillSkillStatList(unit, list, row, skillId, level);
    return 1;
}

// Queues the strike and puts the row's state on the striker for a limited time. Here the second
// calc is the length in frames, where SkillsHitAndBuffSelf reads the same column as flat damage.
std::int32_t SkillsStartStrikeAndTimedBuff(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    sSkillStrike(game, unit, target, row, skillId, level);
    if (!sValidState(row->wAurastate))
        return 1;
    const std::int32_t frames = sCalc(unit, row->nCalc[1], skillId, level);
    // A calc of zero or less still gives a short buff, as the state would otherwise be due to end
    // on the frame it began or before.
    const std::uint32_t expiry = sExpiry(game, frames > 0 ? frames : SKILLS_SHORT_BUFF_FRAMES);
    StatList* list = sStateList(unit, unit, row->wAurastate, SKILLS_LIST_TIMED, expiry);
    if (!list)
        return 1;
    sTime(game, unit, list, expiry);
    SkillsFillSkillStatList(unit, list, row, skillId, level);
    return 1;
}

// Each call strikes and resolves one hit: on an even frame the current target, on an odd frame the
// next unit in melee reach. When an odd frame finds nobody it returns 0 without striking.
std::int32_t SkillsDoStrikeNextInReach(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    Unit* target = game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    if (sOddFrame(unit))
    {
        unit->flags |= SKILLS_MISSILE_FIRED;
        target = sNextInReach(game, unit, target->unitId);
        if (!target)
            return 0;
        // SkillsHitAndBuffSelf asks the unit for its target again, so the new one has to be stored
        // before that call.
        UnitsSetTargetUnit(unit, target);
    }
    SkillsHitAndBuffSelf(game, unit, skillId, level);
    SUnitDmgResolvePendingHit(game, unit, target);
    return 1;
}

std::int32_t SkillsHitGivenUnit(SGAMEDATA* game, Unit* attacker, Unit* target, std::int32_t skillId,
                                std::int32_t level)
{
    // For callers that pick the target themselves. The hit is queued and resolved at once, so
    // either unit may have changed when this returns.
    const SkillsRecord* row = sRow(skillId);
    if (!game || !attacker || !target || !row)
        return 0;
    UnitsSetTargetUnit(attacker, target);
    sSkillStrike(game, attacker, target, row, skillId, level);
    SkillsResolveHitAndNoteIt(game, attacker, target);
    return 1;
}

std::int32_t SkillsStackHitState(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !row || !used || SkillsGetTargetUnitId(used) == 0)
        return 0;
    if (!sValidState(row->wAurastate))
        return 1;
    const std::uint32_t expiry = sExpiry(game, sCalc(unit, row->nAuralencalc, skillId, level));
    // Has to be asked before sStateList, after which the list exists in either case and a new
    // stack could not be told from an old one.
    const bool fresh = !StatsGetModifierList(unit, row->wAurastate);
    StatList* list = sStateList(unit, unit, row->wAurastate, SKILLS_LIST_TIMED, expiry);
    if (!list)
        return 1;
    if (fresh)
        StatsSetStatInList(list, SKILLS_STAT_STACK_COUNT, 0, 0);
    sTime(game, unit, list, expiry);
    StatesSetChanged(unit, row->wAurastate, 1);
    // Each hit adds one, up to the skill level: at level 3 the count runs 1, 2, 3, 3.
    const std::int32_t k = std::min(level, StatsGetListStat(list, SKILLS_STAT_STACK_COUNT, 0) + 1);
    StatsSetStatInList(list, SKILLS_STAT_STACK_COUNT, k, 0);
    // The count stands in for the level, so the bonuses grow with the stack and reach the skill's
    // real level only when it is full.
    SkillsFillSkillStatList(unit, list, row, skillId, k);
    return 1;
}

std::int32_t SkillsDoStackStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    Unit* target = game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target || !sRow(skillId))
        return 0;
    // Resolving the hit may remove either unit, so what is needed to find them again is copied
    // while both pointers still hold.
    const std::uint32_t type = unit->unitType, id = unit->unitId;
    const std::uint32_t targetType = target->unitType, targetId = target->unitId;
    // Read once before the hit, so both choices below follow the same frame.
    const bool odd = sOddFrame(unit);
    if (odd)
        unit->flags |= SKILLS_MISSILE_FIRED;
    SUnitDmgResolvePendingHit(game, unit, target);
    if (!odd)
        SUnitDmgDropPendingHit(game, unit, target);
    // A hit's reply may have ended the striker.
    if (SUnitFindUnit(game, type, id) != unit)
        return 0;
    sPlayerHandChecks(game, unit);
    SkillsStackHitState(game, unit, skillId, level);
    // The strike's target may have gone with the hit resolved.
    Unit* next = odd ? sNextInReach(game, unit, targetId) : SUnitFindUnit(game, targetType, targetId);
    return next ? SkillsHitGivenUnit(game, unit, next, skillId, level) : 0;
}

// ---- shouts ----

std::int32_t SkillsRenewAuraState(SGAMEDATA* game, Unit* unit, Unit* owner, std::int32_t skillId,
                                  std::int32_t level)
{
    // The unit receives the state while length and bonuses are worked out from the owner's skill.
    // An existing state is renewed with a new end and freshly filled bonuses; it does not stack.
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !owner || !row || !sValidState(row->wAurastate))
        return 0;
    const std::uint32_t expiry = sExpiry(game, sCalc(owner, row->nAuralencalc, skillId, level));
    StatList* list = sStateList(unit, owner, row->wAurastate, SKILLS_LIST_TIMED, expiry);
    if (!list)
        return 0;
    StatesSetChanged(unit, row->wAurastate, 1);
    sTime(game, unit, list, expiry);
    SkillsFillSkillStatList(owner, list, row, skillId, level);
    SkillsRefreshUnitSkills(unit);
    return 1;
}

std::int32_t SkillsDoShoutRing(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    if (!game || !unit)
        return 0;
    // Set before the missile is checked, so the flag stays on even when the skill has no valid
    // missile and 0 is returned.
    unit->flags |= SKILLS_MISSILE_FIRED;
    const std::int32_t missile = sRow(skillId) ? SkillsGetChargeMissile(unit, skillId) : -1;
    if (!sValidMissile(missile))
        return 0;
    SkillsFireMissileRing(game, unit, unit, missile, skillId, level, 0);
    SkillsRenewAuraState(game, unit, unit, skillId, level);
    return 1;
}

// ---- corpses ----

std::int32_t SkillsStartNeedSoftCorpse(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    // The start takes the same kind of corpse as SkillsDoCorpsePotion, soft and unused, so a cast
    // with nothing to use is refused early.
    return sCorpseTarget(game, unit, true, true) ? 1 : 0;
}

std::int32_t SkillsStartNeedCorpse(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    // Accepts a corpse that was already used. SkillsDoCorpseTreasure asks for an unused one, so a
    // start that passes here can still do nothing.
    return sCorpseTarget(game, unit, false, false) ? 1 : 0;
}

std::int32_t SkillsDoCorpsePotion(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* corpse = row ? sCorpseTarget(game, unit, true, true) : nullptr;
    if (!corpse)
        return 0;
    // The corpse is spent before the chance is rolled, so a failed roll uses it up as well.
    sMarkUsed(corpse);
    // The calc is the chance in percent: at 30 only rolls below 30 go on. A failed roll still
    // returns 1 here, whereas SkillsDoCorpseTreasure returns 0.
    if (static_cast<std::int32_t>(SeedRandom(&unit->seed, 100)) >= sCalc(unit, row->nCalc[0], skillId, level))
        return 1;
    DungeonRoom* room = UnitsGetRoom(unit);
    // A unit without a room gets act 5, which the next test turns away, so no potion is made.
    const std::int32_t act = room ? DrlgGetActFromLevelId(RoomGetLevelId(room)) : kActs;
    if (act < 0 || act >= kActs)
        return 1;
    const auto roll = static_cast<std::int32_t>(SeedRandom(&unit->seed, 100));
    // The two parameters are neighbouring bands of one roll: with 30 and 10, rolls below 30 take
    // column 1, 30 to 39 take column 2, and the rest take column 0.
    const std::int32_t column = roll < row->nParam[2] ? 1 : roll < row->nParam[2] + row->nParam[3] ? 2 : 0;
    if (const char* code = SkillsGetCorpsePotion(game->difficulty, act, column))
        SkillsCreateItemByCode(game, corpse, sCode(code), 2);
    return 1;
}

std::int32_t SkillsDoCorpseTreasure(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* corpse = row ? sCorpseTarget(game, unit, false, true) : nullptr;
    if (!corpse)
        return 0;
    sMarkUsed(corpse);
    if (static_cast<std::int32_t>(SeedRandom(&unit->seed, 100)) >= sCalc(unit, row->nCalc[0], skillId, level))
        return 0;
    // Moves the unit's seed on once more before the drop. Taking this out would change each later
    // roll made from that seed.
    SeedStep(&unit->seed);
    MonsterDropTreasureFor(corpse, unit, 0);
    return 1;
}

std::int32_t SkillsDoCorpseMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* corpse = row ? sCorpseTarget(game, unit, true, false) : nullptr;
    if (!corpse || corpse->unitType != UNIT_MONSTER)
        return 0;
    // The missile starts from a free spot found from the corpse's position, which the search may
    // move. Without such a spot the skill fails and the corpse stays unspent.
    CollisnPoint spot{UnitsGetX(corpse), UnitsGetY(corpse)};
    DungeonRoom* room = CollisnFindFreeSpot(UnitsGetRoom(corpse), &spot, kCorpseSpotSize, kCorpseSpotMask, 0);
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(corpse->classId));
    const MonStats2Record* looks = mon ? DataTblsGetMonStats2Record(mon->wMonStatsEx) : nullptr;
    if (!room || !looks)
        return 0;
    // The large bit is tested first, so a monster with both bits gets the third missile; one with
    // neither gets the first.
    const std::uint16_t column = (looks->dwFlags & kLargeBit)   ? row->wSrvmissilec
                                 : (looks->dwFlags & kSmallBit) ? row->wSrvmissileb
                                                                : row->wSrvmissilea;
    // An empty column becomes -1, which sValidMissile rejects.
    const std::int32_t missile = column == kNone ? -1 : column;
    if (!sValidMissile(missile))
        return 0;
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT;
    // The caster owns the missile although it starts at the corpse's spot.
    p.owner = unit;
    p.sourceX = spot.x;
    p.sourceY = spot.y;
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    MissilesCreateMissile(game, &p);
    // Reached only after the checks have passed, so a cast refused above leaves the corpse as it
    // was.
    StatesSetUnitState(corpse, SKILLS_STATE_CORPSE_GONE, 1);
    sMarkUsed(corpse);
    return 1;
}

// ---- the weapon's missile ----

std::int32_t SkillsDoWeaponMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* weapon = game && unit && row && unit->unitType == UNIT_PLAYER ? PlayerGetAttackWeapon(unit) : nullptr;
    if (!weapon)
        return 0;
    const std::int32_t missile = ItemsGetMissileType(weapon);
    if (missile < 1 || missile >= DataTblsGetMissilesCount())
        return 0;
    // The throw may use up the weapon: its type is read first.
    const bool lob = ItemsCheckItemType(weapon, kItemTypeLobbed) != 0;
    Unit* fired = lob ? SkillsFireLobMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 1)
                      : SkillsFireMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 1);
    // The weapon was valid, so the skill counts as done even when no missile came of it.
    if (!fired)
        return 1;
    // Attack rating and damage percent go onto the missile, not the thrower, so they apply to this
    // throw alone. Both are added to what the missile already has, in 64 bits, and clamped.
    StatsSetUnitStat(fired, kStatAttackRating,
                     DmgClamp(std::int64_t{StatsGetUnitStat(fired, kStatAttackRating, 0)} +
                              SkillsGetToHit(unit, skillId, level)),
                     0);
    StatsSetUnitStat(fired, kStatDamagePercent,
                     DmgClamp(std::int64_t{StatsGetUnitStat(fired, kStatDamagePercent, 0)} +
                              sCalc(unit, row->nCalc[0], skillId, level)),
                     0);
    return 1;
}

namespace
{
constexpr std::uint32_t kLureAiState = 12;
constexpr std::int32_t kLureRadius = 20;
} // namespace

// True for a living monster that can enter the lured state and is not already after a player. The
// two start values stand for no target, which also makes it free to lure.
bool SkillsIsLurable(SGAMEDATA*, Unit* unit)
{
    if (!unit || unit->unitType != UNIT_MONSTER || SUnitIsDead(unit) ||
        !AiCanEnterSpecialState(unit, kLureAiState))
        return false;
    std::uint32_t id = AI_NO_ID, type = UNIT_MONSTER;
    AiGeneralGetTargetRef(unit, &id, &type);
    return id == AI_NO_ID || type != UNIT_PLAYER;
}

std::int32_t SkillsDoCurseAndLure(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!game || !unit || !row || row->wAuratargetstate >= DataTblsGetStatesCount())
        return 0;
    Unit* victim = SUnitGetActionTarget(game, unit);
    // The aimed unit is taken if it can be lured and attacked; otherwise the nearest unit that
    // passes SkillsIsLurable within the radius of 20 takes its place.
    if (!victim || !SkillsIsLurable(game, victim) || !SUnitCanAttack(game, unit, victim))
        victim = SkillsFindNearestUnit(game, unit, kLureRadius, SkillsIsLurable);
    if (!victim)
        return 0;
    SkillsCurseRequest curse = SkillsFillCurseRequest(game, unit, skillId, level, 0, false, false);
    curse.aiCurse = 1;
    SkillsApplyCurse(victim, &curse);
    // It leaves whoever it followed and goes for the shouter at its next think.
    AiGeneralSetLeader(victim, nullptr);
    // The old think event goes first, so the victim does not think twice; the new one is due on
    // the next frame, after the target below is set.
    EventRemoveUnitEvents(game, victim, SUNIT_EVENT_AI, 0);
    SUnitQueueAiEvent(game, victim, game->frameCount + 1, 0, 0);
    UnitsSetTargetUnit(victim, unit);
    return 1;
}
