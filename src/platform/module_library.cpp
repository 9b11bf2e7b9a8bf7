// LoadLibrary and the built-in modules, the command line, and the user and
// computer names. Names come in UTF-8 from the system and leave as Mac OS Roman.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <limits.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/crt.h"
#include "platform/dsound.h"
#include "platform/fatal.h"
#include "platform/heap.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/process.h"

namespace
{
// Emulates Win32 module handles on top of dlopen, and supplies the command line and the user and
// computer names. A load first compares the path with four built-in names, whose handles are plain
// numbers with no object behind them. Other paths become a host file inside the program folder,
// which is either read as a resource image or opened as a shared library and stored in a kernel
// object. Symbol lookup, resource access and unloading find that object again through its handle.
// The command line is built once and kept.
constexpr const char* kBuiltinNames[4] = {"ddraw.dll", "dsound.dll", "advapi32.dll", "wsock32.dll"};

struct CommandLineState
{
    bool built;
    char line[COMMAND_LINE_SIZE];
};
CommandLineState sCommandLineState;


// Swaps on every host, so 0x1234 gives 0x3412; this equals network order only on a little-endian
// machine. The shift works on a promoted int, and the cast drops the bits above 16.
std::uint16_t ByteSwap16(std::uint16_t v) { return static_cast<std::uint16_t>((v << 8) | (v >> 8)); }
// Host sockets need no set-up, so 0, which Winsock callers read as success, is the whole answer.
int SocketStartupStub() { return 0; }
int SocketCleanupStub() { return 0; }

// Names come from the system in UTF-8; the game takes at most 255 characters of Mac OS Roman.
std::string sToMacRoman(const char* utf8) { return EmuMacRomanFromUtf8(utf8, 255); }

// size is the buffer's capacity on entry and the copied length, without the NUL, on return. With
// "anna" and a capacity of 4, the buffer gets "ann" and size becomes 3. An empty name still
// terminates the buffer but returns FALSE.
BOOL sCopyName(const std::string& name, char* buffer, DWORD* size)
{
    if (!buffer || !size || *size == 0)
        return FALSE;
    std::size_t n = name.size() < *size - 1 ? name.size() : *size - 1;
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    *size = static_cast<DWORD>(n);
    return n != 0;
}

// True when the host path lies inside the program folder.
bool sInsideProgramFolder(const char* posix)
{
    char folder[EMU_POSIX_PATH_SIZE];
    if (EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, folder, sizeof folder) != MAC_NO_ERR)
        return false;
    // Both sides are resolved to real paths, so a link inside the folder that leads outside does
    // not pass. realpath also fails for a missing file, which counts as outside.
    char realFolder[PATH_MAX], realFile[PATH_MAX];
    if (!realpath(folder, realFolder) || !realpath(posix, realFile))
        return false;
    std::size_t n = std::strlen(realFolder);
    // The separator test keeps "/opt/game2/a.so" from matching the folder "/opt/game". Reading
    // realFile[n] is in bounds because the first n characters have just matched.
    return std::strncmp(realFile, realFolder, n) == 0 && realFile[n] == '/';
}

// Reads a resource image of at most EMU_RESOURCE_IMAGE_MAX bytes; null when it cannot.
EmuResourceImage* sReadResourceImage(const char* posix)
{
    FILE* f = std::fopen(posix, "rb");
    if (!f)
        return nullptr;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    EmuResourceImage* image = nullptr;
    // ftell gives -1 on failure, so the sign is tested before the cast would turn it into a huge
    // number.
    if (size >= 0 && static_cast<unsigned long>(size) <= EMU_RESOURCE_IMAGE_MAX)
    {
        // Header and file bytes share one block, so a single EmuMemFree releases both. An empty
        // file still gives an image, with size 0.
        image = static_cast<EmuResourceImage*>(
            EmuMemAlloc(sizeof(EmuResourceImage) + static_cast<std::size_t>(size), 0));
        if (image)
        {
            image->size = static_cast<std::uint32_t>(size);
            auto* bytes = reinterpret_cast<std::uint8_t*>(image + 1);
            image->bytes = bytes;
            if (std::fread(bytes, 1, image->size, f) != image->size)
            {
                EmuMemFree(image);
                image = nullptr;
            }
        }
    }
    std::fclose(f);
    return image;
}
} // namespace

// Relies on the four built-in handles being consecutive. HMODULE has to be unsigned for the single
// comparison to work: a handle below the range, such as 0, then wraps to a large number.
bool IsBuiltinModule(HMODULE module) { return module - BUILTIN_MODULE_DDRAW < 4; }

HMODULE LoadLibrary(const char* path) { return LoadLibraryEx(path, 0, 0); }

HMODULE LoadLibraryEx(const char* path, HANDLE, DWORD flags)
{
    if (!path)
        return 0;
    // The whole path must match, without regard to case: "DSOUND.DLL" stops at i = 1 and yields
    // the second handle. The name table must therefore keep the order of the BUILTIN_MODULE
    // constants. A name with a folder in front goes on to the disk search.
    for (int i = 0; i < 4; ++i)
        if (_stricmp(path, kBuiltinNames[i]) == 0)
            return BUILTIN_MODULE_DDRAW + static_cast<DWORD>(i);
    FSSpec spec;
    char posix[EMU_POSIX_PATH_SIZE];
    char canonical[EMU_WIN_PATH_SIZE];
    // The first call fills spec, which the other two read, so the order matters. An empty name
    // means the path led to a folder, which cannot be loaded.
    if (WinPathToFSSpec(&spec, path, 0) != MAC_NO_ERR || !spec.name[0] ||
        MacFSSpecToPosixPath(&spec, posix, sizeof posix) != MAC_NO_ERR ||
        FSSpecToWinPathOfSpec(canonical, sizeof canonical, &spec) != MAC_NO_ERR)
        return 0;
    if (!sInsideProgramFolder(posix))
        return 0;
    // A data file's resources are the file itself here (there are no resource forks): a
    // Win32 resource image, read whole and kept for the string lookups.
    void* library = nullptr;
    EmuResourceImage* image = nullptr;
    if (flags & LOAD_LIBRARY_AS_DATAFILE)
    {
        image = sReadResourceImage(posix);
        if (!image)
            return 0;
    }
    else
    {
        library = dlopen(posix, RTLD_LAZY | RTLD_LOCAL);
        if (!library)
            return 0;
    }
    HMODULE handle = ModuleObjectCreate();
    KernelObject* object = KernelObjectLookup(handle);
    // At most one of library and image is set here, and neither has an owner yet, so both are
    // released by hand.
    if (!object)
    {
        if (library)
            dlclose(library);
        EmuMemFree(image);
        return 0;
    }
    object->dataResource = image;
    // A data file ends here: moduleLibrary is not set and no entry point runs.
    if (image)
    {
        std::size_t n = std::strlen(canonical) + 1;
        object->modulePath = static_cast<char*>(EmuMemAllocOrExit(n, false));
        std::memcpy(object->modulePath, canonical, n);
        return handle;
    }
    MX_CHECK(!IsBuiltinModule(handle)); // "LoadLibrary builtin collision"
    object->moduleLibrary = library;
    std::size_t n = std::strlen(canonical) + 1;
    // WinPathToFSSpec takes the marker at the start of modulePath as the base folder when it is
    // given this module. The path is stored before DllMain runs, so the entry point can already
    // use its handle.
    object->modulePath = static_cast<char*>(EmuMemAllocOrExit(n, false));
    std::memcpy(object->modulePath, canonical, n);
    using DllMainFn = BOOL (*)(HMODULE, DWORD, void*);
    // The entry point is optional; reason 1 is DLL_PROCESS_ATTACH.
    if (auto dllMain = reinterpret_cast<DllMainFn>(dlsym(library, "DllMain")))
        if (!dllMain(handle, 1, nullptr))
            return 0;
    return handle;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    // Win32 allows an ordinal in place of the name pointer, held in the low 16 bits. The range
    // test must come before _stricmp, which would otherwise read from an address such as 2.
    if (module == BUILTIN_MODULE_DDRAW)
        return name && reinterpret_cast<std::uintptr_t>(name) > 0xFFFF && _stricmp(name, "DirectDrawCreate") == 0
                   ? reinterpret_cast<void*>(&DirectDrawCreate)
                   : nullptr;
    if (module == BUILTIN_MODULE_DSOUND)
        return name && reinterpret_cast<std::uintptr_t>(name) > 0xFFFF && _stricmp(name, "DirectSoundCreate") == 0
                   ? reinterpret_cast<void*>(&DirectSoundCreate)
                   : nullptr;
    if (module == BUILTIN_MODULE_ADVAPI32)
        return nullptr;
    if (module == BUILTIN_MODULE_WSOCK32)
    {
        // These functions are found by ordinal only; a pointer to a name string falls through to
        // the default.
        switch (reinterpret_cast<std::uintptr_t>(name))
        {
        case 2:
            return reinterpret_cast<void*>(&bind);
        case 3:
            return reinterpret_cast<void*>(&close);
        case 7:
            return reinterpret_cast<void*>(&gethostbyname);
        case 9:
            return reinterpret_cast<void*>(&ByteSwap16);
        case 17:
            return reinterpret_cast<void*>(&recvfrom);
        case 20:
            return reinterpret_cast<void*>(&sendto);
        case 21:
            return reinterpret_cast<void*>(&setsockopt);
        case 23:
            return reinterpret_cast<void*>(&socket);
        case 115:
            return reinterpret_cast<void*>(&SocketStartupStub);
        case 116:
            return reinterpret_cast<void*>(&SocketCleanupStub);
        default:
            return nullptr;
        }
    }
    KernelObject* object = KernelObjectLookup(module);
    // dlsym knows names only, so ordinals are refused, as are data-file modules, which have no
    // library.
    if (!object || object->kind != KERNEL_OBJECT_MODULE || !object->moduleLibrary || !name ||
        reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF)
        return nullptr;
    return dlsym(object->moduleLibrary, name);
}

BOOL FreeLibrary(HMODULE module)
{
    // Built-in handles have no object to release, so freeing one succeeds and changes nothing.
    if (IsBuiltinModule(module))
        return TRUE;
    KernelObject* object = KernelObjectLookup(module);
    // The process's own module has the same object kind, so it is excluded by its handle.
    if (!object || object->kind != KERNEL_OBJECT_MODULE || module == EmuGetProcessHandle())
        return FALSE;
    EmuMemFree(object->dataResource);
    object->dataResource = nullptr;
    if (void* library = object->moduleLibrary)
    {
        using DllMainFn = BOOL (*)(HMODULE, DWORD, void*);
        // Reason 0 is DLL_PROCESS_DETACH. It has to run before dlclose, which may unmap the
        // function's code.
        if (auto dllMain = reinterpret_cast<DllMainFn>(dlsym(library, "DllMain")))
            dllMain(module, 0, nullptr);
        dlclose(library);
        object->moduleLibrary = nullptr;
    }
    return CloseHandle(module);
}

long DirectDrawCreate(const void* guid, void** object, void* outer)
{
    if (guid || outer || !object)
        return 0;
    auto* o = static_cast<std::uint32_t*>(EmuMemAlloc(sizeof(std::uint32_t), 0));
    if (!o)
        return 0;
    *o = 1;
    *object = o;
    return 0;
}

// The image still belongs to the module: FreeLibrary frees it, so the pointer must not be used
// after that.
void* GetModuleDataResource(HMODULE module)
{
    if (IsBuiltinModule(module))
        return nullptr;
    KernelObject* object = KernelObjectLookup(module);
    return object && object->kind == KERNEL_OBJECT_MODULE ? object->dataResource : nullptr;
}

void EmuBuildCommandLine(const char* const* arguments, int count, char* out, std::size_t size)
{
    if (!out || size == 0)
        return;
    std::string line;
    bool first = true;
    for (int i = 0; i < count; ++i)
    {
        const char* a = arguments[i];
        // Skipping happens before first is cleared, so a dropped argument leaves no stray space:
        // game, -psn_0_1, my save becomes game "my save".
        if (std::strncmp(a, "-psn_", 5) == 0 || std::strncmp(a, "-parent_psn_", 12) == 0)
            continue;
        if (!first)
            line += ' ';
        first = false;
        if (std::strchr(a, ' '))
        {
            line += '"';
            for (const char* p = a; *p; ++p)
            {
                if (*p == '"')
                    line += '\\';
                line += *p;
            }
            line += '"';
        }
        else
        {
            line += a;
        }
    }
    // An over-long line is cut to leave room for the NUL.
    std::size_t n = line.size() < size - 1 ? line.size() : size - 1;
    std::memcpy(out, line.data(), n);
    out[n] = '\0';
}

const char* GetCommandLine()
{
    if (sCommandLineState.built)
        return sCommandLineState.line;
    sCommandLineState.built = true;
    // The process's arguments, NUL-separated, as the kernel keeps them.
    std::string raw;
    if (FILE* f = std::fopen("/proc/self/cmdline", "rb"))
    {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && raw.size() < 65536)
            raw.append(buffer, n);
        std::fclose(f);
    }
    // The pointers refer into raw, which must not change from here until the line is built.
    std::vector<const char*> arguments;
    // Each step passes one string and its NUL: for "game" and "-w", i goes 0, 5, 8 and stops at
    // the size of 8. If the file could not be opened, the list is empty and so is the line.
    for (std::size_t i = 0; i < raw.size(); i += std::strlen(raw.c_str() + i) + 1)
        arguments.push_back(raw.c_str() + i);
    EmuBuildCommandLine(arguments.data(), static_cast<int>(arguments.size()), sCommandLineState.line,
                        sizeof sCommandLineState.line);
    return sCommandLineState.line;
}

BOOL GetUserName(char* buffer, DWORD* size)
{
    struct passwd entry, *found = nullptr;
    char storage[4096];
    std::string name;
    // getpwuid_r also returns 0 when the user has no entry, so found is tested too. pw_name points
    // into storage and is converted while that buffer is alive.
    if (getpwuid_r(getuid(), &entry, storage, sizeof storage, &found) == 0 && found && found->pw_name)
        name = sToMacRoman(found->pw_name);
    else if (const char* user = std::getenv("USER"))
        name = sToMacRoman(user);
    return sCopyName(name, buffer, size);
}

BOOL GetComputerName(char* buffer, DWORD* size)
{
    // gethostname may leave a cut name unterminated; the zeroed array and the withheld last byte
    // ensure a NUL.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return sCopyName(sToMacRoman(host), buffer, size);
}
