// The program's entry: start-up runs before main (base/startup.h); main grows
// into the shell's module loop as the shell is built. For now it starts the
// utility library and the error manager and opens the game's data archive.
#include <cstdio>
#include <cstring>

#include "app/version.h"
#include "base/archive.h"
#include "base/startup.h"
#include "platform/kernel_object.h"
#include "lang/string_table.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "util/folders.h"
#include "util/async_data.h"
#include "util/error_manager.h"
#include "util/library.h"
#include "util/log_thread.h"

namespace
{
constexpr const char* kGameDataArchive = "Morvex II Game Data";
constexpr LONG kGameDataPriority = 100;
} // namespace

int main(int argc, char** argv)
{
    MacStartupTouch();
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("%s\n", MX_VERSION_TEXT);
            return 0;
        }
    }
    UtilLibraryInit(0, 0);
    UtilSetProductCode("Vr");
    ErrorManagerInit("Morvex II", MX_VERSION_TEXT, 1);
    AsyncDataInit(1); // background loads with event slots; the error manager's exit ends them
    HZARCHIVE gameData = nullptr;
    if (ZFileOpenArchive(kGameDataArchive, kGameDataPriority, 0, &gameData))
        LogMessage("Opened %s", kGameDataArchive);
    else
        LogMessage("Could not open %s (error 0x%08x)", kGameDataArchive, GetLastError());
    // The client module loads the string tables and every data table before the game starts.
    int status = 0;
    const int strings = StringTableLoad(0, nullptr, IsExpansionInstalled());
    if (!strings)
        LogMessage("The string tables do not load");
    if (!DataTblsLoadAll(gameData, 0, 0))
    {
        std::fprintf(stderr, "morvex2: the game data does not load: %s\n", DataTblsGetLastError());
        status = 1;
    }
    else
        LogMessage("Loaded the data tables");
    DataTblsFreeAllTables();
    if (strings)
        StringTableUnload();
    if (gameData)
        ZFileCloseArchive(gameData);
    return status;
}
