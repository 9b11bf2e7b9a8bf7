// What units announce to the effects above them: the sounds of their modes, steps and
// events, the starts and dos of their skills, the skills' steps around a move and the
// pictures a state adds to the unit's drawing. The effects install one record of functions;
// until then a unit is silent and its skills do nothing.
#pragma once

#include <cstdint>

#include "client/units/unit_modes.h"

struct CUnit;
struct CUnitEvent;

// The start request: skill id, owner (-1 own, else the granting item's id), target type or
// x, target id or y, level.
struct SkillStartRequest
{
    std::int32_t skill = 0;
    std::int32_t owner = -1;
    std::uint32_t a = 0, b = 0;
    std::int32_t level = 1;
};
// A mode event's words as a skill's start request.
SkillStartRequest SkillStartRequestFromEvent(const ModeEventParams& p);

struct UnitFxHooks
{
    // Sounds.
    void (*sound)(std::int32_t id, CUnit* unit, std::uint32_t delay);
    void (*modeSound)(CUnit* unit, std::int32_t mode);
    void (*footsteps)(CUnit* unit);
    void (*ambient)(CUnit* unit);
    std::int32_t (*voiceEvent)(CUnit* unit, std::int32_t event, std::uint32_t frame);
    std::int32_t (*levelEntrySpeech)(CUnit* player);
    void (*stopSounds)(CUnit* unit);
    std::uint32_t (*playingInGroup)(CUnit* unit, std::int32_t sound);
    // Skills.
    int (*startSkillAtUnit)(CUnit* unit, const SkillStartRequest& request);
    int (*startSkillAtPoint)(CUnit* unit, const SkillStartRequest& request);
    int (*doSkill)(CUnit* unit);
    std::int32_t (*skillMode)(CUnit* unit, std::int32_t skill);
    void (*activeStates)(CUnit* unit);
    void (*beforeMove)(CUnit* unit);
    void (*moveEffects)(CUnit* unit);
    CUnitEvent* (*addStateEvent)(CUnit* unit, std::uint32_t eventId, std::uint32_t value1, std::uint32_t value2,
                                 std::int32_t function, std::uint32_t kind, std::uint32_t state);
    void (*missileRing)(CUnit* owner, CUnit* centre, std::int32_t classId, std::int32_t secondClass,
                        std::int32_t skill, std::int32_t level, std::int32_t velocity);
    // The local player's skill delay and the frame it is measured in.
    std::uint32_t (*skillReadyFrame)();
    void (*setSkillReadyFrame)(std::uint32_t frame);
    std::uint32_t (*skillFrame)();
    // A state's pictures around the unit's own: front 1 before the unit is drawn, 0 after.
    void (*drawAfterimages)(CUnit* unit, std::uint32_t arg, int front);
    void (*drawTurned)(CUnit* unit, std::uint32_t light, int front);
};
void UnitFxSetHooks(const UnitFxHooks& hooks);

void UnitFxSound(std::int32_t id, CUnit* unit, std::uint32_t delay);
void UnitFxModeSound(CUnit* unit, std::int32_t mode);
void UnitFxFootsteps(CUnit* unit);
void UnitFxAmbient(CUnit* unit);
// The sound played, 0 when none.
std::int32_t UnitFxVoiceEvent(CUnit* unit, std::int32_t event, std::uint32_t frame);
std::int32_t UnitFxLevelEntrySpeech(CUnit* player);
void UnitFxStopSounds(CUnit* unit);
std::uint32_t UnitFxPlayingInGroup(CUnit* unit, std::int32_t sound);
// 0 when the skill did not start or do anything.
int UnitFxStartSkillAtUnit(CUnit* unit, const SkillStartRequest& request);
int UnitFxStartSkillAtPoint(CUnit* unit, const SkillStartRequest& request);
int UnitFxDoSkill(CUnit* unit);
std::int32_t UnitFxSkillMode(CUnit* unit, std::int32_t skill);
void UnitFxActiveStates(CUnit* unit);
void UnitFxBeforeMove(CUnit* unit);
void UnitFxMoveEffects(CUnit* unit);
CUnitEvent* UnitFxAddStateEvent(CUnit* unit, std::uint32_t eventId, std::uint32_t value1, std::uint32_t value2,
                                std::int32_t function, std::uint32_t kind, std::uint32_t state);
void UnitFxMissileRing(CUnit* owner, CUnit* centre, std::int32_t classId, std::int32_t secondClass,
                       std::int32_t skill, std::int32_t level, std::int32_t velocity);
std::uint32_t UnitFxSkillReadyFrame();
void UnitFxSetSkillReadyFrame(std::uint32_t frame);
std::uint32_t UnitFxSkillFrame();
void UnitFxDrawAfterimages(CUnit* unit, std::uint32_t arg, int front);
void UnitFxDrawTurned(CUnit* unit, std::uint32_t light, int front);
