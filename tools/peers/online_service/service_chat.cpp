// Chat between the service's connections: enter and leave, the channel list, joining a channel
// (the joiner hears who is there, the others hear the joiner), talk to the channel, whispers to
// a user by account or character, emotes. Each event is the client's chat event frame (0x0F).
#include <cctype>
#include <string>

#include "service_session.h"

namespace
{
constexpr std::uint8_t kChatEvent = 0x0F;
constexpr const char* kChannels[] = {"Morvex II", "Morvex II Trade", "Morvex II Help"};
// The client's queue keeps 288 bytes of an event; a few of ours go past it, to be cut.
constexpr std::size_t kHostileEventMost = 300;
constexpr int kHostileEventsPerRound = 32;

enum : std::uint32_t
{
    kUserInChannel = 1,
    kUserJoined = 2,
    kUserLeft = 3,
    kWhisper = 4,
    kTalk = 5,
    kChannelJoined = 7,
    kWhisperSent = 10,
    kInfo = 18,
    kError = 19,
    kEmote = 23,
};

void sEvent(ServiceSession& to, std::uint32_t id, std::uint32_t flags, const std::string& name,
            const std::string& text)
{
    Bytes payload;
    WirePut32(payload, id);
    WirePut32(payload, flags);
    WirePut32(payload, 0); // ping
    payload.resize(24, 0);
    WirePutText(payload, name);
    WirePutText(payload, text);
    WireAppendFrame(to.out, kChatEvent, payload);
}

template <typename Each>
void sEachInChannel(ServiceContext& context, const std::string& channel, const ServiceSession* but, Each each)
{
    if (!context.sessions || channel.empty())
        return;
    for (ServiceSession& other : *context.sessions)
        if (&other != but && other.fd >= 0 && other.inChat && other.channel == channel)
            each(other);
}

void sLeaveChannel(ServiceContext& context, ServiceSession& session)
{
    if (session.channel.empty())
        return;
    sEachInChannel(context, session.channel, &session,
                   [&](ServiceSession& other) { sEvent(other, kUserLeft, 0, session.chatName, ""); });
    session.channel.clear();
}

std::string sUpper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string sAccountOf(const std::string& chatName)
{
    const std::size_t star = chatName.find('*');
    return star == std::string::npos ? chatName : chatName.substr(star + 1);
}

// "*account" names the account; a bare word names a character (or an account).
ServiceSession* sFindUser(ServiceContext& context, const std::string& who)
{
    if (!context.sessions || who.empty())
        return nullptr;
    const bool byAccount = who[0] == '*';
    const std::string want = sUpper(byAccount ? who.substr(1) : who);
    for (ServiceSession& other : *context.sessions)
    {
        if (other.fd < 0 || !other.inChat)
            continue;
        const std::string account = sUpper(sAccountOf(other.chatName));
        const std::string character = sUpper(other.chatName.substr(0, other.chatName.find('*')));
        if (account == want || (!byAccount && character == want))
            return &other;
    }
    return nullptr;
}

// The command word and the rest after one space.
void sSplit(const std::string& text, std::string* word, std::string* rest)
{
    const std::size_t space = text.find(' ');
    *word = text.substr(0, space);
    *rest = space == std::string::npos ? "" : text.substr(space + 1);
}

void sWhisper(ServiceContext& context, ServiceSession& session, const std::string& rest, std::string* details)
{
    std::string who, message;
    sSplit(rest, &who, &message);
    ServiceSession* target = sFindUser(context, who);
    if (!target)
    {
        sEvent(session, kError, 0, "", "That user is not logged on.");
        *details = "whisper-nobody";
        return;
    }
    sEvent(*target, kWhisper, 0, session.chatName, message);
    sEvent(session, kWhisperSent, 0, target->chatName, message);
    *details = "whisper to=" + std::to_string(target->number);
}
} // namespace

// 0x0A: the user (the character) and its statistics; answered with the unique name (the account).
void ServiceEnterChat(ServiceContext&, ServiceSession& session, const WireFrame& frame, std::string* details)
{
    std::string user, stats;
    if (!WireText(frame.payload, frame.size, 0, &user) ||
        !WireText(frame.payload, frame.size, user.size() + 1, &stats) || session.logon.loggedOn.empty())
    {
        *details = session.logon.loggedOn.empty() ? "not-logged-on" : "malformed";
        return;
    }
    const std::string& account = session.logon.loggedOn;
    session.inChat = true;
    session.chatName = user + "*" + account;
    session.chatStats = stats;
    Bytes answer;
    WirePutText(answer, account);
    WirePutText(answer, stats);
    WirePutText(answer, account);
    WireAppendFrame(session.out, 0x0A, answer);
    *details = "name=" + session.chatName;
}

// 0x0B: the channel names, each NUL-terminated, ended by an empty one.
void ServiceChannelList(ServiceContext&, ServiceSession& session, const WireFrame&, std::string* details)
{
    Bytes answer;
    for (const char* name : kChannels)
        WirePutText(answer, name);
    answer.push_back(0);
    WireAppendFrame(session.out, 0x0B, answer);
    *details = "answered";
}

// 0x0C: flags and the channel's name.
void ServiceJoinChannel(ServiceContext& context, ServiceSession& session, const WireFrame& frame,
                        std::string* details)
{
    std::string channel;
    if (frame.size < 5 || !WireText(frame.payload, frame.size, 4, &channel) || channel.empty() || !session.inChat)
    {
        *details = session.inChat ? "malformed" : "not-in-chat";
        return;
    }
    sLeaveChannel(context, session);
    session.channel = channel;
    sEvent(session, kChannelJoined, 0, session.chatName, channel);
    sEvent(session, kUserInChannel, 0, session.chatName, session.chatStats);
    sEachInChannel(context, channel, &session,
                   [&](ServiceSession& other)
                   {
        sEvent(session, kUserInChannel, 0, other.chatName, other.chatStats);
        sEvent(other, kUserJoined, 0, session.chatName, session.chatStats);
    });
    *details = "channel=" + channel;
}

// 0x0E: a line of talk, or a command.
void ServiceChatCommand(ServiceContext& context, ServiceSession& session, const WireFrame& frame,
                        std::string* details)
{
    std::string text;
    if (!WireText(frame.payload, frame.size, 0, &text) || text.empty() || !session.inChat)
    {
        *details = session.inChat ? "malformed" : "not-in-chat";
        return;
    }
    if (text[0] != '/')
    {
        if (session.channel.empty())
        {
            *details = "no-channel";
            return;
        }
        sEachInChannel(context, session.channel, &session,
                       [&](ServiceSession& other) { sEvent(other, kTalk, 0, session.chatName, text); });
        *details = "talk";
        return;
    }
    std::string word, rest;
    sSplit(text, &word, &rest);
    word = sUpper(word);
    if (word == "/W" || word == "/WHISPER" || word == "/M" || word == "/MSG")
        sWhisper(context, session, rest, details);
    else if (word == "/ME" || word == "/EMOTE")
    {
        sEachInChannel(context, session.channel, nullptr,
                       [&](ServiceSession& other) { sEvent(other, kEmote, 0, session.chatName, rest); });
        *details = "emote";
    }
    else if (word == "/SQUELCH" || word == "/UNSQUELCH" || word == "/IGNORE" || word == "/UNIGNORE")
    {
        sEvent(session, kInfo, 0, "",
               word == "/SQUELCH" || word == "/IGNORE" ? rest + " has been squelched."
                                                       : rest + " has been unsquelched.");
        *details = "squelch";
    }
    else
    {
        sEvent(session, kError, 0, "", "That is not a valid command.");
        *details = "unknown-command";
    }
}

// 0x10: out of chat (and its channel).
void ServiceLeaveChat(ServiceContext& context, ServiceSession& session, const WireFrame&, std::string* details)
{
    sLeaveChannel(context, session);
    session.inChat = false;
    *details = "left";
}

void ServiceChatClosed(ServiceContext& context, ServiceSession& session)
{
    sLeaveChannel(context, session);
    session.inChat = false;
}

void ServiceHostileChat(ServiceContext& context, ServiceSession& session)
{
    for (int i = 0; i < kHostileEventsPerRound; ++i)
    {
        Bytes payload;
        WirePut32(payload, ServiceRandom(context) % 256);
        WirePut32(payload, ServiceRandom(context));
        WirePut32(payload, ServiceRandom(context));
        payload.resize(24, 0);
        // A name and a text of random bytes (colour escapes among them), or a missing terminator.
        const std::size_t room = kHostileEventMost - payload.size();
        const std::size_t nameLength = ServiceRandom(context) % (room / 2);
        const std::size_t textLength = ServiceRandom(context) % (room - nameLength);
        for (std::size_t k = 0; k < nameLength + textLength + 1; ++k)
        {
            std::uint8_t b = std::uint8_t(1 + ServiceRandom(context) % 255);
            if (ServiceRandom(context) % 16 == 0)
                b = 0xFF;
            if (k == nameLength)
                b = 0;
            payload.push_back(b);
        }
        if (ServiceRandom(context) % 4)
            payload.push_back(0);
        WireAppendFrame(session.out, kChatEvent, payload);
    }
}
