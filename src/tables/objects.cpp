/*
 * Loads the objects, objgroup and shrines tables from an archive into fixed-size records and hands
 * out single rows by number. Column lists pair text headings with a field type and byte offset,
 * and the table loader receives them along with the record size. One static state holds the three
 * row arrays and their counts: loaders fill it, free functions release it and getters check
 * indexes against it. String tables have to be loaded before the objects, because shown names are
 * resolved during that load. A reload frees the old rows first, so record pointers must not be
 * kept across it.
 */
#include "tables/objects.h"

#include <cstring>

#include "lang/string_table.h"
#include "tables/column_list.h"
#include "tables/data_tbls.h"
#include "tables/table_slot.h"
#include "util/log_thread.h"

namespace
{
// Each row pointer travels with its count. The record getters test the count and not the pointer,
// so a count must not outlive its rows. Static storage starts the pairs at null and 0, which makes
// the getters turn down every index before a load.
struct ObjectsState
{
    ObjectsRecord* objects;
    std::int32_t objectCount;
    ObjGroupRecord* groups;
    std::int32_t groupCount;
    ShrinesRecord* shrines;
    std::int32_t shrineCount;
};
ObjectsState sObjectsState;

const ColumnDef* sObjectsColumns()
{
    // Built on the first call and kept until the program ends, because the pointer returned below
    // comes from this list. C++ runs the initialiser of a local static once, even when several
    // threads arrive together.
    static ColumnList list = []
    {
        ColumnList l;
        // Text limits leave one byte for the terminator: 63 characters in the 64-byte name, 2 in
        // the 3-byte token.
        l.add("Name", FIELD_ASCII, FIELD_AT(ObjectsRecord, szName), nullptr, 63);
        l.add("Token", FIELD_ASCII, FIELD_AT(ObjectsRecord, szToken), nullptr, 2);
        l.add("SpawnMax", FIELD_BYTE, FIELD_AT(ObjectsRecord, nSpawnMax));
        // A series takes its first number, its length and, last, the step in bytes between
        // elements. Selectable0 goes to offset 196 and Selectable7 to 203.
        l.addSeries("Selectable%d", 0, OBJECT_MODES, FIELD_BYTE, FIELD_AT(ObjectsRecord, nSelectable), 1);
        l.add("TrapProb", FIELD_BYTE, FIELD_AT(ObjectsRecord, nTrapProb));
        l.add("SizeX", FIELD_DWORD, FIELD_AT(ObjectsRecord, dwSizeX));
        l.add("SizeY", FIELD_DWORD, FIELD_AT(ObjectsRecord, dwSizeY));
        // The step has to equal the element size, 4 for these counts: FrameCnt3 lands at 216 + 3 *
        // 4 = 228. A smaller step would make neighbouring modes overwrite each other.
        l.addSeries("FrameCnt%d", 0, OBJECT_MODES, FIELD_DWORD, FIELD_AT(ObjectsRecord, dwFrameCnt), 4);
        l.addSeries("FrameDelta%d", 0, OBJECT_MODES, FIELD_WORD, FIELD_AT(ObjectsRecord, wFrameDelta), 2);
        l.addSeries("CycleAnim%d", 0, OBJECT_MODES, FIELD_BYTE, FIELD_AT(ObjectsRecord, nCycleAnim), 1);
        l.addSeries("Lit%d", 0, OBJECT_MODES, FIELD_BYTE, FIELD_AT(ObjectsRecord, nLit), 1);
        l.addSeries("BlocksLight%d", 0, OBJECT_MODES, FIELD_BYTE, FIELD_AT(ObjectsRecord, nBlocksLight), 1);
        l.addSeries("HasCollision%d", 0, OBJECT_MODES, FIELD_BYTE, FIELD_AT(ObjectsRecord, nHasCollision), 1);
        l.add("IsAttackable0", FIELD_BYTE, FIELD_AT(ObjectsRecord, nIsAttackable0));
        l.addSeries("Start%d", 0, OBJECT_MODES, FIELD_BYTE, FIELD_AT(ObjectsRecord, nStart), 1);
        l.addSeries("OrderFlag%d", 0, OBJECT_MODES, FIELD_BYTE, FIELD_AT(ObjectsRecord, nOrderFlag), 1);
        // The names are string literals, so pointers to them stay valid after this local array is
        // gone.
        const std::pair<const char*, std::uint32_t> bytes1[] = {
            {"EnvEffect", FIELD_AT(ObjectsRecord, nEnvEffect)},
            {"IsDoor", FIELD_AT(ObjectsRecord, nIsDoor)},
            {"BlocksVis", FIELD_AT(ObjectsRecord, nBlocksVis)},
            {"Orientation", FIELD_AT(ObjectsRecord, nOrientation)},
            {"PreOperate", FIELD_AT(ObjectsRecord, nPreOperate)},
            {"Trans", FIELD_AT(ObjectsRecord, nTrans)},
        };
        for (const auto& [name, offset] : bytes1)
            l.add(name, FIELD_BYTE, offset);
        l.addSeries("Mode%d", 0, OBJECT_MODES, FIELD_BYTE, FIELD_AT(ObjectsRecord, nMode), 1);
        l.add("Xoffset", FIELD_DWORD, FIELD_AT(ObjectsRecord, dwXoffset));
        l.add("Yoffset", FIELD_DWORD, FIELD_AT(ObjectsRecord, dwYoffset));
        const std::pair<const char*, std::uint32_t> bytes2[] = {
            {"Draw", FIELD_AT(ObjectsRecord, nDraw)}, {"HD", FIELD_AT(ObjectsRecord, nHD)},
            {"TR", FIELD_AT(ObjectsRecord, nTR)},     {"LG", FIELD_AT(ObjectsRecord, nLG)},
            {"RA", FIELD_AT(ObjectsRecord, nRA)},     {"LA", FIELD_AT(ObjectsRecord, nLA)},
            {"RH", FIELD_AT(ObjectsRecord, nRH)},     {"LH", FIELD_AT(ObjectsRecord, nLH)},
            {"SH", FIELD_AT(ObjectsRecord, nSH)},
        };
        for (const auto& [name, offset] : bytes2)
            l.add(name, FIELD_BYTE, offset);
        // Headings count from 1 but the array from 0: S1 fills nS[0] at offset 345 and S8 fills
        // nS[7] at 352.
        l.addSeries("S%d", 1, 8, FIELD_BYTE, FIELD_AT(ObjectsRecord, nS), 1);
        const std::pair<const char*, std::uint32_t> bytes3[] = {
            {"TotalPieces", FIELD_AT(ObjectsRecord, nTotalPieces)},
            {"XSpace", FIELD_AT(ObjectsRecord, nXSpace)},
            {"YSpace", FIELD_AT(ObjectsRecord, nYSpace)},
            {"Red", FIELD_AT(ObjectsRecord, nRed)},
            {"Green", FIELD_AT(ObjectsRecord, nGreen)},
            {"Blue", FIELD_AT(ObjectsRecord, nBlue)},
            {"SubClass", FIELD_AT(ObjectsRecord, nSubClass)},
        };
        for (const auto& [name, offset] : bytes3)
            l.add(name, FIELD_BYTE, offset);
        l.add("NameOffset", FIELD_DWORD, FIELD_AT(ObjectsRecord, dwNameOffset));
        const std::pair<const char*, std::uint32_t> bytes4[] = {
            {"MonsterOK", FIELD_AT(ObjectsRecord, nMonsterOK)},
            {"OperateRange", FIELD_AT(ObjectsRecord, nOperateRange)},
            {"ShrineFunction", FIELD_AT(ObjectsRecord, nShrineFunction)},
            {"Act", FIELD_AT(ObjectsRecord, nAct)},
            {"Lockable", FIELD_AT(ObjectsRecord, nLockable)},
            {"Gore", FIELD_AT(ObjectsRecord, nGore)},
            {"Restore", FIELD_AT(ObjectsRecord, nRestore)},
            {"RestoreVirgins", FIELD_AT(ObjectsRecord, nRestoreVirgins)},
            {"Sync", FIELD_AT(ObjectsRecord, nSync)},
        };
        for (const auto& [name, offset] : bytes4)
            l.add(name, FIELD_BYTE, offset);
        // Unlike S, these headings count from 0, so Parm0 is dwParm[0] at 376 and Parm7 is
        // dwParm[7] at 404.
        l.addSeries("Parm%d", 0, 8, FIELD_DWORD, FIELD_AT(ObjectsRecord, dwParm), 4);
        const std::pair<const char*, std::uint32_t> bytes5[] = {
            {"nTgtFX", FIELD_AT(ObjectsRecord, nTgtFX)},
            {"nTgtFY", FIELD_AT(ObjectsRecord, nTgtFY)},
            {"nTgtBX", FIELD_AT(ObjectsRecord, nTgtBX)},
            {"nTgtBY", FIELD_AT(ObjectsRecord, nTgtBY)},
            {"Damage", FIELD_AT(ObjectsRecord, nDamage)},
            {"CollisionSubst", FIELD_AT(ObjectsRecord, nCollisionSubst)},
        };
        for (const auto& [name, offset] : bytes5)
            l.add(name, FIELD_BYTE, offset);
        l.add("Left", FIELD_DWORD, FIELD_AT(ObjectsRecord, dwLeft));
        l.add("Top", FIELD_DWORD, FIELD_AT(ObjectsRecord, dwTop));
        l.add("Width", FIELD_DWORD, FIELD_AT(ObjectsRecord, dwWidth));
        l.add("Height", FIELD_DWORD, FIELD_AT(ObjectsRecord, dwHeight));
        const std::pair<const char*, std::uint32_t> bytes6[] = {
            {"Beta", FIELD_AT(ObjectsRecord, nBeta)},
            {"InitFn", FIELD_AT(ObjectsRecord, nInitFn)},
            {"PopulateFn", FIELD_AT(ObjectsRecord, nPopulateFn)},
            {"OperateFn", FIELD_AT(ObjectsRecord, nOperateFn)},
            {"ClientFn", FIELD_AT(ObjectsRecord, nClientFn)},
            {"Overlay", FIELD_AT(ObjectsRecord, nOverlay)},
            {"BlockMissile", FIELD_AT(ObjectsRecord, nBlockMissile)},
            {"DrawUnder", FIELD_AT(ObjectsRecord, nDrawUnder)},
            {"OpenWarp", FIELD_AT(ObjectsRecord, nOpenWarp)},
        };
        for (const auto& [name, offset] : bytes6)
            l.add(name, FIELD_BYTE, offset);
        l.add("AutoMap", FIELD_DWORD, FIELD_AT(ObjectsRecord, dwAutoMap));
        // Comes after the last column; a new column belongs above it.
        l.finish();
        return l;
    }();
    return list.defs();
}

const ColumnDef* sObjGroupColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // The three series are parallel arrays joined by their number. Member 2 has its ID at
        // offset 8, its density at 34 and its probability at 42.
        l.addSeries("ID%d", 0, OBJGROUP_MEMBERS, FIELD_DWORD, offsetof(ObjGroupRecord, dwId), 4);
        l.addSeries("DENSITY%d", 0, OBJGROUP_MEMBERS, FIELD_BYTE, offsetof(ObjGroupRecord, nDensity), 1);
        l.addSeries("PROB%d", 0, OBJGROUP_MEMBERS, FIELD_BYTE, offsetof(ObjGroupRecord, nProb), 1);
        l.add("SHRINES", FIELD_BYTE, offsetof(ObjGroupRecord, nShrines));
        l.add("WELLS", FIELD_BYTE, offsetof(ObjGroupRecord, nWells));
        l.finish();
        return l;
    }();
    return list.defs();
}

// Entries give heading, type, text limit, offset and index slot. The limits 31 and 127 are one
// below the array sizes, for the terminator. The end entry must stay last, because the loader is
// given no column count.
const ColumnDef sShrinesColumns[] = {
    {"Code", FIELD_BYTE, 0, offsetof(ShrinesRecord, nCode), nullptr},
    {"Arg0", FIELD_DWORD, 0, offsetof(ShrinesRecord, dwArg0), nullptr},
    {"Arg1", FIELD_DWORD, 0, offsetof(ShrinesRecord, dwArg1), nullptr},
    {"Duration in frames", FIELD_DWORD, 0, offsetof(ShrinesRecord, dwDurationInFrames), nullptr},
    {"reset time in minutes", FIELD_BYTE, 0, offsetof(ShrinesRecord, nResetTimeInMinutes), nullptr},
    {"rarity", FIELD_BYTE, 0, offsetof(ShrinesRecord, nRarity), nullptr},
    {"view name", FIELD_ASCII, 31, offsetof(ShrinesRecord, szViewName), nullptr},
    {"niftyphrase", FIELD_ASCII, 127, offsetof(ShrinesRecord, szNiftyPhrase), nullptr},
    {"effectclass", FIELD_BYTE, 0, offsetof(ShrinesRecord, nEffectClass), nullptr},
    {"LevelMin", FIELD_DWORD, 0, offsetof(ShrinesRecord, dwLevelMin), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

} // namespace

// Returns 1 on success and 0 when the table can't be loaded. The old rows are freed before the
// attempt, so a failure does not bring them back.
int DataTblsLoadObjects(HZARCHIVE archive)
{
    DataTblsFreeObjects();
    std::int32_t count = 0;
    auto* rows = static_cast<ObjectsRecord*>(
        DataTblsLoadTable(archive, "objects", sObjectsColumns(), &count, OBJECTS_RECORD_SIZE));
    if (!rows)
        return 0;
    // Without string tables the load still succeeds, but the shown names stay empty until the
    // objects are loaded again.
    const bool strings = StringTableIsLoaded();
    for (std::int32_t i = 0; i < count; ++i)
    {
        ObjectsRecord& row = rows[i];
        // No column fills this field, so it is cleared here; a key without a string then gives an
        // empty name.
        std::memset(row.wszName, 0, sizeof row.wszName);
        // The name is read within its field, and the shown name keeps its terminator.
        char key[sizeof row.szName + 1] = {};
        // A name may fill all 64 bytes with no terminator. The key has a 65th byte, zero from its
        // initialiser, that ends the string for the lookup.
        std::memcpy(key, row.szName, sizeof row.szName);
        const UChar* shown = nullptr;
        if (strings && StringTableLookupKey(key, &shown) && shown)
            UnicodeCopyN(row.wszName, shown, OBJECT_SHOWN_NAME_CHARS - 1);
        // Scales in place, so it may run just once per loaded row: 10 frames become 2560, and a
        // second pass would give 655360. Multiplying as unsigned makes a large count wrap instead
        // of being signed overflow, which is undefined.
        for (std::int32_t& frames : row.dwFrameCnt)
            frames = static_cast<std::int32_t>(static_cast<std::uint32_t>(frames) * OBJECT_FRAME_SCALE);
    }
    // The state takes the rows after names and frame counts are finished, so getters don't meet
    // half-converted records.
    sObjectsState.objects = rows;
    sObjectsState.objectCount = count;
    return 1;
}

// The rows need no work after loading, so pointer and count go straight into the state, and a
// non-null pointer means success.
int DataTblsLoadObjGroups(HZARCHIVE archive)
{
    DataTblsFreeObjGroups();
    sObjectsState.groups = static_cast<ObjGroupRecord*>(DataTblsLoadTable(
        archive, "objgroup", sObjGroupColumns(), &sObjectsState.groupCount, OBJGROUP_RECORD_SIZE));
    return sObjectsState.groups != nullptr;
}

int DataTblsLoadShrines(HZARCHIVE archive)
{
    DataTblsFreeShrines();
    sObjectsState.shrines = static_cast<ShrinesRecord*>(
        DataTblsLoadTable(archive, "shrines", sShrinesColumns, &sObjectsState.shrineCount, SHRINES_RECORD_SIZE));
    return sObjectsState.shrines != nullptr;
}

// Pointers from DataTblsGetObjectRecord dangle after this.
void DataTblsFreeObjects() { TableFreeRows(sObjectsState.objects, sObjectsState.objectCount); }

void DataTblsFreeObjGroups() { TableFreeRows(sObjectsState.groups, sObjectsState.groupCount); }

void DataTblsFreeShrines() { TableFreeRows(sObjectsState.shrines, sObjectsState.shrineCount); }

// The class is the row number, counted from 0. With 5 rows, 4 is the last valid class, while 5 and
// -1 are logged and give null.
const ObjectsRecord* DataTblsGetObjectRecord(std::int32_t objectClass)
{
    if (objectClass < 0 || objectClass >= sObjectsState.objectCount)
    {
        LogMessage("object class %d is outside the objects table", objectClass);
        return nullptr;
    }
    return &sObjectsState.objects[objectClass];
}

std::int32_t DataTblsGetObjectCount() { return sObjectsState.objectCount; }

// A bad group number gives null without a log line, so the caller has to test the result.
const ObjGroupRecord* DataTblsGetObjGroupRecord(std::int32_t group)
{
    if (group < 0 || group >= sObjectsState.groupCount)
        return nullptr;
    return &sObjectsState.groups[group];
}

const ShrinesRecord* DataTblsGetShrineRecord(std::int32_t shrine)
{
    if (shrine < 0 || shrine >= sObjectsState.shrineCount)
    {
        LogMessage("shrine %d is outside the shrines table", shrine);
        return nullptr;
    }
    return &sObjectsState.shrines[shrine];
}

std::int32_t DataTblsGetShrineCount() { return sObjectsState.shrineCount; }
