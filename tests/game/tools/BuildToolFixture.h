#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TStreetPlugin.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "datautil/TFastRandom.h"
#include "game/TGame.h"
#include "game/tools/TBuildTool.h"
#include "tests/city/BuildingFixture.h"
#include "tests/city/MoneyRule.h"
#include "tests/game/gui/GuiFixture.h"
#include "tests/game/tools/ToolFixture.h"
#include "touchkit/TCFormation.h"

namespace tool_test {

// The tools' hub with bars of the content pack's size and every text
// colour its own object, so a test can tell them apart.
class ToolHubTest : public tools_test::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        gui_->button_BarImg = gui_test::MakeImage(160, 40);
        int shade = 10;
        for (TGUI::ColorPtr* colour :
             {&gui_->textCol_default, &gui_->textCol_light, &gui_->textCol_dark, &gui_->textCol_red,
              &gui_->textCol_green, &gui_->textCol_yellow, &gui_->textCol_blue,
              &gui_->textCol_white}) {
            *colour = TCRGBA::Create(static_cast<uint8_t>(shade), 0, 0, 1.0f);
            shade += 10;
        }
    }

    // The hub's colour of a SetInfoText colour index.
    TGUI::ColorPtr HubColour(int index) const
    {
        const TGUI::ColorPtr colours[] = {
            gui_->textCol_default, gui_->textCol_light,  gui_->textCol_dark, gui_->textCol_red,
            gui_->textCol_green,   gui_->textCol_yellow, gui_->textCol_blue};
        return colours[index];
    }
};

// A build tool on a small land map with a road layer, the game's money rule
// and money text, 100.000,00 in the bank.
class BuildToolTest : public ToolHubTest {
protected:
    void SetUp() override
    {
        ToolHubTest::SetUp();
        Map(16);
        ASSERT_TRUE(map_);
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y) map_->_SetGround(x, y, 0, nullptr);
        if (!map_->RoadLayer) map_->RoadLayer = TRoadLayer::_create(map_.get());
        citymap_test::UseMoneyRule(*map_);
        map_->setGetRealMoneyFunc(
            {[](platform::Object*, float amount) { return TGame::GetRealMoney(amount); }, nullptr});
        map_->setMoney(100000);
        tool_ = TBuildTool::Create(gui_, 20, map_, nullptr, 70);
        ASSERT_TRUE(tool_);
    }
    void TearDown() override
    {
        tool_.reset();
        ToolHubTest::TearDown();
    }

    // A street type of the level with `bridges` bridge kinds (none: no bridges).
    std::shared_ptr<TStreet> Street(int level, const std::string& name, float price,
                                    int bridges = 0, float bridgePrice = 0)
    {
        auto plugin = std::make_shared<TStreetPlugin>();
        plugin->Name = name;
        auto street = std::make_shared<TStreet>();
        building_test::ShareStreetTables(*street);
        street->plugin = plugin;
        plugins_.push_back(plugin);
        street->level = static_cast<uint8_t>(level);
        street->Name = name;
        street->price = price;
        street->image = gui_test::MakeImage(32, 16, 0xFF606060u, 40);
        street->SizeX = 1;
        street->SizeY = 1;
        street->nearwater = 1;
        street->bridgeAble = bridges > 0 ? 1 : 0;
        street->bridgePrice = bridgePrice;
        for (int i = 0; i < bridges; ++i) {
            street->bridgeImages.push_back(gui_test::MakeImage(32, 32));
            street->bridgeNames.push_back("Steg");
            street->bridgeHeights.push_back(8);
        }
        street->bridgeMaxLength = bridges > 0 ? 4 : 0;
        return street;
    }

    // The tool in road mode over one list of streets at tech level 1.
    void StartRoads(const TBuildTool::StreetList& streets)
    {
        TBuildTool::StreetLevels levels;
        levels[0] = streets;
        tool_->startRoadTool(levels);
    }
    void StartBuildings(const TBuildTool::BuildingList& buildings, int colour = 0)
    {
        TBuildTool::BuildingLevels levels;
        for (const auto& p : buildings) levels[static_cast<size_t>(p->techlevel - 1)].push_back(p);
        tool_->startBuildTool(levels, colour);
    }

    std::string Line(int i) const { return tool_->infoTextLines[static_cast<size_t>(i)]->str; }
    // The map's mode: 'r' road, 'b' build, 'd' destroy, '-' none.
    char Mode() const
    {
        if (map_->isRoadMode()) return 'r';
        if (map_->isBuildMode()) return 'b';
        if (map_->isDestroyMode()) return 'd';
        return '-';
    }

    std::shared_ptr<TBuildTool> tool_;
    // Street types hold their plugin weakly.
    std::vector<std::shared_ptr<TStreetPlugin>> plugins_;
};

}  // namespace tool_test
