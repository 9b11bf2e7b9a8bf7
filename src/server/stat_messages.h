// Messages that keep a client's copy of stats and skills current: the packed status of
// its own player, gold and experience deltas, stat values of players and other units,
// skills and a few skill side messages. Every builder queues on the client.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"
#include "proto/stream_messages.h"

struct GameClient;
struct SGAMEDATA;
struct Unit;

// A skill list longer than this would not fit one output block.
inline constexpr std::uint32_t BASE_SKILL_LIST_MAX = 168;

using BaseSkillEntry = ProtoBaseSkill;

// The packed status forms; life, mana and stamina are whole points (15 bits).
using PlayerStatusFields = ProtoPlayerStatus;
void SCmdSendPlayerStatusPacked(GameClient* client, const PlayerStatusFields& f);
void SCmdSendPlayerStatusPacked2(GameClient* client, const PlayerStatusFields& f);
void SCmdSendPlayerStaminaPacked(GameClient* client, const PlayerStatusFields& f);

void SCmdSendStat14AddByte(GameClient* client, std::uint32_t newValue, std::uint32_t oldValue);
void SCmdSendStat13(GameClient* client, std::uint32_t newValue, std::uint32_t oldValue);
void SCmdSendPlayerStat(GameClient* client, std::uint8_t stat, std::uint32_t value);
void SCmdSendSetPlayerStat(GameClient* client, std::uint32_t playerId, std::uint8_t stat, std::uint32_t value);
void SCmdSendUnitStat(GameClient* client, const Unit* unit, std::uint8_t stat, std::uint32_t value);
void SCmdSendUnitStatChange(GameClient* client, const Unit* unit, std::uint8_t stat, std::uint32_t oldValue,
                            std::uint32_t newValue);
void SCmdSendSetUnitSkill(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t skill,
                          std::uint8_t baseLevel, std::uint8_t bonusLevels, std::uint8_t flag);
void SCmdSendSetSkillQuantity(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t skill,
                              std::uint8_t quantity, std::uint8_t dead);
void SCmdSendSetActiveSkill(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t side,
                            std::uint16_t skill, std::uint32_t itemId);
// Entries beyond BASE_SKILL_LIST_MAX are not sent.
void SCmdSendBaseSkillList(GameClient* client, std::uint32_t unitId, const BaseSkillEntry* entries,
                           std::uint32_t count);
void SCmdSendSkillMissileEffect(GameClient* client, std::uint8_t value, std::uint16_t skill, std::uint16_t second,
                                std::uint8_t sourceType, std::uint32_t sourceId, std::uint8_t targetType,
                                std::uint32_t targetId, std::uint32_t value1, std::uint32_t value2);
void SCmdSendPreloadMonster(GameClient* client, std::uint16_t monsterClass);
void SCmdSendSkillEvent(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t skill);
void SCmdSendUnitLife(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t life128);
void SCmdSendUnitOverlay(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t overlay);
void SCmdSendUnitPlaySound(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t sound);

// A stat of the unit for the receiving player's client: its own form when the unit is that
// player, else 0x20 about the unit. Nothing when the receiver has no client.
void PlrMsgSendStat(Unit* unit, std::int32_t stat, std::uint32_t value, Unit* receiver);
// Another player's base stats (speed, level, strength, energy) for a client that starts to see it.
void PlrMsgSendBaseStats(Unit* player, GameClient* client);

// The own player's status when it changed enough, then gold and experience deltas.
// 1 when it ran to the end, 0 when it sent nothing.
int PlrMsgSendPlayerState(SGAMEDATA* game, GameClient* client, Unit* player, int forced);
