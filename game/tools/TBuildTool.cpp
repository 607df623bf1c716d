/*
 * Runs the build panel shared by road building, building placement and demolition. generate makes
 * a preview window with previous and next buttons, a holder of tech-level buttons, and an info
 * window with close and build buttons and its text lines; the tool then starts hidden. A launcher
 * hands over per-level lists and a border colour through _startRoadTool or _startBuildTool, or the
 * destroy mode starts through _startDestroyTool; each sets currentMode and calls showTool.
 * updateTool then picks the list for the selected tech level, keeps or resets the current entry,
 * redraws the icon and info lines and puts the map into the matching mode. hideTool ends the map's
 * mode and hides the touch pointer tool after noting whether it was shown. The hub, the map and
 * the pointer tool are held weakly and locked at each use.
 */
#include "game/tools/TBuildTool.h"

#include <algorithm>
#include <cmath>

#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TStreetPlugin.h"
#include "city/roads/TStreet.h"
#include "game/gui/TGUI.h"
#include "game/tools/TStartBuildTool.h"
#include "game/tools/ToolButton.h"
#include "platform/Callback.h"
#include "platform/Conv.h"
#include "platform/Graphics.h"
#include "platform/Truncate.h"
#include "touchkit/TContent.h"
#include "touchkit/TTGUIGadget.h"

using platform::IntToText;

namespace {

// Index into a list that wraps round: below 0 the last entry, past the end the first.
template <class List>
typename List::value_type Wrapped(const List& list, int index)
{
    // Returns nullptr for an empty list, so the entry type must be constructible from nullptr. Any
    // negative index gives the last entry and any index past the end gives the first: with 3
    // entries, -1 gives entry 2 and 3 gives entry 0.
    if (list.empty()) return nullptr;
    if (index < 0) return list.back();
    if (static_cast<size_t>(index) >= list.size()) return list.front();
    return list[static_cast<size_t>(index)];
}

template <class List>
int IndexOf(const List& list, const typename List::value_type& entry)
{
    // -1 when the entry is absent, so a next step from a missing entry lands on index 0.
    const auto it = std::find(list.begin(), list.end(), entry);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The list of a tech level 1 to 5; an empty one for no level.
template <class Levels>
const typename Levels::value_type& LevelList(const Levels& levels, int techlevel)
{
    // The static empty list lets the result be returned by reference for level 0, which means no
    // button is selected, and for levels past the list count.
    static const typename Levels::value_type none;
    if (techlevel < 1 || techlevel > static_cast<int>(levels.size())) return none;
    return levels[static_cast<size_t>(techlevel - 1)];
}

}  // namespace

std::shared_ptr<TBuildTool> TBuildTool::Create(const std::shared_ptr<TGUI>& hub, float buttonRadius,
                                               const std::shared_ptr<TLayer>& map,
                                               const std::shared_ptr<TGUIElement>& touchMouseTool,
                                               float previewRadius)
{
    // Unlike TBridgeTool::Create, the tool is returned even when generate fails partway.
    auto tool = std::make_shared<TBuildTool>();
    tool->generate(hub, buttonRadius, map, touchMouseTool, previewRadius);
    return tool;
}

int TBuildTool::generate(const std::shared_ptr<TGUI>& hub, float buttonRadius,
                         const std::shared_ptr<TLayer>& map,
                         const std::shared_ptr<TGUIElement>& touchMouseTool, float previewRadius)
{
    gui = hub;
    tmt = touchMouseTool;
    layer = map;
    viewGadgetRadius = previewRadius;
    // The fields above are set before this check, so a tool built without a hub still holds them.
    if (!hub) return 0;
    const platform::ObjectPtr self = shared_from_this();
    const float b = buttonRadius;
    const float R = previewRadius;

    viewGadget = hub->addPreviewWindow(0, 0, nullptr, viewGadgetRadius, viewGadgetColorLayer,
                                       viewGadgetImageLayer);
    if (!viewGadget) return 0;

    // Placed at 0,0 because sortChildrenAsCircle places the window's children afterwards.
    cmdNext = AddToolButton(*hub, 0, 0, b, viewGadget, 0, hub->buttonRightImg, "Nächstes",
                            &TBuildTool::_nextBuilding, self);
    cmdPrv = AddToolButton(*hub, 0, 0, b, viewGadget, 0, hub->buttonLeftImg, "Vorheriges",
                           &TBuildTool::_prevBuilding, self);
    if (!cmdNext || !cmdPrv) return 0;
    sortChildrenAsCircle(viewGadget, R, b, 90, 0.5f, 1);

    techLevelParent = AddHolder(viewGadget);
    for (int i = 0; i < Techlevels; ++i) {
        const size_t k = static_cast<size_t>(i);
        TGUIGadgetPtr button =
            AddToolButton(*hub, 0, 0, b, techLevelParent, 0,
                          k < hub->techlevelImg.size() ? hub->techlevelImg[k] : nullptr,
                          "Techlevel " + IntToText(i + 1), &TBuildTool::_techlevelEvent, self);
        if (!button) return 0;
        // The press handler is replaced so a press goes through _cmdTechlevelAction to the
        // buttons' siblings, while the callback _techlevelEvent reruns updateTool for the new
        // level.
        button->gadget->EventFunc = &TBuildTool::_cmdTechlevelAction;
        cmdTechlevel[k] = button;
    }
    sortChildrenAsCircle(techLevelParent, R, b, 225, 0.5f, 1);

    // SetInfoText places the lines from this radius.
    infoGadgetRadius = 60;
    std::shared_ptr<TCGroup> infoContent;
    infoGadget = hub->addInfoWindow(2 * R, 0, viewGadget, infoGadgetRadius, infoContent);
    if (!infoGadget) return 0;
    cmdClose = AddToolButton(*hub, 0, 0, b, infoGadget, 0, hub->buttonCloseImg,
                             "Gebäudeauswahl schließen", &TGUIElement::_hideTool, self);
    // No touch pointer tool yet: the button calls nothing.
    cmdBuild = AddToolButton(*hub, 0, 0, b, infoGadget, 0, hub->buttonBuildImg, "Bautool starten",
                             &TGUIElement::_showTool, touchMouseTool);
    if (!cmdClose || !cmdBuild) return 0;
    sortChildrenAsCircle(infoGadget, infoGadgetRadius, b, 90, 0.5f, 1);

    infoTextLines.clear();
    // Each line starts empty; SetInfoText sets its size and place the first time its text changes.
    for (int i = 0; i < InfoLines; ++i) {
        auto line = TCText::Create("", hub->DefaultFont, -1);
        infoContent->addContent(line);
        infoTextLines.push_back(line);
    }

    _mainGadget = viewGadget;
    // Starts with border 0 and tech level 1, so the first updateTool has a level to list.
    SetViewGadgetColor(0);
    selectTechlevel(1);
    // Hidden until a launcher starts it.
    hideAtOnce();
    return 1;
}

int TBuildTool::HIDE()
{
    // The tech buttons and the info window's buttons are grandchildren of the preview window, so
    // they are hidden here as well.
    TGUIElement::HIDE();
    showGrandChildren(techLevelParent, false);
    showGrandChildren(infoGadget, false);
    return 0;
}

void TBuildTool::showGrandChildren(const TGUIGadgetPtr& gadget, bool show)
{
    // Does nothing when the holder or its gadget is missing.
    if (!gadget || !gadget->gadget) return;
    if (show) {
        gadget->gadget->showChildren();
    } else {
        gadget->gadget->hideChildren();
    }
}

int TBuildTool::SetPosition(float x, float y)
{
    if (const TTGUIGadgetPtr g = node()) g->SetPosition(x, y, 0);
    return 0;
}

int TBuildTool::GetPosition(float& x, float& y) const
{
    if (const TTGUIGadgetPtr g = node()) g->GetPosition(x, y, 0);
    return 0;
}

int TBuildTool::showTool()
{
    // Only on the change from hidden to shown is the pointer tool restored to the visibility
    // endTool recorded; switching launchers while the panel is open leaves the pointer as it is.
    if (isVisible() == 0) {
        if (const auto pointer = tmt.lock()) pointer->setVisible(activeTouchMouseTool);
    }
    SHOW();
    // The tech buttons stay hidden in destroy mode, which has no lists.
    showGrandChildren(techLevelParent, currentMode != DestroyToolMode);
    showGrandChildren(infoGadget, true);
    updateTool();
    return 0;
}

int TBuildTool::hideTool()
{
    // endTool runs before HIDE, so the map's mode ends and the pointer's visibility is recorded
    // while the panel is still open.
    endTool();
    HIDE();
    return 0;
}

int TBuildTool::changeState()
{
    TGUIElement::changeState();
    updateTool();
    return 0;
}

int TBuildTool::clearInfoText()
{
    for (int i = 0; i < InfoLines; ++i) SetInfoText("", i, Color_Default);
    return 0;
}

int TBuildTool::SetInfoText(const std::string& text, int line, int colour)
{
    // Out-of-range lines and missing text contents are skipped silently.
    if (line < 0 || line >= InfoLines || static_cast<size_t>(line) >= infoTextLines.size())
        return 0;
    const std::shared_ptr<TCText>& t = infoTextLines[static_cast<size_t>(line)];
    if (!t) return 0;
    std::shared_ptr<TCRGBA> colourObject;
    if (const auto hub = gui.lock()) {
        // An unknown colour leaves colourObject empty, and that empty colour is written below.
        switch (colour) {
            case Color_Default:
                colourObject = hub->textCol_default;
                break;
            case Color_Light:
                colourObject = hub->textCol_light;
                break;
            case Color_Dark:
                colourObject = hub->textCol_dark;
                break;
            case Color_Red:
                colourObject = hub->textCol_red;
                break;
            case Color_Green:
                colourObject = hub->textCol_green;
                break;
            case Color_Yellow:
                colourObject = hub->textCol_yellow;
                break;
            case Color_Blue:
                colourObject = hub->textCol_blue;
                break;
            default:
                break;
        }
    }
    // Text is measured and placed again only when it changes; the colour is set on every call.
    if (text != t->str) {
        t->str = text;
        // The global image font is switched to the line's own font only for measuring, then
        // restored.
        const platform::ImageFontPtr saved = platform::GetImageFont();
        platform::SetImageFont(t->imgfont);
        t->Width = static_cast<float>(platform::TextWidth(text));
        t->Height = static_cast<float>(platform::TextHeight(text));
        platform::SetImageFont(saved);
        // Centred across; line 0 lies 0.675 radius above the window's middle,
        // line 8 0.575 radius below it.
        const float r = infoGadgetRadius;
        const float i = static_cast<float>(line);
        t->SetHandle(std::trunc(t->Width * 0.5f),
                     std::trunc(0.675f * r - 1.25f * r * i / 8.0f + t->Height * 0.5f));
    }
    t->formation->rgba = colourObject;
    return 0;
}

int TBuildTool::selectTechlevel(int level)
{
    for (int i = 0; i < Techlevels; ++i) {
        const TGUIGadgetPtr& button = cmdTechlevel[static_cast<size_t>(i)];
        // Level L selects button L - 1; a level of 0 or one out of range clears every button.
        if (button && button->gadget) button->gadget->State = i == level - 1 ? 1 : 0;
    }
    return 0;
}

int TBuildTool::getSelectedTechlevel() const
{
    for (int i = 0; i < Techlevels; ++i) {
        const TGUIGadgetPtr& button = cmdTechlevel[static_cast<size_t>(i)];
        // The first selected button wins; 0 when none is selected, and LevelList turns that into
        // an empty list.
        if (button && button->gadget && button->gadget->State != 0) return i + 1;
    }
    return 0;
}

int TBuildTool::SetViewGadgetColor(int index)
{
    if (!viewGadgetColorLayer) return 0;
    platform::ImagePtr border;
    if (const auto hub = gui.lock()) {
        // Indexes 0 to 5 are the launchers' colours, 10 is roads and 11 is demolition; any other
        // index clears the border.
        switch (index) {
            case 0:
                border = hub->preview_greenBorderImg;
                break;
            case 1:
                border = hub->preview_blueBorderImg;
                break;
            case 2:
                border = hub->preview_yellowBorderImg;
                break;
            case 3:
                border = hub->preview_greyBorderImg;
                break;
            case 4:
                border = hub->preview_parkBorderImg;
                break;
            case 5:
                border = hub->preview_awardBorderImg;
                break;
            case 10:
                border = hub->preview_roadBorderImg;
                break;
            case 11:
                border = hub->preview_destroyBorderImg;
                break;
            default:
                break;
        }
    }
    viewGadgetColorLayer->img = border;
    return 0;
}

int TBuildTool::setIcon(const platform::ImagePtr& image)
{
    const std::shared_ptr<TCPicture>& picture = viewGadgetImageLayer;
    if (!picture) return 0;
    // An empty or zero-sized image makes the picture invisible and keeps its old image.
    if (!image || image->Width() < 1 || image->Height() < 1) {
        picture->formation->SetAlpha(0);
        return 0;
    }
    const float w = static_cast<float>(image->Width());
    const float h = static_cast<float>(image->Height());
    picture->img = image;
    picture->Width = w;
    picture->Height = h;
    // Fits the longer side to 0.95 times sqrt(2) times the window radius: with radius 80 and a
    // 200x100 image, k = 1.414*0.95*80/200, about 0.54.
    const float k = std::sqrt(2.0f) * 0.95f * viewGadgetRadius / std::max(w, h);
    picture->formation->SetScale(k, k);
    // The picture content's handle makes up for the image's own, so any
    // image sits in the middle of the preview.
    picture->SetHandle(std::trunc(w * 0.5f - image->HandleX()),
                       std::trunc(h * 0.5f - image->HandleY()));
    picture->formation->SetAlpha(1.0f);
    return 0;
}

int TBuildTool::updateRoadGraphic()
{
    return setIcon(currentRoad ? currentRoad->image : nullptr);
}

int TBuildTool::updateBuildingGraphic()
{
    // A picture content draws frame 0 of the strip.
    return setIcon(currentBuilding ? currentBuilding->picture[0] : nullptr);
}

int TBuildTool::updateDestroyGraphic()
{
    const auto hub = gui.lock();
    return setIcon(hub ? hub->bulldozerImg : nullptr);
}

std::string TBuildTool::money(TLayer& map, float amount) const
{
    // The text of an amount comes from the map.
    return map.getRealMoney(amount);
}

int TBuildTool::priceColour(TLayer& map, float price) const
{
    // Green when the map can pay the price, red otherwise.
    return map.enoughMoneyToBuy(price) != 0 ? Color_Green : Color_Red;
}

int TBuildTool::updateRoadInfo(int index)
{
    const auto map = layer.lock();
    // Without a street or a map, every line is emptied.
    if (!currentRoad || !map) return clearInfoText();
    const TStreet& s = *currentRoad;
    const auto plugin = s.plugin.lock();
    std::string price = "Preis: " + money(*map, s.price);
    // The bridge price is added only for streets that can have bridges.
    if (s.bridgeAble != 0) price += " (" + money(*map, s.bridgePrice) + ")";
    SetInfoText(
        IntToText(index + 1) + "/" + IntToText(static_cast<int64_t>(currentRoadList.size())), 0,
        Color_Light);
    SetInfoText(plugin ? plugin->Name : s.Name, 1, Color_Default);
    SetInfoText(price, 2, priceColour(*map, s.price));
    SetInfoText("Nahe Wasser: " + IntToText(s.nearwater), 3, Color_Default);
    SetInfoText(s.bridgeAble != 0
                    ? "Brücken: " + IntToText(static_cast<int64_t>(s.bridgeImages.size()))
                    : std::string("Keine Brücken vorhanden"),
                4, Color_Default);
    SetInfoText("Größe: " + IntToText(s.SizeX) + "*" + IntToText(s.SizeY), 5, Color_Default);
    // Lines left over from building info are emptied.
    for (int line = 6; line < InfoLines; ++line) SetInfoText("", line, Color_Default);
    return 0;
}

int TBuildTool::updateBuildingInfo(int index)
{
    const auto map = layer.lock();
    if (!currentBuilding || !map) return clearInfoText();
    const TPicturePlugin& p = *currentBuilding;
    // Residential buildings show residents; every other kind shows workers.
    const std::string people = p.kind == StructureKind::Residential ? "Bewohner: " : "Arbeiter: ";
    SetInfoText(
        IntToText(index + 1) + "/" + IntToText(static_cast<int64_t>(currentBuildingList.size())), 0,
        Color_Light);
    SetInfoText(p.Name, 1, Color_Default);
    SetInfoText("Preis: " + money(*map, static_cast<float>(p.price)), 2,
                priceColour(*map, static_cast<float>(p.price)));
    SetInfoText("Unterhalt: " + money(*map, static_cast<float>(p.alimony)), 3, Color_Default);
    // The size is taken from frame 0's sizes.
    SetInfoText("Größe: " + IntToText(p.SizeX[0]) + "x" + IntToText(p.SizeY[0]) + " Felder", 4,
                Color_Default);
    SetInfoText(people + IntToText(p.population), 5, Color_Default);
    SetInfoText("Autos: " + IntToText(p.maxcars), 6, Color_Default);
    SetInfoText("Bauzeit: " + IntToText(TruncateToInt(p.constructionTime)) + " Tage", 7,
                Color_Default);
    SetInfoText(p.noroadneeded != 0 ? "Auch ohne Straße" : "Straße benötigt", 8, Color_Default);
    return 0;
}

int TBuildTool::updateDestroyInfo()
{
    const auto map = layer.lock();
    // Shows 0 when the map is gone.
    const std::string d = IntToText(map ? map->getDestroySize() : 0);
    SetInfoText("Größe: " + d + "*" + d, 0, Color_Default);
    for (int line = 1; line < InfoLines; ++line) SetInfoText("", line, Color_Default);
    return 0;
}

int TBuildTool::Update()
{
    // Runs updateTool every frame only while the panel is shown, so a shortage of money can end
    // the map's mode on the next frame.
    if (isVisible() != 0) updateTool();
    return 0;
}

int TBuildTool::updateTool()
{
    const auto map = layer.lock();
    switch (currentMode) {
        case RoadToolMode: {
            // The list is rebuilt on every call, so a tech-level change takes effect at once.
            currentRoadList = LevelList(currentTechlevelRoadList, getSelectedTechlevel());
            int i = findRoadIndex(currentRoad);
            // An entry missing from the new list falls back to the first one; for an empty list
            // that is none, and the counter reads "1/0".
            if (i < 0) {
                setRoad(0);
                i = 0;
            }
            updateRoadGraphic();
            updateRoadInfo(i);
            if (!map) break;
            // The map enters road mode only while the street is affordable; otherwise its mode is
            // ended.
            if (currentRoad && map->enoughMoneyToBuy(currentRoad->price) != 0) {
                map->BeginRoadMode(currentRoad);
            } else {
                map->EndMode();
            }
            break;
        }
        case BuildToolMode: {
            currentBuildingList = LevelList(currentTechlevelBuildingList, getSelectedTechlevel());
            int i = findBuildingIndex(currentBuilding);
            if (i < 0) {
                setBuilding(0);
                i = 0;
            }
            updateBuildingGraphic();
            updateBuildingInfo(i);
            if (!map) break;
            if (currentBuilding &&
                map->enoughMoneyToBuy(static_cast<float>(currentBuilding->price)) != 0) {
                map->BeginBuildMode(currentBuilding);
            } else {
                map->EndMode();
            }
            break;
        }
        case DestroyToolMode:
            updateDestroyGraphic();
            updateDestroyInfo();
            // Demolition mode is entered again on every update.
            if (map) map->BeginDestroyMode();
            break;
        default:
            break;
    }
    return 0;
}

int TBuildTool::endTool()
{
    if (const auto map = layer.lock()) map->EndMode();
    // Without a touch pointer tool the switch keeps the value it was loaded with.
    if (const auto pointer = tmt.lock()) {
        // Records the pointer's visibility before hiding it, for showTool to restore.
        activeTouchMouseTool = pointer->isVisible();
        pointer->hideTool();
    }
    return 0;
}

int TBuildTool::setRoad(int index)
{
    // The index wraps through Wrapped.
    currentRoad = Wrapped(currentRoadList, index);
    return 0;
}

int TBuildTool::findRoadIndex(const std::shared_ptr<TStreet>& street) const
{
    return IndexOf(currentRoadList, street);
}

int TBuildTool::setBuilding(int index)
{
    currentBuilding = Wrapped(currentBuildingList, index);
    return 0;
}

int TBuildTool::findBuildingIndex(const std::shared_ptr<TPicturePlugin>& plugin) const
{
    return IndexOf(currentBuildingList, plugin);
}

int TBuildTool::nextBuilding()
{
    switch (currentMode) {
        case RoadToolMode:
            // From the last street the index passes the end and wraps to the first; from a missing
            // street it is 0.
            setRoad(findRoadIndex(currentRoad) + 1);
            break;
        case BuildToolMode:
            setBuilding(findBuildingIndex(currentBuilding) + 1);
            break;
        case DestroyToolMode:
            if (const auto map = layer.lock()) map->biggerDestroySize();
            break;
        default:
            break;
    }
    return updateTool();
}

int TBuildTool::prevBuilding()
{
    switch (currentMode) {
        case RoadToolMode:
            // From index 0, or from a missing street (-2), any negative index wraps to the last
            // entry.
            setRoad(findRoadIndex(currentRoad) - 1);
            break;
        case BuildToolMode:
            setBuilding(findBuildingIndex(currentBuilding) - 1);
            break;
        case DestroyToolMode:
            // In destroy mode the buttons change the map's demolition size instead.
            if (const auto map = layer.lock()) map->smallerDestroySize();
            break;
        default:
            break;
    }
    return updateTool();
}

int TBuildTool::techlevelEvent()
{
    return updateTool();
}

int TBuildTool::startRoadTool(const StreetLevels& streets)
{
    currentMode = RoadToolMode;
    SetViewGadgetColor(10);
    // The lists are stored before showTool, whose updateTool reads them.
    currentTechlevelRoadList = streets;
    return showTool();
}

int TBuildTool::startBuildTool(const BuildingLevels& buildings, int colour)
{
    currentMode = BuildToolMode;
    SetViewGadgetColor(colour);
    currentTechlevelBuildingList = buildings;
    return showTool();
}

int TBuildTool::startDestroyTool()
{
    currentMode = DestroyToolMode;
    SetViewGadgetColor(11);
    return showTool();
}

int TBuildTool::_nextBuilding(platform::Object* object)
{
    return platform::CallOn<TBuildTool>(object, &TBuildTool::nextBuilding);
}

int TBuildTool::_prevBuilding(platform::Object* object)
{
    return platform::CallOn<TBuildTool>(object, &TBuildTool::prevBuilding);
}

int TBuildTool::_techlevelEvent(platform::Object* object)
{
    return platform::CallOn<TBuildTool>(object, &TBuildTool::techlevelEvent);
}

int TBuildTool::_startRoadTool(platform::Object* object)
{
    // The object is the launcher, not this tool; nothing happens when it is not a TStartRoadTool
    // or has no build tool.
    auto* launcher = dynamic_cast<TStartRoadTool*>(object);
    if (launcher && launcher->buildTool) launcher->buildTool->startRoadTool(launcher->arrStreet);
    return 0;
}

int TBuildTool::_startBuildTool(platform::Object* object)
{
    auto* launcher = dynamic_cast<TStartBuildTool*>(object);
    if (launcher && launcher->buildTool)
        launcher->buildTool->startBuildTool(launcher->arrBuilding, launcher->color);
    return 0;
}

// Here the object is the build tool itself.
int TBuildTool::_startDestroyTool(platform::Object* object)
{
    return platform::CallOn<TBuildTool>(object, &TBuildTool::startDestroyTool);
}

int TBuildTool::_cmdTechlevelAction(TTGUIGadget* gadget)
{
    // Runs for a tech-level button press and returns SelectOneOfSiblings's result.
    return SelectOneOfSiblings(gadget);
}
