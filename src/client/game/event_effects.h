// The client's show pieces of quests and boss deaths: missiles at objects and dying bosses,
// music changes, a light that fades out and back, level light counters, a countdown text, a
// cinematic or leaving the game. The server starts them with the game event, event notify and
// event state array messages; the monster code with a boss's death. Every missile comes from
// the local player unless named otherwise, so nothing runs without a player unit.
#pragma once

#include <cstdint>

#include "lang/unicode_text.h"

struct CUnit;
struct DungeonRoom;

inline constexpr int EVENT_STATE_BYTES = 37;
inline constexpr int EVENT_NOTIFY_COUNT = 20;

// The message targets (0x50 15 bytes, 0x5E 38, 0x89 2, 0x61 2); a short message is ignored.
void EventEffectsOnGameEvent(const std::uint8_t* m, int length);
void EventEffectsSetStateArray(const std::uint8_t* m, int length);
void EventEffectsOnNotify(const std::uint8_t* m, int length);
void EventEffectsOnPlayMovie(const std::uint8_t* m, int length);

// At game start: flags cleared, counters idle, no countdown, no pulse.
void EventEffectsReset();
// A byte of the server's array; 0 until it arrived (an index of 37 or more is a fault).
std::uint8_t EventEffectsGetState(int index);
bool EventEffectsStateArrived();

// Ignored while a pulse runs unless forced, and for a ramp-up of 0 (logged).
void StartLightPulse(std::int32_t rampUp, std::int32_t hold, std::int32_t rampDown, std::int32_t levelId,
                     bool force);
void EventEffectForBossDeath(CUnit* monster);
// The event light of a room, its intensity; colour (0, 0, 0) when no event lights it.
std::uint8_t EventGetLightOverride(const DungeonRoom* room, std::uint8_t* red, std::uint8_t* green,
                                   std::uint8_t* blue);
void EventEffectsRoomCreated(DungeonRoom* room);
// Once a game update: the pulse, the level counters, the level-131 check.
void EventEffectsUpdate();
void EventEffectsOnMonsterCreated(CUnit* monster);
void EventEffectsCheckLevel(DungeonRoom* room);

// Started only with seconds above 0 and none running.
void StartCountdown(std::int32_t seconds);
// The countdown's line as the UI draws it (font 13, centred, y 375, colour 9); false when
// nothing is drawn. DrawCountdown is the UI's draw step: it fills the text for the drawing sink.
bool EventEffectsCountdownText(UChar* out, int size);
void DrawCountdown();
void EventEffectsSetCountdownSink(void (*draw)(const UChar* text, int font, int y, int colour));
// The clock of the countdown (seconds); the cached clock unless a test sets one.
void EventEffectsSetClock(std::uint32_t (*seconds)());

// What the effects asked of parts that are not built or that tools read back.
struct EventEffectsView
{
    std::uint32_t seenMask;
    std::int32_t level8Counter;
    bool level8Done;
    bool level107Flag;
    std::int32_t level107Counter;
    bool level131Flag, level131Done;
    std::uint32_t countdownEnd;
    std::int32_t countdownMonster;
    bool pulseActive;
    std::int32_t pulseFrame, pulseEnd, pulseLevel;
    std::uint8_t pulseIntensity;
    // The quest log reads its game events itself; here they are only counted, with code 36's last value.
    std::uint32_t questLogEvents, questLog36;
    std::int32_t questLog36Value;
    std::uint32_t musicChanges;
    std::int32_t lastSong;
    std::uint32_t missiles; // made by the effects
    std::uint32_t ignoredNotifies;
};
const EventEffectsView& EventEffectsGetView();
