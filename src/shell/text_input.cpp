// Conversions go through the platform's Mac OS Roman table for script 0 and through the C
// library's iconv for the two-byte scripts; each direction keeps one converter for one script.
#include "shell/text_input.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>

#include "lang/language.h"
#include "platform/code_page.h"

namespace
{
// A cached iconv handle and the script it was opened for. The first script value is one sScript
// never returns, so the first use opens a handle. A handle of -1 is iconv's own failure value and
// also stands for Roman.
struct Converter
{
    int script = TEXT_SCRIPT_BY_LANGUAGE;
    iconv_t handle = reinterpret_cast<iconv_t>(-1);
};

// Text reaches the handler only while active is set and suspended is not. SuspendTextInput needs
// an open document and EndTextInput clears both flags, so suspended never outlives the document.
struct TextInputState
{
    TextInputHandler handler = nullptr;
    bool active = false;
    bool suspended = false; // the document is kept while the program is in the background
    SDL_Rect candidates{0, 0, 0, 0};
    Converter toUnicode, fromUnicode;
};
TextInputState sText;

constexpr char16_t kReplacement = 0xFFFD;

// Only scripts 1 and 3 may be passed in: whatever is not 1 gets the Korean name.
const char* sEncoding(int script) { return script == 1 ? "SHIFT_JIS" : "EUC-KR"; }

int sScript(int script)
{
    return script == TEXT_SCRIPT_BY_LANGUAGE ? TextScriptForLanguage(LanguageGetId()) : script;
}

// The converter for the script, made again when the script changed; -1 for Roman or none.
iconv_t sConverter(Converter& c, int script, bool toUnicode)
{
    // A failed iconv_open is remembered as well: the handle stays -1, and text takes the Roman
    // path until another script is asked for.
    if (c.script == script)
        return c.handle;
    if (c.handle != reinterpret_cast<iconv_t>(-1))
        iconv_close(c.handle);
    c.script = script;
    c.handle = reinterpret_cast<iconv_t>(-1);
    // UTF-16LE names the byte order outright, so iconv writes no byte order mark, and the units
    // match char16_t in the memory of a little-endian machine.
    if (script == 1 || script == 3)
        c.handle =
            toUnicode ? iconv_open("UTF-16LE", sEncoding(script)) : iconv_open(sEncoding(script), "UTF-16LE");
    return c.handle;
}

// UTF-8 to 16-bit text, bounded, invalid bytes replaced.
std::size_t sUtf8To16(const std::string& utf8, char16_t* out, std::size_t capacity)
{
    std::size_t n = 0;
    // The lead byte picks the length: E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC. A byte
    // that starts nothing, or whose sequence runs past the end, becomes one U+FFFD and moves on by
    // a single byte.
    for (std::size_t i = 0; i < utf8.size() && n < capacity;)
    {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned cp = kReplacement;
        std::size_t len = 1;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 6 && i + 1 < utf8.size())
            cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu), len = 2;
        else if ((c >> 4) == 14 && i + 2 < utf8.size())
            cp = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6 |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu),
            len = 3;
        else if ((c >> 3) == 30 && i + 3 < utf8.size())
            len = 4; // outside 16-bit text: replaced
        i += len;
        out[n++] = static_cast<char16_t>(cp > 0xFFFF ? kReplacement : cp);
    }
    return n;
}

// Gives the bytes to keep, at most limit, without splitting a character. If the first byte left
// out is a continuation byte, the cut moves back to its lead: with a limit of 255 and a three-byte
// character at 254 to 256, the result is 254.
std::size_t sUtf8Whole(const char* text, std::size_t limit)
{
    std::size_t n = strnlen(text, limit + 1);
    if (n <= limit)
        return n;
    n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

void sDeliver(const char* utf8, std::size_t bytes, bool fixed, TextInputSelection selection)
{
    if (!sText.handler)
        return;
    // Each UTF-8 sequence makes one unit, so the bytes allowed always fit with the closing zero.
    // The buffer is on the stack: a handler that needs the text later must copy it.
    char16_t text[TEXT_INPUT_MAX_BYTES + 1];
    const std::size_t n = sUtf8To16(std::string(utf8, bytes), text, TEXT_INPUT_MAX_BYTES);
    text[n] = 0;
    sText.handler(text, fixed, selection);
}
} // namespace

void SetTextInputHandler(TextInputHandler handler) { sText.handler = handler; }

// A second call while a document is open does nothing. SDL is told only once its video runs, and a
// rectangle stored earlier is handed over then.
void BeginTextInput()
{
    if (!sText.active)
    {
        sText.active = true;
        if (SDL_WasInit(SDL_INIT_VIDEO) && !sText.suspended)
        {
            SDL_StartTextInput();
            if (sText.candidates.w > 0 && sText.candidates.h > 0)
                SDL_SetTextInputRect(&sText.candidates);
        }
    }
}

// With no document open this only resets the flags, which is how start-up uses it. A suspended
// document has already stopped SDL's text input, so it is not stopped again.
void EndTextInput()
{
    if (sText.active && !sText.suspended && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_StopTextInput();
    sText.active = false;
    sText.suspended = false;
}

bool TextInputActive() { return sText.active; }

void SuspendTextInput()
{
    if (!sText.active || sText.suspended)
        return;
    sText.suspended = true;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_StopTextInput();
}

void ResumeTextInput()
{
    if (!sText.suspended)
        return;
    sText.suspended = false;
    if (sText.active && SDL_WasInit(SDL_INIT_VIDEO))
    {
        // SuspendTextInput stopped SDL's input, so it is started again and given the stored
        // rectangle, which may have changed meanwhile.
        SDL_StartTextInput();
        if (sText.candidates.w > 0 && sText.candidates.h > 0)
            SDL_SetTextInputRect(&sText.candidates);
    }
}

bool TextInputSuspended() { return sText.suspended; }

void SetTextInputRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    sText.candidates = SDL_Rect{x, y, width, height};
    if (sText.active && !sText.suspended && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetTextInputRect(&sText.candidates);
}

SDL_Rect TextInputRect() { return sText.candidates; }

bool TextInputHandleEvent(const SDL_Event* event)
{
    if (event->type == SDL_TEXTEDITING)
    {
        if (sText.active && !sText.suspended)
        {
            const std::size_t bytes = sUtf8Whole(event->edit.text, TEXT_INPUT_MAX_BYTES);
            sDeliver(event->edit.text, bytes, false, {event->edit.start, event->edit.start + event->edit.length});
        }
        // The event counts as handled even when no document takes its text, so the caller does not
        // pass it on.
        return true;
    }
    if (event->type == SDL_TEXTINPUT)
    {
        if (sText.active && !sText.suspended)
        {
            const std::size_t bytes = sUtf8Whole(event->text.text, TEXT_INPUT_MAX_BYTES);
            const std::int32_t end = static_cast<std::int32_t>(bytes);
            sDeliver(event->text.text, bytes, true, {end, end});
        }
        return true;
    }
    return false;
}

int TextScriptForLanguage(int languageId)
{
    if (languageId == 7 || languageId == 12)
        return 3;
    return languageId == 6 ? 1 : 0;
}

std::size_t ConvertTextToUnicode(const char* text, char16_t* out, std::size_t length, std::size_t outSize,
                                 int script)
{
    if (!out || outSize < 2)
        return 0;
    // outSize is in bytes, and one unit is kept for the closing zero: 10 bytes hold 4 characters.
    const std::size_t capacity = outSize / 2 - 1;
    std::size_t n = 0;
    script = sScript(script);
    iconv_t cd = sConverter(sText.toUnicode, script, true);
    if (!text)
        length = 0;
    if (cd == reinterpret_cast<iconv_t>(-1))
        n = sUtf8To16(EmuMacRomanToUtf8(std::string(text ? text : "", length)), out, capacity);
    else
    {
        // The handle is shared between calls, so a state left by an earlier text that ended badly
        // is reset first.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text);
        std::size_t inLeft = length;
        while (inLeft > 0 && n < capacity)
        {
            char16_t one[2];
            char* o = reinterpret_cast<char*>(one);
            std::size_t oLeft = sizeof one;
            // One character at a time, so the output never passes its size.
            std::size_t before = inLeft;
            const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
            const std::size_t made = (sizeof one - oLeft) / 2;
            // One round can make two units when only one still fits, hence the second test of the
            // capacity.
            for (std::size_t k = 0; k < made && n < capacity; ++k)
                out[n++] = one[k];
            // A full output (E2BIG) is the normal end of a round. If good characters came before
            // the bad sequence, inLeft has changed, and the next round meets the bad bytes first.
            // Nothing was made in this round, so there is still room for the replacement.
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG && inLeft == before)
            {
                out[n++] = kReplacement; // an invalid or cut sequence: one byte is dropped
                ++in;
                --inLeft;
            }
        }
    }
    out[n] = 0;
    return n;
}

std::size_t ConvertInputTextToUnicode(const char16_t* text, char* out, std::size_t length, std::size_t outSize,
                                      int script)
{
    if (!out || outSize < 1)
        return 0;
    const std::size_t capacity = outSize - 1;
    std::size_t n = 0;
    script = sScript(script);
    iconv_t cd = sConverter(sText.fromUnicode, script, false);
    for (std::size_t i = 0; text && i < length && n < capacity; ++i)
    {
        const char16_t c = text[i];
        if (cd == reinterpret_cast<iconv_t>(-1))
        {
            std::string utf8;
            EmuAppendUtf8(utf8, c);
            const std::string roman = EmuMacRomanFromUtf8(utf8.c_str(), 1);
            out[n++] = roman.empty() ? '?' : roman[0];
            continue;
        }
        char bytes[8];
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(&text[i]));
        // Each 16-bit unit is converted alone, so both halves of a surrogate pair fail and give
        // two question marks.
        std::size_t inLeft = 2, oLeft = sizeof bytes;
        char* o = bytes;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &o, &oLeft) == static_cast<std::size_t>(-1))
        {
            out[n++] = '?';
            continue;
        }
        const std::size_t made = sizeof bytes - oLeft;
        if (n + made > capacity)
            break; // a two-byte character is never cut in half
        std::memcpy(out + n, bytes, made);
        n += made;
    }
    out[n] = '\0';
    return n;
}

std::size_t CountScriptCharacters(const char* text, std::size_t length, int script)
{
    script = sScript(script);
    std::size_t count = 0;
    for (std::size_t i = 0; text && i < length; ++count)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // These are the lead-byte ranges of Shift JIS and EUC-KR. In Shift JIS, 83 41 counts once,
        // though 41 alone would be a letter; a lead byte cut off at the end of the text counts as
        // one character.
        const bool lead = (script == 1 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))) ||
                          (script == 3 && c >= 0xA1 && c <= 0xFE);
        i += lead && i + 1 < length ? 2 : 1;
    }
    return count;
}
