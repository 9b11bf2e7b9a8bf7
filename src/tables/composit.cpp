/*
 * Loads the tables that translate unit types and modes into short tokens, and joins a type token,
 * a mode token and a weapon class code into the name of a component file. For a unit,
 * CompositGetUnitCofPath reads type, class and mode through sUnitView, CompositBuildCofPath finds
 * the type token and weapon code, and CompositComposeCofName adds the mode token and writes the
 * text. Tables and hooks both live in sTokens, without a lock. The tables must be loaded and the
 * hooks set first, since lookups without them are refused or fall back to bare hands. A weapon
 * code of 0 means that none could be determined.
 */
#include "tables/composit.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/common_log.h"
#include "tables/data_tbls.h"
#include "tables/table_slot.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// Two tables kept in one block, the type rows first.
struct TokenBlock
{
    // The one owning pointer of the block; parts point into it and are not freed themselves.
    NameTokenRecord* rows; // MemAlloc'd
    std::int32_t total;
    // Types are in entry 0 and modes in entry 1, here and in counts; sBlockRecord uses the kind
    // directly as the index.
    NameTokenRecord* parts[2];
    std::int32_t counts[2];
};

struct TokenState
{
    TokenBlock players;
    TokenBlock objects;
    TableSlot<MonModeRecord> monModes;
    TableSlot<NameTokenRecord> composit;
    TableSlot<NameTokenRecord> armTypes;
    // Callbacks for everything about units, items and monsters that the tables do not hold. Each
    // may be null, so users test them before calling.
    CompositUnitHooks hooks;
};
TokenState sTokens;

const ColumnDef sNameTokenColumns[] = {
    {"name", FIELD_ASCII, TOKEN_NAME_SIZE - 1, FIELD_AT(NameTokenRecord, szName), nullptr},
    {"token", FIELD_RAWCODE, 0, FIELD_AT(NameTokenRecord, dwToken), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// Name and token use the offsets of NameTokenRecord, so MonModeRecord has to begin with the same
// layout.
const ColumnDef sMonModeColumns[] = {
    {"name", FIELD_ASCII, TOKEN_NAME_SIZE - 1, FIELD_AT(NameTokenRecord, szName), nullptr},
    {"token", FIELD_RAWCODE, 0, FIELD_AT(NameTokenRecord, dwToken), nullptr},
    {"DT_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_DT), nullptr},
    {"NU_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_NU), nullptr},
    {"WL_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_WL), nullptr},
    {"GH_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_GH), nullptr},
    {"A1_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_A1), nullptr},
    {"A2_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_A2), nullptr},
    {"BL_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_BL), nullptr},
    {"SC_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_SC), nullptr},
    {"S1_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_S1), nullptr},
    {"S2_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_S2), nullptr},
    {"S3_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_S3), nullptr},
    {"S4_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_S4), nullptr},
    {"DD_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_DD), nullptr},
    {"KB_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_KB), nullptr},
    {"SQ_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_SQ), nullptr},
    {"RN_Dir", FIELD_UBYTE, 0, FIELD_AT_N(MonModeRecord, nDir, MONMODE_DIR_RN), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// The position is the weapon class number that CompositGetWeaponClassNumber returns, so the order
// must stay. It differs from the slot order of the animation sequence table: number 1 is the bow
// here and 1ht there.
constexpr std::uint32_t kWeaponClassCodes[COMPOSIT_WEAPON_CLASSES] = {
    CompositCode("hth "), CompositCode("bow "), CompositCode("1hs "), CompositCode("1ht "), CompositCode("stf "),
    CompositCode("2hs "), CompositCode("2ht "), CompositCode("xbw "), CompositCode("1js "), CompositCode("1jt "),
    CompositCode("1ss "), CompositCode("1st "), CompositCode("ht1 "), CompositCode("ht2 "),
};
// Player throw mode draws only one-handed weapons.
constexpr std::uint32_t kThrowCodes[] = {CompositCode("1hs "), CompositCode("1ht "), CompositCode("1js "),
                                         CompositCode("1jt "), CompositCode("1ss "), CompositCode("1st ")};

constexpr std::int32_t kPlayerModeDeath = 0;
constexpr std::int32_t kPlayerModeThrow = 11;
constexpr std::int32_t kPlayerModeDead = 17;
// This mode and knockback take a fixed token in sModeToken and do not look at the mode table.
constexpr std::int32_t kPlayerModeSequence = 18;
constexpr std::int32_t kPlayerModeKnockback = 19;
constexpr std::int32_t kMonsterModeDeath = 0;
constexpr std::int32_t kMonsterModeDead = 12;
constexpr std::int32_t kMonsterModeKnockback = 13;

// Indexed by unit type: players, monsters, objects.
const char* const kRoots[] = {"DATA\\GLOBAL\\CHARS", "DATA\\GLOBAL\\MONSTERS", "DATA\\GLOBAL\\OBJECTS"};

// The caller owns the result and releases it with DataTblsFreeTable.
NameTokenRecord* sLoadNameTokens(HZARCHIVE archive, const char* name, std::int32_t* count)
{
    return static_cast<NameTokenRecord*>(
        DataTblsLoadTable(archive, name, sNameTokenColumns, count, TOKEN_RECORD_SIZE));
}

// Clears the block after freeing, so a second call finds nothing to free and lookups see counts of
// 0.
void sFreeBlock(TokenBlock* block)
{
    if (block->rows)
        MEM_FREE(block->rows);
    *block = {};
}

// Loads two tables into one block, replacing the one held; 0 when either is refused.
int sLoadBlock(HZARCHIVE archive, const char* typeName, const char* modeName, TokenBlock* block)
{
    std::int32_t counts[2] = {};
    NameTokenRecord* parts[2] = {sLoadNameTokens(archive, typeName, &counts[0]), nullptr};
    if (parts[0])
        parts[1] = sLoadNameTokens(archive, modeName, &counts[1]);
    // The second table is not tried when the first was refused, so its pointer is null in both
    // cases and this one test covers them.
    if (!parts[1])
    {
        DataTblsFreeTable(parts[0]);
        return 0;
    }
    // Both counts are widened before the sum and the product, which keeps the arithmetic out of
    // 32-bit signed range.
    const std::size_t bytes = (std::size_t(counts[0]) + std::size_t(counts[1])) * TOKEN_RECORD_SIZE;
    // Two empty tables ask for 1 byte rather than 0, so that a null result stands for a failed
    // allocation.
    auto* rows = static_cast<NameTokenRecord*>(MEM_ALLOC(bytes ? bytes : 1, 0));
    if (!rows)
    {
        DataTblsFreeTable(parts[0]);
        DataTblsFreeTable(parts[1]);
        DataTblsNoteRefusal("token tables \"%s\" and \"%s\" refused: no memory for their block", typeName,
                            modeName);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (counts[0])
        std::memcpy(rows, parts[0], std::size_t(counts[0]) * TOKEN_RECORD_SIZE);
    if (counts[1])
        std::memcpy(rows + counts[0], parts[1], std::size_t(counts[1]) * TOKEN_RECORD_SIZE);
    DataTblsFreeTable(parts[0]);
    DataTblsFreeTable(parts[1]);
    // The old block goes only once the new one is complete, so a refused load leaves the earlier
    // tables in use. After a successful one, record pointers taken from the old block are no
    // longer valid.
    sFreeBlock(block);
    block->rows = rows;
    block->total = counts[0] + counts[1];
    block->parts[0] = rows;
    // Modes follow the types directly: with 7 types and 20 modes this is row 7 of 27.
    block->parts[1] = rows + counts[0];
    block->counts[0] = counts[0];
    block->counts[1] = counts[1];
    return 1;
}

const NameTokenRecord* sBlockRecord(const TokenBlock& block, std::int32_t index, std::int32_t kind)
{
    // The kind indexes two-element arrays, so other values are turned away before the bounds check
    // reads counts.
    if (kind != TOKEN_KIND_TYPE && kind != TOKEN_KIND_MODE)
        return nullptr;
    if (index < 0 || index >= block.counts[kind])
        return nullptr;
    return &block.parts[kind][index];
}

// The mode token of a unit type's mode, with the forced "gh" modes; 0 when there is none.
std::uint32_t sModeToken(std::int32_t unitType, std::int32_t mode)
{
    switch (unitType)
    {
    case COMPOSIT_UNIT_PLAYER:
    {
        // Decided before the lookup, so these modes have a token even when the table has no row
        // for them.
        if (mode == kPlayerModeSequence || mode == kPlayerModeKnockback)
            return COMPOSIT_MODE_GH;
        const NameTokenRecord* record = DataTblsGetPlayerTokenRecord(mode, TOKEN_KIND_MODE);
        return record ? record->dwToken : 0;
    }
    case COMPOSIT_UNIT_MONSTER:
    {
        if (mode == kMonsterModeKnockback)
            return COMPOSIT_MODE_GH;
        // Monsters have a single mode table and the kind does not select anything in it, so the
        // type kind given here still yields the mode row.
        const MonModeRecord* record = DataTblsGetMonsterTokenRecord(mode, TOKEN_KIND_TYPE);
        return record ? record->dwToken : 0;
    }
    case COMPOSIT_UNIT_OBJECT:
    {
        const NameTokenRecord* record = DataTblsGetObjectTokenRecord(mode, TOKEN_KIND_MODE);
        return record ? record->dwToken : 0;
    }
    default:
        return 0;
    }
}
} // namespace

std::int32_t CompositGetWeaponClassNumber(std::uint32_t code)
{
    // An unknown code, 0 included, gives 0, which is also the number of hth. Callers that need the
    // difference must look at the code.
    for (std::int32_t number = 0; number < COMPOSIT_WEAPON_CLASSES; ++number)
        if (kWeaponClassCodes[number] == code)
            return number;
    return 0;
}

std::uint32_t CompositGetWeaponClassCode(std::int32_t number)
{
    return number >= 0 && number < COMPOSIT_WEAPON_CLASSES ? kWeaponClassCodes[number] : COMPOSIT_WEAPON_HTH;
}

void CompositGetNamePart(std::uint32_t code, char part[4])
{
    // Characters are taken from the low byte up and the fourth is ignored. 0x20736831 gives 0x31,
    // 0x68, 0x73, which is "1hs". A space becomes a terminator, so a two-letter token padded with
    // spaces comes out as two letters.
    for (int i = 0; i < 3; ++i)
    {
        const auto c = static_cast<char>(code >> (8 * i));
        part[i] = c == ' ' ? '\0' : c;
    }
    part[3] = '\0';
}

const ColumnDef* DataTblsGetNameTokenColumnDefs() { return sNameTokenColumns; }

const ColumnDef* DataTblsGetMonModeColumnDefs() { return sMonModeColumns; }

// Types and modes load as a pair: if either table is refused, neither is replaced.
int DataTblsLoadPlayerTokens(HZARCHIVE archive)
{
    return sLoadBlock(archive, "plrtype", "plrmode", &sTokens.players);
}

int DataTblsLoadMonsterTokens(HZARCHIVE archive)
{
    return sTokens.monModes.load(archive, "monmode", sMonModeColumns);
}

int DataTblsLoadObjectTokens(HZARCHIVE archive)
{
    return sLoadBlock(archive, "objtype", "objmode", &sTokens.objects);
}

int DataTblsLoadComposit(HZARCHIVE archive)
{
    return sTokens.composit.load(archive, "composit", sNameTokenColumns);
}

int DataTblsLoadArmTypes(HZARCHIVE archive)
{
    return sTokens.armTypes.load(archive, "armtype", sNameTokenColumns);
}

// Releases the tables but leaves the hooks set. Record pointers handed out earlier must not be
// used afterwards.
void DataTblsFreeTokens()
{
    sFreeBlock(&sTokens.players);
    sFreeBlock(&sTokens.objects);
    sTokens.monModes.free();
    sTokens.composit.free();
    sTokens.armTypes.free();
}

const NameTokenRecord* DataTblsGetPlayerTokenRecord(std::int32_t index, std::int32_t kind)
{
    return sBlockRecord(sTokens.players, index, kind);
}

const MonModeRecord* DataTblsGetMonsterTokenRecord(std::int32_t index, std::int32_t kind)
{
    // The kind is only checked for being valid; both kinds return the same row.
    if (kind != TOKEN_KIND_TYPE && kind != TOKEN_KIND_MODE)
        return nullptr;
    return sTokens.monModes.at(index);
}

const NameTokenRecord* DataTblsGetObjectTokenRecord(std::int32_t index, std::int32_t kind)
{
    return sBlockRecord(sTokens.objects, index, kind);
}

const NameTokenRecord* DataTblsGetCompositRecord(std::int32_t index) { return sTokens.composit.at(index); }

const NameTokenRecord* DataTblsGetArmTypeRecord(std::int32_t index) { return sTokens.armTypes.at(index); }

std::int32_t DataTblsGetPlayerTokenCount(std::int32_t kind)
{
    // The kind is tested first because it is the index into counts; an unknown one reports 0 rows.
    return kind == TOKEN_KIND_TYPE || kind == TOKEN_KIND_MODE ? sTokens.players.counts[kind] : 0;
}

std::int32_t DataTblsGetMonsterTokenCount() { return sTokens.monModes.count; }

std::int32_t DataTblsGetObjectTokenCount(std::int32_t kind)
{
    return kind == TOKEN_KIND_TYPE || kind == TOKEN_KIND_MODE ? sTokens.objects.counts[kind] : 0;
}

std::int32_t DataTblsGetCompositCount() { return sTokens.composit.count; }

std::int32_t DataTblsGetArmTypeCount() { return sTokens.armTypes.count; }

bool CompositComposeCofName(std::int32_t unitType, std::uint32_t typeToken, std::int32_t mode,
                            std::uint32_t weaponCode, bool pathFlag, char* buffer, std::size_t bufferSize,
                            std::uint32_t* usedWeaponCode)
{
    // The range check also guards kRoots, which is indexed by the unit type below.
    if (unitType < COMPOSIT_UNIT_PLAYER || unitType > COMPOSIT_UNIT_OBJECT || !buffer)
        return false;
    const std::uint32_t modeToken = sModeToken(unitType, mode);
    if (!modeToken)
        return false;
    // Objects are named with the bare-hand class, whatever the caller passed.
    if (unitType == COMPOSIT_UNIT_OBJECT)
        weaponCode = COMPOSIT_WEAPON_HTH;
    // A thrower holding a class outside kThrowCodes is drawn bare-handed: a bow code becomes hth,
    // while 1js stays as it is. The caller learns of the change through usedWeaponCode.
    if (unitType == COMPOSIT_UNIT_PLAYER && mode == kPlayerModeThrow)
    {
        bool kept = false;
        for (std::uint32_t code : kThrowCodes)
            kept = kept || code == weaponCode;
        if (!kept)
            weaponCode = COMPOSIT_WEAPON_HTH;
    }
    char type[4], modePart[4], weapon[4];
    CompositGetNamePart(typeToken, type);
    CompositGetNamePart(modeToken, modePart);
    CompositGetNamePart(weaponCode, weapon);
    char out[COMPOSIT_PATH_SIZE];
    // With type token BA, mode token A1 and class 1hs, a player gives
    // DATA\GLOBAL\CHARS\BA\COF\BAA11hs.COF, or just BAA11hs without pathFlag.
    const int length = pathFlag ? std::snprintf(out, sizeof out, "%s\\%s\\COF\\%s%s%s.COF", kRoots[unitType], type,
                                                type, modePart, weapon)
                                : std::snprintf(out, sizeof out, "%s%s%s", type, modePart, weapon);
    // A length equal to bufferSize is refused too, because the terminator needs one more byte. The
    // text is built in a local array first, so a refusal leaves the caller's buffer untouched.
    if (length < 0 || static_cast<std::size_t>(length) >= bufferSize)
        return false;
    std::memcpy(buffer, out, static_cast<std::size_t>(length) + 1);
    if (usedWeaponCode)
        *usedWeaponCode = weaponCode;
    return true;
}

// The hooks are copied, so the caller's structure need not outlive the call; null clears them all.
void CompositSetUnitHooks(const CompositUnitHooks* hooks) { sTokens.hooks = hooks ? *hooks : CompositUnitHooks{}; }
const CompositUnitHooks& CompositGetUnitHooks() { return sTokens.hooks; }

namespace
{
// Body locations and drawn components are numbered separately: the right hand is location 4 but
// component 5, and 5 as a location is the left hand.
constexpr std::int32_t kBodyLocRightHand = 4;
constexpr std::int32_t kBodyLocLeftHand = 5;
constexpr std::int32_t kComponentRightHand = 5;
constexpr std::int32_t kComponentLeftHand = 6;
constexpr std::int32_t kItemTypeWeapon = 45;
constexpr std::int32_t kClassClaws = 6;     // two claws draw as "ht2 "
constexpr std::int32_t kClassDualWield = 4; // two weapons draw by the pair of their classes

// The item hooks count as one set: sPlayerWeaponCode tests them once here and then calls them
// without further checks. getBaseWeaponClass is not among them and is tested where it is used.
bool sHaveItemHooks(const CompositUnitHooks& h)
{
    return h.isItem && h.InventoryGetItemAtBodyLoc && h.InventoryGetActiveWeapon && h.InventoryOnWeaponEquipped &&
           h.InventoryGetTwoHandMode && h.ItemsIsEquipmentUsable && h.ItemsGetComponent && h.ItemsCheckItemType &&
           h.ItemsGetWeaponClass && h.ItemsGetWeaponClassCode && h.ItemsGetTwoHandWeaponClassCode;
}

// The dual-wield code of the (active, other) pair of item weapon classes.
std::uint32_t sDualWieldCode(std::int32_t active, std::int32_t other)
{
    if (active == 2 && other == 3)
        return CompositCode("1js ");
    if (active == 3 && other == 3)
        return CompositCode("1jt ");
    if (active == 3 && other == 2)
        return CompositCode("1st ");
    return CompositCode("1ss ");
}

// Picks the hand item that decides the drawing, then turns it into a class code. Without an
// inventory, or without such an item, the class's base code is the answer; 0 means that hooks are
// missing or refused.
std::uint32_t sPlayerWeaponCode(void* unit, std::int32_t classId, std::int32_t mode, void* inventory)
{
    const CompositUnitHooks& h = sTokens.hooks;
    void* weapon = nullptr;
    std::int32_t component = -1;
    void* right = nullptr;
    void* left = nullptr;
    if (inventory)
    {
        if (!sHaveItemHooks(h))
            return 0;
        right = h.InventoryGetItemAtBodyLoc(inventory, kBodyLocRightHand);
        left = h.InventoryGetItemAtBodyLoc(inventory, kBodyLocLeftHand);
        // Something usable in the right hand that is not an item ends the search with no code at
        // all, instead of falling back to the left hand.
        if (right && h.ItemsIsEquipmentUsable(right) && !h.isItem(right))
            return 0;
        if (right)
        {
            component = h.ItemsGetComponent(right);
            // An item in the right hand counts as the weapon only if it is drawn as one of the two
            // hand components; otherwise the left hand gets its turn.
            if (component == kComponentRightHand || component == kComponentLeftHand)
                weapon = right;
        }
        if (!weapon && left && h.ItemsIsEquipmentUsable(left))
        {
            weapon = left;
            // Replaces the component read from the right-hand item, so the test further down
            // judges the item actually chosen.
            component = h.ItemsGetComponent(left);
        }
    }
    std::uint32_t base = 0;
    if (!h.getBaseWeaponClass || !h.getBaseWeaponClass(classId, &base))
        return 0;
    // Dying and dead players show their base class whatever they hold. Code past this point has a
    // weapon, which means an inventory was given and sHaveItemHooks passed.
    if (mode == kPlayerModeDeath || mode == kPlayerModeDead || !weapon ||
        (component != kComponentRightHand && component != kComponentLeftHand))
        return base;
    const bool twoWeapons =
        h.ItemsCheckItemType(right, kItemTypeWeapon) && h.ItemsCheckItemType(left, kItemTypeWeapon);
    // Comes before the general item code, since the pair and not either single item decides the
    // class.
    if (classId == kClassClaws && twoWeapons)
        return CompositCode("ht2 ");
    if (classId == kClassDualWield && twoWeapons)
    {
        void* active = h.InventoryGetActiveWeapon(inventory);
        // With no active weapon recorded, the right-hand one is reported as equipped and the
        // question is asked again. A query can therefore call a hook that acts on the inventory.
        if (!active)
        {
            h.InventoryOnWeaponEquipped(inventory, right);
            active = h.InventoryGetActiveWeapon(inventory);
        }
        if (!active)
            active = right;
        // The weapon that is not active comes second in the pair. With classes 2 on the right and
        // 3 on the left, an active right hand gives (2, 3) and 1js, an active left hand (3, 2) and
        // 1st.
        void* other = active == right ? left : right;
        return sDualWieldCode(h.ItemsGetWeaponClass(active), h.ItemsGetWeaponClass(other));
    }
    // The same weapon has two codes, and a two-hand mode of 2 selects the two-handed one.
    return h.InventoryGetTwoHandMode(unit, inventory) == 2 ? h.ItemsGetTwoHandWeaponClassCode(weapon)
                                                           : h.ItemsGetWeaponClassCode(weapon);
}
} // namespace

// Objects and unknown unit types keep the bare-hand code. A result of 0 means that the code could
// not be determined, which is different from hth.
std::uint32_t CompositGetWeaponCode(void* unit, std::int32_t unitType, std::int32_t classId, std::int32_t mode,
                                    void* inventory, std::int32_t* number)
{
    const CompositUnitHooks& hooks = sTokens.hooks;
    std::uint32_t code = COMPOSIT_WEAPON_HTH;
    if (unitType == COMPOSIT_UNIT_PLAYER)
        code = sPlayerWeaponCode(unit, classId, mode, inventory);
    else if (unitType == COMPOSIT_UNIT_MONSTER)
    {
        std::uint32_t monsterCode = 0, baseWeapon = 0;
        bool neutralWeapon = false;
        // Missing hooks give 0, but a hook that returns false leaves hth in place. In the death
        // and dead modes the base weapon is used only if the monster's neutralWeapon flag is set:
        // mode 12 gives hth without it and baseWeapon with it.
        if (!hooks.getMonsterCode || !hooks.getMonsterWeapon)
            code = 0;
        else if (hooks.getMonsterCode(classId, &monsterCode) &&
                 hooks.getMonsterWeapon(classId, &baseWeapon, &neutralWeapon) &&
                 ((mode != kMonsterModeDeath && mode != kMonsterModeDead) || neutralWeapon))
            code = baseWeapon;
    }
    // Number 0 is stored both for hth and for a code of 0.
    if (number)
        *number = CompositGetWeaponClassNumber(code);
    return code;
}

bool CompositBuildCofPath(void* unit, std::int32_t classId, std::int32_t mode, std::int32_t unitType,
                          void* inventory, char* buffer, std::size_t bufferSize, std::uint32_t* weaponCode,
                          bool pathFlag, bool weaponFlag)
{
    // Required even when weaponFlag is off, because it is both input and output.
    if (!weaponCode)
        return false;
    const CompositUnitHooks& hooks = sTokens.hooks;
    std::uint32_t typeToken = 0;
    std::uint32_t code = COMPOSIT_WEAPON_HTH;
    switch (unitType)
    {
    case COMPOSIT_UNIT_PLAYER:
    {
        const NameTokenRecord* record = DataTblsGetPlayerTokenRecord(classId, TOKEN_KIND_TYPE);
        if (!record)
            return false;
        typeToken = record->dwToken;
        // Without weaponFlag a player is drawn with the code the caller supplies. With it the code
        // is worked out here, except in the death and dead modes, which keep hth and do not ask
        // for the class's base code.
        if (!weaponFlag)
            code = *weaponCode;
        else if (mode != kPlayerModeDeath && mode != kPlayerModeDead)
            code = CompositGetWeaponCode(unit, unitType, classId, mode, inventory, nullptr);
        if (!code)
            return false;
        // Stored before the name is composed, so it may have changed even when the function then
        // returns false.
        if (weaponFlag)
            *weaponCode = code;
        break;
    }
    case COMPOSIT_UNIT_MONSTER:
    {
        // Both hooks are required up front, since CompositGetWeaponCode would answer 0 if either
        // were missing.
        if (!hooks.getMonsterCode || !hooks.getMonsterWeapon || !hooks.getMonsterCode(classId, &typeToken))
            return false;
        std::uint32_t baseWeapon = 0;
        bool neutralWeapon = false;
        const bool neutralMode = mode == kMonsterModeDeath || mode == kMonsterModeDead;
        // Monsters do not consult weaponFlag: the code is worked out here and written back in
        // either case. The death and dead modes stay at hth unless the monster's neutralWeapon
        // flag is set.
        if (!neutralMode || (hooks.getMonsterWeapon(classId, &baseWeapon, &neutralWeapon) && neutralWeapon))
            code = CompositGetWeaponCode(unit, unitType, classId, mode, inventory, nullptr);
        *weaponCode = code;
        break;
    }
    case COMPOSIT_UNIT_OBJECT:
    {
        const NameTokenRecord* record = DataTblsGetObjectTokenRecord(classId, TOKEN_KIND_TYPE);
        if (!record)
            return false;
        // The code is still hth here, and that is what the caller gets back for an object.
        typeToken = record->dwToken;
        *weaponCode = code;
        break;
    }
    default:
        return false;
    }
    std::uint32_t used = code;
    if (!CompositComposeCofName(unitType, typeToken, mode, code, pathFlag, buffer, bufferSize, &used))
        return false;
    // Composing can replace the code, as for a player throwing with a bow code, which ends as hth.
    // That change is reported even when weaponFlag is off.
    if (used != code)
        *weaponCode = used;
    return true;
}

namespace
{
// The unit's type, class and mode (its shown mode unless one is given), with the state
// override applied when asked; false when the hooks cannot tell.
bool sUnitView(void* unit, std::int32_t mode, bool override, std::int32_t* unitType, std::int32_t* classId,
               std::int32_t* shownMode)
{
    // The shown-mode hook is needed only when the mode is -1, so callers that name a mode can work
    // without it.
    const CompositUnitHooks& h = sTokens.hooks;
    if (!h.getUnitType || !h.getUnitClass || (mode == -1 && !h.UnitsGetShownMode))
        return false;
    *unitType = h.getUnitType(unit);
    *classId = h.getUnitClass(unit);
    *shownMode = mode == -1 ? h.UnitsGetShownMode(unit) : mode;
    // The hook gets pointers to all three values and may change each of them, which is why it runs
    // after they are filled. Without the hook the unit's own values stand.
    if (override && h.SkillsGetStateGfxOverride)
        h.SkillsGetStateGfxOverride(unit, unitType, classId, shownMode);
    return true;
}
} // namespace

bool CompositGetUnitCofPath(void* unit, char* buffer, std::size_t bufferSize, std::uint32_t* weaponCode,
                            bool pathFlag, bool weaponFlag, void* inventory, std::int32_t mode)
{
    // Unlike CompositGetWeaponClass, which answers hth for a null unit, this reports an error.
    if (!unit)
    {
        LogMessage("component file path asked of no unit");
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::int32_t unitType = 0, classId = 0;
    // The state override is requested in every case here, and mode receives the result, so the
    // name follows the shape the hook reports.
    if (!sUnitView(unit, mode, true, &unitType, &classId, &mode))
        return false;
    return CompositBuildCofPath(unit, classId, mode, unitType, inventory, buffer, bufferSize, weaponCode, pathFlag,
                                weaponFlag);
}

std::uint32_t CompositGetWeaponClass(void* unit, void* inventory, std::int32_t* number, std::int32_t mode,
                                     bool override)
{
    std::int32_t ignored = 0;
    // Redirecting a null pointer to a local lets the rest of the function write the number without
    // testing it again.
    if (!number)
        number = &ignored;
    *number = 0;
    if (!unit)
        return COMPOSIT_WEAPON_HTH;
    std::int32_t unitType = 0, classId = 0;
    // A view that cannot be read gives 0, with the number already set to 0, so the code tells this
    // apart from the hth of a null unit.
    if (!sUnitView(unit, mode, override, &unitType, &classId, &mode))
        return 0;
    return CompositGetWeaponCode(unit, unitType, classId, mode, inventory, number);
}

// Numbers 1 and 7 in kWeaponClassCodes are bow and xbw. The shown mode and the state override are
// applied, so the answer follows what is drawn. A null unit gives hth and so false.
bool CompositTestWeaponClass1Or7(void* unit)
{
    const CompositUnitHooks& hooks = sTokens.hooks;
    void* inventory = unit && hooks.getInventory ? hooks.getInventory(unit) : nullptr;
    std::int32_t number = 0;
    const std::uint32_t code = CompositGetWeaponClass(unit, inventory, &number, -1, true);
    return code && (number == 1 || number == 7);
}

// Accepts the same six components that CompositGetComponentArmorTier maps; the two lists must be
// changed together.
bool CompositIsArmorTierComponent(std::int32_t component)
{
    switch (component)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
    case 9:
        return true;
    default:
        return false;
    }
}

// The tiers are not in component order: components 3, 4, 1, 2, 8 and 9 read entries 0 to 5 in that
// sequence.
std::int32_t CompositGetComponentArmorTier(std::int32_t component, const std::uint8_t tiers[6])
{
    switch (component)
    {
    case 1:
        return tiers[2];
    case 2:
        return tiers[3];
    case 3:
        return tiers[0];
    case 4:
        return tiers[1];
    case 8:
        return tiers[4];
    case 9:
        return tiers[5];
    default:
        LogMessage("component %d has no armour tier", component);
        SetLastError(ERROR_INVALID_PARAMETER);
        // Tiers are unsigned bytes, so -1 cannot be confused with one.
        return -1;
    }
}

void CompositAttachStub() {}

// Closes the common log; with no log open LoggingClose just returns 0, which is ignored here.
void CompositDetach() { LoggingClose(); }
