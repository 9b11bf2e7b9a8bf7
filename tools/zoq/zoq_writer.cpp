// Lays out an archive: the header, every file's data (sectors compressed one
// by one, then ciphered), the hash table and the block table, both ciphered.
#include "zoq_writer.h"

#include <cstdio>
#include <cstring>

#include "base/comp/comp.h"
#include "base/crc32.h"
#include "base/dcl.h"

namespace
{
// A power of two, so the doubling in sBuildArchive keeps the table size one.
constexpr DWORD kMinHashEntries = 16;

// Where the archive's bytes go: memory, or a file written as the files come.
class Sink
{
  public:
    virtual ~Sink() = default;
    virtual bool write(const BYTE* data, std::size_t size) = 0;
    // Rewrites bytes already written (the header, once the tables are placed).
    virtual bool patch(std::size_t at, const BYTE* data, std::size_t size) = 0;
    // Bytes appended so far, including the leading offset; patch does not change it. sBuildArchive
    // takes the position of every file and table from here.
    std::size_t size() const { return size_; }

  protected:
    std::size_t size_ = 0;
};

class MemorySink final : public Sink
{
  public:
    explicit MemorySink(std::vector<BYTE>* out) : out_(out) { out_->clear(); }
    bool write(const BYTE* data, std::size_t size) override
    {
        if (size)
            out_->insert(out_->end(), data, data + size);
        size_ += size;
        return true;
    }
    bool patch(std::size_t at, const BYTE* data, std::size_t size) override
    {
        // The range must have been written before, as nothing is grown here.
        std::memcpy(out_->data() + at, data, size);
        return true;
    }

  private:
    std::vector<BYTE>* out_;
};

// Borrows the file: ZoqWriteArchive opens and closes it.
class FileSink final : public Sink
{
  public:
    explicit FileSink(FILE* file) : file_(file) {}
    bool write(const BYTE* data, std::size_t size) override
    {
        size_ += size;
        return size == 0 || std::fwrite(data, 1, size, file_) == size;
    }
    bool patch(std::size_t at, const BYTE* data, std::size_t size) override
    {
        const bool ok = std::fseek(file_, long(at), SEEK_SET) == 0 && std::fwrite(data, 1, size, file_) == size;
        // Goes back to the end even after a failed write, so a later write appends instead of
        // overwriting what follows the patch.
        return std::fseek(file_, 0, SEEK_END) == 0 && ok;
    }

  private:
    FILE* file_;
};

// The file's bytes: its own data, or its source file read now.
bool sLoadData(const ZoqWriterFile& file, std::vector<BYTE>* loaded, const std::vector<BYTE>** data,
               std::string* error)
{
    // A source path takes precedence over the file's own data. The result points either into file
    // or at loaded, so both have to outlive its use.
    if (file.sourcePath.empty())
    {
        *data = &file.data;
        return true;
    }
    FILE* f = std::fopen(file.sourcePath.c_str(), "rb");
    if (!f)
    {
        *error = "cannot read " + file.sourcePath;
        return false;
    }
    loaded->clear();
    BYTE buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        loaded->insert(loaded->end(), buffer, buffer + got);
    // fread returns 0 both at the end and on an error, so the stream is asked which it was, and
    // before it is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok)
    {
        *error = "cannot read " + file.sourcePath;
        return false;
    }
    *data = loaded;
    return true;
}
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
        // In: the space available. Out: the bytes used, to which packed is then cut.
        std::uint32_t room = std::uint32_t(sector.size()) + 64;
        packed.resize(room);
        ok = ZCompCompressDcl(packed.data(), &room, sector.data(), std::uint32_t(sector.size()));
        packed.resize(room);
    }
    // Strictly smaller, so a stored length equal to the sector's own length can mean nothing but
    // raw bytes.
    if (ok && packed.size() < sector.size())
        *stored = std::move(packed);
    else
        stored->assign(sector.begin(), sector.end());
}

// Writes one file's stored bytes at the sink's end and fills its block entry.
bool sWriteFile(const ZoqWriterFile& file, const std::vector<BYTE>& data, const ZoqWriterOptions& options,
                DWORD sectorSize, DWORD offsetInArchive, Sink& sink, ZOQBlockEntry* block)
{
    const DWORD size = DWORD(data.size());
    DWORD flags = ZOQ_BLOCK_EXISTS | (options.blockMethod & ZOQ_BLOCK_METHOD_MASK);
    // The cipher key comes from the name. With fixKey it also depends on the file's place and
    // size, so the offset must be final before anything is ciphered.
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
    // Rounds up, in 64 bits because a size near 4 GiB plus a sector would overflow 32. With
    // sectors of 4096 bytes, 10000 bytes make 3 sectors; an empty file makes none.
    const DWORD sectors = DWORD((std::uint64_t(size) + sectorSize - 1) / sectorSize);
    std::vector<BYTE> body;
    if (flags & ZOQ_BLOCK_METHOD_MASK)
    {
        // The sector offset table first, then the sectors.
        const std::size_t tableSize = (std::size_t(sectors) + 1) * 4;
        body.resize(tableSize);
        DWORD at = DWORD(tableSize);
        for (DWORD i = 0; i < sectors; ++i)
        {
            // Offsets count from the start of this file's stored bytes. Three sectors need 4
            // entries, so the first sector is at 16; the extra entry, written after the loop,
            // marks the end, so that each length is the difference of two neighbours.
            ZFileWriteU32(&body[std::size_t(i) * 4], at);
            const std::size_t from = std::size_t(i) * sectorSize;
            std::span<const BYTE> sector(data.data() + from, std::min<std::size_t>(sectorSize, size - from));
            std::vector<BYTE> stored;
            sStoreSector(options, sector, &stored);
            // Ciphered after compression, each sector with its own key: the file's key plus the
            // sector number.
            if (options.encrypt)
                ZFileEncryptBlock(stored.data(), DWORD(stored.size()), key + i);
            body.insert(body.end(), stored.begin(), stored.end());
            at += DWORD(stored.size());
        }
        ZFileWriteU32(&body[std::size_t(sectors) * 4], at);
        // The table is ciphered once all its entries are in, with the key one below that of sector
        // 0.
        if (options.encrypt)
            ZFileEncryptBlock(body.data(), DWORD(tableSize), key - 1);
    }
    else
    {
        // A copy, because the cipher works in place and the caller's data is const. Without a
        // block method there is no offset table, and the sectors lie at fixed distances.
        body = data;
        if (options.encrypt)
            for (DWORD i = 0; i < sectors; ++i)
            {
                const std::size_t from = std::size_t(i) * sectorSize;
                ZFileEncryptBlock(&body[from], DWORD(std::min<std::size_t>(sectorSize, size - from)), key + i);
            }
    }
    *block = ZOQBlockEntry{offsetInArchive, DWORD(body.size()), size, flags, file.fileTime, 0};
    return sink.write(body.data(), body.size());
}
} // namespace

// On false, out keeps its scratch size and holds nothing usable, so the result has to be tested
// before out, as sStoreSector does.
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

namespace
{
// Checks the options before the first byte goes to the sink, then writes front to back: blank
// header, files, hash table, block table. The real header is patched in last, since it holds the
// tables' places and the total size. After a failure the sink may hold part of an archive.
bool sBuildArchive(std::span<const ZoqWriterFile> files, const ZoqWriterOptions& options, Sink& sink,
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
    // Refuses bits outside the known methods, and mono and stereo audio coding together.
    if (blockMethod == ZOQ_BLOCK_METHOD_MULTI && ((mask & ~ZCOMP_ALL_METHODS) || (mask & audio) == audio))
    {
        *error = "method mask has no encoder";
        return false;
    }
    // "(attributes)" comes last, with the CRC of every file as it was written; its
    // own CRC and time stay 0: it describes the others.
    const std::size_t fileCount = files.size() + (options.attributes ? 1 : 0);
    DWORD hashEntries = options.hashEntries;
    if (hashEntries == 0)
    {
        // The smallest power of two from 16 up that leaves at least half of the entries free: 20
        // files need 40, so 16 becomes 32 and then 64.
        hashEntries = kMinHashEntries;
        while (hashEntries < fileCount * 2)
            hashEntries <<= 1;
    }
    // The slot arithmetic masks with hashEntries - 1, which works as a modulo for powers of two
    // alone. A given table may be exactly full, as each file still finds one free entry.
    if ((hashEntries & (hashEntries - 1)) || hashEntries < fileCount)
    {
        *error = "hash table entries must be a power of two with room for every file";
        return false;
    }

    const DWORD sectorSize = ZOQ_BASE_SECTOR_SIZE << options.sectorShift;
    // The leading offset and a header that is written again once the tables are placed.
    const std::vector<BYTE> lead(std::size_t(options.offset) + ZOQ_HEADER_SIZE, 0);
    if (!sink.write(lead.data(), lead.size()))
    {
        *error = "cannot write the archive";
        return false;
    }
    // Block i belongs to file i, with the attributes last; the hash entries refer to blocks by
    // this index.
    std::vector<ZOQBlockEntry> blocks(fileCount);
    std::vector<ZOQHashEntry> hash(hashEntries,
                                   ZOQHashEntry{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF, 0xFF, 0xFF, ZOQ_HASH_EMPTY});
    // Filled as the files are written, so the list is complete when the attributes are built on
    // the last turn.
    std::vector<DWORD> crcs;
    std::vector<BYTE> loaded;
    ZoqWriterFile attributes;
    for (std::size_t i = 0; i < fileCount; ++i)
    {
        // i reaches files.size() just when options.attributes added one to fileCount.
        const bool isAttributes = i == files.size();
        if (isAttributes)
        {
            attributes.name = ZOQ_ATTRIBUTES_NAME;
            std::vector<BYTE>& a = attributes.data;
            // Layout: version, flags, one CRC per block, then one time per block, low half first.
            // For 2 files that is 8 + 3 * 4 + 3 * 8 = 44 bytes.
            sAppendU32(a, kAttributesVersion);
            sAppendU32(a, ZOQ_ATTRIBUTES_CRC | ZOQ_ATTRIBUTES_TIME);
            for (DWORD crc : crcs)
                sAppendU32(a, crc);
            sAppendU32(a, 0);
            for (const ZoqWriterFile& f : files)
            {
                sAppendU32(a, f.fileTime.dwLowDateTime);
                sAppendU32(a, f.fileTime.dwHighDateTime);
            }
            sAppendU32(a, 0);
            sAppendU32(a, 0);
        }
        const ZoqWriterFile& f = isAttributes ? attributes : files[i];
        const std::vector<BYTE>* data = nullptr;
        if (!sLoadData(f, &loaded, &data, error))
            return false;
        // Offsets stored in the archive count from its own header, so the leading offset is taken
        // off.
        const std::size_t written = sink.size() - options.offset;
        if (data->size() > 0xFFFFFFFFu - written)
        {
            *error = "archive would pass 4 GiB";
            return false;
        }
        // Taken over the plain contents, before compression and cipher.
        if (options.attributes && !isAttributes)
            crcs.push_back(ZCrc32(data->data(), DWORD(data->size()), nullptr, ZCRC32_WHOLE));
        // Two hashes stand for the name in the table and a third picks the first slot; the name
        // itself is not stored in the entry.
        const DWORD hashA = ZFileHashString(f.name.c_str(), ZOQ_HASH_NAME_A);
        const DWORD hashB = ZFileHashString(f.name.c_str(), ZOQ_HASH_NAME_B);
        DWORD slot = ZFileHashString(f.name.c_str(), ZOQ_HASH_SLOT) & (hashEntries - 1);
        // Linear probing, wrapping at the end. Nothing is removed from the table, so an earlier
        // file of the same name is met before a free slot. The same name may come again with
        // another locale or platform.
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
        if (!sWriteFile(f, *data, fileOptions, sectorSize, DWORD(written), sink, &blocks[i]))
        {
            *error = "cannot write the archive";
            return false;
        }
        // Swapping with an empty vector gives the memory back, which clear() need not do, so one
        // source file's bytes are not held while the next is read.
        if (data == &loaded)
            std::vector<BYTE>().swap(loaded);
    }

    const std::size_t filesEnd = sink.size() - options.offset;
    // Computed in 64 bits and checked before the table offsets are narrowed to 32.
    const std::uint64_t tablesEnd =
        filesEnd + std::uint64_t(hashEntries) * ZOQ_HASH_ENTRY_SIZE + blocks.size() * ZOQ_BLOCK_ENTRY_DISK_SIZE;
    if (tablesEnd + options.offset > 0xFFFFFFFFu)
    {
        *error = "archive would pass 4 GiB";
        return false;
    }
    ZOQHeader header{};
    header.magic = ZOQ_MAGIC;
    header.headerSize = ZOQ_HEADER_SIZE;
    header.sectorShift = BYTE(options.sectorShift);
    header.hashTableOffset = DWORD(filesEnd);
    header.hashTableEntries = hashEntries;
    std::vector<BYTE> table(std::size_t(hashEntries) * ZOQ_HASH_ENTRY_SIZE);
    for (DWORD i = 0; i < hashEntries; ++i)
        ZFileWriteHashEntry(hash[i], &table[std::size_t(i) * ZOQ_HASH_ENTRY_SIZE]);
    // The key comes from a fixed name, so it does not depend on the archive's contents.
    ZFileEncryptBlock(table.data(), DWORD(table.size()), ZFileHashString(ZOQ_HASH_TABLE_KEY_NAME, ZOQ_HASH_KEY));
    bool ok = sink.write(table.data(), table.size());

    // table still holds the hash table here, and its size places the block table right behind it.
    // This has to come before the assign below reuses the buffer.
    header.blockTableOffset = DWORD(filesEnd + table.size());
    header.blockTableEntries = DWORD(blocks.size());
    table.assign(blocks.size() * ZOQ_BLOCK_ENTRY_DISK_SIZE, 0);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        ZFileWriteBlockEntry(blocks[i], &table[i * ZOQ_BLOCK_ENTRY_DISK_SIZE]);
    ZFileEncryptBlock(table.data(), DWORD(table.size()), ZFileHashString(ZOQ_BLOCK_TABLE_KEY_NAME, ZOQ_HASH_KEY));
    // The write stands left of && so that it runs even after an earlier failure, while ok still
    // remembers that one.
    ok = sink.write(table.data(), table.size()) && ok;

    // Read after both tables are written, so it covers them as well.
    header.archiveSize = DWORD(sink.size() - options.offset);
    BYTE headerBytes[ZOQ_HEADER_SIZE] = {};
    ZFileWriteHeader(header, headerBytes);
    ok = sink.patch(options.offset, headerBytes, sizeof headerBytes) && ok;
    if (!ok)
        *error = "cannot write the archive";
    return ok;
}
} // namespace

// out is cleared when the sink is made, so its old contents are gone even if the build fails.
bool ZoqBuildArchive(std::span<const ZoqWriterFile> files, const ZoqWriterOptions& options, std::vector<BYTE>* out,
                     std::string* error)
{
    MemorySink sink(out);
    return sBuildArchive(files, options, sink, error);
}

bool ZoqWriteArchive(const char* path, std::span<const ZoqWriterFile> files, const ZoqWriterOptions& options,
                     std::string* error)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
    {
        *error = std::string("cannot create ") + path;
        return false;
    }
    FileSink sink(f);
    bool ok = sBuildArchive(files, options, sink, error);
    // Closing flushes buffered bytes and can fail on its own, so an archive counts as written once
    // this has succeeded.
    const bool closed = std::fclose(f) == 0;
    if (ok && !closed)
        ok = false;
    // Swaps the general write error for one naming the path. Messages about options or source
    // files are kept unless closing failed too. The text compared must match the one set in
    // sBuildArchive letter for letter.
    if (!ok && (!closed || *error == "cannot write the archive"))
        *error = std::string("cannot write ") + path;
    if (!ok)
        std::remove(path); // no half-written archive is left behind
    return ok;
}
