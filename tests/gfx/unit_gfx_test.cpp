// Names and paths of unit graphics, the compressed-data setting, and the LRU cache
// under the cel-data headers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/lru_cache.h"
#include "gfx/unit_gfx.h"

namespace
{
DrawRequest sUnit(DWORD kind, const char* token, const char* component, const char* style, const char* mode,
                  const char* weapon)
{
    DrawRequest r{};
    r.kind = kind;
    r.token = GfxNameWord(token);
    r.component = GfxNameWord(component);
    r.style = GfxNameWord(style);
    r.modeCode = GfxNameWord(mode);
    r.weaponClass = GfxNameWord(weapon);
    return r;
}

struct Named
{
    std::string name, path;
    bool compressed;
};

Named sName(DrawRequest r)
{
    char name[CEL_DATA_NAME_SIZE] = "x", path[GFX_PATH_SIZE] = "x";
    Named n;
    if (SpriteCacheBuildCelName(&r, name))
        n.name = name;
    if (!n.name.empty() && SpriteCacheBuildPath(&r, path, name))
        n.path = path;
    n.compressed = (r.stateFlags & DRAW_STATE_COMPRESSED) != 0;
    return n;
}
} // namespace

TEST(UnitGfx, NamesAndPathsByKind)
{
    SpriteCacheSetCompressedSetting(TRUE);
    Named n = sName(sUnit(DRAW_KIND_PLAYER, "HD", "TR", "lit", "NU", "HTH"));
    EXPECT_EQ(n.name, "HDTRlitNUHTH");
    EXPECT_EQ(n.path, "DATA\\GLOBAL\\CHARS\\HD\\TR\\HDTRlitNUHTH.dcc");
    EXPECT_TRUE(n.compressed);

    DrawRequest monster = sUnit(DRAW_KIND_MONSTER, "SH", "TR", "lit", "DT", "HTH");
    monster.classId = 243;
    EXPECT_EQ(sName(monster).path, "DATA\\GLOBAL\\MONSTERS\\SH\\TR\\SHTRlitDTHTH.dc6"); // mode 0: plain only
    monster.mode = 1;
    EXPECT_EQ(sName(monster).path, "DATA\\GLOBAL\\MONSTERS\\SH\\TR\\SHTRlitDTHTH.dcc");
    monster.classId = 251; // plain in every mode
    EXPECT_FALSE(sName(monster).compressed);

    DrawRequest object = sUnit(DRAW_KIND_OBJECT, "oy", "tr", "LIT", "tn", "HTH");
    EXPECT_EQ(sName(object).path,
              "DATA\\GLOBAL\\OBJECTS\\oy\\tr\\oytrLITtnHTH.dc6"); // the one graphic, any case

    DrawRequest item{};
    item.kind = DRAW_KIND_ITEM;
    item.name = "invrin";
    item.mode = 2;
    n = sName(item);
    EXPECT_EQ(n.name, "invrin");
    EXPECT_EQ(n.path, ""); // a name but no path in mode 2: nothing is loaded
    item.mode = 3;
    EXPECT_EQ(sName(item).path, "DATA\\GLOBAL\\items\\invrin.dc6");
    EXPECT_FALSE(sName(item).compressed);

    DrawRequest missile{};
    missile.kind = DRAW_KIND_MISSILE;
    missile.name = "EmberArrow";
    EXPECT_EQ(sName(missile).path, "DATA\\GLOBAL\\MISSILES\\EmberArrow.dcc");
    missile.name = "AMissileNameMuchLongerThanThirtyOne";
    EXPECT_EQ(sName(missile).name, ""); // refused, never cut
    missile.name = nullptr;
    EXPECT_EQ(sName(missile).name, "");

    DrawRequest overlay{};
    overlay.kind = DRAW_KIND_NAMED;
    overlay.name = "glow";
    EXPECT_EQ(sName(overlay).name, ""); // kind 6 needs flags bit 1
    overlay.flags = DRAW_FLAG_NAMED;
    EXPECT_EQ(sName(overlay).path, "DATA\\GLOBAL\\OVERLAYS\\glow.dcc");
    overlay.overlayId = 122;
    EXPECT_EQ(sName(overlay).path, "DATA\\GLOBAL\\OVERLAYS\\glow.dc6");

    DrawRequest tile{};
    tile.kind = 5;
    EXPECT_EQ(sName(tile).name, "");
}

TEST(UnitGfx, TheSettingOffMakesEveryGraphicPlain)
{
    SpriteCacheSetCompressedSetting(FALSE);
    EXPECT_STREQ(SpriteCacheGetCelExtension(TRUE), ".dc6");
    EXPECT_STREQ(SpriteCacheGetCelExtension(FALSE), ".dc6");
    Named n = sName(sUnit(DRAW_KIND_PLAYER, "HD", "TR", "lit", "NU", "HTH"));
    EXPECT_EQ(n.path, "DATA\\GLOBAL\\CHARS\\HD\\TR\\HDTRlitNUHTH.dc6");
    EXPECT_FALSE(n.compressed);
    SpriteCacheSetCompressedSetting(TRUE);
    EXPECT_STREQ(SpriteCacheGetCelExtension(TRUE), ".dcc");
    EXPECT_STREQ(SpriteCacheGetCelExtension(FALSE), ".dc6");
    // A caller that does not allow compressed data turns the setting off whatever the preference.
    SpriteCacheLoadCompressedPref(FALSE);
    EXPECT_FALSE(SpriteCacheGetCompressedSetting());
    SpriteCacheSetCompressedSetting(TRUE);
}

namespace
{
std::vector<void*> sReleased;
void sRecordRelease(LRUCache*, LRUCacheEntry* entry) { sReleased.push_back(entry->user); }
} // namespace

TEST(LRUCache, EvictsByBudgetCapacityAndLeastRecentUse)
{
    LRUCache cache;
    LRUCacheInit(&cache, 0, 100, sRecordRelease, 3);
    sReleased.clear();
    int a, b, c, d, e;
    LRUCacheEntry* ea = LRUCacheAlloc(&cache, 40, &a);
    LRUCacheAlloc(&cache, 40, &b);
    LRUCacheTouch(&cache, ea);     // b is now the least recently used
    LRUCacheAlloc(&cache, 30, &c); // 110 > 100: b goes
    EXPECT_EQ(sReleased, std::vector<void*>{&b});
    EXPECT_EQ(cache.used, 70u);
    LRUCacheAlloc(&cache, 10, &d);
    EXPECT_EQ(cache.count, 3u);
    LRUCacheAlloc(&cache, 10, &e); // the capacity of 3: the oldest, a, goes
    EXPECT_EQ(sReleased, (std::vector<void*>{&b, &a}));
    LRUCacheAlloc(&cache, 99, nullptr); // everything else goes
    EXPECT_EQ(sReleased, (std::vector<void*>{&b, &a, &c, &d, &e}));
    EXPECT_EQ(cache.count, 1u);
    EXPECT_EQ(cache.used, 99u);
    LRUCacheFree(&cache);
    EXPECT_EQ(sReleased.size(), 5u);  // no user value, no callback
    LRUCacheRelease(&cache, nullptr); // nothing in use: nothing happens
}
