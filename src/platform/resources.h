// String resources from a module's Win32 resource image. Types and names are
// numbers (below 0x10000, in the pointer as Win32 passes them) or text, where
// "#123" stands for the number 123.
#pragma once

#include "platform/win32/win32_types.h"

inline constexpr WORD RESOURCE_TYPE_STRING = 6;
inline constexpr WORD RESOURCE_LANGUAGE_ANY = 0xFFFF;

struct EmuResource
{
    const BYTE* data;
    DWORD size;
    WORD language;
};

// False when the module has no image or nothing matches. Language 0 is the user's language,
// then 1033, then any.
bool FindResourceLang(HMODULE module, const char* type, const char* name, WORD language, EmuResource* found);
int LoadString(HMODULE module, UINT id, char* buffer, int size);
// The same over an image in memory (the resource file's bytes); every offset is checked
// against the bytes present.
bool EmuFindResourceInImage(const BYTE* image, DWORD imageSize, const char* type, const char* name, WORD language,
                            EmuResource* found);
// String `id` of an image in memory, as LoadString reads a module's.
int EmuLoadStringFromImage(const BYTE* image, DWORD imageSize, UINT id, char* buffer, int size);

// One entry of an image as the walk finds it; texts are cut to their fields.
struct EmuResourceEntry
{
    bool typeIsNumber;
    WORD typeNumber;
    char typeText[64];
    bool nameIsNumber;
    WORD nameNumber;
    char nameText[64];
    EmuResource resource;
};
using EmuResourceVisitor = void (*)(const EmuResourceEntry& entry, void* context);
// Every entry in order; false when the image is damaged (the entries before the damage were seen).
bool EmuEnumResourcesInImage(const BYTE* image, DWORD imageSize, EmuResourceVisitor visit, void* context);
// String `index` (0 to 15) of a string block, -1 when the block is too short.
int EmuStringBlockString(const EmuResource& block, UINT index, char* buffer, int size);
