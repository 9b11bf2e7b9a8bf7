// Built-in modules, refused library paths, the command line and the user's names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/dsound.h"
#include "platform/module.h"
#include "platform/path.h"
#include "support/temp_dir.h"

TEST(Modules, BuiltinModulesAndTheirExports)
{
    HMODULE dsound = LoadLibrary("DSOUND.DLL");
    EXPECT_EQ(dsound, BUILTIN_MODULE_DSOUND);
    // The export is found although its name is given in lower case, and the address must be that
    // of the function linked into this program.
    EXPECT_EQ(GetProcAddress(dsound, "directsoundcreate"), reinterpret_cast<void*>(&DirectSoundCreate));
    // A lookup stays within the module it is given: DirectDrawCreate is found through ddraw.dll
    // only.
    EXPECT_EQ(GetProcAddress(dsound, "DirectDrawCreate"), nullptr);
    HMODULE ddraw = LoadLibrary("ddraw.dll");
    void* create = GetProcAddress(ddraw, "DirectDrawCreate");
    ASSERT_NE(create, nullptr);
    void* object = nullptr;
    auto fn = reinterpret_cast<long (*)(const void*, void**, void*)>(create);
    EXPECT_EQ(fn(nullptr, &object, nullptr), 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(*static_cast<std::uint32_t*>(object), 1u);
    // The object is released with std::free, so the create function must allocate it with malloc
    // or a relative of it, not with new.
    std::free(object);
    HMODULE wsock = LoadLibrary("wsock32.dll");
    // Exports can also be asked for by ordinal, a small integer passed in place of the name
    // pointer. Such a value must not be read as a string.
    EXPECT_EQ(GetProcAddress(wsock, reinterpret_cast<const char*>(52)), nullptr);
    EXPECT_NE(GetProcAddress(wsock, reinterpret_cast<const char*>(23)), nullptr);
    auto swap = reinterpret_cast<std::uint16_t (*)(std::uint16_t)>(
        GetProcAddress(wsock, reinterpret_cast<const char*>(9)));
    // Ordinal 9 swaps the two bytes of a 16-bit value, so 0x1234 becomes 0x3412.
    EXPECT_EQ(swap(0x1234), 0x3412);
    EXPECT_EQ(GetProcAddress(LoadLibrary("advapi32.dll"), "RegOpenKeyExA"), nullptr);
    EXPECT_TRUE(FreeLibrary(dsound));
    EXPECT_EQ(GetModuleDataResource(dsound), nullptr);
}

TEST(Modules, LibrariesOutsideTheProgramFolderAreRefused)
{
    TempDir dir;
    // A real shared library, copied where an attacker could put one.
    const char* candidates[] = {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1"};
    std::string copy = dir.file("evil.dll");
    bool copied = false;
    for (const char* c : candidates)
        if (std::filesystem::exists(c))
        {
            // Copying a working library matters: a broken file would fail to load anywhere, and
            // the result 0 would say nothing about its folder.
            std::filesystem::copy_file(c, copy);
            copied = true;
            break;
        }
    if (!copied)
        GTEST_SKIP() << "no shared library to copy";
    char marker[EMU_WIN_PATH_SIZE];
    // The copy is named through a proper folder marker, so the refusal below is not caused by a
    // path in an unusable form.
    ASSERT_EQ(FSSpecToWinPath(marker, sizeof marker, "evil.dll", dir.path().c_str()), MAC_NO_ERR);
    EXPECT_EQ(LoadLibrary(marker), 0u);
    EXPECT_EQ(LoadLibrary("..\\..\\evil.dll"), 0u);
    EXPECT_EQ(LoadLibraryEx("anything.dll", 0, LOAD_LIBRARY_AS_DATAFILE), 0u);
    EXPECT_EQ(LoadLibrary(nullptr), 0u);
}

TEST(Modules, CommandLineDropsProcessSerialNumbers)
{
    const char* args[] = {"program", "-psn_0_12345", "my game", "-parent_psn_9", "say \"hi\"", "-x"};
    char line[COMMAND_LINE_SIZE];
    // The two arguments starting with -psn_ and -parent_psn_ disappear, the one with a space gains
    // quotes, and inner quotes are escaped with a backslash.
    EmuBuildCommandLine(args, 6, line, sizeof line);
    EXPECT_STREQ(line, "program \"my game\" \"say \\\"hi\\\"\" -x");
    // Eight bytes hold exactly "program" and its null, so the rest is left out.
    char small[8];
    EmuBuildCommandLine(args, 6, small, sizeof small);
    EXPECT_STREQ(small, "program");
    const char* ours = GetCommandLine();
    EXPECT_EQ(ours, GetCommandLine()); // one buffer, built once
    EXPECT_NE(std::strstr(ours, "test_platform"), nullptr);
}

TEST(Modules, UserAndComputerNames)
{
    char name[256];
    DWORD size = sizeof name;
    EXPECT_TRUE(GetUserName(name, &size));
    // The size comes back as the length without the terminator.
    EXPECT_EQ(size, std::strlen(name));
    // The size is both input and output, so it must be set to the full capacity again before the
    // next call.
    size = sizeof name;
    EXPECT_TRUE(GetComputerName(name, &size));
    DWORD tiny = 3;
    char cut[3];
    // The result is not checked, as a short name may fit. Either way the text must end within the
    // three bytes.
    GetComputerName(cut, &tiny);
    EXPECT_LE(std::strlen(cut), 2u);
    DWORD zero = 0;
    EXPECT_FALSE(GetUserName(name, &zero));
    EXPECT_FALSE(GetUserName(nullptr, &size));
}
