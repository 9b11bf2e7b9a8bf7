#include "skills/skills_tables.h"

#include "skills/skills_berserker.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_framework.h"
#include "skills/skills_item_events.h"
#include "skills/skills_item_use.h"
#include "skills/skills_monster_missiles.h"
#include "skills/skills_monster_seize.h"
#include "skills/skills_monster_summons.h"
#include "skills/skills_monster_strikes.h"
#include "skills/skills_ranger.h"
#include "skills/skills_shadowblade.h"
#include "skills/skills_shadowblade_area.h"
#include "skills/skills_shadowblade_summons.h"

namespace
{
struct SkillsTablesState
{
    const SkillsFunctionTables* tables = &SkillsBuiltInTables;
    SkillsRunRecord ran{};
};
SkillsTablesState sState;
} // namespace

namespace
{
// The framework's own entries; the class, item and monster skills fill the rest as they land.
constexpr SkillsFunctionTables sBuildTables()
{
    SkillsFunctionTables t{};
    t.start[1] = SkillsStartAttack;
    t.start[2] = SkillsStartBaseDamageHit;
    t.start[3] = SkillsStartUnsummon;
    t.start[65] = SkillsStartCheckAmmunition;
    t.doFn[1] = SkillsDoAttack;
    t.doFn[2] = SkillsDoStateAttack;
    t.doFn[3] = SkillsDoThrow;
    t.doFn[4] = SkillsDoUnsummon;
    t.doFn[5] = SkillsDoThrowOther;
    t.doFn[113] = SkillItemUseSpellItem;
    // The elementalist's.
    t.start[11] = SkillsStartChannel;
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
    t.doFn[152] = SkillsDoInferno;
    // The ranger's, which rows of every class use.
    t.start[4] = SkillsStartNeedAmmunition;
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
    t.start[64] = SkillsStartNeedTarget;
    t.doFn[83] = SkillsDoHitAndRestart;
    t.doFn[90] = SkillsDoSetSequenceFrame;
    t.doFn[94] = SkillsDoHoldFirstFrame;
    t.doFn[100] = SkillsDoDirectHit;
    t.doFn[103] = SkillsDoCharge;
    t.doFn[107] = SkillsDoDrainStrikes;
    t.doFn[109] = SkillsDoStackingStrike;
    t.event[1] = SkillsEventReturnMissile;
    t.event[2] = SkillsEventFreezeAttacker;
    t.event[3] = SkillsEventDamageAttacker;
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
    return t;
}
} // namespace

constexpr SkillsFunctionTables SkillsBuiltInTables = sBuildTables();

void SkillsSetFunctionTables(const SkillsFunctionTables* tables)
{
    sState.tables = tables ? tables : &SkillsBuiltInTables;
}

const SkillsFunctionTables& SkillsGetFunctionTables() { return *sState.tables; }

SkillsSkillFn SkillsGetStartFunc(std::int32_t index)
{
    return index >= 0 && index < SKILLS_START_TABLE_SIZE ? sState.tables->start[index] : nullptr;
}

SkillsSkillFn SkillsGetDoFunc(std::int32_t index)
{
    return index >= 0 && index < SKILLS_DO_TABLE_SIZE ? sState.tables->doFn[index] : nullptr;
}

SkillsEventFn SkillsGetEventFunc(std::int32_t index)
{
    return index >= 0 && index < SKILLS_EVENT_TABLE_SIZE ? sState.tables->event[index] : nullptr;
}

SkillsRunRecord& SkillsGetRunRecord() { return sState.ran; }
void SkillsResetRunRecord() { sState.ran = {}; }
