// mxtool sig as a user runs it: a signed program verifies with its organisation, a changed
// one or a missing signature does not, and the exit status says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
// A file that cannot be opened gives an empty string, not an error.
std::string sSlurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(SigTool, SignThenVerifyPrintsTheStatusAndTheOrganisation)
{
    TempDir dir;
    const char* source = std::getenv("MX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string keys = std::string(source) + "/tests/keys/";
    const std::string trusted = dir.file("trusted.txt");
    // The temporary stream closes at the end of the statement, so the list is on disk before the
    // tool reads it.
    std::ofstream(trusted) << sSlurp(keys + "test_signing_key_public.txt") << "organization Test Signers\n";
    const std::string program = dir.file("survey");
    std::ofstream(program, std::ios::binary) << "a program of ours";

    // Not signed yet: the printed status is 1, and the organisation is still named.
    ToolRun r = RunMxtool(dir, "sig verify " + program + " " + trusted);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "status 1\norganization Test Signers\n");
    r = RunMxtool(dir, "sig sign " + program + " " + keys + "test_signing_key.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunMxtool(dir, "sig verify " + program + " " + trusted);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "status 0\norganization Test Signers\n");

    // Appending one byte after signing moves the printed status from 0 to 2; the exit status is
    // only 1.
    std::ofstream(program, std::ios::binary | std::ios::app) << "!";
    r = RunMxtool(dir, "sig verify " + program + " " + trusted);
    EXPECT_EQ(r.status, 1);
    // "status 2\n" is nine characters, so just the first line is compared.
    EXPECT_EQ(r.out.substr(0, 9), "status 2\n");
    // Signing the changed program again succeeds, but this key is not in the trusted list, so
    // verify prints 3.
    r = RunMxtool(dir, "sig sign " + program + " " + keys + "foreign_signing_key.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RunMxtool(dir, "sig verify " + program + " " + trusted).out.substr(0, 9), "status 3\n");
    EXPECT_EQ(RunMxtool(dir, "sig sign " + program + " " + trusted).status, 1) << "no private half";
    EXPECT_EQ(RunMxtool(dir, "sig").status, 2);
}
