// The handlers of single quests that the framework's hooks hand over to. Each act's quests
// fill theirs; an empty one means that quest is not built and the hook does nothing more.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

struct QuestActHandlers
{
    void (*a1q4Start)(SGAMEDATA* game, Unit* player);                            // after the elder's travel
    void (*a1q4ReadScroll)(SGAMEDATA* game, Unit* player, std::uint32_t itemId); // "bkd " used
    void (*a2TrueTomb)(SGAMEDATA* game, Unit* player, std::uint32_t itemId);     // "trs " used
    void (*a4Forge)(SGAMEDATA* game, Unit* object);                              // object 131 in level 108
    void (*act3Exit)(SGAMEDATA* game);                                           // the act 3 exit elsewhere
    void (*operateObject)(SGAMEDATA* game, Unit* object); // the other quest objects' events by class
    int (*levelWarp)(SGAMEDATA* game, Unit* player, std::int32_t from, std::int32_t to); // 1 holds it shut
    int (*portalPartner73)(SGAMEDATA* game, std::int32_t* point, DungeonRoom** outRoom);
    // Act 1 quest 4 forgets a player whose message the act 2 town passed on.
    void (*a1q4ForgetPendingPlayer)(SGAMEDATA* game, Unit* player);
    // A monster a quest takes by its named index or family rather than its level's quest.
    void (*attachMonster)(SGAMEDATA* game, Unit* monster);
};
void QuestsSetActHandlers(const QuestActHandlers* handlers);
const QuestActHandlers& QuestsGetActHandlers();

// Each act's quests: their set-up on the record (true when the quest is theirs) and their
// handlers, which set only their own fields. QuestsInstall gathers every act's handlers.
struct GameQuestRecord;
bool QuestsSetUpAct1First(GameQuestRecord* record);
bool QuestsSetUpAct1Second(GameQuestRecord* record);
bool QuestsSetUpAct2(GameQuestRecord* record);
bool QuestsSetUpAct3(GameQuestRecord* record);
bool QuestsSetUpAct4(GameQuestRecord* record);
bool QuestsSetUpAct5(GameQuestRecord* record);
void QuestsAct1FirstHandlers(QuestActHandlers& handlers);
void QuestsAct1SecondHandlers(QuestActHandlers& handlers);
void QuestsAct2Handlers(QuestActHandlers& handlers);
void QuestsAct3Handlers(QuestActHandlers& handlers);
void QuestsAct4Handlers(QuestActHandlers& handlers);
void QuestsAct5Handlers(QuestActHandlers& handlers);
