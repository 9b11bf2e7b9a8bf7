// Unit mode and movement messages: the generic unit forms that start a mode on a client's
// copy of a unit (toward a point or a unit, with or without the unit's true position), the
// skill cast forms, and the choice of message for each player mode.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"

struct GameClient;
struct SGAMEDATA;
struct Unit;

void SCmdSendUnitModeBytes(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t event,
                           std::uint8_t first, std::uint8_t second);
void SCmdSendUnitModeToXY(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId,
                          std::uint8_t event, std::uint16_t x, std::uint16_t y, std::uint8_t third,
                          std::uint8_t life);
void SCmdSendUnitModeToUnit(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t event,
                            std::uint8_t targetType, std::uint32_t targetId);
void SCmdSendUnitModeToXYResync(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId,
                                std::uint8_t event, std::uint16_t x, std::uint16_t y, std::uint8_t third,
                                std::uint16_t curX, std::uint16_t curY);
void SCmdSendUnitModeToUnitResync(GameClient* client, std::uint8_t unitType, std::uint32_t unitId,
                                  std::uint8_t event, std::uint8_t targetType, std::uint32_t targetId,
                                  std::uint16_t curX, std::uint16_t curY);
// A target the client cannot see (missing rooms) goes as the at-point form toward the
// target's path target.
void SCmdSendCastOnUnit(GameClient* client, std::uint8_t casterType, std::uint32_t casterId,
                        std::uint8_t targetType, std::uint32_t targetId, std::uint16_t skill, std::uint16_t extra,
                        std::uint8_t level, int queued);
void SCmdSendCastAtXY(GameClient* client, std::uint8_t casterType, std::uint32_t casterId, std::uint16_t x,
                      std::uint16_t y, std::uint32_t skill, std::uint16_t extra, std::uint8_t level, int queued);

// Monster path forms: the path type, speed and step limit come from the monster itself,
// looked up in the client's game (nothing is sent when it is gone). The point form aims
// a sidestep path at its last point; the plain forms send the path's own step limit, the
// extra-byte forms the caller's with its extra byte.
void SCmdSendMonsterModeA(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                          std::uint16_t x, std::uint16_t y, std::uint8_t parameter);
void SCmdSendMonsterModeAEx(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                            std::uint16_t x, std::uint16_t y, std::uint8_t parameter, std::uint8_t extra,
                            std::uint8_t stepLimit);
void SCmdSendMonsterModeB(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                          std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter);
void SCmdSendMonsterModeBEx(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                            std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter,
                            std::uint8_t extra, std::uint8_t stepLimit);
void SCmdSendMonsterModeToXY(GameClient* client, std::uint32_t monsterId, std::uint8_t event, std::uint16_t x,
                             std::uint16_t y, std::uint8_t parameter, std::uint8_t second);
void SCmdSendMonsterModeToUnit(GameClient* client, std::uint32_t monsterId, std::uint8_t event,
                               std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter);
void SCmdSendMonsterModeToXYResync(GameClient* client, std::uint32_t monsterId, std::uint8_t event,
                                   std::uint16_t x, std::uint16_t y, std::uint8_t parameter, std::uint8_t second,
                                   std::uint16_t curX, std::uint16_t curY);
void SCmdSendMonsterModeToUnitResync(GameClient* client, std::uint32_t monsterId, std::uint8_t event,
                                     std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter,
                                     std::uint16_t curX, std::uint16_t curY);
void SCmdSendMonsterMode7(GameClient* client, std::uint32_t monsterId, std::uint16_t x, std::uint16_t y,
                          std::uint8_t life128);

struct PlrModeMessageRow
{
    std::uint8_t sender; // PLRMSG_SENDER_*
    std::uint8_t eventA, eventB;
};
inline constexpr std::uint8_t PLRMSG_SENDER_TO_XY = 0;
inline constexpr std::uint8_t PLRMSG_SENDER_TO_XY_OTHERS = 1;
inline constexpr std::uint8_t PLRMSG_SENDER_MOVE = 2;
inline constexpr std::uint8_t PLRMSG_SENDER_SKILL = 3;
inline constexpr std::uint8_t PLRMSG_SENDER_RESYNC = 4;
inline constexpr std::uint8_t PLRMSG_SENDER_DYING = 5;
inline constexpr int PLAYER_MODE_COUNT = 20;
extern const PlrModeMessageRow PlrMsgModeMessageTable[PLAYER_MODE_COUNT];

// The message of the player's current mode for one receiving client (own client included).
void PlrMsgSendModeMessage(SGAMEDATA* game, Unit* player, GameClient* client);
// For the player type's frame news: the mode message when the mode changed this frame.
void PlrMsgSendModeUpdate(SGAMEDATA* game, Unit* player, GameClient* client);
void PlrMsgSendModeEvent19(Unit* player, GameClient* client);
void PlrMsgSendPosition(Unit* unit, GameClient* client, std::uint8_t flag);
// Life as a percentage of its maximum, for the mode message's last byte.
std::uint8_t PlrMsgLifePercent(Unit* unit);
