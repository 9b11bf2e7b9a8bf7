// The berserker's client skills: blood on soft targets, throws, missiles out of soft corpses,
// the speed raise, and the three moves that carry the unit to a point of its own choosing
// (the leap, the leap attack and the rush). A move reserves its landing in the client's
// collision map and gives it back on landing or on the server's end; monsters go through
// the same code with their own masks.
#include "client/skills/berserker_effects.h"

#include <algorithm>
#include <cstdlib>

#include "client/act/state_outlets.h"
#include "client/looks/particle_motion.h"
#include "client/looks/unit_overlay.h"
#include "client/missiles/missile_kit.h"
#include "client/skills/client_skills.h"
#include "client/skills/skill_effects.h"
#include "client/units/client_effects.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_reservations.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/items/item_queries.h"
#include "model/paths/line_trace.h"
#include "model/room_hooks.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "tables/general_tables.h"
#include "tables/items/items.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/overlay.h"
#include "tables/skills.h"

namespace
{
// The skill record's flag word of a move.
constexpr std::uint32_t kMoveOn = 0x1000, kFlightDue = 0x80, kFlying = 0x100, kMoving = 0x1, kEnded = 0x2;
// The one bit that sSetFlags carries over; every other flag is replaced on each change of stage.
constexpr std::uint32_t kKeep = CSKILL_F_LOCAL_ADDED;
// The first two masks judge a landing spot, for players and for leaping monsters; the last judges
// the line from the unit to the spot.
constexpr std::uint32_t kLeapSpotMask = 0x1C09, kMonsterSpotMask = 0x3C01, kLeapLineMask = 0x804;
constexpr std::uint32_t kRushBlockMask = 0xC01, kRushMoveMask = 0x401;
constexpr std::uint32_t kCorpseSel = 1u << 7, kSmall = 1u << 10, kLarge = 1u << 11, kSoft = 1u << 12;
// Stored as secondType when a leap attack starts without a target. sStrike looks up only types
// below it, so this value sends it to the search for a nearby unit.
constexpr std::uint32_t kNoType = 6;
constexpr std::int32_t kLandOverlay = 80, kLandSound = 2517, kRushSound = 2531;
constexpr std::int32_t kVoiceNoWay = 19, kThrowingType = 38, kSoftMissile = 115;
constexpr std::int32_t kDeadMonster = 12;

// The target is kept as a type and an id and looked up anew on each call, so callers test the
// result for null. Type 0 with id 0 counts as no target.
CUnit* sTarget(const CUnit* unit)
{
    if (unit->targetType > CUNIT_WARP || (unit->targetType == 0 && unit->targetId == 0))
        return nullptr;
    return FindUnit(unit->targetId, unit->targetType);
}

// Null for anything but a monster, which lets the helpers below take any unit: sLooksFlags then
// gives 0 and sBaseId gives -1.
const MonStatsRecord* sMon(const CUnit* unit)
{
    return unit && unit->type == CUNIT_MONSTER
               ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
               : nullptr;
}
std::uint32_t sLooksFlags(const CUnit* unit)
{
    const MonStatsRecord* m = sMon(unit);
    const MonStats2Record* looks = m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
    return looks ? looks->dwFlags : 0;
}
std::int32_t sBaseId(const CUnit* unit)
{
    const MonStatsRecord* m = sMon(unit);
    return m ? m->nBaseId : -1;
}

// A monster's corpse that may be chosen; a soft one for the blood and missile skills.
bool sCorpse(const CUnit* u)
{
    return u && u->type == CUNIT_MONSTER && u->mode == kDeadMonster && (sLooksFlags(u) & kCorpseSel);
}
bool sSoftCorpse(const CUnit* u) { return sCorpse(u) && (sLooksFlags(u) & kSoft); }
// Unlike sSoftCorpse this asks neither for the dead mode nor for the selectable bit, so a living
// soft monster passes too.
bool sSoft(const CUnit* u) { return u && u->type == CUNIT_MONSTER && (sLooksFlags(u) & kSoft); }

// Approximate length without a square root: the longer side plus half the shorter. Offsets of 10
// and 4 give (20 + 4) / 2 = 12. The sums run in 64 bits and are capped, so far-apart coordinates
// cannot overflow.
std::int32_t sDistance(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by)
{
    const std::int64_t dx = std::llabs(std::int64_t{ax} - bx), dy = std::llabs(std::int64_t{ay} - by);
    return static_cast<std::int32_t>(
        std::min<std::int64_t>((2 * std::max(dx, dy) + std::min(dx, dy)) / 2, 0x7FFFFFFF));
}

bool sLocal(const CUnit* unit) { return unit == GetPlayerUnit(); }

// The skill in use is preferred when its id matches, so that the start, the do and the server's
// end work on the same record. The result may be null.
CSkill* sRecord(CUnit* unit, std::int32_t skill)
{
    CSkill* used = CSkillsGetUsedSkill(unit);
    if (used && used->id == skill)
        return used;
    return CSkillsGetSkill(unit, skill);
}

// The local player may not start a move while one of its own runs or while charging.
bool sLocalRefuses(CUnit* unit, std::int32_t skill)
{
    // Other units are never refused here; the test concerns the local player's own input only.
    if (!sLocal(unit))
        return false;
    if (CUnitHasState(unit, 54))
        return true;
    const CSkill* used = CSkillsGetUsedSkill(unit);
    return used && used->id == skill && (used->flags & kMoving);
}

// Replaces the flags instead of adding to them: setting kFlying drops kFlightDue, and setting 0
// ends the move. A caller that wants to keep an old bit has to pass it again.
void sSetFlags(CSkill* rec, std::uint32_t flags) { rec->flags = (rec->flags & kKeep) | flags; }

void sPlayModeSound(CUnit* unit, std::uint32_t delay)
{
    if (const std::int32_t id = UnitSndGetModeEntry(ClientSkillsGetHitClass(unit)); id > 0)
        UnitSndPlay(id, unit, delay);
}

// Stores the target and turns the unit to it in one go, by giving both direction fields the same
// value. The target must not be null.
void sAimAt(CUnit* unit, CUnit* target)
{
    unit->targetType = target->type, unit->targetId = target->id;
    if (CPlayerPath* path = CUnitGetPath(unit))
        path->newDirection = path->direction =
            static_cast<std::uint8_t>(PathGetDirectionTo(unit->x, unit->y, target->x, target->y));
}

// The unit's sequence position, length and speed in 1/256 frames.
struct Anim
{
    // Pointers into the unit's own data, so writing through them changes the running sequence. All
    // three stay null for a unit with neither player nor monster data, and users test for that.
    std::int32_t *pos = nullptr, *length = nullptr, *speed = nullptr;
};
Anim sAnim(CUnit* unit)
{
    if (unit->player)
        return {&unit->player->animPos, &unit->player->animLength, &unit->player->animSpeed};
    // A monster keeps its position on the unit itself but its length and speed in the monster
    // data, while a player has all three in the player data.
    if (CMonsterData* d = CMonsterGetData(unit))
        return {&unit->animPos, &d->animLength, &d->animSpeed};
    return {};
}
// A move holds its sequence at a frame every frame of the way. The client's units call a
// moving skill's do at its action frame and at its arrival only, and a player's sequence
// length is not the mode's own: the sequence stands still at the frame until the move ends.
void sHoldFrame(CUnit* unit, std::int32_t frame)
{
    // The position is capped one frame short of the end, so a short sequence never stands past its
    // last frame. With a length of 8 frames (2048), asking for frame 10 (2560) gives 1792, which
    // is frame 7.
    const Anim a = sAnim(unit);
    if (!a.pos)
        return;
    *a.pos = std::min(frame << 8, std::max(*a.length - 256, 0));
    *a.speed = 0;
}
void sReleaseFrame(CUnit* unit)
{
    // Only a sequence standing at speed 0 is set going again, at one frame per frame. A speed
    // already running is left alone, so calling this twice on one landing does no harm.
    const Anim a = sAnim(unit);
    if (a.speed && *a.speed == 0)
        *a.speed = 256;
}

std::int32_t sSkillCalc(const SkillsRecord* row, std::int32_t calc, std::int32_t skill, std::int32_t level)
{
    return row ? SkillsEvaluateCalc(nullptr, calc, skill, level) : 0;
}

DungeonRoom* sRoomAt(CUnit* unit, std::int32_t x, std::int32_t y)
{
    // The rooms around the unit are tried first and the wider lookup second; a unit without a room
    // goes straight to the second. Null is possible, and callers refuse the move then.
    DungeonRoom* room = unit->room ? RoomFindForSubtile(unit->room, x, y) : nullptr;
    return room ? room : CUnitFindRoomForUnit(x, y);
}

// A move's speed in whole units of the class rows; the client's path steps it << 12 (16.16 a
// frame), the arc reckons with it as it is.
std::int32_t sRunVelocity(const CUnit* unit)
{
    // A monster's speed comes from its own record and everything else's from the class row. A
    // missing row or a negative monster speed gives 0, which sStartFlight treats as no arc.
    if (const MonStatsRecord* m = sMon(unit))
        return m->nRun > 0 ? m->nRun : 0;
    const CharStatsRecord* c = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId));
    return c ? c->nRunVelocity : 0;
}
std::int32_t sWalkVelocity(const CUnit* unit)
{
    if (const MonStatsRecord* m = sMon(unit))
        return m->nVelocity > 0 ? m->nVelocity : 0;
    const CharStatsRecord* c = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId));
    return c ? c->nWalkVelocity : 0;
}

// ---- starts 26-28 ----

int sStartSoftCorpse(CUnit* unit, std::int32_t, std::int32_t) { return sSoftCorpse(sTarget(unit)) ? 1 : 0; }

int sStartSpeed(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    // With no row the -1 is never evaluated, because sSkillCalc returns 0 first; the start still
    // succeeds.
    ClientSkillsAddSpeedStat(unit, sSkillCalc(row, row ? row->nCltcalc[0] : -1, skill, level));
    return 1;
}

int sStartCorpse(CUnit* unit, std::int32_t, std::int32_t) { return sCorpse(sTarget(unit)) ? 1 : 0; }

// ---- leap start (29) ----

// A spot for the leaper: free for its size, its footprint meets nothing, the way there is
// open and the spot lies within range.
bool sTakeCandidate(CUnit* unit, std::int32_t r, CollisnPoint* c)
{
    // The checks run on a copy, and the caller's point changes only when all of them pass.
    DungeonRoom* room = sRoomAt(unit, c->x, c->y);
    if (!room)
        return false;
    CollisnPoint spot = *c;
    DungeonRoom* holder = CollisnFindFreeSpot(room, &spot, 1, kLeapSpotMask, 1);
    if (!holder)
        return false;
    // The search above looked for a spot of size 1 only, so the unit's real footprint is tested
    // separately.
    if (CollisnTestPattern(holder, spot.x, spot.y, CUnitGetFootprintPattern(unit), kLeapSpotMask))
        return false;
    const CollisnPoint start{unit->x, unit->y};
    // The trace takes its end through a writable pointer, so it gets a copy and the spot itself
    // stays as found.
    CollisnPoint end = spot;
    if (!unit->room || CollisnTraceLine(unit->room, &start, &end, kLeapLineMask))
        return false;
    // The search may have moved the spot away from the requested point, so the range is measured
    // to the result.
    if (sDistance(unit->x, unit->y, spot.x, spot.y) > r)
        return false;
    *c = spot;
    return true;
}

// Picks a landing, reserves it and notes it in the record. The unit does not leave the ground
// here: kFlightDue makes the next sDoLeap take off. A return of 0 refuses the skill, and since the
// reservation comes last no refusal leaves a spot held.
int sStartLeap(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    CSkill* rec = sRecord(unit, skill);
    if (!row || !rec || !unit->room || sLocalRefuses(unit, skill))
        return 0;
    CUnit* target = sTarget(unit);
    CollisnPoint landing{};
    if (unit->type == CUNIT_MONSTER)
    {
        // Past the target, as far beyond it as the monster stands before it.
        CollisnPoint p{};
        // A monster at x 10 with its target at x 14 aims for 18. The search below may still shift
        // that point to a free one.
        if (target)
            p = {2 * target->x - unit->x, 2 * target->y - unit->y};
        else
        {
            SkillsGetTargetPosition(unit, &p.x, &p.y);
            // sJumpBack reads step as the id of the unit leapt at; this overwrites the id of an
            // earlier leap.
            rec->step = -1;
        }
        DungeonRoom* room = sRoomAt(unit, p.x, p.y);
        const MonStatsRecord* m = sMon(unit);
        const MonStats2Record* looks = m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
        if (!room || !CollisnFindFreeSpot(room, &p, looks ? looks->nSizeX : 1, kMonsterSpotMask, 0))
            return 0;
        landing = p;
    }
    else
    {
        CollisnPoint t{};
        SkillsGetTargetPosition(unit, &t.x, &t.y);
        DungeonRoom* room = sRoomAt(unit, t.x, t.y);
        // A point in town is allowed only to skills that carry the in-town flag.
        if (!room || (!DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_TOWN) && DungeonIsTownRoom(room)))
            return 0;
        const std::int32_t r = sSkillCalc(row, row->nAurarangecalc, skill, level);
        // At least 1, because the shortening below divides by it.
        const std::int32_t d = std::max(sDistance(unit->x, unit->y, t.x, t.y), 1);
        // A point out of range is pulled back along the line to it. From x 100 to 130 with a range
        // of 20, d is 30 and the new x is 100 + 30 * 20 / 30 = 120. The product is taken in 64
        // bits before the division.
        if (r < d)
        {
            t.x = static_cast<std::int32_t>(unit->x + std::int64_t{t.x - unit->x} * r / d);
            t.y = static_cast<std::int32_t>(unit->y + std::int64_t{t.y - unit->y} * r / d);
        }
        // The offset is the line's direction turned by a quarter, at most 2 on each axis, so the
        // spare points lie to either side of the aimed one. From (100,100) to (110,100), sx is -2
        // and sy is 0, which gives (110,98) and (110,102).
        const std::int32_t sx = std::clamp(unit->x - t.x, -2, 2), sy = std::clamp(t.y - unit->y, -2, 2);
        const CollisnPoint candidates[3] = {t, {t.x + sy, t.y + sx}, {t.x - sy, t.y - sx}};
        bool taken = false;
        // The first point that fits wins, so the aimed point goes before its two sides.
        for (CollisnPoint c : candidates)
            if (sTakeCandidate(unit, r, &c))
            {
                landing = c, taken = true;
                break;
            }
        if (!taken)
        {
            if (unit->type == CUNIT_PLAYER)
                PlayUnitVoiceEvent(unit, kVoiceNoWay);
            return 0;
        }
    }
    // Monsters hold their spot under their own mask, the one their landing gives back.
    if (!CUnitReserveSpot(unit, landing.x, landing.y, CUnitGetFootprintPattern(unit),
                          CUnitNormalFootprintMask(unit)))
        return 0;
    // The landing has to be noted exactly as reserved, because the later release works from these
    // two fields.
    rec->moveX = landing.x, rec->moveY = landing.y;
    if (unit->type == CUNIT_MONSTER && target)
        rec->secondType = target->type, rec->step = static_cast<std::int32_t>(target->id);
    sSetFlags(rec, kMoveOn | kFlightDue);
    return 1;
}

// ---- leap attack start (30) ----

// The point two subtiles past the target on the line from the unit, or else the free spot
// nearest the target; the way there must be open and the spot outside a town.
bool sFindTargetSpot(CUnit* unit, CUnit* target, CollisnPoint* out)
{
    // Finds a spot without reserving it or touching the record; out is written only on success.
    if (!unit->room)
        return false;
    // Such a target is turned down here so that sStartLeapAttack can hand it to the ordinary
    // attack instead.
    if (target && ClientSkillsTestUnitKind(unit, target, 0x3 | 0x20000))
        return false;
    CollisnPoint t{};
    if (target)
        t = {target->x, target->y};
    else if (const CPlayerPath* path = CUnitGetPath(unit))
        t = {path->targetX, path->targetY};
    else
        return false;
    const std::int32_t d = sDistance(unit->x, unit->y, t.x, t.y);
    // A unit standing on the point has no direction to leap in, and the next step would divide by
    // zero.
    if (d == 0)
        return false;
    // Integer division shortens slanted leaps. A target 10 away on one axis gets 2 * 10 / 10 = 2
    // more, but one 10 away on both axes has d = 15 and gets 20 / 15 = 1 on each.
    CollisnPoint spot{t.x + 2 * (t.x - unit->x) / d, t.y + 2 * (t.y - unit->y) / d};
    if (CollisnTestPattern(unit->room, spot.x, spot.y, CUnitGetFootprintPattern(unit), kLeapSpotMask))
    {
        spot = t;
        if (!CollisnFindFreeSpot(unit->room, &spot, 1, kLeapSpotMask, 0))
            return false;
    }
    const CollisnPoint start{unit->x, unit->y};
    CollisnPoint end = spot;
    if (CollisnTraceLine(unit->room, &start, &end, kLeapLineMask))
        return false;
    // Only the rooms reachable from the unit's own are searched here, without the wider lookup of
    // sRoomAt; a spot outside them is refused.
    DungeonRoom* holder = RoomFindForSubtile(unit->room, spot.x, spot.y);
    if (!holder || DungeonIsTownRoom(holder))
        return false;
    *out = spot;
    return true;
}

int sStartLeapAttack(CUnit* unit, std::int32_t skill, std::int32_t)
{
    CSkill* rec = sRecord(unit, skill);
    if (!rec || sLocalRefuses(unit, skill))
        return 0;
    CUnit* target = sTarget(unit);
    CollisnPoint spot{};
    // The reservation is tried only once a spot is found. If either fails, nothing is held and the
    // code below chooses between an ordinary attack and a refusal.
    if (sFindTargetSpot(unit, target, &spot) &&
        CUnitReserveSpot(unit, spot.x, spot.y, CUnitGetFootprintPattern(unit), CUnitNormalFootprintMask(unit)))
    {
        rec->moveX = spot.x, rec->moveY = spot.y;
        // The target is kept by type and id, not by pointer, since sStrike needs it only after the
        // flight and must look it up again.
        rec->secondType = target ? target->type : kNoType;
        rec->step = target ? static_cast<std::int32_t>(target->id) : 0;
        sSetFlags(rec, kMoveOn | kFlightDue);
        return 1;
    }
    if (target && ClientSkillsTestUnitKind(unit, target, 0x3 | 0x20000))
        return ClientSkillsAttackUnitInstead(unit, target);
    if (unit->type != CUNIT_MONSTER)
        PlayUnitVoiceEvent(unit, kVoiceNoWay);
    return 0;
}

// ---- the flight ----

std::int32_t sAirFrame(CUnit* unit, const CSkill* rec);

void sStartFlight(CUnit* unit, CSkill* rec)
{
    // A zero coordinate means no landing was reserved.
    if (rec->moveX == 0 || rec->moveY == 0)
        return;
    // This drops kFlightDue, so a leap takes off once. kMoving also makes sLocalRefuses turn down
    // a second start of the same skill.
    sSetFlags(rec, kMoveOn | kFlying | kMoving);
    // Both masks are off during the flight, so the unit neither blocks others nor is blocked; the
    // reservation alone holds the landing. ClientSkillsLeapEnd tells a leap in the air by its
    // footprint mask differing from the normal one.
    CUnitSetBlockMask(unit, 0);
    CUnitSetFootprintMask(unit, 0);
    CPlayerPath* path = CUnitGetPath(unit);
    if (!path)
        return;
    const std::int32_t v = sRunVelocity(unit);
    path->type = 9;
    // In 16.16 a velocity of 16 becomes 65536, one whole subtile a frame.
    path->velocity = v << 12;
    CUnitPathToPoint(unit, rec->moveX, rec->moveY);
    if (v == 0)
        return;
    // The arc is built from the same distance and speed as the path, so that height and ground
    // movement end at about the same time.
    const ClientLeapArc arc =
        ClientSkillsLeapArcFor(std::max(sDistance(unit->x, unit->y, rec->moveX, rec->moveY), 1), v);
    ParticleMotionCreate(unit);
    ParticleMotionSetAcceleration(unit, 0, 0, -arc.gravity, false);
    ParticleMotionStartArc(unit, 0, arc.frames);
    sHoldFrame(unit, sAirFrame(unit, rec));
}

// The frame the sequence holds while the unit is in the air.
std::int32_t sAirFrame(CUnit* unit, const CSkill* rec)
{
    if (unit->type != CUNIT_MONSTER)
        return 10;
    switch (sBaseId(unit))
    {
    case 78:
        return 8;
    case 540:
        // The distance is measured anew at each landing check, so this monster changes from frame
        // 10 to frame 12 as it comes within 2 of its landing.
        return sDistance(unit->x, unit->y, rec->moveX, rec->moveY) <= 2 ? 12 : 10;
    default:
        return 0;
    }
}

// A monster of the leaping family springs back from its target after landing.
void sJumpBack(CUnit* unit, CSkill* rec)
{
    // The record's step and secondType were filled at the start; without that unit or a path there
    // is no spring, and the landing stands as it is.
    CUnit* target =
        rec->secondType <= CUNIT_WARP ? FindUnit(static_cast<std::uint32_t>(rec->step), rec->secondType) : nullptr;
    CPlayerPath* path = CUnitGetPath(unit);
    if (!target || !path)
        return;
    // kFlying goes, so sDoLeap makes no further landing check while the monster springs back.
    sSetFlags(rec, kMoving);
    sHoldFrame(unit, 12);
    // The position is set to the middle of the subtile: x 5 becomes 0x58000, which is 5.5 in
    // 16.16.
    path->px = (static_cast<std::uint32_t>(unit->x) << 16) | 0x8000u;
    path->py = (static_cast<std::uint32_t>(unit->y) << 16) | 0x8000u;
    path->active = false;
    path->toUnit = false;
    path->stepLimit = 5;
    // The point lies twice the gap between target and landing further on, away from the target: a
    // landing at 20 with the target at 18 gives 20 + 2 * 2 = 24. The 64-bit result is clamped
    // before it becomes a coordinate.
    const std::int64_t nx = std::int64_t{rec->moveX} + 2 * (std::int64_t{rec->moveX} - target->x);
    const std::int64_t ny = std::int64_t{rec->moveY} + 2 * (std::int64_t{rec->moveY} - target->y);
    const std::int32_t x = missile_kit::Clamp32(nx), y = missile_kit::Clamp32(ny);
    DungeonRoom* room = sRoomAt(unit, x, y);
    if (!room || DungeonIsTownRoom(room))
        return;
    path->type = 11;
    // The limit is written again after the path is built, so five steps hold whatever the path
    // call left in the field.
    if (CUnitPathToPoint(unit, x, y))
        path->stepLimit = 5;
}

int sCheckLanding(CUnit* unit, CSkill* rec)
{
    // Either sign is enough for a landing: the height is back to 0 or the unit stands on its
    // reserved point. Otherwise the frame is held once more and 0 tells the caller that the unit
    // is still in the air.
    if (ParticleMotionGetZ(unit) != 0 && (unit->x != rec->moveX || unit->y != rec->moveY))
    {
        sHoldFrame(unit, sAirFrame(unit, rec));
        return 0;
    }
    sReleaseFrame(unit);
    ClientSkillsRestoreCollision(unit, rec->moveX, rec->moveY);
    // The unit may reach the point before its arc has run out; clearing the offset puts it on the
    // ground.
    ParticleMotionSetOffset(unit, 0, 0, 0);
    // The overlay number is fixed in the code, so it is checked against the loaded table first.
    if (kLandOverlay < DataTblsGetOverlayCount())
        GfxAddUnitOverlay(unit, kLandOverlay, 2, 0, 0, 0, 0, 0);
    if (unit->type != CUNIT_MONSTER)
        UnitSndPlay(kLandSound, unit, 0);
    // This comes after the collision is restored, because that call resets the path type and
    // releases the frame, both of which the spring sets for itself.
    if (sBaseId(unit) == 78)
        sJumpBack(unit, rec);
    return 1;
}

// ---- do 38-42 ----

int sDoBloodOnTarget(CUnit* unit, std::int32_t, std::int32_t)
{
    CUnit* target = sTarget(unit);
    if (!target)
        return 0;
    // The flag is set only past the target test, so a do without a target leaves it clear.
    unit->flags1 |= CUNIT_F1_DO_DONE;
    CMonsterBleed(target, 5, false);
    return 1;
}

int sDoTurnToNext(CUnit* unit, std::int32_t, std::int32_t)
{
    CUnit* target = sTarget(unit);
    const Anim a = sAnim(unit);
    // The shift leaves whole frames: position 1535 is still frame 5 and 1536 is frame 6. Up to
    // frame 5 the unit turns to its present target with the mode sound; from frame 6 it looks for
    // another unit within 3, handing the search the present target's id, or -1 for none.
    if (a.pos && (*a.pos >> 8) > 5)
    {
        const std::int32_t last = target ? static_cast<std::int32_t>(target->id) : -1;
        if (CUnit* next = SkillsFindNextUnitInRadius(unit, unit->x, unit->y, 3, 0, last, nullptr))
            sAimAt(unit, next);
        return 1;
    }
    sPlayModeSound(unit, 4);
    if (target)
        sAimAt(unit, target);
    return 1;
}

int sDoBloodOnSoft(CUnit* unit, std::int32_t, std::int32_t)
{
    CUnit* target = sTarget(unit);
    if (!sSoft(target))
        return 0;
    unit->flags1 |= CUNIT_F1_DO_DONE;
    CMonsterBleed(target, 5, false);
    return 1;
}

int sDoSoftMissiles(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    CUnit* target = sTarget(unit);
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    if (!row || !sSoft(target))
        return 0;
    unit->flags1 |= CUNIT_F1_DO_DONE;
    DungeonRoom* room = sRoomAt(target, target->x, target->y);
    CollisnPoint spot{target->x, target->y};
    // With no free spot the do still counts as done, only without missiles.
    if (!room || !CollisnFindFreeSpot(room, &spot, 2, 0x1000, 1))
        return 1;
    const std::uint32_t looks = sLooksFlags(target);
    // The large bit is tested first, so it wins when a monster carries both; with neither bit the
    // first column is used.
    const std::uint16_t column = (looks & kLarge)   ? row->wCltmissilec
                                 : (looks & kSmall) ? row->wCltmissileb
                                                    : row->wCltmissilea;
    // 0xFFFF stands for an empty missile column.
    if (column == 0xFFFF || !DataTblsGetMissilesRecord(column))
        return 1;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_RANDOM_DIRECTION;
    p.owner = unit, p.source = unit;
    p.x = spot.x, p.y = spot.y;
    p.skill = skill, p.level = level;
    // Both missiles share one set of parameters, and only the class changes between them.
    for (std::int32_t cls : {static_cast<std::int32_t>(column), kSoftMissile})
    {
        // Missile 115 is a fixed row: the sample may lack it.
        if (!DataTblsGetMissilesRecord(cls))
            continue;
        p.classId = cls;
        CreateClientMissile(p);
    }
    return 1;
}

int sDoThrow(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    Unit* weapon = ClientSkillsGetWeaponInUse(unit);
    if (!weapon)
        return 0;
    const Anim a = sAnim(unit);
    // From frame 9 (position 2304) on the throw is marked done, even if a test below ends it
    // without a missile.
    if (a.pos && (*a.pos >> 8) >= 9)
        unit->flags1 |= CUNIT_F1_DO_DONE;
    if (!ItemsIsThrowable(weapon) && StatsGetUnitStat(weapon, kStatThrowable, 0) > 0)
        return 0;
    const std::int32_t missile = ItemsGetMissileType(weapon);
    if (missile <= 0 || !DataTblsGetMissilesRecord(missile))
        return 0;
    if (ItemsCheckItemType(weapon, kThrowingType))
        return CreateMissileFromUnit(unit, missile, 0, 0, 0, 0, skill, level, 0) ? 1 : 0;
    SkillsCreateMissileAtTarget(unit, missile, skill, level);
    return 1;
}

// ---- do 43-45 ----

int sDoLeap(CUnit* unit, std::int32_t skill, std::int32_t)
{
    CSkill* rec = sRecord(unit, skill);
    if (!rec)
        return 0;
    // A leap still in the air stops here with 0. The flags are read again after the landing check
    // because sJumpBack may have replaced them.
    if ((rec->flags & kFlying) && !sCheckLanding(unit, rec) && !(rec->flags & kEnded))
        return 0;
    // Reached after ClientSkillsLeapEnd set kEnded; this last call clears the record for the next
    // leap.
    if (rec->flags & kEnded)
    {
        ClientSkillsRestoreCollision(unit, unit->x, unit->y);
        sSetFlags(rec, 0);
        return 1;
    }
    if (rec->flags & kFlightDue)
    {
        sStartFlight(unit, rec);
        return 1;
    }
    // A monster's flags stay as they are, since sJumpBack may just have set kMoving for its
    // spring.
    if (unit->type == CUNIT_MONSTER)
        return 1;
    sSetFlags(rec, kMoveOn);
    return 1;
}

// After a landing the attacker turns to the unit it leapt at, else the nearest about.
CUnit* sStrike(CUnit* unit, const CSkill* rec)
{
    CUnit* struck =
        rec->secondType < kNoType ? FindUnit(static_cast<std::uint32_t>(rec->step), rec->secondType) : nullptr;
    // Covers a leap without a target as well as a target that can no longer be found.
    if (!struck)
        struck = SkillsFindNextUnitInRadius(unit, unit->x, unit->y, 3, 0, -1, nullptr);
    // With nobody to strike, a monster's sequence is cut to four frames (1024); a player's length
    // is left alone.
    if (struck)
    {
        sAimAt(unit, struck);
        sPlayModeSound(unit, 0);
    }
    else if (const Anim a = sAnim(unit); a.length && unit->type == CUNIT_MONSTER)
        *a.length = 4 << 8;
    return struck;
}

int sDoLeapAttack(CUnit* unit, std::int32_t skill, std::int32_t)
{
    CSkill* rec = sRecord(unit, skill);
    if (!rec)
        return 0;
    // Copied before the landing check, which can rewrite the record's flags, so an end already
    // noted is still seen below.
    const std::uint32_t flags = rec->flags;
    CUnit* struck = nullptr;
    if (flags & kFlying)
    {
        if (sCheckLanding(unit, rec))
            struck = sStrike(unit, rec);
        else if (!(flags & kEnded))
            return 0;
    }
    if (flags & kEnded)
    {
        ClientSkillsRestoreCollision(unit, unit->x, unit->y);
        sSetFlags(rec, 0);
        return 1;
    }
    if (flags & kFlightDue)
    {
        sStartFlight(unit, rec);
        return 1;
    }
    sSetFlags(rec, kMoveOn);
    // Only a landing that found someone to strike reports success.
    return struck ? 1 : 0;
}

// The rush's end: its spot back, its masks normal, its sound stopped.
void sEndRush(CUnit* unit, CSkill* rec)
{
    // The record's point must be the one sStartRush reserved, as the release works from it.
    CUnitReleaseSpot(unit, rec->moveX, rec->moveY, CUnitNormalFootprintMask(unit));
    CUnitSetFootprintMask(unit, CUnitNormalFootprintMask(unit));
    CUnitSetBlockMask(unit, CUnitNormalBlockMask(unit));
    sSetFlags(rec, 0);
    sReleaseFrame(unit);
    // The group's instances stop wherever they play: the sound layer keeps no unit lists.
    const std::int32_t group = GetSoundGroupId(kRushSound), size = GetSoundGroupSize(kRushSound);
    // A sound without a group stops nothing; a group starting at 100 with size 3 stops 100, 101
    // and 102.
    for (std::int32_t id = group; group > 0 && id < group + std::max(size, 1); ++id)
        StopSoundInstancesOfId(id);
}

int sStartRush(CUnit* unit, std::int32_t skill, std::int32_t)
{
    CSkill* rec = sRecord(unit, skill);
    CPlayerPath* path = CUnitGetPath(unit);
    if (!rec || !path || (unit->type != CUNIT_PLAYER && unit->type != CUNIT_MONSTER) || sLocalRefuses(unit, skill))
        return 0;
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    // A zero coordinate counts as no target point.
    if (tx == 0 || ty == 0)
        return 0;
    CUnit* target = sTarget(unit);
    if (target && ClientSkillsTestUnitKind(unit, target, 0x3 | 0x20000))
        return ClientSkillsAttackUnitInstead(unit, target);
    // The path is searched under a stricter mask than the one used for moving: 0xC01 holds the bit
    // 0x800 that 0x401 lacks. It must be set before the path call, and every failure below puts
    // the normal mask back.
    CUnitSetBlockMask(unit, kRushBlockMask);
    path->type = 7;
    if (!CUnitPathToPoint(unit, tx, ty))
    {
        CUnitSetBlockMask(unit, CUnitNormalBlockMask(unit));
        return 0;
    }
    path->velocity = sWalkVelocity(unit) << 12;
    CUnitSetBlockMask(unit, kRushMoveMask);
    // The path's own end is reserved, not the requested point, since the two may differ.
    if (!CUnitReserveSpot(unit, path->targetX, path->targetY, CUnitGetFootprintPattern(unit),
                          CUnitNormalFootprintMask(unit)))
    {
        path->active = false;
        CUnitSetBlockMask(unit, CUnitNormalBlockMask(unit));
        return 0;
    }
    rec->moveX = path->targetX, rec->moveY = path->targetY;
    sSetFlags(rec, kMoving);
    sHoldFrame(unit, 3);
    return 1;
}

int sDoRush(CUnit* unit, std::int32_t skill, std::int32_t)
{
    CSkill* rec = sRecord(unit, skill);
    if (!rec)
        return 0;
    // Both bits are needed, so an end without a running rush is ignored.
    if ((rec->flags & (kMoving | kEnded)) == (kMoving | kEnded))
    {
        sEndRush(unit, rec);
        return 1;
    }
    // The hold is renewed on each call, so the sequence stays at frame 3 until the rush ends.
    if (rec->flags & kMoving)
        sHoldFrame(unit, 3);
    return 1;
}

} // namespace

// Gives the frames a leap lasts and the gravity of its arc; both inputs are raised to at least 1,
// which rules out a division by zero. For distance 20 and velocity 12, 1310720 / 49152 gives 26,
// less one is 25 frames, and gravity is 8462 - 5400 = 3062.
ClientLeapArc ClientSkillsLeapArcFor(std::int32_t distance, std::int32_t velocity)
{
    const std::int64_t d = std::max(distance, 1);
    const std::int64_t v = std::max(velocity, 1);
    std::int64_t f = (d << 16) / (v << 12);
    if (f > 1)
        --f;
    // Longer leaps get weaker gravity, with 500 as the floor: distance 26 gives 1442, while 27
    // gives -720 and is raised to 500.
    const std::int64_t g = d < 27 ? 8462 - 270 * d : 1224 - 72 * d;
    return {static_cast<std::int32_t>(std::min<std::int64_t>(f, 0x7FFFFFFF)),
            static_cast<std::int32_t>(std::max<std::int64_t>(g, 500))};
}

// Undoes what the flight changed: the spot, both masks, the path type and the held frame. A zero
// coordinate skips only the release.
void ClientSkillsRestoreCollision(CUnit* unit, std::int32_t x, std::int32_t y)
{
    if (!unit || !unit->room)
        return;
    CPlayerPath* path = CUnitGetPath(unit);
    if (!path)
        return;
    if (x != 0 && y != 0)
        CUnitReleaseSpot(unit, x, y, CUnitNormalFootprintMask(unit));
    CUnitSetFootprintMask(unit, CUnitNormalFootprintMask(unit));
    CUnitSetBlockMask(unit, CUnitNormalBlockMask(unit));
    path->type = unit->type == CUNIT_MONSTER ? 2 : 7;
    sReleaseFrame(unit);
}

void ClientSkillsLeapEnd(CUnit* unit)
{
    if (!unit)
        return;
    CSkill* used = CSkillsGetUsedSkill(unit);
    // A leap the server ends before its flight holds a spot with the normal masks still on.
    if (CUnitGetFootprintMask(unit) == CUnitNormalFootprintMask(unit))
    {
        // The flags are cleared only when the release succeeds, so a unit holding no spot keeps
        // its record untouched.
        if (used && used->moveX != 0 &&
            CUnitReleaseSpot(unit, used->moveX, used->moveY, CUnitNormalFootprintMask(unit)))
            sSetFlags(used, 0);
        return;
    }
    // Without a noted landing the unit is settled where it stands.
    const bool landing = used && used->moveX != 0 && used->moveY != 0;
    const std::int32_t x = landing ? used->moveX : unit->x, y = landing ? used->moveY : unit->y;
    // The reservation goes back before the unit is placed on the same point, so the placing does
    // not meet it.
    CUnitReleaseSpot(unit, x, y, CUnitNormalFootprintMask(unit));
    CUnitPlaceUnit(unit, x, y, 0);
    ClientSkillsRestoreCollision(unit, x, y);
    ParticleMotionSetOffset(unit, 0, 0, 0);
    // A leap in motion is left marked as ended, for sDoLeap or sDoLeapAttack to finish on their
    // next call; otherwise the record is cleared at once.
    if (used)
        sSetFlags(used, used->flags & kMoving ? kMoving | kEnded : 0);
}

void ClientSkillsEndRushSkill(CUnit* unit, std::int32_t skill)
{
    CSkill* rec = unit ? sRecord(unit, skill) : nullptr;
    if (!rec || !(rec->flags & kMoving))
        return;
    // A rush whose mode already ended gets no further frame: its spot goes back now.
    const std::int32_t x = rec->moveX, y = rec->moveY;
    sEndRush(unit, rec);
    rec->moveX = x, rec->moveY = y;
    // Both bits are set again after sEndRush cleared them, so a do that still comes takes the
    // ending branch of sDoRush and clears the record.
    rec->flags |= kMoving | kEnded;
}

void ClientSkillsDrawTurnedUnit(CUnit* unit, std::uint32_t light, int before)
{
    CPlayerPath* path = unit ? CUnitGetPath(unit) : nullptr;
    if (!path)
        return;
    // The direction is changed only for this one drawing and put back afterwards, since movement
    // and aiming use the same field.
    const std::uint8_t direction = path->direction;
    // Directions run from 0 to 63, so 21 and 42 are about a third and two thirds of a turn, and
    // the mask wraps them: 50 + 21 = 71 becomes 7.
    path->direction = static_cast<std::uint8_t>((direction + (before ? 21 : 42)) & 63);
    StateDrawUnit(unit, light, (unit->x - unit->y) * 16, (unit->x + unit->y) * 8, false,
                  unit->type == CUNIT_PLAYER);
    path->direction = direction;
}

// The slots are written without a bounds check, so the start table must reach index 31 and the do
// table index 45.
void ClientSkillsFillBerserkerEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos)
{
    start[26] = sStartSoftCorpse;
    start[27] = sStartSpeed;
    start[28] = sStartCorpse;
    start[29] = sStartLeap;
    start[30] = sStartLeapAttack;
    start[31] = sStartRush;
    dos[38] = sDoBloodOnTarget;
    dos[39] = sDoTurnToNext;
    dos[40] = sDoBloodOnSoft;
    dos[41] = sDoSoftMissiles;
    dos[42] = sDoThrow;
    dos[43] = sDoLeap;
    dos[44] = sDoLeapAttack;
    dos[45] = sDoRush;
}
