// Quest timers on the periodic work of the server frame (every 20 frames, one quest tick).
#include "quests/quest_internal.h"

QuestTimer* QuestsAddTimer(GameQuestRecord* record, QuestTimerFn callback, std::uint32_t interval)
{
    QuestControlBlock* cb = QuestsGetControl(record ? record->game : nullptr);
    if (!cb)
        return nullptr;
    if (cb->timersRunning)
    {
        // A callback never adds a timer: the walk would not see it in a defined place.
        QuestsFault(record->game, "a timer added while the timers run");
        return nullptr;
    }
    auto* t = new QuestTimer{callback, record, cb->tick + interval, interval, cb->timers};
    cb->timers = t;
    return t;
}

void QuestsRunTimers(SGAMEDATA* game)
{
    QuestControlBlock* cb = QuestsGetControl(game);
    if (!cb)
        return;
    ++cb->tick;
    cb->timersRunning = 1;
    for (QuestTimer** at = &cb->timers; *at;)
    {
        QuestTimer* t = *at;
        if (t->dueTick >= cb->tick)
        {
            at = &t->next;
            continue;
        }
        const std::uint8_t result = t->callback ? t->callback(game, t->record) : 1;
        QuestsTrace("timer quest %u tick %u result %u", t->record ? t->record->questId : 0u, cb->tick, result);
        if (result == 1)
        {
            *at = t->next;
            delete t;
            continue;
        }
        t->dueTick = cb->tick + t->interval;
        at = &t->next;
    }
    cb->timersRunning = 0;
}
