// The in-game UI's entry points as the client calls them: the UI library sits above the
// client, so the composition root fills this table. An empty entry is skipped and its
// query answers as though no panel were open.
#pragma once

#include <cstdint>

struct CUnit;
struct DungeonRoom;

struct ClientUiEntries
{
    void (*start)();                 // a game begins
    void (*stop)();                  // a game ends
    void (*draw)(std::uint32_t arg); // the UI over the world, every drawn frame
    void (*refreshForPlayer)();      // a new player unit
    void (*resetPanels)();
    std::uint32_t (*getPanelState)(std::uint32_t id);
    std::uint32_t (*setPanelState)(std::uint32_t id, std::uint32_t mode, std::uint32_t warp);
    std::uint32_t (*closeAllPanels)(std::uint32_t includeAutomap, std::uint32_t warp);
    void (*keyCommandMouseButton)(std::uint32_t code, bool pressed); // 256, 257, 258
    void (*keyCommandWheel)(int notches);
    void (*resetBeltHover)();
    void (*setBeltColumnFlag)(int column, int value);
    std::int32_t (*controlPanelTop)();
    void (*refreshMouse)();
    void (*showLoadingProgress)();
    void (*endLoadingScreen)();
    bool (*loadingScreenShown)();
    void (*loadingAct)(int act); // the act whose palette comes back at the end
    // Server messages the UI shows: chat (0x26), NPC and object texts (0x27) and the game event
    // notices (0x5A).
    void (*chatText)(const std::uint8_t* message, int length);
    void (*gameEventText)(const std::uint8_t* message, int length);
    void (*npcText)(const std::uint8_t* message, int length);       // 0x27
    void (*overheadClear)(const std::uint8_t* message, int length); // 0x76
    // A unit's voice started: its subtitle, in the languages that show them.
    void (*speechSubtitle)(CUnit* unit, std::int32_t speechId);
    // The speaker of the scrolling text while one shows (null otherwise), and the hover handing it
    // the unit under the cursor when that is the speaker (null: another or none).
    CUnit* (*textSpeaker)();
    void (*textHoverSpeaker)(const CUnit* unit);
    const char* (*characterTitle)(int charClass, int rank, int hardcore, int expansion);
    void (*openGameMenu)(int page); // the window's close asks first (page 5)
    // The automap: the act-load message's map seed and object key (before the act is built),
    // the level builder's whole rooms and town pictures, the frame's reveal, and the player's
    // placement at a new spot.
    void (*automapActLoad)(std::uint32_t mapSeed, std::uint32_t objectKey);
    void (*automapRoomRevealed)(DungeonRoom* room);
    void (*automapTown)(std::int32_t levelId, std::int32_t variant, std::int32_t x, std::int32_t y);
    void (*automapUpdate)();
    void (*automapPlayerPlaced)();
};
void ClientSetUiEntries(const ClientUiEntries& entries);
const ClientUiEntries& ClientGetUiEntries();

// The calls the client makes, each doing nothing without its entry.
void ClientUiStart();
void ClientUiStop();
void ClientUiDraw(std::uint32_t arg);
std::uint32_t ClientUiGetPanelState(std::uint32_t id);
// The loading screen while an act loads, and its end once the game shows.
void ClientUiLoadingAct(int act);
void ClientUiShowLoadingProgress();
void ClientUiEndLoadingScreen();
void ClientUiAutomapActLoad(std::uint32_t mapSeed, std::uint32_t objectKey);
void ClientUiAutomapUpdate();
void ClientUiAutomapPlayerPlaced();
