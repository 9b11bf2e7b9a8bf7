#include "tables/objects.h"

#include <cstring>

#include "lang/string_table.h"
#include "tables/column_list.h"
#include "tables/data_tbls.h"
#include "util/log_thread.h"

namespace
{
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

#define OBJECTS_AT(field) static_cast<std::uint32_t>(offsetof(ObjectsRecord, field))

const ColumnDef* sObjectsColumns()
{
    static ColumnList list = [] {
        ColumnList l;
        l.add("Name", FIELD_ASCII, OBJECTS_AT(szName), nullptr, 63);
        l.add("Token", FIELD_ASCII, OBJECTS_AT(szToken), nullptr, 2);
        l.add("SpawnMax", FIELD_BYTE, OBJECTS_AT(nSpawnMax));
        l.addSeries("Selectable%d", 0, OBJECT_MODES, FIELD_BYTE, OBJECTS_AT(nSelectable), 1);
        l.add("TrapProb", FIELD_BYTE, OBJECTS_AT(nTrapProb));
        l.add("SizeX", FIELD_DWORD, OBJECTS_AT(dwSizeX));
        l.add("SizeY", FIELD_DWORD, OBJECTS_AT(dwSizeY));
        l.addSeries("FrameCnt%d", 0, OBJECT_MODES, FIELD_DWORD, OBJECTS_AT(dwFrameCnt), 4);
        l.addSeries("FrameDelta%d", 0, OBJECT_MODES, FIELD_WORD, OBJECTS_AT(wFrameDelta), 2);
        l.addSeries("CycleAnim%d", 0, OBJECT_MODES, FIELD_BYTE, OBJECTS_AT(nCycleAnim), 1);
        l.addSeries("Lit%d", 0, OBJECT_MODES, FIELD_BYTE, OBJECTS_AT(nLit), 1);
        l.addSeries("BlocksLight%d", 0, OBJECT_MODES, FIELD_BYTE, OBJECTS_AT(nBlocksLight), 1);
        l.addSeries("HasCollision%d", 0, OBJECT_MODES, FIELD_BYTE, OBJECTS_AT(nHasCollision), 1);
        l.add("IsAttackable0", FIELD_BYTE, OBJECTS_AT(nIsAttackable0));
        l.addSeries("Start%d", 0, OBJECT_MODES, FIELD_BYTE, OBJECTS_AT(nStart), 1);
        l.addSeries("OrderFlag%d", 0, OBJECT_MODES, FIELD_BYTE, OBJECTS_AT(nOrderFlag), 1);
        const std::pair<const char*, std::uint32_t> bytes1[] = {
            {"EnvEffect", OBJECTS_AT(nEnvEffect)},     {"IsDoor", OBJECTS_AT(nIsDoor)},
            {"BlocksVis", OBJECTS_AT(nBlocksVis)},     {"Orientation", OBJECTS_AT(nOrientation)},
            {"PreOperate", OBJECTS_AT(nPreOperate)},   {"Trans", OBJECTS_AT(nTrans)},
        };
        for (const auto& [name, offset] : bytes1)
            l.add(name, FIELD_BYTE, offset);
        l.addSeries("Mode%d", 0, OBJECT_MODES, FIELD_BYTE, OBJECTS_AT(nMode), 1);
        l.add("Xoffset", FIELD_DWORD, OBJECTS_AT(dwXoffset));
        l.add("Yoffset", FIELD_DWORD, OBJECTS_AT(dwYoffset));
        const std::pair<const char*, std::uint32_t> bytes2[] = {
            {"Draw", OBJECTS_AT(nDraw)}, {"HD", OBJECTS_AT(nHD)}, {"TR", OBJECTS_AT(nTR)}, {"LG", OBJECTS_AT(nLG)},
            {"RA", OBJECTS_AT(nRA)},     {"LA", OBJECTS_AT(nLA)}, {"RH", OBJECTS_AT(nRH)}, {"LH", OBJECTS_AT(nLH)},
            {"SH", OBJECTS_AT(nSH)},
        };
        for (const auto& [name, offset] : bytes2)
            l.add(name, FIELD_BYTE, offset);
        l.addSeries("S%d", 1, 8, FIELD_BYTE, OBJECTS_AT(nS), 1);
        const std::pair<const char*, std::uint32_t> bytes3[] = {
            {"TotalPieces", OBJECTS_AT(nTotalPieces)}, {"XSpace", OBJECTS_AT(nXSpace)},
            {"YSpace", OBJECTS_AT(nYSpace)},           {"Red", OBJECTS_AT(nRed)},
            {"Green", OBJECTS_AT(nGreen)},             {"Blue", OBJECTS_AT(nBlue)},
            {"SubClass", OBJECTS_AT(nSubClass)},
        };
        for (const auto& [name, offset] : bytes3)
            l.add(name, FIELD_BYTE, offset);
        l.add("NameOffset", FIELD_DWORD, OBJECTS_AT(dwNameOffset));
        const std::pair<const char*, std::uint32_t> bytes4[] = {
            {"MonsterOK", OBJECTS_AT(nMonsterOK)},           {"OperateRange", OBJECTS_AT(nOperateRange)},
            {"ShrineFunction", OBJECTS_AT(nShrineFunction)}, {"Act", OBJECTS_AT(nAct)},
            {"Lockable", OBJECTS_AT(nLockable)},             {"Gore", OBJECTS_AT(nGore)},
            {"Restore", OBJECTS_AT(nRestore)},               {"RestoreVirgins", OBJECTS_AT(nRestoreVirgins)},
            {"Sync", OBJECTS_AT(nSync)},
        };
        for (const auto& [name, offset] : bytes4)
            l.add(name, FIELD_BYTE, offset);
        l.addSeries("Parm%d", 0, 8, FIELD_DWORD, OBJECTS_AT(dwParm), 4);
        const std::pair<const char*, std::uint32_t> bytes5[] = {
            {"nTgtFX", OBJECTS_AT(nTgtFX)}, {"nTgtFY", OBJECTS_AT(nTgtFY)},
            {"nTgtBX", OBJECTS_AT(nTgtBX)}, {"nTgtBY", OBJECTS_AT(nTgtBY)},
            {"Damage", OBJECTS_AT(nDamage)}, {"CollisionSubst", OBJECTS_AT(nCollisionSubst)},
        };
        for (const auto& [name, offset] : bytes5)
            l.add(name, FIELD_BYTE, offset);
        l.add("Left", FIELD_DWORD, OBJECTS_AT(dwLeft));
        l.add("Top", FIELD_DWORD, OBJECTS_AT(dwTop));
        l.add("Width", FIELD_DWORD, OBJECTS_AT(dwWidth));
        l.add("Height", FIELD_DWORD, OBJECTS_AT(dwHeight));
        const std::pair<const char*, std::uint32_t> bytes6[] = {
            {"Beta", OBJECTS_AT(nBeta)},         {"InitFn", OBJECTS_AT(nInitFn)},
            {"PopulateFn", OBJECTS_AT(nPopulateFn)}, {"OperateFn", OBJECTS_AT(nOperateFn)},
            {"ClientFn", OBJECTS_AT(nClientFn)}, {"Overlay", OBJECTS_AT(nOverlay)},
            {"BlockMissile", OBJECTS_AT(nBlockMissile)}, {"DrawUnder", OBJECTS_AT(nDrawUnder)},
            {"OpenWarp", OBJECTS_AT(nOpenWarp)},
        };
        for (const auto& [name, offset] : bytes6)
            l.add(name, FIELD_BYTE, offset);
        l.add("AutoMap", FIELD_DWORD, OBJECTS_AT(dwAutoMap));
        l.finish();
        return l;
    }();
    return list.defs();
}

const ColumnDef* sObjGroupColumns()
{
    static ColumnList list = [] {
        ColumnList l;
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

template <typename Record>
void sFree(Record*& rows, std::int32_t& count)
{
    DataTblsFreeTable(rows);
    rows = nullptr;
    count = 0;
}
} // namespace

int DataTblsLoadObjects(HZARCHIVE archive)
{
    DataTblsFreeObjects();
    std::int32_t count = 0;
    auto* rows = static_cast<ObjectsRecord*>(
        DataTblsLoadTable(archive, "objects", sObjectsColumns(), &count, OBJECTS_RECORD_SIZE));
    if (!rows)
        return 0;
    const bool strings = StringTableIsLoaded();
    for (std::int32_t i = 0; i < count; ++i)
    {
        ObjectsRecord& row = rows[i];
        std::memset(row.wszName, 0, sizeof row.wszName);
        // The name is read within its field, and the shown name keeps its terminator.
        char key[sizeof row.szName + 1] = {};
        std::memcpy(key, row.szName, sizeof row.szName);
        const UChar* shown = nullptr;
        if (strings && StringTableLookupKey(key, &shown) && shown)
            UnicodeCopyN(row.wszName, shown, OBJECT_SHOWN_NAME_CHARS - 1);
        for (std::int32_t& frames : row.dwFrameCnt)
            frames = static_cast<std::int32_t>(static_cast<std::uint32_t>(frames) * OBJECT_FRAME_SCALE);
    }
    sObjectsState.objects = rows;
    sObjectsState.objectCount = count;
    return 1;
}

int DataTblsLoadObjGroups(HZARCHIVE archive)
{
    DataTblsFreeObjGroups();
    sObjectsState.groups = static_cast<ObjGroupRecord*>(
        DataTblsLoadTable(archive, "objgroup", sObjGroupColumns(), &sObjectsState.groupCount, OBJGROUP_RECORD_SIZE));
    return sObjectsState.groups != nullptr;
}

int DataTblsLoadShrines(HZARCHIVE archive)
{
    DataTblsFreeShrines();
    sObjectsState.shrines = static_cast<ShrinesRecord*>(
        DataTblsLoadTable(archive, "shrines", sShrinesColumns, &sObjectsState.shrineCount, SHRINES_RECORD_SIZE));
    return sObjectsState.shrines != nullptr;
}

void DataTblsFreeObjects()
{
    sFree(sObjectsState.objects, sObjectsState.objectCount);
}

void DataTblsFreeObjGroups()
{
    sFree(sObjectsState.groups, sObjectsState.groupCount);
}

void DataTblsFreeShrines()
{
    sFree(sObjectsState.shrines, sObjectsState.shrineCount);
}

const ObjectsRecord* DataTblsGetObjectRecord(std::int32_t objectClass)
{
    if (objectClass < 0 || objectClass >= sObjectsState.objectCount)
    {
        LogMessage("object class %d is outside the objects table", objectClass);
        return nullptr;
    }
    return &sObjectsState.objects[objectClass];
}

std::int32_t DataTblsGetObjectCount()
{
    return sObjectsState.objectCount;
}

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

std::int32_t DataTblsGetShrineCount()
{
    return sObjectsState.shrineCount;
}
