// Character save files: "<name>.vrs" in the user's save folder, one image each. A save is
// written to a temporary file in the same folder, flushed to the disk and renamed over the
// old file, so a crash or a full disk during a save leaves the previous save whole. A
// character name names a file only after the character-name rule, so nothing a client or
// a file supplies can reach outside the save folder.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "base/atomic_file.h"
#include "server/char_image.h"
#include "util/names.h"

struct SGAMEDATA;
struct GameClient;
struct Unit;


// The save folder as a POSIX path ending in '/', created when missing; empty on failure.
std::string CharSaveDefaultFolder();
// "<folder><name>.vrs", or empty when the name breaks the rule.
std::string CharSavePath(const std::string& folder, const char* name);

// The calls a save makes, replaceable so tests can fail any of them.
using CharFileOps = AtomicFileOps;
// Null puts back the system's calls.
void CharSaveSetFileOps(const CharFileOps* ops);

// Writes the image bytes as the character's save file; false (and the old file untouched)
// when any step fails, with the reason in *why and in the log.
bool CharSaveWriteFile(const std::string& folder, const char* name, const std::uint8_t* image, std::uint32_t size,
                       std::string* why);
// The save file's bytes (at most the image limit): 0, or 14 when the name breaks the rule
// or the file is missing, unreadable or empty.
std::uint32_t CharSaveReadFile(const std::string& folder, const char* name, std::vector<std::uint8_t>* out,
                               std::string* why);

// Builds the image and writes it. An image the writer refuses (one over the limit
// included) keeps the last good save and logs why. True when the file was written, or
// when saving is switched off.
bool CharSaveStore(const std::string& folder, const CharImage& image, std::uint32_t saveTime, std::string* why);
// In a hosted game the image goes to the client record, which sends it to the client in
// file chunks. False (the record's image untouched) when the writer refuses the image.
bool CharSaveStoreForClient(GameClient* client, const CharImage& image, std::uint32_t saveTime, std::string* why);
// Reads and checks the character's save file: the codes of CharImageRead, 14 for a file
// that is missing or empty (never a new character).
std::uint32_t CharSaveLoad(const std::string& folder, const char* name, const CharReadRules& rules, CharImage* out,
                           std::string* why);

// The process-wide save switch ("-nosave" turns it off); on at start.
void CharSaveSetLocalSaveEnabled(bool on);
bool CharSaveLocalSaveEnabled();

// What a game requires of the characters that join it.
CharReadRules CharRulesOfGame(const SGAMEDATA* game, const GameClient* client);
// Installs the image CRC, the player loader and saver into the client records and the
// player type's hooks into the unit table.
void CharPlayersInstall();
// The loader: the image is read and checked whole (uploaded, or from the save file in a
// local game) and the player unit built from it; a refused image gives its code, an image
// no unit can be made of 14. A hosted game's upload is freed once the unit exists.
std::uint32_t CharLoadPlayer(SGAMEDATA* game, GameClient* client, Unit** outPlayer);
// The same load, with every item it left out and why (the reader's and the placement's) in
// *drops, and the refusal's reason in *why.
std::uint32_t CharLoadPlayerReport(SGAMEDATA* game, GameClient* client, Unit** outPlayer,
                                   std::vector<CharDrop>* drops, std::string* why);
// The saver: the player's image goes to its client record in a hosted game (and back to
// the client in chunks), else to its save file. 1 when it was stored; a local game always
// gives 1, as a failed file keeps the last good save and is logged.
int CharSavePlayer(SGAMEDATA* game, GameClient* client, int final);
// Why the last save of a game on this machine failed; empty after one that was written.
const std::string& CharSaveLastFailure();
// The folder of local saves; empty puts back the user's save folder. The first use of a
// folder removes the temporaries of saves a crashed writer left unfinished there.
void CharSaveSetFolder(const std::string& folder);
// Those temporaries of the folder removed now; the number removed.
int CharSaveRemoveLeftovers(const std::string& folder);
