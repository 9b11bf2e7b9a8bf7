// What the program shows, told to a scripted run: a screen, pop-up or client state that comes up
// names itself, and each line of text drawn is noted. Every library can call these; they do nothing
// until the driver of `mxtool play` (a library far above) sets its sinks.
#pragma once

void PlayNoteScreen(const char* name);
void PlayNoteText(const char* text);

using PlayNoteFn = void (*)(const char* text);
// Null sinks stop the notes.
void PlaySetNoteSinks(PlayNoteFn screen, PlayNoteFn text);
