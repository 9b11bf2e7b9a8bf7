// The launcher's view of the local save folder: whether any character exists, the header of
// each file as the selection screen draws it, the header-only file of a new character, the
// expansion mark and deletion. Names reach a path only after the character-name rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int CHAR_PREVIEW_SIZE = 34;
inline constexpr int CHAR_NEW_HEADER_SIZE = 335;
inline constexpr std::size_t CHAR_FILE_READ_MAX = 8192;

// What the selection screen draws a character from.
struct CharPreview
{
    std::uint8_t bytes[CHAR_PREVIEW_SIZE];
};

// A header as read: the preview and the fields the screens show.
struct CharHeaderInfo
{
    CharPreview preview;
    std::uint32_t version;
    std::uint32_t status;
    std::uint8_t charClass;
    std::uint8_t level;
};

// Tests point the save folder somewhere of their own (a host path ending in '/'); empty puts
// back the user's save folder.
void CharFilesSetFolder(const std::string& hostFolder);
// The host path of the save folder, or of its sub-folder (created when missing); false when
// there is none or the sub-folder is not one path component.
bool CharFilesFolder(const char* subfolder, std::string* out);

bool HasSavedCharacters();
// The names of the save files whose names pass the character-name rule, sorted.
std::vector<std::string> ListSavedCharacters();

// Reads the preview from the bytes of a file (any bytes: they come from the disk).
bool ReadCharPreviewBytes(const std::uint8_t* bytes, std::size_t size, CharHeaderInfo* out);
bool ReadCharPreview(const char* name, CharHeaderInfo* out);

// The header the launcher keeps for the character being made.
void BuildNewCharHeader(const char* name, int charClass, CharPreview* preview, std::uint32_t status);
void MarkNewCharHeader(int flag);
const std::uint8_t* NewCharHeader();
// Written whole or not at all; false leaves any old file as it was.
bool WriteNewCharFile(const char* name);
bool MarkExpansionCharacter(const char* name);
// Removes the files whose names up to their first '.' are the character's name (any case).
// Returns the number removed, -1 for a name or folder that is refused.
int DeleteCharacterFiles(const char* name, const char* subfolder);

// Whether a file of that character exists in the save folder.
bool CharFileExists(const char* name);
