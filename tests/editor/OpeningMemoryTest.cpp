#include <gtest/gtest.h>

#include <string>

#include "tests/editor/EditorFixture.h"

// What opening a file takes in memory.

namespace {

class OpeningMemory : public EditorTest {
protected:
    // Opens the file as the user does.
    void Open(const std::string& path)
    {
        dialogs->ChooseFile(path);
        Press(kOpen);
    }
};

}  // namespace

// What a save would drop was kept whole, though a box shows 60 characters
// of each: a file of key lines of megabytes kept a copy of ten of them. A
// loss keeps what a box shows, and one character more, which tells that the
// text was cut.
TEST_F(OpeningMemory, ALossKeepsNoMoreOfItsTextThanABoxShows)
{
    ASSERT_TRUE(Start(SmallDefinition()));
    const std::string longKey = "-" + std::string(100000, 'k');
    const std::string umlaut = "\xC3\xA4";
    const std::string longName = std::string(30, 'n') + umlaut + std::string(100000, 'n');
    Open(PluginFile("lang.ini", longKey + "\n\n>\n- plugintyp\nstreet\n- name\n" + longName + "\n" +
                                    longKey + "\n\n<\n"));
    auto page = Page(1);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->losses.size(), 2u);
    for (const auto& loss : page->losses) EXPECT_EQ(loss.text, longKey.substr(0, 61));
    // Characters are counted, not bytes.
    EXPECT_EQ(page->losses[1].scopeName, std::string(30, 'n') + umlaut + std::string(30, 'n'));
    // The box and the terminal line show it as before: cut, with "…".
    ASSERT_FALSE(page->openingWarning.empty());
    EXPECT_NE(
        page->openingWarning.find("\"" + longKey.substr(0, 60) + "…\" in Bereich 1 (" +
                                  std::string(30, 'n') + umlaut + std::string(29, 'n') + "…)"),
        std::string::npos)
        << page->openingWarning.substr(0, 400);
    // The page's scope holds its name whole.
    EXPECT_EQ(page->tabber->ItemText(0), longName);
}
