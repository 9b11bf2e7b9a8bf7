/*
 * Lays the client's copy of a player over the model record that holds its inventory, so that code
 * written for the model can read current values. Class, stats and state bits are written in place,
 * then the skill list is freed and refilled, and the two hands are picked last, once their skills
 * are in it.
 */
#include "gameui/skills/skill_player.h"

#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "tables/skills.h"

Unit* SkillFigUnitOf(CUnit* player)
{
    if (!player || player->type != CUNIT_PLAYER || !CItemsInventory(player, true) || !player->model)
        return nullptr;
    Unit* m = player->model;
    m->classId = player->classId;
    // The key carries the stat id in its high half and a second number in its low half: 0x00070002
    // writes stat 7 with 2.
    if (player->stats)
        for (const CStatEntry& e : player->stats->entries)
            StatsSetUnitStat(m, static_cast<std::int32_t>(e.key >> 16), e.value,
                             static_cast<std::uint16_t>(e.key & 0xFFFF));
    // The states the figures and the tree read (colour states, spending blocked).
    for (std::int32_t state = 0; state < 256; ++state)
        StatsSetStateBit(m, state, CUnitHasState(player, state) ? 1 : 0);
    // Rebuilt each time: a host may remove any skill between two frames.
    SkillsFreeList(m);
    m->skills = SkillsAllocList(0);
    const CSkillList* list = CSkillsGetList(player);
    if (!list)
        return m;
    const std::int32_t count = DataTblsGetSkillsCount();
    for (const CSkill& s : list->skills)
    {
        if (s.id < 0 || s.id >= count)
            continue;
        // A negative owner marks the player's own skill; otherwise an item grants it, and its
        // charges go along.
        if (s.owner < 0)
            SkillsSetBaseLevel(m, s.id, s.baseLevel, 0);
        else
            SkillsAddOwnedSkill(m, static_cast<std::uint32_t>(s.owner), s.id, s.baseLevel, s.charges, 0);
    }
    if (list->left >= 0 && list->left < count)
        SkillsSetLeftSkill(m, list->left, static_cast<std::uint32_t>(list->leftOwner));
    if (list->right >= 0 && list->right < count)
        SkillsSetRightSkill(m, list->right, static_cast<std::uint32_t>(list->rightOwner));
    return m;
}

Unit* SkillFigPlayerUnit() { return SkillFigUnitOf(GetPlayerUnit()); }
