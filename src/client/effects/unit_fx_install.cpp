/*
 * Fills one table of hooks with the unit sound and client skill functions and hands it over in a
 * single call, so that code announcing unit events reaches both through that table.
 */
#include "client/effects/unit_fx_install.h"

#include "client/effects/unit_sounds.h"
#include "client/skills/berserker_effects.h"
#include "client/skills/client_skills.h"
#include "client/skills/skill_unit_hooks.h"
#include "client/units/unit_fx.h"

void ClientEffectsInstallUnitFx()
{
    // Value initialisation gives a hook that is not assigned below its default instead of an
    // indeterminate pointer, which matters when a member is added to the struct.
    UnitFxHooks fx{};
    fx.sound = UnitSndPlay;
    fx.modeSound = UnitSndPlayModeSound;
    fx.footsteps = UnitSndUpdateFootsteps;
    fx.ambient = UnitSndUpdateAmbient;
    fx.voiceEvent = UnitSndPlayVoiceEvent;
    fx.levelEntrySpeech = UnitSndLevelEntrySpeech;
    fx.stopSounds = UnitSndStopAll;
    fx.playingInGroup = UnitSndFindPlayingInGroup;
    fx.startSkillAtUnit = SkillsStartSkillAtUnit;
    fx.startSkillAtPoint = SkillsStartSkillAtPoint;
    fx.doSkill = SkillsDoUnitSkill;
    fx.skillMode = ClientSkillsGetModeOfUnit;
    fx.activeStates = ClientSkillsRunActiveStateFunctions;
    fx.beforeMove = ClientSkillsBeforeMove;
    fx.moveEffects = ClientSkillsRunMoveEffects;
    fx.addStateEvent = ClientSkillsAddStateEvent;
    fx.missileRing = ClientSkillsCreateMissileRing;
    fx.skillReadyFrame = GetSkillReadyFrame;
    fx.setSkillReadyFrame = SetSkillReadyFrame;
    fx.skillFrame = ClientSkillsFrame;
    fx.drawAfterimages = ClientSkillsDrawAfterimages;
    fx.drawTurned = ClientSkillsDrawTurnedUnit;
    UnitFxSetHooks(fx);
}
