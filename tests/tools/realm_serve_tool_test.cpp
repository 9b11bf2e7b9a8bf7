// `mxtool realm serve` as a peer meets it: a raw loopback socket speaks the realm's framing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "support/background_run.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
// The length prefix is little-endian and counts its own two bytes: the 70-byte startup payload
// goes out behind 48 00, which is 72. The payload is taken by value, so the insert leaves the
// caller's vector alone. A failed ASSERT leaves only this function, and the test goes on.
void Frame(int fd, std::vector<std::uint8_t> payload)
{
    const std::size_t n = payload.size() + 2;
    payload.insert(payload.begin(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)});
    ASSERT_EQ(send(fd, payload.data(), payload.size(), 0), static_cast<ssize_t>(payload.size()));
}

// Reads one frame and strips its prefix, so a five-byte reply arrives as 07 00 plus five bytes. A
// closed connection or short read gives an empty vector, which fails the caller's comparison.
std::vector<std::uint8_t> Answer(int fd)
{
    std::uint8_t head[2];
    // TCP may deliver a frame in pieces; MSG_WAITALL waits for the full count.
    if (recv(fd, head, 2, MSG_WAITALL) != 2)
        return {};
    std::vector<std::uint8_t> m(static_cast<std::size_t>((head[0] | head[1] << 8) - 2));
    if (recv(fd, m.data(), m.size(), MSG_WAITALL) != static_cast<ssize_t>(m.size()))
        return {};
    return m;
}

TEST(RealmServeTool, ServesAStartupAndACharacterAndJournalsThem)
{
    TempDir dir;
    BackgroundRun realm;
    ASSERT_TRUE(realm.Start(dir, "realm",
                            MxtoolPath() + " realm serve 0 --no-ticket --journal " + dir.file("journal.txt") +
                                " --store " + dir.file("store.txt")));
    const int port = realm.AwaitListening();
    ASSERT_GT(port, 0) << realm.Stop();

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The selector goes out raw, with no length prefix, ahead of the first frame.
    const std::uint8_t selector = 1;
    ASSERT_EQ(send(fd, &selector, 1, 0), 1);
    // The account name starts at offset 65, after the fixed part, and ends with a zero byte.
    std::vector<std::uint8_t> startup(65, 0);
    startup[0] = 0x01;
    for (char c : std::string("acct"))
        startup.push_back(static_cast<std::uint8_t>(c));
    startup.push_back(0);
    Frame(fd, startup);
    EXPECT_EQ(Answer(fd), (std::vector<std::uint8_t>{0x01, 0, 0, 0, 0}));
    // The journal shows 4, 0, 0, 0 as class=4 and 32, 0 as flags=32.
    Frame(fd, {0x02, 4, 0, 0, 0, 32, 0, 'S', 'a', 'g', 'e', 0});
    EXPECT_EQ(Answer(fd), (std::vector<std::uint8_t>{0x02, 0, 0, 0, 0}));
    close(fd);
    realm.Stop();

    const std::string journal = SlurpFile(dir.file("journal.txt"));
    EXPECT_NE(journal.find("0x01 startup account=acct status=0"), std::string::npos) << journal;
    EXPECT_NE(journal.find("0x02 char-create account=acct name=Sage class=4 flags=32 status=0"), std::string::npos)
        << journal;
    EXPECT_EQ(SlurpFile(dir.file("store.txt")), "acct Sage 4 32 1\n");
}
} // namespace
