// Clipboard text over SDL's clipboard, or a process-local one without a display.
#include "platform/clipboard.h"

#include <SDL.h>

#include "platform/code_page.h"

#include <cstring>
#include <string>

namespace
{

struct ClipboardState
{
    std::string local; // Mac OS Roman
};
ClipboardState& sClipboard()
{
    // Allocated on first use and never deleted, so the text stays usable even while static objects
    // are being destroyed at exit.
    static ClipboardState* state = new ClipboardState();
    return *state;
}

bool sSystemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

std::string sCurrent()
{
    if (!sSystemClipboard())
        return sClipboard().local;
    // SDL returns an allocated copy that has to be released with SDL_free once it is converted.
    char* text = SDL_GetClipboardText();
    std::string mac = text ? EmuMacRomanFromUtf8(text) : std::string();
    SDL_free(text);
    return mac;
}
} // namespace

int SetClipboardText(const char* text, int length)
{
    if (!text || length < 1 || !*text)
        return 0;
    // Stops at a NUL or after length characters, whichever comes first, so the input need not be
    // terminated.
    std::string mac(text, strnlen(text, static_cast<std::size_t>(length)));
    if (!sSystemClipboard())
    {
        sClipboard().local = mac;
        return 1;
    }
    return SDL_SetClipboardText(EmuMacRomanToUtf8(mac).c_str()) == 0 ? 1 : 0;
}

int GetClipboardTextSize()
{
    std::string text = sCurrent();
    return text.empty() ? 0 : static_cast<int>(text.size()) + 1;
}

int GetClipboardText(char* buffer, int size)
{
    std::string text = sCurrent();
    if (text.empty())
        return 0;
    // The terminator needs room too: for "abc" a size of 3 gives -1, while 4 fits and returns 4,
    // the value GetClipboardTextSize reports.
    if (!buffer || static_cast<int>(text.size()) >= size)
        return -1;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<int>(text.size()) + 1;
}
