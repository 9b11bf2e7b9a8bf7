// Player units on the game server: what the unit table gives a new player unit and frees
// with it, the character a player unit is built from and written back to, the busy test,
// the portal it opened and the player count of the game's balance.
#pragma once

#include <cstdint>
#include <vector>

struct CharDrop;
struct CharImage;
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
// Once the player stands in the world: its saved corpse is put beside it and its saved
// hireling made again with its items.
void PlayerRestoreCompanions(SGAMEDATA* game, Unit* player);
// A leaving player's corpses go with it: its save holds the one it keeps, and none stays
// behind for another to loot while the owner's save still has its items.
void PlayerRemoveCorpses(SGAMEDATA* game, Unit* player);
// The image of a player unit as its save keeps it.
void PlayerTakeImage(SGAMEDATA* game, GameClient* client, Unit* unit, CharImage* out);

// The weapon an attack strikes with: the hand weapon, or for a class that fights with two
// weapons the one its skill in use selects (the hands alternate frame by frame for some).
// Null for a skill that uses no weapon.
Unit* PlayerGetAttackWeapon(Unit* unit);

int PlayerIsBusy(Unit* unit);
void PlayerClearBusy(Unit* unit);
void PlayerSetPortalObjectId(Unit* unit, std::uint32_t id);
std::uint32_t PlayerGetPortalObjectId(Unit* unit);
// 0 to 8; larger values are ignored.
void PlayerSetMinPlayerCount(std::uint32_t count);
std::uint32_t PlayerGetPlayerCount(SGAMEDATA* game);

// 1 when any player of the game has declared itself hostile to this one.
int PlayerHasHostilePlayer(SGAMEDATA* game, Unit* unit);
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
inline constexpr std::uint8_t SCMD_NPC_MENU_OPEN = 0x62;
void SCmdSendNpcMenuOpen(GameClient* client, std::uint8_t kind, std::uint32_t npcId);

// Closes the portal pair the player opened: the stored object, when it still is a portal,
// and its partner.
void PlayerRemovePortal(SGAMEDATA* game, Unit* unit);
