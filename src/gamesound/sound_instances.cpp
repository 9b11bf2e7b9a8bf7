/*
 * Turns requests for sounds into numbered instances from a fixed pool and decides in each frame
 * which of them hold a voice. PlayGameSound only puts a waiting instance on the list in sInst;
 * SoundInstancesUpdate later ranks the list, follows units, runs fades, starts and releases voices
 * and frees what has ended. Callers keep numbers, because slots are reused and the number of a
 * freed instance simply finds nothing. A stop sets a flag or begins a fade; the slot itself comes
 * back in the update or in SoundInstancesFreeAll.
 */
#include "gamesound/sound_instances.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "gamesound/gamesound_context.h"
#include "gamesound/sound_ambience.h"
#include "gamesound/sound_tables.h"
#include "gamesound/sound_voices.h"
#include "platform/fatal.h"
#include "sound/sound_options.h"

namespace
{
struct InstanceState
{
    SoundInstance pool[SOUND_INSTANCE_COUNT];
    // Links the slots in use: newest first as they are added, in rank order after each update.
    SoundInstance* head = nullptr;
    bool enabled = false;
    // The last number given out; 0 stands for no instance.
    std::uint32_t counter = 0;
    bool speechTest = false;
    // Wider than a frame number, so that -1 lies below frame 0 and the first update already moves
    // the levels.
    std::int64_t lastLevelsFrame = -1;
    // Percent, moved by 5 a frame between 0 and 100.
    std::int32_t pause = 100;
    // Percent, moved by 2 a frame between 70 and 100.
    std::int32_t solo = 100;
};
InstanceState sInst;

bool sIsSpeech(std::int32_t id) { return id >= SOUND_ID_SPEECH_FIRST && id <= SOUND_ID_SPEECH_LAST; }
bool sIsMusic(std::int32_t id) { return id >= SOUND_ID_MUSIC_FIRST && id <= SOUND_ID_MUSIC_LAST; }

// Signed frame difference, so frames compare across the counter's wrap.
std::int32_t sDiff(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b); }

// The position is kept as given, but the distance is taken from clamped values: x = 3000, y = 0
// gives 4,000,000. Height does not count towards the distance.
void sSetPosition(SoundInstance* s, float x, float y, float z)
{
    s->x = x;
    s->y = y;
    s->z = z;
    const float cx = std::clamp(x, -2000.0f, 2000.0f);
    const float cy = std::clamp(y, -2000.0f, 2000.0f);
    s->distanceSquared = cx * cx + cy * cy;
}

bool sHasUnit(const SoundInstance* s, const CUnit* unit)
{
    for (int i = 0; i < s->unitCount; ++i)
        if (s->units[i] == unit)
            return true;
    return false;
}

// Puts the newest unit first and tells the unit the instance's number, so both sides know of each
// other. A unit already present, or one beyond the limit, changes nothing. The number must
// therefore be set before the first unit is added.
void sAddUnit(SoundInstance* s, CUnit* unit)
{
    if (sHasUnit(s, unit) || s->unitCount >= SOUND_INSTANCE_MAX_UNITS)
        return;
    std::memmove(&s->units[1], &s->units[0], sizeof(CUnit*) * std::size_t(s->unitCount));
    s->units[0] = unit;
    ++s->unitCount;
    GsUnitAddInstance(unit, s->number);
}

// Changes only the instance's side; the caller must take the number from the unit, as
// UnitStopSound does.
void sRemoveUnit(SoundInstance* s, const CUnit* unit)
{
    for (int i = 0; i < s->unitCount; ++i)
        if (s->units[i] == unit)
        {
            std::memmove(&s->units[i], &s->units[i + 1], sizeof(CUnit*) * std::size_t(s->unitCount - i - 1));
            --s->unitCount;
            return;
        }
}

// Marks the one case in which a stopped instance may still play: its fade-out has not ended.
bool sFadingToZero(const SoundInstance* s) { return s->fadeActive && s->fadeTarget == 0; }

bool sCanHear(std::int32_t id)
{
    if (VrSoundGetMasterVolumeOption() == 0)
        return false;
    return !(SoundIsSongId(id) && VrSoundGetMusicVolumeOption() == 0);
}

// Leaves the instance on the list as finished; the next update either frees it or, for a loop,
// sets it waiting again.
void sReleaseVoice(SoundInstance* s)
{
    if (s->voice)
        SoundReleaseVoice(s->voice);
    s->voice = nullptr;
    s->state = SOUND_FINISHED;
}

// Unlinks first, because the final clearing also wipes next. The units are told while the number
// is still there. The zeroed slot has inUse 0 and can be taken again.
void sFree(SoundInstance* s)
{
    SoundInstance** link = &sInst.head;
    while (*link && *link != s)
        link = &(*link)->next;
    if (*link)
        *link = s->next;
    for (int i = 0; i < s->unitCount; ++i)
        GsUnitRemoveInstance(s->units[i], s->number);
    s->unitCount = 0;
    if (s->state == SOUND_PLAYING || s->voice)
        sReleaseVoice(s);
    MX_CHECK(s->voice == nullptr);
    std::memset(s, 0, sizeof *s);
}

void sPlayRandomSpeechTest()
{
    PlayGameSound(RandomRangeFromPlayerSeed(SOUND_ID_SPEECH_FIRST, SOUND_ID_SPEECH_LAST), nullptr, 0, 0, 0);
}

// The playing instance of the same group with the earliest start, other than s.
SoundInstance* sGroupCompetitor(const SoundInstance* s)
{
    const std::int32_t group = GetSoundGroupId(s->soundId);
    SoundInstance* best = nullptr;
    for (SoundInstance* o = sInst.head; o; o = o->next)
    {
        if (o == s || o->state != SOUND_PLAYING || GetSoundGroupId(o->soundId) != group)
            continue;
        // A sound of one unit competes only with sounds that this unit makes too, so two monsters
        // can make the same sound at once.
        if (s->unitCount == 1 && !sHasUnit(o, s->units[0]))
            continue;
        if (!best || sDiff(o->startFrame, best->startFrame) < 0)
            best = o;
    }
    return best;
}

// An instance can be named twice, as a rival and in its own turn. Keeping it once lets the list
// fit an array of the pool's size.
void sRetire(SoundInstance** list, int* count, SoundInstance* s)
{
    for (int i = 0; i < *count; ++i)
        if (list[i] == s)
            return;
    list[(*count)++] = s;
}
} // namespace

SoundInstance* SoundFindInstance(std::uint32_t number)
{
    if (number == 0)
        return nullptr;
    for (SoundInstance* s = sInst.head; s; s = s->next)
        if (s->number == number)
            return s;
    return nullptr;
}

SoundInstance* SoundInstanceListHead() { return sInst.head; }
int SoundInstanceSlot(const SoundInstance* instance) { return int(instance - sInst.pool); }
std::int32_t SoundGetPauseLevel() { return sInst.pause; }
std::int32_t SoundGetSoloLevel() { return sInst.solo; }

// Gives the offset from the listener, with the vertical part doubled: a unit 100 right and 50 down
// on the screen lies at 100, 100, 640. Without a unit, a listener or a screen point for both, the
// sound sits on the listener at 0, 0, 320.
void GetUnitSoundOffset(const CUnit* unit, std::int32_t id, float* x, float* y, float* z)
{
    int lx, ly, ux, uy;
    const CUnit* listener = GsPlayerUnit();
    if (!unit || !listener || !GsUnitScreenPos(listener, &lx, &ly) || !GsUnitScreenPos(unit, &ux, &uy))
    {
        *x = 0;
        *y = 0;
        *z = 320;
        return;
    }
    if (id == SOUND_ID_LINE)
    {
        // The foot of the perpendicular to the line of slope 2 through the listener.
        const double k = -0.5;
        // With the listener at 0, 0 and the unit at 100, 0, px is -50 / -2.5 = 20 and py is 40, so
        // the sound lies at 20, 80 after the doubling.
        const double px = std::trunc((ly + lx / k + k * ux - uy) / (1 / k + k));
        const double py = std::trunc(lx / k - px / k + ly);
        ux = static_cast<int>(px);
        uy = static_cast<int>(py);
    }
    *x = float(ux - lx);
    *y = float(2 * (uy - ly));
    *z = 640;
}

// Yields 0 for open or 0.5 for muffled. Falloff 4 is never muffled, and the indoors group goes by
// the level's row instead of the line between player and unit.
float GetUnitSoundOcclusion(const CUnit* unit, std::int32_t id)
{
    const ClientSoundsRecord* r = SoundGetRecord(id);
    if (r && r->falloff == 4)
        return 0.0f;
    if (GetSoundGroupId(id) == SOUND_ID_INDOORS_GROUP)
    {
        const SoundEnvironRecord* env = SoundGetEnvironRecord(GetPlayerSoundEnv());
        return env && env->indoors ? 0.5f : 0.0f;
    }
    const CUnit* player = GsPlayerUnit();
    return unit && player && GsIsLineBlocked(player, unit) ? 0.5f : 0.0f;
}

// True when a ranks before b: higher priority, then nearer, then started later. The last test
// compares pool addresses, so two different instances never tie and the swapping in the update
// comes to an end.
bool CompareSoundInstances(const SoundInstance* a, const SoundInstance* b, bool byDistance, bool byAge)
{
    if (a->priority != b->priority)
        return a->priority > b->priority;
    if (byDistance && a->distanceSquared != b->distanceSquared)
        return a->distanceSquared < b->distanceSquared;
    if (byAge && a->startFrame != b->startFrame)
        return sDiff(a->startFrame, b->startFrame) > 0;
    return a > b;
}

// Returns the number of a new or joined instance, or 0 when nothing will play. No voice is started
// here; the instance waits for the next update that finds its start frame reached.
std::uint32_t PlayGameSound(std::int32_t id, CUnit* unit, std::uint32_t delay, std::uint32_t flags,
                            std::uint32_t streamStart)
{
    // Ids arrive from the server: one beyond the table plays nothing.
    const ClientSoundsRecord* r = SoundGetRecord(id);
    if (id < 1 || !r || !sInst.enabled || r->volume == 0)
        return 0;
    const std::uint32_t now = GetSoundFrame();
    SoundInstance* s = nullptr;
    if (r->compound != 0)
    {
        const std::int32_t group = r->groupId;
        for (SoundInstance* o = sInst.head; o && !s; o = o->next)
        {
            if (o->stop || GetSoundGroupId(o->soundId) != group)
                continue;
            // A negative compound joins at any time, a positive one within that many frames: with
            // 10, a sound started at 100 is joined at 108 but not at 111. An instance whose start
            // still lies ahead gives a huge unsigned difference and is not joined. Joining adds
            // the unit and ignores the new delay, flags and stream start.
            if (r->compound < 0 || now - o->startFrame <= std::uint32_t(r->compound))
                s = o;
        }
    }
    if (!s)
    {
        for (SoundInstance& slot : sInst.pool)
            if (!slot.inUse)
            {
                s = &slot;
                break;
            }
        // A full pool refuses the new sound; no running one is pushed out.
        if (!s)
            return 0;
        std::memset(s, 0, sizeof *s);
        s->inUse = 1;
        s->next = sInst.head;
        sInst.head = s;
        // Skips 0 when the counter wraps, since 0 means no instance.
        if (++sInst.counter == 0)
            ++sInst.counter;
        s->number = sInst.counter;
        s->soundId = id;
        s->flags = flags;
        s->startFrame = now + delay;
        s->streamStart = streamStart;
        s->volume = 255;
        s->priority = r->priority;
        float x, y, z;
        GetUnitSoundOffset(unit, id, &x, &y, &z);
        sSetPosition(s, x, y, z);
        s->occlusion = unit ? GetUnitSoundOcclusion(unit, id) : 0.0f;
    }
    if (unit && unit == GsPlayerUnit())
        s->priority = static_cast<std::uint8_t>(s->priority + 80);
    if (unit)
        sAddUnit(s, unit);
    return s->number;
}

// Only a playing sound with a fade-out of its own fades. FadeSoundInstance refuses an instance
// shared by two or more units, so that one ends without a fade at the next update.
void SoundInstanceStop(SoundInstance* instance)
{
    instance->stop = 1;
    const ClientSoundsRecord* r = SoundGetRecord(instance->soundId);
    if (r && r->fadeOut && instance->state == SOUND_PLAYING)
        FadeSoundInstance(instance->number, 0, 0, r->fadeOut);
}

void StopSoundInstance(std::uint32_t number)
{
    if (SoundInstance* s = SoundFindInstance(number))
        SoundInstanceStop(s);
}

// A shared sound goes on for the units that are left. When the last one goes, a loop is stopped,
// but a one-shot plays to its end where it was last placed, unless force is set.
void UnitStopSound(std::uint32_t number, CUnit* unit, int force)
{
    if (number == 0 || !unit)
        return;
    GsUnitRemoveInstance(unit, number);
    SoundInstance* s = SoundFindInstance(number);
    if (!s)
        return;
    sRemoveUnit(s, unit);
    if (s->unitCount != 0)
        return;
    if (force || (GetSoundLoop(s->soundId) && !sFadingToZero(s)))
        SoundInstanceStop(s);
}

// The length is raised to the record's own fade: 0 asked with a fadeOut of 25 lasts 25 frames.
// Instances shared by two or more units are not faded.
void FadeSoundInstance(std::uint32_t number, std::int32_t target, std::uint32_t delay, std::uint32_t length)
{
    SoundInstance* s = SoundFindInstance(number);
    if (!s || s->unitCount >= 2)
        return;
    const ClientSoundsRecord* r = SoundGetRecord(s->soundId);
    const bool fadeOut = target == 0;
    if (r && fadeOut)
        length = std::max<std::uint32_t>(length, r->fadeOut);
    if (r && target == 255)
        length = std::max<std::uint32_t>(length, r->fadeIn);
    const std::uint32_t now = GetSoundFrame();
    if (s->fadeActive)
    {
        // A fade to the same target that would end no sooner leaves the running one alone; one
        // that ends sooner replaces it.
        if (target == s->fadeTarget && sDiff(now + delay + length, s->fadeEnd) >= 0)
            return;
        // A fade to zero cannot be turned round, since its instance is already marked to stop.
        if (s->fadeTarget == 0 && !fadeOut)
            return;
    }
    if (fadeOut)
        s->stop = 1;
    if (length == 0 && delay == 0)
    {
        s->volume = target;
        s->fadeActive = 0;
        return;
    }
    // A zero length with a delay sets the target once the delay has passed.
    s->fadeActive = 1;
    // Starting from the present volume avoids a jump when this replaces a running fade.
    s->fadeStartVolume = s->volume;
    s->fadeTarget = target;
    s->fadeStart = now + delay;
    s->fadeEnd = now + delay + length;
}

std::int32_t GetSoundInstanceVolume(std::uint32_t number)
{
    const SoundInstance* s = SoundFindInstance(number);
    return s ? s->volume : 0;
}

void SetSoundInstanceVolume(std::uint32_t number, std::int32_t volume)
{
    if (SoundInstance* s = SoundFindInstance(number))
        s->volume = std::clamp(volume, 0, 255);
}

void SetSoundInstanceOffset(std::uint32_t number, float x, float y, float z)
{
    // Adds the height that units get in GetUnitSoundOffset. The place lasts for an instance
    // without units, as tracking moves only those that have some.
    if (SoundInstance* s = SoundFindInstance(number))
        sSetPosition(s, x, y, z + 640.0f);
}

std::int32_t GetSoundInstanceSoundId(std::uint32_t number)
{
    const SoundInstance* s = SoundFindInstance(number);
    return s ? s->soundId : 0;
}

// Finds an instance in any state, also one that is stopping or finished but not yet freed.
std::uint32_t FindSoundInstanceById(std::int32_t id)
{
    for (SoundInstance* s = sInst.head; s; s = s->next)
        if (s->soundId == id)
            return s->number;
    return 0;
}

bool IsSoundInstancePlaying(std::uint32_t number)
{
    const SoundInstance* s = SoundFindInstance(number);
    return s && s->state == SOUND_PLAYING;
}

// Stricter than IsSoundInstancePlaying: the voice's buffer must be running too.
bool IsSoundInstanceAudible(std::uint32_t number)
{
    const SoundInstance* s = SoundFindInstance(number);
    return s && s->state == SOUND_PLAYING && s->voice && IsVoiceBufferPlaying(s->voice);
}

std::uint32_t GetSoundInstanceStreamPosition(std::uint32_t number)
{
    const SoundInstance* s = SoundFindInstance(number);
    return s && s->voice ? GetVoiceStreamPosition(s->voice) : 0;
}

bool SoundInstanceHasSeveralUnits(std::uint32_t number)
{
    const SoundInstance* s = SoundFindInstance(number);
    return s && s->unitCount >= 2;
}

namespace
{
// The walk can go on after a stop, because SoundInstanceStop leaves the links as they are.
template <typename Pred>
void sStopWhere(Pred pred)
{
    for (SoundInstance* s = sInst.head; s; s = s->next)
        if (pred(s))
            SoundInstanceStop(s);
}
} // namespace

void StopSoundInstancesOfId(std::int32_t id)
{
    sStopWhere([id](const SoundInstance* s) { return s->soundId == id; });
}
void StopSongInstances()
{
    sStopWhere([](const SoundInstance* s) { return SoundIsSongId(s->soundId); });
}
void StopAmbienceSoundsExcept(std::int32_t groupA, std::int32_t groupB)
{
    sStopWhere(
        [=](const SoundInstance* s)
        {
        const std::int32_t g = GetSoundGroupId(s->soundId);
        return s->soundId >= SOUND_ID_AMBIENCE_FIRST && s->soundId <= SOUND_ID_AMBIENCE_LAST && g != groupA &&
               g != groupB;
    });
}
void StopEventSoundsExcept(std::int32_t groupA, std::int32_t groupB)
{
    sStopWhere(
        [=](const SoundInstance* s)
        {
        const std::int32_t g = GetSoundGroupId(s->soundId);
        return s->soundId >= SOUND_ID_EVENT_FIRST && s->soundId <= SOUND_ID_EVENT_LAST && g != groupA &&
               g != groupB;
    });
}
void StopAllSpeech()
{
    sStopWhere([](const SoundInstance* s) { return sIsSpeech(s->soundId); });
}
void StopAllSoundInstances()
{
    sStopWhere([](const SoundInstance*) { return true; });
}

// Waiting speech counts as well, unlike in FindUnitSpeechInstance, which takes only what is
// playing.
bool IsAnySpeechPlaying()
{
    for (SoundInstance* s = sInst.head; s; s = s->next)
        if (sIsSpeech(s->soundId) && s->state != SOUND_FINISHED)
            return true;
    return false;
}

bool IsAnyMusicPlaying()
{
    for (SoundInstance* s = sInst.head; s; s = s->next)
        if (sIsMusic(s->soundId) && s->state != SOUND_FINISHED)
            return true;
    return false;
}

// A null unit matches speech of any unit or of none; other leaves out the instance that is asking.
SoundInstance* FindUnitSpeechInstance(const CUnit* unit, const SoundInstance* other)
{
    for (SoundInstance* s = sInst.head; s; s = s->next)
        if (s != other && s->state == SOUND_PLAYING && sIsSpeech(s->soundId) && (!unit || sHasUnit(s, unit)))
            return s;
    return nullptr;
}

bool IsSpeechPlaying(const CUnit* unit) { return FindUnitSpeechInstance(unit, nullptr) != nullptr; }

// Within 700 units of the listener, as 700 squared is 490000. Without a listener the offset is 0,
// 0 and the answer is true.
bool IsUnitWithinHearing(const CUnit* unit)
{
    float x, y, z;
    GetUnitSoundOffset(unit, 1, &x, &y, &z);
    return x * x + y * y <= 490000.0f;
}

void ToggleSpeechTest()
{
    sInst.speechTest = !sInst.speechTest;
    if (!sInst.speechTest)
        StopAllSpeech();
}
bool IsSpeechTestOn() { return sInst.speechTest; }

void SoundInstancesInit()
{
    sInst.enabled = true;
    sInst.counter = 0;
    sInst.lastLevelsFrame = -1;
    // A new start hears everything at full level, whatever the last game's pause or solo left.
    sInst.pause = 100;
    sInst.solo = 100;
    AmbienceReset();
}

// The ambience lets go of its numbers first, then each sFree takes the head off the list until it
// is empty.
void SoundInstancesFreeAll()
{
    AmbienceReset();
    while (sInst.head)
        sFree(sInst.head);
}

// Sets the flag without starting fades, so the next update cuts the sounds off; only those already
// fading to zero play on.
void SoundInstancesStopAll()
{
    for (SoundInstance* s = sInst.head; s; s = s->next)
        s->stop = 1;
}

// The order matters: new requests come first, then loading, then the update that can give them
// voices. The frame number goes up last, because PlayGameSound and the fades read GetSoundFrame
// and must agree with the f passed here.
void SoundFrameUpdate()
{
    if (!IsSoundStarted())
        return;
    const std::uint32_t f = GetSoundFrame();
    AmbienceUpdate(f);
    MusicUpdate(f);
    SoundLoaderUpdate(f);
    SoundInstancesUpdate(f);
    ReapFinishedVoices();
    SoundAdvanceFrame();
    std::this_thread::yield();
}

// Works in passes: rank, end the stopped, treat each instance in rank order, free the retired,
// move the pause and solo levels. Going by rank lets the more important sounds ask for a voice
// first.
void SoundInstancesUpdate(std::uint32_t f)
{
    if (!sInst.enabled)
        return;
    if (sInst.speechTest && f % 3 == 0)
        sPlayRandomSpeechTest();

    // Rank order by neighbour swaps: the order changes little from frame to frame.
    SoundInstance* order[SOUND_INSTANCE_COUNT];
    int n = 0;
    for (SoundInstance* s = sInst.head; s; s = s->next)
        order[n++] = s;
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i)
            if (CompareSoundInstances(order[i + 1], order[i], true, true))
            {
                std::swap(order[i], order[i + 1]);
                swapped = true;
            }
    }
    // The list is linked again in rank order, which is also the order in which later searches meet
    // the instances.
    sInst.head = n ? order[0] : nullptr;
    for (int i = 0; i < n; ++i)
        order[i]->next = i + 1 < n ? order[i + 1] : nullptr;

    for (int i = 0; i < n; ++i)
    {
        SoundInstance* s = order[i];
        // Ended before the main pass, so that their voices are given back before any waiting sound
        // asks for one. A fade to zero is left to run out.
        if (s->stop && !sFadingToZero(s))
        {
            if (s->state == SOUND_PLAYING)
                sReleaseVoice(s);
            else if (s->state == SOUND_WAITING)
                s->state = SOUND_FINISHED;
        }
    }

    // Freeing waits until the pass is over, because sFree clears the slot while order still points
    // to it.
    SoundInstance* retire[SOUND_INSTANCE_COUNT];
    int retired = 0;
    const bool inGame = GsIsInGame();
    for (int i = 0; i < n; ++i)
    {
        SoundInstance* s = order[i];
        bool isRetired = false;
        for (int k = 0; k < retired; ++k)
            isRetired = isRetired || retire[k] == s;
        if (isRetired)
            continue;
        const ClientSoundsRecord* r = SoundGetRecord(s->soundId);
        if (!r)
        {
            sRetire(retire, &retired, s);
            continue;
        }
        if (s->state == SOUND_FINISHED)
        {
            MX_CHECK(s->voice == nullptr);
            // One-shots, sounds with a set duration and stopped ones end here. A plain loop waits
            // again, so one that lost its voice by distance comes back when the player is near.
            if (!r->loop || r->duration || s->stop)
            {
                sRetire(retire, &retired, s);
                continue;
            }
            if (s->fadeActive)
            {
                s->volume = s->fadeTarget;
                s->fadeActive = 0;
            }
            s->state = SOUND_WAITING;
        }
        if (inGame && r->tracking && s->unitCount > 0)
        {
            float bestX = 0, bestY = 0, bestZ = 0, best = 0, occ = 0;
            for (int u = 0; u < s->unitCount; ++u)
            {
                float x, y, z;
                GetUnitSoundOffset(s->units[u], s->soundId, &x, &y, &z);
                const float d = x * x + y * y;
                // The sound is heard from its nearest unit, while the occlusion below is the mean
                // over all: one blocked unit of two gives 0.25.
                if (u == 0 || d < best)
                {
                    best = d;
                    bestX = x;
                    bestY = y;
                    bestZ = z;
                }
                occ += GetUnitSoundOcclusion(s->units[u], s->soundId);
            }
            sSetPosition(s, bestX, bestY, bestZ);
            const float mean = occ / float(s->unitCount);
            // Moves by at most 0.05 an update, so stepping behind a wall takes about ten updates
            // to reach 0.5.
            s->occlusion =
                s->occlusion < mean ? std::min(mean, s->occlusion + 0.05f) : std::max(mean, s->occlusion - 0.05f);
        }
        if (s->fadeActive)
        {
            // The end is tested first, so a fade of zero length never reaches the division below.
            // Fading 255 to 0 over frames 100 to 110 gives 255 - 102 = 153 at frame 104.
            if (sDiff(f, s->fadeEnd) >= 0)
            {
                s->volume = s->fadeTarget;
                s->fadeActive = 0;
            }
            else if (sDiff(f, s->fadeStart) < 0)
                s->volume = s->fadeStartVolume;
            else
                s->volume = s->fadeStartVolume + (s->fadeTarget - s->fadeStartVolume) * sDiff(f, s->fadeStart) /
                                                     sDiff(s->fadeEnd, s->fadeStart);
        }
        const float farD = SoundGetFalloffFar(s->soundId);
        const bool hear = sCanHear(s->soundId);
        // An instance at volume 0 asks for no voice; a loop faded in from 0 starts once the fade
        // has raised it.
        if (s->state == SOUND_WAITING && sDiff(s->startFrame, f) <= 0 && s->volume != 0)
        {
            if (hear && s->distanceSquared <= farD * farD)
            {
                SoundInstance* rival = nullptr;
                // A unit speaks one line at a time; other sounds look for a rival in their group
                // only when the record sets deferInst or stopInst.
                if (sIsSpeech(s->soundId) && s->unitCount == 1)
                    rival = FindUnitSpeechInstance(s->units[0], s);
                else if ((r->deferInst || r->stopInst) &&
                         !(r->deferInst && s->unitCount == 0 && (s->x != 0 || s->y != 0 || s->z != 0)))
                    rival = sGroupCompetitor(s);
                if (rival)
                {
                    // Without stopInst the newcomer gives way to the rival; with it the rival is
                    // stopped and freed after this pass.
                    if (!r->stopInst)
                    {
                        s->stop = 1;
                        sRetire(retire, &retired, s);
                        continue;
                    }
                    rival->stop = 1;
                    sRetire(retire, &retired, rival);
                }
                // Frames of rise from silence: 3 for a loop that resumes where it left off,
                // otherwise the record's fadeIn unless a fade runs or the flag forbids it.
                std::uint32_t ramp = 0;
                if (s->resumePosition)
                {
                    // Kept until a voice takes it: a loop that waits for one resumes there later.
                    s->streamStart = s->resumePosition;
                    ramp = 3;
                }
                else if (r->fadeIn && !s->fadeActive && !(s->flags & SOUND_FLAG_NO_FADE_IN))
                    ramp = r->fadeIn;
                // The volume is 0 while the voice starts, so its first moment is not heard at full
                // level. If no voice is had, the old volume returns for the next try.
                const std::int32_t before = s->volume;
                if (ramp)
                    s->volume = 0;
                if (SoundStartVoice(s))
                {
                    s->state = SOUND_PLAYING;
                    s->resumePosition = 0;
                    if (ramp)
                    {
                        s->fadeActive = 1;
                        s->fadeStartVolume = 0;
                        s->fadeTarget = before;
                        s->fadeStart = f;
                        s->fadeEnd = f + ramp;
                    }
                }
                else
                    s->volume = before;
            }
            if (!s->voice)
            {
                const ClientSoundsRecord* now = SoundGetRecord(s->soundId);
                const bool loading = now && now->asyncOnly && now->loadState == SOUND_LOADING;
                // A one-shot without a voice is dropped rather than heard late, unless it is
                // asyncOnly and still loading. Loops keep waiting and try again.
                if (!r->loop && !loading)
                    sRetire(retire, &retired, s);
                continue;
            }
        }
        if (s->state == SOUND_PLAYING)
        {
            MX_CHECK(s->voice != nullptr);
            const ClientSoundsRecord* pr = SoundGetRecord(s->soundId);
            // Past its duration, muted or out of range, the sound only loses its voice here; the
            // next update decides whether it waits again or is freed.
            if ((pr->duration && f - s->startFrame > pr->duration) || !hear || s->distanceSquared > farD * farD)
                sReleaseVoice(s);
            else
            {
                SoundUpdateVoice(s->voice);
                if (pr->loadState == SOUND_LOADED)
                    SoundTouch(s->soundId);
            }
        }
    }
    for (int i = 0; i < retired; ++i)
        sFree(retire[i]);

    // The levels move once per frame number, even if the update runs twice with the same f.
    if (std::int64_t(f) > sInst.lastLevelsFrame)
    {
        const int type = GsGameType();
        // Only game types 0 and 1 are lowered under the pause panel, from 100 to 0 in 20 frames.
        const bool paused = (type == 0 || type == 1) && GsIsPausePanelOpen();
        sInst.pause = paused ? std::max(0, sInst.pause - 5) : std::min(100, sInst.pause + 5);
        bool solo = false;
        for (SoundInstance* s = sInst.head; s && !solo; s = s->next)
        {
            const ClientSoundsRecord* r = SoundGetRecord(s->soundId);
            solo = r && r->solo && !sFadingToZero(s);
        }
        // A solo sound lowers the level from 100 to 70 in 15 frames. Once it is gone or fading to
        // zero, the level climbs back at the same pace.
        sInst.solo = solo ? std::max(70, sInst.solo - 2) : std::min(100, sInst.solo + 2);
        sInst.lastLevelsFrame = f;
    }
}
