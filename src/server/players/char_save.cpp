/*
 * Loads and stores characters for the client records, by one of two routes chosen from the game
 * type. A hosted game reads the image uploaded into the client's record and puts new images back
 * there for sending; other games read and write a file in the save folder. Loading checks the
 * image before a player unit is made from it, and saving takes an image from the unit, turns it
 * into bytes and only then replaces what was stored. The save switch, the folder override and the
 * last failure are process-wide. CharPlayersInstall connects the loader and saver to the client
 * code, so it has to run before clients load or save through those hooks.
 */
#include "server/players/char_save.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "base/atomic_file.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "platform/path.h"
#include "server/arena.h"
#include "server/chat_messages.h"
#include "server/clients.h"
#include "server/client_join_leave.h"
#include "server/game_table.h"
#include "server/players/player_units.h"
#include "util/folders.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint8_t kSaveFailedColour = 1; // red
bool sSaveEnabled = true;
std::string sLastFailure;
std::string sSaveFolderOverride;

// Only the latest folder is remembered: going from folder A to B and back to A sweeps A a second
// time.
std::string sSweptFolder;

// The first use of a folder clears what a crashed writer left there.
std::string sSaveFolder()
{
    std::string folder = sSaveFolderOverride.empty() ? CharSaveDefaultFolder() : sSaveFolderOverride;
    if (!folder.empty() && folder != sSweptFolder)
    {
        sSweptFolder = folder;
        CharSaveRemoveLeftovers(folder);
    }
    return folder;
}

// Returns false so that a caller can log the reason, hand it out and fail in one statement. The
// text is complete before *why is assigned, so it may be built from the old contents of *why.
bool sFail(std::string* why, const std::string& text)
{
    LogMessage("Character save: %s", text.c_str());
    if (why)
        *why = text;
    return false;
}

// Reads errno, so it must run before any other call that could change it.
std::string sErrno(const char* step, const std::string& path)
{
    return std::string(step) + " " + path + ": " + std::strerror(errno);
}

std::uint32_t sLoadRefuse(std::string* why, const std::string& text, std::uint32_t code)
{
    sFail(why, text);
    return code;
}
} // namespace

std::string CharSaveDefaultFolder()
{
    char win[1024];
    char posix[1024];
    // A failure of either step gives an empty folder, which CharSavePath turns into an empty path
    // and the read and write functions then refuse.
    if (!GetSaveFolder(win, sizeof win) || WinPathToPosixPath(win, posix, sizeof posix) != MAC_NO_ERR)
        return {};
    std::string folder = posix;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string CharSavePath(const std::string& folder, const char* name)
{
    if (!CharNameIsValid(name) || folder.empty())
        return {};
    char file[32];
    std::snprintf(file, sizeof file, "%s%s", name, ".vrs");
    // The slash is added only when missing: "/saves" and "/saves/" with the name Hero both give
    // "/saves/Hero.vrs".
    return folder + (folder.back() == '/' ? "" : "/") + file;
}

void CharSaveSetFileOps(const CharFileOps* ops) { AtomicFileSetOps(ops); }

bool CharSaveWriteFile(const std::string& folder, const char* name, const std::uint8_t* image, std::uint32_t size,
                       std::string* why)
{
    const std::string path = CharSavePath(folder, name);
    if (path.empty())
        return sFail(why, std::string("refused to save a character named \"") + (name ? name : "") +
                              "\": the name is not a character name");
    // The limit is the one CharSaveReadFile reads up to, so a file written here can be read back
    // whole.
    if (!image || size == 0 || size > CHAR_IMAGE_LIMIT)
        return sFail(why, "refused to save an empty or oversized image for " + path);
    // A temporary beside the save: the rename replaces the old file in one step.
    std::string failure;
    if (!AtomicWriteFile(path, image, size, &failure))
    {
        // Relies on the wording of AtomicWriteFile's message: the five characters of "open " at
        // its start are replaced by the longer phrase, and the path and cause after them stay.
        if (failure.rfind("open ", 0) == 0)
            failure = "Unable to open player save file " + failure.substr(5);
        return sFail(why, failure + "; the previous save is kept");
    }
    return true;
}

std::uint32_t CharSaveReadFile(const std::string& folder, const char* name, std::vector<std::uint8_t>* out,
                               std::string* why)
{
    out->clear();
    const std::string path = CharSavePath(folder, name);
    if (path.empty())
        return sLoadRefuse(
            why, std::string("no save file for \"") + (name ? name : "") + "\": not a character name", 14);
    // O_CLOEXEC keeps the descriptor from passing to a program the process may start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return sLoadRefuse(why, "Unable to open player save file " + path + ": " + std::strerror(errno), 14);
    // A longer file is read as its first image-limit bytes and then fails the size check.
    out->resize(CHAR_IMAGE_LIMIT);
    std::size_t got = 0;
    while (got < out->size())
    {
        // One read may give fewer bytes than asked for, so the loop goes on until the buffer is
        // full or a read gives 0 at the end of the file. A read interrupted by a signal is tried
        // again.
        const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
        if (n > 0)
            got += std::size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0)
        {
            // The text is made before the close, which could overwrite errno.
            const std::string text = sErrno("read", path);
            ::close(fd);
            out->clear();
            return sLoadRefuse(why, text, 14);
        }
        else
            break;
    }
    ::close(fd);
    // Trimmed to the bytes really read, so the image reader is given the true length and not the
    // buffer's.
    out->resize(got);
    if (got == 0)
        return sLoadRefuse(why, "the save file " + path + " is empty", 14);
    return 0;
}

bool CharSaveStore(const std::string& folder, const CharImage& image, std::uint32_t saveTime, std::string* why)
{
    // A switched-off save counts as stored: CharSavePlayer then clears the last failure and, on a
    // final save, removes the corpses.
    if (!sSaveEnabled)
        return true;
    std::uint32_t code = 0;
    const std::vector<std::uint8_t> bytes = CharImageWriteVector(image, saveTime, &code);
    // An empty result means the writer refused the image. Returning here keeps the file from being
    // touched.
    if (bytes.empty())
        return sFail(why, std::string("the image of ") + image.name + " was not built (writer code " +
                              std::to_string(code) + "); the last good save is kept");
    return CharSaveWriteFile(folder, image.name, bytes.data(), std::uint32_t(bytes.size()), why);
}

bool CharSaveStoreForClient(GameClient* client, const CharImage& image, std::uint32_t saveTime, std::string* why)
{
    // The local save switch is not consulted, so hosted images are still sent when it is off.
    std::uint32_t code = 0;
    const std::vector<std::uint8_t> bytes = CharImageWriteVector(image, saveTime, &code);
    if (bytes.empty())
        return sFail(why, std::string("the image of ") + image.name + " was not built (writer code " +
                              std::to_string(code) + "); the client keeps its last image");
    // The record must hold the new bytes before the transfer is started.
    ClientsReplaceSaveData(client, bytes.data(), std::uint32_t(bytes.size()));
    ClientsStartCharFile(client);
    return true;
}

std::uint32_t CharSaveLoad(const std::string& folder, const char* name, const CharReadRules& rules, CharImage* out,
                           std::string* why)
{
    std::vector<std::uint8_t> bytes;
    // The reader has already logged the failure and filled *why, so its code is passed on as it
    // is.
    if (std::uint32_t code = CharSaveReadFile(folder, name, &bytes, why))
        return code;
    std::string reason;
    const std::uint32_t code = CharImageRead(bytes.data(), std::uint32_t(bytes.size()), rules, out, &reason);
    if (code)
        return sLoadRefuse(why, std::string("the save of ") + name + " is refused: " + reason, code);
    // A note comes with an accepted image: it is logged and the load still succeeds.
    if (out->readNote)
        LogMessage("%s", out->readNote);
    return 0;
}

void CharSaveSetLocalSaveEnabled(bool on) { sSaveEnabled = on; }
bool CharSaveLocalSaveEnabled() { return sSaveEnabled; }

CharReadRules CharRulesOfGame(const SGAMEDATA* game, const GameClient* client)
{
    CharReadRules rules;
    // Either pointer may be null. Without a client the name is empty; without a game the rules are
    // those of a non-expansion, non-hardcore game at difficulty 0. A game without an arena counts
    // as non-hardcore.
    rules.clientName = client ? client->charName : "";
    rules.expansionGame = game && game->expansion;
    rules.hardcoreGame = game && game->arena && (game->arena->optionWord & ARENA_HARDCORE);
    rules.difficulty = game ? game->difficulty : 0;
    return rules;
}

std::uint32_t CharLoadPlayerReport(SGAMEDATA* game, GameClient* client, Unit** outPlayer,
                                   std::vector<CharDrop>* drops, std::string* why)
{
    *outPlayer = nullptr;
    const CharReadRules rules = CharRulesOfGame(game, client);
    CharImage image;
    std::string local;
    // Always bound to a real string, so the code below can read and write the reason even when the
    // caller passed null.
    std::string& reason = why ? *why : local;
    std::uint32_t code = 0;
    const bool hosted = game->gameType == GAME_TYPE_HOSTED_OWNER || game->gameType == GAME_TYPE_HOSTED;
    if (hosted)
    {
        // Buffer, size and the completion flag are all required, so an upload still in progress is
        // refused and not parsed in part.
        if (!client->saveBuffer || !client->saveSize || !(client->recordFlags & CLIENT_FLAG_SAVE_COMPLETE))
            return sLoadRefuse(&reason, std::string(client->charName) + ": no complete character image", 14);
        code = CharImageRead(client->saveBuffer, client->saveSize, rules, &image, &reason);
        if (code)
            sFail(&reason, std::string(client->charName) + ": character image refused: " + reason);
    }
    else
        code = CharSaveLoad(sSaveFolder(), client->charName, rules, &image, &reason);
    if (code)
        return code;
    for (const CharDrop& d : image.drops)
        LogMessage("Character %s: %s is dropped: %s", client->charName, d.what.c_str(), d.why.c_str());
    // Starts with the reader's drops, which are logged above; the placement adds its own while the
    // unit is built.
    std::vector<CharDrop> all = image.drops;
    Unit* player = PlayerCreateFromImage(game, client, image, &all);
    // Handed over before the player is tested, so the caller gets the list even when no unit could
    // be made.
    if (drops)
        *drops = std::move(all);
    if (!player)
        return sLoadRefuse(&reason, std::string(client->charName) + ": no player unit could be made of the image",
                           14);
    // The client record keeps the character's status word; the join checks it.
    client->flagWord = static_cast<std::uint16_t>(image.status & ~CHAR_STATUS_NEW);
    // A played character goes on in the act it was in, in the difficulty it was saved in.
    if (!image.newCharacter)
    {
        // The index is held to the last entry, so a difficulty beyond the table cannot read past
        // it.
        const std::uint8_t progress =
            image.progress[std::min<std::uint8_t>(game->difficulty, CHAR_DIFFICULTIES - 1)];
        // The low seven bits are the act and the top bit is tested on its own below. 0x82 gives
        // act 2 and lets a single game without a fixed seed take the saved map seed; 0x07 is out
        // of range and gives act 0.
        const std::uint8_t act = progress & 0x7F;
        client->act = act < 5 ? act : 0;
        // Alone, the character finds the map it left (unless a seed was asked for).
        if (game->gameType == GAME_TYPE_SINGLE && !game->fixedSeed && (progress & 0x80))
            game->initSeed = image.mapSeed;
    }
    // The upload is freed only on success; the refusals above return with it still in the record.
    if (hosted)
        ClientsFreeSaveData(client);
    SkillsRefreshAllPassives(player);
    *outPlayer = player;
    return 0;
}

std::uint32_t CharLoadPlayer(SGAMEDATA* game, GameClient* client, Unit** outPlayer)
{
    // The hook's signature has no place for the dropped items or the reason, so they are not
    // returned; a refusal is still logged.
    return CharLoadPlayerReport(game, client, outPlayer, nullptr, nullptr);
}

int CharSavePlayer(SGAMEDATA* game, GameClient* client, int final)
{
    Unit* player = client ? client->playerUnit : nullptr;
    if (!player)
        return 0;
    player->flagsEx &= ~static_cast<std::uint32_t>(UNITFLAGEX_INVENTORY_UNSAVED);
    CharImage image;
    PlayerTakeImage(game, client, player, &image);
    // The upper 16 bits come from the image and the lower 16 from the client's status word:
    // 0x00010020 with 0x0040 gives 0x00010040 before the new-character bit is cleared. A character
    // that has been saved is therefore no longer marked new.
    image.status = ((image.status & 0xFFFF0000u) | client->flagWord) & ~CHAR_STATUS_NEW;
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    std::string why;
    const bool hosted = game->gameType == GAME_TYPE_HOSTED_OWNER || game->gameType == GAME_TYPE_HOSTED;
    // A local save that fails keeps the last good file and is logged; the game goes on.
    const bool stored =
        hosted ? CharSaveStoreForClient(client, image, now, &why) : CharSaveStore(sSaveFolder(), image, now, &why);
    // The player hears of a save that failed, in the game while it lasts and at its end.
    if (!hosted && stored)
        sLastFailure.clear();
    else if (!hosted)
    {
        // Stays until a later local save succeeds; hosted saves neither set nor clear it.
        sLastFailure = why;
        // Only the part after the last ": " is shown, which leaves the path out of the chat text.
        // "Unable to open player save file /saves/Hero.vrs: Permission denied; the previous save
        // is kept" becomes "Permission denied; the previous save is kept". A reason without that
        // separator is shown whole.
        const std::size_t cause = why.rfind(": ");
        const std::string text = "Your game could not be saved (" +
                                 (cause == std::string::npos ? why : why.substr(cause + 2)) +
                                 "). The last save is kept.";
        PlrMsgSendSystemText(game, text.c_str(), kSaveFailedColour);
    }
    // The last save of a leaving player holds its corpse: the corpse leaves with it.
    if (stored && final)
        PlayerRemoveCorpses(game, player);
    return stored || !hosted ? 1 : 0;
}

const std::string& CharSaveLastFailure() { return sLastFailure; }

void CharSaveSetFolder(const std::string& folder)
{
    sSaveFolderOverride = folder;
    // Resolving the folder at once makes the sweep happen now and not at the first load or save.
    // An empty name skips this, and the default folder is resolved at its next use.
    if (!folder.empty())
        sSaveFolder();
}

int CharSaveRemoveLeftovers(const std::string& folder)
{
    // The suffix limits the sweep to leftovers of character saves.
    const int removed = AtomicFileRemoveLeftovers(folder, ".vrs");
    if (removed)
        LogMessage("Character save: removed %d unfinished save file(s) a stopped writer left in %s", removed,
                   folder.c_str());
    return removed;
}

void CharPlayersInstall()
{
    ClientsSetImageCrcHook(CharImageCrc);
    ClientsSetPlayerLoader(CharLoadPlayer);
    ClientsSetPlayerSaver(CharSavePlayer);
    PlayerInstallUnitHooks();
}
