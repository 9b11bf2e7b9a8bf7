// mxtool crc32 FILE and mxtool sha1 FILE: the checksums the archives use, in lower-case hex.
#include <cstdio>

#include "base/crc32.h"
#include "base/sha1.h"
#include "command.h"

namespace
{
// Feeds the file through fn in pieces; false when it cannot be read.
template <typename Fn>
bool sFeedFile(const char* path, Fn fn)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    // Static storage keeps these 64 KiB off the stack. Each instantiation of the template has its
    // own buffer, and fn must finish with the bytes before it returns, since the next read
    // overwrites them.
    static unsigned char buffer[65536];
    std::size_t n;
    // A zero count ends the loop both at end of file and on a read error, so ferror tells them
    // apart, and must do so before fclose. An empty file never calls fn and still succeeds.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        fn(buffer, std::uint32_t(n));
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

int sFail(const char* command, int argc)
{
    std::fprintf(stderr, "mxtool %s: %s\n", command, argc != 2 ? "usage: FILE" : "cannot read the file");
    return 1;
}

int sCrc32(int argc, char** argv)
{
    std::uint32_t crc = ZCrc32(nullptr, 0, nullptr, ZCRC32_START);
    // The count is tested first, so argv[1] is opened only when a file was named.
    if (argc != 2 ||
        !sFeedFile(argv[1], [&](const unsigned char* p, std::uint32_t n) { ZCrc32(p, n, &crc, ZCRC32_FEED); }))
        return sFail("crc32", argc);
    std::printf("%08x\n", ZCrc32(nullptr, 0, &crc, ZCRC32_FINISH));
    return 0;
}

int sSha1(int argc, char** argv)
{
    ZSha1Context context;
    ZSha1Init(&context);
    if (argc != 2 ||
        !sFeedFile(argv[1], [&](const unsigned char* p, std::uint32_t n) { ZSha1Update(&context, p, n); }))
        return sFail("sha1", argc);
    std::uint8_t digest[ZSHA1_DIGEST_SIZE];
    ZSha1Final(&context, digest);
    // Two digits a byte keep leading zeros: 10 prints as 0a.
    for (std::uint8_t b : digest)
        std::printf("%02x", b);
    std::printf("\n");
    return 0;
}
} // namespace

MX_COMMAND(crc32, "crc32", "crc32 FILE", sCrc32);
MX_COMMAND(sha1, "sha1", "sha1 FILE", sSha1);
