// The class and monster effects fill their numbers of the start and do tables. Each file
// owns the numbers of one group; a file writes only its own entries, so the order in which
// they fill does not matter.
#pragma once

#include "client/skills/client_skills.h"

using ClientSkillFnSlots = ClientSkillFn*;

// start: CLIENT_SKILL_START_FUNCS entries; dos: CLIENT_SKILL_DO_FUNCS entries.
void ClientSkillsFillRangerEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos);  // start 11-14, 53; do 16-22
void ClientSkillsFillChargedEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos); // start 5-10; do 3-15, 83
void ClientSkillsFillBerserkerEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos); // start 26-31; do 38-45
void ClientSkillsFillVolleyEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos); // start 45; do 67-69, 90-92
void ClientSkillsFillMonsterEffectsFurther(ClientSkillFnSlots start,
                                           ClientSkillFnSlots dos); // start 46-52; do 70-82, 88, 89, 93
void ClientSkillsFillMonsterEffects(ClientSkillFnSlots start,
                                    ClientSkillFnSlots dos); // start 32-44; do 46-66, 94, 95
void ClientSkillsFillGravecallerEffects(ClientSkillFnSlots start,
                                        ClientSkillFnSlots dos); // start 18-25, do 30-37, 86 (with the warden's)
void ClientSkillsFillWardenEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos);
void ClientSkillsFillWallRingEffects(ClientSkillFnSlots start,
                                     ClientSkillFnSlots dos); // start 15-17; do 23-29, 84, 87, 96
