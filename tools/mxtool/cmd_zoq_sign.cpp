// Signing an archive with a private key file, and checking a signature with
// the game's own check. The signature block follows the archive's end.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "base/sha1.h"
#include "base/signature.h"
#include "host_path.h"
#include "platform/win32/kernel_object.h"
#include "tool_files.h"
#include "zoq_sign.h"

namespace
{

// Prints nothing, unlike the opener of the other zoq commands; both callers add their own message.
// Null covers a path ZoqWinPath rejects as well as an archive that does not open.
HZARCHIVE sOpenArchive(const char* path)
{
    std::string win = ZoqWinPath(path);
    HZARCHIVE archive = nullptr;
    if (win.empty() || !ZFileOpenArchive(win.c_str(), 0, 0, &archive))
        return nullptr;
    return archive;
}

// With needPrivate, a file that parses but holds only a public key is refused. Verifying needs
// just the modulus and exponent, so it accepts either kind.
bool sLoadKey(const char* path, ZSignatureKey* key, bool needPrivate)
{
    std::string text;
    if (!MxReadFile(path, &text) || !ZSignatureParseKey(text.c_str(), key))
        return false;
    return !needPrivate || key->privateLength > 0;
}
} // namespace

// Hashes the archive's own bytes, signs the digest and writes the mark and signature directly
// behind them. Example: with start 512 and size 1000, bytes 512 to 1511 are hashed, the mark goes
// to 1512, the signature to 1516, and the file ends at 1516 + n.
int ZoqSign(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: mxtool zoq sign ARCHIVE KEYFILE\n");
        return 2;
    }
    ZSignatureKey key;
    // The key is checked before the archive is touched, so a wrong key file changes nothing.
    if (!sLoadKey(argv[3], &key, true))
    {
        std::fprintf(stderr, "mxtool zoq sign: %s is no private key file\n", argv[3]);
        return 1;
    }
    HZARCHIVE archive = sOpenArchive(argv[2]);
    DWORD start = 0, size = 0;
    if (!archive || !ZFileGetArchiveExtent(archive, &start, &size))
    {
        std::fprintf(stderr, "mxtool zoq sign: cannot open archive %s\n", argv[2]);
        return 1;
    }
    ZFileCloseArchive(archive);

    // Opening with in and out together keeps the existing contents; out alone would truncate the
    // archive.
    std::fstream file(argv[2], std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> bytes(size);
    file.seekg(start);
    if (!file.read(bytes.data(), static_cast<std::streamsize>(size)))
    {
        std::fprintf(stderr, "mxtool zoq sign: %s is shorter than its archive\n", argv[2]);
        return 1;
    }
    ZSha1Context sha1;
    ZSha1Init(&sha1);
    // Only the extent is hashed, so an earlier signature block behind it does not affect the
    // digest and an archive can be signed again.
    ZSha1Update(&sha1, bytes.data(), size);
    std::uint8_t digest[ZSHA1_DIGEST_SIZE];
    ZSha1Final(&sha1, digest);

    const std::uint32_t n = key.modulusLength;
    std::uint8_t signature[ZSIGNATURE_KEY_BYTES] = {};
    ZSignatureSignDigest(digest, key, signature);

    file.clear();
    // The seek is also required between reading and writing on the same file stream.
    file.seekp(std::streamoff(start) + size);
    file.write(ZSIGNATURE_MARK, 4);
    file.write(reinterpret_cast<const char*>(signature), n);
    // Closing flushes the buffered signature before the file is resized, and a failed flush sets
    // the stream state tested below.
    file.close();
    // Whatever followed an earlier block goes; the file ends with the new one.
    std::error_code ec;
    std::filesystem::resize_file(argv[2], std::uintmax_t(start) + size + 4 + n, ec);
    if (!file || ec)
    {
        std::fprintf(stderr, "mxtool zoq sign: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// Exit status is 0 for a valid signature, 1 for a bad key file, an archive that does not open or a
// failed check, and 2 for wrong usage.
int ZoqVerify(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: mxtool zoq verify ARCHIVE [PUBKEY]\n");
        return 2;
    }
    ZSignatureKey key;
    bool ownKey = argc >= 4;
    if (ownKey && !sLoadKey(argv[3], &key, false))
    {
        std::fprintf(stderr, "mxtool zoq verify: %s is no key file\n", argv[3]);
        return 1;
    }
    HZARCHIVE archive = sOpenArchive(argv[2]);
    if (!archive)
    {
        std::fprintf(stderr, "mxtool zoq verify: cannot open archive %s\n", argv[2]);
        return 1;
    }
    int result = 0;
    // key is filled in only when a key file was given, so it may be read only on that branch. The
    // other call takes no key from here.
    BOOL valid = ownKey ? ZFileAuthenticateArchiveEx(archive, &result, key.modulus, key.modulusLength,
                                                     key.exponent, key.exponentLength)
                        : ZFileAuthenticateArchive(archive, &result);
    ZFileCloseArchive(archive);
    if (!valid)
    {
        std::fprintf(stderr, "mxtool zoq verify: %s: the signature is missing or wrong\n", argv[2]);
        return 1;
    }
    std::printf("%s: signature valid\n", argv[2]);
    return 0;
}
