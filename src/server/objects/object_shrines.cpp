// Shrines (an effect for the player who touches one, then a reset) and wells (charges that
// restore life, mana and stamina and come back with time).
#include "server/objects/object_shrines.h"

#include <algorithm>
#include <cstdio>

#include "model/stat_list.h"
#include "model/unit.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/objects/object_events.h"
#include "server/objects/object_operate.h"
#include "server/objects/objects.h"
#include "server/server_units.h"
#include "server/stat_messages.h"
#include "server/timed_events.h"
#include "tables/chat_text.h"
#include "tables/objects.h"

namespace
{
constexpr std::int32_t kLife = 6, kMaxLife = 7, kMana = 8, kMaxMana = 9, kStamina = 10, kMaxStamina = 11;
constexpr std::uint32_t kTextFrames = 300;
constexpr std::uint32_t kFramesPerMinute = 1200;

void sMarkChanged(Unit* object)
{
    UnitsMarkUpdated(object);
    object->flags |= OBJFLAG_CHANGED;
}

void sSendStat(SGAMEDATA* game, Unit* player, std::int32_t stat)
{
    if (GameClient* client = SUnitGetPlayerClient(game, player))
        SCmdSendUnitStat(client, player, static_cast<std::uint8_t>(stat),
                         static_cast<std::uint32_t>(StatsGetUnitStat(player, stat, 0)));
}

void sFill(Unit* player, std::int32_t stat, std::int32_t maxStat)
{
    const std::int32_t now = StatsGetUnitStat(player, stat, 0), top = StatsGetUnitStat(player, maxStat, 0);
    if (now != top)
        StatsAddUnitStat(player, stat, top - now, 0);
}

// Effects that need the skills code's timed states, items or missiles do nothing until it is
// built; the refills and exchanges are the player's own stats.
void sEffect(const ObjectOperateParams& p, const ShrinesRecord* s)
{
    Unit* player = p.operator_;
    if (!player || !player->stats)
        return;
    const std::uint8_t code = s ? s->nCode : 0;
    switch (code)
    {
    case 1:
        sFill(player, kLife, kMaxLife);
        sFill(player, kMana, kMaxMana);
        break;
    case 2:
        sFill(player, kLife, kMaxLife);
        break;
    case 3:
        sFill(player, kMana, kMaxMana);
        break;
    case 4:
    {
        const std::int32_t t = ((StatsGetUnitStat(player, kLife, 0) >> 8) * s->dwArg0 / 100) << 8;
        StatsAddUnitStat(player, kLife, -t, 0);
        StatsAddUnitStat(player, kMana, t * s->dwArg1 / 100, 0);
        break;
    }
    case 5:
    {
        const std::int32_t t = StatsGetUnitStat(player, kMana, 0) * s->dwArg0 / 100;
        StatsAddUnitStat(player, kMana, -t, 0);
        StatsAddUnitStat(player, kLife, t * s->dwArg1 / 100, 0);
        break;
    }
    default:
        if (code == 0 || code >= 23)
        {
            sFill(player, kLife, kMaxLife);
            sFill(player, kMana, kMaxMana);
        }
        break;
    }
}

// A restore of share/256 of the maximum, capped at it; true when something changed.
bool sRestore(SGAMEDATA* game, Unit* player, std::int32_t stat, std::int32_t maxStat, std::int32_t share)
{
    const std::int32_t now = StatsGetUnitStat(player, stat, 0), top = StatsGetUnitStat(player, maxStat, 0);
    if (now >= top)
        return false;
    const std::int32_t value = std::min<std::int64_t>(now + std::int64_t(share) * top / 256, top);
    StatsSetUnitStat(player, stat, value, 0);
    sSendStat(game, player, stat);
    return true;
}

void sWellModeFor(Unit* well, std::int32_t charges, std::int32_t perStep)
{
    if (perStep > 0 && charges <= 2 * perStep && charges % perStep == 0)
        ObjectsSetMode(well, static_cast<std::uint32_t>(2 - charges / perStep));
}
} // namespace

std::uint32_t ObjOperateShrine(const ObjectOperateParams& p)
{
    ObjectServerData* data = ObjectsGetData(p.object);
    if (data->userWord != 0 || p.object->mode != 0)
        return 0;
    data->userWord = p.operator_ ? p.operator_->unitId + 1 : 0;
    sMarkChanged(p.object);
    ObjectsSetMode(p.object, 1);
    if (p.object->chatText)
        ChatFreeText(0, reinterpret_cast<ChatText*>(p.object->chatText));
    char text[16];
    std::snprintf(text, sizeof text, "%u", SHRINE_NAME_STRING_BASE + ObjectsGetState(p.object));
    p.object->chatText = reinterpret_cast<ChatTextRecord*>(ChatAllocText(0, text, p.game->frameCount));
    UnitsMarkUpdated(p.object);
    p.object->flags |= OBJFLAG_TEXT_CHANGED;
    ObjectsQueueEvent(p.game, p.object, OBJEVENT_TEXT_EXPIRE, kTextFrames);
    const ShrinesRecord* shrine = UnitsGetShrineRecord(p.object);
    sEffect(p, shrine);
    if (shrine && shrine->nResetTimeInMinutes)
        ObjectsQueueEvent(p.game, p.object, OBJEVENT_SHRINE_RESET,
                          (shrine->nResetTimeInMinutes * kFramesPerMinute) | 1);
    const ObjectsRecord* row = ObjectsGetRow(p.object);
    if (p.object->mode == 1 && !row->nCycleAnim[1] && row->nMode[2])
        ObjectsQueueOpeningEvent(p.game, p.object);
    return 1;
}

void ObjEventShrineReset(SGAMEDATA*, Unit* object)
{
    if (!(ObjectsGetRow(object)->nSubClass & 0x1))
        return;
    sMarkChanged(object);
    ObjectsSetMode(object, 0);
    ObjectsGetData(object)->userWord = 0;
}

void ObjEventTextExpire(SGAMEDATA* game, Unit* object)
{
    auto* text = reinterpret_cast<ChatText*>(object->chatText);
    if (!text)
        return;
    const std::uint32_t end = ChatGetEndTime(text);
    if (end > game->frameCount)
    {
        EventAddUnitEvent(game, object, OBJEVENT_TEXT_EXPIRE, end, 0, 0);
        return;
    }
    ChatFreeText(0, text);
    object->chatText = nullptr;
    UnitsMarkUpdated(object);
    object->flags |= OBJFLAG_TEXT_CHANGED;
}

std::uint32_t ObjOperateWell(const ObjectOperateParams& p)
{
    const std::int32_t charges = ObjectsGetState(p.object);
    Unit* player = p.operator_;
    if (charges == 0 || !player || !player->stats)
        return 0;
    const ObjectsRecord* row = ObjectsGetRow(p.object);
    bool restored = false;
    if (row->dwParm[3] & 0x2)
        restored |= sRestore(p.game, player, kLife, kMaxLife, row->dwParm[1]);
    if (row->dwParm[3] & 0x1)
        restored |= sRestore(p.game, player, kMana, kMaxMana, row->dwParm[1]);
    restored |= sRestore(p.game, player, kStamina, kMaxStamina, row->dwParm[1]);
    // Curing states and refreshing pets belong to the state and pet code, not built yet.
    if (!restored)
        return 0;
    sWellModeFor(p.object, charges - 1, row->dwParm[2]);
    ObjectsSetState(p.object, static_cast<std::uint8_t>(charges - 1));
    const std::int32_t delay = row->dwParm[0];
    ObjectsQueueEvent(p.game, p.object, OBJEVENT_WELL_REFILL,
                      static_cast<std::uint32_t>(delay > 0 ? delay : 0) + 1);
    return 0;
}

void ObjEventWellRefill(SGAMEDATA*, Unit* object)
{
    const ObjectsRecord* row = ObjectsGetRow(object);
    const std::int32_t charges = ObjectsGetState(object) + 1;
    if (charges > 2 * row->dwParm[2] || charges > 255)
        return;
    ObjectsSetState(object, static_cast<std::uint8_t>(charges));
    sWellModeFor(object, charges, row->dwParm[2]);
    sMarkChanged(object);
}
