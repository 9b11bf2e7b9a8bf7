// The component files of the units the client draws, loaded once per name and shared: the
// player bank, and the common bank of every other unit type with the act's common file (all
// of an act's monster files in one read). Every file is checked when it is taken; a file that
// is not a sound component file is refused once (one log line) and its units are not drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/sprites/cof_file.h"

inline constexpr int COF_BANK_BUCKETS = 512;
inline constexpr int COF_NAME_SIZE = 8;
inline constexpr std::size_t COF_COMMON_HEADER = 24;
inline constexpr std::uint32_t COF_ENTRY_ALONE = 0x1;   // its data was loaded alone
inline constexpr std::uint32_t COF_ENTRY_REFUSED = 0x2; // unreadable: remembered, not retried

// Our own record of a bank's file: the common file's record headers stay bytes of the file,
// and only point into it (their pointer words do not hold a pointer on every machine).
struct CofEntry
{
    CofEntry* next;
    std::uint32_t flags;
    std::uint32_t size;
    char name[COF_NAME_SIZE];
    const std::uint8_t* data;
    CofFile cof; // the checked view of data
};

enum CofBankId
{
    COF_BANK_PLAYER = 0,
    COF_BANK_COMMON = 1,
};

// The file's base name between the last backslash (or slash) and a four-character
// extension, lower case; false for no extension or a name of 8 or more characters.
bool GfxCofName(const char* path, char name[COF_NAME_SIZE]);
std::uint32_t GfxCofBucket(const char* name);

// How files are read (the archives by default; tests give their own). False: no such file.
using CofFileReader = bool (*)(const char* path, std::vector<std::uint8_t>* bytes);
void GfxSetCofFileReader(CofFileReader reader);

// A file of the bank by path: null when it is not there (or was refused).
CofEntry* GfxFindCof(CofBankId bank, const char* path);
// Found, else read and checked and entered; null when it cannot be read or is refused.
CofEntry* GfxLoadCof(CofBankId bank, const char* path);
// The act's common file ("cmncof_a1.vr" ... "a4", "a6" for act index 4) into the common bank,
// unless one is loaded. Without the file nothing is loaded and files load one by one. A
// record that runs past the end, or is no component file, refuses it and the rest of the file.
// Returns the records entered.
std::uint32_t GfxLoadCommonCofs(int actIndex);
// The same over bytes of the caller's (copied into the bank).
std::uint32_t GfxLoadCommonCofBytes(const std::uint8_t* bytes, std::size_t size);
const char* GfxCommonCofName(int actIndex); // null outside 0-4

void GfxFreePlayerCofBank();
void GfxFreeCommonCofBank();
bool GfxCommonCofLoaded();
// 28 + the size of every file loaded alone, and the common file's size.
std::uint32_t GfxGetCofMemory();
