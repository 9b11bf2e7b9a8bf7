// The stat messages: a player's stats in the width their id names, a unit's stats, the short
// forms of gold and experience, and the unit messages of one word (a skill event, an overlay,
// a sound). The server encodes these records, the client and the test bot decode them
// (proto/message_codec.h).
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/server_messages.h"

// One of the local player's stats: SCMD_PLAYER_STAT_BYTE, _WORD or _DWORD by the value's
// width.
template <class V>
struct ProtoPlayerStat
{
    std::uint8_t stat = 0;
    V value = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.stat, m.value); }
};

// A unit's stat: SCMD_UNIT_STAT_BYTE, _WORD, _DWORD (set) and the _ALT forms (add) by width.
template <class V>
struct ProtoUnitStat
{
    std::uint8_t stat = 0;
    std::uint32_t unitId = 0;
    V value = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.stat, m.unitId, m.value); }
};

// Gold's and experience's short forms: a change of one or two bytes, or the new whole value.
template <class V>
struct ProtoStatChange
{
    V value = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.value); }
};

struct ProtoSetPlayerStat
{
    static constexpr std::uint8_t kId = SCMD_SET_PLAYER_STAT;
    std::uint32_t playerId = 0;
    std::uint8_t stat = 0;
    std::uint32_t value = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.playerId, m.stat, m.value); }
};

// A unit and one word: SCMD_SKILL_EVENT, SCMD_UNIT_OVERLAY and SCMD_UNIT_PLAY_SOUND.
struct ProtoUnitWord
{
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint16_t word = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.word); }
};
