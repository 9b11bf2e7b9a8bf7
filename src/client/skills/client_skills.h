// The client side of skills: a unit's start (checks, record, mode, start function, sounds,
// overlay, light) and its do at the animation's action frame (client missile, do function,
// sounds, the local player's skill delay), the entries of the server's skill messages, and
// the shared kit the start and do functions use. Every number a host sends (skill id, level,
// function number, unit, point) is checked before it reaches a record, a table or a creator.
#pragma once

#include <cstdint>

#include "client/missiles/client_missile.h"
#include "client/units/unit_data.h"
#include "client/units/unit_fx.h"
#include "client/units/unit_store.h"

struct CUnit;
struct CSkill;
struct CUnitEvent;
struct LightSource;
struct ModeEventParams;
struct SkillsRecord;
struct Unit;

// Skill record flag set on records the start adds for the local player's own skills.
inline constexpr std::uint32_t CSKILL_F_LOCAL_ADDED = 0x8;

// ---- function tables ----
using ClientSkillFn = int (*)(CUnit* unit, std::int32_t a, std::int32_t b);
struct ClientSkillTable
{
    const ClientSkillFn* entries;
    std::int32_t count;
};
inline constexpr std::int32_t CLIENT_SKILL_START_FUNCS = 70;
inline constexpr std::int32_t CLIENT_SKILL_DO_FUNCS = 130;
inline constexpr std::int32_t CLIENT_SKILL_STATE_EVENT_FUNCS = 2;
const ClientSkillTable& ClientSkillsStartTable();
const ClientSkillTable& ClientSkillsDoTable();
// Null for a number outside the table or an empty entry.
ClientSkillFn ClientSkillsGetStartFn(std::int32_t number);
ClientSkillFn ClientSkillsGetDoFn(std::int32_t number);
// Tests put a function of their own in an entry; the previous one comes back.
ClientSkillFn ClientSkillsReplaceStartFn(std::int32_t number, ClientSkillFn fn);
ClientSkillFn ClientSkillsReplaceDoFn(std::int32_t number, ClientSkillFn fn);

// ---- start and do ----
int ClientSkillsStartSkill(CUnit* unit, std::int32_t skill, std::int32_t owner, std::int32_t level);
// The mode a skill plays for the unit: the row's for players; for monsters the skill record's
// own, else the class's list, else the row's; 0 for none.
std::int32_t ClientSkillsGetModeOfUnit(CUnit* unit, std::int32_t skill);
int SkillsStartSkillAtUnit(CUnit* unit, const SkillStartRequest& request);
int SkillsStartSkillAtPoint(CUnit* unit, const SkillStartRequest& request);
int ClientSkillsDoSkill(CUnit* unit, std::int32_t skill, std::int32_t level, std::uint16_t itemEffect);
// The do of the unit's skill in use with its level and bonuses; 0 without one.
int SkillsDoUnitSkill(CUnit* unit);
int ClientSkillsDoEventSkill(CUnit* unit, std::int32_t skill, std::int32_t level, CUnit* target, std::int32_t x,
                             std::int32_t y, std::uint16_t itemEffect);
int ClientSkillsDoEventSkillOnUnit(CUnit* unit, std::int32_t skill, std::int32_t level, CUnit* target,
                                   std::uint16_t itemEffect);
int ClientSkillsDoEventSkillAtPoint(CUnit* unit, std::int32_t skill, std::int32_t level, std::int32_t x,
                                    std::int32_t y, std::uint16_t itemEffect);
void ClientSkillsDoProgressEvent(CUnit* unit, CUnit* target, std::int32_t skill, std::int32_t level,
                                 std::int32_t x, std::int32_t y, std::uint8_t param);
void ClientSkillsDoChargedProgressEvent(CUnit* unit, CUnit* target, std::int32_t skill, std::int32_t level,
                                        std::int32_t x, std::int32_t y, std::uint8_t param);
// The end of a moving skill by the skill's srvdofunc (67, 76, 77, 78); false for any other.
bool ClientSkillsEndMoveSkillBy(CUnit* unit, std::int32_t skill);
void ClientSkillsRunActiveStateFunctions(CUnit* unit);
CUnitEvent* ClientSkillsAddStateEvent(CUnit* unit, std::uint32_t eventId, std::uint32_t value1,
                                      std::uint32_t value2, std::int32_t function, std::uint32_t kind,
                                      std::uint32_t state);
void ClientSkillsApplySkillBonus(CUnit* unit, std::int32_t bonus, std::int32_t element, std::int32_t page);
void ClientSkillsChooseDualWieldAttack(CUnit* unit, SkillStartRequest* request);

// The light slot of a unit's skills and the skill parameter word of its do functions.
LightSource* ClientSkillsGetLightSlot(CUnit* unit);
std::int32_t ClientSkillsGetParam(CUnit* unit);

// The local player's skill delay: the frame the next skill may start; 0 none.
void SetSkillReadyFrame(std::uint32_t frame);
std::uint32_t GetSkillReadyFrame();
// The frame counter the skill code reads: the game's, unless a test or tool sets one.
void ClientSkillsSetFrameSource(std::uint32_t (*frames)());
std::uint32_t ClientSkillsFrame();
// A new game: the skill delay, the blood mark and the log's rate are forgotten.
void ClientSkillsReset();
// The "Invalid Target" log lines written (at most one a second).
std::uint32_t ClientSkillsInvalidTargetLines();
void ClientSkillsResetBloodMark();

// What the skill code did, for tools and tests: one line each for a start or do call with
// its function and result, a missile, light, overlay, sound or the skill-delay frame.
void ClientSkillsSetTrace(void (*trace)(const char* line));
// A line of the skill code's own (printf format) to the trace, when one is set.
void ClientSkillsTraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- shared routines ----
void SkillsGetPointInFront(CUnit* unit, std::int32_t* x, std::int32_t* y);
std::int32_t SkillsGetTargetPosition(CUnit* unit, std::int32_t* x, std::int32_t* y);
void ClientSkillsScaleStep(std::int32_t* x, std::int32_t* y);
void ClientSkillsShrinkPerpendicular(std::int32_t* x, std::int32_t* y);
CUnit* SkillsCreateMissileAtTarget(CUnit* unit, std::int32_t classId, std::int32_t skill, std::int32_t level);
CUnit* ClientSkillsCreateMissileInRange(CUnit* unit, std::int32_t classId, std::int32_t skill, std::int32_t level);
CUnit* ClientSkillsCreateDoMissile(std::int32_t classId, CUnit* unit, std::int32_t skill, std::int32_t level,
                                   std::int32_t dx, std::int32_t dy, std::int32_t targetX, std::int32_t targetY);
int ClientSkillsHasAmmunition(CUnit* unit);
int ClientSkillsIsPartyMember(CUnit* searcher, CUnit* unit);
int ClientSkillsTestUnitKind(CUnit* searcher, CUnit* unit, std::uint32_t mask);
struct ClientSkillSearch
{
    CUnit* searcher;
    std::int32_t count;
    void* data;
};
using ClientSkillSearchFn = int (*)(ClientSkillSearch* search, CUnit* unit);
inline constexpr std::uint32_t CLIENT_SKILL_DEFAULT_MASK = 0x583;
void ClientSkillsForEachUnitInRadius(CUnit* searcher, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                                     std::uint32_t mask, ClientSkillSearchFn fn, void* data, int skipNoAura);
std::int32_t ClientSkillsCountUnitsInRadius(CUnit* searcher, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                                            std::uint32_t mask);
CUnit* SkillsFindNextUnitInRadius(CUnit* searcher, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                                  std::uint32_t mask, std::int32_t lastId, std::int32_t* count);
// Point k (0-63) of the circle of radius 30.
void ClientSkillsRingOffset(std::int32_t k, std::int32_t* x, std::int32_t* y);
void ClientSkillsCreateMissileRing(CUnit* owner, CUnit* centre, std::int32_t classId, std::int32_t secondClass,
                                   std::int32_t skill, std::int32_t level, std::int32_t velocity);
// The spread's target offsets in creation order (at most 40); the count written.
std::int32_t ClientSkillsSpreadOffsets(std::int32_t count, std::int32_t (*out)[2]);
void ClientSkillsScatterMissilesInSquare(CUnit* unit, const MissileCreateParams& record, std::int32_t half,
                                         std::int32_t count);
std::int32_t ClientSkillsAttackUnitInstead(CUnit* unit, CUnit* target);
void ClientSkillsRewindAnimation(CUnit* unit, std::int32_t percent);
int ClientSkillsIsTargetSpotClear(CUnit* unit, std::int32_t classId);
std::int32_t ClientSkillsGetMeleeSearchRadius(CUnit* unit);
void ClientSkillsAddSpeedStat(CUnit* unit, std::int32_t value);
// The ranged missile of the unit's weapon class (27, 41, 31 by stats 157 and 158), 0 none,
// -1 for a player whose weapon is not ranged; level gets the stat's value.
std::int32_t SkillsGetRangedMissile(CUnit* unit, std::int32_t* level);
// The missile the plain attack's shot makes: the ranged missile, or for 0 and 31 the skill's
// cltmissilea (level in: the skill's, out: the shot's); -1 when there is none.
std::int32_t ClientSkillsGetAttackMissile(CUnit* unit, std::int32_t skill, std::int32_t* level);
// Whether the unit's weapon class (a player's items, a monster's looks) is the bow's or the
// crossbow's.
bool ClientSkillsHasRangedWeaponClass(CUnit* unit);
// The unit's weapon in use (hand 0) from the client's copy of its items, or null.
Unit* ClientSkillsGetWeaponInUse(CUnit* unit);
// The hit class whose swing a unit plays: its weapon's (bare hands 1), a monster's own.
std::uint32_t ClientSkillsGetHitClass(CUnit* unit);
