/*
 * Turns a folder or an archive into loaded data tables and releases them when the object goes. A
 * folder serves as the program folder itself; an archive gets a fresh scratch folder in that role
 * and is then opened. Open stops at the first failure with what it has made noted in the members,
 * and the destructor goes by those members, so a half-opened object is cleaned up too.
 */
#include "level_data.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "host_path.h"
#include "levels/presets/preset_file.h"
#include "levels/tiles/tile_projects.h"
#include "platform/path.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "util/library.h"

namespace fs = std::filesystem;

bool LevelData::Open(const char* data, std::string* error)
{
    std::error_code ec;
    const fs::path path = fs::absolute(data, ec);
    const bool folder = fs::is_directory(path, ec);
    if (!folder && !fs::is_regular_file(path, ec))
        return *error = std::string(data) + " is neither a folder nor an archive", false;
    if (!folder)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string stage = std::string(tmp && *tmp ? tmp : "/tmp") + "/mxtool-level-XXXXXX";
        if (!mkdtemp(stage.data()))
            return *error = "cannot make a staging folder", false;
        stage_ = stage;
    }
    const std::string root = folder ? path.string() : stage_;
    if (!EmuSetProgramFolder(root.c_str()))
        return *error = "cannot use " + root + " as the program folder", false;
    UtilLibraryInit(0, 0);
    if (!folder && !ZFileOpenArchive(ZoqWinPath(path.string()).c_str(), 100, 0, &archive_))
        return *error = std::string(data) + " does not open as an archive", false;
    DataTblsSetTextMode(1);
    PresetInitLock();
    // Set before the load, so the destructor frees the tables and the lock even when the load
    // fails partway.
    open_ = true;
    if (!DataTblsLoadAll(archive_, 0, 0))
        return *error = DataTblsGetLastError(), false;
    return true;
}

LevelData::~LevelData()
{
    if (open_)
    {
        TileProjectsFreeAll();
        DataTblsFreeAllTables();
        PresetFreeLock();
    }
    if (archive_)
        ZFileCloseArchive(archive_);
    std::error_code ec;
    if (!stage_.empty())
        fs::remove_all(stage_, ec);
}
