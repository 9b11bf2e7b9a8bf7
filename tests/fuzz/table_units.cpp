// Fuzz target: any bytes as one table's compiled file, loaded by that table's own unit as
// in normal play, with whatever it derives at load, then every row looked up. Input: one
// byte choosing the table, then the file. Nothing may crash or read outside the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/path.h"
#include "tables/anim/anim_data.h"
#include "tables/composit.h"
#include "tables/cube_recipes.h"
#include "tables/data_tbls.h"
#include "tables/expanding_field.h"
#include "tables/general_tables.h"
#include "tables/hirelings.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_sets.h"
#include "tables/items/item_stats.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "tables/layout_tables.h"
#include "tables/levels.h"
#include "tables/monsters/monster_level.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/overlay.h"
#include "tables/skills.h"
#include "tables/states.h"
#include "tables/treasure_classes.h"
#include "util/library.h"

namespace
{
namespace fs = std::filesystem;

// Shared by the arena, chartemplate, belts and inventory rows, although each of those rows calls
// just one table's load. The getters for the other three tables are therefore called as well, and
// must cope with a table that this run did not load. The results are dropped; the calls matter
// only for the memory they touch.
void sLookUpLayouts()
{
    DataTblsGetArenaRecord(0);
    // Both ranges start at -1, so negative arguments are tried along with ordinary ones.
    for (std::int32_t n = -1; n < 4; ++n)
        for (std::int32_t level = -1; level <= 64; ++level)
            DataTblsGetCharTemplateValue(n, level);
    // One set of output variables serves every call below. They start uninitialised and are never
    // read here, so a getter that refuses its arguments may leave them untouched.
    BeltsRecord belt;
    BeltBox box;
    InventoryRect rect;
    InventoryGrid grid;
    InventoryBodySlot slot;
    // The kind doubles as the box index and the body slot index, so those indexes also run from -1
    // to 16 without a third loop.
    for (std::int32_t kind = -1; kind <= 16; ++kind)
        for (std::int32_t mode = -1; mode <= 2; ++mode)
        {
            DataTblsGetBeltRecord(kind, mode, &belt);
            DataTblsGetBeltBox(kind, mode, &box, kind);
            DataTblsGetInventoryLayout(kind, mode, &rect);
            DataTblsGetInventoryGrid(kind, mode, &grid);
            DataTblsGetInventoryBodyLocRect(kind, mode, &slot, kind);
        }
}

// Tries the lookup by number first, then walks the matching rows, once for each value of the
// expansion flag.
void sLookUpHirelings()
{
    for (int expansion = 0; expansion < 2; ++expansion)
    {
        // The same number is passed for both arguments, from -1 up to 256, so a small table is
        // asked for far more than it holds.
        for (std::int32_t id = -1; id <= 256; id += 1)
            DataTblsGetHirelingRecord(expansion, id, id);
        // A null last argument starts the walk, and each row returned is passed back in to find
        // the next one. There is no step limit, so the loop ends only when the search returns
        // null.
        for (const HirelingRecord* row = DataTblsFindHirelingRecord(expansion, 0, 0, nullptr); row;
             row = DataTblsFindHirelingRecord(expansion, 0, 0, row))
            DataTblsFindHirelingValue(expansion, row->wNameFirst, nullptr);
    }
}

void sLookUpTreasureClasses()
{
    // The bound is inclusive, so the last call asks for one past the final class, and an empty
    // table still gets one call with 0. The level wraps to stay within 0 to 99: class 250 is asked
    // for at level 50.
    for (std::int32_t n = 0; n <= DataTblsGetTreasureClassCount(); ++n)
        DataTblsGetTreasureClassForLevel(static_cast<std::uint16_t>(n), n % 100);
    DataTblsGetActChestTreasureClass(1, 2, 1);
}

// One row of the dispatch table: which file the input becomes and which functions then run on it.
// The lookup runs only if the load returns nonzero, while the free runs either way, so it must
// accept a failed load.
struct Unit
{
    const char* table; // the compiled table the input becomes, or a file under DATA\GLOBAL
    int (*load)(HZARCHIVE);
    void (*free)();
    void (*lookUp)();
    // Unused places stay null and are skipped by the loops that create and remove these files, so
    // a row lists only what it needs, up to three names.
    const char* companions[3] = {}; // further tables the load reads, given empty
};

// Fills the lookup place for tables that are only loaded and freed. The caller invokes lookUp
// without a null check, so the place can't be left empty.
void sNothing() {}

void sLookUpItems()
{
    // Starts one below the first type and ends one past the last, so both edges are tried even
    // when the count is 0.
    for (std::int32_t t = -1; t <= DataTblsGetItemTypesCount(); ++t)
        DataTblsItemTypeIsA(t, 0);
    // The itemtypes row comes here having called only its own load, so the items pointer is tested
    // in the loop condition before the count is read.
    const ItemsTable* items = DataTblsGetItemsTable();
    for (std::int32_t i = 0; items && i <= items->count; ++i)
    {
        DataTblsGetItemRecord(static_cast<std::uint32_t>(i));
        ItemsRecordIsUberOrUltra(i);
        ItemsRecordTypeHasClass(i);
    }
}

void sLookUpMonsters()
{
    for (std::int32_t c = -1; c <= DataTblsGetMonStatsCount(); ++c)
        DataTblsGetMonStatsRecord(c);
    // A fixed range is used here instead of a row count, so a short table is asked for rows beyond
    // its end.
    for (std::int32_t row = -1; row < 70; ++row)
        DataTblsGetSuperUniqueRecord(row);
}

void sLookUpLevels()
{
    for (std::int32_t level = -1; level <= DataTblsGetLevelsCount(); ++level)
        DataTblsGetLevelRecord(level);
}

// Adapts a load that takes a second argument to the one-argument signature in Unit, always passing
// 0.
int sLoadLvlSub(HZARCHIVE archive) { return DataTblsLoadLvlSub(archive, 0); }

int sLoadAnimData(HZARCHIVE archive) { return AnimDataLoad(archive) != nullptr; }

// The table is fetched at the moment of the call, because the free function in Unit takes no
// arguments. This also runs after a failed load, with whatever the getter returns then.
void sFreeAnimData() { AnimDataFree(AnimDataGetTable()); }

void sLookUpAnimData()
{
    char name[] = "rawlhth";
    std::int32_t frames = 0, speed = 0, event = 0;
    AnimDataGetFrameInfo(name, &frames, &speed, &event);
}

void sLookUpField()
{
    FieldCursor cursor{};
    std::int32_t x = 3, y = -2;
    // The step cap bounds the walk for field data that would otherwise keep yielding positions;
    // normally the walk stops when the call returns zero.
    for (int step = 0; step < 100000 && FieldNextPosition(&cursor, &x, &y); ++step)
    {
    }
}

void sLookUpSkills()
{
    for (int cls = -1; cls <= 7; ++cls)
        DataTblsGetClassSkillList(cls);
    for (std::int32_t skill = -1; skill <= DataTblsGetSkillsCount(); ++skill)
        DataTblsGetSkillsRecord(skill);
}

// The first input byte, modulo the number of rows, selects the row: 0 gives arena and 4 gives
// hireling. Inserting or reordering rows changes which table a saved input exercises, and rows
// past the 256th could not be reached by one byte.
const Unit kUnits[] =
    {
        {"arena", DataTblsLoadArena, DataTblsFreeArena, sLookUpLayouts},
        {"chartemplate", DataTblsLoadCharTemplates, DataTblsFreeCharTemplates, sLookUpLayouts},
        {"belts", DataTblsLoadBelts, DataTblsFreeBelts, sLookUpLayouts},
        {"inventory", DataTblsLoadInventory, DataTblsFreeInventory, sLookUpLayouts},
        {"hireling", DataTblsLoadHirelings, DataTblsFreeHirelings, sLookUpHirelings},
        {"objects", DataTblsLoadObjects, DataTblsFreeObjects, [] { DataTblsGetObjectRecord(0); }},
        {"objgroup", DataTblsLoadObjGroups, DataTblsFreeObjGroups, [] { DataTblsGetObjGroupRecord(0); }},
        {"shrines", DataTblsLoadShrines, DataTblsFreeShrines, [] { DataTblsGetShrineRecord(0); }},
        {"monstats2", DataTblsLoadMonStats2, DataTblsFreeMonStats2, [] { DataTblsGetMonStats2Record(0); }},
        {"monsounds", DataTblsLoadMonSounds, DataTblsFreeMonSounds, [] { DataTblsFindMonStatsRow(0); }},
        {"monprop", DataTblsLoadMonProp, DataTblsFreeMonProp, [] { DataTblsGetMonPropRecord(0); }},
        {"npc", DataTblsLoadNpc, DataTblsFreeNpc, [] { DataTblsFindNpcRecord(1); }},
        {"treasureclassex", DataTblsLoadTreasureClasses, DataTblsFreeTreasureClasses, sLookUpTreasureClasses},
        {"monitempercent", DataTblsLoadMonItemPercent, DataTblsFreeMonItemPercent,
         [] {
    DataTblsGetMonItemPercentRecord(0);
         }},
        {"itemstatcost", DataTblsLoadItemStatCost, DataTblsFreeItemStatCost,
         []
         {
    for (std::int32_t stat = -1; stat <= DataTblsGetItemStatCostCount(); ++stat)
        DataTblsGetItemStatCostRecord(stat);
         }},
           {"cubemain", DataTblsLoadCubeMain, DataTblsFreeCubeMain, [] { DataTblsGetCubeMainRecord(0); }},
           {"properties", DataTblsLoadProperties, DataTblsFreeProperties,
            [] {
    DataTblsGetPropertiesRecord(0);
            }},
    {"skills", DataTblsLoadSkills, DataTblsFreeSkills, sLookUpSkills, {"skilldesc"}},
    {"skilldesc", DataTblsLoadSkills, DataTblsFreeSkills, sLookUpSkills, {"skills"}},
    {"itemtypes", DataTblsLoadItemTypes, DataTblsFreeItemTypes, sLookUpItems},
    {"weapons", DataTblsLoadItems, DataTblsFreeItems, sLookUpItems, {"armor", "misc"}},
    {"misc", DataTblsLoadItems, DataTblsFreeItems, sLookUpItems, {"weapons", "armor"}},
    {"magicsuffix", DataTblsLoadMagicAffixes, DataTblsFreeMagicAffixes, sNothing, {"magicprefix", "automagic"}},
    {"raresuffix", DataTblsLoadRareAffixes, DataTblsFreeRareAffixes, sNothing, {"rareprefix"}},
    {"uniqueitems", DataTblsLoadUniqueItems, DataTblsFreeUniqueItems, sNothing},
    {"sets", DataTblsLoadSets, DataTblsFreeSets, sNothing, {"setitems"}},
    {"setitems", DataTblsLoadSets, DataTblsFreeSets, sNothing, {"sets"}},
    {"gems", DataTblsLoadGems, DataTblsFreeGems, sNothing},
    {"runes", DataTblsLoadRunes, DataTblsFreeRunes, sNothing},
    {"books", DataTblsLoadBooks, DataTblsFreeBooks, sNothing},
    {"qualityitems", DataTblsLoadQualityItems, DataTblsFreeQualityItems, sNothing},
    {"lowqualityitems", DataTblsLoadLowQualityItems, DataTblsFreeLowQualityItems, sNothing},
    {"itemratio", DataTblsLoadItemRatio, DataTblsFreeItemRatio, sNothing},
    {"gamble", DataTblsLoadGamble, DataTblsFreeGamble, sNothing},
    {"plrtype", DataTblsLoadPlayerTokens, DataTblsFreeTokens, sNothing, {"plrmode"}},
    {"monmode", DataTblsLoadMonsterTokens, DataTblsFreeTokens, sNothing},
    {"objtype", DataTblsLoadObjectTokens, DataTblsFreeTokens, sNothing, {"objmode"}},
    {"composit", DataTblsLoadComposit, DataTblsFreeTokens, sNothing},
    {"armtype", DataTblsLoadArmTypes, DataTblsFreeTokens, sNothing},
    {"levels", DataTblsLoadLevels, DataTblsFreeLevels, sLookUpLevels},
    {"lvltypes", DataTblsLoadLvlTypes, DataTblsFreeLvlTypes, sNothing},
    {"lvlprest", DataTblsLoadLvlPrest, DataTblsFreeLvlPrest, sNothing},
    {"lvlwarp", DataTblsLoadLvlWarp, DataTblsFreeLvlWarp, sNothing},
    {"lvlmaze", DataTblsLoadLvlMaze, DataTblsFreeLvlMaze, sNothing},
    {"lvlsub", sLoadLvlSub, DataTblsFreeLvlSub, sNothing},
    {"automap", DataTblsLoadAutomap, DataTblsFreeAutomap, sNothing},
    {"montype", DataTblsLoadMonType, DataTblsFreeMonType, sNothing},
    {"monstats", DataTblsLoadMonStats, DataTblsFreeMonsterTables, sLookUpMonsters},
    {"monumod", DataTblsLoadMonUMod, DataTblsFreeMonsterTables, sNothing},
    {"superuniques", DataTblsLoadSuperUniques, DataTblsFreeMonsterTables, sLookUpMonsters},
    {"monseq", DataTblsLoadMonSeq, DataTblsFreeMonsterTables, sNothing},
    {"monpreset", DataTblsLoadMonPreset, DataTblsFreeMonsterTables, sNothing},
    {"monequip", DataTblsLoadMonEquip, DataTblsFreeMonsterTables, sNothing},
    {"monlvl", DataTblsLoadMonLvl, DataTblsFreeMonLvl, sNothing},
    {"uniquetitle",
     DataTblsLoadUniqueNames,
     DataTblsFreeMonsterTables,
     sNothing,
     {"uniqueprefix", "uniquesuffix", "uniqueappellation"}},
    {"../AnimData.vr", sLoadAnimData, sFreeAnimData, sLookUpAnimData},
    {"../expfield.vr", FieldLoad, FieldUnload, sLookUpField},
    {"states", DataTblsLoadStates, DataTblsFreeStates, sNothing},
    {"overlay", DataTblsLoadOverlays, DataTblsFreeOverlays, sNothing},
    {"pettype", DataTblsLoadPetTypes, DataTblsFreePetTypes, sNothing},
    {"charstats", DataTblsLoadCharStats, DataTblsFreeCharStats, sNothing},
    {"experience", DataTblsLoadExperience, DataTblsFreeExperience,
     []
     {
    // The remainder keeps the sign of the level, so -1 gives a first argument of -1; later levels
    // cycle through 0 to 8, level 10 giving 1.
    for (std::int32_t level = -1; level < 120; ++level)
        DataTblsGetLevelExperience(level % 9, level), DataTblsGetExpRatio(level);
    DataTblsGetLevelFromExperience(3, 0xFFFFFFFFu);
     }},
    {"difficultylevels", DataTblsLoadDifficultyLevels, DataTblsFreeDifficultyLevels,
     [] { DataTblsGetDifficultyLevelRecord(7); }},
    };

// The prefix test looks only at position 0. With it, "../AnimData.vr" becomes
// DATA/GLOBAL/AnimData.vr; without it, "belts" becomes DATA/GLOBAL/EXCEL/belts.bin.
fs::path sFileOf(const fs::path& excel, const char* table)
{
    const std::string name = table;
    return name.rfind("../", 0) == 0 ? excel.parent_path() / name.substr(3) : excel / (name + ".bin");
}

// A private program folder whose table folder takes each input; removed at exit through a
// plain buffer, which outlives the static paths.
char sRoot[256];

// The first call does all the setup inside the static initialiser, and later calls only return the
// path. Every file path is built through this function, so the setup is complete before any load
// runs.
const fs::path& sExcel()
{
    static const fs::path excel = []
    {
        std::string pattern = "/tmp/mxfuzz-tables-XXXXXX";
        // mkdtemp replaces the X characters in place, so the string must be writable and holds the
        // real folder name afterwards.
        if (!mkdtemp(pattern.data()))
            std::abort();
        const fs::path root = pattern;
        fs::create_directories(root / "DATA" / "GLOBAL" / "EXCEL");
        if (!EmuSetProgramFolder(root.c_str()))
            std::abort();
        UtilLibraryInit(0, 0);
        DataTblsSetTextMode(1);
        std::snprintf(sRoot, sizeof sRoot, "%s", pattern.c_str());
        // atexit takes a plain function pointer, so the lambda can't capture the folder and reads
        // it from sRoot, filled just before.
        std::atexit(
            []
            {
            // With an error code the removal reports failure there instead of throwing out of an
            // exit handler.
            std::error_code ec;
            fs::remove_all(sRoot, ec);
        });
        return root / "DATA" / "GLOBAL" / "EXCEL";
    }();
    return excel;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One byte is needed to choose the table; an input of exactly one byte then produces an empty
    // file.
    if (size < 1 || size > (1u << 20))
        return 0;
    const Unit& unit = kUnits[data[0] % (sizeof kUnits / sizeof kUnits[0])];
    const fs::path file = sFileOf(sExcel(), unit.table);
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the load opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    // The length is given explicitly because the bytes are all zero and would otherwise read as an
    // empty string. They form a row count of 0 with no rows after it.
    for (const char* companion : unit.companions)
        if (companion)
            std::ofstream(sFileOf(sExcel(), companion), std::ios::binary).write("\0\0\0\0", 4);
    // Files appear and vanish between runs, so path results remembered from an earlier input must
    // be dropped before the load looks for them.
    PathCacheFlush();
    if (unit.load(nullptr))
        unit.lookUp();
    // Runs even when the load failed, so nothing half loaded carries over into the next input,
    // which may pick another table.
    unit.free();
    // A file left behind could be found by a later run that loads a different unit, making its
    // result depend on earlier inputs.
    fs::remove(file);
    for (const char* companion : unit.companions)
        if (companion)
            fs::remove(sFileOf(sExcel(), companion));
    return 0;
}
