// Unit messages: a unit sent whole to a client that starts to see it, its removal,
// and the news that waits on a unit (SUnitMsgRecord) until its next update goes out.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"

struct GameClient;
struct SGAMEDATA;
struct Unit;

struct SUnitMsgRecord
{
    SUnitMsgRecord* next;
    std::uint32_t kind; // the id of the message it becomes
    std::uint8_t unitType;
    std::uint32_t unitId;
    std::uint16_t skill;
    std::uint16_t second;
    std::int8_t level;
    std::uint8_t targetType;
    std::uint32_t targetId;
    std::uint16_t x, y;
    std::uint8_t extra;
    std::uint32_t value1, value2;
};

// A skill cast that every client seeing the unit hears of with its next update.
void SUnitMsgQueueSkillCastOnUnit(Unit* unit, std::uint16_t skill, std::int8_t level, std::uint8_t targetType,
                                  std::uint32_t targetId, std::uint8_t extra);
void SUnitMsgQueueCastAtXY(Unit* unit, std::uint16_t skill, std::int8_t level, std::uint16_t x, std::uint16_t y,
                           std::uint8_t extra);
void SUnitMsgQueueUnitStat(Unit* unit, std::uint32_t stat, std::uint32_t value);
void SUnitMsgQueueUnitLife(Unit* unit, std::uint8_t life128);
void SUnitMsgQueueSkillMissileEffect(Unit* source, Unit* target, std::uint16_t skill, std::uint16_t second,
                                     std::uint32_t value1, std::uint32_t value2, std::uint8_t value);
void SUnitMsgQueueSkillEvent(Unit* unit, std::uint16_t skill);
void SUnitMsgQueuePreloadMonster(Unit* unit, std::uint16_t monsterClass);
void SUnitMsgQueueSetActiveSkill(Unit* unit, std::uint8_t side, std::uint16_t skill, std::uint32_t itemId);
void SUnitMsgFreeQueued(Unit* unit);

// The queued records in order; a life record goes only to a viewer that may attack.
void SUnitMsgSendQueued(SGAMEDATA* game, Unit* unit, GameClient* client);
void SUnitMsgSendUnit(SGAMEDATA* game, Unit* unit, GameClient* client);
void SUnitMsgSendRemoveUnit(Unit* unit, GameClient* client);
// The queued sound: to the client whose player queued it, or to this client when nobody did.
void SUnitMsgSendUnitSound(SGAMEDATA* game, Unit* unit, GameClient* client);
// The overlay index of the unit's overlay list, when the overlay table has it.
void SUnitMsgSendOverlay(Unit* unit, GameClient* client);

// Whether the attacker may hurt the defender: missiles and monsters stand for their owners;
// between two players the relations code decides through its hook (without it: never);
// otherwise units of different sides may.
void SUnitSetCanAttackHook(int (*canAttack)(SGAMEDATA* game, Unit* attacker, Unit* defender));
int SUnitCanAttack(SGAMEDATA* game, Unit* attacker, Unit* defender);
// The attacker's half of that test, taken once for a search over many defenders.
struct SUnitAttackSide
{
    Unit* standIn;
    std::int32_t alignment;
};
SUnitAttackSide SUnitGetAttackSide(SGAMEDATA* game, Unit* attacker);
int SUnitCanAttackFromSide(SGAMEDATA* game, const SUnitAttackSide& side, Unit* defender);
// Monsters stand for their AI owners: the same unit, two players of one party, or units of
// one side are allies.
int SUnitIsAlly(SGAMEDATA* game, Unit* a, Unit* b);
// The skill allows its own minions as targets and the monster is the caster's.
int SUnitIsOwnMinionTarget(SGAMEDATA* game, Unit* caster, Unit* monster, std::int32_t skill);
// The skill allows party members as targets and the target (or the player owning a monster
// target) is in the caster's party.
int SUnitIsPartyTarget(SGAMEDATA* game, Unit* caster, Unit* target, std::int32_t skill);
// Drops the path's target unit when it is gone or held by someone.
void SUnitCheckPathTarget(SGAMEDATA* game, Unit* unit);
// The unit's path target after that check, unless it is the unit itself.
Unit* SUnitGetActionTarget(SGAMEDATA* game, Unit* unit);

// 0x27: a single string over the unit (kind byte at 6, flag byte at 8, string id at 10).
void SCmdSendOverheadText(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t kind,
                          std::uint8_t flag, std::uint16_t stringId);
void SCmdSendUnitSetPosition(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t x,
                             std::uint16_t y, std::uint8_t flag);
// 0x5A to every in-game client: the event, the character name and, when not empty, the account.
void PlrMsgBroadcastPlayerEvent(SGAMEDATA* game, std::uint8_t event, const char* charName, const char* account);
