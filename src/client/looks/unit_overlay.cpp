/*
 * Keeps a linked list of animated overlays for each unit and plays them from table rows.
 * GfxAddUnitOverlay checks the row and the unit, builds an entry and puts it at the head of the
 * unit's list; GfxUpdateUnitOverlays steps each entry through sStep, whose kind rules loop it,
 * free it or replace it with follow-ups; GfxDrawUnitOverlays turns positions into sprite frames.
 * They share the state s, whose map is keyed by unit pointer and loses an entry when its list
 * empties. Entries are freed as they end, so an Overlay pointer must not be held across a step or
 * an add.
 */
#include "client/looks/unit_overlay.h"

#include <unordered_map>

#include "client/looks/light_map.h"
#include "client/looks/pal_shift.h"
#include "client/looks/unit_gfx_info.h"
#include "client/act/game_act.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "gfx/sprites/sprite_cache.h"
#include "platform/clock.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/overlay.h"
#include "tables/states.h"
#include "util/folders.h"

namespace
{
// position, rate and frames are in 1/256 of a frame: ten frames are 2560, and a rate of 128
// advances half a frame a step. What a, b and c hold depends on kind: a mode to compare, a step
// count, a playing flag, ids to add next, or a state. active and state matter to kind 8 alone,
// loopWait and waitStart to kind 6.
struct Overlay
{
    std::int32_t kind = 0, id = 0, a = 0, b = 0, c = 0;
    std::int32_t rate = 0, position = 0, frames = 256;
    std::int32_t xOffset = 0, yOffset = 0;
    std::uint32_t loopWait = 0, lastTick = 0, waitStart = 0;
    bool preDraw = false;
    std::int32_t state = 0;
    bool active = false;
    LightSource* light = nullptr;
    Overlay* next = nullptr;
};

constexpr std::uint32_t kHidden = 0x40000; // second flag word: no overlays
constexpr std::uint32_t kNoOvly = 1u << 2;
constexpr std::int32_t kStateCount = 256;

// The frames a direction of the row's own cel file, through the sprite cache.
std::int32_t sCelFrames(const OverlayRecord* row, const CUnit*)
{
    // The overlay id is the row's index from the table's start, so row has to point into that
    // table and not at a copy.
    const OverlayRecord* first = DataTblsGetOverlayRows();
    if (!first || !row->szFilename[0] || !SpriteCacheIsReady())
        return 0;
    DrawRequest r{};
    r.kind = DRAW_KIND_NAMED;
    r.flags = DRAW_FLAG_NAMED;
    r.name = row->szFilename;
    r.overlayId = static_cast<DWORD>(row - first);
    if (!SpriteCacheGetFrame(&r, FALSE, FALSE))
        return 0;
    return static_cast<std::int32_t>(r.framesPerDirection);
}

struct OverlayState
{
    // The keys are plain unit pointers, and GfxUpdateAllUnitOverlays hands them back as live
    // units. A unit's overlays have to be removed before the unit itself is freed.
    std::unordered_map<const CUnit*, Overlay*> lists; // null: free-standing overlays
    OverlayFrameSource frames = sCelFrames;
    void (*sink)(const OverlayDraw&) = nullptr;
    std::uint32_t seed = 0x2545F491u;
    // The lists own their overlays: what units still carry when the program ends goes with
    // them (their lights went with the light map).
    ~OverlayState()
    {
        for (auto& entry : lists)
            for (Overlay* o = entry.second; o;)
            {
                Overlay* next = o->next;
                delete o;
                o = next;
            }
    }
} s;

// Steps the shared seed and returns a value from 0 to n - 1. A power of two takes the low bits (n
// = 256 gives seed & 255), other values the remainder. With n of 0 or less the seed does not move.
std::int32_t sRandom(std::int32_t n)
{
    if (n <= 0)
        return 0;
    const std::uint64_t v = std::uint64_t{s.seed} * 0x6AC690C5u + (s.seed >> 16);
    s.seed = static_cast<std::uint32_t>(v);
    const auto low = static_cast<std::uint32_t>(n);
    return static_cast<std::int32_t>((low & (low - 1)) == 0 ? s.seed & (low - 1) : s.seed % low);
}

Overlay*& sHead(const CUnit* unit) { return s.lists[unit]; }

void sDropEmpty(const CUnit* unit)
{
    auto it = s.lists.find(unit);
    if (it != s.lists.end() && !it->second)
        s.lists.erase(it);
}

// Only one state's overlays show at a time: from state st the display passes to the next
// higher state with overlays, or round to the lowest.
void sPassDisplay(CUnit* unit, Overlay* from, std::int32_t st)
{
    if (from && unit)
    {
        const bool had = CUnitHasState(unit, st);
        CUnitSetStateBit(unit, st, false);
        bool aura = false;
        for (std::int32_t i = 0; i < kStateCount && !aura; ++i)
            aura = CUnitHasState(unit, i) && DataTblsStateHasFlag(i, STATES_FLAG_AURA);
        CUnitSetStateBit(unit, st, had);
        if (!aura)
            from->a = 0;
    }
    Overlay* head = sHead(unit);
    // With states 10, 20 and 35 in the list, leaving 20 shows 35 and leaving 35 goes round to 10.
    // A state that is alone finds itself as the lowest and starts again with a = 0.
    std::int32_t above = -1, lowest = -1;
    for (Overlay* o = head; o; o = o->next)
    {
        if (o->kind != 8)
            continue;
        if (o->state == st)
            o->active = false, o->a = -1;
        if (o->state > st && (above < 0 || o->state < above))
            above = o->state;
        if (lowest < 0 || o->state < lowest)
            lowest = o->state;
    }
    const std::int32_t next = above >= 0 ? above : lowest;
    if (next < 0)
        return;
    for (Overlay* o = head; o; o = o->next)
        if (o->kind == 8 && o->state == next)
            o->active = true, o->a = 0;
}

// The light is released and the state read before the delete, since both come from the victim.
// sDropEmpty comes last because sHead, used here and in sPassDisplay, can make the entry again.
void sUnlinkAndFree(CUnit* unit, Overlay* victim)
{
    Overlay*& head = sHead(unit);
    for (Overlay** p = &head; *p; p = &(*p)->next)
        if (*p == victim)
        {
            *p = victim->next;
            break;
        }
    RemoveLight(victim->light);
    const bool stateOverlay = victim->kind == 8;
    const std::int32_t st = victim->state;
    delete victim;
    if (stateOverlay)
        sPassDisplay(unit, nullptr, st);
    sDropEmpty(unit);
}

bool sHas(const CUnit* unit, std::int32_t id)
{
    auto it = s.lists.find(unit);
    for (Overlay* o = it == s.lists.end() ? nullptr : it->second; o; o = o->next)
        if (o->id == id)
            return true;
    return false;
}

// Returns false when the overlay was removed.
bool sStep(CUnit* unit, Overlay* o)
{
    const std::uint32_t now = GetTickCount();
    switch (o->kind)
    {
    case 0:
        if (unit && GfxShownMode(unit) != o->a)
            return sUnlinkAndFree(unit, o), false;
        break;
    // a counts steps: with a = 3 the overlay lasts three steps and is freed on the fourth.
    case 1:
        if (o->a-- == 0)
            return sUnlinkAndFree(unit, o), false;
        break;
    // The end of the play only sets a to 0, and the overlay goes on the next step. In between, its
    // position is past the last frame, which keeps it undrawn.
    case 2:
        if (o->a == 0)
            return sUnlinkAndFree(unit, o), false;
        break;
    // a is 0 while the overlay waits and 1 while it plays. A new one has waitStart 0, so its first
    // wait is over once the clock itself reads at least loopWait.
    case 6:
        if (o->a == 0)
        {
            if (now - o->waitStart < o->loopWait)
                return true;
            o->a = 1;
        }
        break;
    case 8:
        if (!unit || !CUnitHasState(unit, o->state))
            return sUnlinkAndFree(unit, o), false;
        if (o->active && ++o->a >= 50)
            sPassDisplay(unit, o, o->state);
        break;
    default:
        break;
    }
    o->position += o->rate;
    if (o->position < o->frames)
        return true;
    switch (o->kind)
    {
    case 1:
    case 3:
    case 8:
        // Taking off one length rather than going to 0 keeps the overshoot: 2600 of 2560 goes on
        // at 40.
        o->position -= o->frames;
        break;
    case 2:
        o->a = 0;
        break;
    case 4:
    {
        // Copied out first, because the next line frees o. It also has to leave the list before
        // the adds, or GfxRemoveUnitOverlay, called by the add, would find it by its a or b and
        // free it there.
        const std::int32_t first = o->a, second = o->b;
        sUnlinkAndFree(unit, o);
        if (first != -1)
            GfxAddUnitOverlay(unit, first, 3, 0, 0, 0, 0, 0);
        if (second != -1)
            GfxAddUnitOverlay(unit, second, 3, 0, 0, 0, 0, 0);
        return false;
    }
    case 5:
        // With rate 0 and the position just short of the end, later steps return before this
        // switch, and the last frame stays on.
        o->rate = 0, o->position = o->frames - 1, o->a = 1;
        break;
    case 6:
        o->position -= o->frames, o->a = 0, o->waitStart = now;
        break;
    case 7:
        sUnlinkAndFree(unit, o);
        GfxAddUnitOverlay(unit, 140, 4, 0, 141, 142, 0, 0);
        return false;
    case 9:
    {
        const std::int32_t first = o->a, second = o->b, st = o->c;
        sUnlinkAndFree(unit, o);
        if (unit && CUnitHasState(unit, st))
        {
            if (first != -1)
                GfxAddUnitOverlay(unit, first, 8, 0, st, 0, 0, 0);
            if (second != -1)
                GfxAddUnitOverlay(unit, second, 8, 0, st, 0, 0, 0);
        }
        return false;
    }
    default:
        break; // kind 0 runs on, no longer drawn
    }
    return true;
}
} // namespace

void GfxAddUnitOverlay(CUnit* unit, std::int32_t id, std::int32_t kind, std::int32_t randomStart, std::int32_t a,
                       std::int32_t b, std::int32_t c, std::int32_t randomRate)
{
    const OverlayRecord* row = DataTblsGetOverlayRow(id);
    if (!row || kind < 0 || kind > 9)
        return;
    if (!IsExpansionInstalled() && row->wVersion > 99)
        return;
    if (unit && (unit->flags2 & kHidden))
        return;
    if (unit && unit->type == CUNIT_MONSTER)
    {
        const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
        const MonStats2Record* looks = m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
        if (looks && (looks->dwFlags & kNoOvly))
            return;
    }
    if (kind == 8 && sHas(unit, id))
        return;
    // These four ids may be on a unit several times. Any other replaces its earlier copy, or a
    // kind 4 or 9 overlay that still has this id to come.
    if (id != 140 && id != 141 && id != 142 && id != 158)
        GfxRemoveUnitOverlay(unit, id);
    auto* o = new Overlay;
    o->kind = kind, o->id = id;
    const std::int32_t frames = s.frames ? s.frames(row, unit) : 0;
    o->frames = frames > 0 ? frames * 256 : 256;
    if (kind == 6)
        o->position = sRandom(o->frames);
    else if (kind == 2)
        o->a = 1;
    else
        o->a = a, o->b = b, o->c = c;
    o->xOffset = row->nXOffset;
    // Figures carry their overlays at their chest; a free-standing one sits 75 pixels up.
    o->yOffset = row->nYOffset + (unit ? row->nHeight[0] : 75);
    if (row->nRadius != 0 && unit)
    {
        o->light = CreateLight(unit, LIGHT_PLAIN, row->nInitRadius, 255, row->nRed, row->nGreen, row->nBlue);
        if (o->light && row->nRadius != row->nInitRadius)
            SetLightRadius(o->light, row->nRadius);
    }
    o->preDraw = row->nPreDraw != 0;
    // One less than the clock, so that GfxUpdateUnitOverlays does not take the new overlay as
    // already stepped in this tick.
    o->lastTick = GetTickCount() - 1;
    Overlay*& head = sHead(unit);
    o->next = head;
    head = o;
    // A state's overlays share their turn: a new one copies active and the step count from another
    // of its state. Otherwise it shows at once only if no other state is showing.
    if (kind == 8)
    {
        o->state = a;
        Overlay* same = nullptr;
        Overlay* active = nullptr;
        for (Overlay* p = o->next; p; p = p->next)
        {
            if (p->kind != 8)
                continue;
            if (!same && p->state == o->state)
                same = p;
            if (!active && p->active)
                active = p;
        }
        if (same)
            o->active = same->active, o->a = same->a;
        else if (active)
            o->active = false;
        else
            o->active = true, o->a = 0;
    }
    // Comes after the kind 6 draw and replaces it. randomStart 4 gives a position from 0 to 1023,
    // that is frames 0 to 3.
    if (randomStart != 0)
        o->position = sRandom(randomStart * 256);
    o->rate = row->nAnimRate * 16 + (randomRate != 0 ? sRandom(randomRate * 16) : 0);
    o->loopWait = static_cast<std::uint32_t>(row->nLoopWaitTime);
}

bool GfxHasUnitOverlay(const CUnit* unit, std::int32_t id) { return sHas(unit, id); }

void GfxRemoveUnitOverlay(CUnit* unit, std::int32_t id)
{
    auto it = s.lists.find(unit);
    if (it == s.lists.end())
        return;
    // Frees the newest match only and returns at once, since o is gone and cannot lead to the
    // next.
    for (Overlay* o = it->second; o; o = o->next)
        if (o->id == id || ((o->kind == 4 || o->kind == 9) && (o->a == id || o->b == id)))
        {
            sUnlinkAndFree(unit, o);
            return;
        }
}

void GfxRemoveAllUnitOverlays(CUnit* unit)
{
    auto it = s.lists.find(unit);
    if (it == s.lists.end())
        return;
    for (Overlay* o = it->second; o;)
    {
        Overlay* next = o->next;
        RemoveLight(o->light);
        delete o;
        o = next;
    }
    s.lists.erase(it);
}

void GfxUpdateUnitOverlays(CUnit* unit)
{
    const std::uint32_t now = GetTickCount();
    // After each step the walk starts again at the head: a step may remove or add overlays,
    // and each one is stepped at most once a tick.
    for (;;)
    {
        auto it = s.lists.find(unit);
        Overlay* o = it == s.lists.end() ? nullptr : it->second;
        while (o && o->lastTick == now)
            o = o->next;
        if (!o)
            return;
        o->lastTick = now;
        sStep(unit, o);
    }
}

void GfxUpdateAllUnitOverlays()
{
    std::vector<CUnit*> units;
    units.reserve(s.lists.size());
    // The units are copied out because stepping can add and erase map entries, which would break a
    // walk over the map itself.
    for (const auto& [unit, head] : s.lists)
        units.push_back(const_cast<CUnit*>(unit));
    for (CUnit* u : units)
        GfxUpdateUnitOverlays(u);
}

int GfxDrawUnitOverlays(CUnit* unit, std::uint32_t colour, bool preDraw, std::int32_t x, std::int32_t y)
{
    auto it = s.lists.find(unit);
    if (it == s.lists.end() || !SpriteCacheIsReady())
        return 0;
    const OverlayRecord* rows = DataTblsGetOverlayRows();
    const DWORD direction = unit && unit->player ? unit->player->path.direction : 0;
    int drawn = 0;
    for (const Overlay* o = it->second; o; o = o->next)
    {
        // GfxGetUnitOverlays repeats these tests, apart from preDraw, for its shown field; the two
        // have to change together.
        if (o->preDraw != preDraw || o->position >= o->frames || (o->kind == 8 && !o->active) ||
            (o->kind == 6 && o->a == 0))
            continue;
        const OverlayRecord* row = DataTblsGetOverlayRow(o->id);
        if (!row || !rows)
            continue; // the tables went away under the overlay
        DrawRequest r{};
        r.kind = DRAW_KIND_NAMED;
        r.flags = DRAW_FLAG_NAMED;
        r.name = row->szFilename;
        r.overlayId = static_cast<DWORD>(o->id);
        r.direction = direction;
        r.frame = static_cast<DWORD>(o->position >> 8);
        // A file that cannot be had draws nothing.
        if (!SpriteCacheGetFrame(&r, FALSE, FALSE))
            continue;
        const std::uint8_t* map =
            row->nLocalBlood && PalShiftGetColourSetting() == 1 ? GetGreenBloodMap() : nullptr;
        const OverlayDraw d{
            o->id, static_cast<std::int32_t>(r.frame), x + o->xOffset, y + o->yOffset, colour, row->nTrans, map};
        if (s.sink)
            s.sink(d);
        else if (VrGfxHasRenderer())
            VrGfxDrawImage(&r, d.x, d.y, colour, d.drawMode, map);
        ++drawn;
    }
    return drawn;
}

void GfxSetOverlayDrawSink(void (*sink)(const OverlayDraw& draw)) { s.sink = sink; }

std::vector<UnitOverlayInfo> GfxGetUnitOverlays(const CUnit* unit)
{
    std::vector<UnitOverlayInfo> out;
    auto it = s.lists.find(unit);
    for (const Overlay* o = it == s.lists.end() ? nullptr : it->second; o; o = o->next)
    {
        bool shown = o->position < o->frames;
        if (o->kind == 8)
            shown = shown && o->active;
        if (o->kind == 6)
            shown = shown && o->a != 0;
        out.push_back({o->kind, o->id, o->a, o->b, o->c, o->rate, o->position, o->frames, o->xOffset, o->yOffset,
                       o->preDraw, o->active, shown, o->light != nullptr});
    }
    return out;
}

// The frame count is read when an overlay is added, so a new source does not change those already
// playing.
void GfxSetOverlayFrameSource(OverlayFrameSource source) { s.frames = source ? source : sCelFrames; }
void GfxSetOverlaySeed(std::uint32_t seed) { s.seed = seed; }
