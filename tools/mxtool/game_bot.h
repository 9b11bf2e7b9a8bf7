// mxtool game bot: a scripted test client of a hosted game (see cmd_game_bot.cpp), and the
// character class codes the char and game commands share. The bot is a client: it includes
// no server header, and what it still borrows of the server's code (making a new character's
// save image, its checksum and name rule, the rooms' collision glue) mxtool's composition root
// hands it (game_wiring.cpp).
#pragma once

#include <cstdint>
#include <vector>

struct GameBotServices
{
    // A new character's save image; empty with a reason code when it was not built.
    std::vector<std::uint8_t> (*newCharacter)(const char* name, std::uint8_t charClass, std::uint32_t* code);
    std::uint32_t (*checksum)(const std::uint8_t* image, std::uint32_t size);
    bool (*nameIsValid)(const char* name);
};
void GameBotSetServices(const GameBotServices& services);

// argv[0] is "game", argv[1] "bot"; returns the exit status.
int MxGameBot(int argc, char** argv);

// Marks the waypoints of the list ("1,4,...", numbers 1-111) touched in every difficulty of a
// saved character's image and makes its sum again; false when the list is bad or the image has
// no waypoint section (a new character has none: the server gives it fresh records).
bool MxKnowWaypoints(std::vector<std::uint8_t>* image, const char* list);

// Sets flag F of quest Q for each "Q.F" of the list ("7.0,15.0") in every difficulty of a saved
// character's image and makes its sum again; false when the list is bad or the image has no
// quest section.
bool MxSetQuestFlags(std::vector<std::uint8_t>* image, const char* list);

// The class of a code (ran ele gra war ber shp shd, or the long forms), -1 for none.
int MxCharClassOf(const char* code);
