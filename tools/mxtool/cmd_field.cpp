// mxtool field build SOURCE OUT.vr and mxtool field check FILE.vr: expanding-field
// files from our text source (tools/field/field_writer.h), checked as the game checks them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "tool_files.h"
#include "field_writer.h"
#include "tables/expanding_field.h"

namespace
{
int sUsage()
{
    std::fputs("usage: mxtool field build SOURCE OUT.vr | mxtool field check FILE.vr\n", stderr);
    return 2;
}


int sRun(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return MxBuildImageFile("field", argv[2], argv[3], FieldBuild);
    if (argc == 3 && std::strcmp(argv[1], "check") == 0)
    {
        std::string bytes;
        if (!MxReadFile(argv[2], &bytes))
            return std::fprintf(stderr, "mxtool field: cannot read %s\n", argv[2]), 1;
        const char* reason = nullptr;
        if (!FieldCheckImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &reason))
            return std::fprintf(stderr, "mxtool field: %s: %s\n", argv[2], reason), 1;
        std::printf("%s: %zu rows\n", argv[2], (bytes.size() - FIELD_HEADER_SIZE) / FIELD_COLUMNS);
        return 0;
    }
    return sUsage();
}
} // namespace

MX_COMMAND(field, "field", "field build SOURCE OUT.vr | field check FILE.vr", sRun);
