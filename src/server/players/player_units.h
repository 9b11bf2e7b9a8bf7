// Player units on the game server: what the unit table gives a new player unit and frees
// with it, the character a player unit is built from and written back to, the busy test,
// the portal it opened and the player count of the game's balance.
#pragma once

#include <cstdint>
#include <vector>

#include "proto/server_messages.h"
#include "server/player_queries.h"
#include "server/social/relations.h"

struct CharDrop;
struct CharImage;
struct CharItem;
struct SGAMEDATA;
struct GameClient;
struct Unit;

// The player type's hooks of the unit table (init and free).
void PlayerInstallUnitHooks();
int PlayerInitUnit(SGAMEDATA* game, Unit* unit);
void PlayerFreePlayerData(SGAMEDATA* game, Unit* unit);
void PlayerFreeAllPlayers(SGAMEDATA* game);

// The player unit of a character image: stats (or a new character's class stats) with the
// gold limits, skills and the skills in the hands, quests, waypoints, items and the corpse
// (a dead unit outside the world until the player is placed). An item that cannot be made
// or placed (outside the grid, two in one cell, a socket filler with no socket) is left
// out, logged and noted in *drops (when given); the character loads. Null only when no
// unit can be made.
Unit* PlayerCreateFromImage(SGAMEDATA* game, GameClient* client, const CharImage& image,
                            std::vector<CharDrop>* drops = nullptr);
// Once the player stands in the world: its saved corpse is put beside it (its saved hireling
// is the town's: NpcRestoreSavedHireling).
void PlayerRestoreCompanions(SGAMEDATA* game, Unit* player);
// Once the player stands in the world with its pets beside it: the golem its save kept is made
// again of the saved item, laid at the player's feet for the golem skill, as a cast would. An
// item no golem was made of is taken away again and its bytes stay for the next save. 1 when a
// golem was made.
int PlayerRestoreGolem(SGAMEDATA* game, Unit* player);
// The save's flag of a dead hireling.
inline constexpr std::uint32_t PLAYER_HIRELING_DEAD_FLAG = 0x10000;
// A placed player's saved hireling while it waits to be made again, once: the kept image
// (hireling, items, version, name), or null. Once it is made, PlayerSavedHirelingMade; one
// that cannot be made stays in the save.
const CharImage* PlayerTakePendingHireling(Unit* player);
void PlayerSavedHirelingMade(Unit* player);
// Every saved item of a list into its owner; one that cannot be made is logged and costs only itself.
void PlayerLoadSavedItems(SGAMEDATA* game, Unit* owner, const std::vector<CharItem>& items, std::uint32_t version,
                          int ownerKind, const char* list, const char* character);
// A leaving player's corpses go with it: its save holds the one it keeps, and none stays
// behind for another to loot while the owner's save still has its items.
void PlayerRemoveCorpses(SGAMEDATA* game, Unit* player);
// The image of a player unit as its save keeps it.
// 1 while the player is the character made new for this game (not loaded from a file).
bool PlayerIsNewCharacter(Unit* player);
void PlayerTakeImage(SGAMEDATA* game, GameClient* client, Unit* unit, CharImage* out);
// The town's record of whom a player met and which NPCs have news for it: taken from a loaded
// character's image and put into a saved one. Without the hooks neither is kept.
struct PlayerIntroImageHooks
{
    void (*load)(SGAMEDATA* game, Unit* player, const CharImage& image);
    void (*save)(SGAMEDATA* game, Unit* player, CharImage* out);
};
void PlayerSetIntroImageHooks(const PlayerIntroImageHooks* hooks);

// Stores a hotkey slot in the player's client record: 0 when the player has no client or
// the slot or skill is outside the client's range, else 1.
int PlayerSetSkillHotkey(SGAMEDATA* game, Unit* unit, std::int32_t slot, std::int32_t skill, std::uint8_t side,
                         std::uint32_t itemId);
// What changed about a player for a client that sees it; skipItems when it was just sent whole.
void PlrModesSendUnitRefresh(SGAMEDATA* game, Unit* unit, GameClient* client, int skipItems);
// Second flag word bit of a player teleported this frame (told to the other clients).
inline constexpr std::uint32_t PLAYER_UNITFLAGEX_TELEPORTED = 0x800;

// May the player move an item now: not while busy outside an NPC visit, and not once a trade
// has gone too far (the trade code's rule, installed with PlayerSetItemMoveTradeRule).
int PlayerMayMoveItems(SGAMEDATA* game, Unit* unit, Unit* item);
void PlayerSetItemMoveTradeRule(int (*rule)(SGAMEDATA* game, Unit* unit, Unit* item));
// Ends what the player is doing with another unit (a trade, an NPC, an object, the cube) and
// tells its client which menu closed.
void PlayerCancelInteraction(SGAMEDATA* game, Unit* unit);
void SCmdSendNpcMenuOpen(GameClient* client, std::uint8_t kind, std::uint32_t npcId);
