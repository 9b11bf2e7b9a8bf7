// The online client's receive path over any bytes: the first byte sets the size of the reads the
// stream is cut into, the rest goes through the frame parser and every handler with no
// connection (their answers fail to send), and the queue is drained after each read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "online/vg_client.h"
#include "online/vg_connection.h"
#include "online/vg_messages.h"
#include "online/vg_news.h"
#include "online/vg_queue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static VgClientInterface* vg = []
    {
        // The handlers write preferences and the log: a folder of their own here.
        char folder[] = "/tmp/mx_fuzz_online_frames_XXXXXX";
        if (mkdtemp(folder))
        {
            setenv("XDG_DATA_HOME", folder, 1);
            setenv("XDG_CONFIG_HOME", folder, 1);
        }
        VgClientInterface* table = VgClientGetInterface();
        // News answers merge into items kept across inputs, so their bound is met too.
        VgNewsInstall();
        VgRequestNews([](const void*) {}, [] {});
        return table;
    }();
    if (size < 1)
        return 0;
    const std::size_t cut = 1 + data[0] * 37u;
    std::uint8_t buffer[VG_FRAME_MAX];
    int fill = 0;
    for (std::size_t at = 1; at < size;)
    {
        const std::size_t room = static_cast<std::size_t>(VG_FRAME_MAX - fill);
        std::size_t n = size - at < cut ? size - at : cut;
        if (n > room)
            n = room;
        if (n == 0)
            break;
        std::memcpy(buffer + fill, data + at, n);
        at += n;
        bool bad = false;
        fill = VgParseFrames(buffer, fill + static_cast<int>(n), &bad);
        if (bad || fill >= VG_FRAME_MAX)
            break;
        std::uint32_t type = 0;
        std::uint8_t message[VG_QUEUE_DATA_SIZE];
        while (vg->getMessage(&type, message))
        {
        }
    }
    VgGameEntry games[8];
    VgReadGameList(VgGetStored(VG_STORED_GAME_LIST), games, 8);
    char value[16];
    char* out[] = {value, value};
    const std::uint32_t sizes[] = {15, 15};
    VgGetUserData(2, 1, out, sizes);
    VgStatusRecord status{};
    vg->takeStatus(&status);
    VgFreeAllStored();
    VgResetAnswers();
    return 0;
}
