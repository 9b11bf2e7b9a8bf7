// The quests of the introductions and act 1's greeting, cave, boss of level 17 and hammer.
#include "quests/act1_first.h"
#include "quests/quest_handlers.h"
#include "quests/quests.h"

#include <algorithm>
#include <iterator>

#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit.h"
#include "monsters/monster_region.h"
#include "levels/dungeon.h"
#include "server/combat/class_stats.h"
#include "server/game_table.h"
#include "server/party_records.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "server/items/drop_items.h"
#include "server/items/floor_items.h"
#include "server/town/hire.h"
#include "server/town/npc_intro.h"
#include "skills/skills_learning.h"
#include "tables/text_list.h"

namespace
{
constexpr std::int32_t kStatSkillPoints = 5, kStatLevel = 12;
constexpr std::int32_t kTown = 1, kCave = 8;
// The player-flag index that tracks the skill and stat reset apart from quest 1's own flags:
// REWARD_WAITING means a reset is ready to use, DONE that it has been used.
constexpr std::int32_t kRespecIndex = 41;

std::int32_t sNpcClass(Unit* npc) { return npc ? static_cast<std::int32_t>(npc->classId) : -1; }
// A missing player gives -1, the same number IntroNpc uses for "no class". That is why sIntroTalk
// checks that a set's class is not negative before it compares.
std::int32_t sPlayerClass(Unit* player) { return player ? static_cast<std::int32_t>(player->classId) : -1; }
// What extra1 holds depends on the event: the text list's pointer in a talk, the NPC's class in a
// heard message, the old level in a level change. Use this from the talk handlers alone.
TextList* sTexts(QuestEventArgs* a) { return reinterpret_cast<TextList*>(a->extra1); }
bool sFlag(SGAMEDATA* g, Unit* p, std::int32_t index, unsigned flag)
{
    return QuestsTestPlayerFlag(g, p, index, flag) != 0;
}
// A null record counts as having no flag set, so a test such as "not done yet" passes for it.
bool sRecFlag(const QuestRecord* q, std::int32_t index, unsigned flag)
{
    return q && QuestRecordTestFlag(q, static_cast<unsigned>(index), flag);
}
void sEveryPlayer(SGAMEDATA* game, QuestPlayerFn fn, void* arg)
{
    SUnitFindPlayerOrMonster(game, UNIT_PLAYER, arg, fn);
}
// Reports status 0 and returns 0, for records that show nothing in the quest log; compare
// sQ3StatusFn, which returns 1 along with its status.
std::uint8_t sNoStatus(GameQuestRecord*, Unit*, QuestRecord*, QuestRecord*, std::uint8_t* out)
{
    *out = 0;
    return 0;
}
// Empties every event slot, so that after a set-up the record reacts just to the handlers assigned
// next. Handlers later put null back in a slot once its event no longer matters.
void sClearSlots(GameQuestRecord* r) { std::fill(std::begin(r->events), std::end(r->events), nullptr); }

// ---- the town introductions (records 37-40) ----

struct IntroNpc
{
    std::int32_t npcClass;
    std::int32_t set1Class, set2Class; // the player class that hears set 1 or set 2; -1 none
    // The message ids that count as having met this NPC. Only the first acceptedCount entries are
    // searched, so an entry with fewer ids leaves zeros behind them that must not be matched.
    std::uint16_t accepted[3];
    int acceptedCount;
};

// clang-format off
constexpr IntroNpc kIntroAct1[] = {
    {148, 1, -1, {11, 12}, 2}, {147, 2, -1, {45, 46}, 2}, {154, 4, -1, {36, 37}, 2}, {150, 0, -1, {24, 25}, 2}};
constexpr IntroNpc kIntroAct2[] = {
    {199, 2, -1, {203, 204}, 2}, {198, -1, -1, {190}, 1}, {200, 4, -1, {230, 231}, 2}, {210, 0, -1, {241, 242}, 2},
    {178, 3, -1, {263, 264}, 2}, {175, -1, -1, {215}, 1}, {202, -1, -1, {274}, 1}, {177, 1, -1, {285, 286}, 2}};
constexpr IntroNpc kIntroAct3[] = {
    {297, -1, -1, {453}, 1}, {245, -1, -1, {458}, 1}, {264, 4, -1, {478, 479}, 2}, {252, 0, -1, {490, 491}, 2},
    {254, 2, -1, {501, 502}, 2}, {255, 3, -1, {514, 515}, 2}};
constexpr IntroNpc kIntroAct5[] = {
    {512, -1, -1, {20014}, 1}, {513, 4, 1, {20037, 20038, 20039}, 3}, {514, 6, 2, {20053, 20054, 20055}, 3},
    {515, 5, 3, {20065, 20066, 20067}, 3}, {520, -1, -1, {20003}, 1}};

// The array index is the set number sIntroTalk picks. NPC 148 has set1Class 1, so a class 1 player
// gets set 1 with message 12 and the others get set 0 with message 11. Every id offered here must
// be in that NPC's accepted list, or hearing it won't mark the player as introduced.
const NpcMessageSet kIntroSets1[3] = {
    {{{148, 11, 0}, {147, 45, 0}, {154, 36, 0}, {150, 24, 0}}, 4},
    {{{148, 12, 0}, {147, 46, 0}, {154, 37, 0}, {150, 25, 0}}, 4}, {}};
// Class 176 stands in the table but no handler serves it: it is never offered.
const NpcMessageSet kIntroSets2[3] = {
    {{{199, 203, 0}, {198, 190, 0}, {200, 230, 0}, {210, 241, 0}, {178, 263, 0}, {175, 215, 0}, {202, 274, 0},
      {177, 285, 0}, {176, 221, 0}}, 9},
    {{{199, 204, 0}, {198, 190, 0}, {200, 231, 0}, {210, 242, 0}, {178, 264, 0}, {175, 215, 0}, {202, 274, 0},
      {177, 286, 0}, {176, 221, 0}}, 9}, {}};
// NPC 245 is missing from the second set because its set1Class is -1: sIntroTalk asks for set 0
// with it whatever the player's class.
const NpcMessageSet kIntroSets3[3] = {
    {{{297, 453, 0}, {245, 458, 0}, {264, 478, 0}, {252, 490, 0}, {254, 501, 0}, {255, 514, 0}}, 6},
    {{{297, 453, 0}, {264, 479, 0}, {252, 491, 0}, {254, 502, 0}, {255, 515, 0}}, 5}, {}};
// The one act that fills three sets. For NPC 513 a class 4 player gets set 1 (20039), a class 1
// player set 2 (20038) and the rest set 0 (20037); accepted holds all three ids.
const NpcMessageSet kIntroSets5[3] = {
    {{{512, 20014, 0}, {513, 20037, 0}, {514, 20053, 0}, {515, 20065, 0}, {520, 20003, 0}}, 5},
    {{{512, 20014, 0}, {513, 20039, 0}, {514, 20054, 0}, {515, 20067, 0}, {520, 20003, 0}}, 5},
    {{{512, 20014, 0}, {513, 20038, 0}, {514, 20055, 0}, {515, 20066, 0}, {520, 20003, 0}}, 5}};
// clang-format on

struct IntroAct
{
    const IntroNpc* npcs;
    int count;
};
// Picks the act's NPC table by quest id. Another id gives an empty table, so the search in
// sIntroNpc finds nothing and the introduction handlers return early.
IntroAct sIntroOf(const GameQuestRecord* r)
{
    switch (r->questId)
    {
    case 37:
        return {kIntroAct1, static_cast<int>(std::size(kIntroAct1))};
    case 38:
        return {kIntroAct2, static_cast<int>(std::size(kIntroAct2))};
    case 39:
        return {kIntroAct3, static_cast<int>(std::size(kIntroAct3))};
    case 40:
        return {kIntroAct5, static_cast<int>(std::size(kIntroAct5))};
    default:
        return {nullptr, 0};
    }
}
const IntroNpc* sIntroNpc(const GameQuestRecord* r, std::int32_t npcClass)
{
    const IntroAct act = sIntroOf(r);
    for (int i = 0; i < act.count; ++i)
        if (act.npcs[i].npcClass == npcClass)
            return &act.npcs[i];
    return nullptr;
}

// Offers the introduction until the player has been introduced to this NPC. Offering changes no
// state: sIntroHeard records the meeting when the message has been heard.
void sIntroTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    const IntroNpc* npc = sIntroNpc(r, sNpcClass(a->unit));
    if (!npc || PlrIntroIsIntroduced(a->player, a->game, npc->npcClass))
        return;
    const std::int32_t cls = sPlayerClass(a->player);
    int set = 0;
    // The sign test keeps a missing player, whose class reads as -1, from matching an NPC that has
    // no special class.
    if (npc->set1Class >= 0 && cls == npc->set1Class)
        set = 1;
    else if (r->questId == 40 && npc->set2Class >= 0 && cls == npc->set2Class)
        set = 2;
    QuestsAddNpcMessages(r, sTexts(a), npc->npcClass, set);
}

// Here extra1 is the NPC's class and extra2 the message id. The id must be one of that NPC's
// accepted ones, so another message from the same NPC doesn't count as the introduction.
void sIntroHeard(GameQuestRecord* r, QuestEventArgs* a)
{
    const IntroNpc* npc = sIntroNpc(r, static_cast<std::int32_t>(a->extra1));
    const auto id = static_cast<std::uint16_t>(a->extra2);
    if (!npc ||
        std::find(npc->accepted, npc->accepted + npc->acceptedCount, id) == npc->accepted + npc->acceptedCount)
        return;
    PlrIntroSetIntroduced(a->player, a->game, npc->npcClass);
    // Meeting this NPC opens act 5's first quest.
    if (r->questId == 40 && npc->npcClass == 513)
        if (GameQuestRecord* q31 = QuestsGetQuestRecord(a->game, 31); q31 && q31->state == 0 && q31->active)
            QuestsSetState(q31, 1);
}

// Tells whether the NPC should signal the player. One NPC per record can do so: 148 for record 37,
// until quest 1 is done, 245 for 39 and 513 for 40. Record 38 falls to the default and gives no
// signal.
std::uint8_t sIntroSignal(GameQuestRecord* r, std::int32_t npcClass, Unit* player, QuestRecord* flags, Unit*)
{
    SGAMEDATA* g = r->game;
    switch (r->questId)
    {
    case 37:
        return npcClass == 148 && !sRecFlag(flags, 1, QFLAG_DONE) && !PlrIntroIsIntroduced(player, g, 148);
    case 39:
        return npcClass == 245 && !PlrIntroIsIntroduced(player, g, 245);
    case 40:
        return npcClass == 513 && !PlrIntroIsIntroduced(player, g, 513);
    default:
        return 0;
    }
}

// ---- quest 0: the greeting ----

const NpcMessageSet kGreetingSets[3] = {{{{155, 0, 0}}, 1}, {{{155, 1, 0}}, 1}, {}};

// A class 3 player is offered set 1 (message 1), the others set 0 (message 0). The DONE flag set
// in sGreetingHeard keeps the greeting from being offered twice.
void sGreetingTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    if (sNpcClass(a->unit) != 155 || sFlag(a->game, a->player, 0, QFLAG_DONE))
        return;
    QuestsAddNpcMessages(r, sTexts(a), 155, sPlayerClass(a->player) == 3 ? 1 : 0);
}
void sGreetingHeard(GameQuestRecord*, QuestEventArgs* a)
{
    // Clearing the lowest bit lets ids 0 and 1 through: 1 becomes 0 and passes, while 2 stays 2
    // and is refused. Both class and id are read from the low 16 bits.
    if ((a->extra1 & 0xFFFF) != 155 || ((a->extra2 & 0xFFFF) & ~1u) > 1)
        return;
    QuestsSetPlayerFlag(a->game, a->player, 0, QFLAG_DONE);
}
std::uint8_t sGreetingSignal(GameQuestRecord*, std::int32_t npcClass, Unit*, QuestRecord* flags, Unit*)
{
    return npcClass == 155 && !sRecFlag(flags, 0, QFLAG_DONE);
}

// ---- quests 25 and 30: the wanderer's remarks ----

const NpcMessageSet kWandererSets[5] = {
    {{{266, 59, 1}}, 1}, {{{266, 60, 1}}, 1}, {{{266, 61, 1}}, 1}, {{{266, 62, 1}}, 1}, {{{266, 63, 1}}, 1}};

// True while quest 1 is open in this game and the player has neither finished it, taken part in it
// nor a reward waiting. A null flag record passes the player's tests.
bool sWandererHints(SGAMEDATA* game, const QuestRecord* flags)
{
    GameQuestRecord* q1 = QuestsGetQuestRecord(game, 1);
    return !QuestsTestGameFlag(game, 1, QFLAG_TOOK_PART) && q1 && q1->active && !sRecFlag(flags, 1, QFLAG_DONE) &&
           !sRecFlag(flags, 1, QFLAG_TOOK_PART) && !sRecFlag(flags, 1, QFLAG_REWARD_WAITING);
}
void sWandererTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    if (sNpcClass(a->unit) != 266 || !a->player)
        return;
    const bool hint = sWandererHints(a->game, QuestsGetPlayerFlags(a->game, a->player));
    const std::uint32_t low = SeedStep(&a->player->seed) & 0xFFFF;
    // Sets 0 and 1 are the hints for quest 1, sets 2 to 4 the other remarks. With a low word of 7
    // a hint uses 7 & 1 = set 1, and otherwise 7 % 3 + 2 = set 3. The draw steps the player's own
    // seed, so each talk changes what that seed gives next.
    QuestsAddNpcMessages(r, sTexts(a), 266, hint ? static_cast<int>(low & 1) : static_cast<int>(low % 3 + 2));
}
void sWandererKill(GameQuestRecord*, QuestEventArgs*) {}
std::uint8_t sWandererSignal(GameQuestRecord* r, std::int32_t npcClass, Unit*, QuestRecord* flags, Unit*)
{
    return npcClass == 266 && sWandererHints(r->game, flags);
}

// ---- quest 1: the cave ----

struct A1Q1Data
{
    // The unit ids of players who killed in the cave, each held once. Leaving players are taken
    // out, so the list names those still in the game when the cave is cleared.
    QuestPlayerList killers;
    // Set when message 64 is heard and used up by sQ1TalkEnd, so the status changes when the talk
    // closes and not while the text is still running.
    std::uint8_t startHeard;
    std::uint8_t timerArmed;
    // Counted minus killed monsters as of the last kill; it stays 0 until the first one.
    std::int32_t remaining;
};
// Valid only for quest 1's record, whose privateData is created as this type in
// QuestsSetUpAct1First.
A1Q1Data* sQ1(GameQuestRecord* r) { return static_cast<A1Q1Data*>(r->privateData); }
// Deletes through the real type, since a void pointer can't be deleted properly. It must match the
// type allocated for this record.
void sFreeQ1(void* p) { delete static_cast<A1Q1Data*>(p); }

// clang-format off
const NpcMessageSet kCaveSets[8] = {
    {{{148, 64, 0}}, 1},
    {{{148, 65, 2}, {155, 70, 2}, {147, 69, 2}, {150, 66, 2}, {154, 67, 2}}, 5},
    {{{150, 72, 2}, {155, 75, 2}, {154, 73, 2}, {148, 71, 2}, {147, 74, 2}}, 5},
    {{{150, 77, 2}, {155, 80, 2}, {154, 78, 2}, {148, 76, 0}, {147, 79, 2}}, 5},
    {{{155, 80, 2}, {154, 78, 2}, {147, 79, 2}}, 3},
    {}, {}, {}};
// clang-format on

bool sQ1Flag(SGAMEDATA* g, Unit* p, unsigned f) { return sFlag(g, p, 1, f); }

// Skips players who finished the quest before, unless their flags also say they took part or that
// it was done without them; those two still need the new status.
int sQ1SendStatus(SGAMEDATA* game, Unit* p, void*)
{
    if ((sQ1Flag(game, p, QFLAG_DONE) || sQ1Flag(game, p, QFLAG_DONE_EARLIER)) &&
        !sQ1Flag(game, p, QFLAG_TOOK_PART) && !sQ1Flag(game, p, QFLAG_DONE_WITHOUT))
        return 0;
    QuestsSendStatus(game, p, 1);
    return 0;
}
// Stores the game's progress in each player's flags: state 2 becomes flag 2, state 3 becomes flag
// 3 while the status is 1 and flag 4 otherwise. sQ1FirstPlayer turns the same flags back into
// state and status, so the two must be changed together. State and status have to be set before
// this runs.
int sQ1MarkProgress(SGAMEDATA* game, Unit* p, void* arg)
{
    auto* r = static_cast<GameQuestRecord*>(arg);
    if (sQ1Flag(game, p, QFLAG_DONE) || sQ1Flag(game, p, QFLAG_REWARD_WAITING))
        return 0;
    if (r->state == 2)
        QuestsSetPlayerFlag(game, p, 1, 2);
    else if (r->state == 3)
        QuestsSetPlayerFlag(game, p, 1, r->status == 1 ? 3u : 4u);
    return 0;
}
// Gives a party member a share of the reward if they are in act 1 (act index 0) and have neither
// finished the quest nor a reward waiting already.
void sQ1RewardMember(SGAMEDATA* game, Unit* m, void*)
{
    if (sQ1Flag(game, m, QFLAG_DONE) || sQ1Flag(game, m, QFLAG_REWARD_WAITING) || QuestsGetUnitAct(m) != 0)
        return;
    QuestsSetPlayerFlag(game, m, 1, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, m, 1, QFLAG_REWARD_WAITING);
}
// Spreads the reward from a player who has TOOK_PART to the whole party, so the killers must be
// marked before this is run over the players.
int sQ1RewardParty(SGAMEDATA* game, Unit* p, void*)
{
    const std::uint16_t party = SUnitGetPartyId(p);
    if (sQ1Flag(game, p, QFLAG_TOOK_PART) && party != PARTY_NONE)
        PartyForEachMember(game, party, sQ1RewardMember, nullptr);
    return 0;
}
// Whoever has neither DONE nor a waiting reward by now missed the quest. Run it after both
// rewarding steps, or it would mark people who were about to be paid.
int sQ1MarkMissed(SGAMEDATA* game, Unit* p, void*)
{
    if (sQ1Flag(game, p, QFLAG_DONE) || sQ1Flag(game, p, QFLAG_REWARD_WAITING))
        return 0;
    QuestsSetPlayerFlag(game, p, 1, QFLAG_DONE_WITHOUT);
    QuestsSendStatusDone(p, 1, 0);
    QuestsSendQuestFlags(game, p);
    return 0;
}
int sQ1CompleteSound(SGAMEDATA* game, Unit* p, void*)
{
    if (sQ1Flag(game, p, QFLAG_TOOK_PART))
        SUnitQueueSound(p, 35, p);
    return 0;
}

void sQ1Status(GameQuestRecord* r, std::uint8_t status, std::uint8_t detail)
{
    r->statusDetail = detail;
    QuestsSetStatus(r, status, nullptr, sQ1SendStatus, 1);
}

// Returns 1 when this quest can still be played; a finished or inactive one passes the call on to
// quest 2, which may in turn pass it to quest 4.
std::uint8_t sQ1StartUp(GameQuestRecord* r)
{
    if (r->state != 5 && r->active)
        return 1;
    GameQuestRecord* next = QuestsGetQuestRecord(r->game, 2);
    return next && next->startUpFn ? next->startUpFn(next) : 0;
}

// Chooses the message set, most personal case first: 3 for a waiting reward, 4 for a player
// already paid in this game, and otherwise the one for the quest's state. Players who are done, or
// who had no part in a cleared cave, hear nothing.
void sQ1Talk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    int set = -1;
    if (sQ1Flag(g, p, QFLAG_REWARD_WAITING))
        set = 3;
    else if (p && QuestsRecordHasPlayer(r, p->unitId))
        set = 4;
    else
    {
        if (sQ1Flag(g, p, QFLAG_DONE) || (r->state >= 4 && !sQ1Flag(g, p, QFLAG_TOOK_PART)) || !r->active ||
            r->state == 0)
            return;
        // States 1, 2 and 3 map to sets 0, 1 and 2. State 0 has returned above, so the index can't
        // become negative.
        set = r->state - 1;
        if (set > 4)
            return;
    }
    QuestsAddNpcMessages(r, sTexts(a), sNpcClass(a->unit), set);
}

// Handles the two messages of NPC 148 that change the quest: 64 starts it and 76 pays the reward.
// The other messages in kCaveSets have no effect here.
void sQ1Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    if (a->extra1 != 148)
        return;
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (a->extra2 == 64)
    {
        sQ1(r)->startHeard = 1;
        QuestsSetState(r, 2);
        // The state is moved to 2 first, because sQ1MarkProgress chooses the flag from it.
        sEveryPlayer(g, sQ1MarkProgress, r);
        QuestsSendNpcMessages(g, p, a->unit);
        return;
    }
    // The waiting reward is the guard against paying twice: it is cleared below, so hearing 76
    // again returns here.
    if (a->extra2 != 76 || !sQ1Flag(g, p, QFLAG_REWARD_WAITING))
        return;
    if (sQ1Flag(g, p, QFLAG_TOOK_PART))
    {
        QuestsFinishHere(r);
        r->events[QEVENT_NPC_TALK_END] = nullptr;
    }
    QuestsSetPlayerFlag(g, p, 1, QFLAG_DONE);
    QuestsClearPlayerFlag(g, p, 1, QFLAG_REWARD_WAITING);
    A1Q1GrantRespec(g, p);
    if (QuestRecord* q = QuestsGetPlayerFlags(g, p))
        QuestRecordClearQuestFlags(q, 1);
    StatsAddUnitStat(p, kStatSkillPoints, 1, 0);
    // From now on sQ1Talk finds the player in this list and uses set 4, which has no entry for NPC
    // 148.
    QuestsPlayerListAdd(&r->players, p->unitId);
    QuestsSendQuestFlags(g, p);
    QuestsSendNpcMessages(g, p, a->unit);
}

// Finishes what message 64 began. The slot is then emptied, as quest 1 has no other use for the
// end of a talk.
void sQ1TalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    if (sNpcClass(a->unit) != 148 || !sQ1(r)->startHeard)
        return;
    sQ1Status(r, 1, 0);
    sQ1(r)->startHeard = 0;
    r->events[QEVENT_NPC_TALK_END] = nullptr;
}

// Two moves matter: entering the cave, and leaving town for somewhere else. With the state at 2
// and the status at 1, leaving town gives state 3 and stores flag 3; entering the cave later
// raises the status to 2 and stores flag 4.
void sQ1Level(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    const auto oldLevel = static_cast<std::int32_t>(a->extra1), newLevel = static_cast<std::int32_t>(a->extra2);
    if (newLevel == kCave && r->active)
    {
        bool changed = false;
        if (r->state == 1 || r->state == 2)
        {
            QuestsSetState(r, 3);
            changed = true;
        }
        if (r->status == 0 || r->status == 1)
        {
            // The status goes up before the players are marked, since sQ1MarkProgress stores flag
            // 3 rather than 4 while it is still 1.
            sQ1Status(r, 2, 0);
            r->events[QEVENT_NPC_TALK_END] = nullptr;
            sEveryPlayer(g, sQ1MarkProgress, r);
        }
        else if (changed)
            sEveryPlayer(g, sQ1MarkProgress, r);
        return;
    }
    // This also ends the case of an inactive quest whose player enters the cave.
    if (newLevel == kCave || oldLevel != kTown)
        return;
    QuestsRemoveEventPlayer(r, a);
    if (r->state == 2 && !sQ1Flag(g, p, QFLAG_DONE) && !sQ1Flag(g, p, QFLAG_REWARD_WAITING))
    {
        QuestsSetState(r, 3);
        sEveryPlayer(g, sQ1MarkProgress, r);
        if (r->status != 1)
        {
            sQ1Status(r, 1, 0);
            r->events[QEVENT_NPC_TALK_END] = nullptr;
        }
    }
}

// Runs from the timer set when the cave was cleared. The status moves to 5 only if the state is
// still 4, so a quest that has moved on in the meantime keeps its own status.
std::uint8_t sQ1Closing(SGAMEDATA*, GameQuestRecord* r)
{
    if (r->state == 4)
        sQ1Status(r, 5, 0);
    sQ1(r)->timerArmed = 0;
    return 1;
}

// Updates the count of monsters left and completes the quest once the whole cave is populated and
// everything counted is dead. It needs the cave's region record and reports a fault without it.
void sQ1Kill(GameQuestRecord* r, QuestEventArgs* a)
{
    if (!r->active)
        return;
    SGAMEDATA* g = a->game;
    MonsterRegion* region = g->monsterRegions ? MonsterRegionGet(g->monsterRegions, kCave) : nullptr;
    if (!region)
        return QuestsFault(g, "a kill in the cave without its monster region");
    A1Q1Data* d = sQ1(r);
    d->remaining = region->monstersCounted - region->monstersKilled;
    // The record's field is 16 bits wide, so the count is clamped to that range rather than
    // wrapped.
    r->progressValue = static_cast<std::int16_t>(std::clamp(d->remaining, -32768, 32767));
    if (a->player && !QuestsPlayerListHas(&d->killers, a->player->unitId))
        QuestsPlayerListAdd(&d->killers, a->player->unitId);
    // Every room whose population ran, with monsters or without: a room the draws left empty
    // would otherwise keep the cave from ever being cleared.
    DungeonAct* act = g->acts[0];
    // Counted monsters cover only the rooms opened so far. With 20 rooms in the level and 18
    // opened, killing all counted ones must not finish the quest, because two rooms may still add
    // more.
    const bool populated = act && DungeonCountLevelRooms(act, kCave) <= region->roomsOpened;
    if (populated)
    {
        if (region->monstersKilled == region->monstersCounted)
        {
            // Emptying the talk-end and kill slots makes the completion below happen once.
            r->events[QEVENT_NPC_TALK_END] = nullptr;
            QuestsSetState(r, 4);
            r->events[QEVENT_MONSTER_KILLED] = nullptr;
            QuestsSetGameFlag(g, 1, QFLAG_TOOK_PART);
            // The order matters: killers first, then their parties, then everybody left over as
            // having missed it, and last the sound, which goes to the players with TOOK_PART.
            QuestsMarkPlayers(g, &d->killers, 1, 0);
            sEveryPlayer(g, sQ1RewardParty, nullptr);
            sEveryPlayer(g, sQ1MarkMissed, nullptr);
            sEveryPlayer(g, sQ1CompleteSound, nullptr);
            QuestsSetEventNotify(g, 0);
            if (!d->timerArmed)
            {
                d->timerArmed = 1;
                QuestsAddTimer(r, sQ1Closing, 8);
            }
            return;
        }
        // With 40 counted and 36 killed, 4 are left and the status becomes 4. This is reached only
        // when all rooms are populated, so a low count early in the cave doesn't trigger it.
        if (d->remaining <= 5)
        {
            sQ1Status(r, 4, 32);
            r->events[QEVENT_NPC_TALK_END] = nullptr;
            return;
        }
    }
    if (r->status == 4 && d->remaining >= 6)
        sQ1Status(r, 4, 32);
}

// Drops the player from both lists by unit id, so a killer who leaves before the end isn't among
// those marked when the cave is cleared.
void sQ1Leaves(GameQuestRecord* r, QuestEventArgs* a)
{
    if (!a->player)
        return;
    QuestsPlayerListRemove(&r->players, a->player->unitId);
    QuestsPlayerListRemove(&sQ1(r)->killers, a->player->unitId);
}

// Restores the quest from the first player's saved flags. State and status are assigned directly,
// without the calls that would tell players about a change.
void sQ1FirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (sQ1Flag(g, p, QFLAG_DONE) || sQ1Flag(g, p, QFLAG_DONE_EARLIER))
        return;
    // The highest flag is tested first because sQ1MarkProgress adds flags without clearing earlier
    // ones: a player with flags 2, 3 and 4 must resume at status 2, state 3.
    if (sQ1Flag(g, p, 4))
        r->status = 2, r->state = 3;
    else if (sQ1Flag(g, p, 3))
        r->status = 1, r->state = 3;
    else if (sQ1Flag(g, p, 2))
        r->status = 1, r->state = 2;
}

// NPC 148 signals a player who can start the quest or has its reward waiting, and stops once the
// quest is done.
std::uint8_t sQ1Signal(GameQuestRecord* r, std::int32_t npcClass, Unit*, QuestRecord* flags, Unit*)
{
    if (npcClass != 148 || sRecFlag(flags, 1, QFLAG_DONE))
        return 0;
    if (r->active && r->state == 1 && !sRecFlag(flags, 1, QFLAG_REWARD_WAITING))
        return 1;
    return sRecFlag(flags, 1, QFLAG_REWARD_WAITING);
}

// ---- quest 2: the boss of level 17 ----

constexpr std::int32_t kBossLevel = 17;

// Quest 2's data for one game. The boss fields are filled together in sQ2Kill, right before the
// players near the body are looked for.
struct A1Q2Data
{
    std::uint8_t bossKilled;
    std::uint8_t startHeard;
    std::uint32_t bossId;
    DungeonRoom* bossRoom; // where the boss died: the room players had to be in or near
};
A1Q2Data* sQ2(GameQuestRecord* r) { return static_cast<A1Q2Data*>(r->privateData); }
void sFreeQ2(void* p) { delete static_cast<A1Q2Data*>(p); }

// clang-format off
const NpcMessageSet kBossSets[6] = {
    {{{150, 81, 1}}, 1},
    {{{150, 82, 2}, {155, 86, 2}, {154, 83, 2}, {148, 85, 2}, {147, 84, 2}}, 5},
    {{{150, 87, 2}, {155, 91, 2}, {154, 89, 2}, {148, 88, 2}, {147, 90, 2}}, 5},
    {{{150, 92, 0}, {155, 96, 2}, {154, 94, 2}, {148, 93, 2}, {147, 95, 2}}, 5},
    {{{155, 96, 2}, {150, 92, 2}, {148, 93, 2}, {147, 95, 2}}, 4},
    {}};
// clang-format on

bool sQ2Flag(SGAMEDATA* g, Unit* p, unsigned f) { return sFlag(g, p, 2, f); }

int sQ2SendStatus(SGAMEDATA* game, Unit* p, void*)
{
    if ((sQ2Flag(game, p, QFLAG_DONE) || sQ2Flag(game, p, QFLAG_DONE_EARLIER)) &&
        !sQ2Flag(game, p, QFLAG_TOOK_PART) && !sQ2Flag(game, p, QFLAG_DONE_WITHOUT))
        return 0;
    QuestsSendStatus(game, p, 2);
    return 0;
}
// Same mapping as sQ1MarkProgress, kept in quest 2's flags and read back by sQ2FirstPlayer.
int sQ2MarkProgress(SGAMEDATA* game, Unit* p, void* arg)
{
    auto* r = static_cast<GameQuestRecord*>(arg);
    if (sQ2Flag(game, p, QFLAG_DONE) || sQ2Flag(game, p, QFLAG_REWARD_WAITING))
        return 0;
    if (r->state == 2)
        QuestsSetPlayerFlag(game, p, 2, 2);
    else if (r->state == 3)
        QuestsSetPlayerFlag(game, p, 2, r->status == 1 ? 3u : 4u);
    return 0;
}
// True if the target is the room itself or in its list of near rooms. A null on either side gives
// false, so a boss without a room has nobody near it.
bool sNearRoom(DungeonRoom* room, DungeonRoom* target)
{
    if (!room || !target)
        return false;
    if (room == target)
        return true;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room, &near, &count);
    return near && std::find(near, near + count, target) != near + count;
}
// Credits players by where they stand when the boss dies, not by who struck it. Those further away
// can still be credited afterwards through their party.
int sQ2MarkNearBoss(SGAMEDATA* game, Unit* p, void* arg)
{
    A1Q2Data* d = sQ2(static_cast<GameQuestRecord*>(arg));
    if (!d->bossKilled || !sNearRoom(UnitsGetRoom(p), d->bossRoom) || sQ2Flag(game, p, QFLAG_DONE) ||
        sQ2Flag(game, p, QFLAG_REWARD_WAITING))
        return 0;
    QuestsSetPlayerFlag(game, p, 2, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, p, 2, QFLAG_REWARD_WAITING);
    return 0;
}
// Distance to the boss doesn't matter here: a party member anywhere in act 1 shares the reward,
// while one in another act doesn't.
void sQ2RewardMember(SGAMEDATA* game, Unit* m, void*)
{
    if (sQ2Flag(game, m, QFLAG_DONE) || sQ2Flag(game, m, QFLAG_REWARD_WAITING) || QuestsGetUnitAct(m) != 0)
        return;
    QuestsSetPlayerFlag(game, m, 2, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, m, 2, QFLAG_REWARD_WAITING);
}
int sQ2RewardParty(SGAMEDATA* game, Unit* p, void*)
{
    const std::uint16_t party = SUnitGetPartyId(p);
    if (sQ2Flag(game, p, QFLAG_TOOK_PART) && party != PARTY_NONE)
        PartyForEachMember(game, party, sQ2RewardMember, nullptr);
    return 0;
}
int sQ2MarkMissed(SGAMEDATA* game, Unit* p, void*)
{
    if (sQ2Flag(game, p, QFLAG_DONE) || sQ2Flag(game, p, QFLAG_REWARD_WAITING))
        return 0;
    QuestsSetPlayerFlag(game, p, 2, QFLAG_DONE_WITHOUT);
    QuestsSendStatusDone(p, 2, 0);
    return 0;
}
int sQ2CompleteSound(SGAMEDATA* game, Unit* p, void*)
{
    if (sQ2Flag(game, p, QFLAG_TOOK_PART))
        SUnitQueueSound(p, 34, p);
    return 0;
}
void sQ2Status(GameQuestRecord* r, std::uint8_t status)
{
    r->statusDetail = 0;
    QuestsSetStatus(r, status, nullptr, sQ2SendStatus, 1);
}

// Opens the quest by moving state 0 to 1, which sQ2Talk needs before it offers anything. When the
// quest is finished or inactive the call goes on to quest 4.
std::uint8_t sQ2StartUp(GameQuestRecord* r)
{
    if (r->state != 5 && r->active)
    {
        if (r->state == 0)
            QuestsSetState(r, 1);
        return 1;
    }
    GameQuestRecord* next = QuestsGetQuestRecord(r->game, 4);
    return next && next->startUpFn ? next->startUpFn(next) : 0;
}

// Sets 3 and 4 serve a waiting and an already paid reward. Otherwise states 1 to 3 give sets 0 to
// 2, and from state 4 on a player without a reward hears nothing.
void sQ2Talk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    int set = 0;
    if (sQ2Flag(g, p, QFLAG_REWARD_WAITING))
        set = 3;
    else if (p && QuestsRecordHasPlayer(r, p->unitId))
        set = 4;
    else if (r->state == 0 || sQ2Flag(g, p, QFLAG_DONE) || r->state > 3)
        return;
    else
        set = r->state - 1;
    QuestsAddNpcMessages(r, sTexts(a), sNpcClass(a->unit), set);
}

// Message 81 from NPC 150 starts the quest and 92 pays it. Set 4 offers 92 again to paid players,
// which does no harm: without a waiting reward it returns early.
void sQ2Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    if (a->extra1 != 150)
        return;
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (a->extra2 == 81)
    {
        sQ2(r)->startHeard = 1;
        QuestsSetState(r, 2);
        sEveryPlayer(g, sQ2MarkProgress, r);
        QuestsSendNpcMessages(g, p, a->unit);
        return;
    }
    if (a->extra2 != 92 || !sQ2Flag(g, p, QFLAG_REWARD_WAITING))
        return;
    // The first participant to collect closes the quest for the game; the state test keeps later
    // ones from closing it again. The state must be 5 before startUpFn is called, as that is what
    // makes sQ2StartUp pass on to quest 4.
    if (sQ2Flag(g, p, QFLAG_TOOK_PART) && r->state != 5)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, QSTATUS_FINISHED_HERE, nullptr, nullptr, 0);
        QuestsSetState(r, 5);
        if (r->startUpFn)
            r->startUpFn(r);
    }
    QuestsSetPlayerFlag(g, p, 2, QFLAG_DONE);
    QuestsClearPlayerFlag(g, p, 2, QFLAG_REWARD_WAITING);
    QuestsSendQuestFlags(g, p);
    QuestsPlayerListAdd(&r->players, p->unitId);
    NpcGrantHireling(g, p, 150);
    QuestsSendNpcMessages(g, p, a->unit);
}

// Announces the start after the talk closes, once, and then empties its own slot.
void sQ2TalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    if (sNpcClass(a->unit) != 150 || !sQ2(r)->startHeard)
        return;
    sQ2Status(r, 1);
    sQ2(r)->startHeard = 0;
    r->events[QEVENT_NPC_TALK_END] = nullptr;
    sEveryPlayer(a->game, sQ2MarkProgress, r);
}

// Entering level 17 brings the quest to state 3 and status 2 even if nobody heard the starting
// message. When neither had to change, control falls through to the check for leaving town.
void sQ2Level(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    const auto oldLevel = static_cast<std::int32_t>(a->extra1), newLevel = static_cast<std::int32_t>(a->extra2);
    if (newLevel == kBossLevel && r->active)
    {
        bool changed = false;
        if (r->state <= 2)
        {
            QuestsSetState(r, 3);
            r->statusDetail = 0;
            changed = true;
        }
        if (r->status == 0 || r->status == 1)
        {
            sQ2Status(r, 2);
            sEveryPlayer(g, sQ2MarkProgress, r);
            return;
        }
        if (changed)
        {
            sEveryPlayer(g, sQ2MarkProgress, r);
            return;
        }
    }
    if (oldLevel != kTown)
        return;
    QuestsRemoveEventPlayer(r, a);
    if (r->state == 2 && !sQ2Flag(g, p, QFLAG_DONE) && !sQ2Flag(g, p, QFLAG_REWARD_WAITING))
    {
        QuestsSetState(r, 3);
        sEveryPlayer(g, sQ2MarkProgress, r);
    }
}

// Changes the status some time after the boss's death; sQ2Kill sets the timer.
std::uint8_t sQ2Closing(SGAMEDATA*, GameQuestRecord* r)
{
    sQ2Status(r, 3);
    return 1;
}

// The boss's data must be in place before sQ2MarkNearBoss reads it. Then come the parties, the
// players who missed it and the sound, in the same order as for the cave.
void sQ2Kill(GameQuestRecord* r, QuestEventArgs* a)
{
    if (!r->active)
        return;
    SGAMEDATA* g = a->game;
    A1Q2Data* d = sQ2(r);
    QuestsSetState(r, 4);
    d->bossKilled = 1;
    // Without a unit the id becomes all ones and the room null; nobody is then near the boss, so
    // nobody is credited by place.
    d->bossId = a->unit ? a->unit->unitId : 0xFFFFFFFFu;
    d->bossRoom = a->unit ? UnitsGetRoom(a->unit) : nullptr;
    sEveryPlayer(g, sQ2MarkNearBoss, r);
    sEveryPlayer(g, sQ2RewardParty, nullptr);
    sEveryPlayer(g, sQ2MarkMissed, nullptr);
    sEveryPlayer(g, sQ2CompleteSound, nullptr);
    QuestsAddTimer(r, sQ2Closing, 15);
    r->events[QEVENT_NPC_TALK_END] = nullptr;
    QuestsSetGameFlag(g, 2, QFLAG_TOOK_PART);
}

void sQ2Leaves(GameQuestRecord* r, QuestEventArgs* a)
{
    if (a->player)
        QuestsPlayerListRemove(&r->players, a->player->unitId);
}

// Reads quest 2's saved flags back, highest first, as sQ1FirstPlayer does for quest 1.
void sQ2FirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (sQ2Flag(g, p, QFLAG_DONE) || sQ2Flag(g, p, QFLAG_DONE_EARLIER))
        return;
    if (sQ2Flag(g, p, 4))
        r->status = 2, r->state = 3;
    else if (sQ2Flag(g, p, 3))
        r->status = 1, r->state = 3;
    else if (sQ2Flag(g, p, 2))
        r->status = 1, r->state = 2;
}

// NPC 150 signals while the quest waits to be started (state 1) or this player has a reward to
// collect.
std::uint8_t sQ2Signal(GameQuestRecord* r, std::int32_t npcClass, Unit*, QuestRecord* flags, Unit*)
{
    if (npcClass != 150 || sRecFlag(flags, 2, QFLAG_DONE))
        return 0;
    if (r->state == 1 && !sRecFlag(flags, 2, QFLAG_REWARD_WAITING))
        return 1;
    return sRecFlag(flags, 2, QFLAG_REWARD_WAITING);
}

// ---- quest 3: the hammer ----

constexpr std::uint32_t kHammer = QuestsItemCode("hdm ");
// The level a player needs to get the hammer from the object, to hand it in and to share a party's
// reward; level 8 is enough, level 7 isn't.
constexpr std::int32_t kHammerLevel = 8;

// Quest 3's data for one game: the object that gives the hammer, how many hammers are about, and
// what has been heard in the current talk.
struct A1Q3Data
{
    std::uint8_t objectKnown;
    std::uint32_t objectId;
    std::uint8_t startHeard;
    std::uint8_t rewardHeard;
    // The mode the object should show, 0 at first and 2 once it has given the hammer. It is kept
    // here so that A1Q3SetupObject can apply it again.
    std::uint32_t objectMode;
    // Hammers in the game. It goes up when one is dropped or comes in with a player, and down when
    // one is handed in or leaves; picking one up doesn't change it.
    std::int32_t hammersHeld;
    // Working value of sQ3StatusFn, worked out anew when a status gets that far; don't rely on it
    // between calls.
    std::uint8_t partyHasHammer;
    // Set when the game's first player brought a hammer along. Handing one in can then start quest
    // 6 even though this game's quest isn't at state 4.
    std::uint8_t firstHadHammer;
};
A1Q3Data* sQ3(GameQuestRecord* r) { return static_cast<A1Q3Data*>(r->privateData); }
void sFreeQ3(void* p) { delete static_cast<A1Q3Data*>(p); }

// clang-format off
const NpcMessageSet kHammerSets[6] = {
    {{{154, 146, 1}}, 1},
    {{{148, 148, 2}, {150, 149, 2}, {265, 147, 2}, {154, 150, 2}, {147, 151, 2}, {155, 153, 2}}, 6},
    {{{150, 156, 2}, {155, 159, 2}, {154, 157, 2}, {265, 154, 2}, {148, 155, 2}, {147, 158, 2}}, 6},
    {{{150, 162, 2}, {155, 165, 2}, {154, 163, 0}, {265, 160, 2}, {148, 161, 2}, {147, 164, 2}}, 6},
    {{{150, 162, 2}, {155, 165, 2}, {265, 160, 2}, {148, 161, 2}, {147, 164, 2}}, 5},
    {}};
// clang-format on

bool sQ3Flag(SGAMEDATA* g, Unit* p, unsigned f) { return sFlag(g, p, 3, f); }
bool sHoldsHammer(SGAMEDATA* g, Unit* p) { return g && p && ItemsFindUnitItemByCode(g, p, kHammer); }
std::int32_t sLevel(Unit* p) { return p ? StatsGetUnitStat(p, kStatLevel, 0) : 0; }

int sQ3SendStatus(SGAMEDATA* game, Unit* p, void*)
{
    if ((sQ3Flag(game, p, QFLAG_DONE) || sQ3Flag(game, p, QFLAG_DONE_EARLIER)) &&
        !sQ3Flag(game, p, QFLAG_TOOK_PART) && !sQ3Flag(game, p, QFLAG_DONE_WITHOUT))
        return 0;
    QuestsSendStatus(game, p, 3);
    return 0;
}
// States 3 and 4 share flag 3, so the saved flags don't tell whether the hammer had already been
// taken from the object.
int sQ3MarkProgress(SGAMEDATA* game, Unit* p, void* arg)
{
    auto* r = static_cast<GameQuestRecord*>(arg);
    if (sQ3Flag(game, p, QFLAG_DONE) || sQ3Flag(game, p, QFLAG_REWARD_WAITING))
        return 0;
    if (r->state == 2)
        QuestsSetPlayerFlag(game, p, 3, 2);
    else if (r->state == 3 || r->state == 4)
        QuestsSetPlayerFlag(game, p, 3, 3);
    return 0;
}
// Unlike quests 1 and 2, the share depends on the member's level and not on the act they are in.
void sQ3RewardMember(SGAMEDATA* game, Unit* m, void*)
{
    if (sQ3Flag(game, m, QFLAG_DONE) || sQ3Flag(game, m, QFLAG_REWARD_WAITING) || sLevel(m) < kHammerLevel)
        return;
    QuestsSetPlayerFlag(game, m, 3, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, m, 3, QFLAG_REWARD_WAITING);
}
void sQ3MemberHasHammer(SGAMEDATA* game, Unit* m, void* arg)
{
    if (sHoldsHammer(game, m))
        sQ3(static_cast<GameQuestRecord*>(arg))->partyHasHammer = 1;
}
// With broadcast 0 the status is set without a function for sending it to the players.
void sQ3Status(GameQuestRecord* r, std::uint8_t status, int broadcast)
{
    r->statusDetail = 0;
    QuestsSetStatus(r, status, nullptr, broadcast ? sQ3SendStatus : nullptr, broadcast);
}

// Moves an active quest from 0 to 1 and returns 1 while it can be played. State 5 or an inactive
// quest hands the call to quest 6.
std::uint8_t sQ3StartUp(GameQuestRecord* r)
{
    if (r->state != 5)
    {
        if (r->state == 0 && r->active)
        {
            QuestsSetState(r, 1);
            return 1;
        }
        if (r->active)
            return 1;
    }
    GameQuestRecord* next = QuestsGetQuestRecord(r->game, 6);
    return next && next->startUpFn ? next->startUpFn(next) : 0;
}

// Works out the status for one player, since it depends on their flags, level and party. The tests
// run from most to least specific: a waiting reward, then a hammer in hand or in the party, then
// the player's flags, and only then the game's state.
std::uint8_t sQ3StatusFn(GameQuestRecord* r, Unit* p, QuestRecord* gameFlags, QuestRecord* flags,
                         std::uint8_t* out)
{
    SGAMEDATA* g = r->game;
    *out = 0;
    // The comma stores the status first and then returns 1.
    if (sRecFlag(flags, 3, QFLAG_REWARD_WAITING))
        return *out = 10, 1;
    A1Q3Data* d = sQ3(r);
    // The player's own hammer is tried first; the party is searched only if there is none.
    d->partyHasHammer = sHoldsHammer(g, p) ? 1 : 0;
    if (const std::uint16_t party = p ? SUnitGetPartyId(p) : PARTY_NONE; !d->partyHasHammer && party != PARTY_NONE)
        PartyForEachMember(g, party, sQ3MemberHasHammer, r);
    if (d->partyHasHammer)
        return *out = sRecFlag(flags, 3, QFLAG_DONE) ? 0 : 2, 1;
    if (!r->active)
        *out = 0;
    else if (sRecFlag(flags, 3, QFLAG_TOOK_PART))
        *out = 13;
    else if (sRecFlag(flags, 3, QFLAG_DONE_WITHOUT))
        *out = 12;
    else if (r->state < 5)
        *out = r->status;
    else if (!sRecFlag(gameFlags, 3, QFLAG_TOOK_PART))
        *out = 0;
    else
        *out = sLevel(p) >= kHammerLevel ? 12 : 4;
    return 1;
}

// Holding the hammer leads to set 3, where NPC 154 has the message that takes it, but only at
// level 8 or above and if the quest isn't done. Without it the state decides, and state 4 is
// silent because the hammer is already out.
void sQ3Talk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (sQ3Flag(g, p, QFLAG_DONE) && !sQ3Flag(g, p, QFLAG_TOOK_PART))
        return;
    int set = 0;
    if (sHoldsHammer(g, p))
    {
        if (sLevel(p) < kHammerLevel || sQ3Flag(g, p, QFLAG_DONE))
            return;
        set = 3;
    }
    else
    {
        if (sQ3Flag(g, p, QFLAG_DONE) || r->state == 0 || r->state == 4)
            return;
        // State 5 uses set 4, which has no entry for NPC 154; states 1 to 3 use sets 0 to 2.
        set = r->state == 5 ? 4 : r->state - 1;
    }
    QuestsAddNpcMessages(r, sTexts(a), sNpcClass(a->unit), set);
}

// Message 146 starts the quest and 163 hands the hammer in. The reward is left waiting here and
// not marked DONE; A1Q3UseReward does that when it is used.
void sQ3Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    if (a->extra1 != 154)
        return;
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    A1Q3Data* d = sQ3(r);
    if (a->extra2 == 146)
    {
        QuestsSetState(r, 2);
        d->startHeard = 1;
        QuestsSendNpcMessages(g, p, a->unit);
        return;
    }
    if (a->extra2 != 163 || sQ3Flag(g, p, QFLAG_DONE))
        return;
    // The hammer is looked for again because hearing the message doesn't prove the player still
    // has it.
    if (sHoldsHammer(g, p))
    {
        QuestsSetPlayerFlag(g, p, 3, QFLAG_TOOK_PART);
        QuestsSetPlayerFlag(g, p, 3, QFLAG_REWARD_WAITING);
        QuestsSendQuestFlags(g, p);
        QuestsRemovePlayerItem(g, p, kHammer);
        --d->hammersHeld;
        if (const std::uint16_t party = SUnitGetPartyId(p); party != PARTY_NONE)
            PartyForEachMember(g, party, sQ3RewardMember, nullptr);
        if (r->active)
        {
            // State 4 means this game's object gave the hammer, so the quest is finished. It is
            // set to 5 before sQ3StartUp is called, which then goes on to quest 6.
            if (r->state == 4)
            {
                QuestsSetState(r, 5);
                d->rewardHeard = 1;
                QuestsSetGameFlag(g, 3, QFLAG_TOOK_PART);
                sQ3StartUp(r);
            }
            else if (d->firstHadHammer)
                if (GameQuestRecord* next = QuestsGetQuestRecord(g, 6); next && next->startUpFn)
                    next->startUpFn(next);
        }
    }
    QuestsSendNpcMessages(g, p, a->unit);
}

// The slot isn't emptied, unlike in quests 1 and 2, because it serves two talks: the one that
// starts the quest and the later one that ends it. The two heard marks tell them apart and are
// cleared after use.
void sQ3TalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    if (sNpcClass(a->unit) != 154)
        return;
    A1Q3Data* d = sQ3(r);
    if (d->startHeard)
    {
        sEveryPlayer(a->game, sQ3MarkProgress, r);
        sQ3Status(r, 1, 1);
        d->startHeard = 0;
    }
    else if (d->rewardHeard)
    {
        sQ3Status(r, QSTATUS_FINISHED_HERE, 1);
        d->rewardHeard = 0;
    }
}

// Waits for a player to leave town after the start, moves the quest to state 3 and then removes
// itself. At another state it returns with the slot kept, so it can still act later.
void sQ3Level(GameQuestRecord* r, QuestEventArgs* a)
{
    if (!r->active)
    {
        r->events[QEVENT_LEVEL_CHANGED] = nullptr;
        return;
    }
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (static_cast<std::int32_t>(a->extra1) != kTown || r->state != 2 || sQ3Flag(g, p, QFLAG_DONE) ||
        sQ3Flag(g, p, QFLAG_REWARD_WAITING))
        return;
    if (r->status != 1)
        sQ3Status(r, 1, 1);
    QuestsSetState(r, 3);
    sEveryPlayer(g, sQ3MarkProgress, r);
    r->events[QEVENT_LEVEL_CHANGED] = nullptr;
}

// Flag 6 remembers that this player has picked the hammer up before, so the sound plays the first
// time only; the status is set on every pickup.
void sQ3PickedUp(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (!sQ3Flag(g, p, 6))
    {
        QuestsSetPlayerFlag(g, p, 3, 6);
        if (p)
            SUnitQueueSound(p, 36, p);
    }
    sQ3Status(r, 2, 1);
}

// Reacts when the last hammer goes. The count is lowered in the test itself: from 1 to 0 with the
// object already opened gives status 3, while from 2 to 1 changes nothing more.
void sQ3ItemLeaves(GameQuestRecord* r, QuestEventArgs*)
{
    if (!r->active || r->state == 5)
        return;
    A1Q3Data* d = sQ3(r);
    if (d->hammersHeld-- == 1 && d->objectKnown && d->objectMode == 2)
        sQ3Status(r, 3, 1);
}

// The reverse of sQ3ItemLeaves: a hammer arriving when there was none puts the status back to 2,
// here by plain assignment without sending it.
void sQ3Enters(GameQuestRecord* r, QuestEventArgs* a)
{
    if (!sHoldsHammer(a->game, a->player) || !r->active || r->state == 5)
        return;
    A1Q3Data* d = sQ3(r);
    if (d->hammersHeld++ == 0 && d->objectKnown && d->objectMode == 2)
        r->status = 2;
}

// The hammer is counted before the DONE tests, so one brought by a player who has finished the
// quest is still in the count.
void sQ3FirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (sHoldsHammer(g, p))
    {
        ++sQ3(r)->hammersHeld;
        sQ3(r)->firstHadHammer = 1;
    }
    if (sQ3Flag(g, p, QFLAG_DONE) || sQ3Flag(g, p, QFLAG_DONE_EARLIER))
        return;
    if (sQ3Flag(g, p, 2))
        r->status = 1, r->state = 2;
    else if (sQ3Flag(g, p, 3))
        r->status = 1, r->state = 3;
}

// Besides the start of the quest, NPC 154 signals a player of level 8 or more who carries the
// hammer. A waiting reward alone gives no signal.
std::uint8_t sQ3Signal(GameQuestRecord* r, std::int32_t npcClass, Unit* p, QuestRecord* flags, Unit*)
{
    if (npcClass != 154 || sRecFlag(flags, 3, QFLAG_DONE))
        return 0;
    if (r->state == 1 && !sRecFlag(flags, 3, QFLAG_REWARD_WAITING))
        return 1;
    if (sLevel(p) < kHammerLevel)
        return 0;
    return sHoldsHammer(r->game, p);
}

// Sets up records 37 to 40 alike; they differ in their message sets. The default case stands for
// 40, as QuestsSetUpIntroduction lets no other id through.
void sSetUpIntro(GameQuestRecord* r)
{
    sClearSlots(r);
    r->events[QEVENT_NPC_TALK] = sIntroTalk;
    r->events[QEVENT_NPC_MESSAGE] = sIntroHeard;
    switch (r->questId)
    {
    case 37:
        r->npcMessages = kIntroSets1;
        break;
    case 38:
        r->npcMessages = kIntroSets2;
        break;
    case 39:
        r->npcMessages = kIntroSets3;
        break;
    default:
        r->npcMessages = kIntroSets5;
        break;
    }
    r->attachedEventsEnabled = 1;
    r->state = r->status = 0;
    r->flagIndex = 42;
    r->statusFn = sNoStatus;
    r->npcSignalFn = sIntroSignal;
}
} // namespace

void QuestsSetUpIntroduction(GameQuestRecord* record)
{
    if (record && record->questId >= 37 && record->questId <= 40)
        sSetUpIntro(record);
}

// Makes one skill and stat reset available. It doesn't check whether one was used before;
// A1Q1RunRespec makes that test before calling it.
void A1Q1GrantRespec(SGAMEDATA* game, Unit* player)
{
    QuestsSetPlayerFlag(game, player, kRespecIndex, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, player, kRespecIndex, QFLAG_REWARD_WAITING);
}

// Marks the reset as used. A player with DONE_EARLIER stops there; for others quest 30's attached
// events are switched off too.
void A1Q1UseRespec(SGAMEDATA* game, Unit* player)
{
    QuestsSetPlayerFlag(game, player, kRespecIndex, QFLAG_DONE);
    QuestsClearPlayerFlag(game, player, kRespecIndex, QFLAG_REWARD_WAITING);
    if (sFlag(game, player, kRespecIndex, QFLAG_DONE_EARLIER))
        return;
    GameQuestRecord* q30 = QuestsGetQuestRecord(game, 30);
    if (!q30)
        return QuestsFault(game, "the skill reset used without quest 30's record");
    q30->attachedEventsEnabled = 0;
}

// Gives 0 for a record without data and also before the first kill in the cave, so 0 alone doesn't
// mean the cave is cleared; ask A1Q1IsCaveCleared for that.
std::int32_t A1Q1GetRemaining(GameQuestRecord* record)
{
    return record && record->privateData ? sQ1(record)->remaining : 0;
}

std::uint8_t A1Q1IsCaveCleared(GameQuestRecord* record) { return record && record->active && record->state > 3; }

// Carries out a waiting reset and returns 0 in every case, so the result doesn't tell whether
// anything was done.
int A1Q1RunRespec(SGAMEDATA* game, Unit* player, Unit*)
{
    if (!game || !player)
        return 0;
    constexpr std::uint8_t kHell = 2;
    // On the highest difficulty, a player who finished quest 1 there but has neither a reset
    // waiting nor one used is given it now. The used mark keeps this from granting a second one.
    if (game->difficulty == kHell && player->typeData)
    {
        const QuestRecord* hell = UnitsGetTypeData(player)->quests[kHell];
        if (sRecFlag(hell, 1, QFLAG_DONE) && !sFlag(game, player, kRespecIndex, QFLAG_REWARD_WAITING) &&
            !sFlag(game, player, kRespecIndex, QFLAG_DONE))
            A1Q1GrantRespec(game, player);
    }
    if (!sFlag(game, player, kRespecIndex, QFLAG_REWARD_WAITING))
        return 0;
    SkillsResetClassSkills(game, player);
    PlayerResetStatPoints(game, player);
    SUnitQueueSound(player, 2, player);
    // Used up after the resets, and before the flags are sent, so the client gets the new flags.
    A1Q1UseRespec(game, player);
    QuestsSendQuestFlags(game, player);
    return 0;
}

// Ends quest 3 for the player when the reward is spent. Attached events are switched off unless
// the player already had DONE_EARLIER.
void A1Q3UseReward(SGAMEDATA* game, Unit* player)
{
    QuestsSetPlayerFlag(game, player, 3, QFLAG_DONE);
    QuestsClearPlayerFlag(game, player, 3, QFLAG_REWARD_WAITING);
    if (sFlag(game, player, 3, QFLAG_DONE_EARLIER))
        return;
    GameQuestRecord* q3 = QuestsGetQuestRecord(game, 3);
    if (!q3)
        return QuestsFault(game, "the upgrade used without quest 3's record");
    q3->attachedEventsEnabled = 0;
}

// Ties the map object to the quest and gives it the recorded mode, so an object set up again after
// it was opened shows as opened. In an inactive quest it is put in mode 2 from the start.
void A1Q3SetupObject(GameQuestRecord* record, Unit* object)
{
    if (!record || !object || !record->privateData)
        return;
    A1Q3Data* d = sQ3(record);
    d->objectKnown = 1;
    d->objectId = object->unitId;
    if (!record->active)
        d->objectMode = 2;
    UnitsSetAnimMode(object, d->objectMode);
}

// Lets a player take the hammer from the object. It returns 0 on every path, whether or not a
// hammer was dropped.
std::uint32_t A1Q3OperateObject(SGAMEDATA* game, Unit* object, Unit* player)
{
    GameQuestRecord* r = game ? QuestsGetQuestRecord(game, 3) : nullptr;
    if (!r || !object || !player || !r->privateData)
        return 0;
    constexpr std::uint16_t kRefusedSound = 19;
    if (!r->active)
    {
        UnitsSetAnimMode(object, 2);
        SUnitQueueSound(player, kRefusedSound, player);
        return 0;
    }
    // Any mode other than 0 means the object has already been used, so it gives one hammer.
    if (object->mode != 0 || sQ3Flag(game, player, QFLAG_DONE) || sQ3Flag(game, player, QFLAG_REWARD_WAITING))
        return 0;
    if (sLevel(player) < kHammerLevel)
    {
        SUnitQueueSound(player, kRefusedSound, player);
        return 0;
    }
    // The item's code is put on the object before the drop is created from it. If the drop fails,
    // mode and counters are untouched and the player can try again.
    object->dropItemCode = kHammer;
    Unit* hammer = ItemsCreateDropByCode(game, object, 2, nullptr, nullptr, -1, 0);
    if (!hammer)
        return 0;
    // Attaches the hammer to quest 3 before anybody can pick it up.
    QuestsAttachUnit(game, hammer, 3);
    UnitsSetAnimMode(object, 2);
    A1Q3Data* d = sQ3(r);
    d->objectKnown = 1;
    d->objectMode = 2;
    d->objectId = object->unitId;
    ++d->hammersHeld;
    if (r->state != 4)
    {
        QuestsSetState(r, 4);
        sEveryPlayer(game, sQ3MarkProgress, r);
    }
    if (r->status != 1)
        sQ3Status(r, 1, 0);
    return 0;
}

// Fills the record for the quests handled here and returns false for other ids. Slots are cleared
// first, and quests 1 to 3 also get private data with the function that frees it.
bool QuestsSetUpAct1First(GameQuestRecord* r)
{
    switch (r->questId)
    {
    case 0:
        sClearSlots(r);
        r->events[QEVENT_NPC_TALK] = sGreetingTalk;
        r->events[QEVENT_NPC_MESSAGE] = sGreetingHeard;
        r->npcMessages = kGreetingSets;
        r->statusFn = sNoStatus;
        r->npcSignalFn = sGreetingSignal;
        return true;
    case 25:
    case 30:
        sClearSlots(r);
        r->events[QEVENT_NPC_TALK] = sWandererTalk;
        r->events[QEVENT_MONSTER_KILLED] = sWandererKill;
        r->npcMessages = kWandererSets;
        r->statusFn = sNoStatus;
        r->npcSignalFn = sWandererSignal;
        return true;
    case 1:
    {
        sClearSlots(r);
        r->events[QEVENT_NPC_TALK] = sQ1Talk;
        r->events[QEVENT_NPC_TALK_END] = sQ1TalkEnd;
        r->events[QEVENT_LEVEL_CHANGED] = sQ1Level;
        r->events[QEVENT_MONSTER_KILLED] = sQ1Kill;
        r->events[QEVENT_PLAYER_LEAVES] = sQ1Leaves;
        r->events[QEVENT_NPC_MESSAGE] = sQ1Heard;
        r->events[QEVENT_FIRST_PLAYER] = sQ1FirstPlayer;
        r->npcMessages = kCaveSets;
        r->npcSignalFn = sQ1Signal;
        r->startUpFn = sQ1StartUp;
        // The braces zero the data, so no mark is set and the killer list starts from its default.
        // The record owns it, and freePrivate must be the function for the same type.
        r->privateData = new A1Q1Data{};
        r->freePrivate = sFreeQ1;
        return true;
    }
    case 2:
        sClearSlots(r);
        r->events[QEVENT_NPC_TALK] = sQ2Talk;
        r->events[QEVENT_NPC_TALK_END] = sQ2TalkEnd;
        r->events[QEVENT_LEVEL_CHANGED] = sQ2Level;
        r->events[QEVENT_MONSTER_KILLED] = sQ2Kill;
        r->events[QEVENT_PLAYER_LEAVES] = sQ2Leaves;
        r->events[QEVENT_NPC_MESSAGE] = sQ2Heard;
        r->events[QEVENT_FIRST_PLAYER] = sQ2FirstPlayer;
        r->npcMessages = kBossSets;
        r->npcSignalFn = sQ2Signal;
        r->startUpFn = sQ2StartUp;
        r->privateData = new A1Q2Data{};
        r->freePrivate = sFreeQ2;
        return true;
    case 3:
        sClearSlots(r);
        r->events[QEVENT_NPC_TALK] = sQ3Talk;
        r->events[QEVENT_NPC_TALK_END] = sQ3TalkEnd;
        r->events[QEVENT_LEVEL_CHANGED] = sQ3Level;
        r->events[QEVENT_ITEM_ACQUIRED] = sQ3PickedUp;
        r->events[QEVENT_ITEM_LEAVES] = sQ3ItemLeaves;
        r->events[QEVENT_NPC_MESSAGE] = sQ3Heard;
        r->events[QEVENT_FIRST_PLAYER] = sQ3FirstPlayer;
        // Quest 3 alone listens for players entering, because a hammer can come into the game with
        // them.
        r->events[QEVENT_PLAYER_ENTERS] = sQ3Enters;
        r->npcMessages = kHammerSets;
        r->statusFn = sQ3StatusFn;
        r->npcSignalFn = sQ3Signal;
        r->startUpFn = sQ3StartUp;
        r->privateData = new A1Q3Data{};
        r->freePrivate = sFreeQ3;
        return true;
    default:
        return false;
    }
}

void QuestsAct1FirstHandlers(QuestActHandlers&) {}
