/*
 * Keeps a roster of players by id from the server's messages and runs the party verbs against it.
 * BotPartySeeMessage writes the roster and BotPartyStep reads it, both through the one state s, so
 * an answer shows up in a later step. A verb stays active across steps while BotPartyStep returns
 * Waiting, sends its command once at most, and ends through sEnd. BotPartyReset drops the roster
 * together with any running step.
 */
#include "bot_party.h"

#include <cstdlib>
#include <map>
#include <strings.h>

#include "proto/client_commands.h"
#include "proto/command_fields.h"
#include "proto/fields.h"
#include "proto/game_flow_fields.h"
#include "proto/server_messages.h"
#include "proto/social_fields.h"

namespace
{
constexpr int kDefaultFrames = 250;
constexpr std::uint16_t kNoParty = 65535;
constexpr std::uint8_t kInvite = 6, kAccept = 8, kHostile = 4;
constexpr std::uint8_t kInvitedBy = 2;

struct Player
{
    std::string name;
    std::uint16_t party = kNoParty;
    std::uint8_t state = 0;
    // Counted because a new message may repeat the old state; comparing counts still shows that
    // one came.
    int stateNews = 0; // party state messages about this player
};

struct Step
{
    bool active = false, sent = false;
    int deadline = 0, newsAtStart = 0;
};

struct State
{
    std::map<std::uint32_t, Player> players;
    Step step;
} s;

// A name that fills all 16 bytes has no terminator, hence the bounded length.
std::string sName(const ProtoName<16>& n) { return std::string(n.text, strnlen(n.text, sizeof n.text)); }

// Ignores case and gives 0 for an unknown name; of two equal names the lower id wins, as the map
// is ordered by id.
std::uint32_t sIdOf(const std::string& name)
{
    for (const auto& [id, p] : s.players)
        if (strcasecmp(p.name.c_str(), name.c_str()) == 0)
            return id;
    return 0;
}

template <class M>
void sSend(const BotPartyContext& c, const M& m)
{
    const auto bytes = ProtoEncodeAs(M::kId, m);
    if (c.send)
        c.send(c.owner, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void sLine(const BotPartyContext& c, const std::string& text)
{
    if (c.line)
        c.line(c.owner, text);
}

BotPartyResult sEnd(const BotPartyContext& c, bool ok, const std::string& text)
{
    // Clearing the step lets the next verb start with its own deadline and send its own command.
    s.step = {};
    sLine(c, ok ? text : "FAILED: " + text);
    return ok ? BotPartyResult::Done : BotPartyResult::Failed;
}

BotPartyResult sWaitOr(const BotPartyContext& c, const std::string& failure)
{
    // The deadline frame itself already fails: begun at frame 1000 with 250 frames, a verb waits
    // through 1249 and fails at 1250.
    return c.frame < s.step.deadline ? BotPartyResult::Waiting : sEnd(c, false, failure);
}
} // namespace

void BotPartyReset() { s = State{}; }

void BotPartySeeMessage(const std::uint8_t* m, int length)
{
    if (!m || length < 1)
        return;
    switch (m[0])
    {
    case SCMD_ROSTER_ADD_PLAYER:
    {
        ProtoRosterAddPlayerHead f;
        if (length >= 36 && ProtoDecode(m, length, f))
        {
            // An entry already there keeps its party state and news count.
            Player& p = s.players[f.playerId];
            p.name = sName(f.name);
            p.party = f.partyId;
        }
        return;
    }
    case SCMD_ROSTER_PLAYER_INFO:
        // Unknown ids are skipped, since indexing the map would add a nameless player.
        if (ProtoRosterPlayerInfo f; ProtoDecode(m, length, f) && s.players.count(f.playerId))
            s.players[f.playerId].party = f.partyId;
        return;
    case SCMD_ASSIGN_PLAYER_TO_PARTY:
        if (ProtoAssignPlayerToParty f; ProtoDecode(m, length, f) && s.players.count(f.playerId))
            s.players[f.playerId].party = f.partyId;
        return;
    case SCMD_PLAYER_PARTY_STATE:
        if (ProtoPlayerPartyState f; ProtoDecode(m, length, f))
        {
            // Unlike the party updates above, this adds an unknown player, so a state heard before
            // the roster entry is kept.
            Player& p = s.players[f.otherId];
            p.state = f.state;
            ++p.stateNews;
        }
        return;
    default:
        return;
    }
}

bool BotPartyIsVerb(const std::string& verb)
{
    return verb == "invite" || verb == "acceptparty" || verb == "inparty" || verb == "hostile";
}

bool BotPartyCheckArgs(const std::string& verb, const std::vector<std::string>& args)
{
    const std::size_t n = args.size();
    const auto frames = [](const std::string& t)
    {
        // The whole text must be a number, so "25x" is refused; the upper bound keeps the value
        // within an int for the later atoi.
        char* end = nullptr;
        const long v = std::strtol(t.c_str(), &end, 10);
        return !t.empty() && !*end && v > 0 && v <= 100'000'000;
    };
    if (n < 1 || args[0].empty() || args[0].size() > 15)
        return false;
    if (verb == "hostile")
        return n == 1;
    return n == 1 || (n == 2 && frames(args[1]));
}

BotPartyResult BotPartyStep(const std::string& verb, const std::vector<std::string>& args,
                            const BotPartyContext& c)
{
    Step& st = s.step;
    // Looked up anew each step, so a player who joins during the wait is still found.
    const std::uint32_t id = sIdOf(args[0]);
    if (!st.active)
    {
        st = {};
        st.active = true;
        st.deadline = c.frame + (args.size() > 1 ? std::atoi(args[1].c_str()) : kDefaultFrames);
        st.newsAtStart = id ? s.players[id].stateNews : 0;
    }
    // Must precede the map access below, which would otherwise create an entry for id 0.
    if (!id || id == c.ownId)
        return verb == "hostile" ? sEnd(c, false, "does not know " + args[0])
                                 : sWaitOr(c, "does not know " + args[0]);
    Player& p = s.players[id];
    if (verb == "hostile")
    {
        sSend(c, ProtoCmdPartyRelation{kHostile, 1, id});
        return sEnd(c, true, "hostile to " + args[0]);
    }
    if (verb == "invite")
    {
        if (!st.sent)
        {
            // The baseline is taken just before sending, so only later news counts as the answer:
            // with 3 heard so far, the fourth ends the verb, whatever state it carries.
            st.newsAtStart = p.stateNews;
            sSend(c, ProtoCmdPartyAction{kInvite, id});
            st.sent = true;
        }
        if (p.stateNews > st.newsAtStart)
            return sEnd(c, true, "invited " + args[0] + ": party state " + std::to_string(p.state));
        return sWaitOr(c, "the server did not answer the invitation of " + args[0]);
    }
    if (verb == "acceptparty")
    {
        // Tests the last state heard, so an invitation that came before the verb began counts too.
        if (p.state != kInvitedBy)
            return sWaitOr(c, args[0] + " did not invite the bot");
        sSend(c, ProtoCmdPartyAction{kAccept, id});
        return sEnd(c, true, "accepted the invitation of " + args[0]);
    }
    const auto mine = s.players.find(c.ownId);
    // A bot missing from the roster counts as having no party, and two players without one must
    // not match as sharing it.
    const std::uint16_t own = mine != s.players.end() ? mine->second.party : kNoParty;
    if (own != kNoParty && own == p.party)
        return sEnd(c, true, args[0] + " is in the party " + std::to_string(own));
    return sWaitOr(c, args[0] + " is not in the bot's party");
}
