// Pet types, character classes, experience and difficulty levels: column definitions,
// loaders with their row rules, the class names built after loading, and the accessors
// the game calls (which clamp or answer 0 rather than read outside a table).
#include "tables/general_tables.h"

#include <cstring>
#include <vector>

#include "lang/string_table.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/column_list.h"
#include "tables/data_tbls.h"
#include "tables/table_slot.h"

namespace
{
// One slot per table plus the links the class columns use. Each loader empties its own slot before
// filling it, and the accessors read straight from here, so rows handed out by an accessor belong
// to the slot and must not be kept across a load or free of that table.
struct GeneralTablesState
{
    TableSlot<PetTypeRecord> petTypes;
    TableSlot<CharStatsRecord> charStats;
    TableSlot<ExperienceRecord> experience;
    TableSlot<DifficultyLevelsRecord> difficultyLevels;
    // Held by value so that its two pointers have fixed addresses. The class columns store those
    // addresses, not the pointers, and so see links that are set after the column list was built.
    CharStatsLinks charStatsLinks;
};

GeneralTablesState sGeneralTablesState{};

// String-key columns: without string tables a key can only read as missing.
std::int32_t sStringIndex(const char* key)
{
    if (!StringTableIsLoaded())
        return DATA_TBLS_STRING_MISSING;
    return DataTblsGetStringIndex(key);
}

// The list is built on the first call and the same array is returned from then on. What can change
// between loads, the name index, is therefore reached through a pointer to the slot's member.
const ColumnDef* sPetTypeColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // The first column gets the address of the slot's index pointer because each load creates
        // a new index, while this list is built once. The text columns pass their size less one,
        // which leaves room for a terminator: 31 characters in the 32-byte icons and 32 in the
        // 33-byte micon4.
        l.add({
            {"pet type", FIELD_NAME_ADD_DWORD, 0, FIELD_AT(PetTypeRecord, dwPetType),
             &sGeneralTablesState.petTypes.index},
            {"warp", FIELD_BIT, 0, FIELD_AT(PetTypeRecord, nFlags), nullptr},
            {"range", FIELD_BIT, 1, FIELD_AT(PetTypeRecord, nFlags), nullptr},
            {"partysend", FIELD_BIT, 2, FIELD_AT(PetTypeRecord, nFlags), nullptr},
            {"unsummon", FIELD_BIT, 3, FIELD_AT(PetTypeRecord, nFlags), nullptr},
            {"automap", FIELD_BIT, 4, FIELD_AT(PetTypeRecord, nFlags), nullptr},
            {"drawhp", FIELD_BIT, 5, FIELD_AT(PetTypeRecord, nFlags), nullptr},
            {"group", FIELD_WORD, 0, FIELD_AT(PetTypeRecord, wGroup), nullptr},
            {"basemax", FIELD_WORD, 0, FIELD_AT(PetTypeRecord, wBaseMax), nullptr},
            {"name", FIELD_FUNC_WORD, 0, FIELD_AT(PetTypeRecord, wName), sStringIndex},
            {"icontype", FIELD_BYTE, 0, FIELD_AT(PetTypeRecord, nIconType), nullptr},
            {"baseicon", FIELD_ASCII, PETTYPE_ICON_SIZE - 1, FIELD_AT(PetTypeRecord, szBaseIcon), nullptr},
            {"micon1", FIELD_ASCII, PETTYPE_ICON_SIZE - 1, FIELD_AT(PetTypeRecord, szMIcon1), nullptr},
            {"micon2", FIELD_ASCII, PETTYPE_ICON_SIZE - 1, FIELD_AT(PetTypeRecord, szMIcon2), nullptr},
            {"micon3", FIELD_ASCII, PETTYPE_ICON_SIZE - 1, FIELD_AT(PetTypeRecord, szMIcon3), nullptr},
            {"micon4", FIELD_ASCII, PETTYPE_LAST_ICON_SIZE - 1, FIELD_AT(PetTypeRecord, szMIcon4), nullptr},
        });
        // Makes mclass1 to mclass4, each one element further on: byte offsets 178, 180, 182 and
        // 184.
        l.addSeries("mclass%d", 1, 4, FIELD_WORD, FIELD_AT(PetTypeRecord, wMClass),
                    sizeof PetTypeRecord::wMClass[0]);
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}

// These are addresses of the link pointers, fixed for the program's life. The pointers behind them
// may be null or replaced by DataTblsSetCharStatsLinks without rebuilding the class columns.
ExcelIndex** const sBodyLocs = &sGeneralTablesState.charStatsLinks.bodyLocs;
ExcelIndex** const sSkills = &sGeneralTablesState.charStatsLinks.skills;

// Built once, like the pet type columns. szName has no column here: DataTblsLoadCharStats fills it
// from szClass after the rows are in.
const ColumnDef* sCharStatsColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        l.add({
            {"class", FIELD_ASCII, CHARSTATS_CLASS_SIZE - 1, FIELD_AT(CharStatsRecord, szClass), nullptr},
            {"str", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nStr), nullptr},
            {"dex", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nDex), nullptr},
            {"int", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nInt), nullptr},
            {"vit", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nVit), nullptr},
            {"stamina", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nStamina), nullptr},
            {"hpadd", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nHpAdd), nullptr},
            {"PercentStr", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nPercentStr), nullptr},
            {"PercentInt", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nPercentInt), nullptr},
            {"PercentDex", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nPercentDex), nullptr},
            {"PercentVit", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nPercentVit), nullptr},
            {"ManaRegen", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nManaRegen), nullptr},
            {"ToHitFactor", FIELD_DWORD, 0, FIELD_AT(CharStatsRecord, nToHitFactor), nullptr},
            {"WalkVelocity", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nWalkVelocity), nullptr},
            {"RunVelocity", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nRunVelocity), nullptr},
            {"RunDrain", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nRunDrain), nullptr},
            {"LifePerLevel", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nLifePerLevel), nullptr},
            {"StaminaPerLevel", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nStaminaPerLevel), nullptr},
            {"ManaPerLevel", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nManaPerLevel), nullptr},
            {"LifePerVitality", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nLifePerVitality), nullptr},
            {"StaminaPerVitality", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nStaminaPerVitality), nullptr},
            {"ManaPerMagic", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nManaPerMagic), nullptr},
            {"BlockFactor", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nBlockFactor), nullptr},
            {"basewclass", FIELD_RAWCODE, 0, FIELD_AT(CharStatsRecord, dwBaseWClass), nullptr},
            {"StatPerLevel", FIELD_BYTE, 0, FIELD_AT(CharStatsRecord, nStatPerLevel), nullptr},
            {"StrAllSkills", FIELD_FUNC_WORD, 0, FIELD_AT(CharStatsRecord, wStrAllSkills), sStringIndex},
        });
        // The three tab names are string keys resolved by sStringIndex and stored as 16-bit
        // indexes at offsets 84, 86 and 88.
        l.addSeries("StrSkillTab%d", 1, 3, FIELD_FUNC_WORD, FIELD_AT(CharStatsRecord, wStrSkillTab),
                    sizeof CharStatsRecord::wStrSkillTab[0], sStringIndex);
        l.add("StrClassOnly", FIELD_FUNC_WORD, FIELD_AT(CharStatsRecord, wStrClassOnly), sStringIndex);
        // The starting items: code, body location and count of each, item by item.
        for (int n = 0; n < CHARSTATS_START_ITEMS; ++n)
        {
            // Column names count from 1 but the array counts from 0. For n = 2 the item starts at
            // 92 + 2 x 8 = 108, so item3 goes to 108, item3loc to 112 and item3count to 113.
            const std::uint32_t item = FIELD_AT_N(CharStatsRecord, items, n);
            l.add(ColumnName("item%d", n + 1), FIELD_RAWCODE, item + FIELD_AT(CharStatsItem, dwCode));
            l.add(ColumnName("item%dloc", n + 1), FIELD_CODE_BYTE, item + FIELD_AT(CharStatsItem, nLoc),
                  sBodyLocs);
            l.add(ColumnName("item%dcount", n + 1), FIELD_BYTE, item + FIELD_AT(CharStatsItem, nCount));
        }
        l.add({
            {"StartSkill", FIELD_NAME_WORD, 0, FIELD_AT(CharStatsRecord, wStartSkill), sSkills},
        });
        // These names contain a space ("Skill 1" to "Skill 10") and must match the header text of
        // the table. Each name is looked up through the skills link and stored as a 16-bit row.
        l.addSeries("Skill %d", 1, 10, FIELD_NAME_WORD, FIELD_AT(CharStatsRecord, wSkill),
                    sizeof CharStatsRecord::wSkill[0], sSkills);
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}

// The index given to FIELD_AT_N is the player class number that the experience accessors take, so
// Ranger is class 0 and Shadowblade is class 6. Changing an index here changes which class reads
// which curve. The end entry must stay last, since the array carries no count.
const ColumnDef sExperienceColumns[] = {
    {"Ranger", FIELD_DWORD, 0, FIELD_AT_N(ExperienceRecord, dwClass, 0), nullptr},
    {"Elementalist", FIELD_DWORD, 0, FIELD_AT_N(ExperienceRecord, dwClass, 1), nullptr},
    {"Gravecaller", FIELD_DWORD, 0, FIELD_AT_N(ExperienceRecord, dwClass, 2), nullptr},
    {"Warden", FIELD_DWORD, 0, FIELD_AT_N(ExperienceRecord, dwClass, 3), nullptr},
    {"Berserker", FIELD_DWORD, 0, FIELD_AT_N(ExperienceRecord, dwClass, 4), nullptr},
    {"Shapeshifter", FIELD_DWORD, 0, FIELD_AT_N(ExperienceRecord, dwClass, 5), nullptr},
    {"Shadowblade", FIELD_DWORD, 0, FIELD_AT_N(ExperienceRecord, dwClass, 6), nullptr},
    {"ExpRatio", FIELD_DWORD, 0, FIELD_AT(ExperienceRecord, dwExpRatio), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// Each column fills one 32-bit field of the record, and the end entry closes the list. A new field
// needs a column here as well as a new record size in the header, where the layout is asserted.
const ColumnDef sDifficultyLevelsColumns[] = {
    {"ResistPenalty", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nResistPenalty), nullptr},
    {"DeathExpPenalty", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nDeathExpPenalty), nullptr},
    {"UberCodeOddsNormal", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nUberCodeOddsNormal), nullptr},
    {"UberCodeOddsGood", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nUberCodeOddsGood), nullptr},
    {"MonsterSkillBonus", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nMonsterSkillBonus), nullptr},
    {"MonsterFreezeDivisor", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nMonsterFreezeDivisor), nullptr},
    {"MonsterColdDivisor", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nMonsterColdDivisor), nullptr},
    {"AiCurseDivisor", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nAiCurseDivisor), nullptr},
    {"UltraCodeOddsNormal", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nUltraCodeOddsNormal), nullptr},
    {"UltraCodeOddsGood", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nUltraCodeOddsGood), nullptr},
    {"LifeStealDivisor", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nLifeStealDivisor), nullptr},
    {"ManaStealDivisor", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nManaStealDivisor), nullptr},
    {"UniqueDamageBonus", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nUniqueDamageBonus), nullptr},
    {"ChampionDamageBonus", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nChampionDamageBonus), nullptr},
    {"HireableBossDamagePercent", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nHireableBossDamagePercent),
     nullptr},
    {"MonsterCEDamagePercent", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nMonsterCEDamagePercent), nullptr},
    {"StaticFieldMin", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nStaticFieldMin), nullptr},
    {"GambleRare", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nGambleRare), nullptr},
    {"GambleSet", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nGambleSet), nullptr},
    {"GambleUnique", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nGambleUnique), nullptr},
    {"GambleUber", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nGambleUber), nullptr},
    {"GambleUltra", FIELD_DWORD, 0, FIELD_AT(DifficultyLevelsRecord, nGambleUltra), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// The experience column of a class: any class outside 0-6 reads the first.
int sClassColumn(std::int32_t playerClass)
{
    // Without this, class 7 would index just past dwClass, where dwExpRatio lies, and a negative
    // class would read before the row. Both -1 and 7 give column 0.
    return playerClass >= 0 && playerClass < EXPERIENCE_CLASS_COUNT ? playerClass : 0;
}

// Writes length characters, that is 2 x length bytes, low byte first: 0x0041 becomes 41 00. Going
// byte by byte means the field may start at an odd address, as its offset is chosen by the caller.
void sPutText(std::uint8_t* field, const UChar* text, std::uint32_t length)
{
    for (std::uint32_t i = 0; i < length; ++i)
    {
        field[2 * i] = static_cast<std::uint8_t>(text[i]);
        field[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
}
} // namespace

// ---- pet types ----

const ColumnDef* DataTblsGetPetTypeColumnDefs() { return sPetTypeColumns(); }

// The order matters: the old table is dropped first, then the new index is made, because the "pet
// type" column adds names to it while the load is running.
int DataTblsLoadPetTypes(HZARCHIVE archive)
{
    TableSlot<PetTypeRecord>& t = sGeneralTablesState.petTypes;
    t.free();
    t.index = ExcelCreateIndex(__FILE__, __LINE__);
    if (!t.load(archive, "pettype", sPetTypeColumns()))
        return 0;
    // The row count is known only after the load, so the limit is checked here. 255 rows pass and
    // 256 are refused, which also drops what was just loaded.
    if (t.count > PETTYPE_MAX_ROWS)
        return t.refuse("pettype", "at most 255");
    return 1;
}

void DataTblsFreePetTypes() { sGeneralTablesState.petTypes.free(); }

const PetTypeRecord* DataTblsGetPetTypeRows() { return sGeneralTablesState.petTypes.rows; }

std::int32_t DataTblsGetPetTypeCount() { return sGeneralTablesState.petTypes.count; }

const PetTypeRecord* DataTblsGetPetTypeRecord(std::int32_t petType)
{
    return sGeneralTablesState.petTypes.at(petType);
}

ExcelIndex* DataTblsGetPetTypeIndex() { return sGeneralTablesState.petTypes.index; }

// Answers -1 for a null name or when there is no index, which can't be confused with row 0. The
// index has names only after a load that compiled the text, so this is of use while other tables
// are being compiled.
std::int32_t DataTblsFindPetType(const char* name)
{
    const ExcelIndex* index = sGeneralTablesState.petTypes.index;
    return name && index ? ExcelCodeIndexFind(index, name) : -1;
}

// Gives writable rows, unlike DataTblsGetPetTypeRows. The count pointer may be null when the
// caller doesn't need it.
PetTypeRecord* DataTblsGetPetTypeRowsForSkills(std::int32_t* count)
{
    if (count)
        *count = sGeneralTablesState.petTypes.count;
    return sGeneralTablesState.petTypes.rows;
}

// The range check is done by at(), which gives a read-only record. Once it succeeds, the same
// number is a valid index into the writable rows.
int DataTblsAddPetTypeSkill(std::int32_t petType, std::uint16_t skill)
{
    const PetTypeRecord* found = sGeneralTablesState.petTypes.at(petType);
    if (!found)
        return 0;
    PetTypeRecord* record = &sGeneralTablesState.petTypes.rows[petType];
    // A compiled file could hold any count here; only 0-14 leave room.
    if (record->nSkillCount < 0 || record->nSkillCount >= PETTYPE_MAX_SKILLS)
        return 0;
    // The count is also the next free place: with a count of 3 the skill goes to wSkill[3] and the
    // count becomes 4. The fifteenth skill fills wSkill[14], after which calls answer 0.
    // Duplicates aren't looked for, so a skill added twice takes two places.
    record->wSkill[record->nSkillCount++] = skill;
    return 1;
}

// ---- character classes ----

void DataTblsSetCharStatsLinks(const CharStatsLinks* links)
{
    // The struct is copied, so the caller's may go away, but the indexes it points to must live
    // through the next class load. Null clears both links. Call this before DataTblsLoadCharStats
    // for the links to count in that load.
    sGeneralTablesState.charStatsLinks = links ? *links : CharStatsLinks{};
}

const ColumnDef* DataTblsGetCharStatsColumnDefs() { return sCharStatsColumns(); }

// Names are built in place on the loaded rows and reflect the string tables as they are at this
// moment. If the string tables are loaded or changed later, the class names stay as they were
// until this runs again or the names are rebuilt.
int DataTblsLoadCharStats(HZARCHIVE archive)
{
    TableSlot<CharStatsRecord>& t = sGeneralTablesState.charStats;
    t.free();
    if (!t.load(archive, "charstats", sCharStatsColumns()))
        return 0;
    // The name field is 16 characters of 2 bytes, so it covers bytes 0 to 31 and ends right where
    // szClass begins at 32. Writing a name therefore leaves its key intact, and the names can be
    // built again from the same rows.
    DataTblsBuildClassNames(t.rows, t.count, CHARSTATS_RECORD_SIZE, offsetof(CharStatsRecord, szClass),
                            offsetof(CharStatsRecord, szName), CHARSTATS_NAME_LENGTH);
    return 1;
}

void DataTblsFreeCharStats() { sGeneralTablesState.charStats.free(); }

const CharStatsRecord* DataTblsGetCharStatsRows() { return sGeneralTablesState.charStats.rows; }

std::int32_t DataTblsGetCharStatsCount() { return sGeneralTablesState.charStats.count; }

const CharStatsRecord* DataTblsGetCharStatsRecord(std::int32_t playerClass)
{
    return sGeneralTablesState.charStats.at(playerClass);
}

// Works on raw bytes with the layout given by the caller, so it isn't tied to CharStatsRecord.
// Each row goes through the same path: copy out the key, look it up, fall back to the bracketed
// key, then write the whole name field.
void DataTblsBuildClassNames(void* rows, std::int32_t count, std::uint32_t recordSize, std::uint32_t classOffset,
                             std::uint32_t nameOffset, std::uint32_t nameLength)
{
    if (!rows || count <= 0 || nameLength == 0)
        return;
    // The class text is at most one character shorter than the name.
    const std::uint32_t classChars = nameLength - 1;
    std::vector<char> key(classChars + 1);
    // Room for the class text, two brackets and a terminator: 15 + 3 = 18 characters for a name
    // length of 16. The three buffers are made once and reused for every row.
    std::vector<UChar> bracketed(classChars + 3);
    std::vector<UChar> name(nameLength);
    for (std::int32_t row = 0; row < count; ++row)
    {
        // Widened before multiplying so that the offset is worked out in std::size_t. With
        // 196-byte records, row 2 begins at byte 392.
        auto* record = static_cast<std::uint8_t*>(rows) + static_cast<std::size_t>(row) * recordSize;
        const auto* text = reinterpret_cast<const char*>(record + classOffset);
        // The scan stops at classChars even if no terminator is found, so a field filled to its
        // last byte isn't read beyond its end. The copy in key always gets its own terminator.
        std::size_t n = 0;
        while (n < classChars && text[n])
            ++n;
        std::memcpy(key.data(), text, n);
        key[n] = '\0';

        const UChar* found = nullptr;
        // Index 0 is what a missing key gives, so it reads as missing.
        if (key[0] && StringTableIsLoaded() && StringTableLookupKey(key.data(), &found) == 0)
            found = nullptr;
        if (found)
        {
            UnicodeCopyN(name.data(), found, nameLength);
        }
        else
        {
            bracketed[0] = '<';
            UnicodeFromAscii(bracketed.data() + 1, key.data(), classChars + 1);
            // The length includes the opening bracket, so it is the place of the closing one. For
            // "Warden" the buffer holds "<Warden", length 7; '>' goes to index 7 and the
            // terminator to 8.
            const std::size_t length = UnicodeLength(bracketed.data());
            bracketed[length] = '>';
            bracketed[length + 1] = 0;
            // The copy is limited to nameLength, so a 14-character class text with its two
            // brackets fills all 16 places and leaves no terminator. Readers of the name must stop
            // at the field's length.
            UnicodeCopyN(name.data(), bracketed.data(), nameLength);
        }
        sPutText(record + nameOffset, name.data(), nameLength);
    }
}

// ---- experience ----

const ColumnDef* DataTblsGetExperienceColumnDefs() { return sExperienceColumns; }

// There is no row rule here, so the table may hold fewer rows than the highest level asks for. The
// accessors below check the count themselves for that reason.
int DataTblsLoadExperience(HZARCHIVE archive)
{
    TableSlot<ExperienceRecord>& t = sGeneralTablesState.experience;
    t.free();
    return t.load(archive, "experience", sExperienceColumns);
}

void DataTblsFreeExperience() { sGeneralTablesState.experience.free(); }

const ExperienceRecord* DataTblsGetExperienceRows() { return sGeneralTablesState.experience.rows; }

std::int32_t DataTblsGetExperienceCount() { return sGeneralTablesState.experience.count; }

// Level 5 reads row 6. The limit is taken from class 0 because the ratio is one column shared by
// all classes.
std::uint32_t DataTblsGetExpRatio(std::int32_t level)
{
    const TableSlot<ExperienceRecord>& t = sGeneralTablesState.experience;
    if (t.count < 1)
        return 0;
    if (level < 1)
        return t.rows[0].dwExpRatio;
    // The cast is sound only because levels below 1 have already returned; a negative level would
    // turn into a huge number.
    if (static_cast<std::uint32_t>(level) > t.rows[0].dwClass[0])
        return 0;
    // Computed in 64 bits, since adding 1 to the largest 32-bit level would overflow. The highest
    // level comes from the file and may exceed the rows present, so the row is still checked
    // against the count.
    const std::int64_t row = std::int64_t{level} + 1;
    return row < t.count ? t.rows[row].dwExpRatio : 0;
}

// Row 0 holds highest levels where the other rows hold experience, so this reads the class's own
// column of that row. 0 means that no table is loaded.
std::uint32_t DataTblsGetMaxLevel(std::int32_t playerClass)
{
    const TableSlot<ExperienceRecord>& t = sGeneralTablesState.experience;
    return t.count < 1 ? 0 : t.rows[0].dwClass[sClassColumn(playerClass)];
}

// Level 1 reads row 2, the experience at which level 2 begins, so the result is the threshold for
// leaving the given level. 0 also stands for "no such row", so a caller looking for the next
// threshold must treat it as none.
std::uint32_t DataTblsGetLevelExperience(std::int32_t playerClass, std::int32_t level)
{
    const TableSlot<ExperienceRecord>& t = sGeneralTablesState.experience;
    // The row after the level; one past the table would be read past its end.
    const std::int64_t row = std::int64_t{level} + 1;
    if (row < 0 || row >= t.count)
        return 0;
    return t.rows[row].dwClass[sClassColumn(playerClass)];
}

// Climbs from level 0 while the next level's threshold is met. With thresholds 0, 500 and 1500 in
// rows 1 to 3, 700 experience passes rows 1 and 2, stops at row 3 and gives 2; exactly 500 also
// gives 2. The column must not decrease down the table, as the climb ends at the first threshold
// above the experience.
std::int32_t DataTblsGetLevelFromExperience(std::int32_t playerClass, std::uint32_t experience)
{
    const TableSlot<ExperienceRecord>& t = sGeneralTablesState.experience;
    if (t.count < 1)
        return 0;
    const int column = sClassColumn(playerClass);
    const std::uint32_t highest = t.rows[0].dwClass[column];
    std::int32_t level = 0;
    // The count is tested before the row is read, so a table shorter than the highest level ends
    // the climb at its last row.
    while (static_cast<std::uint32_t>(level) < highest && level + 1 < t.count &&
           t.rows[level + 1].dwClass[column] <= experience)
        ++level;
    return level;
}

// ---- difficulty levels ----

const ColumnDef* DataTblsGetDifficultyLevelsColumnDefs() { return sDifficultyLevelsColumns; }

int DataTblsLoadDifficultyLevels(HZARCHIVE archive)
{
    TableSlot<DifficultyLevelsRecord>& t = sGeneralTablesState.difficultyLevels;
    t.free();
    if (!t.load(archive, "difficultylevels", sDifficultyLevelsColumns))
        return 0;
    // One row per difficulty is required, so a table with more rows is refused just like one with
    // fewer.
    if (t.count != DIFFICULTYLEVELS_ROWS)
        return t.refuse("difficultylevels", "exactly 3 required");
    return 1;
}

void DataTblsFreeDifficultyLevels() { sGeneralTablesState.difficultyLevels.free(); }

std::int32_t DataTblsGetDifficultyLevelsCount() { return sGeneralTablesState.difficultyLevels.count; }

// Unlike the pet type and class lookups, a number out of range gets the nearest row instead of
// null: -1 gives row 0 and 7 gives row 2.
const DifficultyLevelsRecord* DataTblsGetDifficultyLevelRecord(std::int32_t difficulty)
{
    const TableSlot<DifficultyLevelsRecord>& t = sGeneralTablesState.difficultyLevels;
    // Must come before the clamping: with no rows, count - 1 is -1 and the clamp would pick a
    // place before the table.
    if (t.count < 1)
        return nullptr;
    if (difficulty < 0)
        difficulty = 0;
    if (difficulty > t.count - 1)
        difficulty = t.count - 1;
    return &t.rows[difficulty];
}
