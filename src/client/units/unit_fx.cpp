/*
 * Forwards what units announce to functions held in one shared record, sFx, so that unit code can
 * call effects without linking to them. The record starts with null pointers and is filled by
 * UnitFxSetHooks. The forwarders test their own pointer first, so a record may be filled in part:
 * without a hook, a call that returns nothing does nothing, and one with a result gives 0 or null.
 * Skill starts take their request as a struct, which can be built here from the words of a mode
 * event.
 */
#include "client/units/unit_fx.h"

namespace
{
UnitFxHooks sFx{};
} // namespace

// Copies the whole record, so the caller's may go out of scope. Hooks are replaced, not merged: a
// pointer left null in the new record turns off the one installed before, and an empty record
// silences everything.
void UnitFxSetHooks(const UnitFxHooks& hooks) { sFx = hooks; }

// Every field is overwritten, so the struct's defaults do not survive: an event with zeroed words
// gives owner 0 and level 0, not -1 and 1. Words 5 and 6 are not carried over.
SkillStartRequest SkillStartRequestFromEvent(const ModeEventParams& p)
{
    SkillStartRequest r;
    r.skill = static_cast<std::int32_t>(p.word[0]);
    // An owner word of 0xFFFFFFFF becomes -1, the unit's own skill.
    r.owner = static_cast<std::int32_t>(p.word[1]);
    r.a = p.word[2], r.b = p.word[3];
    r.level = static_cast<std::int32_t>(p.word[4]);
    return r;
}

void UnitFxSound(std::int32_t id, CUnit* unit, std::uint32_t delay)
{
    if (sFx.sound)
        sFx.sound(id, unit, delay);
}
void UnitFxModeSound(CUnit* unit, std::int32_t mode)
{
    if (sFx.modeSound)
        sFx.modeSound(unit, mode);
}
void UnitFxFootsteps(CUnit* unit)
{
    if (sFx.footsteps)
        sFx.footsteps(unit);
}
void UnitFxAmbient(CUnit* unit)
{
    if (sFx.ambient)
        sFx.ambient(unit);
}
std::int32_t UnitFxVoiceEvent(CUnit* unit, std::int32_t event, std::uint32_t frame)
{
    return sFx.voiceEvent ? sFx.voiceEvent(unit, event, frame) : 0;
}
std::int32_t UnitFxLevelEntrySpeech(CUnit* player)
{
    return sFx.levelEntrySpeech ? sFx.levelEntrySpeech(player) : 0;
}
void UnitFxStopSounds(CUnit* unit)
{
    if (sFx.stopSounds)
        sFx.stopSounds(unit);
}
std::uint32_t UnitFxPlayingInGroup(CUnit* unit, std::int32_t sound)
{
    return sFx.playingInGroup ? sFx.playingInGroup(unit, sound) : 0;
}

int UnitFxStartSkillAtUnit(CUnit* unit, const SkillStartRequest& request)
{
    // Without a hook the answer is 0, the same as for a skill that did not start, so callers need
    // no separate case.
    return sFx.startSkillAtUnit ? sFx.startSkillAtUnit(unit, request) : 0;
}
int UnitFxStartSkillAtPoint(CUnit* unit, const SkillStartRequest& request)
{
    return sFx.startSkillAtPoint ? sFx.startSkillAtPoint(unit, request) : 0;
}
int UnitFxDoSkill(CUnit* unit) { return sFx.doSkill ? sFx.doSkill(unit) : 0; }
std::int32_t UnitFxSkillMode(CUnit* unit, std::int32_t skill)
{
    // 0 is also what a caller gets without a hook, so it cannot be told apart from a hook that
    // answers mode 0.
    return sFx.skillMode ? sFx.skillMode(unit, skill) : 0;
}
void UnitFxActiveStates(CUnit* unit)
{
    if (sFx.activeStates)
        sFx.activeStates(unit);
}
void UnitFxBeforeMove(CUnit* unit)
{
    if (sFx.beforeMove)
        sFx.beforeMove(unit);
}
void UnitFxMoveEffects(CUnit* unit)
{
    if (sFx.moveEffects)
        sFx.moveEffects(unit);
}
CUnitEvent* UnitFxAddStateEvent(CUnit* unit, std::uint32_t eventId, std::uint32_t value1, std::uint32_t value2,
                                std::int32_t function, std::uint32_t kind, std::uint32_t state)
{
    // The result can be null, so a caller must test it before using the record.
    return sFx.addStateEvent ? sFx.addStateEvent(unit, eventId, value1, value2, function, kind, state) : nullptr;
}
void UnitFxMissileRing(CUnit* owner, CUnit* centre, std::int32_t classId, std::int32_t secondClass,
                       std::int32_t skill, std::int32_t level, std::int32_t velocity)
{
    if (sFx.missileRing)
        sFx.missileRing(owner, centre, classId, secondClass, skill, level, velocity);
}
// With neither frame hook installed, the ready frame and the current skill frame are both 0.
std::uint32_t UnitFxSkillReadyFrame() { return sFx.skillReadyFrame ? sFx.skillReadyFrame() : 0; }
void UnitFxSetSkillReadyFrame(std::uint32_t frame)
{
    if (sFx.setSkillReadyFrame)
        sFx.setSkillReadyFrame(frame);
}
std::uint32_t UnitFxSkillFrame() { return sFx.skillFrame ? sFx.skillFrame() : 0; }
void UnitFxDrawAfterimages(CUnit* unit, std::uint32_t arg, int front)
{
    if (sFx.drawAfterimages)
        sFx.drawAfterimages(unit, arg, front);
}
void UnitFxDrawTurned(CUnit* unit, std::uint32_t light, int front)
{
    if (sFx.drawTurned)
        sFx.drawTurned(unit, light, front);
}
