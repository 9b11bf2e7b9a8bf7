// Fuzz target: the quest log's entry rule and panel over random player and game flag images,
// row states, server values, quest messages of any kind and quest id, and clicks: no entry
// reads past a text record or writes past its 300 characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gameui/quests/quest_log_panel.h"

namespace
{
// Past the end each read yields zero and the position stays put, so a short input still fills both
// images and every message.
struct Reader
{
    const std::uint8_t* data;
    std::size_t size, at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
};
QuestRecord* sPlayer;
QuestRecord* sGame;
int sType;
bool sGameMissing;
// Holds 399 characters and a terminator, more than the 300 an entry may take, so copying it whole
// would overrun.
UChar sLong[400];

// The id's remainder by 3 picks the answer: 300 gives the long text, 301 the format, 302 null for
// a missing string.
const UChar* sText(std::uint16_t id)
{
    // Some strings longer than an entry, some with a conversion in them.
    if (id % 3 == 0)
        return sLong;
    static const UChar kFormat[] = {'%', 'd', ' ', '%', 's', 0};
    return id % 3 == 1 ? kFormat : nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static initialiser runs this once per process. The records, sources and hooks therefore
    // persist, and each input overwrites the records' contents below.
    static const bool setUp = []
    {
        sPlayer = QuestRecordAlloc(0);
        sGame = QuestRecordAlloc(0);
        for (UChar& c : sLong)
            c = 'x';
        sLong[399] = 0;
        // The lambdas read the globals when called, so changing sType or sGameMissing takes effect
        // without setting the sources again.
        static const QuestLogSources sources = {
            [] { return static_cast<const QuestRecord*>(sPlayer); },
            [] { return sGameMissing ? nullptr : static_cast<const QuestRecord*>(sGame); }, [] { return sType; },
            sText};
        QuestLogSetSources(&sources);
        static const QuestLogHooks hooks = {[] {
            return true;
                                            },
                                            [] {
            return true;
        },
                                   [] { return 2u; }, [](std::uint32_t, bool) { return true; },
                                   [](const std::uint8_t*, int) {}, [](int) {}, [](std::uint16_t) {},
                                   [](std::uint16_t) { return true; }, [] { return sPlayer; }};
        QuestLogSetHooks(&hooks);
        return true;
    }();
    (void)setUp;
    Reader r{data, size};
    QuestLogInit();
    std::uint8_t image[QUEST_IMAGE_SIZE];
    for (std::uint8_t& b : image)
        b = r.byte();
    QuestRecordReadImage(sPlayer, image, QUEST_IMAGE_SIZE, false);
    for (std::uint8_t& b : image)
        b = r.byte();
    QuestRecordReadImage(sGame, image, QUEST_IMAGE_SIZE, false);
    sType = r.byte() % 9;
    sGameMissing = r.byte() & 1;
    // The clock is only ever added to, by the toggle, the mouse release and the rebuild.
    std::uint32_t now = 1000;
    // Each pass takes at least the operation byte, so the loop ends with the input; a step cut
    // short is completed with zeros.
    while (r.at < r.size)
    {
        std::uint8_t m[42] = {};
        const std::uint8_t op = r.byte();
        switch (op % 8)
        {
        case 0:
            for (std::uint8_t& b : m)
                b = r.byte();
            QuestLogOnInfoMessage(m, 42);
            break;
        case 1:
            for (int i = 0; i < 6; ++i)
                m[i] = r.byte();
            QuestLogOnQuestState(m, 6);
            break;
        case 2:
            for (int i = 0; i < 9; ++i)
                m[i] = r.byte();
            QuestLogOnGameEvent(m, 9);
            break;
        case 3:
            QuestLogToggle(now += r.word());
            break;
        case 4:
            // Gives x from -50 to 649 and y from -50 to 549, so some clicks fall at negative
            // coordinates.
            QuestLogMouseDown(r.word() % 700 - 50, r.word() % 600 - 50);
            break;
        case 5:
            QuestLogMouseUp(r.word() % 700 - 50, r.word() % 600 - 50, now += r.byte());
            break;
        case 6:
            QuestLogSetActTab(r.byte());
            break;
        default:
            // Row and state are raw bytes, 0 to 255, so values out of range have to be coped with
            // by the callee.
            QuestLogSetRowState(r.byte(), r.byte());
            break;
        }
        // Rebuilding after every operation makes a bad entry show at the step that caused it.
        QuestLogBuildEntries(now += r.byte());
        const QuestLogView v = QuestLogGetView();
        for (int i = 0; i < v.entryCount; ++i)
            if (v.entries[i].stateIndex >= QUEST_LOG_STATES || UnicodeLength(v.entries[i].text) > QUEST_LOG_TEXT)
                std::abort();
        // The last three indices lie past the rows, to try the rule on quests that have none. Only
        // flagIndex is filled in here; state and text are checked whatever the evaluation returns.
        for (std::uint32_t q = 0; q < QUEST_LOG_ROWS + 3; ++q)
        {
            QuestLogEntry e;
            e.flagIndex = q;
            QuestLogEvaluateEntry(&e);
            if (e.stateIndex >= QUEST_LOG_STATES || UnicodeLength(e.text) > QUEST_LOG_TEXT)
                std::abort();
        }
        // The answer is dropped: the call only has to survive any quest number.
        QuestLogIsQuestOpen(r.byte());
    }
    return 0;
}
