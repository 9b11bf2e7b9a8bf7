// The service's download connections (selector 2): the request record, then the answer header
// and the file's bytes from the offset asked, from the --files folder; and the hostile answers.
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "service_session.h"

namespace
{
constexpr std::size_t kRequestFixed = 32; // length to file time; the name follows
constexpr std::size_t kNameMost = 259;
constexpr std::uint64_t kFileTimeEpoch = 116444736000000000ull;

bool sPlain(const std::string& name)
{
    return !name.empty() && name.size() <= kNameMost && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name != "." && name != "..";
}

void sEnd(ServiceContext& context, ServiceSession& session, const char* why)
{
    ServiceJournal(context, "%d download %s", session.number, why);
    session.in.clear();
    session.closing = true;
}
} // namespace

void ServiceDownloadRead(ServiceContext& context, ServiceSession& session)
{
    if (session.in.size() < 2)
        return;
    const std::size_t length = std::size_t(session.in[0]) | std::size_t(session.in[1]) << 8;
    if (length < kRequestFixed + 2 || length > kRequestFixed + kNameMost + 1)
    {
        ServiceJournal(context, "%d closed bad-request", session.number);
        session.in.clear();
        session.closing = true;
        return;
    }
    if (session.in.size() < length)
        return;
    const std::uint8_t* p = session.in.data();
    std::string name(reinterpret_cast<const char*>(p + kRequestFixed), length - kRequestFixed - 1);
    const std::uint32_t offset = WireRead32(p + 20);
    // The advertisement's file is served under its own name, beside the --files folder.
    const std::string& ad = context.config->adFile;
    const bool isAd = !ad.empty() && name == ad.substr(ad.find_last_of('/') + 1);
    if (p[length - 1] != 0 || name.find('\0') != std::string::npos || !sPlain(name) ||
        (context.config->filesDir.empty() && !isAd))
    {
        sEnd(context, session, "refused");
        return;
    }
    const std::string path = isAd ? ad : context.config->filesDir + "/" + name;
    struct stat info;
    std::ifstream in(path, std::ios::binary);
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !in)
    {
        sEnd(context, session, ("unknown name=" + name).c_str());
        return;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::uint64_t time = kFileTimeEpoch + std::uint64_t(info.st_mtim.tv_sec) * 10000000ull +
                               std::uint64_t(info.st_mtim.tv_nsec) / 100;
    const unsigned hostile = context.config->hostile;
    const std::string named = (hostile & ONLINE_HOSTILE_DL_NAME) ? "../" + name : name;
    const bool huge = hostile & ONLINE_HOSTILE_DL_SIZE;
    Bytes header;
    WirePut32(header, std::uint32_t(24 + named.size() + 1));
    WirePut32(header, huge ? 0xFFFFFFF0u : std::uint32_t(bytes.size()));
    WirePut32(header, WireRead32(p + 12));
    WirePut32(header, WireRead32(p + 16));
    WirePut32(header, std::uint32_t(time));
    WirePut32(header, std::uint32_t(time >> 32));
    WirePutText(header, named);
    session.out.insert(session.out.end(), header.begin(), header.end());
    std::size_t from = offset < bytes.size() ? offset : bytes.size();
    std::size_t to = bytes.size();
    if ((hostile & ONLINE_HOSTILE_DL_CUT) && context.cutFiles.insert(name).second)
        to = from + (to - from) / 2;
    if (!huge)
        session.out.insert(session.out.end(), bytes.begin() + std::ptrdiff_t(from),
                           bytes.begin() + std::ptrdiff_t(to));
    ServiceJournal(context, "%d download name=%s offset=%u sent=%zu size=%zu", session.number, name.c_str(),
                   offset, huge ? 0 : to - from, bytes.size());
    session.in.clear();
    session.closing = true;
}

void ServiceUnaskedFileTime(ServiceContext& context, ServiceSession& session)
{
    Bytes answer;
    WirePut32(answer, 0x80000005u);
    WirePut32(answer, 0);
    WirePut32(answer, 0);
    WirePut32(answer, 0);
    WirePutText(answer, "unasked.txt");
    WireAppendFrame(session.out, 0x33, answer);
    ServiceJournal(context, "%d sent unasked file-time name=unasked.txt", session.number);
}
