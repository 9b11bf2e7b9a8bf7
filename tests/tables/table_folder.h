// A private program folder for table tests: tests run as parallel processes and the
// tables have fixed file names, so each process stages its own "DATA\GLOBAL\EXCEL".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "platform/path.h"
#include "support/program_folder.h"
#include "support/temp_dir.h"
#include "tables/data_tbls.h"
#include "tbl_writer.h"
#include "util/library.h"

// A text table from rows of cells, each row ended by CR LF as the reader wants.
inline std::string TableTextOfRows(const std::vector<std::vector<std::string>>& rows)
{
    std::string text;
    for (const auto& row : rows)
    {
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i ? "\t" : "") + row[i];
        text += "\r\n";
    }
    return text;
}

class TableFolder : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(programFolder_.moveTo(stage_.path().string()));
        UtilLibraryInit(0, 0);
        excel_ = stage_.path() / "DATA" / "GLOBAL" / "EXCEL";
        std::filesystem::create_directories(excel_);
        PathCacheFlush();
        DataTblsSetTextMode(1);
    }
    void TearDown() override
    {
        DataTblsSetTextMode(1);
        if (strings_)
            StringTableUnload();
    }

    // Stages and loads string tables: the base table's entries, and a patch table of one.
    void loadStrings(const std::vector<TblEntry>& entries)
    {
        const std::filesystem::path language = excel_.parent_path().parent_path() / "LOCAL" / "LNG" / "ENG";
        std::filesystem::create_directories(language);
        writeStrings(language / "string.tbl", entries);
        writeStrings(language / "patchstring.tbl", {{"patch", "patch"}});
        PathCacheFlush();
        ASSERT_EQ(StringTableLoad(0, "ENG", 0), 1);
        strings_ = true;
    }
    // The sample set the build makes, staged as the master load's compile mode reads it: its
    // text tables, string tables (loaded) and global data files. False when it is not built.
    bool stageSampleSet()
    {
        const char* bin = std::getenv("MX_BIN_DIR");
        if (!bin)
            return false;
        const std::filesystem::path sample = std::filesystem::path(bin).parent_path() / "sample";
        if (!std::filesystem::is_directory(sample / "tables_txt"))
            return false;
        for (const auto& entry : std::filesystem::directory_iterator(sample / "tables_txt"))
            std::filesystem::copy_file(entry.path(), excel_ / entry.path().filename());
        const std::filesystem::path global = sample / "game_data" / "data" / "global";
        for (const char* name : {"AnimData.vr", "expfield.vr"})
            std::filesystem::copy_file(global / name, excel_.parent_path() / name);
        const std::filesystem::path strings = sample / "game_data" / "data" / "local" / "lng" / "eng";
        const std::filesystem::path language = excel_.parent_path().parent_path() / "LOCAL" / "LNG" / "ENG";
        std::filesystem::create_directories(language);
        for (const char* name : {"string.tbl", "patchstring.tbl", "expansionstring.tbl"})
            std::filesystem::copy_file(strings / name, language / name);
        PathCacheFlush();
        strings_ = StringTableLoad(0, "ENG", 1) == 1;
        return strings_;
    }
    static std::uint16_t stringIndex(const char* key)
    {
        const UChar* text = nullptr;
        return StringTableLookupKey(key, &text);
    }

    // Writes a text table; lines may end in LF alone, the reader's CR LF is added.
    void putText(const std::string& name, const std::string& text)
    {
        std::string crlf;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
                crlf += '\r';
            crlf += text[i];
        }
        putFile(name + ".txt", crlf);
    }
    void putFile(const std::string& fileName, const std::string& bytes)
    {
        std::ofstream(excel_ / fileName, std::ios::binary) << bytes;
        PathCacheFlush();
    }
    std::string getFile(const std::string& fileName) const
    {
        std::ifstream in(excel_ / fileName, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool hasFile(const std::string& fileName) const { return std::filesystem::exists(excel_ / fileName); }
    void removeFile(const std::string& fileName)
    {
        std::filesystem::remove(excel_ / fileName);
        PathCacheFlush();
    }
    const std::filesystem::path& excel() const { return excel_; }

  private:
    static void writeStrings(const std::filesystem::path& path, const std::vector<TblEntry>& entries)
    {
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(TblBuild(entries, 0, &bytes, &error)) << error;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    TempDir stage_;
    ProgramFolderScope programFolder_; // after stage_, so the folder moves back before it goes
    bool strings_ = false;
    std::filesystem::path excel_;
};
