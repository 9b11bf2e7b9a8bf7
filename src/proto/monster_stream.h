// A monster's arrival (0xAC): the fixed head of proto/monster_fields.h, then a bit stream of
// its mode, components, the unique's and the owner's parts and its stats. The widths of the
// components come from the class's variant counts, those of the stats from the stat table;
// the server's builder writes with ProtoWriteAddMonster and the client and the test bot read
// with ProtoReadAddMonster, which reads no byte past the smaller of the message's own length
// and the bytes present.
#pragma once

#include <cstdint>
#include <vector>

#include "proto/monster_fields.h"

inline constexpr int PROTO_ADD_MONSTER_HEAD = static_cast<int>(ProtoFixedSize<ProtoAddMonsterHead>());
inline constexpr std::uint32_t PROTO_ADD_MONSTER_MAX_STREAM = 244;
inline constexpr int PROTO_MONSTER_COMPONENTS = 16;
// The reader keeps this many modifier ids; the writer sends up to the first zero of nine.
inline constexpr int PROTO_ADD_MONSTER_MAX_MODIFIERS = 8;

struct ProtoAddMonsterStat
{
    std::uint16_t stat = 0;
    std::int32_t param = 0, value = 0;
    // The row's send widths; the reader fills them from the table.
    std::uint8_t paramBits = 0, valueBits = 0;
};

struct ProtoAddMonster
{
    std::uint32_t id = 0, classId = 0;
    std::uint16_t x = 0, y = 0;
    std::uint8_t life128 = 0;
    std::uint32_t flagValue = 0; // the mode as sent (4 bits)
    bool hasComponents = false;
    std::uint8_t components[PROTO_MONSTER_COMPONENTS] = {};
    // Variants of each component in the class: the writer's widths (the reader takes the row's).
    std::uint8_t componentVariants[PROTO_MONSTER_COMPONENTS] = {};
    bool special = false;
    std::uint32_t specialFlags = 0; // of 2, 4, 8, 16 and 64
    std::uint16_t nameSeed = 0;     // sent when flag 2 is set
    std::uint8_t modifiers[9] = {};
    std::uint16_t specialNumber = 0;
    bool hasLink = false;
    std::int32_t linkValue = -1;
    bool hasOwner = false;
    std::uint32_t ownerId = 0; // 31 bits
    std::vector<ProtoAddMonsterStat> stats;
};

enum class ProtoAddMonsterResult
{
    Ok,
    Short,   // the header or the stream ends before its last field
    NoClass, // the class lacks its monstats or monstats2 row; the head and the mode are read
};

// The bits of a component with this many variants.
int ProtoMonsterComponentBits(std::uint32_t variants);

// Head and stream at out (head + PROTO_ADD_MONSTER_MAX_STREAM of room); the size. A stat
// without value bits is left out.
std::uint32_t ProtoWriteAddMonster(const ProtoAddMonster& mon, std::uint8_t* out);
ProtoAddMonsterResult ProtoReadAddMonster(const std::uint8_t* m, int length, ProtoAddMonster* out);
