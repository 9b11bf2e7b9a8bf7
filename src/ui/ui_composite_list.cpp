// The figure list, the appearance table, the shared component-file cache and the drawing of
// every figure. Appearance and colour bytes come from save headers and the online service, so
// each one is used only as an index inside its own table.
#include "ui/ui_composite_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx_front.h"
#include "gfx/unit_gfx.h"
#include "lang/string_table.h"
#include "model/items/item_palettes.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "ui/ui_archive.h"
#include "ui/ui_composite.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"
#include "ui/ui_window.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// One fixed row per appearance byte, read through sPreset. It supplies a code, a weapon class and
// an item type where the built table is not to decide.
struct PresetRow
{
    const char* code;
    int weaponClass;
    int itemType;
};
constexpr PresetRow kPresets[COMP_PRESET_ROWS] = {
#include "ui/ui_composite_presets.inc"
};
constexpr const char* kComponents[COF_COMPONENTS] = {"HD", "TR", "LG", "RA", "LA", "RH", "LH", "SH",
                                                     "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};
// Indexed by figure class. Classes below COMP_PLAYER_CLASSES take their files from the CHARS
// folder, the others from MONSTERS.
constexpr const char* kUnits[COMP_CLASSES] = {"RA", "EL", "GC", "WA", "BE", "SS", "SB", "RO", "RH",
                                              "RH", "O1", "O2", "O3", "O4", "MD", "O9", "OY", "OY",
                                              "O5", "O7", "O8", "O6", "O0", "TC", "RO"};
constexpr const char* kModes[COMP_MODES] = {"DT", "NU", "WL", "RN", "GH", "TN", "TW", "A1", "A2", "BL",
                                            "SC", "TH", "KK", "S1", "S2", "S3", "S4", "DD", "GH", "GH"};
constexpr const char* kRoles[7] = {"Harnwick Rep", "Moderator", "Sysop",         "Referee",
                                   "Chat",         "Speaker",   "Open Character"};
struct Product
{
    std::uint32_t code;
    const char* name;
};
// Packs the first character highest, the reverse of sWord, so "CHAT" becomes 0x43484154.
constexpr std::uint32_t sFour(const char (&t)[5])
{
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
           std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]);
}
constexpr Product kProducts[] = {{sFour("CHAT"), "Chat Client"},
                                 {sFour("MXI1"), "Morvex"},
                                 {sFour("MXS1"), "Morvex Spawn"},
                                 {sFour("HWLD"), "Harnwick Lounge"}};
constexpr std::uint8_t kTextRgb[2][10][3] = {{{188, 0, 0},
                                              {224, 112, 32},
                                              {252, 212, 92},
                                              {252, 228, 164},
                                              {244, 244, 244},
                                              {184, 184, 184},
                                              {116, 116, 116},
                                              {76, 108, 172},
                                              {88, 144, 76},
                                              {178, 124, 88}},
                                             {{92, 0, 0},
                                              {144, 0, 0},
                                              {48, 28, 16},
                                              {92, 36, 8},
                                              {4, 36, 16},
                                              {36, 92, 36},
                                              {0, 0, 88},
                                              {40, 40, 120},
                                              {64, 64, 64},
                                              {0, 0, 0}}};
constexpr int kIconTickMs = 66;
constexpr int kInfoLines = 7;
constexpr int kScreenWidth = 800;

// frames is 0 when no cel is set, which keeps the modulo in VrCompDraw away from it.
struct Icon
{
    CelFile* cel;
    DWORD frames;
    DWORD frame;
};

// State shared by the functions here: the heads of the figure list and of the component-file list,
// both doubly linked, the appearance table with its type test, and the two flag icons that step
// together for all figures.
struct CompState
{
    VrCompRecord* first;
    VrCompCofCache* cache;
    bool tableBuilt;
    VrCompAppearanceRow rows[COMP_APPEARANCE_ROWS];
    VrCompIsAFn isA;
    Icon icons[2];
    DWORD iconTick;
    int textColours[2][10];
};
CompState sComp{};

// "lit" or "lit " as a four-character word, first character lowest, blank-padded.
std::uint32_t sWord(const char* t)
{
    std::uint32_t w = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i)
    {
        if (!t[i])
            ended = true;
        // Once the text has ended the rest is blank: "lit" becomes 0x2074696C.
        w |= std::uint32_t(ended ? ' ' : std::uint8_t(t[i])) << (8 * i);
    }
    return w;
}

// A table code word with nulls as blanks (0 stays 0: no code).
std::uint32_t sPadded(std::uint32_t w)
{
    if (w == 0)
        return 0;
    for (int i = 0; i < 4; ++i)
        if (((w >> (8 * i)) & 0xFF) == 0)
            w |= std::uint32_t(' ') << (8 * i);
    // A word of four blanks counts as no code, like 0. A word 0x0074696C comes out as 0x2074696C
    // and so equals sWord("lit").
    return w == sWord("    ") ? 0 : w;
}

void sWordText(std::uint32_t w, char* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((w >> (8 * i)) & 0xFF);
    out[4] = 0;
}

int sWeaponIndexOfWord(std::uint32_t w)
{
    char t[5];
    sWordText(sPadded(w), t);
    return VrCompWeaponClassIndex(t);
}

bool sDefaultIsA(int type, int of) { return of == 0 || type == of; }

bool sIsA(int type, int of) { return (sComp.isA ? sComp.isA : sDefaultIsA)(type, of); }

bool sLoadedIsA(int type, int of) { return of <= 0 || DataTblsItemTypeIsA(type, of); }

// Byte 1 reads entry 0. The clamp keeps any other number inside the table.
const PresetRow& sPreset(int b) { return kPresets[std::clamp(b, 1, COMP_PRESET_ROWS) - 1]; }

// The appearance row holding a code, 0 when none does.
int sRowOfCode(std::uint32_t code)
{
    for (int r = 1; r < COMP_APPEARANCE_ROWS; ++r)
        if (sComp.rows[r].code == code)
            return r;
    return 0;
}

void sBuildFromLoadedTables()
{
    const ItemsTable* t = DataTblsGetItemsTable();
    if (!t || !t->rows || DataTblsGetItemTypesCount() <= 0)
    {
        LogMessage("Figures: no item tables loaded; the appearance table holds the body armour rows only");
        // This also marks the table as built, so the item tables are not looked at again until
        // VrCompResetAppearanceTable.
        VrCompBuildAppearanceTable(nullptr, 0, nullptr);
        return;
    }
    const int count = t->weaponsCount + t->armorCount + t->miscCount;
    std::vector<VrCompItemRow> rows(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        const ItemsRecord& r = t->rows[i];
        rows[std::size_t(i)] = {r.dwCode, r.dwAlternateGfx, r.wType, r.dwWClass, r.dw2HandedWClass};
    }
    VrCompBuildAppearanceTable(rows.data(), count, sLoadedIsA);
}

void sEnsureTable()
{
    if (!sComp.tableBuilt)
        sBuildFromLoadedTables();
}

// Component files ------------------------------------------------------------------------

void sRelease(VrCompCofCache* c)
{
    // Other figures still hold the file; only the last holder unlinks and frees it.
    if (--c->refCount > 0)
        return;
    (c->previous ? c->previous->next : sComp.cache) = c->next;
    if (c->next)
        c->next->previous = c->previous;
    MEM_FREE(c->data);
    delete c;
}

void sReleaseList(VrCompRecord* comp)
{
    // Each entry owns one reference, so the entry is taken off the figure, its file released and
    // then the entry deleted.
    while (VrCompCofEntry* e = comp->cofs)
    {
        comp->cofs = e->next;
        sRelease(e->cache);
        delete e;
    }
}

void sDropBlanks(const char* in, char* out)
{
    for (; *in; ++in)
        if (*in != ' ')
            *out++ = *in;
    *out = 0;
}

// Returns the file with one reference for the caller, whether it was found in the list or read
// now; null when it cannot be read or is refused.
VrCompCofCache* sLoadCof(int charClass, int mode, const char* token)
{
    for (VrCompCofCache* c = sComp.cache; c; c = c->next)
        if (c->mode == mode && c->charClass == charClass && std::strncmp(c->weaponClass, token, 4) == 0)
        {
            ++c->refCount;
            return c;
        }
    // The tokens lose their blanks for the path: class 0, mode 1 and "hth " give
    // DATA\GLOBAL\CHARS\RA\COF\RANUhth.COF.
    char unit[4], modeToken[4], weapon[5], path[GFX_PATH_SIZE];
    sDropBlanks(kUnits[charClass], unit);
    sDropBlanks(kModes[mode], modeToken);
    sDropBlanks(token, weapon);
    std::snprintf(path, sizeof path, "%s\\%s\\COF\\%s%s%s.COF",
                  charClass < COMP_PLAYER_CLASSES ? "DATA\\GLOBAL\\CHARS" : "DATA\\GLOBAL\\MONSTERS", unit, unit,
                  modeToken, weapon);
    DWORD size = 0;
    auto* data = static_cast<std::uint8_t*>(VrHellLoadFileChecked(nullptr, path, &size));
    if (!data)
        return nullptr;
    CofFile cof{};
    // CofFileOpen returns the reason for a refusal, or null on success. A refused file is freed
    // here, since no list entry exists to own it.
    if (const char* why = CofFileOpen(data, size, &cof))
    {
        LogMessage("Component file %s refused: %s", path, why);
        MEM_FREE(data);
        return nullptr;
    }
    auto* c = new VrCompCofCache{};
    c->refCount = 1;
    c->mode = mode;
    c->charClass = charClass;
    std::memcpy(c->weaponClass, token, 4);
    c->size = size;
    c->data = data;
    c->cof = cof;
    c->next = sComp.cache;
    if (c->next)
        c->next->previous = c;
    sComp.cache = c;
    return c;
}

// Binds the file of the figure's class, mode and weapon class, or the fallback figure's
// (and the figure becomes it); false when neither can be read.
bool sResolveCof(VrCompRecord* comp)
{
    // One value out of range replaces all three, since class and mode index kUnits and kModes
    // without another check.
    if (comp->charClass >= COMP_CLASSES || comp->charClass < 0 || comp->mode >= COMP_MODES || comp->mode < 0 ||
        comp->weaponClass >= COMP_WEAPON_CLASSES || comp->weaponClass < 1)
    {
        comp->charClass = COMP_FALLBACK_CLASS;
        comp->mode = COMP_FALLBACK_MODE;
        comp->weaponClass = 1;
    }
    const char* token = VrCompWeaponClassToken(comp->weaponClass);
    // A file already bound needs no second reference. The class is not compared, because sFill
    // starts an empty list when it sets the class.
    for (VrCompCofEntry* e = comp->cofs; e; e = e->next)
        if (e->cache->mode == comp->mode && std::strncmp(e->cache->weaponClass, token, 4) == 0)
            return true;
    VrCompCofCache* c = sLoadCof(comp->charClass, comp->mode, token);
    if (!c)
    {
        c = sLoadCof(COMP_FALLBACK_CLASS, COMP_FALLBACK_MODE, "hth ");
        if (!c)
        {
            LogMessage("Figures: neither the figure's component file nor the fallback figure can be read");
            return false;
        }
        // The figure takes over the fallback's values, otherwise sBound would look for a mode and
        // weapon class that is not in its list.
        comp->charClass = COMP_FALLBACK_CLASS;
        comp->mode = COMP_FALLBACK_MODE;
        comp->weaponClass = 1;
    }
    comp->cofs = new VrCompCofEntry{c, comp->cofs};
    return true;
}

// Finds the file for the current mode and weapon class, the two values VrCompFindLayer sets
// together. Null means the figure has no layers to draw.
const VrCompCofCache* sBound(const VrCompRecord* comp)
{
    const char* token = VrCompWeaponClassToken(comp->weaponClass);
    for (VrCompCofEntry* e = comp->cofs; e; e = e->next)
        if (e->cache->mode == comp->mode && std::strncmp(e->cache->weaponClass, token, 4) == 0)
            return e->cache;
    return nullptr;
}

bool sFill(VrCompRecord* comp, int charClass, int mode, const std::uint8_t* appearance,
           const std::uint8_t* colours)
{
    static const std::uint8_t kNone[COF_COMPONENTS] = {255, 255, 255, 255, 255, 255, 255, 255,
                                                       255, 255, 255, 255, 255, 255, 255, 255};
    // Absent arrays count as 255 in every place: no component chosen and no colour.
    if (!appearance)
        appearance = kNone;
    if (!colours)
        colours = kNone;
    // Tested before the first write to the figure, so a pair of hands that does not fit leaves its
    // fields as they were. Classes outside the player range get weapon class 1.
    const int weapon =
        charClass >= 0 && charClass < COMP_PLAYER_CLASSES ? VrCompPlayerWeaponClass(charClass, appearance) : 1;
    if (weapon == 0)
        return false;
    for (int c = 0; c < COF_COMPONENTS; ++c)
    {
        const int b = appearance[c];
        comp->variants[c] = 0;
        comp->itemTypes[c] = 1;
        // Bytes 0 and 255 leave variant 0, which VrCompFillLayerRequest draws as "lit".
        if (b >= 1 && b <= 254)
        {
            const VrCompAppearanceRow& row = sComp.rows[VrCompRemapAppearanceByte(c, b)];
            comp->variants[c] = row.code;
            if (row.code)
                comp->itemTypes[c] = static_cast<std::uint16_t>(row.itemType);
        }
        // Colour bytes arrive counted from 1: 38 is stored as 37, which VrCompColourMap reads as
        // set 1, map 5. A 0 wraps to 255 and so also means no map.
        comp->colours[c] = colours[c] == 255 ? 255 : static_cast<std::uint8_t>(colours[c] - 1);
    }
    comp->charClass = charClass;
    comp->mode = mode;
    comp->weaponClass = weapon;
    // The old entries are not released here; the caller has to run sReleaseList first or their
    // references are lost.
    comp->cofs = nullptr;
    // sResolveCof may change the mode to the fallback's, so the layer is looked up by the figure's
    // mode and not by the argument.
    return sResolveCof(comp) && VrCompFindLayer(comp, comp->mode);
}

void sCheck(const void* p)
{
    if (!p)
        FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);
}

// The result is always terminated; size counts the terminator, so a field of 16 keeps at most 15
// characters. Null gives an empty text.
void sCopy(UChar* to, const UChar* from, std::size_t size)
{
    std::size_t n = 0;
    for (; from && from[n] && n + 1 < size; ++n)
        to[n] = from[n];
    to[n] = 0;
}

std::u16string sU(const char* t)
{
    std::u16string s;
    for (; *t; ++t)
        s += static_cast<char16_t>(static_cast<unsigned char>(*t));
    return s;
}

std::u16string sU(const UChar* t)
{
    std::u16string s;
    for (; t && *t; ++t)
        s += static_cast<char16_t>(*t);
    return s;
}

std::u16string sString(std::uint16_t id)
{
    return StringTableIsLoaded() ? sU(StringTableGet(id)) : std::u16string();
}

bool sThisGame(std::uint32_t product)
{
    return product == COMP_PRODUCT_CLASSIC || product == COMP_PRODUCT_EXPANSION || product == COMP_PRODUCT_TRIAL;
}

std::vector<UChar> sZ(const std::u16string& s)
{
    std::vector<UChar> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}

void sDrawIcon(Icon& icon, int x, int y)
{
    // VrCompSetFlagCels has to supply the cel before a figure carries the matching icon flag; a
    // null cel ends in FatalErrorExit.
    sCheck(icon.cel);
    DrawRequest req{};
    req.celFile = icon.cel;
    req.frame = icon.frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 3, nullptr);
}
} // namespace

// The appearance table ---------------------------------------------------------------------

void VrCompBuildAppearanceTable(const VrCompItemRow* items, int count, VrCompIsAFn isA)
{
    // Kept beyond the build, because later remapping and hand classes use the same type test.
    sComp.isA = isA;
    for (VrCompAppearanceRow& r : sComp.rows)
        r = VrCompAppearanceRow{};
    const char* armour[3] = {"lit ", "med ", "hvy "};
    // Rows 1 to 3 are always the body armour, as the folding in VrCompRemapAppearanceByte expects.
    for (int i = 0; i < 3; ++i)
        sComp.rows[i + 1] = {sWord(armour[i]), 1, 3, 1};
    int nextFree = 4;
    for (int i = 0; i < count && items; ++i)
    {
        const VrCompItemRow& it = items[i];
        // The alternate graphics code comes first, so items that name the same graphics share one
        // code.
        const std::uint32_t code = sPadded(it.alternateGfx) ? sPadded(it.alternateGfx) : sPadded(it.code);
        const int type = it.type;
        if (!code || nextFree > COMP_APPEARANCE_ROWS - 1)
            continue;
        // Only types under 45, 3, 51 or 37 get a row, and type 75 is kept out even when it is one
        // of these.
        if (!(sIsA(type, 45) || sIsA(type, 3) || sIsA(type, 51) || sIsA(type, 37)) || sIsA(type, 75))
            continue;
        bool known = false;
        for (int r = 0; r < nextFree && !known; ++r)
            known = sComp.rows[r].code == code;
        if (known)
            continue;
        // A weapon avoids rows whose preset is of type 45, and an item of type 50 those whose
        // preset is of type 50. The other empty rows from nextFree on are open to it.
        const bool weapon = sIsA(type, 45), elite = sIsA(type, 50);
        int row = nextFree;
        for (int r = nextFree; r <= COMP_APPEARANCE_ROWS - 1; ++r)
        {
            const int presetType = sPreset(r).itemType;
            if (sComp.rows[r].code == 0 && !(weapon && sIsA(presetType, 45)) && !(elite && sIsA(presetType, 50)))
            {
                row = r;
                break;
            }
        }
        sComp.rows[row] = {code, sWeaponIndexOfWord(it.wclass), type, sWeaponIndexOfWord(it.twoHandedWclass)};
        // A row taken further on leaves nextFree in place, so the next item can still try the
        // skipped row.
        if (row == nextFree)
            ++nextFree;
    }
    sComp.tableBuilt = true;
}

void VrCompResetAppearanceTable()
{
    // The rows keep their old contents until the next sEnsureTable rebuilds them. Figures are not
    // touched, as they hold copies of their codes.
    sComp.tableBuilt = false;
    sComp.isA = nullptr;
}

const VrCompAppearanceRow* VrCompGetAppearanceRow(int row)
{
    sEnsureTable();
    return row >= 0 && row < COMP_APPEARANCE_ROWS ? &sComp.rows[row] : nullptr;
}

int VrCompRemapAppearanceByte(int component, int b)
{
    // For components 5 and up the byte is the row number itself.
    if (b < 1 || b > 254 || component >= 5)
        return std::clamp(b, 0, 254);
    if (component >= 1)
    {
        if (b < 4)
            return b;
        bool found51 = false;
        // A match changes b, so the types that follow are tested against the preset of the new
        // number and the order of the list matters. Only a match on the last, 51, lets the found
        // row stand.
        for (int type : {3, 16, 15, 51})
            if (sIsA(sPreset(b).itemType, type))
            {
                const int r = sRowOfCode(sWord(sPreset(b).code));
                b = r ? r : b % 3 + 1;
                found51 = type == 51 && r != 0;
            }
        // Without that match the number is folded onto the armour rows: 7, matching no type, gives
        // 7 % 3 + 1 = 2, "med ".
        return found51 ? b : b % 3 + 1;
    }
    // For component 0 the byte stands when its own row is of type 37; else a preset of type 37 has
    // its code searched for, and row 1 is the answer when nothing fits.
    if (sComp.rows[b].code && sIsA(sComp.rows[b].itemType, 37))
        return b;
    if (sIsA(sPreset(b).itemType, 37))
    {
        const int r = sRowOfCode(sWord(sPreset(b).code));
        return r ? r : 1;
    }
    return 1;
}

// Reads the rows directly, so the table must be built first; VrCompCreate and VrCompSetEquipment
// see to that. A result of 0 means the two hands cannot be shown together.
int VrCompPlayerWeaponClass(int charClass, const std::uint8_t* appearance)
{
    const bool leftPresent = appearance[6] >= 1 && appearance[6] <= 254;
    const bool shieldAbsent = !(appearance[7] >= 1 && appearance[7] <= 254);
    auto handClass = [&](int h)
    {
        if (h < 1 || h > 254)
            return 0;
        const VrCompAppearanceRow& row = sComp.rows[h];
        // The one-hand class counts only when a shield is shown and the left hand is empty.
        int k = leftPresent || shieldAbsent ? row.twoHand : row.oneHand;
        // Classes 13 and 14 are for figure class 6 alone. Other figures fall back on the preset's
        // class, and type 50 items use the preset in any case.
        if (((k == 13 || k == 14) && charClass != 6) || (row.code && sIsA(row.itemType, 50)))
            k = sPreset(h).weaponClass;
        if ((k == 13 || k == 14) && charClass != 6)
            k = 0;
        return k;
    };
    return VrCompPairWeaponClass(handClass(appearance[5]), handClass(appearance[6]));
}

// The figure list ---------------------------------------------------------------------------

VrCompRecord* VrCompCreate(int charClass, int mode, const std::uint8_t* appearance, const std::uint8_t* colours)
{
    sEnsureTable();
    auto* comp = new VrCompRecord{};
    comp->flags = COMP_FLAG_DRAWN | COMP_FLAG_NAME_PLATE | COMP_FLAG_SHADOW;
    if (!sFill(comp, charClass, mode, appearance, colours))
    {
        sReleaseList(comp);
        delete comp;
        return nullptr;
    }
    // New figures go to the front, so VrCompDrawAll paints older ones later and therefore over
    // them.
    comp->next = sComp.first;
    if (comp->next)
        comp->next->previous = comp;
    sComp.first = comp;
    return comp;
}

int VrCompSetEquipment(VrCompRecord* comp, int charClass, int mode, const std::uint8_t* appearance,
                       const std::uint8_t* colours)
{
    sCheck(comp);
    sEnsureTable();
    const std::vector<std::uint8_t> none(COF_COMPONENTS, 255);
    // The hands are checked before the old files go, so a refused pair returns 0 with the figure
    // as it was.
    if (charClass >= 0 && charClass < COMP_PLAYER_CLASSES &&
        VrCompPlayerWeaponClass(charClass, appearance ? appearance : none.data()) == 0)
        return 0;
    sReleaseList(comp);
    // A 0 from here means that no component file could be read. The figure stays in the list with
    // nothing bound and draws no layers.
    return sFill(comp, charClass, mode, appearance, colours) ? 1 : 0;
}

void VrCompDestroy(VrCompRecord* comp, int unlink)
{
    sCheck(comp);
    sReleaseList(comp);
    VrWinArchiveFreeCel(comp->userIcon);
    comp->userIcon = nullptr;
    // With unlink 0 the record stays in the list and allocated, with its files and icon gone. A
    // later call with unlink 1 can still remove it.
    if (!unlink)
        return;
    (comp->previous ? comp->previous->next : sComp.first) = comp->next;
    if (comp->next)
        comp->next->previous = comp->previous;
    delete comp;
}

void VrCompDestroyAll()
{
    while (sComp.first)
        VrCompDestroy(sComp.first, 1);
}

VrCompRecord* VrCompGetFirst() { return sComp.first; }

VrCompRecord* VrCompGetNext(VrCompRecord* comp)
{
    sCheck(comp);
    return comp->next;
}

void VrCompSetNameTexts(VrCompRecord* comp, const UChar* account, const UChar* character, const UChar* bracket,
                        const UChar* realm, std::int32_t level, std::uint32_t product)
{
    sCheck(comp);
    sCopy(comp->account, account, std::size(comp->account));
    sCopy(comp->character, character, std::size(comp->character));
    sCopy(comp->bracket, bracket, std::size(comp->bracket));
    sCopy(comp->realm, realm, std::size(comp->realm));
    comp->level = level;
    comp->product = product;
}

bool VrCompFindLayer(VrCompRecord* comp, int mode)
{
    sCheck(comp);
    // Only files already bound are searched; nothing is loaded, and false leaves the figure
    // unchanged. The weapon class is taken from the file found, so that sBound finds the same one.
    for (VrCompCofEntry* e = comp->cofs; e; e = e->next)
        if (e->cache->mode == mode)
        {
            comp->mode = mode;
            comp->weaponClass = VrCompWeaponClassIndex(e->cache->weaponClass);
            comp->frameCount = e->cache->cof.frames;
            comp->frameRate = e->cache->cof.rate;
            comp->framePosition = 0;
            comp->directionCount = static_cast<std::uint8_t>(e->cache->cof.directions);
            comp->direction = std::min<std::uint8_t>(comp->direction, comp->directionCount - 1);
            return true;
        }
    return false;
}

void VrCompSetDirection(VrCompRecord* comp, int direction)
{
    sCheck(comp);
    // The count itself names no direction of the file.
    comp->direction = static_cast<std::uint8_t>(std::clamp(direction, 0, std::max(comp->directionCount - 1, 0)));
}

std::int32_t VrCompGetFrameCount(VrCompRecord* comp)
{
    sCheck(comp);
    return comp->frameCount;
}

void VrCompSetFrame(VrCompRecord* comp, std::int32_t position)
{
    sCheck(comp);
    comp->framePosition = std::clamp(position, 0, comp->frameCount * 256);
}

void VrCompSetX(VrCompRecord* comp, std::int32_t x)
{
    sCheck(comp);
    comp->x = x;
}

void VrCompSetY(VrCompRecord* comp, std::int32_t y)
{
    sCheck(comp);
    comp->y = y;
}

std::uint32_t VrCompGetFlags(VrCompRecord* comp)
{
    sCheck(comp);
    return comp->flags;
}

void VrCompSetFlags(VrCompRecord* comp, std::uint32_t flags)
{
    sCheck(comp);
    comp->flags = flags;
}

void VrCompSetFlagCels(CelFile* icon1, CelFile* icon2)
{
    sComp.icons[0] = {icon1, icon1 ? CelCmpGetFramesPerDirection(icon1) : 0, 0};
    sComp.icons[1] = {icon2, icon2 ? CelCmpGetFramesPerDirection(icon2) : 0, 0};
}

void VrCompSetUserIcon(VrCompRecord* comp, CelFile* icon, std::uint8_t colour1, std::uint8_t colour2)
{
    sCheck(comp);
    // The figure owns its icon: the old one is freed here, the last one in VrCompDestroy. The new
    // icon must therefore not be the one already held.
    VrWinArchiveFreeCel(comp->userIcon);
    comp->userIcon = icon;
    comp->userIconColours[0] = colour1;
    comp->userIconColours[1] = colour2;
}

void VrCompInitTextColors()
{
    for (int l = 0; l < 2; ++l)
        for (int i = 0; i < 10; ++i)
            sComp.textColours[l][i] =
                VrWinPaletteFindNearest(kTextRgb[l][i][0], kTextRgb[l][i][1], kTextRgb[l][i][2]);
}

int VrCompGetTextColor(int list, int n)
{
    return list >= 0 && list < 2 && n >= 0 && n < 10 ? sComp.textColours[list][n] : 0;
}

int VrCompCofCacheCount()
{
    int n = 0;
    for (VrCompCofCache* c = sComp.cache; c; c = c->next)
        ++n;
    return n;
}

int VrCompCofCacheRefs(int mode, int charClass, const char* weaponClass)
{
    // All four characters are compared, so the token needs its trailing blank: "hth " can find a
    // file, "hth" does not.
    for (VrCompCofCache* c = sComp.cache; c; c = c->next)
        if (c->mode == mode && c->charClass == charClass && std::strncmp(c->weaponClass, weaponClass, 4) == 0)
            return c->refCount;
    return 0;
}

const CofFile* VrCompGetCof(const VrCompRecord* comp)
{
    // The pointer is into the shared file and lasts only while the figure keeps it bound, so not
    // past VrCompSetEquipment or VrCompDestroy.
    const VrCompCofCache* c = comp ? sBound(comp) : nullptr;
    return c ? &c->cof : nullptr;
}

// Drawing -------------------------------------------------------------------------------------

bool VrCompFillLayerRequest(const VrCompRecord* comp, const CofFile& cof, int component, DrawRequest* request)
{
    const int layer = CofFindComponent(cof, component);
    if (layer < 0 || component < 0 || component >= COF_COMPONENTS)
        return false;
    *request = DrawRequest{};
    request->kind = comp->charClass >= COMP_PLAYER_CLASSES ? DRAW_KIND_MONSTER : DRAW_KIND_PLAYER;
    request->classId = static_cast<DWORD>(comp->charClass);
    request->mode = static_cast<DWORD>(comp->mode);
    request->token = GfxNameWord(kUnits[comp->charClass]);
    request->component = GfxNameWord(kComponents[component]);
    char variant[5] = "lit";
    if (comp->variants[component])
        sWordText(comp->variants[component], variant);
    request->style = GfxNameWord(variant);
    request->modeCode = GfxNameWord(kModes[comp->mode]);
    // A layer without its own weapon class draws with the figure's.
    const CofLayer record = CofGetLayer(cof, layer);
    request->weaponClass =
        GfxNameWord(record.weaponClass[0] != ' ' ? record.weaponClass : VrCompWeaponClassToken(comp->weaponClass));
    request->flags = DRAW_FLAG_NAMED;
    return true;
}

void VrCompDrawShadow(VrCompRecord* comp)
{
    sCheck(comp);
    const VrCompCofCache* c = sBound(comp);
    if (!c)
        return;
    // Positions count in 1/256 frames, so the shift gives the whole frame: 640 is frame 2.
    const std::uint8_t* order = CofLayerOrder(c->cof, comp->direction, comp->framePosition >> 8);
    if (!order)
        return;
    for (int i = 0; i < c->cof.layers; ++i)
    {
        DrawRequest req;
        if (!VrCompFillLayerRequest(comp, c->cof, order[i], &req))
            continue;
        req.direction = static_cast<DWORD>(CofDirectionToGame(comp->direction, c->cof.directions));
        req.frame = static_cast<DWORD>(comp->framePosition >> 8);
        VrGfxDrawShadow(&req, comp->x - 2, comp->y);
    }
}

void VrCompDraw(VrCompRecord* comp, int)
{
    sCheck(comp);
    // Drawn first, this icon ends up behind the figure, while the other one at the end lies over
    // it.
    if (comp->flags & COMP_FLAG_ICON2)
        sDrawIcon(sComp.icons[1], comp->x + 5, comp->y - 5);
    if (comp->userIcon)
    {
        std::uint8_t map[256];
        // The map leaves every colour as it is except 1 and 2, which take the figure's own icon
        // colours.
        for (int i = 0; i < 256; ++i)
            map[i] = static_cast<std::uint8_t>(i);
        map[1] = comp->userIconColours[0];
        map[2] = comp->userIconColours[1];
        DrawRequest req{};
        req.celFile = comp->userIcon;
        VrGfxDrawImage(&req, comp->x - 20, comp->y - 60, 0xFFFFFFFFu, 5, map);
    }
    const bool mode1 = (comp->flags & 0x30) == 0x30 || (comp->flags & COMP_FLAG_DRAW_MODE1);
    if (const VrCompCofCache* c = sBound(comp))
    {
        const int frame = comp->framePosition >> 8;
        if (const std::uint8_t* order = CofLayerOrder(c->cof, comp->direction, frame))
            for (int i = 0; i < c->cof.layers; ++i)
            {
                DrawRequest req;
                if (!VrCompFillLayerRequest(comp, c->cof, order[i], &req))
                    continue;
                req.direction = static_cast<DWORD>(CofDirectionToGame(comp->direction, c->cof.directions));
                req.frame = static_cast<DWORD>(frame);
                int set = 0, mapIndex = 0;
                // The component number is used as an index into colours only after
                // VrCompFillLayerRequest has refused numbers out of range, so this lookup has to
                // stay below that call.
                const std::uint8_t* map = VrCompColourMap(comp->colours[order[i]], &set, &mapIndex)
                                              ? ItemPalettesGetTransform(set, mapIndex)
                                              : nullptr;
                VrGfxDrawImage(&req, comp->x, comp->y, 0xFFFFFFFFu, mode1 ? 1 : 5, map);
            }
        // Moves on only after drawing, so the shadow drawn earlier by VrCompDrawAll shows the same
        // frame. The speed depends on the number of draw calls, not on the clock.
        comp->framePosition = VrCompAdvanceFrame(comp->framePosition, comp->frameRate, comp->frameCount);
    }
    const DWORD now = GetTickCount();
    // The tick is shared, so the first figure drawn after 66 ms steps both icons for all. Unsigned
    // subtraction stays right when GetTickCount wraps. A long pause still gives one step.
    if (now - sComp.iconTick >= kIconTickMs)
    {
        sComp.iconTick = now;
        for (Icon& icon : sComp.icons)
            if (icon.frames)
                icon.frame = (icon.frame + 1) % icon.frames;
    }
    if (comp->flags & COMP_FLAG_ICON1)
        sDrawIcon(sComp.icons[0], comp->x, comp->y + 10);
}

void VrCompDrawNamePlate(VrCompRecord* comp)
{
    sCheck(comp);
    // The font is set before the cut, because VrCompCutNamePlate measures with the current one,
    // and the previous font is put back at the end.
    const int previous = VrWinFontGetCurrent();
    VrWinFontSetCurrent(COMP_NAME_FONT);
    const std::u16string text = VrCompCutNamePlate(VrCompNamePlateText(
        comp->charClass, comp->flags, comp->account, comp->character, comp->bracket, comp->product));
    const std::vector<UChar> z = sZ(text);
    const int y = comp->y + ((comp->flags & COMP_FLAG_LOW_NAME) ? 21 : 6);
    if (comp->charClass == 18 || comp->charClass == 20)
    {
        VrWinFontDrawText(z.data(), comp->x - 1, y - 1, 6, 1);
        VrWinFontDrawText(z.data(), comp->x, y, 3, 1);
    }
    else
        VrWinFontDrawText(z.data(), comp->x, y, (comp->flags & COMP_FLAG_HARDCORE) ? 1 : 0, 1);
    VrWinFontSetCurrent(previous);
}

int VrCompInfoLines(const VrCompRecord* comp, std::u16string* lines)
{
    int n = 0;
    auto add = [&](const std::u16string& s)
    {
        // Lines beyond the seventh are dropped, so the caller's array needs kInfoLines entries.
        if (n < kInfoLines)
            lines[n++] = s;
    };
    if (comp->product == COMP_PRODUCT_EXPANSION)
        add(u"Expansion");
    bool characterLines = false;
    if (comp->charClass >= 18 && comp->charClass <= 24)
    {
        add(sU(kRoles[comp->charClass - 18]));
        characterLines = comp->charClass == 19;
    }
    else if (sThisGame(comp->product))
        characterLines = true;
    else
    {
        const char* name = "Unknown";
        for (const Product& p : kProducts)
            if (p.code == comp->product)
                name = p.name;
        add(sU(name));
    }
    // Level, hardcore and realm lines depend on this one test: an expansion figure of class 0
    // without the hardcore flag has four lines at level 30 and only two at level 0.
    if (characterLines && comp->level >= 1)
    {
        std::u16string level = sString(5017);
        const std::size_t at = level.find(u"%d");
        if (at != std::u16string::npos)
            level.replace(at, 2, sU(std::to_string(comp->level).c_str()));
        add(level);
        if (comp->flags & COMP_FLAG_HARDCORE)
            add(sString(5016));
        add(u"Realm: " + sU(comp->realm));
    }
    add(u"Account Name: " + sU(comp->account));
    return n;
}

void VrCompDrawInfoPopup(VrCompRecord* comp)
{
    sCheck(comp);
    int mx = 0, my = 0;
    VrWinGetMousePosition(&mx, &my);
    if (mx < comp->x - 30 || mx > comp->x + 30 || my < comp->y - 80 || my > comp->y + 20)
        return;
    const int previous = VrWinFontGetCurrent();
    VrWinFontSetCurrent(FONT_16);
    std::u16string lines[kInfoLines];
    const int n = VrCompInfoLines(comp, lines);
    int width = 0;
    for (int i = 0; i < n; ++i)
        width = std::max(width, VrWinFontGetTextWidth(sZ(lines[i]).data()));
    const int lineHeight = VrWinFontGetHeight();
    // The 6 leaves 3 pixels on each side. Four lines of height 16 give a box 70 high; with the
    // figure at y 300 it runs from 150 to 220.
    const int w = width + 6, h = n * lineHeight + 6;
    const int left = VrCompInfoBoxLeft(comp->x, w, kScreenWidth);
    const int bottom = comp->y - 80, top = bottom - h;
    VrGfxFillRect(left, top, left + w, bottom, 0, 2);
    for (int i = 0; i < n; ++i)
        VrWinFontDrawText(sZ(lines[i]).data(), left + w / 2, top + 3 + (i + 1) * lineHeight,
                          i == 0 && (comp->charClass == 18 || comp->charClass == 20) ? 3 : 0, 1);
    VrWinFontSetCurrent(previous);
}

void VrCompDrawAll()
{
    // All shadows come before all figures, so no shadow covers a neighbour.
    for (VrCompRecord* c = sComp.first; c; c = c->next)
        if ((c->flags & COMP_FLAG_DRAWN) && (c->flags & COMP_FLAG_SHADOW))
            VrCompDrawShadow(c);
    for (VrCompRecord* c = sComp.first; c; c = c->next)
        if (c->flags & COMP_FLAG_DRAWN)
            VrCompDraw(c, -1);
    for (VrCompRecord* c = sComp.first; c; c = c->next)
    {
        // Plates and boxes wait until every figure is drawn, and do not need COMP_FLAG_DRAWN.
        if (c->flags & COMP_FLAG_NAME_PLATE)
            VrCompDrawNamePlate(c);
        if (c->flags & COMP_FLAG_INFO_BOX)
            VrCompDrawInfoPopup(c);
    }
}
