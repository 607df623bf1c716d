// How the game's loop ends when a frame fails: what the loop left set for
// the program's last moments must not point at the game once it is gone.
#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/TApplication.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "tests/game/interface/InterfaceFixture.h"

using namespace interface_test;

namespace {

class GameEndTest : public InterfaceTest {
protected:
    // The body TMain::Run runs: it owns the application and the game as the
    // program's own body does, so both are gone when the error reaches
    // TMain::Run, which then closes the display. The display is lost last,
    // once the game is freed, so closing it ends the program for a lost
    // display and runs whatever hook is still set.
    static int PlayUntilAFrameFails(const std::vector<std::string>&)
    {
        struct LoseTheDisplayLast {
            ~LoseTheDisplayLast() { platform::detail::MarkDisplayLostForTests(); }
        } lose;
        playing_->StartGame();
        auto app = std::move(playing_->app_);
        auto game = std::move(playing_->game_);
        if (!app || !game) return 3;
        playing_->player_->Idle(2);
        playing_->player_->Add([] { throw platform::RuntimeError("a frame failed"); });
        app->addFilter(playing_->player_);
        game->run();
        return 4;
    }

    static GameEndTest* playing_;
};

GameEndTest* GameEndTest::playing_ = nullptr;

}  // namespace

TEST_F(GameEndTest, AFrameThatFailsLeavesNoDisplayLostHookToAFreedGame)
{
    ASSERT_EQ(std::remove("cfg/gadgets.cfg"), 0);
    playing_ = this;
    using ::testing::HasSubstr;
    EXPECT_EXIT(
        std::exit(TMain::Run({}, &GameEndTest::PlayUntilAFrameFails)), ::testing::ExitedWithCode(1),
        ::testing::AllOf(HasSubstr("a frame failed"), ::testing::Not(HasSubstr("Sanitizer")),
                         ::testing::Not(HasSubstr("runtime error"))));
    // The hook saves the layout: none was written, so none ran.
    EXPECT_EQ(platform::FileType("cfg/gadgets.cfg"), platform::FILETYPE_NONE);
}
