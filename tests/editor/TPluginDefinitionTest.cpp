/*
 * Tests how a plugin definition is read, and checks the definition file that ships. Each case's
 * bytes go through a temp file into Definition::Load, and Dump flattens the result into one string
 * to compare. The ShippedDefinitionTest fixture loads the shipped file once per test. Its tests
 * check the groups' keys and defaults against KeysOfType, check that each saved key is found again
 * by TPluginReader::GetField, and check the file's bytes and the width of its labels.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <map>
#include <set>

#include "city/plugins/reader/TPluginReader.h"
#include "editor/TPlugin.h"
#include "tests/city/PluginFixture.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/GameKeys.h"

using Definition = orvendel::TPlugin;

namespace {

// The definition in one line: header records, then each group with its records.
std::string Dump(const Definition& plugin)
{
    // Each parameter becomes "[edt|load|save|default]". An empty field shows as nothing between
    // bars, so an empty default gives "[Titel|title|title|]".
    auto records = [](const std::vector<orvendel::TPluginParameterPtr>& list) {
        std::string text;
        for (const auto& p : list)
            text += "[" + p->edtName + "|" + p->loadName + "|" + p->saveName + "|" +
                    p->defaultValue + "]";
        return text;
    };
    // Header records always come first after "H", so a file with no records dumps as just "H".
    std::string text = "H" + records(plugin.parameters);
    // Each group adds " G(name)" and then its records, so a group with no records leaves only
    // "G(name)".
    for (const auto& g : plugin.groups) text += " G(" + g->groupName + ")" + records(g->parameters);
    return text;
}

// One case holds a trace label, the raw bytes written to the file, and the expected Dump output.
struct DefinitionCase {
    const char* name;
    std::string bytes;
    std::string dump;
};

}  // namespace

TEST(TPluginDefinition, ReadsRecordsGroupsAndOddFilesByTheLineRules)
{
    // Records are four lines each. In "a stray empty line shifts the records", the blank first
    // line becomes the label, so "A", "a", "a" fill load, save and default. "B" then starts a
    // second record, and the end of the file leaves its default empty.
    const DefinitionCase cases[] = {
        {"empty file", "", "H"},
        {"four lines: one header parameter", "Titel\ntitle\ntitle\n\n", "H[Titel|title|title|]"},
        {"a lone \">\" opens a group without a name", ">\nA\na\nb\nc\n<\n", "H G()[A|a|b|c]"},
        {"a blank before \">\" starts a record", " >x\na\nb\nc\n", "H[ >x|a|b|c]"},
        {"records after \"<\" are header records", ">g\nA\na\na\n1\n<\nB\nb\nb\n2\n>h\n",
         "H[B|b|b|2] G(g)[A|a|a|1] G(h)"},
        {"a header record after \"<\" cut short by the end of the file", ">g\n>label\n<\n-x\n>\n",
         "H[-x|>||] G(g) G(label)"},
        {"a label line starting with \">\" is a group", "A\n>b\n<c\nd\n", "H[A|>b|<c|d]"},
        {"a file ending two lines into a record", "Titel\ntitle\n", "H[Titel|title||]"},
        {"CR LF reads as LF", "Titel\r\ntitle\r\nsave\r\nx\r\n>g\r\n<\r\n",
         "H[Titel|title|save|x] G(g)"},
        {"a stray empty line shifts the records", "\nA\na\na\nB\nb\nb\n", "H[|A|a|a][B|b|b|]"},
        {"a second \">\" without \"<\" starts the next group", ">g\n>h\nA\na\na\n\n",
         "H G(g) G(h)[A|a|a|]"},
        {"ISO 8859-1 labels become UTF-8",
         "Gr\xF6\xDF"
         "e\nsize\nsize\n\n",
         "H[Größe|size|size|]"},
    };
    TempDir dir;
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is overwritten for each case, so every Load sees only that case's bytes.
        WriteBytes(dir / "def", c.bytes);
        auto plugin = Definition::Load(dir / "def");
        // Every case, even the empty file, must give a definition. Only the unreadable paths below
        // give none.
        ASSERT_TRUE(plugin);
        EXPECT_EQ(Dump(*plugin), c.dump);
    }
}

TEST(TPluginDefinition, UnreadablePathGivesNone)
{
    TempDir dir;
    EXPECT_EQ(Definition::Load(dir / "missing.def"), nullptr);
    // A directory path gives no definition either.
    EXPECT_EQ(Definition::Load(dir.path()), nullptr);
}

namespace {

class ShippedDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin = Definition::Load(ShippedDefinition());
        // A failed load stops the test here, so no later test touches a null plugin.
        ASSERT_TRUE(plugin);
    }
    std::shared_ptr<Definition> plugin;
};

}  // namespace

TEST_F(ShippedDefinitionTest, HoldsEveryKeyTheGameReadsOnceWithTheGamesDefault)
{
    std::vector<std::string> header;
    for (const auto& p : plugin->parameters) header.push_back(p->loadName);
    EXPECT_EQ(header, (std::vector<std::string>{"title", "author", "homepage"}));

    std::vector<std::string> names;
    for (const auto& g : plugin->groups) names.push_back(g->groupName);
    // This is an ASSERT so that the per-group loop below runs only on the expected four groups.
    ASSERT_EQ(names, (std::vector<std::string>{"picture", "sound", "street", "car"}));

    // The kinds with a button instead of a default.
    const std::map<std::string, std::string> special = {
        {"id1", "%generate id%"},        {"id", "%generate id%"},
        {"picture1", "%get file%"},      {"picture2", "%get file%"},
        {"picture3", "%get file%"},      {"picture4", "%get file%"},
        {"worker pic", "%get file%"},    {"image", "%get file%"},
        {"trafficlights", "%get file%"}, {"bridge images", "%get files%"},
        {"images", "%get files%"},
    };
    for (const auto& group : plugin->groups) {
        SCOPED_TRACE(group->groupName);
        // A multiset makes a key listed twice show up as a count mismatch against expected.
        std::multiset<std::string> keys;
        for (const auto& p : group->parameters) {
            keys.insert(p->loadName);
            EXPECT_EQ(p->saveName, p->loadName);
            EXPECT_NE(p->loadName, "plugintyp");
            EXPECT_FALSE(p->edtName.empty()) << p->loadName;
        }
        std::multiset<std::string> expected;
        for (const GameKey& key : KeysOfType(group->groupName)) {
            expected.insert(key.key);
            auto row = std::find_if(group->parameters.begin(), group->parameters.end(),
                                    [&](const auto& p) { return p->loadName == key.key; });
            // Keys missing from the group are skipped here, and the comparison of keys after the
            // loop reports them.
            if (row == group->parameters.end()) continue;
            // A written default means what a missing key means to the game.
            auto kind = special.find(key.key);
            // A key with a button must carry its marker, for example "picture1" must carry "%get
            // file%". Every other key must carry the game's missing-key value.
            EXPECT_EQ((*row)->defaultValue, kind != special.end() ? kind->second : key.missing)
                << key.key;
        }
        EXPECT_EQ(keys, expected);
    }
}

// The game takes the first line that matches a key, and "airpollution" also
// matches "- airpollution value": in a scope saved in the definition's order
// every key must find its own line.
TEST_F(ShippedDefinitionTest, EveryKeyFindsItsOwnLineInASavedScope)
{
    for (const auto& group : plugin->groups) {
        SCOPED_TRACE(group->groupName);
        auto reader = TPluginReader::Create();
        // This builds one scope in memory, with "- plugintyp" and the group name, then a "- key"
        // line and a "value i" line per parameter. GetField then reads scope 1.
        reader->line = {">", "- plugintyp", group->groupName};
        for (size_t i = 0; i < group->parameters.size(); ++i) {
            reader->line.push_back("- " + group->parameters[i]->saveName);
            reader->line.push_back("value " + std::to_string(i));
        }
        reader->line.push_back("<");
        for (size_t i = 0; i < group->parameters.size(); ++i)
            EXPECT_EQ(reader->GetField(group->parameters[i]->loadName, 1, "missing"),
                      "value " + std::to_string(i))
                << group->parameters[i]->loadName;
    }
}

TEST_F(ShippedDefinitionTest, IsIso88591WithCrLfAndItsLabelsFitTheirHundredPixels)
{
    auto bytes = platform::ReadWholeFile(ShippedDefinition());
    ASSERT_TRUE(bytes);
    size_t lines = 0;
    // Every LF must follow a CR. The count of lines only names the failing line in the message.
    for (size_t i = 0; i < bytes->size(); ++i)
        if ((*bytes)[i] == '\n') {
            ++lines;
            ASSERT_TRUE(i > 0 && (*bytes)[i - 1] == '\r') << "line " << lines;
        }
    EXPECT_EQ(bytes->back(), '\n');
    // "ß" of "Straße" is the one byte 0xDF, not UTF-8's two.
    EXPECT_NE(bytes->find("Stra\xDF"
                          "e"),
              std::string::npos);
    // No UTF-8 "ß" may appear anywhere in the file.
    EXPECT_EQ(bytes->find("\xC3\x9F"), std::string::npos);

    QLabel label;
    // Widths are measured in a default QLabel's font. "Plugintyp:" is measured along with every
    // header and group label, and each must stay within 100 pixels.
    const QFontMetrics metrics(label.font());
    std::vector<std::string> labels = {"Plugintyp:"};
    for (const auto& p : plugin->parameters) labels.push_back(p->edtName);
    for (const auto& g : plugin->groups)
        for (const auto& p : g->parameters) labels.push_back(p->edtName);
    for (const std::string& text : labels)
        EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(text)), 100) << text;
}
