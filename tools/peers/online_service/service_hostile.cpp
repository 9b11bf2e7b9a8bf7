// Hostile streams for the client's defences: what a broken or malicious service could send.
// Each round appends the selected streams; the bytes come from the run's seed.
#include <cstring>

#include "service_session.h"

namespace
{
constexpr int kRandomFramesPerRound = 32;
constexpr std::size_t kRandomPayloadMost = 300;
// Longer than the client's whole receive buffer.
constexpr std::uint16_t kOversizeLength = 9000;

// Minimum payloads of the client's handlers that have a length rule; a payload one byte
// short must be ignored, and so must an empty one.
struct LengthRule
{
    std::uint8_t id;
    std::uint16_t least;
};
constexpr LengthRule kLengthRules[] = {
    {0x05, 16}, {0x15, 17}, {0x1C, 4},  {0x1D, 8},  {0x28, 4}, {0x31, 4},  {0x33, 17},
    {0x3A, 4},  {0x3D, 4},  {0x3E, 72}, {0x41, 4},  {0x46, 9}, {0x50, 22}, {0x52, 4},
    {0x53, 68}, {0x54, 24}, {0x55, 68}, {0x56, 24}, {0x57, 8}, {0x58, 4},
};

Bytes sFilled(std::size_t size, std::uint8_t byte) { return Bytes(size, byte); }

void sRandomFrames(ServiceContext& context, Bytes& out)
{
    for (int i = 0; i < kRandomFramesPerRound; ++i)
    {
        // Now and then a few bytes that are not a frame's mark, which the client must skip.
        if (ServiceRandom(context) % 4 == 0)
            for (std::uint32_t n = 1 + ServiceRandom(context) % 8; n; --n)
                out.push_back(std::uint8_t(ServiceRandom(context) % 0xFF));
        const std::uint8_t id = std::uint8_t(ServiceRandom(context));
        Bytes payload(ServiceRandom(context) % (kRandomPayloadMost + 1));
        for (std::uint8_t& b : payload)
            b = std::uint8_t(ServiceRandom(context));
        WireAppendFrame(out, id, payload);
    }
}

void sOversize(ServiceContext& context, Bytes& out)
{
    Bytes payload(kOversizeLength - kFrameHead);
    for (std::uint8_t& b : payload)
        b = std::uint8_t(ServiceRandom(context));
    WireAppendFrame(out, 0x0F, payload.data(), payload.size(), kOversizeLength);
}

void sShortLengths(Bytes& out)
{
    for (std::uint16_t length = 0; length < kFrameHead; ++length)
        WireAppendFrame(out, 0x0F, nullptr, 0, length);
}

void sHighIds(Bytes& out)
{
    for (int id = kHighestId + 1; id <= 0xFF; ++id)
        WireAppendFrame(out, std::uint8_t(id), sFilled(4, std::uint8_t(id)));
}

// Short payloads of every rule, and answers whose texts or counts promise more than they hold.
void sShortPayloads(Bytes& out)
{
    for (const LengthRule& rule : kLengthRules)
    {
        WireAppendFrame(out, rule.id, Bytes{});
        WireAppendFrame(out, rule.id, sFilled(rule.least - 1u, 'A'));
    }
    // Texts without their NUL, one of them longer than any preference text.
    WireAppendFrame(out, 0x04, sFilled(300, 'A'));
    WireAppendFrame(out, 0x0A, sFilled(40, 'A'));
    WireAppendFrame(out, 0x0B, sFilled(40, 'A'));
    WireAppendFrame(out, 0x41, sFilled(20, 'A'));
    Bytes text;
    WirePut32(text, 6);
    text.insert(text.end(), 200, 'A');
    WireAppendFrame(out, 0x3A, text);
    Bytes clientInfo = sFilled(30, 'A'); // long enough, but not ending in a NUL
    WireAppendFrame(out, 0x50, clientInfo);
    Bytes fileTime = sFilled(16, 0);
    fileTime.insert(fileTime.end(), 20, 'A');
    WireAppendFrame(out, 0x33, fileTime);
    Bytes ad = sFilled(16, 1);
    ad.insert(ad.end(), 20, 'A');
    WireAppendFrame(out, 0x15, ad);
    // Counts far beyond the entries present.
    Bytes games;
    WirePut32(games, 0xFFFFFFFFu);
    WirePut32(games, 0);
    WireAppendFrame(out, 0x09, games);
    Bytes realms;
    WirePut32(realms, 0);
    WirePut32(realms, 0xFFFFFFFFu);
    WireAppendFrame(out, 0x40, realms);
    Bytes userData;
    WirePut32(userData, 1);
    WirePut32(userData, 1000);
    WirePut32(userData, 0);
    WireAppendFrame(out, 0x26, userData);
    Bytes news;
    news.push_back(0xFF);
    WirePut32(news, 0);
    WirePut32(news, 0xFFFFFFFFu);
    WireAppendFrame(out, 0x46, news);
}
} // namespace

void ServiceHostileRound(ServiceContext& context, ServiceSession& session)
{
    const unsigned hostile = context.config->hostile;
    Bytes& out = session.out;
    if (hostile & ONLINE_HOSTILE_HIGH_ID)
        sHighIds(out);
    if (hostile & ONLINE_HOSTILE_SHORT_PAYLOAD)
        sShortPayloads(out);
    if (hostile & ONLINE_HOSTILE_RANDOM)
        sRandomFrames(context, out);
    if ((hostile & ONLINE_HOSTILE_CHAT) && session.inChat)
        ServiceHostileChat(context, session);
    if ((hostile & ONLINE_HOSTILE_UNASKED) && session.hostileRounds == 0)
        ServiceUnaskedFileTime(context, session);
    // These two end the connection at the client, so they come last in a round.
    if (hostile & ONLINE_HOSTILE_SHORT_LENGTH)
        sShortLengths(out);
    if (hostile & ONLINE_HOSTILE_OVERSIZE)
        sOversize(context, out);
    ++session.hostileRounds;
}
