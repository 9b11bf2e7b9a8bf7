#include "server/move_messages.h"

#include <algorithm>

#include "levels/drlg/drlg_types.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/byte_order.h"
#include "platform/fatal.h"
#include "server/clients.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "server/stat_messages.h"
#include "server/unit_messages.h"

namespace
{
bool sClientHasRoom(GameClient* client, DungeonRoom* room)
{
    if (!room || !room->clients)
        return false;
    for (std::uint32_t i = 0; i < room->clientCount; ++i)
        if (room->clients[i] == client)
            return true;
    return false;
}

std::uint16_t sX(Unit* u) { return static_cast<std::uint16_t>(UnitsGetX(u)); }
std::uint16_t sY(Unit* u) { return static_cast<std::uint16_t>(UnitsGetY(u)); }

std::uint16_t sTargetX(Unit* u)
{
    DynamicPath* path = UnitsGetPath(u);
    return static_cast<std::uint16_t>(path ? PathGetTargetX(path) : UnitsGetX(u));
}
std::uint16_t sTargetY(Unit* u)
{
    DynamicPath* path = UnitsGetPath(u);
    return static_cast<std::uint16_t>(path ? PathGetTargetY(path) : UnitsGetY(u));
}

Unit* sActionTarget(SGAMEDATA* game, Unit* player)
{
    DynamicPath* path = UnitsGetPath(player);
    if (!path || !PathGetTargetUnit(path))
        return nullptr;
    std::uint32_t type = UNIT_NO_TYPE, id = UNIT_NO_ID;
    PathGetTargetUnitTypeAndId(path, &type, &id);
    if (type >= UNIT_TYPE_COUNT)
        return nullptr;
    return SUnitFindUnit(game, type, id);
}

bool sIsOwn(Unit* player, GameClient* client) { return client->playerUnit == player; }
} // namespace

// clang-format off
const PlrModeMessageRow PlrMsgModeMessageTable[PLAYER_MODE_COUNT] = {
    {PLRMSG_SENDER_DYING, 8, 8},       {PLRMSG_SENDER_TO_XY_OTHERS, 7, 7}, {PLRMSG_SENDER_MOVE, 1, 0},
    {PLRMSG_SENDER_MOVE, 23, 24},      {PLRMSG_SENDER_TO_XY, 6, 6},        {PLRMSG_SENDER_TO_XY_OTHERS, 7, 7},
    {PLRMSG_SENDER_MOVE, 1, 0},        {PLRMSG_SENDER_SKILL, 21, 22},      {PLRMSG_SENDER_SKILL, 21, 22},
    {PLRMSG_SENDER_TO_XY, 18, 18},     {PLRMSG_SENDER_SKILL, 21, 22},      {PLRMSG_SENDER_SKILL, 21, 22},
    {PLRMSG_SENDER_SKILL, 21, 22},     {PLRMSG_SENDER_SKILL, 21, 22},      {PLRMSG_SENDER_SKILL, 21, 22},
    {PLRMSG_SENDER_SKILL, 21, 22},     {PLRMSG_SENDER_SKILL, 21, 22},      {PLRMSG_SENDER_TO_XY, 9, 9},
    {PLRMSG_SENDER_SKILL, 21, 22},     {PLRMSG_SENDER_RESYNC, 20, 20},
};
// clang-format on

void SCmdSendUnitModeBytes(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t event,
                           std::uint8_t first, std::uint8_t second)
{
    std::uint8_t m[9] = {SCMD_UNIT_MODE_BYTES, unitType};
    WriteLe32(m + 2, unitId);
    m[6] = event;
    m[7] = first;
    m[8] = second;
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendUnitModeToXY(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId,
                          std::uint8_t event, std::uint16_t x, std::uint16_t y, std::uint8_t third,
                          std::uint8_t life)
{
    MX_CHECK(unitType < UNIT_TYPE_COUNT);
    std::uint8_t m[13] = {id, unitType};
    WriteLe32(m + 2, unitId);
    m[6] = event;
    WriteLe16(m + 7, x);
    WriteLe16(m + 9, y);
    m[11] = third;
    m[12] = life;
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendUnitModeToUnit(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t event,
                            std::uint8_t targetType, std::uint32_t targetId)
{
    std::uint8_t m[12] = {SCMD_UNIT_MODE_TO_UNIT, unitType};
    WriteLe32(m + 2, unitId);
    m[6] = event;
    m[7] = targetType;
    WriteLe32(m + 8, targetId);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendUnitModeToXYResync(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId,
                                std::uint8_t event, std::uint16_t x, std::uint16_t y, std::uint8_t third,
                                std::uint16_t curX, std::uint16_t curY)
{
    MX_CHECK(unitType < UNIT_TYPE_COUNT);
    std::uint8_t m[16] = {id, unitType};
    WriteLe32(m + 2, unitId);
    m[6] = event;
    WriteLe16(m + 7, x);
    WriteLe16(m + 9, y);
    m[11] = third;
    WriteLe16(m + 12, curX);
    WriteLe16(m + 14, curY);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendUnitModeToUnitResync(GameClient* client, std::uint8_t unitType, std::uint32_t unitId,
                                  std::uint8_t event, std::uint8_t targetType, std::uint32_t targetId,
                                  std::uint16_t curX, std::uint16_t curY)
{
    std::uint8_t m[16] = {SCMD_UNIT_MODE_TO_UNIT_RESYNC, unitType};
    WriteLe32(m + 2, unitId);
    m[6] = event;
    m[7] = targetType;
    WriteLe32(m + 8, targetId);
    WriteLe16(m + 12, curX);
    WriteLe16(m + 14, curY);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendCastAtXY(GameClient* client, std::uint8_t casterType, std::uint32_t casterId, std::uint16_t x,
                      std::uint16_t y, std::uint32_t skill, std::uint16_t extra, std::uint8_t level, int queued)
{
    std::uint8_t m[17] = {queued ? SCMD_SKILL_CAST_AT_XY : SCMD_UNIT_CAST_AT_XY, casterType};
    WriteLe32(m + 2, casterId);
    WriteLe32(m + 6, skill);
    m[10] = level;
    WriteLe16(m + 11, x);
    WriteLe16(m + 13, y);
    WriteLe16(m + 15, extra);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendCastOnUnit(GameClient* client, std::uint8_t casterType, std::uint32_t casterId,
                        std::uint8_t targetType, std::uint32_t targetId, std::uint16_t skill, std::uint16_t extra,
                        std::uint8_t level, int queued)
{
    Unit* target = client->game ? SUnitFindUnit(client->game, targetType, targetId) : nullptr;
    if (target)
    {
        DungeonRoom* own = client->playerUnit ? UnitsGetRoom(client->playerUnit) : nullptr;
        DungeonRoom* room = UnitsGetRoom(target);
        bool near = false;
        for (std::uint32_t i = 0; own && i < own->nearCount && !near; ++i)
            near = own->nearRooms[i] == room;
        if (!near)
            return SCmdSendCastAtXY(client, casterType, casterId, sTargetX(target), sTargetY(target), skill, extra,
                                    level, queued);
    }
    std::uint8_t m[16] = {queued ? SCMD_SKILL_CAST_ON_UNIT : SCMD_UNIT_CAST_ON_UNIT, casterType};
    WriteLe32(m + 2, casterId);
    WriteLe16(m + 6, skill);
    m[8] = level;
    m[9] = targetType;
    WriteLe32(m + 10, targetId);
    WriteLe16(m + 14, extra);
    SCmdQueueMessage(client, m, sizeof m);
}

namespace
{
constexpr std::int32_t kPathRun = 8, kPathRunSent = 11;
constexpr std::int32_t kPathSidestepA = 5, kPathSidestepB = 6;

struct MonsterPathFields
{
    std::uint8_t pathType;
    std::int16_t speed;
    std::uint8_t stepLimit;
    bool sidestep;
};

// Null when the client's game no longer has the monster or it has no path.
DynamicPath* sMonsterPath(GameClient* client, std::uint32_t monsterId, MonsterPathFields* out)
{
    Unit* monster = client && client->game ? SUnitFindUnit(client->game, UNIT_MONSTER, monsterId) : nullptr;
    DynamicPath* path = monster ? UnitsGetPath(monster) : nullptr;
    if (!path)
        return nullptr;
    const std::int32_t type = PathGetType(path);
    out->sidestep = type == kPathSidestepA || type == kPathSidestepB;
    out->pathType = static_cast<std::uint8_t>(type == kPathRun ? kPathRunSent : type);
    out->speed =
        static_cast<std::int16_t>(std::clamp(StatsGetUnitStat(monster, kStatVelocityPercent, 0), -32768, 32767));
    out->stepLimit = static_cast<std::uint8_t>(PathGetBaseStepLimit(path));
    return path;
}

void sMonsterPathToXY(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                      std::uint16_t x, std::uint16_t y, std::uint8_t parameter, const std::uint8_t* extra,
                      std::uint8_t stepLimit)
{
    MonsterPathFields f{};
    DynamicPath* path = sMonsterPath(client, monsterId, &f);
    if (!path)
        return;
    if (f.sidestep)
    {
        f.pathType = 1;
        x = static_cast<std::uint16_t>(PathGetEndPointX(path));
        y = static_cast<std::uint16_t>(PathGetEndPointY(path));
    }
    std::uint8_t m[16] = {id};
    WriteLe32(m + 1, monsterId);
    m[5] = mode;
    WriteLe16(m + 6, x);
    WriteLe16(m + 8, y);
    m[10] = parameter;
    m[11] = extra ? *extra : 0;
    m[12] = f.pathType;
    WriteLe16(m + 13, static_cast<std::uint16_t>(f.speed));
    m[15] = extra ? stepLimit : f.stepLimit;
    SCmdQueueMessage(client, m, sizeof m);
}

void sMonsterPathToUnit(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                        std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter,
                        const std::uint8_t* extra, std::uint8_t stepLimit)
{
    MonsterPathFields f{};
    DynamicPath* path = sMonsterPath(client, monsterId, &f);
    if (!path)
        return;
    // Only the plain form folds the sidestep types into one.
    if (f.sidestep && !extra)
        f.pathType = 2;
    std::uint8_t m[21] = {id};
    WriteLe32(m + 1, monsterId);
    m[5] = mode;
    WriteLe16(m + 6, static_cast<std::uint16_t>(PathGetX(path)));
    WriteLe16(m + 8, static_cast<std::uint16_t>(PathGetY(path)));
    m[10] = targetType;
    WriteLe32(m + 11, targetId);
    m[15] = parameter;
    m[16] = extra ? *extra : 0;
    m[17] = f.pathType;
    WriteLe16(m + 18, static_cast<std::uint16_t>(f.speed));
    m[20] = extra ? stepLimit : f.stepLimit;
    SCmdQueueMessage(client, m, sizeof m);
}

void sMonsterHead(std::uint8_t* m, std::uint8_t id, std::uint32_t monsterId, std::uint8_t event)
{
    m[0] = id;
    WriteLe32(m + 1, monsterId);
    m[5] = event;
}
} // namespace

void SCmdSendMonsterModeA(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                          std::uint16_t x, std::uint16_t y, std::uint8_t parameter)
{
    sMonsterPathToXY(client, id, monsterId, mode, x, y, parameter, nullptr, 0);
}

void SCmdSendMonsterModeAEx(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                            std::uint16_t x, std::uint16_t y, std::uint8_t parameter, std::uint8_t extra,
                            std::uint8_t stepLimit)
{
    sMonsterPathToXY(client, id, monsterId, mode, x, y, parameter, &extra, stepLimit);
}

void SCmdSendMonsterModeB(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                          std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter)
{
    sMonsterPathToUnit(client, id, monsterId, mode, targetType, targetId, parameter, nullptr, 0);
}

void SCmdSendMonsterModeBEx(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                            std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter,
                            std::uint8_t extra, std::uint8_t stepLimit)
{
    sMonsterPathToUnit(client, id, monsterId, mode, targetType, targetId, parameter, &extra, stepLimit);
}

void SCmdSendMonsterModeToXY(GameClient* client, std::uint32_t monsterId, std::uint8_t event, std::uint16_t x,
                             std::uint16_t y, std::uint8_t parameter, std::uint8_t second)
{
    std::uint8_t m[12] = {};
    sMonsterHead(m, SCMD_MONSTER_MODE_TO_XY, monsterId, event);
    WriteLe16(m + 6, x);
    WriteLe16(m + 8, y);
    m[10] = parameter;
    m[11] = second;
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendMonsterModeToUnit(GameClient* client, std::uint32_t monsterId, std::uint8_t event,
                               std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter)
{
    std::uint8_t m[12] = {};
    sMonsterHead(m, SCMD_MONSTER_MODE_TO_UNIT, monsterId, event);
    m[6] = targetType;
    WriteLe32(m + 7, targetId);
    m[11] = parameter;
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendMonsterModeToXYResync(GameClient* client, std::uint32_t monsterId, std::uint8_t event,
                                   std::uint16_t x, std::uint16_t y, std::uint8_t parameter, std::uint8_t second,
                                   std::uint16_t curX, std::uint16_t curY)
{
    std::uint8_t m[16] = {};
    sMonsterHead(m, SCMD_MONSTER_MODE_TO_XY_RESYNC, monsterId, event);
    WriteLe16(m + 6, x);
    WriteLe16(m + 8, y);
    m[10] = parameter;
    m[11] = second;
    WriteLe16(m + 12, curX);
    WriteLe16(m + 14, curY);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendMonsterModeToUnitResync(GameClient* client, std::uint32_t monsterId, std::uint8_t event,
                                     std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter,
                                     std::uint16_t curX, std::uint16_t curY)
{
    std::uint8_t m[16] = {};
    sMonsterHead(m, SCMD_MONSTER_MODE_TO_UNIT_RESYNC, monsterId, event);
    m[6] = targetType;
    WriteLe32(m + 7, targetId);
    m[11] = parameter;
    WriteLe16(m + 12, curX);
    WriteLe16(m + 14, curY);
    SCmdQueueMessage(client, m, sizeof m);
}

void SCmdSendMonsterMode7(GameClient* client, std::uint32_t monsterId, std::uint16_t x, std::uint16_t y,
                          std::uint8_t life128)
{
    std::uint8_t m[10] = {SCMD_MONSTER_MODE7};
    WriteLe32(m + 1, monsterId);
    WriteLe16(m + 5, x);
    WriteLe16(m + 7, y);
    m[9] = life128;
    SCmdQueueMessage(client, m, sizeof m);
}

std::uint8_t PlrMsgLifePercent(Unit* unit)
{
    const std::int64_t max = StatsGetUnitStat7(unit);
    if (max <= 0)
        return 100;
    const std::int64_t life = StatsGetUnitStat(unit, kStatLife, 0);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(life * 100 / max, 0, 100));
}

void PlrMsgSendModeMessage(SGAMEDATA* game, Unit* player, GameClient* client)
{
    if (!player || !client || player->mode >= PLAYER_MODE_COUNT)
        return;
    const PlrModeMessageRow& row = PlrMsgModeMessageTable[player->mode];
    const bool own = sIsOwn(player, client);
    switch (row.sender)
    {
    case PLRMSG_SENDER_TO_XY_OTHERS:
        if (own)
            return;
        [[fallthrough]];
    case PLRMSG_SENDER_TO_XY:
    case PLRMSG_SENDER_DYING:
        SCmdSendUnitModeToXY(client, SCMD_UNIT_MODE_TO_XY, UNIT_PLAYER, player->unitId, row.eventA, sX(player),
                             sY(player), player->frameEvent, PlrMsgLifePercent(player));
        // The dying player's own client also hears stat 175 (once, with its own message).
        if (row.sender == PLRMSG_SENDER_DYING && own && player->stats)
            PlrMsgSendStat(player, kStatGoldLost,
                           static_cast<std::uint32_t>(StatsGetUnitStat(player, kStatGoldLost, 0)), player);
        return;
    case PLRMSG_SENDER_MOVE:
    {
        if (own)
            return;
        Unit* target = sActionTarget(game, player);
        if (target && sClientHasRoom(client, UnitsGetRoom(target)))
            SCmdSendUnitModeToUnitResync(client, UNIT_PLAYER, player->unitId, row.eventB,
                                         static_cast<std::uint8_t>(target->unitType), target->unitId, sX(player),
                                         sY(player));
        else
            SCmdSendUnitModeToXYResync(client, SCMD_UNIT_MODE_TO_XY_RESYNC, UNIT_PLAYER, player->unitId,
                                       row.eventA, sTargetX(player), sTargetY(player), 0, sX(player), sY(player));
        return;
    }
    case PLRMSG_SENDER_SKILL:
    {
        Skill* skill = UnitsGetUsedSkill(player);
        if (!skill || (own && !(SkillsGetFlags(skill) & 0x10)))
            return;
        const auto id = static_cast<std::uint16_t>(SkillsGetSkillId(skill));
        const auto level = static_cast<std::uint8_t>(SkillsGetSkillLevel(player, skill, 1));
        Unit* target = sActionTarget(game, player);
        if (target && sClientHasRoom(client, UnitsGetRoom(target)))
            SCmdSendCastOnUnit(client, UNIT_PLAYER, player->unitId, static_cast<std::uint8_t>(target->unitType),
                               target->unitId, id, 0, level, 0);
        else
            SCmdSendCastAtXY(client, UNIT_PLAYER, player->unitId, sTargetX(player), sTargetY(player), id, 0, level,
                             0);
        return;
    }
    case PLRMSG_SENDER_RESYNC:
        SCmdSendUnitModeToXYResync(client, SCMD_UNIT_MODE_TO_XY_RESYNC, UNIT_PLAYER, player->unitId, row.eventA,
                                   sTargetX(player), sTargetY(player), player->frameEvent, sX(player), sY(player));
        return;
    default:
        return;
    }
}

void PlrMsgSendModeUpdate(SGAMEDATA* game, Unit* player, GameClient* client)
{
    if (player && (player->flags & UNITFLAG_MODE_CHANGED))
        PlrMsgSendModeMessage(game, player, client);
}

void PlrMsgSendModeEvent19(Unit* player, GameClient* client)
{
    SCmdSendUnitModeToXY(client, SCMD_UNIT_MODE_TO_XY, UNIT_PLAYER, player->unitId, 19, sX(player), sY(player),
                         player->frameEvent, PlrMsgLifePercent(player));
}

void PlrMsgSendPosition(Unit* unit, GameClient* client, std::uint8_t flag)
{
    SCmdSendUnitSetPosition(client, static_cast<std::uint8_t>(unit->unitType), unit->unitId, sX(unit), sY(unit),
                            flag);
}
