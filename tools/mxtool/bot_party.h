// The test client's party verbs: invite NAME [FRAMES] (party action 6, done when the server
// tells the new party state of NAME), acceptparty NAME [FRAMES] (waits until NAME has invited
// the bot, then accepts with action 8), inparty NAME [FRAMES] (waits until the roster shows
// NAME in the bot's party) and hostile NAME (relation 8 on). The bot (cmd_game_bot.cpp) feeds
// it the server's roster and party messages; the commands are the client's own field lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BotPartyContext
{
    int frame = 0;
    std::uint32_t ownId = 0;
    void* owner = nullptr;
    void (*send)(void* owner, const std::vector<std::uint8_t>& m) = nullptr;
    void (*line)(void* owner, const std::string& text) = nullptr;
};

enum class BotPartyResult
{
    Waiting,
    Done,
    Failed,
};

void BotPartySeeMessage(const std::uint8_t* m, int length);
bool BotPartyIsVerb(const std::string& verb);
bool BotPartyCheckArgs(const std::string& verb, const std::vector<std::string>& args);
BotPartyResult BotPartyStep(const std::string& verb, const std::vector<std::string>& args,
                            const BotPartyContext& c);
// Forgets the roster (a new game).
void BotPartyReset();
