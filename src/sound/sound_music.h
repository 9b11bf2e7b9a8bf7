// Menu music: one stereo voice that streams the eight tracks of the edition's
// table, the first track first and the rest in a shuffled order without repeats.
#pragma once

#include "platform/win32/win32_types.h"

inline constexpr int SOUND_MUSIC_TRACKS = 8;
inline constexpr DWORD SOUND_MUSIC_VOLUME = 110;
inline constexpr DWORD SOUND_MUSIC_FADE_MS = 200;

struct VrSoundMusicEntry
{
    const char* fileName;
    DWORD played;
};

void VrSoundMusicInit(BOOL background);
void VrSoundMusicShutdown();
void VrSoundMusicSetEnabled(BOOL on);
void VrSoundMusicStop();
void VrSoundMusicFadeOut();
BOOL VrSoundMusicIsPlaying();
BOOL VrSoundIsMusicEnabled();
BOOL VrSoundMusicPlayFile(const char* fileName, BOOL loop);
// 1 when a track started. Called by the sample thread inside its locked pass.
BOOL VrSoundMusicPlayNext();
VrSoundMusicEntry* VrSoundMusicGetEntry(DWORD index);
// Forgets the table chosen, so the next use chooses again by the expansion flag (a new start).
void VrSoundMusicForgetTable();
