// mxtool field build SOURCE OUT.vr and mxtool field check FILE.vr: expanding-field
// files from our text source (tools/field/field_writer.h), checked as the game checks them.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command.h"
#include "field_writer.h"
#include "tables/expanding_field.h"

namespace
{
int sUsage()
{
    std::fputs("usage: mxtool field build SOURCE OUT.vr | mxtool field check FILE.vr\n", stderr);
    return 2;
}

bool sRead(const char* path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int sRun(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
    {
        std::string source, error;
        std::vector<std::uint8_t> image;
        if (!sRead(argv[2], &source))
            return std::fprintf(stderr, "mxtool field: cannot read %s\n", argv[2]), 1;
        if (!FieldBuild(source, &image, &error))
            return std::fprintf(stderr, "mxtool field: %s: %s\n", argv[2], error.c_str()), 1;
        std::FILE* out = std::fopen(argv[3], "wb");
        bool ok = out && std::fwrite(image.data(), 1, image.size(), out) == image.size();
        if (out && std::fclose(out) != 0)
            ok = false;
        if (!ok)
            return std::fprintf(stderr, "mxtool field: cannot write %s\n", argv[3]), 1;
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "check") == 0)
    {
        std::string bytes;
        if (!sRead(argv[2], &bytes))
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
