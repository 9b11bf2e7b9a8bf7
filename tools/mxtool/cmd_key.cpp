// mxtool key build [--default] SOURCE OUT: a key file from lines "COMMAND SLOT KEY" (114 of
// them, one for each command and slot; KEY a number or a name: A-Z, 0-9, F1-F24, Numpad0-9,
// Enter, Tab, Space, Shift, Ctrl, Alt, Grave, PrintScreen, Middle, X1, X2, WheelForward,
// WheelBack, none, ...); --default writes default.key's form with its header.
// mxtool key dump FILE: the version or header and every record as "command slot key name",
// then whether the game would load the file (exit 0) or not (exit 1, with the reason).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "gameui/key_file.h"
#include "line_reader.h"
#include "platform/byte_order.h"
#include "tool_files.h"

namespace
{
// Translates between key names and 16-bit key codes, and wraps the encoders and parsers of key
// files in a build and a dump command. A build turns the source text into a full KeyTable in
// sBuildTable, then into bytes through one of two callbacks that differ only in the encoder they
// call. A dump prints the raw records first and asks the parser for its verdict afterwards, so a
// refused file still shows what it holds. kNames serves both directions and is searched before the
// letter, digit and number ranges.
struct KeyName
{
    const char* name;
    std::uint16_t code;
};
// Names match exactly, case included. If two rows shared a code, both names would be accepted but
// sKeyText would print the first.
constexpr KeyName kNames[] = {
    {"none", KEY_NONE},
    {"Backspace", 8},
    {"Tab", 9},
    {"Clear", 12},
    {"Enter", 13},
    {"Shift", 16},
    {"Ctrl", 17},
    {"Alt", 18},
    {"Pause", 19},
    {"CapsLock", 20},
    {"Esc", 27},
    {"Space", 32},
    {"PageUp", 33},
    {"PageDown", 34},
    {"End", 35},
    {"Home", 36},
    {"Left", 37},
    {"Up", 38},
    {"Right", 39},
    {"Down", 40},
    {"PrintScreen", 44},
    {"Insert", 45},
    {"Delete", 46},
    {"Help", 47},
    {"Multiply", 106},
    {"Add", 107},
    {"Separator", 108},
    {"Subtract", 109},
    {"Decimal", 110},
    {"Divide", 111},
    {"NumLock", 144},
    {"ScrollLock", 145},
    {"Semicolon", 186},
    {"Equals", 187},
    {"Comma", 188},
    {"Minus", 189},
    {"Period", 190},
    {"Slash", 191},
    {"Grave", 192},
    {"LeftBracket", 219},
    {"Backslash", 220},
    {"RightBracket", 221},
    {"Quote", 222},
    {"Middle", KEY_MOUSE_MIDDLE},
    {"X1", KEY_MOUSE_X1},
    {"X2", KEY_MOUSE_X2},
    {"WheelForward", KEY_WHEEL_FORWARD},
    {"WheelBack", KEY_WHEEL_BACK},
};

// Tries the table, a single character, the F and Numpad forms, then a plain decimal code; key is
// written only on success.
bool sKeyFromText(const std::string& text, std::uint16_t* key)
{
    for (const KeyName& k : kNames)
        if (text == k.name)
            return *key = k.code, true;
    // The code is the character's own value, so "5" is the digit key 53 and not code 5. A code
    // below 10 needs a leading zero to reach the decimal branch: "08" gives 8.
    if (text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= '0' && text[0] <= '9')))
        return *key = static_cast<std::uint16_t>(text[0]), true;
    if ((text.rfind("F", 0) == 0 || text.rfind("Numpad", 0) == 0) && text.size() > 1)
    {
        const bool pad = text[0] == 'N';
        char* end = nullptr;
        const long n = std::strtol(text.c_str() + (pad ? 6 : 1), &end, 10);
        // The second test refuses a bare "Numpad", where strtol reads no digits and leaves end on
        // the terminator.
        if (*end == 0 && end != text.c_str() + (pad ? 6 : 1))
        {
            // Numpad7 becomes 96 + 7 = 103.
            if (pad && n >= 0 && n <= 9)
                return *key = static_cast<std::uint16_t>(96 + n), true;
            // F1 becomes 112 and F24 becomes 135; F25 falls through and fails below, since no
            // number starts with F.
            if (!pad && n >= 1 && n <= 24)
                return *key = static_cast<std::uint16_t>(111 + n), true;
        }
    }
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // An empty text must be ruled out by itself: strtol gives 0 for it with end on the terminator,
    // which would pass as code 0.
    if (!text.empty() && *end == 0 && n >= 0 && n <= 65535)
        return *key = static_cast<std::uint16_t>(n), true;
    return false;
}

// The reverse of sKeyFromText, with "?" for a code that has no name; sDump prints the number
// beside it, so the code is still readable.
std::string sKeyText(std::uint16_t key)
{
    for (const KeyName& k : kNames)
        if (k.code == key)
            return k.name;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return std::string(1, static_cast<char>(key));
    if (key >= 96 && key <= 105)
        return "Numpad" + std::to_string(key - 96);
    if (key >= 112 && key <= 135)
        return "F" + std::to_string(key - 111);
    return "?";
}

// Gathers the rows in a vector and copies them to the table only when the count is exact, so a
// failed build leaves the table as it was.
bool sBuildTable(std::string_view source, KeyTable* table, std::string* error)
{
    std::vector<KeyBinding> rows;
    LineReader lines(source);
    std::string_view line;
    // The number rises for blank and comment lines too, so that an error names the line as an
    // editor counts it.
    for (int number = 1; lines.next(&line); ++number)
    {
        // Without a '#', find gives npos and substr keeps the whole line.
        std::istringstream in(std::string(line.substr(0, line.find('#'))));
        long command = 0, slot = 0;
        std::string key, extra;
        if (!(in >> command))
            continue;
        std::uint16_t code = 0;
        // Reading a fourth word must fail, or the line holds too much. The key is parsed last,
        // once the other fields have passed.
        if (!(in >> slot >> key) || (in >> extra) || command < 0 || command > 0xFFFFFFFFL || slot < 0 ||
            slot > 0xFFFFFFFFL || !sKeyFromText(key, &code))
        {
            *error = "line " + std::to_string(number) + ": want COMMAND SLOT KEY (a number or a key name)";
            return false;
        }
        // Tested before the push, so the first surplus record is reported at its own line.
        if (rows.size() == KEY_BINDING_COUNT)
        {
            *error = "line " + std::to_string(number) + ": more than 114 records";
            return false;
        }
        // The key goes before the slot here, though the source line has them the other way round;
        // sDump reads the record in this order as well.
        rows.push_back({static_cast<std::uint32_t>(command), code, static_cast<std::uint32_t>(slot)});
    }
    if (rows.size() != KEY_BINDING_COUNT)
    {
        *error = "the source has " + std::to_string(rows.size()) + " records, not 114";
        return false;
    }
    for (std::size_t i = 0; i < KEY_BINDING_COUNT; ++i)
        table->rows[i] = rows[i];
    return true;
}

bool sBuildOwn(std::string_view source, std::vector<std::uint8_t>* image, std::string* error)
{
    KeyTable t{};
    if (!sBuildTable(source, &t, error))
        return false;
    *image = KeyFileBytes(t);
    return true;
}

bool sBuildDefault(std::string_view source, std::vector<std::uint8_t>* image, std::string* error)
{
    KeyTable t{};
    if (!sBuildTable(source, &t, error))
        return false;
    *image = DefaultKeyFileBytes(t);
    return true;
}

int sDump(const char* path)
{
    std::string bytes;
    if (!MxReadFile(path, &bytes))
    {
        std::fprintf(stderr, "mxtool key: cannot read %s\n", path);
        return 2;
    }
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The size is tested before the magic is read; a file under 6 bytes is taken for the versioned
    // form whatever it starts with.
    const bool isDefault = bytes.size() >= 6 && ReadLe16(b) == DEFAULT_KEY_MAGIC;
    // Records start after three 16-bit header words, or after the single 16-bit version.
    const std::size_t at = isDefault ? 6 : 2;
    if (isDefault)
        std::printf("header %u %u %u\n", ReadLe16(b), ReadLe16(b + 2), ReadLe16(b + 4));
    else if (bytes.size() >= 2)
        std::printf("version %u\n", ReadLe16(b));
    // Prints whole records only, so a truncated file shows those that fit and the loop never reads
    // past the end.
    for (std::size_t i = 0; i < KEY_BINDING_COUNT && at + (i + 1) * KEY_BINDING_BYTES <= bytes.size(); ++i)
    {
        const std::uint8_t* r = b + at + i * KEY_BINDING_BYTES;
        // Within a record the command is at byte 0, the key at 4 and the slot at 6.
        const std::uint16_t key = ReadLe16(r + 4);
        std::printf("%u %u %u %s\n", ReadLe32(r), ReadLe32(r + 6), key, sKeyText(key).c_str());
    }
    KeyTable t{};
    std::string why;
    // The parser must be chosen by the same test that chose the record offset, or the listing and
    // the verdict would describe different layouts.
    const bool good =
        isDefault ? DefaultKeyFileParse(b, bytes.size(), &t, &why) : KeyFileParse(b, bytes.size(), &t, &why);
    if (good)
    {
        std::printf("loads\n");
        return 0;
    }
    std::printf("refused: %s\n", why.c_str());
    return 1;
}

int sRun(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return MxBuildImageFile("key", argv[2], argv[3], sBuildOwn);
    if (argc == 5 && std::strcmp(argv[1], "build") == 0 && std::strcmp(argv[2], "--default") == 0)
        return MxBuildImageFile("key", argv[3], argv[4], sBuildDefault);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return sDump(argv[2]);
    std::fputs("usage: mxtool key build [--default] SOURCE OUT | key dump FILE\n", stderr);
    return 2;
}
} // namespace

MX_COMMAND(key, "key", "key build [--default] SOURCE OUT | key dump FILE", sRun);
