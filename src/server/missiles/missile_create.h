// Making missiles on the server: the parameter block every caller fills, the one creator,
// the set-up of a new missile unit, the message that tells a client about it, and freeing.
// What a missile does once it lives is missile_modes.h's.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"

struct GameClient;
struct SGAMEDATA;
struct Unit;

enum MissileCreateFlag : std::uint32_t
{
    MISSILE_CREATE_AT_POINT = 0x1,       // start at (sourceX, sourceY), not at the source unit
    MISSILE_CREATE_TARGET_OFFSET = 0x2,  // target = start + (targetX, targetY)
    MISSILE_CREATE_VELOCITY = 0x4,       // velocity from the block, in whole units
    MISSILE_CREATE_LOOPS = 0x8,          // life lengthened by the row's sub-loop times loopCount
    MISSILE_CREATE_FINE_VELOCITY = 0x10, // the block's velocity is already in 1/256 units
    MISSILE_CREATE_TARGET_POINT = 0x20,  // target = (targetX, targetY)
    MISSILE_CREATE_START_FRAME = 0x200,  // life shortened by startFrame
    MISSILE_CREATE_FRAMES_TO_TARGET = 0x400,
    MISSILE_CREATE_ACTIVATE = 0x800,  // activation delay from the block
    MISSILE_CREATE_TO_HIT = 0x1000,   // stat 19 from the block
    MISSILE_CREATE_LIFETIME = 0x8000, // lifetime from the block
    MISSILE_CREATE_MISSILE_FLAG2 = 0x10000,
};

// Zero it, then fill only what the flags ask for.
struct MissileCreateParams
{
    std::uint32_t flags;
    Unit* owner;  // a player or a monster
    Unit* source; // whose position is the start without MISSILE_CREATE_AT_POINT
    Unit* target;
    std::int32_t classId;
    std::int32_t sourceX, sourceY;
    std::int32_t targetX, targetY;
    std::int32_t velocity;
    std::int32_t skill;
    std::int32_t level;
    std::int32_t loopCount;
    std::int32_t startFrame;
    std::int32_t activateDelay;
    std::int32_t toHit;
    std::int32_t lifetime;
    void (*callback)(Unit* missile, std::uint32_t value); // before skill, level and damage are set
    std::uint32_t callbackValue;
};

// Targets farther than this along either axis are refused for a moving missile.
inline constexpr std::int32_t MISSILE_MAX_TARGET_DISTANCE = 99;
// Live missiles a game may hold; bursts that would make missiles without end stop here.
inline constexpr std::uint32_t MISSILE_MAX_PER_GAME = 4096;
// A missile pierces at most this many units.
inline constexpr std::int32_t MISSILE_MAX_PIERCE = 4;

// Null, with nothing created, for any refusal.
Unit* MissilesCreateMissile(SGAMEDATA* game, const MissileCreateParams* params);
// The unit creator's set-up of every new missile unit: its data and its frame event.
int MissilesInitMissileUnit(SGAMEDATA* game, Unit* unit, std::uint32_t unitId);
// Fills the 32-byte add-missile message; false for a missile the clients are not told of.
bool MissilesBuildAddMissile(SGAMEDATA* game, Unit* missile, std::int32_t sendTarget,
                             std::uint8_t out[SCMD_ADD_MISSILE_SIZE]);
void MissilesSendMissileToClient(GameClient* client, SGAMEDATA* game, Unit* missile, std::int32_t sendTarget);
void MissilesFreeMissileData(SGAMEDATA* game, Unit* missile);
void MissilesFreeAllMissiles(SGAMEDATA* game);

// The missile unit type's hooks and the missile event handler; GameServerInit calls it.
void MissilesInstall();
