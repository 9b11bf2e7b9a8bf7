// mxtool ui run as a new user tries it: a screen with a name box, an OK button and a list, a
// script that types a name, clicks OK and takes a shot; and the failing lines it names.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
void sWrite(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

const char* kScreen = "# a name, OK and a menu\n"
                      "edit name 200 150 240 24 max 11\n"
                      "button ok 200 220 120 30 hotkey return label OK\n"
                      "list menu 400 400 200 120 1 2 3\n"
                      "scroll bar 620 400 100 10\n";
} // namespace

TEST(UiRunTool, TypesANameClicksOkAndShowsThem)
{
    TempDir dir;
    sWrite(dir.file("screen.txt"), kScreen);
    sWrite(dir.file("script.txt"), "type Aldric the Bold\n"
                                   "wait 2\n"
                                   "expect Aldric the\n"
                                   "show name\n"
                                   "click 260 205\n"
                                   "wait 2\n"
                                   "shot named\n"
                                   "key Return\n"
                                   "wait 1\n"
                                   "click 625 395\n"
                                   "wait 1\n"
                                   "show bar\n");
    const ToolRun r = RunMxtool(dir, "ui run " + dir.file("screen.txt") + " " + dir.file("script.txt") +
                                         " --shots " + dir.file("shots"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("show name text=Aldric the length=10 caret=10 focus=1\n"), std::string::npos)
        << "a maximum of 11 keeps 10 characters\n"
        << r.out;
    const std::size_t fired = r.out.find("fired ok\n");
    EXPECT_NE(fired, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("fired ok\n", fired + 1), std::string::npos) << "one click, one callback";
    EXPECT_NE(r.out.find("return name Aldric the\n"), std::string::npos) << "Return goes to the focused box";
    EXPECT_NE(r.out.find("show bar pos=1\n"), std::string::npos) << r.out;
    const std::string png = SlurpFile(dir.file("shots/named.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(UiRunTool, BadScreenAndScriptLinesAreNamed)
{
    TempDir dir;
    sWrite(dir.file("script.txt"), "wait 1\n");
    struct Case
    {
        const char* screen;
        const char* says;
    };
    for (const Case c : {Case{"edit name 1 2 3\n", "screen line 1"}, Case{"dial a 1 2 3 4\n", "no control kind"},
                         Case{"edit a 0 50 10 10\nedit a 0 90 10 10\n", "screen line 2"}})
    {
        sWrite(dir.file("screen.txt"), c.screen);
        const ToolRun r = RunMxtool(dir, "ui run " + dir.file("screen.txt") + " " + dir.file("script.txt"));
        EXPECT_EQ(r.status, 1) << c.screen;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    sWrite(dir.file("screen.txt"), kScreen);
    sWrite(dir.file("script.txt"), "show nobody\n");
    ToolRun r = RunMxtool(dir, "ui run " + dir.file("screen.txt") + " " + dir.file("script.txt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
    sWrite(dir.file("script.txt"), "hop 1\n");
    r = RunMxtool(dir, "ui run " + dir.file("screen.txt") + " " + dir.file("script.txt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no verb"), std::string::npos) << r.err;
}
