// The program's entry: start-up runs before main (base/startup.h); main grows
// into the shell's module loop as the shell is built. For now it starts the
// utility library and the error manager, opens the game's data archive and the main window.
#include <cstdio>
#include <cstring>

#include "app/composition.h"
#include "app/version.h"
#include "base/archive.h"
#include "base/startup.h"
#include "gfx/gfx_startup.h"
#include "platform/process.h"
#include "platform/window_paint.h"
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
    AppInstallHooks();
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
    // Without its data the game cannot start: the player is told which file is wrong and how.
    HZARCHIVE gameData = nullptr;
    char archivePath[ZFILE_PATH_SIZE] = {};
    if (!ZFileOpenArchive(kGameDataArchive, kGameDataPriority, 0, &gameData))
    {
        const DWORD error = GetLastError();
        char reason[128];
        ZFileArchiveOpenFailure(archivePath, sizeof archivePath, reason, sizeof reason);
        LogMessage("Could not open %s (error 0x%08x)", kGameDataArchive, error);
        std::fprintf(stderr, "morvex2: the game data archive \"%s\" %s\n", archivePath, reason);
        return 1;
    }
    LogMessage("Opened %s", kGameDataArchive);
    ZFileArchiveHostPath(gameData, archivePath, sizeof archivePath);

    // The shell opens the window and the renderer before any module runs.
    const bool window = VrGfxStartMainWindow(EmuGetAppInstance(), DefWindowProc, 1);
    if (!window)
        std::fprintf(stderr, "morvex2: the main window does not open\n");
    // The client module loads the string tables and every data table before the game starts.
    int status = 0;
    const int strings = StringTableLoad(0, nullptr, IsExpansionInstalled());
    if (!strings)
    {
        std::fprintf(stderr, "morvex2: the game data archive \"%s\" does not load: string table %s\n", archivePath,
                     StringTableLastError());
        status = 1;
    }
    else if (!DataTblsLoadAll(gameData, 0, 0))
    {
        std::fprintf(stderr, "morvex2: the game data archive \"%s\" does not load: %s\n", archivePath,
                     DataTblsGetLastError());
        status = 1;
    }
    else
        LogMessage("Loaded the data tables");
    DataTblsFreeAllTables();
    if (window)
        VrGfxStopMainWindow();
    else
        status = 1;
    if (strings)
        StringTableUnload();
    ZFileCloseArchive(gameData);
    return status;
}
