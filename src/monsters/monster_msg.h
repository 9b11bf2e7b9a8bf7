// What a client that sees a monster is told of it each frame: its position correction, the
// message of its current mode, its queued news, store items, sound, life, states, overlays
// and champion attributes. The monster unit type's update hook.
#pragma once

#include <cstdint>

struct GameClient;
struct SGAMEDATA;
struct Unit;

// Mode event codes by monster mode: [mode][0] aiming at a point, [mode][1] at a unit.
extern const std::uint8_t MonsterMsgModeEvents[16][2];
inline constexpr std::uint8_t MONSTER_LIFE_EVENT = 19;

void MonsterMsgSendMonsterState(SGAMEDATA* game, Unit* unit, GameClient* client, int noStates);
void MonsterMsgSendModeMessages(SGAMEDATA* game, Unit* unit, GameClient* client);
// The life in 128ths less 1 above 1 (full life is 127), bit 0x80 for a monster of type flag 0x100.
std::uint8_t MonsterMsgLifeByte(Unit* unit);
void SCmdSendMonsterAttributes(GameClient* client, std::uint32_t monsterId, std::uint8_t kind,
                               std::uint16_t nameId, std::uint16_t modifiers, std::uint16_t third,
                               std::uint16_t champion);
