// Replays a fuzz target's seed corpus as an ordinary test: every file of the
// folders named on the command line goes through the target once. A folder that
// is missing, unreadable or empty fails the replay, so a misspelt corpus cannot pass.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER...\n", argv[0]);
        return 2;
    }
    int files = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::error_code ec;
        int here = 0;
        std::filesystem::recursive_directory_iterator it(argv[i], ec), end;
        for (; !ec && it != end; it.increment(ec))
        {
            if (!it->is_regular_file())
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof())
            {
                std::fprintf(stderr, "cannot read %s\n", it->path().c_str());
                return 1;
            }
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++here;
        }
        if (ec)
        {
            std::fprintf(stderr, "corpus %s: %s\n", argv[i], ec.message().c_str());
            return 1;
        }
        if (here == 0)
        {
            std::fprintf(stderr, "corpus %s holds no files\n", argv[i]);
            return 1;
        }
        files += here;
    }
    // An empty input is always worth one run.
    LLVMFuzzerTestOneInput(nullptr, 0);
    std::printf("replayed %d corpus files\n", files);
    return 0;
}
