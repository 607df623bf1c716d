#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/Files.h"
#include "platform/Font.h"
#include "platform/FontInternal.h"
#include "tests/TempPattern.h"

using namespace platform;

namespace {

const std::string kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A folder of its own holding copies of font files under the names given.
class FontFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = TempPattern("qvfont");
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir_ = tmpl;
        regular_ = ReadWholeFile(kRegular).value_or("");
        bold_ = ReadWholeFile(kBold).value_or("");
        ASSERT_FALSE(regular_.empty());
        ASSERT_FALSE(bold_.empty());
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

    std::string Put(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir_ + "/" + name;
        EXPECT_TRUE(WriteFileAtomic(path, bytes));
        return path;
    }

    std::string dir_, regular_, bold_;
};

// Every glyph page of two fonts holds the same pixels.
void ExpectSamePages(const ImageFont& a, const ImageFont& b)
{
    ASSERT_EQ(a.impl()->pages.size(), b.impl()->pages.size());
    for (size_t i = 0; i < a.impl()->pages.size(); ++i) {
        PixmapPtr pa = a.impl()->pages[i]->FramePixmap(0), pb = b.impl()->pages[i]->FramePixmap(0);
        ASSERT_EQ(pa->Width(), pb->Width());
        ASSERT_EQ(pa->Height(), pb->Height());
        const size_t n = static_cast<size_t>(pa->Width()) * static_cast<size_t>(pa->Height());
        EXPECT_TRUE(std::equal(pa->Data(), pa->Data() + n, pb->Data())) << "page " << i;
    }
}

const std::string kText = "Größe ändern: Wolkenkratzer, Straßenbahn";

}  // namespace

TEST_F(FontFilesTest, FontsOfOneFileShareItsBytesAndDrawTheSameGlyphs)
{
    const std::string path = Put("a.ttf", regular_);
    const std::string copy = Put("b.ttf", regular_);
    auto small = ImageFont::Load(path, 12);
    auto large = ImageFont::Load(path, 32);
    auto alone = ImageFont::Load(copy, 32);
    ASSERT_TRUE(small && large && alone);
    EXPECT_EQ(small->impl()->data, large->impl()->data);
    EXPECT_NE(large->impl()->data, alone->impl()->data);
    EXPECT_TRUE(*large->impl()->data == regular_);

    EXPECT_EQ(large->TextWidth(kText), alone->TextWidth(kText));
    EXPECT_EQ(large->Height(), alone->Height());
    ExpectSamePages(*large, *alone);
    EXPECT_LT(small->TextWidth(kText), large->TextWidth(kText));
}

TEST_F(FontFilesTest, AFontOutlivesTheOthersOfItsFile)
{
    const std::string path = Put("a.ttf", regular_);
    auto first = ImageFont::Load(path, 14);
    auto last = ImageFont::Load(path, 18);
    auto alone = ImageFont::Load(Put("b.ttf", regular_), 18);
    ASSERT_TRUE(first && last && alone);
    first->TextWidth("abc");
    first.reset();
    // Glyphs rasterised only now read the file's bytes the first font brought.
    EXPECT_EQ(last->TextWidth(kText), alone->TextWidth(kText));
    ExpectSamePages(*last, *alone);
    last.reset();

    // With no font of it left, the file is read again.
    auto again = ImageFont::Load(path, 18);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->TextWidth(kText), alone->TextWidth(kText));
}

TEST_F(FontFilesTest, FontsOfTwoFilesAndOfAReplacedFileKeepTheirOwnBytes)
{
    const std::string path = Put("a.ttf", regular_);
    auto regular = ImageFont::Load(path, 18);
    auto bold = ImageFont::Load(Put("c.ttf", bold_), 18);
    ASSERT_TRUE(regular && bold);
    EXPECT_NE(regular->impl()->data, bold->impl()->data);
    EXPECT_LT(regular->TextWidth(kText), bold->TextWidth(kText));

    // The file changes under the same name while a font of it lives: a font
    // loaded now has the new face, the one before keeps its own.
    Put("a.ttf", bold_);
    auto replaced = ImageFont::Load(path, 18);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(*replaced->impl()->data == bold_);
    EXPECT_EQ(replaced->TextWidth(kText), bold->TextWidth(kText));
    EXPECT_TRUE(*regular->impl()->data == regular_);

    // A name with nothing behind it any more gives no font.
    std::system(("rm " + path).c_str());
    EXPECT_FALSE(ImageFont::Load(path, 18));
    EXPECT_FALSE(ImageFont::Load(dir_, 18));
}
