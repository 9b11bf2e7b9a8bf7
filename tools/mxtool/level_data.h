// The game data the level commands read: an archive (its files staged under a scratch folder)
// or a folder laid out as the program folder, with the data tables loaded as the server loads
// them. Closing frees the tables, the tile files the act loaded and the staging folder.
#pragma once

#include <string>

#include "base/archive/archive.h"

class LevelData
{
  public:
    LevelData() = default;
    LevelData(const LevelData&) = delete;
    LevelData& operator=(const LevelData&) = delete;
    ~LevelData();

    // False with the reason (a line for the user) in error.
    bool Open(const char* data, std::string* error);

  private:
    std::string stage_;
    HZARCHIVE archive_ = nullptr;
    bool open_ = false;
};
