/*
 * Opens the game data archive and loads its tables, and optionally the strings, for tool commands.
 * Both public openers go through one shared routine and differ in whether strings load before or
 * after the tables. Each finished step is recorded in the caller's MxGameTables, whose destructor
 * undoes exactly those steps, so a failed open needs no cleanup by the caller. Skill names are
 * read separately, straight from a text file in an open archive.
 */
#include "game_data_tables.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "host_path.h"
#include "lang/string_table.h"
#include "platform/path.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "util/library.h"

namespace fs = std::filesystem;

MxGameTables::~MxGameTables()
{
    // Each part is released only if its load succeeded, and the archive is closed last because it
    // was opened first.
    if (strings)
        StringTableUnload();
    if (tables)
        DataTblsFreeAllTables();
    if (archive)
        ZFileCloseArchive(archive);
}

bool MxDefaultGameData(std::string* path, std::string* error)
{
    char self[4096];
    // readlink adds no terminating zero, so one byte is held back for the one written at self[n].
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return (*error = "cannot find mxtool's folder"), false;
    self[n] = 0;
    *path = (fs::path(self).parent_path() / "Morvex II Game Data").string();
    return true;
}

namespace
{
bool sOpen(const char* data, bool withStrings, bool stringsFirst, MxGameTables* out, std::string* error)
{
    std::string given = data ? data : "";
    if (given.empty() && !MxDefaultGameData(&given, error))
        return false;
    std::error_code ec;
    // Made absolute first, because a bare file name has an empty parent path and could not serve
    // as the program folder.
    const fs::path path = fs::absolute(given, ec);
    if (!fs::is_regular_file(path, ec))
        return (*error = given + " is not an archive"), false;
    if (!EmuSetProgramFolder(path.parent_path().string().c_str()))
        return (*error = "cannot use the archive's folder as the program folder"), false;
    UtilLibraryInit(0, 0);
    // The handle goes straight into out, so if a later step fails the destructor still closes it.
    if (!ZFileOpenArchive(ZoqWinPath(path.string()).c_str(), 100, 0, &out->archive))
        return (*error = given + " does not open as an archive"), false;
    DataTblsSetTextMode(1);
    if (withStrings && stringsFirst)
        out->strings = StringTableLoad(0, "ENG", 1) != 0;
    out->tables = DataTblsLoadAll(out->archive, 0, 0) != 0;
    if (!out->tables)
        return (*error = DataTblsGetLastError()), false;
    if (withStrings && !stringsFirst)
        out->strings = StringTableLoad(0, "ENG", 1) != 0;
    return true;
}
} // namespace

bool MxOpenGameTables(const char* data, bool withStrings, MxGameTables* out, std::string* error)
{
    return sOpen(data, withStrings, false, out, error);
}

bool MxOpenGameTablesAndStrings(const char* data, MxGameTables* out, std::string* error)
{
    return sOpen(data, true, true, out, error);
}

// The index in the result is the skill id, so rows with an empty name are kept; dropping one would
// shift every id after it. Returns an empty list if the file cannot be loaded.
std::vector<std::string> MxReadSkillNames(HZARCHIVE archive)
{
    std::vector<std::string> names;
    char path[260];
    std::snprintf(path, sizeof path, "%s\\skills.txt", DATA_TBLS_FOLDER);
    void* buffer = nullptr;
    DWORD size = 0;
    if (!archive || !ZFileLoadFileEx(archive, path, &buffer, &size, 0, 0, nullptr) || !buffer)
        return names;
    const std::string text(static_cast<const char*>(buffer), size);
    ZFileUnloadFile(buffer);
    // The header line, then one line per skill id; the name is the first column.
    std::size_t at = text.find('\n');
    // A newline at the very end adds no extra name, since at + 1 then equals the size. A last row
    // without a newline is still read, and end as npos then stops the loop.
    while (at != std::string::npos && at + 1 < text.size())
    {
        const std::size_t end = text.find('\n', at + 1);
        const std::string row = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        std::string name = row.substr(0, row.find('\t'));
        // The carriage return is still there only when the row has no tab; otherwise the cut at
        // the first tab has removed it.
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
        names.push_back(name);
        at = end;
    }
    return names;
}
