// The hover search is a box test around each unit's foot point until the units' frames give
// hit boxes; a skill's target is the unit it was given.
#include "client/game/select.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "client/core/senders.h"
#include "client/act/ui_entries.h"
#include "client/draw/game_draw.h"
#include "client/draw/view.h"
#include "client/game/game_mouse.h"
#include "client/game/player_actions.h"
#include "client/act/view_state.h"
#include "client/act/roster.h"
#include "client/skills/client_skills.h"
#include "client/units/client_effects.h"
#include "client/units/select_rules.h"
#include "client/units/unit_data.h"
#include "client/units/player.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "gfx/render_options.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/paths/line_trace.h"
#include "platform/clock.h"
#include "tables/items/items.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/skills.h"

namespace
{
// SelectReset restores these by assigning a fresh object, so a new field needs only its
// initialiser to be reset with the rest.
struct SelectState
{
    bool rectSet = false;
    std::int32_t rect[4]{};
    std::int32_t lastClass = 19, lastActiveClass = 19;
    bool noPickup = false;
    std::unordered_map<std::uint32_t, std::uint32_t> doorTicks; // object id: its last message
} sSel;
} // namespace

// The view keeps its full width in each mode and only slides: at a width of 800, mode 1 passes the
// edges -200 and 600 with a shift of -200, and mode 2 the edges 200 and 1000 with a shift of 200.
// Mode 3 is laid out like mode 0 and also lets go of the mouse buttons. Without a view the shift
// is still set.
void SelectSetPanelMode(int mode)
{
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    const std::int32_t vw = w, vh = h - 40;
    GameView* view = GameGetView();
    SelectKeepPanelMode(mode);
    switch (mode)
    {
    case 0:
    case 3:
        SelectSetPanelShift(0);
        if (view)
            ViewSetRect(view, 0, 0, vw, vh);
        if (mode == 3)
            GameReleaseMouseButtons();
        break;
    case 1:
        SelectSetPanelShift(-(w / 4));
        if (view)
            ViewSetRect(view, -(vw / 4), 0, vw - vw / 4, vh);
        break;
    case 2:
        SelectSetPanelShift(w / 4);
        if (view)
            ViewSetRect(view, vw / 4, 0, vw + vw / 4, vh);
        break;
    default:
        break;
    }
    VrGfxSetViewShift(SelectGetPanelShift());
}

void SelectSetScreenRect(const std::int32_t* rect)
{
    // Null switches the rectangle off; the old numbers stay but are not read while rectSet is
    // false.
    sSel.rectSet = rect != nullptr;
    if (rect)
        std::copy(rect, rect + 4, sSel.rect);
}

std::int32_t SelectGetLastMonsterClass() { return sSel.lastClass; }
std::int32_t SelectGetLastActiveMonsterClass() { return sSel.lastActiveClass; }
void SelectResetLastMonsterClass() { sSel.lastClass = sSel.lastActiveClass = 19; }
void SelectSetNoPickup(bool on) { sSel.noPickup = on; }
bool SelectGetNoPickup() { return sSel.noPickup; }

void SelectReset()
{
    SelectResetView();
    sSel = SelectState{};
}

namespace
{
bool sIsDoor(const CUnit* u)
{
    if (u->type != CUNIT_OBJECT)
        return false;
    const ObjectsRecord* o = DataTblsGetObjectRecord(static_cast<std::int32_t>(u->classId));
    return o && o->nIsDoor;
}

bool sDeadOrDyingMonster(const CUnit* u)
{
    return u->type == CUNIT_MONSTER && (IsUnitInactive(u) || u->mode == 0 || u->mode == 12);
}

// NPCs, alignment 1 and classes without a looks row or the kIsAtt flag leave both remembered
// classes as they were. An inert monster updates lastClass but not lastActiveClass, so the two can
// differ.
void sRecordMonsterClass(const CUnit* u)
{
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId));
    if (!m || (m->dwFlags & MONSTATS_FLAG_NPC) || m->nAlign == 1)
        return;
    const MonStats2Record* looks = DataTblsGetMonStats2Record(m->wMonStatsEx);
    constexpr std::uint32_t kIsAtt = 1u << 9, kInert = 1u << 17;
    if (!looks || !(looks->dwFlags & kIsAtt))
        return;
    sSel.lastClass = static_cast<std::int32_t>(u->classId);
    if (!(looks->dwFlags & kInert))
        sSel.lastActiveClass = static_cast<std::int32_t>(u->classId);
}

// The hover as the frame sets it; the lock keeps a unit set from outside.
void sSetHover(CUnit* u)
{
    if (SelectIsHoverLocked())
        return;
    // The speaker of a scrolling text is the text's: a click on it must not skip the speech.
    const ClientUiEntries& ui = ClientGetUiEntries();
    if (ui.textSpeaker && ui.textHoverSpeaker)
    {
        if (u && ui.textSpeaker() == u)
            return ui.textHoverSpeaker(u);
        ui.textHoverSpeaker(nullptr);
    }
    // A unit that may not be hovered hovers nothing (it never stops the program).
    if (u && !CUnitIsSelectable(u, 0, 0, 0))
        u = nullptr;
    // This has to be worked out before SelectKeepHover makes u the hover. Resting on the same unit
    // then sends no further door request and records no class again.
    const bool changed = u && !SelectHoverIsUnit(u);
    SelectKeepHover(u);
    if (!changed)
        return;
    if (sIsDoor(u) && u->mode != 4)
    {
        // Doors ask the server for their state, at most every 501 ms each.
        const std::uint32_t now = GetTickCount();
        auto it = sSel.doorTicks.find(u->id);
        // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100
        // it gives 512, which is past 501.
        if (it == sSel.doorTicks.end() || now - it->second >= 501)
        {
            MsgSendFields(ProtoCmdId{u->id}, CCMD_TARGET_OBJECT);
            sSel.doorTicks[u->id] = now;
        }
    }
    if (u->type == CUNIT_MONSTER)
        sRecordMonsterClass(u);
}

// Indexed by unit type, and the higher number wins. Apart from the door rules in sReplaces, a type
// at -4 takes the place of one at -6 and gives way to one at 0.
constexpr std::int32_t kPriority[8] = {0, 0, -6, 0, -4, 0, 0, -2};

// A dead or dying monster gets -8, below the whole table, so it is picked only when nothing better
// lies under the mouse. An inactive player gets 1, above the whole table, but only as the
// candidate; once it is the held best it counts with its table value.
std::int32_t sPriority(const CUnit* u, bool candidate)
{
    if (sDeadOrDyingMonster(u))
        return -8;
    if (candidate && u->type == CUNIT_PLAYER && IsUnitInactive(u))
        return 1;
    return u->type < 8 ? kPriority[u->type] : 0;
}

// Whether the door lies strictly between the player and the other unit on the door's axis.
bool sDoorBetween(const CUnit* door, const CUnit* player, const CUnit* other)
{
    const ObjectsRecord* o = DataTblsGetObjectRecord(static_cast<std::int32_t>(door->classId));
    const bool alongY = o && o->nOrientation == 1;
    const std::int32_t d = alongY ? door->y : door->x;
    const std::int32_t a = alongY ? player->y : player->x, b = alongY ? other->y : other->x;
    // With the door at 10 and the player at 8, a unit at 12 is behind the door, while one at 10 or
    // 9 is not.
    return std::min(a, b) < d && d < std::max(a, b);
}

std::int64_t sScreenDistance(const CUnit* a, const CUnit* b)
{
    std::int32_t ax = 0, ay = 0, bx = 0, by = 0;
    SelectUnitWorldPoint(a, &ax, &ay);
    SelectUnitWorldPoint(b, &bx, &by);
    // The squared distance is enough because it is only compared with another one, and 64 bits
    // leave room for the squares.
    const std::int64_t dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// Whether the candidate u takes the place of the best b.
bool sReplaces(const CUnit* u, const CUnit* b, const CUnit* player)
{
    // Such a monster cannot push out a unit already found, though sScanUnit still takes it while
    // there is no best yet.
    if (u->type == CUNIT_MONSTER && CUnitHasState(u, 143))
        return false;
    const std::int32_t pu = sPriority(u, true), pb = sPriority(b, false);
    const bool uObject = u->type == CUNIT_OBJECT, bObject = b->type == CUNIT_OBJECT;
    if (uObject && !bObject)
    {
        // A door wins over another kind of unit only if it ranks higher, is in mode 0 and stands
        // between that unit and the player; a unit on the player's side of the door stays
        // reachable.
        if (sIsDoor(u))
            return pb < pu && u->mode == 0 && sDoorBetween(u, player, b);
        return pu > pb;
    }
    if (bObject && !uObject)
    {
        // The same question from the other side, without priorities: a held door gives way only in
        // mode 0 and when it does not separate the player from the candidate.
        if (sIsDoor(b))
            return !(b->mode != 0 || sDoorBetween(b, player, u));
        return pu > pb;
    }
    // Between two objects or two non-objects the priority decides and the distance to the player
    // breaks a tie. At equal distance the unit found first stays.
    return pu > pb || (pu == pb && sScreenDistance(u, player) < sScreenDistance(b, player));
}

constexpr std::uint32_t kScanBound = 30000;

struct Scan
{
    std::int32_t x, y; // the world point
    CUnit* player;
    DungeonRoom* own;
    DungeonRoom** rooms;
    std::uint32_t roomCount;
    CUnit* best;
    std::uint32_t seen;
};

bool sInRooms(const Scan& s, const DungeonRoom* room)
{
    if (!s.own)
        return true; // a player without a room: every unit is near
    if (room == s.own)
        return true;
    for (std::uint32_t i = 0; i < s.roomCount; ++i)
        if (s.rooms[i] == room)
            return true;
    return false;
}

void sScanUnit(CUnit* u, void* context)
{
    auto* s = static_cast<Scan*>(context);
    // The callback cannot stop the walk over the units, so past the bound it just returns at once
    // for each further unit.
    if (++s->seen > kScanBound)
        return;
    if (u == s->player || u->type == CUNIT_MISSILE || !sInRooms(*s, u->room))
        return;
    if (u->type == CUNIT_ITEM && sSel.noPickup)
        return;
    if (!CUnitIsSelectable(u, s->x, s->y, 1))
        return;
    if (!s->best || sReplaces(u, s->best, s->player))
        s->best = u;
}

} // namespace

void SelectSetHoverUnit(CUnit* unit)
{
    if (unit && !CUnitIsSelectable(unit, 0, 0, 0))
        return SelectClearHoverUnit();
    // The lock is lifted first because sSetHover returns at once under it, and set again
    // afterwards so that SelectUpdateHoverAt does not replace the unit. A null unit is locked in
    // the same way, as a hover on nothing.
    SelectKeepHoverLock(false);
    sSetHover(unit);
    SelectKeepHoverLock(true);
}

void SelectLetGoOfDeadHover()
{
    // At a repeat delay of 8 on either button, the mouse input is reset and an empty hover is
    // locked, so the search does not move on to a neighbouring unit straight away. Otherwise the
    // hover is simply cleared.
    if (GameMouseRepeatDelay(false) == 8 || GameMouseRepeatDelay(true) == 8)
    {
        GameResetMouseInput();
        SelectSetHoverUnit(nullptr);
    }
    else
        SelectClearHoverUnit();
}

CUnit* SelectFindUnitAt(std::int32_t x, std::int32_t y)
{
    CUnit* p = GetPlayerUnit();
    if (!p)
        return nullptr;
    Scan s{0, 0, p, GetPlayerRoom(), nullptr, 0, nullptr, 0};
    SelectScreenToWorldPoint(x, y, &s.x, &s.y);
    // Without an own room the list stays empty, which does no harm because sInRooms then accepts
    // each unit before it looks at the list.
    if (s.own)
        DungeonGetNearRooms(s.own, &s.rooms, &s.roomCount);
    CUnitForEachMain(CUNIT_TYPES, sScanUnit, &s);
    return s.best;
}

void SelectUpdateHoverAt(std::int32_t x, std::int32_t y, std::int32_t bottom)
{
    if (SelectIsHoverLocked())
        return;
    SelectUpdateViewOffset();
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    // The control panel's top row and below point at no world.
    bottom = std::min(bottom, h - 48);
    // The comparisons are strict, so a point on the rectangle's edge still counts as the world.
    const bool inRect =
        sSel.rectSet && x > sSel.rect[0] && x < sSel.rect[2] && y > sSel.rect[1] && y < sSel.rect[3];
    if (y >= bottom || inRect || !SelectScreenPointIsWorld(x))
    {
        sSetHover(nullptr);
        return;
    }
    std::int32_t wx = 0, wy = 0;
    SelectScreenToWorldPoint(x, y, &wx, &wy);
    {
        // The present hover is kept as long as it is still selectable at the point, even if the
        // search would now prefer another unit. This stops the hover from jumping between
        // overlapping units; an item loses that hold when pickup is off.
        CUnit* u = SelectLookUpHover();
        if (u && CUnitIsSelectable(u, wx, wy, 1) && !(u->type == CUNIT_ITEM && sSel.noPickup))
            return;
    }
    if (!GetPlayerUnit())
        return;
    sSetHover(SelectFindUnitAt(x, y));
}

bool SelectIsMonster(const CUnit* unit) { return unit && unit->type == CUNIT_MONSTER; }

bool SelectIsMarkedItem(const CUnit* unit)
{
    // The class comes from the server: a row the table lacks marks nothing.
    const ItemsRecord* row = unit && unit->type == CUNIT_ITEM
                                 ? DataTblsGetItemRecord(static_cast<std::uint32_t>(unit->classId))
                                 : nullptr;
    return row && (row->nBitField1 & 2) != 0;
}

namespace
{
bool sHas(const SkillsRecord* row, SkillsFlag flag) { return row && DataTblsSkillHasFlag(row, flag); }

bool sPlayerMoving(const CUnit* p) { return p->mode == 2 || p->mode == 3 || p->mode == 6; }

struct NearSearch
{
    std::int32_t x, y;
    bool corpse;
    bool items; // skill 90's marked items
    CUnit* player;
    CUnit* best;
    std::int64_t bestDistance;
};

void sNearUnit(CUnit* u, void* context)
{
    auto* s = static_cast<NearSearch*>(context);
    if (u == s->player || u->type == CUNIT_MISSILE)
        return;
    if (s->items ? !SelectIsMarkedItem(u) : (u->type != CUNIT_MONSTER && u->type != CUNIT_PLAYER))
        return;
    if (!s->items && IsUnitInactive(u) != s->corpse)
        return;
    // The distance is the larger of the two axis offsets, so the search area is a square: offsets
    // of 9 and 4 give 9 and pass, 10 and 0 give 10 and fail.
    const std::int64_t dx = u->x - s->x, dy = u->y - s->y;
    const std::int64_t d = std::max(std::abs(dx), std::abs(dy));
    if (d >= 10 || !CUnitIsSelectable(u, 0, 0, 0))
        return;
    // Only a strictly smaller distance replaces the best, so of two equally near units the one
    // visited first is kept.
    if (!s->best || d < s->bestDistance)
        s->best = u, s->bestDistance = d;
}

CUnit* sMonsterAt(std::int32_t x, std::int32_t y)
{
    struct Find
    {
        std::int32_t x, y;
        CUnit* found;
    } f{x, y, nullptr};
    CUnitForEachMain(
        CUNIT_MONSTER,
        [](CUnit* u, void* c)
        {
        auto* f = static_cast<Find*>(c);
        // One subtile of slack on each axis makes this a 3 by 3 area, and the first match is kept
        // for the rest of the walk.
        if (!f->found && std::abs(u->x - f->x) <= 1 && std::abs(u->y - f->y) <= 1 && (u->flags1 & 0x4))
            f->found = u;
        },
        &f);
    return f.found;
}
} // namespace

// Returns the unit the skill should be used on, or null for a use at the point. Both x and y are
// read and may be rewritten, so the caller has to use them after the call and not its own earlier
// copies. Without a player or a skill row the target comes back unchanged.
CUnit* SelectResolveSkillTarget(CSkill* skill, CUnit* target, std::int32_t* x, std::int32_t* y,
                                std::uint32_t flags, int searchInFront)
{
    CUnit* p = GetPlayerUnit();
    const SkillsRecord* row = skill ? DataTblsGetSkillsRecord(skill->id) : nullptr;
    if (!p || !row)
        return target;
    if (target && target->type == CUNIT_PLAYER && IsUnitInactive(target))
        return target;
    // An inactive target survives only for a skill that may target corpses.
    CUnit* kept = target && (!IsUnitInactive(target) || sHas(row, SKILLS_FLAG_TARGET_CORPSE)) ? target : nullptr;
    if (target && !kept)
    {
        // The dropped target still decides where the skill goes: its position replaces the clicked
        // point.
        SelectClearHoverUnit();
        *x = target->x, *y = target->y;
    }
    // A click on the player's own subtile aims in front of it.
    if (!kept && *x == p->x && *y == p->y)
        SkillsGetPointInFront(p, x, y);
    // A held left button while the player is already moving, flags 0x9 for example, goes on as
    // movement and searches for no target. With stand still added, 0x29, the search runs.
    const bool moveRepeat = (flags & 0x1) && (flags & 0x8) && !(flags & 0x20) && sPlayerMoving(p);
    if (moveRepeat || GetSkillUseRefusal(p, skill->id))
        return kept;
    if (!sHas(row, SKILLS_FLAG_SEARCH_ENEMY_NEAR))
    {
        if (sHas(row, SKILLS_FLAG_SEARCH_ENEMY_XY) && !kept && searchInFront)
        {
            static const std::int32_t kDx[8] = {0, -2, -3, -2, 0, 2, 3, 2};
            static const std::int32_t kDy[8] = {3, 2, 0, -2, -3, -2, 0, 2};
            // Dropping the low three bits turns a direction of 64 steps into one of 8: 20 becomes
            // 2, which points at offset (-3, 0).
            const std::int32_t d0 = (p->player ? p->player->path.direction : 0) >> 3;
            for (std::int32_t k : {0, -1, 1, -2, 2})
            {
                // The order tries straight ahead first and then the neighbours outwards: from 2 it
                // goes 2, 1, 3, 0, 4. The mask wraps the ends, so 0 - 1 becomes 7.
                const std::int32_t d = (d0 + k) & 7;
                CUnit* m = sMonsterAt(p->x + kDx[d], p->y + kDy[d]);
                if (!m)
                    continue;
                const MonStatsRecord* ms = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(m->classId));
                const MonStats2Record* looks = ms ? DataTblsGetMonStats2Record(ms->wMonStatsEx) : nullptr;
                constexpr std::uint32_t kShiftSel = 1u << 6;
                // A skill without the targetable-only flag takes whatever monster was found; with
                // it, the monster needs the kShiftSel flag or must be open to the player's attack,
                // else the next direction is tried.
                if (!sHas(row, SKILLS_FLAG_TARGETABLE_ONLY) || (looks && (looks->dwFlags & kShiftSel)) ||
                    CanUnitAttackUnit(p, m))
                {
                    // The player's own target fields are set here as well, which the other
                    // searches in this function do not do.
                    p->targetType = m->type, p->targetId = m->id;
                    return m;
                }
            }
            return nullptr;
        }
        if (sHas(row, SKILLS_FLAG_SEARCH_OPEN_XY))
        {
            // A point on a wall moves to the nearest open subtile within 7, and the target goes.
            CollisnPoint at{kept ? kept->x : *x, kept ? kept->y : *y};
            DungeonRoom* room = GetPlayerRoom();
            if (room && CollisnGetMaskAt(room, at.x, at.y, 1) &&
                CollisnFindFreeSpotInRadius(room, &at, 1, 1, 0, 7))
            {
                *x = at.x, *y = at.y;
                kept = nullptr;
            }
        }
        return kept;
    }
    if (kept && IsUnitInactive(kept) && sHas(row, SKILLS_FLAG_TARGET_CORPSE))
        return kept;
    // The search below is centred on the target and no longer on the click, so a live target that
    // fits the search is at distance 0 and normally wins.
    if (kept)
        *x = kept->x, *y = kept->y;
    const bool items = skill->id == 90;
    if (items && SelectIsMarkedItem(kept))
        return kept;
    // For a corpse skill aimed at a living unit this looks for corpses near that unit: one 3
    // subtiles away beats one 5 away.
    NearSearch s{*x, *y, sHas(row, SKILLS_FLAG_TARGET_CORPSE), items, p, nullptr, 0};
    CUnitForEachMain(CUNIT_TYPES, sNearUnit, &s);
    // A search that finds nothing falls back to the given target, which may itself be null.
    return s.best ? s.best : kept;
}
