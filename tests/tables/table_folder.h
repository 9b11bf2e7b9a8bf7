// A private program folder for table tests: tests run as parallel processes and the
// tables have fixed file names, so each process stages its own "DATA\GLOBAL\EXCEL".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/path.h"
#include "support/temp_dir.h"
#include "tables/data_tbls.h"
#include "util/library.h"

class TableFolder : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(EmuSetProgramFolder(stage_.path().c_str()));
        UtilLibraryInit(0, 0);
        excel_ = stage_.path() / "DATA" / "GLOBAL" / "EXCEL";
        std::filesystem::create_directories(excel_);
        PathCacheFlush();
        DataTblsSetTextMode(1);
    }
    void TearDown() override { DataTblsSetTextMode(1); }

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
    TempDir stage_;
    std::filesystem::path excel_;
};
