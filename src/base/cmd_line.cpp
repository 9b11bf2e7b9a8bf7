// The command-line parser: registered records in two lists (switches and
// positional arguments), a tokenizer with double-quote grouping, and
// response files read whole and parsed in place.
#include "base/cmd_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/memory.h"
#include "platform/crt.h"
#include "platform/win32/kernel_object.h"

namespace
{
// The double quote counts as a separator, so the skip loop in sNextToken meets an opening quote
// and can start a quoted token there. The equals sign and colon are absent, so "-name=5" stays one
// token.
constexpr const char* kSeparators = " ,;\"\t\n\r\x1A";
constexpr const char* kSwitchChars = "-/";
constexpr const char* kValueSeparators = "=:";
// Longer tokens are cut; the rest of the token is skipped.
constexpr std::size_t kTokenSize = 1024;
// A response file may name another; this bounds the nesting (and a file that names itself).
constexpr int kMaxResponseDepth = 8;
// In bytes. A larger file is refused and reported like one that cannot be opened.
constexpr off_t kMaxResponseFileSize = 1 << 20;

// One registered argument, owned by the list it is linked into. Booleans and numbers keep their
// value in number, strings in text; the caller's variable, if there is one, is written in
// addition.
struct CmdArg
{
    CmdArg* next;
    DWORD flags;
    DWORD id;
    char name[ZCMD_MAX_NAME + 1];
    DWORD nameLength;
    DWORD setValue;
    DWORD mask;
    void* variable;
    DWORD variableSize;
    ZCmdArgCallback callback;
    BOOL given;
    DWORD number;
    char* text; // owned copy of a string value
};

struct CmdList
{
    CmdArg* head;
    CmdArg* tail;
};

struct CmdState
{
    CmdList switches;
    CmdList positionals;
    bool optionalRegistered;
};
CmdState sCmdState;

// One parse's progress. Nested response files share it by reference, so positional records and a
// waiting switch carry over from the command line into a file and back.
struct ParseContext
{
    CmdArg* cursor;  // next positional record
    CmdArg* pending; // switch waiting for its value in the next token
    ZCmdUnmatchedCallback unmatched;
    ZCmdErrorCallback error;
};

struct MessageRow
{
    DWORD code;
    const char* text;
};
constexpr MessageRow kMessages[] = {
    {ZCMD_ERROR_INVALID_ARGUMENT, "Invalid argument: %s"},
    {ZCMD_ERROR_SYNTAX, "The syntax of the command is incorrect."},
    {ZCMD_ERROR_RESPONSE_FILE, "Unable to open response file: %s"},
};

DWORD sKind(const CmdArg* a) { return a->flags & ZCMD_KIND_MASK; }

void sAppend(CmdList& list, CmdArg* a)
{
    if (list.tail)
        list.tail->next = a;
    else
        list.head = a;
    list.tail = a;
}

// Frees the records with their string copies and leaves the list empty, ready for new
// registrations.
void sFreeList(CmdList& list)
{
    for (CmdArg* a = list.head; a;)
    {
        CmdArg* next = a->next;
        if (a->text)
            ZFREE(a->text);
        ZFREE(a);
        a = next;
    }
    list = {};
}

char* sCopyText(const char* text)
{
    const std::size_t n = std::strlen(text);
    char* copy = static_cast<char*>(ZALLOC(n + 1, 0));
    std::memcpy(copy, text, n + 1);
    return copy;
}

// The test for zero is needed because strchr also finds the terminating null, which would send the
// skip loop past the end of the text.
bool sIsSeparator(char c) { return c != 0 && std::strchr(kSeparators, c) != nullptr; }

// The next token with double-quote grouping; false when only separators are left.
bool sNextToken(const char*& p, std::string& token, bool& quoted)
{
    // Example: -x="a b" gives the token -x= first, because the quote ends unquoted text, and then
    // a b with quoted set. The switch -x is left waiting by the first and takes the second as its
    // value.
    token.clear();
    quoted = false;
    while (sIsSeparator(*p))
    {
        if (*p++ == '"')
        {
            quoted = true;
            break;
        }
    }
    // A quote at the very end still yields an empty quoted token, so "" can pass an empty string
    // as a value.
    if (!*p && !quoted)
        return false;
    bool inQuote = quoted;
    while (*p)
    {
        const char c = *p;
        if (c == '"')
        {
            if (inQuote)
            {
                // The closing quote ends the token even when text follows directly: "ab"cd gives
                // ab and then cd.
                ++p;
                break;
            }
            // An opening quote after unquoted text ends this token and starts the next.
            if (!token.empty())
                break;
            ++p;
            inQuote = quoted = true;
            continue;
        }
        if (!inQuote && sIsSeparator(c))
        {
            ++p;
            break;
        }
        // At most 1023 characters are kept, but p moves on regardless, so the tail of a long token
        // is not taken for a new one.
        if (token.size() < kTokenSize - 1)
            token += c;
        ++p;
    }
    return true;
}

// Leaves the code as the last error, then builds the message for the callback. The message text is
// a local string, valid only while the callback runs, and the callback's result is ignored.
void sReportError(const ParseContext& ctx, DWORD code, const char* argText)
{
    SetLastError(code);
    if (!ctx.error)
        return;
    std::string message;
    for (const MessageRow& row : kMessages)
        if (row.code == code)
            message = row.text;
    if (std::size_t at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, argText);
    message += '\n';
    const ZCmdErrorInfo info{code, argText, message.c_str()};
    ctx.error(&info);
}

// Compares just the name's own length, so it tests for a prefix. Callers check the lengths
// themselves first.
bool sNameMatches(const CmdArg* a, const char* text)
{
    return (a->flags & ZCMD_CASE_SENSITIVE) ? std::strncmp(a->name, text, a->nameLength) == 0
                                            : _strnicmp(a->name, text, a->nameLength) == 0;
}

// The longest registered switch name that text begins with, longer than minLength.
CmdArg* sMatchSwitch(const char* text, DWORD minLength)
{
    // With s and sound registered, the text sound5 picks sound. Among names of equal length the
    // strict comparison keeps the one registered first, which sApplyToSwitch relies on when it
    // walks on from there.
    const std::size_t available = std::strlen(text);
    CmdArg* best = nullptr;
    for (CmdArg* a = sCmdState.switches.head; a; a = a->next)
        if (a->nameLength > minLength && a->nameLength <= available &&
            (!best || a->nameLength > best->nameLength) && sNameMatches(a, text))
            best = a;
    return best;
}

// Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. Without digits the value is 0
// and consumed is 0, so a switch token goes on to read the same text as a further switch name.
DWORD sParseNumber(const CmdArg* a, const char* text, std::size_t& consumed)
{
    char* end = nullptr;
    errno = 0;
    DWORD value;
    // Values saturate at the ends of the 32-bit range, as a 32-bit strtol and strtoul do.
    if (a->flags & ZCMD_NUMBER_SIGNED)
    {
        long long v = std::strtoll(text, &end, 0);
        if (v > 0x7FFFFFFFLL)
            v = 0x7FFFFFFFLL;
        if (v < -0x80000000LL)
            v = -0x80000000LL;
        value = static_cast<DWORD>(static_cast<std::int32_t>(v));
    }
    else
    {
        unsigned long long v = std::strtoull(text, &end, 0);
        const char* digits = text;
        while (*digits == ' ' || *digits == '\t')
            ++digits;
        const bool negative = *digits == '-';
        // strtoull negates a value with a minus sign in 64 bits, so the range check needs the
        // magnitude. For -5 the magnitude is 5 and the result wraps to 0xFFFFFFFB; 5000000000 is
        // out of range and becomes 0xFFFFFFFF.
        const unsigned long long magnitude = negative ? 0 - v : v;
        value = (errno == ERANGE || magnitude > 0xFFFFFFFFull) ? 0xFFFFFFFFu : static_cast<DWORD>(v);
    }
    consumed = static_cast<std::size_t>(end - text);
    return value;
}

// Every other record with the same id and value kind takes the value too, without its callback.
void sShareValue(const CmdArg* from)
{
    // Both lists are walked, so a switch and a positional argument can share one value through
    // their id. Just the record's own value is set; the other record's variable is not written.
    for (CmdList* list : {&sCmdState.switches, &sCmdState.positionals})
        for (CmdArg* a = list->head; a; a = a->next)
        {
            if (a == from || a->id != from->id || sKind(a) != sKind(from))
                continue;
            a->given = TRUE;
            if (sKind(a) == ZCMD_KIND_STRING)
            {
                // The old copy is released first, and the new one is separate because each record
                // frees its own text.
                if (a->text)
                    ZFREE(a->text);
                a->text = from->text ? sCopyText(from->text) : nullptr;
            }
            else
                a->number = from->number;
        }
}

// Applies value text to one record; the characters consumed, or -1 when its callback stops the parse.
long sApply(CmdArg* a, const char* text)
{
    // The value is stored in the record and its variable before the callback runs, and shared
    // after it. A callback that returns zero therefore leaves the value stored here but not passed
    // on to records with the same id.
    std::size_t consumed = 0;
    switch (sKind(a))
    {
    case ZCMD_KIND_BOOL:
    {
        // A sign right after the name decides on or off and counts as one consumed character.
        // Without one, the switch turns on, or off when inverted.
        bool on = !(a->flags & ZCMD_BOOL_INVERTED);
        if (*text == '+' || *text == '-')
        {
            on = *text == '+';
            consumed = 1;
        }
        // Bits outside the mask survive. With mask 0x0F, set value 0x05 and a current value of
        // 0xF2, on gives 0xF5 and off gives 0xF0.
        auto turn = [&](DWORD v) { return on ? (v & ~a->mask) | a->setValue : v & ~a->mask; };
        a->number = turn(a->number);
        if (a->variable)
        {
            DWORD v;
            // Registration accepts a boolean's variable only at a size of 4, which these fixed
            // copies depend on. The record's number and the variable are changed separately, as
            // their other bits may differ.
            std::memcpy(&v, a->variable, 4);
            v = turn(v);
            std::memcpy(a->variable, &v, 4);
        }
        break;
    }
    case ZCMD_KIND_NUMBER:
        a->number = sParseNumber(a, text, consumed);
        // Copies no more than the variable holds, and at most the four bytes of the number.
        if (a->variable)
            std::memcpy(a->variable, &a->number, a->variableSize < 4 ? a->variableSize : 4);
        break;
    default:
        // A string takes the whole rest of the token, so no further switch can be run together
        // after it.
        consumed = std::strlen(text);
        if (a->text)
            ZFREE(a->text);
        a->text = sCopyText(text);
        if (a->variable && a->variableSize)
        {
            // One byte is reserved for the terminator: a variable of 8 bytes receives the first 7
            // characters of a longer text. The record's own copy stays complete.
            const std::size_t n = consumed < a->variableSize - 1 ? consumed : a->variableSize - 1;
            std::memcpy(a->variable, text, n);
            static_cast<char*>(a->variable)[n] = 0;
        }
        break;
    }
    a->given = TRUE;
    if (a->callback)
    {
        ZCmdArgInfo info{a->flags, a->id, a->name, a->variable, a->setValue, a->mask, {}};
        if (sKind(a) == ZCMD_KIND_STRING)
            info.value.text = a->text;
        else
            info.value.number = a->number;
        if (!a->callback(&info, text))
            return -1;
    }
    sShareValue(a);
    return static_cast<long>(consumed);
}

// Applies to the switch and to every later switch registered under the same name.
long sApplyToSwitch(CmdArg* sw, const char* text)
{
    // sMatchSwitch returns the first record of a name, so walking on from it finds the later ones.
    // They parse the same text by their own kind, but the consumed count comes from the first
    // record.
    const long consumed = sApply(sw, text);
    if (consumed < 0)
        return -1;
    for (CmdArg* a = sw->next; a; a = a->next)
        if (a->nameLength == sw->nameLength && sNameMatches(sw, a->name) && sApply(a, text) < 0)
            return -1;
    return consumed;
}

bool sSwitchToken(ParseContext& ctx, const char* text)
{
    // Works through one token without its leading switch character: match a name, apply the value,
    // then look for another name in what is left. It ends when the token is used up, a value is
    // still to come, or an error or callback stops it.
    CmdArg* sw = sMatchSwitch(text, 0);
    if (!sw)
    {
        sReportError(ctx, ZCMD_ERROR_INVALID_ARGUMENT, text);
        return false;
    }
    const char* rest = text + sw->nameLength;
    for (;;)
    {
        while (*rest && std::strchr(kValueSeparators, *rest))
            ++rest;
        // Numbers and strings need text, so the switch is marked as given and waits for the next
        // token. A boolean is complete without any.
        if (!*rest && sKind(sw) != ZCMD_KIND_BOOL)
        {
            sw->given = TRUE;
            ctx.pending = sw;
            return true;
        }
        const long consumed = sApplyToSwitch(sw, rest);
        if (consumed < 0)
            return false;
        rest += consumed;
        if (!*rest)
            return true;

        // The rest names a further switch, which may share the start of the previous name.
        CmdArg* next = nullptr;
        DWORD kept = 0;
        std::string candidate;
        // Puts ever shorter starts of the previous name before the rest. With vx and vy
        // registered, vxy applies vx and leaves y; dropping one character gives v + y, which
        // matches vy. Once the whole name is dropped, the rest is tried as a name by itself.
        for (DWORD drop = 1; drop <= sw->nameLength && !next; ++drop)
        {
            kept = sw->nameLength - drop;
            candidate.assign(sw->name, kept);
            candidate += rest;
            // Passing kept as the minimum length demands a name that reaches into the rest.
            // Otherwise the borrowed start alone could match and no text would be used up.
            next = sMatchSwitch(candidate.c_str(), kept);
        }
        if (!next)
        {
            sReportError(ctx, ZCMD_ERROR_INVALID_ARGUMENT, rest);
            return false;
        }
        // Skips only the characters the new name took from the rest, as the first kept ones came
        // from the previous name. In the vxy example that is 2 - 1 = 1.
        rest += next->nameLength - kept;
        sw = next;
    }
}

// A response file is read by its own path with the POSIX calls: no archive or path-cache search.
bool sReadResponseFile(const char* path, std::string& text)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Checked on the open descriptor, so the size belongs to the file that is read. Directories
    // and devices are refused.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxResponseFileSize;
    if (ok)
    {
        text.assign(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t got = 0;
        // A read may deliver less than was asked for, so it is repeated until the size is reached
        // or nothing more comes.
        while (got < text.size())
        {
            const ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        // Drops the zero bytes left at the end if the file delivered less than its reported size.
        text.resize(got);
    }
    close(fd);
    return ok;
}

// Handles one line of text, and calls itself for a response file named in it. False ends the outer
// levels too.
bool sParse(ParseContext& ctx, const char* line, bool skipFirst, int depth)
{
    std::string token;
    bool quoted = false;
    const char* p = line;
    if (skipFirst)
        sNextToken(p, token, quoted);
    while (sNextToken(p, token, quoted))
    {
        // Quotes make a token plain text, so "@name" or "-5" in quotes is taken as a value. This
        // branch also leaves a waiting switch alone, so the first token of the file can be its
        // value.
        if (!quoted && token[0] == '@')
        {
            const char* name = token.c_str() + 1;
            std::string text;
            // The command line is depth 0, so files can be nested eight deep before the next one
            // is refused.
            if (depth >= kMaxResponseDepth || !sReadResponseFile(name, text))
            {
                sReportError(ctx, ZCMD_ERROR_RESPONSE_FILE, name);
                return false;
            }
            if (!sParse(ctx, text.c_str(), false, depth + 1))
                return false;
            continue;
        }
        if (!quoted && token[0] && std::strchr(kSwitchChars, token[0]))
        {
            // A new switch ends the wait of the one before. A negative number in a token of its
            // own would be read as a switch, so it is written -n=-5 or in quotes.
            ctx.pending = nullptr;
            if (!sSwitchToken(ctx, token.c_str() + 1))
                return false;
            continue;
        }
        if (ctx.pending)
        {
            CmdArg* sw = ctx.pending;
            ctx.pending = nullptr;
            // The consumed count is not used for a value in its own token: 12abc gives a number
            // argument 12 and the rest is dropped. The same holds for positional arguments.
            if (sApplyToSwitch(sw, token.c_str()) < 0)
                return false;
        }
        else if (ctx.cursor)
        {
            CmdArg* a = ctx.cursor;
            // Moves on before the value is applied, so a positional record takes one token per
            // parse, in order of registration.
            ctx.cursor = a->next;
            if (sApply(a, token.c_str()) < 0)
                return false;
        }
        else if (ctx.unmatched)
        {
            if (!ctx.unmatched(token.c_str()))
                return false;
        }
        else
        {
            sReportError(ctx, ZCMD_ERROR_INVALID_ARGUMENT, token.c_str());
            return false;
        }
    }
    return true;
}
} // namespace

BOOL ZCmdRegisterArg(DWORD flags, DWORD id, const char* name, void* variable, DWORD variableSize, DWORD setValue,
                     DWORD mask, ZCmdArgCallback callback)
{
    const DWORD position = flags & ZCMD_POSITION_MASK;
    const DWORD kind = flags & ZCMD_KIND_MASK;
    const std::size_t nameLength = name ? std::strlen(name) : 0;
    // A required argument may not follow an optional one, because positional records are filled in
    // order and the optional one would take its token. Switches need a name; positional arguments
    // may go without.
    const bool refused = position == ZCMD_POSITION_MASK || kind == ZCMD_KIND_MASK ||
                         (position == ZCMD_REQUIRED && sCmdState.optionalRegistered) ||
                         (variableSize && !variable) || nameLength > ZCMD_MAX_NAME ||
                         (position == ZCMD_SWITCH && nameLength == 0) ||
                         (kind == ZCMD_KIND_BOOL && variable && variableSize != 4);
    if (refused)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Zeroing leaves the name terminated, next and text null, and given false.
    CmdArg* a = static_cast<CmdArg*>(ZALLOC(sizeof(CmdArg), ZMEM_ZERO));
    a->flags = flags;
    a->id = id;
    if (nameLength)
        std::memcpy(a->name, name, nameLength);
    a->nameLength = static_cast<DWORD>(nameLength);
    a->setValue = setValue;
    a->mask = mask;
    a->variable = variable;
    a->variableSize = variableSize;
    a->callback = callback;
    // An inverted boolean starts on in the record. The caller's variable is not touched until a
    // value is applied.
    if (kind == ZCMD_KIND_BOOL && (flags & ZCMD_BOOL_INVERTED))
        a->number = setValue;
    if (position == ZCMD_OPTIONAL)
        sCmdState.optionalRegistered = true;
    sAppend(position == ZCMD_SWITCH ? sCmdState.switches : sCmdState.positionals, a);
    return TRUE;
}

BOOL ZCmdRegisterArgList(const ZCmdArgEntry* entries, DWORD count)
{
    if (!entries)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Entries accepted before a refusal stay registered.
    for (DWORD i = 0; i < count; ++i)
        if (!ZCmdRegisterArg(entries[i].flags, entries[i].id, entries[i].name, nullptr, 0, 1, 0xFFFFFFFFu,
                             entries[i].callback))
            return FALSE;
    return TRUE;
}

BOOL ZCmdProcess(const char* commandLine, BOOL skipFirstToken, ZCmdUnmatchedCallback unmatched,
                 ZCmdErrorCallback error)
{
    if (!commandLine)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A new parse begins again at the first positional record, but the values and given marks of
    // an earlier parse remain in the records.
    ParseContext ctx{sCmdState.positionals.head, nullptr, unmatched, error};
    if (!sParse(ctx, commandLine, skipFirstToken != 0, 0))
        return FALSE;
    // The records from the cursor on received no token of their own, so a required one among them
    // means the command is incomplete.
    for (const CmdArg* a = ctx.cursor; a; a = a->next)
        if ((a->flags & ZCMD_POSITION_MASK) == ZCMD_REQUIRED)
        {
            sReportError(ctx, ZCMD_ERROR_SYNTAX, "");
            return FALSE;
        }
    return TRUE;
}

void ZCmdDestroy()
{
    // Also ends the life of the string copies handed to callbacks. Clearing the flag lets required
    // arguments be registered again.
    sFreeList(sCmdState.switches);
    sFreeList(sCmdState.positionals);
    sCmdState.optionalRegistered = false;
}
