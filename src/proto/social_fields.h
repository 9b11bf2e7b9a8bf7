// The party and relation messages: the server encodes these records, the client's roster
// decodes them (proto/message_codec.h).
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/server_messages.h"

// A party member's life in percent and level; isPlayer 0 for a member's pet.
struct ProtoPartyMemberUpdate
{
    static constexpr std::uint8_t kId = SCMD_PARTY_MEMBER_UPDATE;
    std::uint8_t isPlayer = 0;
    std::uint16_t lifePercent = 0;
    std::uint32_t unitId = 0;
    std::uint16_t level = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.isPlayer, m.lifePercent, m.unitId, m.level); }
};

struct ProtoPartyMemberPosition
{
    static constexpr std::uint8_t kId = SCMD_PARTY_MEMBER_POSITION;
    std::uint32_t unitId = 0, x = 0, y = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitId, m.x, m.y); }
};

struct ProtoAssignPlayerToParty
{
    static constexpr std::uint8_t kId = SCMD_ASSIGN_PLAYER_TO_PARTY;
    std::uint32_t playerId = 0;
    std::uint16_t partyId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.playerId, m.partyId); }
};

struct ProtoPlayerPartyState
{
    static constexpr std::uint8_t kId = SCMD_PLAYER_PARTY_STATE;
    std::uint32_t otherId = 0;
    std::uint8_t state = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.otherId, m.state); }
};

struct ProtoPlayerRelation
{
    static constexpr std::uint8_t kId = SCMD_PLAYER_RELATION;
    std::uint32_t keeperId = 0, otherId = 0;
    std::uint16_t flags = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.keeperId, m.otherId, m.flags); }
};
