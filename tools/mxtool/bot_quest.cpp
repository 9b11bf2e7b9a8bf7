// The test client's quest verbs (see bot_quest.h): each message is kept as it came and the
// verbs print what is kept.
#include "bot_quest.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/byte_order.h"
#include "proto/client_commands.h"
#include "proto/server_messages.h"
#include "proto/ui_fields.h"
#include "util/bit_buffer.h"

namespace
{
// Counted in 40 ms frames, so a wait without a number lasts 10 seconds; sDeadline scales it to the
// bot's clock.
constexpr int kDefaultFrames = 250;
// 48 indexes of 16 flags are 768 bits, or 96 bytes: just what 103 - 7 and 97 - 1 leave for the
// image in the two flag messages. The copies take QUEST_FLAG_IMAGE_SIZE bytes, so the length
// checks cover them only while that is at most 96.
constexpr int kQuestIds = 41, kFlagIndexes = 48, kFlagsPerIndex = 16;
constexpr int kQuestStateSize = 6, kQuestFlagsSize = 103, kGameQuestFlagsSize = 97, kGameEventSize = 15;
constexpr int kFlagsImageAt = 7, kGameFlagsImageAt = 1, kNpcSignalSize = 6;
constexpr std::uint8_t kQuestLogEvent = 1;
constexpr std::uint8_t kScrollOrderEvent = 4;

struct QuestStateNews
{
    int quest = 0, detail = 0, status = 0, value = 0;
};

// Written by BotQuestSeeMessage and read by the verbs. The three vectors are emptied once printed;
// the last statuses, the flag images and the log stay until a newer message replaces them, so a
// verb can use what came long before it.
struct QuestState
{
    std::vector<QuestStateNews> states; // since the last quests
    std::map<int, int> lastStatus;      // by quest id
    std::uint8_t flags[QUEST_FLAG_IMAGE_SIZE] = {}, gameFlags[QUEST_FLAG_IMAGE_SIZE] = {};
    bool haveFlags = false, haveGameFlags = false;
    std::vector<std::uint32_t> signals; // since the last signals
    std::vector<std::string> events;    // since the last events
    // The quest log's answer: the game event that came after the request, then the codes.
    int logNews = 0;
    std::uint8_t log[kQuestIds] = {};
    bool gameEvent = false;
    int gameEventValues[3] = {};
    // Set while a verb is waiting, so that its later steps neither send again nor move the
    // deadline. It is shared by the waiting verbs: one has to end before another starts.
    bool asked = false;
    int askedNews = 0, deadline = 0;
};
QuestState sQuest;

void sPrint(const BotQuestContext& c, const std::string& text)
{
    if (c.line)
        c.line(c.owner, text);
}

// The waiting verbs must finish through here: an "asked" left set would hand the old deadline to
// the next verb.
BotQuestResult sEnd(const BotQuestContext& c, bool ok, const std::string& text)
{
    sQuest.asked = false;
    sPrint(c, text);
    return ok ? BotQuestResult::Done : BotQuestResult::Failed;
}

// Takes the whole text or nothing: "12x" leaves *end at 'x' and is refused. Empty text needs its
// own test, since strtol then leaves *end at the terminator. A number too long for strtol is
// clamped and falls outside the range. On failure *out is untouched.
bool sNumber(const std::string& text, int low, int high, int* out)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < low || v > high)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// The optional frame count must be the last argument. A list that ends before it passes too, so
// callers check their required arguments first.
bool sFrames(const std::vector<std::string>& args, std::size_t at)
{
    int v = 0;
    return args.size() <= at || (args.size() == at + 1 && sNumber(args[at], 1, 1 << 24, &v));
}

// The atoi relies on BotQuestCheckArgs having accepted the number. At frame 1000 with a scale of 2
// and no argument the deadline is 1000 + 250 * 2 = 1500.
int sDeadline(const BotQuestContext& c, const std::vector<std::string>& args, std::size_t at)
{
    return c.frame + (args.size() > at ? std::atoi(args[at].c_str()) : kDefaultFrames) * c.frameScale;
}

// Index 2, flag 3 is bit 2 * 16 + 3 = 35 of the image. Each number brings its own leading space,
// so with no flag set nothing follows the caller's text.
std::string sFlagsAt(const std::uint8_t* image, int index)
{
    std::string text;
    for (int f = 0; f < kFlagsPerIndex; ++f)
        if (BitTest(image, static_cast<std::uint32_t>(index * kFlagsPerIndex + f)))
            text += " " + std::to_string(f);
    return text;
}

BotQuestResult sQuestLog(const BotQuestContext& c, const std::vector<std::string>& args)
{
    QuestState& q = sQuest;
    if (!q.asked)
    {
        // The count of answers is noted before the request goes out, and an older game event is
        // dropped so that it is not printed with this log.
        q.asked = true, q.askedNews = q.logNews, q.gameEvent = false;
        q.deadline = sDeadline(c, args, 0);
        c.send(c.owner, {CCMD_REQUEST_QUEST_INFO});
        return BotQuestResult::Waiting;
    }
    // Comparing counts notices an answer even when its bytes equal the last log. It is tested
    // before the deadline, so an answer already here at the last step still counts.
    if (q.logNews == q.askedNews)
        return c.frame < q.deadline ? BotQuestResult::Waiting : sEnd(c, false, "questlog: no answer");
    int n = 0;
    for (int i = 0; i < kQuestIds; ++i)
        if (q.log[i])
            sPrint(c, "questlog " + std::to_string(i) + " " + std::to_string(q.log[i])), ++n;
    if (q.gameEvent)
        sPrint(c, "gameevent " + std::to_string(q.gameEventValues[0]) + " " +
                      std::to_string(q.gameEventValues[1]) + " " + std::to_string(q.gameEventValues[2]));
    return sEnd(c, true, "questlog " + std::to_string(n));
}
} // namespace

// Needs at least one byte, as the id is read before any length check. A message shorter than its
// case expects is ignored and leaves the state as it was.
void BotQuestSeeMessage(const std::uint8_t* m, int length)
{
    QuestState& q = sQuest;
    switch (m[0])
    {
    case SCMD_QUEST_STATE:
        if (length >= kQuestStateSize)
        {
            // The value is a signed 16-bit number: bytes FF FF give -1, not 65535.
            const QuestStateNews news{m[1], m[2], m[3], static_cast<std::int16_t>(ReadLe16(m + 4))};
            q.states.push_back(news);
            // Kept apart from the list, so "quest" still finds a status after "quests" has emptied
            // the list.
            q.lastStatus[news.quest] = news.status;
        }
        return;
    case SCMD_QUEST_FLAGS:
        if (length >= kQuestFlagsSize)
            std::copy(m + kFlagsImageAt, m + kFlagsImageAt + QUEST_FLAG_IMAGE_SIZE, q.flags), q.haveFlags = true;
        return;
    case SCMD_GAME_QUEST_FLAGS:
        if (length >= kGameQuestFlagsSize)
            std::copy(m + kGameFlagsImageAt, m + kGameFlagsImageAt + QUEST_FLAG_IMAGE_SIZE, q.gameFlags),
                q.haveGameFlags = true;
        return;
    case SCMD_QUEST_LOG_INFO:
        if (length >= SCMD_QUEST_LOG_INFO_SIZE)
            std::copy(m + 1, m + 1 + kQuestIds, q.log), ++q.logNews;
        return;
    case SCMD_GAME_EVENT:
        // Only the quest log's form, and only while the log is asked for: it comes just before.
        if (length >= kGameEventSize && m[1] == kQuestLogEvent && q.asked)
        {
            q.gameEvent = true;
            for (int i = 0; i < 3; ++i)
                q.gameEventValues[i] = ReadLe16(m + 3 + 2 * i);
        }
        // The deciphered scroll's answer: the five stones' order, told by "events".
        if (length >= kGameEventSize && m[1] == kScrollOrderEvent)
        {
            unsigned v[5];
            for (int i = 0; i < 5; ++i)
                v[i] = ReadLe16(m + 3 + 2 * i);
            // Enough for the longest line: 11 letters, five times a space and five digits, and the
            // terminator make 42.
            char text[64];
            std::snprintf(text, sizeof text, "scrollorder %u %u %u %u %u", v[0], v[1], v[2], v[3], v[4]);
            q.events.push_back(text);
        }
        return;
    case SCMD_NPC_SIGNAL:
        if (length >= kNpcSignalSize)
            q.signals.push_back(ReadLe32(m + 2));
        return;
    case SCMD_EVENT_NOTIFY:
        if (length >= 2)
            q.events.push_back("eventnotify " + std::to_string(m[1]));
        return;
    case SCMD_ENV_TIME: // the act's day: "envtime PERIOD TIME ALTERNATE"
        // Two 32-bit values at 1 and 5 and a byte at 9 need ten bytes.
        if (length >= 10)
            q.events.push_back("envtime " + std::to_string(ReadLe32(m + 1)) + " " +
                               std::to_string(ReadLe32(m + 5)) + " " + std::to_string(m[9]));
        return;
    case SCMD_PLAY_MOVIE:
        if (length >= 2)
            q.events.push_back("movie " + std::to_string(m[1]));
        return;
    case SCMD_NPC_INFO:
        if (length >= SCMD_NPC_INFO_SIZE)
        {
            std::string text = "npcinfo " + std::to_string(m[1]);
            // Slots holding 0xFFFF are skipped, so a class's place in the line does not tell its
            // slot.
            for (int i = 0; i < 12; ++i)
                if (const std::uint16_t cls = ReadLe16(m + 2 + 2 * i); cls != 0xFFFF)
                    text += " " + std::to_string(cls);
            q.events.push_back(text);
        }
        return;
    case SCMD_EVENT_STATE_ARRAY:
        if (length >= SCMD_EVENT_STATE_ARRAY_SIZE)
        {
            std::string hex;
            // Two hex digits and the terminator; the zero padding keeps two digits to a byte, as
            // 10 gives "0a".
            char b[3];
            for (int i = 1; i < SCMD_EVENT_STATE_ARRAY_SIZE; ++i)
                std::snprintf(b, sizeof b, "%02x", m[i]), hex += b;
            q.events.push_back("eventstates " + hex);
        }
        return;
    default:
        return;
    }
}

bool BotQuestIsVerb(const std::string& verb)
{
    return verb == "quests" || verb == "quest" || verb == "questflags" || verb == "questlog" ||
           verb == "signals" || verb == "events";
}

// To be passed before BotQuestStep, which reads args[0] and args[1] unchecked. Verbs not named
// here take no arguments.
bool BotQuestCheckArgs(const std::string& verb, const std::vector<std::string>& args)
{
    int v = 0;
    if (verb == "quest")
        return args.size() >= 2 && sNumber(args[0], 0, kQuestIds - 1, &v) && sNumber(args[1], 0, 255, &v) &&
               sFrames(args, 2);
    if (verb == "questflags")
        return !args.empty() && sNumber(args[0], 0, kFlagIndexes - 1, &v) && sFrames(args, 1);
    if (verb == "questlog")
        return sFrames(args, 0);
    return args.empty();
}

// Called again with the same verb and arguments while it returns Waiting. "quests", "signals" and
// "events" end in their first step, with a count of 0 when nothing came.
BotQuestResult BotQuestStep(const std::string& verb, const std::vector<std::string>& args,
                            const BotQuestContext& c)
{
    QuestState& q = sQuest;
    if (verb == "quests")
    {
        for (const QuestStateNews& s : q.states)
            sPrint(c, "quest " + std::to_string(s.quest) + " detail " + std::to_string(s.detail) + " status " +
                          std::to_string(s.status) + " value " + std::to_string(s.value));
        const std::size_t n = q.states.size();
        q.states.clear();
        return sEnd(c, true, "quests " + std::to_string(n));
    }
    if (verb == "quest")
    {
        const int id = std::atoi(args[0].c_str()), status = std::atoi(args[1].c_str());
        if (!q.asked)
            q.asked = true, q.deadline = sDeadline(c, args, 2);
        // Only the latest status counts: one already told ends the wait at once, while one
        // replaced between two steps is not seen.
        const auto it = q.lastStatus.find(id);
        if (it != q.lastStatus.end() && it->second == status)
            return sEnd(c, true, "quest " + args[0] + " status " + args[1]);
        if (c.frame < q.deadline)
            return BotQuestResult::Waiting;
        return sEnd(
            c, false,
            "quest " + args[0] + " status " + args[1] + " not told: " +
                (it == q.lastStatus.end() ? std::string("no state") : "status " + std::to_string(it->second)));
    }
    if (verb == "questflags")
    {
        const int index = std::atoi(args[0].c_str());
        // The flags come with the entry and with every talk: a step just after the join waits.
        if (!q.asked)
            q.asked = true, q.deadline = sDeadline(c, args, 1);
        // Both images are needed, as both lines are printed together; once told they stay, so
        // later calls answer at once.
        if (!q.haveFlags || !q.haveGameFlags)
            return c.frame < q.deadline ? BotQuestResult::Waiting : sEnd(c, false, "questflags: none told");
        sPrint(c, "questflags " + args[0] + sFlagsAt(q.flags, index));
        return sEnd(c, true, "gameflags " + args[0] + sFlagsAt(q.gameFlags, index));
    }
    if (verb == "questlog")
        return sQuestLog(c, args);
    if (verb == "signals")
    {
        for (std::uint32_t id : q.signals)
            sPrint(c, "signal " + std::to_string(id));
        const std::size_t n = q.signals.size();
        q.signals.clear();
        return sEnd(c, true, "signals " + std::to_string(n));
    }
    // What is left is "events": the different kinds share one list, which keeps their order of
    // arrival.
    for (const std::string& e : q.events)
        sPrint(c, e);
    const std::size_t n = q.events.size();
    q.events.clear();
    return sEnd(c, true, "events " + std::to_string(n));
}
