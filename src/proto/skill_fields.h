// A unit's skills as the server tells them: a skill's levels, its quantity, the hand's skill,
// a missile skill's progress event, a unit's life, and a missile the client makes itself. The
// server encodes these records and the client decodes them.
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/server_messages.h"

// The flag is the caller's (the client sets it on the skill with the levels).
struct ProtoSetUnitSkill
{
    static constexpr std::uint8_t kId = SCMD_SET_UNIT_SKILL;
    std::uint8_t unitType = 0, flag = 0;
    std::uint32_t unitId = 0;
    std::uint16_t skill = 0;
    std::uint8_t baseLevel = 0, bonusLevels = 0;
    ProtoPad<1> zero;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.unitType, m.flag, m.unitId, m.skill, m.baseLevel, m.bonusLevels, m.zero);
    }
};

// A quantity the client drops when the unit is dead (state 7).
struct ProtoSetSkillQuantity
{
    static constexpr std::uint8_t kId = SCMD_SET_SKILL_QUANTITY;
    std::uint8_t unitType = 0;
    ProtoPad<1> zero;
    std::uint32_t unitId = 0;
    std::uint16_t skill = 0;
    std::uint8_t quantity = 0;
    ProtoPad<1> zero2;
    std::uint8_t dead = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.unitType, m.zero, m.unitId, m.skill, m.quantity, m.zero2, m.dead);
    }
};

// The hand's skill (side 1 left, 0 right) and the item that grants it (all bits set for none).
struct ProtoSetActiveSkill
{
    static constexpr std::uint8_t kId = SCMD_SET_ACTIVE_SKILL;
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t side = 0;
    std::uint16_t skill = 0;
    std::uint32_t itemId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.side, m.skill, m.itemId); }
};

// A missile skill's progress event from its source to a target unit or a point.
struct ProtoSkillMissileEffect
{
    static constexpr std::uint8_t kId = SCMD_SKILL_MISSILE_EFFECT;
    std::uint8_t value = 0;
    std::uint16_t skill = 0, level = 0;
    std::uint8_t sourceType = 0;
    std::uint32_t sourceId = 0;
    std::uint8_t targetType = 0;
    std::uint32_t targetId = 0, x = 0, y = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.value, m.skill, m.level, m.sourceType, m.sourceId, m.targetType, m.targetId, m.x, m.y);
    }
};

// A missile the client makes: the target point only while it moves (both 0 else), the frame
// counter, the owner, the level's low byte and the pierces left.
struct ProtoAddMissile
{
    static constexpr std::uint8_t kId = SCMD_ADD_MISSILE;
    ProtoPad<4> zero;
    std::uint16_t missileClass = 0;
    std::uint32_t x = 0, y = 0, targetX = 0, targetY = 0;
    std::uint16_t frame = 0;
    std::uint8_t ownerType = 0;
    std::uint32_t ownerId = 0;
    std::uint8_t level = 0, pierces = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.zero, m.missileClass, m.x, m.y, m.targetX, m.targetY, m.frame, m.ownerType, m.ownerId, m.level,
           m.pierces);
    }
};
static_assert(ProtoFixedSize<ProtoAddMissile>() == SCMD_ADD_MISSILE_SIZE);

// A unit's life in 128ths of its maximum.
struct ProtoUnitLife
{
    static constexpr std::uint8_t kId = SCMD_UNIT_LIFE;
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t life128 = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.life128); }
};
