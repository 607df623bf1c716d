#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/buildings/THabitantPool.h"
#include "game/tools/TTaxTool.h"
#include "game/tools/TTextFieldTool.h"
#include "platform/Graphics.h"
#include "tests/game/tools/ToolFixture.h"

using tools_test::PanelTest;

namespace {

int Console(platform::Object*, const std::string&)
{
    return 1;
}

// The panel as made: the move button at (400, 300), the bar (160 x 40 for
// r = 20) centred 120 to its right, level index 1 (tech level 2).
class TaxTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        tft_ = TTextFieldTool::Create(gui_, 20, 12, nullptr);
        ASSERT_TRUE(tft_);
        tool_ = TTaxTool::Create(gui_, 20, &Map(16), tft_);
        ASSERT_TRUE(tool_);
        Frame();
    }
    // Rate of the level index as shown.
    int Shown(int level) const { return TTaxTool::Percent(tool_->getTaxes(level)); }
    static int On(const TGUIGadgetPtr& g) { return g->gadget->isShowed(); }
    // What the entry's filter makes of a typed text and cursor.
    std::pair<std::string, int> Typed(const std::string& text, int cursor)
    {
        tft_->currentText = text;
        tft_->currentCursor = cursor;
        tft_->_trimText();
        return {tft_->currentText, tft_->currentCursor};
    }

    std::shared_ptr<TTextFieldTool> tft_;
    std::shared_ptr<TTaxTool> tool_;
};

}  // namespace

TEST_F(TaxTest, StartsOnTechLevelTwoShowingItsPictureAndTwentyPercent)
{
    EXPECT_EQ(tool_->currentLevel, 1);
    EXPECT_EQ(tool_->panelWidth, 160);
    EXPECT_EQ(X(tool_->cmdEdit), 520);
    EXPECT_EQ(X(tool_->cmdUp), 680);
    EXPECT_EQ(X(tool_->cmdDown), 640);
    EXPECT_EQ(Y(tool_->cmdOk), 334);

    platform::StartRecording(800, 600);
    gui_->drawAll({}, {}, "");
    bool picture = false, text = false;
    for (const auto& record : platform::StopRecording()) {
        if (record.image == gui_->techlevelImg[1].get()) {
            picture = true;
            // At the bar's left end, half a radius in; centred in height.
            EXPECT_EQ(record.x, 520 - 80 + 10);
            EXPECT_EQ(record.y, 300 - 14);
        }
        if (record.call == platform::DrawCall::Text && record.text == "20%") {
            text = true;
            // Right-aligned half a radius before the bar's right end.
            platform::SetImageFont(nullptr);
            EXPECT_FLOAT_EQ(record.x + static_cast<float>(platform::TextWidth("20%")), 590);
            EXPECT_FLOAT_EQ(record.y, 300 - static_cast<float>(platform::TextHeight("")) / 2);
            EXPECT_EQ(record.r, 40);
        }
    }
    EXPECT_TRUE(picture);
    EXPECT_TRUE(text);
}

TEST_F(TaxTest, StepsOfOnePointAsSinglePrecisionShowsThem)
{
    tool_->onCmdTaxesUp();
    EXPECT_EQ(Shown(1), 21);
    tool_->setTaxes(1, 0.2f);
    std::vector<int> down;
    for (int i = 0; i < 3; ++i) {
        tool_->onCmdTaxesDown();
        down.push_back(Shown(1));
    }
    EXPECT_EQ(down, (std::vector<int>{18, 17, 16}));
    EXPECT_EQ(Shown(0), 20) << "other levels keep their rate";

    // Through the buttons: one press is one step.
    tool_->setTaxes(1, 0.2f);
    ClickOn(tool_->cmdUp);
    EXPECT_EQ(Shown(1), 21);
}

TEST_F(TaxTest, StepsStopAtZeroAndAHundredPercent)
{
    tool_->setTaxes(1, 0.01f);
    tool_->onCmdTaxesDown();
    EXPECT_EQ(Shown(1), 0);
    EXPECT_EQ(On(tool_->cmdDown), 0);
    EXPECT_EQ(On(tool_->cmdUp), 1);

    tool_->setTaxes(1, 0.99f);
    tool_->onCmdTaxesUp();
    EXPECT_EQ(Shown(1), 100);
    EXPECT_EQ(On(tool_->cmdUp), 0);
    EXPECT_EQ(On(tool_->cmdDown), 1);
}

TEST_F(TaxTest, RateButtonsFollowALevelChangeAndATypedRate)
{
    tool_->setTaxes(1, 0.01f);
    tool_->onCmdTaxesDown();
    ASSERT_EQ(On(tool_->cmdDown), 0);
    // Level 3 is at 20 %: it can be lowered.
    tool_->cmdLevelUp();
    EXPECT_EQ(On(tool_->cmdDown), 1);
    tool_->cmdLevelDown();
    EXPECT_EQ(On(tool_->cmdDown), 0);

    // A typed 0 on level 3: no step down below 0 %.
    tool_->cmdLevelUp();
    tool_->onCmdEdit();
    Typed("0", 1);
    tft_->onCmdOk();
    EXPECT_EQ(Shown(2), 0);
    EXPECT_EQ(On(tool_->cmdDown), 0);
    tool_->Update();
    EXPECT_EQ(On(tool_->cmdDown), 0);
}

TEST_F(TaxTest, LevelButtonsAtTheEndsOfTheRange)
{
    const struct {
        int level, up, down;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {3, 1, 1}, {4, 0, 1}};
    for (const auto& c : cases) {
        tool_->currentLevel = c.level;
        tool_->Update();
        EXPECT_EQ(On(tool_->cmdLvlUp), c.up) << c.level;
        EXPECT_EQ(On(tool_->cmdLvlDown), c.down) << c.level;
    }
    // The steps themselves wrap.
    tool_->cmdLevelUp();
    EXPECT_EQ(tool_->currentLevel, 0);
    tool_->cmdLevelDown();
    EXPECT_EQ(tool_->currentLevel, 4);
    // Hidden, the panel leaves its buttons as they are.
    tool_->hideTool();
    tool_->currentLevel = 2;
    tool_->Update();
    EXPECT_EQ(On(tool_->cmdLvlUp), 0);
}

TEST_F(TaxTest, ATypedRateGoesToTheLevelSelectedWhenTheEntryWasOpened)
{
    ClickOn(tool_->cmdEdit);
    ASSERT_EQ(tft_->isVisible(), 1);
    EXPECT_EQ(tft_->currentText, "20%");
    EXPECT_EQ(tft_->cmdTextField->tooltip, std::vector<std::string>{"Steuern verändern"});
    EXPECT_EQ(Typed("150abc", 6).first, "150%");
    tool_->cmdLevelUp();
    tft_->onCmdOk();
    EXPECT_FLOAT_EQ(tool_->getTaxes(1), 1.5f);
    EXPECT_FLOAT_EQ(tool_->getTaxes(2), 0.2f);
    EXPECT_EQ(tft_->isVisible(), 0);

    // A typed 21 shows as 20 %: 0.21 in single precision lies below 0.21.
    tool_->onCmdEdit();
    Typed("21", 2);
    tft_->onCmdOk();
    EXPECT_EQ(Shown(2), 20);
}

TEST_F(TaxTest, TheEntryFilterKeepsAWholeNonNegativeNumberOfPercent)
{
    tool_->onCmdEdit();
    const struct {
        const char* typed;
        int cursor;
        const char* text;
        int cursorAfter;
    } cases[] = {
        {"abc", 3, "0%", 1},
        {"-5", 2, "5%", 1},
        {"12%3", 4, "12%", 2},
        {"$A", 2, "10%", 2},
        {"2147483648", 10, "2147483647%", 10},
        {"-99999999999", 0, "2147483647%", 0},
        {"7", -1, "7%", -1},
    };
    for (const auto& c : cases) {
        const auto [text, cursor] = Typed(c.typed, c.cursor);
        EXPECT_EQ(text, c.text) << c.typed;
        EXPECT_EQ(cursor, c.cursorAfter) << c.typed;
    }
    // Confirmed, a number too large for an int is the largest rate, never a
    // negative one.
    Typed("2147483648", 10);
    tft_->onCmdOk();
    EXPECT_GT(tool_->getTaxes(1), 2e7f);
}

TEST_F(TaxTest, HidingThePanelCancelsItsEntryButNoOtherOne)
{
    tool_->onCmdEdit();
    ASSERT_EQ(tft_->isVisible(), 1);
    ClickOn(tool_->cmdOk);
    EXPECT_EQ(tool_->isVisible(), 0);
    EXPECT_EQ(tft_->isVisible(), 0);
    tft_->onCmdOk();
    EXPECT_FLOAT_EQ(tool_->getTaxes(1), 0.2f) << "the cancelled entry sets nothing";

    tool_->showTool();
    tft_->startTool("", "Konsole", "", "", {&Console, nullptr}, {}, 0, 0);
    tool_->hideTool();
    EXPECT_EQ(tft_->isVisible(), 1);
}
