#include "tables/data_tbls.h"

#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include "lang/string_table.h"
#include "platform/crt.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "platform/kernel_object.h"
#include "platform/path.h"
#include "tables/anim_data.h"
#include "tables/composit.h"
#include "tables/cube_recipes.h"
#include "tables/expanding_field.h"
#include "tables/general_tables.h"
#include "tables/hirelings.h"
#include "tables/item_affixes.h"
#include "tables/item_lists.h"
#include "tables/item_sets.h"
#include "tables/item_stats.h"
#include "tables/item_types.h"
#include "tables/items.h"
#include "tables/layout_tables.h"
#include "tables/levels.h"
#include "tables/missiles.h"
#include "tables/monster_looks.h"
#include "tables/monsters.h"
#include "tables/objects.h"
#include "tables/overlay.h"
#include "tables/skills.h"
#include "tables/states.h"
#include "tables/treasure_classes.h"
#include "util/log_thread.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
DataTables sDataTablesRecord;

struct DataTblsState
{
    int compileMode;
    int loaded;
    char lastError[DATA_TBLS_ERROR_SIZE];
    DataTblsLoadedTable tables[DATA_TBLS_MAX_LOADED];
    std::int32_t tableCount;
};
DataTblsState sDataTblsState;

// A table that only gives other tables' columns a code or a name to look up.
struct LinkTable
{
    const char* name;
    const char* column;
    std::uint32_t type;
    std::uint32_t recordSize;
    void* DataTables::*rows;
    ExcelIndex* DataTables::*index;
    std::int32_t DataTables::*count; // null when the table keeps none
    bool compileOnly;
};

const LinkTable sLinkTables[] = {
    {"compcode", "code", FIELD_CODE_KEY, 4, &DataTables::compCodeRows, &DataTables::compCodeIndex,
     &DataTables::compCodeCount, false},
    {"playerclass", "code", FIELD_CODE_KEY, 4, &DataTables::playerClassRows, &DataTables::playerClassIndex, nullptr,
     true},
    {"bodylocs", "code", FIELD_CODE_KEY, 4, &DataTables::bodyLocsRows, &DataTables::bodyLocsIndex, nullptr, true},
    {"storepage", "code", FIELD_CODE_KEY, 4, &DataTables::storePageRows, &DataTables::storePageIndex, nullptr, true},
    {"elemtypes", "code", FIELD_CODE_KEY, 4, &DataTables::elemTypesRows, &DataTables::elemTypesIndex, nullptr, true},
    {"hitclass", "code", FIELD_CODE_KEY, 4, &DataTables::hitClassRows, &DataTables::hitClassIndex, nullptr, true},
    {"colors", "code", FIELD_CODE_KEY, 4, &DataTables::colorsRows, &DataTables::colorsIndex, nullptr, true},
    {"hiredesc", "code", FIELD_CODE_KEY, 4, &DataTables::hireDescRows, &DataTables::hireDescIndex, nullptr, true},
    {"monmode", "code", FIELD_CODE_KEY, 4, &DataTables::monModeRows, &DataTables::monModeIndex, nullptr, true},
    {"plrmode", "code", FIELD_CODE_KEY, 4, &DataTables::plrModeRows, &DataTables::plrModeIndex, nullptr, true},
    {"monai", "AI", FIELD_NAME_ADD_WORD, 2, &DataTables::monAiRows, &DataTables::monAiIndex, &DataTables::monAiCount,
     true},
    {"monplace", "code", FIELD_NAME_ADD_WORD, 2, &DataTables::monPlaceRows, &DataTables::monPlaceIndex,
     &DataTables::monPlaceCount, true},
    {"skillcalc", "code", FIELD_CODE_KEY, 4, &DataTables::skillCalcRows, &DataTables::skillCalcIndex, nullptr, true},
    {"misscalc", "code", FIELD_CODE_KEY, 4, &DataTables::missCalcRows, &DataTables::missCalcIndex, nullptr, true},
    {"skills", "skill", FIELD_NAME_ADD_WORD, 2, &DataTables::skillsLinkRows, &DataTables::skillsLinkIndex, nullptr,
     true},
    {"events", "event", FIELD_NAME_ADD_WORD, 2, &DataTables::eventsRows, &DataTables::eventsIndex, nullptr, true},
};

bool sLinkTableActive(const LinkTable& table)
{
    return !table.compileOnly || sDataTblsState.compileMode;
}

int sLoadLinkTables(HZARCHIVE archive, int)
{
    for (const LinkTable& table : sLinkTables)
    {
        if (!sLinkTableActive(table))
            continue;
        ExcelIndex*& index = gpDataTables->*table.index;
        index = ExcelCreateIndex(__FILE__, __LINE__);
        const ColumnDef columns[] = {
            {table.column, table.type, 0, 0, &index},
            {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
        };
        std::int32_t count = 0;
        void* rows = DataTblsLoadTable(archive, table.name, columns, &count, table.recordSize);
        if (!rows)
            return 0;
        gpDataTables->*table.rows = rows;
        if (table.count)
            gpDataTables->*table.count = count;
    }
    return 1;
}

void sFreeLinkTables()
{
    for (const LinkTable& table : sLinkTables)
    {
        DataTblsFreeTable(gpDataTables->*table.rows);
        gpDataTables->*table.rows = nullptr;
        if (gpDataTables->*table.index)
            ExcelFreeIndex(gpDataTables->*table.index);
        gpDataTables->*table.index = nullptr;
        if (table.count)
            gpDataTables->*table.count = 0;
    }
}

// One step of the master load; the table units add theirs in load order.
struct LoadStep
{
    const char* name;
    int (*load)(HZARCHIVE archive, int hostedGame);
    void (*free)();
};

// The item tables read their links when they compile, so they are set before each step.
void sSetItemsLinks()
{
    ItemsLinks links{};
    links.itemStatCost = DataTblsGetItemStatCostIndex();
    links.sounds = gpDataTables->soundsIndex;
    links.hitClass = gpDataTables->hitClassIndex;
    links.bodyLocs = gpDataTables->bodyLocsIndex;
    links.playerClass = gpDataTables->playerClassIndex;
    links.storePage = gpDataTables->storePageIndex;
    links.skills = gpDataTables->skillsLinkIndex;
    links.properties = DataTblsGetPropertiesIndex();
    links.states = DataTblsGetStatesIndex();
    DataTblsSetItemsLinks(&links);
}

int sLoadItemTypes(HZARCHIVE archive, int)
{
    sSetItemsLinks();
    return DataTblsLoadItemTypes(archive);
}

void sFreeItemTypes()
{
    DataTblsFreeItemTypes();
}

int sLoadItems(HZARCHIVE archive, int)
{
    sSetItemsLinks();
    if (!DataTblsLoadItems(archive))
        return 0;
    ItemAffixesLinks links{};
    links.properties = DataTblsGetPropertiesIndex();
    links.itemTypes = DataTblsGetItemTypesIndex();
    links.itemCodes = DataTblsGetItemsIndex();
    links.playerClass = gpDataTables->playerClassIndex;
    links.colors = gpDataTables->colorsIndex;
    links.sounds = gpDataTables->soundsIndex;
    links.skills = gpDataTables->skillsLinkIndex;
    links.monTypes = DataTblsGetMonTypeIndex();
    links.states = DataTblsGetStatesIndex();
    std::int32_t itemCount = 0;
    links.items = reinterpret_cast<std::uint8_t*>(DataTblsGetItemsRecordsForGems(&itemCount));
    links.itemCount = itemCount;
    DataTblsSetItemAffixesLinks(&links);
    return DataTblsLoadMagicAffixes(archive) && DataTblsLoadRareAffixes(archive) && DataTblsLoadUniqueItems(archive) &&
           DataTblsLoadSets(archive) && DataTblsLoadGems(archive) && DataTblsLoadBooks(archive) &&
           DataTblsLoadQualityItems(archive) && DataTblsLoadLowQualityItems(archive) && DataTblsLoadRunes(archive) &&
           DataTblsLoadItemRatio(archive) && DataTblsLoadGamble(archive);
}

void sFreeItems()
{
    DataTblsFreeGamble();
    DataTblsFreeItemRatio();
    DataTblsFreeRunes();
    DataTblsFreeLowQualityItems();
    DataTblsFreeQualityItems();
    DataTblsFreeBooks();
    DataTblsFreeGems();
    DataTblsFreeSets();
    DataTblsFreeUniqueItems();
    DataTblsFreeRareAffixes();
    DataTblsFreeMagicAffixes();
    DataTblsSetItemAffixesLinks(nullptr);
    DataTblsFreeItems();
    DataTblsSetItemsLinks(nullptr);
}

bool sTcItemType(std::int32_t type, TreasureClassItemType* out)
{
    const ItemTypesRecord* record = DataTblsGetItemTypesRecord(type);
    if (!record)
        return false;
    *out = {record->nTreasureClass, record->nRarity};
    return true;
}

bool sTcBaseItem(std::int32_t item, TreasureClassBaseItem* out)
{
    const ItemsRecord* record = item >= 0 ? DataTblsGetItemRecord(static_cast<std::uint32_t>(item)) : nullptr;
    if (!record)
        return false;
    *out = {record->nQuest, record->nSpawnable, record->nLevel, record->wVersion, record->wType};
    return true;
}

// A unique or set item's base item and level, for the tables that name them.
bool sUniqueItem(std::int32_t row, std::int32_t* item, std::int32_t* level)
{
    const UniqueItemsRecord* record = DataTblsGetUniqueItemsRecord(row);
    if (!record)
        return false;
    *item = DataTblsGetItemIndexFromCode(record->dwCode);
    *level = record->wLvl;
    return true;
}

bool sSetItem(std::int32_t row, std::int32_t* item, std::int32_t* level)
{
    const SetItemsRecord* record = DataTblsGetSetItemsRecord(row);
    if (!record)
        return false;
    *item = DataTblsGetItemIndexFromCode(record->dwItem);
    *level = record->wLvl;
    return true;
}

int sLoadTreasureClassesStep(HZARCHIVE archive)
{
    const ItemsTable* items = DataTblsGetItemsTable();
    const TreasureClassLinks links{DataTblsGetItemTypesIndex(),
                                   DataTblsGetItemsIndex(),
                                   DataTblsGetUniqueItemsIndex(),
                                   DataTblsGetSetItemsIndex(),
                                   DataTblsGetItemTypesCount(),
                                   items ? items->count : 0,
                                   sTcItemType,
                                   sTcBaseItem,
                                   ItemsRecordCheckItemType,
                                   sUniqueItem,
                                   sSetItem};
    DataTblsSetTreasureClassLinks(&links);
    return DataTblsLoadTreasureClasses(archive);
}

void sFreeTreasureClasses()
{
    DataTblsFreeTreasureClasses();
    DataTblsSetTreasureClassLinks(nullptr);
}

int sLoadMonItemPercentAndCube(HZARCHIVE archive, int)
{
    const CubeLinks links{gpDataTables->playerClassIndex, DataTblsGetItemTypesIndex(), DataTblsGetItemsIndex(),
                          DataTblsGetUniqueItemsIndex(),  DataTblsGetSetItemsIndex(),  DataTblsGetPropertiesIndex(),
                          sUniqueItem,                    sSetItem};
    DataTblsSetCubeLinks(&links);
    return DataTblsLoadMonItemPercent(archive) && DataTblsLoadCubeMain(archive);
}

void sFreeMonItemPercentAndCube()
{
    DataTblsFreeCubeMain();
    DataTblsFreeMonItemPercent();
    DataTblsSetCubeLinks(nullptr);
}

int sLoadPetTypesAndOverlays(HZARCHIVE archive, int)
{
    return DataTblsLoadPetTypes(archive) && DataTblsLoadOverlays(archive);
}

void sFreePetTypesAndOverlays()
{
    DataTblsFreeOverlays();
    DataTblsFreePetTypes();
}

int sLoadStates(HZARCHIVE archive, int)
{
    const StatesLinks links{DataTblsGetItemStatCostIndex(), gpDataTables->soundsIndex, DataTblsGetItemTypesIndex(),
                            gpDataTables->colorsIndex,      gpDataTables->eventsIndex, gpDataTables->skillsLinkIndex,
                            DataTblsGetMissilesIndex()};
    DataTblsSetStatesLinks(&links);
    return DataTblsLoadStates(archive);
}

void sFreeStates()
{
    DataTblsFreeStates();
    DataTblsSetStatesLinks(nullptr);
}

int sLoadCharStats(HZARCHIVE archive, int)
{
    const CharStatsLinks links{gpDataTables->bodyLocsIndex, DataTblsGetSkillsIndex()};
    DataTblsSetCharStatsLinks(&links);
    return DataTblsLoadCharStats(archive);
}

void sFreeCharStats()
{
    DataTblsFreeCharStats();
    DataTblsSetCharStatsLinks(nullptr);
}

int sLoadExperience(HZARCHIVE archive, int)
{
    return DataTblsLoadExperience(archive);
}

int sLoadDifficultyLevels(HZARCHIVE archive, int)
{
    return DataTblsLoadDifficultyLevels(archive);
}

int sLoadMonType(HZARCHIVE archive, int)
{
    return DataTblsLoadMonType(archive);
}

bool sMonsterCode(std::int32_t monClass, std::uint32_t* code)
{
    const MonStatsRecord* record = DataTblsGetMonStatsRecord(monClass);
    if (!record)
        return false;
    *code = record->dwCode;
    return true;
}

bool sMonsterWeapon(std::int32_t monClass, std::uint32_t* baseWeapon, bool* neutralWeapon)
{
    const MonStatsRecord* record = DataTblsGetMonStatsRecord(monClass);
    const MonStats2Record* looks = record ? DataTblsGetMonStats2Record(record->wMonStatsEx) : nullptr;
    if (!looks)
        return false;
    *baseWeapon = looks->dwBaseW;
    *neutralWeapon = (reinterpret_cast<const std::uint8_t*>(looks)[6] & 1) != 0;
    return true;
}

std::uint32_t sMonsterModeToken(std::int32_t mode)
{
    const MonModeRecord* record = DataTblsGetMonsterTokenRecord(mode, 1);
    return record ? record->dwToken : 0;
}

std::uint32_t sMonsterWeaponCode(std::int32_t monClass, std::int32_t mode)
{
    return CompositGetWeaponCode(nullptr, 1, monClass, mode, nullptr, nullptr);
}

MonsterLooksLinks sMonsterLooksLinks()
{
    MonsterLooksLinks links{};
    links.compCode = gpDataTables->compCodeIndex;
    links.monMode = gpDataTables->monModeIndex;
    links.skills = gpDataTables->skillsLinkIndex;
    links.sounds = gpDataTables->soundsIndex;
    links.properties = DataTblsGetPropertiesIndex();
    return links;
}

int sLoadMonStats2Group(HZARCHIVE archive)
{
    const MonsterLooksLinks links = sMonsterLooksLinks();
    DataTblsSetMonsterLooksLinks(&links);
    return DataTblsLoadMonStats2(archive) && DataTblsLoadMonProp(archive) && DataTblsLoadMonSounds(archive);
}

void sFreeMonStats2Group()
{
    DataTblsFreeMonSounds();
    DataTblsFreeMonProp();
    DataTblsFreeMonStats2();
}

int sLoadNpc(HZARCHIVE archive)
{
    // The vendors name monster classes, whose sound sets the lookups follow.
    MonsterLooksLinks links = sMonsterLooksLinks();
    links.monStats = DataTblsGetMonStatsIndex();
    links.monSoundOfClass = DataTblsGetMonSoundOfClass;
    DataTblsSetMonsterLooksLinks(&links);
    return DataTblsLoadNpc(archive);
}

void sFreeNpc()
{
    DataTblsFreeNpc();
    DataTblsSetMonsterLooksLinks(nullptr);
}

int sLoadTreasureClassesStep(HZARCHIVE archive);
void sFreeTreasureClasses();

int sLoadHirelingsStep(HZARCHIVE archive)
{
    const HirelingLinks links{gpDataTables->skillsLinkIndex, gpDataTables->hireDescIndex};
    DataTblsSetHirelingLinks(&links);
    return DataTblsLoadHirelings(archive);
}

void sFreeHirelings()
{
    DataTblsFreeHirelings();
    DataTblsSetHirelingLinks(nullptr);
}

int sLoadMonsters(HZARCHIVE archive, int)
{
    CompositUnitHooks hooks{};
    hooks.getMonsterCode = sMonsterCode;
    hooks.getMonsterWeapon = sMonsterWeapon;
    CompositSetUnitHooks(&hooks);
    MonstersLinks links{};
    links.monMode = gpDataTables->monModeIndex;
    links.monAi = gpDataTables->monAiIndex;
    links.monPlace = gpDataTables->monPlaceIndex;
    links.elemTypes = gpDataTables->elemTypesIndex;
    links.bodyLocs = gpDataTables->bodyLocsIndex;
    links.skills = gpDataTables->skillsLinkIndex;
    links.missiles = DataTblsGetMissilesIndex();
    links.items = DataTblsGetItemsIndex();
    links.treasureClasses = DataTblsGetTreasureClassIndex;
    links.monStats2 = DataTblsGetMonStats2Index;
    links.monProp = DataTblsGetMonPropIndex;
    links.monSounds = DataTblsGetMonSoundsIndex;
    links.frameInfo = AnimDataGetFrameInfo;
    links.modeToken = sMonsterModeToken;
    links.weaponCode = sMonsterWeaponCode;
    links.loadTreasureClasses = sLoadTreasureClassesStep;
    links.freeTreasureClasses = sFreeTreasureClasses;
    links.loadMonStats2Group = sLoadMonStats2Group;
    links.freeMonStats2Group = sFreeMonStats2Group;
    links.loadHireling = sLoadHirelingsStep;
    links.freeHireling = sFreeHirelings;
    links.loadNpc = sLoadNpc;
    links.freeNpc = sFreeNpc;
    DataTblsSetMonstersLinks(&links);
    return DataTblsLoadMonsterTables(archive);
}

void sFreeMonsters()
{
    DataTblsFreeMonsterTables();
    DataTblsSetMonstersLinks(nullptr);
    CompositSetUnitHooks(nullptr);
}

// The sound names other tables link to; shipped and loaded in every mode.
int sLoadSounds(HZARCHIVE archive, int)
{
    gpDataTables->soundsIndex = ExcelCreateIndex(__FILE__, __LINE__);
    const ColumnDef columns[] = {
        {"Sound", FIELD_NAME_ADD_WORD, 0, 0, &gpDataTables->soundsIndex},
        {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
    };
    gpDataTables->soundsRows = DataTblsLoadTable(archive, "sounds", columns, &gpDataTables->soundsCount, 2);
    return gpDataTables->soundsRows != nullptr;
}

void sFreeSounds()
{
    DataTblsFreeTable(gpDataTables->soundsRows);
    if (gpDataTables->soundsIndex)
        ExcelFreeIndex(gpDataTables->soundsIndex);
    gpDataTables->soundsRows = nullptr;
    gpDataTables->soundsIndex = nullptr;
    gpDataTables->soundsCount = 0;
}

// Properties name their stats through the stat index the first load fills.
int sLoadItemStats(HZARCHIVE archive, int)
{
    const ItemStatsLinks links{gpDataTables->eventsIndex};
    DataTblsSetItemStatsLinks(&links);
    return DataTblsLoadItemStatCost(archive) && DataTblsLoadProperties(archive);
}

void sFreeItemStats()
{
    DataTblsFreeProperties();
    DataTblsFreeItemStatCost();
    DataTblsSetItemStatsLinks(nullptr);
}

int sLoadMissiles(HZARCHIVE archive, int)
{
    const MissilesLinks links{gpDataTables->soundsIndex,      DataTblsGetOverlayIndex(),
                              gpDataTables->elemTypesIndex,   gpDataTables->skillsLinkIndex,
                              gpDataTables->skillCalcIndex,   gpDataTables->missCalcIndex,
                              &gpDataTables->missilesCode};
    DataTblsSetMissilesLinks(&links);
    DataTblsGetMissilesIndex();
    std::int32_t count = 0;
    void* rows = DataTblsLoadTable(archive, "missiles", DataTblsGetMissilesColumnDefs(), &count,
                                   MISSILES_RECORD_SIZE);
    if (!rows)
        return 0;
    DataTblsLoadCodeFile(archive, "misscode", &gpDataTables->missilesCode);
    const bool ok = DataTblsCheckCodeOffsets(DataTblsGetMissilesColumnDefs(), rows, count, MISSILES_RECORD_SIZE,
                                             &gpDataTables->missilesCode) &&
                    DataTblsSetMissilesRows(rows, static_cast<std::uint32_t>(count) * MISSILES_RECORD_SIZE);
    DataTblsFreeTable(rows);
    if (!ok)
        DataTblsNoteRefusal("data table \"missiles\" refused: a formula offset outside \"misscode\"");
    return ok;
}

int sLoadSkills(HZARCHIVE archive, int)
{
    SkillsLinks links{};
    links.playerClass = gpDataTables->playerClassIndex;
    links.plrMode = gpDataTables->plrModeIndex;
    links.monMode = gpDataTables->monModeIndex;
    links.missiles = DataTblsGetMissilesIndex();
    links.itemStatCost = DataTblsGetItemStatCostIndex();
    links.events = gpDataTables->eventsIndex;
    links.sounds = gpDataTables->soundsIndex;
    links.elemTypes = gpDataTables->elemTypesIndex;
    links.skillCalc = gpDataTables->skillCalcIndex;
    links.missCalc = gpDataTables->missCalcIndex;
    links.overlays = DataTblsGetOverlayIndex();
    links.states = DataTblsGetStatesIndex();
    links.petTypes = DataTblsGetPetTypeIndex();
    links.itemTypes = DataTblsGetItemTypesIndex();
    links.petTypeRows = reinterpret_cast<std::uint8_t*>(DataTblsGetPetTypeRowsForSkills(&links.petTypeCount));
    links.skillsCode = &gpDataTables->skillsCode;
    links.skillDescCode = &gpDataTables->skillDescCode;
    DataTblsSetSkillsLinks(&links);
    return DataTblsLoadSkills(archive);
}

void sFreeSkills()
{
    DataTblsFreeSkills();
    DataTblsSetSkillsLinks(nullptr);
}

int sLoadArenaAndTemplates(HZARCHIVE archive, int)
{
    DataTblsSetCharTemplateLinks(gpDataTables->playerClassIndex);
    return DataTblsLoadArena(archive) && DataTblsLoadCharTemplates(archive);
}

void sFreeArenaAndTemplates()
{
    DataTblsFreeArena();
    DataTblsFreeCharTemplates();
    DataTblsSetCharTemplateLinks(nullptr);
}

int sLoadObjects(HZARCHIVE archive, int)
{
    return DataTblsLoadObjects(archive) && DataTblsLoadObjGroups(archive) && DataTblsLoadShrines(archive);
}

void sFreeObjects()
{
    DataTblsFreeObjects();
    DataTblsFreeObjGroups();
    DataTblsFreeShrines();
}

int sLoadTokens(HZARCHIVE archive, int)
{
    return DataTblsLoadPlayerTokens(archive) && DataTblsLoadMonsterTokens(archive) &&
           DataTblsLoadObjectTokens(archive) && DataTblsLoadComposit(archive) && DataTblsLoadArmTypes(archive);
}

int sLoadAnimData(HZARCHIVE archive, int)
{
    if (AnimDataLoad(archive))
        return 1;
    DataTblsNoteRefusal("the animation data \"AnimData.vr\" is missing or damaged");
    return 0;
}

void sFreeAnimData()
{
    AnimDataFree(AnimDataGetTable());
}

int sLoadLevels(HZARCHIVE archive, int hostedGame)
{
    const LevelsLinks links{DataTblsGetMonStatsIndex()};
    DataTblsSetLevelsLinks(&links);
    return DataTblsLoadLevels(archive) && DataTblsLoadLevelDefs(archive) && DataTblsLoadLvlTypes(archive) &&
           DataTblsLoadLvlPrest(archive) && DataTblsLoadLvlWarp(archive) && DataTblsLoadLvlMaze(archive) &&
           DataTblsLoadLvlSub(archive, hostedGame) && DataTblsLoadAutomap(archive);
}

void sFreeLevels()
{
    DataTblsFreeAutomap();
    DataTblsFreeLvlSub();
    DataTblsFreeLvlMaze();
    DataTblsFreeLvlWarp();
    DataTblsFreeLvlPrest();
    DataTblsFreeLvlTypes();
    DataTblsFreeLevelDefs();
    DataTblsFreeLevels();
    DataTblsSetLevelsLinks(nullptr);
}

int sLoadField(HZARCHIVE archive, int)
{
    if (FieldLoad(archive))
        return 1;
    DataTblsNoteRefusal("the expanding field \"expfield.vr\" is missing or damaged");
    return 0;
}

int sLoadInventory(HZARCHIVE archive, int)
{
    return DataTblsLoadInventory(archive);
}

int sLoadBelts(HZARCHIVE archive, int)
{
    return DataTblsLoadBelts(archive);
}

const LoadStep sLoadSteps[] = {
    {"link tables", sLoadLinkTables, sFreeLinkTables},
    {"item types", sLoadItemTypes, sFreeItemTypes},
    {"monster types", sLoadMonType, DataTblsFreeMonType},
    {"sounds", sLoadSounds, sFreeSounds},
    {"pet types and overlays", sLoadPetTypesAndOverlays, sFreePetTypesAndOverlays},
    {"item stat costs and properties", sLoadItemStats, sFreeItemStats},
    {"missiles", sLoadMissiles, DataTblsFreeMissiles},
    {"states", sLoadStates, sFreeStates},
    {"skills and skill descriptions", sLoadSkills, sFreeSkills},
    {"character classes", sLoadCharStats, sFreeCharStats},
    {"arena and character templates", sLoadArenaAndTemplates, sFreeArenaAndTemplates},
    {"item tables", sLoadItems, sFreeItems},
    {"token tables", sLoadTokens, DataTblsFreeTokens},
    {"experience", sLoadExperience, DataTblsFreeExperience},
    {"animation data", sLoadAnimData, sFreeAnimData},
    {"monster tables", sLoadMonsters, sFreeMonsters},
    {"level tables", sLoadLevels, sFreeLevels},
    {"objects, object groups and shrines", sLoadObjects, sFreeObjects},
    {"inventory", sLoadInventory, DataTblsFreeInventory},
    {"expanding field", sLoadField, FieldUnload},
    {"belts", sLoadBelts, DataTblsFreeBelts},
    {"monster item percentages and cube recipes", sLoadMonItemPercentAndCube, sFreeMonItemPercentAndCube},
    {"difficulty levels", sLoadDifficultyLevels, DataTblsFreeDifficultyLevels},
};

void sBuildPath(char* path, const char* name, const char* extension)
{
    std::snprintf(path, DATA_TBLS_PATH_SIZE, "%s\\%s%s", DATA_TBLS_FOLDER, name, extension);
}

std::uint32_t sReadU32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void sWriteU32(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void* sRefuse(std::int32_t* count, DWORD error, const char* name, const char* reason)
{
    std::snprintf(sDataTblsState.lastError, sizeof sDataTblsState.lastError, "data table \"%s\" refused: %s", name,
                  reason);
    LogMessage("%s", sDataTblsState.lastError);
    if (count)
        *count = 0;
    SetLastError(error);
    return nullptr;
}

// Compiles the text table and writes its compiled file; 0 when the text is refused.
int sCompileText(HZARCHIVE archive, const char* name, const ColumnDef* columns, std::uint32_t recordSize)
{
    // "leveldefs" is a second column set over the text of "levels".
    const char* textName = _stricmp(name, "leveldefs") == 0 ? "levels" : name;
    char path[DATA_TBLS_PATH_SIZE];
    sBuildPath(path, textName, ".txt");
    std::uint32_t size = 0;
    auto* text = static_cast<char*>(VrHellLoadFile(archive, path, &size));
    if (!text)
        return sRefuse(nullptr, ERROR_FILE_NOT_FOUND, name, "text table missing"), 0;
    TableText* table = TableTextOpen(text, size);
    if (!table)
    {
        const DWORD error = GetLastError();
        return sRefuse(nullptr, error, name, error == ERROR_HANDLE_EOF ? "no data row" : TableTextGetError()), 0;
    }
    const std::int32_t rows = TableTextGetRowCount(table);
    const std::uint64_t bytes = static_cast<std::uint64_t>(rows) * recordSize;
    if (bytes > 0xFFFFFFFFu - DATA_TBLS_COUNT_SIZE)
    {
        TableTextClose(table);
        return sRefuse(nullptr, ERROR_INVALID_DATA, name, "table too large"), 0;
    }
    void* records = MEM_ALLOC(bytes ? bytes : 1, 0);
    std::memset(records, 0, static_cast<std::size_t>(bytes));
    const int compiled = TableTextCompile(table, columns, records, rows, recordSize);
    TableTextClose(table);
    if (!compiled)
    {
        MEM_FREE(records);
        return sRefuse(nullptr, ERROR_INVALID_DATA, name, TableTextGetError()), 0;
    }
    char fileName[DATA_TBLS_PATH_SIZE];
    std::snprintf(fileName, sizeof fileName, "%s.bin", name);
    DataTblsWriteBin(fileName, records, static_cast<std::uint32_t>(bytes), rows);
    MEM_FREE(records);
    return 1;
}
} // namespace

DataTables* gpDataTables = &sDataTablesRecord;

const void* DataTblsCheckBin(const void* image, std::uint32_t size, std::uint32_t recordSize, std::int32_t* count)
{
    *count = 0;
    if (!image || size < DATA_TBLS_COUNT_SIZE)
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(image);
    const std::uint32_t rows = sReadU32(bytes);
    // Counts are signed; a file naming more rows than that is refused with the rest.
    if (rows > 0x7FFFFFFFu ||
        static_cast<std::uint64_t>(rows) * recordSize != static_cast<std::uint64_t>(size) - DATA_TBLS_COUNT_SIZE)
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    *count = static_cast<std::int32_t>(rows);
    return bytes + DATA_TBLS_COUNT_SIZE;
}

void* DataTblsLoadTable(HZARCHIVE archive, const char* name, const ColumnDef* columns, std::int32_t* count,
                        std::uint32_t recordSize)
{
    MX_CHECK(name != nullptr && columns != nullptr);
    if (sDataTblsState.compileMode && !sCompileText(archive, name, columns, recordSize))
    {
        if (count)
            *count = 0;
        return nullptr;
    }
    char path[DATA_TBLS_PATH_SIZE];
    sBuildPath(path, name, ".bin");
    std::uint32_t size = 0;
    void* block = VrHellLoadFile(archive, path, &size);
    if (!block)
        return sRefuse(count, ERROR_FILE_NOT_FOUND, name, "compiled file missing");
    std::int32_t rows = 0;
    const void* records = DataTblsCheckBin(block, size, recordSize, &rows);
    if (!records)
    {
        MEM_FREE(block);
        return sRefuse(count, ERROR_INVALID_DATA, name, "length does not match its row count");
    }
    ExcelWalkColumnDefs(columns, const_cast<void*>(records), rows, recordSize);
    if (sDataTblsState.tableCount < DATA_TBLS_MAX_LOADED)
    {
        DataTblsLoadedTable& loaded = sDataTblsState.tables[sDataTblsState.tableCount++];
        std::snprintf(loaded.name, sizeof loaded.name, "%s", name);
        loaded.rows = rows;
    }
    if (count)
        *count = rows;
    return const_cast<void*>(records);
}

void DataTblsFreeTable(void* records)
{
    if (records)
        MEM_FREE(static_cast<std::uint8_t*>(records) - DATA_TBLS_COUNT_SIZE);
}

void DataTblsWriteBin(const char* fileName, const void* records, std::uint32_t byteSize, std::int32_t rowCount)
{
    char path[DATA_TBLS_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s\\%s", DATA_TBLS_FOLDER, fileName);
    FILE* file = FOpenWinPath(path, "wb");
    if (!file)
        return;
    std::uint8_t head[DATA_TBLS_COUNT_SIZE];
    sWriteU32(head, static_cast<std::uint32_t>(rowCount));
    std::fwrite(head, 1, sizeof head, file);
    if (byteSize)
        std::fwrite(records, 1, byteSize, file);
    std::fclose(file);
}

void DataTblsLoadCodeFile(HZARCHIVE archive, const char* name, DataTblsCode* code)
{
    char path[DATA_TBLS_PATH_SIZE];
    sBuildPath(path, name, ".bin");
    if (sDataTblsState.compileMode && code->data)
    {
        if (FILE* file = FOpenWinPath(path, "wb"))
        {
            if (code->size)
                std::fwrite(code->data, 1, code->size, file);
            std::fclose(file);
        }
    }
    DataTblsFreeCode(code);
    std::uint32_t size = 0;
    code->data = static_cast<std::uint8_t*>(VrHellLoadFile(archive, path, &size));
    code->size = code->data ? size : 0;
    code->capacity = code->size;
}

std::int32_t DataTblsAppendCode(DataTblsCode* code, const std::uint8_t* bytes, std::uint32_t length)
{
    std::uint64_t capacity = code->capacity;
    while (std::uint64_t{code->size} + length >= capacity)
        capacity += DATA_TBLS_CODE_GROWTH;
    // Offsets are stored in signed 32-bit fields, and a buffer that cannot grow keeps its code.
    if (capacity > INT32_MAX)
        return DATA_TBLS_NO_CODE;
    if (capacity != code->capacity)
    {
        void* grown = MemRealloc(0, code->data, static_cast<std::uint32_t>(capacity), __FILE__, __LINE__, 0);
        if (!grown)
            return DATA_TBLS_NO_CODE;
        code->data = static_cast<std::uint8_t*>(grown);
        code->capacity = static_cast<std::uint32_t>(capacity);
    }
    std::memcpy(code->data + code->size, bytes, length);
    const std::uint32_t at = code->size;
    code->size += length;
    return static_cast<std::int32_t>(at);
}

std::int32_t DataTblsCompileFormula(const char* text, DataTblsCode* code, FormulaFunctionLookup functions,
                                    FormulaArity arity, FormulaNameLookup names)
{
    if (!text || !*text)
        return DATA_TBLS_NO_CODE;
    std::uint8_t scratch[FORMULA_TABLE_BUFFER];
    const int length = FormulaCompile(text, scratch, sizeof scratch, functions, arity, names);
    if (length <= 0)
        return DATA_TBLS_NO_CODE;
    return DataTblsAppendCode(code, scratch, static_cast<std::uint32_t>(length));
}

void DataTblsFreeCode(DataTblsCode* code)
{
    if (code->data)
        MEM_FREE(code->data);
    *code = {};
}

int DataTblsCheckCodeOffsets(const ColumnDef* columns, const void* records, std::int32_t count,
                             std::uint32_t recordSize, const DataTblsCode* code)
{
    const auto* bytes = static_cast<const std::uint8_t*>(records);
    for (const ColumnDef* def = columns; def->type != FIELD_END; ++def)
    {
        if (def->type != FIELD_CALC)
            continue;
        MX_CHECK(def->offset + 4 <= recordSize);
        for (std::int32_t row = 0; row < count; ++row)
        {
            const auto offset =
                static_cast<std::int32_t>(sReadU32(bytes + static_cast<std::size_t>(row) * recordSize + def->offset));
            if (offset == DATA_TBLS_NO_CODE)
                continue;
            if (offset < 0 || static_cast<std::uint32_t>(offset) >= code->size)
            {
                LogMessage("data table column \"%s\" row %d: formula offset %d outside %u bytes of code", def->name,
                           row, offset, code->size);
                SetLastError(ERROR_INVALID_DATA);
                return 0;
            }
        }
    }
    return 1;
}

const std::uint8_t* DataTblsGetCode(const DataTblsCode* code, std::int32_t offset, std::int32_t* length)
{
    *length = 0;
    if (!code->data || offset < 0 || static_cast<std::uint32_t>(offset) >= code->size)
        return nullptr;
    *length = static_cast<std::int32_t>(code->size - static_cast<std::uint32_t>(offset));
    return code->data + offset;
}

void DataTblsFixByteOrder(const DataTblsByteOrderEntry*, std::int32_t, void*, std::uint32_t)
{
    // The compiled files are little-endian, as is this machine.
}

int DataTblsLoadAll(HZARCHIVE archive, int, int hostedGame)
{
    MX_CHECK(!sDataTblsState.loaded);
    *gpDataTables = {};
    sDataTblsState.loaded = 1;
    sDataTblsState.lastError[0] = '\0';
    sDataTblsState.tableCount = 0;
    for (const LoadStep& step : sLoadSteps)
    {
        if (!step.load(archive, hostedGame))
        {
            // The table's own refusal says why; keep it and name the step.
            std::string text = std::string("load stopped at ") + step.name;
            if (sDataTblsState.lastError[0])
                text += std::string(": ") + sDataTblsState.lastError;
            std::snprintf(sDataTblsState.lastError, sizeof sDataTblsState.lastError, "%s", text.c_str());
            LogMessage("data tables: %s", sDataTblsState.lastError);
            return 0;
        }
    }
    return 1;
}

void DataTblsFreeAllTables()
{
    for (const LoadStep& step : sLoadSteps)
        step.free();
    DataTblsFreeCode(&gpDataTables->skillsCode);
    DataTblsFreeCode(&gpDataTables->skillDescCode);
    DataTblsFreeCode(&gpDataTables->missilesCode);
    *gpDataTables = {};
    sDataTblsState.loaded = 0;
}

void DataTblsNoteRefusal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(sDataTblsState.lastError, sizeof sDataTblsState.lastError, format, args);
    va_end(args);
    LogMessage("%s", sDataTblsState.lastError);
}

const DataTblsLoadedTable* DataTblsGetLoadedTables(std::int32_t* count)
{
    *count = sDataTblsState.tableCount;
    return sDataTblsState.tables;
}

const char* DataTblsGetLastError()
{
    return sDataTblsState.lastError;
}

void DataTblsSetTextMode(int value)
{
    sDataTblsState.compileMode = value == 0;
}

int DataTblsIsCompileMode()
{
    return sDataTblsState.compileMode;
}

std::uint16_t DataTblsGetStringIndex(const char* key)
{
    const UChar* text = nullptr;
    const std::uint16_t index = StringTableIsLoaded() ? StringTableLookupKey(key, &text) : 0;
    return index ? index : DATA_TBLS_STRING_MISSING;
}

std::uint32_t DataTblsGetCompCode(std::int32_t index)
{
    if (index < 0 || index >= gpDataTables->compCodeCount || !gpDataTables->compCodeRows)
        return 0;
    return sReadU32(static_cast<const std::uint8_t*>(gpDataTables->compCodeRows) + static_cast<std::size_t>(index) * 4);
}
