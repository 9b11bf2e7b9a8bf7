// The towns' people: they stand near a home point, turn to greet players who come near, stroll
// the script points of their preset path, pose in their skill modes, and on a quest's word walk,
// leave or vanish. The quests are asked through AiNpcQuestHooks; each answer defaults to a game
// without the quest.
#include "levels/presets/preset_file.h"
#include "model/paths/dynamic_path.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_npc_quests.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_npc.h"
#include "monsters/monster_region.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "tables/monsters/monster_looks.h"
#include "tables/seed.h"

namespace
{
// Kinds of command nodes, each with its own use of param[0..3]. Leave: x, y, stage, tries. Walk:
// x, y, steps left, wait. Loiter: turns, walk distance, pauses left, wait. Pose: mode, x, y, tries
// left. Home: x, y, and in param[3] the frame of the last move, used by AiThink81.
constexpr std::int32_t kLeave = 3, kWalk = 4, kLoiter = 5, kPose = 7, kHome = 10;
constexpr std::uint16_t kGreetSound = 18;
constexpr std::int32_t kGreetThinks = 60;
// Counted in thinks, not frames. AiNpcGreetPlayers counts it down by one per think and holds the
// NPC in its talking branch until it falls below 1.
constexpr std::int32_t kTalkStopThinks = 40;
constexpr std::uint32_t kShiftingNpc = 201;

// One set for the whole process, not one per game, which is why the hooks take the game as an
// argument. An entry may be null, so each call tests its hook first.
AiNpcQuestHooks sHooks{};

// Adds the town helpers to the think view. It keeps no state of its own: what must last between
// thinks lives in the control record's params and in the command nodes, so a new Npc can be built
// in each function.
struct Npc : AiThinkView
{
    std::int32_t To(std::int32_t x, std::int32_t y) const { return AiGetDistanceToPoint(unit, x, y); }
    AiCommandNode* Ensure(std::int32_t kind) const { return AiGeneralEnsureCommand(game, unit, kind, 0); }
    AiCommandNode* Find(std::int32_t kind) const { return AiGeneralFindCommand(unit, kind, 0); }
    // Overwrites the walk command already there, so the last call wins. Nothing moves here:
    // AiNpcRunCommands carries the command out on later thinks.
    void SetWalk(std::int32_t x, std::int32_t y, std::int32_t steps) const
    {
        if (AiCommandNode* w = Ensure(kWalk))
            w->param[0] = x, w->param[1] = y, w->param[2] = steps, w->param[3] = 10;
    }
    void ResetPath() const
    {
        if (DynamicPath* path = UnitsGetPath(unit))
            PathResetPoints(path);
    }
    // The greeting countdown: 0 greets (and counts 60 thinks down), above 0 counts down.
    void Greet(Unit* player) const
    {
        std::int32_t& left = Param(2);
        if (left == 0)
        {
            left = kGreetThinks;
            if (player && player->unitType == UNIT_PLAYER)
                SUnitQueueSound(unit, kGreetSound, player);
        }
        else if (left > 0)
            --left;
        else
            left = 0;
    }
    bool HasMode(std::uint32_t mode) const
    {
        return context->monStats2 && (context->monStats2->dwModeFlags & (1u << mode));
    }
    // Goes straight to MONMODE_DEAD at the NPC's own position, without the MONMODE_DEATH that
    // AiNpcVanishIfAlone starts. Callers return without queuing a wait.
    void Dead() const
    {
        StatsSetUnitStat(unit, kStatLife, 0, 0);
        AiTaticsStartModeAtXY(game, unit, MONMODE_DEAD, UnitsGetX(unit), UnitsGetY(unit));
    }
    // True when somebody else is already dealing with the NPC or is a player busy elsewhere. No
    // unit, or the NPC itself, counts as not busy.
    bool Busy(Unit* p, NpcVisitorList* holder) const
    {
        return p && p != unit &&
               (MonsterAIIsNpcVisitor(holder, p) || (p->unitType == UNIT_PLAYER && PlayerIsBusy(p) == 1));
    }
};

// The path type of an NPC's scripted walk: every fourth walk of the game's NPCs goes by type 5.
// The count is the game's, so that a game's NPCs walk alike whatever other games do.
void sSetWalkType(const Npc& n)
{
    MonsterRegionTable* table = MonsterRegionTableOf(n.game);
    // The count is read before it goes up, so walks 0, 4 and 8 take type 5 and those between them
    // type 1. Without a table the count stays 0, which gives type 5.
    const std::uint32_t count = table ? table->npcWalkCount++ : 0;
    n.MoveParams(count % 4 == 0 ? 5 : 1, 0, 0);
}

using ScriptFn = int (*)(const Npc& n, const PresetPathPoint& p);

int sScriptWalk(const Npc& n, const PresetPathPoint& p)
{
    // A point at 0, 0 counts as unset, and a point already reached needs no walk. Both return 0
    // without queuing a think, so the caller has to go on to its next choice.
    if ((p.x == 0 && p.y == 0) || n.To(p.x, p.y) == 0)
        return 0;
    n.MoveParams(1, 0, 0);
    // The walk command carries on from the next think, so one must come.
    n.OrWait(AiTaticsWalkExactlyToXY(n.game, n.unit, p.x, p.y), 10);
    n.SetWalk(p.x, p.y, 12);
    return 1;
}

int sScriptWalkLong(const Npc& n, const PresetPathPoint& p)
{
    if (p.x == 0 && p.y == 0)
        return 0;
    const int r = sScriptWalk(n, p);
    // Raises the steps from 12 to 20, also when the NPC already stands on the point and the walk
    // returned 0. In that case the command makes it linger there on the following thinks.
    n.SetWalk(p.x, p.y, 20);
    return r;
}

int sScriptPose(const Npc& n, const PresetPathPoint& p, std::uint32_t mode)
{
    if (p.x == 0 && p.y == 0)
        return 0;
    const int r = sScriptWalk(n, p);
    // The pose waits behind the walk command set below, because AiNpcRunCommands uses up the
    // walk's 12 steps before it looks at the pose. The 4 is the number of further attempts to
    // reach the exact point.
    if (AiCommandNode* pose = n.Ensure(kPose))
        pose->param[0] = n.HasMode(mode) ? static_cast<std::int32_t>(mode) : 1, pose->param[1] = p.x,
        pose->param[2] = p.y, pose->param[3] = 4;
    n.SetWalk(p.x, p.y, 12);
    return r;
}

int sScriptPoseS1(const Npc& n, const PresetPathPoint& p) { return sScriptPose(n, p, MONMODE_SKILL1); }
int sScriptPoseS2(const Npc& n, const PresetPathPoint& p) { return sScriptPose(n, p, MONMODE_SKILL2); }

// Indexed by a point's action minus 1, so the range check in AiNpcRunScriptPoint must match the
// length of this table. Actions 1 and 3 do the same.
constexpr ScriptFn kScripts[5] = {sScriptWalk, sScriptWalkLong, sScriptWalk, sScriptPoseS1, sScriptPoseS2};

// Faces the NPCs of a few classes take on arriving at their pose point.
void sFaceOnArrival(const Npc& n, std::int32_t mode)
{
    DynamicPath* path = UnitsGetPath(n.unit);
    if (!path)
        return;
    switch (n.unit->classId)
    {
    case 154:
        return PathSetDirection(path, 56);
    case 155:
    case 405:
        // Class 155 faces 52 in each mode, class 405 only in MONMODE_SKILL1 and 48 otherwise.
        return PathSetDirection(path, n.unit->classId == 155 || mode == MONMODE_SKILL1 ? 52 : 48);
    case 178:
        return PathSetDirection(path, 4);
    default:
        return;
    }
}
} // namespace

// The hooks are copied, so the caller's struct need not outlive the call. Null puts back the empty
// set.
void AiSetNpcQuestHooks(const AiNpcQuestHooks* hooks) { sHooks = hooks ? *hooks : AiNpcQuestHooks{}; }
const AiNpcQuestHooks& AiGetNpcQuestHooks() { return sHooks; }

int AiNpcEnsureHome(SGAMEDATA* game, Unit* npc, AiThinkContext* context)
{
    const Npc n{{game, npc, context}};
    AiCommandNode* home = n.Ensure(kHome);
    // Coordinates of 0, 0 mean that no home is stored yet. The function therefore returns 1 only
    // on the think that stores it, with the next think queued, and the caller must stop there;
    // later calls return 0.
    if (!home || home->param[0] != 0 || home->param[1] != 0)
        return 0;
    home->param[0] = UnitsGetX(npc);
    home->param[1] = UnitsGetY(npc);
    n.Wait(20);
    return 1;
}

int AiNpcReturnHome(SGAMEDATA* game, Unit* npc, AiThinkContext* context, std::int32_t maximum)
{
    const Npc n{{game, npc, context}};
    const AiCommandNode* home = n.Find(kHome);
    if (!home)
        return AiNpcEnsureHome(game, npc, context);
    if (n.To(home->param[0], home->param[1]) <= maximum)
        return 0;
    // Only gives the order: the walk itself starts when AiNpcRunCommands finds the command on a
    // later think. An NPC within the maximum distance is left alone.
    n.SetWalk(home->param[0], home->param[1], 12);
    n.Wait(10);
    return 1;
}

void AiNpcStopForTalk(SGAMEDATA* game, Unit* npc)
{
    AiControlRecord* record = npc ? AiGeneralGetRecord(npc) : nullptr;
    if (!game || !record)
        return;
    if (DynamicPath* path = UnitsGetPath(npc))
        PathResetPoints(path);
    // This is the slot AiNpcGreetPlayers reads as Param(1), its countdown.
    record->param[0] = kTalkStopThinks;
    AiTaticsIdle(game, npc, 1);
}

// Returns 1 when it has dealt with the think and queued the next, 0 when the caller should go on.
// It has two branches: a free NPC greets or approaches a player, while one with visitors, a busy
// player or a running countdown stays put.
int AiNpcGreetPlayers(SGAMEDATA* game, Unit* npc, AiThinkContext* context)
{
    const Npc n{{game, npc, context}};
    Unit* p = AiTaticsFindNearbyPlayer(game, npc, nullptr);
    NpcVisitorList* holder = MonsterAIGetVisitorList(npc);
    if (!holder)
        return 0;
    const std::int32_t d = p ? AiGetUnitDistance(npc, p) : 0;
    std::int32_t& countdown = n.Param(1);
    if (!MonsterAINpcHasVisitors(holder) && !n.Busy(p, holder) && countdown < 1)
    {
        if (!p || p == npc)
            return 0;
        // From 3 to 23 away the NPC walks up to the player; closer or farther it stops and greets
        // from where it stands.
        if (d < 3 || d > 23)
        {
            n.ResetPath();
            n.Greet(p);
            n.Wait(20);
            return 1;
        }
        if (AiNpcReturnHome(game, npc, context, 16))
            return 1;
        n.MoveParams(1, 0, 0);
        // The distance to keep is 3, or less when the player is already near: at 4 it is 2, so the
        // NPC still takes a step.
        n.OrWait(AiTaticsWalkToKeepDistance(game, npc, p, d < 5 ? d - 2 : 3, 2), 20);
        return 1;
    }
    // Starting from 40, only the thinks at 40, 39, 38 and 37 may still walk to the stored point;
    // after that the NPC stands still.
    if (countdown >= 37 && n.To(n.Param(2), n.Param(3)) >= 3)
        n.OrWait(AiTaticsMoveToXY(game, npc, n.Param(2), n.Param(3)), 8);
    else
    {
        // Talking or busy with nothing to walk to: the think is over, so the next one is queued.
        n.ResetPath();
        n.Wait(8);
    }
    // With visitors and no countdown the value swings between 0 and -1. Both are below 1, so
    // neither holds the NPC once the visitors have left.
    countdown = countdown < 0 ? 0 : countdown - 1;
    return 1;
}

// Works through the commands in a fixed order: walk, loiter, pose. A later one runs only when
// those before it are used up. Returns 1 when a command took the think and queued the next one.
int AiNpcRunCommands(SGAMEDATA* game, Unit* npc, AiThinkContext* context)
{
    const Npc n{{game, npc, context}};
    if (AiCommandNode* walk = n.Find(kWalk); walk && walk->param[2] >= 1)
    {
        // A step is spent on each think, whether the NPC walks, is blocked or has arrived, so the
        // command ends even if its point can't be reached. Less than 4 away counts as arrived.
        --walk->param[2];
        const std::int32_t x = walk->param[0], y = walk->param[1];
        if ((x != 0 || y != 0) && n.To(x, y) >= 4)
        {
            sSetWalkType(n);
            n.OrWait(AiTaticsWalkExactlyToXY(game, npc, x, y), walk->param[3]);
        }
        else
            n.Wait(walk->param[3]);
        return 1;
    }
    if (AiCommandNode* loiter = n.Find(kLoiter))
    {
        // Odd turns walk and even turns pause. With 3 turns and 2 pauses the thinks run walk,
        // pause, walk, pause; after that the loiter is spent and the pose gets its chance.
        std::int32_t& turns = loiter->param[0];
        std::int32_t& waits = loiter->param[2];
        if (turns >= 1)
        {
            if (turns % 2 == 1)
            {
                --turns;
                n.OrWait(AiTaticsWalkRandomly(game, npc, loiter->param[1] & 0xFF), loiter->param[3]);
                return 1;
            }
            --turns;
            if (waits > 0)
                return --waits, n.Wait(loiter->param[3]), 1;
        }
        else if (waits > 0)
            return --waits, n.Wait(loiter->param[3]), 1;
    }
    AiCommandNode* pose = n.Find(kPose);
    if (pose && pose->param[0] != 0)
    {
        std::int32_t& mode = pose->param[0];
        // Setting mode to 0 writes through the reference into the command and so ends the pose. A
        // mode outside the four skill modes is dropped this way.
        if (mode < static_cast<std::int32_t>(MONMODE_SKILL1) || mode > static_cast<std::int32_t>(MONMODE_SKILL4))
            return mode = 0, n.Wait(50), 1;
        const std::int32_t x = pose->param[1], y = pose->param[2];
        // A pose without a point is struck on the spot, so it counts as already there.
        const std::int32_t away = x == 0 && y == 0 ? 0 : n.To(x, y);
        if (away != 0)
        {
            if (pose->param[3] > 0)
            {
                --pose->param[3];
                n.MoveParams(1, 0, 0);
                n.OrWait(AiTaticsWalkExactlyToXY(game, npc, x, y), 25);
                return 1;
            }
            // With the attempts used up, an NPC one step off still poses, while one 2 or more away
            // gives up.
            if (away >= 2)
                mode = 0;
        }
        if (mode != 0)
        {
            sFaceOnArrival(n, mode);
            if (npc->classId == 511 && n.Chance(95))
                return mode = 0, n.Wait(50), 1;
            if (npc->mode != static_cast<std::uint32_t>(mode))
            {
                // The command is cleared once the mode is ordered, so each pose command starts its
                // mode once. An NPC already in that mode waits instead and keeps the command.
                n.OrWait(AiTaticsStartModeOnUnit(game, npc, static_cast<std::uint32_t>(mode), npc), 50);
                mode = 0;
                return 1;
            }
            return n.Wait(50), 1;
        }
    }
    // Only prepares the pose and still returns 0, so the caller goes on and the pose is struck on
    // a later think.
    if (npc->classId == 178 && n.Roll() <= 65)
        if (AiCommandNode* p = n.Ensure(kPose))
            p->param[0] = MONMODE_SKILL1;
    return 0;
}

int AiNpcRunScriptPoint(SGAMEDATA* game, Unit* npc, AiThinkContext* context)
{
    const Npc n{{game, npc, context}};
    const auto* script = static_cast<const PresetPath*>(context->controlRecord->paramBlock);
    if (!script || n.Roll() > 65 || script->count <= 0)
        return 0;
    // The point is drawn with the NPC's own seed. The count was tested above, since a count of 0
    // would make this a remainder by zero.
    const PresetPathPoint& p = script->points[SeedStep(&npc->seed) % static_cast<std::uint32_t>(script->count)];
    if (p.action < 1 || p.action > 5)
        return 0;
    return kScripts[p.action - 1](n, p) & 0xFF;
}

int AiNpcVanishIfAlone(SGAMEDATA* game, Unit* npc, AiThinkContext*)
{
    if (MonsterAINpcHasVisitors(MonsterAIGetVisitorList(npc)))
        return 0;
    AiTaticsStartModeAtXY(game, npc, MONMODE_DEATH, 0, 0);
    return 1;
}

int AiNpcSetupLeaving(SGAMEDATA* game, Unit* npc, AiThinkContext* context)
{
    const Npc n{{game, npc, context}};
    AiCommandNode* leave = n.Ensure(kLeave);
    // As with the home, 0, 0 means not set up, so only the first call for an NPC does the work and
    // returns 1.
    if (!leave || leave->param[0] != 0 || leave->param[1] != 0)
        return 0;
    leave->param[0] = UnitsGetX(npc) + 3;
    leave->param[1] = UnitsGetY(npc) + 3;
    leave->param[2] = 1;
    leave->param[3] = 0;
    if (sHooks.isLeavingNpcWanted && !sHooks.isLeavingNpcWanted(game, npc))
    {
        if (sHooks.leavingNpcRemoved)
            sHooks.leavingNpcRemoved(game, npc);
        // Dead: a wait would stand it up again.
        n.Dead();
        return 1;
    }
    n.Wait(1);
    return 1;
}

// An NPC on its way out. In stage 1 it walks to the spot 3 off its start on both axes, then asks
// its quest whether it may go. From stage 2 on it follows the exit point the quest gives, and when
// the quest gives none it is removed.
std::int32_t AiThink31(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Npc n{{game, unit, context}};
    if (AiNpcSetupLeaving(game, unit, context))
        return 0;
    if (MonsterAINpcHasVisitors(MonsterAIGetVisitorList(unit)))
        return n.Wait(40), 0;
    AiCommandNode* leave = n.Find(kLeave);
    // No wait is queued here, so a dead NPC isn't stood up again.
    if (unit->mode == MONMODE_DEAD)
        return 0;
    if (AiNpcGreetPlayers(game, unit, context))
        return 0;
    if (!leave)
    {
        AiNpcSetupLeaving(game, unit, context);
        return n.Wait(40), 0;
    }
    std::int32_t& stage = leave->param[2];
    std::int32_t& tries = leave->param[3];
    if (stage < 2)
    {
        // Six attempts at most, after which the NPC goes on from where it stands. Being held by
        // the quest sets the count back to 0, so a hold uses up no attempts.
        if (n.To(leave->param[0], leave->param[1]) >= 2 && tries < 6)
        {
            ++tries;
            if (sHooks.isLeavingNpcHeld && sHooks.isLeavingNpcHeld(game, unit))
                return tries = 0, n.Wait(20), 0;
            n.OrWait(AiTaticsMoveToXY(game, unit, leave->param[0], leave->param[1]), 20);
            return 0;
        }
        if (stage == 1)
        {
            if (sHooks.leavingNpcStartLeaving && sHooks.leavingNpcStartLeaving(game, unit))
                stage = 2;
            else
                tries = 1;
        }
        return n.Wait(20), 0;
    }
    // Goes up on each think from here on, so the stage also limits the walk: it is 3 on the first
    // pass, and 3 to 7 allow five move orders. From 8 on the NPC waits until the quest no longer
    // gives an exit.
    ++stage;
    std::int32_t x = 0, y = 0;
    if (sHooks.leavingNpcExit && sHooks.leavingNpcExit(game, unit, &x, &y))
    {
        if (stage < 8 && n.To(x, y) != 0)
            return n.OrWait(AiTaticsMoveToXY(game, unit, x, y), 20), 0;
        return n.Wait(20), 0;
    }
    if (sHooks.leavingNpcRemoved)
        sHooks.leavingNpcRemoved(game, unit);
    n.Dead();
    return 0;
}

std::int32_t AiThink32(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Npc n{{game, unit, context}};
    if (AiNpcEnsureHome(game, unit, context))
        return 0;
    if (unit->classId == kShiftingNpc && sHooks.isQuestNpcIdle)
    {
        if (!sHooks.isQuestNpcIdle(game, unit))
            return n.Wait(40), 0;
        int idle = 0, go = 0;
        if (sHooks.moveQuestNpc)
            sHooks.moveQuestNpc(game, unit, &idle, &go);
        if (idle)
            return n.Wait(20), 0;
        // No go from its quest: it must still think again.
        if (!go)
            return n.Wait(20), 0;
        if (AiCommandNode* home = n.Find(kHome);
            home && sHooks.takeHomeShift && sHooks.takeHomeShift(game, unit) == 1)
        {
            // The shift adds to the stored home on each answer of 1, so the hook must give that
            // answer once per shift or the home keeps wandering.
            home->param[0] += 9;
            return n.Wait(50), 0;
        }
    }
    else if (sHooks.townNpcThink && sHooks.townNpcThink(game, unit))
        return 0;
    // The order is the priority: players first, then running commands, then a new script point.
    // The first that returns 1 has queued the next think, and the wait below is for when none did.
    if (AiNpcGreetPlayers(game, unit, context) || AiNpcRunCommands(game, unit, context) ||
        AiNpcRunScriptPoint(game, unit, context))
        return 0;
    n.Wait(8);
    return 0;
}

std::int32_t AiThink41(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    if (AiNpcEnsureHome(game, unit, context) || AiNpcRunCommands(game, unit, context) ||
        AiNpcRunScriptPoint(game, unit, context))
        return 0;
    // Unlike AiThink32, this think does not look for players at all.
    AiTaticsStopAndIdle(game, unit, 12);
    return 0;
}

std::int32_t AiThink54(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Npc n{{game, unit, context}};
    Unit* p = AiTaticsFindNearbyPlayer(game, unit, nullptr);
    NpcVisitorList* holder = MonsterAIGetVisitorList(unit);
    if (p && p != unit)
    {
        if (n.Busy(p, holder) || MonsterAINpcHasVisitors(holder))
            return n.Wait(10), 0;
        std::int32_t& left = n.Param(2);
        const bool near = AiGetUnitDistance(unit, p) < 24;
        bool set = false;
        if (near && left == 0)
        {
            left = kGreetThinks, set = true;
            if (p->unitType == UNIT_PLAYER)
                SUnitQueueSound(unit, kGreetSound, p);
        }
        else if (!near && left < 1)
            left = kGreetThinks;
        if (!set)
            --left;
        return n.Wait(20), 0;
    }
    // Reached only when no other unit was found nearby, so the NPC does not leave in front of a
    // player.
    if (sHooks.mayNpcLeave && sHooks.mayNpcLeave(game, unit) && AiNpcVanishIfAlone(game, unit, context))
    {
        AiTaticsStartModeAtXY(game, unit, MONMODE_DEATH, 0, 0);
        return sHooks.npcLeft ? sHooks.npcLeft(game, unit) : 0;
    }
    n.Wait(20);
    return 0;
}

std::int32_t AiThink58(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Npc n{{game, unit, context}};
    NpcVisitorList* holder = MonsterAIGetVisitorList(unit);
    if (MonsterAINpcHasVisitors(holder))
        return n.Wait(10), 0;
    int within3 = 0;
    Unit* p = AiTaticsFindNearbyPlayer(game, unit, &within3);
    // Two rolls in three let the greeting through. A think that doesn't greet goes on to look for
    // an enemy, even with a player standing close.
    if (p && p != unit && p->unitType == UNIT_PLAYER && !n.Busy(p, holder) && SeedStep(&unit->seed) % 3 != 0 &&
        within3)
    {
        n.Greet(p);
        return n.Wait(20), 0;
    }
    std::int32_t d = 0, melee = 0;
    Unit* e = AiFindEnemyTarget(game, unit, &d, &melee);
    if (e && d <= 25)
        return n.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, e), 50), 0;
    n.Wait(50);
    return 0;
}

std::int32_t AiThink81(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Npc n{{game, unit, context}};
    if (AiNpcEnsureHome(game, unit, context))
        return 0;
    AiCommandNode* home = n.Find(kHome);
    if (sHooks.isNpcWaiting && sHooks.isNpcWaiting(game, unit))
    {
        if (home)
        {
            // The waiting place lies 3 below the home's y. An NPC that is called goes back to it
            // from 3 away, one that is not only from 8 away.
            const std::int32_t hx = home->param[0], hy = home->param[1] - 3;
            Unit* p = AiTaticsFindNearbyPlayer(game, unit, nullptr);
            if ((sHooks.isNpcCalled && sHooks.isNpcCalled(game, unit) && n.To(hx, hy) >= 3) || n.To(hx, hy) >= 8)
                return n.OrWait(AiTaticsMoveToXY(game, unit, hx, hy), 20), 0;
            if (!AiNpcGreetPlayers(game, unit, context) && p && p != unit)
            {
                if (p->unitType == UNIT_PLAYER && AiGetUnitDistance(unit, p) <= 12)
                {
                    if (SeedStep(&unit->seed) % 1000 < 100)
                        AiTaticsWalkNearUnit(game, unit, p, 2);
                    return n.Wait(200), 0;
                }
                if (p->unitType == UNIT_PLAYER)
                    n.Wait(20);
                if (SeedStep(&unit->seed) % 1000 < 50)
                    AiTaticsWalkRandomly(game, unit, 3);
            }
        }
        n.Wait(120);
        return 0;
    }
    if (!home)
        return n.Wait(20), 0;
    std::int32_t x = home->param[0], y = home->param[1];
    int atPlace = 0;
    if (sHooks.npcPoint)
        sHooks.npcPoint(game, unit, &x, &y, &atPlace);
    // After a move at frame 1000 the thinks at 1001 to 1199 only wait, and from 1200 on the NPC
    // may move again.
    const std::int32_t since = n.Frame() - home->param[3];
    if (since > 0 && since < 200)
        return n.Wait(20), 0;
    if (n.To(x, y) <= 2)
    {
        // At its place the NPC only waits; otherwise it greets, and the wait is queued only if
        // greeting did not take the think.
        if (atPlace || !AiNpcGreetPlayers(game, unit, context))
            n.Wait(20);
        return 0;
    }
    // The frame of the last move: the next one waits its 200 frames.
    home->param[3] = n.Frame();
    n.OrWait(AiTaticsMoveToXY(game, unit, x, y), 20);
    return 0;
}

std::int32_t AiThink100(SGAMEDATA* game, Unit* unit, AiThinkContext*)
{
    if (UnitsGetRoom(unit))
        AiTaticsStopAndIdle(game, unit, 200);
    return 0;
}
