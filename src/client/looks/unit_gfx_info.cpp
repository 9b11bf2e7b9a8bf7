/*
 * Binds units to the component files their modes are drawn from, and loads sprites ahead of need.
 * A request goes through GfxLoadModeCof, which checks the mode by unit type, then sBind, which
 * composes the path, asks the shared bank for the file and puts an entry on the unit's list. The
 * modeLoaded flags let monsters and objects skip a repeated bind, so clearing them is what makes a
 * mode bind again. The preload sweep takes the same route for units in nearby rooms and then
 * requests their sprites, with its clock, limits and counts in sPreload.
 */
#include "client/looks/unit_gfx_info.h"

#include <cstring>
#include <new>

#include "client/looks/draw_request.h"
#include "client/units/unit_store.h"
#include "gfx/sprites/sprite_cache.h"
#include "levels/dungeon.h"
#include "tables/anim/anim_data.h"
#include "tables/composit.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint32_t kMonsterCompositeDeath = 1u << 16; // monstats2 flag bit
constexpr std::int32_t kMonsterModeDeath = 0;

// Zeroed at start, so each callback is null until GfxSetUnitLooks installs one, and has to be
// tested before a call.
GfxUnitLooks sLooks{};

struct PreloadState
{
    bool swept = false;
    std::uint32_t last = 0;
    std::uint32_t (*pending)() = nullptr;
    GfxPreloadStats stats;
    bool loadingScreen = false;
} sPreload;

int sModeCount(std::uint32_t type)
{
    switch (type)
    {
    case CUNIT_PLAYER:
        return GFX_PLAYER_MODES;
    case CUNIT_MONSTER:
        return GFX_MONSTER_MODES;
    case CUNIT_OBJECT:
        return GFX_OBJECT_MODES;
    default:
        return 0;
    }
}

// Walks by the link that points at each entry, so removing the head needs no special case. The
// loaded flags are not touched: a caller that wants monster or object modes bound again must clear
// them too.
void sFreeEntries(UnitGfxInfo* g, bool keepDeath)
{
    GfxModeEntry** link = &g->modes;
    while (GfxModeEntry* e = *link)
    {
        if (keepDeath && (e->mode == GFX_PLAYER_MODE_DEATH || e->mode == GFX_PLAYER_MODE_DEAD))
        {
            link = &e->next;
            continue;
        }
        *link = e->next;
        delete e;
    }
}

// Null when either of the two table lookups finds no record, so callers test a single pointer.
const MonStats2Record* sMonStats2(std::uint32_t classId)
{
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(classId));
    return m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
}

std::uint32_t sTypeToken(const CUnit* unit) { return GfxGetUnitTypeToken(unit->type, unit->classId); }

// The mode-entry step: the unit's entry for (mode, weapon class), else a new one taking the file
// from the unit type's bank. A weapon-class change of the mode drops the entry it replaces.
GfxModeEntry* sBind(CUnit* unit, std::int32_t mode)
{
    char path[COMPOSIT_PATH_SIZE];
    std::uint32_t weapon = 0;
    if (!GfxGetUnitCofPath(unit, mode, path, sizeof path, &weapon))
        return nullptr;
    // Makes the record on first use. The path call above has already turned away a null unit.
    UnitGfxInfo* g = GetUnitGfxInfo(unit);
    for (GfxModeEntry* e = g->modes; e; e = e->next)
        if (e->mode == mode && e->weaponClass == weapon)
            return e;
    const CofBankId bank = unit->type == CUNIT_PLAYER ? COF_BANK_PLAYER : COF_BANK_COMMON;
    CofEntry* cof = GfxLoadCof(bank, path);
    if (!cof)
        return nullptr;
    // Runs only once the new file is in hand, so a failed load leaves the old entry in place. It
    // also keeps the list to one entry per mode, and it ends the life of any pointer to the
    // replaced entry.
    for (GfxModeEntry** link = &g->modes; *link; link = &(*link)->next)
        if ((*link)->mode == mode)
        {
            GfxModeEntry* old = *link;
            *link = old->next;
            delete old;
            break;
        }
    g->modes = new GfxModeEntry{mode, weapon, cof, g->modes};
    return g->modes;
}
} // namespace

UnitGfxInfo* GfxCreateUnitGfx()
{
    auto* g = new UnitGfxInfo{};
    g->paletteIndex = g->basePaletteIndex = 2;
    return g;
}

void GfxFreeUnitGfx(CUnit* unit)
{
    if (!unit || !unit->gfx)
        return;
    sFreeEntries(unit->gfx, false);
    delete unit->gfx;
    unit->gfx = nullptr;
}

// Asking creates the record, so code that should only look, such as GfxIsModeLoaded, reads
// unit->gfx directly.
UnitGfxInfo* GetUnitGfxInfo(CUnit* unit)
{
    if (!unit)
        return nullptr;
    if (!unit->gfx)
        unit->gfx = GfxCreateUnitGfx();
    return unit->gfx;
}

void GfxSetModeLoaded(CUnit* unit, std::int32_t mode, std::uint8_t flag)
{
    if (mode >= 0 && mode < GFX_MODE_FLAGS)
        if (UnitGfxInfo* g = GetUnitGfxInfo(unit))
            g->modeLoaded[mode][0] = flag;
}

std::uint8_t GfxIsModeLoaded(const CUnit* unit, std::int32_t mode)
{
    if (!unit || !unit->gfx || mode < 0 || mode >= GFX_MODE_FLAGS)
        return 0;
    return unit->gfx->modeLoaded[mode][0];
}

void GfxSetAllComponentBytes(CUnit* unit, std::uint8_t flag)
{
    if (UnitGfxInfo* g = GetUnitGfxInfo(unit))
        for (auto& m : g->modeLoaded)
            m[0] = flag;
}

// The component is only checked for range; whichever one changed, the flags of all modes are
// cleared. Entries stay listed until a later bind finds another weapon class for their mode.
bool GfxResetUnitComponents(CUnit* unit, std::int32_t component)
{
    if (!unit || component < 0 || component >= COF_COMPONENTS)
        return false;
    const int n = sModeCount(unit->type);
    if (n == 0)
        return false;
    for (int m = 0; m < n; ++m)
        GfxSetModeLoaded(unit, m, 0);
    return true;
}

void GfxClearUnitModeEntries(CUnit* unit)
{
    UnitGfxInfo* g = GetUnitGfxInfo(unit);
    if (!g)
        return;
    // Sixteen flags cover all monster and object modes, the only ones whose binding depends on a
    // flag.
    for (int m = 0; m < 16; ++m)
        g->modeLoaded[m][0] = 0;
    sFreeEntries(g, false);
}

// The flags stay set, which does not hold players back: GfxLoadModeCof binds a player's mode
// without asking them.
void GfxTrimPlayerModeEntries(CUnit* unit)
{
    if (UnitGfxInfo* g = GetUnitGfxInfo(unit))
        sFreeEntries(g, true);
}

std::int32_t GfxShownMode(const CUnit* unit) { return unit->type == CUNIT_OBJECT ? unit->objectMode : unit->mode; }

GfxModeEntry* GfxFindModeEntry(CUnit* unit, std::uint32_t weaponClass, std::int32_t mode)
{
    if (!unit || !unit->gfx)
        return nullptr;
    if (mode == -1)
        mode = GfxShownMode(unit);
    for (GfxModeEntry* e = unit->gfx->modes; e; e = e->next)
        if (e->mode == mode && e->weaponClass == weaponClass)
            return e;
    return nullptr;
}

// Needs no weapon class because a mode has at most one entry. Mode -1 is not translated here and
// finds nothing.
const CofFile* GfxGetModeCof(CUnit* unit, std::int32_t mode)
{
    if (!unit || !unit->gfx)
        return nullptr;
    for (GfxModeEntry* e = unit->gfx->modes; e; e = e->next)
        if (e->mode == mode)
            return &e->cof->cof;
    return nullptr;
}

std::int32_t GfxCountModeEntries(const CUnit* unit)
{
    std::int32_t n = 0;
    for (const GfxModeEntry* e = unit && unit->gfx ? unit->gfx->modes : nullptr; e; e = e->next)
        ++n;
    return n;
}

std::uint32_t GfxGetUnitWeaponClass(CUnit* unit, std::int32_t mode)
{
    if (!unit)
        return COMPOSIT_WEAPON_HTH;
    if (mode == -1)
        mode = GfxShownMode(unit);
    if (unit->type == CUNIT_MONSTER)
    {
        const MonStats2Record* m2 = sMonStats2(unit->classId);
        if (!m2 || !m2->dwBaseW)
            return COMPOSIT_WEAPON_HTH;
        // A class without the composite-death flag uses the bare-handed file for modes 0 and 12
        // even when it has a base weapon.
        if ((mode == kMonsterModeDeath || mode == GFX_MONSTER_MODE_DEAD) &&
            !(m2->dwFlags & kMonsterCompositeDeath))
            return COMPOSIT_WEAPON_HTH;
        return m2->dwBaseW;
    }
    // Players die and lie bare-handed: those modes have no files by weapon.
    if (unit->type == CUNIT_PLAYER && (mode == GFX_PLAYER_MODE_DEATH || mode == GFX_PLAYER_MODE_DEAD))
        return COMPOSIT_WEAPON_HTH;
    // A code of 0 from the callback counts as not known and falls through to bare hands.
    if (unit->type == CUNIT_PLAYER && sLooks.weaponClass)
        if (const std::uint32_t code = sLooks.weaponClass(unit, mode))
            return code;
    return COMPOSIT_WEAPON_HTH;
}

bool GfxGetUnitCofPath(CUnit* unit, std::int32_t mode, char* path, std::size_t size, std::uint32_t* weaponClass)
{
    if (!unit || unit->type > CUNIT_OBJECT)
        return false;
    if (mode == -1)
        mode = GfxShownMode(unit);
    const std::uint32_t token = sTypeToken(unit);
    if (!token)
        return false;
    return CompositComposeCofName(static_cast<std::int32_t>(unit->type), token, mode,
                                  GfxGetUnitWeaponClass(unit, mode), true, path, size, weaponClass);
}

const AnimDataRecord* GfxGetUnitAnimData(CUnit* unit, std::int32_t mode)
{
    if (!unit || unit->type > CUNIT_OBJECT)
        return nullptr;
    if (mode == -1)
        mode = GfxShownMode(unit);
    // Composes the bare name where GfxGetUnitCofPath composes the path, because the animation
    // table is searched by name.
    const std::uint32_t token = sTypeToken(unit);
    char name[COMPOSIT_PATH_SIZE];
    std::uint32_t used = 0;
    if (!token || !CompositComposeCofName(static_cast<std::int32_t>(unit->type), token, mode,
                                          GfxGetUnitWeaponClass(unit, mode), false, name, sizeof name, &used))
        return nullptr;
    return AnimDataFindRecord(name);
}

// The weapon class serves only the final lookup, while sBind works out its own. If the two differ,
// the answer is null although a file is bound.
GfxModeEntry* GfxLoadModeCof(CUnit* unit, std::uint32_t weaponClass, std::int32_t mode)
{
    if (!unit)
        return nullptr;
    if (mode == -1)
        mode = GfxShownMode(unit);
    switch (unit->type)
    {
    case CUNIT_PLAYER:
        // Players bind on each call, so a changed weapon takes effect without a flag being
        // cleared; an unchanged one just finds its entry again.
        if (mode < 0 || mode >= GFX_PLAYER_MODES || !sBind(unit, mode))
            return nullptr;
        GfxSetModeLoaded(unit, mode, 1);
        break;
    case CUNIT_OBJECT:
    {
        // The server may name a mode the object has no picture for: it is then not drawn.
        const ObjectsRecord* o = DataTblsGetObjectRecord(static_cast<std::int32_t>(unit->classId));
        if (!o || mode < 0 || mode >= GFX_OBJECT_MODES || o->nMode[mode] != 1)
            return nullptr;
        if (!GfxIsModeLoaded(unit, mode))
        {
            if (!sBind(unit, mode))
                return nullptr;
            GfxSetModeLoaded(unit, mode, 1);
        }
        break;
    }
    case CUNIT_MONSTER:
    {
        // 14 is an alias, so it is replaced before the range and flag tests.
        if (mode == GFX_MONSTER_MODE_SHOWN)
            mode = unit->mode;
        const MonStats2Record* m2 = sMonStats2(unit->classId);
        // The range test has to precede the shift, which is undefined for a negative or too large
        // mode. Mode 12, for instance, needs bit 4096.
        if (!m2 || mode < 0 || mode >= GFX_MONSTER_MODES || !(m2->dwModeFlags & (1u << mode)))
            return nullptr;
        if (mode == GFX_MONSTER_MODE_DEAD)
        {
            // A corpse keeps only its dead file.
            bool onlyDead = true;
            // GetUnitGfxInfo makes sure the record exists, which the direct use of unit->gfx below
            // relies on.
            for (const GfxModeEntry* e = GetUnitGfxInfo(unit)->modes; e; e = e->next)
                onlyDead = onlyDead && e->mode == GFX_MONSTER_MODE_DEAD;
            if (!onlyDead)
            {
                // An older dead entry goes as well; with all flags cleared, the bind below puts it
                // back from the bank.
                sFreeEntries(unit->gfx, false);
                GfxSetAllComponentBytes(unit, 0);
            }
        }
        if (!GfxIsModeLoaded(unit, mode))
        {
            if (!sBind(unit, mode))
                return nullptr;
            // Set only after a successful bind, so a mode that failed is tried again on the next
            // call.
            GfxSetModeLoaded(unit, mode, 1);
        }
        break;
    }
    default:
        return nullptr;
    }
    return GfxFindModeEntry(unit, weaponClass, mode);
}

bool GfxRefreshUnitComponents(CUnit* unit)
{
    return unit && GfxLoadModeCof(unit, GfxGetUnitWeaponClass(unit, -1), -1) != nullptr;
}

void GfxSetUnitLooks(const GfxUnitLooks& looks) { sLooks = looks; }
const GfxUnitLooks& GfxGetUnitLooks() { return sLooks; }

namespace
{
// Dead comes first because loading it drops the entries of all other modes; later in the order it
// would discard bindings just made. Mode 14 is left out as it only stands for the shown mode.
constexpr std::int32_t kMonsterPreloadOrder[] = {12, 0, 1, 2, 15, 4, 3, 5, 7, 6, 13, 8, 9, 10, 11};
constexpr std::int32_t kPlayerPreloadModes[] = {5, 6, 1, 2, 3, 7, 10, 4};

std::uint32_t sPending() { return sPreload.pending ? sPreload.pending() : SpriteCacheCountPendingLoads(); }

// Loads frame 0 of every layer of the unit's mode in its file's direction 0.
void sPreloadMode(CUnit* unit, std::int32_t mode, bool async)
{
    GfxModeEntry* e = GfxLoadModeCof(unit, GfxGetUnitWeaponClass(unit, mode), mode);
    // The component file is bound even while the sprite cache is not ready; only the sprite
    // requests are left out.
    if (!e || !SpriteCacheIsReady())
        return;
    const CofFile& cof = e->cof->cof;
    const std::uint8_t* order = CofLayerOrder(cof, 0, 0);
    bool all = true;
    for (int i = 0; i < cof.layers; ++i)
    {
        DrawRequest r{};
        // A layer without a draw request is passed over and does not count as a failed load.
        if (!GfxBuildUnitDrawRequest(&r, unit, 0, 0, nullptr, order[i], mode))
            continue;
        ++sPreload.stats.requests;
        // The load stands left of the && so that the remaining layers are still requested after
        // one fails.
        all = (async ? SpriteCachePreload(&r) : SpriteCacheGetFrame(&r, FALSE, FALSE)) && all;
    }
    // Only a blocking load proves the frames are there; an asynchronous one has merely queued
    // them, so the class is not marked.
    if (unit->type == CUNIT_MONSTER && !async && all)
        GfxSetMonsterClassModeLoaded(unit->classId, mode, true);
}

struct SweepContext
{
    bool async;
    bool stop;
};

// The stop flag is not looked at between modes, so a unit once begun is finished and the waiting
// loads can pass the limit by its requests.
void sPreloadUnit(CUnit* unit, SweepContext& c)
{
    if (unit->type == CUNIT_PLAYER)
        for (std::int32_t m : kPlayerPreloadModes)
            sPreloadMode(unit, m, c.async);
    else if (unit->type == CUNIT_MONSTER)
        for (std::int32_t m : kMonsterPreloadOrder)
        {
            const MonStats2Record* m2 = sMonStats2(unit->classId);
            // A corpse needs only its dead frames; a living monster gets each mode its class has.
            if (m2 && (m2->dwModeFlags & (1u << m)) && (unit->mode != GFX_MONSTER_MODE_DEAD || m == 12))
                sPreloadMode(unit, m, c.async);
        }
    ++sPreload.stats.units;
}
} // namespace

bool GfxPreloadNearbyUnits(bool async, std::uint32_t now)
{
    PreloadState& s = sPreload;
    // The unsigned difference survives a wrap of the tick: last 0xFFFFFF00 and now 0x200 give 768,
    // which is due. Until the first sweep, swept lets any tick through.
    if (!s.loadingScreen && s.swept && now - s.last < GFX_PRELOAD_SPACING_MS)
        return false;
    s.swept = true;
    s.stats.stoppedForPending = false;
    ++s.stats.sweeps;
    SweepContext c{async, false};
    DungeonRoom* room = GetPlayerRoom();
    // Starting with too many loads waiting still counts as a sweep and restarts the 600 ms, but no
    // unit is visited.
    if (!s.loadingScreen && sPending() >= GFX_PRELOAD_MAX_PENDING)
        c.stop = s.stats.stoppedForPending = true;
    if (room && !c.stop)
    {
        DungeonRoom** near = nullptr;
        std::uint32_t count = 0;
        DungeonGetNearRooms(room, &near, &count);
        const auto stopNow = [&]
        {
            if (!s.loadingScreen && sPending() >= GFX_PRELOAD_MAX_PENDING)
                c.stop = s.stats.stoppedForPending = true;
            return c.stop;
        };
        for (std::uint32_t i = 0; i < count && !stopNow(); ++i)
            for (std::uint32_t t = CUNIT_PLAYER; t <= CUNIT_MONSTER && !c.stop; ++t)
            {
                // Carries the sweep's state through the walk's void pointer, since a lambda with
                // captures cannot become a plain function pointer.
                struct Walk
                {
                    DungeonRoom* room;
                    SweepContext* c;
                    decltype(stopNow)* stop;
                } w{near[i], &c, &stopNow};
                CUnitForEachMain(
                    t,
                    [](CUnit* u, void* p)
                    {
                    auto* w = static_cast<Walk*>(p);
                    // The walk covers units of all rooms, so others are filtered out here. It is
                    // not cut short on a stop; the remaining visits just return.
                    if (w->c->stop || u->room != w->room)
                        return;
                    sPreloadUnit(u, *w->c);
                    (*w->stop)();
                    },
                    &w);
            }
    }
    s.last = now;
    return true;
}

// True means the class has a look, not that its sprites arrived: modes that fail to load are
// passed over silently.
bool GfxPreloadMonsterCof(std::uint32_t monClass, bool async)
{
    const MonStats2Record* m2 = sMonStats2(monClass);
    if (!m2)
        return false;
    // A stand-in of the class binds its files as a unit would; the bank keeps them.
    CUnit probe;
    probe.type = CUNIT_MONSTER;
    probe.classId = monClass;
    for (std::int32_t m : kMonsterPreloadOrder)
        if (m2->dwModeFlags & (1u << m))
        {
            probe.mode = m;
            sPreloadMode(&probe, m, async);
        }
    // Loading gave the probe a record and entries on the heap, which nothing else would free.
    GfxFreeUnitGfx(&probe);
    return true;
}

void GfxReloadMonsterMode(CUnit* unit)
{
    if (!unit || unit->type != CUNIT_MONSTER)
        return;
    // The mark is cleared first, then the whole class is requested. The load blocks when the unit
    // has no room or the loading screen is up; only then can the mark be set again by the preload
    // itself.
    GfxSetMonsterClassModeLoaded(unit->classId, unit->mode, false);
    GfxPreloadMonsterCof(unit->classId, unit->room != nullptr && !sPreload.loadingScreen);
}

void GfxPreloadAllNearbyUnits()
{
    // The flag lifts both the spacing and the limit on waiting loads, so it has to be lowered
    // again before play. Passing the last tick back as now leaves the sweep clock unchanged.
    sPreload.loadingScreen = true;
    GfxPreloadNearbyUnits(false, sPreload.last);
    GfxPreloadNearbyUnits(true, sPreload.last);
    sPreload.loadingScreen = false;
}

void GfxSetPendingLoadCounter(std::uint32_t (*counter)()) { sPreload.pending = counter; }
const GfxPreloadStats& GfxGetPreloadStats() { return sPreload.stats; }
// The installed counter survives the reset; the statistics and the sweep clock do not.
void GfxResetPreload()
{
    auto* counter = sPreload.pending;
    sPreload = PreloadState{};
    sPreload.pending = counter;
}

// Looks for an entry first and loads only when there is none, so repeated calls for an unchanged
// mode do no binding.
GfxModeEntry* GfxUnitModeEntry(CUnit* unit)
{
    const std::uint32_t weapon = GfxGetUnitWeaponClass(unit, -1);
    GfxModeEntry* e = GfxFindModeEntry(unit, weapon, -1);
    return e ? e : GfxLoadModeCof(unit, weapon, -1);
}

// May bind the unit's file as a side effect. Left and top edges are inside, right and bottom
// outside: with x 100, boxLeft -20 and boxRight 20, px counts from 64 to 135.
bool GfxIsPointNearUnit(CUnit* u, std::int32_t x, std::int32_t y, std::int32_t px, std::int32_t py)
{
    GfxModeEntry* e = u ? GfxUnitModeEntry(u) : nullptr;
    if (!e)
        return false;
    const CofFile& c = e->cof->cof;
    return x + c.boxLeft - 16 <= px && px < x + c.boxRight + 16 && y + c.boxTop - 16 <= py &&
           py < y + c.boxBottom + 16;
}
