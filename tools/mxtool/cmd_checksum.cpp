// mxtool crc32 FILE and mxtool sha1 FILE: the checksums the archives use, in lower-case hex.
#include <cstdio>
#include <vector>
#include <zlib.h>

#include "command.h"

namespace
{
bool sReadAll(const char* path, std::vector<unsigned char>* data)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data->insert(data->end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

int sCrc32(int argc, char** argv)
{
    std::vector<unsigned char> data;
    if (argc != 2 || !sReadAll(argv[1], &data))
    {
        std::fprintf(stderr, "mxtool crc32: %s\n", argc != 2 ? "usage: crc32 FILE" : "cannot read the file");
        return 1;
    }
    unsigned long crc = crc32(crc32(0, nullptr, 0), data.data(), uInt(data.size()));
    std::printf("%08lx\n", crc);
    return 0;
}

int sSha1(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "mxtool sha1: SHA-1 is not built yet\n");
    return 1;
}
} // namespace

MX_COMMAND(crc32, "crc32", "crc32 FILE", sCrc32);
MX_COMMAND(sha1, "sha1", "sha1 FILE", sSha1);
