/*
 * Checks how chat lines are routed, refused and expired, by running chat packets for three players
 * and reading the messages queued for each client. Say builds and runs a packet, LinesOf parses
 * the resulting chat messages and EventNames picks the player events that report a failed whisper.
 * Reading does not empty a queue, so the tests call Clear between steps. Relation flags, trade
 * requests, the clock and the frame counter are set directly to bring about each case. The last
 * test sends its packets through the transport entry point instead and reads what the upkeep sends
 * out.
 */
#include "social_fixture.h"

#include "server/server_units.h"
#include "tables/chat_text.h"

namespace
{
// One parsed chat message, reduced to the fields the tests compare.
struct Line
{
    int type;
    int level;
    std::string name, text;
};

// The chat lines among messages, each checked against its own length field rule.
std::vector<Line> Lines(const std::vector<std::vector<std::uint8_t>>& got)
{
    // The name starts at byte 10 and the text one byte after the name's terminator. With
    // \"Aldric\" and \"psst\" the text starts at 11 + 6 = 17 and the message is 6 + 4 + 12 = 22
    // bytes long, both terminators included. The size check catches stray bytes after the text.
    std::vector<Line> out;
    for (auto& m : got)
    {
        const std::string name(reinterpret_cast<const char*>(&m[10]));
        const std::string text(reinterpret_cast<const char*>(&m[11 + name.size()]));
        EXPECT_EQ(m.size(), name.size() + text.size() + 12);
        out.push_back({m[1], m[9], name, text});
    }
    return out;
}

// Adds chat shorthands to the social fixture, whose players are addressed by index: 0 is Aldric, 1
// is Berit, 2 is Cato.
class ChatTest : public SocialTest
{
  protected:
    std::vector<Line> LinesOf(int i) { return Lines(Got(i, SCMD_CHAT_TEXT)); }
    // Returns the command status, which tells whether the packet was accepted and not whether
    // anybody received the line. An empty recipient means a line to everyone.
    int Say(int i, const std::string& text, const std::string& to = "") { return Run(P(i), ChatPacket(text, to)); }
    // Returns the names carried by events of one kind. They start at byte 8 and end with a
    // terminator.
    std::vector<std::string> EventNames(int i, std::uint8_t event)
    {
        std::vector<std::string> out;
        for (auto& m : Got(i, SCMD_PLAYER_EVENT))
            if (m[1] == event)
                out.emplace_back(reinterpret_cast<const char*>(&m[8]));
        return out;
    }
};

TEST_F(ChatTest, ALineReachesEveryoneWhoDoesNotFilterIt)
{
    // Text full of format specifiers would come out changed, or read stray arguments, if it were
    // ever used as a format string.
    ASSERT_EQ(Say(0, "%s%n%x hello"), CCMD_DONE);
    for (int i = 0; i < 3; ++i)
    {
        auto lines = LinesOf(i);
        ASSERT_EQ(lines.size(), 1u) << i;
        EXPECT_EQ(lines[0].type, CHAT_TYPE_NORMAL);
        EXPECT_EQ(lines[0].level, 10);
        EXPECT_EQ(lines[0].name, "Aldric");
        EXPECT_EQ(lines[0].text, "%s%n%x hello") << "the text is copied, never formatted";
    }
    Clear();
    // Berit hides Aldric's chat; Aldric hides his own from Cato. Both still see their own.
    SGAMEDATA* g = Game();
    // A relation is one-way: the first player holds the record about the second. It is added
    // before its flags are changed. Berit's flag blocks by receiver and Aldric's by sender, so the
    // line below fails to arrive for two different reasons.
    PlayerListAddRelation(g, P(1), P(0));
    PlayerListChangeFlags(g, P(1), P(0), RELATION_HIDE_CHAT, 1);
    PlayerListAddRelation(g, P(0), P(2));
    PlayerListChangeFlags(g, P(0), P(2), RELATION_HIDE_OWN_CHAT, 1);
    ASSERT_EQ(Say(0, "anyone?"), CCMD_DONE);
    EXPECT_EQ(LinesOf(0).size(), 1u);
    EXPECT_TRUE(LinesOf(1).empty());
    EXPECT_TRUE(LinesOf(2).empty());
    Clear();
    ASSERT_EQ(Say(2, "yes"), CCMD_DONE);
    EXPECT_EQ(LinesOf(0).size(), 1u) << "the filters are one-way";
    EXPECT_EQ(LinesOf(1).size(), 1u);
}

// The typed name is matched without regard to case. The receiver sees the sender's name, while the
// sender's echo shows the recipient as typed, \"bERIT\", and not in the stored spelling.
TEST_F(ChatTest, WhispersFindTheirPlayerByName)
{
    ASSERT_EQ(Say(0, "psst", "bERIT"), CCMD_DONE);
    auto got = LinesOf(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, CHAT_TYPE_WHISPER);
    EXPECT_EQ(got[0].name, "Aldric");
    EXPECT_EQ(got[0].text, "psst");
    EXPECT_TRUE(LinesOf(2).empty());
    auto echo = LinesOf(0);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].type, CHAT_TYPE_WHISPER_ECHO);
    EXPECT_EQ(echo[0].name, "bERIT");
    EXPECT_EQ(echo[0].text, "psst");
    Clear();
    // A whisper to nobody still counts as a handled command. The sender learns of the failure from
    // an event carrying the typed name and gets no echo.
    ASSERT_EQ(Say(0, "hello?", "Nobody"), CCMD_DONE);
    EXPECT_EQ(EventNames(0, PLAYER_EVENT_NO_SUCH_PLAYER), (std::vector<std::string>{"Nobody"}));
    EXPECT_TRUE(LinesOf(0).empty());
    Clear();
    SGAMEDATA* g = Game();
    PlayerListAddRelation(g, P(1), P(0));
    PlayerListChangeFlags(g, P(1), P(0), RELATION_HIDE_CHAT, 1);
    // A hidden sender is told of the refusal, unlike with a line to everyone, where the filter
    // drops the line silently.
    ASSERT_EQ(Say(0, "psst", "Berit"), CCMD_DONE);
    EXPECT_TRUE(LinesOf(1).empty());
    EXPECT_EQ(EventNames(0, PLAYER_EVENT_WHISPER_REFUSED), (std::vector<std::string>{"Berit"}));
}

TEST_F(ChatTest, TradingPairsChatOnlyWithEachOther)
{
    // Both players must point at each other to make a trading pair, so the request is set in both
    // directions.
    SUnitSetOperateRequest(P(0), UNIT_PLAYER, Id(1));
    SUnitSetOperateRequest(P(1), UNIT_PLAYER, Id(0));
    ASSERT_EQ(Say(0, "deal?"), CCMD_DONE);
    EXPECT_EQ(LinesOf(1).size(), 1u);
    EXPECT_TRUE(LinesOf(2).empty());
    Clear();
    // The barrier works from outside too: the third player's line reaches neither trader and comes
    // back only to its speaker.
    ASSERT_EQ(Say(2, "what are you two doing"), CCMD_DONE);
    EXPECT_TRUE(LinesOf(0).empty());
    EXPECT_TRUE(LinesOf(1).empty());
    EXPECT_EQ(LinesOf(2).size(), 1u);
}

TEST_F(ChatTest, LengthAndFormBounds)
{
    // The two lengths sit on either side of the limit: 255 characters pass whole, 256 are refused.
    const std::string longest(255, 'a'), tooLong(256, 'a');
    EXPECT_EQ(Say(0, longest), CCMD_DONE);
    ASSERT_EQ(LinesOf(1).size(), 1u);
    EXPECT_EQ(LinesOf(1)[0].text, longest);
    Clear();
    // Each row pairs a packet with its expected status, and none of them may put a line on any
    // client. The colour mark is the odd one: its status is done, yet the line is dropped.
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> packet;
        int status;
    } cases[] =
        {
            {"256 characters", ChatPacket(tooLong, ""), CCMD_OUT_OF_RANGE},
            {"a 16-character name is no whisper to all", ChatPacket("secret", "ABCDEFGHIJKLMNOP"),
             CCMD_OUT_OF_RANGE},
            {"a colour mark",
             ChatPacket("red \xFF"
                        "c1",
                        ""),
             CCMD_DONE},
            {"no name terminator", {CCMD_CHAT_MESSAGE, 1, 0, 'h', 'i', 0, 'B', 'e'}, CCMD_REFUSED},
            {"no text terminator", {CCMD_CHAT_MESSAGE, 1, 0, 'h', 'i'}, CCMD_REFUSED},
            {"trailing bytes beyond the count",
             [&]
             {
        // The packet's last byte counts the bytes that follow it. An added byte without a matching
        // count makes the size disagree.
        auto m = ChatPacket("hi", "");
        m.push_back(7);
        return m;
             }(),
             CCMD_REFUSED},
            {"a count the bytes do not hold",
             [&]
             {
        // The opposite mismatch: five further bytes are announced and none follow.
        auto m = ChatPacket("hi", "");
        m.back() = 5;
        return m;
             }(),
             CCMD_REFUSED},
      {"overhead: too short", {CCMD_OVERHEAD_CHAT, 0, 0}, CCMD_REFUSED},
      {"overhead: too long", std::vector<std::uint8_t>(276, 'a'), CCMD_REFUSED},
      };
    // Index 8 is the last row, whose 276 filler bytes still need a command in front. A row
    // inserted before it would shift this index.
    cases[8].packet[0] = CCMD_OVERHEAD_CHAT;
    for (auto& c : cases)
    {
        EXPECT_EQ(Run(P(0), c.packet), c.status) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(LinesOf(i).empty()) << c.what << " reached " << i;
        Clear();
    }
    // Trailing bytes that the count announces are allowed.
    auto counted = ChatPacket("hi", "");
    // The count is written while it is still the last byte; the two bytes it announces are
    // appended afterwards.
    counted.back() = 2;
    counted.push_back(1);
    counted.push_back(2);
    EXPECT_EQ(Run(P(0), counted), CCMD_DONE);
    EXPECT_EQ(LinesOf(1).size(), 1u);
}

// Fills the allowance of one client exactly, then shows that it is shared by both chat commands,
// separate for each client and restored once the time window has passed.
TEST_F(ChatTest, EachClientIsBoundInRate)
{
    for (std::uint32_t i = 0; i < CHAT_RATE_LINES; ++i)
    {
        ASSERT_EQ(Say(0, "spam"), CCMD_DONE) << i;
        ++Game()->frameCount; // the per-frame command bound is another matter
    }
    EXPECT_EQ(Say(0, "spam"), CCMD_REFUSED);
    EXPECT_EQ(Run(P(0), {CCMD_OVERHEAD_CHAT, 0, 0, 'x', 0, 0, 0}), CCMD_REFUSED) << "overhead lines count too";
    // Exactly the accepted lines arrived, so the refused ones were not delivered late or in part.
    EXPECT_EQ(LinesOf(1).size(), CHAT_RATE_LINES);
    EXPECT_EQ(Say(1, "my turn"), CCMD_DONE) << "per client";
    // The limit runs on the clock and not on frames, so advancing the fake time by one whole
    // window is enough.
    net_.now += CHAT_RATE_WINDOW_MS;
    EXPECT_EQ(Say(0, "later"), CCMD_DONE);
}

TEST_F(ChatTest, OverheadTextStaysItsTimeThenGoes)
{
    SGAMEDATA* g = Game();
    // Byte 2 is the tag, here 9. It is kept with the text and comes back in the message sent to
    // viewers.
    ASSERT_EQ(Run(P(0), {CCMD_OVERHEAD_CHAT, 0, 9, 'h', 'i', 0, 0, 0}), CCMD_DONE);
    const ChatText* line = PlayerChatGetOverheadText(g, P(0));
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->text, "hi");
    EXPECT_EQ(ChatGetTag(line), 9);
    EXPECT_NE(P(0)->flags & UNITFLAG_REFRESH, 0u);
    // The end is a frame number, so it can be compared with the game's frame counter further down.
    const std::uint32_t end = ChatGetEndTime(line);
    // Those who see the player get the line, unless they hide its chat.
    SGAMEDATA* game = Game();
    PlayerListAddRelation(game, P(2), P(0));
    PlayerListChangeFlags(game, P(2), P(0), RELATION_HIDE_CHAT, 1);
    Clear();
    // The send is called for all three clients; the one that hides the speaker's chat is filtered
    // out inside it.
    for (int i = 0; i < 3; ++i)
        SUnitMsgSendOverheadText(game, P(0), C(i));
    auto shown = Got(1, SCMD_CHAT_TEXT);
    ASSERT_EQ(shown.size(), 1u);
    // An overhead line carries an empty name, so its size is the 12 fixed bytes plus the 2 of
    // \"hi\", and the text starts at byte 11.
    EXPECT_EQ(shown[0].size(), 12u + 2);
    EXPECT_EQ(shown[0][1], CHAT_TYPE_OVERHEAD);
    EXPECT_EQ(shown[0][2], 9) << "the tag";
    EXPECT_EQ(shown[0][3], UNIT_PLAYER);
    EXPECT_EQ(U32(shown[0], 4), Id(0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&shown[0][11])), "hi");
    EXPECT_EQ(Got(0, SCMD_CHAT_TEXT).size(), 1u);
    EXPECT_TRUE(Got(2, SCMD_CHAT_TEXT).empty());
    // A colour mark or an empty text changes nothing.
    EXPECT_EQ(Run(P(0), {CCMD_OVERHEAD_CHAT, 0, 0, 0xFF, 0, 0, 0}), CCMD_DONE);
    // The pointer is the same as before, so the earlier text was neither replaced nor removed by
    // the ignored command.
    EXPECT_EQ(PlayerChatGetOverheadText(g, P(0)), line);
    // Stops one frame short of the end, where the text must still be there; two more frames then
    // pass it. With an end 100 frames away this runs 99 and then 2, to frame 101.
    Frames(static_cast<int>(end - g->frameCount) - 1);
    EXPECT_EQ(PlayerChatGetOverheadText(g, P(0)), line);
    Frames(2);
    EXPECT_EQ(PlayerChatGetOverheadText(g, P(0)), nullptr);
    Clear();
    // Once the text has expired, the same send tells the viewer to clear it, so the line does not
    // stay on that screen.
    SUnitMsgSendOverheadText(g, P(0), C(1));
    ASSERT_EQ(Got(1, SCMD_CLEAR_OVERHEAD_TEXT).size(), 1u);
}
} // namespace

namespace
{
// Two clients talk through the transport: commands in as the network hands them over,
// messages out through each client's upkeep.
TEST_F(ChatTest, ChatAndInvitationsTravelTheTransport)
{
    // Ties the other two client ids to this game's handle in the fake network.
    for (int i = 2; i <= 3; ++i)
        net_.data[i] = Game()->handle;
    // Puts the client id in the first four bytes and the command after it, the form the command
    // handler takes from the network.
    auto send = [&](std::int32_t client, const std::vector<std::uint8_t>& m)
    {
        std::vector<std::uint8_t> packet(4 + m.size());
        Put32(packet, 0, static_cast<std::uint32_t>(client));
        std::memcpy(packet.data() + 4, m.data(), m.size());
        CCmdHandleGameCommand(packet.data(), static_cast<int>(packet.size()));
    };
    net_.sent.clear();
    send(1, ChatPacket("meet at the well", "Berit"));
    std::vector<std::uint8_t> invite(6, 0);
    invite[0] = CCMD_PARTY_ACTION;
    invite[1] = PARTYCMD_INVITE;
    Put32(invite, 2, Id(1));
    send(1, invite);
    // Replies wait in each client's queue until its upkeep runs, so nothing can be found among the
    // sent messages before this.
    for (int i = 0; i < 3; ++i)
        GameClientUpkeep(Game(), C(i));
    auto find = [&](std::int32_t client, auto match)
    {
        int n = 0;
        for (auto& m : MessagesTo(client))
            n += match(m) ? 1 : 0;
        return n;
    };
    // Builds a matcher for one chat type and name. The inner function captures by value because it
    // is used after this call has returned.
    auto chat = [](int type, const char* name)
    {
        return [=](const std::vector<std::uint8_t>& m) {
            return m[0] == SCMD_CHAT_TEXT && m[1] == type &&
                   std::string(reinterpret_cast<const char*>(&m[10])) == name;
        };
    };
    EXPECT_EQ(find(2, chat(CHAT_TYPE_WHISPER, "Aldric")), 1);
    EXPECT_EQ(find(1, chat(CHAT_TYPE_WHISPER_ECHO, "Berit")), 1);
    EXPECT_EQ(find(3, [](auto& m) { return m[0] == SCMD_CHAT_TEXT; }), 0);
    // The invitation reaches its target as a party event: byte 7 holds notice 5 and the inviter's
    // id starts at byte 3.
    EXPECT_EQ(find(2,
                   [&](auto& m) {
        return m[0] == SCMD_PLAYER_EVENT && m[1] == PLAYER_EVENT_PARTY && m[7] == 5 && U32(m, 3) == Id(0);
              }),
              1);
    // The invited client's own view of the inviter.
    EXPECT_EQ(find(2, [&](auto& m) { return m[0] == SCMD_PLAYER_PARTY_STATE && U32(m, 1) == Id(0) && m[5] == 2; }),
              1);
}
} // namespace
