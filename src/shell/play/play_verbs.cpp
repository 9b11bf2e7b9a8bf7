// The driver's own verbs: input as the SDL events a keyboard and mouse give, waits on frames, on
// screens and on drawn text, the frame as a picture, the launch settings and the quit command.
#include <SDL.h>

#include <cstdlib>
#include <iterator>
#include <strings.h>
#include <cstring>
#include <filesystem>
#include <string>

#include "gfx/gl_context.h"
#include "shell/play/play_internal.h"
#include "util/names.h"

namespace
{
constexpr std::int64_t kCoordinateMax = 32767;
constexpr std::int64_t kFramesMax = 1000000;

bool sNumber(const std::string& word, std::int64_t low, std::int64_t high, std::int64_t* out)
{
    return PlayReadNumber(word, low, high, out);
}

// Checks the first two words only and fills value[0] and value[1]. Words after them are the
// caller's to check or refuse.
bool sPoint(PlayStep* step, std::string* reason)
{
    if (step->words.size() < 2 || !sNumber(step->words[0], 0, kCoordinateMax, &step->value[0]) ||
        !sNumber(step->words[1], 0, kCoordinateMax, &step->value[1]))
    {
        *reason = "X and Y must be numbers from 0 to " + std::to_string(kCoordinateMax);
        return false;
    }
    return true;
}

// Without a pushEvent service the input is dropped and the step still counts as done.
void sPush(SDL_Event* e)
{
    PlayState& s = PlayGetState();
    if (s.services.pushEvent)
        s.services.pushEvent(e);
}

// A point of the picture is where the mouse stands in the window, as a player's hand puts it.
void sPictureToWindow(std::int64_t* x, std::int64_t* y)
{
    int left = 0, top = 0;
    // With a picture that starts 80 pixels from the window's left edge, a script's X of 10 becomes
    // 90.
    GlContextPictureOffset(&left, &top);
    *x += left, *y += top;
}

// Takes picture coordinates. They are shifted to the window here, so callers must not shift them
// first.
void sPushMotion(std::int64_t x, std::int64_t y)
{
    sPictureToWindow(&x, &y);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(x);
    e.motion.y = static_cast<Sint32>(y);
    sPush(&e);
}

void sPushButton(bool down, Uint8 button, std::int64_t x, std::int64_t y)
{
    sPictureToWindow(&x, &y);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(x);
    e.button.y = static_cast<Sint32>(y);
    sPush(&e);
}

// mod is the modifier state the event reports. It presses no modifier by itself, so callers push
// the modifier keys as events of their own.
void sPushKey(bool down, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    sPush(&e);
}

// ---- wait FRAMES
bool sWaitParse(PlayStep* step, std::string* reason)
{
    if (step->words.size() != 1 || !sNumber(step->words[0], 0, kFramesMax, &step->value[0]))
    {
        *reason = "FRAMES must be a number from 0 to " + std::to_string(kFramesMax);
        return false;
    }
    return true;
}
PlayStepResult sWaitPump(PlayStep* step, std::string*)
{
    // "wait 0" lets the next step run in this same pump.
    if (step->value[0] == 0)
        return PLAY_STEP_DONE;
    // frame is 0 on the first pump, so "wait 3" runs at frames 0, 1 and 2, and the next step
    // starts at the pump after that.
    return step->frame + 1 >= static_cast<std::uint64_t>(step->value[0]) ? PLAY_STEP_NEXT_FRAME : PLAY_STEP_AGAIN;
}

// ---- click X Y [left|right] [shift]; hold X Y FRAMES; move X Y
enum : std::int64_t
{
    kClickShift = 1,
};
// value[0] and value[1] hold the point, value[2] the SDL button and value[3] the flags. When both
// buttons are named the last one wins, so "click 5 5 left right" is a right click.
bool sClickParse(PlayStep* step, std::string* reason)
{
    if (!sPoint(step, reason))
        return false;
    step->value[2] = SDL_BUTTON_LEFT;
    for (std::size_t i = 2; i < step->words.size(); ++i)
    {
        const std::string& w = step->words[i];
        if (w == "left")
            step->value[2] = SDL_BUTTON_LEFT;
        else if (w == "right")
            step->value[2] = SDL_BUTTON_RIGHT;
        else if (w == "shift")
            step->value[3] |= kClickShift;
        else
        {
            *reason = "\"" + w + "\" is not left, right or shift";
            return false;
        }
    }
    return true;
}
// Press and release fall in two successive pumps, so the program gets to run a frame with the
// button down.
PlayStepResult sClickPump(PlayStep* step, std::string*)
{
    const bool shift = step->value[3] & kClickShift;
    const Uint8 button = static_cast<Uint8>(step->value[2]);
    if (step->frame == 0)
    {
        // The move goes first so the pointer already stands at the point when the press arrives.
        // Shift goes down before the button and comes up after it, so it is held for the whole
        // click.
        sPushMotion(step->value[0], step->value[1]);
        if (shift)
            sPushKey(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
        sPushButton(true, button, step->value[0], step->value[1]);
        return PLAY_STEP_AGAIN;
    }
    sPushButton(false, button, step->value[0], step->value[1]);
    if (shift)
        sPushKey(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE);
    return PLAY_STEP_NEXT_FRAME;
}

// value[2] is the number of frames here, not a button as in the click verb; hold uses the left
// button alone.
bool sHoldParse(PlayStep* step, std::string* reason)
{
    if (!sPoint(step, reason))
        return false;
    if (step->words.size() != 3 || !sNumber(step->words[2], 1, kFramesMax, &step->value[2]))
    {
        *reason = "FRAMES must be a number from 1 to " + std::to_string(kFramesMax);
        return false;
    }
    return true;
}
PlayStepResult sHoldPump(PlayStep* step, std::string*)
{
    if (step->frame == 0)
    {
        sPushMotion(step->value[0], step->value[1]);
        sPushButton(true, SDL_BUTTON_LEFT, step->value[0], step->value[1]);
        return PLAY_STEP_AGAIN;
    }
    // The press came at frame 0, so "hold 5 5 3" waits at frames 1 and 2 and releases at frame 3.
    // A count of 1 releases at the very next pump, as a click does.
    if (step->frame < static_cast<std::uint64_t>(step->value[2]))
        return PLAY_STEP_AGAIN;
    sPushButton(false, SDL_BUTTON_LEFT, step->value[0], step->value[1]);
    return PLAY_STEP_NEXT_FRAME;
}

// The count is checked first because sPoint accepts further words.
bool sMoveParse(PlayStep* step, std::string* reason)
{
    if (step->words.size() != 2)
    {
        *reason = "takes X and Y";
        return false;
    }
    return sPoint(step, reason);
}
PlayStepResult sMovePump(PlayStep* step, std::string*)
{
    sPushMotion(step->value[0], step->value[1]);
    return PLAY_STEP_NEXT_FRAME;
}

// ---- key [Shift+][Ctrl+][Alt+][Super+]NAME
struct NamedKey
{
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
};
// Names are matched without regard to case. Letters, digits, keypad keys and function keys are
// worked out in sLookUpKey and need no row here.
constexpr NamedKey kNamedKeys[] = {
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
    {"Return", SDL_SCANCODE_RETURN, SDLK_RETURN},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE},
    {"Up", SDL_SCANCODE_UP, SDLK_UP},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME},
    {"End", SDL_SCANCODE_END, SDLK_END},
};

struct Modifier
{
    const char* prefix;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 mod;
};
// A row's index is its bit in the mask that sKeyParse stores in value[2], and the table's order is
// the order in which the modifiers go down.
constexpr Modifier kModifiers[] = {
    {"Shift+", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT},
    {"Ctrl+", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL},
    {"Alt+", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT},
    {"Super+", SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI},
};

bool sSameNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// A letter, digit, KP0 to KP9, F1 to F12 or one of the named keys.
bool sLookUpKey(const std::string& name, SDL_Scancode* scancode, SDL_Keycode* sym)
{
    if (name.size() == 1)
    {
        const char c = name[0];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        {
            // Setting bit 0x20 makes an ASCII capital small: 'A' is 0x41 and becomes 0x61, 'a'.
            // The key code is the small letter either way; "key A" adds no Shift.
            const char lower = static_cast<char>(c | 0x20);
            *scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
            *sym = lower;
            return true;
        }
        // SDL numbers the digit scancodes 1 to 9 and then 0, so 0 cannot come from the same sum
        // and has its own case. The keypad digits below follow the same order.
        if (c >= '1' && c <= '9')
        {
            *scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
            *sym = c;
            return true;
        }
        if (c == '0')
        {
            *scancode = SDL_SCANCODE_0;
            *sym = '0';
            return true;
        }
        // No other single character names a key here, so the longer forms below are tried only for
        // longer names.
        return false;
    }
    for (const NamedKey& k : kNamedKeys)
        if (sSameNoCase(k.name, name.c_str()))
        {
            *scancode = k.scancode;
            *sym = k.sym;
            return true;
        }
    if (name.size() == 3 && (name[0] == 'K' || name[0] == 'k') && (name[1] == 'P' || name[1] == 'p') &&
        name[2] >= '0' && name[2] <= '9')
    {
        *scancode =
            name[2] == '0' ? SDL_SCANCODE_KP_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (name[2] - '1'));
        *sym = SDL_SCANCODE_TO_KEYCODE(*scancode);
        return true;
    }
    // For "F10" the rest "10" reads as 10 and gives SDL_SCANCODE_F1 + 9. "F13" is out of range and
    // is no key.
    std::int64_t n = 0;
    if ((name[0] == 'F' || name[0] == 'f') && sNumber(name.substr(1), 1, 12, &n))
    {
        *scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (n - 1));
        *sym = SDL_SCANCODE_TO_KEYCODE(*scancode);
        return true;
    }
    return false;
}

bool sKeyParse(PlayStep* step, std::string* reason)
{
    if (step->words.size() != 1)
    {
        *reason = "takes one key";
        return false;
    }
    std::string name = step->words[0];
    std::int64_t mods = 0;
    // Passes repeat until one strips nothing, so the prefixes may come in any order. "Alt+Ctrl+x"
    // loses Alt+ in the first pass and Ctrl+ in the second, which leaves "x" with mods 4 | 2 = 6.
    // A repeated prefix sets the same bit again.
    for (bool found = true; found;)
    {
        found = false;
        for (std::size_t i = 0; i < std::size(kModifiers); ++i)
        {
            const std::size_t n = std::strlen(kModifiers[i].prefix);
            // The name must be longer than the prefix, so a lone "Shift+" is not stripped to
            // nothing and is reported as an unknown key.
            if (name.size() > n && strncasecmp(name.c_str(), kModifiers[i].prefix, n) == 0)
            {
                mods |= 1 << i;
                name = name.substr(n);
                found = true;
            }
        }
    }
    SDL_Scancode scancode;
    SDL_Keycode sym;
    if (!sLookUpKey(name, &scancode, &sym))
    {
        *reason = "no key \"" + name + "\"";
        return false;
    }
    // The key is looked up once, when the script is read; sKeyPump takes these three numbers back
    // in the same order.
    step->value[0] = scancode;
    step->value[1] = sym;
    step->value[2] = mods;
    return true;
}

Uint16 sModState(std::int64_t mods)
{
    Uint16 m = 0;
    for (std::size_t i = 0; i < std::size(kModifiers); ++i)
        if (mods & (1 << i))
            m |= kModifiers[i].mod;
    return m;
}

PlayStepResult sKeyPump(PlayStep* step, std::string*)
{
    const std::int64_t mods = step->value[2];
    const auto scancode = static_cast<SDL_Scancode>(step->value[0]);
    const auto sym = static_cast<SDL_Keycode>(step->value[1]);
    if (step->frame == 0)
    {
        // held grows as each modifier goes down, and each event carries the state with its own key
        // included. "Shift+Ctrl+s" sends Shift with Shift held, Ctrl with both held, then s with
        // both held.
        Uint16 held = 0;
        for (std::size_t i = 0; i < std::size(kModifiers); ++i)
            if (mods & (1 << i))
            {
                held |= kModifiers[i].mod;
                sPushKey(true, kModifiers[i].scancode, kModifiers[i].sym, held);
            }
        sPushKey(true, scancode, sym, held);
        return PLAY_STEP_AGAIN;
    }
    Uint16 held = sModState(mods);
    sPushKey(false, scancode, sym, held);
    // Modifiers come up in the reverse of the order they went down. The bit is cleared before the
    // event is pushed, so the last release reports none held. The i-- > 0 test lets an unsigned
    // index count down through 0.
    for (std::size_t i = std::size(kModifiers); i-- > 0;)
        if (mods & (1 << i))
        {
            held = static_cast<Uint16>(held & ~kModifiers[i].mod);
            sPushKey(false, kModifiers[i].scancode, kModifiers[i].sym, held);
        }
    return PLAY_STEP_NEXT_FRAME;
}

// ---- type TEXT: one character a frame; ASCII as key presses, anything else as text input
bool sTypeParse(PlayStep* step, std::string* reason)
{
    // The text keeps its inner spacing, which the split words would lose.
    if (step->text.empty())
    {
        *reason = "takes the text to type";
        return false;
    }
    return true;
}

// The key and Shift that give an ASCII character on the keyboard the key codes are written for.
bool sAsciiKey(char c, SDL_Scancode* scancode, SDL_Keycode* sym, bool* shift)
{
    // The two strings pair up by index: the character at a place in kShifted is what Shift gives
    // on the key at that place in kPlain. kPlainScancodes follows the same order.
    static constexpr char kPlain[] = "-=[]\\;',./`";
    static constexpr char kShifted[] = "_+{}|:\"<>?~";
    // The index is the digit: '@' stands at 2, so it is typed as Shift and 2.
    static constexpr char kDigitsShifted[] = ")!@#$%^&*(";
    static constexpr SDL_Scancode kPlainScancodes[] = {
        SDL_SCANCODE_MINUS,     SDL_SCANCODE_EQUALS,    SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET,
        SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE,  SDL_SCANCODE_COMMA,
        SDL_SCANCODE_PERIOD,    SDL_SCANCODE_SLASH,     SDL_SCANCODE_GRAVE};
    // A character added to one table but not to the others stops the build here instead of pairing
    // the wrong keys.
    static_assert(std::size(kPlainScancodes) == sizeof kPlain - 1 && sizeof kPlain == sizeof kShifted);
    // strchr would find a zero byte at the end of each table, so zero must be refused before the
    // searches. Where char is signed, the bytes of multi-byte characters are negative and are
    // refused here too.
    if (c <= 0)
        return false;
    *shift = c >= 'A' && c <= 'Z';
    if (c == ' ')
        return sLookUpKey("Space", scancode, sym);
    // Tried before the plain lookup so that Shift is set along with the digit's key.
    if (const char* d = std::strchr(kDigitsShifted, c))
    {
        *shift = true;
        return sLookUpKey(std::string(1, static_cast<char>('0' + (d - kDigitsShifted))), scancode, sym);
    }
    if (sLookUpKey(std::string(1, c), scancode, sym))
        return true;
    const char* plain = std::strchr(kPlain, c);
    const char* shifted = std::strchr(kShifted, c);
    if (!plain && !shifted)
        return false;
    // '?' is at index 9 of kShifted, so it gives '/' and SDL_SCANCODE_SLASH with Shift. The key
    // code is the unshifted character, as for the letters.
    const std::size_t index = static_cast<std::size_t>(plain ? plain - kPlain : shifted - kShifted);
    *shift = shifted != nullptr;
    *sym = kPlain[index];
    *scancode = kPlainScancodes[index];
    return true;
}

// Bytes of the UTF-8 character that starts at text[at] (1 for a byte that starts none).
std::size_t sUtf8Length(const std::string& text, std::size_t at)
{
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is
    // 14, so three; 0xF0 >> 3 is 30, so four.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A character cut off by the end of the text counts as one byte, so the copy and the step
    // forward in sTypePump stay inside the text.
    return at + n <= text.size() ? n : 1;
}

PlayStepResult sTypePump(PlayStep* step, std::string*)
{
    // value[0] is the byte offset of the next character. It starts at the step's default of 0, as
    // sTypeParse leaves it alone, and carries the position from pump to pump.
    std::size_t at = static_cast<std::size_t>(step->value[0]);
    const std::size_t n = sUtf8Length(step->text, at);
    SDL_Scancode scancode;
    SDL_Keycode sym;
    bool shift;
    // Unlike the key verb, press and release go out in the same pump, so each pump completes one
    // character.
    if (n == 1 && sAsciiKey(step->text[at], &scancode, &sym, &shift))
    {
        if (shift)
            sPushKey(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
        sPushKey(true, scancode, sym, shift ? KMOD_LSHIFT : KMOD_NONE);
        sPushKey(false, scancode, sym, shift ? KMOD_LSHIFT : KMOD_NONE);
        if (shift)
            sPushKey(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE);
    }
    else
    {
        // The event starts zeroed and at most four bytes are copied, so the text in it stays
        // terminated.
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, step->text.data() + at, n);
        sPush(&e);
    }
    at += n;
    step->value[0] = static_cast<std::int64_t>(at);
    // For "a" followed by a two-byte character the offset goes 0, 1, 3: two pumps, and the second
    // one finishes the step.
    return at >= step->text.size() ? PLAY_STEP_NEXT_FRAME : PLAY_STEP_AGAIN;
}

// ---- screen NAME [FRAMES]; expect TEXT [FRAMES]
bool sWaitLimit(PlayStep* step, std::size_t index, std::string* reason)
{
    // The default applies when the word is left out: 250 frames of 40 ms, or 10 seconds on the
    // run's clock. A word that is there but out of range fails the line.
    step->value[0] = PLAY_DEFAULT_WAIT_FRAMES;
    if (step->words.size() > index && !sNumber(step->words[index], 1, kFramesMax, &step->value[0]))
    {
        *reason = "FRAMES must be a number from 1 to " + std::to_string(kFramesMax);
        return false;
    }
    return true;
}

bool sScreenParse(PlayStep* step, std::string* reason)
{
    if (step->words.empty() || step->words.size() > 2)
    {
        *reason = "takes a screen name and an optional number of frames";
        return false;
    }
    return sWaitLimit(step, 1, reason);
}
PlayStepResult sScreenPump(PlayStep* step, std::string* reason)
{
    const PlayState& s = PlayGetState();
    // The screen name stays set until another screen names itself, so a screen reached before this
    // step began passes at once. The names must match exactly, case included.
    if (s.screen == step->words[0])
        return PLAY_STEP_DONE;
    // The screen is tested before the limit, so a limit of 3 means three looks, at frames 0, 1 and
    // 2, with the failure on the third pump. A limit of 1 looks once.
    if (step->frame + 1 >= static_cast<std::uint64_t>(step->value[0]))
    {
        *reason = "no screen " + step->words[0] + " in " + std::to_string(step->value[0]) +
                  " frames (the last was " + (s.screen.empty() ? std::string("none") : s.screen) + ")";
        return PLAY_STEP_FAILED;
    }
    return PLAY_STEP_AGAIN;
}

// expect's text is the rest of the line; a last word that is a number is its frame limit.
bool sExpectParse(PlayStep* step, std::string* reason)
{
    step->value[0] = PLAY_DEFAULT_WAIT_FRAMES;
    if (step->words.empty())
    {
        *reason = "takes the text to wait for";
        return false;
    }
    std::int64_t frames = 0;
    // A lone number is the text itself: "expect 250" waits for "250" with the default limit. A
    // last word outside 1 to 1000000 also stays in the text.
    if (step->words.size() > 1 && sNumber(step->words.back(), 1, kFramesMax, &frames))
    {
        step->value[0] = frames;
        // rfind takes the last match, so an equal number earlier in the text is kept. "expect
        // Score 10 10" looks for "Score 10" within 10 frames.
        step->text = step->text.substr(0, step->text.rfind(step->words.back()));
        while (!step->text.empty() && (step->text.back() == ' ' || step->text.back() == '\t'))
            step->text.pop_back();
    }
    return true;
}
PlayStepResult sExpectPump(PlayStep* step, std::string* reason)
{
    const PlayState& s = PlayGetState();
    // Both lists are searched, so text drawn in the interval before the last pump still counts
    // when this step starts. The match is a substring of one drawn text; words drawn in separate
    // calls are not joined.
    for (const auto* list : {&s.texts, &s.lastFrameTexts})
        for (const std::string& t : *list)
            if (t.find(step->text) != std::string::npos)
                return PLAY_STEP_DONE;
    if (step->frame + 1 >= static_cast<std::uint64_t>(step->value[0]))
    {
        *reason = "no text \"" + step->text + "\" drawn in " + std::to_string(step->value[0]) + " frames";
        return PLAY_STEP_FAILED;
    }
    return PLAY_STEP_AGAIN;
}

// ---- texts: what the last drawn frame wrote, one line each, as a reader checks a name drawn whole
PlayStepResult sTextsPump(PlayStep*, std::string*)
{
    const PlayState& s = PlayGetState();
    // Falls back to the interval before when nothing was drawn since the last pump.
    const std::vector<std::string>& drawn = s.texts.empty() ? s.lastFrameTexts : s.texts;
    // Each text is copied, since the line breaks are replaced below and the kept list must stay as
    // drawn.
    for (std::string t : drawn)
    {
        // A line break inside a text would make one text look like several output lines.
        for (char& c : t)
            if (c == '\n' || c == '\r')
                c = ' ';
        PlayPrint(("text " + t).c_str());
    }
    // The closing count tells a reader that the list is complete, and a frame without text still
    // prints "texts 0".
    PlayPrint(("texts " + std::to_string(drawn.size())).c_str());
    return PLAY_STEP_DONE;
}

// ---- shot NAME
bool sShotParse(PlayStep* step, std::string* reason)
{
    // The name becomes part of a path in sShotPump, so it is checked here, before the program
    // starts.
    if (step->words.size() != 1 || !PathComponentIsSafe(step->words[0].c_str()))
    {
        *reason = "NAME must be one file name of at most " + std::to_string(PATH_COMPONENT_MAX) + " bytes";
        return false;
    }
    return true;
}
PlayStepResult sShotPump(PlayStep* step, std::string* reason)
{
    const PlayState& s = PlayGetState();
    if (!s.services.shot)
    {
        *reason = "this program cannot read back its frame";
        return PLAY_STEP_FAILED;
    }
    // The folder --shots names is made on the first shot, as a user who names a new one expects.
    std::error_code made;
    // A folder that already exists sets no error, so later shots pass through here unchanged.
    std::filesystem::create_directories(s.shotFolder, made);
    if (made)
    {
        *reason = "the folder " + s.shotFolder + " cannot be made: " + made.message();
        return PLAY_STEP_FAILED;
    }
    // The verb adds the extension: "shot menu" writes menu.png in the folder, which PlayBegin has
    // made absolute.
    const std::string path = s.shotFolder + "/" + step->words[0] + ".png";
    if (!s.services.shot(path.c_str(), reason))
        return PLAY_STEP_FAILED;
    PlayPrint(("shot " + path).c_str());
    return PLAY_STEP_DONE;
}

// ---- settings; quit
bool sNoWords(PlayStep* step, std::string* reason)
{
    if (!step->words.empty())
    {
        *reason = "takes nothing";
        return false;
    }
    return true;
}
PlayStepResult sSettingsPump(PlayStep*, std::string*)
{
    const PlayState& s = PlayGetState();
    // The lambda captures nothing, so it converts to the plain function pointer the service takes.
    // It needs no context, hence the null.
    if (s.services.settingsLines)
        s.services.settingsLines([](const char* text, void*) { PlayPrint(text); }, nullptr);
    return PLAY_STEP_DONE;
}
PlayStepResult sQuitPump(PlayStep*, std::string*)
{
    const PlayState& s = PlayGetState();
    if (s.services.quit)
        s.services.quit();
    // Leaves the program a frame to act on the quit before a later step runs. If it ends then,
    // lines after this one make PlayEnd report a failure.
    return PLAY_STEP_NEXT_FRAME;
}

// The verb table and the steps keep pointers to these rows, which is why they have static storage.
// A null parse would accept any words, so verbs without arguments use sNoWords to refuse them.
constexpr PlayVerb kBuiltinVerbs[] = {
    {"wait", "wait FRAMES", sWaitParse, sWaitPump},
    {"click", "click X Y [left|right] [shift]", sClickParse, sClickPump},
    {"hold", "hold X Y FRAMES", sHoldParse, sHoldPump},
    {"move", "move X Y", sMoveParse, sMovePump},
    {"key", "key [Shift+][Ctrl+][Alt+][Super+]NAME", sKeyParse, sKeyPump},
    {"type", "type TEXT", sTypeParse, sTypePump},
    {"screen", "screen NAME [FRAMES]", sScreenParse, sScreenPump},
    {"expect", "expect TEXT [FRAMES]", sExpectParse, sExpectPump},
    {"texts", "texts", sNoWords, sTextsPump},
    {"shot", "shot NAME", sShotParse, sShotPump},
    {"settings", "settings", sNoWords, sSettingsPump},
    {"quit", "quit", sNoWords, sQuitPump},
};
} // namespace

void PlayPushButton(std::int64_t x, std::int64_t y, bool down, bool right)
{
    if (down)
        sPushMotion(x, y);
    sPushButton(down, right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT, x, y);
}

void PlayRegisterBuiltinVerbs()
{
    for (const PlayVerb& v : kBuiltinVerbs)
        PlayRegisterVerb(&v);
}

bool PlayReadNumber(const std::string& word, std::int64_t low, std::int64_t high, std::int64_t* out)
{
    // Twelve characters hold at most 999999999999, far inside 64 bits, so strtoll cannot overflow
    // here.
    if (word.empty() || word.size() > 12)
        return false;
    char* end = nullptr;
    const long long n = std::strtoll(word.c_str(), &end, 10);
    // A number with anything after it, such as "12px", stops before the end of the word and is
    // refused.
    if (*end != '\0' || n < low || n > high)
        return false;
    *out = n;
    return true;
}
