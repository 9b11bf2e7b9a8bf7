// The monster class tables: column lists, the loaders with what they derive after the
// read (family chains, speeds, the type matrix, act groups, sequences, equipment links)
// and the row accessors.
#include "tables/monsters/monsters.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/column_list.h"
#include "tables/data_tbls.h"
#include "tables/table_slot.h"
#include "util/mem.h"

namespace
{
// Everything the monster tables hold between loads: the links to other tables, the name indexes,
// the row arrays with their counts, and what is derived from them. The loaders fill it, the parse
// callbacks read its indexes while text is compiled, and the accessors hand out pointers into it.
// Tables refer to each other by row number, so a table's names can only be resolved if the table
// that owns them was loaded first: monseq before monstats, and monstats before monequip or
// monpreset.
struct MonstersState
{
    MonstersLinks links;
    // The link variables the column lists point at, taken from the links as a loader starts.
    ExcelIndex* monMode;
    ExcelIndex* monAi;
    ExcelIndex* monPlace;
    ExcelIndex* elemTypes;
    ExcelIndex* bodyLocs;
    ExcelIndex* skills;
    ExcelIndex* missiles;
    ExcelIndex* treasureClasses;
    ExcelIndex* monStats2;
    ExcelIndex* monProp;
    ExcelIndex* monSounds;
    // Own name indexes.
    ExcelIndex* monStatsIndex;
    ExcelIndex* monTypeIndex;
    ExcelIndex* monUModIndex;
    ExcelIndex* superUniquesIndex;
    ExcelIndex* monSeqIndex;

    // Rows and count belong together: the accessors check a row number against the count alone
    // before they index the array.
    MonStatsRecord* monStats;
    std::int32_t monStatsCount;
    MonTypeRecord* monType;
    std::int32_t monTypeCount;
    std::uint32_t* typeMatrix; // MemAlloc'd, monTypeCount x typeWords
    std::int32_t typeWords;
    MonUModRecord* monUMod;
    std::int32_t monUModCount;
    SuperUniquesRecord* superUniques;
    std::int32_t superUniqueCount;
    // Maps an hcIdx to its superuniques row. Bytes of 0xFF, read as MONSTERS_NO_ROW, mark an entry
    // no row has claimed, because 0 is a valid row.
    std::uint16_t hardcoded[SUPERUNIQUES_HARDCODED];
    MonEquipRecord* monEquip;
    std::int32_t monEquipCount;
    MonPresetRecord* monPreset;
    std::int32_t monPresetCount;
    std::int32_t actStart[MONPRESET_ACTS]; // -1 for an act no row reaches
    std::int32_t actCount[MONPRESET_ACTS];
    MonSeqRecord* monSeq;
    std::int32_t monSeqCount;
    // One entry per sequence number. Each pFrames points into monSeq, so this array must not
    // outlive those rows.
    MonSeqAnimRecord* sequences; // MemAlloc'd
    std::int32_t sequenceCount;
    std::uint16_t* names[UNIQUE_NAME_TABLES];
    std::int32_t nameCount[UNIQUE_NAME_TABLES];
};
// Zero-initialised, which is not the empty state for every field; sStateInit below corrects
// hardcoded and actStart.
MonstersState sMonstersState{};

// Shared result for a name that cannot be produced, so callers of sUniqueName get a readable
// string and never a null pointer.
constexpr UChar kEmptyName[1] = {0};

// Column lists whose names are built from a stem and a suffix live here.

// The column and its nightmare and hell companions, `width` bytes apart.
void sAddDiff(ColumnList& l, const std::string& stem, std::uint32_t type, std::uint32_t offset,
              std::uint32_t width, const char* space = "", ExcelLink link = nullptr)
{
    // With stem "cpick", width 2 and a blank as space this adds "cpick", "cpick (N)" and "cpick
    // (H)" at offset, offset + 2 and offset + 4. Tables that write the suffix directly after the
    // stem, as in "aidel(N)", leave space empty. The names must match the headings in the text
    // exactly, so the blank matters.
    static constexpr const char* kSuffix[MONSTATS_DIFFICULTIES] = {"", "(N)", "(H)"};
    for (int d = 0; d < MONSTATS_DIFFICULTIES; ++d)
        l.add(d == 0 ? stem : stem + space + kSuffix[d], type, offset + d * width, link);
}

std::int32_t sStringIndex(const char* key) { return DataTblsGetStringIndex(key); }

// A column's link is either the address of an index variable or a callback. These three wrap the
// callbacks, cast to the exact function type so that the right ExcelLink constructor is taken.
constexpr ExcelLink sString{static_cast<ExcelFuncWord>(sStringIndex)};
constexpr ExcelLink sSkillMode{static_cast<ExcelParseFunc>(DataTblsParseMonSkillMode)};
constexpr ExcelLink sPlace{static_cast<ExcelParseFunc>(DataTblsParseMonPresetPlace)};

// The list is built once, on the first call, and kept. That works although indexes are recreated
// at each load, because the columns hold the address of the index variable (&s.monStatsIndex) and
// not the index it held at the time. Moving or copying those variables elsewhere would leave the
// list pointing at stale ones.
const ColumnDef* sMonStatsColumns()
{
    static ColumnList list = []
    {
        MonstersState& s = sMonstersState;
        ColumnList l;
        l.add("Id", FIELD_NAME_ADD_WORD, FIELD_AT(MonStatsRecord, wId), &s.monStatsIndex);
        // BaseId, NextInClass, spawn and the minions name other rows of this same table, so they
        // look up the index that the "Id" column fills.
        l.add("BaseId", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, nBaseId), &s.monStatsIndex);
        l.add("NextInClass", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, nNextInClass), &s.monStatsIndex);
        l.add("NameStr", FIELD_FUNC_WORD, FIELD_AT(MonStatsRecord, wNameStr), sString);
        l.add("DescStr", FIELD_FUNC_WORD, FIELD_AT(MonStatsRecord, wDescStr), sString);
        // The parse columns carry their slot number where a field would have its offset.
        for (int k = 0; k < MONSTATS_SKILLS; ++k)
            l.add("Sk" + std::to_string(k + 1) + "mode", FIELD_PARSE, static_cast<std::uint32_t>(k), sSkillMode);
        // The number beside each name, not its place in this list, is handed to the column as its
        // bit within dwFlags. Entries may be reordered freely, but changing a number changes the
        // meaning of the stored flags.
        static constexpr std::pair<const char*, int> kBits[] = {
            {"isSpawn", 0},   {"isMelee", 1},       {"noRatio", 2},      {"opendoors", 3},   {"SetBoss", 4},
            {"BossXfer", 5},  {"boss", 6},          {"primeevil", 7},    {"npc", 8},         {"interact", 9},
            {"inTown", 10},   {"lUndead", 11},      {"hUndead", 12},     {"demon", 13},      {"flying", 14},
            {"killable", 15}, {"switchai", 16},     {"nomultishot", 17}, {"neverCount", 18}, {"petIgnore", 19},
            {"deathDmg", 20}, {"genericSpawn", 21}, {"zoo", 22},         {"placespawn", 23}, {"inventory", 24},
            {"enabled", 25},  {"NoShldBlock", 26},  {"noaura", 27},      {"rangedtype", 28},
        };
        for (const auto& [name, bit] : kBits)
            l.add(name, FIELD_BIT, FIELD_AT(MonStatsRecord, dwFlags), nullptr, static_cast<std::uint32_t>(bit));
        l.add("Code", FIELD_RAWCODE, FIELD_AT(MonStatsRecord, dwCode));
        l.add("MonSound", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, wMonSound), &s.monSounds);
        l.add("UMonSound", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, wUMonSound), &s.monSounds);
        l.add("MonStatsEx", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, wMonStatsEx), &s.monStats2);
        l.add("MonProp", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, wMonProp), &s.monProp);
        l.add("MonType", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, nMonType), &s.monTypeIndex);
        l.add("AI", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, wAI), &s.monAi);
        l.add("spawn", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, nSpawn), &s.monStatsIndex);
        l.add("spawnx", FIELD_BYTE, FIELD_AT(MonStatsRecord, nSpawnX));
        l.add("spawny", FIELD_BYTE, FIELD_AT(MonStatsRecord, nSpawnY));
        l.add("spawnmode", FIELD_CODE_BYTE, FIELD_AT(MonStatsRecord, nSpawnMode), &s.monMode);
        l.add("minion1", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, nMinion), &s.monStatsIndex);
        l.add("minion2", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, nMinion) + 2, &s.monStatsIndex);
        l.add("PartyMin", FIELD_BYTE, FIELD_AT(MonStatsRecord, nPartyMin));
        l.add("PartyMax", FIELD_BYTE, FIELD_AT(MonStatsRecord, nPartyMax));
        l.add("Rarity", FIELD_BYTE, FIELD_AT(MonStatsRecord, nRarity));
        l.add("MinGrp", FIELD_BYTE, FIELD_AT(MonStatsRecord, nMinGrp));
        l.add("MaxGrp", FIELD_BYTE, FIELD_AT(MonStatsRecord, nMaxGrp));
        l.add("sparsePopulate", FIELD_BYTE, FIELD_AT(MonStatsRecord, nSparsePopulate));
        l.add("Velocity", FIELD_WORD, FIELD_AT(MonStatsRecord, nVelocity));
        l.add("Run", FIELD_WORD, FIELD_AT(MonStatsRecord, nRun));
        // The order is the slot order of wMissile, two bytes apart: "MissC" is entry 6 and lands
        // 12 bytes into the array.
        static constexpr const char* kMissiles[MONSTATS_MISSILES] = {"MissA1", "MissA2", "MissS1", "MissS2",
                                                                     "MissS3", "MissS4", "MissC",  "MissSQ"};
        for (int k = 0; k < MONSTATS_MISSILES; ++k)
            l.add(kMissiles[k], FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, wMissile) + 2 * k, &s.missiles);
        l.add("Align", FIELD_BYTE, FIELD_AT(MonStatsRecord, nAlign));
        l.add("TransLvl", FIELD_BYTE, FIELD_AT(MonStatsRecord, nTransLvl));
        l.add("threat", FIELD_BYTE, FIELD_AT(MonStatsRecord, nThreat));
        sAddDiff(l, "aidel", FIELD_BYTE, FIELD_AT(MonStatsRecord, nAiDel), 1);
        sAddDiff(l, "aidist", FIELD_BYTE, FIELD_AT(MonStatsRecord, nAiDist), 1);
        // Each parameter owns six bytes, one 16-bit value per difficulty. "aip2(H)" therefore
        // lands at 6 * 1 + 2 * 2 = 10 bytes into nAiParam.
        for (int k = 0; k < MONSTATS_AI_PARAMS; ++k)
            sAddDiff(l, "aip" + std::to_string(k + 1), FIELD_WORD, FIELD_AT(MonStatsRecord, nAiParam) + 6 * k, 2);
        // Here the difficulty is the outer dimension, the reverse of the AI parameters: eight
        // bytes per difficulty, two per class. "TreasureClass3(N)" lands at 8 * 1 + 2 * 2 = 12
        // bytes. Swapping the strides would mix up classes and difficulties without any error.
        for (int d = 0; d < MONSTATS_DIFFICULTIES; ++d)
            for (int k = 0; k < MONSTATS_TREASURE_CLASSES; ++k)
            {
                static constexpr const char* kSuffix[MONSTATS_DIFFICULTIES] = {"", "(N)", "(H)"};
                l.add("TreasureClass" + std::to_string(k + 1) + kSuffix[d], FIELD_NAME_WORD,
                      FIELD_AT(MonStatsRecord, wTreasureClass) + 8 * d + 2 * k, &s.treasureClasses);
            }
        l.add("TCQuestId", FIELD_BYTE, FIELD_AT(MonStatsRecord, nTCQuestId));
        l.add("TCQuestCP", FIELD_BYTE, FIELD_AT(MonStatsRecord, nTCQuestCP));
        sAddDiff(l, "Drain", FIELD_BYTE, FIELD_AT(MonStatsRecord, nDrain), 1);
        sAddDiff(l, "ToBlock", FIELD_BYTE, FIELD_AT(MonStatsRecord, nToBlock), 1);
        l.add("Crit", FIELD_BYTE, FIELD_AT(MonStatsRecord, nCrit));
        l.add("SkillDamage", FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, wSkillDamage), &s.skills);
        // Each offset is that of the normal value; sAddDiff places the nightmare and hell values
        // in the two 16-bit words after it.
        static constexpr std::pair<const char*, std::uint32_t> kWords[] = {
            {"Level", FIELD_AT(MonStatsRecord, nLevel)},   {"MinHP", FIELD_AT(MonStatsRecord, nMinHP)},
            {"MaxHP", FIELD_AT(MonStatsRecord, nMaxHP)},   {"AC", FIELD_AT(MonStatsRecord, nAC)},
            {"A1TH", FIELD_AT(MonStatsRecord, nA1TH)},     {"A2TH", FIELD_AT(MonStatsRecord, nA2TH)},
            {"S1TH", FIELD_AT(MonStatsRecord, nS1TH)},     {"Exp", FIELD_AT(MonStatsRecord, nExp)},
            {"A1MinD", FIELD_AT(MonStatsRecord, nA1MinD)}, {"A1MaxD", FIELD_AT(MonStatsRecord, nA1MaxD)},
            {"A2MinD", FIELD_AT(MonStatsRecord, nA2MinD)}, {"A2MaxD", FIELD_AT(MonStatsRecord, nA2MaxD)},
            {"S1MinD", FIELD_AT(MonStatsRecord, nS1MinD)}, {"S1MaxD", FIELD_AT(MonStatsRecord, nS1MaxD)},
        };
        for (const auto& [name, offset] : kWords)
            sAddDiff(l, name, FIELD_WORD, offset, 2);
        for (int e = 0; e < MONSTATS_ELEMENTS; ++e)
            l.add("El" + std::to_string(e + 1) + "Mode", FIELD_CODE_BYTE, FIELD_AT(MonStatsRecord, nElMode) + e,
                  &s.monMode);
        for (int e = 0; e < MONSTATS_ELEMENTS; ++e)
            l.add("El" + std::to_string(e + 1) + "Type", FIELD_CODE_BYTE, FIELD_AT(MonStatsRecord, nElType) + e,
                  &s.elemTypes);
        // The percentages are single bytes, three per element, so the stride is 3 and "El2Pct(H)"
        // lands at 3 + 2 = 5. The damage and duration columns below hold 16-bit values and step by
        // 6 instead: "El3MinD(N)" lands at 12 + 2 = 14.
        for (int e = 0; e < MONSTATS_ELEMENTS; ++e)
            sAddDiff(l, "El" + std::to_string(e + 1) + "Pct", FIELD_BYTE, FIELD_AT(MonStatsRecord, nElPct) + 3 * e,
                     1);
        for (int e = 0; e < MONSTATS_ELEMENTS; ++e)
            sAddDiff(l, "El" + std::to_string(e + 1) + "MinD", FIELD_WORD,
                     FIELD_AT(MonStatsRecord, nElMinD) + 6 * e, 2);
        for (int e = 0; e < MONSTATS_ELEMENTS; ++e)
            sAddDiff(l, "El" + std::to_string(e + 1) + "MaxD", FIELD_WORD,
                     FIELD_AT(MonStatsRecord, nElMaxD) + 6 * e, 2);
        for (int e = 0; e < MONSTATS_ELEMENTS; ++e)
            sAddDiff(l, "El" + std::to_string(e + 1) + "Dur", FIELD_WORD, FIELD_AT(MonStatsRecord, nElDur) + 6 * e,
                     2);
        static constexpr std::pair<const char*, std::uint32_t> kResists[] = {
            {"ResDm", FIELD_AT(MonStatsRecord, nResDm)}, {"ResMa", FIELD_AT(MonStatsRecord, nResMa)},
            {"ResFi", FIELD_AT(MonStatsRecord, nResFi)}, {"ResLi", FIELD_AT(MonStatsRecord, nResLi)},
            {"ResCo", FIELD_AT(MonStatsRecord, nResCo)}, {"ResPo", FIELD_AT(MonStatsRecord, nResPo)},
        };
        for (const auto& [name, offset] : kResists)
            sAddDiff(l, name, FIELD_WORD, offset, 2);
        sAddDiff(l, "ColdEffect", FIELD_BYTE, FIELD_AT(MonStatsRecord, nColdEffect), 1);
        l.add("SendSkills", FIELD_UDWORD, FIELD_AT(MonStatsRecord, dwSendSkills));
        // Slot k here is the same slot that "Sk<k+1>mode" passes to DataTblsParseMonSkillMode,
        // which reads this field to decide whether the slot is in use.
        for (int k = 0; k < MONSTATS_SKILLS; ++k)
            l.add("Skill" + std::to_string(k + 1), FIELD_NAME_WORD, FIELD_AT(MonStatsRecord, nSkill) + 2 * k,
                  &s.skills);
        for (int k = 0; k < MONSTATS_SKILLS; ++k)
            l.add("Sk" + std::to_string(k + 1) + "lvl", FIELD_BYTE, FIELD_AT(MonStatsRecord, nSkillLevel) + k);
        l.add("DamageRegen", FIELD_DWORD, FIELD_AT(MonStatsRecord, nDamageRegen));
        l.add("SplEndDeath", FIELD_BYTE, FIELD_AT(MonStatsRecord, nSplEndDeath));
        l.add("SplGetModeChart", FIELD_BYTE, FIELD_AT(MonStatsRecord, nSplGetModeChart));
        l.add("SplEndGeneric", FIELD_BYTE, FIELD_AT(MonStatsRecord, nSplEndGeneric));
        l.add("SplClientEnd", FIELD_BYTE, FIELD_AT(MonStatsRecord, nSplClientEnd));
        l.finish();
        return l;
    }();
    return list.defs();
}

// The three equivalents fill consecutive 16-bit slots of nEquiv and name rows of this same table.
// They are the edges that DataTblsMonTypeIsA follows from a type to its broader types.
const ColumnDef sMonTypeColumns[] = {
    {"type", FIELD_NAME_ADD_WORD, 0, FIELD_AT(MonTypeRecord, nType), &sMonstersState.monTypeIndex},
    {"equiv1", FIELD_NAME_WORD, 0, FIELD_AT(MonTypeRecord, nEquiv), &sMonstersState.monTypeIndex},
    {"equiv2", FIELD_NAME_WORD, 0, FIELD_AT(MonTypeRecord, nEquiv) + 2, &sMonstersState.monTypeIndex},
    {"equiv3", FIELD_NAME_WORD, 0, FIELD_AT(MonTypeRecord, nEquiv) + 4, &sMonstersState.monTypeIndex},
    {"strsing", FIELD_FUNC_WORD, 0, FIELD_AT(MonTypeRecord, wStrSing), sString},
    {"strplur", FIELD_FUNC_WORD, 0, FIELD_AT(MonTypeRecord, wStrPlur), sString},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// The exclusions are monster type names, looked up in the montype index, so montype has to be
// loaded before this table. Unlike monstats, the pick columns put a blank before the difficulty
// suffix.
const ColumnDef* sMonUModColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        l.add("uniquemod", FIELD_NAME_ADD_WORD, offsetof(MonUModRecord, wUniqueMod), &sMonstersState.monUModIndex);
        l.add("version", FIELD_WORD, offsetof(MonUModRecord, wVersion));
        l.add("enabled", FIELD_BYTE, offsetof(MonUModRecord, nEnabled));
        l.add("xfer", FIELD_BYTE, offsetof(MonUModRecord, nXfer));
        l.add("champion", FIELD_BYTE, offsetof(MonUModRecord, nChampion));
        l.add("fpick", FIELD_BYTE, offsetof(MonUModRecord, nFPick));
        l.add("exclude1", FIELD_NAME_WORD, offsetof(MonUModRecord, wExclude), &sMonstersState.monTypeIndex);
        l.add("exclude2", FIELD_NAME_WORD, offsetof(MonUModRecord, wExclude) + 2, &sMonstersState.monTypeIndex);
        sAddDiff(l, "cpick", FIELD_WORD, offsetof(MonUModRecord, wCPick), 2, " ");
        sAddDiff(l, "upick", FIELD_WORD, offsetof(MonUModRecord, wUPick), 2, " ");
        l.add("constants", FIELD_DWORD, offsetof(MonUModRecord, nConstants));
        l.finish();
        return l;
    }();
    return list.defs();
}

// Classes, sound sets and treasure classes are stored as row numbers of their own tables. hcIdx is
// a plain number here; DataTblsLoadSuperUniques turns it into the reverse lookup from hcIdx to
// row.
const ColumnDef* sSuperUniquesColumns()
{
    static ColumnList list = []
    {
        MonstersState& s = sMonstersState;
        ColumnList l;
        l.add("Superunique", FIELD_NAME_ADD_WORD, offsetof(SuperUniquesRecord, wSuperUnique),
              &s.superUniquesIndex);
        l.add("Name", FIELD_FUNC_WORD, offsetof(SuperUniquesRecord, wName), sString);
        l.add("Class", FIELD_NAME_DWORD, offsetof(SuperUniquesRecord, nClass), &s.monStatsIndex);
        l.add("hcIdx", FIELD_DWORD, offsetof(SuperUniquesRecord, nHcIdx));
        for (int k = 0; k < 3; ++k)
            l.add("Mod" + std::to_string(k + 1), FIELD_DWORD, offsetof(SuperUniquesRecord, nMod) + 4 * k);
        l.add("MonSound", FIELD_NAME_DWORD, offsetof(SuperUniquesRecord, nMonSound), &s.monSounds);
        l.add("MinGrp", FIELD_DWORD, offsetof(SuperUniquesRecord, nMinGrp));
        l.add("MaxGrp", FIELD_DWORD, offsetof(SuperUniquesRecord, nMaxGrp));
        l.add("AutoPos", FIELD_BYTE, offsetof(SuperUniquesRecord, nAutoPos));
        l.add("EClass", FIELD_BYTE, offsetof(SuperUniquesRecord, nEClass));
        l.add("Stacks", FIELD_BYTE, offsetof(SuperUniquesRecord, nStacks));
        l.add("Replaceable", FIELD_BYTE, offsetof(SuperUniquesRecord, nReplaceable));
        sAddDiff(l, "Utrans", FIELD_BYTE, offsetof(SuperUniquesRecord, nUTrans), 1);
        sAddDiff(l, "TC", FIELD_NAME_WORD, offsetof(SuperUniquesRecord, wTC), 2, "", &s.treasureClasses);
        l.finish();
        return l;
    }();
    return list.defs();
}

// Item codes are stored raw, without a lookup, so an unknown item does not show up while the text
// is read. DataTblsLoadMonEquip checks the codes afterwards and clears the location of those it
// cannot find.
const ColumnDef* sMonEquipColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        l.add("monster", FIELD_NAME_WORD, offsetof(MonEquipRecord, nMonster), &sMonstersState.monStatsIndex);
        l.add("level", FIELD_WORD, offsetof(MonEquipRecord, wLevel));
        l.add("oninit", FIELD_BYTE, offsetof(MonEquipRecord, nOnInit));
        for (int k = 0; k < 3; ++k)
            l.add("item" + std::to_string(k + 1), FIELD_RAWCODE, offsetof(MonEquipRecord, dwItem) + 4 * k);
        for (int k = 0; k < 3; ++k)
            l.add("loc" + std::to_string(k + 1), FIELD_CODE_BYTE, offsetof(MonEquipRecord, nLoc) + k,
                  &sMonstersState.bodyLocs);
        for (int k = 0; k < 3; ++k)
            l.add("mod" + std::to_string(k + 1), FIELD_BYTE, offsetof(MonEquipRecord, nMod) + k);
        l.finish();
        return l;
    }();
    return list.defs();
}

// "Place" has no offset of its own: its callback writes bytes 1 to 3 of the record itself, after
// the act byte.
const ColumnDef sMonPresetColumns[] = {
    {"Act", FIELD_BYTE, 0, offsetof(MonPresetRecord, nAct), nullptr},
    {"Place", FIELD_PARSE, 0, 0, sPlace},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// Rows that repeat a sequence name are the frames of that sequence, in table order. The loader
// groups them by the number stored in wSequence.
const ColumnDef sMonSeqColumns[] = {
    {"sequence", FIELD_NAME_ADD_WORD, 0, offsetof(MonSeqRecord, wSequence), &sMonstersState.monSeqIndex},
    {"mode", FIELD_CODE_BYTE, 0, offsetof(MonSeqRecord, nMode), &sMonstersState.monMode},
    {"frame", FIELD_BYTE, 0, offsetof(MonSeqRecord, nFrame), nullptr},
    {"dir", FIELD_BYTE, 0, offsetof(MonSeqRecord, nDir), nullptr},
    {"event", FIELD_BYTE, 0, offsetof(MonSeqRecord, nEvent), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// A row is nothing but one 16-bit string index, which is why the rows are loaded as plain
// std::uint16_t at offset 0.
const ColumnDef sUniqueNameColumns[] = {
    {"Name", FIELD_FUNC_WORD, 0, 0, sString},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};
// The position in this list is the table number used everywhere else: DataTblsLoadUniqueNames
// fills names[t] from entry t, and the accessors index names with a UniqueNameTable value. The
// order has to agree with that enum.
constexpr const char* kUniqueNameTables[UNIQUE_NAME_TABLES] = {"uniquetitle", "uniqueprefix", "uniquesuffix",
                                                               "uniqueappellation"};

// Some tables create their name index only when they load, so the links give a function for these
// and it is asked anew each time. A getter that was not installed gives a null index.
ExcelIndex* sGet(MonstersIndexGetter getter) { return getter ? getter() : nullptr; }

// The column lists read the link variables, so they are taken afresh before every load.
void sResolveLinks()
{
    MonstersState& s = sMonstersState;
    const MonstersLinks& l = s.links;
    s.monMode = l.monMode;
    s.monAi = l.monAi;
    s.monPlace = l.monPlace;
    s.elemTypes = l.elemTypes;
    s.bodyLocs = l.bodyLocs;
    s.skills = l.skills;
    s.missiles = l.missiles;
    s.treasureClasses = sGet(l.treasureClasses);
    s.monStats2 = sGet(l.monStats2);
    s.monProp = sGet(l.monProp);
    s.monSounds = sGet(l.monSounds);
}

// The links are resolved at each load: the getters answer for the tables loaded so far.
template <typename Record>
Record* sLoad(HZARCHIVE archive, const char* name, const ColumnDef* columns, std::int32_t* count)
{
    // Resolving has to come before the read: the read looks names up through the link variables
    // that this call refreshes.
    sResolveLinks();
    return TableLoadRows<Record>(archive, name, columns, count);
}

// Takes the variable by reference and nulls it, so a second call does nothing and no column list
// can reach the freed index through it.
void sFreeIndex(ExcelIndex*& index)
{
    if (index)
        ExcelFreeIndex(index);
    index = nullptr;
}

// Drops the old names first, so a reload starts from an empty index and numbers its rows afresh.
// The new index goes into the same variable, where the column lists expect it.
void sNewIndex(ExcelIndex*& index)
{
    sFreeIndex(index);
    index = ExcelCreateIndex(__FILE__, __LINE__);
}

void sFreeUniqueNames()
{
    for (int t = 0; t < UNIQUE_NAME_TABLES; ++t)
        TableFreeRows(sMonstersState.names[t], sMonstersState.nameCount[t]);
}

void sFreeMonSeq()
{
    MonstersState& s = sMonstersState;
    // The sequence entries go before the rows their pFrames point into, so they never refer to
    // freed rows.
    if (s.sequences)
        MEM_FREE(s.sequences);
    s.sequences = nullptr;
    s.sequenceCount = 0;
    TableFreeRows(s.monSeq, s.monSeqCount);
    sFreeIndex(s.monSeqIndex);
}

// The rows carry wFirstEquip, the link into monequip. After a reload of monstats that link is
// empty until monequip is loaded again.
void sFreeMonStats()
{
    TableFreeRows(sMonstersState.monStats, sMonstersState.monStatsCount);
    sFreeIndex(sMonstersState.monStatsIndex);
}

void sFreeMonUMod()
{
    TableFreeRows(sMonstersState.monUMod, sMonstersState.monUModCount);
    sFreeIndex(sMonstersState.monUModIndex);
}

void sFreeSuperUniques()
{
    TableFreeRows(sMonstersState.superUniques, sMonstersState.superUniqueCount);
    sFreeIndex(sMonstersState.superUniquesIndex);
    // Restores the unclaimed state. DataTblsLoadSuperUniques depends on it, since it fills only
    // entries that still read MONSTERS_NO_ROW and refuses the table if one is left.
    std::memset(sMonstersState.hardcoded, 0xFF, sizeof sMonstersState.hardcoded);
}

void sFreeMonPreset()
{
    TableFreeRows(sMonstersState.monPreset, sMonstersState.monPresetCount);
    // DataTblsGetActValue treats a negative start as "no rows for this act", so the starts go back
    // to -1 along with the rows.
    for (int a = 0; a < MONPRESET_ACTS; ++a)
    {
        sMonstersState.actStart[a] = -1;
        sMonstersState.actCount[a] = 0;
    }
}

void sFreeMonEquip()
{
    TableFreeRows(sMonstersState.monEquip, sMonstersState.monEquipCount);
    // The monster classes hold row numbers into the table just released, so each link is cleared
    // too. This writes into the monstats rows, which therefore must still be allocated when it
    // runs.
    for (std::int32_t c = 0; c < sMonstersState.monStatsCount; ++c)
        sMonstersState.monStats[c].wFirstEquip = MONSTERS_NO_ROW;
}

// A four-character code as a name part: its first three bytes up to the first blank or zero.
std::size_t sAppendPart(char* name, std::size_t at, std::uint32_t code)
{
    for (int i = 0; i < 3; ++i)
    {
        // The first character sits in the lowest byte. 0x20206261 yields "ab": 0x61, 0x62, then a
        // blank ends the part. The fourth byte is never read, so a part adds at most three
        // characters and the closing zero.
        const char c = static_cast<char>(code >> (8 * i));
        if (c == ' ' || c == 0)
            break;
        name[at++] = c;
    }
    name[at] = 0;
    return at;
}

// The animation speed of a class's component file in a mode; false when the name would be
// too long for the animation data.
bool sAnimSpeed(std::int32_t monClass, std::int32_t mode, std::int32_t* speed)
{
    const MonstersLinks& l = sMonstersState.links;
    const MonStatsRecord& record = sMonstersState.monStats[monClass];
    // Three parts of at most three characters and a zero need 10 bytes, so the buffer holds every
    // name and the length check below can come after the name is built.
    char name[16];
    std::size_t length = sAppendPart(name, 0, record.dwCode);
    length = sAppendPart(name, length, l.modeToken ? l.modeToken(mode) : 0);
    std::uint32_t weapon = l.weaponCode ? l.weaponCode(monClass, mode) : 0;
    // The name is class code, mode token and weapon class run together: "ab", "wl" and "hth" give
    // "abwlhth". A class with no weapon code for the mode, or with no weaponCode link installed,
    // uses "hth".
    length = sAppendPart(name, length, weapon ? weapon : ExcelMakeCode("hth"));
    if (length > MONSTATS_ANIM_NAME_MAX)
    {
        DataTblsRefuse(
            ERROR_INVALID_DATA,
            "data table \"monstats\" refused: class %d names the component file \"%s\", longer than %zu", monClass,
            name, MONSTATS_ANIM_NAME_MAX);
        return false;
    }
    std::int32_t frames = 0;
    std::int32_t found = MONSTATS_DEFAULT_ANIM_SPEED;
    std::int32_t firstEvent = 0;
    // A name the animation data lacks plays at the default speed.
    if (!l.frameInfo || !l.frameInfo(name, &frames, &found, &firstEvent))
        found = MONSTATS_DEFAULT_ANIM_SPEED;
    *speed = found;
    return true;
}

// speed x own / base as the 32-bit unsigned numbers the stored speeds were made from.
std::int32_t sScaleSpeed(std::int32_t speed, std::int16_t own, std::int16_t base)
{
    // The callers make sure that base is above 0; a zero would divide by zero. The division drops
    // the fraction: speed 256 with own 3 and base 4 gives 192, speed 100 with own 1 and base 3
    // gives 33. A negative product wraps to a very large number, which sStoreSpeed is there to
    // cap.
    const auto product = static_cast<std::uint32_t>(static_cast<std::int64_t>(speed) * own);
    return static_cast<std::int32_t>(product / static_cast<std::uint32_t>(static_cast<std::int32_t>(base)));
}

std::uint16_t sStoreSpeed(std::int32_t speed)
{
    // The comparison is unsigned, so a negative speed counts as a huge one and is stored as the
    // limit, not as zero.
    const auto value = static_cast<std::uint32_t>(speed);
    return static_cast<std::uint16_t>(value < MONSTATS_SPEED_LIMIT ? value : MONSTATS_SPEED_LIMIT);
}

// Each row walks its family from the base class along nNextInClass, counting the members and
// noting the step at which it meets itself. With 5 -> 6 -> 7 and base 5, row 6 is met at step 1
// and gets length 3, position 1. A row whose chain does not contain it keeps position 0.
void sDeriveChains(MonStatsRecord* rows, std::int32_t count)
{
    for (std::int32_t r = 0; r < count; ++r)
    {
        // A missing or out-of-range base makes the row the start of its own chain. The row itself
        // is not changed here; sDeriveSpeeds corrects nBaseId later.
        std::int32_t t = rows[r].nBaseId;
        if (t < 0 || t >= count)
            t = r;
        std::int32_t k = 0;
        std::int32_t position = 0;
        for (;;)
        {
            if (t == r)
                position = k;
            const std::int32_t n = rows[t].nNextInClass;
            // The chain ends at a row that names itself, at a link outside the table, or at the
            // step limit. Only the limit stops a ring of several rows, so without it such data
            // would loop forever.
            if (n == t || n < 0 || n >= count || k + 1 > MONSTATS_CHAIN_LIMIT)
                break;
            t = n;
            ++k;
        }
        // A chain of the full 256 steps would wrap the byte.
        rows[r].nChainLength =
            static_cast<std::uint8_t>(k + 1 > MONSTATS_CHAIN_LIMIT ? MONSTATS_CHAIN_LIMIT : k + 1);
        rows[r].nChainPos = static_cast<std::uint8_t>(position);
    }
}

// Takes the speeds from the animation of the base class, then scales them by the ratio of the
// class's own Velocity or Run to that of the base. With a base velocity of 4 and an own velocity
// of 6, an animation speed of 256 becomes 384. Returns false as soon as one class gives a name too
// long for sAnimSpeed, and the caller then drops the whole table.
bool sDeriveSpeeds(MonStatsRecord* rows, std::int32_t count)
{
    for (std::int32_t r = 0; r < count; ++r)
    {
        std::int32_t b = rows[r].nBaseId;
        if (b < 0 || b >= count)
        {
            // From here on nBaseId is a valid row for every class already passed, so code after
            // the load can index with it directly.
            rows[r].nBaseId = static_cast<std::int16_t>(r);
            b = r;
        }
        std::int32_t walk = 0;
        if (!sAnimSpeed(b, MONSTATS_MODE_WALK, &walk))
            return false;
        // The base itself is left unscaled, and a base velocity of 0 or less skips the scaling,
        // which also keeps the divisor in sScaleSpeed positive.
        if (r != b && rows[b].nVelocity > 0)
            walk = sScaleSpeed(walk, rows[r].nVelocity, rows[b].nVelocity);
        rows[r].wWalkSpeed = sStoreSpeed(walk);

        std::int32_t run = 0;
        // Classes from this number on have their run speed read from the run animation. Earlier
        // ones take half the walk speed stored for the base, which is already derived when the
        // base is the row itself or stands before it.
        if (r >= MONSTATS_RUN_ANIM_FIRST_CLASS)
        {
            if (!sAnimSpeed(b, MONSTATS_MODE_RUN, &run))
                return false;
        }
        else
            run = static_cast<std::int16_t>(rows[b].wWalkSpeed) / 2;
        if (r != b && rows[b].nRun > 0)
            run = sScaleSpeed(run, rows[r].nRun, rows[b].nRun);
        rows[r].wRunSpeed = sStoreSpeed(run);
    }
    return true;
}

// Draws a random row and returns its text. Without a seed, rows or names it returns before
// drawing, so the seed is not touched in those cases. A row whose string index is 0 gives the
// empty name, though the number has been drawn by then.
const UChar* sUniqueName(UniqueNameTable table, Seed* seed)
{
    const std::int32_t n = sMonstersState.nameCount[table];
    if (!seed || n < 1 || !sMonstersState.names[table])
        return kEmptyName;
    const std::int32_t r = SeedRandom(seed, n);
    const std::uint16_t index = sMonstersState.names[table][r];
    if (index == 0 || !StringTableIsLoaded())
        return kEmptyName;
    const UChar* text = StringTableGet(index);
    return text ? text : kEmptyName;
}

// Runs once at start-up, after sMonstersState is set up, as both are in this file and in this
// order. Without it the accessors would answer row 0 for every hcIdx before superuniques is
// loaded.
struct StateInit
{
    StateInit()
    {
        std::memset(sMonstersState.hardcoded, 0xFF, sizeof sMonstersState.hardcoded);
        for (int a = 0; a < MONPRESET_ACTS; ++a)
            sMonstersState.actStart[a] = -1;
    }
} sStateInit;
} // namespace

void DataTblsSetMonstersLinks(const MonstersLinks* links)
{
    // The links are copied, so the caller's struct need not live on; null clears them all. The
    // index variables the columns use follow at the next load, while items and the animation
    // functions are read from the copy directly.
    sMonstersState.links = links ? *links : MonstersLinks{};
}

const ColumnDef* DataTblsGetMonStatsColumnDefs() { return sMonStatsColumns(); }

// This index and those below are replaced whenever their table is loaded again, so the pointer
// should be fetched when needed and not kept across a load. It is null before the first load.
ExcelIndex* DataTblsGetMonStatsIndex() { return sMonstersState.monStatsIndex; }

ExcelIndex* DataTblsGetMonTypeIndex() { return sMonstersState.monTypeIndex; }

ExcelIndex* DataTblsGetMonUModIndex() { return sMonstersState.monUModIndex; }

ExcelIndex* DataTblsGetSuperUniquesIndex() { return sMonstersState.superUniquesIndex; }

ExcelIndex* DataTblsGetMonSeqIndex() { return sMonstersState.monSeqIndex; }

// ---- Field callbacks ----

void DataTblsParseMonSkillMode(const char* text, void* record, std::uint32_t slot, std::uint32_t /*length*/,
                               std::int32_t /*row*/, std::int32_t /*column*/)
{
    // The slot arrives in place of an offset, so it is checked before it is used to index the mode
    // and sequence arrays.
    if (!record || slot >= static_cast<std::uint32_t>(MONSTATS_SKILLS))
        return;
    auto* bytes = static_cast<std::uint8_t*>(record);
    std::uint8_t* mode = bytes + offsetof(MonStatsRecord, nSkillMode) + slot;
    // The 16-bit fields are read and written byte by byte, low byte first, so the callback does
    // not rely on the alignment of the record pointer.
    std::uint8_t* seqField = bytes + offsetof(MonStatsRecord, nSkillSeq) + 2 * slot;
    const auto putSeq = [seqField](std::int32_t value)
    {
        const auto v = static_cast<std::uint16_t>(value);
        seqField[0] = static_cast<std::uint8_t>(v);
        seqField[1] = static_cast<std::uint8_t>(v >> 8);
    };
    *mode = 0;
    // Mode 0 and sequence -1 are the result for an unused slot. They are written first, so each
    // early return below leaves defined values.
    putSeq(-1);
    const std::uint8_t* skillField = bytes + offsetof(MonStatsRecord, nSkill) + 2 * slot;
    const auto skill = static_cast<std::int16_t>(skillField[0] | skillField[1] << 8);
    // The skill must already be in the record when the mode is parsed; a negative skill number
    // leaves the slot at its defaults whatever the text says.
    if (skill < 0 || !text || !text[0])
        return;
    // Only a text of up to three characters can be a mode code; anything longer is taken as a
    // sequence name.
    if (std::strlen(text) < 4)
    {
        *mode = static_cast<std::uint8_t>(ExcelIndexFind(sMonstersState.monMode, ExcelMakeCode(text)));
        // A code that is not found comes back negative, and its low byte still reads as negative
        // here. Such a text, and the code of the sequence mode itself, fall through to the
        // sequence lookup. A code found at row 7, say, is kept as mode 7 with sequence -1, unless
        // 7 is the sequence mode.
        if (static_cast<std::int8_t>(*mode) >= 0 && *mode != MONSTATS_MODE_SEQUENCE)
            return;
    }
    *mode = MONSTATS_MODE_SEQUENCE;
    // Looks the whole text up among the monseq names, so monseq has to be loaded before monstats
    // for sequences to be found.
    putSeq(ExcelCodeIndexFind(sMonstersState.monSeqIndex, text));
}

void DataTblsParseMonPresetPlace(const char* text, void* record, std::uint32_t /*offset*/,
                                 std::uint32_t /*length*/, std::int32_t /*row*/, std::int32_t /*column*/)
{
    if (!record)
        return;
    auto* bytes = static_cast<std::uint8_t*>(record);
    // Byte 0 holds the act from the other column and is left alone. Kind and row are cleared
    // first, so an empty or unknown place ends up as zeros.
    bytes[1] = bytes[2] = bytes[3] = 0;
    if (!text || !text[0])
        return;
    const MonstersState& s = sMonstersState;
    // The order decides when a name occurs in more than one table: a super unique wins over a
    // monster class, and a class over a place. The first two indexes belong to superuniques and
    // monstats, which must be loaded before monpreset.
    const std::pair<ExcelIndex*, MonPresetKind> kinds[] = {
        {s.superUniquesIndex, MONPRESET_KIND_SUPERUNIQUE},
        {s.monStatsIndex, MONPRESET_KIND_MONSTER},
        {s.monPlace, MONPRESET_KIND_MONPLACE},
    };
    for (const auto& [index, kind] : kinds)
    {
        const std::int32_t row = ExcelCodeIndexFind(index, text);
        if (row < 0)
            continue;
        bytes[1] = kind;
        // The row is stored low byte first: row 300 is 0x012C and becomes 0x2C, 0x01.
        bytes[2] = static_cast<std::uint8_t>(row);
        bytes[3] = static_cast<std::uint8_t>(row >> 8);
        return;
    }
}

// ---- Loaders ----

int DataTblsLoadUniqueNames(HZARCHIVE archive)
{
    sFreeUniqueNames();
    for (int t = 0; t < UNIQUE_NAME_TABLES; ++t)
    {
        sMonstersState.names[t] =
            sLoad<std::uint16_t>(archive, kUniqueNameTables[t], sUniqueNameColumns, &sMonstersState.nameCount[t]);
        if (!sMonstersState.names[t])
        {
            // The four name tables load together or not at all, so one that fails also releases
            // those already read.
            sFreeUniqueNames();
            return 0;
        }
    }
    return 1;
}

int DataTblsLoadMonSeq(HZARCHIVE archive)
{
    MonstersState& s = sMonstersState;
    sFreeMonSeq();
    sNewIndex(s.monSeqIndex);
    s.monSeq = sLoad<MonSeqRecord>(archive, "monseq", sMonSeqColumns, &s.monSeqCount);
    if (!s.monSeq)
    {
        sFreeMonSeq();
        return 0;
    }
    // An empty table is a success with no sequences; returning here also avoids reading a last row
    // that does not exist.
    if (s.monSeqCount == 0)
        return 1;
    // The last row carries the highest number; rows of one sequence follow each other.
    s.sequenceCount = s.monSeq[s.monSeqCount - 1].wSequence + 1;
    const std::size_t bytes = sizeof(MonSeqAnimRecord) * static_cast<std::size_t>(s.sequenceCount);
    s.sequences = static_cast<MonSeqAnimRecord*>(MEM_ALLOC(bytes, 0));
    // The loop below relies on the zeros: a null pFrames marks a sequence whose first row is still
    // to come, and the frame counts start from 0. A number that no row uses stays null with 0
    // frames.
    std::memset(s.sequences, 0, bytes);
    for (std::int32_t r = 0; r < s.monSeqCount; ++r)
    {
        const std::int32_t n = s.monSeq[r].wSequence;
        if (n >= s.sequenceCount)
            continue; // a number above the last row's cannot be kept
        // Rows numbered 0, 0, 0, 1, 1 give two sequences: number 0 starts at row 0 with 3 frames,
        // number 1 at row 3 with 2. Only the start and the count are kept, so the frames are found
        // by stepping on from pFrames.
        MonSeqAnimRecord& sequence = s.sequences[n];
        if (!sequence.pFrames)
            sequence.pFrames = &s.monSeq[r];
        ++sequence.dwFrames;
        ++sequence.dwFrames2;
    }
    return 1;
}

int DataTblsLoadMonStats(HZARCHIVE archive)
{
    MonstersState& s = sMonstersState;
    sFreeMonStats();
    sNewIndex(s.monStatsIndex);
    std::int32_t count = 0;
    auto* rows = sLoad<MonStatsRecord>(archive, "monstats", sMonStatsColumns(), &count);
    if (!rows)
    {
        sFreeMonStats();
        return 0;
    }
    // The rows are not in the shared state yet, so they are released directly here and
    // sFreeMonStats only has the index to drop.
    if (count >= MONSTATS_ROW_LIMIT)
    {
        DataTblsRefuse(ERROR_INVALID_DATA, "data table \"monstats\" refused: %d classes, the limit is %d", count,
                       MONSTATS_ROW_LIMIT - 1);
        DataTblsFreeTable(rows);
        sFreeMonStats();
        return 0;
    }
    // The state must be set before the speeds are derived, because sAnimSpeed reads the class code
    // from the shared rows and not from a parameter.
    s.monStats = rows;
    s.monStatsCount = count;
    // Chains come first, while nBaseId is still as read; sDeriveSpeeds overwrites bases that are
    // out of range.
    sDeriveChains(rows, count);
    if (!sDeriveSpeeds(rows, count))
    {
        sFreeMonStats();
        return 0;
    }
    // No class has equipment until DataTblsLoadMonEquip links it, so loading monstats again calls
    // for loading monequip again.
    for (std::int32_t c = 0; c < count; ++c)
        rows[c].wFirstEquip = MONSTERS_NO_ROW;
    return 1;
}

int DataTblsLoadMonUMod(HZARCHIVE archive)
{
    MonstersState& s = sMonstersState;
    sFreeMonUMod();
    sNewIndex(s.monUModIndex);
    s.monUMod = sLoad<MonUModRecord>(archive, "monumod", sMonUModColumns(), &s.monUModCount);
    if (!s.monUMod)
    {
        sFreeMonUMod();
        return 0;
    }
    // Surplus rows are not refused: they stay in memory, but the lowered count hides them from the
    // accessor.
    if (s.monUModCount > MONUMOD_ROW_LIMIT)
        s.monUModCount = MONUMOD_ROW_LIMIT;
    return 1;
}

int DataTblsLoadSuperUniques(HZARCHIVE archive)
{
    MonstersState& s = sMonstersState;
    sFreeSuperUniques();
    sNewIndex(s.superUniquesIndex);
    s.superUniques =
        sLoad<SuperUniquesRecord>(archive, "superuniques", sSuperUniquesColumns(), &s.superUniqueCount);
    if (!s.superUniques)
    {
        sFreeSuperUniques();
        return 0;
    }
    // Rows beyond the limit are cut before the hcIdx pass, so a number that occurs only there
    // counts as missing.
    if (s.superUniqueCount > SUPERUNIQUES_ROW_LIMIT)
        s.superUniqueCount = SUPERUNIQUES_ROW_LIMIT;
    for (std::int32_t r = 0; r < s.superUniqueCount; ++r)
    {
        const std::int32_t n = s.superUniques[r].nHcIdx;
        // The first row with a given hcIdx keeps it and later duplicates are ignored. Numbers
        // outside the hardcoded range are allowed and simply get no entry.
        if (n >= 0 && n < SUPERUNIQUES_HARDCODED && s.hardcoded[n] == MONSTERS_NO_ROW)
            s.hardcoded[n] = static_cast<std::uint16_t>(r);
    }
    for (int n = 0; n < SUPERUNIQUES_HARDCODED; ++n)
        if (s.hardcoded[n] == MONSTERS_NO_ROW)
        {
            DataTblsRefuse(ERROR_INVALID_DATA,
                           "data table \"superuniques\" refused: no row has hcIdx %d (0 to %d must all occur)", n,
                           SUPERUNIQUES_HARDCODED - 1);
            sFreeSuperUniques();
            return 0;
        }
    return 1;
}

int DataTblsLoadMonPreset(HZARCHIVE archive)
{
    MonstersState& s = sMonstersState;
    sFreeMonPreset();
    s.monPreset = sLoad<MonPresetRecord>(archive, "monpreset", sMonPresetColumns, &s.monPresetCount);
    if (!s.monPreset)
    {
        sFreeMonPreset();
        return 0;
    }
    // Acts run from 1 in the rows; each group starts where a higher act first appears.
    int act = 0;
    // The first act starts at row 0 even when the table is empty, so asking for it then gives a
    // count of 0.
    s.actStart[0] = 0;
    // Acts must not decrease from row to row. Rows with acts 1, 1, 2, 4 give starts 0, 2, 3, 3 and
    // counts 2, 1, 0, 1: the skipped act 3 gets an empty group at the place where act 4 begins.
    // The second condition keeps acts above the last one in the last group.
    for (std::int32_t r = 0; r < s.monPresetCount; ++r)
        while (s.monPreset[r].nAct > act + 1 && act + 1 < MONPRESET_ACTS)
        {
            s.actCount[act] = r - s.actStart[act];
            s.actStart[++act] = r;
        }
    // The loop closes a group only when a higher act appears, so the last one is closed here. Acts
    // after it keep their start of -1.
    s.actCount[act] = s.monPresetCount - s.actStart[act];
    return 1;
}

int DataTblsLoadMonEquip(HZARCHIVE archive)
{
    MonstersState& s = sMonstersState;
    // Clears the old wFirstEquip links as well, which the linking below needs: it sets a link only
    // where none is present.
    sFreeMonEquip();
    std::int32_t count = 0;
    auto* rows = sLoad<MonEquipRecord>(archive, "monequip", sMonEquipColumns(), &count);
    if (!rows)
        return 0;
    // Row numbers are stored in the 16-bit wFirstEquip, with MONSTERS_NO_ROW set aside for "none",
    // so the number of rows has to stay bounded.
    if (count >= MONEQUIP_ROW_LIMIT)
    {
        DataTblsRefuse(ERROR_INVALID_DATA, "data table \"monequip\" refused: %d rows, the limit is %d", count,
                       MONEQUIP_ROW_LIMIT - 1);
        DataTblsFreeTable(rows);
        return 0;
    }
    for (std::int32_t r = 0; r < count; ++r)
    {
        MonEquipRecord& row = rows[r];
        // A row whose monster is unknown stays in the table, so row numbers do not shift, but no
        // class links to it and its items are not checked.
        if (row.nMonster < 0 || row.nMonster >= s.monStatsCount)
            continue;
        MonStatsRecord& monster = s.monStats[row.nMonster];
        // Only the first row of a class is recorded, in table order.
        if (monster.wFirstEquip == MONSTERS_NO_ROW)
            monster.wFirstEquip = static_cast<std::uint16_t>(r);
        for (int k = 0; k < 3; ++k)
        {
            // Location 0 marks an item slot as unused. A slot is switched off this way when its
            // location is out of range or its item code is not in the items index; the blank item
            // code is accepted without a lookup and keeps its location.
            if (row.nLoc[k] == 0 || row.nLoc[k] > MONEQUIP_LOC_LAST)
                row.nLoc[k] = 0;
            else if (row.dwItem[k] != MONEQUIP_BLANK_ITEM && ExcelIndexFind(s.links.items, row.dwItem[k]) < 0)
                row.nLoc[k] = 0;
        }
    }
    s.monEquip = rows;
    s.monEquipCount = count;
    return 1;
}

int DataTblsLoadMonType(HZARCHIVE archive)
{
    MonstersState& s = sMonstersState;
    DataTblsFreeMonType();
    sNewIndex(s.monTypeIndex);
    s.monType = sLoad<MonTypeRecord>(archive, "montype", sMonTypeColumns, &s.monTypeCount);
    if (!s.monType)
    {
        DataTblsFreeMonType();
        return 0;
    }
    // One bit per type, rounded up to whole 32-bit words: 59 types need (59 + 31) / 32 = 2 words
    // each, 118 words in all.
    s.typeWords = (s.monTypeCount + 31) / 32;
    const std::size_t words = static_cast<std::size_t>(s.typeWords) * static_cast<std::size_t>(s.monTypeCount);
    if (words == 0)
        return 1;
    s.typeMatrix = static_cast<std::uint32_t*>(MEM_ALLOC(words * sizeof(std::uint32_t), 0));
    std::memset(s.typeMatrix, 0, words * sizeof(std::uint32_t));
    // Walks every pair once, so that later tests are a single bit lookup. DataTblsMonTypeIsA reads
    // the rows from the shared state, which is why they are stored before this point. It rejects
    // type 0, so row 0 and column 0 stay clear.
    for (std::int32_t i = 0; i < s.monTypeCount; ++i)
        for (std::int32_t j = 0; j < s.monTypeCount; ++j)
            if (DataTblsMonTypeIsA(i, j))
                s.typeMatrix[i * s.typeWords + j / 32] |= 1u << (j % 32);
    return 1;
}

// Separate from DataTblsFreeMonsterTables, which does not touch montype. It also serves as the
// clean-up of the loader, so it has to cope with a half-loaded table.
void DataTblsFreeMonType()
{
    MonstersState& s = sMonstersState;
    if (s.typeMatrix)
        MEM_FREE(s.typeMatrix);
    s.typeMatrix = nullptr;
    s.typeWords = 0;
    TableFreeRows(s.monType, s.monTypeCount);
    sFreeIndex(s.monTypeIndex);
}

void DataTblsFreeMonsterTables()
{
    // Equipment goes first because releasing it writes into the monstats rows, which are freed
    // further down.
    sFreeMonEquip();
    sFreeMonPreset();
    sFreeSuperUniques();
    sFreeMonUMod();
    sFreeMonStats();
    sFreeMonSeq();
    sFreeUniqueNames();
}

// ---- Accessors ----

const MonStatsRecord* DataTblsGetMonStatsRecord(std::int32_t monClass)
{
    return TableRowAt(sMonstersState.monStats, sMonstersState.monStatsCount, monClass);
}

std::int32_t DataTblsGetMonStatsCount() { return sMonstersState.monStatsCount; }

// Matches the signature of the monSoundOfClass link in MonsterLooksLinks. The unsigned comparison
// also rejects a negative class that was converted, and a class without a sound set gives -1.
std::int32_t DataTblsGetMonSoundOfClass(std::uint32_t monClass)
{
    if (monClass >= static_cast<std::uint32_t>(sMonstersState.monStatsCount))
        return -1;
    const std::uint16_t row = sMonstersState.monStats[monClass].wMonSound;
    return row == MONSTERS_NO_ROW ? -1 : row;
}

std::int32_t DataTblsGetMonStatsChainInfo(std::int32_t monClass, std::int32_t* length, std::int32_t* position)
{
    const MonStatsRecord* record = DataTblsGetMonStatsRecord(monClass);
    // A class outside the table reports 0 for both values. Since 0 is also the position of a
    // family's first member, only the length tells the two apart: a real class has at least 1.
    const std::int32_t chainLength = record ? record->nChainLength : 0;
    const std::int32_t chainPos = record ? record->nChainPos : 0;
    if (length)
        *length = chainLength;
    if (position)
        *position = chainPos;
    return chainPos;
}

const MonTypeRecord* DataTblsGetMonTypeRecord(std::int32_t type)
{
    return TableRowAt(sMonstersState.monType, sMonstersState.monTypeCount, type);
}

std::int32_t DataTblsGetMonTypeCount() { return sMonstersState.monTypeCount; }

// Searches depth first from type through its equivalents until other turns up. If 5 is equivalent
// to 3 and 3 to 1, then 5 is a 1, but 1 is not a 5. A type is also itself. Type 0 and anything
// below never match.
bool DataTblsMonTypeIsA(std::int32_t type, std::int32_t other)
{
    const MonstersState& s = sMonstersState;
    if (other < 1 || type < 1 || type >= s.monTypeCount || !s.monType)
        return false;
    // A pass starts with at most MONTYPE_STACK_LIMIT entries, removes one and adds up to three, so
    // it ends with at most two above the limit. The four spare slots cover that.
    std::int32_t stack[MONTYPE_STACK_LIMIT + 4];
    int size = 0;
    stack[size++] = type;
    // A loop of single equivalents never fills the stack, so bad data could walk forever:
    // the walk also gives up after a number of steps far above what any sane table takes.
    std::int64_t steps = std::int64_t{s.monTypeCount} * MONTYPE_STACK_LIMIT;
    while (size > 0)
    {
        const std::int32_t t = stack[size - 1];
        if (t == other)
            return true;
        // An equivalent outside the table, too deep a stack or too many steps ends the whole
        // search with false, not just the current branch.
        if (t >= s.monTypeCount || size > MONTYPE_STACK_LIMIT || --steps < 0)
            return false;
        --size;
        for (std::int16_t parent : s.monType[t].nEquiv)
        {
            // The first equivalent that is 0 or negative ends the list, so equivalents have to be
            // filled from the left: one given after a blank is not followed.
            if (parent <= 0)
                break;
            stack[size++] = parent;
        }
    }
    return false;
}

bool DataTblsMonTypeMatrixTest(std::int32_t type, std::int32_t other)
{
    const MonstersState& s = sMonstersState;
    if (!s.typeMatrix || type < 0 || other < 0 || type >= s.monTypeCount || other >= s.monTypeCount)
        return false;
    // With two words per type, asking whether 5 is a 33 reads word 5 * 2 + 1 = 11 and tests bit 1,
    // the same place DataTblsLoadMonType sets.
    return (s.typeMatrix[type * s.typeWords + other / 32] >> (other % 32) & 1u) != 0;
}

const std::uint32_t* DataTblsGetMonTypeMatrix(std::int32_t* wordsPerType)
{
    if (wordsPerType)
        *wordsPerType = sMonstersState.typeWords;
    // The matrix still belongs to this module and is replaced when montype is loaded again. The
    // caller finds the words of a type at type * wordsPerType; the pointer is null when there are
    // no types.
    return sMonstersState.typeMatrix;
}

const MonUModRecord* DataTblsGetMonUModRecord(std::int32_t row)
{
    return TableRowAt(sMonstersState.monUMod, sMonstersState.monUModCount, row);
}

std::int32_t DataTblsGetMonUModCount() { return sMonstersState.monUModCount; }

const SuperUniquesRecord* DataTblsGetSuperUniqueRecord(std::int32_t row)
{
    return TableRowAt(sMonstersState.superUniques, sMonstersState.superUniqueCount, row);
}

std::int32_t DataTblsGetSuperUniqueCount() { return sMonstersState.superUniqueCount; }

std::int32_t DataTblsGetHardcodedSuperUnique(std::int32_t hcIdx)
{
    if (hcIdx < 0 || hcIdx >= SUPERUNIQUES_HARDCODED)
        return -1;
    const std::uint16_t row = sMonstersState.hardcoded[hcIdx];
    return row == MONSTERS_NO_ROW ? -1 : row;
}

const MonEquipRecord* DataTblsGetMonEquipRecord(std::int32_t row)
{
    return TableRowAt(sMonstersState.monEquip, sMonstersState.monEquipCount, row);
}

std::int32_t DataTblsGetMonEquipCount() { return sMonstersState.monEquipCount; }

const MonPresetRecord* DataTblsGetActValue(std::int32_t act, std::int32_t* count)
{
    const MonstersState& s = sMonstersState;
    if (count)
        *count = 0;
    // The act counts from 0 here, while the rows count from 1.
    if (act < 0 || act >= MONPRESET_ACTS || !s.monPreset || s.actStart[act] < 0)
        return nullptr;
    if (count)
        *count = s.actCount[act];
    // An act that was skipped in the table has a start but no rows, and then this points at the
    // rows of a later act. Callers have to go by the count, not by the pointer being set.
    return s.monPreset + s.actStart[act];
}

std::int32_t DataTblsGetMonPresetCount() { return sMonstersState.monPresetCount; }

// Puts the three kinds into one number range: monster classes first, then super uniques, then
// places. With 700 classes and 60 super uniques, super unique 5 becomes 705 and place 2 becomes
// 762. The row is not checked, and the numbers hold only while both tables keep their counts.
std::int32_t DataTblsGetMonsterIndexByKind(std::int32_t kind, std::int32_t row)
{
    if (kind == MONPRESET_KIND_SUPERUNIQUE)
        return sMonstersState.monStatsCount + row;
    if (kind == MONPRESET_KIND_MONPLACE)
        return sMonstersState.monStatsCount + sMonstersState.superUniqueCount + row;
    return row;
}

// The entry's pFrames leads into the monseq rows, so it is valid only until monseq is loaded again
// or freed.
const MonSeqAnimRecord* DataTblsGetMonSeq(std::int32_t sequence)
{
    return TableRowAt(sMonstersState.sequences, sMonstersState.sequenceCount, sequence);
}

std::int32_t DataTblsGetMonSeqCount() { return sMonstersState.sequenceCount; }

const MonSeqRecord* DataTblsGetMonSeqRows(std::int32_t* count)
{
    if (count)
        *count = sMonstersState.monSeqCount;
    return sMonstersState.monSeq;
}

std::uint16_t DataTblsGetUniqueNameString(UniqueNameTable table, std::int32_t row)
{
    // The enum value may come from a cast, so it is checked before it indexes the arrays. The
    // result 0 stands for "no name", as it does in sUniqueName.
    if (table < 0 || table >= UNIQUE_NAME_TABLES)
        return 0;
    const std::uint16_t* entry = TableRowAt(sMonstersState.names[table], sMonstersState.nameCount[table], row);
    return entry ? *entry : 0;
}

std::int32_t DataTblsGetUniqueNameCount(UniqueNameTable table)
{
    return table >= 0 && table < UNIQUE_NAME_TABLES ? sMonstersState.nameCount[table] : 0;
}

const UChar* DataTblsGetUniqueNamePrefix(Seed* seed) { return sUniqueName(UNIQUE_NAME_PREFIX, seed); }

const UChar* DataTblsGetUniqueNameSuffix(Seed* seed) { return sUniqueName(UNIQUE_NAME_SUFFIX, seed); }

const UChar* DataTblsGetUniqueNameAppellation(Seed* seed) { return sUniqueName(UNIQUE_NAME_APPELLATION, seed); }
