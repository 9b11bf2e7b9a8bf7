// Options: a stored value out of its range, or a missing one, leaves the default.
#include "sound/sound_options.h"

#include "base/registry.h"

namespace
{
// Holds the sound options in memory and mirrors them in the stored preferences. This table and the
// values array are both indexed by VrSoundOption, so the rows must keep the order of the enum. The
// getters read memory only, the setters write the preference and then memory, and
// VrSoundReadOptions, run when the device opens, loads everything again.
constexpr VrSoundOptionRow kOptions[SOUND_OPTION_COUNT] = {
    {"Sound Mixer", 0, 3},        // 0
    {"Master Volume", 100, 100},  // 1
    {"Music Volume", 50, 100},    // 2
    {"Positional Bias", 50, 100}, // 3
    {"NPC Speech", 2, 2},         // 4
    {"Options Music", 1, 1},      // 5
};

struct OptionsState
{
    DWORD values[SOUND_OPTION_COUNT];
};
// The same defaults as in kOptions, so the getters give sensible values before the first read.
OptionsState sOptionsState{{0, 100, 50, 50, 2, 1}};

void sSet(VrSoundOption option, DWORD value)
{
    // A master volume of 150 is stored and returned as it is until the next VrSoundReadOptions,
    // which finds it above 100 and goes back to the default of 100.
    ZRegSaveValue(SOUND_OPTIONS_KEY, kOptions[option].preference, 0, value);
    sOptionsState.values[option] = value;
}
} // namespace

const VrSoundOptionRow& VrSoundOptionInfo(VrSoundOption option) { return kOptions[option]; }

DWORD VrSoundGetSoundMixer() { return sOptionsState.values[SOUND_OPTION_MIXER]; }
DWORD VrSoundGetMasterVolumeOption() { return sOptionsState.values[SOUND_OPTION_MASTER_VOLUME]; }
DWORD VrSoundGetMusicVolumeOption() { return sOptionsState.values[SOUND_OPTION_MUSIC_VOLUME]; }
DWORD VrSoundGetPositionalBias() { return sOptionsState.values[SOUND_OPTION_POSITIONAL_BIAS]; }
DWORD VrSoundGetNpcSpeech() { return sOptionsState.values[SOUND_OPTION_NPC_SPEECH]; }
DWORD VrSoundGetOptionsMusic() { return sOptionsState.values[SOUND_OPTION_OPTIONS_MUSIC]; }
void VrSoundSetSoundMixer(DWORD value) { sSet(SOUND_OPTION_MIXER, value); }
void VrSoundSetMasterVolumeOption(DWORD value) { sSet(SOUND_OPTION_MASTER_VOLUME, value); }
void VrSoundSetMusicVolumeOption(DWORD value) { sSet(SOUND_OPTION_MUSIC_VOLUME, value); }
void VrSoundSetPositionalBias(DWORD value) { sSet(SOUND_OPTION_POSITIONAL_BIAS, value); }
void VrSoundSetNpcSpeech(DWORD value) { sSet(SOUND_OPTION_NPC_SPEECH, value); }
void VrSoundSetOptionsMusic(DWORD value) { sSet(SOUND_OPTION_OPTIONS_MUSIC, value); }

void VrSoundReadOptions()
{
    for (int i = 0; i < SOUND_OPTION_COUNT; ++i)
    {
        DWORD value = 0;
        // Set first, so that a failed load or a refused value leaves it standing.
        sOptionsState.values[i] = kOptions[i].defaultValue;
        if (ZRegLoadValue(SOUND_OPTIONS_KEY, kOptions[i].preference, 0, &value) && value <= kOptions[i].maximum)
            sOptionsState.values[i] = value;
    }
}
