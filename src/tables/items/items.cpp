// The base item table: column definitions, the merge of the three item files, the
// formula callbacks of its calc columns, the classic item list and the record services.
#include "tables/items/items.h"
#include "tables/table_slot.h"

#include <cstdio>
#include <cstring>

#include "platform/crt.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/quest_record.h"
#include "util/formula.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// The one copy of the loaded item data, shared by all functions here. The table rows, the classic
// list, the formula code and the code index belong to it and go together in sFreeAll; the item
// type index is only borrowed. Since the column definitions hold addresses of its two index
// fields, the struct has to stay at a fixed place.
struct ItemsState
{
    ItemsTable table; // rows and classicItems MemAlloc'd
    ExcelIndex* index;
    DataTblsCode code;
    // Not freed with the rest, because the item type table owns it. The `type` and `type2` columns
    // read this field through sTypes.
    ExcelIndex* itemTypes; // the item type index, taken at each load
    // Becomes true only as the last step of a successful load. DataTblsGetItemRecord and
    // DataTblsGetItemLookupValue test it, while the other lookups rely on a count of 0.
    bool loaded;
};

// Starts all null and zero, so the sFreeAll at the head of the very first load finds nothing to
// release.
ItemsState sItemsState{};

// Gives the string lookup the signature that ExcelFuncWord needs, so that it can sit in a column
// link.
std::int32_t sStringIndex(const char* key) { return DataTblsGetStringIndex(key); }

// The cast names which kind of link is stored. Each formula column passes its text to
// DataTblsParseItemCalc through this link.
constexpr ExcelLink sCalc{static_cast<ExcelParseFunc>(DataTblsParseItemCalc)};
constexpr ExcelLink sString{static_cast<ExcelFuncWord>(sStringIndex)};
// One less than the field size, which leaves room for the terminating zero.
constexpr std::uint32_t kFileText = ITEMS_FILE_NAME_SIZE - 1;
// These are addresses of index pointers, not the indexes themselves. The column array is built at
// program start, when no index exists yet, and the loader fills the pointers later. Storing an
// index directly would freeze a null or a freed one into the definitions.
ExcelIndex** const sIndex = &sItemsState.index;
ExcelIndex** const sTypes = &sItemsState.itemTypes;
// The address is taken once, at start-up, so a link set later is still seen as long as it is
// written into this same record.
ExcelIndex** const sStates = &DataTblsItemsLinksRecord()->states;
ExcelIndex** const sStats = &DataTblsItemsLinksRecord()->itemStatCost;
ExcelIndex** const sSounds = &DataTblsItemsLinksRecord()->sounds;
ExcelIndex** const sHitClass = &DataTblsItemsLinksRecord()->hitClass;

// Maps each column name to its field kind, text limit, record offset and link. Numbered columns
// start at 1 but their array slots at 0, so `stat1` fills wStat[0]. The vendor columns come in
// five groups of 17 (Min, Max, MagicMin, MagicMax, MagicLvl) with the same vendor order in each,
// so slot 3 is Noor in all five arrays; a vendor added or moved in one group has to change in the
// others. The end marker row must stay last.
const ColumnDef sItemsColumns[] = {
    {"flippyfile", FIELD_ASCII, kFileText, FIELD_AT(ItemsRecord, szFlippyFile), nullptr},
    {"invfile", FIELD_ASCII, kFileText, FIELD_AT(ItemsRecord, szInvFile), nullptr},
    {"uniqueinvfile", FIELD_ASCII, kFileText, FIELD_AT(ItemsRecord, szUniqueInvFile), nullptr},
    {"setinvfile", FIELD_ASCII, kFileText, FIELD_AT(ItemsRecord, szSetInvFile), nullptr},
    {"code", FIELD_CODE_KEY, 0, FIELD_AT(ItemsRecord, dwCode), sIndex},
    {"normcode", FIELD_RAWCODE, 0, FIELD_AT(ItemsRecord, dwNormCode), nullptr},
    {"ubercode", FIELD_RAWCODE, 0, FIELD_AT(ItemsRecord, dwUberCode), nullptr},
    {"ultracode", FIELD_RAWCODE, 0, FIELD_AT(ItemsRecord, dwUltraCode), nullptr},
    {"alternategfx", FIELD_RAWCODE, 0, FIELD_AT(ItemsRecord, dwAlternateGfx), nullptr},
    {"pSpell", FIELD_DWORD, 0, FIELD_AT(ItemsRecord, nPSpell), nullptr},
    {"state", FIELD_NAME_WORD, 0, FIELD_AT(ItemsRecord, wState), sStates},
    {"cstate1", FIELD_NAME_WORD, 0, FIELD_AT(ItemsRecord, wCState1), sStates},
    {"cstate2", FIELD_NAME_WORD, 0, FIELD_AT(ItemsRecord, wCState2), sStates},
    {"stat1", FIELD_NAME_WORD, 0, FIELD_AT_N(ItemsRecord, wStat, 0), sStats},
    {"stat2", FIELD_NAME_WORD, 0, FIELD_AT_N(ItemsRecord, wStat, 1), sStats},
    {"stat3", FIELD_NAME_WORD, 0, FIELD_AT_N(ItemsRecord, wStat, 2), sStats},
    {"calc1", FIELD_CALC, 0, FIELD_AT_N(ItemsRecord, nCalc, 0), sCalc},
    {"calc2", FIELD_CALC, 0, FIELD_AT_N(ItemsRecord, nCalc, 1), sCalc},
    {"calc3", FIELD_CALC, 0, FIELD_AT_N(ItemsRecord, nCalc, 2), sCalc},
    {"len", FIELD_CALC, 0, FIELD_AT(ItemsRecord, nLen), sCalc},
    {"spelldesc", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nSpellDesc), nullptr},
    {"spelldescstr", FIELD_FUNC_WORD, 0, FIELD_AT(ItemsRecord, wSpellDescStr), sString},
    {"spelldesccalc", FIELD_CALC, 0, FIELD_AT(ItemsRecord, nSpellDescCalc), sCalc},
    {"BetterGem", FIELD_RAWCODE, 0, FIELD_AT(ItemsRecord, dwBetterGem), nullptr},
    {"wclass", FIELD_RAWCODE, 0, FIELD_AT(ItemsRecord, dwWClass), nullptr},
    {"2handedwclass", FIELD_RAWCODE, 0, FIELD_AT(ItemsRecord, dw2HandedWClass), nullptr},
    {"TMogType", FIELD_RAWCODE, 0, FIELD_AT(ItemsRecord, dwTMogType), nullptr},
    {"minac", FIELD_DWORD, 0, FIELD_AT(ItemsRecord, nMinAc), nullptr},
    {"maxac", FIELD_DWORD, 0, FIELD_AT(ItemsRecord, nMaxAc), nullptr},
    {"gamble cost", FIELD_DWORD, 0, FIELD_AT(ItemsRecord, nGambleCost), nullptr},
    {"speed", FIELD_DWORD, 0, FIELD_AT(ItemsRecord, nSpeed), nullptr},
    {"bitfield1", FIELD_DWORD, 0, FIELD_AT(ItemsRecord, nBitField1), nullptr},
    {"cost", FIELD_DWORD, 0, FIELD_AT(ItemsRecord, nCost), nullptr},
    {"minstack", FIELD_DWORD, 0, FIELD_AT(ItemsRecord, nMinStack), nullptr},
    {"maxstack", FIELD_DWORD, 0, FIELD_AT(ItemsRecord, nMaxStack), nullptr},
    {"spawnstack", FIELD_DWORD, 0, FIELD_AT(ItemsRecord, nSpawnStack), nullptr},
    {"gemoffset", FIELD_DWORD, 0, FIELD_AT(ItemsRecord, nGemOffset), nullptr},
    {"namestr", FIELD_FUNC_WORD, 0, FIELD_AT(ItemsRecord, wNameStr), sString},
    {"version", FIELD_WORD, 0, FIELD_AT(ItemsRecord, wVersion), nullptr},
    {"auto prefix", FIELD_WORD, 0, FIELD_AT(ItemsRecord, nAutoPrefix), nullptr},
    {"missiletype", FIELD_WORD, 0, FIELD_AT(ItemsRecord, nMissileType), nullptr},
    {"rarity", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nRarity), nullptr},
    {"level", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nLevel), nullptr},
    {"mindam", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nMinDam), nullptr},
    {"maxdam", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nMaxDam), nullptr},
    {"minmisdam", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nMinMisDam), nullptr},
    {"maxmisdam", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nMaxMisDam), nullptr},
    {"2handmindam", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, n2HandMinDam), nullptr},
    {"2handmaxdam", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, n2HandMaxDam), nullptr},
    {"rangeadder", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nRangeAdder), nullptr},
    {"strbonus", FIELD_WORD, 0, FIELD_AT(ItemsRecord, nStrBonus), nullptr},
    {"dexbonus", FIELD_WORD, 0, FIELD_AT(ItemsRecord, nDexBonus), nullptr},
    {"reqstr", FIELD_WORD, 0, FIELD_AT(ItemsRecord, nReqStr), nullptr},
    {"reqdex", FIELD_WORD, 0, FIELD_AT(ItemsRecord, nReqDex), nullptr},
    {"absorbs", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nAbsorbs), nullptr},
    {"invwidth", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nInvWidth), nullptr},
    {"invheight", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nInvHeight), nullptr},
    {"block", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nBlock), nullptr},
    {"durability", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nDurability), nullptr},
    {"nodurability", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nNoDurability), nullptr},
    {"missile", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nMissile), nullptr},
    {"component", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nComponent), nullptr},
    {"rArm", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nRArm), nullptr},
    {"lArm", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nLArm), nullptr},
    {"torso", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nTorso), nullptr},
    {"legs", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nLegs), nullptr},
    {"rspad", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nRSpad), nullptr},
    {"lspad", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nLSpad), nullptr},
    {"2handed", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, n2Handed), nullptr},
    {"useable", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nUseable), nullptr},
    {"type", FIELD_CODE_WORD, 0, FIELD_AT(ItemsRecord, wType), sTypes},
    {"type2", FIELD_CODE_WORD, 0, FIELD_AT(ItemsRecord, wType2), sTypes},
    {"subtype", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nSubType), nullptr},
    {"dropsound", FIELD_NAME_WORD, 0, FIELD_AT(ItemsRecord, wDropSound), sSounds},
    {"usesound", FIELD_NAME_WORD, 0, FIELD_AT(ItemsRecord, wUseSound), sSounds},
    {"dropsfxframe", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nDropSfxFrame), nullptr},
    {"unique", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nUnique), nullptr},
    {"quest", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nQuest), nullptr},
    {"questdiffcheck", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nQuestDiffCheck), nullptr},
    {"transparent", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nTransparent), nullptr},
    {"transtbl", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nTransTbl), nullptr},
    {"lightradius", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nLightRadius), nullptr},
    {"belt", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nBelt), nullptr},
    {"autobelt", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nAutoBelt), nullptr},
    {"stackable", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nStackable), nullptr},
    {"spawnable", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nSpawnable), nullptr},
    {"spellicon", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nSpellIcon), nullptr},
    {"durwarning", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nDurWarning), nullptr},
    {"qntwarning", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nQntWarning), nullptr},
    {"hasinv", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nHasInv), nullptr},
    {"gemsockets", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nGemSockets), nullptr},
    {"Transmogrify", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nTransmogrify), nullptr},
    {"TMogMin", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nTMogMin), nullptr},
    {"TMogMax", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nTMogMax), nullptr},
    {"hit class", FIELD_CODE_BYTE, 0, FIELD_AT(ItemsRecord, nHitClass), sHitClass},
    {"1or2handed", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, n1or2Handed), nullptr},
    {"gemapplytype", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nGemApplyType), nullptr},
    {"levelreq", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nLevelReq), nullptr},
    {"magic lvl", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nMagicLvl), nullptr},
    {"Transform", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nTransform), nullptr},
    {"InvTrans", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nInvTrans), nullptr},
    {"compactsave", FIELD_UBYTE, 0, FIELD_AT(ItemsRecord, nCompactSave), nullptr},
    {"SkipName", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nSkipName), nullptr},
    {"Nameable", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nNameable), nullptr},
    {"VessaMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 0), nullptr},
    {"BramMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 1), nullptr},
    {"TollaMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 2), nullptr},
    {"NoorMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 3), nullptr},
    {"FerrisMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 4), nullptr},
    {"OswinMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 5), nullptr},
    {"KellMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 6), nullptr},
    {"DorranMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 7), nullptr},
    {"SableMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 8), nullptr},
    {"PimMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 9), nullptr},
    {"LioraMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 10), nullptr},
    {"EldonMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 11), nullptr},
    {"GrunMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 12), nullptr},
    {"MirelleMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 13), nullptr},
    {"AnwenMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 14), nullptr},
    {"BrakkMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 15), nullptr},
    {"YsoldeMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMin, 16), nullptr},
    {"VessaMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 0), nullptr},
    {"BramMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 1), nullptr},
    {"TollaMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 2), nullptr},
    {"NoorMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 3), nullptr},
    {"FerrisMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 4), nullptr},
    {"OswinMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 5), nullptr},
    {"KellMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 6), nullptr},
    {"DorranMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 7), nullptr},
    {"SableMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 8), nullptr},
    {"PimMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 9), nullptr},
    {"LioraMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 10), nullptr},
    {"EldonMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 11), nullptr},
    {"GrunMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 12), nullptr},
    {"MirelleMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 13), nullptr},
    {"AnwenMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 14), nullptr},
    {"BrakkMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 15), nullptr},
    {"YsoldeMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMax, 16), nullptr},
    {"VessaMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 0), nullptr},
    {"BramMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 1), nullptr},
    {"TollaMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 2), nullptr},
    {"NoorMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 3), nullptr},
    {"FerrisMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 4), nullptr},
    {"OswinMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 5), nullptr},
    {"KellMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 6), nullptr},
    {"DorranMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 7), nullptr},
    {"SableMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 8), nullptr},
    {"PimMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 9), nullptr},
    {"LioraMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 10), nullptr},
    {"EldonMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 11), nullptr},
    {"GrunMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 12), nullptr},
    {"MirelleMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 13), nullptr},
    {"AnwenMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 14), nullptr},
    {"BrakkMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 15), nullptr},
    {"YsoldeMagicMin", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMin, 16), nullptr},
    {"VessaMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 0), nullptr},
    {"BramMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 1), nullptr},
    {"TollaMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 2), nullptr},
    {"NoorMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 3), nullptr},
    {"FerrisMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 4), nullptr},
    {"OswinMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 5), nullptr},
    {"KellMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 6), nullptr},
    {"DorranMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 7), nullptr},
    {"SableMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 8), nullptr},
    {"PimMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 9), nullptr},
    {"LioraMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 10), nullptr},
    {"EldonMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 11), nullptr},
    {"GrunMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 12), nullptr},
    {"MirelleMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 13), nullptr},
    {"AnwenMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 14), nullptr},
    {"BrakkMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 15), nullptr},
    {"YsoldeMagicMax", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicMax, 16), nullptr},
    {"VessaMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 0), nullptr},
    {"BramMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 1), nullptr},
    {"TollaMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 2), nullptr},
    {"NoorMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 3), nullptr},
    {"FerrisMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 4), nullptr},
    {"OswinMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 5), nullptr},
    {"KellMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 6), nullptr},
    {"DorranMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 7), nullptr},
    {"SableMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 8), nullptr},
    {"PimMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 9), nullptr},
    {"LioraMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 10), nullptr},
    {"EldonMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 11), nullptr},
    {"GrunMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 12), nullptr},
    {"MirelleMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 13), nullptr},
    {"AnwenMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 14), nullptr},
    {"BrakkMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 15), nullptr},
    {"YsoldeMagicLvl", FIELD_BYTE, 0, FIELD_AT_N(ItemsRecord, nVendorMagicLvl, 16), nullptr},
    {"NightmareUpgrade", FIELD_RAWCODE, 0, FIELD_AT(ItemsRecord, dwNightmareUpgrade), nullptr},
    {"HellUpgrade", FIELD_RAWCODE, 0, FIELD_AT(ItemsRecord, dwHellUpgrade), nullptr},
    {"PermStoreItem", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nPermStoreItem), nullptr},
    {"multibuy", FIELD_BYTE, 0, FIELD_AT(ItemsRecord, nMultiBuy), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};
// The end marker counts towards this limit as well.
static_assert(sizeof(sItemsColumns) / sizeof(sItemsColumns[0]) <= EXCEL_MAX_COLUMN_DEFS);

// The three files merged, in this order.
constexpr const char* kItemFiles[] = {"weapons", "armor", "misc"};
// Must equal the number of names above, as it sizes the loader's arrays. The order matters too:
// the loader takes counts 0, 1 and 2 as weapons, armor and misc.
constexpr int kItemFileCount = 3;

// Works from any state, including a half-finished load, because each pointer is tested before it
// is freed and cleared afterwards. The item type index is left alone, and a second call in a row
// finds nothing more to free.
void sFreeAll()
{
    ItemsTable& table = sItemsState.table;
    if (table.rows)
        MEM_FREE(table.rows);
    if (table.classicItems)
        MEM_FREE(table.classicItems);
    // Also clears the weapons, armor and misc pointers, which point into the rows block and would
    // otherwise dangle.
    table = {};
    DataTblsFreeCode(&sItemsState.code);
    if (sItemsState.index)
        ExcelFreeIndex(sItemsState.index);
    // Null makes the next DataTblsGetItemsIndex start an empty index. Codes kept from an earlier
    // load would take up the first row numbers and shift every new item's number.
    sItemsState.index = nullptr;
    sItemsState.loaded = false;
}

// Drops everything installed so far and then reports, so a refused load leaves no partial table
// behind. The reason text is used after the freeing, so it must not point into the tables; callers
// pass a literal or a local buffer.
int sRefuse(const char* reason)
{
    sFreeAll();
    return DataTblsRefuse(ERROR_INVALID_DATA, "item tables refused: %s", reason);
}

// Quiet lookup for the type checks below: unlike DataTblsGetItemRecord it neither logs nor sets
// the last error. Before a load the count is 0, so every index gives null.
const ItemsRecord* sRecord(std::int32_t itemIndex)
{
    if (itemIndex < 0 || itemIndex >= sItemsState.table.count)
        return nullptr;
    return &sItemsState.table.rows[itemIndex];
}

// A type field names a row of the type table when it is inside it (0xFFFF is none).
bool sTypeIs(std::uint16_t type, std::int32_t itemType) { return DataTblsItemTypeMatrixIsA(type, itemType); }
} // namespace

const ColumnDef* DataTblsGetItemsColumnDefs() { return sItemsColumns; }

// A load frees this index and creates another, so a pointer obtained before DataTblsLoadItems must
// not be used after it. Callers should ask again.
ExcelIndex* DataTblsGetItemsIndex()
{
    if (!sItemsState.index)
        sItemsState.index = ExcelCreateIndex(__FILE__, __LINE__);
    return sItemsState.index;
}

// Reads the three files into separate blocks, checks them, copies them into one array, then
// fetches the formula code, fills the code index and builds the classic list. Returns 1 on
// success. On failure it returns 0 with nothing installed, and that includes the tables of an
// earlier load, which are released at the start.
int DataTblsLoadItems(HZARCHIVE archive)
{
    sFreeAll();
    // Has to exist before any file is read, because the `code` column registers codes through
    // sIndex during compiling.
    DataTblsGetItemsIndex();
    // Taken before the files are read, since `type` and `type2` look their codes up in it. The
    // item types therefore have to be loaded first, or the index has no codes to find.
    sItemsState.itemTypes = DataTblsGetItemTypesIndex();

    // Cleared so that an early failure hands null, and not a stray value, to DataTblsFreeTable for
    // files that were not reached.
    void* parts[kItemFileCount] = {};
    std::int32_t counts[kItemFileCount] = {};
    // Kept in 64 bits so that the sum of three 32-bit counts cannot overflow before it is compared
    // with the limit.
    std::int64_t total = 0;
    for (int i = 0; i < kItemFileCount; ++i)
    {
        // Files are read in the order they are merged. Codes registered during compiling are
        // numbered as they arrive, so this order keeps index numbers equal to merged row numbers.
        parts[i] = DataTblsLoadTable(archive, kItemFiles[i], sItemsColumns, &counts[i], ITEMS_RECORD_SIZE);
        if (!parts[i])
        {
            for (void* part : parts)
                DataTblsFreeTable(part);
            // Held across sFreeAll and set again, so that this clean-up cannot replace the error
            // the caller will read.
            const DWORD error = GetLastError();
            sFreeAll();
            SetLastError(error);
            return 0;
        }
        total += counts[i];
        // The quest column holds a quest id plus one (0 none); the quests look the id up.
        const auto* rows = static_cast<const ItemsRecord*>(parts[i]);
        // A stored 1 means quest id 0, and the highest accepted value, QUEST_GAME_IDS, means id
        // QUEST_GAME_IDS - 1. The check follows the read, so it covers compiled files as well as
        // text ones.
        for (std::int32_t r = 0; r < counts[i]; ++r)
            if (rows[r].nQuest < 0 || rows[r].nQuest > static_cast<int>(QUEST_GAME_IDS))
            {
                // The row number in the message counts within the named file, not within the
                // merged table.
                char reason[96];
                std::snprintf(reason, sizeof reason,
                              "%s row %d has a quest outside 0-%u (quest ids 0-40 plus one)", kItemFiles[i], r,
                              QUEST_GAME_IDS);
                // Until the merge the blocks are known only to this function, and sFreeAll cannot
                // reach them, so each exit before that point has to free them itself.
                for (void* part : parts)
                    DataTblsFreeTable(part);
                return sRefuse(reason);
            }
    }

    // Item indexes travel as 16-bit values (the classic list, links of other tables).
    if (total > ITEMS_MAX_COUNT)
    {
        for (void* part : parts)
            DataTblsFreeTable(part);
        return sRefuse("more base items than a 16-bit item index can name");
    }
    ItemsTable& table = sItemsState.table;
    const std::size_t bytes = static_cast<std::size_t>(total) * ITEMS_RECORD_SIZE;
    // Three empty files still get a one-byte block, so a loaded table has a rows pointer of its
    // own even when its count is 0.
    table.rows = static_cast<ItemsRecord*>(MEM_ALLOC(bytes ? bytes : 1, 0));
    std::size_t at = 0;
    for (int i = 0; i < kItemFileCount; ++i)
    {
        const std::size_t partBytes = static_cast<std::size_t>(counts[i]) * ITEMS_RECORD_SIZE;
        // An empty file is skipped, and `at` then stays where it is. `at` counts bytes, hence the
        // cast to a byte pointer.
        if (partBytes)
            std::memcpy(reinterpret_cast<std::uint8_t*>(table.rows) + at, parts[i], partBytes);
        at += partBytes;
        // Each block is released once it has been copied. Refusals further down must not free the
        // parts again.
        DataTblsFreeTable(parts[i]);
    }
    table.count = static_cast<std::int32_t>(total);
    // The three sections are views into the one block and are never freed separately. With 3
    // weapons, 2 armor and 4 misc rows, armor starts at row 3, misc at row 5 and the count is 9,
    // so merged item 4 is the second armor row.
    table.weapons = table.rows;
    table.weaponsCount = counts[0];
    table.armor = table.rows + counts[0];
    table.armorCount = counts[1];
    table.misc = table.rows + counts[0] + counts[1];
    table.miscCount = counts[2];

    // Follows the reading of the files, because when they are compiled their formula columns are
    // written into this same code buffer by DataTblsParseItemCalc.
    DataTblsLoadCodeFile(archive, ITEMS_CODE_FILE, &sItemsState.code);
    // A formula field must point into the code read back, or the evaluator would run off it.
    if (!DataTblsCheckCodeOffsets(sItemsColumns, table.rows, table.count, ITEMS_RECORD_SIZE, &sItemsState.code))
        return sRefuse("a formula field points outside \"itemscode\"");

    // Compiling registered the codes as the rows were read; a compiled file carries none.
    if (!DataTblsIsCompileMode())
        for (std::int32_t i = 0; i < table.count; ++i)
            ExcelIndexAdd(sItemsState.index, table.rows[i].dwCode);

    // Sized for the case where every item is classic, which lets the fill loop run without a
    // bounds check.
    const std::size_t listBytes = static_cast<std::size_t>(table.count) * sizeof(std::uint16_t);
    table.classicItems = static_cast<std::uint16_t*>(MEM_ALLOC(listBytes ? listBytes : 1, 0));
    // Slots after the last classic item stay 0. The number of classic items is not stored, so
    // nothing else marks where the list ends.
    std::memset(table.classicItems, 0, listBytes);
    std::int32_t classic = 0;
    // Collects the rows of the classic version in ascending order. If rows 0, 2 and 3 of 5 are
    // classic, the list becomes 0, 2, 3, 0, 0. The narrowing to 16 bits loses nothing, because the
    // total was checked against ITEMS_MAX_COUNT.
    for (std::int32_t i = 0; i < table.count; ++i)
        if (table.rows[i].wVersion == ITEMS_VERSION_CLASSIC)
            table.classicItems[classic++] = static_cast<std::uint16_t>(i);
    // Set last, so the getters that test it do not serve a table that could still be refused.
    sItemsState.loaded = true;
    return 1;
}

// Record, classic list and index pointers handed out earlier are dead after this call.
void DataTblsFreeItems() { sFreeAll(); }

// Never null: before a load it points to an empty table with null rows and a count of 0. The
// address stays the same across loads, but the pointers inside it change.
const ItemsTable* DataTblsGetItemsTable() { return &sItemsState.table; }

// Null has two causes. Asking before a load is logged and sets ERROR_INVALID_HANDLE, whereas an
// index past the end is refused silently and leaves the last error as it was. A negative number
// passed by a caller turns into a huge unsigned one and fails the range test.
const ItemsRecord* DataTblsGetItemRecord(std::uint32_t index)
{
    if (!sItemsState.loaded)
    {
        LogMessage("item record %u asked for before the item tables are loaded", index);
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (index >= static_cast<std::uint32_t>(sItemsState.table.count))
        return nullptr;
    return &sItemsState.table.rows[index];
}

// The index numbers codes in the order they were added, which is the merged row order, so the
// number found is the row itself. It is still compared with the count, which lets
// DataTblsGetItemRecordByCode use it without another check.
std::int32_t DataTblsGetItemIndexFromCode(std::uint32_t code)
{
    const std::int32_t index = ExcelIndexFind(sItemsState.index, code);
    return index >= 0 && index < sItemsState.table.count ? index : -1;
}

const ItemsRecord* DataTblsGetItemRecordByCode(std::uint32_t code, std::int32_t* index)
{
    const std::int32_t found = DataTblsGetItemIndexFromCode(code);
    // An absent code writes 0, which is also the number of the first item. Callers must test the
    // returned pointer, not the index, to tell the two apart.
    if (index)
        *index = found >= 0 ? found : 0;
    return found >= 0 ? &sItemsState.table.rows[found] : nullptr;
}

// Returns the n-th entry of the classic list. The bound is the count of all items, not of classic
// ones, so an n past the last classic entry gives 0, the same answer as for item 0. A real entry
// is at most 65535 and never negative, so -1 cannot be mistaken for one.
std::int32_t DataTblsGetItemLookupValue(std::int32_t n)
{
    if (!sItemsState.loaded)
    {
        LogMessage("classic item %d asked for before the item tables are loaded", n);
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (n < 0 || n >= sItemsState.table.count)
        return -1;
    return sItemsState.table.classicItems[n];
}

// Hands out the live rows for writing, not a copy. The code index and the classic list are not
// rebuilt afterwards, so a changed code or version would no longer agree with them. Before a load
// it gives null and a count of 0, without logging.
ItemsRecord* DataTblsGetItemsRecordsForGems(std::int32_t* count)
{
    if (count)
        *count = sItemsState.table.count;
    return sItemsState.table.rows;
}

const DataTblsCode* DataTblsGetItemsCode() { return &sItemsState.code; }

const std::uint8_t* DataTblsGetItemCalcCode(std::int32_t offset, std::int32_t* length)
{
    // Stands in when the caller does not want the length, so DataTblsGetCode is given a place to
    // write it either way.
    std::int32_t ignored = 0;
    return DataTblsGetCode(&sItemsState.code, offset, length ? length : &ignored);
}

// Callback of the formula compiler: turns a function name into its number, which is its position
// in kNames, or -1 for a null or unknown name. Upper and lower case are equal, so "Max" gives 1.
// At most ITEMS_CALC_NAME_MAX characters are compared.
int DataTblsItemCalcFunction(const char* name)
{
    // Reordering these names changes the numbers written into formula code. It would also break
    // DataTblsItemCalcName, which recognises the stat call by its number.
    static constexpr const char* kNames[] = {"min", "max", "rand", "stat"}; // ItemsCalcFunction order
    if (!name)
        return -1;
    for (int i = 0; i < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])); ++i)
        if (_strnicmp(name, kNames[i], ITEMS_CALC_NAME_MAX) == 0)
            return i;
    return -1;
}

// The function number is ignored because every item function takes the same number of arguments.
int DataTblsItemCalcArgCount(int) { return ITEMS_CALC_ARG_COUNT; }

// Callback of the formula compiler for a bare name. Names mean something only directly inside a
// `stat` call, where one is either a stat, giving its row number, or one of the words `base` and
// `mod`. Inside `min`, for example, `base` gives ITEMS_CALC_NAME_OTHER.
int DataTblsItemCalcName(const char* name, int* isConstant, int enclosingOpcode, int enclosingOperand)
{
    if (enclosingOpcode != FORMULA_CALL || enclosingOperand != ITEMS_CALC_STAT)
        return ITEMS_CALC_NAME_OTHER;
    *isConstant = 0;
    if (!name)
        return ITEMS_CALC_NAME_OTHER;
    // Stats are tried before the two words, so a stat with the code "base" or "mod" would hide the
    // word.
    const std::int32_t stat = ExcelCodeIndexFind(DataTblsGetItemsLinks().itemStatCost, name);
    if (stat >= 0)
    {
        *isConstant = 1;
        return stat;
    }
    if (_stricmp(name, "base") == 0)
        return ITEMS_CALC_NAME_BASE;
    if (_stricmp(name, "mod") == 0)
        return ITEMS_CALC_NAME_MOD;
    return ITEMS_CALC_NAME_OTHER;
}

// Compiles the text of one formula column into the shared item code and stores the resulting
// offset in the record. The formula itself stays outside the record, which is why the loader
// checks all these offsets against the code.
void DataTblsParseItemCalc(const char* text, void* record, std::uint32_t offset, std::uint32_t, std::int32_t,
                           std::int32_t)
{
    // Leaves before compiling, so a call without a record adds nothing to the code.
    if (!record)
        return;
    const std::int32_t at = DataTblsCompileFormula(text, &sItemsState.code, DataTblsItemCalcFunction,
                                                   DataTblsItemCalcArgCount, DataTblsItemCalcName);
    const auto value = static_cast<std::uint32_t>(at);
    auto* field = static_cast<std::uint8_t*>(record) + offset;
    // Stored lowest byte first, whatever the alignment of the field: offset 0x0123 becomes the
    // bytes 23 01 00 00. A result of -1 is stored as four FF bytes.
    for (int i = 0; i < 4; ++i)
        field[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Looks at the first type only, and at that type's own class, not at its parents'. Classes 0 to 6
// count; the 0xFF of a class that was not found is above the limit and gives false. A type of
// 0xFFFF lies outside the type table, has no record and also gives false.
bool ItemsRecordTypeHasClass(std::int32_t itemIndex)
{
    const ItemsRecord* item = sRecord(itemIndex);
    if (!item)
        return false;
    const ItemTypesRecord* type = DataTblsGetItemTypesRecord(item->wType);
    return type && type->nClass < ITEM_TYPES_PLAYER_CLASS_COUNT;
}

bool ItemsRecordIsUberOrUltra(std::int32_t itemIndex)
{
    const ItemsRecord* item = sRecord(itemIndex);
    if (!item)
        return false;
    // Uses the equivalence matrix, so types that inherit from armor or weapon pass too. The second
    // type is not considered.
    if (!sTypeIs(item->wType, ITEM_TYPE_ARMOR) && !sTypeIs(item->wType, ITEM_TYPE_WEAPON))
        return false;
    // The item's own code has to be its uber or ultra code. An item that matches only its normal
    // code stops here.
    if (item->dwCode != item->dwUberCode && item->dwCode != item->dwUltraCode)
        return false;
    // The thrown test compares the type directly, without the matrix, so only that exact type is
    // excluded and types that inherit from it pass. Items tied to a quest are excluded as well.
    return item->wType != ITEM_TYPE_THROWN && item->nQuest == 0;
}

// True when either of the item's two types is, or inherits from, the given type. Type 0 is in
// range and is matched by any type inside the table, so it answers true unless both item types are
// 0xFFFF. With no item types loaded their count is 0 and the answer is false.
bool ItemsRecordCheckItemType(std::int32_t itemIndex, std::int32_t itemType)
{
    const ItemsRecord* item = sRecord(itemIndex);
    if (!item || itemType < 0 || itemType >= DataTblsGetItemTypesCount())
        return false;
    return sTypeIs(item->wType, itemType) || sTypeIs(item->wType2, itemType);
}
