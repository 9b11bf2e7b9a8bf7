/*
 * Turns what players, monsters and objects do into sound requests. Mode changes, footsteps,
 * ambient updates and voice events work out a sound id from tables and pass it to sPlay, which
 * starts the sound and notes the request in a ring for UnitSndTakeRequests. One shared state holds
 * the ring, the seed for chance sounds and the frame stamps that space voices out, while stamps of
 * a single unit live in that unit's own data. Footsteps are found by comparing neighbouring
 * animation positions, so their update has to run every frame or steps are lost.
 */
#include "client/effects/unit_sounds.h"

#include <cstdlib>

#include "client/act/game_clock.h"
#include "client/skills/client_skills.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"
#include "levels/dungeon.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"

namespace
{
// Swing sound and base delay, indexed by the low four bits of a hit class. Those bits reach 15 but
// there are 14 rows, so every lookup checks the range first; a row of zeros means no swing sound.
constexpr int kSwingRows = 14;
constexpr std::int32_t kSwing[kSwingRows][2] = {{0, 0},   {251, 6}, {262, 6}, {268, 6}, {274, 8},
                                                {280, 8}, {286, 6}, {292, 8}, {268, 6}, {298, 6},
                                                {0, 0},   {0, 0},   {0, 0},   {0, 0}};
constexpr int kClasses = 7;
// Per player class: voices 19, 21, 22, 23, 20 and 24.
constexpr std::int32_t kVoices[kClasses][6] = {
    {2953, 2957, 2955, 2934, 2936, 2959}, {3265, 3269, 3267, 3246, 3248, 3271},
    {3109, 3113, 3111, 3090, 3092, 3115}, {3187, 3191, 3189, 3168, 3170, 3193},
    {3031, 3035, 3033, 3012, 3014, 3037}, {3421, 3425, 3423, 3402, 3404, 3427},
    {3343, 3347, 3345, 3324, 3326, 3349}};
// Per player class: the get-hit and death lines and the footstep base.
constexpr std::int32_t kBodySounds[kClasses][3] = {{2878, 2883, 2768}, {2910, 2915, 2720}, {2894, 2899, 2720},
                                                   {2886, 2891, 2768}, {2902, 2907, 2816}, {2926, 2931, 2720},
                                                   {2918, 2923, 2720}};
constexpr std::uint32_t kRepeatFrames = 75;
constexpr int kKept = 256;

// One instance serves all units. The frame stamps are compared by unsigned subtraction, which
// stays right when the counter wraps.
struct State
{
    std::int32_t lastVoice = 0;
    std::uint32_t lastVoiceFrame = 0;
    UnitSoundRequest kept[kKept]{};
    // The oldest kept request is at first, and count never exceeds kKept.
    int first = 0, count = 0;
    // idleSpacing is the least gap in frames between idle sounds of any two monsters. lastVoiceAny
    // is stamped by hits, player blocks and monster attack voices, and holds back further attack
    // voices.
    std::uint32_t lastIdleFrame = 0, idleSpacing = 90, lastVoiceAny = 0;
    Seed seed{1, SEED_START_HIGH};
    std::uint32_t (*frames)() = nullptr;
} s;

std::uint32_t sNow() { return s.frames ? s.frames() : GetGameFrameCount(); }

// An id of zero or less means no sound and is neither played nor kept, so callers can pass table
// values on unchecked.
void sPlay(std::int32_t id, CUnit* unit, std::uint32_t delay)
{
    if (id <= 0)
        return;
    PlayGameSound(id, unit, delay, 0, 0);
    // In a full ring this slot is the oldest one: with first 0 and count 256 it is slot 0, which
    // is overwritten, and first then moves to 1. A request without a unit is kept as type 6 with
    // id 0.
    UnitSoundRequest& r = s.kept[(s.first + s.count) % kKept];
    r = {id, unit ? unit->type : 6u, unit ? unit->id : 0u, delay};
    if (s.count < kKept)
        ++s.count;
    else
        s.first = (s.first + 1) % kKept;
}

// Gives the column of an event in kVoices, or -1 if it has none. The columns are not in numeric
// order, since event 20 comes after 23.
int sVoiceColumn(std::int32_t event)
{
    switch (event)
    {
    case 19:
        return 0;
    case 21:
        return 1;
    case 22:
        return 2;
    case 23:
        return 3;
    case 20:
        return 4;
    case 24:
        return 5;
    default:
        return -1;
    }
}
} // namespace

// Gives 0 for a row without a sound and -1 for 14 and 15, which have no row; UnitSndPlaySwing
// stays silent on both.
std::int32_t UnitSndGetModeEntry(std::uint32_t hitClass)
{
    const std::uint32_t n = hitClass & 0xF;
    return n < kSwingRows ? kSwing[n][0] : -1;
}

std::int32_t UnitSndGetSwingDelay(std::uint32_t hitClass)
{
    const std::uint32_t n = hitClass & 0xF;
    return n < kSwingRows ? kSwing[n][1] : -1;
}

// Adds half a frame to the delay in 8.8 fixed point and divides by the animation speed. A delay of
// 6 becomes 1536 + 128 = 1664, which gives 6 at speed 256, 13 at 128 and 3 at 512. A negative
// delay counts as 0, and a speed of zero or less as 1 so that the division stays defined.
std::uint32_t UnitSndScaleDelay(std::int32_t delay, std::int32_t animSpeed)
{
    const std::uint32_t speed = animSpeed > 0 ? static_cast<std::uint32_t>(animSpeed) : 1u;
    return ((static_cast<std::uint32_t>(delay < 0 ? 0 : delay) << 8) | 128u) / speed;
}

std::int32_t UnitSndGetBlockSound(std::uint32_t hitClass)
{
    const std::uint32_t n = hitClass & 0xF;
    return n >= 1 && n <= 9 ? 398 : n == 10 || n == 11 ? 401 : 0;
}

// The low four bits of the hit class choose the weapon's sound and the high four the second sound,
// which may depend on whether the weapon had one. In mode 1, 0x31 gives 321 and 362, while 0x30
// gives no weapon sound and 359. Both outputs are written on every path, with 0 for silence.
void UnitSndGetHitSounds(std::uint32_t hitClass, bool bodily, std::int32_t mode, bool critter,
                         std::int32_t* weaponHit, std::int32_t* hitKind)
{
    std::int32_t w = 0, k = 0;
    if (!critter)
    {
        switch (hitClass & 0xF)
        {
        case 1:
            w = 321;
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            w = 341;
            break;
        case 6:
        case 7:
            w = 335;
            break;
        case 8:
        case 9:
            w = 329;
            break;
        case 10:
        case 11:
            w = 347;
            break;
        case 12:
            w = 325;
            break;
        default:
            break;
        }
        switch (hitClass & 0xF0)
        {
        case 16:
            k = w ? 379 : 0;
            break;
        case 32:
            k = w ? 356 : 353;
            break;
        case 48:
            // A bodily hit in mode 0 drops the second sound if the weapon has one, so 0x31 then
            // gives 321 alone. The case of 80 follows the same rule but uses 376 for everything
            // else.
            k = !w ? 359 : (!bodily || mode != 0) ? 362 : 0;
            break;
        case 64:
            k = w ? 372 : 368;
            break;
        case 80:
            k = (w && bodily && mode == 0) ? 0 : 376;
            break;
        case 96:
            k = 382;
            break;
        case 112:
            k = 395;
            break;
        case 128:
            k = 2390;
            break;
        case 176:
            k = 391;
            break;
        default:
            break;
        }
    }
    *weaponHit = w;
    *hitKind = k;
}

// The table's delay is scaled by the animation speed, so the sound keeps its place in a faster or
// slower swing.
void UnitSndPlaySwing(CUnit* unit, std::uint32_t hitClass, std::int32_t animSpeed, bool withDelay)
{
    const std::int32_t sound = UnitSndGetModeEntry(hitClass);
    if (!unit || sound <= 0)
        return;
    sPlay(sound, unit, withDelay ? UnitSndScaleDelay(UnitSndGetSwingDelay(hitClass), animSpeed) : 0);
}

// Returns the id of the line it started, or 0 if it started none. The frame is compared with the
// one stored by the last call, so callers must take it from the same counter.
std::int32_t UnitSndPlayVoiceEvent(CUnit* unit, std::int32_t event, std::uint32_t frame)
{
    if (!unit || unit->type != CUNIT_PLAYER || unit->classId >= kClasses)
        return 0;
    const int column = sVoiceColumn(event);
    if (column < 0)
        return 0;
    const std::int32_t sound = kVoices[unit->classId][column];
    // The same line is not said again within three seconds.
    if (sound == s.lastVoice && frame - s.lastVoiceFrame < kRepeatFrames)
        return 0;
    // Only the latest line is remembered, and all players share it. A different line passes at
    // once, and after it the earlier one may be said again.
    s.lastVoice = sound;
    s.lastVoiceFrame = frame;
    sPlay(sound, unit, 0);
    return sound;
}

bool UnitSndFootstepDue(std::uint32_t framesSinceLast, std::int32_t frameCount, std::int32_t steps,
                        std::int32_t animSpeed)
{
    if (animSpeed <= 0 || steps <= 0)
        return false;
    if (steps < 2)
        return true;
    // Step period P = C / (n * s) frames; nothing before two thirds of it.
    const std::int64_t period3 = 3LL * framesSinceLast * steps * animSpeed;
    // Multiplying out avoids a division, and 64 bits leave room for a long gap. With a length of
    // 4096, 2 steps and speed 256 the period is 8 frames: after 5 frames 7680 is below 8192, after
    // 6 frames 9216 is not, so the sixth frame is the first that may step.
    return period3 >= 2LL * frameCount;
}

namespace
{
// Levels that share one entry event. Unused slots are zero and sGroupOf skips them, so level 0
// matches no group.
struct LevelSpeechGroup
{
    std::int32_t levels[10];
    std::int32_t condition, event;
};
constexpr LevelSpeechGroup kLevelSpeech[] = {
    {{17}, 2, 38},     {{34, 35, 36, 37}, 6, 40},
    {{8}, 1, 41},      {{29, 30, 31}, 6, 42},
    {{26, 27}, 3, 43}, {{20, 21, 22, 23, 24, 25}, 5, 44},
    {{38}, 6, 46},     {{2, 3, 4, 5, 6, 7}, 1, 47},
    {{74}, 12, 55},    {{58}, 13, 56},
    {{110}, 31, 76},   {{120}, 35, 78},
    {{121}, 34, 77},   {{132}, 36, 79},
};
constexpr std::int32_t kLevelSlots = 256;
constexpr std::uint32_t kSpeechSpacing = 63;

// The marks are indexed by level id, so an id has to be checked against kLevelSlots before it is
// used here.
struct LevelSpeechState
{
    bool spoken[kLevelSlots] = {};
    std::int32_t lastLevel = 0;
    bool (*condition)(std::int32_t) = nullptr;
} sSpeech;

const LevelSpeechGroup* sGroupOf(std::int32_t level)
{
    for (const LevelSpeechGroup& g : kLevelSpeech)
        for (std::int32_t l : g.levels)
            if (l && l == level)
                return &g;
    return nullptr;
}
} // namespace

// Works on a change of level, not on every frame spent in it. Returns the event of the level's
// group, or 0 if a check fails.
std::int32_t UnitSndLevelEntrySpeech(CUnit* player)
{
    const std::int32_t level = player ? player->levelId : 0;
    if (level <= 0 || level >= kLevelSlots || level == sSpeech.lastLevel)
        return 0;
    // Stored ahead of the remaining checks, so a refused entry is not tried again on the next
    // frame in the same level.
    sSpeech.lastLevel = level;
    const LevelSpeechGroup* g = sSpeech.spoken[level] ? nullptr : sGroupOf(level);
    if (!g)
        return 0;
    // The mark covers the whole group: entering level 35 also uses up 34, 36 and 37 until
    // UnitSndReset.
    for (std::int32_t l : g->levels)
        if (l > 0 && l < kLevelSlots)
            sSpeech.spoken[l] = true;
    const std::uint32_t now = sNow();
    // Without a condition source nothing gets past this line. The gap is measured from the last
    // voice line of any player.
    if (!sSpeech.condition || !sSpeech.condition(g->condition) || now - s.lastVoiceFrame < kSpeechSpacing ||
        IsSpeechPlaying(player))
        return 0;
    UnitSndPlayVoiceEvent(player, g->event, now);
    return g->event;
}

void UnitSndSetQuestConditionSource(bool (*test)(std::int32_t condition)) { sSpeech.condition = test; }

// Clears the stamps and the level marks. The kept requests, the seed and the two installed
// function pointers stay as they are.
void UnitSndReset()
{
    for (bool& b : sSpeech.spoken)
        b = false;
    sSpeech.lastLevel = 0;
    s.lastVoice = 0;
    s.lastVoiceFrame = 0;
    s.lastIdleFrame = 0;
    s.idleSpacing = 90;
    s.lastVoiceAny = 0;
}

void UnitSndPlay(std::int32_t id, CUnit* unit, std::uint32_t delay) { sPlay(id, unit, delay); }

void UnitSndSetFrameSource(std::uint32_t (*frames)()) { s.frames = frames; }

namespace
{
// Picks the most specific sound row: a super unique's own, then the one for minions and monsters
// with modifiers, then the class's plain row. A special row that is not set falls through to the
// next, and 0xFFFF in the plain row means the monster has no sounds.
const MonSoundsRecord* sMonSounds(CUnit* unit)
{
    if (!CMonsterClassIsValid(unit->classId))
        return nullptr;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    if (CMonsterTestFlag(unit, CMONSTER_F_SUPER_UNIQUE))
        if (const SuperUniquesRecord* su = DataTblsGetSuperUniqueRecord(CMonsterGetSuperUniqueIndex(unit)))
            if (su->nMonSound > 0)
                return DataTblsGetMonSoundsRecord(su->nMonSound);
    if (CMonsterTestFlag(unit, CMONSTER_F_MINION | CMONSTER_F_MODIFIERS) && row->wUMonSound > 0 &&
        row->wUMonSound != 0xFFFF)
        return DataTblsGetMonSoundsRecord(row->wUMonSound);
    return row->wMonSound != 0xFFFF ? DataTblsGetMonSoundsRecord(row->wMonSound) : nullptr;
}

// Gives -1 for an invalid class, which matches none of the base ids the callers compare with.
std::int32_t sBase(const CUnit* unit)
{
    const MonStatsRecord* row = CMonsterClassIsValid(unit->classId)
                                    ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
                                    : nullptr;
    return row ? row->nBaseId : -1;
}
} // namespace

namespace
{
// Mode 0 is the death and plays the death line; 4 and 19 share the get-hit line. The class check
// must stay ahead of the switch because the class indexes kBodySounds.
void sPlayerModeSound(CUnit* unit, CPlayerData* d, std::int32_t mode)
{
    const std::uint32_t cls = unit->classId, now = sNow();
    if (mode > 19 || cls >= kClasses)
        return;
    switch (mode)
    {
    case 0:
    case 4:
    case 19:
    {
        std::int32_t weaponHit = 0, hitKind = 0;
        UnitSndGetHitSounds(static_cast<std::uint32_t>(d->hitClass), true, mode, false, &weaponHit, &hitKind);
        sPlay(weaponHit, unit, 0);
        sPlay(hitKind, unit, 0);
        // State 1 lets the two impact sounds above through but stops before the voice line and its
        // stamps.
        if (CUnitHasState(unit, 1) || hitKind == 160)
            return;
        // The death line is played even over running speech, while the get-hit line gives way to
        // it. Delays of 1 and 2 put them after the impact sounds.
        if (mode == 0)
            sPlay(kBodySounds[cls][1], unit, 1);
        else if (!IsSpeechPlaying(unit))
            sPlay(kBodySounds[cls][0], unit, 2);
        d->lastVoice = s.lastVoiceAny = now;
        break;
    }
    case 7:
    case 8:
        // A swing uses the hit class of the unit's own attack, whereas hits and blocks use the one
        // stored in the player data. It leaves lastVoiceAny alone, so it does not hold back
        // monster voices.
        UnitSndPlaySwing(unit, ClientSkillsGetHitClass(unit), d->animSpeed, true);
        d->lastVoice = now;
        break;
    case 15:
    case 16:
        // Each a class's own attack: 15 the fourth class's, 16 the seventh's.
        if (cls == (mode == 15 ? 4u : 6u))
        {
            UnitSndPlaySwing(unit, ClientSkillsGetHitClass(unit), d->animSpeed, true);
            d->lastVoice = now;
        }
        break;
    case 9:
        sPlay(UnitSndGetBlockSound(static_cast<std::uint32_t>(d->hitClass)), unit, 0);
        d->lastVoice = s.lastVoiceAny = now;
        break;
    case 12:
        sPlay(255, unit, cls == 6 ? 4 : 0);
        break;
    default:
        break;
    }
}
} // namespace

// A player with player data is handled apart; any other unit needs monster data and a sound row,
// or nothing plays.
void UnitSndPlayModeSound(CUnit* unit, std::int32_t mode)
{
    if (unit && unit->type == CUNIT_PLAYER && unit->player)
        return sPlayerModeSound(unit, unit->player, mode);
    CMonsterData* d = CMonsterGetData(unit);
    const MonSoundsRecord* snd = d ? sMonSounds(unit) : nullptr;
    if (!snd)
        return;
    // The loop goes on with the changed mode, so a later row can convert the result of an earlier
    // one and the order of the rows matters.
    for (const auto& c : snd->convert)
        if (c.dwSkill < 0 && c.nMode == mode)
            mode = c.nTarget;
    const std::uint32_t now = sNow();
    switch (mode)
    {
    case CMON_DT:
    case CMON_GH:
    case CMON_KB:
    {
        // State 146 silences the hit completely, unlike state 1 below, which only stops the voice.
        if (CUnitHasState(unit, 146))
            return;
        std::int32_t weaponHit = 0, hitKind = 0;
        UnitSndGetHitSounds(d->hitClass, true, mode, false, &weaponHit, &hitKind);
        sPlay(weaponHit, unit, 0);
        sPlay(hitKind, unit, 0);
        if (CUnitHasState(unit, 1) || hitKind == 160)
            return;
        if (mode == CMON_DT)
            sPlay(snd->dwDeathSound, unit, static_cast<std::uint32_t>(std::max(0, snd->dwDeaDelay)));
        else
            sPlay(snd->dwHitSound, unit, static_cast<std::uint32_t>(std::max(0, snd->dwHitDelay)));
        d->lastVoice = s.lastVoiceAny = now;
        break;
    }
    case CMON_A1:
    case CMON_A2:
    {
        const bool first = mode == CMON_A1;
        const std::int32_t attack = first ? snd->dwAttack1 : snd->dwAttack2;
        const std::int32_t chance = first ? snd->dwAtt1Prb : snd->dwAtt2Prb;
        // A chance of 100 or more skips both the spacing and the roll. Otherwise 15 frames must
        // have passed since the last voice of any unit, and a chance of 40 passes on rolls 0 to
        // 39. The seed is stepped only once the spacing holds, so swapping the tests would change
        // the random sequence.
        if (attack > 0 && (chance >= 100 || (now - s.lastVoiceAny >= 15 &&
                                             static_cast<std::int32_t>(SeedStep(&s.seed) % 100) < chance)))
        {
            sPlay(attack, unit, static_cast<std::uint32_t>(std::max(0, first ? snd->dwAtt1Del : snd->dwAtt2Del)));
            d->lastVoice = s.lastVoiceAny = now;
        }
        // The weapon sound does not depend on the voice having played, and its delay is scaled by
        // the animation speed while the voice's is not.
        sPlay(first ? snd->dwWeapon1 : snd->dwWeapon2, unit,
              UnitSndScaleDelay(first ? snd->dwWea1Del : snd->dwWea2Del, d->animSpeed));
        break;
    }
    case CMON_S1:
    case CMON_S2:
    case CMON_S3:
    case CMON_S4:
        // The subtraction relies on the four skill modes having consecutive values.
        sPlay(snd->dwSkill[mode - CMON_S1], unit, 0);
        break;
    default:
        break;
    }
}

namespace
{
// Whether this frame is the one nearest a step point: n steps a cycle of `length` (8.8), the
// first `offset` into it; at most once in two thirds of a step period.
bool sStepNow(std::int32_t pos, std::int32_t length, std::int32_t n, std::int32_t offset, std::int32_t speed,
              std::uint32_t since)
{
    if (speed <= 0 || n <= 0 || length <= 0 || !UnitSndFootstepDue(since, length, n, speed))
        return false;
    // The step length is at least 1 so that the remainders below stay defined when n exceeds
    // length. The double remainder brings a negative offset into the range 0 to step - 1.
    const std::int32_t step = std::max(1, length / n), at = (offset % step + step) % step;
    // Distance to the nearest step point, going either way round the cycle.
    auto dist = [&](std::int32_t x)
    {
        const std::int32_t m = ((x - at) % step + step) % step;
        return std::min(m, step - m);
    };
    // With step points every 2048 and speed 256, positions 1920 and 2176 are both 128 away from
    // one. The strict test refuses the first and the looser one accepts the second, so a tie
    // sounds exactly once.
    return dist(pos) < dist(pos + speed) && dist(pos) <= dist(pos - speed);
}

// Players take two steps a cycle with no offset, and the sound depends on class and on running:
// class 0 walks with 2768 and runs with 2792.
void sPlayerFootsteps(CUnit* unit, CPlayerData* d)
{
    const std::int32_t mode = unit->mode;
    // Walking (in town too), running and knocked back.
    if (!(mode == 2 || mode == 3 || mode == 6 || mode == 19) || unit->classId >= kClasses)
        return;
    const std::uint32_t now = sNow();
    if (!sStepNow(d->animPos, d->animLength, 2, 0, d->animSpeed, now - d->lastFootstep))
        return;
    // The first surface; running is the group 24 on.
    sPlay(kBodySounds[unit->classId][2] + (mode == 3 ? 24 : 0), unit, 0);
    d->lastFootstep = now;
}
} // namespace

// Monsters take the number of steps and the offset from their sound row, and players go to their
// own function.
void UnitSndUpdateFootsteps(CUnit* unit)
{
    if (unit && unit->type == CUNIT_PLAYER && unit->player)
        return sPlayerFootsteps(unit, unit->player);
    CMonsterData* d = CMonsterGetData(unit);
    if (!d)
        return;
    const std::int32_t mode = unit->mode, base = sBase(unit);
    // Base 110 steps in its first skill mode only, and base 15 also steps while neutral. The sound
    // row is looked up only if the mode has steps.
    const bool steps =
        base == 110 ? mode == CMON_S1 : mode == CMON_WL || mode == CMON_RN || (base == 15 && mode == CMON_NU);
    const MonSoundsRecord* snd = steps ? sMonSounds(unit) : nullptr;
    // The table gives the offset in whole frames, and the shift brings it to the 8.8 scale of the
    // animation position.
    const std::uint32_t now = sNow();
    if (!snd || !sStepNow(unit->animPos, d->animLength, snd->dwFsCnt, snd->dwFsOff << 8, d->animSpeed,
                          now - d->lastFootstep))
        return;
    if (snd->dwFootstep > 0)
        sPlay(snd->dwFootstep + (mode == CMON_RN ? 24 : 0), unit, 0);
    // The second layer is a matter of chance, rolled anew at each step; the seed moves only for
    // monsters that have such a layer.
    if (snd->dwFootstepLayer > 0 && static_cast<std::int32_t>(SeedStep(&s.seed) % 100) < snd->dwFsPrb)
        sPlay(snd->dwFootstepLayer, unit, 0);
    // Stamped even if no sound was played, since the stamp marks the step and not the sound.
    d->lastFootstep = now;
}

namespace
{
// An object class's sounds: one as it enters each mode, and two loops, each for a mode (8 any).
struct ObjectSounds
{
    // Indexed by mode, with 0 for a mode that is entered silently.
    std::int32_t entry[8];
    std::int32_t loopA, modeA, loopB, modeB;
    bool rising; // the entry sounds only when the new mode is not below the last
};
constexpr int kObjectClasses = 573;
constexpr std::int32_t kAnyMode = 8;
constexpr ObjectSounds kHum = {{}, 2532, kAnyMode, 0, 0, false};
constexpr ObjectSounds kGlow = {{}, 2574, 1, 2574, 2, false};
constexpr ObjectSounds kDoor = {{2560, 0, 2559}, 0, 0, 0, 0, false};
constexpr ObjectSounds kGate = {{2569, 2568}, 0, 0, 0, 0, false};
constexpr ObjectSounds kFurnace = {{0, 0, 0, 30}, 2555, 4, 0, 0, false};
// Going from mode 1 to 2 sounds, going back from 2 to 1 does not.
constexpr ObjectSounds kLid = {{0, 2644, 2644}, 0, 0, 0, 0, true};
// Class 61 loops one sound a mode.
constexpr std::int32_t kLoopsOf61[8] = {0, 413, 414, 415, 416, 417, 0, 0};
constexpr std::uint32_t kPortal = 59;

// The table is filled once, on the first call, and points to the constant records above. A class
// without a record, or beyond the table, gives null.
const ObjectSounds* sObjectSounds(std::uint32_t cls)
{
    static const ObjectSounds* table[kObjectClasses] = {};
    static const bool filled = []
    {
        auto put = [](std::initializer_list<int> classes, const ObjectSounds* rec)
        {
            for (int c : classes)
                table[c] = rec;
        };
        put({307, 308, 309, 310, 311, 312, 313}, &kHum);
        put({39, 59, 60}, &kGlow);
        put({13, 23, 24, 25, 47}, &kDoor);
        put({27}, &kGate);
        put({474, 475, 476}, &kFurnace);
        put({1, 4, 5, 6, 28, 111, 113, 115, 130, 132, 137, 138, 322, 426, 493}, &kLid);
        return true;
    }();
    (void)filled;
    return cls < kObjectClasses ? table[cls] : nullptr;
}

// The array size bounds the loop as well as the count, so a larger count cannot read past units.
bool sUnitHasInstance(const SoundInstance* i, const CUnit* unit)
{
    for (std::int32_t k = 0; k < i->unitCount && k < SOUND_INSTANCE_MAX_UNITS; ++k)
        if (i->units[k] == unit)
            return true;
    return false;
}

// Takes the unit off its instances (all, or the looping ones): a loop it alone held stops, a
// single sound plays out without it.
void sStopInstances(CUnit* unit, bool loopsOnly)
{
    // The numbers are gathered before anything is stopped, so the walk does not depend on what
    // UnitStopSound does to the list.
    std::uint32_t numbers[SOUND_INSTANCE_COUNT];
    int n = 0;
    for (const SoundInstance* i = SoundInstanceListHead(); i && n < SOUND_INSTANCE_COUNT; i = i->next)
        if (i->inUse && (!loopsOnly || (!i->stop && GetSoundLoop(i->soundId))) && sUnitHasInstance(i, unit))
            numbers[n++] = i->number;
    // An instance may list the unit more than once.
    for (int k = 0; k < n; ++k)
        for (int pass = 0; pass < SOUND_INSTANCE_MAX_UNITS; ++pass)
        {
            // Looked up afresh on each pass, because the stop before it may have ended the
            // instance or removed one of several entries of the unit.
            const SoundInstance* i = SoundFindInstance(numbers[k]);
            if (!i || !sUnitHasInstance(i, unit))
                break;
            UnitStopSound(numbers[k], unit, 0);
        }
}

// Acts when an object is first seen or changes mode: it settles the loop first, then the entry
// sound, and stores the mode last.
void sObjectAmbient(CUnit* o)
{
    const std::int32_t mode = o->mode;
    // Stands ahead of the mode check because it waits for the player to come within 20 on both
    // axes, which can happen long after the mode was set. The flag makes it sound once per object.
    if (o->classId == 26 && mode == 0 && !o->idleSoundDone)
        if (const CUnit* p = GetPlayerUnit(); p && std::max(std::abs(p->x - o->x), std::abs(p->y - o->y)) < 20)
        {
            sPlay(3671, o, 0);
            o->idleSoundDone = true;
        }
    // soundMode means nothing until soundStarted is set, so both are tested.
    if (o->soundStarted && mode == o->soundMode)
        return;
    // A class or mode the server chose outside the table: the object makes no sound.
    if (o->classId >= kObjectClasses || mode < 0 || mode >= kAnyMode)
        return;
    const ObjectSounds* rec = sObjectSounds(o->classId);
    std::int32_t loop = 0;
    // Class 61 has no record, so its loop comes from the mode table and the entry sound below is
    // skipped.
    if (o->classId == 61)
        loop = kLoopsOf61[mode];
    else if (rec && (rec->modeA == mode || rec->modeA == kAnyMode))
        loop = rec->loopA;
    else if (rec && (rec->modeB == mode || rec->modeB == kAnyMode))
        loop = rec->loopB;
    if (loop > 0)
    {
        // A loop that two modes share carries on across the change: classes 39, 59 and 60 keep
        // 2574 from mode 1 to 2 without a restart.
        if (!UnitSndFindPlayingInGroup(o, loop))
            sPlay(loop, o, 0);
    }
    else
        sStopInstances(o, true);
    // An object first heard in a mode is already in it; only a portal sounds as it appears.
    if (rec && (o->soundStarted || o->classId == kPortal) && !(rec->rising && mode < o->soundMode))
        sPlay(rec->entry[mode], o, 0);
    o->soundStarted = true;
    // Written after the rising test above, which still needs the previous mode.
    o->soundMode = mode;
}
} // namespace

// Returns the number of an instance that plays any sound of the same group for this unit, or 0.
// Instances that are stopping or finished do not count, so a loop may be started again while its
// old instance fades.
std::uint32_t UnitSndFindPlayingInGroup(CUnit* unit, std::int32_t sound)
{
    if (!unit || !SoundGetRecord(sound))
        return 0;
    // The group is a run of consecutive ids, with a size of at least 1: a first id of 100 and a
    // size of 3 match 100 to 102.
    const std::int32_t first = GetSoundGroupId(sound), size = std::max(GetSoundGroupSize(sound), 1);
    for (const SoundInstance* i = SoundInstanceListHead(); i; i = i->next)
        if (i->inUse && !i->stop && i->state != SOUND_FINISHED && i->soundId >= first &&
            i->soundId < first + size && sUnitHasInstance(i, unit))
            return i->number;
    return 0;
}

void UnitSndStopAll(CUnit* unit)
{
    if (unit)
        sStopInstances(unit, false);
}

// Objects follow their mode; monsters make an idle sound now and then, if every check below
// passes.
void UnitSndUpdateAmbient(CUnit* unit)
{
    if (unit && unit->type == CUNIT_OBJECT)
        return sObjectAmbient(unit);
    CMonsterData* d = CMonsterGetData(unit);
    if (!d)
        return;
    const std::int32_t mode = unit->mode, base = sBase(unit);
    // Idle sounds belong to standing, walking and running, with one skill mode added for base 110
    // and one for base 136.
    if (!(mode == CMON_NU || mode == CMON_WL || mode == CMON_RN || (base == 110 && mode == CMON_S1) ||
          (base == 136 && mode == CMON_S4)))
        return;
    const MonSoundsRecord* snd = sMonSounds(unit);
    if (!snd || snd->dwNeutral <= 0)
        return;
    const std::uint32_t now = sNow();
    const auto wait = static_cast<std::uint32_t>(std::max(0, snd->dwNeuTime));
    // Three gaps must have passed: since any monster's last idle sound, since this one's last
    // voice and since its own last idle sound.
    if (now - s.lastIdleFrame < s.idleSpacing || now - d->lastVoice < wait || now - d->lastIdle < wait)
        return;
    if (unit->room && DungeonIsTownRoom(unit->room))
        return;
    const CUnit* listener = GetPlayerUnit();
    // Hearing range: 700 pixels, a subtile being 32 of them.
    const std::int64_t dx = listener ? (unit->x - listener->x) * 32LL : 0,
                       dy = listener ? (unit->y - listener->y) * 32LL : 0;
    // The limit is 700 squared: 21 subtiles are 672 pixels and pass, 22 are 704 and do not. The
    // roll of one in 15 comes last, so the seed is stepped only for a monster that could sound
    // now.
    if (!listener || dx * dx + dy * dy > 490000 || UnitSndFindPlayingInGroup(unit, snd->dwNeutral) ||
        SeedStep(&s.seed) % 15 != 0)
        return;
    sPlay(snd->dwNeutral, unit, 0);
    s.lastIdleFrame = d->lastIdle = now;
    // The next gap is drawn from 30 to 90 frames and applies to all monsters.
    s.idleSpacing = 30 + SeedStep(&s.seed) % 61;
}

// Copies the oldest requests first and then empties the ring, so requests beyond the capacity are
// dropped and do not wait for the next call.
int UnitSndTakeRequests(UnitSoundRequest* out, int capacity)
{
    const int n = s.count < capacity ? s.count : capacity;
    for (int i = 0; i < n; ++i)
        out[i] = s.kept[(s.first + i) % kKept];
    s.first = 0;
    s.count = 0;
    return n;
}
