// mxtool res build SOURCE OUT and mxtool res list FILE: the user-interface resource image from
// our source format (tools/res/res_writer.h), and every resource of an image by type, name and
// language.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "platform/module.h"
#include "res_writer.h"
#include "tool_files.h"

namespace
{
// Returns 2, which keeps a mistyped command apart from the 1 that sList returns for a bad file.
int sUsage()
{
    std::fprintf(stderr, "usage: mxtool res build SOURCE OUT | mxtool res list FILE\n");
    return 2;
}

// Handed to MxBuildImageFile as a callback. The image is assigned only once the parse has
// succeeded, so a source error leaves it untouched.
bool sBuild(std::string_view source, std::vector<std::uint8_t>* image, std::string* error)
{
    std::vector<ResString> strings;
    if (!ResParseSource(source, &strings, error))
        return false;
    *image = ResBuildImage(strings);
    return true;
}

int sList(const char* path)
{
    std::string bytes;
    if (!MxReadFile(path, &bytes))
    {
        std::fprintf(stderr, "mxtool res: cannot read %s\n", path);
        return 1;
    }
    // Tested before the copy below; a file of exactly EMU_RESOURCE_IMAGE_MAX bytes still passes.
    if (bytes.size() > EMU_RESOURCE_IMAGE_MAX)
    {
        std::fprintf(stderr, "mxtool res: %s is larger than a resource image can be\n", path);
        return 1;
    }
    const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
    std::string listing;
    const bool whole = ResListImage(image, &listing);
    // Printed before the result is tested, so a damaged image still shows what was listed, on
    // stdout apart from the error.
    std::fputs(listing.c_str(), stdout);
    if (!whole)
    {
        std::fprintf(stderr, "mxtool res: %s is damaged after the resources listed\n", path);
        return 1;
    }
    return 0;
}

int sRes(int argc, char** argv)
{
    // The count is tested first, so argv[1] is read only when present: "build SOURCE OUT" gives
    // argc 4, "list FILE" gives 3.
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return MxBuildImageFile("res", argv[2], argv[3], sBuild);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return sList(argv[2]);
    return sUsage();
}
} // namespace

MX_COMMAND(res, "res", "res build SOURCE OUT | res list FILE (user-interface resource images)", sRes);
