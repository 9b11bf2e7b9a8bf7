// A private folder for a test, removed with its contents at the end. The folders of one
// process are slots below one root that later tests take again, so a whole test program
// run in one process registers a handful of folders with the path table (which only grows),
// not one per test.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
    std::size_t slot_;
};
