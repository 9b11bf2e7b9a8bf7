// mxtool cof build SOURCE OUT.cof: a component file from its text description.
// mxtool cof dump FILE.cof: the description of a file (the same format, so it builds again).
// mxtool cof bundle OUT.vr FILE.cof...: an act's common component file of the named files.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cof_writer.h"
#include "command.h"
#include "tool_files.h"

namespace
{
int sCof(int argc, char** argv)
{
    std::string text, error;
    // The count includes the command word and the action, so build with its two paths makes 4.
    if (argc == 4 && !std::strcmp(argv[1], "build"))
    {
        std::vector<std::uint8_t> file;
        // The comma expression prints the message, then yields 1 as the exit status.
        if (!MxReadFile(argv[2], &text))
            return std::fprintf(stderr, "mxtool cof build: cannot read %s\n", argv[2]), 1;
        if (!CofBuild(text, &file, &error))
            return std::fprintf(stderr, "mxtool cof build: %s: %s\n", argv[2], error.c_str()), 1;
        // The output is opened only after the build succeeded, so a bad source leaves an existing
        // file as it was.
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        // A failed open also leaves the stream in a failed state, so this one test reports it as
        // well.
        if (!out)
            return std::fprintf(stderr, "mxtool cof build: cannot write %s\n", argv[3]), 1;
        return 0;
    }
    if (argc == 3 && !std::strcmp(argv[1], "dump"))
    {
        if (!MxReadFile(argv[2], &text))
            return std::fprintf(stderr, "mxtool cof dump: cannot read %s\n", argv[2]), 1;
        std::string description;
        // The string holds raw bytes that may include zeros, so the length is passed along with
        // the pointer.
        if (!CofDescribe(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), &description, &error))
            return std::fprintf(stderr, "mxtool cof dump: %s: %s\n", argv[2], error.c_str()), 1;
        // Unlike puts, fputs adds no newline, so the output is exactly the description.
        std::fputs(description.c_str(), stdout);
        return 0;
    }
    // Here the output comes before the inputs: argv[2] is written and the files start at argv[3],
    // with at least one required.
    if (argc >= 4 && !std::strcmp(argv[1], "bundle"))
    {
        std::vector<CofBundleFile> files;
        for (int i = 3; i < argc; ++i)
        {
            if (!MxReadFile(argv[i], &text))
                return std::fprintf(stderr, "mxtool cof bundle: cannot read %s\n", argv[i]), 1;
            // Each entry keeps the path as typed and its own copy of the bytes, so text can be
            // reused for the next file. Entries stay in command-line order.
            files.push_back({argv[i], std::vector<std::uint8_t>(text.begin(), text.end())});
        }
        std::vector<std::uint8_t> out;
        if (!CofBundle(files, &out, &error))
            return std::fprintf(stderr, "mxtool cof bundle: %s\n", error.c_str()), 1;
        std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!file)
            return std::fprintf(stderr, "mxtool cof bundle: cannot write %s\n", argv[2]), 1;
        return 0;
    }
    std::fputs("usage: mxtool cof build SOURCE OUT.cof\n       mxtool cof dump FILE.cof\n"
               "       mxtool cof bundle OUT.vr FILE.cof...\n",
               stderr);
    // Wrong usage returns 2, while a failed read, build or write returns 1.
    return 2;
}
} // namespace

MX_COMMAND(
    cof, "cof",
    "cof build SOURCE OUT.cof | dump FILE.cof | bundle OUT.vr FILE.cof...   component files of layered figures",
    sCof);
