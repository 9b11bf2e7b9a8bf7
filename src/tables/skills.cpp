// The skill and skill-description tables: column definitions, the load with its name
// passes, code files and derived lists, and the formula callbacks of their calc columns.
#include "tables/skills.h"
#include "tables/column_list.h"
#include "tables/table_slot.h"

#include <cstring>
#include <initializer_list>

#include "platform/crt.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "util/formula.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// Everything the two tables own between a load and the next free, plus the links handed in by the
// caller. DataTblsLoadSkills fills it, DataTblsFreeSkills empties all of it but the links, and the
// getters read straight from it.
struct SkillsState
{
    SkillsRecord* rows; // DataTblsLoadTable block
    std::int32_t count;
    // Filled through the "skill" column. It outlives the load because DataTblsFindSkill and the
    // formula resolver look names up in it.
    ExcelIndex* index;
    SkillDescRecord* descRows; // DataTblsLoadTable block
    std::int32_t descCount;
    ExcelIndex* descIndex;
    // Number of skills per class. While the lists are being filled it doubles as the next free
    // place in each class's part of classLists.
    std::int32_t* classCounts; // SKILLS_CLASS_COUNT entries, MemAlloc'd
    // Also the width of one class's part of classLists, so a class's list starts at class *
    // largestClassCount.
    std::int32_t largestClassCount;
    std::uint16_t* classLists; // SKILLS_CLASS_COUNT x largest count
    std::int32_t passiveCount;
    // Skill numbers of the rows whose passive state is set, in rising order; passiveCount entries
    // are in use.
    std::uint16_t* passiveList;
    // Used when the links name no buffer for the formulas; sSkillsCode and sSkillDescCode make
    // that choice.
    DataTblsCode ownCode;
    DataTblsCode ownDescCode;
    // A copy of the caller's struct. The indexes and pet type rows it points at belong to others
    // and are not freed here, but the code buffers it names are passed to DataTblsFreeCode by
    // DataTblsFreeSkills.
    SkillsLinks links;
    // Compile mode only, freed once both tables are compiled.
    ExcelIndex* rangeCodes;
    // Names of the monstats rows, read ahead so that the "summon" column can be turned into row
    // numbers.
    ExcelIndex* monStatsNames;
    void* monStatsNameRows;
    ExcelIndex* skillDescNames;
    void* skillDescNameRows;
};

// Zeroed at start, because the first DataTblsLoadSkills begins with a free and must find null
// pointers and counts of 0.
SkillsState sSkillsState{};

// Gives the string lookup the exact function type that the cast to ExcelFuncWord below asks for.
std::int32_t sLookUpString(const char* key) { return DataTblsGetStringIndex(key); }

// The cast names the callback type the link is built from. Skill and description formulas get
// separate callbacks because their code goes into separate buffers.
constexpr ExcelLink sSkillCalc{static_cast<ExcelParseFunc>(DataTblsSkillCalcCompile)};
constexpr ExcelLink sDescCalc{static_cast<ExcelParseFunc>(DataTblsSkillDescCalcCompile)};
constexpr ExcelLink sStringIndex{static_cast<ExcelFuncWord>(sLookUpString)};
// These are addresses of the pointers, not the pointers themselves. The column lists are built
// once, while the indexes are created and freed with each load, so a column has to read the
// current pointer when it is used.
ExcelIndex** const sIndex = &sSkillsState.index;
ExcelIndex** const sDescIndex = &sSkillsState.descIndex;
ExcelIndex** const sRangeCodes = &sSkillsState.rangeCodes;
ExcelIndex** const sMonStatsNames = &sSkillsState.monStatsNames;
ExcelIndex** const sSkillDescNames = &sSkillsState.skillDescNames;
// From here on the addresses lead into the stored copy of the links. A later
// DataTblsSetSkillsLinks therefore changes what the columns see without rebuilding the lists.
ExcelIndex** const sPlayerClass = &sSkillsState.links.playerClass;
ExcelIndex** const sPlrMode = &sSkillsState.links.plrMode;
ExcelIndex** const sMonMode = &sSkillsState.links.monMode;
ExcelIndex** const sItemTypes = &sSkillsState.links.itemTypes;
ExcelIndex** const sMissiles = &sSkillsState.links.missiles;
ExcelIndex** const sOverlays = &sSkillsState.links.overlays;
ExcelIndex** const sItemStatCost = &sSkillsState.links.itemStatCost;
ExcelIndex** const sStates = &sSkillsState.links.states;
ExcelIndex** const sEvents = &sSkillsState.links.events;
ExcelIndex** const sSounds = &sSkillsState.links.sounds;
ExcelIndex** const sPetTypes = &sSkillsState.links.petTypes;
ExcelIndex** const sElemTypes = &sSkillsState.links.elemTypes;

// Builds the column list on the first call and returns the same finished array afterwards. The
// load, the offset check and DataTblsGetSkillsColumnDefs all use this one list, so the check
// covers the same formula columns that were loaded.
const ColumnDef* sSkillsColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // The "skill" column adds the row names to the index, which "sumskill" and "reqskill"
        // further down look names up in. For FIELD_BIT columns the third value is the bit number
        // within flags: bits 0 to 38 take five bytes, and DataTblsSkillHasFlag tests bit 38 as
        // byte 4, bit 6.
        l.add({
            {"skill", FIELD_NAME_ADD_WORD, 0, FIELD_AT(SkillsRecord, wSkill), sIndex},
            {"decquant", FIELD_BIT, 0, FIELD_AT(SkillsRecord, flags), nullptr},
            {"lob", FIELD_BIT, 1, FIELD_AT(SkillsRecord, flags), nullptr},
            {"progressive", FIELD_BIT, 2, FIELD_AT(SkillsRecord, flags), nullptr},
            {"finishing", FIELD_BIT, 3, FIELD_AT(SkillsRecord, flags), nullptr},
            {"passive", FIELD_BIT, 4, FIELD_AT(SkillsRecord, flags), nullptr},
            {"aura", FIELD_BIT, 5, FIELD_AT(SkillsRecord, flags), nullptr},
            {"periodic", FIELD_BIT, 6, FIELD_AT(SkillsRecord, flags), nullptr},
            {"prgstack", FIELD_BIT, 7, FIELD_AT(SkillsRecord, flags), nullptr},
            {"InTown", FIELD_BIT, 8, FIELD_AT(SkillsRecord, flags), nullptr},
            {"Kick", FIELD_BIT, 9, FIELD_AT(SkillsRecord, flags), nullptr},
            {"InGame", FIELD_BIT, 10, FIELD_AT(SkillsRecord, flags), nullptr},
            {"repeat", FIELD_BIT, 11, FIELD_AT(SkillsRecord, flags), nullptr},
            {"stsuccessonly", FIELD_BIT, 12, FIELD_AT(SkillsRecord, flags), nullptr},
            {"stsounddelay", FIELD_BIT, 13, FIELD_AT(SkillsRecord, flags), nullptr},
            {"weaponsnd", FIELD_BIT, 14, FIELD_AT(SkillsRecord, flags), nullptr},
            {"immediate", FIELD_BIT, 15, FIELD_AT(SkillsRecord, flags), nullptr},
            {"noammo", FIELD_BIT, 16, FIELD_AT(SkillsRecord, flags), nullptr},
            {"enhanceable", FIELD_BIT, 17, FIELD_AT(SkillsRecord, flags), nullptr},
            {"durability", FIELD_BIT, 18, FIELD_AT(SkillsRecord, flags), nullptr},
            {"UseAttackRate", FIELD_BIT, 19, FIELD_AT(SkillsRecord, flags), nullptr},
            {"TargetableOnly", FIELD_BIT, 20, FIELD_AT(SkillsRecord, flags), nullptr},
            {"SearchEnemyXY", FIELD_BIT, 21, FIELD_AT(SkillsRecord, flags), nullptr},
            {"SearchEnemyNear", FIELD_BIT, 22, FIELD_AT(SkillsRecord, flags), nullptr},
            {"SearchOpenXY", FIELD_BIT, 23, FIELD_AT(SkillsRecord, flags), nullptr},
            {"TargetCorpse", FIELD_BIT, 24, FIELD_AT(SkillsRecord, flags), nullptr},
            {"TargetPet", FIELD_BIT, 25, FIELD_AT(SkillsRecord, flags), nullptr},
            {"TargetAlly", FIELD_BIT, 26, FIELD_AT(SkillsRecord, flags), nullptr},
            {"TargetItem", FIELD_BIT, 27, FIELD_AT(SkillsRecord, flags), nullptr},
            {"AttackNoMana", FIELD_BIT, 28, FIELD_AT(SkillsRecord, flags), nullptr},
            {"ItemTgtDo", FIELD_BIT, 29, FIELD_AT(SkillsRecord, flags), nullptr},
            {"leftskill", FIELD_BIT, 30, FIELD_AT(SkillsRecord, flags), nullptr},
            {"interrupt", FIELD_BIT, 31, FIELD_AT(SkillsRecord, flags), nullptr},
            {"TgtPlaceCheck", FIELD_BIT, 32, FIELD_AT(SkillsRecord, flags), nullptr},
            {"ItemCheckStart", FIELD_BIT, 33, FIELD_AT(SkillsRecord, flags), nullptr},
            {"ItemCltCheckStart", FIELD_BIT, 34, FIELD_AT(SkillsRecord, flags), nullptr},
            {"general", FIELD_BIT, 35, FIELD_AT(SkillsRecord, flags), nullptr},
            {"scroll", FIELD_BIT, 36, FIELD_AT(SkillsRecord, flags), nullptr},
            {"usemanaondo", FIELD_BIT, 37, FIELD_AT(SkillsRecord, flags), nullptr},
            {"warp", FIELD_BIT, 38, FIELD_AT(SkillsRecord, flags), nullptr},
            {"charclass", FIELD_CODE_BYTE, 0, FIELD_AT(SkillsRecord, nCharclass), sPlayerClass},
            {"anim", FIELD_CODE_BYTE, 0, FIELD_AT(SkillsRecord, nAnim), sPlrMode},
            {"monanim", FIELD_CODE_BYTE, 0, FIELD_AT(SkillsRecord, nMonanim), sMonMode},
            {"seqtrans", FIELD_CODE_BYTE, 0, FIELD_AT(SkillsRecord, nSeqtrans), sPlrMode},
            {"seqnum", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nSeqnum), nullptr},
            {"range", FIELD_CODE_BYTE, 0, FIELD_AT(SkillsRecord, nRange), sRangeCodes},
            {"SelectProc", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nSelectProc), nullptr},
            {"seqinput", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nSeqinput), nullptr},
        });
        // A series stands for numbered columns over an array field: itypea1 to itypea3 here, with
        // the size of one element as the step. itypea3 thus lands two elements after itypea1. The
        // operand of sizeof is not evaluated, so no record is needed.
        l.addSeries("itypea%d", 1, 3, FIELD_CODE_WORD, FIELD_AT(SkillsRecord, wItypea),
                    sizeof SkillsRecord::wItypea[0], sItemTypes);
        l.addSeries("itypeb%d", 1, 3, FIELD_CODE_WORD, FIELD_AT(SkillsRecord, wItypeb),
                    sizeof SkillsRecord::wItypeb[0], sItemTypes);
        l.addSeries("etypea%d", 1, 2, FIELD_CODE_WORD, FIELD_AT(SkillsRecord, wEtypea),
                    sizeof SkillsRecord::wEtypea[0], sItemTypes);
        l.addSeries("etypeb%d", 1, 2, FIELD_CODE_WORD, FIELD_AT(SkillsRecord, wEtypeb),
                    sizeof SkillsRecord::wEtypeb[0], sItemTypes);
        l.add({
            {"srvstfunc", FIELD_WORD, 0, FIELD_AT(SkillsRecord, wSrvstfunc), nullptr},
            {"srvdofunc", FIELD_WORD, 0, FIELD_AT(SkillsRecord, wSrvdofunc), nullptr},
        });
        l.addSeries("srvprgfunc%d", 1, 3, FIELD_WORD, FIELD_AT(SkillsRecord, wSrvprgfunc),
                    sizeof SkillsRecord::wSrvprgfunc[0]);
        // A FIELD_CALC column with sSkillCalc hands its cell text to DataTblsSkillCalcCompile,
        // which puts the compiled code in the skills buffer and stores a 32-bit result in the
        // record.
        l.addSeries("prgcalc%d", 1, 3, FIELD_CALC, FIELD_AT(SkillsRecord, nPrgcalc),
                    sizeof SkillsRecord::nPrgcalc[0], sSkillCalc);
        // The missile and overlay columns find their names in indexes that come with the links, so
        // those must be set before the table is compiled from text.
        l.add({
            {"prgdam", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nPrgdam), nullptr},
            {"srvmissile", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wSrvmissile), sMissiles},
            {"srvmissilea", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wSrvmissilea), sMissiles},
            {"srvmissileb", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wSrvmissileb), sMissiles},
            {"srvmissilec", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wSrvmissilec), sMissiles},
            {"srvoverlay", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wSrvoverlay), sOverlays},
            {"aurafilter", FIELD_DWORD, 0, FIELD_AT(SkillsRecord, nAurafilter), nullptr},
        });
        l.addSeries("aurastat%d", 1, 6, FIELD_NAME_WORD, FIELD_AT(SkillsRecord, wAurastat),
                    sizeof SkillsRecord::wAurastat[0], sItemStatCost);
        l.add({
            {"auralencalc", FIELD_CALC, 0, FIELD_AT(SkillsRecord, nAuralencalc), sSkillCalc},
            {"aurarangecalc", FIELD_CALC, 0, FIELD_AT(SkillsRecord, nAurarangecalc), sSkillCalc},
        });
        // Like the other calc series, these fields hold 32-bit results, and DataTblsLoadSkills has
        // them checked against the code file before the load counts as good.
        l.addSeries("aurastatcalc%d", 1, 6, FIELD_CALC, FIELD_AT(SkillsRecord, nAurastatcalc),
                    sizeof SkillsRecord::nAurastatcalc[0], sSkillCalc);
        l.add({
            {"aurastate", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wAurastate), sStates},
            {"auratargetstate", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wAuratargetstate), sStates},
        });
        l.addSeries("auraevent%d", 1, 3, FIELD_NAME_WORD, FIELD_AT(SkillsRecord, wAuraevent),
                    sizeof SkillsRecord::wAuraevent[0], sEvents);
        l.addSeries("auraeventfunc%d", 1, 3, FIELD_WORD, FIELD_AT(SkillsRecord, wAuraeventfunc),
                    sizeof SkillsRecord::wAuraeventfunc[0]);
        // The state in "passivestate" decides membership of the passive list: sBuildClassLists
        // takes a row when this word is not negative as a signed number.
        l.add({
            {"auratgtevent", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wAuratgtevent), sEvents},
            {"auratgteventfunc", FIELD_WORD, 0, FIELD_AT(SkillsRecord, wAuratgteventfunc), nullptr},
            {"passivestate", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wPassivestate), sStates},
            {"passiveitype", FIELD_CODE_WORD, 0, FIELD_AT(SkillsRecord, wPassiveitype), sItemTypes},
        });
        l.addSeries("passivestat%d", 1, 5, FIELD_NAME_WORD, FIELD_AT(SkillsRecord, wPassivestat),
                    sizeof SkillsRecord::wPassivestat[0], sItemStatCost);
        l.addSeries("passivecalc%d", 1, 5, FIELD_CALC, FIELD_AT(SkillsRecord, nPassivecalc),
                    sizeof SkillsRecord::nPassivecalc[0], sSkillCalc);
        // "summon" uses the monstats names, which exist in compile mode from the name pass until
        // sFreeCompileIndexes. "pettype" is what sFillPetTypeLists later reads to add the skill to
        // a pet type's own list.
        l.add({
            {"passiveevent", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wPassiveevent), sEvents},
            {"passiveeventfunc", FIELD_WORD, 0, FIELD_AT(SkillsRecord, wPassiveeventfunc), nullptr},
            {"summon", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wSummon), sMonStatsNames},
            {"pettype", FIELD_NAME_BYTE, 0, FIELD_AT(SkillsRecord, nPettype), sPetTypes},
            {"summode", FIELD_CODE_BYTE, 0, FIELD_AT(SkillsRecord, nSummode), sMonMode},
            {"petmax", FIELD_CALC, 0, FIELD_AT(SkillsRecord, nPetmax), sSkillCalc},
        });
        // These names refer back into the table being loaded, through the index that the "skill"
        // column fills.
        l.addSeries("sumskill%d", 1, 5, FIELD_NAME_WORD, FIELD_AT(SkillsRecord, wSumskill),
                    sizeof SkillsRecord::wSumskill[0], sIndex);
        // The number sits inside the name here: sumsk1calc to sumsk5calc.
        l.addSeries("sumsk%dcalc", 1, 5, FIELD_CALC, FIELD_AT(SkillsRecord, nSumskcalc),
                    sizeof SkillsRecord::nSumskcalc[0], sSkillCalc);
        l.add({
            {"sumumod", FIELD_WORD, 0, FIELD_AT(SkillsRecord, wSumumod), nullptr},
            {"sumoverlay", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wSumoverlay), sOverlays},
            {"cltmissile", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wCltmissile), sMissiles},
            {"cltmissilea", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wCltmissilea), sMissiles},
            {"cltmissileb", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wCltmissileb), sMissiles},
            {"cltmissilec", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wCltmissilec), sMissiles},
            {"cltmissiled", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wCltmissiled), sMissiles},
            {"cltstfunc", FIELD_WORD, 0, FIELD_AT(SkillsRecord, wCltstfunc), nullptr},
            {"cltdofunc", FIELD_WORD, 0, FIELD_AT(SkillsRecord, wCltdofunc), nullptr},
        });
        l.addSeries("cltprgfunc%d", 1, 3, FIELD_WORD, FIELD_AT(SkillsRecord, wCltprgfunc),
                    sizeof SkillsRecord::wCltprgfunc[0]);
        l.add({
            {"stsound", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wStsound), sSounds},
            {"stsoundclass", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wStsoundclass), sSounds},
            {"dosound", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wDosound), sSounds},
            {"dosound a", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wDosoundA), sSounds},
            {"dosound b", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wDosoundB), sSounds},
            {"castoverlay", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wCastoverlay), sOverlays},
            {"tgtoverlay", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wTgtoverlay), sOverlays},
            {"tgtsound", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wTgtsound), sSounds},
            {"prgoverlay", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wPrgoverlay), sOverlays},
            {"prgsound", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wPrgsound), sSounds},
            {"cltoverlaya", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wCltoverlaya), sOverlays},
            {"cltoverlayb", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wCltoverlayb), sOverlays},
        });
        l.addSeries("cltcalc%d", 1, 3, FIELD_CALC, FIELD_AT(SkillsRecord, nCltcalc),
                    sizeof SkillsRecord::nCltcalc[0], sSkillCalc);
        // "perdelay" is a formula although its neighbours are plain numbers or names, so its field
        // holds a compiled result and has to be evaluated, not read as a delay.
        l.add({
            {"ItemTarget", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nItemTarget), nullptr},
            {"ItemCastSound", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wItemCastSound), sSounds},
            {"ItemCastOverlay", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wItemCastOverlay), sOverlays},
            {"perdelay", FIELD_CALC, 0, FIELD_AT(SkillsRecord, nPerdelay), sSkillCalc},
            {"maxlvl", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nMaxlvl), nullptr},
            {"ResultFlags", FIELD_WORD, 0, FIELD_AT(SkillsRecord, wResultFlags), nullptr},
            {"HitFlags", FIELD_UDWORD, 0, FIELD_AT(SkillsRecord, dwHitFlags), nullptr},
            {"HitClass", FIELD_UDWORD, 0, FIELD_AT(SkillsRecord, dwHitClass), nullptr},
        });
        l.addSeries("calc%d", 1, 4, FIELD_CALC, FIELD_AT(SkillsRecord, nCalc), sizeof SkillsRecord::nCalc[0],
                    sSkillCalc);
        // Plain numbers need no index or callback, so the link argument is left to its default.
        l.addSeries("Param%d", 1, 8, FIELD_DWORD, FIELD_AT(SkillsRecord, nParam), sizeof SkillsRecord::nParam[0]);
        l.add({
            {"weapsel", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nWeapsel), nullptr},
            {"ItemEffect", FIELD_WORD, 0, FIELD_AT(SkillsRecord, wItemEffect), nullptr},
            {"ItemCltEffect", FIELD_WORD, 0, FIELD_AT(SkillsRecord, wItemCltEffect), nullptr},
            {"skpoints", FIELD_CALC, 0, FIELD_AT(SkillsRecord, nSkpoints), sSkillCalc},
            {"reqlevel", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nReqlevel), nullptr},
            {"reqstr", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nReqstr), nullptr},
            {"reqdex", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nReqdex), nullptr},
            {"reqint", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nReqint), nullptr},
            {"reqvit", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nReqvit), nullptr},
        });
        // Required skills are also rows of this same table, found through the skills index.
        l.addSeries("reqskill%d", 1, 3, FIELD_NAME_WORD, FIELD_AT(SkillsRecord, wReqskill),
                    sizeof SkillsRecord::wReqskill[0], sIndex);
        // "skilldesc" goes through the names of the early pass, not through sDescIndex: the full
        // skilldesc table is loaded after this one, so its index does not exist yet at this point.
        l.add({
            {"startmana", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nStartmana), nullptr},
            {"minmana", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nMinmana), nullptr},
            {"manashift", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nManashift), nullptr},
            {"mana", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nMana), nullptr},
            {"lvlmana", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nLvlmana), nullptr},
            {"attackrank", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nAttackrank), nullptr},
            {"lineofsight", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nLineofsight), nullptr},
            {"delay", FIELD_CALC, 0, FIELD_AT(SkillsRecord, nDelay), sSkillCalc},
            {"skilldesc", FIELD_NAME_WORD, 0, FIELD_AT(SkillsRecord, wSkilldesc), sSkillDescNames},
            {"ToHit", FIELD_DWORD, 0, FIELD_AT(SkillsRecord, nToHit), nullptr},
            {"LevToHit", FIELD_DWORD, 0, FIELD_AT(SkillsRecord, nLevToHit), nullptr},
            {"ToHitCalc", FIELD_CALC, 0, FIELD_AT(SkillsRecord, nToHitCalc), sSkillCalc},
            {"HitShift", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nHitShift), nullptr},
            {"SrcDam", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nSrcDam), nullptr},
            {"MinDam", FIELD_DWORD, 0, FIELD_AT(SkillsRecord, nMinDam), nullptr},
            {"MaxDam", FIELD_DWORD, 0, FIELD_AT(SkillsRecord, nMaxDam), nullptr},
        });
        l.addSeries("MinLevDam%d", 1, 5, FIELD_DWORD, FIELD_AT(SkillsRecord, nMinLevDam),
                    sizeof SkillsRecord::nMinLevDam[0]);
        l.addSeries("MaxLevDam%d", 1, 5, FIELD_DWORD, FIELD_AT(SkillsRecord, nMaxLevDam),
                    sizeof SkillsRecord::nMaxLevDam[0]);
        // "EType" is a code looked up in the element types index of the links, the same one the
        // p1dmelem to p3dmelem columns of the description table use.
        l.add({
            {"DmgSymPerCalc", FIELD_CALC, 0, FIELD_AT(SkillsRecord, nDmgSymPerCalc), sSkillCalc},
            {"EType", FIELD_CODE_BYTE, 0, FIELD_AT(SkillsRecord, nEType), sElemTypes},
            {"EMin", FIELD_DWORD, 0, FIELD_AT(SkillsRecord, nEMin), nullptr},
            {"EMax", FIELD_DWORD, 0, FIELD_AT(SkillsRecord, nEMax), nullptr},
        });
        l.addSeries("EMinLev%d", 1, 5, FIELD_DWORD, FIELD_AT(SkillsRecord, nEMinLev),
                    sizeof SkillsRecord::nEMinLev[0]);
        l.addSeries("EMaxLev%d", 1, 5, FIELD_DWORD, FIELD_AT(SkillsRecord, nEMaxLev),
                    sizeof SkillsRecord::nEMaxLev[0]);
        l.add({
            {"EDmgSymPerCalc", FIELD_CALC, 0, FIELD_AT(SkillsRecord, nEDmgSymPerCalc), sSkillCalc},
            {"ELen", FIELD_DWORD, 0, FIELD_AT(SkillsRecord, nELen), nullptr},
        });
        l.addSeries("ELevLen%d", 1, 3, FIELD_DWORD, FIELD_AT(SkillsRecord, nELevLen),
                    sizeof SkillsRecord::nELevLen[0]);
        // The last of the three "SymPerCalc" formulas; like the damage ones it is compiled, while
        // the length columns before it are plain numbers.
        l.add({
            {"ELenSymPerCalc", FIELD_CALC, 0, FIELD_AT(SkillsRecord, nELenSymPerCalc), sSkillCalc},
            {"restrict", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nRestrict), nullptr},
        });
        l.addSeries("state%d", 1, 3, FIELD_NAME_WORD, FIELD_AT(SkillsRecord, wState),
                    sizeof SkillsRecord::wState[0], sStates);
        l.add({
            {"aitype", FIELD_BYTE, 0, FIELD_AT(SkillsRecord, nAitype), nullptr},
            {"aibonus", FIELD_WORD, 0, FIELD_AT(SkillsRecord, nAibonus), nullptr},
            {"cost mult", FIELD_DWORD, 0, FIELD_AT(SkillsRecord, nCostMult), nullptr},
            {"cost add", FIELD_DWORD, 0, FIELD_AT(SkillsRecord, nCostAdd), nullptr},
        });
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}
// Works like sSkillsColumns: built once, then shared by the load, the offset check and the public
// getter.
const ColumnDef* sSkillDescColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // "skilldesc" adds the row names to the description index. The "str" columns hold string
        // keys in the text, and sLookUpString turns them into string numbers, which are what the
        // record stores.
        l.add({
            {"skilldesc", FIELD_NAME_ADD_WORD, 0, FIELD_AT(SkillDescRecord, wSkilldesc), sDescIndex},
            {"skillpage", FIELD_BYTE, 0, FIELD_AT(SkillDescRecord, nSkillpage), nullptr},
            {"skillrow", FIELD_BYTE, 0, FIELD_AT(SkillDescRecord, nSkillrow), nullptr},
            {"skillcolumn", FIELD_BYTE, 0, FIELD_AT(SkillDescRecord, nSkillcolumn), nullptr},
            {"ListRow", FIELD_BYTE, 0, FIELD_AT(SkillDescRecord, nListRow), nullptr},
            {"ListPool", FIELD_BYTE, 0, FIELD_AT(SkillDescRecord, nListPool), nullptr},
            {"iconcel", FIELD_BYTE, 0, FIELD_AT(SkillDescRecord, nIconcel), nullptr},
            {"str name", FIELD_FUNC_WORD, 0, FIELD_AT(SkillDescRecord, wStrName), sStringIndex},
            {"str short", FIELD_FUNC_WORD, 0, FIELD_AT(SkillDescRecord, wStrShort), sStringIndex},
            {"str long", FIELD_FUNC_WORD, 0, FIELD_AT(SkillDescRecord, wStrLong), sStringIndex},
            {"str alt", FIELD_FUNC_WORD, 0, FIELD_AT(SkillDescRecord, wStrAlt), sStringIndex},
            {"str mana", FIELD_FUNC_WORD, 0, FIELD_AT(SkillDescRecord, wStrMana), sStringIndex},
            {"descdam", FIELD_WORD, 0, FIELD_AT(SkillDescRecord, nDescdam), nullptr},
            {"descatt", FIELD_WORD, 0, FIELD_AT(SkillDescRecord, nDescatt), nullptr},
        });
        // Description formulas use sDescCalc, so their results refer to the description code
        // buffer. Reading them with DataTblsGetSkillCalcCode would look in the wrong buffer.
        l.addSeries("ddam calc%d", 1, 2, FIELD_CALC, FIELD_AT(SkillDescRecord, nDdamCalc),
                    sizeof SkillDescRecord::nDdamCalc[0], sDescCalc);
        // The number is in the middle of these names and each has its own field rather than an
        // array element, so they are listed singly instead of as a series.
        l.add({
            {"p1dmelem", FIELD_CODE_BYTE, 0, FIELD_AT(SkillDescRecord, nP1dmelem), sElemTypes},
            {"p2dmelem", FIELD_CODE_BYTE, 0, FIELD_AT(SkillDescRecord, nP2dmelem), sElemTypes},
            {"p3dmelem", FIELD_CODE_BYTE, 0, FIELD_AT(SkillDescRecord, nP3dmelem), sElemTypes},
            {"p1dmmin", FIELD_CALC, 0, FIELD_AT(SkillDescRecord, nP1dmmin), sDescCalc},
            {"p2dmmin", FIELD_CALC, 0, FIELD_AT(SkillDescRecord, nP2dmmin), sDescCalc},
            {"p3dmmin", FIELD_CALC, 0, FIELD_AT(SkillDescRecord, nP3dmmin), sDescCalc},
            {"p1dmmax", FIELD_CALC, 0, FIELD_AT(SkillDescRecord, nP1dmmax), sDescCalc},
            {"p2dmmax", FIELD_CALC, 0, FIELD_AT(SkillDescRecord, nP2dmmax), sDescCalc},
            {"p3dmmax", FIELD_CALC, 0, FIELD_AT(SkillDescRecord, nP3dmmax), sDescCalc},
        });
        l.addSeries("descmissile%d", 1, 3, FIELD_NAME_WORD, FIELD_AT(SkillDescRecord, wDescmissile),
                    sizeof SkillDescRecord::wDescmissile[0], sMissiles);
        // The description lines come in three groups of 6, 4 and 7. The same three sizes repeat
        // for the a and b texts and the a and b formulas below, so a change to a group's size has
        // to be made in all five of its series and in the record.
        l.addSeries("descline%d", 1, 6, FIELD_BYTE, FIELD_AT(SkillDescRecord, nDescline),
                    sizeof SkillDescRecord::nDescline[0]);
        l.addSeries("dsc2line%d", 1, 4, FIELD_BYTE, FIELD_AT(SkillDescRecord, nDsc2line),
                    sizeof SkillDescRecord::nDsc2line[0]);
        l.addSeries("dsc3line%d", 1, 7, FIELD_BYTE, FIELD_AT(SkillDescRecord, nDsc3line),
                    sizeof SkillDescRecord::nDsc3line[0]);
        // Text columns are string keys again, looked up while the table is compiled and stored as
        // string numbers.
        l.addSeries("desctexta%d", 1, 6, FIELD_FUNC_WORD, FIELD_AT(SkillDescRecord, wDesctexta),
                    sizeof SkillDescRecord::wDesctexta[0], sStringIndex);
        l.addSeries("dsc2texta%d", 1, 4, FIELD_FUNC_WORD, FIELD_AT(SkillDescRecord, wDsc2texta),
                    sizeof SkillDescRecord::wDsc2texta[0], sStringIndex);
        l.addSeries("dsc3texta%d", 1, 7, FIELD_FUNC_WORD, FIELD_AT(SkillDescRecord, wDsc3texta),
                    sizeof SkillDescRecord::wDsc3texta[0], sStringIndex);
        l.addSeries("desctextb%d", 1, 6, FIELD_FUNC_WORD, FIELD_AT(SkillDescRecord, wDesctextb),
                    sizeof SkillDescRecord::wDesctextb[0], sStringIndex);
        l.addSeries("dsc2textb%d", 1, 4, FIELD_FUNC_WORD, FIELD_AT(SkillDescRecord, wDsc2textb),
                    sizeof SkillDescRecord::wDsc2textb[0], sStringIndex);
        l.addSeries("dsc3textb%d", 1, 7, FIELD_FUNC_WORD, FIELD_AT(SkillDescRecord, wDsc3textb),
                    sizeof SkillDescRecord::wDsc3textb[0], sStringIndex);
        // The formulas of all three groups go into the one description code buffer, each field
        // keeping its own result.
        l.addSeries("desccalca%d", 1, 6, FIELD_CALC, FIELD_AT(SkillDescRecord, nDesccalca),
                    sizeof SkillDescRecord::nDesccalca[0], sDescCalc);
        l.addSeries("dsc2calca%d", 1, 4, FIELD_CALC, FIELD_AT(SkillDescRecord, nDsc2calca),
                    sizeof SkillDescRecord::nDsc2calca[0], sDescCalc);
        l.addSeries("dsc3calca%d", 1, 7, FIELD_CALC, FIELD_AT(SkillDescRecord, nDsc3calca),
                    sizeof SkillDescRecord::nDsc3calca[0], sDescCalc);
        l.addSeries("desccalcb%d", 1, 6, FIELD_CALC, FIELD_AT(SkillDescRecord, nDesccalcb),
                    sizeof SkillDescRecord::nDesccalcb[0], sDescCalc);
        l.addSeries("dsc2calcb%d", 1, 4, FIELD_CALC, FIELD_AT(SkillDescRecord, nDsc2calcb),
                    sizeof SkillDescRecord::nDsc2calcb[0], sDescCalc);
        l.addSeries("dsc3calcb%d", 1, 7, FIELD_CALC, FIELD_AT(SkillDescRecord, nDsc3calcb),
                    sizeof SkillDescRecord::nDsc3calcb[0], sDescCalc);
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}
// The name passes read one column each, into 2-byte records.
const ColumnDef sMonStatsNameColumns[] = {
    {"Id", FIELD_NAME_ADD_WORD, 0, 0, sMonStatsNames},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};
// Reads the same column that starts the full description table, but fills the temporary index. The
// full load can then build sDescIndex from the beginning.
const ColumnDef sSkillDescNameColumns[] = {
    {"skilldesc", FIELD_NAME_ADD_WORD, 0, 0, sSkillDescNames},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};
// One word at offset 0 is all a name pass stores, so 2 bytes hold the whole record.
constexpr std::uint32_t SKILLS_NAME_PASS_RECORD_SIZE = 2;

// The single place that decides which buffer holds the skill formulas. Compiling, loading the code
// file, checking offsets and reading code all ask here, so the links should not change between a
// load and the use of its formulas: the stored offsets would then be applied to another buffer.
DataTblsCode* sSkillsCode()
{
    return sSkillsState.links.skillsCode ? sSkillsState.links.skillsCode : &sSkillsState.ownCode;
}

// The same choice for the description formulas, made separately, so a caller can hand in one
// buffer and leave the other to the unit.
DataTblsCode* sSkillDescCode()
{
    return sSkillsState.links.skillDescCode ? sSkillsState.links.skillDescCode : &sSkillsState.ownDescCode;
}

// Writes the value lowest byte first, one byte at a time. The field therefore needs no alignment,
// and the result does not depend on the machine's byte order: 0x00000102 is stored as 02 01 00 00.
void sPut32(void* field, std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    auto* p = static_cast<std::uint8_t*>(field);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The reverse of sPut32. Each byte is widened to 32 bits before its shift, so a high byte of 0x80
// or more never shifts into a sign bit.
std::uint32_t sGet32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Takes the pointer by reference and sets it to null, so a second call does nothing and no stale
// index stays reachable through the column lists.
void sFreeIndex(ExcelIndex*& index)
{
    if (index)
        ExcelFreeIndex(index);
    index = nullptr;
}

// The same pattern for MEM_ALLOC blocks; auto*& lets one function take the int32 and the uint16
// lists alike.
void sFreeMem(auto*& block)
{
    if (block)
        MEM_FREE(block);
    block = nullptr;
}

// Runs at the end of a good table load and again from DataTblsFreeSkills, which also covers a load
// that stopped between the name passes. Clearing each pointer is what makes the second run
// harmless.
void sFreeCompileIndexes()
{
    sFreeIndex(sSkillsState.rangeCodes);
    sFreeIndex(sSkillsState.monStatsNames);
    DataTblsFreeTable(sSkillsState.monStatsNameRows);
    sSkillsState.monStatsNameRows = nullptr;
    sFreeIndex(sSkillsState.skillDescNames);
    DataTblsFreeTable(sSkillsState.skillDescNameRows);
    sSkillsState.skillDescNameRows = nullptr;
}

// A refused load leaves nothing installed; the reason stays the last error.
int sRefuse(const char* reason, DWORD error)
{
    // The free comes before the report, so the error code is passed on only after the clean-up
    // calls are over and they cannot replace it.
    DataTblsFreeSkills();
    return DataTblsRefuse(error, "skills: load refused: %s", reason);
}

// GetLastError is evaluated as an argument, before sRefuse starts to free things. Reading it any
// later could pick up an error left by one of the frees.
int sRefuseLast(const char* reason) { return sRefuse(reason, GetLastError()); }

// Shared by both compile callbacks, which differ only in the buffer they pass. The function names,
// argument counts and name lookup are the same for skill and description formulas.
void sCompileCalc(DataTblsCode* code, const char* text, void* record, std::uint32_t offset)
{
    // Without a record there is nowhere to store the result, so the text is not compiled and the
    // code buffer does not grow.
    if (!record)
        return;
    std::int32_t result = DataTblsCompileFormula(text, code, DataTblsSkillCalcFunction, DataTblsSkillCalcArgCount,
                                                 DataTblsSkillCalcResolve);
    // The field receives the compiler's result in place of the text. DataTblsCheckCodeOffsets
    // later treats it as an offset into the same buffer.
    sPut32(static_cast<std::uint8_t*>(record) + offset, result);
}

// Works in two passes over the rows: the first counts, so the blocks can be sized, and the second
// fills them. Both passes must use the same conditions, or the second could write past what the
// first made room for.
void sBuildClassLists()
{
    SkillsState& s = sSkillsState;
    s.classCounts = static_cast<std::int32_t*>(MEM_ALLOC(SKILLS_CLASS_COUNT * sizeof(std::int32_t), 0));
    std::memset(s.classCounts, 0, SKILLS_CLASS_COUNT * sizeof(std::int32_t));
    std::int32_t passive = 0;
    for (std::int32_t i = 0; i < s.count; ++i)
    {
        // The class is unsigned, so one comparison turns away every value outside the classes.
        // Such a skill joins no class list but can still join the passive list.
        if (s.rows[i].nCharclass < SKILLS_CLASS_COUNT)
            ++s.classCounts[s.rows[i].nCharclass];
        // Read as signed, a stored 0xFFFF is -1 and means no state, while state 0 counts as a real
        // one.
        if (static_cast<std::int16_t>(s.rows[i].wPassivestate) >= 0)
            ++passive;
    }
    // Each class gets as much room as the largest one needs. With class counts of 30, 28 and 30,
    // the width is 30 and class 2 starts at entry 60.
    s.largestClassCount = 0;
    for (int c = 0; c < SKILLS_CLASS_COUNT; ++c)
        if (s.classCounts[c] > s.largestClassCount)
            s.largestClassCount = s.classCounts[c];

    // Never an empty allocation: a table without class or passive skills still gets blocks.
    const std::size_t listBytes = std::size_t(SKILLS_CLASS_COUNT) * s.largestClassCount * sizeof(std::uint16_t);
    s.classLists = static_cast<std::uint16_t*>(MEM_ALLOC(listBytes ? listBytes : 1, 0));
    const std::size_t passiveBytes = std::size_t(passive) * sizeof(std::uint16_t);
    s.passiveList = static_cast<std::uint16_t*>(MEM_ALLOC(passiveBytes ? passiveBytes : 1, 0));
    // The counts are cleared to serve as write positions and are back at their final values when
    // the second pass ends.
    std::memset(s.classCounts, 0, SKILLS_CLASS_COUNT * sizeof(std::int32_t));
    s.passiveCount = 0;
    for (std::int32_t i = 0; i < s.count; ++i)
    {
        // A skill's number is its row number. Rows are visited from 0 up, so each list ends up in
        // rising skill order.
        const auto skill = static_cast<std::uint16_t>(i);
        const std::uint8_t c = s.rows[i].nCharclass;
        // The old count gives the place and is then raised. With a width of 30, the third skill of
        // class 2 goes to entry 2 * 30 + 2 = 62.
        if (c < SKILLS_CLASS_COUNT)
            s.classLists[c * s.largestClassCount + s.classCounts[c]++] = skill;
        if (static_cast<std::int16_t>(s.rows[i].wPassivestate) >= 0)
            s.passiveList[s.passiveCount++] = skill;
    }
}

// Adds each skill to the list kept inside its pet type's record. This changes rows of another
// table in place, reached through the links, so that table has to be loaded and linked before the
// skills are.
void sFillPetTypeLists()
{
    const SkillsState& s = sSkillsState;
    // Without linked pet type rows the step is left out and the load still succeeds.
    if (!s.links.petTypeRows)
        return;
    for (std::int32_t i = 0; i < s.count; ++i)
    {
        // The byte is read as signed, so 0xFF becomes -1, no pet type. The upper bound keeps a
        // number beyond the linked table from reaching memory behind it.
        const auto petType = static_cast<std::int8_t>(s.rows[i].nPettype);
        if (petType < 0 || petType >= s.links.petTypeCount)
            continue;
        // The rows are known here only as bytes, so the record, its count and its list are found
        // by size and offset.
        std::uint8_t* record = s.links.petTypeRows + std::size_t(petType) * SKILLS_PETTYPE_RECORD_SIZE;
        std::uint8_t* countField = record + SKILLS_PETTYPE_SKILL_COUNT_OFFSET;
        // Unsigned, so a corrupt count in a loaded record never indexes past the list.
        const std::uint32_t listed = sGet32(countField);
        // A full list takes no more: further skills of that pet type are passed over and the count
        // stays at the maximum.
        if (listed >= static_cast<std::uint32_t>(SKILLS_PETTYPE_SKILL_MAX))
            continue;
        // Two bytes per entry, so an entry's place is twice the number already listed. Skill 300
        // is 0x012C and is stored as 2C 01.
        std::uint8_t* slot = record + SKILLS_PETTYPE_SKILL_LIST_OFFSET + 2 * listed;
        slot[0] = static_cast<std::uint8_t>(i);
        slot[1] = static_cast<std::uint8_t>(i >> 8);
        // The count is written back after the entry, and the next skill of this pet type reads it
        // from the record again.
        sPut32(countField, static_cast<std::int32_t>(listed + 1));
    }
}

// Lets callers pass a null length when they do not need it, by giving DataTblsGetCode a local to
// write to.
const std::uint8_t* sCalcCode(const DataTblsCode* code, std::int32_t offset, std::int32_t* length)
{
    std::int32_t ignored = 0;
    return DataTblsGetCode(code, offset, length ? length : &ignored);
}
} // namespace

// Copies the struct, so the caller's own may go away, but the things it points to must stay. Null
// resets all links, which also sends formulas back to the unit's own buffers. Call it before
// DataTblsLoadSkills, which reads the links throughout.
void DataTblsSetSkillsLinks(const SkillsLinks* links) { sSkillsState.links = links ? *links : SkillsLinks{}; }

const ColumnDef* DataTblsGetSkillsColumnDefs() { return sSkillsColumns(); }

const ColumnDef* DataTblsGetSkillDescColumnDefs() { return sSkillDescColumns(); }

// Replaces whatever was loaded and returns 1 on success. Any failure goes through sRefuse, which
// empties the state again, so callers never see one table without the other. The links are not
// touched, so the same ones serve a repeated load.
int DataTblsLoadSkills(HZARCHIVE archive)
{
    SkillsState& s = sSkillsState;
    DataTblsFreeSkills();
    if (DataTblsIsCompileMode())
    {
        // Range codes have no table of their own. Their index is filled from the fixed list, in
        // its order, so that order should not be changed lightly.
        s.rangeCodes = ExcelCreateIndex(__FILE__, __LINE__);
        for (const char* code : SKILLS_RANGE_CODES)
            ExcelIndexAdd(s.rangeCodes, ExcelMakeCode(code));
        // In compile mode the skills text names monsters and descriptions whose full tables are
        // not read here yet. Reading just their name columns first makes those names available.
        s.monStatsNames = ExcelCreateIndex(__FILE__, __LINE__);
        s.monStatsNameRows =
            DataTblsLoadTable(archive, "monstats", sMonStatsNameColumns, nullptr, SKILLS_NAME_PASS_RECORD_SIZE);
        if (!s.monStatsNameRows)
            return sRefuseLast("the monstats name pass failed");
        // The skills table is read before the full skilldesc table but links to it, hence this
        // extra pass over the same file.
        s.skillDescNames = ExcelCreateIndex(__FILE__, __LINE__);
        s.skillDescNameRows =
            DataTblsLoadTable(archive, "skilldesc", sSkillDescNameColumns, nullptr, SKILLS_NAME_PASS_RECORD_SIZE);
        if (!s.skillDescNameRows)
            return sRefuseLast("the skilldesc name pass failed");
    }

    // The index has to exist before the load, since the "skill" column adds to it through sIndex.
    s.index = ExcelCreateIndex(__FILE__, __LINE__);
    s.rows = static_cast<SkillsRecord*>(
        DataTblsLoadTable(archive, "skills", sSkillsColumns(), &s.count, SKILLS_RECORD_SIZE));
    if (!s.rows)
        return sRefuseLast("\"skills\" failed to load");
    // A table with exactly SKILLS_ROW_LIMIT rows is refused too. The bound matters because the
    // lists built below keep skill numbers in 16 bits.
    if (s.count >= SKILLS_ROW_LIMIT)
        return sRefuse("\"skills\" has too many rows", ERROR_INVALID_DATA);

    // The description table comes second because its formulas can name skills, and
    // DataTblsSkillCalcResolve finds those in the skills index filled just above.
    s.descIndex = ExcelCreateIndex(__FILE__, __LINE__);
    s.descRows = static_cast<SkillDescRecord*>(
        DataTblsLoadTable(archive, "skilldesc", sSkillDescColumns(), &s.descCount, SKILLDESC_RECORD_SIZE));
    if (!s.descRows)
        return sRefuseLast("\"skilldesc\" failed to load");
    if (s.descCount >= SKILLS_ROW_LIMIT)
        return sRefuse("\"skilldesc\" has too many rows", ERROR_INVALID_DATA);
    // Both tables are in by now, so nothing looks at the temporary names again.
    sFreeCompileIndexes();

    // Comes after both tables, whose load in compile mode adds formulas to these same buffers, and
    // before the offset checks, which need the final code.
    DataTblsLoadCodeFile(archive, "skillscode", sSkillsCode());
    DataTblsLoadCodeFile(archive, "skilldesccode", sSkillDescCode());
    // The evaluator runs code at these offsets, so none may point outside its file.
    if (!DataTblsCheckCodeOffsets(sSkillsColumns(), s.rows, s.count, SKILLS_RECORD_SIZE, sSkillsCode()))
        return sRefuseLast("a \"skills\" formula points outside \"skillscode\"");
    // Each table is checked against its own buffer; an offset that fits one file may lie outside
    // the other.
    if (!DataTblsCheckCodeOffsets(sSkillDescColumns(), s.descRows, s.descCount, SKILLDESC_RECORD_SIZE,
                                  sSkillDescCode()))
        return sRefuseLast("a \"skilldesc\" formula points outside \"skilldesccode\"");

    // The derived lists come last, after everything that can refuse the load. A refused load has
    // therefore not changed the linked pet type records.
    sBuildClassLists();
    sFillPetTypeLists();
    return 1;
}

// Works from any state, whether nothing, part or all of a load is there, which is why
// DataTblsLoadSkills and sRefuse both rely on it. Pointers and counts are reset together so the
// getters report an empty table afterwards. The links stay, because a load calls this first and
// still needs them.
void DataTblsFreeSkills()
{
    SkillsState& s = sSkillsState;
    sFreeMem(s.classCounts);
    sFreeMem(s.classLists);
    s.largestClassCount = 0;
    sFreeMem(s.passiveList);
    s.passiveCount = 0;
    // The unit's own buffers too, in case formulas went there before buffers were handed in.
    for (DataTblsCode* code : {sSkillsCode(), sSkillDescCode(), &s.ownCode, &s.ownDescCode})
        DataTblsFreeCode(code);
    // The code buffers above were chosen through the links, which are still set. When none were
    // handed in, the unit's own buffers appear twice in that loop, so DataTblsFreeCode has to
    // accept one it has just freed.
    DataTblsFreeTable(s.rows);
    s.rows = nullptr;
    s.count = 0;
    DataTblsFreeTable(s.descRows);
    s.descRows = nullptr;
    s.descCount = 0;
    sFreeIndex(s.index);
    sFreeIndex(s.descIndex);
    // After a finished load these are already null; after a refused compile they may still be
    // there.
    sFreeCompileIndexes();
}

// Null until a load starts. Like the other pointers given out below, it is good until the next
// load or free and should be fetched again after that.
ExcelIndex* DataTblsGetSkillsIndex() { return sSkillsState.index; }

ExcelIndex* DataTblsGetSkillDescIndex() { return sSkillsState.descIndex; }

const SkillsRecord* DataTblsGetSkillsRows() { return sSkillsState.rows; }

std::int32_t DataTblsGetSkillsCount() { return sSkillsState.count; }

// With nothing loaded the count is 0, so any number gives null and the row pointer is not used.
// Callers can pass an unset link such as -1 directly.
const SkillsRecord* DataTblsGetSkillsRecord(std::int32_t skill)
{
    if (skill < 0 || skill >= sSkillsState.count)
        return nullptr;
    return &sSkillsState.rows[skill];
}

const SkillDescRecord* DataTblsGetSkillDescRows() { return sSkillsState.descRows; }

std::int32_t DataTblsGetSkillDescCount() { return sSkillsState.descCount; }

// The same range rule for descriptions; the row is the value a skill's wSkilldesc field holds.
const SkillDescRecord* DataTblsGetSkillDescRecord(std::int32_t row)
{
    if (row < 0 || row >= sSkillsState.descCount)
        return nullptr;
    return &sSkillsState.descRows[row];
}

// A null name gives -1, which DataTblsGetSkillsRecord in turn answers with null, so the two calls
// can be chained.
std::int32_t DataTblsFindSkill(const char* name)
{
    if (!name)
        return -1;
    return ExcelCodeIndexFind(sSkillsState.index, name);
}

bool DataTblsSkillHasFlag(const SkillsRecord* record, SkillsFlag flag)
{
    // The bound comes from the size of the flags field, so a flag number can never read beyond it,
    // even if it is not one of the named flags.
    if (!record || flag < 0 || flag >= SKILLS_FLAG_BYTES * 8)
        return false;
    // The byte is flag / 8 and the bit within it flag % 8. Flag 35 is byte 4, bit 3.
    return (record->flags[flag / 8] >> (flag % 8) & 1) != 0;
}

// An unknown class and a state with nothing loaded both give 0, so a loop up to this count does
// not run.
std::int32_t DataTblsGetClassSkillCount(int playerClass)
{
    if (playerClass < 0 || playerClass >= SKILLS_CLASS_COUNT || !sSkillsState.classCounts)
        return 0;
    return sSkillsState.classCounts[playerClass];
}

// Points at the class's part of the shared block. Read no more than DataTblsGetClassSkillCount
// entries: a smaller class leaves the rest of its part unwritten, and the next class's skills
// follow after it.
const std::uint16_t* DataTblsGetClassSkillList(int playerClass)
{
    if (playerClass < 0 || playerClass >= SKILLS_CLASS_COUNT || !sSkillsState.classLists)
        return nullptr;
    return sSkillsState.classLists + playerClass * sSkillsState.largestClassCount;
}

// The room each class has in the shared block, not the number of skills in any given class.
std::int32_t DataTblsGetLargestClassSkillCount() { return sSkillsState.largestClassCount; }

std::int32_t DataTblsGetPassiveSkillCount() { return sSkillsState.passiveCount; }

// Use it together with DataTblsGetPassiveSkillCount: after a load without passive skills the
// pointer is not null, yet it has no entries.
const std::uint16_t* DataTblsGetPassiveSkillList() { return sSkillsState.passiveList; }

DataTblsCode* DataTblsGetSkillsCode() { return sSkillsCode(); }

DataTblsCode* DataTblsGetSkillDescCode() { return sSkillDescCode(); }

// For offsets taken from formula fields of skill records. The length may be null.
const std::uint8_t* DataTblsGetSkillCalcCode(std::int32_t offset, std::int32_t* length)
{
    return sCalcCode(sSkillsCode(), offset, length);
}

// For offsets taken from description records, which count from the start of the other buffer.
const std::uint8_t* DataTblsGetSkillDescCalcCode(std::int32_t offset, std::int32_t* length)
{
    return sCalcCode(sSkillDescCode(), offset, length);
}

// Called by the table loader for each formula cell that is linked to it. The column's length, row
// and column number are part of the callback type but play no part in the result.
void DataTblsSkillCalcCompile(const char* text, void* record, std::uint32_t offset, std::uint32_t /*length*/,
                              std::int32_t /*row*/, std::int32_t /*column*/)
{
    sCompileCalc(sSkillsCode(), text, record, offset);
}

void DataTblsSkillDescCalcCompile(const char* text, void* record, std::uint32_t offset, std::uint32_t /*length*/,
                                  std::int32_t /*row*/, std::int32_t /*column*/)
{
    sCompileCalc(sSkillDescCode(), text, record, offset);
}

// Returns a name's place in the list as its function number, ignoring case: "min" is 0 and "sklvl"
// is 6. The order has to match the SKILLS_CALC_ constants that the argument count and the resolver
// compare with. An unknown or null name gives -1.
int DataTblsSkillCalcFunction(const char* name)
{
    static constexpr const char* kNames[] = {"min", "max", "rand", "skill", "miss", "stat", "sklvl"};
    if (!name)
        return -1;
    for (int i = 0; i < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])); ++i)
        if (_stricmp(name, kNames[i]) == 0)
            return i;
    return -1;
}

// Must agree with what the functions in the list above take: three arguments for "sklvl", two for
// the rest.
int DataTblsSkillCalcArgCount(int function) { return function == SKILLS_CALC_SKLVL ? 3 : 2; }

// Turns a name in a formula into a number, depending on the call it stands in. A table name
// becomes its row number with isConstant set to 1; anything else is looked up as a code and leaves
// isConstant at 0, so the two kinds of number can be told apart.
int DataTblsSkillCalcResolve(const char* name, int* isConstant, int enclosingOpcode, int enclosingOperand)
{
    const SkillsState& s = sSkillsState;
    *isConstant = 0;
    // Inside a call the operand is the function number from DataTblsSkillCalcFunction. Outside a
    // call, or within "min", "max" or "rand", a name can be nothing but a skill calc code.
    if (enclosingOpcode == FORMULA_CALL)
    {
        // Table names win over calc codes of the same letters.
        const ExcelIndex* names = nullptr;
        if (enclosingOperand == SKILLS_CALC_SKILL || enclosingOperand == SKILLS_CALC_SKLVL)
            names = s.index;
        if (enclosingOperand == SKILLS_CALC_MISS)
            names = s.links.missiles;
        if (enclosingOperand == SKILLS_CALC_STAT)
            names = s.links.itemStatCost;
        // The -1 for a function without a name table leads to the same path as a name that was not
        // found. Row 0 is a real row, so the test below is for 0 or more.
        std::int32_t row = names ? ExcelCodeIndexFind(names, name) : -1;
        if (row >= 0)
        {
            *isConstant = 1;
            return row;
        }
        // What is not a missile name in a "miss" call is taken as a missile calc code, from an
        // index separate from the skill calc codes.
        if (enclosingOperand == SKILLS_CALC_MISS)
            return ExcelIndexFind(s.links.missCalc, ExcelMakeCode(name));
        // A "stat" call knows just the two words "base" and "mod" besides stat names. Any other
        // word gives 0 and never reaches the skill calc codes.
        if (enclosingOperand == SKILLS_CALC_STAT)
        {
            if (_stricmp(name, "base") == 0)
                return SKILLS_CALC_STAT_BASE;
            if (_stricmp(name, "mod") == 0)
                return SKILLS_CALC_STAT_MOD;
            return 0;
        }
    }
    // Also reached from "skill" and "sklvl" calls when the name is not a skill, so their other
    // arguments can be skill calc codes.
    return ExcelIndexFind(s.links.skillCalc, ExcelMakeCode(name));
}
