// The pets', the merchants', the stores' and the trade's messages and a unit's state set or ended:
// the server encodes these records, the client and the test bot decode them
// (proto/message_codec.h).
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/server_messages.h"

// A pet in the roster, added (or updated) or removed.
struct ProtoPetInfo
{
    static constexpr std::uint8_t kId = SCMD_PET_INFO;
    std::uint8_t added = 0, petType = 0;
    std::uint16_t monsterClass = 0;
    std::uint32_t ownerId = 0, monsterId = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.added, m.petType, m.monsterClass, m.ownerId, m.monsterId);
    }
};

// A hireling's own form of the pet's arrival, with two words of its data.
struct ProtoAddPet
{
    static constexpr std::uint8_t kId = SCMD_ADD_PET;
    std::uint8_t petType = 0;
    std::uint16_t monsterClass = 0;
    std::uint32_t ownerId = 0, monsterId = 0, data0 = 0, data1 = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.petType, m.monsterClass, m.ownerId, m.monsterId, m.data0, m.data1);
    }
};

struct ProtoNpcMerchantValue
{
    static constexpr std::uint8_t kId = SCMD_NPC_MERCHANT_VALUE;
    std::uint16_t nameId = 0;
    std::uint32_t amount = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.nameId, m.amount); }
};

struct ProtoTradeRequest
{
    static constexpr std::uint8_t kId = SCMD_TRADE_REQUEST;
    ProtoName<16> otherName;
    std::uint32_t otherId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.otherName, m.otherId); }
};

// A unit's state set (SCMD_UNIT_STATE_SET) or ended (SCMD_UNIT_STATE_END), without stats.
struct ProtoUnitState
{
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t state = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.state); }
};

// A hireling on offer in the NPC's hire list.
struct ProtoNpcHireInfo
{
    static constexpr std::uint8_t kId = SCMD_NPC_HIRE_INFO;
    std::uint16_t nameId = 0;
    std::uint32_t seed = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.nameId, m.seed); }
};

// A store's answer to a purchase, sale, repair or hire: the unit it concerns and the gold
// the player has after it.
struct ProtoNpcTransaction
{
    static constexpr std::uint8_t kId = SCMD_NPC_TRANSACTION;
    std::uint8_t kind = 0, result = 0;
    ProtoPad<4> unused;
    std::uint32_t unitId = 0, gold = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.kind, m.result, m.unused, m.unitId, m.gold); }
};

struct ProtoTradeAction
{
    static constexpr std::uint8_t kId = SCMD_TRADE_ACTION;
    std::uint8_t code = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.code); }
};

// The gold on the trade screen: side 1 the player's own offer as the server took it.
struct ProtoTradeGold
{
    static constexpr std::uint8_t kId = SCMD_TRADE_GOLD;
    std::uint8_t side = 0;
    std::uint32_t amount = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.side, m.amount); }
};
