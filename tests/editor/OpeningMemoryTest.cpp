#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "editor/TTextField.h"
#include "platform/Memory.h"
#include "tests/editor/EditorFixture.h"

// What opening a file takes in memory: the figure a file is refused by, and
// what opening it takes indeed.

using namespace std::string_literals;

namespace {

// A file's bytes: the start, then the unit the given number of times.
struct Shape {
    const char* name;
    std::string start;
    std::string unit;
    // Lines and scopes with a type in each unit.
    int64_t lines;
    int64_t typedScopes;
};

std::string BytesOf(const Shape& shape, int64_t units)
{
    std::string bytes = shape.start;
    bytes.reserve(bytes.size() + shape.unit.size() * static_cast<size_t>(units));
    for (int64_t i = 0; i < units; ++i) bytes += shape.unit;
    return bytes;
}

// A line of text that tells the file from UTF-16, which the zero bytes of
// its start would make it look like, ended as the unit ends its lines.
std::string TextLine(char end)
{
    return std::string(300, 'x') + end;
}

class FreeMemory {
public:
    explicit FreeMemory(int64_t bytes)
    {
        platform::SetFreeMemorySource([bytes] { return bytes; });
    }
    ~FreeMemory() { platform::SetFreeMemorySource(nullptr); }
    FreeMemory(const FreeMemory&) = delete;
    FreeMemory& operator=(const FreeMemory&) = delete;
};

class OpeningMemory : public EditorTest {
protected:
    // Opens the file as the user does.
    void Open(const std::string& path)
    {
        dialogs->ChooseFile(path);
        Press(kOpen);
    }
    // What the editor says opening the file would take, in MiB, refusing it
    // with no memory free; -1 when it does not refuse it.
    int64_t EstimatedMiB(const std::string& path)
    {
        const size_t before = dialogs->Errors().size();
        {
            FreeMemory none(0);
            Open(path);
        }
        const std::vector<std::string> errors = dialogs->Errors();
        if (errors.size() != before + 1) return -1;
        const std::string said = "Zum Öffnen bräuchte Orvendel etwa ";
        const size_t at = errors.back().find(said);
        if (at == std::string::npos) return -1;
        return std::stoll(errors.back().substr(at + said.size()));
    }
    std::string File(const std::string& name, const std::string& bytes)
    {
        WriteBytes(dir / name, bytes);
        return dir / name;
    }
};

}  // namespace

// The figure counted lines ended by a line feed or a carriage return only:
// a file of lines ended by zero bytes was taken for a file of one line,
// refused by nothing, and ran out of memory (3.4 GB for 60 MiB). Every line
// takes its place in the list of lines, however it ends, so twice the units
// take at least that much more for each line of the units added.
TEST_F(OpeningMemory, EveryLineEndCountsInTheFigure)
{
    ASSERT_TRUE(Start(SmallDefinition()));
    const Shape shapes[] = {
        {"LF", "", "\n", 1, 0},
        {"CR", "", "\r", 1, 0},
        {"CR LF", "", "\r\n", 1, 0},
        {"zero bytes", "", "\0"s, 1, 0},
        {"LF and zero bytes", TextLine('\n'), "\n\0"s, 2, 0},
        {"CR and zero bytes", TextLine('\r'), "\r\0"s, 2, 0},
        {"CR LF and zero bytes", TextLine('\n'), "\r\n\0"s, 2, 0},
        {"markers LF", "", ">\n<\n", 2, 0},
        {"markers zero bytes", TextLine('\0'), ">\0<\0"s, 2, 0},
        {"scopes zero bytes", TextLine('\0'), ">\0-plugintyp\0sound\0<\0"s, 4, 1},
    };
    constexpr int64_t kUnits = int64_t{1} << 19;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const int64_t once = EstimatedMiB(File("once.ini", BytesOf(shape, kUnits)));
        const int64_t twice = EstimatedMiB(File("twice.ini", BytesOf(shape, 2 * kUnits)));
        ASSERT_GT(once, 0);
        const int64_t atLeast =
            kUnits * (shape.lines * static_cast<int64_t>(sizeof(std::string)) +
                      shape.typedScopes * static_cast<int64_t>(sizeof(orvendel::TPluginTabGroup)));
        EXPECT_GE((twice - once) << 20, atLeast) << once << " MiB, then " << twice << " MiB";
    }
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Hilfe"}));
}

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

// The figure counts the new ids a scope draws by their length.
TEST(TTextFieldIds, EveryNewIdHasTheLengthTheFigureCounts)
{
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(orvendel::TTextField::NewId().size(), orvendel::TTextField::idLength);
}

namespace {

// Sets the most of resident memory this process has taken to what it
// holds now; false where the system cannot.
bool ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return !clear.fail();
}

// A figure of this process from /proc/self/status, in bytes.
int64_t StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1)) << 10;
    return -1;
}

// The streets plugin's head and its first scope copied until the file
// holds about that many bytes: scopes like the shipped ones.
std::string ShippedScopes(size_t bytes)
{
    const auto streets =
        platform::ReadWholeFile(std::string(QV_SOURCE_DIR) + "/data/plugins/streets/streets.ini");
    if (!streets) return "";
    const size_t open = streets->find(">\r\n");
    const size_t close = streets->find("<\r\n", open);
    if (open == std::string::npos || close == std::string::npos) return "";
    std::string file = streets->substr(0, open);
    while (file.size() < bytes) file.append(*streets, open, close + 3 - open);
    return file;
}

// A page of the editor for the test in the suite of those the release
// build runs against the system's allocator, which is a suite without a
// fixture of its own.
class MeasuredOpening : public OpeningMemory {
public:
    using OpeningMemory::SetUp;
    using OpeningMemory::TearDown;
    void TestBody() override {}
    void OpenEveryShape();
};

}  // namespace

// The figure a file is refused by held for files of the shapes seen, but
// not for others: lines ended by zero bytes, empty lines (64 times their
// size), many different keys, a key line of megabytes. Files of every
// shape that takes much for its size are opened, and the most of resident
// memory the open takes stays under the figure. Scaled down from the bound
// of 64 MiB: what a file takes grows with its lines, scopes and values, and
// the figure with them. The system's allocator is measured: the sanitizer's
// takes memory of its own for each block.
TEST(Memory, OpeningTakesNoMoreThanTheFigureItIsRefusedBy)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes memory of its own for each block";
#endif
    MeasuredOpening page;
    page.SetUp();
    page.OpenEveryShape();
    page.TearDown();
}

void MeasuredOpening::OpenEveryShape()
{
    ASSERT_TRUE(StartShipped());
    constexpr size_t kSize = size_t{4} << 20;
    auto repeat = [&](const std::string& start, const std::string& unit) {
        std::string bytes = start;
        while (bytes.size() + unit.size() <= kSize) bytes += unit;
        return bytes;
    };
    std::string keys;
    for (int i = 0; keys.size() < kSize; ++i) keys += "-k" + std::to_string(10000000 + i) + "\n\n";
    // A value shown in a line edit or on a tab takes the toolkit seconds a
    // megabyte to lay out.
    const std::string value(kSize / 4, 'w');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty lines LF", repeat("", "\n")},
        {"empty lines CR", repeat("", "\r")},
        {"empty lines CR LF", repeat("", "\r\n")},
        {"empty lines zero bytes", repeat("", "\0"s)},
        {"empty lines LF and zero bytes", repeat(TextLine('\n'), "\n\0"s)},
        {"carriage returns inside lines", repeat(TextLine('\n'), "\rx\0"s)},
        {"markers", repeat("", ">\n<\n")},
        {"markers zero bytes", repeat(TextLine('\0'), ">\0<\0"s)},
        {"smallest scopes car", repeat("", ">\n-plugintyp\ncar\n<\n")},
        {"smallest scopes sound", repeat("", ">\n-plugintyp\nsound\n<\n")},
        {"smallest scopes street", repeat("", ">\n-plugintyp\nstreet\n<\n")},
        {"smallest scopes picture", repeat("", ">\n-plugintyp\npicture\n<\n")},
        {"smallest scopes zero bytes", repeat(TextLine('\0'), ">\0-plugintyp\0car\0<\0"s)},
        {"scopes like the shipped ones", ShippedScopes(kSize)},
        {"different keys", keys},
        {"a key line of megabytes", "-" + value},
        {"a line of megabytes", value},
        {"a name of megabytes", ">\n-plugintyp\ncar\n-name\n" + value},
        {"a name of megabytes not shown",
         ">\n-plugintyp\ncar\n<\n>\n-plugintyp\ncar\n-name\n" + value},
        {"a value of megabytes in the head", "-title\n" + value},
    };
    // The first open brings what every open uses.
    Open(File("first.ini", ShippedScopes(1 << 16)));
    Press(kClose);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.bytes.size(), value.size());
        const std::string path = File("shape.ini", c.bytes);
        const int64_t figure = EstimatedMiB(path);
        ASSERT_GT(figure, 0);
        malloc_trim(0);
        const int64_t before = StatusBytes("VmRSS");
        if (!ResetPeakMemory()) GTEST_SKIP() << "the system keeps no peak of memory to reset";
        {
            FreeMemory plenty(int64_t{1} << 50);
            Open(path);
        }
        const int64_t taken = StatusBytes("VmHWM") - before;
        ASSERT_EQ(app->tabs.size(), 2u);
        EXPECT_LE(taken, figure << 20) << (taken >> 20) << " MiB taken";
        std::printf("%-32s %5.1f MiB: %6.1f MiB taken, figure %5lld MiB\n", c.name,
                    static_cast<double>(c.bytes.size()) / (1 << 20),
                    static_cast<double>(taken) / (1 << 20), static_cast<long long>(figure));
        Press(kClose);
    }
}
