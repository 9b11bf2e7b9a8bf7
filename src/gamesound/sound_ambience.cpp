/*
 * Decides in each sound frame what the player's level should sound like, then starts, fades or
 * stops sound instances to match. Ambience and music each compare what the level wants with what
 * their state (sAmb, sMusic) last recorded and act on the difference; both leave everything as it
 * is while the level is 0. They hold instance numbers and sound ids, not pointers.
 * SoundFrameUpdate runs them before the instance update, so a sound asked for here can get its
 * voice in the same frame. Random draws go to the player's seed when there is one.
 */
#include "gamesound/sound_ambience.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gamesound/gamesound_context.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"
#include "gamesound/sound_voices.h"
#include "sound/sound_options.h"
#include "tables/seed.h"

namespace
{
constexpr std::uint32_t kCrossFade = 250;
// Largest change of the rain's volume in one update, on the scale of 0 to 255: a full swing takes
// 43 updates.
constexpr std::int32_t kRainStep = 6;
constexpr std::uint32_t kSongHold = 75;
constexpr std::uint32_t kEntryDelay = 61;
constexpr std::uint32_t kSaveEvery = 125;

AmbienceState sAmb{};
MusicState sMusic{};
Seed sOwnSeed{1, SEED_START_HIGH};

// Looked up again for each draw, so the numbers move to the player's seed once there is a player
// and back to the own one without.
Seed* sSeed()
{
    Seed* seed = GsUnitSeed(GsPlayerUnit());
    return seed ? seed : &sOwnSeed;
}

bool sIsDay(std::uint32_t period) { return period >= 1 && period <= 3; }

bool sMusicOn() { return VrSoundGetMasterVolumeOption() != 0 && VrSoundGetMusicVolumeOption() != 0; }

// Spreads the delay by a third either way: 300 gives an interval of 200 to 400 frames. A negative
// delay counts as 0.
void sDrawEventInterval(std::int32_t delay)
{
    const std::int32_t d = std::max(0, delay);
    const std::int32_t interval = std::max(0, d + RandomCenteredFromPlayerSeed(d / 3));
    sAmb.eventInterval = std::uint32_t(interval);
}

} // namespace

// Each block covers the positions from the one before it up to, but not including, itself. With
// blocks 1000, 5000 and 9000, position 1000 gives 5000 and position 9000 gives 0, the song's
// beginning. The comparison is in 64 bits because the position is unsigned and the blocks are
// signed.
std::uint32_t SoundNextResumeBlock(const ClientSoundsRecord* r, std::uint32_t s)
{
    const std::int64_t p = s;
    std::int64_t lower = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (p >= lower && p < r->block[i])
            return std::uint32_t(r->block[i]);
        lower = r->block[i];
    }
    return 0;
}

const AmbienceState& SoundAmbienceState() { return sAmb; }
const MusicState& SoundMusicState() { return sMusic; }

void SoundRandomReset() { SeedInit(&sOwnSeed); }

std::int32_t RandomFromPlayerSeed(std::int32_t n) { return SeedRandom(sSeed(), n); }
std::int32_t RandomRangeFromPlayerSeed(std::int32_t lo, std::int32_t hi)
{
    return lo + RandomFromPlayerSeed(hi - lo + 1);
}
// Draws one of 2n + 1 values and shifts it down by n, so 100 gives -100 to 100 with both ends
// included.
std::int32_t RandomCenteredFromPlayerSeed(std::int32_t n) { return RandomFromPlayerSeed(2 * n + 1) - n; }
float SoundVectorLength(float x, float y) { return std::sqrt(x * x + y * y); }
float SoundVectorLengthSquared(float x, float y) { return x * x + y * y; }

// The shortest way round a ring of n steps: the direct distance and the two that cross the end are
// compared. For 7 and 1 on a ring of 8 they are 6, 14 and 2, so the result is 2. A ring of less
// than one step gives 0.
std::int32_t CyclicDistance(std::int32_t a, std::int32_t b, std::int32_t n)
{
    if (n < 1)
        return 0;
    const bool pow2 = (n & (n - 1)) == 0;
    const std::int64_t ra = pow2 ? (a & (n - 1)) : a % n;
    const std::int64_t rb = pow2 ? (b & (n - 1)) : b % n;
    const std::int64_t d1 = std::llabs(rb - ra), d2 = std::llabs(rb - ra - n), d3 = std::llabs(ra - n - rb);
    return static_cast<std::int32_t>(std::min({d1, d2, d3}));
}

float GetAmbientRainIntensity() { return GsIsLevelRaining() ? std::clamp(GsRainIntensity(), 0.0f, 1.0f) : 0.0f; }

// Each of the six bases starts a run with four ids to a material: material 3 refers to 2728, 2752
// and so on up to 2848. The 64-bit sum keeps a large material from overflowing before the range
// test drops it.
void SoundAddMaterialRefs(std::int32_t material)
{
    static const std::int32_t kBases[6] = {2716, 2740, 2764, 2788, 2812, 2836};
    for (std::int32_t base : kBases)
    {
        const std::int64_t id = base + 4 * std::int64_t(material);
        if (id > 0 && id < SoundGetCount())
            SoundAddRef(std::int32_t(id), 1);
    }
}

void AmbienceReset()
{
    // The loops are stopped while their numbers are still known; once the state is cleared nothing
    // here could reach them.
    StopSoundInstance(sAmb.ambienceInstance);
    StopSoundInstance(sAmb.rainInstance);
    sAmb = AmbienceState{};
    // With -1 here the next update in a level sets up the footstep references again.
    sAmb.footstepLevel = -1;
}

void AmbienceUpdate(std::uint32_t f)
{
    if (!IsSoundStarted())
        return;
    const std::int32_t level = GetPlayerLevelId();
    if (level == 0)
        return;
    const std::int32_t row = GetPlayerSoundEnv();
    const SoundEnvironRecord* env = SoundGetEnvironRecord(row);
    const bool day = sIsDay(GsDayPeriod());
    const std::int32_t ambience = env ? (day ? env->dayAmbience : env->nightAmbience) : 0;
    const std::int32_t event = env ? (day ? env->dayEvent : env->nightEvent) : 0;
    const bool raining = GsIsLevelRaining();
    const std::int32_t intensity = std::int32_t(GetAmbientRainIntensity() * 255.0f);
    const std::int32_t rainSound = raining ? SOUND_ID_RAIN : 0;

    if (ambience != sAmb.ambience)
    {
        // Only a swap between the day and night loops of the same row is cross-faded. A change to
        // another row's loop stops the old sounds instead.
        const bool crossFade = env && sAmb.ambience != 0 &&
                               ((ambience == env->dayAmbience && sAmb.ambience == env->nightAmbience) ||
                                (ambience == env->nightAmbience && sAmb.ambience == env->dayAmbience));
        if (crossFade)
            FadeSoundInstance(sAmb.ambienceInstance, 0, 0, kCrossFade);
        else
        {
            // Groups that are wanted now are spared, so rain that goes on is not cut by the change
            // of level.
            StopAmbienceSoundsExcept(GetSoundGroupId(ambience), GetSoundGroupId(rainSound));
            StopEventSoundsExcept(GetSoundGroupId(event), GetSoundGroupId(event));
        }
        sAmb.ambienceInstance = 0;
        if (ambience != 0)
        {
            sAmb.ambienceInstance = PlayGameSound(ambience, nullptr, 0, 0, 0);
            if (crossFade)
            {
                // A new instance begins at 255 and a fade begins at the current volume, so the
                // volume must be 0 before the fade is set.
                SetSoundInstanceVolume(sAmb.ambienceInstance, 0);
                FadeSoundInstance(sAmb.ambienceInstance, 255, 0, kCrossFade);
            }
        }
        sAmb.ambience = ambience;
    }

    if (!raining)
    {
        StopSoundInstance(sAmb.rainInstance);
        sAmb.rainInstance = 0;
    }
    else if (intensity != 0 && sAmb.rainInstance == 0)
    {
        // The previous frame's id: the loop starts the frame after the rain.
        sAmb.rainInstance = PlayGameSound(sAmb.rainSound, nullptr, 0, 0, 0);
        if (sAmb.rainInstance)
            SetSoundInstanceVolume(sAmb.rainInstance, intensity);
    }
    else if (sAmb.rainInstance != 0)
    {
        const std::int32_t v = GetSoundInstanceVolume(sAmb.rainInstance);
        // Moves towards the intensity by at most one step: from 100 towards 200 gives 106, from
        // 100 towards 103 gives 103. Reaching 0 ends the loop, and returning intensity starts a
        // new one.
        const std::int32_t next = v + std::clamp(intensity - v, -kRainStep, kRainStep);
        if (next <= 0)
        {
            StopSoundInstance(sAmb.rainInstance);
            sAmb.rainInstance = 0;
        }
        else
            SetSoundInstanceVolume(sAmb.rainInstance, next);
    }
    sAmb.rainSound = rainSound;

    SoundApplyEnvironment(row);

    if (event != 0)
    {
        if (event != sAmb.event)
        {
            // An event other than 0 can only come from a row, so env is not null in this block.
            sDrawEventInterval(env->eventDelay);
            // Dates the last event back by part of the interval: with an interval of 300 and a
            // draw of 120, the first event is due in 180 frames. The unsigned difference below
            // stays right if this wraps under 0.
            sAmb.lastEventFrame = f - std::uint32_t(RandomFromPlayerSeed(std::int32_t(sAmb.eventInterval)));
            sAmb.event = event;
        }
        if (f - sAmb.lastEventFrame >= sAmb.eventInterval)
        {
            const std::uint32_t n = PlayGameSound(event, nullptr, 0, 0, 0);
            // A refused start takes no draws and leaves lastEventFrame alone, so the next update
            // tries again.
            if (n)
            {
                std::int32_t x = RandomRangeFromPlayerSeed(450, 750);
                if (RandomFromPlayerSeed(2) == 0)
                    x = -x;
                const std::int32_t y = RandomCenteredFromPlayerSeed(100);
                SetSoundInstanceOffset(n, float(x), float(y), 0.0f);
                sAmb.lastEventFrame = f;
                sDrawEventInterval(env->eventDelay);
            }
        }
    }

    // Done once per level, since adding on every update would pile up references. The old level's
    // are cleared before the new materials are added.
    if (level != sAmb.footstepLevel)
    {
        for (std::int32_t id = SOUND_ID_FOOTSTEP_FIRST; id <= SOUND_ID_FOOTSTEP_LAST; id += 4)
            SoundClearRefs(id);
        if (env && env->material1)
            SoundAddMaterialRefs(env->material1);
        if (env && env->material2)
            SoundAddMaterialRefs(env->material2);
        sAmb.footstepLevel = level;
    }
}

void MusicReset() { sMusic = MusicState{}; }

void MusicUpdate(std::uint32_t f)
{
    const std::int32_t level = GetPlayerLevelId();
    if (level == 0)
        return;
    if (level != sMusic.level)
    {
        sMusic.level = level;
        sMusic.levelChangeFrame = f;
    }
    const SoundEnvironRecord* env = SoundGetEnvironRecord(GetPlayerSoundEnv());
    std::int32_t wanted = env ? env->song : 0;
    if (!SoundIsSongId(wanted))
        wanted = 0;
    const bool on = sMusicOn();
    // A playing song is held for 75 frames after a change of level, so a short step into the next
    // area and back does not restart it. With no song, or with music off, the new one is taken at
    // once.
    if (wanted != sMusic.song && !(f - sMusic.levelChangeFrame < kSongHold && sMusic.song != 0 && on))
    {
        sMusic.song = wanted;
        sMusic.saveFrame = f;
    }
    if (!on || sMusic.song == 0)
        StopSongInstances();
    bool skipSong = false;
    if (sMusic.eventActive)
    {
        const std::uint32_t g = GsGameFrameCount();
        // The signed difference keeps the test right when the game's frame counter wraps.
        if (sMusic.firstPending && std::int32_t(g - sMusic.firstFrame) >= 0)
        {
            PlayGameSound(sMusic.firstSound, nullptr, 0, 0, 0);
            sMusic.firstPending = 0;
        }
        if (sMusic.secondOn && std::int32_t(g - sMusic.secondFrame) >= 0)
        {
            CUnit* player = GsPlayerUnit();
            if (player && !GsIsUnitInactive(player))
                PlayGameSound(sMusic.secondSound, player, 0, 0, 0);
            // Cleared even when nothing was played: a player who is absent or inactive at this
            // moment misses the sound.
            sMusic.secondOn = 0;
        }
        // While the event lasts, the song, the entry remark and the saving of the position below
        // all wait.
        if (std::int32_t(g - sMusic.eventEnd) < 0)
            return;
        sMusic.eventActive = 0;
        if (!on)
            skipSong = true;
        else
            StopSoundInstancesOfId(sMusic.firstSound);
    }
    // The search also finds a song that is still fading out, so the song starts again only after
    // that instance has been freed.
    if (!skipSong && sMusic.song != 0 && on && FindSoundInstanceById(sMusic.song) == 0)
    {
        const std::uint32_t* saved = SoundSongPosition(sMusic.song);
        const std::uint32_t p = saved ? *saved : 0;
        StopSongInstances();
        // The fade-in is left out only for a song that begins at its start with no other music
        // still sounding; a resumed song keeps it.
        const std::uint32_t flags = (!IsAnyMusicPlaying() && p == 0) ? SOUND_FLAG_NO_FADE_IN : 0;
        PlayGameSound(sMusic.song, nullptr, 0, flags, p);
    }
    // Remarked once the player has stayed more than 61 frames. Areas crossed faster are passed
    // over, and so is a return to the area remarked last.
    if (f - sMusic.levelChangeFrame > kEntryDelay && level != sMusic.enteredLevel)
    {
        GsLevelEntered();
        sMusic.enteredLevel = level;
    }
    // Stores the next block boundary, not the position itself, so a later start comes in at a
    // boundary. If the song is not playing yet, saveFrame stays and the next update tries again.
    if (sMusic.song != 0 && f - sMusic.saveFrame > kSaveEvery)
    {
        const std::uint32_t n = FindSoundInstanceById(sMusic.song);
        const ClientSoundsRecord* r = SoundGetRecord(sMusic.song);
        std::uint32_t* saved = SoundSongPosition(sMusic.song);
        if (n && r && saved && IsSoundInstancePlaying(n))
        {
            *saved = SoundNextResumeBlock(r, GetSoundInstanceStreamPosition(n));
            sMusic.saveFrame = f;
        }
    }
}

// Notes where the area song shall resume, stops it and starts an event that MusicUpdate carries
// out. The event's times count game frames, while saveFrame counts sound frames. At game frame
// 1000, a first delay of 50 and a length of 600 play the first sound from 1050 and let the song
// back from 1600. A block outside 1 to 3 resumes at the beginning. A second call replaces a
// running event.
std::uint32_t ScheduleMusicChange(std::int32_t firstSound, std::uint32_t firstDelay, std::uint32_t length,
                                  std::int32_t block, std::int32_t secondSound, std::uint32_t secondDelay,
                                  int secondOn)
{
    const std::uint32_t g = GsGameFrameCount();
    if (sMusic.song != 0)
    {
        const std::uint32_t n = FindSoundInstanceById(sMusic.song);
        const ClientSoundsRecord* r = SoundGetRecord(sMusic.song);
        std::uint32_t* saved = SoundSongPosition(sMusic.song);
        if (n && r && saved && IsSoundInstancePlaying(n))
        {
            *saved = block >= 1 && block <= 3 ? std::uint32_t(std::max(0, r->block[block - 1])) : 0;
            sMusic.saveFrame = GetSoundFrame();
        }
    }
    StopSongInstances();
    sMusic.eventActive = 1;
    sMusic.firstPending = 1;
    sMusic.firstSound = firstSound;
    sMusic.firstFrame = g + firstDelay;
    sMusic.secondSound = secondSound;
    sMusic.secondFrame = g + secondDelay;
    sMusic.secondOn = secondOn;
    sMusic.eventEnd = g + length;
    return sMusic.eventEnd;
}

// Changes a running event only. At game frame 2000 a delay of 100 puts the second sound at 2100
// and the end at 2150. When switched off, the end is counted from the second frame set earlier.
void RescheduleMusicSecondSound(std::uint32_t delay, int on)
{
    if (!sMusic.eventActive)
        return;
    sMusic.secondOn = on;
    if (on)
        sMusic.secondFrame = GsGameFrameCount() + delay;
    sMusic.eventEnd = sMusic.secondFrame + 50;
}
