/*
 * Runs a small realm on the loopback address: one thread accepts connections and each connection
 * gets a thread of its own. A connection sends a selector byte, then a startup frame, then
 * requests, which Serve reads, In decodes and Request answers through Out and Send. Accounts,
 * games and the journal are shared by the connections under one mutex, and characters can also be
 * kept in a text file. Named hostile switches make chosen answers malformed, missing or out of
 * step, to exercise the client. Start must come before clients connect, and Stop ends and joins
 * the threads.
 */
#include "realm_server/realm_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <openssl/sha.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
// Compared with the frame's length field, which counts its own two bytes, so 8291 is the longest
// frame accepted.
constexpr int kFrameLimit = 8292;
constexpr int kChunk = 400; // ladder bytes a chunk carries: answers stay well inside 1,024
constexpr std::uint16_t kAccountLimit = 8;

// Status codes this realm answers with (the client only passes them on).
constexpr std::uint32_t kBadTicket = 12;
constexpr std::uint32_t kNameTaken = 0x14, kBadName = 0x15, kAccountFull = 0x16;
constexpr std::uint32_t kNoCharacter = 0x46;
constexpr std::uint32_t kGameExists = 0x1E, kBadGameName = 0x1F, kNoGame = 0x29, kBadPassword = 0x2A;

struct Character
{
    std::string name;
    std::uint32_t charClass = 0;
    std::uint16_t flags = 0;
    std::uint32_t level = 1;
};

// players holds copies taken at the time of joining, so a later upgrade or deletion of a character
// does not show here.
struct Game
{
    std::string name, password, description;
    std::uint32_t flags = 0, token = 0, key = 0;
    std::uint8_t levelDifference = 255, maxPlayers = 8, level = 1;
    std::vector<Character> players;
};

// Our own reading of a request: little-endian fields and NUL-terminated texts, bounded.
struct In
{
    const std::uint8_t* p;
    // Reading starts at 1 because byte 0 is the request id, which Serve has already looked at.
    std::size_t n, at = 1;
    bool ok = true;
    std::uint32_t Num(int size)
    {
        // A failure is sticky: once a field does not fit, later reads give 0 or an empty text and
        // ok stays false. A handler can thus read all its fields first and test ok once. The
        // subtraction cannot wrap, because at never passes n.
        if (!ok || n - at < static_cast<std::size_t>(size))
            return ok = false, 0;
        std::uint32_t v = 0;
        // Goes from the top byte down: 2C 01 gives 1 first, then 1 * 256 + 0x2C = 300.
        for (int i = size - 1; i >= 0; --i)
            v = (v << 8) | p[at + static_cast<std::size_t>(i)];
        at += static_cast<std::size_t>(size);
        return v;
    }
    std::string Str()
    {
        if (!ok)
            return {};
        for (std::size_t i = at; i < n; ++i)
            if (p[i] == 0)
            {
                std::string s(reinterpret_cast<const char*>(p + at), i - at);
                // Steps over the NUL, so the next field starts right behind it.
                at = i + 1;
                return s;
            }
        ok = false;
        return {};
    }
};

// Builds a frame's body, starting with its id; Send puts the length in front. The methods return
// the object so that the fields can be chained in wire order.
struct Out
{
    std::vector<std::uint8_t> b;
    explicit Out(std::uint8_t id) { b.push_back(id); }
    Out& Num(std::uint64_t v, int size)
    {
        for (int i = 0; i < size; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Without nul the text ends where the frame does, or, under some hostile switches, runs on
    // unterminated.
    Out& Str(const std::string& s, bool nul = true)
    {
        b.insert(b.end(), s.begin(), s.end());
        if (nul)
            b.push_back(0);
        return *this;
    }
    Out& Raw(const void* bytes, std::size_t size)
    {
        const auto* c = static_cast<const std::uint8_t*>(bytes);
        b.insert(b.end(), c, c + size);
        return *this;
    }
};

// Accepts 2 to 15 ASCII letters, '_' or '-'. The upper limit lets a name fit the ladder's 16-byte
// field with its NUL, and the lack of blanks keeps it one word in the store file.
bool sValidName(const std::string& name)
{
    if (name.size() < 2 || name.size() > 15)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c)
                       { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-'; });
}

// The character summary the selection draws: 33 bytes without a zero, then the NUL.
std::string sPreview(const Character& c)
{
    std::uint8_t b[33];
    // Spreads 14 bits over two bytes with the top bit set in each, so neither can be zero and end
    // the text early. 200 becomes C8 81: 72 | 0x80, then 1 | 0x80.
    auto put14 = [&](int at, std::uint32_t v)
    {
        b[at] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
        b[at + 1] = static_cast<std::uint8_t>(((v >> 7) & 0x7F) | 0x80);
    };
    put14(0, 14);
    const std::uint8_t tokens[11] = {1, 1, 1, 1, 1, 0xFF, 0xFF, 0xFF, 1, 1, 0xFF};
    std::memcpy(b + 2, tokens, 11);
    // The + 1 keeps class 0 from producing a zero byte; a level of 0 is raised to 1 below for the
    // same reason.
    b[13] = static_cast<std::uint8_t>(c.charClass + 1);
    std::memset(b + 14, 0xFF, 11);
    b[25] = static_cast<std::uint8_t>(c.level ? c.level : 1);
    put14(26, c.flags);
    put14(28, 0);
    b[30] = b[31] = b[32] = 0xFF;
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

std::string sHex(std::uint32_t v)
{
    char t[16];
    std::snprintf(t, sizeof t, "0x%02X", v);
    return t;
}

bool sSendAll(int fd, const std::uint8_t* p, std::size_t n)
{
    while (n)
    {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the process.
        const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

bool sRecvAll(int fd, std::uint8_t* p, std::size_t n)
{
    while (n)
    {
        const ssize_t k = ::recv(fd, p, n, 0);
        // 0 means that the peer closed. This counts as failure even when some bytes have already
        // arrived.
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}
} // namespace

// Builds the block a client starts from: four little-endian words counting up from cookie at 0,
// the address at 16, the port at 20, filler at 24 to 51, a SHA-1 at 52 and the account at 72.
// Startup later recomputes the same SHA-1 from what the client echoes.
std::vector<std::uint8_t> RealmServerMakeParams(const std::string& account, std::uint16_t port,
                                                std::uint32_t cookie)
{
    std::vector<std::uint8_t> p(328, 0);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            p[static_cast<std::size_t>(i * 4 + k)] =
                static_cast<std::uint8_t>((cookie + static_cast<std::uint32_t>(i)) >> (8 * k));
    const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
    // The address is stored in network byte order, while the port below it goes low byte first.
    std::memcpy(p.data() + 16, &loopback, 4);
    p[20] = static_cast<std::uint8_t>(port);
    p[21] = static_cast<std::uint8_t>(port >> 8);
    for (int i = 24; i < 52; ++i)
        p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::string seed(reinterpret_cast<const char*>(p.data()), 16);
    seed += account;
    SHA1(reinterpret_cast<const unsigned char*>(seed.data()), seed.size(), p.data() + 52);
    // At most 255 bytes are copied from 72 on, so byte 327 stays zero and ends the text.
    std::memcpy(p.data() + 72, account.data(), std::min<std::size_t>(account.size(), 255));
    return p;
}

struct RealmServer::Impl
{
    RealmServerOptions options;
    int listenFd = -1;
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    // Guards the accounts, games, journal, sockets, thread list, token counter and hostile names.
    // It is not recursive: Hostile, StartupCode, Note and LadderBytes take it themselves and must
    // be called without it.
    mutable std::mutex lock;
    std::vector<std::thread> connections;
    std::vector<int> fds;
    std::map<std::string, std::vector<Character>> accounts;
    std::vector<Game> games;
    std::vector<std::string> journal;
    // Tokens start well above 0, the value that a failed create or join answers with.
    std::uint32_t nextToken = 100;

    bool Hostile(const std::string& name) const
    {
        std::lock_guard<std::mutex> g(lock);
        return options.hostile.count(name) != 0;
    }
    std::uint32_t StartupCode() const
    {
        std::lock_guard<std::mutex> g(lock);
        // The code is part of the switch's name, and 13 is the length of the prefix. Base 0
        // accepts hexadecimal too, so "startup-code=0x0C" gives 12. Without such a switch the
        // result is 0, meaning no forced status.
        for (const std::string& h : options.hostile)
            if (h.rfind("startup-code=", 0) == 0)
                return static_cast<std::uint32_t>(std::strtoul(h.c_str() + 13, nullptr, 0));
        return 0;
    }

    void Note(const std::string& line)
    {
        std::lock_guard<std::mutex> g(lock);
        journal.push_back(line);
        if (!options.journal.empty())
        {
            std::ofstream f(options.journal, std::ios::app);
            f << line << '\n';
        }
    }

    // Reads one character per line as account, name, class, flags and level; a line that does not
    // yield all five is skipped. No lock is taken, because Start calls this before any thread
    // exists.
    void Load()
    {
        if (options.store.empty())
            return;
        std::ifstream f(options.store);
        std::string line;
        while (std::getline(f, line))
        {
            std::istringstream s(line);
            std::string account;
            Character c;
            if (s >> account >> c.name >> c.charClass >> c.flags >> c.level)
                accounts[account].push_back(c);
        }
    }

    void Save() // under the lock
    {
        if (options.store.empty())
            return;
        // Writes a second file and renames it over the store, so that a reader finds either the
        // old list or the new one. The inner block closes the stream first, so the text has been
        // flushed before the rename.
        const std::string temp = options.store + ".new";
        {
            std::ofstream f(temp, std::ios::trunc);
            for (const auto& [account, list] : accounts)
                for (const Character& c : list)
                    f << account << ' ' << c.name << ' ' << c.charClass << ' ' << c.flags << ' ' << c.level
                      << '\n';
        }
        std::rename(temp.c_str(), options.store.c_str());
    }

    static bool Send(int fd, const Out& o)
    {
        std::vector<std::uint8_t> frame(2);
        // The length counts its own two bytes: a status answer has 1 + 4 body bytes, so the frame
        // starts 07 00.
        const std::size_t total = o.b.size() + 2;
        frame[0] = static_cast<std::uint8_t>(total);
        frame[1] = static_cast<std::uint8_t>(total >> 8);
        frame.insert(frame.end(), o.b.begin(), o.b.end());
        return sSendAll(fd, frame.data(), frame.size());
    }

    std::vector<std::uint8_t> LadderBytes()
    {
        // Copies the characters under the lock, so that sorting and encoding do not hold up other
        // connections.
        std::vector<Character> all;
        {
            std::lock_guard<std::mutex> g(lock);
            for (const auto& entry : accounts)
                all.insert(all.end(), entry.second.begin(), entry.second.end());
        }
        // Highest level first. Equal levels go by name, which keeps the order steady between
        // requests.
        std::sort(all.begin(), all.end(),
                  [](const Character& a, const Character& b)
                  { return a.level != b.level ? a.level > b.level : a.name < b.name; });
        Out o(0);
        // Drops the id byte, since this is ladder data that SendLadder cuts up and not a frame.
        o.b.clear();
        // Two sections of at most 32 entries, so that the data spans chunks.
        const std::size_t half = (all.size() + 1) / 2;
        for (std::size_t s = 0, at = 0; s < 2 && at < all.size(); ++s)
        {
            // Each section has a 12-byte header, whose first number is the 1-based rank of its
            // first entry, and 28 bytes an entry. Five characters give half = 3, so sections of 3
            // and 2 starting at ranks 1 and 4, in all 24 + 140 = 164 bytes. Characters past the
            // 64th are left out.
            const std::size_t count = std::min<std::size_t>(std::min<std::size_t>(half, 32), all.size() - at);
            o.Num(at + 1, 4).Num(count, 4).Num(16, 4);
            for (std::size_t i = 0; i < count; ++i, ++at)
            {
                const Character& c = all[at];
                char name[16] = {};
                std::memcpy(name, c.name.data(), std::min<std::size_t>(c.name.size(), 15));
                // Packs the class in the low four bits, character flags 4 and 32 as 0x20 and 0x40,
                // and the level from bit 16. Class 1 with flags 36 at level 2 gives 0x20061.
                const std::uint32_t flags = (c.charClass & 0xF) | ((c.flags & 4) ? 0x20u : 0) |
                                            ((c.flags & 32) ? 0x40u : 0) | ((c.level & 0xFF) << 16);
                o.Num(static_cast<std::uint64_t>(c.level) * 1000, 8).Num(flags, 4).Raw(name, 16);
            }
        }
        return o.b;
    }

    void SendLadder(int fd, std::uint8_t type)
    {
        const std::vector<std::uint8_t> data = LadderBytes();
        // One piece of the data: type, total, size and offset, then the bytes. A full chunk makes
        // a frame of 2 + 8 + 400 = 410 bytes. The result of Send is not used; a lost connection
        // shows at Serve's next read.
        auto chunk = [&](std::size_t total, std::size_t offset, std::size_t size, const std::uint8_t* bytes)
        {
            Out o(0x11);
            o.Num(type, 1).Num(total, 2).Num(size, 2).Num(offset, 2).Raw(bytes, size);
            Send(fd, o);
        };
        // With no characters there is no section at all, and a single frame of zeros is the
        // answer.
        if (data.size() < 12 || Hostile("zero-ladder"))
        {
            Out o(0x11);
            o.Num(0, 1).Num(0, 2).Num(0, 2).Num(0, 2);
            Send(fd, o);
            return;
        }
        // Opens a transfer with a total 24 bytes too large and never completes it, then sends the
        // real one. The client meets a new total in the middle of a transfer.
        if (Hostile("ladder-newtotal"))
        {
            std::vector<std::uint8_t> stale(data.size() + 24, 0x5A);
            chunk(stale.size(), 0, std::min<std::size_t>(kChunk, stale.size() - 1), stale.data());
        }
        std::size_t offset = 0;
        // Starts at the last chunk, so the client gets the end without the beginning. For 1816
        // bytes, 1815 / 400 = 4 gives offset 1600. The - 1 makes an exact multiple such as 800
        // start at 400 and not past the end.
        if (Hostile("ladder-tail") && data.size() > kChunk)
            offset = (data.size() - 1) / kChunk * kChunk;
        for (; offset < data.size(); offset += kChunk)
            chunk(data.size(), offset, std::min<std::size_t>(kChunk, data.size() - offset), data.data() + offset);
    }

    // Handles one connection from selector to end. It returns when the peer closes or breaks a
    // rule, and the connection's thread then closes the socket.
    void Serve(int fd)
    {
        std::uint8_t selector = 0;
        // Sends the startup status before anything has been read; Startup then leaves out its own
        // answer.
        if (Hostile("early-startup"))
            Send(fd, Out(0x01).Num(StartupCode(), 4));
        if (!sRecvAll(fd, &selector, 1) || selector != 1)
        {
            Note("connection refused: selector " + sHex(selector));
            return;
        }
        std::string account;
        bool started = false;
        std::vector<std::uint8_t> payload;
        std::string logged;
        for (;;)
        {
            std::uint8_t head[2];
            if (!sRecvAll(fd, head, 2))
                return;
            const std::size_t length = head[0] | (head[1] << 8);
            // 3 is the length field plus an id. The lower limit guarantees the payload byte that
            // payload[0] and In's starting offset rely on.
            if (length < 3 || length >= kFrameLimit)
            {
                Note("connection dropped: frame of " + std::to_string(length) + " bytes");
                return;
            }
            payload.resize(length - 2);
            if (!sRecvAll(fd, payload.data(), payload.size()))
                return;
            // Points into payload, which the next turn overwrites, so a handler must copy what it
            // wants to keep.
            In in{payload.data(), payload.size()};
            const std::uint8_t id = payload[0];
            if (id == 0x01)
            {
                started = Startup(fd, in, &account);
                // A refused startup ends the connection. With silent-startup it stays open
                // instead, so the client is left waiting with neither an answer nor a close.
                if (!started && !Hostile("silent-startup"))
                    return;
                continue;
            }
            if (!started)
            {
                Note(sHex(id) + " before startup: dropped");
                return;
            }
            if (!Request(fd, id, in, account, &logged))
                return;
        }
    }

    bool Startup(int fd, In& in, std::string* account)
    {
        // The checked digest sits at 44 = 16 + 28. That fits an echo of the parameter block's
        // bytes 0 to 15 and 24 to 71, without the address and port between them. A short frame
        // leaves zeros here and clears ok, which gives kBadTicket.
        std::uint8_t echoed[64];
        for (std::uint8_t& b : echoed)
            b = static_cast<std::uint8_t>(in.Num(1));
        *account = in.Str();
        std::uint32_t code = 0;
        if (!in.ok)
            code = kBadTicket;
        else if (options.checkTicket)
        {
            std::string seed(reinterpret_cast<const char*>(echoed), 16);
            seed += *account;
            std::uint8_t digest[20];
            SHA1(reinterpret_cast<const unsigned char*>(seed.data()), seed.size(), digest);
            if (std::memcmp(digest, echoed + 44, 20) != 0)
                code = kBadTicket;
        }
        // A forced code replaces success only, so a bad ticket is still reported as one.
        if (code == 0 && StartupCode())
            code = StartupCode();
        Note("0x01 startup account=" + *account + " status=" + std::to_string(code));
        if (Hostile("silent-startup") || Hostile("early-startup"))
            return code == 0;
        Send(fd, Out(0x01).Num(code, 4));
        // Here the status has gone out already; returning false makes Serve close right behind it.
        if (Hostile("hangup"))
            return false;
        return code == 0;
    }

    // The pointer refers into the account's vector, so it is good only while the lock is held and
    // nothing is added or erased. An account not seen before gets an empty list.
    Character* Find(const std::string& account, const std::string& name) // under the lock
    {
        for (Character& c : accounts[account])
            if (c.name == name)
                return &c;
        return nullptr;
    }

    Game* FindGame(const std::string& name) // under the lock
    {
        for (Game& g : games)
            if (g.name == name)
                return &g;
        return nullptr;
    }

    // Answers one request and returns false only when sending failed. A refusal travels as a
    // status and leaves the connection open. The handlers change shared data in an inner block,
    // because Note and Hostile need the lock free again afterwards.
    bool Request(int fd, std::uint8_t id, In& in, const std::string& account, std::string* logged)
    {
        switch (id)
        {
        case 0x02:
        {
            const std::uint32_t cls = in.Num(4);
            const std::uint32_t flags = in.Num(2);
            const std::string name = in.Str();
            std::uint32_t status = 0;
            {
                std::lock_guard<std::mutex> g(lock);
                // The checks run in a fixed order: a malformed request or bad name first, then a
                // name this account already has, then the limit of 8. Two accounts may therefore
                // hold the same name.
                if (!in.ok || !sValidName(name) || cls > 6)
                    status = kBadName;
                else if (Find(account, name))
                    status = kNameTaken;
                else if (accounts[account].size() >= kAccountLimit)
                    status = kAccountFull;
                else
                {
                    accounts[account].push_back({name, cls, static_cast<std::uint16_t>(flags), 1});
                    Save();
                }
            }
            Note("0x02 char-create account=" + account + " name=" + name + " class=" + std::to_string(cls) +
                 " flags=" + std::to_string(flags) + " status=" + std::to_string(status));
            return Send(fd, Out(0x02).Num(status, 4));
        }
        case 0x07:
        case 0x18:
        {
            const std::string name = in.Str();
            std::uint32_t status = 0;
            {
                std::lock_guard<std::mutex> g(lock);
                // Logon and upgrade share the lookup. Logon only remembers the name for this
                // connection, while upgrade sets flag 32 and saves; doing it twice changes nothing
                // more.
                Character* c = in.ok ? Find(account, name) : nullptr;
                if (!c)
                    status = kNoCharacter;
                else if (id == 0x07)
                    *logged = name;
                else
                {
                    c->flags = static_cast<std::uint16_t>(c->flags | 32);
                    Save();
                }
            }
            Note(sHex(id) + (id == 0x07 ? " char-logon" : " char-upgrade") + " account=" + account +
                 " name=" + name + " status=" + std::to_string(status));
            return Send(fd, Out(id).Num(status, 4));
        }
        case 0x0A:
        {
            const std::uint32_t rid = in.Num(2);
            const std::string name = in.Str();
            std::uint32_t status = kNoCharacter;
            {
                std::lock_guard<std::mutex> g(lock);
                auto& list = accounts[account];
                // ok is part of the match, so a request cut short cannot delete anything. The
                // status stays kNoCharacter unless an entry was really erased.
                const auto it = std::find_if(list.begin(), list.end(),
                                             [&](const Character& c) { return in.ok && c.name == name; });
                if (it != list.end())
                {
                    list.erase(it);
                    status = 0;
                    Save();
                }
            }
            Note("0x0A char-delete account=" + account + " name=" + name + " status=" + std::to_string(status));
            return Send(fd, Out(0x0A).Num(rid, 2).Num(status, 4));
        }
        case 0x19:
        {
            const std::uint32_t wanted = in.Num(4);
            std::vector<Character> list;
            {
                std::lock_guard<std::mutex> g(lock);
                list = accounts[account];
            }
            const bool big = Hostile("big-header"), cut = Hostile("short-list");
            Out o(0x19);
            // A wanted count of 0 means 8. With 3 characters and 2 wanted, the header reads 8, 3,
            // 2, 2: limit, total, shown, and entries that follow.
            const std::size_t shown = std::min<std::size_t>(list.size(), wanted ? wanted : 8);
            o.Num(big ? 300 : kAccountLimit, 2).Num(list.size(), 2).Num(shown, 2).Num(shown + (cut ? 1 : 0), 2);
            for (std::size_t i = 0; i < shown; ++i)
                o.Num(0, 4).Str(list[i].name).Str(sPreview(list[i]));
            if (cut) // one more entry promised, its bytes stop inside the name
                o.Num(0, 4).Str("Cut", false);
            Note("0x19 char-list account=" + account + " count=" + std::to_string(shown));
            return Send(fd, o);
        }
        case 0x03:
        {
            const std::uint32_t rid = in.Num(2), flags = in.Num(4);
            in.Num(1);
            // Each value has its own initializer, and these run in the order written, so the
            // fields are read in wire order. As arguments of a single call they could be read in
            // any order.
            const auto diff = static_cast<std::uint8_t>(in.Num(1)), max = static_cast<std::uint8_t>(in.Num(1));
            Game game;
            game.name = in.Str();
            game.password = in.Str();
            game.description = in.Str();
            std::uint32_t status = 0, token = 0;
            {
                std::lock_guard<std::mutex> g(lock);
                if (!in.ok || game.name.empty() || game.name.size() > 15)
                    status = kBadGameName;
                else if (FindGame(game.name))
                    status = kGameExists;
                else
                {
                    game.flags = flags;
                    game.levelDifference = diff;
                    game.maxPlayers = max;
                    game.token = token = nextToken++;
                    // The product wraps at 32 bits: token 100 gives 3450571044. The multiplier is
                    // odd, so different tokens give different keys.
                    game.key = token * 2654435761u;
                    games.push_back(game);
                }
            }
            Note("0x03 create-game account=" + account + " name=" + game.name +
                 " status=" + std::to_string(status));
            // Answers under the next request id, so the client finds no request of its own that
            // fits. Only two bytes are sent, so 65535 turns into 0.
            const std::uint32_t answered = Hostile("wrong-id") ? rid + 1 : rid;
            return Send(fd, Out(0x03).Num(answered, 2).Num(token, 4).Num(status, 4));
        }
        case 0x04:
        {
            const std::uint32_t rid = in.Num(2);
            const std::string name = in.Str(), password = in.Str();
            std::uint32_t status = 0, token = 0, key = 0, address = 0;
            {
                std::lock_guard<std::mutex> g(lock);
                Game* game = in.ok ? FindGame(name) : nullptr;
                // An unknown game is reported before the password is looked at. On either refusal
                // token, key and address go out as 0.
                if (!game)
                    status = kNoGame;
                else if (game->password != password)
                    status = kBadPassword;
                else
                {
                    token = game->token;
                    key = game->key;
                    // inet_pton leaves the address in network byte order, and Raw below sends it
                    // unchanged, while the Num fields go low byte first.
                    inet_pton(AF_INET, options.gameHost.c_str(), &address);
                    // Without a character logon on this connection the join still succeeds, but no
                    // player is added to the game.
                    if (Character* c = Find(account, *logged))
                        game->players.push_back(*c);
                }
            }
            Note("0x04 join-game account=" + account + " name=" + name + " status=" + std::to_string(status));
            const std::uint32_t answered = Hostile("wrong-id") ? rid + 1 : rid;
            return Send(fd, Out(0x04).Num(answered, 2).Num(token, 4).Raw(&address, 4).Num(key, 4).Num(status, 4));
        }
        case 0x05:
        {
            const std::uint32_t rid = in.Num(2);
            in.Num(4);
            const std::string filter = in.Str();
            std::vector<Game> list;
            {
                std::lock_guard<std::mutex> g(lock);
                // An empty filter is found in every name and so lists all games. They are copied,
                // so that a slow client does not hold the lock while the frames go out.
                for (const Game& game : games)
                    if (game.name.find(filter) != std::string::npos)
                        list.push_back(game);
            }
            Note("0x05 game-list account=" + account + " count=" + std::to_string(list.size()));
            const bool unterminated = Hostile("unterminated"), longName = Hostile("long-name");
            for (const Game& game : list)
            {
                Out o(0x05);
                o.Num(rid, 2).Num(game.token, 4).Num(game.players.size(), 1).Num(0, 4);
                o.Str(longName ? std::string(500, 'x') : game.name);
                o.Str(game.description, !unterminated);
                if (!Send(fd, o))
                    return false;
            }
            // The list has no count: one frame goes out per game, and this one, with 0xFFFFFFFF in
            // the last field and no texts, marks the end. It is sent even when no game matched.
            return Send(fd, Out(0x05).Num(rid, 2).Num(0, 4).Num(0, 1).Num(0xFFFFFFFFu, 4));
        }
        case 0x06:
        {
            const std::uint32_t rid = in.Num(2);
            const std::string name = in.Str();
            Game game;
            bool found = false;
            {
                std::lock_guard<std::mutex> g(lock);
                if (Game* p = in.ok ? FindGame(name) : nullptr)
                {
                    // Works on a copy, so the players added by many-players below never reach the
                    // real game.
                    game = *p;
                    found = true;
                }
            }
            Note("0x06 game-info account=" + account + " name=" + name + " found=" + std::to_string(found));
            Out o(0x06);
            if (!found)
                return Send(
                    fd,
                    o.Num(rid, 2).Num(0xFFFFFFFFu, 4).Num(0, 4).Num(0, 4).Raw(std::string(32, '\0').data(), 32));
            // Fills up to 20 players, more than the 16 slots of the class and level arrays. The
            // count and the names still cover all 20.
            if (Hostile("many-players"))
                while (game.players.size() < 20)
                    game.players.push_back({"P" + std::to_string(game.players.size()), 1, 0, 2});
            o.Num(rid, 2)
                .Num(0, 4)
                .Num(60, 4)
                .Num(game.level, 1)
                .Num(game.levelDifference, 1)
                .Num(game.maxPlayers, 1);
            o.Num(game.players.size(), 1);
            std::uint8_t classes[16] = {}, levels[16] = {};
            // The arrays are always sent as 16 bytes each; slots without a player stay 0, and
            // players past the 16th appear by name only.
            for (std::size_t i = 0; i < game.players.size() && i < 16; ++i)
            {
                classes[i] = static_cast<std::uint8_t>(game.players[i].charClass);
                levels[i] = static_cast<std::uint8_t>(game.players[i].level);
            }
            o.Raw(classes, 16).Raw(levels, 16).Str(game.description);
            for (const Character& c : game.players)
                o.Str(c.name);
            return Send(fd, o);
        }
        case 0x11:
        {
            const auto type = static_cast<std::uint8_t>(in.Num(1));
            // The start position is only journalled; the answer carries the ladder from its first
            // entry.
            const std::uint32_t start = in.Num(2);
            Note("0x11 ladder account=" + account + " type=" + std::to_string(type) +
                 " start=" + std::to_string(start));
            SendLadder(fd, type);
            return true;
        }
        case 0x16:
        {
            const std::uint32_t first = in.Num(4), second = in.Num(4);
            const std::string name = in.Str();
            Note("0x16 ladder-lookup account=" + account + " name=" + name + " words=" + std::to_string(first) +
                 "," + std::to_string(second));
            // The lookup gets the same data as a ladder request. The name goes to the journal
            // only, and the second number decides between type 19 and type 0.
            SendLadder(fd, static_cast<std::uint8_t>(second ? 19 : 0));
            return true;
        }
        case 0x12:
            Note("0x12 motd account=" + account);
            // No NUL follows the text, so the frame's length is what ends it.
            return Send(fd, Out(0x12).Num(0, 1).Str("Welcome to the test realm.", false));
        case 0x13:
            Note("0x13 cancel-create account=" + account);
            return true;
        default:
            // An unknown id gets no answer but keeps the connection, as does the cancel above.
            Note(sHex(id) + " unknown request: ignored");
            return true;
        }
    }
};

RealmServer::RealmServer(RealmServerOptions options) : impl_(std::make_unique<Impl>())
{
    impl_->options = std::move(options);
}

// Stopping here is required: destroying a std::thread that was not joined would end the program.
RealmServer::~RealmServer() { Stop(); }

bool RealmServer::Start(std::string* why)
{
    Impl& s = *impl_;
    s.Load();
    s.listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(s.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(s.options.port);
    if (s.listenFd < 0 || ::bind(s.listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(s.listenFd, 16) != 0)
    {
        // The error text is taken before close, which could overwrite errno.
        if (why)
            *why = std::strerror(errno);
        if (s.listenFd >= 0)
            ::close(s.listenFd);
        s.listenFd = -1;
        return false;
    }
    socklen_t size = sizeof a;
    // Asks for the port really bound, since port 0 in the options lets the system choose one.
    getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&a), &size);
    s.port = ntohs(a.sin_port);
    s.acceptThread = std::thread(
        [&s]
        {
        for (;;)
        {
            const int fd = ::accept(s.listenFd, nullptr, nullptr);
            // A failed accept ends the thread, and Stop relies on this when it shuts the listening
            // socket down.
            if (fd < 0)
                return;
            std::lock_guard<std::mutex> g(s.lock);
            // Catches a connection accepted after Stop has gone through the sockets; otherwise its
            // thread could wait in recv and block the join.
            if (s.stopping)
            {
                ::close(fd);
                return;
            }
            // The thread keeps an index and not a reference, because fds may move as it grows.
            // Entries are never removed while threads run, so the index stays right.
            const std::size_t slot = s.fds.size();
            s.fds.push_back(fd);
            s.connections.emplace_back(
                [&s, fd, slot]
                {
                s.Serve(fd);
                // Closing and marking the slot happen under one lock, so Stop cannot shut down a
                // number that the system has since given to another socket.
                std::lock_guard<std::mutex> held(s.lock);
                ::close(fd);
                s.fds[slot] = -1;
            });
        }
    });
    return true;
}

std::uint16_t RealmServer::Port() const { return impl_->port; }

void RealmServer::Stop()
{
    Impl& s = *impl_;
    // Makes a second call, or one without a successful Start, do nothing.
    if (s.listenFd < 0)
        return;
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.stopping = true;
        // Wakes threads blocked in recv or send. The lock is released before the joins, since the
        // threads need it to finish.
        for (int fd : s.fds)
            if (fd >= 0)
                ::shutdown(fd, SHUT_RDWR);
    }
    ::shutdown(s.listenFd, SHUT_RDWR);
    // The accept thread is joined first because it appends to connections, which is walked without
    // the lock below.
    s.acceptThread.join();
    ::close(s.listenFd);
    s.listenFd = -1;
    for (std::thread& t : s.connections)
        t.join();
    s.connections.clear();
    s.fds.clear();
}

std::vector<std::string> RealmServer::Journal() const
{
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->journal;
}

void RealmServer::SetHostile(const std::string& name, bool on)
{
    // Takes effect on running connections too, as the switches are looked up anew at each use.
    std::lock_guard<std::mutex> g(impl_->lock);
    if (on)
        impl_->options.hostile.insert(name);
    else
        impl_->options.hostile.erase(name);
}

std::vector<std::string> RealmServer::Characters(const std::string& account) const
{
    std::lock_guard<std::mutex> g(impl_->lock);
    std::vector<std::string> out;
    // Uses find rather than [], so asking about an unknown account does not create it.
    const auto it = impl_->accounts.find(account);
    if (it != impl_->accounts.end())
        for (const Character& c : it->second)
            out.push_back(c.name + ' ' + std::to_string(c.charClass) + ' ' + std::to_string(c.level) + ' ' +
                          std::to_string(c.flags));
    return out;
}
