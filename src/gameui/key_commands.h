// The 57 key commands: the fixed table of press and release actions, the bindings (two keys
// a command), the handlers on the game window, the mouse-code cache and the key names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/window_message.h"
#include "lang/unicode_text.h"

inline constexpr std::uint32_t KEY_COMMAND_COUNT = 57;
inline constexpr std::uint32_t KEY_BINDING_COUNT = 114;
inline constexpr std::size_t KEY_BINDING_BYTES = 10;
inline constexpr std::size_t KEY_TABLE_BYTES = KEY_BINDING_COUNT * KEY_BINDING_BYTES; // 1140
inline constexpr std::uint16_t KEY_NONE = 65535;
inline constexpr std::uint16_t KEY_MOUSE_MIDDLE = 256;
inline constexpr std::uint16_t KEY_MOUSE_X1 = 257;
inline constexpr std::uint16_t KEY_MOUSE_X2 = 258;
inline constexpr std::uint16_t KEY_WHEEL_FORWARD = 259;
inline constexpr std::uint16_t KEY_WHEEL_BACK = 260;
inline constexpr std::uint16_t KEY_REFUSED_ID = 3979;    // key not allowed
inline constexpr std::uint16_t KEY_WHEEL_HELD_ID = 3978; // wheel on a held command

struct KeyBinding
{
    std::uint32_t command;
    std::uint16_t key;
    std::uint32_t slot;
};
struct KeyTable
{
    KeyBinding rows[KEY_BINDING_COUNT];
};

// The table's bytes as both key files hold them, and back.
void KeyTableToBytes(const KeyTable& table, std::uint8_t* out);
void KeyTableFromBytes(const std::uint8_t* bytes, KeyTable* table);
// The built-in defaults.
const KeyTable& KeyTableBuiltInDefaults();
// A file's table is taken only when every command has a record and no key is on two.
bool KeyTableIsConsistent(const KeyTable& table, const char** why);

// The tables in force.
const KeyTable& CmdTblCurrent();
const KeyTable& CmdTblDefaults();
void CmdTblSetCurrent(const KeyTable& table); // rebuilds the mouse cache
void CmdTblSetDefaults(const KeyTable& table);
void CmdTblBackup();
void CmdTblRestoreBackup();
void CmdTblRebuildMouseCache();

bool CmdTblIsKeyBindable(std::uint32_t key);
bool CmdTblBindKey(std::uint32_t command, std::uint32_t slot, std::uint32_t key, std::uint16_t* errorId);
void CmdTblUnbindKey(std::uint32_t command, std::uint32_t slot);
bool CmdTblIsBound(std::uint32_t command, std::uint32_t slot);
std::uint16_t CmdTblGetBoundKey(std::uint32_t command, std::uint32_t slot);
// The string id of a key's long and short names; 0 for a key named by its own character.
std::uint16_t KeyNameStringId(std::uint32_t key);
std::uint16_t KeyShortNameStringId(std::uint32_t key);
const UChar* CmdTblGetKeyName(std::uint32_t command, std::uint32_t slot);
const UChar* CmdTblGetKeyText(std::uint32_t command, std::uint32_t slot);
// The label string id the key configuration shows for a command; 0 for 56.
std::uint16_t KeyCommandLabelId(std::uint32_t command);
bool KeyCommandHasPress(std::uint32_t command);
bool KeyCommandHasRelease(std::uint32_t command);
bool KeyCommandIsRestricted(std::uint32_t command);

// 0 off, 1 on, 2 only the restricted commands; with keepReleases the releases run while off.
void SetKeyCommandMode(std::uint32_t mode, std::uint32_t keepReleases);
std::uint32_t GetKeyCommandMode();
void CmdTblDisable();
void CmdTblOnKeyDown(ZMsgParams* params);
void CmdTblOnKeyUp(ZMsgParams* params);
void CmdTblMouseButton(std::uint32_t code, bool pressed);
void CmdTblOnWheel(int notches);
// The client's wheel accumulator: a command once the deltas reach a notch (120).
void CmdTblAccumulateWheel(int delta);

// The movement modifiers the commands set (the client's move commands read them).
bool KeyCmdAlwaysRun();
void KeyCmdSetAlwaysRun(bool on);
bool KeyCmdRunKeyHeld();
bool KeyCmdStandStill();
// Forgets every per-game state (the held keys, the wheel, the handler sets).
void KeyCmdReset();
