/*
 * Loads four monster tables from text columns into fixed records and hands out their rows:
 * monstats2, monprop, monsounds and npc. The static column lists say where a cell goes in its
 * record, and many of them point into one shared state object that holds the tables, their name
 * indexes and the links to other tables. The links have to be set before a load whose columns look
 * names or codes up in them. Component cells of monstats2 take a longer path, through a parser
 * that splits a comma list into code rows and adds up the row's extra variants at the last slot.
 */
#include "tables/monsters/monster_looks.h"

#include <cstring>
#include <string>

#include "tables/column_list.h"
#include "tables/data_tbls.h"
#include "tables/table_slot.h"
#include "util/text_table.h"

namespace
{
// Column definitions keep the addresses of index and link members in here, so this object must
// stay at one place for the life of the program. Moving a table or the links into shorter-lived
// storage would leave the static lists pointing at nothing.
struct MonsterLooksState
{
    TableSlot<MonStats2Record> monStats2;
    TableSlot<MonPropRecord> monProp;
    TableSlot<MonSoundsRecord> monSounds;
    TableSlot<NpcRecord> npc;
    MonsterLooksLinks links;
};
MonsterLooksState sLooksState;

// The list is built once, on the first call, and later loads reuse it. It can be kept because it
// holds addresses of the index and link pointers, not the values they had at the time.
const ColumnDef* sMonStats2Columns()
{
    static ColumnList list = []
    {
        ColumnList l;
        static constexpr const char* kSlots[MON_COMPONENT_SLOTS] = {"HDv", "TRv", "LGv", "Rav", "Lav", "RHv",
                                                                    "LHv", "SHv", "S1v", "S2v", "S3v", "S4v",
                                                                    "S5v", "S6v", "S7v", "S8v"};
        // In record order, so S8v's total sees every slot's count of the row.
        const ExcelLink parse{static_cast<ExcelParseFunc>(DataTblsParseMonComponent)};
        // The slot number is passed where other columns give a byte offset.
        // DataTblsParseMonComponent gets it as its third argument and works out the places in the
        // record itself.
        auto component = [&](int slot) { l.add(kSlots[slot], FIELD_PARSE, slot, parse, slot); };
        component(0);
        // Adds the row's name to this table's own index, which is why DataTblsLoadMonStats2 makes
        // sure of the index before it loads.
        l.add("Id", FIELD_NAME_ADD_WORD, FIELD_AT(MonStats2Record, wId), &sLooksState.monStats2.index);
        // The component columns are spread between the others but must be added in rising slot
        // order. If S8v came before another slot, its sum would use a count not yet parsed for the
        // row.
        for (int slot = 1; slot <= 3; ++slot)
            component(slot);
        // The number is a bit position in dwFlags, handed over in the length argument: corpseSel
        // with 7 stands for mask 0x80. Renumbering an entry changes the meaning of the stored
        // flags for whoever reads the record.
        const std::pair<const char*, int> flags[] = {
            {"noGfxHitTest", 0},   {"noMap", 1},           {"noOvly", 2},    {"isSel", 3},    {"alSel", 4},
            {"noSel", 5},          {"shiftSel", 6},        {"corpseSel", 7}, {"revive", 8},   {"isAtt", 9},
            {"small", 10},         {"large", 11},          {"soft", 12},     {"critter", 13}, {"shadow", 14},
            {"noUniqueShift", 15}, {"compositeDeath", 16}, {"inert", 17},    {"objCol", 18},  {"deadCol", 19},
            {"unflatDead", 20},
        };
        for (const auto& [name, bit] : flags)
            l.add(name, FIELD_BIT, FIELD_AT(MonStats2Record, dwFlags), nullptr, static_cast<std::uint32_t>(bit));
        for (int slot = 4; slot <= 7; ++slot)
            component(slot);
        const std::pair<const char*, std::uint32_t> bytes[] = {
            {"SizeX", FIELD_AT(MonStats2Record, nSizeX)},
            {"SizeY", FIELD_AT(MonStats2Record, nSizeY)},
            {"spawnCol", FIELD_AT(MonStats2Record, nSpawnCol)},
            {"Height", FIELD_AT(MonStats2Record, nHeight)},
            {"overlayHeight", FIELD_AT(MonStats2Record, nOverlayHeight)},
            {"pixHeight", FIELD_AT(MonStats2Record, nPixHeight)},
            {"MeleeRng", FIELD_AT(MonStats2Record, nMeleeRng)},
        };
        for (const auto& [name, offset] : bytes)
            l.add(name, FIELD_BYTE, offset);
        for (int slot = 8; slot < MON_COMPONENT_SLOTS; ++slot)
            component(slot);
        l.add("BaseW", FIELD_RAWCODE, FIELD_AT(MonStats2Record, dwBaseW));
        l.add("HitClass", FIELD_BYTE, FIELD_AT(MonStats2Record, nHitClass));
        // Same order as kSlots, so bit n of dwComponentFlags and variant slot n speak of the same
        // piece: RH is bit 5 and RHv is slot 5.
        static constexpr const char* kPieces[MON_COMPONENT_SLOTS] = {
            "HD", "TR", "LG", "RA", "LA", "RH", "LH", "SH", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};
        for (int bit = 0; bit < MON_COMPONENT_SLOTS; ++bit)
            l.add(kPieces[bit], FIELD_BIT, FIELD_AT(MonStats2Record, dwComponentFlags), nullptr,
                  static_cast<std::uint32_t>(bit));
        l.add("TotalPieces", FIELD_BYTE, FIELD_AT(MonStats2Record, nTotalPieces));
        // The position in this list is the mode number, used for both the "m" bits and the "d"
        // bytes. A1 is at 4, so mA1 is bit 4 of dwModeFlags and dA1 is the byte at nModeDirections
        // + 4.
        static constexpr const char* kModes[16] = {"DT", "NU", "WL", "GH", "A1", "A2", "BL", "SC",
                                                   "S1", "S2", "S3", "S4", "DD", "KB", "SQ", "RN"};
        for (int mode = 0; mode < 16; ++mode)
            l.add(std::string("m") + kModes[mode], FIELD_BIT, FIELD_AT(MonStats2Record, dwModeFlags), nullptr,
                  static_cast<std::uint32_t>(mode));
        for (int mode = 0; mode < 16; ++mode)
            l.add(std::string("d") + kModes[mode], FIELD_BYTE, FIELD_AT(MonStats2Record, nModeDirections) + mode);
        // The bits are the mode numbers from kModes, listed by hand because just seven modes have
        // such a column. SCmv is bit 7, as SC is entry 7 there.
        const std::pair<const char*, int> moves[] = {{"A1mv", 4}, {"A2mv", 5},  {"SCmv", 7}, {"S1mv", 8},
                                                     {"S2mv", 9}, {"S3mv", 10}, {"S4mv", 11}};
        for (const auto& [name, bit] : moves)
            l.add(name, FIELD_BIT, FIELD_AT(MonStats2Record, dwModeMoves), nullptr,
                  static_cast<std::uint32_t>(bit));
        l.add("InfernoLen", FIELD_BYTE, FIELD_AT(MonStats2Record, nInfernoLen));
        l.add("InfernoAnim", FIELD_BYTE, FIELD_AT(MonStats2Record, nInfernoAnim));
        l.add("InfernoRollback", FIELD_BYTE, FIELD_AT(MonStats2Record, nInfernoRollback));
        l.add("ResurrectMode", FIELD_CODE_BYTE, FIELD_AT(MonStats2Record, nResurrectMode),
              &sLooksState.links.monMode);
        l.add("ResurrectSkill", FIELD_NAME_WORD, FIELD_AT(MonStats2Record, wResurrectSkill),
              &sLooksState.links.skills);
        l.add("htTop", FIELD_WORD, FIELD_AT(MonStats2Record, wHtTop));
        l.add("htLeft", FIELD_WORD, FIELD_AT(MonStats2Record, wHtLeft));
        l.add("htWidth", FIELD_WORD, FIELD_AT(MonStats2Record, wHtWidth));
        l.add("htHeight", FIELD_WORD, FIELD_AT(MonStats2Record, wHtHeight));
        l.add("automapCel", FIELD_DWORD, FIELD_AT(MonStats2Record, dwAutomapCel));
        // The three Utrans columns fill consecutive bytes, so the plain, (N) and (H) values can be
        // read as nUtrans[0] to nUtrans[2].
        const std::pair<const char*, std::uint32_t> light[] = {
            {"localBlood", FIELD_AT(MonStats2Record, nLocalBlood)},
            {"bleed", FIELD_AT(MonStats2Record, nBleed)},
            {"light", FIELD_AT(MonStats2Record, nLight)},
            {"light-r", FIELD_AT(MonStats2Record, nLightR)},
            {"light-g", FIELD_AT(MonStats2Record, nLightG)},
            {"light-b", FIELD_AT(MonStats2Record, nLightB)},
            {"Utrans", FIELD_AT(MonStats2Record, nUtrans)},
            {"Utrans(N)", FIELD_AT(MonStats2Record, nUtrans) + 1},
            {"Utrans(H)", FIELD_AT(MonStats2Record, nUtrans) + 2},
        };
        for (const auto& [name, offset] : light)
            l.add(name, FIELD_BYTE, offset);
        l.add("Heart", FIELD_RAWCODE, FIELD_AT(MonStats2Record, dwHeart));
        l.add("BodyPart", FIELD_RAWCODE, FIELD_AT(MonStats2Record, dwBodyPart));
        l.add("restore", FIELD_BYTE, FIELD_AT(MonStats2Record, nRestore));
        l.finish();
        return l;
    }();
    return list.defs();
}

const ColumnDef* sMonSoundsColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // The address of the link is taken, not the index it now holds. The list outlives a call
        // to DataTblsSetMonsterLooksLinks, and a copied value would go on naming the old index.
        ExcelIndex** const sounds = &sLooksState.links.sounds;
        l.add("Id", FIELD_NAME_ADD_WORD, FIELD_AT(MonSoundsRecord, wId), &sLooksState.monSounds.index);
        // These cells hold sound names and are stored as rows of the sounds index. Skill1 to
        // Skill4 share the dwSkill array, 4 bytes apart, so Skill3 goes to dwSkill + 8.
        const std::pair<const char*, std::uint32_t> named[] = {
            {"Attack1", FIELD_AT(MonSoundsRecord, dwAttack1)},
            {"Weapon1", FIELD_AT(MonSoundsRecord, dwWeapon1)},
            {"Attack2", FIELD_AT(MonSoundsRecord, dwAttack2)},
            {"Weapon2", FIELD_AT(MonSoundsRecord, dwWeapon2)},
            {"HitSound", FIELD_AT(MonSoundsRecord, dwHitSound)},
            {"DeathSound", FIELD_AT(MonSoundsRecord, dwDeathSound)},
            {"Skill1", FIELD_AT(MonSoundsRecord, dwSkill)},
            {"Skill2", FIELD_AT(MonSoundsRecord, dwSkill) + 4},
            {"Skill3", FIELD_AT(MonSoundsRecord, dwSkill) + 8},
            {"Skill4", FIELD_AT(MonSoundsRecord, dwSkill) + 12},
            {"Footstep", FIELD_AT(MonSoundsRecord, dwFootstep)},
            {"FootstepLayer", FIELD_AT(MonSoundsRecord, dwFootstepLayer)},
            {"Neutral", FIELD_AT(MonSoundsRecord, dwNeutral)},
            {"Init", FIELD_AT(MonSoundsRecord, dwInit)},
            {"Taunt", FIELD_AT(MonSoundsRecord, dwTaunt)},
            {"Flee", FIELD_AT(MonSoundsRecord, dwFlee)},
        };
        for (const auto& [name, offset] : named)
            l.add(name, FIELD_NAME_DWORD, offset, sounds);
        // Plain numbers, kept in a separate list because they need no lookup and so get no link.
        const std::pair<const char*, std::uint32_t> values[] = {
            {"Att1Del", FIELD_AT(MonSoundsRecord, dwAtt1Del)},
            {"Att1Prb", FIELD_AT(MonSoundsRecord, dwAtt1Prb)},
            {"Wea1Del", FIELD_AT(MonSoundsRecord, dwWea1Del)},
            {"Wea1Vol", FIELD_AT(MonSoundsRecord, dwWea1Vol)},
            {"Att2Del", FIELD_AT(MonSoundsRecord, dwAtt2Del)},
            {"Att2Prb", FIELD_AT(MonSoundsRecord, dwAtt2Prb)},
            {"Wea2Del", FIELD_AT(MonSoundsRecord, dwWea2Del)},
            {"Wea2Vol", FIELD_AT(MonSoundsRecord, dwWea2Vol)},
            {"HitDelay", FIELD_AT(MonSoundsRecord, dwHitDelay)},
            {"DeaDelay", FIELD_AT(MonSoundsRecord, dwDeaDelay)},
            {"FsCnt", FIELD_AT(MonSoundsRecord, dwFsCnt)},
            {"FsOff", FIELD_AT(MonSoundsRecord, dwFsOff)},
            {"FsPrb", FIELD_AT(MonSoundsRecord, dwFsPrb)},
            {"NeuTime", FIELD_AT(MonSoundsRecord, dwNeuTime)},
        };
        for (const auto& [name, offset] : values)
            l.add(name, FIELD_DWORD, offset);
        for (int i = 0; i < 3; ++i)
        {
            // A conversion entry takes 8 bytes: mode at 0, target mode at 1 and skill at 4, with
            // bytes 2 and 3 left unwritten by these columns. CvtSk2 has i = 1 and so goes to
            // convert + 8 + 4 = convert + 12.
            const std::uint32_t at = FIELD_AT(MonSoundsRecord, convert) + 8 * static_cast<std::uint32_t>(i);
            l.add(ColumnName("CvtMo%d", i + 1), FIELD_CODE_BYTE, at, &sLooksState.links.monMode);
            l.add(ColumnName("CvtTgt%d", i + 1), FIELD_CODE_BYTE, at + 1, &sLooksState.links.monMode);
            l.add(ColumnName("CvtSk%d", i + 1), FIELD_NAME_DWORD, at + 4, &sLooksState.links.skills);
        }
        l.finish();
        return l;
    }();
    return list.defs();
}

const ColumnDef* sMonPropColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        l.add("Id", FIELD_NAME_ADD_DWORD, offsetof(MonPropRecord, dwId), &sLooksState.monProp.index);
        static constexpr const char* kSuffix[MONPROP_DIFFICULTIES] = {"", " (N)", " (H)"};
        for (int d = 0; d < MONPROP_DIFFICULTIES; ++d)
            for (int p = 0; p < MONPROP_PROPERTIES; ++p)
            {
                // Entries are laid out by difficulty first, then by property. For "prop3 (N)" d is
                // 1 and p is 2, which picks entry MONPROP_PROPERTIES + 2; its four values follow
                // at steps of 4 bytes.
                const auto at = static_cast<std::uint32_t>(offsetof(MonPropRecord, props) +
                                                           sizeof(MonPropEntry) * (d * MONPROP_PROPERTIES + p));
                // Column names count from 1 and carry the suffix after the number, with a space
                // before the bracket: p = 2 and d = 1 make "3 (N)". The monstats2 and monlvl names
                // have no such space.
                const std::string n = std::to_string(p + 1) + kSuffix[d];
                l.add("prop" + n, FIELD_NAME_DWORD, at, &sLooksState.links.properties);
                l.add("par" + n, FIELD_DWORD, at + 4);
                l.add("min" + n, FIELD_DWORD, at + 8);
                l.add("max" + n, FIELD_DWORD, at + 12);
            }
        // The chances are a separate byte array after the same difficulty and property order, so
        // chance n belongs to prop n of the same difficulty. Changing the order in one loop alone
        // would pair them wrongly.
        for (int d = 0; d < MONPROP_DIFFICULTIES; ++d)
            for (int p = 0; p < MONPROP_PROPERTIES; ++p)
                l.add("chance" + std::to_string(p + 1) + kSuffix[d], FIELD_BYTE,
                      static_cast<std::uint32_t>(offsetof(MonPropRecord, nChance) + d * MONPROP_PROPERTIES + p));
        l.finish();
        return l;
    }();
    return list.defs();
}

const ColumnDef* sNpcColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // The name is looked up in the monstats index, so the record holds a monster class.
        // DataTblsFindNpcRecord searches by that number; the table registers no names of its own.
        l.add("npc", FIELD_NAME_DWORD, offsetof(NpcRecord, dwNpc), &sLooksState.links.monStats);
        l.add("sell mult", FIELD_DWORD, offsetof(NpcRecord, dwSellMult));
        l.add("buy mult", FIELD_DWORD, offsetof(NpcRecord, dwBuyMult));
        l.add("rep mult", FIELD_DWORD, offsetof(NpcRecord, dwRepMult));
        static constexpr const char* kQuest[3] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i)
        {
            // Quest letters A, B and C use elements 0, 1 and 2 of four parallel arrays, so a flag
            // and its three multipliers share one index. For C the step is 8 bytes.
            const auto step = static_cast<std::uint32_t>(4 * i);
            l.add(std::string("questflag ") + kQuest[i], FIELD_DWORD, offsetof(NpcRecord, dwQuestFlag) + step);
            l.add(std::string("questsellmult ") + kQuest[i], FIELD_DWORD,
                  offsetof(NpcRecord, dwQuestSellMult) + step);
            l.add(std::string("questbuymult ") + kQuest[i], FIELD_DWORD,
                  offsetof(NpcRecord, dwQuestBuyMult) + step);
            l.add(std::string("questrepmult ") + kQuest[i], FIELD_DWORD,
                  offsetof(NpcRecord, dwQuestRepMult) + step);
        }
        l.add("max buy", FIELD_DWORD, offsetof(NpcRecord, dwMaxBuy));
        l.add("max buy (N)", FIELD_DWORD, offsetof(NpcRecord, dwMaxBuy) + 4);
        l.add("max buy (H)", FIELD_DWORD, offsetof(NpcRecord, dwMaxBuy) + 8);
        l.finish();
        return l;
    }();
    return list.defs();
}

} // namespace

void DataTblsSetMonsterLooksLinks(const MonsterLooksLinks* links)
{
    // The struct is copied, so the caller's own may go away, but the indexes it points to must
    // still exist when a load uses them. Null clears all links, which also makes
    // DataTblsFindMonStatsRow return null.
    sLooksState.links = links ? *links : MonsterLooksLinks{};
}

int DataTblsLoadMonStats2(HZARCHIVE archive)
{
    // The Id column adds names through the index pointer while rows are read, so the index has to
    // exist before the load starts.
    sLooksState.monStats2.ensureIndex();
    return sLooksState.monStats2.load(archive, "monstats2", sMonStats2Columns());
}

int DataTblsLoadMonProp(HZARCHIVE archive)
{
    // Needed first for the same reason as in monstats2: the Id column registers names during the
    // load.
    sLooksState.monProp.ensureIndex();
    return sLooksState.monProp.load(archive, "monprop", sMonPropColumns());
}

int DataTblsLoadMonSounds(HZARCHIVE archive)
{
    // The index comes first here too, since Id cells are entered into it as the rows are read.
    sLooksState.monSounds.ensureIndex();
    return sLooksState.monSounds.load(archive, "monsounds", sMonSoundsColumns());
}

// No index is prepared, because none of the npc columns adds a name. The monstats link must be in
// place for the "npc" column.
int DataTblsLoadNpc(HZARCHIVE archive) { return sLooksState.npc.load(archive, "npc", sNpcColumns()); }

void DataTblsFreeMonStats2() { sLooksState.monStats2.free(); }

void DataTblsFreeMonProp() { sLooksState.monProp.free(); }

void DataTblsFreeMonSounds() { sLooksState.monSounds.free(); }

void DataTblsFreeNpc() { sLooksState.npc.free(); }

ExcelIndex* DataTblsGetMonStats2Index() { return sLooksState.monStats2.index; }

ExcelIndex* DataTblsGetMonPropIndex() { return sLooksState.monProp.index; }

ExcelIndex* DataTblsGetMonSoundsIndex() { return sLooksState.monSounds.index; }

const MonStats2Record* DataTblsGetMonStats2Record(std::int32_t row) { return sLooksState.monStats2.at(row); }

std::int32_t DataTblsGetMonStats2Count() { return sLooksState.monStats2.count; }

const MonPropRecord* DataTblsGetMonPropRecord(std::int32_t row) { return sLooksState.monProp.at(row); }

std::int32_t DataTblsGetMonPropCount() { return sLooksState.monProp.count; }

const MonSoundsRecord* DataTblsGetMonSoundsRecord(std::int32_t row) { return sLooksState.monSounds.at(row); }

std::int32_t DataTblsGetMonSoundsCount() { return sLooksState.monSounds.count; }

// Goes from a monster class to its monsounds row in two steps: the linked callback gives the row
// number, then the table gives the record. Null when monsounds is not loaded or no callback is
// linked.
const MonSoundsRecord* DataTblsFindMonStatsRow(std::uint32_t monsterClass)
{
    if (!sLooksState.monSounds.rows || !sLooksState.links.monSoundOfClass)
        return nullptr;
    return sLooksState.monSounds.at(sLooksState.links.monSoundOfClass(monsterClass));
}

// Scans the rows in order, so with two rows for one class the first wins. Before a load the count
// is 0 and the result is null.
const NpcRecord* DataTblsFindNpcRecord(std::int32_t monsterClass)
{
    for (std::int32_t i = 0; i < sLooksState.npc.count; ++i)
        if (sLooksState.npc.rows[i].dwNpc == monsterClass)
            return &sLooksState.npc.rows[i];
    return nullptr;
}

std::int32_t DataTblsGetNpcCount() { return sLooksState.npc.count; }

// Handles one component cell of one monstats2 row. It fills the slot's list of code rows and its
// variant count, and on the last slot also the row's total. The unnamed arguments are part of the
// callback signature and are not used.
void DataTblsParseMonComponent(const char* text, void* record, std::uint32_t slot, std::uint32_t, std::int32_t,
                               std::int32_t)
{
    // The slot indexes the record's arrays directly, so it is checked before anything is written.
    if (!record || slot >= MON_COMPONENT_SLOTS)
        return;
    auto* row = static_cast<MonStats2Record*>(record);
    // Clearing comes before the text is looked at, so whatever ends the parse early, positions not
    // filled read as MON_COMPONENT_NONE and the count is 0.
    row->nVariants[slot] = 0;
    std::memset(row->nComponents[slot], MON_COMPONENT_NONE, MON_COMPONENT_CODES);
    // An absent column has no text: its slot stays empty, and an absent S8v leaves the total 0.
    if (!text)
        return;
    {
        if (*text == '"')
            ++text;
        // The cell ends at the next quote or, without one, at the end of the text. Commas inside
        // the quotes stay in the cell: "lit,med" in quotes gives the two codes lit and med.
        const char* end = std::strchr(text, '"');
        std::string cell(text, end ? static_cast<std::size_t>(end - text) : std::strlen(text));
        int taken = 0;
        std::size_t at = 0;
        // Equality with the size is allowed on purpose of the trailing comma: after "lit," the
        // position is 4, substr gives an empty part and the loop stops with one code taken. Codes
        // beyond MON_COMPONENT_CODES are ignored.
        while (taken < MON_COMPONENT_CODES && at <= cell.size())
        {
            std::size_t comma = cell.find(',', at);
            const std::string part = cell.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            // An empty part or one longer than four characters ends the whole list and is not just
            // skipped: "lit,,hvy" yields one code, and hvy is never looked up.
            if (part.empty() || part.size() > 4)
                break;
            // A code that is not found still uses up a position and counts as a variant. If xyz is
            // unknown, "lit,xyz" stores the row of lit, then MON_COMPONENT_NONE, and the count is
            // 2.
            const std::int32_t found = ExcelIndexFind(sLooksState.links.compCode, ExcelMakeCode(part.c_str()));
            row->nComponents[slot][taken++] = found < 0 ? MON_COMPONENT_NONE : static_cast<std::uint8_t>(found);
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
        row->nVariants[slot] = static_cast<std::uint8_t>(taken);
    }
    // The last slot is parsed after the other fifteen, so all counts of the row are final here. A
    // cell that is present but empty still reaches this point and gives a total.
    if (slot == MON_COMPONENT_SLOTS - 1)
    {
        // The first variant of a slot is not extra, so a slot with n variants adds n - 1 and slots
        // with 0 or 1 add nothing. Counts of 3, 2 and 1 give 2 + 1 + 0 = 3. The cap is applied
        // before the value is narrowed to a byte.
        int extra = 0;
        for (std::uint8_t variants : row->nVariants)
            if (variants >= 2)
                extra += variants - 1;
        row->nExtraVariants =
            static_cast<std::uint8_t>(extra > MON_COMPONENT_EXTRA_MAX ? MON_COMPONENT_EXTRA_MAX : extra);
    }
}
