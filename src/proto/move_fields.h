// The movement and mode messages of players, monsters and casts: the server encodes these
// records, the client and the test bot decode them (proto/message_codec.h). Forms that
// several ids share take their id from the sender.
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/server_messages.h"

struct ProtoUnitModeBytes
{
    static constexpr std::uint8_t kId = SCMD_UNIT_MODE_BYTES;
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t event = 0, first = 0, second = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.event, m.first, m.second); }
};

// SCMD_UNIT_MODE_TO_XY and the player mode senders' other ids of the same form.
struct ProtoUnitModeToXY
{
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t event = 0;
    std::uint16_t x = 0, y = 0;
    std::uint8_t third = 0, life = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.unitType, m.unitId, m.event, m.x, m.y, m.third, m.life);
    }
};

struct ProtoUnitModeToUnit
{
    static constexpr std::uint8_t kId = SCMD_UNIT_MODE_TO_UNIT;
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t event = 0, targetType = 0;
    std::uint32_t targetId = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.unitType, m.unitId, m.event, m.targetType, m.targetId);
    }
};

// The point form with where the unit stands now (SCMD_UNIT_MODE_TO_XY_RESYNC and its kin).
struct ProtoUnitModeToXYResync
{
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t event = 0;
    std::uint16_t x = 0, y = 0;
    std::uint8_t third = 0;
    std::uint16_t curX = 0, curY = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.unitType, m.unitId, m.event, m.x, m.y, m.third, m.curX, m.curY);
    }
};

struct ProtoUnitModeToUnitResync
{
    static constexpr std::uint8_t kId = SCMD_UNIT_MODE_TO_UNIT_RESYNC;
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t event = 0, targetType = 0;
    std::uint32_t targetId = 0;
    std::uint16_t curX = 0, curY = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.unitType, m.unitId, m.event, m.targetType, m.targetId, m.curX, m.curY);
    }
};

// A cast at a point: SCMD_UNIT_CAST_AT_XY, or SCMD_SKILL_CAST_AT_XY when queued.
struct ProtoCastAtXY
{
    std::uint8_t casterType = 0;
    std::uint32_t casterId = 0, skill = 0;
    std::uint8_t level = 0;
    std::uint16_t x = 0, y = 0, extra = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.casterType, m.casterId, m.skill, m.level, m.x, m.y, m.extra);
    }
};

// A cast on a unit: SCMD_UNIT_CAST_ON_UNIT, or SCMD_SKILL_CAST_ON_UNIT when queued.
struct ProtoCastOnUnit
{
    std::uint8_t casterType = 0;
    std::uint32_t casterId = 0;
    std::uint16_t skill = 0;
    std::uint8_t level = 0, targetType = 0;
    std::uint32_t targetId = 0;
    std::uint16_t extra = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.casterType, m.casterId, m.skill, m.level, m.targetType, m.targetId, m.extra);
    }
};

// A monster's path toward a point (SCMD_MONSTER_PATH_TO_XY and its kin).
struct ProtoMonsterPathToXY
{
    std::uint32_t monsterId = 0;
    std::uint8_t mode = 0;
    std::uint16_t x = 0, y = 0;
    std::uint8_t parameter = 0, extra = 0, pathType = 0;
    std::uint16_t speed = 0;
    std::uint8_t stepLimit = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.monsterId, m.mode, m.x, m.y, m.parameter, m.extra, m.pathType, m.speed, m.stepLimit);
    }
};

// A monster's path toward a unit, from where its path stands (SCMD_MONSTER_PATH_TO_UNIT and
// its kin).
struct ProtoMonsterPathToUnit
{
    std::uint32_t monsterId = 0;
    std::uint8_t mode = 0;
    std::uint16_t x = 0, y = 0;
    std::uint8_t targetType = 0;
    std::uint32_t targetId = 0;
    std::uint8_t parameter = 0, extra = 0, pathType = 0;
    std::uint16_t speed = 0;
    std::uint8_t stepLimit = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.monsterId, m.mode, m.x, m.y, m.targetType, m.targetId, m.parameter, m.extra, m.pathType, m.speed,
           m.stepLimit);
    }
};

struct ProtoMonsterModeToXY
{
    static constexpr std::uint8_t kId = SCMD_MONSTER_MODE_TO_XY;
    std::uint32_t monsterId = 0;
    std::uint8_t event = 0;
    std::uint16_t x = 0, y = 0;
    std::uint8_t parameter = 0, second = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.monsterId, m.event, m.x, m.y, m.parameter, m.second); }
};

struct ProtoMonsterModeToUnit
{
    static constexpr std::uint8_t kId = SCMD_MONSTER_MODE_TO_UNIT;
    std::uint32_t monsterId = 0;
    std::uint8_t event = 0, targetType = 0;
    std::uint32_t targetId = 0;
    std::uint8_t parameter = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.monsterId, m.event, m.targetType, m.targetId, m.parameter);
    }
};

struct ProtoMonsterModeToXYResync
{
    static constexpr std::uint8_t kId = SCMD_MONSTER_MODE_TO_XY_RESYNC;
    std::uint32_t monsterId = 0;
    std::uint8_t event = 0;
    std::uint16_t x = 0, y = 0;
    std::uint8_t parameter = 0, second = 0;
    std::uint16_t curX = 0, curY = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.monsterId, m.event, m.x, m.y, m.parameter, m.second, m.curX, m.curY);
    }
};

struct ProtoMonsterModeToUnitResync
{
    static constexpr std::uint8_t kId = SCMD_MONSTER_MODE_TO_UNIT_RESYNC;
    std::uint32_t monsterId = 0;
    std::uint8_t event = 0, targetType = 0;
    std::uint32_t targetId = 0;
    std::uint8_t parameter = 0;
    std::uint16_t curX = 0, curY = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.monsterId, m.event, m.targetType, m.targetId, m.parameter, m.curX, m.curY);
    }
};

struct ProtoMonsterMode7
{
    static constexpr std::uint8_t kId = SCMD_MONSTER_MODE7;
    std::uint32_t monsterId = 0;
    std::uint16_t x = 0, y = 0;
    std::uint8_t life = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.monsterId, m.x, m.y, m.life); }
};

// A unit placed where it stands (a warp, a placement, a correction).
struct ProtoUnitSetPosition
{
    static constexpr std::uint8_t kId = SCMD_UNIT_SET_POSITION;
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint16_t x = 0, y = 0;
    std::uint8_t flag = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.x, m.y, m.flag); }
};
