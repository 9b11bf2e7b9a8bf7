#include "play/hostile_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string_view>

#include "net/huffman.h"
#include "platform/byte_order.h"
#include "net/net_core.h"
#include "net/net_server.h"
#include "proto/chat_fields.h"
#include "proto/char_image_layout.h"
#include "proto/game_flow_fields.h"
#include "proto/server_messages.h"
#include "proto/system_fields.h"

namespace
{
template <class Bytes>
HostileMessage sBytes(const Bytes& b)
{
    return HostileMessage(b.begin(), b.end());
}

void sAppendText(HostileMessage* m, std::string_view text)
{
    m->insert(m->end(), text.begin(), text.end());
    m->push_back(0);
}

void sNames(std::vector<HostileMessage>* out)
{
    constexpr const char* kNames[] = {"../../evil", "/tmp/evil", "..\\..\\evil", "Save/../../ev"};
    std::uint32_t id = 0x7F00;
    for (const char* name : kNames)
    {
        ProtoAddPlayer add;
        add.playerId = ++id;
        add.charClass = 1;
        add.name.Set(name);
        out->push_back(sBytes(ProtoEncode(add)));
        ProtoPlayerEvent joined;
        joined.event = 2;
        joined.unitId = id;
        joined.name.Set(name);
        std::memcpy(joined.second.bytes, name, std::min<std::size_t>(std::strlen(name), 15));
        out->push_back(sBytes(ProtoEncode(joined)));
        ProtoRosterAddPlayerHead roster;
        roster.playerId = id;
        roster.charClass = 1;
        roster.name.Set(name);
        HostileMessage r = sBytes(ProtoEncode(roster));
        sAppendText(&r, "..");
        sAppendText(&r, name);
        roster.length = static_cast<std::uint16_t>(r.size());
        const HostileMessage head = sBytes(ProtoEncode(roster));
        std::copy(head.begin(), head.end(), r.begin());
        out->push_back(r);
        ProtoChatHead chat;
        chat.chatType = 1;
        chat.unitId = id;
        HostileMessage line = sBytes(ProtoEncode(chat));
        sAppendText(&line, name);
        sAppendText(&line, name);
        out->push_back(line);
    }
}

HostileMessage sLoadAct(std::uint8_t act, std::uint16_t level)
{
    ProtoLoadAct load;
    load.act = act, load.initSeed = 7, load.levelValue = level;
    return sBytes(ProtoEncode(load));
}

HostileMessage sRoom(std::uint8_t id, std::uint16_t x, std::uint16_t y, std::uint8_t level)
{
    return {id,
            static_cast<std::uint8_t>(x),
            static_cast<std::uint8_t>(x >> 8),
            static_cast<std::uint8_t>(y),
            static_cast<std::uint8_t>(y >> 8),
            level};
}

// What a host sends as the quests move players: an act change in the design's order (unload,
// load, time of day, a room, the player placed, load complete) there and back, a lone load and
// loads of acts that do not exist, a room released far away in another act's level and then
// asked for twice, and every quest row's states except those that end the game as completed.
void sActsAndQuests(std::vector<HostileMessage>* out, std::uint32_t player)
{
    const HostileMessage env = {SCMD_ENV_TIME, 1, 0, 0, 0, 100, 0, 0, 0, 0};
    HostileMessage place(11, 0);
    place[0] = SCMD_UNIT_SET_POSITION;
    WriteLe32(&place[2], player);
    place[6] = 0x40, place[8] = 0x40, place[10] = 1;
    for (const auto& [act, level] : {std::pair<std::uint8_t, std::uint16_t>{1, 40}, {0, 1}})
    {
        out->push_back({SCMD_UNLOAD_GAME});
        out->push_back(sLoadAct(act, level));
        out->push_back(env);
        out->push_back(sRoom(SCMD_ADD_ROOM, 20, 20, static_cast<std::uint8_t>(level)));
        out->push_back(place);
        out->push_back({SCMD_LOAD_COMPLETE});
    }
    for (std::uint8_t act : {1, 7, 0})
        out->push_back(sLoadAct(act, act == 1 ? 40 : 1));
    out->push_back(sRoom(SCMD_REMOVE_ROOM, 900, 900, 77));
    out->push_back(sRoom(SCMD_ADD_ROOM, 900, 900, 77));
    out->push_back(sRoom(SCMD_ADD_ROOM, 900, 900, 77));
    for (std::uint8_t quest = 0; quest <= 40; ++quest)
        for (std::uint8_t kind : {0, 1, 2, 16, 32})
        {
            if ((quest == 23 && (kind == 1 || kind == 2)) || (quest == 36 && kind == 2))
                continue; // the game's end, a completed game's screens: a test of their own
            for (std::uint8_t state = 0; state < 3; ++state)
                out->push_back({SCMD_QUEST_STATE, quest, kind, state, 0, 0});
        }
}

// A file of total bytes in chunks of 200 (the last cut to what is left of `bytes`).
void sCharFile(std::vector<HostileMessage>* out, std::uint32_t total, std::uint32_t bytes, std::mt19937* rng)
{
    for (std::uint32_t at = 0; at < bytes; at += 200)
    {
        ProtoSysCharFileChunkHead head;
        head.chunk = static_cast<std::uint8_t>(std::min<std::uint32_t>(200, bytes - at));
        head.first = at == 0;
        head.total = total;
        HostileMessage m = sBytes(ProtoEncode(head));
        for (int i = 0; i < head.chunk; ++i)
            m.push_back(static_cast<std::uint8_t>((*rng)()));
        out->push_back(m);
    }
}

// Random contents under one id: at the length the measure asks of them when `whole`, else cut
// one byte or more short of it. Nothing when no length of at most a packet comes out.
bool sRandomOf(std::uint8_t id, bool whole, std::mt19937* rng, HostileMessage* m)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        HostileMessage b(NET_MAX_PACKET);
        for (std::uint8_t& x : b)
            x = static_cast<std::uint8_t>((*rng)());
        b[0] = id;
        int length = 0;
        if (NetServerMeasure(b.data(), b.size(), &length) != 1 || length < 1 || length > NET_MAX_PACKET)
            continue;
        if (!whole && length < 2)
            continue;
        b.resize(static_cast<std::size_t>(whole ? length : 1 + static_cast<int>((*rng)() % (length - 1))));
        *m = b;
        return true;
    }
    return false;
}

bool sSendAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

std::vector<HostileMessage> HostileMessages(std::uint32_t seed, std::uint32_t player)
{
    std::mt19937 rng(seed);
    std::vector<HostileMessage> out;
    sActsAndQuests(&out, player);
    sNames(&out);
    sCharFile(&out, CHAR_IMAGE_LIMIT * 4, CHAR_IMAGE_LIMIT * 4, &rng);
    sCharFile(&out, CHAR_IMAGE_LIMIT, CHAR_IMAGE_LIMIT + 2000, &rng);
    // The messages that end a game (the leave done, a join error, the code table, the closing
    // notice) come last, so that every other id reaches the client's handlers first.
    const std::uint8_t enders[] = {SCMD_LEAVE_GAME_DONE, SCMD_SYS_JOIN_ERROR, SCMD_SYS_CONNECT_INFO,
                                   SCMD_SYS_SERVER_CLOSING};
    std::vector<std::uint8_t> ids;
    for (int id = 0; id < 256; ++id)
        if (std::find(std::begin(enders), std::end(enders), id) == std::end(enders))
            ids.push_back(static_cast<std::uint8_t>(id));
    HostileMessage m;
    for (const std::uint8_t id : ids)
        for (int i = 0; i < 3; ++i)
            if (sRandomOf(id, true, &rng, &m))
                out.push_back(m);
    // Cut short, each runs into the next: from here on the stream is out of step.
    ids.insert(ids.end(), std::begin(enders), std::end(enders));
    for (const std::uint8_t id : ids)
        out.push_back(sRandomOf(id, false, &rng, &m) ? m : HostileMessage{id});
    return out;
}

HostileProxy::HostileProxy(int upstreamPort, std::uint32_t seed)
    : upstream_(upstreamPort), messages_(HostileMessages(seed))
{
    HuffmanInit();
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listen_, 4) == 0 &&
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
}

HostileProxy::~HostileProxy()
{
    stop_ = true;
    shutdown(listen_, SHUT_RDWR);
    close(listen_);
    acceptor_.join();
    std::lock_guard<std::mutex> hold(lock_);
    for (std::thread& t : served_)
        t.join();
}

void HostileProxy::Accept()
{
    while (!stop_)
    {
        const int c = accept(listen_, nullptr, nullptr);
        if (c < 0)
            return;
        ++connections_;
        std::lock_guard<std::mutex> hold(lock_);
        served_.emplace_back([this, c] { Serve(c); });
    }
}

void HostileProxy::Serve(int client)
{
    const int up = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(upstream_));
    if (connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        close(up);
        close(client);
        return;
    }
    // The host's first two bytes (its connect info) go unframed; frames follow.
    std::size_t plain = 2;
    std::vector<std::uint8_t> fromHost;
    bool turned = false, open = true, hostOpen = true;
    std::uint8_t buffer[4096];
    while (!stop_ && open)
    {
        pollfd fds[2] = {{client, POLLIN, 0}, {hostOpen ? up : -1, POLLIN, 0}};
        poll(fds, 2, 50);
        if (fds[0].revents)
        {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            if (!turned)
                sSendAll(up, buffer, static_cast<std::size_t>(n));
        }
        if (fds[1].revents)
        {
            const ssize_t n = recv(up, buffer, sizeof buffer, 0);
            if (n <= 0 && !turned)
                break;
            hostOpen = n > 0;
            if (n > 0 && !turned)
                fromHost.insert(fromHost.end(), buffer, buffer + n);
        }
        while (!turned && plain > 0 && !fromHost.empty())
        {
            const std::size_t k = std::min(plain, fromHost.size());
            open = sSendAll(client, fromHost.data(), k);
            fromHost.erase(fromHost.begin(), fromHost.begin() + static_cast<std::ptrdiff_t>(k));
            plain -= k;
        }
        if (!turned && plain == 0 && inject_)
        {
            std::vector<HostileMessage> messages;
            {
                std::lock_guard<std::mutex> hold(injectLock_);
                messages.swap(injected_);
                inject_ = false;
            }
            for (const HostileMessage& m : messages)
            {
                std::uint8_t frame[NET_MAX_FRAME];
                const int size = NetServerBuildFrame(m.data(), static_cast<int>(m.size()), frame);
                if (!sSendAll(client, frame, static_cast<std::size_t>(size)))
                    break;
                ++sent_;
            }
        }
        if (!turned && plain == 0 && hostile_)
        {
            // At a frame's edge: what is left of the host's is never sent.
            turned = true;
            fromHost.clear();
            for (const HostileMessage& m : messages_)
            {
                std::uint8_t frame[NET_MAX_FRAME];
                const int size = NetServerBuildFrame(m.data(), static_cast<int>(m.size()), frame);
                if (!sSendAll(client, frame, static_cast<std::size_t>(size)))
                    break;
                ++sent_;
            }
        }
        while (!turned && plain == 0 && !fromHost.empty())
        {
            const std::size_t header = fromHost[0] >= 0xF0 ? 2 : 1;
            if (fromHost.size() < header)
                break;
            const std::size_t frame =
                header == 1 ? fromHost[0] : (static_cast<std::size_t>(fromHost[0] & 0x0F) << 8) | fromHost[1];
            if (frame < header || fromHost.size() < frame)
                break;
            open = sSendAll(client, fromHost.data(), frame);
            fromHost.erase(fromHost.begin(), fromHost.begin() + static_cast<std::ptrdiff_t>(frame));
        }
    }
    close(up);
    close(client);
}
