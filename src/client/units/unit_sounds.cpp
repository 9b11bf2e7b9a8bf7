/*
 * Turns weapon hit classes, player voice events and walking pace into sound numbers, delays and a
 * footstep test, and plays swings and voices. The UnitSndGet lookups only read constant tables and
 * cases. UnitSndPlaySwing and UnitSndPlayVoiceEvent both end in sPlay, which hands the sound to
 * PlayGameSound and notes the request in a ring that UnitSndTakeRequests empties. The ring and the
 * last voice line sit together in s and are the only state kept between calls.
 */
#include "client/units/unit_sounds.h"

#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"

namespace
{
constexpr int kSwingRows = 14;
// Picked by the low four bits of a hit class: the sound, then its unscaled delay. Sound 0 is a
// silent row.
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
constexpr std::uint32_t kRepeatFrames = 75;
constexpr int kKept = 256;

struct State
{
    std::int32_t lastVoice = 0;
    std::uint32_t lastVoiceFrame = 0;
    UnitSoundRequest kept[kKept]{};
    int first = 0, count = 0;
} s;

// When the ring is full, first + count wraps onto the oldest request, which is overwritten, and
// first moves on, so the newest 256 remain. A request without a unit is noted as type 6, id 0.
void sPlay(std::int32_t id, CUnit* unit, std::uint32_t delay)
{
    if (id <= 0)
        return;
    PlayGameSound(id, unit, delay, 0, 0);
    UnitSoundRequest& r = s.kept[(s.first + s.count) % kKept];
    r = {id, unit ? unit->type : 6u, unit ? unit->id : 0u, delay};
    if (s.count < kKept)
        ++s.count;
    else
        s.first = (s.first + 1) % kKept;
}

// The results index the columns of kVoices, where event 20 comes after 23, so the two must change
// together.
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

// Computes (delay * 256 + 128) / speed, so speed 256 keeps the delay and a slower one stretches
// it: delay 6 gives 1664 / 256 = 6, and 1664 / 128 = 13 at half speed. A speed of 0 or less counts
// as 1, which also avoids dividing by zero.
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

// The low four bits choose the weapon sound, the high four the second one, which also depends on
// whether a weapon sound was found. Class 0x31 gives 321 and 362, but 321 and 0 for a bodily hit
// in mode 0. A critter gets 0 for both.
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

void UnitSndPlaySwing(CUnit* unit, std::uint32_t hitClass, std::int32_t animSpeed, bool withDelay)
{
    const std::int32_t sound = UnitSndGetModeEntry(hitClass);
    // Stops silent rows and the -1 of classes 14 and 15, so the delay lookup below always has a
    // row.
    if (!unit || sound <= 0)
        return;
    sPlay(sound, unit, withDelay ? UnitSndScaleDelay(UnitSndGetSwingDelay(hitClass), animSpeed) : 0);
}

void UnitSndPlayVoiceEvent(CUnit* unit, std::int32_t event, std::uint32_t frame)
{
    if (!unit || unit->type != CUNIT_PLAYER || unit->classId >= kClasses)
        return;
    const int column = sVoiceColumn(event);
    if (column < 0)
        return;
    const std::int32_t sound = kVoices[unit->classId][column];
    // The same line is not said again within three seconds.
    if (sound == s.lastVoice && frame - s.lastVoiceFrame < kRepeatFrames)
        return;
    // Noted only when the line plays, so refused repeats do not lengthen the wait: played at frame
    // 100, it is refused at 174 and heard again at 175.
    s.lastVoice = sound;
    s.lastVoiceFrame = frame;
    sPlay(sound, unit, 0);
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
    // Cross-multiplied to stay in whole numbers: frameCount 2048, 2 steps and speed 256 make a
    // period of 4 frames, so a step is due from the third frame on.
    return period3 >= 2LL * frameCount;
}

void UnitSndReset()
{
    s.lastVoice = 0;
    s.lastVoiceFrame = 0;
}

// Hands out the oldest requests first and empties the ring, including those beyond capacity.
int UnitSndTakeRequests(UnitSoundRequest* out, int capacity)
{
    const int n = s.count < capacity ? s.count : capacity;
    for (int i = 0; i < n; ++i)
        out[i] = s.kept[(s.first + i) % kKept];
    s.first = 0;
    s.count = 0;
    return n;
}
