// Units drawn from their layers: the graphics record and its bound files, the draw request of a
// layer, the direction a unit is drawn in, item draw modes and colours, and what is handed to the
// renderer for a unit and its shadow. The sample tables give the names; the component files are
// small fixtures read through the banks' reader.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "client/looks/cof_cache.h"
#include "client/looks/draw_request.h"
#include "client/draw/unit_draw.h"
#include "client/looks/unit_gfx_info.h"
#include "client/draw/view.h"
#include "client/game/select.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/paths/dynamic_path.h"
#include "model/stats/stat_ids.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/composit.h"
#include "tables/items/items.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/skills.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

struct Layer
{
    std::uint8_t component, shadow, selectable, transparent, drawMode;
};

// A component file of the layers given (back to front in every direction and frame).
Bytes sCof(const std::vector<Layer>& layers, int frames, int directions, std::int32_t left = -20,
           std::int32_t right = 20, std::int32_t top = -80, std::int32_t bottom = 10)
{
    Bytes b(28, 0);
    b[0] = static_cast<std::uint8_t>(layers.size()), b[1] = static_cast<std::uint8_t>(frames);
    b[2] = static_cast<std::uint8_t>(directions), b[3] = 20;
    const auto put = [&](int at, std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    put(8, left), put(12, right), put(16, top), put(20, bottom), put(24, 256);
    for (const Layer& l : layers)
        b.insert(b.end(), {l.component, l.shadow, l.selectable, l.transparent, l.drawMode, 'h', 't', 'h', 0});
    b.insert(b.end(), static_cast<std::size_t>(frames), 0);
    for (int i = 0; i < directions * frames; ++i)
        for (const Layer& l : layers)
            b.push_back(l.component);
    return b;
}

std::string sUpper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::map<std::string, Bytes> sFiles;
int sReads = 0;
bool sReader(const char* path, Bytes* out)
{
    ++sReads;
    const auto it = sFiles.find(sUpper(path));
    if (it == sFiles.end())
        return false;
    *out = it->second;
    return true;
}

std::vector<GfxLayerDraw> sDraws;
std::vector<DrawRequest> sDrawRequests;
void sSink(const GfxLayerDraw& d)
{
    sDraws.push_back(d);
    sDrawRequests.push_back(*d.request);
}
bool sLoadAll(DrawRequest*) { return true; }

CUnit* sHovered = nullptr;
CUnit* sHover() { return sHovered; }

std::uint32_t sPendingLoads = 0;
std::uint32_t sPending() { return sPendingLoads; }

// Test looks: a kit's weapon class and items per component.
std::uint32_t sWeapon = 0;
std::map<int, GfxUnitItem> sItems;
std::vector<std::uint8_t> sTiers;
GfxUnitLooks sLooks()
{
    GfxUnitLooks l{};
    l.weaponClass = [](CUnit*, std::int32_t) { return sWeapon; };
    l.item = [](CUnit*, std::int32_t c, GfxUnitItem* out)
    {
        const auto it = sItems.find(c);
        if (it == sItems.end())
            return false;
        *out = it->second;
        return true;
    };
    l.armorTiers = [](CUnit*, std::uint8_t t[6])
    {
        for (std::size_t i = 0; i < 6 && i < sTiers.size(); ++i)
            t[i] = sTiers[i];
        return !sTiers.empty();
    };
    return l;
}

std::string sWord(DWORD w)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        if (const char c = static_cast<char>(w >> (8 * i)); c && c != ' ')
            s += c;
    return s;
}

std::int32_t sMonsterClass(const char* code)
{
    for (std::int32_t i = 0; i < DataTblsGetMonStatsCount(); ++i)
    {
        const MonStatsRecord* m = DataTblsGetMonStatsRecord(i);
        char part[4];
        CompositGetNamePart(m->dwCode, part);
        if (std::string(part) == code)
            return i;
    }
    return -1;
}

class UnitDrawTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        ASSERT_TRUE(GfxInitTokenTables());
        sFiles.clear();
        sReads = 0;
        sDraws.clear();
        sDrawRequests.clear();
        sWeapon = 0;
        sItems.clear();
        sTiers.clear();
        sPendingLoads = 0;
        GfxResetPreload();
        GfxSetCofFileReader(sReader);
        GfxSetLayerSink(sSink);
        GfxSetFrameLoader(sLoadAll);
        GfxSetPendingLoadCounter(sPending);
        GfxSetUnitLooks(sLooks());
        GfxSetHoverSource(sHover);
        sHovered = nullptr;
        GfxSetGraphicsArchiveMissing(false);
        SelectReset(); // no view offset left by an earlier game in this process
        SelectSetScreenSizeOverride(800, 600);
        shambler_ = sMonsterClass("sh");
        ASSERT_GE(shambler_, 0);
    }
    void TearDown() override
    {
        for (CUnit* u : units_)
        {
            GfxFreeUnitGfx(u);
            delete u->player;
            delete u;
        }
        SetPlayerUnit(nullptr);
        SelectClearHoverUnit();
        SelectSetScreenSizeOverride(0, 0);
        GfxFreePlayerCofBank();
        GfxFreeCommonCofBank();
        EXPECT_EQ(GfxGetCofMemory(), 0u);
        GfxSetCofFileReader(nullptr);
        GfxSetLayerSink(nullptr);
        GfxSetFrameLoader(nullptr);
        GfxSetPendingLoadCounter(nullptr);
        GfxSetUnitLooks({});
        GfxSetHoverSource(nullptr);
        GfxClearMonsterClassLoads();
        GfxResetPreload();
        DataTblsFreeAllTables();
    }
    CUnit* Unit(std::uint32_t type, std::int32_t classId, std::int32_t mode)
    {
        auto* u = new CUnit{};
        u->type = type;
        u->classId = static_cast<std::uint32_t>(classId);
        u->mode = mode;
        if (type == CUNIT_PLAYER)
            u->player = new CPlayerData{};
        units_.push_back(u);
        return u;
    }
    // The shambler's files of a mode: the body with its shadow and selection flags.
    void ShamblerFile(const char* mode, const std::vector<Layer>& layers = {{1, 1, 1, 0, 5}, {0, 0, 1, 0, 5}})
    {
        sFiles[sUpper(std::string("DATA\\GLOBAL\\MONSTERS\\SH\\COF\\SH") + mode + "HTH.COF")] = sCof(layers, 4, 8);
    }
    void PlayerFile(const char* mode, const char* weapon, const std::vector<Layer>& layers)
    {
        sFiles[sUpper(std::string("DATA\\GLOBAL\\CHARS\\RA\\COF\\RA") + mode + weapon + ".COF")] =
            sCof(layers, 8, 16);
    }

    ProgramFolderScope folder_;
    std::vector<CUnit*> units_;
    std::int32_t shambler_ = -1;
};

TEST_F(UnitDrawTest, UnitsOfAClassShareFilesAndACorpseKeepsOnlyItsDeadFile)
{
    for (const char* m : {"NU", "WL", "DD"})
        ShamblerFile(m);
    CUnit* a = Unit(CUNIT_MONSTER, shambler_, 1);
    CUnit* b = Unit(CUNIT_MONSTER, shambler_, 1);
    EXPECT_EQ(GfxGetModeCof(a, 1), nullptr);
    ASSERT_TRUE(GfxRefreshUnitComponents(a));
    ASSERT_TRUE(GfxRefreshUnitComponents(b));
    EXPECT_EQ(GfxGetModeCof(a, 1), GfxGetModeCof(b, 1)); // one file for both
    EXPECT_EQ(sReads, 1);
    EXPECT_EQ(GetUnitGfxInfo(a)->paletteIndex, 2);
    EXPECT_EQ(GetUnitGfxInfo(a)->basePaletteIndex, 2);

    a->mode = 2;
    ASSERT_TRUE(GfxRefreshUnitComponents(a));
    EXPECT_EQ(GfxCountModeEntries(a), 2);
    a->mode = GFX_MONSTER_MODE_DEAD;
    ASSERT_TRUE(GfxRefreshUnitComponents(a));
    EXPECT_EQ(GfxCountModeEntries(a), 1);
    EXPECT_NE(GfxGetModeCof(a, GFX_MONSTER_MODE_DEAD), nullptr);
    EXPECT_FALSE(GfxIsModeLoaded(a, 1));

    // A mode the class has no pictures of, or whose file is missing, binds nothing.
    b->mode = 5; // A2: not among the class's modes
    EXPECT_FALSE(GfxRefreshUnitComponents(b));
    b->mode = 4; // A1: the class has it, the data does not
    EXPECT_FALSE(GfxRefreshUnitComponents(b));
    EXPECT_FALSE(GfxDrawUnit(b, 128, 400, 300, false, false));
    EXPECT_TRUE(sDraws.empty());
}

TEST_F(UnitDrawTest, AWeaponChangeOfAModeReplacesItsEntry)
{
    PlayerFile("TN", "HTH", {{1, 1, 1, 0, 5}});
    PlayerFile("TN", "BOW", {{1, 1, 1, 0, 5}});
    PlayerFile("DT", "HTH", {{1, 1, 1, 0, 5}});
    CUnit* p = Unit(CUNIT_PLAYER, 0, 5);
    ASSERT_TRUE(GfxRefreshUnitComponents(p));
    sWeapon = CompositCode("bow ");
    GfxResetUnitComponents(p, 5);
    ASSERT_TRUE(GfxRefreshUnitComponents(p));
    EXPECT_EQ(GfxCountModeEntries(p), 1);
    EXPECT_NE(GfxFindModeEntry(p, CompositCode("bow "), 5), nullptr);
    EXPECT_EQ(GfxFindModeEntry(p, COMPOSIT_WEAPON_HTH, 5), nullptr);
    p->mode = 0; // death is drawn bare-handed whatever the kit
    ASSERT_NE(GfxLoadModeCof(p, GfxGetUnitWeaponClass(p, 0), 0), nullptr);
    GfxTrimPlayerModeEntries(p);
    EXPECT_EQ(GfxCountModeEntries(p), 1);
    EXPECT_NE(GfxGetModeCof(p, 0), nullptr);
}

TEST_F(UnitDrawTest, PreloadSweepsAreSpacedAndStopWhileLoadsWait)
{
    const std::uint32_t start = 0xFFFFFF00u; // across the counter's wrap
    EXPECT_TRUE(GfxPreloadNearbyUnits(true, start));
    EXPECT_FALSE(GfxPreloadNearbyUnits(true, start + 599));
    EXPECT_TRUE(GfxPreloadNearbyUnits(true, start + 600));
    EXPECT_FALSE(GfxGetPreloadStats().stoppedForPending);
    sPendingLoads = 30;
    EXPECT_TRUE(GfxPreloadNearbyUnits(true, start + 1200));
    EXPECT_TRUE(GfxGetPreloadStats().stoppedForPending);
    sPendingLoads = 29;
    EXPECT_TRUE(GfxPreloadNearbyUnits(true, start + 1800));
    EXPECT_FALSE(GfxGetPreloadStats().stoppedForPending);
    EXPECT_EQ(GfxGetPreloadStats().sweeps, 4u);

    // A class's preload takes its files into the common bank; a class without files or a look
    // loads nothing and stops nothing.
    ShamblerFile("NU");
    EXPECT_TRUE(GfxPreloadMonsterCof(static_cast<std::uint32_t>(shambler_), false));
    EXPECT_NE(GfxFindCof(COF_BANK_COMMON, "SHNUHTH.COF"), nullptr);
    EXPECT_EQ(GfxFindCof(COF_BANK_COMMON, "SHWLHTH.COF"), nullptr);
    EXPECT_FALSE(GfxPreloadMonsterCof(0xFFFF, false));
}

TEST_F(UnitDrawTest, PlayerLayersAreNamedByArmourTierAndHands)
{
    const std::vector<Layer> all = {{0, 0, 1, 0, 5}, {1, 1, 1, 0, 5}, {2, 0, 1, 0, 5},
                                    {5, 0, 1, 0, 5}, {6, 0, 1, 0, 5}, {7, 0, 1, 0, 5}};
    for (const char* m : {"TN", "DT", "DD"})
        for (const char* w : {"HTH", "XBW", "BOW"})
            PlayerFile(m, w, all);
    CUnit* p = Unit(CUNIT_PLAYER, 0, 5);
    SetPlayerUnit(p);
    const auto variant = [&](std::int32_t component, std::int32_t mode = -1)
    {
        DrawRequest r{};
        std::int32_t row = -2;
        if (!GfxBuildUnitDrawRequest(&r, p, 0, 0, &row, component, mode))
            return std::string("(none)");
        EXPECT_EQ(sWord(r.token), "RA");
        EXPECT_TRUE(r.flags & GFX_REQUEST_CURRENT_PLAYER);
        return sWord(r.style);
    };
    // Naked: the body in tier 0, the hands empty.
    EXPECT_EQ(variant(1), "lit");
    EXPECT_EQ(variant(2), "lit");
    EXPECT_EQ(variant(5), "lit");
    // Heavy torso armour (the third tier byte), shown in every mode but death and dead.
    sTiers = {0, 0, 2, 1, 0, 0};
    GfxResetUnitComponents(p, 1);
    EXPECT_EQ(variant(1), "hvy");
    EXPECT_EQ(variant(2), "med");
    EXPECT_EQ(variant(1, 0), "lit");
    EXPECT_EQ(variant(1, 17), "lit");
    EXPECT_EQ(variant(3), "(none)"); // not in the file

    // A crossbow: both hands show the crossbow, or its other picture.
    sWeapon = CompositCode("xbw ");
    GfxResetUnitComponents(p, 5);
    EXPECT_EQ(variant(5), "lit"); // no item known
    GfxUnitItem crossbow;
    crossbow.code = CompositCode("lxb ");
    sItems[5] = crossbow;
    EXPECT_EQ(variant(5), "lxb");
    EXPECT_EQ(variant(6), "lxb");
    sItems[5].alternateCode = CompositCode("hxb ");
    EXPECT_EQ(variant(6), "hxb");
    // A bow's right hand is empty; an unusable shield shows nothing of itself.
    sWeapon = CompositCode("bow ");
    GfxResetUnitComponents(p, 5);
    EXPECT_EQ(variant(5), "lit");
    GfxUnitItem shield;
    shield.code = CompositCode("buc ");
    shield.usable = false;
    sItems[7] = shield;
    EXPECT_EQ(variant(7), "lit");
    sItems[7].usable = true;
    EXPECT_EQ(variant(7), "buc");

    // A variant that is an item's code gives that item's row.
    const ItemsRecord* first = DataTblsGetItemRecord(0);
    ASSERT_NE(first, nullptr);
    sItems[7].code = first->dwCode;
    DrawRequest r{};
    std::int32_t row = -2;
    ASSERT_TRUE(GfxBuildUnitDrawRequest(&r, p, 0, 0, &row, 7, -1));
    EXPECT_EQ(row, 0);
    sItems[7].code = CompositCode("zzz ");
    ASSERT_TRUE(GfxBuildUnitDrawRequest(&r, p, 0, 0, &row, 7, -1));
    EXPECT_EQ(row, -1);
}

TEST_F(UnitDrawTest, MonsterLayersAreNamedByClassModeAndLayerWeapon)
{
    ShamblerFile("NU");
    CUnit* m = Unit(CUNIT_MONSTER, shambler_, 1);
    DrawRequest r{};
    ASSERT_TRUE(GfxBuildUnitDrawRequest(&r, m, 12, 1, nullptr, 1, -1));
    EXPECT_EQ(sWord(r.token), "sh"); // the class's code as the table spells it
    EXPECT_EQ(sWord(r.component), "TR");
    EXPECT_EQ(sWord(r.style), "lit");
    EXPECT_EQ(sWord(r.modeCode), "NU");
    EXPECT_EQ(sWord(r.weaponClass), "hth");
    EXPECT_EQ(r.kind, DRAW_KIND_MONSTER);
    EXPECT_EQ(r.direction, 12u);
    EXPECT_EQ(r.frame, 1u);
    EXPECT_FALSE(GfxBuildUnitDrawRequest(&r, m, 0, 0, nullptr, 16, -1));
    EXPECT_TRUE(GfxCheckUnitComponent(m, 1));
    EXPECT_FALSE(GfxCheckUnitComponent(m, 5)); // the class has no right hand

    // Without looks of their own, monsters take the variants the server sent: the clone's torso
    // and hand by its row ("med", "axe"); a variant past the row's list draws "lit".
    GfxSetUnitLooks({});
    const std::int32_t clone = sMonsterClass("sc");
    ASSERT_GE(clone, 0);
    sFiles[sUpper("DATA\\GLOBAL\\MONSTERS\\SC\\COF\\SCNU1HS.COF")] =
        sCof({{1, 1, 1, 0, 5}, {5, 0, 1, 0, 5}}, 4, 8);
    CUnit* c = Unit(CUNIT_MONSTER, clone, 1);
    const std::uint8_t variants[CMONSTER_COMPONENTS] = {0, 0, 0, 0, 0, 0};
    std::memcpy(CMonsterGetData(c)->components, variants, sizeof variants);
    CMonsterGetData(c)->hasComponents = true;
    ASSERT_TRUE(GfxBuildUnitDrawRequest(&r, c, 0, 0, nullptr, 1, -1));
    EXPECT_EQ(sWord(r.style), "med");
    ASSERT_TRUE(GfxBuildUnitDrawRequest(&r, c, 0, 0, nullptr, 5, -1));
    EXPECT_EQ(sWord(r.style), "axe");
    CMonsterGetData(c)->components[1] = 3;
    ASSERT_TRUE(GfxBuildUnitDrawRequest(&r, c, 0, 0, nullptr, 1, -1));
    EXPECT_EQ(sWord(r.style), "lit");
    CMonsterFree(c);
}

TEST_F(UnitDrawTest, DirectionsByUnitAndFile)
{
    CUnit* me = Unit(CUNIT_PLAYER, 0, 1);
    CUnit* other = Unit(CUNIT_PLAYER, 0, 1);
    CUnit* monster = Unit(CUNIT_MONSTER, shambler_, 1);
    SetPlayerUnit(me);
    struct Case
    {
        CUnit* unit;
        std::int32_t mode;
        DWORD direction, fileDirections;
        DWORD wantDirection, wantFile, wantCount;
    };
    const std::vector<Case> cases = {
        {me, 1, 20, 16, 20, 5, 16},    {other, 1, 20, 16, 24, 6, 8}, // snapped to 8 of the file's 16
        {monster, 1, 20, 8, 16, 2, 4}, // 8 directions draw as 4 until the class is loaded
        {me, 1, 64, 16, 0, 0, 1},      // 64 and more: one direction
        {me, 1, 200, 16, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        const GfxDirection d = GfxResolveDirection(c.unit, c.mode, c.direction, c.fileDirections, true);
        EXPECT_EQ(d.direction, c.wantDirection) << c.direction;
        EXPECT_EQ(d.fileDirection, c.wantFile) << c.direction;
        EXPECT_EQ(d.count, c.wantCount) << c.direction;
    }
    GfxSetMonsterClassModeLoaded(static_cast<std::uint32_t>(shambler_), 1, true);
    EXPECT_EQ(GfxResolveDirection(monster, 1, 20, 8, true).count, 8u);
    GfxSetGraphicsArchiveMissing(true);
    EXPECT_EQ(GfxResolveDirection(me, 1, 20, 16, true).count, 8u);
    // A dead player keeps the snapped direction on its path.
    me->mode = 17;
    GfxResolveDirection(me, 17, 21, 16, true);
    EXPECT_EQ(me->player->path.direction, 24);
}

TEST_F(UnitDrawTest, ItemFilesDrawModesAndPalettes)
{
    struct FileCase
    {
        std::int32_t quality;
        DWORD mode;
        const char *ownFlippy, *ownInv, *uniqueInv, *setInv;
        const char* want;
        BYTE flag;
    };
    for (const FileCase& c : {
             FileCase{7, 4, "", "uinv", "buinv", "bsinv", "uinv", 1},
             FileCase{7, 4, "", "", "buinv", "bsinv", "buinv", 1}, // no own file: the base's unique one
             FileCase{7, 4, "", "", "", "bsinv", "binv", 0},       // neither: the base's own
             FileCase{5, 4, "", "", "buinv", "bsinv", "bsinv", 16},
             FileCase{4, 4, "", "x", "buinv", "bsinv", "binv", 0},
             FileCase{7, 3, "uflp", "", "", "", "uflp", 0},
             FileCase{2, 3, "uflp", "", "", "", "bflp", 0},
         })
    {
        GfxItemFiles f{"bflp", "binv", c.uniqueInv, c.setInv, c.ownFlippy, c.ownInv};
        BYTE flag = 99;
        EXPECT_STREQ(GfxChooseItemFile(f, c.quality, c.mode, true, &flag), c.want) << c.want;
        EXPECT_EQ(flag, c.flag) << c.want;
    }
    EXPECT_EQ(GfxItemDrawMode(3), 3u);
    EXPECT_EQ(GfxItemDrawMode(5), 3u);
    EXPECT_EQ(GfxItemDrawMode(0), 4u);

    CUnit* p = Unit(CUNIT_PLAYER, 0, 1);
    int mode = 0;
    EXPECT_FALSE(GfxGetLayerItemDrawMode(p, 7, &mode, -1));
    GfxUnitItem see;
    see.code = CompositCode("buc ");
    see.itemFlags = GFX_ITEM_FLAG_ETHEREAL_LOOK;
    sItems[7] = see;
    sItems[5] = see;
    ASSERT_TRUE(GfxGetLayerItemDrawMode(p, 7, &mode, -1));
    EXPECT_EQ(mode, 2);
    ASSERT_TRUE(GfxGetLayerItemDrawMode(p, 5, &mode, -1));
    EXPECT_EQ(mode, 1);
    CStatsSetUnitStat(p, kStatTransparency, 1);
    ASSERT_TRUE(GfxGetLayerItemDrawMode(p, 1, &mode, -1));
    EXPECT_EQ(mode, 1);
    CStatsFree(p);

    // Palettes: a plain "lit" item draws in the unit's own colours (0), a coloured one in its
    // colours; a body part without its own item takes the body armour's.
    EXPECT_EQ(GfxGetLayerPalette(p, 2, 9), 9);
    GfxUnitItem lit;
    lit.code = CompositCode("lit ");
    sItems[1] = lit;
    EXPECT_EQ(GfxGetLayerPalette(p, 2, 9), 0);
    sItems[1].itemFlags = 0x100;
    EXPECT_EQ(GfxGetLayerPalette(p, 2, 9), 9);
    sItems[1].colourTransform = 14;
    EXPECT_EQ(GfxGetLayerPalette(p, 1, 9), 14);
    CUnit* m = Unit(CUNIT_MONSTER, shambler_, 1);
    EXPECT_EQ(GfxGetLayerPalette(m, 1, 9), 9);
}

TEST_F(UnitDrawTest, LightGoldAndFlashColours)
{
    for (auto [in, want] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {0, 64}, {20, 64}, {40, 80}, {100, 200}, {128, 255}, {255, 255}, {0xAB00 | 100, 0xAB00 | 200}})
        EXPECT_EQ(GfxHoverLight(in), want) << in;
    for (auto [gold, want] :
         std::vector<std::pair<int, int>>{{99, 0}, {100, 1}, {499, 1}, {500, 2}, {4999, 2}, {5000, 3}})
        EXPECT_EQ(GfxGoldPileGraphic(gold), want) << gold;

    CUnit* m = Unit(CUNIT_MONSTER, shambler_, 1);
    EXPECT_EQ(GfxGetUnitFlashKind(m), GFX_FLASH_GREEN); // no maximum life known
    CStatsSetUnitStat(m, kStatMaxLife, 100 << 8);
    for (auto [life, want] : std::vector<std::pair<int, GfxFlashColour>>{{100, GFX_FLASH_GREEN},
                                                                         {66, GFX_FLASH_GREEN},
                                                                         {50, GFX_FLASH_YELLOW},
                                                                         {33, GFX_FLASH_YELLOW},
                                                                         {20, GFX_FLASH_RED},
                                                                         {0, GFX_FLASH_RED}})
    {
        CStatsSetUnitStat(m, kStatLife, life << 8);
        EXPECT_EQ(GfxGetUnitFlashKind(m), want) << life;
    }
    CStatsFree(m);
    EXPECT_EQ(GfxGetUnitFlashKind(Unit(CUNIT_PLAYER, 0, 1)), GFX_FLASH_GREEN);
    std::int32_t talker = -1;
    for (std::int32_t i = 0; i < DataTblsGetMonStatsCount() && talker < 0; ++i)
        if (DataTblsGetMonStatsRecord(i)->dwFlags & MONSTATS_FLAG_INTERACT)
            talker = i;
    ASSERT_GE(talker, 0);
    CUnit* npc = Unit(CUNIT_MONSTER, talker, 1);
    CStatsSetUnitStat(npc, kStatMaxLife, 100), CStatsSetUnitStat(npc, kStatLife, 10);
    EXPECT_EQ(GfxGetUnitFlashKind(npc), GFX_FLASH_BLUE);
    CStatsFree(npc);

    // The silhouette's index is the palette's nearest colour.
    std::uint8_t palette[768] = {};
    palette[3 * 77 + 0] = 230, palette[3 * 77 + 1] = 10;
    GfxSetWorldPalette(palette);
    CUnit* hurt = Unit(CUNIT_MONSTER, shambler_, 1);
    CStatsSetUnitStat(hurt, kStatMaxLife, 100), CStatsSetUnitStat(hurt, kStatLife, 10);
    EXPECT_EQ(GfxGetUnitFlashColor(hurt), 77);
    CStatsFree(hurt);
}

TEST_F(UnitDrawTest, LayersShadowsHoverAndTheScreenEdge)
{
    // Torso casts a shadow, the head does not; the special layer is see-through in mode 3.
    ShamblerFile("NU", {{1, 1, 1, 0, 5}, {0, 0, 1, 0, 5}, {8, 0, 0, 1, 3}});
    CUnit* m = Unit(CUNIT_MONSTER, shambler_, 1);
    ASSERT_TRUE(GfxDrawUnit(m, 100, 400, 300, false, false));
    ASSERT_EQ(sDraws.size(), 3u);
    EXPECT_EQ(sWord(sDrawRequests[0].component), "TR");
    EXPECT_EQ(sWord(sDrawRequests[1].component), "HD");
    for (const GfxLayerDraw& d : sDraws)
    {
        EXPECT_EQ(d.kind, GFX_DRAW_IMAGE);
        EXPECT_EQ(d.colour, 100u);
        EXPECT_EQ(d.x, 400);
        // The colour map is asked for by unit and index: a monster's class variant.
        EXPECT_EQ(d.unit, m);
        EXPECT_EQ(d.palette, 2);
    }
    EXPECT_EQ(sDraws[0].drawMode, 5);
    EXPECT_EQ(sDraws[2].drawMode, 3); // see-through by its own mode
    sDraws.clear(), sDrawRequests.clear();
    ASSERT_TRUE(GfxDrawUnitShadow(m, 400, 300));
    ASSERT_EQ(sDraws.size(), 1u);
    EXPECT_EQ(sDraws[0].kind, GFX_DRAW_SHADOW);
    EXPECT_EQ(sWord(sDrawRequests[0].component), "TR");

    // Hovered: doubled light and mode 7 on the plain layers; translucent: mode 1.
    sDraws.clear(), sDrawRequests.clear();
    sHovered = m;
    ASSERT_TRUE(GfxDrawUnit(m, 100, 400, 300, false, false));
    ASSERT_EQ(sDraws.size(), 3u);
    EXPECT_TRUE(sDraws[0].drawMode == 7 && sDraws[0].colour == 200u);
    EXPECT_TRUE(sDraws[1].drawMode == 7 && sDraws[1].colour == 200u);
    EXPECT_EQ(sDraws[2].drawMode, 3);
    sHovered = nullptr;
    sDraws.clear(), sDrawRequests.clear();
    ASSERT_TRUE(GfxDrawUnit(m, 100, 400, 300, true, false));
    for (const GfxLayerDraw& d : sDraws)
        EXPECT_EQ(d.drawMode, 1);

    // Off the screen by the file's box (x -20..20, y -80..10 around the foot; the view offset
    // lowers map-screen positions by 8): neither drawn nor shadowed. The shadow's box reaches half
    // its height (45) further left.
    sDraws.clear(), sDrawRequests.clear();
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-21, 300}, {870, 300}, {400, -19}, {400, 680}})
    {
        EXPECT_FALSE(GfxDrawUnit(m, 100, x, y, false, false)) << x << " " << y;
        EXPECT_FALSE(GfxDrawUnitShadow(m, x, y)) << x << " " << y;
    }
    EXPECT_TRUE(sDraws.empty());
    EXPECT_FALSE(GfxIsUnitOnScreen(m, 819, 300, false));
    EXPECT_TRUE(GfxIsUnitOnScreen(m, 818, 300, false));
    EXPECT_TRUE(GfxIsUnitOnScreen(m, 819, 300, true));
    EXPECT_FALSE(GfxIsUnitOnScreen(m, 864, 300, true));
    EXPECT_TRUE(GfxIsPointNearUnit(m, 400, 300, 435, 319));
    EXPECT_FALSE(GfxIsPointNearUnit(m, 400, 300, 436, 300));

    // A unit with the no-shadow state casts none; a flash draws the selectable layers solid.
    CUnitSetStateBit(m, 146, true);
    EXPECT_FALSE(GfxDrawUnitShadow(m, 400, 300));
    CUnitSetStateBit(m, 146, false);
    sDraws.clear(), sDrawRequests.clear();
    GfxStartUnitFlash(m, 1);
    ASSERT_TRUE(GfxDrawUnit(m, 100, 400, 300, false, false));
    ASSERT_EQ(sDraws.size(), 5u); // the two selectable layers solid, then the three
    EXPECT_EQ(sDraws[0].kind, GFX_DRAW_SOLID);
    EXPECT_EQ(sDraws[1].kind, GFX_DRAW_SOLID);
    EXPECT_EQ(sDraws[2].kind, GFX_DRAW_IMAGE);
    sDraws.clear(), sDrawRequests.clear();
    ASSERT_TRUE(GfxDrawUnit(m, 100, 400, 300, false, false)); // one draw only
    EXPECT_EQ(sDraws.size(), 3u);
}

// An object is drawn from its mode's file at the frame its animation has reached, and a mode its
// row has no picture for draws nothing.
TEST_F(UnitDrawTest, AnObjectIsDrawnAtTheFrameOfItsAnimation)
{
    const ObjectsRecord* casket = DataTblsGetObjectRecord(1);
    ASSERT_NE(casket, nullptr);
    ASSERT_EQ(std::string(casket->szToken, 2), "C1");
    sFiles["DATA\\GLOBAL\\OBJECTS\\C1\\COF\\C1OPHTH.COF"] = sCof({{1, 1, 1, 0, 5}}, 8, 1);
    CUnit* o = Unit(CUNIT_OBJECT, 1, 0);
    o->objectMode = 1;
    for (const std::int32_t frame : {0, 5, 7})
    {
        o->animPos = frame * 256 + 100;
        sDraws.clear(), sDrawRequests.clear();
        ASSERT_TRUE(GfxDrawUnit(o, 100, 400, 300, false, false)) << frame;
        ASSERT_EQ(sDrawRequests.size(), 1u);
        EXPECT_EQ(sDrawRequests[0].frame, static_cast<DWORD>(frame));
        EXPECT_EQ(sWord(sDrawRequests[0].token) + sWord(sDrawRequests[0].component) +
                      sWord(sDrawRequests[0].modeCode),
                  "C1TROP");
    }
    o->objectMode = 3; // no such mode in its row
    EXPECT_FALSE(GfxDrawUnit(o, 100, 400, 300, false, false));
}

// The warden's charge through the world's unit drawer: running down the screen its two copies go
// before the figure, farthest first; running up they follow it, nearest first. Each copy drawn
// is one frame further back than the one before and 15 pixels apart along the run.
class GravecallerWardenSkillFxDraw : public UnitDrawTest
{
};
TEST_F(GravecallerWardenSkillFxDraw, TheChargeDrawsItsAfterimagesBehindTheRunner)
{
    PlayerFile("GH", "HTH", {{1, 0, 1, 0, 5}}); // the file the sequence mode's figure reads
    CUnit* p = Unit(CUNIT_PLAYER, 0, 18);
    SetPlayerUnit(p);
    p->x = 20, p->y = 10;
    ASSERT_TRUE(GfxRefreshUnitComponents(p));
    auto* row = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(6));
    row->wSrvdofunc = 67;
    CSkill* rec = CSkillsSetBaseLevel(p, 6, 1, 0);
    CSkillsSetUsedSkill(p, rec);
    rec = CSkillsGetUsedSkill(p);
    rec->flags = 0x1, rec->secondId = 2;
    GameView view{};
    view.originX = SelectGetViewOffsetX(), view.originY = SelectGetViewOffsetY();
    CPlayerPath& path = p->player->path;
    struct Case
    {
        int tx, ty;
        std::vector<int> dy; // screen y of each draw from the figure's, in draw order
        std::vector<int> frame;
    };
    for (const Case& c : std::vector<Case>{{30, 20, {-30, -15, 0}, {0, 7, 1}}, {10, 0, {0, 15, 30}, {1, 0, 7}}})
    {
        path.px = PathCentre(20), path.py = PathCentre(10);
        path.targetX = c.tx, path.targetY = c.ty;
        path.active = true, path.velocity = 1 << 14;
        p->player->animPos = 1 << 8;
        sDraws.clear(), sDrawRequests.clear();
        ASSERT_TRUE(GfxDrawWorldUnit(&view, p, 200));
        ASSERT_EQ(sDraws.size(), 3u) << c.tx;
        const std::size_t self = c.dy.front() == 0 ? 0 : 2;
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(sDraws[i].x, sDraws[self].x) << c.tx << " " << i; // straight down or up
            EXPECT_EQ(sDraws[i].y - sDraws[self].y, c.dy[i]) << c.tx << " " << i;
            EXPECT_EQ(static_cast<int>(sDrawRequests[i].frame), c.frame[i]) << c.tx << " " << i;
            EXPECT_EQ(sDraws[i].drawMode, i == self ? 5 : 1) << c.tx << " " << i; // copies see-through
        }
        EXPECT_EQ(p->player->animPos, 1 << 8); // the frame put back
    }
    // No copies counted yet, or the run over: the figure alone.
    rec->secondId = 0;
    sDraws.clear();
    ASSERT_TRUE(GfxDrawWorldUnit(&view, p, 200));
    EXPECT_EQ(sDraws.size(), 1u);
    rec->secondId = 2, rec->flags = 0;
    sDraws.clear();
    ASSERT_TRUE(GfxDrawWorldUnit(&view, p, 200));
    EXPECT_EQ(sDraws.size(), 1u);
    CSkillsFree(p);
}
} // namespace
