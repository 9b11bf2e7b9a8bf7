// The system check's tests in their order, and where the machine's facts come from on Linux.
#include "shell/system_check.h"

#include "shell/shell_resources.h"

#include <SDL.h>

#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
// The display message names what a player can do about it.
constexpr const char* kDisplayText =
    "Morvex II cannot open a display: set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen";
} // namespace

// Each fact starts as zero or false, so a question the system does not answer reads as a failed
// test, not as a pass. A null or unreadable data folder, for instance, stays unwritable with no
// free bytes, and SystemCheckFacts returns 8.
SystemFacts SystemGatherFacts(const char* dataFolder)
{
    SystemFacts facts{};
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a value it does not know. Both are tested before the casts, since -1
    // made unsigned would read as a huge memory.
    facts.memoryBytes = pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 0;
    facts.programFileFound = access("/proc/self/exe", F_OK) == 0;
    struct statvfs vfs;
    if (dataFolder && statvfs(dataFolder, &vfs) == 0)
    {
        facts.dataFolderWritable = !(vfs.f_flag & ST_RDONLY) && access(dataFolder, W_OK) == 0;
        // f_bavail is the room open to ordinary users, counted in blocks of f_frsize bytes. Both
        // are widened before the product: 2,000,000 blocks of 4096 bytes are already past 32 bits.
        facts.dataFolderFreeBytes = std::uint64_t(vfs.f_bavail) * std::uint64_t(vfs.f_frsize);
    }
    facts.displayStarts = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!facts.displayStarts)
        facts.displayError = SDL_GetError();
    else
    {
        // SDL falls back to a display nobody sees; that one counts only when asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        const bool hidden = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
        // With the variable unset, an "offscreen" driver fails here; with
        // SDL_VIDEODRIVER=OFFSCREEN it passes, as the case of the letters is ignored.
        if (hidden && !(asked && SDL_strcasecmp(asked, driver) == 0))
        {
            facts.displayStarts = false;
            facts.displayError = "no display; only the hidden driver started";
        }
        // Balances the successful SDL_InitSubSystem above, as SDL counts its starts. The driver's
        // name has to be read before this.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return facts;
}

// Only the first failure is returned, so the order of the tests decides which message a player
// sees. A value equal to its minimum passes.
int SystemCheckFacts(const SystemFacts& facts)
{
    // The system version, threads and the sound system have nothing to test here: they pass.
    if (facts.memoryBytes < SYSTEM_MEMORY_MIN)
        return 11;
    if (!facts.displayStarts)
        return 6;
    if (!facts.programFileFound)
        return 13;
    if (!facts.dataFolderWritable)
        return 8;
    if (facts.dataFolderFreeBytes < SYSTEM_FREE_BYTES_MIN)
        return 9;
    return 0;
}

std::string SystemCheckText(int string) { return ShellIndString(200, string); }

const char* SystemCheckReason(int string)
{
    switch (string)
    {
    case 6:
        return kDisplayText;
    case 8:
        return "Morvex II cannot run from a locked volume: its data folder cannot be written.";
    case 9:
        return "Morvex II needs more free disk space in its data folder.";
    case 11:
        return "Morvex II needs at least 64 MB of memory.";
    case 13:
        return "Morvex II cannot find its own program file.";
    default:
        return "";
    }
}

std::string PatchZOQMatchesGameType(bool patchOpens, bool patchHasExpansionMarker, bool expansionInstalled)
{
    if (!patchOpens)
        return "The file \"Morvex II Patch\" cannot be opened.";
    // The marker has to be present with the expansion and absent without it, so equal flags mean a
    // match.
    if (patchHasExpansionMarker == expansionInstalled)
        return "";
    if (expansionInstalled)
        return "An incompatible Morvex II Patch data file has been detected. You have Morvex II: Veil of Embers "
               "installed, but the patch data is for use with classic Morvex II.";
    return "An incompatible Morvex II Patch data file has been detected. You have classic Morvex II installed, but "
           "the patch data is for use with Morvex II: Veil of Embers.";
}
