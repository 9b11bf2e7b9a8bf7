// A row of the staged sample missiles table by its name, for programs that run without
// CTest's environment (fuzz targets, benchmarks): the table's index keeps only short codes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Read from the text beside the programs (bin/../sample/game_data); -1 when absent.
inline std::int32_t SampleMissileRowBesideProgram(const char* name)
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = 0;
    std::ifstream in(std::filesystem::path(self).parent_path().parent_path() / "sample" / "game_data" / "data" /
                     "global" / "excel" / "missiles.txt");
    std::string line;
    std::getline(in, line);
    for (std::int32_t row = 0; std::getline(in, line); ++row)
        if (line.substr(0, line.find('\t')) == name)
            return row;
    return -1;
}
