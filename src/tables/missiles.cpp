// The missile table: column definitions, compiling and installing rows, the clamp applied
// to every load, and the formula callbacks of its calc columns.
#include "tables/missiles.h"
#include "tables/column_list.h"
#include "tables/table_slot.h"

#include <cstring>
#include <initializer_list>

#include "platform/crt.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "util/formula.h"
#include "util/mem.h"

namespace
{
// One instance serves the whole program. Rows and count are replaced together on each load, while
// the index, the code buffer and the links stay until they are freed or set again.
struct MissilesState
{
    // Null exactly when count is 0, so a range check against count also covers the empty table.
    MissilesRecord* rows; // MemAlloc'd
    std::int32_t count;
    ExcelIndex* index;
    // Takes the compiled formulas while links.code is null; sCode() makes the choice.
    MissilesCode ownCode;
    // A copy of the caller's struct. The indexes it points to are borrowed and not freed here, but
    // the data of a linked code buffer is freed by DataTblsFreeMissiles.
    MissilesLinks links;
};

MissilesState sMissilesState{};

// Calc columns carry a function here instead of an index: the column's text is handed to
// DataTblsMissileCalcCompile, which writes the field itself.
constexpr ExcelLink sCalc{static_cast<ExcelParseFunc>(DataTblsMissileCalcCompile)};
// These point at the slots, not at the indexes. The column list is built once, while the index and
// links may be created, replaced or cleared later, and the extra level lets the same list follow
// those changes.
ExcelIndex** const sIndex = &sMissilesState.index;
ExcelIndex** const sSounds = &sMissilesState.links.sounds;
ExcelIndex** const sOverlays = &sMissilesState.links.overlays;
ExcelIndex** const sElemTypes = &sMissilesState.links.elemTypes;
ExcelIndex** const sSkillNames = &sMissilesState.links.skillNames;

// The same definitions drive both the text compile and the walk over compiled rows, so a change to
// a column affects both ways of loading.
const ColumnDef* sMissilesColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // For the FIELD_BIT columns the third value is the bit number. Numbers 0 to 15 are each
        // used once in wFlags, so a new flag may not reuse one. "Missile" works on the same index
        // that ExplosionMissile and the sub-missile columns look names up in, which lets one
        // missile refer to another.
        l.add({
            {"Missile", FIELD_NAME_ADD_WORD, 0, FIELD_AT(MissilesRecord, wMissile), sIndex},
            {"LastCollide", FIELD_BIT, 0, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"Explosion", FIELD_BIT, 1, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"Pierce", FIELD_BIT, 2, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"CanSlow", FIELD_BIT, 3, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"CanDestroy", FIELD_BIT, 4, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"ClientSend", FIELD_BIT, 5, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"GetHit", FIELD_BIT, 6, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"SoftHit", FIELD_BIT, 7, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"ApplyMastery", FIELD_BIT, 8, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"ReturnFire", FIELD_BIT, 9, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"Town", FIELD_BIT, 10, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"SrcTown", FIELD_BIT, 11, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"NoMultiShot", FIELD_BIT, 12, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"NoUniqueMod", FIELD_BIT, 13, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"Half2HSrc", FIELD_BIT, 14, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"MissileSkill", FIELD_BIT, 15, FIELD_AT(MissilesRecord, wFlags), nullptr},
            {"pCltDoFunc", FIELD_WORD, 0, FIELD_AT(MissilesRecord, wCltDoFunc), nullptr},
            {"pCltHitFunc", FIELD_WORD, 0, FIELD_AT(MissilesRecord, wCltHitFunc), nullptr},
            {"pSrvDoFunc", FIELD_WORD, 0, FIELD_AT(MissilesRecord, wSrvDoFunc), nullptr},
            {"pSrvHitFunc", FIELD_WORD, 0, FIELD_AT(MissilesRecord, wSrvHitFunc), nullptr},
            {"pSrvDmgFunc", FIELD_WORD, 0, FIELD_AT(MissilesRecord, wSrvDmgFunc), nullptr},
            {"TravelSound", FIELD_NAME_WORD, 0, FIELD_AT(MissilesRecord, wTravelSound), sSounds},
            {"HitSound", FIELD_NAME_WORD, 0, FIELD_AT(MissilesRecord, wHitSound), sSounds},
            {"ExplosionMissile", FIELD_NAME_WORD, 0, FIELD_AT(MissilesRecord, wExplosionMissile), sIndex},
        });
        // Stands for the columns SubMissile1 to SubMissile3. The element size is the stride, so
        // SubMissile1 fills wSubMissile[0] and SubMissile3 fills wSubMissile[2].
        l.addSeries("SubMissile%d", 1, 3, FIELD_NAME_WORD, FIELD_AT(MissilesRecord, wSubMissile),
                    sizeof MissilesRecord::wSubMissile[0], sIndex);
        l.addSeries("CltSubMissile%d", 1, 3, FIELD_NAME_WORD, FIELD_AT(MissilesRecord, wCltSubMissile),
                    sizeof MissilesRecord::wCltSubMissile[0], sIndex);
        l.addSeries("HitSubMissile%d", 1, 4, FIELD_NAME_WORD, FIELD_AT(MissilesRecord, wHitSubMissile),
                    sizeof MissilesRecord::wHitSubMissile[0], sIndex);
        l.addSeries("CltHitSubMissile%d", 1, 4, FIELD_NAME_WORD, FIELD_AT(MissilesRecord, wCltHitSubMissile),
                    sizeof MissilesRecord::wCltHitSubMissile[0], sIndex);
        l.add({
            {"ProgSound", FIELD_NAME_WORD, 0, FIELD_AT(MissilesRecord, wProgSound), sSounds},
            {"ProgOverlay", FIELD_NAME_WORD, 0, FIELD_AT(MissilesRecord, wProgOverlay), sOverlays},
        });
        l.addSeries("Param%d", 1, 5, FIELD_DWORD, FIELD_AT(MissilesRecord, nParam),
                    sizeof MissilesRecord::nParam[0]);
        // The pattern has to match the heading in the text, which is shorter than the field's
        // name: "sHitPar" fills nSrvHitParam, and "cHitPar" below fills nCltHitParam.
        l.addSeries("sHitPar%d", 1, 3, FIELD_DWORD, FIELD_AT(MissilesRecord, nSrvHitParam),
                    sizeof MissilesRecord::nSrvHitParam[0]);
        l.addSeries("CltParam%d", 1, 5, FIELD_DWORD, FIELD_AT(MissilesRecord, nCltParam),
                    sizeof MissilesRecord::nCltParam[0]);
        l.addSeries("cHitPar%d", 1, 3, FIELD_DWORD, FIELD_AT(MissilesRecord, nCltHitParam),
                    sizeof MissilesRecord::nCltHitParam[0]);
        l.addSeries("dParam%d", 1, 2, FIELD_DWORD, FIELD_AT(MissilesRecord, nDmgParam),
                    sizeof MissilesRecord::nDmgParam[0]);
        // A calc field doesn't hold the formula or its value but a 32-bit offset into the code
        // buffer, or -1 for no formula. sPut32 writes four bytes, so each of these fields must be
        // that wide.
        l.add({
            {"SrvCalc1", FIELD_CALC, 0, FIELD_AT(MissilesRecord, nSrvCalc), sCalc},
            {"CltCalc1", FIELD_CALC, 0, FIELD_AT(MissilesRecord, nCltCalc), sCalc},
            {"SHitCalc1", FIELD_CALC, 0, FIELD_AT(MissilesRecord, nSrvHitCalc), sCalc},
            {"CHitCalc1", FIELD_CALC, 0, FIELD_AT(MissilesRecord, nCltHitCalc), sCalc},
            {"DmgCalc1", FIELD_CALC, 0, FIELD_AT(MissilesRecord, nDmgCalc), sCalc},
            {"HitClass", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nHitClass), nullptr},
            {"Range", FIELD_WORD, 0, FIELD_AT(MissilesRecord, nRange), nullptr},
            {"LevRange", FIELD_WORD, 0, FIELD_AT(MissilesRecord, nLevRange), nullptr},
            {"Vel", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nVel), nullptr},
            {"VelLev", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nVelLev), nullptr},
            {"MaxVel", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nMaxVel), nullptr},
            {"Accel", FIELD_WORD, 0, FIELD_AT(MissilesRecord, nAccel), nullptr},
            {"animrate", FIELD_WORD, 0, FIELD_AT(MissilesRecord, nAnimRate), nullptr},
            {"xoffset", FIELD_WORD, 0, FIELD_AT(MissilesRecord, nXOffset), nullptr},
            {"yoffset", FIELD_WORD, 0, FIELD_AT(MissilesRecord, nYOffset), nullptr},
            {"zoffset", FIELD_WORD, 0, FIELD_AT(MissilesRecord, nZOffset), nullptr},
            {"HitFlags", FIELD_UDWORD, 0, FIELD_AT(MissilesRecord, dwHitFlags), nullptr},
            {"ResultFlags", FIELD_WORD, 0, FIELD_AT(MissilesRecord, nResultFlags), nullptr},
            {"KnockBack", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nKnockBack), nullptr},
            {"MinDamage", FIELD_DWORD, 0, FIELD_AT(MissilesRecord, nMinDamage), nullptr},
            {"MaxDamage", FIELD_DWORD, 0, FIELD_AT(MissilesRecord, nMaxDamage), nullptr},
        });
        l.addSeries("MinLevDam%d", 1, 5, FIELD_DWORD, FIELD_AT(MissilesRecord, nMinLevDam),
                    sizeof MissilesRecord::nMinLevDam[0]);
        l.addSeries("MaxLevDam%d", 1, 5, FIELD_DWORD, FIELD_AT(MissilesRecord, nMaxLevDam),
                    sizeof MissilesRecord::nMaxLevDam[0]);
        // EType is looked up through links.elemTypes, so that link has to be set before the text
        // is compiled.
        l.add({
            {"DmgSymPerCalc", FIELD_CALC, 0, FIELD_AT(MissilesRecord, nDmgSymPerCalc), sCalc},
            {"EType", FIELD_CODE_BYTE, 0, FIELD_AT(MissilesRecord, nElemType), sElemTypes},
            {"EMin", FIELD_DWORD, 0, FIELD_AT(MissilesRecord, nElemMin), nullptr},
            {"EMax", FIELD_DWORD, 0, FIELD_AT(MissilesRecord, nElemMax), nullptr},
        });
        l.addSeries("MinELev%d", 1, 5, FIELD_DWORD, FIELD_AT(MissilesRecord, nMinElemLev),
                    sizeof MissilesRecord::nMinElemLev[0]);
        l.addSeries("MaxELev%d", 1, 5, FIELD_DWORD, FIELD_AT(MissilesRecord, nMaxElemLev),
                    sizeof MissilesRecord::nMaxElemLev[0]);
        l.add({
            {"EDmgSymPerCalc", FIELD_CALC, 0, FIELD_AT(MissilesRecord, nElemDmgSymPerCalc), sCalc},
            {"ELen", FIELD_DWORD, 0, FIELD_AT(MissilesRecord, nElemLen), nullptr},
        });
        l.addSeries("ELevLen%d", 1, 3, FIELD_DWORD, FIELD_AT(MissilesRecord, nElemLevLen),
                    sizeof MissilesRecord::nElemLevLen[0]);
        // CelFile's limit is one less than MISSILES_CEL_FILE_SIZE, which leaves a byte for the
        // closing zero. CollideType is stored as read and limited after the load. Skill needs
        // links.skillNames to be set first.
        l.add({
            {"CltSrcTown", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nCltSrcTown), nullptr},
            {"SrcDamage", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nSrcDamage), nullptr},
            {"SrcMissDmg", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nSrcMissDmg), nullptr},
            {"Holy", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nHoly), nullptr},
            {"Light", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nLight), nullptr},
            {"Flicker", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nFlicker), nullptr},
            {"Red", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nRed), nullptr},
            {"Green", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nGreen), nullptr},
            {"Blue", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nBlue), nullptr},
            {"InitSteps", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nInitSteps), nullptr},
            {"Activate", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nActivate), nullptr},
            {"LoopAnim", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nLoopAnim), nullptr},
            {"CelFile", FIELD_ASCII, MISSILES_CEL_FILE_SIZE - 1, FIELD_AT(MissilesRecord, szCelFile), nullptr},
            {"AnimLen", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nAnimLen), nullptr},
            {"RandStart", FIELD_DWORD, 0, FIELD_AT(MissilesRecord, nRandStart), nullptr},
            {"SubLoop", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nSubLoop), nullptr},
            {"SubStart", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nSubStart), nullptr},
            {"SubStop", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nSubStop), nullptr},
            {"CollideType", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nCollideType), nullptr},
            {"Collision", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nCollision), nullptr},
            {"ClientCol", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nClientCol), nullptr},
            {"CollideKill", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nCollideKill), nullptr},
            {"CollideFriend", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nCollideFriend), nullptr},
            {"NextHit", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nNextHit), nullptr},
            {"NextDelay", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nNextDelay), nullptr},
            {"Size", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nSize), nullptr},
            {"ToHit", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nToHit), nullptr},
            {"AlwaysExplode", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nAlwaysExplode), nullptr},
            {"Trans", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nTrans), nullptr},
            {"Qty", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nQty), nullptr},
            {"SpecialSetup", FIELD_DWORD, 0, FIELD_AT(MissilesRecord, nSpecialSetup), nullptr},
            {"Skill", FIELD_NAME_WORD, 0, FIELD_AT(MissilesRecord, wSkill), sSkillNames},
            {"HitShift", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nHitShift), nullptr},
            {"DamageRate", FIELD_DWORD, 0, FIELD_AT(MissilesRecord, nDamageRate), nullptr},
            {"NumDirections", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nNumDirections), nullptr},
            {"AnimSpeed", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nAnimSpeed), nullptr},
            {"LocalBlood", FIELD_BYTE, 0, FIELD_AT(MissilesRecord, nLocalBlood), nullptr},
        });
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}
// Can be called again with nothing loaded. Setting count to 0 makes DataTblsGetMissilesRecord
// refuse every row. The index and the code buffer are left alone.
void sFreeRows()
{
    if (sMissilesState.rows)
        MEM_FREE(sMissilesState.rows);
    sMissilesState.rows = nullptr;
    sMissilesState.count = 0;
}

// Chosen anew at each call, so a link change redirects later reads too. Offsets in loaded rows
// belong to the buffer that was in use when they were compiled; keep the same link from compiling
// until the rows are freed.
MissilesCode* sCode() { return sMissilesState.links.code ? sMissilesState.links.code : &sMissilesState.ownCode; }

// Writes the low byte first whatever the machine's byte order, and a byte at a time, so the field
// needs no alignment. 300 becomes 2C 01 00 00 and -1 becomes FF FF FF FF.
void sPut32(void* field, std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    auto* p = static_cast<std::uint8_t*>(field);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// The calc tables are keyed by packed codes, not by full names, so the name is packed before the
// search.
std::int32_t sFindCalcCode(const ExcelIndex* index, const char* name)
{
    return ExcelIndexFind(index, ExcelMakeCode(name));
}
} // namespace

// Null clears every link. The struct is copied and may go away after the call, but the indexes and
// the code buffer it points to must outlive their use here. No buffer is freed or moved by a
// change of links.
void DataTblsSetMissilesLinks(const MissilesLinks* links)
{
    sMissilesState.links = links ? *links : MissilesLinks{};
}

const ColumnDef* DataTblsGetMissilesColumnDefs() { return sMissilesColumns(); }

// Created on first request, so another table can take the index before any missile is loaded. The
// pointer holds until DataTblsFreeMissiles; after that it is stale and the next call makes a new
// index.
ExcelIndex* DataTblsGetMissilesIndex()
{
    if (!sMissilesState.index)
        sMissilesState.index = ExcelCreateIndex(__FILE__, __LINE__);
    return sMissilesState.index;
}

// The old rows go first, so a failure at any later step leaves an empty table and not the previous
// one.
bool DataTblsCompileMissilesText(char* buffer, std::uint32_t size)
{
    sFreeRows();
    // The columns read the index through sIndex, so it has to exist before the compile starts.
    DataTblsGetMissilesIndex();
    TableText* table = TableTextOpen(buffer, size);
    if (!table)
        return false;
    std::int32_t count = TableTextGetRowCount(table);
    // Multiplied in 64 bits so that a large row count can't wrap round to a small allocation. With
    // records of 400 bytes, for instance, 11 million rows would need 4.4 billion bytes, which
    // exceeds UINT32_MAX and is refused.
    std::uint64_t bytes = std::uint64_t(count) * MISSILES_RECORD_SIZE;
    if (count <= 0 || bytes > UINT32_MAX)
    {
        // The error is set after the close, so nothing the close does can replace it. A text
        // without rows counts as an error here, whereas DataTblsSetMissilesRows accepts zero bytes
        // as an empty table.
        TableTextClose(table);
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    auto* rows = static_cast<MissilesRecord*>(MEM_ALLOC(bytes, 0));
    // Any field that no column writes stays zero.
    std::memset(rows, 0, bytes);
    // Calls back into DataTblsMissileCalcCompile for the calc columns, which adds to the code
    // buffer as it goes. The rows stay local until this succeeds, so lookups made meanwhile still
    // see an empty table.
    int compiled = TableTextCompile(table, sMissilesColumns(), rows, count, MISSILES_RECORD_SIZE);
    TableTextClose(table);
    if (!compiled)
    {
        MEM_FREE(rows);
        return false;
    }
    sMissilesState.rows = rows;
    sMissilesState.count = count;
    DataTblsClampMissileCollideTypes(sMissilesState.rows, sMissilesState.count);
    return true;
}

// Copies the bytes; the caller keeps its own. The calc fields inside are offsets, so the matching
// formula code has to be present in the buffer from DataTblsGetMissilesCode before they are used.
bool DataTblsSetMissilesRows(const void* data, std::uint32_t size)
{
    // Checked before anything is freed, so a refused call keeps the rows already loaded. Three
    // records plus one stray byte is refused, not cut down to three.
    if (!data || size % MISSILES_RECORD_SIZE != 0 || size / MISSILES_RECORD_SIZE > INT32_MAX)
    {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    // Frees the old rows before the copy below, so data must not point into the table's own rows.
    sFreeRows();
    if (size == 0)
        return true;
    auto* rows = static_cast<MissilesRecord*>(MEM_ALLOC(size, 0));
    std::memcpy(rows, data, size);
    // Compiled files are little-endian, as this build is; the walk changes nothing here.
    ExcelWalkColumnDefs(sMissilesColumns(), rows, static_cast<std::int32_t>(size / MISSILES_RECORD_SIZE),
                        MISSILES_RECORD_SIZE);
    sMissilesState.rows = rows;
    sMissilesState.count = static_cast<std::int32_t>(size / MISSILES_RECORD_SIZE);
    DataTblsClampMissileCollideTypes(sMissilesState.rows, sMissilesState.count);
    return true;
}

// Null when the table is empty. The pointer is stale after the next load or free.
const MissilesRecord* DataTblsGetMissilesRows() { return sMissilesState.rows; }

std::int32_t DataTblsGetMissilesCount() { return sMissilesState.count; }

// Gives writable access to the buffer in use: the linked one if there is one, else the table's
// own.
MissilesCode* DataTblsGetMissilesCode() { return sCode(); }

// A value one above MISSILES_COLLIDE_TYPE_LAST becomes the last type; values up to it are kept.
// Null rows or a count of zero or less do nothing.
void DataTblsClampMissileCollideTypes(MissilesRecord* rows, std::int32_t count)
{
    for (std::int32_t i = 0; rows && i < count; ++i)
        if (rows[i].nCollideType > MISSILES_COLLIDE_TYPE_LAST)
            rows[i].nCollideType = MISSILES_COLLIDE_TYPE_LAST;
}

void DataTblsFreeMissiles()
{
    // The table's own buffer too, in case formulas went there before a buffer was handed in.
    for (MissilesCode* code : {sCode(), &sMissilesState.ownCode})
    {
        // Without a linked buffer both passes reach the same struct; the first empties it, so the
        // second finds null and doesn't free twice. A linked buffer is freed and emptied here as
        // well, so call this while the link is still set.
        if (code->data)
            MEM_FREE(code->data);
        *code = {};
    }
    sFreeRows();
    if (sMissilesState.index)
        ExcelFreeIndex(sMissilesState.index);
    // The columns see the null through sIndex, and DataTblsFindMissile returns -1 until a new
    // index is made.
    sMissilesState.index = nullptr;
}

const MissilesRecord* DataTblsGetMissilesRecord(std::int32_t row)
{
    // With three rows loaded, 0 to 2 are accepted, while -1 and 3 give null.
    if (row < 0 || row >= sMissilesState.count)
        return nullptr;
    return &sMissilesState.rows[row];
}

// Searches the index and not the rows, and doesn't check the result against the row count;
// DataTblsGetMissilesRecord does that.
std::int32_t DataTblsFindMissile(const char* name)
{
    if (!name || !sMissilesState.index)
        return -1;
    return ExcelCodeIndexFind(sMissilesState.index, name);
}

// The base velocity plus nVelLev times level, divided by MISSILES_VELOCITY_LEVEL_DIVISOR. A
// product equal to the divisor adds 1, and one just below it adds 0. nMaxVel isn't applied here,
// and an unknown row gives 0.
std::int32_t DataTblsGetMissileVelocity(std::int32_t row, std::int32_t level)
{
    const MissilesRecord* record = DataTblsGetMissilesRecord(row);
    if (!record)
        return 0;
    // Wide arithmetic: a level from a packet must not overflow; C++ division truncates.
    std::int64_t gained = std::int64_t{record->nVelLev} * level / MISSILES_VELOCITY_LEVEL_DIVISOR;
    return static_cast<std::int32_t>(record->nVel + gained);
}

// The -1 of a field without a formula ends up here as null with length 0. Otherwise length counts
// the bytes to the end of the buffer, not those of this one formula: size 100 and offset 40 give
// 60.
const std::uint8_t* DataTblsGetMissileCalcCode(std::int32_t offset, std::int32_t* length)
{
    const MissilesCode& code = *sCode();
    if (offset < 0 || !code.data || static_cast<std::uint32_t>(offset) >= code.size)
    {
        if (length)
            *length = 0;
        return nullptr;
    }
    if (length)
        *length = static_cast<std::int32_t>(code.size - static_cast<std::uint32_t>(offset));
    return code.data + offset;
}

// An empty cell and a formula that doesn't compile both end as -1; no error is passed back, so the
// load carries on.
void DataTblsMissileCalcCompile(const char* text, void* record, std::uint32_t offset, std::uint32_t /*length*/,
                                std::int32_t /*row*/, std::int32_t /*column*/)
{
    if (!record)
        return;
    auto* field = static_cast<std::uint8_t*>(record) + offset;
    std::int32_t result = -1;
    if (text && text[0])
    {
        // Compiled on the stack first, so a formula that fails adds nothing to the shared buffer.
        std::uint8_t scratch[FORMULA_TABLE_BUFFER];
        int written = FormulaCompile(text, scratch, FORMULA_TABLE_BUFFER, DataTblsMissileCalcFunction, nullptr,
                                     DataTblsMissileCalcResolve);
        if (written >= 1)
            result = DataTblsAppendCode(sCode(), scratch, static_cast<std::uint32_t>(written));
    }
    // Written even when there is no formula. The row was zeroed, and 0 is an offset that
    // DataTblsGetMissileCalcCode accepts, so leaving the field alone would point it at the start
    // of the buffer.
    sPut32(field, result);
}

// Returns the name's position in the list, ignoring case: "rand" gives 2, "MISS" gives 4, an
// unknown name -1. DataTblsMissileCalcResolve compares this number with MISSILES_CALC_SKILL and
// MISSILES_CALC_MISS, so the order here and those constants must change together.
int DataTblsMissileCalcFunction(const char* name)
{
    static constexpr const char* kNames[] = {"min", "max", "rand", "skill", "miss"};
    if (!name)
        return -1;
    for (int i = 0; i < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])); ++i)
        if (_stricmp(name, kNames[i]) == 0)
            return i;
    return -1;
}

// The meaning of a name depends on the call around it. With *isConstant at 1 the result is a row
// number to use as it is; at 0 it is what the search of a calc table returned.
int DataTblsMissileCalcResolve(const char* name, int* isConstant, int enclosingOpcode, int enclosingOperand)
{
    *isConstant = 0;
    if (enclosingOpcode == FORMULA_CALL && enclosingOperand == MISSILES_CALC_SKILL)
    {
        // The link is optional; without it the name goes straight to the skillCalc search.
        if (sMissilesState.links.skillNames)
        {
            std::int32_t row = ExcelCodeIndexFind(sMissilesState.links.skillNames, name);
            if (row >= 0)
            {
                *isConstant = 1;
                return row;
            }
        }
        // Returns at once, so a name inside skill() is never tried against missCalc.
        return sFindCalcCode(sMissilesState.links.skillCalc, name);
    }
    if (enclosingOpcode == FORMULA_CALL && enclosingOperand == MISSILES_CALC_MISS)
    {
        // Searches this table's own index, so it finds just the missiles whose names are in it by
        // now. A name that isn't found falls through to missCalc below.
        std::int32_t row = DataTblsFindMissile(name);
        if (row >= 0)
        {
            *isConstant = 1;
            return row;
        }
    }
    // Also serves names outside any call and those inside min, max and rand.
    return sFindCalcCode(sMissilesState.links.missCalc, name);
}
