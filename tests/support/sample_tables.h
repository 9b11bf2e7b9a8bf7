// The data tables of the sample set the build stages beside the programs (bin/../sample/
// game_data), loaded once per process for fuzz targets and benchmarks, which run without
// CTest's environment. The program folder moves there for good.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/path.h"
#include "support/program_folder.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "util/library.h"

inline bool SampleTablesBesideProgram()
{
    static const bool ready = []
    {
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return false;
        self[n] = 0;
        const std::string data =
            (std::filesystem::path(self).parent_path().parent_path() / "sample" / "game_data").string();
        if (!EmuSetProgramFolder(data.c_str()))
            return false;
        UtilLibraryInit(0, 0);
        DataTblsSetTextMode(1);
        return DataTblsLoadAll(nullptr, 0, 0) == 1;
    }();
    return ready;
}

// For tests run by CTest: the staged sample folder beside the programs (MX_BIN_DIR), empty
// when that is not set, and a load of its tables from their text sources (the loader's
// result, 1 when loaded). Tests free them again, so a program runs as one process.
inline std::string SampleDataFolderOfTests()
{
    const char* bin = std::getenv("MX_BIN_DIR");
    if (!bin)
        return {};
    return (std::filesystem::path(bin).parent_path() / "sample" / "game_data").string();
}

inline int SampleTablesLoadText()
{
    UtilLibraryInit(0, 0);
    DataTblsSetTextMode(1);
    return DataTblsLoadAll(nullptr, 0, 0);
}

// The sample tables loaded for one scope of a test and freed at its end, with the program
// folder back where it was: a later test of the same process loads them again on its own.
class SampleTablesScope
{
  public:
    SampleTablesScope()
    {
        const std::string data = SampleDataFolderOfTests();
        loaded_ = !data.empty() && folder_.moveTo(data) && SampleTablesLoadText() == 1;
    }
    ~SampleTablesScope()
    {
        if (loaded_)
            DataTblsFreeAllTables();
    }
    SampleTablesScope(const SampleTablesScope&) = delete;
    SampleTablesScope& operator=(const SampleTablesScope&) = delete;
    bool loaded() const { return loaded_; }

  private:
    ProgramFolderScope folder_;
    bool loaded_ = false;
};
