// The test client's quest verbs: what the server told of the quests, printed on demand. The bot
// (cmd_game_bot.cpp) feeds it every server message; the talk to an NPC and the operating of
// objects that quests hang on are the town verbs' (bot_town.h).
//   quests                      a line "quest ID detail D status S value V" per quest state (0x5D)
//                               received since the last quests, then "quests N"
//   quest ID STATUS [FRAMES]    waits until the last state told of quest ID has that status
//   questflags INDEX [FRAMES]   "questflags INDEX F..." (the flags set at INDEX in the last 0x28)
//                               and "gameflags INDEX F..." (the same of the last 0x29), once
//                               both were told
//   questlog [FRAMES]           asks for the quest log (0x40) and prints "questlog I S" per entry
//                               that is not 0, "gameevent V1 V2 V3" when a game event came with
//                               it, then "questlog N"
//   signals                     "signal NPCID" per NPC signal (0x8A) since the last signals, then
//                               "signals N"
//   events                      "eventnotify CODE", "eventstates HEX", "movie N" and "npcinfo ACT
//                               CLASS..." in the order they came since the last events, then
//                               "events N"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BotQuestContext
{
    int frame = 0;
    int frameScale = 1; // frames of the bot's clock to one 40 ms frame
    void* owner = nullptr;
    void (*send)(void* owner, const std::vector<std::uint8_t>& m) = nullptr;
    void (*line)(void* owner, const std::string& text) = nullptr;
};

enum class BotQuestResult
{
    Waiting,
    Done,
    Failed,
};

void BotQuestSeeMessage(const std::uint8_t* m, int length);
bool BotQuestIsVerb(const std::string& verb);
bool BotQuestCheckArgs(const std::string& verb, const std::vector<std::string>& args);
BotQuestResult BotQuestStep(const std::string& verb, const std::vector<std::string>& args,
                            const BotQuestContext& c);
