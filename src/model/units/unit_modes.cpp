// Modes, animation set-up and stepping. The advance loops only over the frames actually
// passed and allocates nothing.
#include "model/units/unit_modes.h"

#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "platform/fatal.h"
#include "tables/anim/anim_data.h"
#include "tables/composit.h"
#include "tables/general_tables.h"
#include "tables/missiles.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/seed.h"

namespace
{
// Switches a unit's mode, sets up the animation for it and steps that animation, with positions,
// lengths and speeds in 8.8 fixed point. UnitsSetAnimMode stores the mode and calls
// UnitsInitAnimation; UnitsAdvanceAnimation then moves the unit on by one step and leaves any
// event it met in frameEvent. There are two ways of playing. A plain animation runs framePos up to
// frameCount and wraps. A sequence, marked by a non-null seqFrames on a player or monster, walks
// seqPos over rows that each give a mode and frame, while frameCount counts down what is left.
constexpr std::uint32_t kPlayerSeqMode = 18;
constexpr std::uint32_t kMonsterSeqMode = 14;
constexpr std::int32_t kItemFrames = 0x1100;
constexpr std::int32_t kMovingBaseClass = 110;

// Frame counts of the data are u32; keep the 8.8 value inside the word.
std::int32_t sFrames88(std::uint32_t frames)
{
    // The cap of 0x7FFFFF frames becomes 0x7FFFFF00, the largest whole frame count that stays
    // positive in the signed word.
    return static_cast<std::int32_t>((frames > 0x7FFFFFu ? 0x7FFFFFu : frames) << 8);
}

bool sPlaysSequence(const Unit* unit)
{
    // seqFrames alone switches between the two ways of playing, so it must be cleared whenever a
    // plain animation starts. Other unit types ignore it.
    return (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER) && unit->seqFrames;
}

const AnimSeqFrameRow* sRows(const Unit* unit) { return static_cast<const AnimSeqFrameRow*>(unit->seqFrames); }
std::uint32_t sRowCount(const Unit* unit)
{
    return unit->seqLength > 0 ? static_cast<std::uint32_t>(unit->seqLength) >> 8 : 0;
}

void sCheckFrameEvent(Unit* unit, std::int32_t frame)
{
    if (frame < 0 || frame >= static_cast<std::int32_t>(UNITS_FRAME_EVENT_LIMIT) || !unit->animData)
        return;
    const std::uint8_t event = unit->animData->nEvents[frame];
    // A frame without an event leaves frameEvent as it was, so when one step passes several frames
    // the last event among them is the one kept.
    if (event >= 1 && event <= 4)
        unit->frameEvent = event;
}

void sCheckFrames(Unit* unit, std::int32_t first, std::int32_t last)
{
    if (first < 0)
        first = 0;
    if (last >= static_cast<std::int32_t>(UNITS_FRAME_EVENT_LIMIT))
        last = UNITS_FRAME_EVENT_LIMIT - 1;
    for (std::int32_t f = first; f <= last; ++f)
        sCheckFrameEvent(unit, f);
}

void sInitObject(Unit* unit)
{
    const ObjectsRecord* row = DataTblsGetObjectRecord(static_cast<std::int32_t>(unit->classId));
    // Without a row or a valid mode, the unit keeps its earlier speed and frame count.
    if (!row || unit->mode >= OBJECT_MODES)
        return;
    const std::uint32_t m = unit->mode;
    unit->frameCount = row->dwFrameCnt[m];
    // The start frame is stored whole and needs the shift; the frame count above is already 8.8 in
    // the table.
    unit->framePos = static_cast<std::int32_t>(row->nStart[m]) << 8;
    const std::int32_t d = static_cast<std::int16_t>(row->wFrameDelta[m]);
    if (row->nSync)
    {
        UnitsSetAnimSpeed(unit, d);
        return;
    }
    std::int32_t r = 0;
    // Objects not marked as synchronous get a varied speed, so that they drift apart. A delta of
    // 256 gives 240 plus a SeedRandom draw for 32. Deltas below 8, negative ones included, skip
    // the draw.
    if ((d >> 3) > 0)
        r = SeedRandom(&unit->seed, d >> 3);
    UnitsSetAnimSpeed(unit, d - (d >> 4) + r);
}

void sInitFromAnimData(Unit* unit)
{
    // Drops any earlier sequence; otherwise UnitsAdvanceAnimation would go on stepping its rows.
    unit->seqFrames = nullptr;
    UnitsSetupAnimSpeed(unit);
    // A mode with no animation of its own lasts one frame: the default record's length
    // would hold a unit in it for a minute and more.
    if (AnimDataIsDefaultRecord(unit->animData))
        unit->frameCount = 256;
    else
        unit->frameCount = unit->animData ? sFrames88(unit->animData->dwFrames) : 0;
}

void sInitSequenceMode(Unit* unit)
{
    UnitsStartSequence(unit);
    if (!unit->seqFrames)
    {
        // No sequence for this skill and weapon: play the mode's own animation.
        sInitFromAnimData(unit);
        return;
    }
    // Has to follow UnitsStartSequence, which resets seqRate to 256 and would overwrite a rate set
    // earlier.
    UnitsSetupAnimSpeed(unit);
}

std::int32_t sHookUnitType(void* unit)
{
    const auto* u = static_cast<const Unit*>(unit);
    return u->unitType <= UNIT_MONSTER ? static_cast<std::int32_t>(u->unitType) : 2;
}
std::int32_t sHookSeqNum(void* unit)
{
    auto* u = static_cast<Unit*>(unit);
    return u->skills ? SkillsGetSeqNum(u, u->skills->used) : 0;
}
std::int32_t sHookWeaponClass(void* unit)
{
    auto* u = static_cast<Unit*>(unit);
    std::int32_t number = 0;
    CompositGetWeaponClass(u, u->inventory, &number, -1, true);
    return number;
}
const AnimSeqRecord* sHookMonsterSequence(void*, std::int32_t sequence)
{
    // The monster sequence rows have the player rows' layout; each thread keeps its copy.
    static_assert(sizeof(MonSeqRecord) == sizeof(AnimSeqFrameRow));
    // The returned pointer is good only until the next call on the same thread, which refills the
    // record. UnitsStartSequence copies what it needs at once and keeps just the pointer to the
    // table's rows.
    thread_local AnimSeqRecord record;
    const MonSeqAnimRecord* mon = DataTblsGetMonSeq(sequence);
    if (!mon || !mon->pFrames)
        return nullptr;
    record.pFrames = reinterpret_cast<const AnimSeqFrameRow*>(mon->pFrames);
    record.dwFrames = mon->dwFrames;
    record.dwFrames2 = mon->dwFrames2;
    return &record;
}
} // namespace

void UnitsInstallAnimSeqHooks()
{
    static const AnimSeqUnitHooks kHooks{sHookUnitType, sHookSeqNum, sHookWeaponClass, sHookMonsterSequence};
    AnimSeqSetUnitHooks(&kHooks);
}

int UnitsSetAnimMode(Unit* unit, std::uint32_t mode)
{
    if (!unit || unit->unitType == UNIT_TILE)
        return 0;
    // Setting the mode a unit already has marks it as changed but does not restart its animation,
    // and returns 0. A monster in mode 1 is not even marked.
    if (unit->mode == mode)
    {
        if (unit->unitType == UNIT_MONSTER && mode == 1)
            return 0;
        UnitsMarkUpdated(unit);
        unit->flags |= UNITFLAG_MODE_CHANGED;
        return 0;
    }
    UnitsMarkUpdated(unit);
    unit->flags |= UNITFLAG_MODE_CHANGED;
    // The mode is stored first because UnitsInitAnimation reads it. That call comes last, since it
    // can add a stat list flagged STATLIST_ENDS_WITH_MODE that belongs to the new mode and not to
    // the one just left.
    unit->mode = mode;
    StatsUpdateStateLists(unit);
    UnitsInitAnimation(unit);
    return 1;
}

std::uint32_t UnitsGetShownMode(const Unit* unit)
{
    if (!unit)
        return 0;
    return sPlaysSequence(unit) ? unit->seqMode : unit->mode;
}

std::int32_t UnitsIsInMovingMode(const Unit* unit)
{
    if (!unit)
        return 0;
    MX_CHECK(unit->unitType != UNIT_MISSILE);
    if (unit->unitType == UNIT_PLAYER)
    {
        // The shown mode makes a player count as moving while a sequence row draws a moving mode.
        // Monsters below are judged by their own mode only.
        const std::uint32_t m = UnitsGetShownMode(unit);
        return m == 2 || m == 3 || m == 6 ? 1 : 0;
    }
    if (unit->unitType != UNIT_MONSTER)
        return 0;
    if (unit->mode == 2 || unit->mode == 15)
        return 1;
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    // Modes 8 and 9 count as moving just for monsters whose base class is kMovingBaseClass.
    return (unit->mode == 8 || unit->mode == 9) && mon && mon->nBaseId == kMovingBaseClass ? 1 : 0;
}

int UnitsIsInMovingModeBool(const Unit* unit) { return UnitsIsInMovingMode(unit) ? 1 : 0; }

void UnitsAddRunVelocityStat(Unit* unit, std::int32_t playerClass)
{
    std::int32_t walk = 0, run = 0;
    UnitsGetWalkRunVelocity(nullptr, playerClass, &walk, &run);
    // A list with nothing in it would never be linked, and so never freed.
    if (!unit || walk == 0)
        return;
    StatList* list = StatsAllocList(unit->pool, STATLIST_ENDS_WITH_MODE, 0, unit->unitType, unit->unitId);
    // The bonus is how much faster running is than walking, in percent: walk 6 and run 9 give 900
    // / 6 - 100 = 50. The return above also keeps a walk of 0 from being the divisor.
    StatsSetStatInList(list, UNITS_STAT_RUN_BONUS, run * 100 / walk - 100, 0);
    StatsAddListToUnit(unit, list, 1);
}

int UnitsInitAnimation(Unit* unit)
{
    if (!unit)
        return 0;
    unit->frameEvent = 0;
    unit->framePos = UnitsGetAttackStartFrame(unit) << 8;
    // The effective form chooses the branch, so a disguised player can be set up as a monster. The
    // frame position set just before is only a default, which the object branch and item mode 3
    // replace.
    const UnitForm f = UnitsGetEffectiveForm(unit);
    switch (f.type)
    {
    case UNIT_PLAYER:
        if (f.mode == 3 || f.mode == 19)
            UnitsAddRunVelocityStat(unit, static_cast<std::int32_t>(f.classId));
        if (f.mode == kPlayerSeqMode)
            sInitSequenceMode(unit);
        else
            sInitFromAnimData(unit);
        break;
    case UNIT_MONSTER:
        // A player in monster form still runs at the speeds of its own class, so the unit's
        // classId is passed and not the form's.
        if (unit->unitType == UNIT_PLAYER && (f.mode == 13 || f.mode == 15))
            UnitsAddRunVelocityStat(unit, static_cast<std::int32_t>(unit->classId));
        if (f.mode == kMonsterSeqMode)
            sInitSequenceMode(unit);
        else
            sInitFromAnimData(unit);
        break;
    case UNIT_OBJECT:
        sInitObject(unit);
        break;
    case UNIT_MISSILE:
    {
        const MissilesRecord* row = DataTblsGetMissilesRecord(static_cast<std::int32_t>(unit->classId));
        if (!row)
            return 0;
        // A table rate of 1024 is one frame per step; 512 gives 128, half a frame.
        UnitsSetAnimSpeed(unit, row->nAnimRate * 256 / 1024);
        unit->frameCount = static_cast<std::int32_t>(row->nAnimLen) << 8;
        break;
    }
    case UNIT_ITEM:
        if (unit->mode == 3)
        {
            // Holds the item still on frame 16, the last of 17. With speed 0 the position never
            // reaches the count, so UnitsIsAnimationDone stays 0. Mode 5 plays the same 17 frames
            // at one per step.
            unit->animSpeed = 0;
            unit->frameCount = kItemFrames;
            unit->framePos = 0x1000;
        }
        else if (unit->mode == 5)
        {
            unit->animSpeed = 256;
            unit->frameCount = kItemFrames;
        }
        break;
    default:
        break;
    }
    return 1;
}

void UnitsAdvanceAnimation(Unit* unit)
{
    if (!unit)
        return;
    unit->frameEvent = 0;
    if (sPlaysSequence(unit))
    {
        unit->flags &= ~UNITFLAG_SEQ_MODE_CHANGED;
        const std::int32_t old = unit->seqPos;
        unit->seqPos += unit->seqRate;
        if (unit->seqLength > 0 && unit->seqPos >= unit->seqLength)
            unit->seqPos -= unit->seqLength;
        // Counts down what is left to play, apart from seqPos, so the rows can loop while the
        // sequence still comes to an end.
        unit->frameCount -= unit->seqRate;
        if (UnitsUpdateSequenceFrame(unit, old))
            unit->flags |= UNITFLAG_SEQ_MODE_CHANGED;
        return;
    }
    const std::int32_t count = unit->frameCount;
    if (count <= 0)
    {
        // Nothing to play: stay on the first frame.
        unit->framePos = 0;
        return;
    }
    const std::int32_t old = unit->framePos;
    std::int32_t pos = old + unit->animSpeed;
    // A step of a whole frame or more starts checking after the old frame, which the last step
    // covered. From 256 at speed 600 the position is 856, so frames 2 and 3 are checked and none
    // is skipped. A slower step starts at the old frame again.
    std::int32_t first = (old >> 8) + (unit->animSpeed > 255 ? 1 : 0);
    if (pos >= count)
    {
        std::int32_t start = UnitsGetAttackStartFrame(unit) << 8;
        // A start frame at or past the end would never let the wrap finish.
        if (start >= count)
            start = 0;
        while (pos >= count)
        {
            // Frames up to the end are checked before the wrap, then checking resumes from 0. With
            // a count of 2048, start 0 and speed 600, position 1792 goes to 2392 and wraps to 344,
            // and frames 0 and 1 are checked.
            sCheckFrames(unit, first, (count >> 8) - 1);
            pos = pos - count + start;
            first = 0;
        }
    }
    unit->framePos = pos;
    sCheckFrames(unit, first, pos >> 8);
}

void UnitsStepAnimFrame(Unit* unit)
{
    if (!unit)
        return;
    // Plain stepping: no frame events, no sequence and no start frame on the wrap.
    unit->framePos += unit->animSpeed;
    if (unit->framePos >= unit->frameCount)
        unit->framePos -= unit->frameCount;
}

void UnitsStepAnimFrameInRange(Unit* unit, std::int32_t firstFrame, std::int32_t endFrame)
{
    if (!unit)
        return;
    unit->framePos += unit->animSpeed;
    // endFrame is exclusive. In the range 3 to 6, a position of 0x620 goes back to 0x320, keeping
    // its fraction.
    if (unit->framePos >= endFrame << 8)
        unit->framePos -= (endFrame - firstFrame) << 8;
}

int UnitsIsAnimationDone(const Unit* unit)
{
    MX_CHECK(unit);
    if (sPlaysSequence(unit))
        return unit->frameCount < 1 ? 1 : 0;
    // True one step early, when the next advance would reach the end: position 1792 at speed 256
    // is done for a count of 2048. The sum is 64-bit because a capped frame count leaves almost no
    // room above it.
    return std::int64_t(unit->framePos) + unit->animSpeed >= unit->frameCount ? 1 : 0;
}

static std::int32_t sObjectFrameCount(const Unit* unit)
{
    const ObjectsRecord* row = DataTblsGetObjectRecord(static_cast<std::int32_t>(unit->classId));
    return row && unit->mode < OBJECT_MODES ? row->dwFrameCnt[unit->mode] : 0;
}

void UnitsGetAnimFrame(const Unit* unit, std::int32_t* frame, std::int32_t* count)
{
    MX_CHECK(unit);
    // Objects take the count from the table row for their current mode. For a unit in a sequence,
    // frameCount is what remains, so the count returned shrinks as it plays.
    const std::int32_t c = unit->unitType == UNIT_OBJECT ? sObjectFrameCount(unit) : unit->frameCount;
    if (frame)
        *frame = unit->framePos >> 8;
    if (count)
        *count = c >> 8;
}

void UnitsGetAnimFramePos(const Unit* unit, std::int32_t* pos, std::int32_t* count)
{
    std::int32_t p = 0, c = 0;
    // Unlike UnitsGetAnimFrame, this accepts a null unit and reports zeros, and it keeps the 8.8
    // fractions.
    if (unit)
    {
        p = unit->framePos;
        c = unit->unitType == UNIT_OBJECT ? sObjectFrameCount(unit) : unit->frameCount;
    }
    if (pos)
        *pos = p;
    if (count)
        *count = c;
}

std::uint8_t UnitsGetFrameEvent(const Unit* unit, std::int32_t frame)
{
    MX_CHECK(unit);
    if (frame < 0 || frame >= static_cast<std::int32_t>(UNITS_FRAME_EVENT_LIMIT))
        return 0;
    const bool playerSeq = unit->unitType == UNIT_PLAYER && unit->mode == kPlayerSeqMode;
    const bool anySeq =
        (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER) && unit->mode == kMonsterSeqMode;
    // In the sequence modes the frame number counts rows of the sequence, so it is turned into an
    // 8.8 position; otherwise it indexes the animation's own event table.
    if (playerSeq || anySeq)
        return static_cast<std::uint8_t>(AnimSeqGetFrameEvent(sRows(unit), sRowCount(unit), frame << 8, nullptr));
    return unit->animData ? unit->animData->nEvents[frame] : 0;
}

void UnitsStartSequence(Unit* unit)
{
    if (!unit)
        return;
    // The static initialiser installs the hooks once, even with several threads, and before the
    // record lookup below that works through them.
    static const bool installed = (UnitsInstallAnimSeqHooks(), true);
    (void)installed;
    const AnimSeqRecord* record = AnimSeqGetUnitRecord(unit);
    if (!record || !record->pFrames)
    {
        unit->seqFrames = nullptr;
        return;
    }
    unit->seqFrames = record->pFrames;
    // seqLength is one pass over the rows and frameCount the time to play. They come from separate
    // fields and may differ, in which case the rows repeat or are cut short.
    unit->seqLength = sFrames88(record->dwFrames);
    unit->seqPos = 0;
    unit->seqRate = 256;
    unit->frameCount = sFrames88(record->dwFrames2);
    // Needs the rows, length and position set above. The flag is then raised without looking at
    // the result, so a new sequence counts as a mode change even if its first row shows the same
    // mode.
    UnitsUpdateSequenceFrame(unit, 0);
    unit->flags |= UNITFLAG_SEQ_MODE_CHANGED;
}

int UnitsUpdateSequenceFrame(Unit* unit, std::int32_t fromPos)
{
    if (!unit)
        return 0;
    // Read before seqMode is overwritten, so that the return value can tell whether the new row
    // shows another mode.
    const std::uint32_t before = UnitsGetShownMode(unit);
    std::int32_t mode = 0, frame = 0, dir = 0, event = 0;
    AnimSeqGetFrameData(sRows(unit), sRowCount(unit), unit->seqPos, fromPos, &mode, &frame, &dir, &event);
    unit->seqMode = static_cast<std::uint32_t>(mode);
    unit->framePos = frame << 8;
    unit->frameEvent = static_cast<std::uint8_t>(event);
    return UnitsGetShownMode(unit) != before ? 1 : 0;
}

std::int32_t UnitsSetSequenceFrame(Unit* unit, std::int32_t frame)
{
    MX_CHECK(unit);
    const std::int32_t fraction = unit->seqPos & 0xFF;
    // Jumps to a row but keeps the part of the frame already played: 0x2C0 moved to row 5 becomes
    // 0x5C0, and 192 is returned. The shown mode and framePos stay on the old row until
    // UnitsUpdateSequenceFrame runs, and frameCount is not adjusted.
    unit->seqPos = (frame << 8) | fraction;
    return fraction;
}
