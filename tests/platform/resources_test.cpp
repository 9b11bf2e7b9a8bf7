// String resources from a resource image written by the test, loaded as a data-file module.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/module.h"
#include "platform/path.h"
#include "platform/resources.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Low byte first: 0x1030 is stored as 30 10.
void sPut16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void sPut32(Bytes& b, unsigned v)
{
    sPut16(b, v & 0xFFFF);
    sPut16(b, v >> 16);
}

// One entry: a numeric type, a numeric or text name, a language and the data.
void sEntry(Bytes& image, unsigned type, const std::string& textName, unsigned number, unsigned language,
            const Bytes& data)
{
    // Built apart from the image because its size is written ahead of it. A 0xFFFF in front of a
    // type or name marks a number; otherwise the name is 16-bit text ending in a zero.
    Bytes header;
    sPut16(header, 0xFFFF);
    sPut16(header, type);
    if (textName.empty())
    {
        sPut16(header, 0xFFFF);
        sPut16(header, number);
    }
    else
    {
        for (char c : textName)
            sPut16(header, static_cast<unsigned char>(c));
        sPut16(header, 0);
    }
    // The 8 stands for the two size fields that come before the header in the image. For "LOGO"
    // the type takes 4 bytes and the name 10, which makes 22 with those fields, so two bytes are
    // added to reach 24.
    while ((header.size() + 8) % 4)
        header.push_back(0);
    sPut32(header, 0);      // data version
    sPut16(header, 0x1030); // memory flags
    sPut16(header, language);
    sPut32(header, 0); // version
    sPut32(header, 0); // characteristics
    // The data size leaves out the padding added at the end, while the header size counts the two
    // size fields themselves. "LOGO" has 3 data bytes and a header of 40.
    sPut32(image, static_cast<unsigned>(data.size()));
    sPut32(image, static_cast<unsigned>(header.size() + 8));
    image.insert(image.end(), header.begin(), header.end());
    image.insert(image.end(), data.begin(), data.end());
    // Keeps the next entry on a 4-byte boundary: the 43 bytes of "LOGO" get one more.
    while (image.size() % 4)
        image.push_back(0);
}

Bytes sStringBlock(const std::vector<std::string>& strings)
{
    Bytes b;
    // A block has 16 strings, each a length followed by its characters with no terminator. A
    // string is found by its position, so missing ones still need a zero length.
    for (int i = 0; i < 16; ++i)
    {
        std::string s = i < static_cast<int>(strings.size()) ? strings[i] : "";
        sPut16(b, static_cast<unsigned>(s.size()));
        for (char c : s)
            sPut16(b, static_cast<unsigned char>(c));
    }
    return b;
}
} // namespace

TEST(Resources, StringsFromADataFileModule)
{
    Bytes image;
    sEntry(image, 0, "", 0, 0, {}); // the empty first entry of a .res
    // Block 1 holds the strings 0 to 15.
    sEntry(image, 6, "", 1, 1031, sStringBlock({"Null", "Eins"}));       // German
    sEntry(image, 6, "", 1, 1033, sStringBlock({"Zero", "One", "Two"})); // English
    sEntry(image, 10, "LOGO", 0, 1033, Bytes{1, 2, 3});
    char folder[EMU_POSIX_PATH_SIZE];
    ASSERT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, folder, sizeof folder), MAC_NO_ERR);
    // The process id keeps test runs that go on at the same time from sharing a file.
    std::string name = "resources_" + std::to_string(getpid()) + ".res";
    std::string path = std::string(folder) + "/" + name;
    {
        // The inner scope closes the stream, so the whole image is written out before the module
        // is loaded.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    PathCacheFlush();
    HMODULE module = LoadLibraryEx(name.c_str(), 0, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, 0u);
    // The locale chooses between the two copies of block 1. It changes below while the module
    // stays loaded, so it takes effect at the time of the LoadString call.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    char text[32];
    EXPECT_EQ(LoadString(module, 1, text, sizeof text), 3);
    EXPECT_STREQ(text, "One");
    // Three bytes hold two characters and the terminator, and the result counts only the
    // characters. With a size of 1 just the terminator fits and the result is 0.
    EXPECT_EQ(LoadString(module, 2, text, 3), 2); // cut to the buffer
    EXPECT_STREQ(text, "Tw");
    EXPECT_EQ(LoadString(module, 1, text, 1), 0);
    EXPECT_STREQ(text, "");
    // String 5000 belongs to block 5000 / 16 + 1 = 313, which the image does not have.
    EXPECT_EQ(LoadString(module, 5000, text, sizeof text), 0);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(LoadString(module, 1, text, sizeof text), 4);
    EXPECT_STREQ(text, "Eins");
    unsetenv("LC_ALL");
    EmuResource logo;
    // A type can be given as a number in the pointer or as the text "#10", and names match
    // regardless of case. A specific language must match exactly, so 1031 fails below.
    EXPECT_TRUE(FindResourceLang(module, reinterpret_cast<const char*>(10), "logo", RESOURCE_LANGUAGE_ANY, &logo));
    EXPECT_EQ(logo.size, 3u);
    EXPECT_TRUE(FindResourceLang(module, "#10", "LOGO", 1033, &logo));
    EXPECT_FALSE(FindResourceLang(module, "#10", "LOGO", 1031, &logo));
    EXPECT_TRUE(FreeLibrary(module));
    std::remove(path.c_str());

    // Every cut of the image is refused or read within its bytes.
    for (std::size_t cut = 0; cut < image.size(); ++cut)
        EmuFindResourceInImage(image.data(), static_cast<DWORD>(cut), "#10", "LOGO", RESOURCE_LANGUAGE_ANY, &logo);
    Bytes hostile = image;
    // These are the low bytes of the first entry's header size, which becomes 65535. The position
    // of the next entry follows from that size, so the intact "LOGO" entry further on cannot be
    // found either.
    hostile[4] = 0xFF; // a header size far past the end
    hostile[5] = 0xFF;
    EXPECT_FALSE(EmuFindResourceInImage(hostile.data(), static_cast<DWORD>(hostile.size()), "#10", "LOGO",
                                        RESOURCE_LANGUAGE_ANY, &logo));
}
