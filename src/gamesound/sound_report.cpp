/*
 * Turns the live sound instances and the music state into text lines and passes each line to the
 * caller's callback. Each report formats into one stack buffer that its next line overwrites, so a
 * callback that keeps the text has to copy it.
 */
#include "gamesound/sound_report.h"

#include <cstdio>
#include <utility>

#include "gamesound/sound_ambience.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"

void SoundReportInstances(SoundReportLine line)
{
    static const char* const kStates[] = {"waiting", "playing", "finished"};
    char text[160];
    // Oldest first, so a listing reads in the order the sounds were asked for.
    std::uint32_t numbers[SOUND_INSTANCE_COUNT];
    int n = 0;
    for (SoundInstance* s = SoundInstanceListHead(); s; s = s->next)
        numbers[n++] = s->number;
    // Insertion sort by instance number, because the list itself is in rank order: 7, 3, 5 becomes
    // 3, 7, 5 and then 3, 5, 7.
    for (int i = 1; i < n; ++i)
        for (int k = i; k > 0 && numbers[k - 1] > numbers[k]; --k)
            std::swap(numbers[k - 1], numbers[k]);
    for (int i = 0; i < n; ++i)
    {
        const SoundInstance* s = SoundFindInstance(numbers[i]);
        // A state outside 0 to 2 is printed as finished, which keeps the index inside kStates.
        std::snprintf(text, sizeof text, "instance %u id %d state %s volume %d units %d", s->number, s->soundId,
                      kStates[s->state >= 0 && s->state <= 2 ? s->state : 2], s->volume, s->unitCount);
        line(text);
    }
    std::snprintf(text, sizeof text, "levels pause %d solo %d", SoundGetPauseLevel(), SoundGetSoloLevel());
    line(text);
}

void SoundReportMusic(SoundReportLine line)
{
    char text[160];
    const MusicState& m = SoundMusicState();
    const std::uint32_t number = m.song ? FindSoundInstanceById(m.song) : 0;
    const std::uint32_t position = IsSoundInstancePlaying(number) ? GetSoundInstanceStreamPosition(number) : 0;
    std::snprintf(text, sizeof text, "music song %d position %u event %s", m.song, position,
                  m.eventActive ? "on" : "off");
    line(text);
    // The lookup returns a pointer, so a saved position of 0 still prints its line.
    for (std::int32_t id = GetFirstSongId(); id <= GetLastSongId(); ++id)
        if (const std::uint32_t* saved = SoundSongPosition(id))
        {
            std::snprintf(text, sizeof text, "saved %d %u", id, *saved);
            line(text);
        }
}
