// The sample's own generated sound table, loaded for one test and freed at its end, so a test
// can tell the audible sounds from the silent rows.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "gamesound/sound_tables.h"
#include "support/sample_tables.h"

struct SampleSoundTable
{
    SampleSoundTable()
    {
        std::ifstream in(SampleDataFolderOfTests() + "/data/global/excel/sounds.txt", std::ios::binary);
        const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(table.empty());
        SoundLoadTablesFromText(table.data(), table.size(), nullptr, 0, 0);
    }
    ~SampleSoundTable() { SoundFreeTables(); }
    SampleSoundTable(const SampleSoundTable&) = delete;
    SampleSoundTable& operator=(const SampleSoundTable&) = delete;
    static bool Audible(std::int32_t id)
    {
        const ClientSoundsRecord* r = SoundGetRecord(id);
        return r && r->volume > 0;
    }
};
