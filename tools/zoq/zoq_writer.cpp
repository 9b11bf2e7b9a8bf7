// Lays out an archive: the header, every file's data (sectors compressed one
// by one, then ciphered), the hash table and the block table, both ciphered.
#include "zoq_writer.h"

#include <cstdio>
#include <cstring>

#include "base/comp.h"
#include "base/crc32.h"
#include "base/dcl.h"

namespace
{
constexpr DWORD kMinHashEntries = 16;
constexpr DWORD kAttributesVersion = 100;
// The adaptive start tree suits data of any kind.
constexpr std::uint32_t kHuffmanType = 0;

void sAppendU32(std::vector<BYTE>& out, DWORD v)
{
    BYTE b[4];
    ZFileWriteU32(b, v);
    out.insert(out.end(), b, b + 4);
}

// Sector bytes as stored: compressed when that saves room, else raw. A method that
// cannot take this sector (audio on a partial sample frame) leaves it raw too.
void sStoreSector(const ZoqWriterOptions& options, std::span<const BYTE> sector, std::vector<BYTE>* stored)
{
    std::vector<BYTE> packed;
    bool ok = false;
    if (options.blockMethod == ZOQ_BLOCK_METHOD_MULTI)
        ok = ZoqCompressSector(options.methodMask, sector, &packed);
    else if (options.blockMethod == ZOQ_BLOCK_METHOD_DCL)
    {
        std::uint32_t room = std::uint32_t(sector.size()) + 64;
        packed.resize(room);
        ok = ZCompCompressDcl(packed.data(), &room, sector.data(), std::uint32_t(sector.size()));
        packed.resize(room);
    }
    if (ok && packed.size() < sector.size())
        *stored = std::move(packed);
    else
        stored->assign(sector.begin(), sector.end());
}

void sWriteFile(const ZoqWriterFile& file, const ZoqWriterOptions& options, DWORD sectorSize, DWORD offsetInArchive,
                std::vector<BYTE>& archive, ZOQBlockEntry* block)
{
    const DWORD size = DWORD(file.data.size());
    DWORD flags = ZOQ_BLOCK_EXISTS | (options.blockMethod & ZOQ_BLOCK_METHOD_MASK);
    DWORD key = ZFileHashFileKey(file.name.c_str());
    if (options.encrypt)
    {
        flags |= ZOQ_BLOCK_ENCRYPTED;
        if (options.fixKey)
        {
            flags |= ZOQ_BLOCK_FIX_KEY;
            key = ZFileFixFileKey(key, offsetInArchive, size);
        }
    }
    const DWORD sectors = DWORD((std::uint64_t(size) + sectorSize - 1) / sectorSize);
    const std::size_t start = archive.size();
    if (flags & ZOQ_BLOCK_METHOD_MASK)
    {
        std::vector<BYTE> table((std::size_t(sectors) + 1) * 4);
        std::vector<BYTE> body;
        DWORD at = DWORD(table.size());
        for (DWORD i = 0; i < sectors; ++i)
        {
            ZFileWriteU32(&table[std::size_t(i) * 4], at);
            const std::size_t from = std::size_t(i) * sectorSize;
            std::span<const BYTE> sector(file.data.data() + from, std::min<std::size_t>(sectorSize, size - from));
            std::vector<BYTE> stored;
            sStoreSector(options, sector, &stored);
            if (options.encrypt)
                ZFileEncryptBlock(stored.data(), DWORD(stored.size()), key + i);
            body.insert(body.end(), stored.begin(), stored.end());
            at += DWORD(stored.size());
        }
        ZFileWriteU32(&table[std::size_t(sectors) * 4], at);
        if (options.encrypt)
            ZFileEncryptBlock(table.data(), DWORD(table.size()), key - 1);
        archive.insert(archive.end(), table.begin(), table.end());
        archive.insert(archive.end(), body.begin(), body.end());
    }
    else
    {
        archive.insert(archive.end(), file.data.begin(), file.data.end());
        if (options.encrypt)
            for (DWORD i = 0; i < sectors; ++i)
            {
                const std::size_t from = std::size_t(i) * sectorSize;
                ZFileEncryptBlock(&archive[start + from], DWORD(std::min<std::size_t>(sectorSize, size - from)),
                                  key + i);
            }
    }
    *block = ZOQBlockEntry{offsetInArchive, DWORD(archive.size() - start), size, flags, file.fileTime, 0};
}
} // namespace

bool ZoqCompressSector(BYTE mask, std::span<const BYTE> in, std::vector<BYTE>* out)
{
    // Room for a little growth; a result that does not fit is no saving anyway.
    std::uint32_t room = std::uint32_t(in.size()) + 64;
    out->resize(room);
    if (!ZCompCompress(out->data(), &room, in.data(), std::uint32_t(in.size()), mask, kHuffmanType))
        return false;
    out->resize(room);
    return true;
}

bool ZoqBuildArchive(std::span<const ZoqWriterFile> input, const ZoqWriterOptions& options, std::vector<BYTE>* out,
                     std::string* error)
{
    if (options.sectorShift > ZOQ_MAX_SECTOR_SHIFT)
    {
        *error = "sector size shift out of range";
        return false;
    }
    if (options.offset % ZOQ_HEADER_ALIGN)
    {
        *error = "archive offset must be a multiple of 512";
        return false;
    }
    const DWORD blockMethod = options.blockMethod;
    if (blockMethod != 0 && blockMethod != ZOQ_BLOCK_METHOD_DCL && blockMethod != ZOQ_BLOCK_METHOD_MULTI)
    {
        *error = "unknown block method";
        return false;
    }
    const BYTE mask = options.methodMask;
    const BYTE audio = ZCOMP_ADPCM_MONO | ZCOMP_ADPCM_STEREO;
    if (blockMethod == ZOQ_BLOCK_METHOD_MULTI && ((mask & ~ZCOMP_ALL_METHODS) || (mask & audio) == audio))
    {
        *error = "method mask has no encoder";
        return false;
    }
    std::vector<ZoqWriterFile> files(input.begin(), input.end());
    if (options.attributes)
    {
        // Its own CRC and time stay 0: it describes the others.
        ZoqWriterFile attributes;
        attributes.name = ZOQ_ATTRIBUTES_NAME;
        std::vector<BYTE>& a = attributes.data;
        sAppendU32(a, kAttributesVersion);
        sAppendU32(a, ZOQ_ATTRIBUTES_CRC | ZOQ_ATTRIBUTES_TIME);
        for (const ZoqWriterFile& f : files)
            sAppendU32(a, ZCrc32(f.data.data(), DWORD(f.data.size()), nullptr, ZCRC32_WHOLE));
        sAppendU32(a, 0);
        for (const ZoqWriterFile& f : files)
        {
            sAppendU32(a, f.fileTime.dwLowDateTime);
            sAppendU32(a, f.fileTime.dwHighDateTime);
        }
        sAppendU32(a, 0);
        sAppendU32(a, 0);
        files.push_back(std::move(attributes));
    }

    DWORD hashEntries = options.hashEntries;
    if (hashEntries == 0)
    {
        hashEntries = kMinHashEntries;
        while (hashEntries < files.size() * 2)
            hashEntries <<= 1;
    }
    if ((hashEntries & (hashEntries - 1)) || hashEntries < files.size())
    {
        *error = "hash table entries must be a power of two with room for every file";
        return false;
    }

    const DWORD sectorSize = ZOQ_BASE_SECTOR_SIZE << options.sectorShift;
    std::vector<BYTE> archive(ZOQ_HEADER_SIZE);
    std::vector<ZOQBlockEntry> blocks(files.size());
    std::vector<ZOQHashEntry> hash(hashEntries, ZOQHashEntry{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF, 0xFF, 0xFF,
                                                             ZOQ_HASH_EMPTY});
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const ZoqWriterFile& f = files[i];
        if (f.data.size() > 0xFFFFFFFFu - archive.size())
        {
            *error = "archive would pass 4 GiB";
            return false;
        }
        const DWORD hashA = ZFileHashString(f.name.c_str(), ZOQ_HASH_NAME_A);
        const DWORD hashB = ZFileHashString(f.name.c_str(), ZOQ_HASH_NAME_B);
        DWORD slot = ZFileHashString(f.name.c_str(), ZOQ_HASH_SLOT) & (hashEntries - 1);
        while (hash[slot].blockIndex != ZOQ_HASH_EMPTY)
        {
            const ZOQHashEntry& e = hash[slot];
            if (e.nameHashA == hashA && e.nameHashB == hashB && e.locale == f.locale && e.platform == f.platform)
            {
                *error = "two files named " + f.name;
                return false;
            }
            slot = (slot + 1) & (hashEntries - 1);
        }
        hash[slot] = ZOQHashEntry{hashA, hashB, f.locale, f.platform, 0, DWORD(i)};
        ZoqWriterOptions fileOptions = options;
        if (blockMethod == 0)
            fileOptions.blockMethod = 0;
        sWriteFile(f, fileOptions, sectorSize, DWORD(archive.size()), archive, &blocks[i]);
    }

    const std::uint64_t tablesEnd =
        archive.size() + std::uint64_t(hashEntries) * ZOQ_HASH_ENTRY_SIZE + blocks.size() * ZOQ_BLOCK_ENTRY_DISK_SIZE;
    if (tablesEnd + options.offset > 0xFFFFFFFFu)
    {
        *error = "archive would pass 4 GiB";
        return false;
    }
    ZOQHeader header{};
    header.magic = ZOQ_MAGIC;
    header.headerSize = ZOQ_HEADER_SIZE;
    header.sectorShift = BYTE(options.sectorShift);
    header.hashTableOffset = DWORD(archive.size());
    header.hashTableEntries = hashEntries;
    std::vector<BYTE> table(std::size_t(hashEntries) * ZOQ_HASH_ENTRY_SIZE);
    for (DWORD i = 0; i < hashEntries; ++i)
        ZFileWriteHashEntry(hash[i], &table[std::size_t(i) * ZOQ_HASH_ENTRY_SIZE]);
    ZFileEncryptBlock(table.data(), DWORD(table.size()), ZFileHashString(ZOQ_HASH_TABLE_KEY_NAME, ZOQ_HASH_KEY));
    archive.insert(archive.end(), table.begin(), table.end());

    header.blockTableOffset = DWORD(archive.size());
    header.blockTableEntries = DWORD(blocks.size());
    table.assign(blocks.size() * ZOQ_BLOCK_ENTRY_DISK_SIZE, 0);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        ZFileWriteBlockEntry(blocks[i], &table[i * ZOQ_BLOCK_ENTRY_DISK_SIZE]);
    ZFileEncryptBlock(table.data(), DWORD(table.size()), ZFileHashString(ZOQ_BLOCK_TABLE_KEY_NAME, ZOQ_HASH_KEY));
    archive.insert(archive.end(), table.begin(), table.end());

    header.archiveSize = DWORD(archive.size());
    ZFileWriteHeader(header, archive.data());
    out->assign(options.offset, 0);
    out->insert(out->end(), archive.begin(), archive.end());
    return true;
}

bool ZoqWriteArchive(const char* path, std::span<const ZoqWriterFile> files, const ZoqWriterOptions& options,
                     std::string* error)
{
    std::vector<BYTE> bytes;
    if (!ZoqBuildArchive(files, options, &bytes, error))
        return false;
    FILE* f = std::fopen(path, "wb");
    if (!f)
    {
        *error = std::string("cannot create ") + path;
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        *error = std::string("cannot write ") + path;
    return ok;
}
