// The two note sinks: hooks, so the libraries that draw need nothing of the driver.
#include "platform/play_notes.h"

#include <atomic>

namespace
{
struct PlayNotes
{
    std::atomic<PlayNoteFn> screen{nullptr};
    std::atomic<PlayNoteFn> text{nullptr};
};
PlayNotes sPlayNotes;
} // namespace

void PlayNoteScreen(const char* name)
{
    if (PlayNoteFn f = sPlayNotes.screen.load(); f && name)
        f(name);
}

void PlayNoteText(const char* text)
{
    if (PlayNoteFn f = sPlayNotes.text.load(); f && text)
        f(text);
}

void PlaySetNoteSinks(PlayNoteFn screen, PlayNoteFn text)
{
    sPlayNotes.screen.store(screen);
    sPlayNotes.text.store(text);
}
