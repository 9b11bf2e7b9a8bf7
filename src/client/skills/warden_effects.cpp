// The warden's client effects: the charge (a run at a target that loops its run frames and
// ends in an attack), its end on the server's signal, and its missiles around the unit.
#include <algorithm>
#include <cstdlib>

#include "client/looks/unit_gfx_info.h"
#include "client/missiles/missile_kit.h"
#include "client/skills/gravewarden_effects.h"
#include "client/skills/skill_charges.h"
#include "client/skills/skill_effects.h"
#include "client/skills/skill_unit_hooks.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "model/paths/path_types.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_ids.h"
#include "tables/anim/anim_data.h"
#include "tables/composit.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

using namespace missile_kit;

namespace
{
// Bits of the skill record's flags: kRunning holds from the start until the run stops, kEnded is
// added by ClientSkillsEndCharge, and kStarted lasts only until the first loop rewrites the flags.
constexpr std::uint32_t kRunning = 0x1, kEnded = 0x2, kStarted = 0x1000;
// Stands in the record's targetId, which carries a unit type here while targetType carries the
// unit id; 6 marks a run with no recorded target.
constexpr std::int32_t kNoTarget = 6;
constexpr std::int32_t kChargedState = 54;
constexpr std::int32_t kChargeFunction = 67;
constexpr std::int32_t kFramesWithoutSequence = 15;
constexpr std::int32_t kHitFrameWithoutEvent = 7;
// 4096 is 1/16 of a unit of position a frame.
constexpr std::int32_t kPlainVelocity = 4096; // 16.16 a frame
constexpr std::int32_t kMonsterStepLimit = 30;
constexpr std::uint32_t kBodies = 0x3;
// Offsets by eighth of a turn, each with |x| + |y| = 2; entries four apart are opposite points.
constexpr std::int32_t kRingX[8] = {0, -1, -2, -1, 0, 1, 2, 1};
constexpr std::int32_t kRingY[8] = {2, 1, 0, -1, -2, -1, 0, 1};

std::int32_t sField(std::uint16_t v) { return v == 0xFFFF ? -1 : v; }
// The sign is tested first, so the -1 that sField makes of an empty field is not looked up.
bool sValid(std::int32_t cls) { return cls >= 0 && DataTblsGetMissilesRecord(cls) != nullptr; }
std::int32_t sCalc(std::int32_t calc, std::int32_t skill, std::int32_t level)
{
    return SkillsEvaluateCalc(nullptr, calc, skill, level);
}
// Each call steps the unit's seed, so adding, dropping or reordering draws changes the results of
// later ones.
std::uint32_t sDraw(CUnit* unit) { return SeedStep(ClientSkillsUnitSeed(unit)); }

CUnit* sTarget(CUnit* unit)
{
    // Type 0 with id 0 counts as no target, so it is rejected before the lookup.
    if (unit->targetType > CUNIT_WARP || (unit->targetType == 0 && unit->targetId == 0))
        return nullptr;
    return FindUnit(unit->targetId, unit->targetType);
}

const MonStatsRecord* sMonStats(const CUnit* u)
{
    return u->type == CUNIT_MONSTER ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId)) : nullptr;
}

bool sInMelee(const CUnit* u, const CUnit* t)
{
    // Reach is 1 unless the monster's looks row gives more. The larger axis distance counts: from
    // (10,10) a target at (11,11) is at 1 and in reach, one at (12,10) is at 2 and needs a reach
    // of 2.
    std::int32_t range = 1;
    if (const MonStatsRecord* m = sMonStats(u))
        if (const MonStats2Record* looks = DataTblsGetMonStats2Record(m->wMonStatsEx))
            range = std::max<std::int32_t>(looks->nMeleeRng, 1);
    return std::max(std::abs(std::int64_t{t->x} - u->x), std::abs(std::int64_t{t->y} - u->y)) <= range;
}

// The unit's animation in 8.8 frames: where it is and how long it runs.
std::int32_t* sAnimPos(CUnit* u) { return u->player ? &u->player->animPos : &u->animPos; }
// Null for a unit with neither player nor monster data; sDoCharge refuses such a unit.
std::int32_t* sAnimLength(CUnit* u)
{
    if (u->player)
        return &u->player->animLength;
    CMonsterData* d = u->type == CUNIT_MONSTER ? CMonsterGetData(u) : nullptr;
    return d ? &d->animLength : nullptr;
}
void sSetSequenceFrame(CUnit* u, std::int64_t frame)
{
    *sAnimPos(u) = static_cast<std::int32_t>(std::clamp<std::int64_t>(frame, 0, 0x7FFFFF) << 8);
}
void sSetFrameCount(CUnit* u, std::int64_t frames)
{
    // At least one frame is kept, and the upper bound lets the shift to 8.8 stay inside a positive
    // 32-bit value.
    if (std::int32_t* length = sAnimLength(u))
        *length = static_cast<std::int32_t>(std::clamp<std::int64_t>(frames, 1, 0x7FFFFF) << 8);
}

// The rows of the sequence the unit's skill in use plays; null when it plays none.
const AnimSeqFrameRow* sSequence(CUnit* u, std::uint32_t* count)
{
    *count = 0;
    const CSkill* used = CSkillsGetUsedSkill(u);
    const SkillsRecord* row = used ? DataTblsGetSkillsRecord(used->id) : nullptr;
    if (!row)
        return nullptr;
    if (u->type == CUNIT_PLAYER)
    {
        // For players the weapon class in hand chooses among the records of one sequence number,
        // so the hit frame can change with the weapon.
        const std::int32_t weapon = CompositGetWeaponClassNumber(GfxGetUnitWeaponClass(u, -1));
        const AnimSeqRecord* r = row->nSeqnum ? AnimSeqGetPlayerRecord(row->nSeqnum, weapon) : nullptr;
        if (!r || !r->pFrames || r->dwFrames == 0)
            return nullptr;
        *count = r->dwFrames;
        return r->pFrames;
    }
    const MonStatsRecord* m = sMonStats(u);
    // Monsters find the sequence by the slot that holds the skill; a slot with a negative sequence
    // is passed over.
    for (int i = 0; m && i < MONSTATS_SKILLS; ++i)
        if (m->nSkill[i] == used->id && m->nSkillSeq[i] >= 0)
        {
            // Monster rows are read below through the player row type, so the two structs must
            // keep one layout; the assert stops the build when their sizes differ.
            static_assert(sizeof(MonSeqRecord) == sizeof(AnimSeqFrameRow));
            const MonSeqAnimRecord* seq = DataTblsGetMonSeq(m->nSkillSeq[i]);
            if (!seq || !seq->pFrames || seq->dwFrames == 0)
                return nullptr;
            *count = seq->dwFrames;
            return reinterpret_cast<const AnimSeqFrameRow*>(seq->pFrames);
        }
    return nullptr;
}

std::int32_t sFrameEvent(CUnit* u)
{
    // A monster with data answers from its stored event. Other units read the sequence row at the
    // current frame, and a frame outside the rows, negative ones included, gives 0.
    if (const CMonsterData* d = u->type == CUNIT_MONSTER ? CMonsterGetData(u) : nullptr)
        return d->frameEvent;
    std::uint32_t count = 0;
    const AnimSeqFrameRow* rows = sSequence(u, &count);
    const std::uint32_t frame = static_cast<std::uint32_t>(*sAnimPos(u) >> 8);
    return rows && frame < count ? rows[frame].nEvent : 0;
}

std::int32_t sMonsterSkillSound(CUnit* u, std::int32_t skill)
{
    const MonStatsRecord* m = sMonStats(u);
    const MonSoundsRecord* sounds = m ? DataTblsGetMonSoundsRecord(sField(m->wMonSound)) : nullptr;
    if (!sounds)
        return 0;
    std::int32_t id = 0;
    // Skill slot i pairs with sound slot i, for the first four slots only; if a skill sits in two
    // of them, the later sound wins.
    for (int i = 0; i < 4 && i < MONSTATS_SKILLS; ++i)
        if (m->nSkill[i] == skill)
            id = sounds->dwSkill[i];
    return std::max(id, 0);
}

void sFace(CUnit* u, const CUnit* t)
{
    if (CPlayerPath* path = CUnitGetPath(u))
        path->direction = static_cast<std::uint8_t>(PathGetDirectionTo(u->x, u->y, t->x, t->y) & 63);
}

// Start 25: the run at the target with its speed, the end-of-move watch and the copies' count.
int sStartCharge(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    CSkill* rec = CSkillsGetUsedSkill(unit);
    CPlayerPath* path = CUnitGetPath(unit);
    // The local player's own running charge is not started again; other units may restart theirs.
    if (!row || !rec || (rec->id == skill && unit == GetPlayerUnit() && (rec->flags & kRunning)) || !path)
        return 0;
    CUnit* target = sTarget(unit);
    // A player already in reach has no run to make, so the attack takes over before any sound
    // plays or the record changes.
    if (unit->type == CUNIT_PLAYER && target && sInMelee(unit, target))
        return ClientSkillsAttackUnitInstead(unit, target);
    const std::int32_t sound = unit->type == CUNIT_MONSTER  ? sMonsterSkillSound(unit, skill)
                               : unit->type == CUNIT_PLAYER ? sField(row->wDosoundA)
                                                            : 0;
    if (sound > 0)
        UnitSndPlay(sound, unit, 0);
    // A target under the charged state is not recorded, though the path below still leads to it.
    // The id is capped because the record's field is signed.
    if (!target || CUnitHasState(target, kChargedState))
        rec->targetId = kNoTarget, rec->targetType = 0;
    else
        rec->targetId = static_cast<std::int32_t>(target->type),
        rec->targetType = static_cast<std::int32_t>(std::min<std::uint32_t>(target->id, INT32_MAX));
    std::int64_t base = kPlainVelocity;
    std::int32_t stepLimit = 0;
    if (unit->type == CUNIT_PLAYER)
        base = PlayerRunVelocity(unit);
    else if (const MonStatsRecord* m = sMonStats(unit))
        base = std::int64_t{m->nRun} * kPlainVelocity, stepLimit = kMonsterStepLimit;
    // The 50 floor applies to the stat before the row's bonus is added. Stat 100 and bonus 50 give
    // 150 percent, so a monster with nRun 6 moves at 6 x 4096 x 150 / 100 = 36864.
    const std::int64_t percent =
        std::max<std::int64_t>(CStatsGetUnitStat(unit, kStatVelocityPercent), 50) + row->nParam[0];
    const bool moving = target ? CUnitPathToUnit(unit, target->type, target->id)
                               : CUnitPathToPoint(unit, unit->pointX, unit->pointY);
    // Speed and step limit are written only after a path was found; without one the charge still
    // starts, and its frames loop in place.
    if (moving)
    {
        path->velocity = static_cast<std::int32_t>(std::clamp<std::int64_t>(base * percent / 100, 0, 0x7FFFFFFF));
        path->stepLimit = stepLimit;
    }
    if (target)
        sFace(unit, target);
    // The whole word is replaced, which drops a kEnded left from an earlier charge. secondId is
    // the number of afterimages drawn, so a new run begins with none.
    rec->flags = kStarted | kRunning;
    rec->secondId = 0;
    return 1;
}

// Do 34: missile a (or one of the next cltcalc1 classes) to a ring point ahead of the unit.
int sDoAroundAhead(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    const std::int32_t a = row ? sField(row->wCltmissilea) : -1;
    CPlayerPath* path = CUnitGetPath(unit);
    // A target is required even though the missile is aimed only at a ring point; without one the
    // do flag stays unset.
    if (!sValid(a) || !sTarget(unit) || !path)
        return 0;
    unit->flags1 |= CUNIT_F1_DO_DONE;
    // The 64 directions fold into 8, so 20 gives 2; a unit whose path is not active draws one at
    // random.
    const std::uint32_t direction = path->active ? (path->direction & 63) / 8 : sDraw(unit) & 7;
    // Adds 3, 4 or 5, which picks the opposite ring entry or one of its neighbours: 2 becomes 5, 6
    // or 7, the offsets (1,-1), (2,0) and (1,1).
    const std::uint32_t d = (direction + sDraw(unit) % 3 + 3) & 7;
    const std::int32_t n = sCalc(row->nCltcalc[0], skill, level);
    // With a = 100 and n = 3 the class is 100, 101 or 102. Below 1 no draw is taken, and the
    // 64-bit sum is checked before it is narrowed.
    const std::int64_t cls = a + (n >= 1 ? sDraw(unit) % static_cast<std::uint32_t>(n) : 0);
    if (cls <= INT32_MAX && sValid(static_cast<std::int32_t>(cls)))
        CreateMissileAt(unit, static_cast<std::int32_t>(cls), unit->x + kRingX[d], unit->y + kRingY[d], skill,
                        level);
    return 1;
}

// Do 35: the charged missile at the point on a path of its own.
int sDoPathMissile(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const std::int32_t cls = ClientSkillsGetChargedMissile(unit, skill);
    std::int32_t tx = 0, ty = 0;
    SkillsGetTargetPosition(unit, &tx, &ty);
    unit->flags1 |= CUNIT_F1_DO_DONE;
    // A zero on either axis counts as no point. The do flag is already set by then, so a failure
    // here still marks the action done.
    if (!sValid(cls) || tx == 0 || ty == 0)
        return 0;
    MissileCreateParams p;
    p.flags = MISSILE_F_TARGET_XY;
    p.owner = unit, p.source = unit;
    p.targetX = tx, p.targetY = ty;
    p.classId = cls, p.skill = skill, p.level = level;
    CUnit* m = CreateClientMissile(p);
    if (!m)
        return 0;
    // The path type goes in before the path is computed. A computation without a positive result
    // returns 0, although the missile already exists.
    PathSetType(Path(m), 14);
    return PathCompute(Path(m), Body(m), 0) > 0 ? 1 : 0;
}

// Do 36: the charged missile on the target unit, which it names in values 40 and 44.
int sDoOnTarget(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    CUnit* target = sTarget(unit);
    const std::int32_t cls = ClientSkillsGetChargedMissile(unit, skill);
    if (!target || !sValid(cls))
        return 0;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY;
    p.owner = unit, p.source = unit;
    p.x = target->x, p.y = target->y;
    p.classId = cls, p.skill = skill, p.level = level;
    if (CUnit* m = CreateClientMissile(p))
    {
        // The target is kept as type and id, not as a pointer, so a reader of these values has to
        // look the unit up again.
        SetValue40(m, target->type);
        SetValue44(m, target->id);
    }
    return 1;
}

// Do 37: the charge's step.
int sDoCharge(CUnit* unit, std::int32_t, std::int32_t)
{
    // Reached through do slot 37 and from ClientSkillsStepRunningCharge. While kRunning is set a
    // call stops the run at a target, ends it on the signal or loops the frames; once it is clear,
    // the call finishes the attack.
    CSkill* rec = CSkillsGetUsedSkill(unit);
    if (!rec || !sAnimLength(unit))
        return 0;
    std::uint32_t rows = 0;
    sSequence(unit, &rows);
    const std::int64_t n = rows ? rows : kFramesWithoutSequence;
    const std::int32_t h = ClientSkillsFindHitFrame(unit);
    // Event 3 only plays the mode's sound; flags, frames and target stay as they are.
    if (sFrameEvent(unit) == 3)
    {
        UnitSndPlayModeSound(unit, unit->mode);
        return 0;
    }
    CUnit* target =
        rec->targetId != kNoTarget && rec->targetId >= 0 && rec->targetId <= static_cast<std::int32_t>(CUNIT_WARP)
            ? FindUnit(static_cast<std::uint32_t>(rec->targetType), static_cast<std::uint32_t>(rec->targetId))
            : nullptr;
    if (rec->flags & kRunning)
    {
        // Reaching the target is tested before the end signal and the loop, so a hit wins when
        // several hold at once. The animation jumps just past the hit frame: with h = 7 and n = 15
        // it goes on from frame 8 of 15.
        if (target && sInMelee(unit, target))
        {
            rec->flags = 0;
            sSetSequenceFrame(unit, std::int64_t{h} + 1);
            sSetFrameCount(unit, n);
        }
        else if (rec->flags & kEnded)
        {
            // The recorded target's id is passed to the search as the one to leave out, -1 when
            // there was none. A neighbour in reach becomes the new target; otherwise the animation
            // is cut to one frame, except for two monster base ids.
            const std::int32_t last = rec->targetId == kNoTarget ? -1 : rec->targetType;
            CUnit* next = SkillsFindNextUnitInRadius(unit, unit->x, unit->y, 3, kBodies, last, nullptr);
            rec->flags = 0;
            if (next && sInMelee(unit, next))
                rec->targetId = static_cast<std::int32_t>(next->type),
                rec->targetType = static_cast<std::int32_t>(std::min<std::uint32_t>(next->id, INT32_MAX));
            else if (const MonStatsRecord* m = sMonStats(unit); !m || (m->nBaseId != 436 && m->nBaseId != 441))
                sSetFrameCount(unit, 1);
        }
        else if ((*sAnimPos(unit) >> 8) >= h)
        {
            // Still running at the hit frame: rewind and play the run again. Clearing the do flag
            // lets the action come round again, and each loop adds one afterimage up to two.
            sSetSequenceFrame(unit, 0);
            sSetFrameCount(unit, n);
            rec->flags = kRunning;
            unit->flags1 &= ~CUNIT_F1_DO_DONE;
            rec->secondId = std::min(rec->secondId + 1, 2);
        }
        return 1;
    }
    // The target was resolved above, so clearing the record here does not lose it.
    rec->flags = 0, rec->targetId = 0, rec->targetType = 0;
    sSetFrameCount(unit, n - (*sAnimPos(unit) >> 8));
    // This search leaves no unit out, so the nearby unit found may be any that fits the mask
    // within 3.
    if (!target)
        target = SkillsFindNextUnitInRadius(unit, unit->x, unit->y, 3, kBodies, -1, nullptr);
    if (!target)
        return 0;
    sFace(unit, target);
    return 1;
}

// Do 86: missiles scattered in a circle beside the unit, fewer at higher spreads.
int sDoCircleScatter(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    const std::int32_t cls = ClientSkillsGetChargedMissile(unit, skill);
    // Nothing is scattered in town; a unit without a room passes that test.
    if (!row || (unit->room && DungeonIsTownRoom(unit->room)) || !sValid(cls))
        return 0;
    const std::int64_t r = std::max(sCalc(row->nAurarangecalc, skill, level), 1);
    // Both radii are at least 1, so the division is defined. With r = 10 and r1 = 5 the ratio is
    // 4: a draw of 1 gives 4 attempts, 2 gives 2, 3 or 4 gives 1, and 5 to 18 give none.
    const std::int64_t r1 = std::max(sCalc(row->nAurarangecalc, skill, 1), 1);
    // A level from the server makes the radius: the count is bounded by the live missiles.
    const std::int64_t count =
        std::min<std::int64_t>(r * r / (r1 * r1) / (sDraw(unit) % 18 + 1), CLIENT_MISSILE_MAX);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_RANDOM_DIRECTION;
    p.owner = unit, p.source = unit;
    p.classId = cls, p.skill = skill, p.level = level;
    const std::int64_t cx = std::int64_t{unit->x} + 2, cy = std::int64_t{unit->y} + 2;
    // 2r + 1 values minus r cover -r to r, both ends included.
    const std::int64_t span = std::min<std::int64_t>(2 * r + 1, 0x7FFFFFFF);
    for (std::int64_t i = 0; i < count; ++i)
    {
        const std::int64_t dx = sDraw(unit) % span - r, dy = sDraw(unit) % span - r;
        // Points on or outside the circle use up an attempt, so fewer missiles than count may
        // appear. With r = 1 only the centre passes.
        if (dx * dx + dy * dy >= r * r)
            continue;
        p.x = Clamp32(cx + dx), p.y = Clamp32(cy + dy);
        CUnit* m = CreateClientMissile(p);
        // Drawn even when no missile was made, so a failed creation does not shift the draws that
        // follow.
        const std::uint32_t direction = sDraw(unit) & 63;
        // A failed creation ends the loop only when the missile limit is reached; otherwise the
        // next attempt goes on.
        if (m)
            PathSetDirection(Path(m), static_cast<std::int32_t>(direction));
        else if (ClientMissileCount() >= CLIENT_MISSILE_MAX)
            break;
    }
    return 1;
}
} // namespace

std::int32_t ClientSkillsFindHitFrame(CUnit* unit)
{
    // The first row with a nonzero event is the hit frame. A null unit, no sequence or no event
    // gives 7, and sDoCharge loops the run at this frame.
    std::uint32_t count = 0;
    const AnimSeqFrameRow* rows = unit ? sSequence(unit, &count) : nullptr;
    for (std::uint32_t i = 0; rows && i < count; ++i)
        if (rows[i].nEvent != 0)
            return static_cast<std::int32_t>(i);
    return kHitFrameWithoutEvent;
}

void ClientSkillsEndCharge(CUnit* unit, std::int32_t skill)
{
    if (!unit)
        return;
    CSkill* rec = CSkillsGetUsedSkill(unit);
    // The unit may have moved on to another skill, so the charge's own record is then fetched by
    // id.
    if (!rec || rec->id != skill)
        rec = CSkillsGetSkill(unit, skill);
    // Only marks the run; sDoCharge acts on the mark at its next call. A charge that is not
    // running gets no mark, but the state below is cleared either way.
    if (rec && (rec->flags & kRunning))
        rec->flags |= kEnded;
    CUnitSetStateBit(unit, kChargedState, false);
}

void ClientSkillsStepRunningCharge(CUnit* unit)
{
    const CSkill* rec = unit ? CSkillsGetUsedSkill(unit) : nullptr;
    const SkillsRecord* row = rec ? DataTblsGetSkillsRecord(rec->id) : nullptr;
    // Both the server and the client function must be the charge's. Once kEnded is set this step
    // stands aside and leaves the ending to the do call.
    if (!row || row->wSrvdofunc != kChargeFunction || !(rec->flags & kRunning) || (rec->flags & kEnded) ||
        ClientSkillsGetDoFn(row->wCltdofunc) != sDoCharge)
        return;
    // Before the hit frame nothing is done here; from it on, sDoCharge loops the run or stops it
    // at the target.
    if ((*sAnimPos(unit) >> 8) >= ClientSkillsFindHitFrame(unit))
        sDoCharge(unit, rec->id, 0);
}

void ClientSkillsFillWardenEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos)
{
    // The indexes are the function numbers that skill rows carry, so a routine moved to another
    // slot no longer answers to its rows. Other slots are left untouched.
    start[25] = sStartCharge;
    dos[34] = sDoAroundAhead;
    dos[35] = sDoPathMissile;
    dos[36] = sDoOnTarget;
    dos[37] = sDoCharge;
    dos[86] = sDoCircleScatter;
}
