#include "client/units/select_rules.h"

#include "client/game/roster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint32_t kAlSel = 1u << 4, kNoSel = 1u << 5;
constexpr std::uint32_t kNoId = 0xFFFFFFFFu;
int sPanelMode = 0;

bool sDeadPlayer(const CUnit* u) { return IsUnitInactive(u) || u->mode == 0 || u->mode == 17; }
bool sDeadMonster(const CUnit* u) { return IsUnitInactive(u) || u->mode == 0 || u->mode == 12; }

const MonStats2Record* sLooks(const CUnit* u)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId));
    return row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}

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
        const std::uint32_t owner = RosterPetsGetOwnerId(u->id);
        if (owner != kNoId)
            return {0, owner};
        return {1, u->id};
    }
    return {u->type, u->id};
}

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

void SelectSetPanelMode(int mode) { sPanelMode = mode; }
int SelectGetPanelMode() { return sPanelMode; }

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
        id = RosterPetsGetOwnerId(u->id);
        if (id == kNoId)
            return false;
    }
    return RosterInSameParty(a->id, id);
}

bool CanUnitAttackUnit(const CUnit* a, const CUnit* t)
{
    if (!a || !t)
        return false;
    if (a->room && DungeonIsTownRoom(a->room))
    {
        if (t->type == CUNIT_PLAYER && sDeadPlayer(t))
            return RosterTestRelation1Pair(a->id, t->id);
        if (a->type == CUNIT_PLAYER && t->type == CUNIT_MONSTER && RosterPetsGetOwnerId(t->id) != kNoId)
            return CUnitSelectsPet(const_cast<CUnit*>(a), t);
        return true;
    }
    const Side sa = sSide(a), st = sSide(t);
    if (sa.kind == st.kind && sa.id == st.id)
        return false;
    if (sa.kind != 0 || st.kind != 0)
    {
        if (t->type == CUNIT_MONSTER && st.kind == 1)
        {
            if (const MonStats2Record* looks = sLooks(t))
            {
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
    if (t->type == CUNIT_PLAYER && sDeadPlayer(t))
        return RosterTestRelation1Pair(sa.id, st.id);
    return TestPlayerRelation(sa.id, st.id, 8) != 0;
}

bool CUnitIsSelectable(CUnit* u, std::int32_t x, std::int32_t, int)
{
    CUnit* p = GetPlayerUnit();
    if (!u || !p)
        return false;
    int w = 800;
    if (sPanelMode == 3)
        return false;
    if (sPanelMode == 1 && x < w / 2)
        return false;
    if (sPanelMode == 2 && x >= w / 2)
        return false;
    if (u->flags1 & CUNIT_F1_LOCAL)
        return false;
    if (!CanUnitAttackUnit(p, u) && !CUnitSelectsPet(p, u) && !CUnitSelectsAlly(p, u))
        return false;
    if (u->type != CUNIT_MONSTER)
        return (u->flags1 & 0x2) != 0;
    if (!(u->flags1 & 0x2))
        return sDeadMonster(u) && (u->flags1 & 0x4);
    return true;
}

bool CUnitCanAct(CUnit* u)
{
    if (!u || u->type != CUNIT_PLAYER)
        return false;
    const std::uint32_t cls = u->classId;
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
        if (row->nAnim != 18)
            return true;
        if (row->nSeqinput == 0 || row->nSeqinput == 255)
            return false;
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
    FrameBox b{x + ox - 12, y + oy - height - 12, x + ox + width + 12, y + oy + 12};
    if (b.right - b.left < 32)
    {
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
