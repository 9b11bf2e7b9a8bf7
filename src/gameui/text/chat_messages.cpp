/*
 * Turns server chat and game event messages into text on screen. Chat bytes are decoded into a
 * bounded record, checked against the squelch relation and the ignore list, widened to 16 bits and
 * then routed by kind to message lines, overhead text or the text scroll. An event notice is built
 * from an event code, looked-up strings and names, and ends as a message line, or as a bottom
 * message for event 7. The hooks kept here are set from outside and may be null, so they must be
 * installed before the messages that depend on them arrive.
 */
#include "gameui/text/chat_messages.h"

#include <cstring>

#include "client/act/roster.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/text/message_lines.h"
#include "gameui/text/overhead_text.h"
#include "gameui/ui_parts.h"
#include "lang/text_format.h"
#include "platform/byte_order.h"
#include "proto/chat_fields.h"
#include "proto/message_fields.h"
#include "shell/text_input.h"
#include "tables/ignore_list.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "util/log_thread.h"

namespace
{
// Offset at which the sender's name starts; name and text follow the fixed part as consecutive
// strings.
constexpr std::size_t kChatFixed = ProtoFixedSize<ProtoChatHead>();
constexpr std::uint32_t kSquelched = 4;
constexpr int kSoundPartyNotice = 16;

void (*sEventEffect)() = nullptr;
void (*sTextScroll)(const UChar* text, int language, int colour) = nullptr;
const UChar* (*sOverride)(std::uint16_t) = nullptr;

// A string of the table, or an empty text: a missing table shows nothing instead of crashing.
const UChar* sString(std::uint16_t id)
{
    // Callers append and format the result without a check, so this must never return null.
    static const UChar kEmpty[1] = {0};
    const UChar* s = sOverride ? sOverride(id) : nullptr;
    if (!s)
        s = UiString(id);
    return s ? s : kEmpty;
}

// Up to `field` bytes of a name that need not end, widened.
void sWidenField(UChar* out, std::size_t outSize, const char* field, std::size_t fieldSize)
{
    // Stops at the field's end, at the first zero or at 63 bytes. The array starts zeroed, so the
    // copy is terminated even when the field is full.
    char bounded[64] = {};
    std::size_t n = 0;
    while (n < fieldSize && n + 1 < sizeof bounded && field[n])
        ++n;
    std::memcpy(bounded, field, n);
    UnicodeFromAscii(out, bounded, outSize);
}

// The limit is tested before the byte, so s[limit] is never read: "abc" with a limit of 2 gives 2.
std::size_t sBoundedLength(const char* s, std::size_t limit)
{
    std::size_t n = 0;
    while (n < limit && s[n])
        ++n;
    return n;
}

// The local player's name, empty without a player unit.
void sLocalName(char out[16])
{
    out[0] = 0;
    const CUnit* player = GetPlayerUnit();
    if (!player)
        return;
    const std::size_t n = sBoundedLength(player->name, 15);
    std::memcpy(out, player->name, n);
    out[n] = 0;
    // A unit with an empty name falls back to its roster entry; with neither, the name stays
    // empty.
    if (n == 0)
        if (const RosterEntry* e = RosterFindEntry(player->id))
        {
            const std::size_t m = sBoundedLength(e->name, 15);
            std::memcpy(out, e->name, m);
            out[m] = 0;
        }
}

// Lets a message through unless a squelch is known: with no local player, or a sender missing from
// the roster, there is no relation to test. The relation is asked from the local player towards
// the sender, so the argument order matters.
bool sChatAllowed(std::uint32_t unitId)
{
    const CUnit* player = GetPlayerUnit();
    if (!player || !RosterFindEntry(unitId))
        return true;
    return TestPlayerRelation(player->id, unitId, kSquelched) == 0;
}

// name + string + text, each part only as far as the buffer holds.
void sJoin(UChar* out, std::size_t size, const UChar* a, const UChar* b, const UChar* c)
{
    // Appending needs a terminated string to start from. It also means out must not be one of the
    // parts, which would be emptied here.
    out[0] = 0;
    UnicodeAppend(out, a, size);
    UnicodeAppend(out, b, size);
    if (c)
        UnicodeAppend(out, c, size);
}
} // namespace

bool ChatParseMessage(const std::uint8_t* m, std::size_t length, ServerChatRecord* out)
{
    ProtoChatHead h;
    if (!m || !out || !ProtoDecode(m, length, h))
        return false;
    *out = ServerChatRecord{};
    // The record was zeroed just before, and the copies below rely on that for their terminators.
    // When decoding fails, the caller's record is left untouched.
    out->id = m[0], out->kind = h.chatType, out->language = h.chatByte, out->senderType = h.unitType;
    out->unitId = h.unitId;
    out->colour = h.colour, out->extra = h.level;
    std::size_t at = kChatFixed;
    std::size_t n = 0;
    while (at + n < length && m[at + n] && n + 1 < CHAT_NAME_FIELD)
        ++n;
    std::memcpy(out->name, m + at, n);
    // The name ends at its terminator; a name without one ends the field, and the text
    // starts after it.
    at += n;
    // Skips what is left of a name too long for its field. With 20 characters, 15 are kept, this
    // passes the other 5, and the text starts after the terminator, 21 bytes past the fixed part.
    // If no terminator is found, the text is empty.
    while (at < length && m[at])
        ++at;
    if (at < length)
        ++at;
    n = 0;
    while (at + n < length && m[at + n] && n + 1 < CHAT_TEXT_FIELD)
        ++n;
    std::memcpy(out->text, m + at, n);
    return true;
}

// The buffer must hold CHAT_CONVERTED_MAX characters, because the script conversion is told it may
// fill that much.
UChar* TextConvertServerText(UChar* out, const char* text, int language)
{
    out[0] = 0;
    if (!text)
        return out;
    const std::size_t length = sBoundedLength(text, CHAT_TEXT_FIELD);
    if (language == 6 || language == 7 || language == 9 || language == 12)
    {
        // The source length is a count of bytes read, while the capacity is in bytes of output,
        // hence the multiplication.
        ConvertTextToUnicode(text, reinterpret_cast<char16_t*>(out), length, CHAT_CONVERTED_MAX * sizeof(UChar),
                             TEXT_SCRIPT_BY_LANGUAGE);
        return out;
    }
    UnicodeFromAscii(out, text, CHAT_TEXT_FIELD);
    return out;
}

// Refusals come first, so a squelched or ignored sender costs no conversion and reaches none of
// the outputs.
void ChatShowServerMessage(const ServerChatRecord& r)
{
    if (r.senderType == CUNIT_PLAYER && !sChatAllowed(r.unitId))
        return;
    CUnit* unit = FindUnit(r.unitId, r.senderType);
    const std::size_t nameLength = sBoundedLength(r.name, CHAT_NAME_FIELD - 1);
    // A non-player sender without a name skips both the ignore list and the text filter.
    if (!(r.senderType != CUNIT_PLAYER && nameLength == 0))
    {
        char name[CHAT_NAME_FIELD] = {};
        // For a player whose unit is known, the name tested is the unit's, not the one in the
        // message; the line shown below still uses the message's name.
        if (r.senderType == CUNIT_PLAYER && unit)
            std::memcpy(name, unit->name, sBoundedLength(unit->name, CHAT_NAME_FIELD - 1));
        else
            std::memcpy(name, r.name, nameLength);
        if (ChatIgnoreList* ignore = IgnoreListGetInstance())
        {
            if (name[0] && ignore->IsIgnored(name))
                return;
            if (ignore->IsFiltered(r.text))
                return;
        }
    }
    UChar text[CHAT_CONVERTED_MAX];
    TextConvertServerText(text, r.text, r.language);
    UChar name[CHAT_NAME_FIELD + 1];
    UnicodeFromAscii(name, r.name, CHAT_NAME_FIELD);
    const bool named = nameLength >= 1 && nameLength <= 15;
    const bool shortText = sBoundedLength(r.text, CHAT_TEXT_FIELD) <= CHAT_SHOWN_MAX;
    UChar shown[COLOR_TEXT_MAX + 1];
    switch (r.kind)
    {
    case CHAT_KIND_CHAT:
        // Sender types 0 and 1 show the text alone, without a name in front.
        if (r.senderType <= 1)
        {
            TextAddMessage(text, r.colour);
            return;
        }
        if (named)
        {
            // Name and text are coloured separately, 4 and 0, before they are joined, so each part
            // carries its own colour within the one line.
            UChar head[64], tail[CHAT_CONVERTED_MAX + 64];
            UnicodeCopy(head, name, 64);
            ColorizeText(head, 64, 4);
            sJoin(tail, CHAT_CONVERTED_MAX + 64, sString(4048), text, nullptr);
            ColorizeText(tail, CHAT_CONVERTED_MAX + 64, 0);
            sJoin(shown, sizeof shown / sizeof *shown, head, tail, nullptr);
            TextAddMessage(shown, r.colour);
        }
        else if (shortText)
            TextAddMessage(text, r.colour);
        return;
    case CHAT_KIND_WHISPER:
        if (named)
        {
            // Whispers use colour 2 whatever colour the message carries.
            sJoin(shown, sizeof shown / sizeof *shown, name, sString(3654), text);
            TextAddMessage(shown, 2);
        }
        else if (shortText)
            TextAddMessage(text, 2);
        return;
    case CHAT_KIND_NOTICE:
        TextAddMessage(text, r.colour);
        return;
    case CHAT_KIND_OVERHEAD:
        // Overhead text is handed over raw with its language, not as converted above, and is
        // dropped when the unit is not found.
        if (CUnit* unit = FindUnit(r.unitId, r.senderType))
            TextSetUnitOverhead(unit, r.text, r.language);
        return;
    case CHAT_KIND_WHISPER_SENT:
    {
        UChar wide[CHAT_TEXT_FIELD + 1];
        UnicodeFromAscii(wide, r.text, CHAT_TEXT_FIELD);
        UChar sent[612];
        UnicodeFormatTyped(sent, 612, sString(3658), {name, wide});
        // Stripped after formatting, so codes from the name, the text or the format string are all
        // removed.
        StripColorCodes(sent);
        TextAddMessage(sent, 2);
        return;
    }
    case CHAT_KIND_TEXT_PANEL:
        if (sTextScroll)
            sTextScroll(text, r.language, r.colour);
        return;
    default:
        return;
    }
}

void ChatOnServerMessage(const std::uint8_t* m, int length)
{
    ServerChatRecord r;
    // The sign is tested before the cast: -1 would otherwise become a huge size.
    if (length > 0 && ChatParseMessage(m, static_cast<std::size_t>(length), &r))
        ChatShowServerMessage(r);
}

// Passing null to any of these setters turns its hook off again, since each use tests the pointer.
void TextSetEventEffect(void (*effect)()) { sEventEffect = effect; }
void TextSetTextScrollSink(void (*open)(const UChar* text, int language, int colour)) { sTextScroll = open; }
void TextSetStringOverride(const UChar* (*lookup)(std::uint16_t)) { sOverride = lookup; }

void TextShowGameEventMessage(const std::uint8_t* rec, std::size_t length)
{
    ProtoPlayerEvent f;
    if (!rec || !ProtoDecode(rec, length, f))
        return;
    const std::uint8_t event = f.event;
    // The field names do not match their use here: subCode is the colour of the line, and code
    // picks the variant within events 6 and 7.
    const std::uint8_t colour = f.subCode;
    // Its meaning depends on the event: a table index in 6, a player's unit id in 7, a number to
    // print in 15 and 17.
    const std::uint32_t value = f.unitId;
    const std::uint8_t sub = f.code;
    // Both names are cut to 15 characters within their 16 bytes.
    UChar name1[16], name2[16];
    sWidenField(name1, 16, f.name.text, 15);
    sWidenField(name2, 16, reinterpret_cast<const char*>(f.second.bytes), 15);
    UChar out[EVENT_TEXT_MAX];
    // Empty text is the signal for "show nothing", tested after the switch.
    out[0] = 0;
    constexpr std::size_t N = EVENT_TEXT_MAX;
    auto nameAnd = [&](std::uint16_t id) { sJoin(out, N, name1, sString(id), nullptr); };

    switch (event)
    {
    case 0:
        nameAnd(3639);
        break;
    case 1:
        nameAnd(3640);
        break;
    case 2:
    {
        char local[16];
        sLocalName(local);
        char n1[17] = {};
        std::memcpy(n1, f.name.text, sBoundedLength(f.name.text, 15));
        // Without the first test, an empty local name would match an event that carries no name.
        if (local[0] && std::strcmp(local, n1) == 0)
            break; // the local player's own join shows nothing
        if (name2[0])
            UnicodeFormatTyped(out, N, sString(3643), {name1, name2});
        else
            UnicodeFormatTyped(out, N, sString(3641), {name1});
        break;
    }
    case 3:
        if (name2[0])
            UnicodeFormatTyped(out, N, sString(3644), {name1, name2});
        else
            UnicodeFormatTyped(out, N, sString(3642), {name1});
        break;
    case 4:
        nameAnd(3645);
        break;
    case 5:
        nameAnd(3646);
        break;
    case 6:
    {
        // Stays null when the cause cannot be named; the notice then falls back to string 3649
        // with the first name only.
        const UChar* second = nullptr;
        std::uint16_t joining = 3647;
        if (sub == 0 && name2[0])
            second = name2, joining = 3648;
        else if (sub == 1 && f.second.bytes[0] == 0)
        {
            // Compared unsigned before the cast, so a value such as 0xFFFFFFFF is refused instead
            // of becoming index -1.
            if (value < static_cast<std::uint32_t>(DataTblsGetMonStatsCount()))
                if (const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(value)))
                    second = sString(m->wNameStr);
        }
        else if (sub == 1)
        {
            joining = 3648;
            // Here the second name field holds a little-endian index, not text: bytes 02 01 give
            // 258.
            if (const SuperUniquesRecord* s = DataTblsGetSuperUniqueRecord(ReadLe16(f.second.bytes)))
                second = sString(s->wName);
        }
        else if (sub == 2)
        {
            if (value == 11)
                second = sString(3224);
            else if (const ObjectsRecord* o = DataTblsGetObjectRecord(static_cast<std::int32_t>(value)))
                second = o->wszName;
        }
        if (!second)
        {
            nameAnd(3649);
            break;
        }
        const UChar* join = sString(joining);
        // Reserves 16 for the first name, so the sum fits the 306-character buffer with its
        // terminator. A join of 20 and a second name of 269 make 305 and are shown; one character
        // more leaves the text empty, and no line appears.
        if (UnicodeLength(join) + 16 + UnicodeLength(second) <= CHAT_SHOWN_MAX)
            sJoin(out, N, name1, join, second);
        break;
    }
    case 7:
    {
        UChar p[16] = {0};
        const RosterEntry* e = RosterFindEntry(value);
        if (e)
            sWidenField(p, 16, RosterGetName(e), 15);
        const PartyNoticeRow* row = PartyNoticeOf(sub);
        if (row && row->form == PARTY_NOTICE_FORMATTED)
            UnicodeFormatTyped(out, N, sString(row->stringId), {p});
        else if (row && row->form == PARTY_NOTICE_NAME_FIRST)
            sJoin(out, N, p, sString(row->stringId), nullptr);
        else if (row)
            sJoin(out, N, sString(row->stringId), p, nullptr);
        // Played before the squelch test, so a notice hidden by a squelch can still be heard.
        if (row && row->sound && GameUiGetParts().playSound)
            GameUiGetParts().playSound(kSoundPartyNotice);
        const CUnit* player = GetPlayerUnit();
        // Rows marked shownToSquelched skip the relation test.
        if (!(row && row->shownToSquelched) && player && TestPlayerRelation(player->id, value, kSquelched))
            return;
        // Party notices leave here, bypassing the empty-text test and the ordinary message line.
        TextAddBottomMessage(out, colour);
        return;
    }
    case 8:
        nameAnd(4044);
        break;
    case 9:
        UnicodeCopy(out, sString(4047), N);
        break;
    case 10:
        if (name1[0])
            nameAnd(4134);
        else
            UnicodeCopy(out, sString(4135), N);
        break;
    case 11:
        UnicodeFormatTyped(out, N, sString(1691), {name1});
        break;
    case 13:
        nameAnd(3652);
        break;
    case 15:
        UnicodeFormatTyped(out, N, sString(3651), {value});
        break;
    case 16:
        UnicodeCopy(out, sString(10808), N);
        break;
    case 17:
        UnicodeFormatTyped(out, N, sString(11004), {value});
        break;
    case 18:
        UnicodeFormatTyped(out, N, sString(11005), {});
        // Runs before the line is added, and even if the string turns out empty.
        if (sEventEffect)
            sEventEffect();
        break;
    default: // 12, 14 and anything above 18
        return;
    }
    // An event that leaves no text (the local player's own join among them) shows no line.
    if (!out[0])
        return;
    TextAddMessage(out, colour);
}

void TextOnGameEventMessage(const std::uint8_t* m, int length)
{
    if (length > 0)
        TextShowGameEventMessage(m, static_cast<std::size_t>(length));
}
