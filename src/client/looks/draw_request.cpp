/*
 * Turns a unit's type, class, mode and items into the token words that name a layer's sprite, and
 * works out its direction, draw mode and palette. GfxInitTokenTables has to run first, since a
 * layer whose unit or component token is 0 gets no request. GfxBuildUnitDrawRequest finds the
 * unit's component file for the mode, then picks the layer's variant from the installed looks, the
 * monster's own data or the tables. The direction code also reads two pieces of shared state: the
 * missing-archive mark and the bits of loaded monster modes.
 */
#include "client/looks/draw_request.h"

#include <vector>

#include "client/looks/unit_gfx_info.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/monster_class.h"
#include "model/stats/stat_ids.h"
#include "tables/composit.h"
#include "tables/items/items.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"

namespace
{
constexpr std::int32_t kStateHolyShield = 101;
constexpr std::int32_t kHandItemType = 51;
constexpr std::uint32_t kCompositeDeath = 1u << 16;
constexpr std::uint32_t kItemFlagNoLitColour = 0x100 | 0x4000;
// The hand and shield layers, 5 to 7, are off here, and layers from 10 up are cut off by the bound
// in GfxCheckUnitComponent.
constexpr std::uint8_t kPlayerComponents[10] = {1, 1, 1, 1, 1, 0, 0, 0, 1, 1};

struct Tokens
{
    std::uint32_t component[COF_COMPONENTS] = {};
    std::uint32_t playerMode[20] = {};
    std::uint32_t monsterMode[16] = {};
    std::uint32_t objectMode[8] = {};
    std::uint32_t tier[3] = {};
} sTokens;

bool sArchiveMissing = false;
std::vector<std::uint32_t> sClassLoads; // 20 bits a monster class

const std::uint32_t kLit = CompositCode("lit ");
const std::uint32_t kBow = CompositCode("bow ");
const std::uint32_t kCrossbow = CompositCode("xbw ");
const std::uint32_t kHolyShield = CompositCode("hsh ");

// Two steps: the class row names its second row through wMonStatsEx. Null when either row is
// missing.
const MonStats2Record* sMonStats2(std::uint32_t classId)
{
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(classId));
    return m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
}

// The item is cleared before the looks are asked, so with no looks installed the caller sees an
// empty item, not one left from an earlier call.
bool sItem(CUnit* unit, std::int32_t component, GfxUnitItem* out)
{
    const GfxUnitLooks& l = GfxGetUnitLooks();
    *out = GfxUnitItem{};
    return l.item && l.item(unit, component, out);
}

// A request word from a four-character table token.
DWORD sWord(std::uint32_t token) { return token; }
} // namespace

bool GfxInitTokenTables()
{
    bool ok = true;
    const auto name = [&](const NameTokenRecord* r)
    {
        // A missing row does not stop the filling: its token becomes 0, the other rows are still
        // read, and the result is false at the end.
        ok = ok && r;
        return r ? r->dwToken : 0;
    };
    for (int c = 0; c < COF_COMPONENTS; ++c)
        sTokens.component[c] = name(DataTblsGetCompositRecord(c));
    for (int m = 0; m < 20; ++m)
        sTokens.playerMode[m] = name(DataTblsGetPlayerTokenRecord(m, TOKEN_KIND_MODE));
    for (int m = 0; m < 16; ++m)
    {
        const MonModeRecord* r = DataTblsGetMonsterTokenRecord(m, 0);
        ok = ok && r;
        sTokens.monsterMode[m] = r ? r->dwToken : 0;
    }
    for (int m = 0; m < 8; ++m)
        sTokens.objectMode[m] = name(DataTblsGetObjectTokenRecord(m, TOKEN_KIND_MODE));
    for (int t = 0; t < 3; ++t)
        sTokens.tier[t] = name(DataTblsGetArmTypeRecord(t));
    return ok;
}

std::uint32_t GfxComponentToken(std::int32_t c) { return c >= 0 && c < COF_COMPONENTS ? sTokens.component[c] : 0; }
std::uint32_t GfxArmorTierToken(std::int32_t t) { return t >= 0 && t < 3 ? sTokens.tier[t] : 0; }

std::uint32_t GfxModeToken(std::uint32_t type, std::int32_t mode)
{
    if (mode < 0)
        return 0;
    switch (type)
    {
    case CUNIT_PLAYER:
        return mode < 20 ? sTokens.playerMode[mode] : 0;
    case CUNIT_MONSTER:
        return mode < 16 ? sTokens.monsterMode[mode] : 0;
    case CUNIT_OBJECT:
        return mode < 8 ? sTokens.objectMode[mode] : 0;
    default:
        return 0;
    }
}

std::uint32_t GfxGetUnitTypeToken(std::uint32_t type, std::uint32_t classId)
{
    const auto id = static_cast<std::int32_t>(classId);
    if (type == CUNIT_PLAYER)
    {
        const NameTokenRecord* r = DataTblsGetPlayerTokenRecord(id, TOKEN_KIND_TYPE);
        return r ? r->dwToken : 0;
    }
    if (type == CUNIT_MONSTER)
    {
        const MonStatsRecord* m = DataTblsGetMonStatsRecord(id);
        return m ? m->dwCode : 0;
    }
    if (type == CUNIT_OBJECT)
    {
        const ObjectsRecord* o = DataTblsGetObjectRecord(id);
        if (!o || !o->szToken[0])
            return 0;
        // Table tokens hold up to three characters and the code is four wide, so the rest stays
        // spaces: "AB" gives "AB  ".
        char t[5] = {' ', ' ', ' ', ' ', 0};
        for (int i = 0; i < 3 && o->szToken[i]; ++i)
            t[i] = o->szToken[i];
        return CompositCode(reinterpret_cast<const char(&)[5]>(t));
    }
    return 0;
}

namespace
{
// The variant token of a player's layer; 0 when the layer cannot be named.
std::uint32_t sPlayerVariant(CUnit* unit, std::int32_t component, std::int32_t mode)
{
    const GfxUnitLooks& looks = GfxGetUnitLooks();
    if (CompositIsArmorTierComponent(component))
    {
        // Dying and dead players have one look for these layers, whatever armour they wear.
        if (mode == GFX_PLAYER_MODE_DEATH || mode == GFX_PLAYER_MODE_DEAD)
            return kLit;
        std::uint8_t tiers[6] = {};
        // Without an installed source all six tiers stay 0.
        if (looks.armorTiers)
            looks.armorTiers(unit, tiers);
        return GfxArmorTierToken(CompositGetComponentArmorTier(component, tiers));
    }
    const std::uint32_t weapon = GfxGetUnitWeaponClass(unit, -1);
    GfxUnitItem item;
    // With a bow the right hand's layer is plain, and its item is not asked for.
    if (weapon == kBow && component == GFX_COMPONENT_RIGHT_HAND)
        return kLit;
    if (weapon == kCrossbow && (component == GFX_COMPONENT_RIGHT_HAND || component == GFX_COMPONENT_LEFT_HAND))
    {
        // Both hand layers of a crossbow are named from the right hand's item, so the left hand's
        // own item plays no part.
        if (!sItem(unit, GFX_COMPONENT_RIGHT_HAND, &item) || !item.code)
            return kLit;
        return item.alternateCode ? item.alternateCode : item.code;
    }
    // The state alone is not enough: one of the hands must also hold an item of the type asked
    // for. Otherwise the shield layer is named from its own item below.
    if (component == GFX_COMPONENT_SHIELD && CUnitHasState(unit, kStateHolyShield))
    {
        GfxUnitItem hand;
        if ((sItem(unit, GFX_COMPONENT_RIGHT_HAND, &hand) && hand.itemType == kHandItemType) ||
            (sItem(unit, GFX_COMPONENT_LEFT_HAND, &hand) && hand.itemType == kHandItemType))
            return kHolyShield;
    }
    if (!sItem(unit, component, &item))
        return kLit;
    // An item that is present but not usable shows as plain. A usable item with code 0 returns 0,
    // and the request is then refused.
    return item.usable ? item.code : kLit;
}
} // namespace

bool GfxBuildUnitDrawRequest(DrawRequest* r, CUnit* unit, DWORD direction, DWORD frame, std::int32_t* itemRow,
                             std::int32_t component, std::int32_t mode)
{
    // Set before any return, so the caller reads -1 from every path that finds no row.
    if (itemRow)
        *itemRow = -1;
    r->direction = direction;
    r->frame = frame;
    if (!unit)
    {
        r->kind = DRAW_KIND_NAMED;
        // The flag is added to what the caller put in the request, here and for the local player
        // below. The file name itself is the caller's to give.
        r->flags |= DRAW_FLAG_NAMED;
        return true;
    }
    r->kind = unit->type;
    r->classId = unit->classId;
    r->mode = static_cast<DWORD>(mode == -1 ? GfxShownMode(unit) : mode);
    if (unit->type == CUNIT_MISSILE)
    {
        // A missile has no layers: its one file name comes from its row, and without a row the
        // name stays as the caller left it.
        if (const MissilesRecord* m = DataTblsGetMissilesRecord(static_cast<std::int32_t>(unit->classId)))
            r->name = m->szCelFile;
        return true;
    }
    // Also keeps the component in range for the arrays indexed with it further down.
    if (unit->type > CUNIT_OBJECT || component < 0 || component >= COF_COMPONENTS)
        return false;
    const std::int32_t shown = static_cast<std::int32_t>(r->mode);
    const std::uint32_t weapon = GfxGetUnitWeaponClass(unit, shown);
    // An entry already found for this weapon class and mode is reused; the file is loaded only
    // when there is none.
    GfxModeEntry* e = GfxFindModeEntry(unit, weapon, shown);
    if (!e)
        e = GfxLoadModeCof(unit, weapon, shown);
    if (!e)
        return false;
    const CofFile& cof = e->cof->cof;
    const int index = CofFindComponent(cof, component);
    if (index < 0)
        return false;
    std::uint32_t variant = kLit;
    const std::uint32_t unitToken = GfxGetUnitTypeToken(unit->type, unit->classId);
    std::uint32_t modeToken = GfxModeToken(unit->type, shown);
    if (unit->type == CUNIT_PLAYER)
    {
        if (unit == GetPlayerUnit())
            r->flags |= GFX_REQUEST_CURRENT_PLAYER;
        variant = sPlayerVariant(unit, component, shown);
        if (!variant)
            return false;
    }
    else if (unit->type == CUNIT_MONSTER)
    {
        const MonStats2Record* m2 = sMonStats2(unit->classId);
        // In these two modes a monster's layers stay plain, unless its second row has the flag for
        // a death drawn in variants.
        const bool dying = shown == 0 || shown == GFX_MONSTER_MODE_DEAD;
        if (!dying || (m2 && (m2->dwFlags & kCompositeDeath)))
        {
            const GfxUnitLooks& looks = GfxGetUnitLooks();
            // The variants the server sent with the monster, unless looks of its own are installed.
            const CMonsterData* data = unit->monster; // not made here when the unit has none
            // Installed looks win, then the components held in the monster's data once they are
            // marked present, else variant 0.
            const std::uint8_t v = looks.monsterVariant          ? looks.monsterVariant(unit, component)
                                   : data && data->hasComponents ? data->components[component]
                                                                 : 0;
            variant = MonstersGetComponentTokenByClass(static_cast<std::int32_t>(unit->classId), component, v);
        }
    }
    const std::uint32_t componentToken = GfxComponentToken(component);
    if (!componentToken || !unitToken)
        return false;
    // A mode without a token still gets a request, under this filler word, while a missing unit or
    // component token refuses it above.
    if (!modeToken)
        modeToken = CompositCode("xxx ");
    if (!variant)
        variant = kLit;
    r->token = sWord(unitToken);
    r->component = sWord(componentToken);
    r->style = sWord(variant);
    r->modeCode = sWord(modeToken);
    // The weapon class is the one written in the layer's record, which need not be the class the
    // component file was looked up with.
    r->weaponClass = GfxNameWord(CofGetLayer(cof, index).weaponClass);
    std::int32_t row = -1;
    // The variant token doubles as an item code, so a plain layer or a monster variant leaves -1
    // unless an item has that same code.
    if (itemRow && DataTblsGetItemRecordByCode(variant, &row))
        *itemRow = row;
    return true;
}

DWORD GfxItemDrawMode(std::int32_t itemMode) { return itemMode == 3 || itemMode == 5 ? 3 : 4; }

// On the ground a unique or set item takes its own file if it has one, and the flag stays 0 either
// way. In the inventory the order is own file, the base item's unique or set file, then the base
// file. A unique with no own file but a base unique file gives that file and flag 1; with neither
// it gives baseInv and flag 0.
const char* GfxChooseItemFile(const GfxItemFiles& f, std::int32_t quality, DWORD mode, bool ownGraphics,
                              BYTE* flags)
{
    const auto set = [](const char* s) { return s && s[0]; };
    if (flags)
        *flags = 0;
    const bool unique = quality == GFX_ITEM_QUALITY_UNIQUE, inSet = quality == GFX_ITEM_QUALITY_SET;
    if (mode == 3)
        return (unique || inSet) && set(f.ownFlippy) ? f.ownFlippy : f.baseFlippy;
    if (ownGraphics && (unique || inSet))
    {
        const char* own = set(f.ownInv) ? f.ownInv : unique ? f.baseUniqueInv : f.baseSetInv;
        if (set(own))
        {
            if (flags)
                *flags = unique ? 1 : 16;
            return own;
        }
    }
    return f.baseInv;
}

void GfxSetGraphicsArchiveMissing(bool missing) { sArchiveMissing = missing; }

void GfxSetMonsterClassModeLoaded(std::uint32_t monClass, std::int32_t mode, bool loaded)
{
    // The class limit bounds how far the vector can grow: at most 65536 words.
    if (mode < 0 || mode >= 20 || monClass > 0xFFFF)
        return;
    if (sClassLoads.size() <= monClass)
        sClassLoads.resize(monClass + 1);
    if (loaded)
        sClassLoads[monClass] |= 1u << mode;
    else
        sClassLoads[monClass] &= ~(1u << mode);
}

// A class the vector does not reach yet counts as not loaded.
bool GfxIsMonsterClassModeLoaded(std::uint32_t monClass, std::int32_t mode)
{
    return mode >= 0 && mode < 20 && monClass < sClassLoads.size() && (sClassLoads[monClass] >> mode & 1);
}

void GfxClearMonsterClassLoads() { sClassLoads.clear(); }

namespace
{
// Counts come from tables and files: any count of 1-64 maps, never only powers of two.
DWORD sFileDirection(DWORD direction, DWORD count)
{
    // A count the direction mapping cannot take gives direction 0.
    if (count == 0 || count > CEL_MAX_DIRECTIONS)
        return 0;
    return (count & (count - 1)) == 0 ? CelCmpGetFileDirection(direction, count)
                                      : CelCmpMapDirection(direction, count);
}
} // namespace

// Picks how many directions the unit may use, snaps the direction to that many when asked, then
// maps the result to the file's own count. For corpses it also writes to the unit's path.
GfxDirection GfxResolveDirection(CUnit* unit, std::int32_t mode, DWORD direction, DWORD fileDirections,
                                 bool adjust)
{
    if (direction >= CEL_DIRECTIONS)
        return {0, 0, 1};
    DWORD count = 1;
    // Only the local player gets 16, and only with the archive there; units that are neither
    // player nor monster keep 1.
    if (unit && unit->type == CUNIT_PLAYER)
        count = unit == GetPlayerUnit() && !sArchiveMissing ? 16 : 8;
    else if (unit && unit->type == CUNIT_MONSTER)
    {
        const MonStats2Record* m2 = sMonStats2(unit->classId);
        if (m2 && mode >= 0 && mode < 16)
        {
            // A 0 in the table is read as one direction, so the division below never meets it.
            count = m2->nModeDirections[mode] ? m2->nModeDirections[mode] : 1;
            if (count == 8 && !GfxIsMonsterClassModeLoaded(unit->classId, mode))
                count = 4;
        }
    }
    if (adjust && fileDirections > count && count > 0 && count <= CEL_DIRECTIONS)
    {
        // Maps down to the smaller count and scales back up. With a count of 8 out of 64, step 3
        // becomes 3 * 8 = 24, so the result is one of the multiples of 8. The remainder keeps it
        // in range for counts that do not divide evenly.
        direction = sFileDirection(direction, count) * (CEL_DIRECTIONS / count) % CEL_DIRECTIONS;
        const bool corpse = unit && ((unit->type == CUNIT_PLAYER && (mode == 0 || mode == 17)) ||
                                     (unit->type == CUNIT_MONSTER && (mode == 0 || mode == 12)));
        // A corpse keeps the snapped direction. Both fields get the same value, so no turn is left
        // between them.
        if (CPlayerPath* p = corpse ? CUnitGetPath(unit) : nullptr)
            p->direction = p->newDirection = static_cast<std::uint8_t>(direction);
    }
    return {direction, sFileDirection(direction, fileDirections), count};
}

namespace
{
// Fills the caller's own record and returns its address, or null when the file has no such layer.
// The getters below turn that null into 0, or into the default draw mode.
const CofLayer* sLayer(const CofFile* cof, std::int32_t component, CofLayer* out)
{
    if (!cof || component < 0 || component >= COF_COMPONENTS)
        return nullptr;
    const int i = CofFindComponent(*cof, component);
    if (i < 0)
        return nullptr;
    *out = CofGetLayer(*cof, i);
    return out;
}
} // namespace

std::uint8_t CofGetLayerShadow(const CofFile* cof, std::int32_t c)
{
    CofLayer l;
    return sLayer(cof, c, &l) ? l.shadow : 0;
}
std::uint8_t CofGetLayerSelectable(const CofFile* cof, std::int32_t c)
{
    CofLayer l;
    return sLayer(cof, c, &l) ? l.selectable : 0;
}
std::uint8_t CofGetLayerTransparent(const CofFile* cof, std::int32_t c)
{
    CofLayer l;
    return sLayer(cof, c, &l) ? l.transparent : 0;
}
std::uint8_t CofGetLayerDrawMode(const CofFile* cof, std::int32_t c)
{
    CofLayer l;
    return sLayer(cof, c, &l) ? l.drawMode : COF_DEFAULT_DRAW_MODE;
}

bool GfxIsLayeredUnit(const CUnit* unit) { return unit && unit->type <= CUNIT_OBJECT; }

bool GfxCheckUnitComponent(const CUnit* unit, std::int32_t c)
{
    if (!unit || c < 0 || c >= COF_COMPONENTS)
        return false;
    switch (unit->type)
    {
    case CUNIT_PLAYER:
        return c < 10 && kPlayerComponents[c];
    case CUNIT_MONSTER:
    {
        const MonStats2Record* m2 = sMonStats2(unit->classId);
        return m2 && (m2->dwComponentFlags >> c & 1);
    }
    case CUNIT_OBJECT:
    {
        const ObjectsRecord* o = DataTblsGetObjectRecord(static_cast<std::int32_t>(unit->classId));
        // Reads the record's per-component bytes as an array starting at nHD, so those fields must
        // stay side by side and in component order.
        return o && (&o->nHD)[c] == 1;
    }
    case CUNIT_ITEM:
        return c == 1;
    default:
        return false;
    }
}

// Tries the unit's stat first, then the item row, then the look of the player's own item. The
// first that applies decides, and drawMode is left alone when the result is false.
bool GfxGetLayerItemDrawMode(CUnit* unit, std::int32_t component, int* drawMode, std::int32_t itemRow)
{
    if (!unit)
        return false;
    const std::int32_t see = CStatsGetUnitStat(unit, kStatTransparency);
    if (unit->type == CUNIT_MONSTER && see > 0)
    {
        // A value of 1 to 15 is enough alone. From 16 up, say 20, one of the monster's items must
        // have the see-through look; if none has, the answer is false and the item row is not
        // tried.
        bool ethereal = see < 16;
        GfxUnitItem item;
        for (std::int32_t c = 0; !ethereal && c < COF_COMPONENTS; ++c)
            ethereal = sItem(unit, c, &item) && (item.itemFlags & GFX_ITEM_FLAG_ETHEREAL_LOOK);
        if (!ethereal)
            return false;
        *drawMode = 1;
        return true;
    }
    // For a player any value but 0 counts, negative ones too.
    if (unit->type == CUNIT_PLAYER && see != 0)
    {
        *drawMode = 1;
        return true;
    }
    if (itemRow >= 0)
        if (const ItemsRecord* row = DataTblsGetItemRecord(static_cast<std::uint32_t>(itemRow));
            row && row->nTransparent)
        {
            *drawMode = row->nTransTbl;
            return true;
        }
    if (unit->type != CUNIT_PLAYER)
        return false;
    GfxUnitItem item;
    if (!sItem(unit, component, &item) || !(item.itemFlags & GFX_ITEM_FLAG_ETHEREAL_LOOK))
        return false;
    // The shield has a mode of its own and the two hands share one. Other layers stay as they are,
    // even when their item has the look.
    if (component == GFX_COMPONENT_SHIELD)
        *drawMode = 2;
    else if (component == GFX_COMPONENT_RIGHT_HAND || component == GFX_COMPONENT_LEFT_HAND)
        *drawMode = 1;
    else
        return false;
    return true;
}

std::int32_t GfxGetLayerPalette(CUnit* unit, std::int32_t component, std::int32_t defaultPalette)
{
    if (!unit || unit->type != CUNIT_PLAYER || component < 0 || component >= COF_COMPONENTS)
        return defaultPalette;
    GfxUnitItem item;
    bool have = sItem(unit, component, &item);
    // An armour layer without an item of its own takes its colours from the item at component 1.
    if (!have && CompositIsArmorTierComponent(component))
        have = sItem(unit, 1, &item);
    if (!have)
        return defaultPalette;
    // A plain item gives palette 0 before its own colour is looked at, unless one of the two
    // masked flags is set.
    if (!(item.itemFlags & kItemFlagNoLitColour) && item.code == kLit)
        return 0;
    // A negative transform means the item brings no colour, so the default stands.
    return item.colourTransform >= 0 ? item.colourTransform : defaultPalette;
}
