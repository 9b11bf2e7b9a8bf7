// The game data the table-reading commands open: the archive named (or the one beside
// mxtool), its folder as the program folder, the data tables and, when asked, the strings.
#pragma once

#include <string>
#include <vector>

#include "base/archive/archive.h"

struct MxGameTables
{
    HZARCHIVE archive = nullptr;
    bool tables = false;
    bool strings = false;
    MxGameTables() = default;
    MxGameTables(const MxGameTables&) = delete;
    MxGameTables& operator=(const MxGameTables&) = delete;
    ~MxGameTables();
};

// The game-data archive beside mxtool; false when mxtool's own folder cannot be found.
bool MxDefaultGameData(std::string* path, std::string* error);

// DATA empty or null: the archive beside mxtool. The strings are a wish: a data set without
// them still opens (`strings` says whether they loaded).
bool MxOpenGameTables(const char* data, bool withStrings, MxGameTables* out, std::string* error);
// The strings loaded before the tables, so the tables' string columns find their texts; a data
// set without strings still opens.
bool MxOpenGameTablesAndStrings(const char* data, MxGameTables* out, std::string* error);

// The skills rows' names (the first column of the archive's skills table), by skill id; empty
// when the archive has no such table.
std::vector<std::string> MxReadSkillNames(HZARCHIVE archive);
