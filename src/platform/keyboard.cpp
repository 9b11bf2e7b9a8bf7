// Key-code tables, key counts and the translation of raw key messages.
#include "platform/keyboard.h"

#include <array>
#include <cstring>

#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"

namespace
{
// Hardware key code to virtual key; 0 for none.
constexpr BYTE kMacToVirtual[128] = {
    0x41, 0x53, 0x44, 0x46, 0x48, 0x47, 0x5A, 0x58, 0x43, 0x56, 0x00, 0x42, 0x51, 0x57, 0x45, 0x52, // 0x00
    0x59, 0x54, 0x31, 0x32, 0x33, 0x34, 0x36, 0x35, 0xBB, 0x39, 0x37, 0xBD, 0x38, 0x30, 0xDD, 0x4F, // 0x10
    0x55, 0xDB, 0x49, 0x50, 0x0D, 0x4C, 0x4A, 0xDE, 0x4B, 0xBA, 0xDC, 0xBC, 0xBF, 0x4E, 0x4D, 0xBE, // 0x20
    0x09, 0x20, 0xC0, 0x08, 0x00, 0x1B, 0x00, 0x5B, 0x10, 0x14, 0x12, 0x11, 0xA1, 0xA5, 0xA3, 0x00, // 0x30
    0x00, 0x6E, 0x00, 0x6A, 0x00, 0x6B, 0x00, 0x90, 0x00, 0x00, 0x00, 0x6F, 0x0D, 0x00, 0x6D, 0x00, // 0x40
    0x00, 0xDF, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x00, 0x68, 0x69, 0x00, 0x00, 0x00, // 0x50
    0x74, 0x75, 0x76, 0x72, 0x77, 0x78, 0x00, 0x7A, 0x00, 0x2C, 0x00, 0x91, 0x00, 0x79, 0x00, 0x7B, // 0x60
    0x00, 0x13, 0x2D, 0x24, 0x21, 0x2E, 0x73, 0x23, 0x71, 0x22, 0x70, 0x25, 0x27, 0x28, 0x26, 0x00, // 0x70
};

// The inverse, with Return winning for 0x0D, plus virtual keys the table never gives.
constexpr std::array<BYTE, 256> sBuildVirtualToMac()
{
    std::array<BYTE, 256> t{};
    for (auto& v : t)
        v = MAC_KEY_NONE;
    // Counting down lets the lowest hardware code win where two share a virtual key: 0x0D is given
    // by 0x4C and then overwritten by 0x24. Code 0 is a real key (0x41), which is why unused slots
    // hold 0xFF and not 0.
    for (int k = 127; k >= 0; --k)
        if (kMacToVirtual[k])
            t[kMacToVirtual[k]] = static_cast<BYTE>(k);
    t[0x0D] = MAC_KEY_RETURN;
    // From here on the entries are one-way aliases. For example 0xA0 leads to hardware code 0x38,
    // but 0x38 translates back to 0x10.
    t[0x0C] = 0x47;
    t[0x2F] = 0x72;
    t[0x7C] = 0x69;
    t[0x7D] = 0x6B;
    t[0x7E] = 0x71;
    t[0xA0] = 0x38;
    t[0xA2] = 0x3B;
    t[0xA4] = 0x3A;
    return t;
}
constexpr std::array<BYTE, 256> kVirtualToMac = sBuildVirtualToMac();
static_assert(kVirtualToMac[0x0D] == MAC_KEY_RETURN && kVirtualToMac[0x41] == 0x00 && kVirtualToMac[0x73] == 0x76);

// Picks the keys whose translated message carries 0x80 in lParam, such as keypad Enter (0x4C),
// which shares virtual key 0x0D with Return (0x24) and is told apart by that bit.
bool sIsExtended(BYTE k)
{
    return k == 0x3D || k == 0x3E || k == 0x4B || k == 0x4C || (k >= 0x72 && k <= 0x75) || k == 0x77 ||
           k == 0x79 || (k >= 0x7B && k <= 0x7E);
}

// Function keys, Help, Home, End, the page keys, forward delete and the arrows carry no character.
bool sHasNoCharacter(BYTE k)
{
    return (k >= 0x60 && k <= 0x65) || k == 0x67 || k == 0x69 || k == 0x6B || k == 0x6D || k == 0x6F ||
           (k >= 0x71 && k <= 0x7E);
}

// Two separate views of the keys. counts is indexed by virtual key and advances as messages are
// removed; hardware is a bit map by hardware code, set directly through EmuSetHardwareKey.
// previous is the hardware map as the last GetKeyboardState call saw it.
struct KeyboardState
{
    WORD counts[256];
    BYTE hardware[HARDWARE_KEY_COUNT / 8];
    BYTE previous[HARDWARE_KEY_COUNT / 8];
    KeyLayoutFn layout;
};
constinit KeyboardState sKeyboardState{};

// The range test comes first so that MAC_KEY_NONE (0xFF) never indexes past the 16 bytes. Code
// 0x24 is bit 4 of byte 4.
bool sBit(const BYTE* map, BYTE k) { return k < HARDWARE_KEY_COUNT && (map[k >> 3] >> (k & 7)) & 1; }
} // namespace

BOOL InjectKeyEvent(BOOL down, BYTE keyCode, BYTE character)
{
    // EmuTranslateRawKey takes the key code from the low byte of wParam and the character from the
    // low byte of lParam.
    return InjectInputMessage(down ? WM_KEYDOWN : WM_KEYUP, RAW_KEY_FLAG | keyCode, character);
}

BOOL InjectAltF4()
{
    // Option goes down first and up last, so that its count is nonzero while both F4 messages are
    // translated and they become system keys. The &= does not short-circuit: the releases are
    // still sent when an earlier event fails.
    BOOL ok = InjectKeyEvent(TRUE, MAC_KEY_OPTION, 0);
    ok &= InjectKeyEvent(TRUE, MAC_KEY_F4, 0);
    ok &= InjectKeyEvent(FALSE, MAC_KEY_F4, 0);
    ok &= InjectKeyEvent(FALSE, MAC_KEY_OPTION, 0);
    return ok;
}

UINT MacKeyToVirtualKey(BYTE keyCode)
{
    if (keyCode >= HARDWARE_KEY_COUNT)
        return 0;
    // Letter keys follow the user's layout.
    BYTE c = sKeyboardState.layout ? sKeyboardState.layout(keyCode) : 0;
    // Only lowercase letters override the table. If the layout gives 'a' for code 0x0C, the result
    // is 0x41 instead of the table's 0x51; digits and punctuation keep their fixed positions.
    if (c >= 'a' && c <= 'z')
        return static_cast<UINT>(c - 'a' + 'A');
    return kMacToVirtual[keyCode];
}

BYTE VirtualKeyToMacKey(UINT virtualKey) { return virtualKey < 256 ? kVirtualToMac[virtualKey] : MAC_KEY_NONE; }

LONG GetKeyState(INT virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255 || sKeyboardState.counts[virtualKey] == 0)
        return 0;
    // The cast sign-extends, so a held key gives -128 and a held Caps Lock -127. Callers can test
    // either the sign or bit 0x8000.
    return static_cast<std::int16_t>(virtualKey == static_cast<INT>(VK_CAPITAL) ? 0xFF81 : 0xFF80);
}

LONG GetKeyboardState(INT virtualKey)
{
    BYTE now[HARDWARE_KEY_COUNT / 8];
    std::memcpy(now, sKeyboardState.hardware, sizeof now);
    BYTE k = (virtualKey >= 0 && virtualKey < 256) ? kVirtualToMac[virtualKey] : MAC_KEY_NONE;
    LONG result = 0;
    // The low bit tells whether the key was also down at the previous call: the first call during
    // a press gives 0x8000, the next 0x8001, both sign-extended.
    if (k != MAC_KEY_NONE && sBit(now, k))
        result = static_cast<std::int16_t>(sBit(sKeyboardState.previous, k) ? 0x8001 : 0x8000);
    // The whole map is saved, so asking about one key also moves the comparison point for every
    // other key.
    std::memcpy(sKeyboardState.previous, now, sizeof now);
    return result;
}

void EmuTranslateRawKey(MSG* msg, bool remove)
{
    // Codes from 128 up have no virtual key; they still pass through as key 0.
    BYTE k = static_cast<BYTE>(msg->wParam & 0xFF);
    BYTE c = static_cast<BYTE>(msg->lParam & 0xFF);
    bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    // Read before the counts change below. The first Option press therefore counts as a plain key,
    // and its release as a system key.
    bool alt = GetKeyState(VK_MENU) & 0x8000;

    // With Control held, only control characters from key codes below 48 survive: character 3 from
    // key 0x08 stays, while 27 from key 0x35 is dropped.
    if (!(c <= 31 && k < 48) && sKeyboardState.counts[VK_CONTROL] != 0)
        c = 0;
    // This follows the Control test, so keypad Enter gives 13 even while Control is held.
    if (k == MAC_KEY_KEYPAD_ENTER)
        c = 13;
    if (sHasNoCharacter(k))
        c = 0;

    UINT v = MacKeyToVirtualKey(k);
    WORD previous = sKeyboardState.counts[v];
    // A peek that leaves the message queued must not count it, or the later removal would see the
    // key as already held. A release clears the count however many repeats came before it.
    if (remove)
    {
        if (!down)
            sKeyboardState.counts[v] = 0;
        else if (previous < KEY_COUNT_MAX)
            ++sKeyboardState.counts[v];
    }
    // A first press of Return with character 13 gives 0x10D00. A repeat adds 2 for 0x10D02, and
    // keypad Enter adds 0x80 for 0x10D80.
    LPARAM l =
        (down ? 0x10000 : 1) | (static_cast<LPARAM>(c) << 8) | (sIsExtended(k) ? 0x80 : 0) | (previous ? 2 : 0);
    UINT message;
    if (!alt)
        message = down ? WM_KEYDOWN : WM_KEYUP;
    else if (k == MAC_KEY_OPTION || k == MAC_KEY_RIGHT_OPTION || k == MAC_KEY_F4)
    {
        l |= 4;
        message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    }
    else
        message = WM_NULL; // Option combinations other than Alt+F4 never reach the game as keys
    HWND focus = GetFocus();
    msg->hwnd = focus ? focus : GetDesktopWindow();
    msg->wParam = v;
    // Caps Lock reports its lock state; the game sees a press for each change.
    if (v == VK_CAPITAL && (message == WM_KEYUP || message == WM_SYSKEYUP))
    {
        // The mask drops the character and the flag bits, so a release turned into a press always
        // ends with lParam 1.
        message = message == WM_KEYUP ? WM_KEYDOWN : WM_SYSKEYDOWN;
        l = (l & 0x3FFF0000) | 1;
    }
    msg->message = message;
    msg->lParam = l;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    BYTE c = static_cast<BYTE>((msg->lParam >> 8) & 0xFF);
    // While the key behind VK_LWIN is held, Return is the only one that still produces a character
    // message.
    if ((GetKeyState(VK_LWIN) & 0x8000) && msg->wParam != VK_RETURN)
        return FALSE;
    if (c == 0)
        return FALSE;
    // The character sits in bits 8 to 15 of lParam, where EmuTranslateRawKey put it. It is queued
    // as a separate message, with the key message's lParam unchanged.
    PostMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, c, msg->lParam);
    return TRUE;
}

void EmuSetKeyLayout(KeyLayoutFn layout) { sKeyboardState.layout = layout; }

void EmuSetHardwareKey(BYTE keyCode, bool down)
{
    if (keyCode >= HARDWARE_KEY_COUNT)
        return;
    BYTE bit = static_cast<BYTE>(1u << (keyCode & 7));
    if (down)
        sKeyboardState.hardware[keyCode >> 3] |= bit;
    else
        sKeyboardState.hardware[keyCode >> 3] &= static_cast<BYTE>(~bit);
}

void EmuKeyboardReset()
{
    // The layout is configuration, not key state, so it outlives the reset; the counts and both
    // bit maps return to zero.
    KeyLayoutFn layout = sKeyboardState.layout;
    sKeyboardState = KeyboardState{};
    sKeyboardState.layout = layout;
}
