// The sounds that belong to units: which sound id a swing, a block, a hit or a voice line
// plays, with which delay, and the rules that space them (a voice line is not repeated within
// 75 frames, a footstep comes at most once in two thirds of a step). Every request goes to
// PlayGameSound and is kept in a short list that tools and tests read. A table index the
// server chose that lies outside its table gives no sound.
#pragma once

#include <cstdint>

struct CUnit;

// The swing of a hit class's low nibble: its sound (0 none) and delay in frames; -1 for the
// nibbles 14 and 15 that the table has no row for.
std::int32_t UnitSndGetModeEntry(std::uint32_t hitClass);
std::int32_t UnitSndGetSwingDelay(std::uint32_t hitClass);
// The delay PlayGameSound takes for a table delay at an animation speed (1/256 frames).
std::uint32_t UnitSndScaleDelay(std::int32_t delay, std::int32_t animSpeed);
std::int32_t UnitSndGetBlockSound(std::uint32_t hitClass);
// The weapon-hit and hit-kind sounds of a hit class; `bodily` is a player or monster unit.
void UnitSndGetHitSounds(std::uint32_t hitClass, bool bodily, std::int32_t mode, bool critter,
                         std::int32_t* weaponHit, std::int32_t* hitKind);

// A player's swing with its delay, and its block.
void UnitSndPlaySwing(CUnit* unit, std::uint32_t hitClass, std::int32_t animSpeed, bool withDelay);
// A player character's voice line of a voice event; the frame is the game's frame count.
// The sound played, 0 when none.
std::int32_t UnitSndPlayVoiceEvent(CUnit* unit, std::int32_t event, std::uint32_t frame);
// Whether a footstep is due: at most once in two thirds of a step period.
bool UnitSndFootstepDue(std::uint32_t framesSinceLast, std::int32_t frameCount, std::int32_t steps,
                        std::int32_t animSpeed);
// A sound at a unit (none for id 0 or below), recorded with the others.
void UnitSndPlay(std::int32_t id, CUnit* unit, std::uint32_t delay);
// A monster's sounds: of a new mode (hit, death, attack), its footsteps and its idle sound,
// each frame; the frame is the game's frame count. Nothing without a monster sound row.
void UnitSndPlayModeSound(CUnit* unit, std::int32_t mode);
void UnitSndUpdateFootsteps(CUnit* unit);
void UnitSndUpdateAmbient(CUnit* unit);
// Objects: a loop while in a mode, chosen again as the mode changes (stopped when the new mode
// has none), and the sound of entering a mode; a class or mode outside the table is silent.
// An instance of the unit playing a sound of the sound's group, 0 when none.
std::uint32_t UnitSndFindPlayingInGroup(CUnit* unit, std::int32_t sound);
// As a unit goes: its loops stop and no sound keeps it.
void UnitSndStopAll(CUnit* unit);
// The game frame the updates above read; the game's own count unless a test set one.
void UnitSndSetFrameSource(std::uint32_t (*frames)());
// The line a player says on first entering a level of a speech group, once a game for the whole
// group; each frame for the current player. The quest-log test decides whether the group's
// line is said (no line without one); the voice event chosen is returned (0 none).
std::int32_t UnitSndLevelEntrySpeech(CUnit* player);
void UnitSndSetQuestConditionSource(bool (*test)(std::int32_t condition));
// Forgets the frames and the last voice line (a new game, or the tables loaded).
void UnitSndReset();

struct UnitSoundRequest
{
    std::int32_t id;
    std::uint32_t unitType, unitId; // 6 and 0 for no unit
    std::uint32_t delay;
};
// The requests since the previous take, oldest first (at most the last 256).
int UnitSndTakeRequests(UnitSoundRequest* out, int capacity);
