/*
 * Turns a command number into a mode event, runs it on the unit, and for the local player then
 * sends the matching message. A refused event ends the request before the shot count, the message
 * or the counters are touched.
 */
#include "client/game/unit_request.h"

#include <vector>

#include "client/core/senders.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "model/stats/stat_ids.h"
#include "proto/client_commands.h"
#include "proto/client_messages.h"

namespace
{
std::uint32_t sSent = 0, sLast = 0;

bool sAtPoint(std::uint32_t c) { return c == 5 || c == 8 || c == 12 || c == 15; }
} // namespace

std::uint32_t ClientRequestsSent() { return sSent; }
std::uint32_t ClientLastRequest() { return sLast; }
void ClientResetRequestCounts() { sSent = sLast = 0; }

int RequestUnitMode(std::uint32_t command, CUnit* unit, std::uint32_t a, std::uint32_t b)
{
    if (!unit || !unit->player || command == 0 || command > REQUEST_INTERACT)
        return 0;
    // Cleared before the dispatch, so an earlier pending action is gone even when the new request
    // is refused.
    unit->player->action = CPendingAction{};
    ModeEventParams p;
    int event = 0;
    bool point = false;
    if (command <= 4)
    {
        // Indexed by command: 3 gives event 23 with a point; slot 0 is never read, as 0 was
        // rejected above.
        constexpr int kEvents[5] = {0, 1, 0, 23, 24};
        event = kEvents[command];
        point = command == 1 || command == 3;
        p.word[0] = a, p.word[1] = b;
    }
    else if (command < REQUEST_INTERACT)
    {
        // Commands 5 to 11 take the left skill, 12 to 18 the right: 12 becomes event 21, 13 event
        // 22.
        const CSkill* s = command <= 11 ? CSkillsGetLeftSkill(unit) : CSkillsGetRightSkill(unit);
        point = sAtPoint(command);
        event = point ? 21 : 22;
        p.word[0] = s ? static_cast<std::uint32_t>(s->id) : 0;
        p.word[1] = s ? static_cast<std::uint32_t>(s->owner) : 0xFFFFFFFFu;
        p.word[2] = a, p.word[3] = b;
    }
    else
    {
        event = 2;
        p.word[0] = a, p.word[1] = b;
    }
    if (!DispatchUnitModeEvent(event, unit, p, 0))
        return 0;
    // The server counts the same shots; the count seeds the player's pierce rolls.
    if (command >= 5 && command <= 17 && command != 11)
        CStatsAddUnitStat(unit, kStatShotCount, 1);
    // Another player's unit gets the local event alone and still returns 1.
    if (unit == GetPlayerUnit())
    {
        const auto id = static_cast<std::uint8_t>(command == REQUEST_INTERACT ? CCMD_INTERACT : command);
        const std::vector<std::uint8_t> m =
            point ? ProtoBuildPointCommand(id, static_cast<std::int32_t>(a), static_cast<std::int32_t>(b))
                  : ProtoBuildUnitCommand(id, a, b);
        SendGameMessage(m.data(), static_cast<int>(m.size()));
        ++sSent;
        // Keeps the request number, not the message id, which differs in source for an interact.
        sLast = command;
    }
    return 1;
}
