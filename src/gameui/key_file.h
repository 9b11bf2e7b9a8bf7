// The key files: the character's own (the version word and the bindings) and default.key
// (a header and the bindings), read at every game start and written whole through the
// atomic writer. The character's file lives in the save folder; the per-user default.key in
// the preferences folder, never beside the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gameui/key_commands.h"

inline constexpr std::size_t KEY_FILE_SIZE = 1142;
inline constexpr std::size_t DEFAULT_KEY_FILE_SIZE = 1146;
inline constexpr std::uint16_t KEY_FILE_VERSION = 37;
inline constexpr std::uint16_t DEFAULT_KEY_MAGIC = 0x5357;

std::vector<std::uint8_t> KeyFileBytes(const KeyTable& table);
std::vector<std::uint8_t> DefaultKeyFileBytes(const KeyTable& table);
// True with the table when the game would take the file; else false with the reason.
bool KeyFileParse(const std::uint8_t* bytes, std::size_t size, KeyTable* table, std::string* why);
bool DefaultKeyFileParse(const std::uint8_t* bytes, std::size_t size, KeyTable* table, std::string* why);

// The host paths. The character's is empty when the name breaks the name rule or the realm
// is no safe path component: such a game keeps the defaults and writes nothing. With a
// realm, `inRealm` chooses the realm's folder or the save folder itself.
std::string KeyFileCharacterPath(const char* name, const char* realm, bool inRealm);
std::string KeyFileUserDefaultPath();
std::string KeyFileProgramDefaultPath();

// At UI start: the character's file, or the defaults (then written for the character).
void CmdTblLoad();
void CmdTblLoadDefaults(std::uint32_t usePlayerDefault);
void CmdTblSave();
void CmdTblSaveAndApply();
