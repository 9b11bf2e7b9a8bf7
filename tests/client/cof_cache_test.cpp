// The client's component-file banks: names and buckets, files shared by name, refusals kept,
// and the act's common file taken apart into entries of our own.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "client/looks/cof_cache.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// A component file of L layers (components 0..L-1), F frames and D directions.
Bytes sCof(int layers, int frames, int directions)
{
    Bytes b(28, 0);
    b[0] = static_cast<std::uint8_t>(layers), b[1] = static_cast<std::uint8_t>(frames);
    b[2] = static_cast<std::uint8_t>(directions), b[3] = 20;
    b[24] = 0, b[25] = 1; // rate 256
    for (int l = 0; l < layers; ++l)
        b.insert(b.end(), {static_cast<std::uint8_t>(l), 1, 1, 0, 0, 'h', 't', 'h', 0});
    b.insert(b.end(), static_cast<std::size_t>(frames), 0);
    for (int i = 0; i < directions * frames; ++i)
        for (int l = 0; l < layers; ++l)
            b.push_back(static_cast<std::uint8_t>(l));
    return b;
}

Bytes sRecord(const char* name, const Bytes& cof, std::uint32_t sizeWord)
{
    Bytes r(24, 0xEE); // the chain and pointer words are not read
    std::memset(&r[4], 0, 4);
    for (int i = 0; i < 4; ++i)
        r[8 + i] = static_cast<std::uint8_t>(sizeWord >> (8 * i));
    std::memset(&r[12], 0, 8);
    std::memcpy(&r[12], name, std::strlen(name));
    r.insert(r.end(), cof.begin(), cof.end());
    return r;
}

std::map<std::string, Bytes> sFiles;
int sReads = 0;
bool sReader(const char* path, Bytes* out)
{
    ++sReads;
    const auto it = sFiles.find(path);
    if (it == sFiles.end())
        return false;
    *out = it->second;
    return true;
}

class CofCacheTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        sFiles.clear();
        sReads = 0;
        // The banks are the process's: a test that drew units may have left its files there.
        GfxFreePlayerCofBank();
        GfxFreeCommonCofBank();
        GfxSetCofFileReader(sReader);
    }
    void TearDown() override
    {
        GfxFreePlayerCofBank();
        GfxFreeCommonCofBank();
        EXPECT_EQ(GfxGetCofMemory(), 0u);
        GfxSetCofFileReader(nullptr);
    }
};

TEST_F(CofCacheTest, NamesAndBuckets)
{
    struct Case
    {
        const char* path;
        const char* name; // null: refused
    };
    for (const Case& c : {Case{"DATA\\GLOBAL\\MONSTERS\\SH\\COF\\SHNUHTH.COF", "shnuhth"},
                          Case{"data/global/chars/am/cof/AMA1BOW.cof", "ama1bow"}, Case{"x.cof", "x"},
                          Case{"DATA\\GLOBAL\\AMTNHTHX.COF", nullptr}, // 8 characters
                          Case{"nocof", nullptr}, Case{"dir\\.cof", nullptr}, Case{nullptr, nullptr}})
    {
        char name[COF_NAME_SIZE];
        ASSERT_EQ(GfxCofName(c.path, name), c.name != nullptr) << (c.path ? c.path : "null");
        if (c.name)
        {
            EXPECT_STREQ(name, c.name);
            EXPECT_LT(GfxCofBucket(name), 512u);
        }
    }
    EXPECT_STREQ(GfxCommonCofName(0), "cmncof_a1.vr");
    EXPECT_STREQ(GfxCommonCofName(4), "cmncof_a6.vr"); // no a5
    EXPECT_EQ(GfxCommonCofName(5), nullptr);
}

TEST_F(CofCacheTest, UnitsOfOneClassShareAFileAndARefusalIsKept)
{
    const Bytes good = sCof(2, 4, 16);
    sFiles["DATA\\SHNUHTH.COF"] = good;
    CofEntry* a = GfxLoadCof(COF_BANK_COMMON, "DATA\\SHNUHTH.COF");
    ASSERT_NE(a, nullptr);
    // Another unit of the class asks by another spelling of the same name.
    EXPECT_EQ(GfxLoadCof(COF_BANK_COMMON, "data\\shnuhth.cof"), a);
    EXPECT_EQ(sReads, 1);
    EXPECT_EQ(a->cof.directions, 16);
    EXPECT_EQ(GfxGetCofMemory(), 28 + good.size());
    // The player bank is its own.
    EXPECT_EQ(GfxFindCof(COF_BANK_PLAYER, "DATA\\SHNUHTH.COF"), nullptr);

    // 64 directions are taken; 65, a component of 16 and a cut file are refused, each once.
    sFiles["D64.COF"] = sCof(1, 1, 64);
    EXPECT_NE(GfxLoadCof(COF_BANK_COMMON, "D64.COF"), nullptr);
    Bytes component = sCof(1, 1, 1);
    component[28] = 16;
    Bytes cut = sCof(2, 2, 8);
    cut.resize(cut.size() - 1);
    sFiles["D65.COF"] = sCof(1, 1, 65);
    sFiles["COMP.COF"] = component;
    sFiles["CUT.COF"] = cut;
    for (const char* path : {"D65.COF", "COMP.COF", "CUT.COF", "MISSING.COF"})
    {
        const int before = sReads;
        EXPECT_EQ(GfxLoadCof(COF_BANK_COMMON, path), nullptr) << path;
        EXPECT_EQ(GfxLoadCof(COF_BANK_COMMON, path), nullptr) << path;
        EXPECT_EQ(sReads, before + 1) << path;
        EXPECT_EQ(GfxFindCof(COF_BANK_COMMON, path), nullptr);
    }
}

TEST_F(CofCacheTest, TheCommonFileBecomesEntriesThatPointIntoIt)
{
    const Bytes one = sCof(1, 2, 8), two = sCof(3, 1, 16);
    Bytes file = sRecord("shnuhth", one, static_cast<std::uint32_t>(one.size()));
    const Bytes second = sRecord("shdthth", two, static_cast<std::uint32_t>(two.size()));
    file.insert(file.end(), second.begin(), second.end());
    // A third record claims more bytes than are left: it and anything after it are refused.
    const Bytes third = sRecord("rwnuhth", one, 100000);
    file.insert(file.end(), third.begin(), third.end());
    sFiles["DATA\\GLOBAL\\cmncof_a1.vr"] = file;

    EXPECT_EQ(GfxLoadCommonCofs(0), 2u);
    EXPECT_TRUE(GfxCommonCofLoaded());
    EXPECT_EQ(GfxGetCofMemory(), file.size());
    const int reads = sReads;
    CofEntry* dead = GfxLoadCof(COF_BANK_COMMON, "DATA\\GLOBAL\\MONSTERS\\SH\\COF\\SHDTHTH.COF");
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(sReads, reads); // found in the common file, not read
    EXPECT_EQ(dead->cof.layers, 3);
    EXPECT_EQ(dead->size, two.size());
    EXPECT_EQ(std::memcmp(dead->data, two.data(), two.size()), 0);
    EXPECT_EQ(dead->flags, 0u);
    EXPECT_EQ(GfxFindCof(COF_BANK_COMMON, "RWNUHTH.COF"), nullptr);
    // A second load of the act's file does nothing while one is loaded.
    EXPECT_EQ(GfxLoadCommonCofs(0), 0u);

    // Without a common file nothing is loaded, and files still load one by one.
    GfxFreeCommonCofBank();
    EXPECT_EQ(GfxLoadCommonCofs(4), 0u);
    EXPECT_FALSE(GfxCommonCofLoaded());
    sFiles["RWNUHTH.COF"] = one;
    EXPECT_NE(GfxLoadCof(COF_BANK_COMMON, "RWNUHTH.COF"), nullptr);
}
} // namespace
