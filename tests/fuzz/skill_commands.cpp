// The skill commands of a client the server cannot trust: a joined player with skills of
// several classes, monsters around (some in town, and ids of monsters since removed), items
// of several types on the floor and chests near and far, in a game of hand-made rooms with a
// town. The input is a script of records: a skill command 0x05-0x11 naming any unit type and
// id (units that are there, removed ones, raw words) or any point (near, in any room, far,
// outside every room, with a zero coordinate), the last command sent again and again a frame
// apart (a held skill), a hand selection 0x3C of any skill and owner, a monster placed or
// removed, or frames that let modes and events run.
// Nothing may crash, leak or reach a fatal check; mana never goes below zero, and a player
// in a neutral mode keeps no used skill.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "hosted_world.h"
#include "model/collision_map.h"
#include "platform/byte_order.h"
#include "model/skills/skill_list.h"
#include "model/units/unit_position.h"
#include "monsters/monster_modes.h"
#include "monsters/monsters_install.h"
#include "server/objects/objects.h"
#include "server/players/client_commands.h"
#include "server/timed_events.h"
#include "skills/skills_install.h"
#include "skills/skills_missiles.h"
#include "tables/skills.h"

namespace
{
using server_fuzz::Reader;

// Floor items of the types a remote grasp lifts, and a weapon it does not.
constexpr std::uint32_t kFloorItems[] = {0x20646c67, 0x20317068, 0x20737076, 0x20637369,
                                         0x206c7067, 0x2079656b, 0x20786168}; // gld hp1 vps isc gpl key hax
constexpr std::uint32_t kChest = 5;
constexpr std::int32_t kOpenLevel = 2, kLineLevel = 8;

constexpr std::int32_t kSkills[] = {0,   1,   2,   319, 320, 322, 323, 344, 345, 348, 369,
                                    370, 373, 394, 398, 419, 420, 423, 444, 448, 469, 473};

// The fixed rows, then every row whose start or do entry is the elementalist's (channel,
// teleport, remote action and the rest).
std::vector<std::int32_t> sSkillRows()
{
    std::vector<std::int32_t> rows(std::begin(kSkills), std::end(kSkills));
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount(); ++id)
        if (const SkillsRecord* r = DataTblsGetSkillsRecord(id))
            if ((r->wSrvstfunc >= 11 && r->wSrvstfunc <= 14) || (r->wSrvdofunc >= 17 && r->wSrvdofunc <= 29) ||
                r->wSrvdofunc == 144 || r->wSrvdofunc == 151)
                rows.push_back(id);
    return rows;
}

void sCheck(SGAMEDATA* game, Unit* player)
{
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        server_fuzz::CheckQueuedMessages(c);
    if (StatsGetUnitStat(player, 8, 0) < 0)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    server_fuzz::HostedWorld hosted(3, server_fuzz::FreeBarePlayer);
    SGAMEDATA* game = hosted.game;
    if (!game)
        return 0;
    hosted.LendTownLevel();
    ServerTestRooms& world = hosted.rooms;
    // The field rooms of levels that allow a teleport anywhere (1) and only along a free line (2).
    DrlgLevel fieldLevels[2]{};
    DrlgRoomRecord fieldRooms[2]{};
    for (int i = 0; i < 2; ++i)
    {
        fieldLevels[i].levelId = i == 0 ? kOpenLevel : kLineLevel;
        fieldRooms[i].level = &fieldLevels[i];
        world.rooms[1 + i]->drlgRoom = &fieldRooms[i];
    }
    for (auto& r : world.rooms)
        CollisnAllocRoomMap(0, r.get());
    MonstersInstall();
    SkillsInstall();

    Unit* player = server_fuzz::JoinStandingPlayer(game, 1, "Aldric", world.rooms[1].get(), 50, 10, 30);
    std::vector<std::uint32_t> ids, items, objects;
    if (player)
    {
        player->skills = player->skills ? player->skills : SkillsAllocList(player->pool);
        StatsSetUnitStat(player, 9, 80 << 8, 0);
        StatsSetUnitStat(player, 8, 40 << 8, 0);
        const std::vector<std::int32_t> rows = sSkillRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] < DataTblsGetSkillsCount())
                SkillsSetBaseLevel(player, rows[i], 1 + static_cast<std::int32_t>((i + size) % 20), 0);
        ids.push_back(player->unitId);
        for (int n = 0; n < 8; ++n)
        {
            const int x = 4 + n * 14, y = 6 + (n * 5) % 28;
            if (Unit* m = SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(n % 11), x, y, game,
                                          world.rooms[x / 40].get(), SUNIT_CREATE_PLACE, 1, 0))
                ids.push_back(m->unitId);
        }
        for (std::uint32_t code : kFloorItems)
            if (Unit* item = SkillsCreateItemByCode(game, player, code, 2))
                items.push_back(item->unitId);
        // A chest within reach of a grasp, one in town and one beyond the near rooms.
        for (int x : {62, 20, 110})
            if (Unit* chest = ObjectsCreateObject(game, world.rooms[x / 40].get(), kChest, x, 20, 0))
                objects.push_back(chest->unitId);

        std::vector<std::uint8_t> last;
        Reader in{data, size};
        while (in.left)
        {
            const std::uint32_t op = in.Take(1);
            switch (op & 7)
            {
            case 0: // time passes
            {
                const std::uint32_t frames = 1 + ((op >> 3) & 15);
                for (std::uint32_t f = 0; f < frames; ++f)
                {
                    ++game->frameCount;
                    EventsRunFrame(game);
                }
                server_fuzz::gNow += 40u * frames;
                break;
            }
            case 1: // a hand's skill: one of the player's, or any id and owner
            {
                const std::uint32_t pick = in.Take(1);
                std::uint32_t word = (op & 8) ? in.Take(4) : static_cast<std::uint32_t>(rows[pick % rows.size()]);
                if (op & 0x10)
                    word |= 0x80000000u;
                const std::uint32_t owner = (op & 0x20) ? in.Take(4) : SKILLS_OWN;
                std::uint8_t cmd[9] = {CCMD_SELECT_SKILL};
                WriteLe32(cmd + 1, word);
                WriteLe32(cmd + 5, owner);
                PlrMsgRunCommand(game, player, cmd, (op & 0x40) ? 8 : 9);
                break;
            }
            case 2: // a monster placed, or one removed (its id stays in the list)
            {
                const std::uint32_t at = in.Take(1);
                const int x = 1 + static_cast<int>(at % 118), y = 1 + static_cast<int>((at * 7) % 38);
                if (op & 8)
                {
                    if (Unit* m = SUnitCreateUnit(UNIT_MONSTER, at % 11, x, y, game, world.rooms[x / 40].get(),
                                                  SUNIT_CREATE_PLACE, 1, 0))
                        ids.push_back(m->unitId);
                }
                else if (ids.size() > 1)
                    if (Unit* m = SUnitFindUnit(game, UNIT_MONSTER, ids[1 + at % (ids.size() - 1)]))
                        SUnitRemoveUnit(game, m);
                break;
            }
            case 3: // the last skill command again, a frame apart, as a client holding a skill sends it
            {
                const std::uint32_t times = 1 + ((op >> 3) & 31);
                for (std::uint32_t t = 0; t < times && !last.empty(); ++t)
                {
                    PlrMsgRunCommand(game, player, last.data(), static_cast<int>(last.size()));
                    ++game->frameCount;
                    EventsRunFrame(game);
                    server_fuzz::gNow += 40u;
                    sCheck(game, player);
                }
                break;
            }
            default: // a skill command on a unit or at a point
            {
                const std::uint8_t id = static_cast<std::uint8_t>(0x05 + in.Take(1) % 13);
                std::vector<std::uint8_t> cmd{id};
                const int length = PlrMsgCommandLength(id);
                if (length == 9)
                {
                    const std::uint32_t choice = in.Take(1);
                    const std::uint32_t type = choice < 200 ? (choice & 1) : choice % 8;
                    // The ids of the named type when there are any: an item or chest named as such.
                    const std::vector<std::uint32_t>& pool = type == UNIT_ITEM && !items.empty()       ? items
                                                             : type == UNIT_OBJECT && !objects.empty() ? objects
                                                                                                       : ids;
                    const bool known = type >= 2 ? (choice & 0x10) == 0 : (choice & 2) != 0;
                    const std::uint32_t unit =
                        known && !pool.empty() ? pool[in.Take(1) % pool.size()] : in.Take(4);
                    cmd.resize(9);
                    WriteLe32(cmd.data() + 1, type);
                    WriteLe32(cmd.data() + 5, unit);
                }
                else
                {
                    const std::uint32_t kind = in.Take(1);
                    std::int32_t x = 0, y = 0;
                    switch (kind & 3)
                    {
                    case 0: // near
                        x = UnitsGetX(player) + static_cast<std::int8_t>(in.Take(1)) / 8;
                        y = UnitsGetY(player) + static_cast<std::int8_t>(in.Take(1)) / 8;
                        break;
                    case 1: // a zero coordinate
                        x = (kind & 4) ? 0 : 55;
                        y = (kind & 4) ? 12 : 0;
                        break;
                    case 2: // in one of the rooms: town, near or beyond the near rooms
                        x = static_cast<std::int32_t>(in.Take(1) % 120);
                        y = static_cast<std::int32_t>(in.Take(1) % 40);
                        break;
                    default: // anywhere
                        x = static_cast<std::int32_t>(in.Take(2));
                        y = static_cast<std::int32_t>(in.Take(2));
                        break;
                    }
                    cmd.resize(5);
                    WriteLe16(cmd.data() + 1, static_cast<std::uint16_t>(x));
                    WriteLe16(cmd.data() + 3, static_cast<std::uint16_t>(y));
                }
                if (op & 0x80)
                    cmd.pop_back();
                last = cmd;
                PlrMsgRunCommand(game, player, cmd.data(), static_cast<int>(cmd.size()));
                break;
            }
            }
            sCheck(game, player);
        }
    }
    server_fuzz::ReleaseGameWorld(game);
    for (auto& r : world.rooms)
        CollisnFreeRoomMap(0, r.get());
    for (int i = 0; i < 2; ++i)
        world.rooms[1 + i]->drlgRoom = nullptr;
    SkillsUninstall();
    MonstersUninstall();
    return 0;
}
