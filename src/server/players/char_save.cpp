#include "server/players/char_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "model/skill_list.h"
#include "model/unit.h"
#include "platform/path.h"
#include "server/arena.h"
#include "server/clients.h"
#include "server/client_join_leave.h"
#include "server/game_table.h"
#include "server/players/player_units.h"
#include "util/folders.h"
#include "util/log_thread.h"

namespace
{
const CharFileOps kSystemOps = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::close(fd); },
    [](const char* from, const char* to) { return ::rename(from, to); },
};
const CharFileOps* sOps = &kSystemOps;
bool sSaveEnabled = true;
std::string sSaveFolderOverride;

std::string sSaveFolder() { return sSaveFolderOverride.empty() ? CharSaveDefaultFolder() : sSaveFolderOverride; }

bool sFail(std::string* why, const std::string& text)
{
    LogMessage("Character save: %s", text.c_str());
    if (why)
        *why = text;
    return false;
}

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

bool CharNameIsValid(const char* name)
{
    if (!name)
        return false;
    const std::size_t n = strnlen(name, 16);
    if (n < 2 || n > 15)
        return false;
    int marks = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            continue;
        if ((c != '\'' && c != '-' && c != '_') || i == 0 || i + 1 == n || ++marks > 1)
            return false;
    }
    return true;
}

std::string CharSaveDefaultFolder()
{
    char win[1024];
    char posix[1024];
    if (!GetSaveFolder(win, sizeof win) || !WinPathToPosixPath(win, posix, sizeof posix))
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
    return folder + (folder.back() == '/' ? "" : "/") + file;
}

void CharSaveSetFileOps(const CharFileOps* ops) { sOps = ops ? ops : &kSystemOps; }

bool CharSaveWriteFile(const std::string& folder, const char* name, const std::uint8_t* image, std::uint32_t size,
                       std::string* why)
{
    const std::string path = CharSavePath(folder, name);
    if (path.empty())
        return sFail(why, std::string("refused to save a character named \"") + (name ? name : "") +
                              "\": the name is not a character name");
    if (!image || size == 0 || size > CHAR_IMAGE_LIMIT)
        return sFail(why, "refused to save an empty or oversized image for " + path);
    // A temporary beside the save: the rename replaces the old file in one step.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    const int fd = sOps->open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return sFail(why, "Unable to open player save file " + temp + ": " + std::strerror(errno));
    std::string failure;
    std::uint32_t done = 0;
    while (done < size && failure.empty())
    {
        const ssize_t n = sOps->write(fd, image + done, size - done);
        if (n > 0)
            done += std::uint32_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            failure = n == 0 ? "write " + temp + ": nothing was written" : sErrno("write", temp);
    }
    if (failure.empty() && sOps->fsync(fd) != 0)
        failure = sErrno("flush", temp);
    if (sOps->close(fd) != 0 && failure.empty())
        failure = sErrno("close", temp);
    if (failure.empty() && sOps->rename(temp.c_str(), path.c_str()) != 0)
        failure = sErrno("rename", temp);
    if (!failure.empty())
    {
        ::unlink(temp.c_str());
        return sFail(why, failure + "; the previous save is kept");
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return sLoadRefuse(why, "Unable to open player save file " + path + ": " + std::strerror(errno), 14);
    // A longer file is read as its first image-limit bytes and then fails the size check.
    out->resize(CHAR_IMAGE_LIMIT);
    std::size_t got = 0;
    while (got < out->size())
    {
        const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
        if (n > 0)
            got += std::size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0)
        {
            const std::string text = sErrno("read", path);
            ::close(fd);
            out->clear();
            return sLoadRefuse(why, text, 14);
        }
        else
            break;
    }
    ::close(fd);
    out->resize(got);
    if (got == 0)
        return sLoadRefuse(why, "the save file " + path + " is empty", 14);
    return 0;
}

bool CharSaveStore(const std::string& folder, const CharImage& image, std::uint32_t saveTime, std::string* why)
{
    if (!sSaveEnabled)
        return true;
    std::uint32_t code = 0;
    const std::vector<std::uint8_t> bytes = CharImageWriteVector(image, saveTime, &code);
    if (bytes.empty())
        return sFail(why, std::string("the image of ") + image.name + " was not built (writer code " +
                              std::to_string(code) + "); the last good save is kept");
    return CharSaveWriteFile(folder, image.name, bytes.data(), std::uint32_t(bytes.size()), why);
}

bool CharSaveStoreForClient(GameClient* client, const CharImage& image, std::uint32_t saveTime, std::string* why)
{
    std::uint32_t code = 0;
    const std::vector<std::uint8_t> bytes = CharImageWriteVector(image, saveTime, &code);
    if (bytes.empty())
        return sFail(why, std::string("the image of ") + image.name + " was not built (writer code " +
                              std::to_string(code) + "); the client keeps its last image");
    ClientsReplaceSaveData(client, bytes.data(), std::uint32_t(bytes.size()));
    ClientsStartCharFile(client);
    return true;
}

std::uint32_t CharSaveLoad(const std::string& folder, const char* name, const CharReadRules& rules, CharImage* out,
                           std::string* why)
{
    std::vector<std::uint8_t> bytes;
    if (std::uint32_t code = CharSaveReadFile(folder, name, &bytes, why))
        return code;
    std::string reason;
    const std::uint32_t code = CharImageRead(bytes.data(), std::uint32_t(bytes.size()), rules, out, &reason);
    if (code)
        return sLoadRefuse(why, std::string("the save of ") + name + " is refused: " + reason, code);
    if (out->readNote)
        LogMessage("%s", out->readNote);
    return 0;
}

void CharSaveSetLocalSaveEnabled(bool on) { sSaveEnabled = on; }
bool CharSaveLocalSaveEnabled() { return sSaveEnabled; }

CharReadRules CharRulesOfGame(const SGAMEDATA* game, const GameClient* client)
{
    CharReadRules rules;
    rules.clientName = client ? client->charName : "";
    rules.expansionGame = game && game->expansion;
    rules.hardcoreGame = game && game->arena && (game->arena->optionWord & ARENA_HARDCORE);
    rules.difficulty = game ? game->difficulty : 0;
    return rules;
}

std::uint32_t CharLoadPlayer(SGAMEDATA* game, GameClient* client, Unit** outPlayer)
{
    *outPlayer = nullptr;
    const CharReadRules rules = CharRulesOfGame(game, client);
    CharImage image;
    std::string why;
    std::uint32_t code = 0;
    const bool hosted = game->gameType == GAME_TYPE_HOSTED_OWNER || game->gameType == GAME_TYPE_HOSTED;
    if (hosted)
    {
        if (!client->saveBuffer || !client->saveSize || !(client->recordFlags & CLIENT_FLAG_SAVE_COMPLETE))
            return sLoadRefuse(&why, std::string(client->charName) + ": no complete character image", 14);
        code = CharImageRead(client->saveBuffer, client->saveSize, rules, &image, &why);
        if (code)
            sFail(&why, std::string(client->charName) + ": character image refused: " + why);
    }
    else
        code = CharSaveLoad(sSaveFolder(), client->charName, rules, &image, &why);
    if (code)
        return code;
    Unit* player = PlayerCreateFromImage(game, client, image);
    if (!player)
        return sLoadRefuse(&why, std::string(client->charName) + ": no player unit could be made of the image",
                           14);
    // The client record keeps the character's status word; the join checks it.
    client->flagWord = static_cast<std::uint16_t>(image.status & ~CHAR_STATUS_NEW);
    if (hosted)
        ClientsFreeSaveData(client);
    SkillsRefreshAllPassives(player);
    *outPlayer = player;
    return 0;
}

int CharSavePlayer(SGAMEDATA* game, GameClient* client, int)
{
    Unit* player = client ? client->playerUnit : nullptr;
    if (!player)
        return 0;
    player->flagsEx &= ~static_cast<std::uint32_t>(UNITFLAGEX_INVENTORY_UNSAVED);
    CharImage image;
    PlayerTakeImage(game, client, player, &image);
    image.status = ((image.status & 0xFFFF0000u) | client->flagWord) & ~CHAR_STATUS_NEW;
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    std::string why;
    if (game->gameType == GAME_TYPE_HOSTED_OWNER || game->gameType == GAME_TYPE_HOSTED)
        return CharSaveStoreForClient(client, image, now, &why) ? 1 : 0;
    // A local save that fails keeps the last good file and is logged; the game goes on.
    CharSaveStore(sSaveFolder(), image, now, &why);
    return 1;
}

void CharSaveSetFolder(const std::string& folder) { sSaveFolderOverride = folder; }

void CharPlayersInstall()
{
    ClientsSetImageCrcHook(CharImageCrc);
    ClientsSetPlayerLoader(CharLoadPlayer);
    ClientsSetPlayerSaver(CharSavePlayer);
    PlayerInstallUnitHooks();
}
