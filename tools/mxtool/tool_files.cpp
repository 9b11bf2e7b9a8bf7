// Whole-file reads and writes for the mxtool commands.
#include "tool_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>

bool MxReadFile(const char* path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is no failure, so only bad() is asked; an empty file reads as
    // an empty string and true.
    return !in.bad();
}

bool MxWriteFile(const char* path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    // An empty vector's data() may be null, so the write is skipped and an empty file counts as
    // written.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Buffered bytes may reach the disk only here, so a late write error shows up in the close.
    if (std::fclose(out) != 0)
        ok = false;
    return ok;
}

int MxBuildImageFile(const char* tool, const char* sourcePath, const char* outPath, MxBuildImageFn build)
{
    std::string source, error;
    std::vector<std::uint8_t> image;
    if (!MxReadFile(sourcePath, &source))
        return std::fprintf(stderr, "mxtool %s: cannot read %s\n", tool, sourcePath), 1;
    if (!build(source, &image, &error))
        return std::fprintf(stderr, "mxtool %s: %s: %s\n", tool, sourcePath, error.c_str()), 1;
    // OUT is opened only after the build succeeded, so a bad source leaves an existing file
    // untouched.
    if (!MxWriteFile(outPath, image))
        return std::fprintf(stderr, "mxtool %s: cannot write %s\n", tool, outPath), 1;
    return 0;
}
