/*
 * Turns a monster's AI event into one think. AiInstall registers AiRunMonsterAi, which fills a
 * context, runs the pre-checks, looks for a target in the way the table row asks, runs the target
 * checks and then calls the think kept in the control record. Rows come from two tables, one
 * indexed by the class's AI number and one by special state. AiSetSpecialState is what moves a
 * record to another row and stores that row's think in it. The counters and the current slot are
 * shared by the whole file, and the slot holds a row only while a monster is being run.
 */
#include "monsters/ai/ai_table.h"

#include <algorithm>
#include <chrono>

#include "levels/dungeon.h"
#include "model/paths/dynamic_path.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/monster_class.h"
#include "model/object_data.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_spawn.h"
#include "server/game_table.h"
#include "server/missiles/missile_services.h"
#include "server/objects/object_operate.h"
#include "server/pets/pets.h"
#include "server/social/party.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/levels.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"

namespace
{
constexpr std::int32_t kStateStunned = 21;
constexpr std::int32_t kStateSwitchHold = 12;
constexpr std::int32_t kStateFlee = 56;
constexpr std::uint32_t kStateFleeSkill = 77;
constexpr std::int32_t kStateNoFreeSpotHeal = 52;
constexpr std::int32_t kSkillFreeSpot = 184; // the skill the unique modifier of the free spot grants
constexpr std::uint32_t kModeWalkBit = 1u << MONMODE_WALK;
constexpr std::uint16_t kCollisionDoor = 0x800;
constexpr std::uint32_t kTypeFlagChampion = 0x2;
constexpr std::uint32_t kTypeFlagUnique = 0x8;
constexpr std::uint32_t kFirstSightClass = 250;
constexpr std::uint16_t kFirstSightSound = 16;

AiStats sStats{};
// The row the monster now thinking uses: main rows 0-147, special states 1000 + state.
int sCurrentSlot = -1;
// Lets one integer name a row of either table: special state 11 is slot 1011, main row 11 is slot
// 11. Outside a run the slot is -1.
constexpr int kSpecialSlot = 1000;

// The think function of each row.
AiThinkFn sBuiltThink(int row)
{
    switch (row)
    {
    case 0:
        return AiThink0;
    case 1:
        return AiThink1;
    case 2:
        return AiThink2;
    case 3:
        return AiThink3;
    case 7:
        return AiThink7;
    case 9:
        return AiThink9;
    case 10:
        return AiThink10;
    case 12:
        return AiThink12;
    case 15:
        return AiThink15;
    case 18:
        return AiThink18;
    case 19:
        return AiThink19;
    case 21:
        return AiThink21;
    case 33:
        return AiThink33;
    case 35:
        return AiThink35;
    case 37:
        return AiThink37;
    case 38:
        return AiThink38;
    case 40:
        return AiThink40;
    case 43:
        return AiThink43;
    case 45:
        return AiThink45;
    case 46:
        return AiThink46;
    case 47:
        return AiThink47;
    case 69:
        return AiThink69;
    case 72:
        return AiThink72;
    case 75:
        return AiThink75;
    case 49:
        return AiThink49;
    case 50:
        return AiThink50;
    case 60:
        return AiThink60;
    case 61:
        return AiThink61;
    case 62:
        return AiThink62;
    case 63:
        return AiThink63;
    case 64:
        return AiThink64;
    case 67:
        return AiThink67;
    case 78:
        return AiThink78;
    case 79:
        return AiThink79;
    case 87:
        return AiThink87;
    case 89:
        return AiThink89;
    case 90:
        return AiThink90;
    case 93:
        return AiThink93;
    case 95:
        return AiThink95;
    case 97:
        return AiThink97;
    case 98:
        return AiThink98;
    case 114:
        return AiThink114;
    case 116:
        return AiThink116;
    case 117:
        return AiThink117;
    case 123:
        return AiThink123;
    case 124:
        return AiThink124;
    case 125:
        return AiThink125;
    case 146:
        return AiThink146;
    case 4:
        return AiThink4;
    case 5:
        return AiThink5;
    case 11:
        return AiThink11;
    case 14:
        return AiThink14;
    case 24:
        return AiThink24;
    case 26:
        return AiThink26;
    case 27:
        return AiThink27;
    case 30:
        return AiThink30;
    case 48:
        return AiThink48;
    case 70:
        return AiThink70;
    case 16:
        return AiThink16;
    case 17:
        return AiThink17;
    case 34:
        return AiThink34;
    case 36:
        return AiThink36;
    case 39:
        return AiThink39;
    case 44:
        return AiThink44;
    case 73:
        return AiThink73;
    case 142:
        return AiThink142;
    case 28:
        return AiThink28;
    case 53:
        return AiThink53;
    case 55:
        return AiThink55;
    case 74:
        return AiThink74;
    case 144:
        return AiThink144;
    case 13:
        return AiThink13;
    case 22:
        return AiThink22;
    case 65:
        return AiThink65;
    case 6:
        return AiThink6;
    case 8:
        return AiThink8;
    case 20:
        return AiThink20;
    case 71:
        return AiThink71;
    case 76:
        return AiThink76;
    case 77:
        return AiThink77;
    case 80:
        return AiThink80;
    case 82:
        return AiThink82;
    case 83:
        return AiThink83;
    case 84:
        return AiThink84;
    case 92:
        return AiThink92;
    case 121:
        return AiThink121;
    case 129:
        return AiThink129;
    case 31:
        return AiThink31;
    case 32:
        return AiThink32;
    case 41:
        return AiThink41;
    case 54:
        return AiThink54;
    case 58:
        return AiThink58;
    case 81:
        return AiThink81;
    case 100:
        return AiThink100;
    case 113:
        return AiThink113;
    case 115:
        return AiThink115;
    case 122:
        return AiThink122;
    case 59:
        return AiThink59;
    case 85:
        return AiThink85;
    case 94:
        return AiThink94;
    case 96:
        return AiThink96;
    case 118:
        return AiThink118;
    case 119:
        return AiThink119;
    case 120:
        return AiThink120;
    case 25:
        return AiThink25;
    case 56:
        return AiThink56;
    case 57:
        return AiThink57;
    case 66:
        return AiThink66;
    case 68:
        return AiThink68;
    case 23:
        return AiThink23;
    case 29:
        return AiThink29;
    case 52:
        return AiThink52;
    case 135:
        return AiThink135;
    case 140:
        return AiThink140;
    case 145:
        return AiThink145;
    case 51:
        return AiThink51;
    case 147:
        return AiThink147;
    case 101:
        return AiThink101;
    case 102:
        return AiThink102;
    case 103:
        return AiThink103;
    case 104:
        return AiThink104;
    case 107:
        return AiThink107;
    case 128:
        return AiThink128;
    case 131:
        return AiThink131;
    case 132:
        return AiThink132;
    case 133:
        return AiThink133;
    case 134:
        return AiThink134;
    case 138:
        return AiThink138;
    case 42:
        return AiThink42;
    case 86:
        return AiThink86;
    case 88:
        return AiThink88;
    case 91:
        return AiThink91;
    case 99:
        return AiThink99;
    case 108:
        return AiThink108;
    case 109:
        return AiThink109;
    case 110:
        return AiThink110;
    case 111:
        return AiThink111;
    case 112:
        return AiThink112;
    case 126:
        return AiThink126;
    case 127:
        return AiThink127;
    case 130:
        return AiThink130;
    case 136:
        return AiThink136;
    case 137:
        return AiThink137;
    case 139:
        return AiThink139;
    case 141:
        return AiThink141;
    case 105:
        return AiThink105;
    case 106:
        return AiThink106;
    // A row without a think may stay null in the table, because sThinkOf puts AiThink1 in its
    // place.
    default:
        return nullptr;
    }
}

// The setup a row needs before its first think. AiSetSpecialState calls it once the old parameters
// and commands are cleared; null means there is nothing to set up.
AiThinkFn sBuiltInit(int row)
{
    switch (row)
    {
    case 43:
    case 45:
    case 121:
        return AiInit43;
    case 84:
        return AiInit84;
    case 129:
        return AiInit129;
    case 59:
        return AiInit59;
    case 122:
        return AiInit122;
    case 101:
        return AiInit101;
    case 104:
        return AiInit101;
    case 102:
        return AiInit102;
    case 107:
        return AiInit107;
    case 128:
        return AiInit128;
    case 134:
        return AiInit134;
    case 110:
        return AiInit110;
    case 111:
        return AiInit110;
    case 105:
        return AiInit105;
    case 106:
        return AiInit106;
    case 143:
        return AiInit143;
    default:
        return nullptr;
    }
}

// A row with a switch function does not change state at once: AiSetSpecialState makes this
// function the record's think, and the change is finished when it runs, as sCommonSwitch does.
AiThinkFn sBuiltSwitch(int row)
{
    switch (row)
    {
    case 15:
        return AiSwitch15;
    case 61:
    case 128:
        return AiSwitch61;
    case 65:
        return AiSwitch65;
    case 29:
        return AiSwitch29;
    case 52:
        return AiSwitch52;
    case 135:
    case 140:
    case 145:
        return AiSwitch135;
    case 51:
    case 147:
        return AiSwitch51;
    default:
        return nullptr;
    }
}

// Decides what AiAcquireTarget does before the row's think. Row 18 is in neither list, so it gets
// AI_SEARCH_OR_IDLE and its think is reached only with a target; row 56 is in kAlways, so its
// think must cope with having none.
std::uint32_t sSearchKindOf(int row)
{
    static constexpr int kNone[] = {0,  1,  31,  32,  41,  42,  54,  58,  60,  61,  66,  67,  81,
                                    83, 84, 100, 101, 102, 103, 104, 108, 109, 112, 132, 135, 140};
    static constexpr int kAlways[] = {56, 57, 77, 80, 86, 105, 106, 107, 110, 111, 127, 128, 131, 133, 134, 143};
    if (std::find(std::begin(kNone), std::end(kNone), row) != std::end(kNone))
        return AI_SEARCH_NONE;
    if (std::find(std::begin(kAlways), std::end(kAlways), row) != std::end(kAlways))
        return AI_SEARCH_ALWAYS;
    if (row == 15)
        return AI_SEARCH_OR_WAIT;
    if (row == 52)
        return AI_SEARCH_WAIT_THINK;
    return AI_SEARCH_OR_IDLE;
}

struct Tables
{
    AiTableRow main[AI_TABLE_ROWS];
    AiTableRow special[AI_SPECIAL_ROWS];
    Tables()
    {
        for (int r = 0; r < AI_TABLE_ROWS; ++r)
        {
            // Row 143 shares row 106's think.
            main[r] =
                AiTableRow{sSearchKindOf(r), sBuiltInit(r), sBuiltThink(r == 143 ? 106 : r), sBuiltSwitch(r)};
        }
        // Indexed by special state; each value becomes the searchKind that AiAcquireTarget
        // switches on.
        static constexpr std::uint32_t kSpecialSearch[AI_SPECIAL_ROWS] = {0, 0, 1, 1, 0, 0, 0, 0, 1,
                                                                          1, 1, 1, 0, 1, 1, 1, 1, 2};
        for (int s = 0; s < AI_SPECIAL_ROWS; ++s)
            special[s] = AiTableRow{kSpecialSearch[s], nullptr, nullptr, nullptr};
        special[1].thinkFunc = AiThink1;
        special[2].thinkFunc = AiSpecialThink2;
        special[4].switchFunc = AiSwitch61;
        special[4].thinkFunc = AiThink61;
        special[7].thinkFunc = AiThink67;
        special[15].thinkFunc = AiThink117;
        // States 3, 11 and 16 also have an init, so their whole row is replaced and the search
        // kind has to be given again.
        special[3] = AiTableRow{kSpecialSearch[3], AiSpecialInit3, AiSpecialThink3, nullptr};
        special[5].thinkFunc = AiThink60;
        special[6].thinkFunc = AiSpecialThink6;
        special[8].thinkFunc = AiSpecialThink8;
        special[9].thinkFunc = AiSpecialThink9;
        special[10].thinkFunc = AiSpecialThink10;
        // Shares its think with state 10 but not its search kind: the array above gives 1 for
        // state 10 and 2 for state 17.
        special[17].thinkFunc = AiSpecialThink10;
        special[11] = AiTableRow{kSpecialSearch[11], AiSpecialInit11, AiSpecialThink11, nullptr};
        special[12].thinkFunc = AiSpecialThink12;
        special[13].thinkFunc = AiSpecialThink13;
        special[14].thinkFunc = AiSpecialThink14;
        special[16] = AiTableRow{kSpecialSearch[16], AiSpecialInit16, AiSpecialThink16, nullptr};
    }
};

// Built on the first call and not changed afterwards, so the row pointers handed out stay valid
// until the program ends.
const Tables& sTables()
{
    static const Tables t;
    return t;
}

// AiSetSpecialState both stores this result and compares the record's think with it, so the
// fallback to AiThink1 has to be the same in both places.
AiThinkFn sThinkOf(const AiTableRow* row) { return row && row->thinkFunc ? row->thinkFunc : AiThink1; }

// Fails unless the record and both table rows exist. The pre-checks and target checks rely on this
// and use the three pointers without testing them.
bool sFillContext(Unit* unit, AiThinkContext* context)
{
    *context = AiThinkContext{};
    context->controlRecord = AiGeneralGetRecord(unit);
    context->monStats = MonsterRowOf(unit);
    context->monStats2 = MonsterLooksOf(unit);
    context->targetDistance = AI_NO_DISTANCE;
    return context->controlRecord && context->monStats && context->monStats2;
}

// The hook AiInstall gives to the party code. The node lies inside the monster's own control
// record, so it lasts no longer than the record; null is returned unless the player's pet lookup
// gives this monster a type above 0.
PartyMemberCacheNode* sPetPartyCache(Unit* monster, Unit* player)
{
    AiControlRecord* r = AiGeneralGetRecord(monster);
    return r && player && PlayerPetsGetPetType(player, monster->unitId) > 0 ? &r->partyCache : nullptr;
}

// Wider than the table flag, since three base classes count as melee without it. AiRunTargetChecks
// tests the flag alone.
bool sIsMelee(Unit* unit, const MonStatsRecord* row)
{
    const std::int32_t base = MonsterBaseClassOf(unit);
    return (row->dwFlags & MONSTATS_FLAG_ISMELEE) || base == 10 || base == 345 || base == 557;
}
} // namespace

AiStats& AiGetStats() { return sStats; }

// Charges an action to the row being run: slot 1011 adds to specialActions[11], slot 61 to
// rowActions[61]. With the slot at -1 only the total grows.
void AiCountAction()
{
    ++sStats.actions;
    if (sCurrentSlot >= kSpecialSlot)
        ++sStats.specialActions[sCurrentSlot - kSpecialSlot];
    else if (sCurrentSlot >= 0)
        ++sStats.rowActions[sCurrentSlot];
}

// A number outside the table falls back to row 0, whose think only marks the monster dormant.
const AiTableRow* AiGetMainRow(std::int32_t row)
{
    return &sTables().main[row >= 0 && row < AI_TABLE_ROWS ? row : 0];
}

const AiTableRow* AiGetSpecialRow(std::int32_t state)
{
    return state >= 0 && state < AI_SPECIAL_ROWS ? &sTables().special[state] : nullptr;
}

// A special state wins over the class's own row only when it is nonzero, in range and allowed for
// the unit. A monster whose class may not use state 11 therefore keeps its ordinary row even with
// 11 in its record. The result is never null, and callers use it without a test.
const AiTableRow* AiGetTableRow(Unit* unit, std::uint32_t state)
{
    if (state != 0 && state < AI_SPECIAL_ROWS && AiIsSpecialStateAllowed(unit, state, 0))
        return AiGetSpecialRow(static_cast<std::int32_t>(state));
    const MonStatsRecord* row = MonsterRowOf(unit);
    return AiGetMainRow(row ? row->wAI : 0);
}

// Only states 10, 11 and 12 are restricted, to the classes UnitsIsSwitchAiMonsterClass accepts. A
// nonzero check refuses champions too; row lookups pass 0, and the entry test in
// AiCanEnterSpecialState passes 1.
int AiIsSpecialStateAllowed(Unit* unit, std::uint32_t state, int check)
{
    if (state != 10 && state != 11 && state != 12)
        return 1;
    MonsterServerData* d = MonsterGetData(unit);
    if (check && d && (d->typeFlags & kTypeFlagChampion))
        return 0;
    return UnitsIsSwitchAiMonsterClass(unit ? static_cast<std::int32_t>(unit->classId) : -1);
}

// The stricter test for putting a state on a monster from outside. Its limit of 20 is separate
// from AI_SPECIAL_ROWS, which AiSetSpecialState applies itself, so a yes here does not promise
// that a row exists.
int AiCanEnterSpecialState(Unit* unit, std::uint32_t state)
{
    MonsterServerData* d = MonsterGetData(unit);
    if (!d || state >= 20 || StatesHasState(unit, MONSTER_STATE_DEFER_DEATH) ||
        !UnitsIsSwitchAiMonsterClass(static_cast<std::int32_t>(unit->classId)))
        return 0;
    // A dead unit gets past this test even when it is not targetable, so a caller that wants only
    // living ones must check that itself, as AiApplyStateWithSpecialAi does.
    if (!(unit->flags & UNITFLAG_TARGETABLE) && !SUnitIsDead(unit))
        return 0;
    if (d->typeFlags & (kTypeFlagChampion | kTypeFlagUnique))
        return 0;
    return state == 19 || AiIsSpecialStateAllowed(unit, state, 1);
}

// Changes state at once or in two steps. If the current row has a switch function and its own
// think is active, only the new state and the switch function are stored. For a monster of main
// row 61 sent to state 11, the record then holds 11 and AiSwitch61; at its next think AiSwitch61
// asks for 11 again, and since the record's think is no longer the row's own, the full change
// below is made.
void AiSetSpecialState(SGAMEDATA* game, Unit* unit, AiControlRecord* record, std::uint32_t state)
{
    if (!game || !unit || !record || state >= AI_SPECIAL_ROWS || unit->unitType != UNIT_MONSTER)
        return;
    // A movement skill holds the monster; a flee or curse arriving meanwhile is dropped.
    if (StatesHasState(unit, MONSTER_STATE_DEFER_DEATH))
        return;
    // A monster without a table row gets state 1, whose think just idles.
    const std::uint32_t next = MonsterRowOf(unit) ? state : 1;
    if (record->think)
    {
        // This looks up the row being left, so it must come before specialState is overwritten.
        const AiTableRow* current = AiGetTableRow(unit, record->specialState);
        if (current->switchFunc && record->think == sThinkOf(current))
        {
            record->specialState = next;
            record->think = current->switchFunc;
            return;
        }
    }
    // The parameters and commands belong to the old think, and the next one counts on starting
    // from zero: AiSpecialThink2 reads param[0] as "not yet approached". Clearing comes before the
    // init, so that what the init stores survives.
    record->param[0] = record->param[1] = record->param[2] = 0;
    AiGeneralClearCommands(game, unit);
    const AiTableRow* row = AiGetTableRow(unit, next);
    if (row->initFunc)
    {
        AiThinkContext context{};
        if (!sFillContext(unit, &context))
            return;
        // While the init runs, the record still shows the old state and think; both are replaced
        // only after it returns.
        row->initFunc(game, unit, &context);
    }
    record->specialState = next;
    record->think = sThinkOf(row);
}

// Reached through the missile service's setSpecialAi hook. The two unnamed numbers are ignored,
// and the state entered is 11 whatever the caller passes.
void AiApplyStateWithSpecialAi(SGAMEDATA* game, Unit* source, Unit* target, std::int32_t, std::int32_t,
                               std::int32_t duration)
{
    if (!game || !target || SUnitIsDead(target) || !AiCanEnterSpecialState(target, 11))
        return;
    // The state's timed end comes with the skills' state request; until then the state is set plain.
    (void)duration;
    (void)kStateFleeSkill;
    StatesSetUnitState(target, kStateFlee, 1);
    UnitsSetTargetUnit(target, source);
    AiSetSpecialState(game, target, AiGeneralGetRecord(target), 11);
    // The event already queued may lie far ahead. Removing it before queuing the new one lets the
    // monster react soon and leaves it with a single AI event.
    EventRemoveUnitEvents(game, target, MONSTER_EVENT_AI, 0);
    MonsterQueueAi(game, target, 1);
}

// Costs a search only when the monster may open doors and its path position collides with one.
// Returns 1 when a door was operated, which ends this run before the think.
int AiTryOpenDoor(SGAMEDATA* game, Unit* unit)
{
    const MonStatsRecord* row = MonsterRowOf(unit);
    DynamicPath* path = UnitsGetPath(unit);
    if (!row || !(row->dwFlags & MONSTATS_FLAG_OPENDOORS) || !path ||
        !(PathGetCollisionAtPosition(path) & kCollisionDoor))
        return 0;
    AiNearestSearch s{nullptr, 9, 0, 0};
    AiSearchUnits(game, unit, &s, nullptr, 8);
    if (!s.unit)
        return 0;
    const ObjectsRecord* door = DataTblsGetObjectRecord(static_cast<std::int32_t>(s.unit->classId));
    // A door that its object row does not allow to monsters is left alone, and the run goes on as
    // if there were none.
    if (!door || !door->nMonsterOK)
        return 0;
    ObjModeOperateObject(game, unit, UNIT_OBJECT, s.unit->unitId);
    AiTaticsStopAndIdle(game, unit, 5);
    return 1;
}

// Returns 1 when the bound unit decided this run's move. At distance 25 the monster walks back
// towards it; at 10 it is left to its own think; at 1 it makes room, but only if the bound unit is
// a player.
int AiKeepNearBoundUnit(SGAMEDATA* game, Unit* unit, AiControlRecord* record, const MonStats2Record* looks)
{
    if (record->boundId == AI_NO_ID)
        return 0;
    Unit* bound = SUnitFindUnit(game, record->boundType, record->boundId);
    if (!looks || !(looks->dwModeFlags & kModeWalkBit) || !bound || SUnitIsDead(bound))
    {
        // The bond is dropped for good when the bound unit is gone or dead or the monster cannot
        // walk, so later runs leave at the first test.
        record->boundId = AI_NO_ID;
        return 0;
    }
    const std::int32_t d = AiGetUnitDistance(unit, bound);
    if (d >= 21)
    {
        AiTaticsSetMoveParams(unit, 7, 0, 40);
        AiTaticsWalkNearUnit(game, unit, bound, 19);
        return 1;
    }
    if (d > 1 || bound->unitType != UNIT_PLAYER)
        return 0;
    // If no step away is possible, a walk to some place near the unit takes its place.
    if (!AiTaticsWalkAwayFromUnit(game, unit, bound, 19, 1))
        AiTaticsWalkNearUnit(game, unit, bound, 19);
    return 1;
}

// Each check that returns 1 has used up the run. Stun comes first because a stunned monster must
// neither open a door nor follow its bound unit.
int AiRunPreChecks(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    if (StatesHasState(unit, kStateStunned))
    {
        AiTaticsStopAndIdle(game, unit, 3);
        return 1;
    }
    if (AiTryOpenDoor(game, unit))
        return 1;
    return AiKeepNearBoundUnit(game, unit, context->controlRecord, context->monStats2);
}

// Returns 1 when the run may go on and 0 when it ends here. Only the OR_IDLE and OR_WAIT kinds
// promise a target to the think; after the other kinds it may be null.
int AiAcquireTarget(SGAMEDATA* game, Unit* unit, AiThinkContext* context, std::uint32_t searchKind)
{
    AiControlRecord* r = context->controlRecord;
    std::int32_t* d = &context->targetDistance;
    std::int32_t* melee = &context->targetInMelee;
    switch (searchKind)
    {
    case AI_SEARCH_NONE:
        return 1;
    case AI_SEARCH_OR_IDLE:
        context->target = AiTaticsFindTargetOrIdle(game, unit, r, d, melee);
        return context->target != nullptr;
    case AI_SEARCH_ALWAYS:
        context->target = AiFindTarget(game, unit, r, d, melee);
        return 1;
    case AI_SEARCH_OR_WAIT:
        context->target = AiTaticsFindTargetOrWait(game, unit, r, d, melee);
        return context->target != nullptr;
    // Searches like AI_SEARCH_OR_WAIT, but the think still runs when nothing was found.
    case AI_SEARCH_WAIT_THINK:
        context->target = AiTaticsFindTargetOrWait(game, unit, r, d, melee);
        return 1;
    default:
        return 0;
    }
}

// Applies to unique monsters, bosses and one class, when the target is a player at distance 19 or
// less. The flag in the record keeps the sound from repeating, and the idle of 20 takes the place
// of this run's think.
int AiPlayFirstSightSound(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    MonsterServerData* d = MonsterGetData(unit);
    Unit* t = context->target;
    if (!d || !t || t->unitType != UNIT_PLAYER || context->targetDistance > 19 ||
        AiTestFlag(context->controlRecord, AI_FLAG_FIRST_SIGHT))
        return 0;
    if (!(d->typeFlags & kTypeFlagUnique) && !MonstersIsBoss(context->monStats, unit) &&
        unit->classId != kFirstSightClass)
        return 0;
    SUnitQueueSound(unit, kFirstSightSound, nullptr);
    AiSetFlag(context->controlRecord, AI_FLAG_FIRST_SIGHT, 1);
    AiTaticsStopAndIdle(game, unit, 20);
    return 1;
}

int AiTrySkillAtFreeSpot(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    if (SUnitIsDead(unit) || !AiTestFlag(context->controlRecord, AI_FLAG_FREE_SPOT_SKILL))
        return 0;
    if (AiRoll(unit) >= 40)
        return 0;
    // At 30 percent life or more, only a monster that is not melee and has its target within 9
    // goes on. Below 30 percent neither condition matters, so a melee monster at 20 percent life
    // may use the skill at any distance.
    if (AiGetLifePercent(unit) >= 30 && (sIsMelee(unit, context->monStats) || context->targetDistance > 9))
        return 0;
    if (AiRoll(unit) >= 15)
        return 0;
    DungeonRoom* room = UnitsGetRoom(unit);
    std::int32_t x = 0, y = 0;
    if (!room || !MonsterFindSpawnPosition(game, room, nullptr, MonsterBaseClassOf(unit), &x, &y, 0))
        return 0;
    // The town test needs the room that holds the found point, which need not be the monster's
    // own.
    DungeonRoom* at = MonsterRoomAt(room, x, y);
    if (!at || DungeonIsTownRoom(at))
        return 0;
    // The heal needs low life and one more roll, and state 52 blocks it. The skill below is used
    // with or without it.
    if (AiGetLifePercent(unit) < 30 && AiRoll(unit) < 25 && !StatesHasState(unit, kStateNoFreeSpotHeal))
    {
        // Life is kept in 1/256 points: the heal is the monster's level in whole points.
        const std::int64_t life =
            StatsGetUnitStat(unit, kStatLife, 0) + (std::int64_t(StatsGetUnitStat(unit, kStatLevel, 0)) << 8);
        const std::int64_t most = StatsGetUnitStat(unit, kStatMaxLife, 0);
        // For a monster of level 20 with 2560 life (10 points), the heal adds 5120, giving 7680 or
        // 30 points. The sum is made in 64 bits and capped at the maximum, so it fits when
        // narrowed again.
        StatsSetUnitStat(unit, kStatLife, static_cast<std::int32_t>(std::min(life, most)), 0);
    }
    AiTaticsUseSkill(game, unit, MONMODE_ATTACK1, kSkillFreeSpot, nullptr, x, y);
    return 1;
}

// Must be called with a target. Returns 1 when something else took the place of the think, and 0
// when the think should run, possibly against another target.
int AiRunTargetChecks(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    if (AiPlayFirstSightSound(game, unit, context) || AiTrySkillAtFreeSpot(game, unit, context))
        return 1;
    const MonStatsRecord* row = context->monStats;
    if (!(row->dwFlags & MONSTATS_FLAG_ISMELEE) || !(context->monStats2->dwModeFlags & kModeWalkBit))
        return 0;
    const LevelsRecord* level = DataTblsGetLevelRecord(DungeonGetLevelIdOfRoom(UnitsGetRoom(unit)));
    // The path test applies only beyond the level's distance, and a value of 0 turns it off. With
    // a value of 6, a target at 10 is tested and one at 6 is not.
    if (!level || level->nMonSpcWalk == 0 || level->nMonSpcWalk >= context->targetDistance)
        return 0;
    if (AiHasClearPathTo(unit, context->target))
        return 0;
    // The blocked target is passed in so that the search looks for a different one.
    AiExcludingSearch s{nullptr, AI_NO_DISTANCE, context->target};
    AiSearchUnits(game, unit, &s, nullptr, 11);
    if (s.unit)
    {
        context->target = s.unit;
        context->targetDistance = s.distance;
        return 0;
    }
    // With no other target either, the monster wanders instead of pushing on towards one it has no
    // clear path to.
    AiTaticsWalkRandomly(game, unit, 4);
    return 1;
}

namespace
{
void sRunAi(SGAMEDATA* game, Unit* unit, AiThinkContext& context)
{
    if (AiRunPreChecks(game, unit, &context))
        return;
    // The row supplies only the search kind. The function called below comes from the record,
    // because during a delayed state change it is a switch function and not the row's think.
    const AiTableRow* row = AiGetTableRow(unit, context.controlRecord->specialState);
    if (!AiAcquireTarget(game, unit, &context, row->searchKind))
        return;
    if (context.target && AiRunTargetChecks(game, unit, &context))
        return;
    // A record that has not been given a think yet idles through AiThink1.
    AiThinkFn think = context.controlRecord->think ? context.controlRecord->think : AiThink1;
    ++sStats.thinks;
    if (sCurrentSlot >= kSpecialSlot)
        ++sStats.specialThinks[sCurrentSlot - kSpecialSlot];
    else
        ++sStats.rowThinks[sCurrentSlot];
    // Only runs that get this far are counted as thinks, and the function's result is not used.
    think(game, unit, &context);
}
} // namespace

// The handler for the monster AI event, and the one place that sets the current slot sRunAi needs
// for its counters.
void AiRunMonsterAi(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t)
{
    AiThinkContext context{};
    if (!game || !unit || !sFillContext(unit, &context))
        return;
    const auto start = std::chrono::steady_clock::now();
    const std::uint32_t state = context.controlRecord->specialState;
    const std::int32_t ai = context.monStats->wAI;
    // Follows the same choice as AiGetTableRow. The slot is fixed before the run, so a think that
    // changes the state still has its actions counted under the row it started from.
    sCurrentSlot = state != 0 && state < AI_SPECIAL_ROWS && AiIsSpecialStateAllowed(unit, state, 0)
                       ? kSpecialSlot + static_cast<int>(state)
                       : (ai >= 0 && ai < AI_TABLE_ROWS ? ai : 0);
    sRunAi(game, unit, context);
    sCurrentSlot = -1;
    // The time covers the pre-checks and the target search as well as the think.
    sStats.nanos += static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

// Queues nothing. The dormant mark is what keeps AiIsFrozenMonster from reporting the monster.
std::int32_t AiThink0(SGAMEDATA*, Unit* unit, AiThinkContext*)
{
    AiSetDormant(unit, 1);
    return 0;
}

// The fallback think. A monster without a room gets no idle, and AiIsFrozenMonster makes an
// exception for that case too.
std::int32_t AiThink1(SGAMEDATA* game, Unit* unit, AiThinkContext*)
{
    if (UnitsGetRoom(unit))
        AiTaticsStopAndIdle(game, unit, 200);
    return 0;
}

// Keeps the monster loosely around its target until it is hit or the target comes within 3, then
// returns it to state 0. param[0] remembers that the approach was made, so a target at 11 or more
// is approached once and not on every think.
std::int32_t AiSpecialThink2(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    AiControlRecord* r = context->controlRecord;
    if (!AiWasJustHit(unit) && context->targetDistance > 3)
    {
        if (context->targetDistance >= 11 && r->param[0] == 0)
        {
            r->param[0] = 1;
            AiTaticsWalkNearUnit(game, unit, context->target, 12);
        }
        else if ((SeedStep(&unit->seed) & 0xFF) < 77)
            AiTaticsWalkRandomly(game, unit, 4);
        else
        {
            // The first mask leaves 256 values, 77 of which mean a walk, about 30 percent. This
            // one leaves the 128 even values, and 13 of them (0 to 24) allow a new approach, about
            // 10 percent.
            if ((SeedStep(&unit->seed) & 0xFE) < 26)
                r->param[0] = 0;
            AiTaticsStopAndIdle(game, unit, 10);
        }
        return 0;
    }
    // Special row 2 has no switch function, so the change is complete here: param[0] is cleared
    // and the class's own think is in place before the idle.
    AiSetSpecialState(game, unit, r, 0);
    AiTaticsStopAndIdle(game, unit, 10);
    return 0;
}

namespace
{
// The second step of a delayed state change. The record already holds the new state, so asking for
// it again makes the full change. If a movement skill holds the monster, that call does nothing;
// the switch function stays in the record and tries again at the next think.
std::int32_t sCommonSwitch(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    if (StatesHasState(unit, kStateSwitchHold))
        StatesSetUnitState(unit, kStateSwitchHold, 0);
    AiSetSpecialState(game, unit, context->controlRecord, context->controlRecord->specialState);
    AiTaticsStopAndIdle(game, unit, 1);
    return 0;
}
} // namespace

std::int32_t AiSwitch61(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    return sCommonSwitch(game, unit, context);
}

std::int32_t AiSwitch65(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    return sCommonSwitch(game, unit, context);
}

void AiInstall()
{
    PartySetMonsterCacheHook(sPetPartyCache);
    MonstersSetEventHandler(MONSTER_EVENT_AI, AiRunMonsterAi);
    // The current hooks are read first and only one is changed, so those set by others are handed
    // back as they were.
    MissileServiceHooks hooks = MissilesGetServiceHooks();
    hooks.setSpecialAi = AiApplyStateWithSpecialAi;
    MissilesSetServiceHooks(&hooks);
}

// Takes back the three links AiInstall made; the monsters' records and queued events are not
// touched.
void AiUninstall()
{
    PartySetMonsterCacheHook(nullptr);
    MonstersSetEventHandler(MONSTER_EVENT_AI, nullptr);
    MissileServiceHooks hooks = MissilesGetServiceHooks();
    hooks.setSpecialAi = nullptr;
    MissilesSetServiceHooks(&hooks);
}
