/*
 * Plays sound instances on a fixed set of voices whose samples are created at start and then
 * reused. SoundStartVoice picks a variant, sees that its data is loaded, claims a free voice or
 * takes one from a lower-ranked instance, and links instance and voice to each other.
 * SoundUpdateVoice turns options, pause, solo, distance and row volume into the sample's volume;
 * SoundReleaseVoice and ReapFinishedVoices cut both links again. A change of mixer rebuilds the
 * whole set, because a voice's kind is fixed when its sample is created. The shared state is
 * sVoices, and SoundStartVoice gives null until SoundStartVoices has succeeded.
 */
#include "gamesound/sound_voices.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"
#include "platform/fatal.h"
#include "sound/sound_device.h"
#include "sound/sound_options.h"
#include "sound/sound_sample.h"
#include "sound/sound_wave.h"

namespace
{
struct VoiceState
{
    SoundVoice voices[SOUND_VOICE_COUNT];
    bool started = false;
    // Kept from SoundStartSystem, so that a later mixer switch creates its samples with the same
    // value.
    int background = 0;
    // Above zero while sSwitch runs; a second switch that finds it so gives up.
    std::atomic<int> switching{0};
    // The row last taken by SoundApplyEnvironment; -1 matches no row and so lets the next call
    // through.
    std::int32_t environment = -1;
};
VoiceState sVoices;

// Mixer 3 falls under the default: its voices are plain like those of mixer 0, and the environment
// code is what tells the two apart.
std::uint32_t sKindForMixer(std::uint32_t mixer)
{
    switch (mixer)
    {
    case 1:
        return VOICE_3D;
    case 2:
        return VOICE_3D_REVERB;
    default:
        return VOICE_PLAIN;
    }
}

// The memset drops the owner links without telling the instances, so SoundStopVoices runs
// StopAllVoices first.
void sFreeSamples()
{
    for (SoundVoice& v : sVoices.voices)
    {
        if (v.sample)
            VrSoundSampleFree(v.sample);
        std::memset(&v, 0, sizeof v);
    }
}

// Gives 1 only when the new mixer started. If it did not, the old mixer is started again and the
// result is still 0.
int sSwitch(std::uint32_t (*next)(std::uint32_t))
{
    if (!sVoices.started)
        return 0;
    // fetch_add returns the value before the addition, so only the caller that saw 0 goes on;
    // another takes its own count back and leaves.
    if (sVoices.switching.fetch_add(1) != 0)
    {
        sVoices.switching.fetch_sub(1);
        return 0;
    }
    const std::uint32_t old = VrSoundGetSoundMixer();
    VrSoundFadeOut(180);
    int ok = SoundStartVoices(next(old));
    if (!ok)
        SoundStartVoices(old);
    VrSoundSetMasterVolume(255);
    sVoices.switching.fetch_sub(1);
    return ok;
}
} // namespace

int SoundStartVoices(std::uint32_t mixer)
{
    // Both mixer checks come before SoundStopVoices, so a mixer refused here leaves the running
    // voices as they were.
    if ((mixer == 2 || mixer == 3) && !VrSoundIs3DMode())
        return 0;
    if (mixer == 1 && !VrSoundIs3DAvailable())
        return 0;
    SoundStopVoices();
    if (!VrSoundIsAvailable())
        return 0;
    MX_CHECK(!sVoices.started);
    for (int i = 0; i < SOUND_VOICE_COUNT; ++i)
    {
        SoundVoice& v = sVoices.voices[i];
        v.kind = i < SOUND_STEREO_VOICES ? VOICE_STEREO : sKindForMixer(mixer);
        v.sample = VrSoundSampleCreate(v.kind, sVoices.background);
        if (!v.sample)
        {
            // One missing sample undoes the whole start, so started is never true with a partly
            // filled set.
            sFreeSamples();
            return 0;
        }
    }
    // With a 0 left from an earlier start, SoundApplyEnvironment(0) below would return at once.
    // The mixer is set before that call because the call reads it.
    sVoices.environment = -1;
    sVoices.started = true;
    if (VrSoundGetSoundMixer() != mixer)
        VrSoundSetSoundMixer(mixer);
    SoundApplyEnvironment(0);
    return 1;
}

void SoundStopVoices()
{
    if (!sVoices.started)
        return;
    StopAllVoices();
    sFreeSamples();
    sVoices.started = false;
}

void SoundStopSystem() { SoundStopVoices(); }

// Falls back to mixer 0, which neither 3D check in SoundStartVoices can refuse, and reports
// whether one of the two tries left the voices running.
bool SoundStartSystem(int background)
{
    sVoices.background = background;
    if (!SoundStartVoices(VrSoundGetSoundMixer()))
        SoundStartVoices(0);
    return sVoices.started;
}

bool IsSoundStarted() { return sVoices.started; }
bool IsSoundMixer3D()
{
    const std::uint32_t m = VrSoundGetSoundMixer();
    return sVoices.started && (m == 1 || m == 2);
}
bool IsSoundMixerEnvironment()
{
    const std::uint32_t m = VrSoundGetSoundMixer();
    return sVoices.started && (m == 2 || m == 3);
}
bool IsClientSound3DAvailable() { return sVoices.started && VrSoundIs3DAvailable(); }
bool IsClientSound3DMode() { return sVoices.started && VrSoundIs3DMode(); }

// Mixer 0 goes to 1; mixers 1, 2 and 3 go to 0, so leaving 3D drops the environment as well.
int ToggleSound3D()
{
    return sSwitch([](std::uint32_t m) -> std::uint32_t { return m == 0 ? 1 : 0; });
}

// Flips the environment and keeps the 3D side: 0 swaps with 3, and 1 with 2.
int ToggleSoundEnvironment()
{
    return sSwitch(
        [](std::uint32_t m) -> std::uint32_t
        {
        switch (m)
        {
        case 0:
            return 3;
        case 3:
            return 0;
        case 1:
            return 2;
        case 2:
            return 1;
        default:
            return 0;
        }
        });
}

// Ages are compared by the sign of the frame difference, not by the size of the frame numbers. On
// a tie the voice with the lower index stays.
SoundVoice* FindOldestVoiceOfSound(std::int32_t id)
{
    SoundVoice* best = nullptr;
    for (SoundVoice& v : sVoices.voices)
        if (v.owner && v.owner->soundId == id &&
            (!best || static_cast<std::int32_t>(v.owner->startFrame - best->owner->startFrame) < 0))
            best = &v;
    return best;
}

// Null means the instance got no voice. Its soundId may have become the chosen variant by then,
// since that is written before the later checks.
SoundVoice* SoundStartVoice(SoundInstance* instance)
{
    if (!sVoices.started)
        return nullptr;
    const std::int32_t base = instance->soundId;
    const std::int32_t id = (instance->flags & SOUND_FLAG_NO_VARIANT) ? base : SoundPickVariant(base);
    instance->soundId = id;
    // Stops the same sound from doubling up: with the old voice started in frame 100, a new
    // instance of frame 101 is refused unless its priority is higher or the old one is stopping.
    if (SoundVoice* old = FindOldestVoiceOfSound(id))
    {
        const SoundInstance* o = old->owner;
        if (o != instance && !o->stop && instance->startFrame - o->startFrame <= 1 &&
            o->priority >= instance->priority)
            return nullptr;
    }
    // Recorded after the duplicate check, so a refused double does not push the variant history
    // on.
    SoundRecordVariant(base, id);
    ClientSoundsRecord* r = SoundGetRecord(id);
    if (!r || r->failed)
        return nullptr;
    // Streamed rows skip this, as they are opened from their path further down. An asyncOnly row
    // is requested without waiting, so the start fails unless the row is already loaded when
    // SoundLoad returns.
    if (!r->stream)
    {
        if (r->loadState != SOUND_LOADED)
            SoundLoad(id, !r->asyncOnly, false);
        if (r->loadState != SOUND_LOADED || r->failed)
            return nullptr;
    }
    const std::uint32_t mixer = VrSoundGetSoundMixer();
    const std::uint32_t kind = r->stereo ? VOICE_STEREO : sKindForMixer(mixer);
    SoundVoice* voice = nullptr;
    for (SoundVoice& v : sVoices.voices)
        if (v.kind == kind && !v.owner && !VrSoundSampleIsPlaying(v.sample))
        {
            voice = &v;
            break;
        }
    // With no free voice of the kind, the lowest-ranked owner is found and the new instance must
    // outrank it. The release marks the loser finished before its voice is reused.
    if (!voice)
    {
        SoundVoice* lowest = nullptr;
        for (SoundVoice& v : sVoices.voices)
            if (v.kind == kind && v.owner &&
                (!lowest || CompareSoundInstances(lowest->owner, v.owner, true, true)))
                lowest = &v;
        if (!lowest || !CompareSoundInstances(instance, lowest->owner, false, false))
            return nullptr;
        SoundReleaseVoice(lowest);
        voice = lowest;
    }
    VrSoundSampleReset(voice->sample);
    // Loop mode and loop point go in before the data. The block is doubled into bytes, so block
    // 1000 loops from byte 2000, and the 64-bit product keeps the comparison from overflowing. A
    // failure here needs no undoing, as the links are not yet made.
    if (!r->stream)
    {
        VrSoundSampleSetLoopMode(voice->sample, r->loop);
        // A block past the data is no loop point.
        if (r->blockCount == 1 && r->block[0] >= 0 && std::uint64_t(r->block[0]) * 2 < r->sampleSize)
            VrSoundSampleSetLoopParam(voice->sample, DWORD(r->block[0]) * 2);
        if (!VrSoundSampleSetData(voice->sample, r->fileBuffer, r->fileSize))
            return nullptr;
    }
    voice->owner = instance;
    instance->voice = voice;
    if (voice->kind & 4)
        VrSoundSampleCheckNotNull(voice->sample);
    // No volume from 0 up equals -1, so the update below cannot skip as unchanged and the sample
    // has its volume before it starts.
    voice->lastVolume = -1;
    voice->lastX = voice->lastY = voice->lastZ = 0;
    voice->lastOcclusion = 0;
    SoundUpdateVoice(voice);
    BOOL ok;
    if (r->stream)
    {
        char path[SOUND_PATH_SIZE];
        SoundGetFilePath(id, path, sizeof path);
        ok = VrSoundSampleOpenStream(voice->sample, path, instance->streamStart, r->loop);
    }
    else
        ok = VrSoundSamplePlay(voice->sample);
    // Both links go back to null, or the voice would stay taken by an instance that never sounded.
    if (!ok)
    {
        voice->owner = nullptr;
        instance->voice = nullptr;
        return nullptr;
    }
    return voice;
}

// Each step is a percentage with the fraction cut off: volume 200 with music at 50 and master at
// 80 gives 100, then 80. A pause level of 50 makes that 40 unless the id is exempt. The positional
// bias comes later, in SoundUpdateVoice.
std::int32_t SoundVoiceBaseVolume(const SoundInstance* s)
{
    const ClientSoundsRecord* r = SoundGetRecord(s->soundId);
    std::int32_t v = s->volume;
    if (r && r->musicVol)
        v = std::int32_t(VrSoundGetMusicVolumeOption()) * v / 100;
    v = std::int32_t(VrSoundGetMasterVolumeOption()) * v / 100;
    const std::int32_t id = s->soundId;
    const bool exempt = (id >= 1 && id <= SOUND_ID_INTERFACE_LAST) ||
                        (id >= SOUND_ID_AMBIENCE_FIRST && id <= SOUND_ID_AMBIENCE_LAST) ||
                        (id >= SOUND_ID_MUSIC_FIRST && id <= SOUND_ID_MUSIC_LAST);
    const std::int32_t pause = SoundGetPauseLevel();
    if (pause != 100 && !exempt)
        v = pause * v / 100;
    const std::int32_t solo = SoundGetSoloLevel();
    if (solo != 100 && !(r && r->solo))
        v = solo * v / 100;
    return v;
}

void SoundUpdateVoice(SoundVoice* voice)
{
    SoundInstance* s = voice->owner;
    MX_CHECK(s != nullptr);
    const ClientSoundsRecord* r = SoundGetRecord(s->soundId);
    std::int32_t v = SoundVoiceBaseVolume(s);
    const std::uint32_t mixer = VrSoundGetSoundMixer();
    const std::int32_t bias = std::int32_t(VrSoundGetPositionalBias());
    // At bias 80, d is 60, q is 20 and k is 102, so a volume of 100 becomes 153 * 100 / 255 = 60.
    // From 49 to 51 nothing changes.
    if (sVoices.started && (mixer == 1 || mixer == 2) && bias != 50)
    {
        const std::int32_t d = 2 * bias - 100;
        const std::int32_t q = d / 3;
        const std::int32_t k = q * 255 / 50;
        if (d > 2)
            v = (255 - k) * v / 255;
        else if (d < -2 && (voice->kind & 2))
            v = (255 + k) * v / 255;
    }
    // Compares the volume before distance, which is also what is stored at the end; position is
    // checked on its own.
    if (v == voice->lastVolume && s->occlusion == voice->lastOcclusion && s->x == voice->lastX &&
        s->y == voice->lastY && s->z == voice->lastZ)
        return;
    const float dist = std::sqrt(s->x * s->x + s->y * s->y);
    const float nearD = SoundGetFalloffNear(s->soundId);
    const float farD = SoundGetFalloffFar(s->soundId);
    std::int32_t dv = v;
    // Full up to the near distance, then falling in a straight line to 0 at the far one: near 100,
    // far 500, distance 300 and volume 200 give 100. Height plays no part in the distance.
    if (dist > nearD)
        dv = farD > nearD ? std::max(0, std::int32_t(float(v) * (farD - dist) / (farD - nearD))) : 0;
    std::int32_t w = (r ? r->volume : 255) * dv / 255;
    const float px = s->x * 0.003125f, py = s->y * 0.003125f, pz = s->z * 0.003125f;
    if (voice->kind == VOICE_PLAIN)
    {
        int volume = 255, pan = 128;
        VrSoundPosToVolumePan(px, py, pz, &volume, &pan);
        VrSoundSampleSetPan(voice->sample, DWORD(pan));
        w = w * volume / 255;
    }
    else if (voice->kind & 2)
        VrSoundSampleCheckValid(voice->sample);
    VrSoundSampleSetAttenuation(voice->sample, s->occlusion);
    // The clamp comes before the cast, since a negative value would turn into a huge DWORD.
    VrSoundSampleSetVolume(voice->sample, DWORD(std::clamp(w, 0, 255)));
    voice->lastX = s->x;
    voice->lastY = s->y;
    voice->lastZ = s->z;
    voice->lastVolume = v;
    voice->lastOcclusion = s->occlusion;
}

// Works for a voice without an owner too. The stream position is read before the stop, and a
// sample that is not streamed resumes from 0. The sample itself stays with the voice.
void SoundReleaseVoice(SoundVoice* voice)
{
    SoundInstance* owner = voice->owner;
    if (voice->sample)
    {
        if (owner)
            owner->resumePosition =
                VrSoundSampleIsStreamed(voice->sample) ? VrSoundSampleGetStreamPosition(voice->sample) : 0;
        VrSoundSampleStop(voice->sample);
    }
    if (owner)
    {
        owner->state = SOUND_FINISHED;
        owner->voice = nullptr;
    }
    voice->owner = nullptr;
}

void StopAllVoices()
{
    if (!VrSoundIsAvailable())
        return;
    // Muted while the voices are cut one by one, then back to full.
    VrSoundSetMasterVolume(0);
    for (SoundVoice& v : sVoices.voices)
        if (v.sample)
            SoundReleaseVoice(&v);
    VrSoundSetMasterVolume(255);
}

void ReapFinishedVoices()
{
    for (SoundVoice& v : sVoices.voices)
    {
        if (!v.owner || !v.sample)
            continue;
        const ClientSoundsRecord* r = SoundGetRecord(v.owner->soundId);
        // A looping row is never reaped; its voice ends only through SoundReleaseVoice.
        if ((r && r->loop) || VrSoundSampleIsPlaying(v.sample))
            continue;
        // A stream goes through the full release, which stores its position; a finished buffer
        // only needs its links cut.
        if (VrSoundSampleIsStreamed(v.sample))
            SoundReleaseVoice(&v);
        else
        {
            v.owner->state = SOUND_FINISHED;
            v.owner->voice = nullptr;
            v.owner = nullptr;
        }
    }
}

std::uint32_t GetVoiceStreamPosition(const SoundVoice* voice)
{
    MX_CHECK(voice && voice->sample);
    return VrSoundSampleGetStreamPosition(voice->sample);
}

bool IsVoiceBufferPlaying(const SoundVoice* voice)
{
    return voice && voice->sample && VrSoundSampleIsBufferPlaying(voice->sample);
}

void SoundApplyEnvironment(std::int32_t row)
{
    if (row == sVoices.environment)
        return;
    const std::uint32_t mixer = VrSoundGetSoundMixer();
    // Without an environment mixer the row is only remembered. Row 0 still goes on, so a start on
    // any mixer resets the environment.
    if (mixer != 2 && mixer != 3 && row != 0)
    {
        sVoices.environment = row;
        return;
    }
    const SoundEnvironRecord* e = SoundGetEnvironRecord(row);
    if (VrSoundIs3DMode() && e)
    {
        // Fractional values are stored in the table as thousandths: 1490 becomes 1.49. The others
        // pass as whole numbers.
        SoundEnvironParams p{};
        p.environment = e->eax[0];
        p.size = float(e->eax[1]) / 1000;
        p.diffusion = float(e->eax[2]) / 1000;
        p.room = e->eax[3];
        p.roomHf = e->eax[4];
        p.decayTime = float(e->eax[5]) / 1000;
        p.decayHfRatio = float(e->eax[6]) / 1000;
        p.reflections = e->eax[7];
        p.reflectionsDelay = float(e->eax[8]) / 1000;
        p.reverb = e->eax[9];
        p.reverbDelay = float(e->eax[10]) / 1000;
        p.roomRolloff = float(e->eax[11]) / 1000;
        p.airAbsorption = float(e->eax[12]) / 1000;
        VrSoundSetEnvironmentParams(&p);
    }
    sVoices.environment = row;
}

std::int32_t SoundGetCurrentEnvironment() { return sVoices.environment; }

// Matches the variant actually playing, because SoundStartVoice writes the chosen id into the
// instance; asking for the base id does not find its variants.
bool SoundIsRecordOnVoice(std::int32_t id)
{
    for (const SoundVoice& v : sVoices.voices)
        if (v.owner && v.owner->soundId == id)
            return true;
    return false;
}

SoundVoice* SoundGetVoice(int index)
{
    return index >= 0 && index < SOUND_VOICE_COUNT ? &sVoices.voices[index] : nullptr;
}

std::uint32_t SoundVoiceSampleVolume(const SoundVoice* voice)
{
    return voice && voice->sample ? voice->sample->volume : 0;
}
