// The system check before the command line is read: enough memory, the program's own file, a data
// folder that can be written and has room, and a display. Each test reads a record of facts, so
// the tests can fill one; the shell gathers the machine's own.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::uint64_t SYSTEM_MEMORY_MIN = 64ull << 20;
inline constexpr std::uint64_t SYSTEM_FREE_BYTES_MIN = 10240;

struct SystemFacts
{
    std::uint64_t memoryBytes;
    bool programFileFound;
    bool dataFolderWritable;
    std::uint64_t dataFolderFreeBytes; // 64 bits: a large disk must not read as a small one
    bool displayStarts;
    std::string displayError;
};

// The machine's facts for the data folder (a POSIX path); starts SDL's video to learn the display.
SystemFacts SystemGatherFacts(const char* dataFolder);

// The string of the shell's list 200 that the first failing test shows, 0 when all pass.
int SystemCheckFacts(const SystemFacts& facts);
// The alert text of a check string: list 200 of the resource image ("" when it has none).
std::string SystemCheckText(int string);
// The reason in a line of the error output, for when the alert has no text or cannot be shown.
const char* SystemCheckReason(int string);

// The patch archive against the edition: "" when they match, else the text that says why not.
std::string PatchZOQMatchesGameType(bool patchOpens, bool patchHasExpansionMarker, bool expansionInstalled);
