// The music voice and its playlist. The switches run on the main thread and
// take no lock of their own; the sample thread starts the next track.
#include "sound/sound_music.h"

#include <atomic>

#include "base/cd_thread/cd_thread.h"
#include "platform/crt.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "sound/sound_sample.h"
#include "sound/sound_state.h"

namespace
{
// Plays the menu playlist on one streamed voice. VrSoundMusicSetEnabled only resets the played
// marks and raises the flags; the sample thread, finding music enabled and the voice idle, calls
// VrSoundMusicPlayNext, which picks a track and opens it through VrSoundMusicPlayFile. When a
// stream ends the thread closes it, and the next pass moves on. Stopping and fading clear the
// enabled flag first, so that no new track follows.
constexpr const char* kExpansionTracks[SOUND_MUSIC_TRACKS] = {
    "data\\global\\music\\introedit.wav",      // 0
    "data\\global\\music\\act5\\icecaves.wav", // 1
    "data\\global\\music\\act5\\xtemple.wav",  // 2
    "data\\global\\music\\act2\\desert.wav",   // 3
    "data\\global\\music\\act2\\sewer.wav",    // 4
    "data\\global\\music\\act3\\town3.wav",    // 5
    "data\\global\\music\\act3\\sewer.wav",    // 6
    "data\\global\\music\\act4\\morvex.wav",   // 7
};
constexpr const char* kClassicTracks[SOUND_MUSIC_TRACKS] = {
    "data\\global\\music\\common\\options.wav", // 0
    "data\\global\\music\\act1\\caves.wav",     // 1
    "data\\global\\music\\act1\\monastery.wav", // 2
    "data\\global\\music\\act1\\crypt.wav",     // 3
    "data\\global\\music\\act2\\harem.wav",     // 4
    "data\\global\\music\\act2\\tombs.wav",     // 5
    "data\\global\\music\\act3\\spider.wav",    // 6
    "data\\global\\music\\act3\\sewer.wav",     // 7
};

// The two atomics are set by the switches and read by the sample thread.
struct MusicState
{
    std::atomic<bool> enabled;
    std::atomic<bool> firstPending;
    bool tableChosen;
    VrSoundMusicEntry table[SOUND_MUSIC_TRACKS];
};
MusicState sMusicState{};

// Chooses the table on first use and keeps it until VrSoundMusicForgetTable, so the expansion flag
// has to be stored before any call that gets here.
VrSoundMusicEntry* sTable()
{
    MusicState& m = sMusicState;
    if (!m.tableChosen)
    {
        const char* const* names = VrSoundModuleState().expansion ? kExpansionTracks : kClassicTracks;
        for (int i = 0; i < SOUND_MUSIC_TRACKS; ++i)
            m.table[i] = {names[i], 0};
        m.tableChosen = true;
    }
    return m.table;
}

void sMarkAll(DWORD played)
{
    VrSoundMusicEntry* t = sTable();
    for (int i = 0; i < SOUND_MUSIC_TRACKS; ++i)
        t[i].played = played;
}

bool sAllPlayed()
{
    VrSoundMusicEntry* t = sTable();
    for (int i = 0; i < SOUND_MUSIC_TRACKS; ++i)
        if (!t[i].played)
            return false;
    return true;
}

SoundSample* sVoice() { return VrSoundModuleState().musicVoice; }
} // namespace

void VrSoundMusicForgetTable() { sMusicState.tableChosen = false; }

void VrSoundMusicInit(BOOL background)
{
    VrSoundState& st = VrSoundModuleState();
    ZFileSetDirectSound(st.device);
    // If this fails the voice stays null, and the functions below then play nothing.
    st.musicVoice = VrSoundSampleCreate(SOUND_SAMPLE_STEREO, background);
}

void VrSoundMusicShutdown()
{
    VrSoundState& st = VrSoundModuleState();
    // Freeing the voice closes its stream, which has to happen before the streaming thread is
    // stopped.
    if (st.musicVoice)
        VrSoundSampleFree(st.musicVoice);
    st.musicVoice = nullptr;
    ZFileStopCdThread();
    sMusicState.enabled = false;
}

void VrSoundMusicSetEnabled(BOOL on)
{
    MusicState& m = sMusicState;
    // Switching on twice keeps the marks, so the running shuffle is not restarted.
    if (on && !m.enabled)
    {
        VrSoundLock lock;
        sMarkAll(0);
        m.firstPending = true;
    }
    // Set after the marks are cleared, so the sample thread does not start from old ones.
    // Switching off lets the current track play out.
    m.enabled = on != 0;
}

void VrSoundMusicStop()
{
    sMusicState.enabled = false;
    if (SoundSample* v = sVoice(); v && VrSoundSampleIsStreamed(v))
        VrSoundSampleStop(v);
}

void VrSoundMusicFadeOut()
{
    sMusicState.enabled = false;
    if (SoundSample* v = sVoice(); v && VrSoundSampleIsStreamed(v))
        VrSoundSampleFade(v, 0, SOUND_MUSIC_FADE_MS);
}

BOOL VrSoundMusicIsPlaying()
{
    SoundSample* v = sVoice();
    return v && VrSoundSampleIsStreamed(v);
}

BOOL VrSoundIsMusicEnabled() { return sMusicState.enabled; }

BOOL VrSoundMusicPlayFile(const char* fileName, BOOL loop)
{
    SoundSample* v = sVoice();
    if (!v || VrSoundGetMasterVolume() == 0 || VrSoundSampleIsStreamed(v) || !fileName || !*fileName)
        return FALSE;
    // The reset requires a voice without a stream, which the test above ensures, and sets full
    // volume, so the music level follows it.
    VrSoundSampleReset(v);
    VrSoundSampleSetVolume(v, SOUND_MUSIC_VOLUME);
    return VrSoundSampleOpenStream(v, fileName, 0, loop);
}

// Tries tracks until one opens. If none does, all eight are tried, the marks are cleared once, all
// eight are tried again, and the music is switched off.
BOOL VrSoundMusicPlayNext()
{
    MusicState& m = sMusicState;
    VrSoundLock lock;
    SoundSample* v = sVoice();
    // Tested here too: a refusal inside VrSoundMusicPlayFile would use up the tracks and end by
    // switching the music off.
    if (!v || VrSoundGetMasterVolume() == 0 || VrSoundSampleIsStreamed(v))
        return FALSE;
    VrSoundMusicEntry* t = sTable();
    bool reset = false;
    for (;;)
    {
        if (sAllPlayed())
        {
            if (reset)
                break;
            sMarkAll(0);
            reset = true;
        }
        int k = 0;
        if (m.firstPending)
            m.firstPending = false;
        else
        {
            // The mask needs a power of two as track count. A draw of 6 with 6 and 7 played moves
            // on to 7 and then 0; the test above guarantees an unplayed track.
            k = EmuRand() & (SOUND_MUSIC_TRACKS - 1);
            while (t[k].played)
                k = (k + 1) % SOUND_MUSIC_TRACKS;
        }
        // Marked before the attempt, so a file that fails to open is not tried again in this
        // round.
        t[k].played = 1;
        if (VrSoundMusicPlayFile(t[k].fileName, FALSE))
            return TRUE;
    }
    // Otherwise the sample thread would go through all the files again on each pass.
    m.enabled = false;
    return FALSE;
}

VrSoundMusicEntry* VrSoundMusicGetEntry(DWORD index)
{
    MX_CHECK(index < SOUND_MUSIC_TRACKS);
    return &sTable()[index];
}
