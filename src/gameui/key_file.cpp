/*
 * Turns a KeyTable into the bytes of the two key file formats and back, and decides which stored
 * table is in force when a game starts. CmdTblLoad tries the character's file first and falls back
 * to CmdTblLoadDefaults, which works through the default.key sources in order. An empty path
 * string means "no such file" throughout: the reader and the writer refuse it, so a failed path
 * lookup needs no handling of its own. Saving writes the character's file and the user's
 * default.key together.
 */
#include "gameui/key_file.h"

#include <cstdio>
#include <cstring>

#include "base/atomic_file.h"
#include "client/core/client_main.h"
#include "lang/language.h"
#include "platform/byte_order.h"
#include "platform/path.h"
#include "shell/launch_settings.h"
#include "util/folders.h"
#include "util/log_thread.h"
#include "util/mem.h"
#include "util/names.h"
#include "util/vrhell_file.h"

namespace
{
// Reads at most `limit` bytes and one more, so an oversize file shows as one.
bool sReadHostFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* out)
{
    if (path.empty())
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // With a limit of 1142 the buffer takes 1143 bytes, so a 5000-byte file comes back as 1143 and
    // fails KeyFileParse's exact size check. True means the file was opened; a short or empty file
    // still counts and is left to the parser.
    out->assign(limit + 1, 0);
    const std::size_t n = std::fread(out->data(), 1, out->size(), f);
    std::fclose(f);
    out->resize(n);
    return true;
}

bool sWrite(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (path.empty())
        return false;
    std::string why;
    if (!AtomicWriteFile(path, bytes.data(), bytes.size(), &why))
    {
        LogMessage("the key file is not written: %s", why.c_str());
        return false;
    }
    return true;
}

std::string sPosix(const char* winPath)
{
    char out[1200];
    return WinPathToPosixPath(winPath, out, sizeof out) == MAC_NO_ERR ? std::string(out) : std::string();
}

const LaunchSettings* sSettings() { return GetLaunchSettings(); }

std::string sCharPath(bool inRealm)
{
    const LaunchSettings* s = sSettings();
    if (!s)
        return std::string();
    // The extra zeroed byte ends the string even when the settings field is filled to its last
    // character.
    char name[LAUNCH_NAME_SIZE + 1] = {}, realm[LAUNCH_NAME_SIZE + 1] = {};
    std::memcpy(name, s->NAME, LAUNCH_NAME_SIZE);
    std::memcpy(realm, s->REALM, LAUNCH_NAME_SIZE);
    return KeyFileCharacterPath(name, realm, inRealm);
}
} // namespace

std::vector<std::uint8_t> KeyFileBytes(const KeyTable& table)
{
    std::vector<std::uint8_t> out(KEY_FILE_SIZE);
    // The version word takes 2 bytes and the bindings 1140, which gives the 1142 of KEY_FILE_SIZE.
    WriteLe16(out.data(), KEY_FILE_VERSION);
    KeyTableToBytes(table, out.data() + 2);
    return out;
}

std::vector<std::uint8_t> DefaultKeyFileBytes(const KeyTable& table)
{
    std::vector<std::uint8_t> out(DEFAULT_KEY_FILE_SIZE);
    // Three little-endian words stand before the bindings: 57 53, then 25 00 for version 37, then
    // 7A 04 for the total size 1146.
    WriteLe16(out.data(), DEFAULT_KEY_MAGIC);
    WriteLe16(out.data() + 2, KEY_FILE_VERSION);
    WriteLe16(out.data() + 4, static_cast<std::uint16_t>(DEFAULT_KEY_FILE_SIZE));
    KeyTableToBytes(table, out.data() + 6);
    return out;
}

bool KeyFileParse(const std::uint8_t* bytes, std::size_t size, KeyTable* table, std::string* why)
{
    auto fail = [&](const char* reason)
    {
        if (why)
            *why = reason;
        return false;
    };
    // The size is checked before any read, so the version word and the 1140 bytes behind it are
    // known to be there.
    if (size != KEY_FILE_SIZE)
        return fail("the file is not 1142 bytes long");
    if (ReadLe16(bytes) != KEY_FILE_VERSION)
        return fail("the version is not 37");
    // Parsed into a local table, so the caller's table stays untouched when the consistency check
    // refuses the file.
    KeyTable t{};
    KeyTableFromBytes(bytes + 2, &t);
    const char* reason = nullptr;
    if (!KeyTableIsConsistent(t, &reason))
        return fail(reason);
    *table = t;
    return true;
}

bool DefaultKeyFileParse(const std::uint8_t* bytes, std::size_t size, KeyTable* table, std::string* why)
{
    auto fail = [&](const char* reason)
    {
        if (why)
            *why = reason;
        return false;
    };
    // Unlike the character's file, this one may be longer than its format; bytes past 1146 are
    // ignored.
    if (size < DEFAULT_KEY_FILE_SIZE)
        return fail("the file is shorter than 1146 bytes");
    if (ReadLe16(bytes) != DEFAULT_KEY_MAGIC || ReadLe16(bytes + 2) != KEY_FILE_VERSION ||
        ReadLe16(bytes + 4) != DEFAULT_KEY_FILE_SIZE)
        return fail("the header is not 0x5357, 37, 1146");
    KeyTableFromBytes(bytes + 6, table);
    return true;
}

std::string KeyFileCharacterPath(const char* name, const char* realm, bool inRealm)
{
    // Both come from outside (a realm server names the realm): neither may leave the folder.
    if (!name || !CharNameIsValid(name))
        return std::string();
    // The realm is checked even when inRealm is false, so a bad realm name gives no path in either
    // case.
    const bool hasRealm = realm && realm[0];
    if (hasRealm && !PathComponentIsSafe(realm))
        return std::string();
    char folder[1024];
    if (!GetSaveFolder(folder, sizeof folder))
        return std::string();
    char path[1200];
    if (hasRealm && inRealm)
    {
        // The folder is created for reads as well as writes, since both ask for the path here. The
        // folder text is joined without a separator and has to end in one.
        std::snprintf(path, sizeof path, "%s%s\\", folder, realm);
        PathCreateDirectories(path);
        std::snprintf(path, sizeof path, "%s%s\\%s.key", folder, realm, name);
    }
    else
        std::snprintf(path, sizeof path, "%s%s.key", folder, name);
    return sPosix(path);
}

std::string KeyFileUserDefaultPath()
{
    char folder[1024];
    if (EmuGetFolderPosixPath(EMU_FOLDER_PREFERENCES, TRUE, folder, sizeof folder) != MAC_NO_ERR)
        return std::string();
    // This folder is already a host path, so it skips sPosix and needs just its closing slash.
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + "default.key";
}

std::string KeyFileProgramDefaultPath()
{
    char folder[1024];
    if (!GetProgramFolder(folder, sizeof folder))
        return std::string();
    return sPosix((std::string(folder) + "default.key").c_str());
}

void CmdTblLoadDefaults(std::uint32_t usePlayerDefault)
{
    KeyTable table = CmdTblDefaults();
    bool found = false;
    std::vector<std::uint8_t> bytes;
    // The user's file goes before the program's. One that opens but is refused does not end the
    // search, and found keeps a later file from replacing an accepted one.
    if (usePlayerDefault)
        for (const std::string& path : {KeyFileUserDefaultPath(), KeyFileProgramDefaultPath()})
            if (!found && sReadHostFile(path, DEFAULT_KEY_FILE_SIZE, &bytes))
                found = DefaultKeyFileParse(bytes.data(), bytes.size(), &table, nullptr);
    if (!found)
    {
        char code[16] = {};
        LanguageGetCode(code, LANGUAGE_CODE_FOLDER);
        char path[128];
        std::snprintf(path, sizeof path, "%s\\CMD\\%s\\default.key", "DATA\\LOCAL", code);
        std::uint32_t size = 0;
        if (void* data = VrHellLoadFile(nullptr, path, &size))
        {
            found = DefaultKeyFileParse(static_cast<const std::uint8_t*>(data), size, &table, nullptr);
            MEM_FREE(data);
        }
    }
    // When no source was accepted, the defaults already in force stay and become the current table
    // below.
    if (found)
        CmdTblSetDefaults(table);
    CmdTblSetCurrent(CmdTblDefaults());
}

void CmdTblLoad()
{
    const LaunchSettings* s = sSettings();
    const bool hasRealm = s && s->REALM[0];
    std::vector<std::uint8_t> bytes;
    bool opened = sReadHostFile(sCharPath(true), KEY_FILE_SIZE, &bytes);
    // Without a realm the first path was already in the save folder. A file found by this second
    // try moves into the realm's folder at the next CmdTblSave, which writes to the realm path. A
    // realm file that opens but fails to parse does not lead here; the defaults replace it.
    if (!opened && hasRealm)
        opened = sReadHostFile(sCharPath(false), KEY_FILE_SIZE, &bytes);
    KeyTable table{};
    if (opened && KeyFileParse(bytes.data(), bytes.size(), &table, nullptr))
        CmdTblSetCurrent(table);
    else
    {
        CmdTblLoadDefaults(1);
        CmdTblSave();
    }
    SetKeyCommandMode(1, 0);
}

void CmdTblSave()
{
    // A game whose character may not have a key file writes none at all.
    const std::string path = sCharPath(true);
    if (path.empty())
        return;
    const KeyTable& table = CmdTblCurrent();
    sWrite(path, KeyFileBytes(table));
    // CmdTblLoadDefaults(1) looks at this file first, so a character without a key file starts
    // with the bindings saved last.
    sWrite(KeyFileUserDefaultPath(), DefaultKeyFileBytes(table));
}

void CmdTblSaveAndApply()
{
    CmdTblSave();
    CmdTblRebuildMouseCache();
}
