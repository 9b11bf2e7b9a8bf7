// The client's seams: the services of higher or parallel libraries that the client core
// calls but may not include (the game server it runs in process or on a hosting thread, the
// UI library's start, the string and data tables, the platform event pump), and the sinks a
// driver listens on. Each program's composition root installs them; an empty slot is skipped.
#pragma once

#include <cstdint>
#include <string>

#include "client/act/state_outlets.h" // ClientServerUnit

// The game server, for single player (game types 0 and 1) and hosting (6 and 8). The hook
// owns the server's game table; init hands it over and starts the server.
struct ClientLocalServer
{
    void (*init)(int gameType);
    void (*shutdown)();
    void (*pump)();                      // the server's queues
    std::uint32_t (*runFrame)(int skip); // one server frame when due; non-zero when one ran
    void (*housekeeping)(int force1, int force2);
    void (*endGame)();
    std::uint32_t (*countPlayers)();
    void (*setJoinAct)(std::uint32_t act); // 0 to 4
    void (*setFixedSeed)(std::uint32_t seed);
    void (*setLocalSave)(bool on);
    // The server's unit of that type and id in the local game; false without one.
    bool (*findUnit)(std::uint32_t type, std::uint32_t id, ClientServerUnit* out);
    // The game's least player count (1 to 8), taken under the server's game lock.
    void (*setMinPlayers)(std::uint32_t count);
    // The server's collision bits at a subtile of the local game; false where it holds no room.
    bool (*collisionAt)(std::int32_t x, std::int32_t y, std::uint16_t* out);
    // A replay's game begins as its recording did: the seed value and the seed record's words.
    void (*setReplaySeed)(std::uint32_t value, std::uint32_t low, std::uint32_t high);
    // What the last game made began with; false before one.
    bool (*startSeed)(std::uint32_t* value, std::uint32_t* low, std::uint32_t* high);
};
void ClientSetLocalServer(const ClientLocalServer& server);

// The movie archives and the cutscene player of the UI library, which sits above the client.
// An empty entry is skipped: without openMovies no movie plays.
struct ClientMovieHost
{
    bool (*openMovies)(bool expansion);
    void (*closeMedia)();
    void (*reopenMedia)();
    bool (*fileExists)(const char* path);
    bool (*prepare)();
    void (*play)(const char* path, int mode, int (*pump)());
    void (*restore)(int resolutionMode);
};
void ClientSetMovieHost(const ClientMovieHost& host);
const ClientMovieHost& ClientGetMovieHost();
const ClientLocalServer& ClientGetLocalServer();

// What the client asks of the libraries around it while it starts and ends.
struct ClientServices
{
    bool (*uiInit)();
    void (*uiShutdown)();
    bool (*loadStrings)();
    void (*unloadStrings)();
    void (*loadTables)(bool hosting);
    void (*freeTables)();
    void (*pumpPlatformEvents)();
    // The save image checks of the character code: 0 when the image may be played as name.
    std::uint32_t (*checkCharImage)(const std::uint8_t* image, std::uint32_t size, const char* name,
                                    std::string* why);
    // The machine's physical memory in bytes (null: the system's own answer).
    std::uint64_t (*physicalMemory)();
    // Drains one answer of the realm connection, once every game frame.
    void (*pollRealm)();
};
void ClientSetServices(const ClientServices& services);
const ClientServices& ClientGetServices();

// A driver's view of a run: every state the client enters, and the exit reason once set.
struct ClientSinks
{
    void (*stateEntered)(int state);
    void (*exitReason)(int reason);
    void (*listening)(const char* host, unsigned port); // a hosting client's server listens
    void (*uploadProgress)(std::uint32_t progress);     // 0 to 256
};
void ClientSetSinks(const ClientSinks& sinks);
const ClientSinks& ClientGetSinks();
