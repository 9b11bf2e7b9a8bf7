// A game with three connected players standing in hand-made rooms (the first room is the
// act's town), and helpers that read what each client was sent, message by message.
#pragma once

#include "../players/commands_fixture.h"
#include "levels/drlg/drlg_types.h"
#include "server/game_flow_messages.h"
#include "server/message_blocks.h"
#include "server/social/chat_commands.h"
#include "server/chat_messages.h"
#include "server/social/party.h"
#include "server/social/party_screen.h"
#include "server/social/relations.h"

#include <string>

// Tests reach players and clients by slot, 0 to 2, while client ids run from 1 to 3. Messages are
// read from the clients' queues, and commands go in as raw packets through Run.
class SocialTest : public CommandTest
{
  protected:
    static constexpr std::int32_t kTownLevel = 1, kFieldLevel = 2;

    void SetUp() override
    {
        CommandTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be tested here
        // before its rooms and game are used.
        if (HasFatalFailure())
            return;
        townLevel_.levelId = kTownLevel;
        fieldLevel_.levelId = kFieldLevel;
        // Room 0 belongs to the town level, while rooms 1 and 2 share the field level. Party
        // functions that work by level compare through these links.
        townRoom_.level = &townLevel_;
        fieldRoom_.level = &fieldLevel_;
        rooms_[0]->drlgRoom = &townRoom_;
        rooms_[1]->drlgRoom = &fieldRoom_;
        rooms_[2]->drlgRoom = &fieldRoom_;
        const char* names[] = {"Aldric", "Berit", "Cato"};
        for (int i = 0; i < 3; ++i)
        {
            // The first client already exists in the base fixture, so only clients 2 and 3 are
            // created.
            GameClient* c = i == 0 ? Client(1) : ClientsNewClient(Game(), i + 1, 1, names[i], "", 0, 0);
            ASSERT_NE(c, nullptr);
            clients_[i] = c;
            // The players stand at x 5, 8 and 11 with y 10, close together in one level.
            players_[i] = MakePlayer(5 + 3 * i, 10, c);
            // Level 10 sets the gold limit of 100,000 that the sharing test relies on.
            StatsSetUnitStat(players_[i], 12, 10, 0);
            StatsSetUnitStat(players_[i], 14, 0, 0);
        }
        // Setting up queues messages too. Dropping them lets a test count from zero.
        Clear();
    }
    void TearDown() override
    {
        // The rooms point at records that belong to this fixture, so the links are cut before the
        // base tears the game down.
        for (DungeonRoom* r : rooms_)
            r->drlgRoom = nullptr;
        for (GameClient* c : clients_)
            if (c)
                SCmdFreeBlocks(c);
        CommandTest::TearDown();
    }

    Unit* P(int i) { return players_[i]; }
    GameClient* C(int i) { return clients_[i]; }
    std::uint32_t Id(int i) { return players_[i]->unitId; }

    void Clear()
    {
        for (GameClient* c : clients_)
            SCmdFreeBlocks(c);
    }
    // The messages of one id queued for player i.
    std::vector<std::vector<std::uint8_t>> Got(int i, std::uint8_t id)
    {
        std::vector<std::vector<std::uint8_t>> out;
        for (auto& m : Queued(clients_[i]))
            if (m[0] == id)
                out.push_back(m);
        return out;
    }
    static std::uint32_t U32(const std::vector<std::uint8_t>& m, std::size_t at)
    {
        // Bytes are in little-endian order, so 0x10 0x27 0 0 reads as 10000. The top byte is cast
        // first because shifting it as a signed int could reach the sign bit.
        return m[at] | m[at + 1] << 8 | m[at + 2] << 16 | std::uint32_t(m[at + 3]) << 24;
    }
    static std::uint32_t U16(const std::vector<std::uint8_t>& m, std::size_t at) { return m[at] | m[at + 1] << 8; }

    // The party-screen commands of player i about player j.
    int Relation(int i, std::uint8_t command, std::uint8_t value, std::uint32_t otherId)
    {
        std::vector<std::uint8_t> m(7, 0);
        m[0] = CCMD_PARTY_RELATION;
        m[1] = command;
        m[2] = value;
        Put32(m, 3, otherId);
        return Run(players_[i], m);
    }
    int Action(int i, std::uint8_t command, std::uint32_t otherId)
    {
        std::vector<std::uint8_t> m(6, 0);
        m[0] = CCMD_PARTY_ACTION;
        m[1] = command;
        Put32(m, 2, otherId);
        return Run(players_[i], m);
    }
    // Player i invites j and j accepts.
    void Join(int inviter, int accepter)
    {
        ASSERT_EQ(Action(inviter, PARTYCMD_INVITE, Id(accepter)), CCMD_DONE);
        ASSERT_EQ(Action(accepter, PARTYCMD_ACCEPT_INVITE, Id(inviter)), CCMD_DONE);
    }
    // The party notices (event 7) queued for player i as (code, acting player).
    std::vector<std::pair<int, std::uint32_t>> Notices(int i)
    {
        std::vector<std::pair<int, std::uint32_t>> out;
        for (auto& m : Got(i, SCMD_PLAYER_EVENT))
            if (m[1] == PLAYER_EVENT_PARTY)
            {
                // Each notice carries its code at 7 and a sub-code at 2 derived from it. The pair
                // is checked here, so every test that reads notices covers it.
                EXPECT_EQ(m[2], PartyScreenNoticeSubCode(m[7]));
                out.emplace_back(m[7], U32(m, 3));
            }
        return out;
    }

    // Builds a header of three bytes, the text and the name with their terminators, and one more
    // zero. Text "hi" for "Bo" gives 3 + 3 + 3 + 1 = 10 bytes.
    std::vector<std::uint8_t> ChatPacket(const std::string& text, const std::string& name,
                                         std::uint8_t chatByte = 0)
    {
        std::vector<std::uint8_t> m{CCMD_CHAT_MESSAGE, 1, chatByte};
        m.insert(m.end(), text.begin(), text.end());
        m.push_back(0);
        m.insert(m.end(), name.begin(), name.end());
        m.push_back(0);
        m.push_back(0); // no trailing bytes
        return m;
    }

    DrlgLevel townLevel_{}, fieldLevel_{};
    DrlgRoomRecord townRoom_{}, fieldRoom_{};
    GameClient* clients_[3] = {};
    Unit* players_[3] = {};
};
