// Sets the gold or another stat a saved character carries, read and written as the server
// does (a new character has no stats to carry it: the file must be of one that has played).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "model/stats/stat_ids.h"
#include "server/char_image.h"
#include "support/sample_tables.h"
#include "support/tool_run.h"

// Sets one base stat of a saved character (layer 0), read and written as the server does.
inline void SetCharacterStat(const std::string& path, std::uint16_t stat, std::int32_t value)
{
    const SampleTablesScope tables;
    ASSERT_TRUE(tables.loaded()) << DataTblsGetLastError();
    const std::string bytes = SlurpFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    CharImage c;
    CharReadRules rules;
    rules.expansionGame = true;
    std::string why;
    ASSERT_EQ(CharImageRead(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            static_cast<std::uint32_t>(bytes.size()), rules, &c, &why),
              0u)
        << why;
    std::erase_if(c.stats, [&](const CharStat& s) { return s.stat == stat && s.layer == 0; });
    const auto at = std::find_if(c.stats.begin(), c.stats.end(), [&](const CharStat& s) { return s.stat > stat; });
    c.stats.insert(at, CharStat{stat, 0, value});
    std::uint32_t code = 0;
    const std::vector<std::uint8_t> out = CharImageWriteVector(c, 0, &code);
    ASSERT_FALSE(out.empty()) << code;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// A base stat of a saved character, -1 when it keeps none.
inline std::int32_t CharacterStat(const std::string& path, std::uint16_t stat)
{
    const SampleTablesScope tables;
    if (!tables.loaded())
        return -1;
    const std::string bytes = SlurpFile(path);
    CharImage c;
    CharReadRules rules;
    rules.expansionGame = true;
    std::string why;
    if (bytes.empty() || CharImageRead(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       static_cast<std::uint32_t>(bytes.size()), rules, &c, &why) != 0)
        return -1;
    for (const CharStat& s : c.stats)
        if (s.stat == stat && s.layer == 0)
            return s.value;
    return -1;
}

inline void GiveCharacterGold(const std::string& path, std::int32_t gold)
{
    SetCharacterStat(path, kStatGold, gold);
}
