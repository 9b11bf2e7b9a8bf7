// Keyboard translation and key state. Key input enters as raw key messages
// carrying a hardware key code (the 0-127 codes of the original keyboard
// layout, which the platform layer maps its scancodes onto) and a character;
// a peek turns them into virtual-key messages and keeps the per-key counts.
// Main thread only.
#pragma once

#include "platform/win32/win32_user.h"

// Marks a key message whose wParam still holds a hardware key code.
inline constexpr WPARAM RAW_KEY_FLAG = 0x80000000u;
inline constexpr DWORD HARDWARE_KEY_COUNT = 128;
inline constexpr WORD KEY_COUNT_MAX = 255;

inline constexpr BYTE MAC_KEY_RETURN = 0x24;
inline constexpr BYTE MAC_KEY_COMMAND = 0x37;
inline constexpr BYTE MAC_KEY_SHIFT = 0x38;
inline constexpr BYTE MAC_KEY_CAPSLOCK = 0x39;
inline constexpr BYTE MAC_KEY_OPTION = 0x3A;
inline constexpr BYTE MAC_KEY_CONTROL = 0x3B;
inline constexpr BYTE MAC_KEY_RIGHT_SHIFT = 0x3C;
inline constexpr BYTE MAC_KEY_RIGHT_OPTION = 0x3D;
inline constexpr BYTE MAC_KEY_RIGHT_CONTROL = 0x3E;
inline constexpr BYTE MAC_KEY_KEYPAD_ENTER = 0x4C;
inline constexpr BYTE MAC_KEY_F4 = 0x76;
inline constexpr BYTE MAC_KEY_NONE = 0xFF;

inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_LWIN = 0x5B;
inline constexpr UINT VK_F4 = 0x73;

BOOL InjectKeyEvent(BOOL down, BYTE keyCode, BYTE character);
BOOL InjectAltF4();
UINT MacKeyToVirtualKey(BYTE keyCode);
BYTE VirtualKeyToMacKey(UINT virtualKey);
LONG GetKeyState(INT virtualKey);
LONG GetKeyboardState(INT virtualKey);
BOOL TranslateMessage(const MSG* msg);

// Turns a raw key message into its virtual-key form; a removing peek advances the counts.
void EmuTranslateRawKey(MSG* msg, bool remove);

// The character the current layout gives for a hardware key without modifiers
// (0 for none); the platform layer installs it, tests install their own layouts.
using KeyLayoutFn = BYTE (*)(BYTE keyCode);
void EmuSetKeyLayout(KeyLayoutFn layout);
// The hardware key map that GetKeyboardState reads, kept by the platform layer.
void EmuSetHardwareKey(BYTE keyCode, bool down);
void EmuKeyboardReset();
