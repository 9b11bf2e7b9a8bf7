/*
 * Decides what the local player may point at and when that player is free to act. A candidate
 * first has to pass the attack, pet or ally rule, then carry a selection bit or qualify as a
 * corpse for one of the two chosen skills, and only then is the point tested against its box. The
 * attack rule reduces both units to sides, in which a pet stands for its owner, and asks the
 * roster how two players relate. Nothing here changes a unit, so the answers hold only for the
 * modes, flags and skills of the moment.
 */
#include "client/units/select_rules.h"

#include "client/act/ui_entries.h"
#include "client/looks/unit_gfx_info.h"
#include "client/act/roster.h"
#include "client/act/view_state.h"
#include "client/units/client_items.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint32_t kAlSel = 1u << 4, kNoSel = 1u << 5;
constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

// Mode numbers mean different things per unit type: players are dead in 0 and 17, monsters in 0
// and 12, so each test fits its own type only.
bool sDeadPlayer(const CUnit* u) { return IsUnitInactive(u) || u->mode == 0 || u->mode == 17; }
bool sDeadMonster(const CUnit* u) { return IsUnitInactive(u) || u->mode == 0 || u->mode == 12; }

// Goes from the class to its monster row and from there to the looks row. Either may be missing,
// so callers must test for null.
const MonStats2Record* sLooks(const CUnit* u)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId));
    return row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}

// The party a unit acts for. Kind 0 is a player and that player's pets, with the player's id; 1 is
// a monster without an owner; 6 is no unit; the remaining types keep their type number.
struct Side
{
    std::uint32_t kind, id;
};

Side sSide(const CUnit* u)
{
    if (!u)
        return {6, kNoId};
    if (u->type == CUNIT_PLAYER)
        return {0, u->id};
    if (u->type == CUNIT_MONSTER)
    {
        // A pet takes its owner's side: a pet owned by player 7 becomes {0, 7}, the same as player
        // 7.
        const std::uint32_t owner = RosterPetsGetOwnerId(u->id);
        if (owner != kNoId)
            return {0, owner};
        return {1, u->id};
    }
    return {u->type, u->id};
}

// One matching skill is enough, since the caller does not say which button will be used.
bool sEitherSkillHas(CUnit* u, SkillsFlag flag)
{
    for (const CSkill* s : {CSkillsGetLeftSkill(u), CSkillsGetRightSkill(u)})
    {
        const SkillsRecord* row = s ? DataTblsGetSkillsRecord(s->id) : nullptr;
        if (row && DataTblsSkillHasFlag(row, flag))
            return true;
    }
    return false;
}
} // namespace

// Needs a pet-targeting skill on either button and the roster naming a as the owner.
bool CUnitSelectsPet(CUnit* a, const CUnit* u)
{
    if (!a || !u || (a->type != CUNIT_PLAYER && u->type != CUNIT_MONSTER))
        return false;
    if (!sEitherSkillHas(a, SKILLS_FLAG_TARGET_PET))
        return false;
    return RosterPetsGetOwnerId(u->id) == a->id;
}

bool CUnitSelectsAlly(CUnit* a, const CUnit* u)
{
    if (!a || !u || (a->type != CUNIT_PLAYER && u->type != CUNIT_PLAYER && u->type != CUNIT_MONSTER))
        return false;
    if (!sEitherSkillHas(a, SKILLS_FLAG_TARGET_ALLY))
        return false;
    std::uint32_t id = u->id;
    if (u->type == CUNIT_MONSTER)
    {
        // A pet counts as an ally through its owner's party; a monster without an owner never
        // does.
        id = RosterPetsGetOwnerId(u->id);
        if (id == kNoId)
            return false;
    }
    return RosterInSameParty(a->id, id);
}

// Also serves for pointing, so true means that a may act on t, not only fight it. The town rule
// comes first and replaces the side rules; a unit without a room is treated as outside town.
bool CanUnitAttackUnit(const CUnit* a, const CUnit* t)
{
    if (!a || !t)
        return false;
    if (a->room && DungeonIsTownRoom(a->room))
    {
        if (t->type == CUNIT_PLAYER && sDeadPlayer(t))
            return RosterTestRelation1Pair(a->id, t->id);
        // In town a player reaches a pet only when it is their own and a chosen skill targets
        // pets. The cast drops const because the skill getters take a plain pointer; they change
        // nothing.
        if (a->type == CUNIT_PLAYER && t->type == CUNIT_MONSTER && RosterPetsGetOwnerId(t->id) != kNoId)
            return CUnitSelectsPet(const_cast<CUnit*>(a), t);
        return true;
    }
    const Side sa = sSide(a), st = sSide(t);
    // Refuses the unit itself, its own pets, and one pet of an owner against another.
    if (sa.kind == st.kind && sa.id == st.id)
        return false;
    if (sa.kind != 0 || st.kind != 0)
    {
        if (t->type == CUNIT_MONSTER && st.kind == 1)
        {
            if (const MonStats2Record* looks = sLooks(t))
            {
                // The order counts: a monster with both bits set is selectable. Since this comes
                // before the side comparison, the bit even lets one monster act on another.
                if (looks->dwFlags & kAlSel)
                    return true;
                if (looks->dwFlags & kNoSel)
                    return false;
            }
        }
        if (sa.kind == 0 && (st.kind == CUNIT_OBJECT || st.kind == CUNIT_ITEM))
            return true;
        // Sides: players and pets against the rest.
        return (sa.kind == 0) != (st.kind == 0);
    }
    // Both sides are players or their pets from here on, with different player ids.
    if (t->type == CUNIT_PLAYER && sDeadPlayer(t))
        return RosterTestRelation1Pair(sa.id, st.id);
    // Asked with the owners' ids, so a pet has the same enemies as its owner.
    return TestPlayerRelation(sa.id, st.id, 8) != 0;
}

namespace
{
// A figure without bound graphics is pointed at by a box over its foot: standing figures reach
// 72 pixels up, things on the ground 24.
bool sStandInBox(const CUnit* u, std::int32_t sx, std::int32_t sy, std::int32_t x, std::int32_t y)
{
    // With the foot at (100, 300), a player is hit from x 84 to 116 and y 228 to 308.
    const std::int32_t height = u->type == CUNIT_PLAYER || u->type == CUNIT_MONSTER ? 72 : 24;
    return x >= sx - 16 && x <= sx + 16 && y >= sy - height && y <= sy + 8;
}

// The selection bit. Until the monster, object and item set-ups keep it, the states they
// would set it in count too: a living monster, an object whose row lets its mode be selected,
// an item on the ground.
bool sSelectionBit(const CUnit* u)
{
    // The bit alone is enough for every type, even for a dead monster.
    if (u->flags1 & CUNIT_F1_SELECTABLE)
        return true;
    switch (u->type)
    {
    case CUNIT_MONSTER:
        return !sDeadMonster(u);
    case CUNIT_OBJECT:
    {
        const ObjectsRecord* o = DataTblsGetObjectRecord(static_cast<std::int32_t>(u->classId));
        // The mode indexes the row's array, so its range is checked first.
        return o && u->mode >= 0 && u->mode < OBJECT_MODES && o->nSelectable[u->mode];
    }
    case CUNIT_ITEM:
        return u->mode == 3;
    default:
        return false;
    }
}

bool sHasBoundGraphics(CUnit* u) { return GfxFindModeEntry(u, GfxGetUnitWeaponClass(u, -1), -1) != nullptr; }

// The graphics' own box when the unit has graphics; otherwise the frame test decides.
bool sNear(CUnit* u, std::int32_t sx, std::int32_t sy, std::int32_t x, std::int32_t y)
{
    return !sHasBoundGraphics(u) || GfxIsPointNearUnit(u, sx, sy, x, y);
}

constexpr std::uint32_t kItemsHiddenPanel = 13;

bool sHitTest(CUnit* u, std::int32_t x, std::int32_t y)
{
    std::int32_t sx = 0, sy = 0;
    SelectUnitWorldPoint(u, &sx, &sy);
    switch (u->type)
    {
    case CUNIT_MONSTER:
    {
        constexpr std::uint32_t kNoGfxHitTest = 1u << 0;
        if (const MonStats2Record* looks = sLooks(u); looks && (looks->dwFlags & kNoGfxHitTest))
        {
            // The offsets are read as signed 16-bit values, so 0xFFF0 means -16. The far edges are
            // left out: with that offset, a width of 32 and sx at 100, x hits from 84 to 115.
            const std::int32_t l = sx + static_cast<std::int16_t>(looks->wHtLeft);
            const std::int32_t t = sy + static_cast<std::int16_t>(looks->wHtTop);
            return x >= l && x < l + looks->wHtWidth && y >= t && y < t + looks->wHtHeight;
        }
        // The graphics can only rule a point out here; one that passes must still lie in the foot
        // box at the end.
        if (!sNear(u, sx, sy, x, y))
            return false;
        break;
    }
    case CUNIT_PLAYER:
        if (!sNear(u, sx, sy, x, y))
            return false;
        break;
    case CUNIT_OBJECT:
    {
        const ObjectsRecord* o = DataTblsGetObjectRecord(static_cast<std::int32_t>(u->classId));
        if (o && (o->nIsDoor || o->nCollisionSubst))
        {
            // A door uses its table box in modes 2, 4 and 5 only and falls back to the foot box in
            // others. An object with nCollisionSubst that is no door uses the table box in every
            // mode.
            if (o->nIsDoor ? (u->mode == 2 || u->mode == 4 || u->mode == 5) : true)
                return CUnitHitTestObjectBox(u, o, x, y);
        }
        else if (!sNear(u, sx, sy, x, y))
            return false;
        break;
    }
    case CUNIT_ITEM:
        // Items on the ground, and not while panel 13 covers them.
        if (u->mode != 3 || ClientUiGetPanelState(kItemsHiddenPanel))
            return false;
        break;
    default:
        break;
    }
    // For class 4 in mode 18 the near test above decides alone, without the foot box.
    if (u->type == CUNIT_PLAYER && u->classId == 4 && u->mode == 18)
        return true;
    return sStandInBox(u, sx, sy, x, y);
}
} // namespace

bool CUnitHitTestObjectBox(const CUnit* u, const ObjectsRecord* row, std::int32_t x, std::int32_t y)
{
    if (!u || !row)
        return false;
    std::int32_t sx = 0, sy = 0;
    SelectUnitWorldPoint(u, &sx, &sy);
    // Unlike the monster box, the far edges count: an offset of -10 and a width of 20 at sx 100
    // take x from 90 to 110.
    const std::int32_t l = sx + row->dwLeft, t = sy + row->dwTop;
    return x >= l && x <= l + row->dwWidth && y >= t && y <= t + row->dwHeight;
}

// With hitTest at 0 the point is ignored, and the answer is whether the unit could be selected at
// all.
bool CUnitIsSelectable(CUnit* u, std::int32_t x, std::int32_t y, int hitTest)
{
    CUnit* p = GetPlayerUnit();
    if (!u || !p)
        return false;
    // The split: the hit test's point is a world point, the panel halves are the screen's.
    if (SelectGetPanelMode() == 3)
        return false;
    if (hitTest && !SelectScreenPointIsWorld(x - SelectGetViewOffsetX()))
        return false;
    if (u->flags1 & CUNIT_F1_LOCAL)
        return false;
    // One rule is enough. Outside town the attack rule refuses the player's own pet as the same
    // side, so only the pet or ally rule can let it in.
    if (!CanUnitAttackUnit(p, u) && !CUnitSelectsPet(p, u) && !CUnitSelectsAlly(p, u))
        return false;
    bool counts = sSelectionBit(u);
    if (u->type == CUNIT_MONSTER && !counts)
    {
        // A skill that picks corpses may point at one that lost its selection bit.
        const CSkill* left = CSkillsGetLeftSkill(p);
        const CSkill* right = CSkillsGetRightSkill(p);
        const bool proc =
            (left && CUnitRunSelectProc(p, u, left->id)) || (right && CUnitRunSelectProc(p, u, right->id));
        // The proc accepts only mode 12, so a monster in mode 0 is not picked although it counts
        // as dead.
        counts = proc && sDeadMonster(u) && (u->flags1 & 0x4);
    }
    // Every unit counts as in sight: the draw pass keeps no line-of-sight bit yet.
    if (!counts)
        return false;
    return !hitTest || sHitTest(u, x, y);
}

bool CUnitIsHovered(const CUnit* u)
{
    const CUnit* h = SelectGetHoverUnit();
    if (!h)
        return false;
    if (h->type == CUNIT_OBJECT)
    {
        const ObjectsRecord* o = DataTblsGetObjectRecord(static_cast<std::int32_t>(h->classId));
        if (o && (o->nSubClass & 0x80))
            return false;
    }
    return h == u;
}

namespace
{
// The corpse must hold no state flagged STATES_FLAG_UDEAD, and its looks row must allow selection;
// without a row it is refused.
bool sCorpseSelectable(const CUnit* u, bool allowDeath)
{
    if (!u || u->type != CUNIT_MONSTER || !(u->mode == 12 || (allowDeath && u->mode == 0)))
        return false;
    for (std::int32_t s = 0; s < 256; ++s)
        if (CUnitHasState(u, s) && DataTblsStateHasFlag(s, STATES_FLAG_UDEAD))
            return false;
    constexpr std::uint32_t kCorpseSel = 1u << 7;
    const MonStats2Record* looks = sLooks(u);
    return looks && (looks->dwFlags & kCorpseSel);
}
} // namespace

bool CUnitRunSelectProc(CUnit*, const CUnit* u, std::int32_t skill)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    if (!row || !u)
        return false;
    constexpr std::uint32_t kSoft = 1u << 12;
    const MonStatsRecord* m =
        u->type == CUNIT_MONSTER ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId)) : nullptr;
    // Each number starts from the same corpse test. Procs 2 and 3 also want a class that can move,
    // and 3 narrows that further by a flag and one excluded base id; 4 and 6 want a bit of the
    // looks row. Other numbers pick nothing, so a plain skill never makes a corpse selectable.
    switch (row->nSelectProc)
    {
    case 1:
    case 5:
        return sCorpseSelectable(u, false);
    case 2:
        return sCorpseSelectable(u, false) && m && m->nVelocity != 0;
    case 3:
        return sCorpseSelectable(u, false) && m && m->nVelocity != 0 && (m->dwFlags & MONSTATS_FLAG_SWITCHAI) &&
               m->nBaseId != 78;
    case 4:
    case 6:
    {
        const MonStats2Record* looks = sLooks(u);
        return sCorpseSelectable(u, false) && looks && (looks->dwFlags & kSoft);
    }
    default:
        return false;
    }
}

bool CUnitCanAct(CUnit* u)
{
    if (!u || u->type != CUNIT_PLAYER)
        return false;
    // An item held on the cursor blocks every action.
    if (const Inventory* inv = CItemsInventory(u, false); inv && InventoryGetCursorItem(inv))
        return false;
    const std::uint32_t cls = u->classId;
    // The first group of modes blocks every class. Modes 13 to 16 block only some: class 5 may not
    // act in mode 15, class 3 may.
    switch (u->mode)
    {
    case 0:
    case 4:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 17:
    case 19:
        return false;
    case 13:
        return cls != 3;
    case 14:
        return cls != 6;
    case 15:
    case 16:
        return cls < 4 || cls > 6;
    case 18:
    {
        const CSkill* used = CSkillsGetUsedSkill(u);
        if (!used)
            return true;
        const SkillsRecord* row = DataTblsGetSkillsRecord(used->id);
        if (!row)
            return false;
        // Only a skill that is itself animated by mode 18 holds the player back.
        if (row->nAnim != 18)
            return true;
        // With 0 or 255 there is no frame to act from, so the player stays blocked as long as the
        // mode lasts.
        if (row->nSeqinput == 0 || row->nSeqinput == 255)
            return false;
        // The position is in 1/256 frames: an nSeqinput of 6 frees the player once animPos reaches
        // 1536.
        return u->player && u->player->animPos / 256 >= row->nSeqinput;
    }
    default:
        return true;
    }
}

bool CUnitLiesOnGround(const CUnit* u)
{
    if (!u)
        return false;
    switch (u->type)
    {
    case CUNIT_PLAYER:
        return u->mode == 17;
    case CUNIT_MONSTER:
    {
        constexpr std::uint32_t kUnflatDead = 1u << 20;
        const MonStats2Record* looks = sLooks(u);
        // A dead monster lies flat unless its looks row says otherwise; a missing row counts as
        // flat.
        return u->mode == 12 && !(looks && (looks->dwFlags & kUnflatDead));
    }
    case CUNIT_MISSILE:
        return (u->flags1 & 0x10000) != 0;
    case CUNIT_ITEM:
        return u->mode == 3;
    default:
        return false;
    }
}

FrameBox CUnitFrameBoxAt(std::int32_t x, std::int32_t y, std::int32_t ox, std::int32_t oy, std::int32_t width,
                         std::int32_t height)
{
    // The vertical offset gives the frame's bottom edge and the height goes up from there. Each
    // side gets a margin of 12 pixels.
    FrameBox b{x + ox - 12, y + oy - height - 12, x + ox + width + 12, y + oy + 12};
    if (b.right - b.left < 32)
    {
        // An odd remainder goes to the right: at x 100 without offset, a width of 5 gives 88 to
        // 117, 3 short, and becomes 87 to 119.
        const std::int32_t missing = 32 - (b.right - b.left);
        b.left -= missing / 2;
        b.right += missing - missing / 2;
    }
    if (b.bottom - b.top < 32)
    {
        const std::int32_t missing = 32 - (b.bottom - b.top);
        b.top -= missing / 2;
        b.bottom += missing - missing / 2;
    }
    return b;
}
