// Skills used through the mode code as the skill sweep uses them, with the bytes choosing
// the rows, the levels, the caster (a joined player, or a monster), the targets (a unit
// around, itself, a corpse, a removed unit, the second player, a floor item) and the points
// (near, far, outside every room, with a zero coordinate). Every mode runs until it ends.
// Nothing may crash, leak or reach a fatal check; mana never goes below zero and no living
// monster is left without its think.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "hosted_world.h"
#include "model/collision_map.h"
#include "model/skills/skill_list.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/monster_data.h"
#include "monsters/monster_modes.h"
#include "monsters/monsters_install.h"
#include "server/player_modes.h"
#include "server/timed_events.h"
#include "skills/skills_install.h"
#include "skills/skills_missiles.h"
#include "tables/skills.h"

namespace
{
using server_fuzz::Reader;

// Cap on the frames given to one skill use, so a mode that does not end cannot hang the run.
constexpr int kMaxFrames = 120;

// Steps the whole game, not just the caster, until the caster is idle again, is gone, or the cap
// is reached. The caller is not told which of the three ended it.
void sRunUntilNeutral(SGAMEDATA* game, Unit* caster, bool player)
{
    // Type and id are copied up front because a frame may free the caster; after this the pointer
    // is not read again, and the unit is looked up anew in each frame.
    const std::uint32_t type = caster->unitType, id = caster->unitId;
    for (int f = 0; f < kMaxFrames; ++f)
    {
        ++game->frameCount;
        EventsRunFrame(game);
        server_fuzz::gNow += 40;
        Unit* u = SUnitFindUnit(game, type, id);
        if (!u)
            return;
        const bool neutral =
            player ? (u->mode == PLRMODE_STAND || u->mode == PLRMODE_TOWN_STAND) : u->mode == MONMODE_NEUTRAL;
        // A caster still neutral after the first frame gets a second one, so at least two frames
        // run unless the unit disappears.
        if (neutral && f > 0)
            return;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 512)
        return 0;
    server_fuzz::HostedWorld hosted(3, server_fuzz::FreeBarePlayer);
    SGAMEDATA* game = hosted.game;
    if (!game)
        return 0;
    hosted.LendTownLevel();
    ServerTestRooms& world = hosted.rooms;
    for (auto& r : world.rooms)
        CollisnAllocRoomMap(0, r.get());
    MonstersInstall();
    SkillsInstall();

    Unit* player = server_fuzz::JoinStandingPlayer(game, 1, "Aldric", world.rooms[1].get(), 60, 20, 30);
    Unit* other = server_fuzz::JoinStandingPlayer(game, 2, "Brenna", world.rooms[1].get(), 56, 20, 30);
    std::vector<std::uint32_t> monsters;
    Unit* corpse = nullptr;
    if (player && other)
    {
        player->skills = player->skills ? player->skills : SkillsAllocList(player->pool);
        // Stat 8 is the mana tested after each use. The values carry eight fraction bits, 500 << 8
        // being 128000, and the loop does not refill them, so later uses draw on what earlier ones
        // left.
        StatsSetUnitStat(player, 9, 500 << 8, 0);
        StatsSetUnitStat(player, 8, 500 << 8, 0);
        // Places rows 0 to 5 at x 64 to 79 in steps of three, on y 17 and 23 in turn. Ids are kept
        // instead of pointers, since a skill may remove a monster between records.
        for (int n = 0; n < 6; ++n)
            if (Unit* m = SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(n % 11), 64 + 3 * n,
                                          (n & 1) ? 23 : 17, game, world.rooms[1].get(), SUNIT_CREATE_PLACE, 1, 0))
            {
                MonsterStartSpawnMode(game, m, UnitsGetX(m), UnitsGetY(m));
                monsters.push_back(m->unitId);
            }
        corpse = SUnitCreateUnit(UNIT_MONSTER, 1, 56, 24, game, world.rooms[1].get(), SUNIT_CREATE_PLACE, 12, 0);
        Unit* floorItem = SkillsCreateItemByCode(game, other, 'h' | 'a' << 8 | 'x' << 16 | ' ' << 24, 2);
        const std::uint32_t itemId = floorItem ? floorItem->unitId : 0;

        Reader in{data, size};
        const std::int32_t rows = DataTblsGetSkillsCount();
        while (in.left && rows > 0)
        {
            const auto id = static_cast<std::int32_t>(in.Take(2) % static_cast<std::uint32_t>(rows));
            const std::uint32_t how = in.Take(1);
            const SkillsRecord* row = DataTblsGetSkillsRecord(id);
            // A row without a positive maximum gets 20. With 20, a byte of 45 gives level 1 + 45 %
            // 20 = 6, so the level stays between 1 and the maximum.
            const std::int32_t maxLevel = row && row->nMaxlvl > 0 ? row->nMaxlvl : 20;
            const std::int32_t level =
                1 + static_cast<std::int32_t>(in.Take(1) % static_cast<std::uint32_t>(maxLevel));
            // The choice byte holds three things: the top bit asks for a monster caster, the upper
            // four bits pick which one, and the low four the target. 0x93 with six monsters gives
            // monster 9 % 6 = 3 and target kind 3.
            const bool byMonster = (how & 0x80) && !monsters.empty();
            Unit* caster = player;
            if (byMonster)
                caster = SUnitFindUnit(game, UNIT_MONSTER, monsters[(how >> 4) % monsters.size()]);
            if (!caster || !SUnitFindUnit(game, UNIT_PLAYER, player->unitId))
                break;
            if (!caster->skills)
                caster->skills = SkillsAllocList(caster->pool);
            SkillsSetBaseLevel(caster, id, level, 0);
            Skill* skill = SkillsGetSkillById(caster, id);
            if (!skill)
                continue;
            Unit* target = nullptr;
            std::uint32_t removedId = 0;
            // Dividing the signed byte by 16 truncates toward zero, so the point lies from 8 below
            // to 7 above the caster's position on each axis.
            std::int32_t x = UnitsGetX(caster) + static_cast<std::int8_t>(in.Take(1)) / 16;
            std::int32_t y = UnitsGetY(caster) + static_cast<std::int8_t>(in.Take(1)) / 16;
            switch (how & 0xF)
            {
            case 0:
                target = monsters.empty() ? nullptr
                                          : SUnitFindUnit(game, UNIT_MONSTER, monsters[how % monsters.size()]);
                break;
            case 1:
                target = caster;
                break;
            case 2:
                target = corpse ? SUnitFindUnit(game, UNIT_MONSTER, corpse->unitId) : nullptr;
                break;
            case 3: // a unit removed before the command names it
                // One monster must remain, and the caster must not be the one removed. Popping the
                // id keeps later records from choosing it.
                if (monsters.size() > 1 && !(byMonster && monsters.back() == caster->unitId))
                {
                    removedId = monsters.back();
                    monsters.pop_back();
                    if (Unit* gone = SUnitFindUnit(game, UNIT_MONSTER, removedId))
                        SUnitRemoveUnit(game, gone);
                }
                break;
            case 4:
                target = other;
                break;
            case 5:
                target = itemId ? SUnitFindUnit(game, UNIT_ITEM, itemId) : nullptr;
                break;
            case 6:
                x += 70;
                break;
            case 7:
                x = 30000, y = 30000;
                break;
            case 8:
                x = 0;
                break;
            default:
                break;
            }
            const std::uint32_t mode = SkillsGetSkillModeOfUnit(caster, skill);
            if (!byMonster)
            {
                if (mode < PLRMODE_COUNT && PlrModeStartTable[mode].toXY)
                {
                    // A removed id goes first, because target is null then and the start code has
                    // to be given an id that finds no unit. A live target whose mode has no toUnit
                    // entry falls back to the point.
                    if (removedId)
                        StartModeID(game, caster, skill, mode, UNIT_MONSTER, removedId, 1);
                    else if (target && PlrModeStartTable[mode].toUnit)
                        StartModeID(game, caster, skill, mode, target->unitType, target->unitId, 1);
                    else
                        PlrModesStartModeXY(game, caster, skill, mode, x, y, 1);
                }
            }
            else
            {
                UnitsSetUsedSkill(caster, skill);
                MonsterModeChange change{};
                // Modes of 16 and up are replaced by MONMODE_SKILL1. Target and point are written
                // after the prepare call, which is handed the whole record, and before the change
                // is applied.
                if (MonsterModePrepareChange(caster, mode < 16 ? mode : MONMODE_SKILL1, &change))
                {
                    change.targetUnit = target;
                    change.x = static_cast<std::uint32_t>(x);
                    change.y = static_cast<std::uint32_t>(y);
                    MonsterModeApplyChange(game, &change, 1);
                }
            }
            sRunUntilNeutral(game, caster, !byMonster);
            for (GameClient* c = game->clientList; c; c = c->nextInGame)
                server_fuzz::CheckQueuedMessages(c);
            if (Unit* p = SUnitFindUnit(game, UNIT_PLAYER, player->unitId); p && StatsGetUnitStat(p, 8, 0) < 0)
                std::abort();
            if (AiCountFrozenMonsters(game) != 0)
                std::abort();
        }
    }
    // The world is released while the rooms' collision maps and the installed skill and monster
    // code are still there; the installs are then undone in reverse order.
    server_fuzz::ReleaseGameWorld(game);
    for (auto& r : world.rooms)
        CollisnFreeRoomMap(0, r.get());
    SkillsUninstall();
    MonstersUninstall();
    return 0;
}
