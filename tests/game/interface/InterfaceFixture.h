#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "city/map/TLayer.h"
#include "game/GameState.h"
#include "game/TApplication.h"
#include "game/TGame.h"
#include "game/TRenderFilter.h"
#include "game/gui/TGUI.h"
#include "game/interface/TGameArea.h"
#include "game/interface/TGameGUIElements.h"
#include "game/tools/TTextFieldTool.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Timer.h"
#include "tests/TempPattern.h"
#include "tests/game/interface/InputPlayer.h"
#include "touchkit/TEventReceiver.h"

namespace interface_test {

// A program folder of the test's own: its own "cfg" (a copy of the program
// folder's) and the content pack linked in. The test works in it; it is
// removed when the test ends.
class LayoutFolder {
public:
    LayoutFolder() : previous_(platform::CurrentDir())
    {
        std::string pattern = TempPattern("qvlayout");
        const char* made = mkdtemp(pattern.data());
        path_ = made ? made : "";
        const std::string bin = QV_BIN_DIR;
        const bool ok = !path_.empty() &&
                        std::system(("cp -r " + bin + "/cfg " + path_ + "/").c_str()) == 0 &&
                        symlink((bin + "/data").c_str(), (path_ + "/data").c_str()) == 0 &&
                        platform::ChangeDir(path_);
        if (!ok) ADD_FAILURE() << "no program folder of the test's own";
    }
    ~LayoutFolder()
    {
        platform::ChangeDir(previous_);
        if (!path_.empty()) std::system(("rm -rf " + path_).c_str());
    }
    LayoutFolder(const LayoutFolder&) = delete;
    LayoutFolder& operator=(const LayoutFolder&) = delete;

    // Writes "cfg/gadgets.cfg" from (key, value) lines as the game writes them.
    static void WriteLayout(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        std::string text;
        for (const auto& [key, value] : entries) text += "- " + key + "\r\n" + value + "\r\n";
        ASSERT_TRUE(platform::WriteFileAtomic("cfg/gadgets.cfg", text));
    }
    static std::string Layout() { return platform::ReadWholeFile("cfg/gadgets.cfg").value_or(""); }

private:
    std::string previous_;
    std::string path_;
};

// A game on a small map with the whole interface, in a program folder of the
// test's own, on a display of the size asked for.
class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Timer::SetManualMode(true);
        ResetGameState();
    }
    void TearDown() override
    {
        game_.reset();
        if (app_) app_->Stop();
        app_.reset();
        platform::ResetInput();
        platform::Timer::SetManualMode(false);
        ResetGameState();
    }

    // Reads the configuration files, opens the display and makes the game;
    // prepare may change the map before the game is made of it.
    void StartGame(int width = 640, int height = 480,
                   const std::function<void(TLayer&)>& prepare = {})
    {
        ResetGameState();
        app_ = TApplication::Create();
        ASSERT_TRUE(app_);
        app_->Init();
        app_->xmax = width;
        app_->ymax = height;
        app_->InitWindow();
        ASSERT_EQ(app_->_prepareGUI(), 1);
        auto map = TLayer::Create(16, 16, app_->random.get());
        ASSERT_TRUE(map);
        if (prepare) prepare(*map);
        game_ = TGame::Create(map, app_.get());
        ASSERT_TRUE(game_);
        elements_ = game_->guiElements.get();
        ASSERT_TRUE(elements_);
    }
    // Saves the layout and releases the game, as its end does, and closes the display.
    void EndGame()
    {
        game_->onExit();
        game_.reset();
        elements_ = nullptr;
        app_->Stop();
        app_.reset();
    }
    // Runs the game's own loop with the player's input until the game ends;
    // the number of steps the player did not get to.
    size_t Play()
    {
        app_->addFilter(player_);
        game_->run();
        return player_->Left();
    }
    // One interface frame with the snapshot as it is.
    void InterfaceFrame()
    {
        clock_.Advance(16);
        elements_->Update(app_->event->TouchPoints(), {}, {}, "");
    }

    platform::ManualClock clock_{500000};
    LayoutFolder folder_;
    std::shared_ptr<TApplication> app_;
    std::shared_ptr<TGame> game_;
    TGameGUIElements* elements_ = nullptr;
    std::shared_ptr<InputPlayer> player_ = std::make_shared<InputPlayer>(clock_);
};

}  // namespace interface_test
