// SDL events to raw input. SDL's own keyboard and mouse state is not read:
// events pushed by another part of the program (or a test) do not change it,
// so the buttons, keys and Caps Lock are tracked from the events themselves.
#include "platform/platform_input.h"

#include <algorithm>
#include <iterator>

#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/win32_user.h"

namespace
{
// Turns SDL events into the mouse, key and activation messages of the emulated message queue.
// Events enter through EmuInjectPlatformEvent, either from the pump that drains SDL's queue or
// from a direct caller, and button and modifier changes are stored before a message is built from
// them. The scancode rows are expanded once, on first use, into two look-up arrays that key
// translation and the layout callback share. All of this lives in one global without a lock, so
// calls that inject, look up or reset must not overlap across threads.
struct ScancodeRow
{
    SDL_Scancode scancode;
    BYTE key;
};

// SDL scancodes (USB usage positions) to the hardware key codes the key tables use.
constexpr ScancodeRow kScancodeRows[] = {
    {SDL_SCANCODE_A, 0x00},
    {SDL_SCANCODE_S, 0x01},
    {SDL_SCANCODE_D, 0x02},
    {SDL_SCANCODE_F, 0x03},
    {SDL_SCANCODE_H, 0x04},
    {SDL_SCANCODE_G, 0x05},
    {SDL_SCANCODE_Z, 0x06},
    {SDL_SCANCODE_X, 0x07},
    {SDL_SCANCODE_C, 0x08},
    {SDL_SCANCODE_V, 0x09},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x0A},
    {SDL_SCANCODE_B, 0x0B},
    {SDL_SCANCODE_Q, 0x0C},
    {SDL_SCANCODE_W, 0x0D},
    {SDL_SCANCODE_E, 0x0E},
    {SDL_SCANCODE_R, 0x0F},
    {SDL_SCANCODE_Y, 0x10},
    {SDL_SCANCODE_T, 0x11},
    {SDL_SCANCODE_1, 0x12},
    {SDL_SCANCODE_2, 0x13},
    {SDL_SCANCODE_3, 0x14},
    {SDL_SCANCODE_4, 0x15},
    {SDL_SCANCODE_6, 0x16},
    {SDL_SCANCODE_5, 0x17},
    {SDL_SCANCODE_EQUALS, 0x18},
    {SDL_SCANCODE_9, 0x19},
    {SDL_SCANCODE_7, 0x1A},
    {SDL_SCANCODE_MINUS, 0x1B},
    {SDL_SCANCODE_8, 0x1C},
    {SDL_SCANCODE_0, 0x1D},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1E},
    {SDL_SCANCODE_O, 0x1F},
    {SDL_SCANCODE_U, 0x20},
    {SDL_SCANCODE_LEFTBRACKET, 0x21},
    {SDL_SCANCODE_I, 0x22},
    {SDL_SCANCODE_P, 0x23},
    {SDL_SCANCODE_RETURN, 0x24},
    {SDL_SCANCODE_L, 0x25},
    {SDL_SCANCODE_J, 0x26},
    {SDL_SCANCODE_APOSTROPHE, 0x27},
    {SDL_SCANCODE_K, 0x28},
    {SDL_SCANCODE_SEMICOLON, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2A},
    {SDL_SCANCODE_COMMA, 0x2B},
    {SDL_SCANCODE_SLASH, 0x2C},
    {SDL_SCANCODE_N, 0x2D},
    {SDL_SCANCODE_M, 0x2E},
    {SDL_SCANCODE_PERIOD, 0x2F},
    {SDL_SCANCODE_TAB, 0x30},
    {SDL_SCANCODE_SPACE, 0x31},
    {SDL_SCANCODE_GRAVE, 0x32},
    {SDL_SCANCODE_BACKSPACE, 0x33},
    {SDL_SCANCODE_ESCAPE, 0x35},
    {SDL_SCANCODE_RGUI, 0x36},
    {SDL_SCANCODE_LGUI, 0x37},
    {SDL_SCANCODE_LSHIFT, 0x38},
    {SDL_SCANCODE_CAPSLOCK, 0x39},
    {SDL_SCANCODE_LALT, 0x3A},
    {SDL_SCANCODE_LCTRL, 0x3B},
    {SDL_SCANCODE_RSHIFT, 0x3C},
    {SDL_SCANCODE_RALT, 0x3D},
    {SDL_SCANCODE_RCTRL, 0x3E},
    {SDL_SCANCODE_KP_PERIOD, 0x41},
    {SDL_SCANCODE_KP_MULTIPLY, 0x43},
    {SDL_SCANCODE_KP_PLUS, 0x45},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x47},
    {SDL_SCANCODE_KP_DIVIDE, 0x4B},
    {SDL_SCANCODE_KP_ENTER, 0x4C},
    {SDL_SCANCODE_KP_MINUS, 0x4E},
    {SDL_SCANCODE_KP_EQUALS, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_1, 0x53},
    {SDL_SCANCODE_KP_2, 0x54},
    {SDL_SCANCODE_KP_3, 0x55},
    {SDL_SCANCODE_KP_4, 0x56},
    {SDL_SCANCODE_KP_5, 0x57},
    {SDL_SCANCODE_KP_6, 0x58},
    {SDL_SCANCODE_KP_7, 0x59},
    {SDL_SCANCODE_KP_8, 0x5B},
    {SDL_SCANCODE_KP_9, 0x5C},
    {SDL_SCANCODE_F5, 0x60},
    {SDL_SCANCODE_F6, 0x61},
    {SDL_SCANCODE_F7, 0x62},
    {SDL_SCANCODE_F3, 0x63},
    {SDL_SCANCODE_F8, 0x64},
    {SDL_SCANCODE_F9, 0x65},
    {SDL_SCANCODE_F11, 0x67},
    {SDL_SCANCODE_PRINTSCREEN, 0x69},
    {SDL_SCANCODE_SCROLLLOCK, 0x6B},
    {SDL_SCANCODE_F10, 0x6D},
    {SDL_SCANCODE_F12, 0x6F},
    {SDL_SCANCODE_PAUSE, 0x71},
    {SDL_SCANCODE_INSERT, 0x72},
    {SDL_SCANCODE_HOME, 0x73},
    {SDL_SCANCODE_PAGEUP, 0x74},
    {SDL_SCANCODE_DELETE, 0x75},
    {SDL_SCANCODE_F4, 0x76},
    {SDL_SCANCODE_END, 0x77},
    {SDL_SCANCODE_F2, 0x78},
    {SDL_SCANCODE_PAGEDOWN, 0x79},
    {SDL_SCANCODE_F1, 0x7A},
    {SDL_SCANCODE_LEFT, 0x7B},
    {SDL_SCANCODE_RIGHT, 0x7C},
    {SDL_SCANCODE_DOWN, 0x7D},
    {SDL_SCANCODE_UP, 0x7E},
};

struct InputState
{
    // Indexed by SDL scancode; MAC_KEY_NONE marks a scancode that has no row.
    BYTE macFor[SDL_NUM_SCANCODES];
    // The reverse map, indexed by hardware key code; SDL_SCANCODE_UNKNOWN marks a code that has no
    // row.
    SDL_Scancode scancodeFor[HARDWARE_KEY_COUNT];
    bool tablesBuilt;
    WPARAM buttons; // MK_ flags of the buttons held
    bool capsLocked;
    bool shift, control;
    LONG x, y; // the last mouse position, for wheel events
};
constinit InputState sInputState{};

void sBuildTables()
{
    if (sInputState.tablesBuilt)
        return;
    // Zero is a real key code (the A key), so entries left at zero would make every unlisted
    // scancode type as A.
    for (BYTE& b : sInputState.macFor)
        b = MAC_KEY_NONE;
    for (SDL_Scancode& s : sInputState.scancodeFor)
        s = SDL_SCANCODE_UNKNOWN;
    for (const ScancodeRow& r : kScancodeRows)
    {
        // Neither index is checked here, so a new row needs a key below HARDWARE_KEY_COUNT. If a
        // scancode or key were listed twice, the later row would win.
        sInputState.macFor[r.scancode] = r.key;
        sInputState.scancodeFor[r.key] = r.scancode;
    }
    sInputState.tablesBuilt = true;
}

// The layout's unmodified character for a hardware key: letters follow the user's layout.
BYTE sLayoutCharacter(BYTE key)
{
    // The key translation may call this before any key event has built the tables.
    sBuildTables();
    if (key >= HARDWARE_KEY_COUNT || sInputState.scancodeFor[key] == SDL_SCANCODE_UNKNOWN)
        return 0;
    SDL_Keycode sym = SDL_GetKeyFromScancode(sInputState.scancodeFor[key]);
    // SDL gives keys without a character, such as the arrows, codes far above 127. They yield 0
    // here, and so do letters outside ASCII.
    return sym > 0 && sym < 128 ? static_cast<BYTE>(sym) : 0;
}

// The character a key gives with Shift and Caps Lock; Control is left to the
// key translation, which drops the character while Control is held.
BYTE sCharacter(SDL_Scancode scancode, SDL_Keycode sym)
{
    // These keys are decided by position, before the layout's symbol is looked at, so Shift and
    // Caps Lock do not affect them.
    switch (scancode)
    {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 13;
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_BACKSPACE:
        return 8;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    case SDL_SCANCODE_DELETE:
        return 127;
    default:
        break;
    }
    // SDL numbers keypad 1 to 9 in sequence and puts 0 after 9, hence the separate test below.
    // Keypad 5 is four past KP_1, so it gives '1' + 4 = '5'.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<BYTE>('1' + (scancode - SDL_SCANCODE_KP_1));
    if (scancode == SDL_SCANCODE_KP_0)
        return '0';
    if (sym <= 0 || sym >= 128)
        return 0;
    char c = static_cast<char>(sym);
    // Shift and Caps Lock cancel each other: 'a' becomes 'A' with exactly one of them on and stays
    // 'a' with both.
    if (c >= 'a' && c <= 'z')
        return static_cast<BYTE>((sInputState.shift != sInputState.capsLocked) ? c - 'a' + 'A' : c);
    // Caps Lock alone leaves digits and punctuation unchanged.
    if (!sInputState.shift)
        return static_cast<BYTE>(c);
    // The two strings pair up by position and must stay equally long: ';' at index 15 gives ':' at
    // index 15. The pairs are those of a US keyboard.
    static constexpr char kPlain[] = "1234567890-=[]\\;',./`";
    static constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    for (int i = 0; kPlain[i]; ++i)
        if (kPlain[i] == c)
            return static_cast<BYTE>(kShifted[i]);
    // A character without a pair, such as the space, is the same with Shift.
    return static_cast<BYTE>(c);
}

WPARAM sModifierFlags()
{
    return sInputState.buttons | (sInputState.shift ? MK_SHIFT : 0) | (sInputState.control ? MK_CONTROL : 0);
}

WPARAM sButtonFlag(Uint8 button)
{
    // Zero means the button is not supported, and the caller then drops the event.
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    case SDL_BUTTON_X1:
        return MK_XBUTTON1;
    case SDL_BUTTON_X2:
        return MK_XBUTTON2;
    default:
        return 0;
    }
}

UINT sButtonMessage(Uint8 button, bool down)
{
    // The caller has already refused unknown buttons, so the default case sees just the two X
    // buttons. They share one message and are told apart by its high word.
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
    }
}

// Relies on the modifier codes forming one run, 0x36 (right GUI) to 0x3E (right Control) in the
// rows above. Caps Lock lies inside the run, but sKey deals with it earlier.
bool sIsModifier(BYTE key) { return key >= MAC_KEY_COMMAND - 1 && key <= MAC_KEY_RIGHT_CONTROL; }

BOOL sKey(const SDL_KeyboardEvent& e)
{
    sBuildTables();
    BYTE key = e.keysym.scancode < SDL_NUM_SCANCODES ? sInputState.macFor[e.keysym.scancode] : MAC_KEY_NONE;
    if (key == MAC_KEY_NONE)
        return FALSE;
    bool down = e.type == SDL_KEYDOWN;
    if (key == MAC_KEY_CAPSLOCK)
    {
        // The lock reports its state: down while locked, up when released from it.
        if (!down || e.repeat)
            return FALSE;
        // Each first press flips the lock and releases are ignored, so one press sends a key down
        // and the next press sends the key up.
        sInputState.capsLocked = !sInputState.capsLocked;
        EmuSetHardwareKey(key, sInputState.capsLocked);
        return InjectKeyEvent(sInputState.capsLocked, key, 0);
    }
    if (key == MAC_KEY_SHIFT || key == MAC_KEY_RIGHT_SHIFT)
        sInputState.shift = down;
    if (key == MAC_KEY_CONTROL || key == MAC_KEY_RIGHT_CONTROL)
        sInputState.control = down;
    // Recorded ahead of the repeat test below, so the key state is set even when no message
    // follows.
    EmuSetHardwareKey(key, down);
    if (sIsModifier(key))
    {
        // Modifiers are reported on change only, without a character.
        if (e.repeat)
            return FALSE;
        return InjectKeyEvent(down, key, 0);
    }
    // Repeats of ordinary keys pass through as further key downs, and a key up carries its
    // character too.
    return InjectKeyEvent(down, key, sCharacter(e.keysym.scancode, e.keysym.sym));
}
} // namespace

BOOL EmuInjectPlatformEvent(const SDL_Event* event)
{
    if (!event)
        return FALSE;
    // Set on every event, so the translation has the layout callback before the first key is
    // queued.
    EmuSetKeyLayout(sLayoutCharacter);
    switch (event->type)
    {
    // The position is kept because the wheel message below takes its point from it.
    case SDL_MOUSEMOTION:
        sInputState.x = event->motion.x;
        sInputState.y = event->motion.y;
        return InjectInputMessage(WM_MOUSEMOVE, sModifierFlags(), MAKELPARAM(event->motion.x, event->motion.y));
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        bool down = event->type == SDL_MOUSEBUTTONDOWN;
        WPARAM flag = sButtonFlag(event->button.button);
        // Refused before the position or the held buttons change.
        if (!flag)
            return FALSE;
        sInputState.x = event->button.x;
        sInputState.y = event->button.y;
        // Updated before the flags are read, as Win32 expects: a left press carries MK_LBUTTON and
        // the matching release does not.
        if (down)
            sInputState.buttons |= flag;
        else
            sInputState.buttons &= ~flag;
        WPARAM w = sModifierFlags();
        // The high word names the X button: pressing X2 adds 2 << 16 = 0x20000 to the flags.
        if (event->button.button == SDL_BUTTON_X1 || event->button.button == SDL_BUTTON_X2)
            w |= static_cast<WPARAM>(event->button.button == SDL_BUTTON_X1 ? 1 : 2) << 16;
        return InjectInputMessage(sButtonMessage(event->button.button, down), w,
                                  MAKELPARAM(event->button.x, event->button.y));
    }
    case SDL_MOUSEWHEEL:
    {
        LONG delta = event->wheel.y * WHEEL_DELTA;
        // SDL marks a reversed scroll direction this way; negating restores the usual sign.
        if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        // The cast to WORD keeps a negative delta within 16 bits: one notch down is -120, stored
        // as 0xFF88 in the high word, with the flags in the low word.
        WPARAM w = (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16) | sModifierFlags();
        return InjectInputMessage(WM_MOUSEWHEEL, w, MAKELPARAM(sInputState.x, sInputState.y));
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return sKey(event->key);
    case SDL_WINDOWEVENT:
        // The first parameter tells the direction: 1 for activated, 0 for deactivated.
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            return InjectInputMessage(WM_ACTIVATEAPP, 1, 0);
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            return InjectInputMessage(WM_ACTIVATEAPP, 0, 0);
        return FALSE;
    case SDL_QUIT:
        // Closing the program reaches the game as Alt+F4, as the Quit command does.
        return InjectAltF4();
    default:
        return FALSE;
    }
}

namespace
{
EmuPumpHookFn sPumpHook = nullptr;
} // namespace

void EmuSetPumpHook(EmuPumpHookFn hook) { sPumpHook = hook; }

void EmuPumpPlatformEvents()
{
    if (sPumpHook)
    {
        // The hook replaces the whole loop, so it has to drain SDL's queue itself. It must not
        // call this function while installed, or the two would recurse without end.
        sPumpHook();
        return;
    }
    // Lets loops pump even when SDL's event system was never started.
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event e;
    // Results are ignored, so events that have no translation are taken off the queue and dropped.
    while (SDL_PollEvent(&e))
        EmuInjectPlatformEvent(&e);
}

BYTE EmuScancodeToMacKey(SDL_Scancode scancode)
{
    sBuildTables();
    // The range is checked here because the scancode comes straight from the caller and indexes
    // the array.
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? sInputState.macFor[scancode] : MAC_KEY_NONE;
}

void EmuPlatformInputReset()
{
    // The tables do not change once built, so they are carried over; buttons, locks, modifiers and
    // position return to zero. The pump hook is kept outside this state and survives.
    bool built = sInputState.tablesBuilt;
    InputState fresh{};
    if (built)
    {
        std::copy(std::begin(sInputState.macFor), std::end(sInputState.macFor), fresh.macFor);
        std::copy(std::begin(sInputState.scancodeFor), std::end(sInputState.scancodeFor), fresh.scancodeFor);
        fresh.tablesBuilt = true;
    }
    sInputState = fresh;
}
