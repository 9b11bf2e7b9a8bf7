// Clipboard text over SDL's clipboard, or a process-local one without a display.
#include "platform/clipboard.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace
{
constexpr char16_t kMacRomanHigh[128] = {
#include "platform/mac_roman_high.inc"
};

struct ClipboardState
{
    std::string local; // Mac OS Roman
};
ClipboardState& sClipboard()
{
    static ClipboardState* state = new ClipboardState();
    return *state;
}

bool sSystemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

std::string sToUtf8(const std::string& mac)
{
    std::string out;
    for (unsigned char c : mac)
    {
        unsigned u = c < 0x80 ? c : kMacRomanHigh[c - 0x80];
        if (u < 0x80)
            out += static_cast<char>(u);
        else if (u < 0x800)
        {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string sFromUtf8(const char* utf8)
{
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p)
    {
        unsigned u = *p++;
        int more = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC0 ? 1 : 0;
        if (more)
            u &= 0x3Fu >> more;
        for (; more > 0 && (*p & 0xC0) == 0x80; --more)
            u = (u << 6) | (*p++ & 0x3F);
        if (u < 0x80)
        {
            out += static_cast<char>(u);
            continue;
        }
        char c = '?';
        for (int i = 0; i < 128; ++i)
            if (kMacRomanHigh[i] == u)
                c = static_cast<char>(0x80 + i);
        out += c;
    }
    return out;
}

std::string sCurrent()
{
    if (!sSystemClipboard())
        return sClipboard().local;
    char* text = SDL_GetClipboardText();
    std::string mac = text ? sFromUtf8(text) : std::string();
    SDL_free(text);
    return mac;
}
} // namespace

int SetClipboardText(const char* text, int length)
{
    if (!text || length < 1 || !*text)
        return 0;
    std::string mac(text, strnlen(text, static_cast<std::size_t>(length)));
    if (!sSystemClipboard())
    {
        sClipboard().local = mac;
        return 1;
    }
    return SDL_SetClipboardText(sToUtf8(mac).c_str()) == 0 ? 1 : 0;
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
    if (!buffer || static_cast<int>(text.size()) >= size)
        return -1;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<int>(text.size()) + 1;
}
