// The quest table, the introduction table, and the set-up each act's quest has so far: its
// flag index, state and final state, and an NPC signal that has nothing to say. The quests'
// own callbacks come with each act.
#include "quests/act1_first.h"
#include "quests/quest_handlers.h"
#include "quests/quests.h"

namespace
{
std::uint8_t sNothingToSay(GameQuestRecord*, std::int32_t, Unit*, QuestRecord*, Unit*) { return 0; }

// Start-up of a chain's first quest: the chain's quests hand on to each other once they exist.
std::uint8_t sStartUpHandsOnNothing(GameQuestRecord*) { return 0; }

struct ActQuestSetUp
{
    std::uint32_t questId;
    std::int32_t flagIndex;
    std::uint8_t state, finalState;
    std::uint32_t nextQuestId;
};

// clang-format off
constexpr ActQuestSetUp kSetUps[] = {
    {0, 0, 0, 0, 0},
    {1, 1, 1, 4, 2},
    {2, 2, 0, 4, 4},
    {3, 3, 0, 5, 6},
    {4, 4, 0, 6, 3},
    {5, 5, 0, 4, 3},
    {6, 6, 0, 4, 37},
    {30, 29, 0, 0, 0},
    {7, 8, 0, 0, 0},
    {8, 9, 1, 4, 13},
    {9, 10, 0, 0, 0},
    {10, 11, 0, 4, 11},
    {11, 12, 0, 5, 13},
    {12, 13, 0, 2, 0},
    {13, 14, 0, 4, 0},
    {26, 30, 0, 0, 0},
    {27, 31, 0, 0, 0},
    {14, 16, 0, 0, 0},
    {15, 17, 0, 4, 19},
    {16, 18, 0, 0, 15},
    {17, 19, 0, 4, 15},
    {18, 20, 0, 0, 16},
    {19, 21, 0, 6, 20},
    {20, 22, 0, 6, 0},
    {28, 32, 0, 0, 0},
    {21, 24, 0, 0, 0},
    {22, 25, 1, 4, 24},
    {23, 26, 0, 4, 0},
    {24, 27, 0, 4, 23},
    {25, 29, 0, 0, 0},
    {29, 33, 0, 0, 0},
    {31, 35, 0, 4, 32},
    {32, 36, 0, 4, 33},
    {33, 37, 0, 5, 34},
    {34, 38, 0, 4, 35},
    {35, 39, 0, 4, 36},
    {36, 40, 0, 4, 37},
};
// clang-format on

void sSetUpActQuest(GameQuestRecord* r)
{
    for (const ActQuestSetUp& s : kSetUps)
        if (s.questId == r->questId)
        {
            r->flagIndex = s.flagIndex;
            r->state = s.state;
            r->finalState = s.finalState;
            r->nextQuestId = s.nextQuestId;
            r->attachedEventsEnabled = 1;
            break;
        }
    if (r->questId == 1)
        r->secondFlagIndex = 41;
    r->npcSignalFn = sNothingToSay;
    if (r->questId == 1 || r->questId == 8 || r->questId == 18 || r->questId == 22 || r->questId == 31)
        r->startUpFn = sStartUpHandsOnNothing;
    // The act's own set-up comes last, over the common one.
    QuestsSetUpAct1First(r) || QuestsSetUpAct1Second(r) || QuestsSetUpAct2(r) || QuestsSetUpAct3(r) ||
        QuestsSetUpAct4(r) || QuestsSetUpAct5(r);
}

// The introduction records own no flags: the player's introduction bits say whom it met.
void sSetUpIntroduction(GameQuestRecord* r)
{
    r->flagIndex = -1;
    r->npcSignalFn = sNothingToSay;
    QuestsSetUpIntroduction(r);
}

// clang-format off
constexpr QuestInitRow kInit[QUEST_TABLE_ROWS] = {
    {sSetUpActQuest, 0, 1, 0, 0},
    {sSetUpActQuest, 0, 0, 1, 1},
    {sSetUpActQuest, 0, 0, 2, 2},
    {sSetUpActQuest, 0, 0, 3, 3},
    {sSetUpActQuest, 0, 0, 4, 4},
    {sSetUpActQuest, 0, 0, 5, 5},
    {sSetUpActQuest, 0, 0, 6, 6},
    {sSetUpActQuest, 0, 0, 30, 41},
    {sSetUpActQuest, 1, 1, 7, 8},
    {sSetUpActQuest, 1, 0, 8, 9},
    {sSetUpActQuest, 1, 1, 9, 10},
    {sSetUpActQuest, 1, 0, 10, 11},
    {sSetUpActQuest, 1, 0, 11, 12},
    {sSetUpActQuest, 1, 0, 12, 13},
    {sSetUpActQuest, 1, 0, 13, 14},
    {sSetUpActQuest, 1, 1, 26, 30},
    {sSetUpActQuest, 1, 1, 27, 31},
    {sSetUpActQuest, 2, 1, 14, 16},
    {sSetUpActQuest, 2, 0, 15, 17},
    {sSetUpActQuest, 2, 0, 16, 18},
    {sSetUpActQuest, 2, 0, 17, 19},
    {sSetUpActQuest, 2, 0, 18, 20},
    {sSetUpActQuest, 2, 0, 19, 21},
    {sSetUpActQuest, 2, 0, 20, 22},
    {sSetUpActQuest, 2, 0, 28, 32},
    {sSetUpActQuest, 3, 1, 21, 24},
    {sSetUpActQuest, 3, 0, 22, 25},
    {sSetUpActQuest, 3, 0, 23, 26},
    {sSetUpActQuest, 3, 0, 24, 27},
    {sSetUpActQuest, 0, 1, 25, 29},
    {sSetUpActQuest, 3, 1, 29, 33},
    {sSetUpActQuest, 4, 0, 31, 35},
    {sSetUpActQuest, 4, 0, 32, 36},
    {sSetUpActQuest, 4, 0, 33, 37},
    {sSetUpActQuest, 4, 0, 34, 38},
    {sSetUpActQuest, 4, 0, 35, 39},
    {sSetUpActQuest, 4, 0, 36, 40},
};
// clang-format on

constexpr QuestIntroRow kIntro[QUEST_INTRO_ROWS] = {
    {sSetUpIntroduction, 0}, {sSetUpIntroduction, 1}, {sSetUpIntroduction, 2}, {sSetUpIntroduction, 4}};
} // namespace

const QuestInitRow* QuestsGetInitTable() { return kInit; }
const QuestIntroRow* QuestsGetIntroTable() { return kIntro; }
