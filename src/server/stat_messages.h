// Messages that keep a client's copy of stats and skills current: the packed status of
// its own player, gold and experience deltas, stat values of players and other units,
// skills and a few skill side messages. Every builder queues on the client.
#pragma once

#include <cstdint>

struct GameClient;
struct SGAMEDATA;
struct Unit;

inline constexpr std::uint8_t SCMD_UNIT_OVERLAY = 0x11;
inline constexpr std::uint8_t SCMD_PLAYER_STATUS_PACKED = 0x18;
inline constexpr std::uint8_t SCMD_STAT14_ADD_BYTE = 0x19;
inline constexpr std::uint8_t SCMD_STAT13_ADD_BYTE = 0x1A;
inline constexpr std::uint8_t SCMD_STAT13_ADD_WORD = 0x1B;
inline constexpr std::uint8_t SCMD_STAT13_SET_DWORD = 0x1C;
inline constexpr std::uint8_t SCMD_PLAYER_STAT_BYTE = 0x1D;
inline constexpr std::uint8_t SCMD_PLAYER_STAT_WORD = 0x1E;
inline constexpr std::uint8_t SCMD_PLAYER_STAT_DWORD = 0x1F;
inline constexpr std::uint8_t SCMD_SET_PLAYER_STAT = 0x20;
inline constexpr std::uint8_t SCMD_SET_UNIT_SKILL = 0x21;
inline constexpr std::uint8_t SCMD_SET_SKILL_QUANTITY = 0x22;
inline constexpr std::uint8_t SCMD_SET_ACTIVE_SKILL = 0x23;
inline constexpr std::uint8_t SCMD_UNIT_PLAY_SOUND = 0x2C;
inline constexpr std::uint8_t SCMD_BASE_SKILL_LIST = 0x94;
inline constexpr std::uint8_t SCMD_PLAYER_STATUS_PACKED2 = 0x95;
inline constexpr std::uint8_t SCMD_PLAYER_STAMINA_PACKED = 0x96;
inline constexpr std::uint8_t SCMD_UNIT_STAT_BYTE = 0x9E;
inline constexpr std::uint8_t SCMD_UNIT_STAT_WORD = 0x9F;
inline constexpr std::uint8_t SCMD_UNIT_STAT_DWORD = 0xA0;
inline constexpr std::uint8_t SCMD_UNIT_STAT_BYTE_ALT = 0xA1;
inline constexpr std::uint8_t SCMD_UNIT_STAT_WORD_ALT = 0xA2;
inline constexpr std::uint8_t SCMD_SKILL_MISSILE_EFFECT = 0xA3;
inline constexpr std::uint8_t SCMD_PRELOAD_MONSTER = 0xA4;
inline constexpr std::uint8_t SCMD_SKILL_EVENT = 0xA5;
inline constexpr std::uint8_t SCMD_UNIT_LIFE = 0xAB;
// A skill list longer than this would not fit one output block.
inline constexpr std::uint32_t BASE_SKILL_LIST_MAX = 168;

struct BaseSkillEntry
{
    std::uint16_t skill;
    std::uint8_t level;
};

// The packed status forms; life, mana and stamina are whole points (15 bits).
struct PlayerStatusFields
{
    std::uint32_t life, mana, stamina;
    std::uint8_t lifePercent, manaPercent;
    std::uint16_t x, y;
    std::uint8_t dx, dy;
};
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
