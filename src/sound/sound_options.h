// The six sound options, kept as numbers under "Morvex II" in the preferences.
#pragma once

#include "platform/win32/win32_types.h"

inline constexpr const char* SOUND_OPTIONS_KEY = "Morvex II";

enum VrSoundOption : int
{
    SOUND_OPTION_MIXER = 0,
    SOUND_OPTION_MASTER_VOLUME = 1,
    SOUND_OPTION_MUSIC_VOLUME = 2,
    SOUND_OPTION_POSITIONAL_BIAS = 3,
    SOUND_OPTION_NPC_SPEECH = 4,
    SOUND_OPTION_OPTIONS_MUSIC = 5,
    SOUND_OPTION_COUNT = 6,
};

struct VrSoundOptionRow
{
    const char* preference;
    DWORD defaultValue;
    DWORD maximum; // values 0..maximum are taken when read
};
const VrSoundOptionRow& VrSoundOptionInfo(VrSoundOption option);

DWORD VrSoundGetSoundMixer();
DWORD VrSoundGetMasterVolumeOption();
DWORD VrSoundGetMusicVolumeOption();
DWORD VrSoundGetPositionalBias();
DWORD VrSoundGetNpcSpeech();
DWORD VrSoundGetOptionsMusic();
// The setters store without a range check; the next read keeps only values in range.
void VrSoundSetSoundMixer(DWORD value);
void VrSoundSetMasterVolumeOption(DWORD value);
void VrSoundSetMusicVolumeOption(DWORD value);
void VrSoundSetPositionalBias(DWORD value);
void VrSoundSetNpcSpeech(DWORD value);
void VrSoundSetOptionsMusic(DWORD value);
void VrSoundReadOptions();
