// The game flow's messages: the game's flags and act, the day's time, rooms and units coming
// into view, the roster, links and the objects' owners. The server encodes these records and
// the client and the test bot decode them (proto/message_codec.h).
#pragma once

#include <cstdint>

#include "net/net_core.h"
#include "proto/message_codec.h"
#include "proto/server_messages.h"

struct ProtoGameFlags
{
    static constexpr std::uint8_t kId = SCMD_GAME_FLAGS;
    std::uint8_t difficulty = 0;
    std::uint32_t options = 0; // the game's option word (the arena's flags)
    std::uint8_t expansion = 0, ladder = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.difficulty, m.options, m.expansion, m.ladder); }
};

struct ProtoLoadAct
{
    static constexpr std::uint8_t kId = SCMD_LOAD_ACT;
    std::uint8_t act = 0;
    std::uint32_t initSeed = 0;
    std::uint16_t levelValue = 0;
    std::uint32_t objectSeed = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.act, m.initSeed, m.levelValue, m.objectSeed); }
};

struct ProtoEnvTime
{
    static constexpr std::uint8_t kId = SCMD_ENV_TIME;
    std::uint32_t period = 0, elapsed = 0;
    std::uint8_t alternate = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.period, m.elapsed, m.alternate); }
};

// A room taken into view (SCMD_ADD_ROOM) or out of it (SCMD_REMOVE_ROOM).
struct ProtoRoom
{
    std::uint16_t tileX = 0, tileY = 0;
    std::uint8_t levelId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.tileX, m.tileY, m.levelId); }
};

struct ProtoAddTileUnit
{
    static constexpr std::uint8_t kId = SCMD_ADD_TILE_UNIT;
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t classByte = 0;
    std::uint16_t x = 0, y = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.classByte, m.x, m.y); }
};

// A unit named by its type and id under one of several ids (removed, assigned, ...).
struct ProtoUnitRef
{
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId); }
};

struct ProtoPlayerDataValue
{
    static constexpr std::uint8_t kId = SCMD_PLAYER_DATA_VALUE;
    std::uint32_t portalMask = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.portalMask); }
};

// A hotkey's skill word: the skill in the low 12 bits, bit 15 for the left hand; all bits set
// for an empty key.
struct ProtoSkillHotkey
{
    static constexpr std::uint8_t kId = SCMD_SKILL_HOTKEY;
    std::uint8_t slot = 0;
    std::uint16_t skillWord = 0;
    std::uint32_t itemId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.slot, m.skillWord, m.itemId); }
};

struct ProtoRosterRemovePlayer
{
    static constexpr std::uint8_t kId = SCMD_ROSTER_REMOVE_PLAYER;
    std::uint32_t playerId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.playerId); }
};

struct ProtoRosterValue
{
    static constexpr std::uint8_t kId = SCMD_ROSTER_VALUE;
    std::uint32_t playerId = 0;
    std::uint16_t score = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.playerId, m.score); }
};

// Two units linked or unlinked: the roster's link (SCMD_ROSTER_LINK) and a pet's or
// hireling's link to its owner (SCMD_LINK_UNITS).
struct ProtoLink
{
    std::uint8_t flag = 0;
    std::uint32_t ownerId = 0, unitId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.flag, m.ownerId, m.unitId); }
};

struct ProtoMonsterValue
{
    static constexpr std::uint8_t kId = SCMD_MONSTER_VALUE;
    std::uint32_t monsterId = 0;
    std::uint16_t monsterClass = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.monsterId, m.monsterClass); }
};

struct ProtoReloadActGfx
{
    static constexpr std::uint8_t kId = SCMD_RELOAD_ACT_GFX;
    ProtoPad<4> unused;
    static constexpr void Fields(auto& io, auto& m) { io(m.unused); }
};

struct ProtoPong
{
    static constexpr std::uint8_t kId = SCMD_PONG;
    ProtoPad<32> unused;
    static constexpr void Fields(auto& io, auto& m) { io(m.unused); }
};

struct ProtoRosterPlayerInfo
{
    static constexpr std::uint8_t kId = SCMD_ROSTER_PLAYER_INFO;
    std::uint32_t playerId = 0;
    std::uint16_t partyId = 0, level = 0, relationFlags = 0, relationState = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.playerId, m.partyId, m.level, m.relationFlags, m.relationState);
    }
};

struct ProtoAddPlayer
{
    static constexpr std::uint8_t kId = SCMD_ADD_PLAYER;
    std::uint32_t playerId = 0;
    std::uint8_t charClass = 0;
    ProtoName<16> name;
    std::uint16_t x = 0, y = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.playerId, m.charClass, m.name, m.x, m.y); }
};

struct ProtoAddObject
{
    static constexpr std::uint8_t kId = SCMD_ADD_OBJECT;
    std::uint8_t unitType = 2;
    std::uint32_t objectId = 0;
    std::uint16_t objectClass = 0, x = 0, y = 0;
    std::uint8_t mode = 0, interaction = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.unitType, m.objectId, m.objectClass, m.x, m.y, m.mode, m.interaction);
    }
};

struct ProtoObjectOwnerState
{
    static constexpr std::uint8_t kId = SCMD_OBJECT_OWNER_STATE;
    std::uint8_t flagByte = 0, ownerState = 0;
    std::uint32_t objectId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.flagByte, m.ownerState, m.objectId); }
};

struct ProtoObjectOwnerName
{
    static constexpr std::uint8_t kId = SCMD_OBJECT_OWNER_NAME;
    std::uint32_t ownerId = 0;
    ProtoName<16> ownerName;
    std::uint32_t objectId = 0, linkedId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.ownerId, m.ownerName, m.objectId, m.linkedId); }
};

// The fixed head of SCMD_ROSTER_ADD_PLAYER; two NUL-ended texts follow it (the save dword's
// bytes as a text of at most 4, then the save text), and length counts the whole message.
struct ProtoRosterAddPlayerHead
{
    static constexpr std::uint8_t kId = SCMD_ROSTER_ADD_PLAYER;
    std::uint16_t length = 0;
    std::uint32_t playerId = 0;
    std::uint8_t charClass = 0;
    ProtoName<16> name;
    std::uint16_t level = 0, partyId = 0, word28 = 0, word30 = 0, saveWord = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.length, m.playerId, m.charClass, m.name, m.level, m.partyId, m.word28, m.word30, m.saveWord);
    }
};
