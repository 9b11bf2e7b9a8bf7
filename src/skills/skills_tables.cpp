/*
 * Maps the function numbers of skills and events to the code that runs them. There are three
 * tables, for start, do and event functions, and each has its own numbering. sBuildTables fills
 * them at compile time into SkillsBuiltInTables, and the getters read through a pointer in sState,
 * which starts at that set and can be turned to another. The same state holds the run record that
 * is handed out by reference. A number with no function gives null, so callers must test the
 * result before calling it.
 */
#include "skills/skills_tables.h"

#include "skills/skills_berserker.h"
#include "skills/skills_berserker_moves.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_framework.h"
#include "skills/skills_curses.h"
#include "skills/skills_gravecaller.h"
#include "skills/skills_gravecaller_events.h"
#include "skills/skills_item_events.h"
#include "skills/skills_item_use.h"
#include "skills/skills_monster_missiles.h"
#include "skills/skills_monster_moves.h"
#include "skills/skills_monster_seize.h"
#include "skills/skills_monster_summons.h"
#include "skills/skills_monster_strikes.h"
#include "skills/skills_ranger.h"
#include "skills/skills_shadowblade.h"
#include "skills/skills_shadowblade_area.h"
#include "skills/skills_shadowblade_summons.h"
#include "skills/skills_warden.h"
#include "skills/skills_warden_auras.h"
#include "skills/skills_shapeshifter.h"

namespace
{
// All that changes at run time in this file: the table set in use and the run record. Both are
// shared by every caller.
struct SkillsTablesState
{
    // Starts at the built-in set and is never null, since the setter swaps null for that set; the
    // getters therefore follow it without a check.
    const SkillsFunctionTables* tables = &SkillsBuiltInTables;
    SkillsRunRecord ran{};
};
SkillsTablesState sState;
} // namespace

namespace
{
// The framework's own entries; the class, item and monster skills install the rest.
constexpr SkillsFunctionTables sBuildTables()
{
    // The braces leave every slot null, so a number not assigned below reads as no function. From
    // 1 up, that holds for start 30; do 1 to 152 and event 1 to 31 are all filled. Slot 0 stays
    // empty in all three tables.
    SkillsFunctionTables t{};
    // Each slot is assigned once. A second assignment to the same number would compile and quietly
    // win, so look through all the groups before taking a number.
    t.start[1] = SkillsStartAttack;
    t.start[2] = SkillsStartBaseDamageHit;
    t.start[3] = SkillsStartUnsummon;
    // Groups follow the kind of skill and not the number, so start 65 stands here among the first
    // few.
    t.start[65] = SkillsStartCheckAmmunition;
    // Start and do functions have the same type, so the compiler does not notice one put in the
    // wrong table. Only the table name on the left decides when it is found.
    t.doFn[1] = SkillsDoAttack;
    t.doFn[2] = SkillsDoStateAttack;
    t.doFn[3] = SkillsDoThrow;
    t.doFn[4] = SkillsDoUnsummon;
    t.doFn[5] = SkillsDoThrowOther;
    t.doFn[113] = SkillItemUseSpellItem;
    // The elementalist's.
    t.start[11] = SkillsStartChannel;
    // Equal numbers in the two tables are not a pair: start 12 checks for a target in range, while
    // do 12 is the ranger's shot sequence.
    t.start[12] = SkillsStartNeedTargetInRange;
    t.start[13] = SkillsStartResetTargetFields;
    t.start[14] = SkillsStartNeedTeleportSpot;
    t.doFn[17] = SkillsDoRandomPathMissiles;
    t.doFn[18] = SkillsDoSelfStateWithEvents;
    t.doFn[19] = SkillsDoChannelMissile;
    t.doFn[20] = SkillsDoLifePercentBlast;
    t.doFn[21] = SkillsDoRemoteAct;
    t.doFn[22] = SkillsDoMissileRing;
    t.doFn[23] = SkillsDoPassiveStatState;
    t.doFn[24] = SkillsDoMissileWall;
    t.doFn[25] = SkillsDoAllyState;
    t.doFn[26] = SkillsDoMissileWithValue;
    t.doFn[27] = SkillsDoTeleport;
    t.doFn[28] = SkillsDoMissileAtFreeSpot;
    t.doFn[29] = SkillsDoStateOrZap;
    // Numbers within a group may jump: this block goes from 29 to 144 and 151, and the numbers
    // between belong to other groups.
    t.doFn[144] = SkillsDoSummonThree;
    t.doFn[151] = SkillsDoMissileFromTarget;
    // The shadowblade's.
    t.start[22] = SkillsStartNeedFieldTarget;
    t.start[23] = SkillsStartNeedMeleeTarget;
    t.start[24] = SkillsStartComboStrike;
    t.start[25] = SkillsStartNeedActionTarget;
    t.start[27] = SkillsStartSpeededKick;
    t.doFn[33] = SkillsDoFinishingBlow;
    t.doFn[34] = SkillsDoChargeBuildingStrike;
    t.doFn[35] = SkillsDoClawStrike;
    t.doFn[42] = SkillsDoComboStrike;
    t.doFn[46] = SkillsDoChargeUpStrike;
    t.doFn[50] = SkillsDoReleaseFireBurst;
    t.doFn[52] = SkillsDoStrikeOrTeleport;
    // The order of the lines has no effect on the result, so 36 after 52 is as good as sorted.
    t.doFn[36] = SkillsDoMissileRingAtTarget;
    t.doFn[37] = SkillsDoNovaAtTarget;
    t.doFn[38] = SkillsDoChargedBurst;
    t.doFn[39] = SkillsDoMissilesInCircle;
    t.doFn[40] = SkillsDoChargeMissileAtTarget;
    t.doFn[41] = SkillsDoMissileSpray;
    t.doFn[43] = SkillsDoMissilesNearTarget;
    t.doFn[53] = SkillsDoDamageAround;
    t.doFn[54] = SkillsDoHitAroundOutsideTown;
    t.doFn[142] = SkillsDoHitAround;
    t.doFn[143] = SkillsDoZigzagNovaAtTarget;
    t.start[26] = SkillsStartTimedMissile;
    t.start[28] = SkillsStartSelfState;
    t.doFn[44] = SkillsDoSummonAtCaster;
    t.doFn[45] = SkillsDoPlaceSummonAtTarget;
    t.doFn[47] = SkillsDoStateWithTargetAura;
    t.doFn[49] = SkillsDoSummonShadow;
    t.doFn[51] = SkillsDoConvertInRadius;
    // The monsters' missile skills.
    t.start[53] = SkillsStartInferno;
    t.doFn[85] = SkillsDoChainMissile;
    t.doFn[88] = SkillsDoFrameMissile;
    t.doFn[92] = SkillsDoHitThenMissile;
    t.doFn[93] = SkillsDoAlignedMissile;
    t.doFn[95] = SkillsDoInferno;
    t.doFn[99] = SkillsDoRingMissiles;
    t.doFn[101] = SkillsDoMissileAtTarget;
    t.doFn[102] = SkillsDoMonsterWanderingMissiles;
    t.doFn[105] = SkillsDoMissileFan;
    t.doFn[106] = SkillsDoMissileNova;
    t.doFn[110] = SkillsDoFunc110;
    t.doFn[148] = SkillsDoComponentMissile;
    t.doFn[149] = SkillsDoComponentMissileB;
    // Do 148 and 149 are two functions and not one under two numbers, so a change to one does not
    // reach the other.
    t.doFn[152] = SkillsDoInferno;
    // The ranger's, which rows of every class use.
    t.start[4] = SkillsStartNeedAmmunition;
    // Skill rows of any class may name these numbers, so a change here can be felt well outside
    // the ranger's own skills.
    t.start[5] = SkillsStartNeedTarget;
    t.start[6] = SkillsStartQueueSkillHit;
    t.start[7] = SkillsStartWeaponHit;
    t.start[8] = SkillsStartShotSequence;
    t.start[9] = SkillsStartStrikeSequence;
    t.start[10] = SkillsStartLightningHit;
    t.start[37] = SkillsStartFixedStrikes;
    t.doFn[6] = SkillsDoStateAround;
    t.doFn[7] = SkillsDoSkillHit;
    t.doFn[8] = SkillsDoMissileLine;
    t.doFn[10] = SkillsDoAimedMissile;
    t.doFn[11] = SkillsDoMissilesThroughTarget;
    t.doFn[12] = SkillsDoShotSequence;
    t.doFn[13] = SkillsDoStrikeSequence;
    t.doFn[14] = SkillsDoChainShot;
    t.doFn[15] = SkillsDoBoundSummon;
    t.doFn[16] = SkillsDoPetSummon;
    // The berserker's strikes, shouts and corpse skills.
    t.start[32] = SkillsHitAndBuffSelf;
    t.start[33] = SkillsStartNeedSoftCorpse;
    t.start[34] = SkillsStartNeedCorpse;
    t.start[39] = SkillsStartStrikeAndTimedBuff;
    t.doFn[9] = SkillsDoStackStrike;
    t.doFn[68] = SkillsDoShoutRing;
    t.doFn[71] = SkillsDoCurseAndLure;
    t.doFn[69] = SkillsDoCorpsePotion;
    t.doFn[70] = SkillsDoStrikeNextInReach;
    t.doFn[72] = SkillsDoCorpseTreasure;
    t.doFn[74] = SkillsDoWeaponMissile;
    t.doFn[75] = SkillsDoCorpseMissile;
    // The monsters' strikes that stay in place.
    t.start[42] = SkillsStartQueueHit;
    t.start[46] = SkillsStartStoreTargetPoint;
    t.start[50] = SkillsStartQueueEmptyHit;
    t.start[51] = SkillsStartClearTargetable;
    t.start[52] = SkillsStartSetTargetable;
    t.start[54] = SkillsStartCharge;
    t.start[55] = SkillsStartRollHitCount;
    // The same function as start 5, so both numbers make the same check and must be considered
    // together when it changes.
    t.start[64] = SkillsStartNeedTarget;
    t.doFn[83] = SkillsDoHitAndRestart;
    t.doFn[90] = SkillsDoSetSequenceFrame;
    t.doFn[94] = SkillsDoHoldFirstFrame;
    t.doFn[100] = SkillsDoDirectHit;
    t.doFn[103] = SkillsDoCharge;
    t.doFn[107] = SkillsDoDrainStrikes;
    t.doFn[109] = SkillsDoStackingStrike;
    // Event functions have a type of their own, so one cannot be mixed up with a start or do
    // function. Their numbers are what the event function columns of skills and item stats refer
    // to.
    t.event[1] = SkillsEventReturnMissile;
    t.event[2] = SkillsEventFreezeAttacker;
    t.event[3] = SkillsEventDamageAttacker;
    // Event 24 stands apart from 1 to 3 because the numbers between are filled by the item and
    // gravecaller entries.
    t.event[24] = SkillsEventManaAbsorb;
    t.event[6] = SkillItemElementalEvent6;
    t.event[7] = SkillItemHitReactionEvent;
    t.event[8] = SkillItemFearEvent;
    t.event[9] = SkillItemCurseEvent;
    t.event[10] = SkillItemElementalEvent10;
    t.event[11] = SkillItemElementalEvent11;
    t.event[12] = SkillItemElementalEvent12;
    t.event[13] = SkillItemManaFromDamageEvent;
    t.event[14] = SkillItemFreezeEvent;
    t.event[15] = SkillItemDrainEvent;
    t.event[16] = SkillItemCrushEvent;
    t.event[17] = SkillItemManaOnEvent;
    t.event[18] = SkillItemLifeOnDemonEvent;
    t.event[19] = SkillItemSlowEvent;
    t.event[20] = SkillItemCastOnEvent;
    t.event[21] = SkillItemCastOnHitEvent;
    t.event[28] = SkillItemLifeOnEvent;
    t.event[29] = SkillItemMarkEvent;
    t.event[30] = SkillItemCastEvent;
    t.event[31] = SkillItemReviveEvent;
    // The gravecaller's curses, raising, summons, corpse skills and events.
    t.start[15] = SkillsStartFunc15;
    t.start[16] = SkillsStartFunc16;
    t.start[17] = SkillsStartFunc17;
    t.start[18] = SkillsStartFunc18;
    t.start[19] = SkillsStartFunc19;
    t.start[20] = SkillsStartFunc20;
    t.start[21] = SkillsStartFunc21;
    t.doFn[30] = SkillsDoCurse;
    t.doFn[31] = SkillsDoRaiseFromCorpse;
    t.doFn[32] = SkillsDoResolveHit;
    t.doFn[55] = SkillsDoCorpseBlast;
    t.doFn[56] = SkillsDoSummonOfSkill;
    t.doFn[57] = SkillsDoSummonWithItem;
    t.doFn[58] = SkillsDoReviveMonster;
    t.doFn[59] = SkillsDoFunc59;
    t.doFn[60] = SkillsDoFunc60;
    t.doFn[61] = SkillsDoFunc61;
    t.doFn[62] = SkillsDoSummonRing;
    t.doFn[63] = SkillsDoCorpseMissileRing;
    // Events 4 and 5 close the gap left between the framework's 1 to 3 and the item events from 6
    // on.
    t.event[4] = SkillsEventFunc4;
    t.event[5] = SkillsEventFunc5;
    t.event[22] = SkillsEventFunc22;
    t.event[23] = SkillsEventFunc23;
    t.event[25] = SkillsEventFunc25;
    t.event[26] = SkillsEventFunc26;
    t.event[27] = SkillsEventFunc27;
    // The warden's strikes and auras.
    t.start[29] = SkillsStartWeaponStrike;
    t.start[31] = SkillsStartChargeStrike;
    t.start[35] = SkillsStartElementCycleStrike;
    t.start[36] = SkillsStartFunc36;
    t.doFn[64] = SkillsDoSelfDamageShare;
    t.doFn[65] = SkillsDoStatAura;
    t.doFn[66] = SkillsDoDamageAura;
    t.doFn[67] = SkillsDoChargeStrike;
    t.doFn[73] = SkillsDoFunc73;
    t.doFn[79] = SkillsDoConvertOnHit;
    t.doFn[80] = SkillsDoFunc80;
    t.doFn[81] = SkillsDoFunc81;
    t.doFn[82] = SkillsDoCorpseAura;
    // The highest numbers are spread over several groups, so the last line of a group does not
    // show the next free one; the largest do number in use is 152.
    t.doFn[150] = SkillsDoShieldStrike;
    // The shapeshifter's.
    t.start[56] = SkillsStartFunc56;
    t.start[57] = SkillsStartFunc57;
    t.start[58] = SkillsStartFunc58;
    t.start[59] = SkillsStartFunc59;
    t.start[60] = SkillsStartFunc60;
    t.start[62] = SkillsStartFunc62;
    t.start[63] = SkillsStartFunc63;
    t.doFn[114] = SkillsDoSummonPet;
    t.doFn[115] = SkillsDoFunc115;
    t.doFn[116] = SkillsDoToggleShapeState;
    t.doFn[117] = SkillsDoWanderingMissilesAimed;
    t.doFn[118] = SkillsDoWanderingMissiles;
    t.doFn[119] = SkillsDoSummonAtTarget;
    t.doFn[120] = SkillsDoFunc120;
    t.doFn[121] = SkillsDoFunc121;
    t.doFn[122] = SkillsDoFunc122;
    t.doFn[123] = SkillsDoFunc123;
    t.doFn[124] = SkillsDoFunc124;
    t.doFn[125] = SkillsDoFunc125;
    t.doFn[126] = SkillsDoFunc126;
    t.doFn[127] = SkillsDoFunc127;
    t.doFn[128] = SkillsDoFunc128;
    // The run skips 129, which the monsters' seizing skill fills further down.
    t.doFn[130] = SkillsDoFunc130;
    t.doFn[131] = SkillsDoFunc131;
    t.doFn[132] = SkillsDoFunc132;
    t.doFn[133] = SkillsDoFunc133;
    t.doFn[134] = SkillsDoFunc134;
    t.doFn[135] = SkillsDoFunc135;
    t.doFn[136] = SkillsDoFunc136;
    t.doFn[137] = SkillsDoFunc137;
    t.doFn[138] = SkillsDoFunc138;
    t.doFn[139] = SkillsDoFunc139;
    t.doFn[140] = SkillsDoFunc140;
    t.doFn[145] = SkillsDoFunc145;
    t.doFn[146] = SkillsDoFunc146;
    // The monsters' summons, revives, heals and seizing (do 141 bursts corpses with the raising code).
    t.start[49] = SkillsStartSummonAtSpot;
    t.start[61] = SkillsStartRiseAgain;
    t.doFn[84] = SkillsDoSpawnAndDie;
    t.doFn[86] = SkillsDoHealSelf;
    t.doFn[87] = SkillsDoSummonAhead;
    t.doFn[91] = SkillsDoSummonAtSpot;
    t.doFn[96] = SkillsDoHealTarget;
    t.doFn[97] = SkillsDoReviveTarget;
    t.doFn[104] = SkillsDoSummonFormation;
    t.doFn[108] = SkillsDoEatCorpse;
    t.doFn[111] = SkillsDoStateOnClassAllies;
    t.doFn[129] = SkillsDoSeizeOrDrop;
    t.doFn[147] = SkillsDoFollowLinkedUnit;
    t.doFn[141] = SkillsDoBurstCorpsesAround;
    // The berserker's spin and leaps.
    t.start[38] = SkillsStartSpinMove;
    t.start[40] = SkillsStartLeapToPoint;
    t.start[41] = SkillsStartLeapAttack;
    t.doFn[76] = SkillsDoSpinMove;
    t.doFn[77] = SkillsDoLeapFlight;
    t.doFn[78] = SkillsDoLeapAttack;
    // The monsters' moves: burrows, the leap, a path to the target, the jump to its end and a random curse.
    t.start[43] = SkillsStartBurrow;
    t.start[44] = SkillsStartUnburrow;
    t.start[45] = SkillsStartLeaveBurrow;
    t.start[47] = SkillsStartLeap;
    t.start[48] = SkillsStartPathToTarget;
    // Do 48 fires the missile for which start 26, among the shadowblade's entries, is the timed
    // start by name; it is listed here apart from its neighbours 47 and 49.
    t.doFn[48] = SkillsFireTimedMissile;
    t.doFn[89] = SkillsDoLeap;
    t.doFn[98] = SkillsDoTeleportToPathTarget;
    t.doFn[112] = SkillsDoRandomCurse;
    return t;
}
} // namespace

// Being a constant, the table is complete before any code runs, so sState can point at it from the
// start. An index past the end of an array in sBuildTables would fail to compile here.
constexpr SkillsFunctionTables SkillsBuiltInTables = sBuildTables();

// Only the pointer is kept, so the caller's tables must live as long as they are in use. The whole
// set is swapped: an empty slot in the new one does not fall back to the built-in entry. Null
// brings the built-in set back.
void SkillsSetFunctionTables(const SkillsFunctionTables* tables)
{
    sState.tables = tables ? tables : &SkillsBuiltInTables;
}

// The reference is to the set in use now; after another SkillsSetFunctionTables call it still
// names the old one.
const SkillsFunctionTables& SkillsGetFunctionTables() { return *sState.tables; }

SkillsSkillFn SkillsGetStartFunc(std::int32_t index)
{
    // The range is tested before the array is read, so a bad number from a table row gives null:
    // -1 and SKILLS_START_TABLE_SIZE both do, and so does 0 with the built-in set.
    return index >= 0 && index < SKILLS_START_TABLE_SIZE ? sState.tables->start[index] : nullptr;
}

SkillsSkillFn SkillsGetDoFunc(std::int32_t index)
{
    // Bounded by its own size, as the do table is numbered apart from the start table and reaches
    // higher: 152 against 65 in the built-in set.
    return index >= 0 && index < SKILLS_DO_TABLE_SIZE ? sState.tables->doFn[index] : nullptr;
}

SkillsEventFn SkillsGetEventFunc(std::int32_t index)
{
    // The result may be null for a number inside the range too, as the bound only protects the
    // read.
    return index >= 0 && index < SKILLS_EVENT_TABLE_SIZE ? sState.tables->event[index] : nullptr;
}

// Gives write access to the one record, so what a caller stores stays visible to all until the
// next reset.
SkillsRunRecord& SkillsGetRunRecord() { return sState.ran; }
// Sets the record back to its initial values and leaves the installed tables alone. References
// from SkillsGetRunRecord stay valid, because the record is overwritten in place.
void SkillsResetRunRecord() { sState.ran = {}; }
