// mxtool anim build SOURCE OUT.vr and mxtool anim list FILE.vr: animation data files from
// our text source (tools/anim/anim_writer.h); list reads them with the game's own reader
// and prints them in the source format, bucket by bucket.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim_writer.h"
#include "command.h"
#include "tool_files.h"
#include "tables/anim/anim_data.h"
#include "util/mem.h"

namespace
{
// Builds animation data images from text and lists them as text again. The two-argument list path
// reads the whole file, has the image checked, hands a heap copy to the game's loader and then
// walks the loaded table; the build path passes both file names and AnimBuild to the shared image
// writer. A bad command line returns 2, while a file that list cannot read or that is refused
// returns 1.
int sUsage()
{
    std::fputs("usage: mxtool anim build SOURCE OUT.vr | mxtool anim list FILE.vr\n", stderr);
    return 2;
}


int sList(const char* path)
{
    std::string bytes;
    // The loader takes a 32-bit size, so a longer file is turned away before the cast below could
    // cut its length.
    if (!MxReadFile(path, &bytes) || bytes.size() > 0xFFFFFFFFu)
        return std::fprintf(stderr, "mxtool anim: cannot read %s\n", path), 1;
    const char* reason = nullptr;
    if (!AnimDataCheckImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &reason))
        return std::fprintf(stderr, "mxtool anim: %s: %s\n", path, reason), 1;
    // An empty image still asks for one byte, so a null result means that the allocation failed.
    void* block = MEM_ALLOC(bytes.empty() ? 1 : bytes.size(), 0);
    if (!block)
        return 1;
    std::memcpy(block, bytes.data(), bytes.size());
    AnimDataTable* table = AnimDataLoadImage(block, static_cast<std::uint32_t>(bytes.size()));
    if (!table)
        return std::fprintf(stderr, "mxtool anim: %s is refused\n", path), 1;
    std::uint32_t total = 0;
    for (int bucket = 0; bucket < ANIM_DATA_BUCKETS; ++bucket)
    {
        // A bucket is a 32-bit record count with its records directly behind it, so count + 1 is
        // the first record.
        const std::uint32_t* count = table->pBuckets[bucket];
        const auto* records = reinterpret_cast<const AnimDataRecord*>(count + 1);
        for (std::uint32_t i = 0; i < *count; ++i, ++total)
        {
            const AnimDataRecord& record = records[i];
            // The precision of 8 stops the print at the end of a name field that has no
            // terminating zero.
            std::printf("%.8s\t%u\t%u", record.szName, record.dwFrames, record.dwSpeed);
            for (std::uint32_t frame = 0; frame < ANIM_DATA_EVENT_FRAMES; ++frame)
                if (record.nEvents[frame])
                    std::printf("\t%u=%u", frame, record.nEvents[frame]);
            std::printf("\n");
        }
    }
    std::printf("# %u records\n", total);
    AnimDataFree(table);
    return 0;
}

int sRun(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return MxBuildImageFile("anim", argv[2], argv[3], AnimBuild);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return sList(argv[2]);
    return sUsage();
}
} // namespace

MX_COMMAND(anim, "anim", "anim build SOURCE OUT.vr | anim list FILE.vr", sRun);
