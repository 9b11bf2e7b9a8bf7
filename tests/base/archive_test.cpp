// The file unit over archives our writer builds: opening, lookup, the search
// list, loose files, seeking, and the read path with its damage checks.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "base/archive/archive.h"
#include "base/archive/archive_internal.h"
#include "base/signature.h"
#include "host_path.h"
#include "platform/win32/kernel_object.h"
#include "platform/path.h"
#include "platform/sync.h"
#include "support/python_oracle.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "zoq_writer.h"

namespace
{
// The seed alone fixes the bytes, so a test can call this again with the same arguments to get the
// expected data instead of keeping a copy. Compressible data draws on a small alphabet and shrinks
// well; the other kind is raw generator output that a compressor cannot shorten.
std::vector<BYTE> sBytes(std::size_t size, unsigned seed, bool compressible = true)
{
    std::mt19937 gen(seed);
    std::vector<BYTE> data(size);
    // The literal has 20 characters and its closing NUL, so an index of 0 to 20 stays inside it
    // and some bytes come out as 0. Positions 0, 97, 194 and so on are raised by one, which varies
    // the text a little.
    for (std::size_t i = 0; i < size; ++i)
        data[i] = compressible ? BYTE("archive sector text "[gen() % 21] + (i % 97 == 0)) : BYTE(gen());
    return data;
}

ZoqWriterFile sFile(std::string name, std::vector<BYTE> data)
{
    ZoqWriterFile f;
    f.name = std::move(name);
    f.data = std::move(data);
    return f;
}

// Files made behind the platform layer's back: its path cache must look again.
void sWrite(const std::string& path, const std::vector<BYTE>& bytes)
{
    {
        // The inner block ends the stream's life before the cache flush, so the bytes are written
        // out and the file is closed by the time a path is looked up again.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    PathCacheFlush();
}

// A failed build is recorded with the writer's message but does not stop the test, since a
// function that returns a value cannot use ASSERT. The caller then goes on with whatever bytes the
// writer left.
std::vector<BYTE> sBuild(const std::vector<ZoqWriterFile>& files, const ZoqWriterOptions& options)
{
    std::vector<BYTE> bytes;
    std::string error;
    EXPECT_TRUE(ZoqBuildArchive(files, options, &bytes, &error)) << error;
    return bytes;
}

// Rewrites one field (0 offset, 1 stored size, 2 size, 3 flags) of a block entry of an archive at 0.
void sPatchBlock(std::vector<BYTE>& bytes, DWORD index, DWORD field, DWORD value)
{
    ZOQHeader h;
    // The header is looked for at the very start and the table offset is used as an index into the
    // vector, hence the need for an archive at 0. ASSERT leaves only this helper, not the test
    // that called it.
    ASSERT_TRUE(ZFileParseHeader(bytes, &h));
    BYTE* table = &bytes[h.blockTableOffset];
    const DWORD key = ZFileHashString(ZOQ_BLOCK_TABLE_KEY_NAME, ZOQ_HASH_KEY);
    const DWORD size = h.blockTableEntries * ZOQ_BLOCK_ENTRY_DISK_SIZE;
    // The cipher carries state from word to word, so one field cannot be changed in place: the
    // words after it would decrypt wrongly. The whole table is decrypted, changed and encrypted
    // again with the same key. Index 0 with field 2 changes the bytes at 8 to 11, the size of the
    // first block. The index is not checked against the entry count.
    ZFileDecryptBlock(table, size, key);
    ZFileWriteU32(table + index * ZOQ_BLOCK_ENTRY_DISK_SIZE + field * 4, value);
    ZFileEncryptBlock(table, size, key);
}

// Each test leaves the unit as it found it.
class ArchiveTest : public testing::Test
{
  protected:
    // Runs after a failed ASSERT too, so the process-wide settings go back to their defaults for
    // the next test. Archives are closed first, as the last two checks expect both global lists to
    // be empty; a file handle that a test forgot shows up here.
    void TearDown() override
    {
        for (HZARCHIVE a : archives)
            ZFileCloseArchive(a);
        ZFileSetSearchFlags(0);
        ZFileSetBasePath("");
        ZFileSetErrorMode(ZFILE_ERROR_MODE_REPORT, nullptr);
        EXPECT_EQ(ZFileState().files, nullptr) << "a test left a file open";
        EXPECT_EQ(ZFileState().archives, nullptr);
    }

    // Writes the bytes to the test's own folder and opens them. The archive joins the list that
    // TearDown closes, so a test needs Close only to end it early. The same name used twice
    // rewrites the file under the archive opened before, so archives that are read side by side
    // need different names. A failed open gives null, which callers should check before use.
    HZARCHIVE Open(const std::vector<BYTE>& bytes, LONG priority = 100, const char* name = "a.zoq")
    {
        std::string path = dir.file(name);
        sWrite(path, bytes);
        HZARCHIVE archive = nullptr;
        EXPECT_TRUE(ZFileOpenArchive(ZoqWinPath(path).c_str(), priority, 0, &archive))
            << std::hex << GetLastError();
        if (archive)
            archives.push_back(archive);
        return archive;
    }

    void Close(HZARCHIVE archive)
    {
        // The handle leaves the list before it is closed, or TearDown would close it a second
        // time.
        std::erase(archives, archive);
        ZFileCloseArchive(archive);
    }

    TempDir dir;
    std::vector<HZARCHIVE> archives;
};

// Loads a file whole and copies it out, so the loader's buffer is released here and no caller owns
// it. A failure and an empty file both give an empty vector; only the error tells them apart,
// being 0 after success. Tests that expect a refusal must therefore check the error as well.
std::vector<BYTE> sLoad(HZARCHIVE archive, const char* name, DWORD* error = nullptr)
{
    void* data = nullptr;
    DWORD size = 0;
    // Clears an error left by an earlier call, so that the code handed back belongs to this load.
    SetLastError(0);
    if (!ZFileLoadFileEx(archive, name, &data, &size, 0, 0, nullptr))
    {
        if (error)
            *error = GetLastError();
        return {};
    }
    std::vector<BYTE> out(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
    ZFileUnloadFile(data);
    if (error)
        *error = 0;
    return out;
}

// Reads the whole file in pieces of the given sizes, cycling through them.
std::vector<BYTE> sReadInPieces(HZFILE file, std::vector<DWORD> pieces, bool* ok)
{
    std::vector<BYTE> out;
    *ok = true;
    const DWORD size = ZFileGetFileSize(file, nullptr);
    for (std::size_t i = 0; out.size() < size; ++i)
    {
        // The last piece is cut to what remains, because a read that runs past the end fails even
        // when it delivers bytes. With 957 bytes left and a piece of 3000, 957 are asked for.
        DWORD want = std::min<DWORD>(pieces[i % pieces.size()], size - DWORD(out.size()));
        std::vector<BYTE> piece(want);
        DWORD got = 0;
        if (!ZFileReadFile(file, piece.data(), want, &got, nullptr))
        {
            *ok = false;
            break;
        }
        EXPECT_EQ(got, want);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}
} // namespace

TEST(ArchiveFormat, CipherRoundTripLeavesTrailingBytesAlone)
{
    // The sizes lie on both sides of the 4-byte word the cipher works in. Of 7 bytes only the
    // first 4 are enciphered, as 7 / 4 * 4 is 4, and bytes 4 to 6 must stay as they were; of 4098
    // the last 2 stay.
    for (DWORD size : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 4098u})
    {
        std::vector<BYTE> plain = sBytes(size, size, false);
        std::vector<BYTE> data = plain;
        ZFileEncryptBlock(data.data(), size, 0x1234u + size);
        for (DWORD i = size / 4 * 4; i < size; ++i)
            EXPECT_EQ(data[i], plain[i]) << size;
        // Only from two words up is the data also required to change; shorter blocks are held to
        // the round trip alone.
        if (size >= 8)
        {
            EXPECT_NE(data, plain);
        }
        ZFileDecryptBlock(data.data(), size, 0x1234u + size);
        EXPECT_EQ(data, plain) << size;
    }
}

TEST(ArchiveFormat, NameHashing)
{
    // Case folding must hold in each row of the crypt table, as each row gives a separate kind of
    // hash. The two slashes stay distinct, so a name written with forward slashes is another name
    // to the hash table.
    for (DWORD t = 0; t < ZOQ_CRYPT_ROWS; ++t)
    {
        EXPECT_EQ(ZFileHashString("data\\global\\excel\\Armor.txt", t),
                  ZFileHashString("DATA\\GLOBAL\\EXCEL\\ARMOR.TXT", t));
        EXPECT_NE(ZFileHashString("data\\a", t), ZFileHashString("data/a", t));
        EXPECT_EQ(ZFileHashString(nullptr, t), ZFileHashString("", t));
    }
    // Only a-z fold: bytes above 127 keep their case.
    EXPECT_NE(ZFileHashString("\xe9", ZOQ_HASH_NAME_A), ZFileHashString("\xc9", ZOQ_HASH_NAME_A));
    // A file's key comes from its last component, the part after the last backslash or colon. In
    // the third name both marks occur twice, and only "e" counts.
    EXPECT_EQ(ZFileHashFileKey("data\\global\\x.bin"), ZFileHashString("x.bin", ZOQ_HASH_KEY));
    EXPECT_EQ(ZFileHashFileKey("c:\\x.bin"), ZFileHashString("x.bin", ZOQ_HASH_KEY));
    EXPECT_EQ(ZFileHashFileKey("a:b\\c:d\\e"), ZFileHashString("e", ZOQ_HASH_KEY));
    // The five rows differ.
    const DWORD* table = ZFileGetCryptTable();
    // The table is flat, with 256 words per row, so the word in row r and column c is at r * 256 +
    // c. Equal words here would hint that rows were filled from the same values.
    EXPECT_NE(table[0], table[256]);
    EXPECT_NE(table[256 * 3 + 7], table[256 * 4 + 7]);
}

// Every archive ever written depends on these values: the crypt table, the name hashes and
// the cipher, fixed here from a separate Python rendering of the algorithms.
TEST(ArchiveFormat, KnownAnswers)
{
    const DWORD* table = ZFileGetCryptTable();
    // The three columns are words 0, 1 and 255 of a row. The table is filled column by column
    // across the rows from one running generator, so the first and last words catch a wrong fill
    // order as well as a wrong seed.
    const DWORD rows[ZOQ_CRYPT_ROWS][3] = {{0xA9EE794Fu, 0x10F680C0u, 0xCDB38F59u},
                                           {0x01336ACBu, 0xCA6CD109u, 0x4B0C7BFCu},
                                           {0xCAC78E6Eu, 0x7375AA24u, 0x20DF7C80u},
                                           {0xA9CBB792u, 0x3158F5BEu, 0x4E5C0637u},
                                           {0xA5D85D27u, 0x45DFABA4u, 0xA6ED8986u}};
    for (std::size_t row = 0; row < ZOQ_CRYPT_ROWS; ++row)
    {
        EXPECT_EQ(table[row * 256 + 0], rows[row][0]) << row;
        EXPECT_EQ(table[row * 256 + 1], rows[row][1]) << row;
        EXPECT_EQ(table[row * 256 + 255], rows[row][2]) << row;
    }
    struct Name
    {
        const char* name;
        DWORD hash[4]; // slot, name A, name B, key
    };
    const Name names[] = {
        {"data\\global\\excel\\Armor.txt", {0x3AFA6757u, 0x2E980B49u, 0xDD64404Cu, 0x79F512EBu}},
        {ZOQ_HASH_TABLE_KEY_NAME, {0x862FF7C4u, 0x52565006u, 0x93918B10u, 0xA80526C7u}},
        {ZOQ_BLOCK_TABLE_KEY_NAME, {0x67B89762u, 0xB646DC51u, 0x7ACFB404u, 0x5369F960u}},
        {ZOQ_ATTRIBUTES_NAME, {0xFA22692Bu, 0x52B7FBD7u, 0xC0646313u, 0x57A57A5Du}},
    };
    for (const Name& n : names)
        for (DWORD t = 0; t < 4; ++t)
            EXPECT_EQ(ZFileHashString(n.name, t), n.hash[t]) << n.name << " type " << t;
    BYTE block[16];
    for (int i = 0; i < 16; ++i)
        block[i] = BYTE(i);
    // The sixteen bytes are enciphered as one chain of four words, so a mistake in how the state
    // is carried on shows from the second word onwards. The result is compared as words read back
    // from the bytes.
    ZFileEncryptBlock(block, sizeof block, 0xC0FFEE11u);
    const DWORD cipher[4] = {0xA606FFF4u, 0x4C4EA3E5u, 0xE60E2F84u, 0xFEECD898u};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ZFileReadU32(block + 4 * i), cipher[i]) << i;
}

TEST(ArchiveFormat, LookupProbe)
{
    const char* name = "units\\monster.dat";
    const DWORD a = ZFileHashString(name, ZOQ_HASH_NAME_A);
    const DWORD b = ZFileHashString(name, ZOQ_HASH_NAME_B);
    const std::size_t entries = 8;
    // The mask picks a start slot only because the entry count is a power of two: with 8 entries
    // it keeps the low 3 bits of the hash.
    const std::size_t start = ZFileHashString(name, ZOQ_HASH_SLOT) & (entries - 1);
    // Cases give slots as distances from the start slot, so they hold wherever the name happens to
    // hash. If the start were slot 5, distance 7 would land in slot 4, since 12 % 8 is 4.
    auto at = [&](std::size_t k) { return (start + k) % entries; };
    const ZOQHashEntry empty{0, 0, 0, 0, 0, ZOQ_HASH_EMPTY};
    const ZOQHashEntry other{1, 2, 0, 0, 0, 5};

    // One table to probe and the slot it must yield. In the entries the first two values are the
    // name hashes, the third is the locale and the last is the block index or one of the empty and
    // deleted marks. A deleted slot may still hold the right hashes and must not match, yet the
    // probe goes on past it. A neutral match has to be remembered while the probe looks on for the
    // exact locale.
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::size_t, ZOQHashEntry>> slots; // offset from the start slot
        WORD locale;
        std::int64_t want; // offset from the start slot, -1 none
    };
    const std::vector<Case> cases = {
        {"direct hit", {{0, {a, b, 0, 0, 0, 1}}}, 0, 0},
        {"past other names and a deleted slot",
         {{0, other}, {1, {a, b, 0, 0, 0, ZOQ_HASH_DELETED}}, {2, {a, b, 0, 0, 0, 3}}},
         0,
         2},
        {"an empty slot stops the probe", {{1, {a, b, 0, 0, 0, 1}}}, 0, -1},
        {"locale 0 asked: the other locale is no match",
         {{0, {a, b, 0x409, 0, 0, 1}}, {1, {a, b, 0, 0, 0, 2}}},
         0,
         1},
        {"exact locale wins over neutral", {{0, {a, b, 0, 0, 0, 1}}, {1, {a, b, 0x407, 0, 0, 2}}}, 0x407, 1},
        {"neutral serves another locale", {{0, {a, b, 0, 0, 0, 1}}, {1, other}}, 0x407, 0},
        {"wraps past the last slot",
         {{0, other},
          {1, other},
          {2, other},
          {3, other},
          {4, other},
          {5, other},
          {6, other},
          {7, {a, b, 0, 0, 0, 4}}},
         0,
         7},
        {"a full table without the name ends",
         {{0, other}, {1, other}, {2, other}, {3, other}, {4, other}, {5, other}, {6, other}, {7, other}},
         0,
         -1},
    };
    for (const Case& c : cases)
    {
        // Slots that a case does not name stay empty and so end the probe. The two cases that fill
        // all 8 slots have no such stop, and the probe must end by itself after one round.
        std::vector<ZOQHashEntry> table(entries, empty);
        for (auto& [k, e] : c.slots)
            table[at(k)] = e;
        std::int64_t got = ZFileLookupHash(table, name, c.locale, 0);
        EXPECT_EQ(got, c.want < 0 ? -1 : std::int64_t(at(std::size_t(c.want)))) << c.what;
    }
    // With no entries there is no slot to start from, so the lookup must give up before it masks
    // or indexes.
    EXPECT_EQ(ZFileLookupHash({}, name, 0, 0), -1);
}

// Every layout option and the sizes around the sector size, read whole and in odd pieces.
std::vector<BYTE> sFromHex(const char* hex)
{
    std::vector<BYTE> bytes;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes.push_back(BYTE(std::stoi(std::string(p, 2), nullptr, 16)));
    return bytes;
}

// Digits are lower case, like the stored fixture and Python's hex(), because the results are
// compared as text. Comparing hex strings rather than vectors also gives a readable failure.
std::string sToHex(const std::vector<BYTE>& bytes)
{
    std::string hex;
    char two[3];
    for (BYTE b : bytes)
    {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

// The files of the fixed archive: one below a sector, one across two.
std::vector<ZoqWriterFile> sFixtureFiles()
{
    std::vector<BYTE> pattern(700);
    // The values repeat every 251 bytes, which does not divide the sector size. Byte 0 is 0 while
    // byte 512, the first of the second sector, is 3584 % 251 = 70, so sectors that are swapped or
    // read twice are noticed.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = BYTE(i * 7 % 251);
    std::vector<ZoqWriterFile> files = {sFile("readme.txt", {'M', 'o', 'r', 'v', 'e', 'x', '\n'}),
                                        sFile("data\\global\\pattern.bin", pattern)};
    files[0].fileTime = {0x89ABCDEFu, 0x01D00000u};
    files[1].fileTime = {0x01234567u, 0x01D10000u};
    return files;
}

// Shift 0 gives 512-byte sectors, so the 700-byte file needs two: 512 bytes and 188. With no
// compression the result does not hang on a compressor's output, and Python needs only the cipher
// to read it. The fixed key mixes the file's offset and size into the key from its name, which the
// script repeats.
ZoqWriterOptions sFixtureOptions()
{
    ZoqWriterOptions options;
    options.sectorShift = 0;
    options.blockMethod = 0;
    options.encrypt = true;
    options.fixKey = true;
    options.attributes = true;
    options.hashEntries = 4;
    return options;
}

// The reader takes the stored bytes, and the writer still makes them: a change of a format
// constant, of the cipher or of the layout breaks archives already written.
TEST_F(ArchiveTest, FixedArchiveBytes)
{
    const std::vector<BYTE> fixed = sFromHex(kFixtureArchiveHex);
    // Checks the writer against the stored bytes; the loads below check the reader on the stored
    // bytes, not on what was just built. A fault shared by reader and writer thus cannot cancel
    // itself out.
    EXPECT_EQ(sToHex(sBuild(sFixtureFiles(), sFixtureOptions())), kFixtureArchiveHex);
    ASSERT_FALSE(fixed.empty());
    HZARCHIVE archive = Open(fixed);
    ASSERT_NE(archive, nullptr);
    for (const ZoqWriterFile& f : sFixtureFiles())
        EXPECT_EQ(sLoad(archive, f.name.c_str()), f.data) << f.name;
}

// Python's own rendering of the layout, the crypt table, the name hashes and the cipher reads
// both files out of the fixed bytes, so the fixture holds what the format says, not only what
// our reader and writer agree on.
TEST_F(ArchiveTest, FixedArchiveReadsBackInPython)
{
    // The script walks the whole hash table and compares the two name hashes, so it checks the
    // entries but not the probe order. Each sector has its own key, the file key plus the sector
    // number: for the 700-byte file, bytes 0 to 511 use the key itself and 512 to 699 the key plus
    // 1. Its asserts on the magic and the size make the run fail rather than print wrong data.
    const std::string script = std::string("import struct\nb = bytes.fromhex('") + kFixtureArchiveHex + R"py(')
M = 0xFFFFFFFF
T = [0] * 1280
s = 0x4D58325A
def step():
    global s
    s = (s * 1103515245 + 12345) % 0x7FFFFFFF
    return s
for i in range(256):
    for r in range(5):
        hi = (step() << 16) & M
        T[r * 256 + i] = hi | (step() & 0xFFFF)
def h(name, t):
    a, c = 0x3C6EF372, 0xA54FF53A
    for ch in name.encode('latin1'):
        ch = ch - 32 if 97 <= ch <= 122 else ch
        a = ((a + c) & M) ^ T[t * 256 + ch]
        c = (ch + a + c * 37 + 0x9E37) & M
    return a
def dec(data, key):
    acc, out = 0x6A09E667, b''
    for i in range(0, len(data) // 4 * 4, 4):
        acc = (acc + T[1024 + (key & 0xFF)]) & M
        p = int.from_bytes(data[i:i + 4], 'little') ^ ((key + acc) & M)
        out += p.to_bytes(4, 'little')
        acc = (p + acc * 33 + 3) & M
        key = ((((~key << 21) & M) + 0x11111111) & M) | (key >> 11)
    return out + data[len(out):]
magic, _, size, _, shift, _, hashAt, blockAt, hashes, blocks = struct.unpack('<IIIHBBIIII', b[:32])
assert magic == 0x1A514F5A and size == len(b)
sector = 512 << shift
table = dec(b[hashAt:hashAt + 16 * hashes], h('(zoq hash index)', 3))
block = dec(b[blockAt:blockAt + 16 * blocks], h('(zoq block index)', 3))
for name in ['readme.txt', 'data\\global\\pattern.bin']:
    for i in range(hashes):
        a, c, _, _, index = struct.unpack('<IIHHI', table[16 * i:16 * i + 16])
        if (a, c) == (h(name, 1), h(name, 2)):
            at, _, length, flags = struct.unpack('<IIII', block[16 * index:16 * index + 16])
            key = ((h(name.split('\\')[-1], 3) + at) ^ length) & M
            data = b''.join(dec(b[at + k:at + min(length, k + sector)], (key + k // sector) & M)
                            for k in range(0, length, sector))
            print(name, data.hex())
)py";
    bool ok = false;
    const std::string out = RunPython(script, &ok);
    ASSERT_TRUE(ok) << out;
    std::string want;
    // Built in the shape the script prints: the name, a space, the data in hex and a newline, one
    // line per file in the same order. A file the script could not find leaves its line out and
    // fails the compare.
    for (const ZoqWriterFile& f : sFixtureFiles())
        want += f.name + " " + sToHex(f.data) + "\n";
    EXPECT_EQ(out, want);
}

// The signature over the fixed archive with the test key, worked out apart from our big numbers:
// our check takes it, and our signing tool makes the same bytes.
TEST_F(ArchiveTest, FixedArchiveSignature)
{
    std::vector<BYTE> signedBytes = sFromHex(kFixtureArchiveHex);
    const std::vector<BYTE> signature = sFromHex(kFixtureSignatureHex);
    ASSERT_EQ(signature.size(), ZSIGNATURE_KEY_BYTES);
    // A signed archive is the archive's bytes, a 4-byte mark and then the signature, with nothing
    // between them or after.
    signedBytes.insert(signedBytes.end(), ZSIGNATURE_MARK, ZSIGNATURE_MARK + 4);
    signedBytes.insert(signedBytes.end(), signature.begin(), signature.end());
    // The environment variable is tested before use because a std::string must not be built from a
    // null pointer. Without the variable the path starts at the root, and the key is then not
    // expected to be found.
    const std::string keys =
        std::string(std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : "") + "/tests/keys/";
    ZSignatureKey key;
    ASSERT_TRUE(ZSignatureParseKey(SlurpFile(keys + "test_signing_key_public.txt").c_str(), &key));

    HZARCHIVE archive = Open(signedBytes, 100, "signed.zoq");
    ASSERT_NE(archive, nullptr);
    int result = 0;
    EXPECT_TRUE(ZFileAuthenticateArchiveEx(archive, &result, key.modulus, key.modulusLength, key.exponent,
                                           key.exponentLength));
    EXPECT_EQ(result, ZSIGNATURE_RESULT_VALID);
    Close(archive);

    // Flips the lowest bit of the last byte, which lies in the signature, not in the archive. The
    // archive must still open, as opening does not check the signature; only the authentication
    // fails.
    signedBytes.back() ^= 1;
    archive = Open(signedBytes, 100, "damaged.zoq");
    ASSERT_NE(archive, nullptr);
    EXPECT_FALSE(ZFileAuthenticateArchiveEx(archive, &result, key.modulus, key.modulusLength, key.exponent,
                                            key.exponentLength));
    Close(archive);

    sWrite(dir.file("tosign.zoq"), sFromHex(kFixtureArchiveHex));
    ToolRun r = RunMxtool(dir, "zoq sign " + dir.file("tosign.zoq") + " " + keys + "test_signing_key.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    // Sized to the signed archive. Should the tool write fewer bytes, the tail stays 0 and the
    // compare below fails.
    std::vector<BYTE> made(signedBytes.size());
    std::ifstream(dir.file("tosign.zoq"), std::ios::binary)
        .read(reinterpret_cast<char*>(made.data()), std::streamsize(made.size()));
    // The same XOR puts the bit back, so the tool's output is compared with the good signature and
    // not with the damaged one.
    signedBytes.back() ^= 1;
    EXPECT_EQ(sToHex(made), sToHex(signedBytes));
}

TEST_F(ArchiveTest, RoundTripsEveryLayout)
{
    // One way of laying out an archive. The offset is the number of bytes that stand before the
    // header. The mask goes to the writer as its method mask and keeps its default in the rows
    // that do not name one.
    struct Layout
    {
        const char* what;
        DWORD shift;
        DWORD method;
        bool encrypt, fixKey, attributes;
        DWORD offset;
        BYTE mask = 0x02;
    };
    const Layout layouts[] = {
        {"implode blocks, encrypted", 3, ZOQ_BLOCK_METHOD_DCL, true, false, true, 0},
        {"Huffman after implode", 1, ZOQ_BLOCK_METHOD_MULTI, false, false, true, 0, 0x09},
        {"plain", 3, 0, false, false, false, 0},
        {"plain encrypted, 512-byte sectors", 0, 0, true, false, true, 0},
        {"zlib", 3, ZOQ_BLOCK_METHOD_MULTI, false, false, true, 0},
        {"zlib encrypted with fixed keys, after 1024 bytes", 3, ZOQ_BLOCK_METHOD_MULTI, true, true, true, 1024},
        {"zlib, 64 KiB sectors", 7, ZOQ_BLOCK_METHOD_MULTI, true, false, false, 512},
    };
    for (const Layout& l : layouts)
    {
        SCOPED_TRACE(l.what);
        // The shift doubles the 512-byte base: 3 gives 4096 and 7 gives 65536.
        const DWORD ss = ZOQ_BASE_SECTOR_SIZE << l.shift;
        std::vector<ZoqWriterFile> files;
        // An empty file, one byte, one byte to either side of a full sector, whole sectors, and a
        // long file that ends in a partial sector. Even sizes get compressible data and odd ones
        // random data, so a method meets both sectors that shrink and sectors that do not.
        const std::vector<DWORD> sizes = {0, 1, ss - 1, ss, ss + 1, 2 * ss, 3 * 1024 * 1024 + 17};
        for (DWORD size : sizes)
            files.push_back(sFile("dir\\f" + std::to_string(size), sBytes(size, size, size % 2 == 0)));
        ZoqWriterOptions options;
        options.sectorShift = l.shift;
        options.blockMethod = l.method;
        options.encrypt = l.encrypt;
        options.fixKey = l.fixKey;
        options.attributes = l.attributes;
        options.offset = l.offset;
        options.methodMask = l.mask;
        HZARCHIVE archive = Open(sBuild(files, options));
        ASSERT_NE(archive, nullptr);
        // The reader has to find the header behind the leading bytes, and the offsets within the
        // archive count from there.
        EXPECT_EQ(archive->archiveStart, l.offset);
        for (const ZoqWriterFile& f : files)
        {
            SCOPED_TRACE(f.name);
            DWORD error = 0;
            EXPECT_EQ(sLoad(archive, f.name.c_str(), &error), f.data) << std::hex << error;
            HZFILE file = nullptr;
            ASSERT_EQ(ZFileOpenFileEx(archive, f.name.c_str(), 0, &file), ZFILE_FOUND_ARCHIVE);
            // An empty file has no CRC to check, even in an archive that carries attributes.
            EXPECT_EQ(file->crcKnown, l.attributes && !f.data.empty());
            // Two full sectors is an even size and so compressible. Without this check a writer
            // that stored everything raw would pass the round trip unnoticed.
            if (l.method && f.data.size() == 2 * ss)
            {
                EXPECT_LT(file->block->storedSize, f.data.size() * 3 / 4) << "the sectors went through the method";
            }
            bool ok = false;
            // The sizes cross sector borders at odd places. With 4096-byte sectors the first read
            // ends at 7, the second runs on to 4100 and crosses a border, the third stays inside a
            // sector, and the fourth, of 8197 bytes, goes from 4110 to 12307 and covers a whole
            // sector on the way.
            EXPECT_EQ(sReadInPieces(file, {7, ss - 3, 10, 2 * ss + 5, 4096}, &ok), f.data);
            EXPECT_TRUE(ok) << std::hex << GetLastError();
            ZFileCloseFile(file);
        }
    }
}

TEST_F(ArchiveTest, HeaderSearch)
{
    std::vector<BYTE> archive = sBuild({sFile("x", sBytes(100, 1))}, {});
    // A fake header with a size of 31 at 0 and garbage at 512: the real one at 1024 is found.
    std::vector<BYTE> bytes(1024, 0xEE);
    ZOQHeader fake{ZOQ_MAGIC, 31, 0, 0, 0, 0, 0, 0, 0, 0};
    ZFileWriteHeader(fake, bytes.data());
    bytes.insert(bytes.end(), archive.begin(), archive.end());
    HZARCHIVE a = Open(bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->archiveStart, 1024u);
    EXPECT_EQ(sLoad(a, "x"), sBytes(100, 1));

    struct Bad
    {
        const char* what;
        std::vector<BYTE> bytes;
        DWORD error;
    };
    std::vector<BYTE> shifted = archive;
    // Byte 14 of the header is the sector shift, here one above the largest allowed.
    shifted[14] = ZOQ_MAX_SECTOR_SHIFT + 1;
    std::vector<BYTE> farTable = archive;
    // At 16 bytes an entry this count makes a table of 4 GiB. A 32-bit product would wrap to 0 and
    // no longer look too long, so the bound has to be worked out in wider arithmetic.
    ZFileWriteU32(&farTable[24], 0x10000000u); // hash entries far past the file
    // Sector size 4096, no hash entries, no blocks, and not a byte more.
    std::vector<BYTE> headerOnly(ZOQ_HEADER_SIZE);
    ZFileWriteHeader(
        ZOQHeader{ZOQ_MAGIC, ZOQ_HEADER_SIZE, ZOQ_HEADER_SIZE, 0, 3, 0, ZOQ_HEADER_SIZE, ZOQ_HEADER_SIZE, 0, 0},
        headerOnly.data());
    // The archive itself is whole; only its place, 100, is wrong, since headers are looked for at
    // multiples of 512.
    std::vector<BYTE> unaligned(100, 0);
    unaligned.insert(unaligned.end(), archive.begin(), archive.end());
    const Bad bad[] = {
        {"empty file", {}, ZFILE_ERROR_NO_HEADER},
        {"shorter than a header", std::vector<BYTE>(archive.begin(), archive.begin() + 31), ZFILE_ERROR_NO_HEADER},
        {"header off the 512 grid", unaligned, ZFILE_ERROR_NO_HEADER},
        {"a header alone", headerOnly, ZFILE_ERROR_NO_HEADER},
        {"sector shift out of range", shifted, ZFILE_ERROR_CORRUPT},
        {"hash table past the end", farTable, ZFILE_ERROR_CORRUPT},
    };
    for (const Bad& b : bad)
    {
        std::string path = dir.file("bad.zoq");
        sWrite(path, b.bytes);
        // Starts as a pointer that is not null, so the check below proves that a failed open
        // clears it.
        HZARCHIVE out = reinterpret_cast<HZARCHIVE>(1);
        EXPECT_FALSE(ZFileOpenArchive(ZoqWinPath(path).c_str(), 0, 0, &out)) << b.what;
        EXPECT_EQ(GetLastError(), b.error) << b.what;
        EXPECT_EQ(out, nullptr);
    }
    // A relative name is taken under the base folder.
    ASSERT_TRUE(ZFileSetBasePath(ZoqWinPath(dir.path().string()).c_str()));
    HZARCHIVE relative = nullptr;
    // This is the file that Open wrote as a.zoq, so the name is also matched without regard to
    // case. It is opened a second time beside the first handle and closed by hand, as the fixture
    // does not know of it.
    ASSERT_TRUE(ZFileOpenArchive("A.ZOQ", 0, 0, &relative)) << std::hex << GetLastError();
    EXPECT_EQ(sLoad(relative, "x"), sBytes(100, 1));
    ZFileCloseArchive(relative);

    HZARCHIVE none = nullptr;
    // A name that leads to no file and an empty name are told apart by their error codes.
    EXPECT_FALSE(ZFileOpenArchive(ZoqWinPath(dir.file("missing.zoq")).c_str(), 0, 0, &none));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(ZFileOpenArchive("", 0, 0, &none));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ArchiveTest, SearchListByPriority)
{
    ZoqWriterOptions plain;
    plain.blockMethod = 0;
    // Kept uncompressed because the end of this test takes a raw handle on one of its files, which
    // compressed data would not allow.
    HZARCHIVE low = Open(sBuild({sFile("same", {'l'}), sFile("low only", {'x'})}, plain), 100, "low.zoq");
    HZARCHIVE high = Open(sBuild({sFile("same", {'h'})}, {}), 200, "high.zoq");
    ASSERT_TRUE(low && high);
    // Tells by its one byte which archive served the name; 0 means that none did. The capitals
    // show that case plays no part in archive names.
    auto first = []
    {
        HZFILE f = nullptr;
        BYTE c = 0;
        if (ZFileOpenFile("SAME", &f))
        {
            ZFileReadFile(f, &c, 1, nullptr, nullptr);
            ZFileCloseFile(f);
        }
        return c;
    };
    EXPECT_EQ(first(), 'h');
    // Has the same priority as the archive before it; among equals the one opened last is searched
    // first.
    HZARCHIVE later = Open(sBuild({sFile("same", {'n'})}, {}), 200, "later.zoq");
    EXPECT_EQ(first(), 'n');

    // A closed archive is no longer searched, but its open files still read.
    HZFILE held = nullptr;
    ASSERT_TRUE(ZFileOpenFile("same", &held));
    // The open file must keep what it needs of the archive until it is closed itself, although new
    // lookups skip the archive at once.
    Close(later);
    EXPECT_EQ(first(), 'h');
    BYTE c = 0;
    EXPECT_TRUE(ZFileReadFile(held, &c, 1, nullptr, nullptr));
    EXPECT_EQ(c, 'n');
    ZFileCloseFile(held);

    HZFILE f = nullptr;
    // Naming an archive limits the lookup to it: the file exists in the other one, but there is no
    // falling back. A null archive searches the whole list.
    EXPECT_FALSE(ZFileOpenFileEx(high, "low only", 0, &f));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ZFileExists(nullptr, "low only", 0), ZFILE_FOUND_ARCHIVE);
    EXPECT_EQ(ZFileExists(nullptr, "nowhere", 0), ZFILE_FOUND_NONE);
    // Only plain files can be handed out as raw OS handles.
    ASSERT_EQ(ZFileOpenFileEx(low, "same", ZFILE_OPEN_OS_HANDLE, &f), ZFILE_FOUND_ARCHIVE);
    DWORD got = 0;
    // The offset -1 reads from where the handle stands. What the open gave back here is an
    // operating system handle in the file pointer's place, so it is read and closed with the OS
    // calls and never with ZFileCloseFile.
    EXPECT_TRUE(ZFileOsRead(ZFileOsHandle(f), -1, &c, 1, &got));
    EXPECT_EQ(c, 'l') << "the handle stands at the file's data";
    ZFileOsClose(ZFileOsHandle(f));
}

TEST_F(ArchiveTest, RawHandleOnlyForPlainFiles)
{
    ZoqWriterOptions zlib;
    HZARCHIVE a = Open(sBuild({sFile("packed", sBytes(5000, 2))}, zlib));
    HZFILE f = nullptr;
    // A raw read would return the compressed bytes, so the open is refused with an error other
    // than not found. ZFileExists given the same flag must agree with the open.
    EXPECT_EQ(ZFileOpenFileEx(a, "packed", ZFILE_OPEN_OS_HANDLE, &f), ZFILE_FOUND_NONE);
    EXPECT_EQ(GetLastError(), ZFILE_ERROR_FILE_INVALID);
    EXPECT_EQ(ZFileExists(a, "packed", ZFILE_OPEN_OS_HANDLE), ZFILE_FOUND_NONE);
}

TEST_F(ArchiveTest, LooseFiles)
{
    std::filesystem::create_directories(dir.path() / "data" / "global");
    sWrite(dir.file("data/global/t.txt"), {'d', 'i', 's', 'k'});
    // Has the same last component as the file in the subfolder but other contents, so a test can
    // tell which of the two a lookup reached.
    sWrite(dir.file("t.txt"), {'l', 'e', 'a', 'f'});
    ASSERT_TRUE(ZFileSetBasePath(ZoqWinPath(dir.path().string()).c_str()));

    // With no archive open and no search flags, loose files serve.
    HZFILE f = nullptr;
    ASSERT_EQ(ZFileOpenFileEx(nullptr, "DATA\\Global\\t.TXT", ZFILE_OPEN_LOOSE, &f), ZFILE_FOUND_DISK)
        << "loose names match without regard to case";
    ZFileCloseFile(f);
    void* data = nullptr;
    DWORD size = 0;
    // Asks for one byte beyond the file. The size still reports 4, and the extra byte is 0, so
    // text can be used as a C string; this is why 5 bytes are compared.
    ASSERT_TRUE(ZFileLoadFile("data\\global\\t.txt", &data, &size, 1, nullptr));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(data, "disk\0", 5), 0);
    ZFileUnloadFile(data);

    // Flag 2 looks for the last component alone, before flag 1.
    EXPECT_EQ(ZFileExists(nullptr, "data\\global\\t.txt", ZFILE_OPEN_LOOSE_LEAF | ZFILE_OPEN_LOOSE),
              ZFILE_FOUND_DISK);
    // These flags serve the calls that take none of their own, such as the load below. The full
    // path still names the other file, yet the one in the base folder is loaded.
    ASSERT_TRUE(ZFileSetSearchFlags(ZFILE_OPEN_LOOSE_LEAF));
    ASSERT_TRUE(ZFileLoadFile("data\\global\\t.txt", &data, &size, 0, nullptr));
    EXPECT_EQ(std::memcmp(data, "leaf", 4), 0);
    ZFileUnloadFile(data);

    // Once an archive is open, search flags 0 no longer reach the disk.
    ZFileSetSearchFlags(0);
    Open(sBuild({sFile("other", {1})}, {}));
    EXPECT_FALSE(ZFileOpenFile("data\\global\\t.txt", &f));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A folder is not a file.
    EXPECT_EQ(ZFileExists(nullptr, "data", ZFILE_OPEN_LOOSE), ZFILE_FOUND_NONE);
}

TEST_F(ArchiveTest, SeekSizeNameAndShortReads)
{
    HZARCHIVE a = Open(sBuild({sFile("dir\\hundred", sBytes(100, 3)), sFile("empty", {})}, {}));
    HZFILE f = nullptr;
    ASSERT_EQ(ZFileOpenFileEx(a, "dir\\hundred", 0, &f), ZFILE_FOUND_ARCHIVE);
    // Starts at 7 to prove that the upper half of the size is written and not left alone.
    DWORD high = 7;
    EXPECT_EQ(ZFileGetFileSize(f, &high), 100u);
    EXPECT_EQ(high, 0u);
    // Room for 7 characters and the terminator. A longer name is cut to fit and the call still
    // succeeds.
    char name[8];
    EXPECT_TRUE(ZFileGetFileName(f, name, sizeof name));
    EXPECT_STREQ(name, "dir\\hun");

    struct Seek
    {
        LONG distance;
        DWORD method;
        DWORD want;
    };
    // Method 0 counts from the start, 1 from the current position and 2 from the end, and the
    // result is held within 0 to 99, the last byte. The order matters for method 1: -1000 from 99
    // gives 0, and 10 from 50 gives 60. From the end, 0 would be 100 and becomes 99. The unknown
    // method 9 comes right after a seek to 0 and gives 0.
    for (Seek s : {Seek{0, 2, 99}, Seek{-1000, 1, 0}, Seek{50, 0, 50}, Seek{10, 1, 60}, Seek{-10, 2, 90},
                   Seek{500, 0, 99}, Seek{-5, 0, 0}, Seek{3, 9, 0}})
        EXPECT_EQ(ZFileSetFilePointer(f, s.distance, nullptr, s.method), s.want) << s.distance << " " << s.method;
    // An upper half of the distance that is not 0 is refused.
    LONG one = 1;
    EXPECT_EQ(ZFileSetFilePointer(f, 0, &one, 0), 0xFFFFFFFFu);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // 8 bytes at size - 4 give 4 and fail with 38.
    ZFileSetFilePointer(f, 96, nullptr, 0);
    BYTE buf[8];
    DWORD got = 0;
    EXPECT_FALSE(ZFileReadFile(f, buf, 8, &got, nullptr));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(GetLastError(), ZFILE_ERROR_HANDLE_EOF);
    EXPECT_EQ(std::memcmp(buf, sBytes(100, 3).data() + 96, 4), 0);
    EXPECT_FALSE(ZFileReadFile(f, nullptr, 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Asking for nothing succeeds even here, where the read before has used up the file.
    EXPECT_TRUE(ZFileReadFile(f, buf, 0, &got, nullptr));
    ZFileCloseFile(f);

    ASSERT_EQ(ZFileOpenFileEx(a, "empty", 0, &f), ZFILE_FOUND_ARCHIVE);
    // The limit of size minus one must not wrap below zero when the size is 0.
    EXPECT_EQ(ZFileSetFilePointer(f, 0, nullptr, 2), 0u);
    EXPECT_FALSE(ZFileReadFile(f, buf, 1, &got, nullptr));
    EXPECT_EQ(got, 0u);
    ZFileCloseFile(f);
    EXPECT_TRUE(ZFileCloseFile(nullptr));
}

// Small reads are served from the read-ahead buffer: with the archive's file taken away, the
// rest of the sector still reads. An overlapped read goes to its offset and signals its event.
TEST_F(ArchiveTest, ReadAheadAndOverlapped)
{
    const std::vector<BYTE> data = sBytes(10000, 8);
    HZARCHIVE a = Open(sBuild({sFile("f", data)}, {}));
    HZFILE f = nullptr;
    ASSERT_TRUE(ZFileOpenFileEx(a, "f", 0, &f));
    BYTE piece[10];
    ASSERT_TRUE(ZFileReadFile(f, piece, 10, nullptr, nullptr));
    const HANDLE os = a->os;
    // Puts a handle that is no file in place of the real one, so a read that goes to the disk
    // fails instead of quietly passing.
    a->os = 0xFFFFu;
    // With the first read this makes 409 reads of 10 bytes, 4090 in all, which stay inside the
    // first 4096-byte sector. The next one would need bytes 4090 to 4099 and so the second sector.
    for (int i = 1; i < 409; ++i)
    {
        ASSERT_TRUE(ZFileReadFile(f, piece, 10, nullptr, nullptr)) << i;
        ASSERT_EQ(std::memcmp(piece, data.data() + i * 10, 10), 0) << i;
    }
    EXPECT_FALSE(ZFileReadFile(f, piece, 10, nullptr, nullptr)) << "the next sector needs the disk";
    // Must be put back before the next read, and before TearDown closes the archive through it.
    a->os = os;

    ZFILEOVERLAPPED overlapped{};
    overlapped.offset = 5000;
    // A manual-reset event that starts unsignalled. The wait below has a timeout of 0, so it only
    // asks whether the read has already signalled it.
    overlapped.event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::vector<BYTE> out(3000);
    DWORD got = 0;
    // A move of 0 from the current position reads the position without changing it. Taking it here
    // keeps the test free of where the failed read left the file.
    const DWORD before = ZFileSetFilePointer(f, 0, nullptr, 1);
    EXPECT_TRUE(ZFileReadFile(f, out.data(), 3000, &got, &overlapped));
    EXPECT_EQ(got, 3000u);
    EXPECT_EQ(WaitForSingleObject(overlapped.event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(std::memcmp(out.data(), data.data() + 5000, 3000), 0);
    EXPECT_EQ(ZFileSetFilePointer(f, 0, nullptr, 1), before) << "an overlapped read leaves the position";
    CloseHandle(overlapped.event);
    ZFileCloseFile(f);
}

TEST_F(ArchiveTest, BasePathLimit)
{
    // Both names have 259 characters. The one that already ends in a backslash is taken, the one
    // that does not is refused.
    EXPECT_FALSE(ZFileSetBasePath(std::string(259, 'a').c_str()));
    EXPECT_EQ(GetLastError(), ZFILE_ERROR_BAD_PATHNAME);
    EXPECT_TRUE(ZFileSetBasePath((std::string(258, 'a') + "\\").c_str()));
    EXPECT_FALSE(ZFileSetBasePath(nullptr));
}

// A damaged file is refused whichever check finds it, and a jump turns the CRC check off.
TEST_F(ArchiveTest, DamageIsRefused)
{
    ZoqWriterOptions plain;
    plain.blockMethod = 0;
    plain.attributes = true;
    const std::vector<BYTE> data = sBytes(10000, 4);
    std::vector<BYTE> bytes = sBuild({sFile("f", data)}, plain);
    // Stored plain, this is byte 5000 of the file, in its second sector. No decoder looks at it,
    // so only the CRC from the attributes can notice the change.
    bytes[32 + 5000] ^= 0x40; // the file's data follows the header
    HZARCHIVE a = Open(bytes);

    DWORD error = 0;
    EXPECT_TRUE(sLoad(a, "f", &error).empty());
    EXPECT_EQ(error, ZFILE_ERROR_CORRUPT);

    HZFILE f = nullptr;
    ASSERT_TRUE(ZFileOpenFileEx(a, "f", 0, &f));
    std::vector<BYTE> out(10000);
    ZFileSetFilePointer(f, 100, nullptr, 0);
    // The read covers the damaged byte and still succeeds: the CRC is taken over the whole file,
    // and a read that starts at 100 cannot work it out.
    EXPECT_TRUE(ZFileReadFile(f, out.data(), 9900, nullptr, nullptr)) << "the check is off after a jump";
    // Back to 0 restarts it; pieces of any size reach the same verdict at the end.
    ZFileSetFilePointer(f, 0, nullptr, 0);
    bool ok = true;
    // The sizes add up to 3011 a round: three rounds reach 9033, a piece of 10 reaches 9043, and
    // the last read asks for the remaining 957. That read completes the CRC and is the one to
    // fail.
    sReadInPieces(f, {10, 3000, 1}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), ZFILE_ERROR_CORRUPT);
    ZFileCloseFile(f);

    // A damaged compressed sector fails to decode.
    ZoqWriterOptions zlib;
    bytes = sBuild({sFile("z", data)}, zlib);
    // Behind the 32-byte header stands the sector table, here 4 offsets of 4 bytes: three sectors
    // and the end of the last. Twenty bytes further on lies inside the first compressed sector.
    bytes[32 + 4 * 4 + 20] ^= 0xFF;
    a = Open(bytes, 100, "z.zoq");
    EXPECT_TRUE(sLoad(a, "z", &error).empty());
    EXPECT_EQ(error, ZFILE_ERROR_CORRUPT);

    // A block method with no decoder cannot be read, whatever its sectors hold.
    bytes = sBuild({sFile("m", data)}, zlib);
    ZOQHeader h;
    ASSERT_TRUE(ZFileParseHeader(bytes, &h));
    // Works on a copy, as the table in the archive has to stay encrypted for the patch below.
    // Deciphering the first 16 bytes alone is enough, because the cipher runs forward and the
    // first entry does not depend on later ones.
    std::vector<BYTE> entry(bytes.begin() + h.blockTableOffset, bytes.begin() + h.blockTableOffset + 16);
    ZFileDecryptBlock(entry.data(), 16, ZFileHashString(ZOQ_BLOCK_TABLE_KEY_NAME, ZOQ_HASH_KEY));
    const DWORD flags = ZFileReadU32(entry.data() + 12);
    ASSERT_EQ(flags & ZOQ_BLOCK_METHOD_MASK, ZOQ_BLOCK_METHOD_MULTI);
    // Only the method bits change; the other flags are kept, so the refusal can come from the
    // method alone.
    sPatchBlock(bytes, 0, 3, (flags & ~ZOQ_BLOCK_METHOD_MASK) | 0x0300);
    a = Open(bytes, 100, "m.zoq");
    EXPECT_TRUE(sLoad(a, "m", &error).empty());
    EXPECT_EQ(error, ZFILE_ERROR_CORRUPT);
}

TEST_F(ArchiveTest, DamagedSectorTables)
{
    const std::vector<BYTE> data = sBytes(10000, 5);
    ZoqWriterOptions zlib;
    struct Case
    {
        const char* what;
        DWORD entry; // which of the 4 offsets to change
        DWORD value;
    };
    // 10000 bytes fill three sectors, so the table has entries 0 to 3. The last value is the
    // largest a DWORD holds: adding a start offset in 32 bits would wrap it round to a small
    // number that looks valid.
    for (Case c : {Case{"decreasing", 1, 2}, Case{"past the archive", 3, 0x7FFFFFF0u},
                   Case{"past the end", 2, 0xFFFFFFFFu}})
    {
        std::vector<BYTE> bytes = sBuild({sFile("z", data)}, zlib);
        ZFileWriteU32(&bytes[32 + c.entry * 4], c.value);
        HZARCHIVE a = Open(bytes, 100, "t.zoq");
        DWORD error = 0;
        EXPECT_TRUE(sLoad(a, "z", &error).empty()) << c.what;
        EXPECT_EQ(error, ZFILE_ERROR_CORRUPT) << c.what;
        // Every later read of the same open file fails too.
        HZFILE f = nullptr;
        // The open still succeeds, so the table is checked at the first read. The 16 bytes asked
        // for lie in the first sector, yet the read fails even when only entry 3 is bad: the table
        // is judged as a whole.
        ASSERT_TRUE(ZFileOpenFileEx(a, "z", 0, &f));
        BYTE b[16];
        EXPECT_FALSE(ZFileReadFile(f, b, sizeof b, nullptr, nullptr));
        EXPECT_FALSE(ZFileReadFile(f, b, sizeof b, nullptr, nullptr));
        ZFileCloseFile(f);
        // Closed in each round because the next one writes the same file name again.
        Close(a);
    }
}

// A size the stored bytes cannot hold is refused at open, before a loader allocates by it.
TEST_F(ArchiveTest, ImpossibleSizesAreRefused)
{
    ZoqWriterOptions plain;
    plain.blockMethod = 0;
    for (const ZoqWriterOptions& options : {plain, ZoqWriterOptions{}})
    {
        std::vector<BYTE> bytes = sBuild({sFile("f", sBytes(3000, 6)), sFile("g", {1})}, options);
        // Field 2 is the size; the stored size is left alone, so the two no longer fit together.
        // Plain and compressed files are both tried.
        sPatchBlock(bytes, 0, 2, 0xF0000000u);
        // The two archives get different names because the first stays open until TearDown.
        HZARCHIVE a = Open(bytes, 100, options.blockMethod ? "z.zoq" : "p.zoq");
        DWORD error = 0;
        EXPECT_TRUE(sLoad(a, "f", &error).empty());
        EXPECT_EQ(error, ZFILE_ERROR_CORRUPT);
        EXPECT_EQ(sLoad(a, "g", &error), std::vector<BYTE>{1}) << "the other files still read";
    }
    // A block without the exists flag is no file.
    std::vector<BYTE> bytes = sBuild({sFile("f", {1})}, plain);
    // The name is still in the hash table, so the lookup finds the block and the refusal is an
    // invalid file, not a missing one.
    sPatchBlock(bytes, 0, 3, 0x00000000u);
    HZARCHIVE a = Open(bytes, 100, "gone.zoq");
    HZFILE f = nullptr;
    EXPECT_EQ(ZFileOpenFileEx(a, "f", 0, &f), ZFILE_FOUND_NONE);
    EXPECT_EQ(GetLastError(), ZFILE_ERROR_FILE_INVALID);
}

TEST_F(ArchiveTest, AttributesOnlyWhenTheyFit)
{
    // Built by hand: 2 blocks (f and the attributes), CRCs only, one byte too long.
    std::vector<BYTE> attributes(8 + 4 * 2 + 1);
    ZFileWriteU32(&attributes[4], ZOQ_ATTRIBUTES_CRC);
    ZFileWriteU32(&attributes[8], 0xDEADBEEF);
    HZARCHIVE a = Open(sBuild({sFile("f", {1, 2, 3}), sFile(ZOQ_ATTRIBUTES_NAME, attributes)}, {}));
    // With the wrong length the whole set is ignored and the block keeps a CRC of 0. Once the
    // extra byte is gone, the same contents are taken.
    EXPECT_EQ(a->blockTable[0].crc32, 0u);
    attributes.pop_back();
    a = Open(sBuild({sFile("f", {1, 2, 3}), sFile(ZOQ_ATTRIBUTES_NAME, attributes)}, {}), 100, "b.zoq");
    EXPECT_EQ(a->blockTable[0].crc32, 0xDEADBEEFu);
    DWORD error = 0;
    sLoad(a, "f", &error);
    EXPECT_EQ(error, ZFILE_ERROR_CORRUPT) << "a wrong CRC is caught";
}

TEST_F(ArchiveTest, ErrorModeCallbackRetries)
{
    // Static because the callback is a plain function pointer: its lambda cannot capture, but it
    // can reach a static. The reset below matters when the test runs more than once in a process.
    static int calls;
    calls = 0;
    ZFileSetErrorMode(ZFILE_ERROR_MODE_CALLBACK,
                      [](const char*, DWORD, DWORD attempt) -> BOOL
                      {
        EXPECT_EQ(attempt, DWORD(calls));
        // TRUE asks for another try. Attempts 0 and 1 return it, as the count is then 1 and 2;
        // attempt 2 raises the count to 3 and returns FALSE, so the read gives up after three
        // calls.
        return ++calls < 3;
    });
    BYTE b[4];
    const HANDLE notAFile = 0xFFFFu;
    EXPECT_FALSE(ZFileDiskRead(notAFile, 0, b, sizeof b, "nothing"));
    EXPECT_EQ(calls, 3);
    // In this mode a failed read comes back as a plain failure, with no callback to ask.
    ZFileSetErrorMode(ZFILE_ERROR_MODE_FAIL, nullptr);
    EXPECT_FALSE(ZFileDiskRead(notAFile, 0, b, sizeof b, "nothing"));
}
