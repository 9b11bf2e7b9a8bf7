// Utility-library start-up.
#include "util/library.h"

#include "base/archive/archive.h"
#include "base/zelko.h"
#include "platform/fatal.h"
#include "util/folders.h"

void UtilLibraryInit(std::uint32_t, std::uint32_t)
{
    char folder[260];
    if (!GetProgramFolder(folder, sizeof folder))
        folder[0] = '\0';
    MX_CHECK(ZFileSetBasePath(folder));
    // The expansion marker lies beside the program: look for it again in this folder.
    ForgetExpansionLookup();
    // Loose files on disk only while no archive is open; a failed read fails.
    ZFileSetSearchFlags(0);
    ZFileSetErrorMode(0, nullptr);
    // The order of queued reads goes to the disk thread once it exists.
    std::uint32_t chunk = UTIL_STREAM_CHUNK, one = 1;
    ZelkoSetOption(ZELKO_OPTION_STREAM_CHUNK, &chunk, 4);
    ZelkoSetOption(ZELKO_OPTION_LEAKS_TO_DEBUG_OUTPUT, &one, 4);
    ZelkoSetOption(ZELKO_OPTION_STORED, &one, 4);
}
