// The sample data's tables loaded once, with the room hooks the level builds need, for the
// benchmarks that build levels. Run from the build's bin folder: the sample archive sits there.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/archive/archive.h"
#include "host_path.h"
#include "levels/presets/preset_file.h"
#include "platform/path.h"
#include "server/act_rooms.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "util/library.h"

// Ends the program, naming the benchmark, when the sample data does not open.
inline void BenchOpenSampleLevels(const char* who)
{
    static constexpr const char* kSampleArchive = "Morvex II Game Data";
    static bool open = []
    {
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::absolute(kSampleArchive, ec);
        HZARCHIVE archive = nullptr;
        if (!EmuSetProgramFolder(path.parent_path().c_str()))
            return false;
        UtilLibraryInit(0, 0);
        if (!ZFileOpenArchive(ZoqWinPath(path.string()).c_str(), 100, 0, &archive))
            return false;
        DataTblsSetTextMode(1);
        PresetInitLock();
        if (!DataTblsLoadAll(archive, 0, 0))
            return false;
        LevelInstallRoomHooks();
        return true;
    }();
    if (!open)
    {
        std::fprintf(stderr, "%s: the sample data \"%s\" does not open here\n", who, kSampleArchive);
        std::exit(1);
    }
}
