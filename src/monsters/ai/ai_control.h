// A monster's AI record: its special state and think function, AI flags, the unit it keeps
// near, three parameters for the think functions, a ring of commands, and its group (the
// leader link and, for a leader, the list of its members).
#pragma once

#include <cstdint>

#include "server/social/party.h"

struct SGAMEDATA;
struct Unit;
struct AiThinkContext;

inline constexpr std::uint32_t AI_NO_ID = 0xFFFFFFFF;
// A parameter handed to AiGeneralSetCommandParams as this is left unchanged.
inline constexpr std::int32_t AI_KEEP_PARAM = -666;

enum AiFlag : std::uint16_t
{
    AI_FLAG_GROUPED = 0x1,
    AI_FLAG_LEADER = 0x2,
    AI_FLAG_ALERTED = 0x8,
    AI_FLAG_FIRST_SIGHT = 0x10,
    AI_FLAG_FREE_SPOT_SKILL = 0x20,
    AI_FLAG_NEED_SIGHT = 0x40,
};

struct AiCommandNode
{
    AiCommandNode* next;
    AiCommandNode* previous;
    std::int32_t kind;
    std::int32_t param[4];
};

struct AiMemberNode
{
    std::uint32_t unitId;
    AiMemberNode* next;
};

using AiThinkFn = std::int32_t (*)(SGAMEDATA* game, Unit* unit, AiThinkContext* context);

struct AiControlRecord
{
    std::uint32_t specialState;
    AiThinkFn think;
    std::uint16_t aiFlags;
    std::uint32_t boundId;
    std::uint32_t boundType;
    std::int32_t param[3]; // AiParam1 .. AiParam3
    AiCommandNode* currentCommand;
    AiCommandNode* firstCommand;
    SGAMEDATA* leaderGame;
    std::uint32_t leaderId;
    std::uint32_t leaderType;
    AiMemberNode* memberList;
    void* paramBlock; // a PresetPath of script points (the unit's preset path); freed with the record
    std::uint32_t storedClass;
    // Set by a think that queues nothing on purpose; arming the AI again clears it.
    std::uint8_t dormant;
    // What the owner's client last heard of this pet's life.
    PartyMemberCacheNode partyCache;
};

// ---- the record ----

AiControlRecord* AiGeneralCreateControlRecord(SGAMEDATA* game);
void AiGeneralFreeControlRecord(SGAMEDATA* game, AiControlRecord* record);
// The record of a monster; null for an absent unit, another type or a monster without one.
AiControlRecord* AiGeneralGetRecord(Unit* unit);
std::uint32_t AiGetSpecialState(const AiControlRecord* record);
void AiGeneralSetParam(Unit* unit, int n, std::int32_t value);
std::int32_t AiGeneralGetParam(Unit* unit, int n);
AiControlRecord* AiGeneralSetCommandParams(AiControlRecord* record, std::int32_t p1, std::int32_t p2,
                                           std::int32_t p3);
// Gives the monster a copy of the path as its script points, moved by (dx, dy); null clears.
struct PresetPath;
void AiGeneralSetScriptPoints(Unit* unit, const PresetPath* path, std::int32_t dx, std::int32_t dy);
// The address of the record's param-block word; null without a monster record.
void** AiGeneralGetParamBlock(Unit* unit);
std::uint32_t AiGeneralGetStoredClass(Unit* unit);
void AiGeneralSetLeader(Unit* unit, Unit* other);
// The dormant mark: a think that leaves its monster waiting for an outside event sets it.
void AiSetDormant(Unit* unit, int on);
int AiIsDormant(Unit* unit);
int AiTestFlag(const AiControlRecord* record, std::uint16_t mask);
void AiSetFlag(AiControlRecord* record, std::uint16_t mask, int on);

// ---- the command ring ----

AiCommandNode* AiGeneralAllocCommand(SGAMEDATA* game, Unit* unit);
void AiGeneralPushCommand(SGAMEDATA* game, Unit* unit, const AiCommandNode* command);
AiCommandNode* AiGeneralEnsureCommand(SGAMEDATA* game, Unit* unit, std::int32_t kind, int makeCurrent);
AiCommandNode* AiGeneralFindCommand(Unit* unit, std::int32_t kind, int makeCurrent);
AiCommandNode* AiGeneralGetCurrentCommand(Unit* unit);
void AiGeneralSetCurrentCommand(Unit* unit, std::int32_t steps, AiCommandNode* node);
void AiGeneralRemoveCurrentCommand(SGAMEDATA* game, Unit* unit);
void AiGeneralClearCommands(SGAMEDATA* game, Unit* unit);
void AiGeneralPushCommandToGroup(SGAMEDATA* game, Unit* unit, const AiCommandNode* command);

// ---- groups ----

void AiGeneralSetTarget(SGAMEDATA* game, Unit* unit, std::uint32_t id, std::uint32_t type, int setGrouped,
                        int setLeader);
Unit* AiGeneralGetTargetUnit(Unit* unit);
void AiGeneralGetTargetRef(Unit* unit, std::uint32_t* id, std::uint32_t* type);
void AiGeneralAddMinion(SGAMEDATA* game, Unit* leader, Unit* member);
void AiGeneralFreeUnitList(SGAMEDATA* game, AiMemberNode* list);
void AiGeneralLeaveGroup(Unit* unit);
void AiGeneralDisbandGroup(Unit* unit);
void AiGeneralForEachGroupMember(Unit* unit, void* a, void* b, void (*callback)(Unit* member, void* a, void* b));
void AiGeneralTakeGroup(Unit* unit, std::uint32_t* id, std::uint32_t* type, int* grouped, int* leader,
                        AiMemberNode** list);
void AiGeneralGiveGroup(SGAMEDATA* game, Unit* unit, std::uint32_t id, std::uint32_t type, int grouped, int leader,
                        AiMemberNode* list);
void AiGeneralPassLeadership(Unit* unit);
