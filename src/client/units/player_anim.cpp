/*
 * Turns a player's mode into a running animation, with length and position kept in 1/256 frames.
 * Starting one takes the frame count and base rate from the used skill's sequence rows in mode 18,
 * or else from the animation record, and then scales the rate by the unit's stats. The event
 * lookup chooses between the same two sources by the same test, so its frames match the length
 * that was set up. Mode, used skill and stats must therefore be in place before the animation
 * starts.
 */
#include "client/units/player_anim.h"

#include <algorithm>

#include "client/looks/unit_gfx_info.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/units/unit_anim_rate.h"
#include "tables/anim/anim_data.h"
#include "tables/composit.h"
#include "tables/skills.h"

namespace
{
constexpr std::int32_t kSequenceMode = 18, kCastMode = 10, kHitMode = 4, kBlockMode = 9, kKnockBackMode = 19;
constexpr std::int32_t kBlockState = 101;
// Percentage points taken off the attack speed in mode 18.
constexpr std::int32_t kSequencePenalty = 30;
constexpr std::uint32_t kMaxFrames = 1024;

const SkillsRecord* sUsedRow(CUnit* unit)
{
    const CSkill* used = CSkillsGetUsedSkill(unit);
    return used ? DataTblsGetSkillsRecord(used->id) : nullptr;
}

std::int32_t sWeaponNumber(CUnit* unit, std::int32_t mode)
{
    return CompositGetWeaponClassNumber(GfxGetUnitWeaponClass(unit, mode));
}

// The rows of the sequence the skill in use plays in mode 18; null when it has none.
const AnimSeqRecord* sSequence(CUnit* unit)
{
    if (unit->mode != kSequenceMode)
        return nullptr;
    const SkillsRecord* row = sUsedRow(unit);
    return row && row->nSeqnum ? AnimSeqGetPlayerRecord(row->nSeqnum, sWeaponNumber(unit, -1)) : nullptr;
}

std::int32_t sBonus(CUnit* unit, std::int32_t row)
{
    // The same row picks the stat and the way it is diminished, so the two always belong together.
    return UnitsDiminishSpeedBonus(row, CStatsGetUnitStat(unit, UnitsSpeedBonusStat(row)));
}

// The first frame of a plain attack of the first two classes: bare hands skip one frame, the
// one- and two-handed weapons two.
std::int32_t sStartFrame(CUnit* unit)
{
    const std::int32_t mode = unit->mode;
    if ((mode != 7 && mode != 8) || unit->classId > 1)
        return 0;
    const std::int32_t weapon = sWeaponNumber(unit, mode);
    if (weapon == 0)
        return 1;
    // Weapon number 1 and numbers above 6 start at frame 0 like the other modes.
    return weapon >= 2 && weapon <= 6 ? 2 : 0;
}
} // namespace

// The order of the tests matters: cast, hit, block and knock-back are settled by mode number
// before the mode flags are looked at, and the first matching branch wins.
std::int32_t PlayerAnimSpeed(CUnit* unit, std::int32_t mode, std::uint32_t rate)
{
    const SkillsRecord* used = sUsedRow(unit);
    const auto flags = UnitsGetModeFlags(0, unit->classId, static_cast<std::uint32_t>(mode));
    // A sequence that stands for a cast is timed as one, so it gets the cast bonus and not the
    // sequence penalty below. A bonus of 50 gives 150 percent, one of 90 stops at 175.
    if (mode == kCastMode || (mode == kSequenceMode && used && used->nSeqtrans == kCastMode))
        return UnitsScaleAnimRate(std::min(100 + sBonus(unit, UNITS_BONUS_CAST), 175), rate);
    if (mode == kHitMode)
        return UnitsScaleAnimRate(50 + std::int64_t{sBonus(unit, UNITS_BONUS_HIT_RECOVERY)}, rate);
    if (mode == kBlockMode)
    {
        // With a bonus of 30 and a rate of 256 this gives 80 * 256 / 100 = 204, and with state 101
        // held 332, before the clamp. The lower limit of 1 keeps the block moving.
        const std::int64_t base = CUnitHasState(unit, kBlockState) ? 100 : 50;
        const std::int64_t v = (sBonus(unit, UNITS_BONUS_BLOCK) + base) * std::int64_t{rate} / 100;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 1, UNITS_ANIM_SPEED_MAX));
    }
    if (mode == kKnockBackMode)
        return UnitsGetModeAnimRate(0, unit->classId, static_cast<std::uint32_t>(mode));
    const CSkill* skill = CSkillsGetUsedSkill(unit);
    // A skill mode whose used skill has flag bit 0 runs at movement speed. This branch takes the
    // table's rate for the class and mode and ignores the rate passed in.
    if ((flags & UNITMODE_MOVING) || ((flags & UNITMODE_SKILL) && skill && (skill->flags & 0x1)))
    {
        // The floor of 25 percent keeps slowing effects from stopping the movement.
        const std::int64_t b = std::max<std::int64_t>(25, std::int64_t{sBonus(unit, UNITS_BONUS_MOVE)} +
                                                              CStatsGetUnitStat(unit, UNITS_STAT_RUN_BONUS));
        const std::int64_t r = UnitsGetModeAnimRate(0, unit->classId, static_cast<std::uint32_t>(mode));
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(r * b / 100, 0, UNITS_ANIM_SPEED_MAX));
    }
    if ((flags & UNITMODE_ATTACK) ||
        ((flags & UNITMODE_SKILL_ATTACK) && used && DataTblsSkillHasFlag(used, SKILLS_FLAG_USE_ATTACK_RATE)))
    {
        std::int64_t b =
            std::int64_t{sBonus(unit, UNITS_BONUS_ATTACK)} + CStatsGetUnitStat(unit, UNITS_STAT_ATTACK_RATE);
        // Taken off before the clamp, so speed above the limit can absorb it: 210 becomes 180 and
        // still ends at 175, while 100 becomes 70.
        if (mode == kSequenceMode)
            b -= kSequencePenalty;
        return UnitsScaleAnimRate(std::clamp<std::int64_t>(b, 15, 175), rate);
    }
    if (flags & UNITMODE_DEATH)
        return static_cast<std::int32_t>(std::min<std::uint32_t>(rate, UNITS_ANIM_SPEED_MAX));
    return UnitsScaleAnimRate(std::clamp(CStatsGetUnitStat(unit, UNITS_STAT_OTHER_RATE), 15, 175), rate);
}

void PlayerStartAnimation(CUnit* unit)
{
    CPlayerData* d = unit ? unit->player : nullptr;
    if (!d)
        return;
    // Cleared before any return below, so that an event of the former mode does not carry over.
    d->frameEvent = 0;
    std::uint32_t frames = 0, rate = 0;
    if (const AnimSeqRecord* seq = sSequence(unit))
        frames = seq->dwFrames, rate = ANIM_DATA_NORMAL_SPEED;
    else if (const AnimDataRecord* rec = GfxGetUnitAnimData(unit, -1))
        frames = rec->dwFrames, rate = rec->dwSpeed;
    // Reached without a record and also with one of zero frames. A speed of 256 advances one whole
    // frame per step.
    if (!frames)
    {
        d->animLength = CPLAYER_STAND_IN_FRAMES * 256;
        d->animSpeed = 256;
        d->animPos = 0;
        return;
    }
    // Capped while still unsigned, so the cast and the multiplication cannot overflow: 1024 frames
    // make 262144.
    d->animLength = static_cast<std::int32_t>(std::min(frames, kMaxFrames)) * 256;
    d->animSpeed = PlayerAnimSpeed(unit, unit->mode, rate);
    const std::int32_t start = sStartFrame(unit) * 256;
    // A start at or past the end would leave nothing to play.
    d->animPos = start < d->animLength ? start : 0;
}

std::uint8_t PlayerAnimEvent(CUnit* unit, std::int32_t first, std::int32_t last)
{
    std::uint8_t event = 0;
    first = std::max(first, 0);
    if (const AnimSeqRecord* seq = sSequence(unit))
    {
        // A sequence of zero frames makes last -1, and the loop does not run.
        last = std::min(last, static_cast<std::int32_t>(seq->dwFrames) - 1);
        for (std::int32_t f = first; f <= last; ++f)
            if (seq->pFrames[f].nEvent >= 1 && seq->pFrames[f].nEvent <= 4)
                event = seq->pFrames[f].nEvent;
        return event;
    }
    const AnimDataRecord* rec = GfxGetUnitAnimData(unit, -1);
    if (!rec)
        return first <= 1 && last >= 1 ? 1 : 0;
    // The record holds events for a fixed number of frames, so later frames of a longer animation
    // are not looked up.
    last = std::min({last, static_cast<std::int32_t>(rec->dwFrames) - 1,
                     static_cast<std::int32_t>(ANIM_DATA_EVENT_FRAMES) - 1});
    for (std::int32_t f = first; f <= last; ++f)
        if (rec->nEvents[f] >= 1 && rec->nEvents[f] <= 4)
            event = rec->nEvents[f];
    return event;
}
