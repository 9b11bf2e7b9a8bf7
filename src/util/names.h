// Small text helpers for names and codes: a case-insensitive 16-bit hash, word capitalisation,
// bounded in-place lower-casing, and the rules a name must pass before it becomes part of a path.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint16_t StringHashNoCase(const char* text);
// Names longer than this are left as they are (they can come from a peer).
inline constexpr std::size_t CAPITALIZE_NAME_MAX = 1024;
void CapitalizeName(char* text);
void StringToLowerN(char* text, std::size_t n);

// The character-name rule: 2 to 15 letters A-Z and a-z with at most one apostrophe,
// hyphen or underscore, which is neither the first nor the last character.
bool CharNameIsValid(const char* name);
// The stricter rule of a name the creation screen lets a player type and confirm: 2 to 15
// letters with at most one hyphen or underscore, neither first nor last (no apostrophe).
bool CharNameIsCreatable(const char* name);
// A text that may be one component of a file path: 1 to PATH_COMPONENT_MAX bytes, none of them
// '/', '\\', ':' or a control character, and not "." or "..".
inline constexpr std::size_t PATH_COMPONENT_MAX = 24;
bool PathComponentIsSafe(const char* text);
