// The master load's steps, in load order, and the link tables.
#include "tables/master_load.h"

#include <cstdint>
#include <string>

#include "platform/fatal.h"
#include "tables/anim/anim_data.h"
#include "tables/composit.h"
#include "tables/cube_recipes.h"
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
#include "tables/missiles.h"
#include "tables/monsters/monster_level.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/overlay.h"
#include "tables/skills.h"
#include "tables/states.h"
#include "tables/treasure_classes.h"
#include "util/log_thread.h"

namespace
{
// This one record holds the shared rows, indexes, counts and code buffers, and all steps reach it
// through gpDataTables. DataTblsLoadAll empties it before the first step, and
// DataTblsFreeAllTables empties it again after the last free. Both assign over it in place, so the
// pointer and the field addresses handed out as links stay the same from load to load.
DataTables sDataTablesRecord;
// Set before the first step runs and cleared only by DataTblsFreeAllTables, so it stays true after
// a load that stopped halfway.
bool sMasterLoaded = false;

// A table that only gives other tables' columns a code or a name to look up.
struct LinkTable
{
    const char* name;
    const char* column;
    std::uint32_t type;
    std::uint32_t recordSize;
    // The three members to pointers name the fields of DataTables that a table fills, so one loop
    // can load and another can free every table without code of its own.
    void* DataTables::*rows;
    ExcelIndex* DataTables::*index;
    std::int32_t DataTables::*count; // null when the table keeps none
    // When true, the table is skipped outside compile mode and its rows and index stay null. Link
    // structures built from such an index then carry a null.
    bool compileOnly;
};

// Code keys take a 4-byte record and added names a 2-byte one, so type and size have to change
// together. "compcode" is the only row loaded in every mode, since DataTblsGetCompCode reads its
// rows after the load. The "skills" row keeps just the name column, which lets steps that run
// before the full skills table link to skills by name.
const LinkTable sLinkTables[] = {
    {"compcode", "code", FIELD_CODE_KEY, 4, &DataTables::compCodeRows, &DataTables::compCodeIndex,
     &DataTables::compCodeCount, false},
    {"playerclass", "code", FIELD_CODE_KEY, 4, &DataTables::playerClassRows, &DataTables::playerClassIndex,
     nullptr, true},
    {"bodylocs", "code", FIELD_CODE_KEY, 4, &DataTables::bodyLocsRows, &DataTables::bodyLocsIndex, nullptr, true},
    {"storepage", "code", FIELD_CODE_KEY, 4, &DataTables::storePageRows, &DataTables::storePageIndex, nullptr,
     true},
    {"elemtypes", "code", FIELD_CODE_KEY, 4, &DataTables::elemTypesRows, &DataTables::elemTypesIndex, nullptr,
     true},
    {"hitclass", "code", FIELD_CODE_KEY, 4, &DataTables::hitClassRows, &DataTables::hitClassIndex, nullptr, true},
    {"colors", "code", FIELD_CODE_KEY, 4, &DataTables::colorsRows, &DataTables::colorsIndex, nullptr, true},
    {"hiredesc", "code", FIELD_CODE_KEY, 4, &DataTables::hireDescRows, &DataTables::hireDescIndex, nullptr, true},
    {"monmode", "code", FIELD_CODE_KEY, 4, &DataTables::monModeRows, &DataTables::monModeIndex, nullptr, true},
    {"plrmode", "code", FIELD_CODE_KEY, 4, &DataTables::plrModeRows, &DataTables::plrModeIndex, nullptr, true},
    {"monai", "AI", FIELD_NAME_ADD_WORD, 2, &DataTables::monAiRows, &DataTables::monAiIndex,
     &DataTables::monAiCount, true},
    {"monplace", "code", FIELD_NAME_ADD_WORD, 2, &DataTables::monPlaceRows, &DataTables::monPlaceIndex,
     &DataTables::monPlaceCount, true},
    {"skillcalc", "code", FIELD_CODE_KEY, 4, &DataTables::skillCalcRows, &DataTables::skillCalcIndex, nullptr,
     true},
    {"misscalc", "code", FIELD_CODE_KEY, 4, &DataTables::missCalcRows, &DataTables::missCalcIndex, nullptr, true},
    {"skills", "skill", FIELD_NAME_ADD_WORD, 2, &DataTables::skillsLinkRows, &DataTables::skillsLinkIndex, nullptr,
     true},
    {"events", "event", FIELD_NAME_ADD_WORD, 2, &DataTables::eventsRows, &DataTables::eventsIndex, nullptr, true},
};

bool sLinkTableActive(const LinkTable& table) { return !table.compileOnly || DataTblsIsCompileMode(); }

int sLoadLinkTables(HZARCHIVE archive, int)
{
    for (const LinkTable& table : sLinkTables)
    {
        if (!sLinkTableActive(table))
            continue;
        // A reference, not a copy: the column below takes the address of this very field, so the
        // index the loader works with is the one kept in the shared record.
        ExcelIndex*& index = gpDataTables->*table.index;
        index = ExcelCreateIndex(__FILE__, __LINE__);
        const ColumnDef columns[] = {
            {table.column, table.type, 0, 0, &index},
            {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
        };
        std::int32_t count = 0;
        void* rows = DataTblsLoadTable(archive, table.name, columns, &count, table.recordSize);
        // The index made above stays in the record when the load fails; sFreeLinkTables releases
        // it.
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
    // Goes through the skipped tables too, which is why the index is tested before it is freed.
    // Each field is reset afterwards, so a second call finds nothing left to free.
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
    // Appears in the "load stopped at" message when this step is refused.
    const char* name;
    // Returns 0 to stop the whole load. A step may leave what it has already loaded in place,
    // because its free function runs later.
    int (*load)(HZARCHIVE archive, int hostedGame);
    // Called for every step, even one that failed halfway or was never reached, so it has to cope
    // with tables that were not loaded.
    void (*free)();
};

// The item tables read their links when they compile, so they are set before each step.
void sSetItemsLinks()
{
    // The same function serves two steps with different results. During "item types" the sound
    // index is still null because "sounds" loads later; by "item tables" it is filled. The link
    // table indexes used here are null outside compile mode in both steps.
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

// Leaves the items links set; sFreeItems clears them, as both steps share them.
void sFreeItemTypes() { DataTblsFreeItemTypes(); }

int sLoadItems(HZARCHIVE archive, int)
{
    sSetItemsLinks();
    if (!DataTblsLoadItems(archive))
        return 0;
    // Built only after the items have loaded, because the item code index and the item records
    // below come from that load.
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
    // The call fills itemCount as it returns the rows, so the count can be copied into the links
    // only after it.
    links.items = reinterpret_cast<std::uint8_t*>(DataTblsGetItemsRecordsForGems(&itemCount));
    links.itemCount = itemCount;
    DataTblsSetItemAffixesLinks(&links);
    // The chain ends at the first refusal and leaves the earlier tables loaded for sFreeItems to
    // release.
    return DataTblsLoadMagicAffixes(archive) && DataTblsLoadRareAffixes(archive) &&
           DataTblsLoadUniqueItems(archive) && DataTblsLoadSets(archive) && DataTblsLoadGems(archive) &&
           DataTblsLoadBooks(archive) && DataTblsLoadQualityItems(archive) &&
           DataTblsLoadLowQualityItems(archive) && DataTblsLoadRunes(archive) && DataTblsLoadItemRatio(archive) &&
           DataTblsLoadGamble(archive);
}

void sFreeItems()
{
    // Undoes sLoadItems in reverse order, and each set of links is cleared only after the tables
    // that were loaded with it are gone.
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
    // Like the other lookups handed to the treasure classes, this returns false for a row that
    // does not exist and leaves the output untouched.
    const ItemTypesRecord* record = DataTblsGetItemTypesRecord(type);
    if (!record)
        return false;
    *out = {record->nTreasureClass, record->nRarity};
    return true;
}

bool sTcBaseItem(std::int32_t item, TreasureClassBaseItem* out)
{
    // The sign is tested before the cast because the record lookup takes an unsigned index: -1
    // would otherwise turn into 4294967295.
    const ItemsRecord* record = item >= 0 ? DataTblsGetItemRecord(static_cast<std::uint32_t>(item)) : nullptr;
    if (!record)
        return false;
    *out = {record->nQuest, record->nSpawnable, record->nLevel, record->wVersion, record->wType};
    return true;
}

// A unique or set item's base item and level, for the tables that name them.
bool sUniqueItem(std::int32_t row, std::int32_t* item, std::int32_t* level)
{
    // True means that the row exists; the item is whatever the code lookup gives for it. The
    // treasure classes and the cube recipes both use this function and sSetItem, which differs in
    // reading its code from dwItem.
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
    // Runs inside the monster step, after the item step, so the item indexes, counts and records
    // are ready. A null items table gives a count of 0.
    const ItemsTable* items = DataTblsGetItemsTable();
    // The values are matched to members by position, so their order here has to follow the
    // declaration of TreasureClassLinks.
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
    // These indexes come from the link tables, the item type and item steps and the properties, so
    // this step has to stay behind all of them in sLoadSteps.
    const CubeLinks links{gpDataTables->playerClassIndex,
                          DataTblsGetItemTypesIndex(),
                          DataTblsGetItemsIndex(),
                          DataTblsGetUniqueItemsIndex(),
                          DataTblsGetSetItemsIndex(),
                          DataTblsGetPropertiesIndex(),
                          sUniqueItem,
                          sSetItem};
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
    // Both tables have to be in place before "missiles" and "skills", whose links take the overlay
    // index and, for skills, the pet type rows.
    return DataTblsLoadPetTypes(archive) && DataTblsLoadOverlays(archive);
}

void sFreePetTypesAndOverlays()
{
    DataTblsFreeOverlays();
    DataTblsFreePetTypes();
}

int sLoadStates(HZARCHIVE archive, int)
{
    // States load before skills, so skills are linked through the index of the "skills" link table
    // and not through DataTblsGetSkillsIndex.
    const StatesLinks links{DataTblsGetItemStatCostIndex(), gpDataTables->soundsIndex,
                            DataTblsGetItemTypesIndex(),    gpDataTables->colorsIndex,
                            gpDataTables->eventsIndex,      gpDataTables->skillsLinkIndex,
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
    // The skills step has already run here, so this takes the index of the full skills table,
    // which is there in every mode, unlike the link table's.
    const CharStatsLinks links{gpDataTables->bodyLocsIndex, DataTblsGetSkillsIndex()};
    DataTblsSetCharStatsLinks(&links);
    return DataTblsLoadCharStats(archive);
}

void sFreeCharStats()
{
    DataTblsFreeCharStats();
    DataTblsSetCharStatsLinks(nullptr);
}

int sLoadExperience(HZARCHIVE archive, int) { return DataTblsLoadExperience(archive); }

int sLoadDifficultyLevels(HZARCHIVE archive, int) { return DataTblsLoadDifficultyLevels(archive); }

int sLoadMonType(HZARCHIVE archive, int) { return DataTblsLoadMonType(archive); }

bool sMonsterCode(std::int32_t monClass, std::uint32_t* code)
{
    // Reads the monstats row at the time of the call, so the hook can be installed before monstats
    // loads; until a row exists it returns false.
    const MonStatsRecord* record = DataTblsGetMonStatsRecord(monClass);
    if (!record)
        return false;
    *code = record->dwCode;
    return true;
}

bool sMonsterWeapon(std::int32_t monClass, std::uint32_t* baseWeapon, bool* neutralWeapon)
{
    // Follows two tables: the monstats row gives wMonStatsEx, which picks the monstats2 row, and a
    // gap in either returns false. The neutral flag is bit 0 of byte 6 of the monstats2 record, so
    // a byte of 3 reads as true and 2 as false. A change to that record's layout has to keep this
    // offset in step.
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
    // The token tables load in an earlier step than the monsters, so tokens can be looked up while
    // the monster tables load. A mode without a record gives 0.
    const MonModeRecord* record = DataTblsGetMonsterTokenRecord(mode, 1);
    return record ? record->dwToken : 0;
}

std::uint32_t sMonsterWeaponCode(std::int32_t monClass, std::int32_t mode)
{
    return CompositGetWeaponCode(nullptr, 1, monClass, mode, nullptr, nullptr);
}

MonsterLooksLinks sMonsterLooksLinks()
{
    // The part shared by the monstats2 group and the vendors. The monstats members stay empty here
    // because monstats is not loaded yet when the monstats2 group runs; sLoadNpc fills them in.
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
    // Valid only because the vendor step comes after monstats in the group's order.
    links.monStats = DataTblsGetMonStatsIndex();
    links.monSoundOfClass = DataTblsGetMonSoundOfClass;
    DataTblsSetMonsterLooksLinks(&links);
    return DataTblsLoadNpc(archive);
}

void sFreeNpc()
{
    DataTblsFreeNpc();
    // Clears the links for the monstats2 group as well, which sFreeMonsterGroup frees after this,
    // so those free functions run without links.
    DataTblsSetMonsterLooksLinks(nullptr);
}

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

void sFreeMonsterGroup()
{
    // Can run twice for one load: sLoadMonsters calls it when a step of the group fails, and
    // sFreeMonsters calls it again when all tables are freed. The functions it calls therefore
    // have to accept tables that are already gone.
    sFreeNpc();
    sFreeHirelings();
    DataTblsFreeMonsterTables();
    sFreeMonStats2Group();
    sFreeTreasureClasses();
    DataTblsFreeMonLvl();
}

int sLoadMonsters(HZARCHIVE archive, int)
{
    // The hooks and links are set before any table of the group loads, since the weapon code
    // lookup passed below goes through the composit unit these hooks serve.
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
    // This and the next three links are functions, not index values. Their tables load later in
    // this same group, so an index read now would be too early, while the items index above is
    // already final.
    links.treasureClasses = DataTblsGetTreasureClassIndex;
    links.monStats2 = DataTblsGetMonStats2Index;
    links.monProp = DataTblsGetMonPropIndex;
    links.monSounds = DataTblsGetMonSoundsIndex;
    links.frameInfo = AnimDataGetFrameInfo;
    links.modeToken = sMonsterModeToken;
    links.weaponCode = sMonsterWeaponCode;
    DataTblsSetMonstersLinks(&links);
    // Later tables of the group read earlier ones: monstats reads monseq, monequip reads monstats.
    using GroupStep = int (*)(HZARCHIVE archive);
    // Treasure classes and the monstats2 group stand before monstats because the monster links
    // look names up in their indexes. A new table belongs after everything it names and needs a
    // matching call in sFreeMonsterGroup.
    const GroupStep steps[] = {
        DataTblsLoadUniqueNames,
        DataTblsLoadMonLvl,
        sLoadTreasureClassesStep,
        sLoadMonStats2Group,
        DataTblsLoadMonSeq,
        DataTblsLoadMonStats,
        DataTblsLoadMonUMod,
        DataTblsLoadSuperUniques,
        DataTblsLoadMonPreset,
        sLoadHirelingsStep,
        sLoadNpc,
        DataTblsLoadMonEquip,
    };
    for (GroupStep step : steps)
    {
        // A refusal frees the whole group at once, but the hooks and links stay set until
        // sFreeMonsters runs.
        if (!step(archive))
        {
            sFreeMonsterGroup();
            return 0;
        }
    }
    return 1;
}

void sFreeMonsters()
{
    sFreeMonsterGroup();
    DataTblsSetMonstersLinks(nullptr);
    CompositSetUnitHooks(nullptr);
}

// The sound names other tables link to; shipped and loaded in every mode.
int sLoadSounds(HZARCHIVE archive, int)
{
    // The index has to exist before the load, as the column below passes the address of this
    // field. If the load fails, it stays here until sFreeSounds.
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
    // The last member is an address within the shared record, so the formula code loaded or
    // compiled for missiles ends up there and outlives this function.
    const MissilesLinks links{gpDataTables->soundsIndex,    DataTblsGetOverlayIndex(),
                              gpDataTables->elemTypesIndex, gpDataTables->skillsLinkIndex,
                              gpDataTables->skillCalcIndex, gpDataTables->missCalcIndex,
                              &gpDataTables->missilesCode};
    DataTblsSetMissilesLinks(&links);
    DataTblsGetMissilesIndex();
    std::int32_t count = 0;
    void* rows =
        DataTblsLoadTable(archive, "missiles", DataTblsGetMissilesColumnDefs(), &count, MISSILES_RECORD_SIZE);
    if (!rows)
        return 0;
    // The result is not tested here; the offset check further down decides whether rows and code
    // belong together.
    DataTblsLoadCodeFile(archive, "misscode", &gpDataTables->missilesCode);
    // Tools and scripts name missiles; the compiled rows alone cannot be found by name. Their
    // names are compiled beside them; a data set compiled before that has only the text.
    ExcelIndex* index = DataTblsGetMissilesIndex();
    // None of the three ways to get the names can refuse the load: they serve only lookups by
    // name.
    if (DataTblsIsCompileMode())
        DataTblsWriteNames("missname", index);
    else if (!DataTblsLoadNames(archive, "missname", index))
        DataTblsLoadTextNames(archive, "missiles", "Missile", &index);
    // The offsets are checked first, so rows that point outside the code are never installed. The
    // setter takes a size in bytes, not rows: 10 rows are passed as 10 times MISSILES_RECORD_SIZE.
    const bool ok = DataTblsCheckCodeOffsets(DataTblsGetMissilesColumnDefs(), rows, count, MISSILES_RECORD_SIZE,
                                             &gpDataTables->missilesCode) &&
                    DataTblsSetMissilesRows(rows, static_cast<std::uint32_t>(count) * MISSILES_RECORD_SIZE);
    // Freed whether or not the rows were accepted, so nothing that DataTblsSetMissilesRows keeps
    // may point into this block.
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
    // The getter also fills petTypeCount, so rows and count come from the same call.
    links.petTypeRows = reinterpret_cast<std::uint8_t*>(DataTblsGetPetTypeRowsForSkills(&links.petTypeCount));
    // Both code buffers belong to the shared record. sFreeSkills leaves them alone, and
    // DataTblsFreeAllTables releases them after all steps are freed.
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
    // The loader reports only success or failure, so the reason is noted here for DataTblsLoadAll
    // to add to its message. sLoadField does the same.
    DataTblsNoteRefusal("the animation data \"AnimData.vr\" is missing or damaged");
    return 0;
}

void sFreeAnimData() { AnimDataFree(AnimDataGetTable()); }

int sLoadLevels(HZARCHIVE archive, int hostedGame)
{
    // The monster lists in "levels" are resolved through this index, so the level step has to
    // follow the monster step.
    const LevelsLinks links{DataTblsGetMonStatsIndex()};
    DataTblsSetLevelsLinks(&links);
    // "levels" has to come first because it sets the number of rows read for "leveldefs". Only the
    // lvlsub load gets hostedGame, and for a hosted game it is refused unless the level preset
    // hooks were installed beforehand.
    return DataTblsLoadLevels(archive) && DataTblsLoadLevelDefs(archive) && DataTblsLoadLvlTypes(archive) &&
           DataTblsLoadLvlPrest(archive) && DataTblsLoadLvlWarp(archive) && DataTblsLoadLvlMaze(archive) &&
           DataTblsLoadLvlSub(archive, hostedGame) && DataTblsLoadAutomap(archive);
}

void sFreeLevels()
{
    // Reverse of the load order, with the monster link cleared once no level table is left.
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

int sLoadInventory(HZARCHIVE archive, int) { return DataTblsLoadInventory(archive); }

int sLoadBelts(HZARCHIVE archive, int) { return DataTblsLoadBelts(archive); }

// The order carries the dependencies: links are taken from earlier steps when a step starts, so
// moving a step ahead of one it reads hands it a null or unfilled index. For example, "skills"
// needs missiles, states, overlays, pet types and item stats before it. Of all the steps, only
// "level tables" uses hostedGame.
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
} // namespace

DataTables* gpDataTables = &sDataTablesRecord;

int DataTblsLoadAll(HZARCHIVE archive, int, int hostedGame)
{
    // Stops a second load on top of a first. This also holds after a failed load, so
    // DataTblsFreeAllTables has to be called before trying again.
    MX_CHECK(!sMasterLoaded);
    *gpDataTables = {};
    sMasterLoaded = true;
    DataTblsBeginLoadRecord();
    for (const LoadStep& step : sLoadSteps)
    {
        // Steps that already succeeded are not undone here; the caller releases them with
        // DataTblsFreeAllTables.
        if (!step.load(archive, hostedGame))
        {
            // The table's own refusal says why; keep it and name the step.
            std::string text = std::string("load stopped at ") + step.name;
            // The refusal is copied into the string before DataTblsKeepLastError replaces the
            // stored text. A missing field file gives "load stopped at expanding field: the
            // expanding field "expfield.vr" is missing or damaged"; with no stored reason, the
            // text ends after the step name.
            if (const char* refusal = DataTblsGetLastError(); refusal[0])
                text += std::string(": ") + refusal;
            DataTblsKeepLastError(text.c_str());
            LogMessage("data tables: %s", DataTblsGetLastError());
            return 0;
        }
    }
    return 1;
}

void DataTblsFreeAllTables()
{
    // Steps are freed in load order, not in reverse, so the link tables go first. A step's free
    // function therefore must not look anything up through indexes of earlier steps.
    for (const LoadStep& step : sLoadSteps)
        step.free();
    // The code buffers go after the steps, but before the record is emptied, which would lose the
    // pointers to them.
    DataTblsFreeCode(&gpDataTables->skillsCode);
    DataTblsFreeCode(&gpDataTables->skillDescCode);
    DataTblsFreeCode(&gpDataTables->missilesCode);
    *gpDataTables = {};
    sMasterLoaded = false;
}

std::uint32_t DataTblsGetCompCode(std::int32_t index)
{
    // An index outside the table, or a call before the load, gives 0.
    if (index < 0 || index >= gpDataTables->compCodeCount || !gpDataTables->compCodeRows)
        return 0;
    // Rows are 4 bytes each, so index 3 starts at byte 12. The index is widened before the
    // multiplication.
    const auto* bytes =
        static_cast<const std::uint8_t*>(gpDataTables->compCodeRows) + static_cast<std::size_t>(index) * 4;
    // Puts the code together with the first byte lowest, whatever the byte order or alignment of
    // the machine: the bytes 68 74 68 20 in hex give 0x20687468.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}
