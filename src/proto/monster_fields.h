// Monster messages beside the mode forms (proto/move_fields.h) and the arrival's stream: the
// unique attributes and the class a client should load ahead. The server encodes these
// records; the client and the test bot decode them.
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/server_messages.h"

// A unique monster's name seed, its first three modifier ids and whether it is named as a
// champion; only kind 1 is read.
struct ProtoMonsterAttributes
{
    static constexpr std::uint8_t kId = SCMD_MONSTER_ATTRIBUTES;
    std::uint32_t monsterId = 0;
    std::uint8_t kind = 0;
    std::uint16_t nameSeed = 0;
    std::uint8_t modifier1 = 0, modifier2 = 0, modifier3 = 0, spare = 0;
    std::uint16_t champion = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.monsterId, m.kind, m.nameSeed, m.modifier1, m.modifier2, m.modifier3, m.spare, m.champion);
    }
};

// The head of a monster's arrival: the bit stream (mode, components, the unique's and owner's
// parts, the stats) follows and runs to the length named here. Which of its fields come, and
// how wide, depends on bits read before them and on the class's rows, so the stream keeps its
// bit reader and writer.
struct ProtoAddMonsterHead
{
    static constexpr std::uint8_t kId = SCMD_ADD_MONSTER;
    std::uint32_t monsterId = 0;
    std::uint16_t monsterClass = 0, x = 0, y = 0;
    std::uint8_t life128 = 0, length = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.monsterId, m.monsterClass, m.x, m.y, m.life128, m.length);
    }
};

struct ProtoPreloadMonster
{
    static constexpr std::uint8_t kId = SCMD_PRELOAD_MONSTER;
    std::uint16_t monsterClass = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.monsterClass); }
};
