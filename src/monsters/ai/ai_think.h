// The think, init and switch functions of the AI rows, named by their row. Each takes the
// game, the monster and the entry's context; the result is not read by the entry.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct AiThinkContext;

#define MX_AI_FN(name) std::int32_t name(SGAMEDATA* game, Unit* unit, AiThinkContext* context)

MX_AI_FN(AiThink0);
MX_AI_FN(AiThink1);
MX_AI_FN(AiSpecialThink2);
MX_AI_FN(AiSwitch61);
MX_AI_FN(AiSwitch65);

// Plain melee rows.
MX_AI_FN(AiThink2);
MX_AI_FN(AiThink3);
MX_AI_FN(AiThink7);
MX_AI_FN(AiThink9);
MX_AI_FN(AiThink10);
MX_AI_FN(AiThink12);
MX_AI_FN(AiThink18);
MX_AI_FN(AiThink19);
MX_AI_FN(AiThink21);
MX_AI_FN(AiThink38);
MX_AI_FN(AiThink47);
MX_AI_FN(AiThink69);
MX_AI_FN(AiThink72);
MX_AI_FN(AiThink75);
MX_AI_FN(AiThink146);

// Strikers: rows that close in and strike, with at most one skill (row 117 is also special
// state 15).
MX_AI_FN(AiThink62);
MX_AI_FN(AiThink78);
MX_AI_FN(AiThink79);
MX_AI_FN(AiThink87);
MX_AI_FN(AiThink89);
MX_AI_FN(AiThink90);
MX_AI_FN(AiThink93);
MX_AI_FN(AiThink95);
MX_AI_FN(AiThink97);
MX_AI_FN(AiThink98);
MX_AI_FN(AiThink114);
MX_AI_FN(AiThink116);
MX_AI_FN(AiThink117);
MX_AI_FN(AiThink123);
MX_AI_FN(AiThink124);
MX_AI_FN(AiThink125);

// Special states: group patrols and waits, ownerless fighters (row 60 is state 5), fleeing,
// chasing, guarding a home.
MX_AI_FN(AiThink60);
MX_AI_FN(AiSpecialInit3);
MX_AI_FN(AiSpecialThink3);
MX_AI_FN(AiSpecialThink6);
MX_AI_FN(AiSpecialThink8);
MX_AI_FN(AiSpecialThink9);
MX_AI_FN(AiSpecialThink10);
MX_AI_FN(AiSpecialInit11);
MX_AI_FN(AiSpecialThink11);
MX_AI_FN(AiSpecialThink12);
MX_AI_FN(AiSpecialThink13);
MX_AI_FN(AiSpecialThink14);

// Hirelings (row 61 and special state 4) and summoned pets (row 67 and special state 7:
// melee pets with AiParam1 0, casting pets otherwise).
MX_AI_FN(AiThink61);
MX_AI_FN(AiThink67);
MX_AI_FN(AiPetThinkMelee);
MX_AI_FN(AiPetThinkCaster);

// Ranged attackers: casts around itself (33), fights the nearest enemy from range (35), keeps
// its distance (37), lines up on an axis (63), holds a band (64).
MX_AI_FN(AiThink33);
MX_AI_FN(AiThink35);
MX_AI_FN(AiThink37);
MX_AI_FN(AiThink63);
MX_AI_FN(AiThink64);

// Self-destroying monsters: one skill then death (40), casts at intervals then death without
// treasure (43, 45, both started by AiInit43, which row 121 shares), going off beside its
// target (46).
MX_AI_FN(AiInit43);
MX_AI_FN(AiThink40);
MX_AI_FN(AiThink43);
MX_AI_FN(AiThink45);
MX_AI_FN(AiThink46);

// Cooldown casters: three skills under one cooldown (15, with its switch), the healer of its
// wounded kin (49).
MX_AI_FN(AiThink15);
MX_AI_FN(AiSwitch15);
MX_AI_FN(AiThink49);
// Four skills by a mask, a distance kept and a flight when badly hurt (28).
MX_AI_FN(AiThink28);

// The volley caster (50).
MX_AI_FN(AiThink50);

// Skirmishers: strike and withdraw, flee when hurt or hit, sidestep and come back.
MX_AI_FN(AiThink4);
MX_AI_FN(AiThink5);
MX_AI_FN(AiThink11);
MX_AI_FN(AiThink14);
MX_AI_FN(AiThink24);
MX_AI_FN(AiThink26);
MX_AI_FN(AiThink27);
MX_AI_FN(AiThink30);
MX_AI_FN(AiThink48);
MX_AI_FN(AiThink70);

// Skilled fighters: charge or leap at range, special strikes in melee, an aura on themselves.
MX_AI_FN(AiThink16);
MX_AI_FN(AiThink17);
MX_AI_FN(AiThink34);
MX_AI_FN(AiThink36);
MX_AI_FN(AiThink39);
MX_AI_FN(AiThink44);
MX_AI_FN(AiThink73);
MX_AI_FN(AiThink142);

// Boss and support casters: skills by the target's stats (53), skill, pause and strikes (55,
// and 144 with an aura and a skill for blocked lines), a support caster among its kin (74).
MX_AI_FN(AiThink53);
MX_AI_FN(AiThink55);
MX_AI_FN(AiThink74);
MX_AI_FN(AiThink144);

// Raisers and healers: raises its group's or its kind's dead (13), mends undead allies (22), a
// leader that raises its minions (65, whose switch is AiSwitch65).
MX_AI_FN(AiThink13);
MX_AI_FN(AiThink22);
MX_AI_FN(AiThink65);

// Packs and scavengers: flees a comrade's death (6), charges up (8), charges on its leader's
// order (20), eats soft corpses (71).
MX_AI_FN(AiThink6);
MX_AI_FN(AiThink8);
MX_AI_FN(AiThink20);
MX_AI_FN(AiThink71);

// Spawners, nests, monsters of a fixed number of actions or a fixed life, and summoners.
MX_AI_FN(AiThink76);
MX_AI_FN(AiThink77);
MX_AI_FN(AiThink80);
MX_AI_FN(AiThink82);
MX_AI_FN(AiThink83);
MX_AI_FN(AiInit84);
MX_AI_FN(AiThink84);
MX_AI_FN(AiThink92);
MX_AI_FN(AiThink121);
MX_AI_FN(AiInit129);
MX_AI_FN(AiThink129);

// The towns' people: a leaving NPC (31), the general one (32), a strolling one (41), one that
// leaves when its quest is done (54), one that defends itself (58), a quest NPC (81) and one
// that only stands (100).
MX_AI_FN(AiThink31);
MX_AI_FN(AiThink32);
MX_AI_FN(AiThink41);
MX_AI_FN(AiThink54);
MX_AI_FN(AiThink58);
MX_AI_FN(AiThink81);
MX_AI_FN(AiThink100);

// Burrowers: hops under ground and surfaces beside weak units (23), withdraws into its skill
// modes (29), goes under with one skill and comes up with another (52).
MX_AI_FN(AiThink23);
MX_AI_FN(AiThink29);
MX_AI_FN(AiSwitch29);
MX_AI_FN(AiThink52);
MX_AI_FN(AiSwitch52);

// Minions and spawners: a leader's minion of two skills (56), the same alone (57), a spawner of
// its fixed minion (66), a fighter that casts its kin around it (68); and the dancer (25).
MX_AI_FN(AiThink56);
MX_AI_FN(AiThink57);
MX_AI_FN(AiThink66);
MX_AI_FN(AiThink68);
MX_AI_FN(AiThink25);

// Casters and skirmishers of the second family.
MX_AI_FN(AiInit59);
MX_AI_FN(AiThink59);
MX_AI_FN(AiThink85);
MX_AI_FN(AiThink94);
MX_AI_FN(AiThink96);
MX_AI_FN(AiThink118);
MX_AI_FN(AiThink119);
MX_AI_FN(AiThink120);

// Partnered monsters: riders that claim a partner (113, 115), the partner (122), and the
// joined rider's special state 16.
MX_AI_FN(AiThink113);
MX_AI_FN(AiThink115);
MX_AI_FN(AiInit122);
MX_AI_FN(AiThink122);
MX_AI_FN(AiSpecialInit16);
MX_AI_FN(AiSpecialThink16);

// The boss that splits (135, its copy 140, and 145 that does nothing), the tactical fighter
// with a home (51, and 147 that does nothing).
MX_AI_FN(AiSwitch135);
MX_AI_FN(AiThink135);
MX_AI_FN(AiThink140);
MX_AI_FN(AiThink145);
MX_AI_FN(AiSwitch51);
MX_AI_FN(AiThink51);
MX_AI_FN(AiThink147);
// Summoned casters and timed minions of a leader.
MX_AI_FN(AiInit101);
MX_AI_FN(AiThink101);
MX_AI_FN(AiInit102);
MX_AI_FN(AiThink102);
MX_AI_FN(AiThink103);
MX_AI_FN(AiThink104);
MX_AI_FN(AiInit107);
MX_AI_FN(AiThink107);
// Quest-bound monsters and the wave-calling boss.
MX_AI_FN(AiInit128);
MX_AI_FN(AiThink128);
MX_AI_FN(AiThink131);
MX_AI_FN(AiThink132);
MX_AI_FN(AiThink133);
MX_AI_FN(AiInit134);
MX_AI_FN(AiThink134);
MX_AI_FN(AiThink138);
// Single-purpose monsters.
MX_AI_FN(AiThink42);
MX_AI_FN(AiThink86);
MX_AI_FN(AiThink88);
MX_AI_FN(AiThink91);
MX_AI_FN(AiThink99);
// Companion pets of a leader.
MX_AI_FN(AiThink108);
MX_AI_FN(AiThink109);
MX_AI_FN(AiInit110);
MX_AI_FN(AiThink110);
MX_AI_FN(AiThink111);
MX_AI_FN(AiThink112);
// Fighters with one habit each.
MX_AI_FN(AiThink126);
MX_AI_FN(AiThink127);
MX_AI_FN(AiThink130);
MX_AI_FN(AiThink136);
MX_AI_FN(AiThink137);
MX_AI_FN(AiThink139);
MX_AI_FN(AiThink141);
// Companions that copy their player's skills (106's think serves 143 too).
MX_AI_FN(AiInit105);
MX_AI_FN(AiThink105);
MX_AI_FN(AiInit106);
MX_AI_FN(AiThink106);
MX_AI_FN(AiInit143);

#undef MX_AI_FN

// What the volley caster's search finds around it; distances are squared.
struct AiVolleySearch
{
    Unit* nearest;
    std::int32_t nearestDistance;
    std::int32_t countWithin15;
    Unit* weakest;
    std::int32_t weakestLife;
    Unit* nearestPlayer;
    std::int32_t nearestPlayerDistance;
    std::int32_t countWithin32;
};
// Row 49's search for the kin it heals: the one of least life within the squared limit.
struct AiWoundedKinSearch
{
    Unit* found;
    std::int32_t count;
    std::int32_t lowest;
    std::int32_t limit;
};
int AiSearchCbWoundedKin(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);
// Row 74's search for the nearest ally of base class 310 within the squared limit.
struct AiKinSearch
{
    Unit* nearest;
    std::int32_t limit;
    std::int32_t nearestDistance;
};
int AiSearchCbKin310(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);
// Row 13's corpse search over an AiNearestSearch (maximum is the squared limit).
int AiSearchCbRaisableCorpse(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);
// Row 22's search: the last corpse and wounded undead ally within the squared limit.
struct AiMendSearch
{
    Unit* corpse;
    Unit* wounded;
    std::int32_t count;
    std::int32_t inRange;
    std::int32_t limit;
    int wholeUndead;  // any undead, not only the lesser
    int acceptUnique; // also uniques of their region
};
int AiSearchCbUndeadAllyToMend(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);
// Row 65's search over the dead and living of base class 141 (or 396 unless scope is 1); scope
// 0 takes only its own group, below 3 no champions or uniques.
struct AiRaiseGroupSearch
{
    Unit* dead;
    std::int32_t deadDistance;
    std::int32_t limit;
    Unit* living;
    std::int32_t livingDistance;
    std::int32_t livingCount;
    std::int32_t scope;
};
int AiSearchCbRaiseGroup(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);
// The quests hear that their bosses were met (rows 22, 53 and 55), through the monsters' quest
// hooks; without a hook nothing happens.
void QuestsNoteBossQuest8(SGAMEDATA* game, Unit* monster);
void QuestsNoteBossQuest12(SGAMEDATA* game);
void QuestsNoteBossQuest22(SGAMEDATA* game);
struct MonStatsRecord;
// An AiSearchUnits callback over an AiVolleySearch; it never stops the search.
int AiSearchCbVolleyTargets(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);
// The unit the next volley cast goes to: often the weakest around, else the fallback.
Unit* AiChooseVolleyTarget(SGAMEDATA* game, Unit* monster, const MonStatsRecord* row, Unit* fallback);

// The state a skill keeps on its user (aurastate) or its target (auratargetstate); -1 for an
// invalid skill or an empty column.
std::int32_t AiSkillAuraState(std::int32_t skill);
std::int32_t AiSkillTargetAuraState(std::int32_t skill);

// Row 63's facing for a 64-way direction: one of four, by the direction's quadrant.
std::int32_t AiRangedFacingOf(std::int32_t direction);

// Sets *flag (an int) to 1 for a member that is gone, dying or dead.
void AiGroupCbMemberLost(Unit* member, void* flag);
// State 13's scripted shots: the monster's param block is a path of points; 1 when it shot.
// The script starts over once 701 frames passed without a shot.
int AiRunScriptedShots(SGAMEDATA* game, Unit* unit, AiThinkContext* context);

// Rows 78 and 79 strike or cast by a style kept per level: 0-2, rolled once by the first
// monster that asks on a level above 39, always 0 on the others.
std::int32_t AiGetLevelAttackStyle(SGAMEDATA* game, Unit* unit);

struct Seed;
struct Skill;
// A hireling's moves after its owner by kind: 0 ahead of it, 1 after it, 2 idle near it,
// 3 jump beside it, 4 step off a pet it stands on, 5 stay near. 1 when the hireling acted.
int AiHirelingFollowOwner(SGAMEDATA* game, Unit* owner, Unit* hireling, std::int32_t kind, int run,
                          std::int32_t speed, std::int32_t distance);
void AiHirelingUseSkill(SGAMEDATA* game, Unit* hireling, std::uint32_t cls, std::uint32_t hirelingId, Unit* enemy,
                        Seed* seed);
void AiHirelingFight(SGAMEDATA* game, Unit* hireling, std::uint32_t cls, Unit* owner, Unit* enemy, Seed* seed,
                     AiThinkContext* context);
// Back along the owner's trail (its newest point first, unset points passed over): a move to
// the first point 6 or more away that starts, a walk or run with the move request (0, speed,
// 100), then one with (15, speed, 100), and once per call one more with path type 1. runFirst
// lets the first try run as well (a pet's); 1 when a move started.
int AiFollowOwnerTrail(SGAMEDATA* game, Unit* owner, Unit* unit, std::int32_t speed, int run, int runFirst);
// Counts the owner's other pets within 1 of the record's unit: argument {unit, found, count}.
void AiPetCbCountPetsOnTop(SGAMEDATA* game, Unit* owner, Unit* pet, void* argument);
// A pet's moves after its leader, by the kinds of AiHirelingFollowOwner; 1 when it acted.
int AiPetFollowOwner(SGAMEDATA* game, Unit* leader, Unit* pet, std::int32_t kind, int run, std::int32_t speed,
                     std::int32_t distance);
// The follow kind for the pet's distance and its leader's moves, then the follow; 0 when the
// pet should fight instead (or, with flag set, when it would only idle near the leader).
int AiPetChooseFollowKind(SGAMEDATA* game, Unit* pet, Unit* enemy, Unit* leader, int enemyInMelee, int flag,
                          std::int32_t distance);

// Row 8's search for company and row 71's for a soft corpse, over an AiNearestSearch whose
// distance is the squared limit, lowered to each find.
int AiSearchCbNearestMonster(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);
int AiSearchCbSoftCorpse(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);
// Row 121's count (an int32) of the living kin of base class 453 or 461 around it.
int AiSearchCbCountKin(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);
// Row 129's class to summon: a generic-spawn class of the spawn level's region, else 496.
int AiChooseSpawnClass(SGAMEDATA* game, Unit* monster, std::int32_t* cls);

// The town NPCs' steps, each 1 when it started an action or queued a wait (the think is over).
int AiNpcEnsureHome(SGAMEDATA* game, Unit* npc, AiThinkContext* context);
int AiNpcReturnHome(SGAMEDATA* game, Unit* npc, AiThinkContext* context, std::int32_t maximum);
int AiNpcGreetPlayers(SGAMEDATA* game, Unit* npc, AiThinkContext* context);
int AiNpcRunCommands(SGAMEDATA* game, Unit* npc, AiThinkContext* context);
int AiNpcRunScriptPoint(SGAMEDATA* game, Unit* npc, AiThinkContext* context);
int AiNpcVanishIfAlone(SGAMEDATA* game, Unit* npc, AiThinkContext* context);
int AiNpcSetupLeaving(SGAMEDATA* game, Unit* npc, AiThinkContext* context);
// A player's interaction stops a townsman where he stands, at any distance, for 40 thinks: his
// path is cleared and his next think comes on the next frame.
void AiNpcStopForTalk(SGAMEDATA* game, Unit* npc);

// Takes the monster out of play (under ground) and brings it back; AiEmerge is 1 when it came up.
void AiSubmerge(SGAMEDATA* game, Unit* monster);
int AiEmerge(SGAMEDATA* game, Unit* monster);
// Row 23's search: the nearest unit within the squared limit whose life is at most percent of
// its maximum.
struct AiWeakUnitSearch
{
    Unit* found;
    std::int32_t limit;
    std::int32_t percent;
};
int AiSearchCbWeakUnit(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);

// Row 68 casts its Skill1 at the first of four points 3 around it where a class-298 monster
// would fit, tried in an order set by the direction to the unit; 1 when it cast.
int AiCastAtFreeSpot(SGAMEDATA* game, Unit* monster, Unit* unit, const MonStatsRecord* row);
// A living monster of base class 118.
bool AiIsDancerMonster(Unit* unit);
// The dance bonus lists a player keeps at most (one four-dancer dance's worth).
inline constexpr int AI_DANCE_BONUS_LISTS = 28;

// Row 85's search for the least living ally (itself too) within the squared limit, at most 75.
struct AiWoundedAllySearch
{
    Unit* best;
    std::int32_t bestLife;
    std::int32_t limit;
};
int AiSearchCbWoundedAlly(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);
// Row 120's count of its kin of base class 453, and the first wounded and near ones.
struct AiSupportSearch
{
    std::int32_t woundedLimit;
    std::int32_t nearLimit;
    std::int32_t lifeLimit;
    Unit* wounded;
    Unit* near;
    std::int32_t count;
};
int AiSearchCbSupportTargets(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);

// A rider's search for a free partner of base class 492 on its side within the squared limit.
struct AiPartnerSearch
{
    std::int32_t limit;
    Unit* found;
};
int AiSearchCbFreePartner(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data);
// The partner stays with the claimant nearer to it; a null claimant frees it.
void AiClaimPartner(SGAMEDATA* game, Unit* partner, Unit* claimant);

struct AiCommandNode;
struct AiControlRecord;
// The boss's target among the players and monsters of its act, with the best threat and the
// number weighed; its threat score of a unit; its action 0-15 and the weighted pick.
Unit* AiVathekChooseTarget(SGAMEDATA* game, Unit* boss, std::int32_t* threat, std::int32_t* count);
std::int32_t AiVathekGetThreat(Unit* boss, Unit* unit);
std::int32_t AiVathekChooseAction(SGAMEDATA* game, Unit* boss, AiControlRecord* record, Unit* target,
                                  std::int32_t threat, std::int32_t count, const AiCommandNode* home);
std::int32_t AiVathekPickWeighted(const std::int32_t weights[16], Unit* boss);
void AiVathekDoAction(SGAMEDATA* game, Unit* boss, AiControlRecord* record, Unit* target, std::int32_t action,
                      const AiCommandNode* home);
int AiVathekIsGuardSkill(Unit* unit, Skill* skill);
int AiVathekUsesGuardSkill(Unit* unit);

// Row 51's target by score among the candidates the filter lets through, its score of one
// unit (T / 22, 1 within -21..21) and its tactic 0-16.
using AiTargetFilter = bool (*)(Unit* monster, Unit* candidate);
bool AiFilterSameActNear(Unit* monster, Unit* candidate);
bool AiFilterSameLevel(Unit* monster, Unit* candidate);
Unit* AiChooseTacticalTarget(SGAMEDATA* game, Unit* monster, std::int32_t* score, std::int32_t* count,
                             const AiCommandNode* home, AiTargetFilter filter);
std::int32_t AiScoreTarget(Unit* monster, Unit* candidate, const AiCommandNode* home);
std::int32_t AiScoreFromTotal(std::int32_t total);
// No path leads the monster to the unit (none to no unit); its own path aim is kept.
bool AiIsUnreachable(Unit* monster, Unit* unit);
std::int32_t AiChooseTactic(SGAMEDATA* game, AiControlRecord* record, Unit* monster, Unit* target,
                            std::int32_t score, std::int32_t count, const AiCommandNode* home);

// Rows 101 and 104: counts the minion's uses at its first think and takes one when take is
// set; 1 when it made the monster die.
int AiMinionCheckUses(SGAMEDATA* game, Unit* unit, AiThinkContext* context, int take);
// Row 134 calls the wave of the monster index.
void AiSummonWave(SGAMEDATA* game, Unit* unit, std::int32_t monsterIndex, AiThinkContext* context);
// Row 126: a partner of the monster's chain lies dead in the rooms beside its own.
int AiIsChainPartnerDead(SGAMEDATA* game, Unit* monster);

// The copying companions' rules.
bool AiCopySummonAllowed(Unit* leader, Unit* monster, std::int32_t skillId);
bool AiCopySkillSuitsSituation(Unit* leader, Unit* monster, std::int32_t skillId, AiThinkContext* context);
bool AiCopyCanUseSkill(SGAMEDATA* game, Unit* monster, Unit* leader, Skill* skill, std::int32_t skillId,
                       AiThinkContext* context);
std::int32_t AiCopyGetMirrorLevel(Unit* leader, Skill* skill, AiThinkContext* context);
std::int32_t AiCopyGetClassSkillLevel(Unit* leader, std::int32_t level, std::int32_t skillId);
bool AiIsBossLikeTarget(Unit* monster, Unit* unit);
bool AiHasOtherStateOfGroup(Unit* unit, std::int32_t state);
// What row 106 counts around itself and its leader; distances squared.
struct AiTacticalCounts
{
    Unit* leader;
    Unit* nearestEnemy;
    std::int32_t nearestDistance;
    std::int32_t closeCount;
    Unit* leaderNearestEnemy;
    std::int32_t leaderNearestDistance;
    std::int32_t leaderCloseCount;
    std::int32_t enemyCount;
    std::int32_t kinCount;
    Unit* bossLikeEnemy;
};
int AiSearchCbTacticalCounts(SGAMEDATA* game, Unit* monster, Unit* unit, void* data);
// The most entries row 106's candidate table holds; a skill that would come after is not added.
inline constexpr int AI_SKILL_CANDIDATES = 48;
struct AiSkillCandidate
{
    Unit* target;
    std::int32_t skillId;
    std::int32_t score;
    std::int32_t x, y;
};
// Row 106's table for the enemy: entry 0 the attack skill at score 0, then each skill of the
// monster, in list order, that scores above the last entry; the count of entries.
int AiFillSkillCandidates(SGAMEDATA* game, Unit* monster, AiThinkContext* context, Unit* enemy,
                          const AiTacticalCounts& counts, AiSkillCandidate* table);
int AiUseSkillOnTarget(SGAMEDATA* game, Unit* leader, Unit* monster, std::int32_t skillId, int inMelee,
                       Unit* target, std::int32_t x, std::int32_t y);
