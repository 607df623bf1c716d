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
    // The body TMain::Run runs, as the program's own body does but for one
    // thing: the program frees the application and the game before TMain::Run
    // closes the display, while here the fixture keeps them. A hook left to
    // the game then still does what it does, save the layout, where on a
    // freed game it would do nothing one could see (or anything at all). The
    // display is lost last, once the body has ended, so closing it ends the
    // program for a lost display and runs whatever hook is still set.
    static int PlayUntilAFrameFails(const std::vector<std::string>&)
    {
        struct LoseTheDisplayLast {
            ~LoseTheDisplayLast() { platform::detail::MarkDisplayLostForTests(); }
        } lose;
        playing_->StartGame();
        if (!playing_->app_ || !playing_->game_) return 3;
        playing_->player_->Idle(2);
        playing_->player_->Add([] { throw platform::RuntimeError("a frame failed"); });
        playing_->app_->addFilter(playing_->player_);
        playing_->game_->run();
        return 4;
    }

    static GameEndTest* playing_;
};

GameEndTest* GameEndTest::playing_ = nullptr;

}  // namespace

TEST_F(GameEndTest, AFrameThatFailsLeavesNoDisplayLostHookToTheGame)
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
