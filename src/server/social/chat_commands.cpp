// Chat commands of a client: overhead text and chat lines or whispers. Every field is
// read within the packet's own length; chat filters of the relations decide who hears.
#include "server/social/chat_commands.h"

#include "model/stats/stat_ids.h"
#include "server/test_commands.h"

#include <cstring>
#include <strings.h>

#include "model/stats/stat_list.h"
#include "net/net_core.h"
#include "proto/chat_commands.h"
#include "model/units/unit.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/command_results.h"
#include "server/server_env.h"
#include "server/server_units.h"
#include "server/chat_messages.h"
#include "server/social/relations.h"
#include "server/timed_events.h"
#include "tables/chat_text.h"

namespace
{

bool sHasMark(const std::uint8_t* text, int length)
{
    return std::memchr(text, CHAT_COLOUR_MARK, static_cast<std::size_t>(length)) != nullptr;
}

// Whether the unit is busy with a player other than the given one (a trade, say).
bool sEngagedElsewhere(Unit* unit, Unit* other)
{
    // A request that names the other player does not count, so two players trading with each other
    // still hear one another.
    std::uint32_t type = 0, id = 0;
    return SUnitGetOperateRequest(unit, &type, &id) && type == UNIT_PLAYER && id != other->unitId;
}

bool sHears(Unit* speaker, Unit* receiver)
{
    // Either side can silence the line: the receiver by hiding the speaker's chat, or the speaker
    // by hiding their own from the receiver.
    return !PlayerListTestRelation(receiver, speaker, RELATION_HIDE_CHAT) &&
           !PlayerListTestRelation(speaker, receiver, RELATION_HIDE_OWN_CHAT);
}

// A name into a 16-byte field, at most 15 characters and always terminated.
void sCopyName(char (&out)[16], const char* in)
{
    std::size_t n = 0;
    while (n < CHAT_NAME_MAX && in[n])
        ++n;
    std::memcpy(out, in, n);
    out[n] = 0;
}

void sNameEvent(GameClient* client, std::uint8_t event, const char* name)
{
    PlayerEventRecord r{};
    r.event = event;
    sCopyName(r.name, name);
    SCmdSendPlayerEvent(client, r);
}

// Runs as the timed event set by PlrMsgOverheadChat. The end time is compared as a signed
// difference, so it holds across a wrap of the frame counter: an end of 5 at frame 0xFFFFFFFE
// gives 7, still running.
void sTakeDown(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t, std::uint32_t)
{
    PlrSocialRecord* s = PlayerListGetRecord(game, unit, 0);
    if (!s || !s->overhead)
        return;
    // A newer line has its own event; this one only takes down a line that has run out.
    if (static_cast<std::int32_t>(ChatGetEndTime(s->overhead) - game->frameCount) > 0)
        return;
    // The pointer must be cleared with the free: SUnitMsgSendOverheadText takes null as no line
    // and then sends SCMD_CLEAR_OVERHEAD_TEXT.
    ChatFreeText(0, s->overhead);
    s->overhead = nullptr;
    UnitsMarkUpdated(unit);
    unit->flags |= UNITFLAG_REFRESH;
}
} // namespace

// Spends one line of the player's allowance, which overhead text and chat lines share. Returns 0
// when there is no record or the allowance is used up.
int PlayerChatTakeLine(SGAMEDATA* game, Unit* player)
{
    PlrSocialRecord* s = PlayerListGetRecord(game, player, 1);
    if (!s)
        return 0;
    const std::uint32_t now = ServerNow();
    // The window opens with its first accepted line and does not slide. Unsigned subtraction keeps
    // the elapsed time right when the millisecond clock wraps.
    if (s->chatLines == 0 || now - s->chatWindowStart >= CHAT_RATE_WINDOW_MS)
    {
        s->chatWindowStart = now;
        s->chatLines = 0;
    }
    // A refused line is not counted and does not move the window, so trying again early costs
    // nothing.
    if (s->chatLines >= CHAT_RATE_LINES)
        return 0;
    ++s->chatLines;
    return 1;
}

void SUnitMsgSendOverheadText(SGAMEDATA* game, Unit* unit, GameClient* client)
{
    if (!game || !unit || !client || unit->unitType != UNIT_PLAYER)
        return;
    const PlrSocialRecord* s = PlayerListGetRecord(game, unit, 0);
    if (!s || !s->overhead)
    {
        SCmdSendUnitRef(client, SCMD_CLEAR_OVERHEAD_TEXT, static_cast<std::uint8_t>(unit->unitType), unit->unitId);
        return;
    }
    // The speaker's own client skips the hearing test, as does a client that has no player unit.
    if (client->playerUnit && client->playerUnit != unit && !sHears(unit, client->playerUnit))
        return;
    ChatMessageRecord line{};
    line.head[1] = CHAT_TYPE_OVERHEAD;
    line.head[2] = ChatGetTag(s->overhead);
    line.head[3] = static_cast<std::uint8_t>(unit->unitType);
    line.unitId = unit->unitId;
    ChatCopyText(s->overhead, line.text);
    SCmdSendChatText(client, &line);
}

const ChatText* PlayerChatGetOverheadText(SGAMEDATA* game, Unit* player)
{
    const PlrSocialRecord* s = PlayerListGetRecord(game, player, 0);
    return s ? s->overhead : nullptr;
}

int PlrMsgOverheadChat(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size)
{
    // The size range is tested before the packet is measured, and the measured length must equal
    // the size, so trailing bytes are refused too.
    int measured = 0;
    if (!packet || size < CCMD_OVERHEAD_MIN || size > CCMD_OVERHEAD_MAX ||
        NetClientPacketLength(packet, static_cast<std::size_t>(size), &measured) <= 0 || measured != size)
        return CCMD_REFUSED;
    ProtoChatCommand cmd;
    if (!ProtoReadChatCommand(packet, size, &cmd) || cmd.text.empty() ||
        sHasMark(packet + PROTO_CHAT_TEXT_AT, static_cast<int>(cmd.text.size())))
        return CCMD_DONE;
    const int length = static_cast<int>(cmd.text.size());
    // Empty or marked text has already been dropped above, without using up the allowance.
    if (!PlayerChatTakeLine(game, player))
        return CCMD_REFUSED;
    // Not tested for null here, since PlayerChatTakeLine returns 1 only after the same lookup has
    // given a record.
    PlrSocialRecord* s = PlayerListGetRecord(game, player, 1);
    char text[CHAT_TEXT_SIZE] = {};
    std::memcpy(text, cmd.text.data(), static_cast<std::size_t>(length));
    // The new line is allocated before the old one is freed, so when this fails the old text stays
    // up.
    ChatText* line = ChatAllocText(0, text, game->frameCount);
    if (!line)
        return CCMD_DONE;
    if (s->overhead)
        ChatFreeText(0, s->overhead);
    s->overhead = line;
    ChatSetTag(line, cmd.tag);
    UnitsMarkUpdated(player);
    player->flags |= UNITFLAG_REFRESH;
    // The take-down is set for the next frame at the earliest. At frame 100, a line ending at 250
    // gets its event at 250, while one ending at 90 gets it at 101. If a newer line ending at 300
    // has replaced the first by frame 250, sTakeDown finds 50 frames left and leaves it.
    const std::uint32_t next = game->frameCount + 1, end = ChatGetEndTime(line);
    EventAddUnitEventCallback(game, player, CHAT_OVERHEAD_EVENT,
                              static_cast<std::int32_t>(end - next) > 0 ? end : next, sTakeDown, 0, 0);
    return CCMD_DONE;
}

int PlrMsgChatMessage(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size)
{
    int measured = 0;
    if (!packet || size < 3 || NetClientPacketLength(packet, static_cast<std::size_t>(size), &measured) <= 0 ||
        measured != size)
        return CCMD_REFUSED;
    // A name too long for any player is refused rather than taken as no name: the line
    // was meant for one player and must not go to the whole game.
    ProtoChatCommand cmd;
    if (!ProtoReadChatCommand(packet, size, &cmd))
        return CCMD_OUT_OF_RANGE;
    const int textLength = static_cast<int>(cmd.text.size()), nameLength = static_cast<int>(cmd.name.size());
    if (sHasMark(packet + PROTO_CHAT_TEXT_AT, textLength))
        return CCMD_DONE;
    if (!PlayerChatTakeLine(game, player))
        return CCMD_REFUSED;
    // Only lines without a target name are offered as test commands, and a handled one is shown to
    // nobody. It has still used up one line of the allowance.
    if (nameLength == 0 && TestCommandsHandleLine(game, player, cmd.text.data(), cmd.text.size()))
        return CCMD_DONE;
    // Without a client of their own the speaker's name stays empty, and a whisper ends with
    // neither echo nor event.
    GameClient* own = PlayerListClientOf(game, player);
    const char* speakerName = own ? own->charName : "";
    char target[CHAT_NAME_MAX + 1] = {};
    std::memcpy(target, cmd.name.data(), cmd.name.size());

    ChatMessageRecord line{};
    const bool whisper = nameLength > 0;
    line.head[1] = whisper ? CHAT_TYPE_WHISPER : CHAT_TYPE_NORMAL;
    line.head[2] = cmd.tag;
    line.head[3] = 2;
    line.level = static_cast<std::uint8_t>(player->stats ? StatsGetUnitStat(player, kStatLevel, 0) : 0);
    sCopyName(line.name, speakerName);
    std::memcpy(line.text, cmd.text.data(), cmd.text.size());

    bool reached = false, blocked = false;
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
    {
        Unit* q = c->playerUnit;
        // Clients not yet in the game are passed over, so a whisper to one of them is answered as
        // if no such player existed.
        if (c->state != CLIENT_IN_GAME || !q)
            continue;
        if (!whisper)
        {
            // The speaker gets their own line back through this loop. Being engaged is tested both
            // ways: while A trades with B, A's line reaches A and B but not C, and C's line does
            // not reach A.
            if (q == player ||
                (sHears(player, q) && !sEngagedElsewhere(player, q) && !sEngagedElsewhere(q, player)))
                SCmdSendChatText(c, &line);
            continue;
        }
        // Names match without regard to case. A whisper skips the engagement test, so it reaches a
        // player who is trading with someone else.
        if (strncasecmp(c->charName, target, CLIENT_NAME_SIZE) != 0)
            continue;
        if (sHears(player, q))
        {
            SCmdSendChatText(c, &line);
            reached = true;
        }
        else
            blocked = true;
    }
    if (!whisper || !own)
        return CCMD_DONE;
    if (reached)
    {
        // The echo carries the target's name as the speaker typed it, in place of the speaker's
        // own name, and no level.
        ChatMessageRecord echo = line;
        echo.head[1] = CHAT_TYPE_WHISPER_ECHO;
        echo.level = 0;
        // Cleared first because the copy below brings no terminator: "Al" written over "Robert"
        // would otherwise read "Albert".
        std::memset(echo.name, 0, sizeof echo.name);
        std::memcpy(echo.name, target, static_cast<std::size_t>(nameLength));
        SCmdSendChatText(own, &echo);
    }
    else
        sNameEvent(own, blocked ? PLAYER_EVENT_WHISPER_REFUSED : PLAYER_EVENT_NO_SUCH_PLAYER, target);
    return CCMD_DONE;
}
