// A character list's round trip on loopback against the test realm: the request out, the
// answer polled in and read into its entries (goal under 30 ms; the drawing of the rows
// belongs to the selection screen).
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "online/realm_client.h"
#include "platform/thread.h"
#include "realm_server/realm_server.h"

namespace
{
void BM_RealmCharacterListRoundTrip(benchmark::State& state)
{
    RealmServer realm(RealmServerOptions{});
    std::string why;
    if (!realm.Start(&why))
    {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::vector<std::uint8_t> p = RealmServerMakeParams("bench", realm.Port());
    McpConnectFromLogonAnswer(p.data(), static_cast<int>(p.size()));
    DWORD code = STILL_ACTIVE;
    while (GetExitCodeThread(McpGetThread(), &code) && code == STILL_ACTIVE)
        std::this_thread::yield();
    if (code != 1)
    {
        state.SkipWithError("the realm refused the startup");
        return;
    }
    const char* names[] = {"Ash", "Birch", "Cedar", "Elm", "Fir", "Hazel", "Oak", "Yew"};
    for (const char* name : names)
        McpSendCharacterCreate(name, 1, 32);
    for (int answered = 0; answered < 8;)
        if (McpPollMessages() && McpGetCharCreateDone())
        {
            McpSetCharCreateDone(0);
            ++answered;
        }
    for (auto _ : state)
    {
        McpStoreCharacterList(nullptr, 0);
        McpSendCharacterListRequest();
        while (!McpGetCharacterList())
            McpPollMessages();
        int length = 0;
        const std::uint8_t* answer = McpGetCharacterList(&length);
        McpCharList list;
        McpReadCharacterList(answer, length, &list);
        benchmark::DoNotOptimize(list.count);
    }
    McpShutdown();
    realm.Stop();
}
BENCHMARK(BM_RealmCharacterListRoundTrip)->Unit(benchmark::kMillisecond);
} // namespace
