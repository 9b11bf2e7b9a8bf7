// What a client monster makes on its own: the missiles of its attack frames, the missiles,
// overlays and sounds of its death by class, the class specials of its set-up, the missile
// linked to it, and the slow turn of a townsman toward the player. The server sends none of
// these; every class, missile and overlay id is the tables' and may name nothing.
#include <algorithm>
#include <cstdlib>

#include "client/looks/particle_motion.h"
#include "client/looks/unit_overlay.h"
#include "client/act/game_act.h"
#include "client/missiles/client_missile.h"
#include "client/units/missile.h"
#include "client/units/client_effects.h"
#include "client/units/monster.h"
#include "client/units/unit_data.h"
#include "client/units/unit_reservations.h"
#include "client/units/unit_fx.h"
#include "client/units/unit_store.h"
#include "model/paths/dynamic_path.h"
#include "model/units/unit_search.h"
#include "tables/anim/anim_data.h"
#include "tables/general_tables.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "util/log_thread.h"

namespace
{
// The same bit of flags2 that monster_modes.cpp calls kF2Hidden, so a linked missile carries the
// mark used there for hidden monsters.
constexpr std::uint32_t kF2Linked = 0x40000;
constexpr std::uint32_t kF1AlwaysSel = 0x200;
constexpr std::uint32_t kLooksCritter = 1u << 13;

// Null when the class is outside the tables. The functions that read a row test for this first,
// since the class comes with the unit.
const MonStatsRecord* sStats(const CUnit* unit)
{
    return CMonsterClassIsValid(unit->classId)
               ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
               : nullptr;
}

// Makes the missile on the unit's own subtile. The result can be null, so a caller that goes on to
// write to the missile tests it.
CUnit* sAt(CUnit* unit, std::int32_t missile)
{
    return CreateClientMissileArgs(unit, missile, unit->x, unit->y, 0, 1);
}

void sOverlay(CUnit* unit, std::int32_t overlay) { CUnitAddTimedOverlay(unit, overlay, 0); }

// The mode's missile column: A1, A2, S1-S4, C (SC) and SQ; -1 for the others.
int sMissileColumn(std::int32_t mode)
{
    // Indexed by mode, giving the index into wMissile: mode 4 gives 0, mode 7 gives 6, mode 14
    // gives 7.
    static constexpr std::int8_t kColumn[CMON_MODES] = {-1, -1, -1, -1, 0, 1, -1, 6, 2, 3, 4, 5, -1, -1, 7, -1};
    return mode >= 0 && mode < CMON_MODES ? kColumn[mode] : -1;
}

// Walks every frame after from, up to and including to, so an event on a frame that a fast
// animation skipped still counts.
bool sAttackFrame(const CUnit* unit, std::int32_t from, std::int32_t to)
{
    // The cast is needed because the record getter stores its last lookup in the monster's data.
    const AnimDataRecord* rec = CMonsterGetAnimRecord(const_cast<CUnit*>(unit));
    if (!rec || AnimDataIsDefaultRecord(rec))
        return false;
    // Capped at the size of the event table, so the index into nEvents below stays inside it.
    const std::int32_t frames =
        std::min<std::int32_t>(static_cast<std::int32_t>(rec->dwFrames), ANIM_DATA_EVENT_FRAMES);
    // Also keeps the remainders below from dividing by zero.
    if (frames <= 0)
        return false;
    // The frames passed this step, the one it left not counted; a cycle may wrap.
    const std::int32_t a = ((from % frames) + frames) % frames, b = ((to % frames) + frames) % frames;
    // With 10 frames, going from 8 to 2 gives 2 + 10 - 8 = 4 passed frames, and the loop looks at
    // 9, 0, 1 and 2.
    const std::int32_t passed = b >= a ? b - a : b + frames - a;
    for (std::int32_t k = 1; k <= passed; ++k)
    {
        const std::uint8_t e = rec->nEvents[(a + k) % frames];
        if (e == 1 || e == 2)
            return true;
    }
    return false;
}
} // namespace

// Keyed by the class itself, not its base row. CMonsterInit and CMonsterChangeClass both call it
// after choosing the collision pattern, because some classes replace that pattern here.
void CMonsterInitClassSpecials(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d || !sStats(unit))
        return;
    switch (unit->classId)
    {
    case 570:
        sAt(unit, 613);
        break;
    case 157:
    case 158:
    case 319:
        d->collisionPattern = 5;
        CUnitSetBlockMask(unit, 0);
        break;
    case 331:
        // Without a player unit yet, the monster keeps its target and direction as they are.
        if (const CUnit* p = GetPlayerUnit())
        {
            unit->targetType = p->type, unit->targetId = p->id;
            CMonsterFaceTowards(unit, p->x, p->y, true);
        }
        break;
    // CMonsterStepTurn drops any pending turn while the lock is set, and CMonsterTurnToPlayer does
    // not start one.
    case 344:
        // Its set-up faces it north; it never turns after.
        d->turnLocked = true;
        break;
    case 413:
        sAt(unit, 392);
        break;
    case 497:
    case 498:
    case 499:
    case 500:
        CMonsterCreateLinkedMissile(unit);
        break;
    default:
        break;
    }
}

// Picks one of five missiles with the monster's own seed and ties the two together. If the missile
// cannot be made, the seed has still advanced but the monster's link fields are unchanged.
void CMonsterCreateLinkedMissile(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d)
        return;
    static constexpr std::int32_t kLinked[5] = {406, 410, 415, 418, 421};
    CUnit* m = sAt(unit, kLinked[SeedStep(&d->seed) % 5]);
    if (!m)
        return;
    // Each is the other's owner, so either finds the other.
    UnitsSetOwnerTypeAndId(m, unit->type, unit->id);
    d->ownerType = static_cast<std::int32_t>(m->type), d->ownerId = m->id;
    // The motion comes first, so that the next call has one to mark as following the linked unit.
    ParticleMotionCreate(m);
    ParticleMotionSetFollowLinked(m, true);
    m->flags2 |= kF2Linked;
}

// Does nothing unless the link names a missile, so it may be called before a new link is made
// without knowing whether an old one exists.
void CMonsterEndLinkedMissile(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d || d->ownerType != static_cast<std::int32_t>(CUNIT_MISSILE))
        return;
    CUnit* m = FindLinkedUnit(unit);
    // A unit that can no longer be found takes this path too, and the link fields then stay as
    // they were.
    if (!m || m->type != CUNIT_MISSILE)
    {
        LogMessage("monster %u: its linked unit is not a missile", unit->id);
        return;
    }
    ClientMissileEnd(m, nullptr, true);
    // Cleared after the end, so a second call stops at the type test above.
    d->ownerType = -1, d->ownerId = 0;
}

// Leaves a missile as a corpse's look: it is marked inactive at once. Null if it could not be
// made.
CUnit* CMonsterDeadMissile(CUnit* unit, std::int32_t missile)
{
    CUnit* m = sAt(unit, missile);
    if (m)
        m->flags1 |= CUNIT_F1_INACTIVE;
    return m;
}

// Runs from the death event before the death mode is set. The switch is on the base row, so
// variants of a class share a case; where they differ, the case looks at classId again.
void CMonsterDeathEffects(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    const MonStatsRecord* row = d ? sStats(unit) : nullptr;
    if (!row)
        return;
    const std::int32_t base = row->nBaseId;
    switch (base)
    {
    case 570:
        sAt(unit, 614);
        break;
    case 558:
    case 360:
        sOverlay(unit, 185);
        break;
    case 497:
        sOverlay(unit, unit->classId == 498 ? 226 : 225);
        break;
    case 110:
        sOverlay(unit, 146);
        // One killed while off height 0 is brought back there at -16, twice the speed of the
        // ordinary rise in CMonsterSinkOrRise.
        if (ParticleMotionGetScreenY(unit))
        {
            ParticleMotionSetFlag8(unit);
            ParticleMotionSetStopAbove(unit, false);
            ParticleMotionSetVelocity(unit, 0, 0, -16, true);
            ParticleMotionSetStop(unit, 0, 0, 0, true);
        }
        break;
    case 118:
        sOverlay(unit, 184);
        break;
    case 127:
        sOverlay(unit, 79);
        break;
    case 212:
        sOverlay(unit, 188);
        sOverlay(unit, 189);
        break;
    case 238:
        sOverlay(unit, 78);
        break;
    case 247:
        sOverlay(unit, 82);
        break;
    case 258:
    case 261:
        sOverlay(unit, 157);
        break;
    case 310:
    case 311:
    case 312:
        sOverlay(unit, 187);
        break;
    case 351:
    case 352:
    case 353:
        // Cleared before the new overlay is added, or that one would go as well.
        GfxRemoveAllUnitOverlays(unit);
        // Class 351 gives overlay 178, 352 gives 179 and 353 gives 180.
        sOverlay(unit, static_cast<std::int32_t>(unit->classId) - 173);
        break;
    case 356:
        CreateMissileAtSkillTarget(unit, 328, 0, 1);
        break;
    case 417:
    case 418:
        sOverlay(unit, 271);
        break;
    case 425:
    case 426:
    case 427:
        sAt(unit, 470);
        UnitFxSound(790, unit, 0);
        break;
    case 453:
    {
        static constexpr std::int32_t kCry[4] = {1308, 1311, 1314, 1317};
        // The 64 directions fold to eight, then to four, so opposite ways share a sound: 8 >> 3 =
        // 1 and 40 >> 3 = 5 both end at index 1, sound 1311.
        UnitFxSound(kCry[(d->path.direction >> 3) & 3], unit, 0);
        break;
    }
    case 461:
        sOverlay(unit, 204);
        UnitFxSound(2419, unit, 0);
        break;
    case 469:
    case 474:
        sOverlay(unit, 229);
        break;
    default:
        break;
    }
}

// Throws two missiles from the body. When not frozen, the first depends on the height: height 2
// gives 271 + 2 = 273, with 275 as the second.
void CMonsterShatter(CUnit* unit, std::int32_t height)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d)
        return;
    const bool frozen = CUnitHasState(unit, 184) && !CUnitHasState(unit, 1);
    for (const std::int32_t missile : {frozen ? 427 : 271 + height, frozen ? 426 : 275})
    {
        MissileCreateParams p;
        p.flags = MISSILE_F_TARGET_XY | MISSILE_F_RANDOM_DIRECTION;
        p.owner = p.source = unit;
        p.classId = missile;
        // The target is the monster's own subtile, which gives no heading; the random direction
        // flag is set for that reason.
        p.targetX = unit->x, p.targetY = unit->y;
        p.level = 1;
        CreateClientMissile(p);
    }
    // Only the high four bits change: 0x35 becomes 0xA5. In the death event this follows the store
    // of the hit class, which would otherwise overwrite it.
    d->hitClass = static_cast<std::uint8_t>((d->hitClass & 0x0F) | 0xA0);
}

// CMonsterDoFrame calls this after each animation step with the frames before and after it, so a
// missile leaves on the step that passes an attack frame.
void CMonsterAttackFrameMissile(CUnit* unit, std::int32_t fromFrame, std::int32_t toFrame)
{
    CMonsterData* d = CMonsterGetData(unit);
    const MonStatsRecord* row = d ? sStats(unit) : nullptr;
    const int column = sMissileColumn(unit->mode);
    // Equal frames mean the animation stayed where it was; without that test a slow animation
    // could fire again on the same frame.
    if (!row || column < 0 || row->wMissile[column] == MONSTERS_NO_ROW || fromFrame == toFrame ||
        !sAttackFrame(unit, fromFrame, toFrame))
        return;
    const std::int32_t missile = row->wMissile[column];
    CUnit* target = unit->targetId || unit->targetType ? FindUnit(unit->targetId, unit->targetType) : nullptr;
    // A target that is gone, or was never named, falls back to the point the path leads to.
    std::int32_t tx = target ? target->x : d->path.targetX, ty = target ? target->y : d->path.targetY;
    if (!target && tx == 0 && ty == 0)
        return; // nothing to aim at
    // 406 is one of the linked missiles, so the link is renewed instead of a shot being fired.
    if (missile == 406)
    {
        CMonsterEndLinkedMissile(unit);
        CMonsterCreateLinkedMissile(unit);
        return;
    }
    // These two need a living link to a unit: a bare point is not enough, and nothing is made
    // without one.
    if (missile == 238 || missile == 239)
    {
        if (target)
            CreateMissileFromUnit(unit, missile, 0, 0, tx, ty, 0, 1, 0);
        return;
    }
    MissileCreateParams p;
    p.flags = MISSILE_F_TARGET_XY;
    if (missile >= 63 && missile <= 66)
        p.flags = MISSILE_F_TARGET_XY | MISSILE_F_FINE_VELOCITY | MISSILE_F_VELOCITY, p.velocity = 2;
    p.owner = p.source = unit;
    p.classId = missile;
    p.targetX = tx, p.targetY = ty;
    p.level = 1;
    CreateClientMissile(p);
    if (row->nBaseId != 63)
        return;
    // More of the same around the point, the signs drawn from the monster's id.
    const int difficulty = static_cast<int>(std::min<std::uint32_t>(GetGameDifficulty(), 2));
    // Held to 0 to 64, so a table value can neither run the loop backwards nor flood the level
    // with missiles.
    const std::int32_t more = std::clamp<std::int32_t>(row->nAiParam[2][difficulty], 0, 64);
    Seed seed{};
    // A local seed with a fixed low half and the id as its high half: the same monster gets the
    // same pattern each time, and its own seed is not advanced.
    SeedInitLow(&seed, 0x53454953u);
    seed.high = unit->id;
    // Each sign flips or stays per missile and carries over to the next, so the points are the
    // four corners at 5 from the target: an odd then an even draw turns (5, 5) into (-5, 5).
    std::int32_t ox = 5, oy = 5;
    for (std::int32_t i = 0; i < more; ++i)
    {
        if (SeedStep(&seed) & 1)
            ox = -ox;
        if (SeedStep(&seed) & 1)
            oy = -oy;
        CreateMissileAt(unit, missile, tx + ox, ty + oy, 0, 1);
    }
}

// Directions run from 0 to 63. With now set the figure snaps round; otherwise only the goal and
// the turn step are stored, and CMonsterStepTurn does the turning frame by frame.
void CMonsterFaceTowards(CUnit* unit, std::int32_t x, std::int32_t y, bool now)
{
    CMonsterData* d = CMonsterGetData(unit);
    // A point on its own subtile gives no direction, so the old one is kept.
    if (!d || (x == unit->x && y == unit->y))
        return;
    // The point is the middle of the subtile in 16.16: x = 5 becomes 0x58000, that is 5.5.
    const std::int32_t dir =
        PathGetDirectionPrecise(d->path.px, d->path.py, (static_cast<std::uint32_t>(x) << 16) | 0x8000u,
                                (static_cast<std::uint32_t>(y) << 16) | 0x8000u) &
        63;
    if (now)
    {
        d->path.direction = d->path.newDirection = static_cast<std::uint8_t>(dir);
        d->turnStep = 0;
    }
    else if (dir != d->path.newDirection)
    {
        d->path.newDirection = static_cast<std::uint8_t>(dir);
        d->turnStep = static_cast<std::int8_t>(PathTurnStepFor(dir - d->path.direction));
    }
}

// One frame of the turn that CMonsterFaceTowards started. The goal counts as reached when the step
// lands on it or goes past it.
void CMonsterStepTurn(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d)
        return;
    CPlayerPath& p = d->path;
    if (d->turnLocked || p.direction == p.newDirection)
    {
        d->turnStep = 0;
        return;
    }
    // A direction set without a turn step is taken at once.
    if (d->turnStep == 0)
    {
        p.direction = p.newDirection;
        return;
    }
    // From 60 toward 2 with step 4: the sum 64 leaves 62, so the turn goes on at direction 0. The
    // next sum, 4, leaves 2, which is past the goal, so the direction becomes 2 and the step 0.
    const std::int32_t sum = p.direction + d->turnStep, left = (sum - p.newDirection) & 63;
    p.direction = static_cast<std::uint8_t>(sum & 63);
    if ((d->turnStep < 0 && left >= 32) || (d->turnStep > 0 && left <= 30))
        p.direction = p.newDirection, d->turnStep = 0;
}

void CMonsterTurnToPlayer(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    const MonStatsRecord* row = d ? sStats(unit) : nullptr;
    const CUnit* player = GetPlayerUnit();
    // The unsigned subtraction tests classes 537 to 539 at once, as smaller ids wrap to large
    // numbers.
    if (!row || !player || unit->mode != CMON_NU || (unit->flags1 & kF1AlwaysSel) || d->turnLocked ||
        !(row->dwFlags & MONSTATS_FLAG_INTERACT) || unit->classId - 537u <= 2u)
        return;
    const MonStats2Record* looks = DataTblsGetMonStats2Record(row->wMonStatsEx);
    if (!looks || (looks->dwFlags & kLooksCritter) ||
        UnitsDistanceForOffsets(std::abs(player->x - unit->x), std::abs(player->y - unit->y), looks->nSizeX, 1) >=
            7)
        return;
    // About one frame in ten starts a turn. The draw comes after all the other tests, so a monster
    // that fails one does not advance its seed.
    if (SeedStep(&d->seed) % 100 <= 9)
        CMonsterFaceTowards(unit, player->x, player->y, false);
}
