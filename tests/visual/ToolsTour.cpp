// A tour of the game's tools in a running game on the content map, in a real
// window (run it under xvfb-run where there is no display): a small
// neighbourhood is built by hand, the days run fast, and the tour saves a
// picture at each stop:
//
//   out-prefix-minimap-small.png   the minimap at its smallest
//   out-prefix-minimap-large.png   the minimap at its largest
//   out-prefix-hidden.png          trees and homes hidden
//   out-prefix-bridge-1.png        the bridge chooser for a new bridge
//   out-prefix-bridge-2.png        the same after "Nächste Brücke"
//   out-prefix-inspector-info.png  the building inspector's three tabs
//   out-prefix-inspector-influences.png
//   out-prefix-inspector-people.png
//   out-prefix-touchpointer.png    the touch pointer with the build tool
//
//   tools_tour out-prefix [--verify]
//
// The clock is the program's own and moves 16 ms a frame; the game clock is
// driven by hand, a game day every frame while the city grows. With --verify
// it checks that every picture was written and is not blank, and that the
// layout the game saves in the program folder at its end is the one it found.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/THabitantPool.h"
#include "city/map/TCheat.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/time/TTimeSystem.h"
#include "game/GameState.h"
#include "game/TApplication.h"
#include "game/TGame.h"
#include "game/interface/TGameGUIElements.h"
#include "game/tools/TBridgeTool.h"
#include "game/tools/TBuildTool.h"
#include "game/tools/TBuildingTool.h"
#include "game/tools/THideTool.h"
#include "game/tools/TMiniMapTool.h"
#include "game/tools/TTouchMouseTool.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Timer.h"
#include "tests/game/interface/InputPlayer.h"
#include "tests/visual/VisualProgram.h"

using namespace platform;

namespace {

constexpr const char* kLayoutFile = "cfg/gadgets.cfg";

std::string gPrefix;
std::vector<std::string> gSaved;

// A picture of the frame just drawn, as the tour's next step.
void Shot(InputPlayer& tour, TApplication& app, const std::string& name)
{
    tour.Add([&app, name] {
        const std::string path = gPrefix + "-" + name + ".png";
        PixmapPtr picture = app.getPixmap();
        if (picture && picture->SavePNG(path, 5)) gSaved.push_back(path);
    });
}

std::shared_ptr<TStreet> StreetWithBridges(int level)
{
    for (const auto& s : TStreet::State().streets)
        if (s && s->level == level && s->bridgeImages.size() >= 2) return s;
    return nullptr;
}

// A straight line over the river: two dry tiles, 1 to 6 wet ones (at least
// one all water), two dry tiles; along x or along y.
bool FindCrossing(TLayer& map, std::vector<int>& line)
{
    const auto share = [&](int x, int y) { return map._WaterPercentage(x, y, 1, 1); };
    const auto dry = [&](int x, int y) {
        return map._InField(x, y) && share(x, y) == 0.0f && map.IsFree(x, y);
    };
    for (int y = map.Height / 4; y < map.Height - 4; ++y) {
        for (int x = 4; x < map.Width - 4; ++x) {
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (!dry(x, y) || !dry(x + dx, y + dy)) continue;
                int n = 2;
                bool deep = false;
                while (n < 9 && map._InField(x + n * dx, y + n * dy) &&
                       share(x + n * dx, y + n * dy) > 0.0f) {
                    deep = deep || share(x + n * dx, y + n * dy) == 1.0f;
                    ++n;
                }
                if (!deep || n == 2 || n >= 9 || !dry(x + n * dx, y + n * dy) ||
                    !dry(x + (n + 1) * dx, y + (n + 1) * dy))
                    continue;
                line.clear();
                for (int t = 0; t <= n + 1; ++t) line.insert(line.end(), {x + t * dx, y + t * dy});
                return true;
            }
        }
    }
    return false;
}

// A row of road with homes on both sides, in the first dry place found.
std::shared_ptr<TBuilding> BuildNeighbourhood(TLayer& map, const std::shared_ptr<TStreet>& street)
{
    const auto& homes = TBuildingLayer::State().residentialPlugins;
    if (homes.empty() || !street) return nullptr;
    for (int y = 10; y + 6 < map.Height; y += 3) {
        for (int x = 10; x + 16 < map.Width; x += 3) {
            if (map._WaterPercentage(x, y - 3, 16, 7) != 0.0f) continue;
            std::vector<int> row;
            for (int t = x; t < x + 16; ++t) row.insert(row.end(), {t, y});
            map.ClearField(x, y - 3, 16, 7);
            map.RoadLayer->BuildRoad(street, row, 0, 0);
            std::shared_ptr<TBuilding> first;
            const auto& shops = TBuildingLayer::State().commercialPlugins;
            for (int t = x; t < x + 16; ++t) {
                for (int side : {-1, 1}) {
                    // Homes, and across the road now and then a shop with jobs.
                    const bool shop = side > 0 && t % 4 == 0 && !shops.empty();
                    const auto& plugin = shop ? shops[static_cast<size_t>(t) % shops.size()]
                                              : homes[static_cast<size_t>(t) % homes.size()];
                    const int py = side < 0 ? y - plugin->SizeY[0] : y + 1;
                    if (!map._CanBuild(plugin, static_cast<float>(t), static_cast<float>(py)))
                        continue;
                    map.BuildingLayer->_SetTile(t, py, plugin);
                    auto b =
                        std::dynamic_pointer_cast<TBuilding>(map.BuildingLayer->_GetTile(t, py, 1));
                    if (b && !first && b->isResidentalBuilding()) first = b;
                }
            }
            return first;
        }
    }
    return nullptr;
}

bool Verify()
{
    if (gSaved.size() < 9) {
        std::fprintf(stderr, "only %zu of the tour's pictures were written\n", gSaved.size());
        return false;
    }
    for (const std::string& path : gSaved) {
        auto picture = Pixmap::Load(path);
        if (!picture) {
            std::fprintf(stderr, "%s cannot be read\n", path.c_str());
            return false;
        }
        if (!visual::Colourful(*picture, path, 3, 200)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto options = visual::ReadOptions(argc, argv, "tools_tour out-prefix [--verify]");
    if (!options) return 2;
    gPrefix = options->out;
    if (!visual::EnterProgramFolder(QV_BIN_DIR)) return 1;
    // The game writes its layout into the program folder when it ends; the
    // tour must leave it as it found it.
    const std::optional<std::string> layout = ReadWholeFile(kLayoutFile);
    ManualClock clock(100000);
    Timer::SetManualMode(true);

    auto app = TApplication::Create();
    app->Init();
    app->xmax = 1024;
    app->ymax = 700;
    app->InitWindow();
    if (!GraphicsOpen() || (app->loadResources(0), !app->guiReady())) {
        std::fprintf(stderr, "the game could not be started\n");
        return 1;
    }
    auto game = TGame::CreateFromImage(app.get(), "data/maps/128/001r.png");
    if (!game) {
        std::fprintf(stderr, "the map could not be loaded\n");
        return 1;
    }
    TLayer& map = *game->layer;
    TGameGUIElements& ui = *game->guiElements;
    map.cheat->immediatelyBuild = 1;
    const std::shared_ptr<TStreet> road = StreetWithBridges(1);
    const std::shared_ptr<TBuilding> home = BuildNeighbourhood(map, road);
    std::vector<int> crossing;
    if (!home || !road || !FindCrossing(map, crossing) || !ui.mmt || !ui.hideTool) {
        std::fprintf(stderr, "the tour found no place for its city (%d %d %d)\n", home ? 1 : 0,
                     road ? 1 : 0, static_cast<int>(crossing.size()));
        return 1;
    }

    // Three families in the first home from the start.
    for (int i = 0; i < 3; ++i) {
        auto person = map.habitantPool->_createNewHabitant();
        map.habitantPool->_addPoolHabitant(person);
        home->poolCallbackFuncRegHabitant(person);
    }

    auto tour = std::make_shared<InputPlayer>(clock);
    // The city grows: a game day each frame (4.8 hours a second, 8 steps a second).
    for (int day = 0; day < 40; ++day)
        tour->Add([&map] {
            for (int i = 0; i < 40; ++i) map.timeSystem->timer->FireTick();
        });
    tour->Add([&map, home] { map.focusOnThis(home, 0); });
    tour->Idle(40);
    Shot(*tour, *app, "minimap-small");

    // The scale button dragged far out along its diagonal, then let go.
    tour->Add([&ui] {
        TMiniMapTool& mm = *ui.mmt;
        const float mx = mm.cmdMove->gadget->GetX(1), my = mm.cmdMove->gadget->GetY(1);
        mm.cmdScale->gadget->SetPosition(mx + 3 * (mm.cmdScale->gadget->GetX(1) - mx),
                                         my + 3 * (mm.cmdScale->gadget->GetY(1) - my), 1);
    });
    tour->Idle(10);
    Shot(*tour, *app, "minimap-large");
    tour->Add([&ui] { ui.mmt->setWidth(ui.mmt->width); });

    // Trees and homes switched off.
    tour->Add([&ui] {
        ui.hideTool->showTool();
        ui.hideTool->cmdTree->gadget->State = 1;
        ui.hideTool->cmdResidental->gadget->State = 1;
    });
    tour->Idle(40);
    Shot(*tour, *app, "hidden");
    tour->Add([&ui] {
        ui.hideTool->cmdTree->gadget->State = 0;
        ui.hideTool->cmdResidental->gadget->State = 0;
        ui.hideTool->hideTool();
    });

    // A new road over the river, as the road mode hands it on.
    tour->Add([&map, road, crossing] {
        const auto line = map.RoadLayer->BuildRoad(road, crossing, 1, 0);
        map._callChooseBridgeFunc(line);
        for (const auto& piece : line)
            if (piece && piece->bridge) {
                map.focusOnThis(piece, 0);
                break;
            }
    });
    tour->Idle(40);
    Shot(*tour, *app, "bridge-1");
    tour->Add([&ui] { ui.bridgeTool->callNext(); });
    tour->Idle(3);
    Shot(*tour, *app, "bridge-2");
    tour->Add([&ui] { ui.bridgeTool->callOk(); });

    // The inspector on the first home, tab by tab.
    tour->Add([&ui, &map, home] {
        map.focusOnThis(home, 0);
        ui.runBuildingInfoTool(home);
    });
    tour->Idle(40);
    Shot(*tour, *app, "inspector-info");
    tour->Add([&ui] { ui.buildingTool->selectTab(ui.buildingTool->tabInfluence); });
    tour->Idle(3);
    Shot(*tour, *app, "inspector-influences");
    tour->Add([&ui] { ui.buildingTool->selectTab(ui.buildingTool->tabPeople); });
    tour->Idle(3);
    Shot(*tour, *app, "inspector-people");
    tour->Add([&ui] { ui.buildingTool->Close(); });
    tour->Idle(5);

    // The road builder with the touch pointer switched on in the layout.
    tour->Add([&ui] {
        ui.buildTool->activeTouchMouseTool = 1;
        ui.runBuildRoad();
    });
    tour->Idle(40);
    Shot(*tour, *app, "touchpointer");
    // "Abbrechen" switches the pointer off before the build tool ends, so the
    // layout the game writes at the end keeps it off, as the tour found it.
    tour->Add([&ui] {
        ui.tmt->cmdCancel->callGameFunc();
        ui.buildTool->hideTool();
    });
    tour->Idle(5);

    app->addFilter(tour);
    game->run();
    game.reset();
    app->Stop();
    app.reset();
    ResetGameState();
    Timer::SetManualMode(false);
    for (const std::string& path : gSaved) std::printf("saved %s\n", path.c_str());
    const bool layoutKept = !layout || ReadWholeFile(kLayoutFile) == layout;
    if (!layoutKept) {
        std::fprintf(stderr, "the tour changed %s/%s (restored)\n", QV_BIN_DIR, kLayoutFile);
        WriteFileAtomic(kLayoutFile, *layout);
    }
    if (options->verify && (!Verify() || !layoutKept)) return 1;
    return 0;
}
