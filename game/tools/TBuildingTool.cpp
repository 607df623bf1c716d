/*
 * Shows an inspector window for one building on the map: a round preview with a coloured border,
 * close and jump-to buttons, three tab buttons (info, influences, people) and two holders whose
 * round buttons draw themselves through callbacks. Create builds the window once and keeps a
 * building-independent layout; startBuildingTool sets the building and shows the window, and
 * Update then runs once a frame. Each Update closes the window when the building is no longer
 * valid, limits the tabs while it is under construction, redraws the border and the selected tab,
 * and marks the building on the map. Influence buttons are made once on first use; people buttons
 * are rebuilt whenever the set of shown people changes.
 */
#include "game/tools/TBuildingTool.h"

#include <algorithm>
#include <cmath>

#include "city/buildings/TBuilding.h"
#include "city/buildings/THabitant.h"
#include "city/map/TLayer.h"
#include "city/plugins/StructureKind.h"
#include "city/plugins/TPicturePlugin.h"
#include "game/tools/ToolButton.h"
#include "game/tools/ToolText.h"
#include "platform/Callback.h"
#include "platform/Conv.h"
#include "platform/Graphics.h"
#include "platform/Text.h"
#include "platform/Truncate.h"

using platform::IntToText;
using platform::Join;

namespace {

// Degrees to radians, for the angles of the round buttons placed on a circle.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The influences in the order of the influence index: label and icon.
struct InfluenceEntry {
    const char* label;
    // A pointer to a TGUI member, so the table needs no hub and the icon is read from the current
    // hub at draw time through (*gui).*icon.
    platform::ImagePtr TGUI::*icon;
};
// Entry i gives the tooltip label of influence button i and the icon drawInfluence draws for index
// i, so the order must match the index getInfluenceFor takes.
constexpr InfluenceEntry kInfluences[TBuildingTool::InfluenceCount] = {
    {"Wasser", &TGUI::infWaterImg},
    {"Energie", &TGUI::infEnergyImg},
    {"Medizin", &TGUI::infMedicImg},
    {"Religion", &TGUI::infReligionImg},
    {"Sport", &TGUI::infSportImg},
    {"Polizei", &TGUI::infPoliceImg},
    {"Feuerwehr", &TGUI::infFireDepartmentImg},
    {"Kultur", &TGUI::infCultureImg},
    {"Freizeit", &TGUI::infFreeTimeImg},
    {"Lernmöglichkeiten", &TGUI::infLearnImg},
    {"Radio", &TGUI::infRadioImg},
    {"Fernsehen", &TGUI::infTVImg},
    {"Luftverschmutzung", &TGUI::infAirPollutionImg},
    {"Wasserverschmutzung", &TGUI::infWaterPollutionImg},
    {"Lärm", &TGUI::infNoiseImg},
};

// The whole-number percentage of a construction progress or a need's
// fulfilment, the product taken in double precision (0.29f shows 28, as its
// single-precision value is below 0.29). Satisfactions use TGUI's rule.
std::string Percent(float share)
{
    // Truncation goes toward zero, so 0.999 shows 99 and never rounds up to 100.
    return IntToText(static_cast<int64_t>(std::trunc(static_cast<double>(share) * 100)));
}

// Also the days left of a plugin's construction time: any finite number.
int Trunc(double value)
{
    return TruncateToInt(value);
}

// A round button whose two faces become groups with one drawing callback on
// top, which owns its record.
TGUIGadgetPtr CallbackButton(TGUI& gui, float x, float y, float radius, const TGUIGadgetPtr& parent,
                             TCFunc::Func draw, const platform::ObjectPtr& record)
{
    // When the hub cannot make the button, no callback is made and the caller gets null.
    TGUIGadgetPtr button = gui.AddRoundButton(x, y, radius, parent, 0, 0, 0, nullptr);
    if (!button) return nullptr;
    std::shared_ptr<TCFunc> callback = TCFunc::Load(draw);
    // The record keeps only a weak reference to the tool (it is locked at draw time), so a button
    // does not keep its tool alive.
    callback->setContainer(record, true);
    AddOnTopOfFaces(button->gadget, callback);
    return button;
}

}  // namespace

std::shared_ptr<TDrawInfluenceContainer> TDrawInfluenceContainer::Create(
    const std::shared_ptr<TBuildingTool>& tool, int index)
{
    // The record of one influence button: the tool to draw with and the influence index.
    auto record = std::make_shared<TDrawInfluenceContainer>();
    record->buildingTool = tool;
    record->inf = index;
    return record;
}

std::shared_ptr<TDrawHabitantContainer> TDrawHabitantContainer::Create(
    const std::shared_ptr<TBuildingTool>& tool, const std::shared_ptr<THabitant>& person)
{
    // The record of one person's button: the tool and the person whose job picture and smiley are
    // drawn.
    auto record = std::make_shared<TDrawHabitantContainer>();
    record->buildingTool = tool;
    record->h = person;
    return record;
}

// ------------------------------------------------------ building the window

std::shared_ptr<TBuildingTool> TBuildingTool::Create(const TGUIPtr& gui, float smallRadius,
                                                     float radius, TLayer* layer, float viewRadius)
{
    auto tool = std::make_shared<TBuildingTool>();
    // The tool is owned by a shared_ptr before generate runs, as generate calls shared_from_this;
    // a failed generate gives null.
    return tool->generate(gui, smallRadius, radius, layer, viewRadius) ? tool : nullptr;
}

int TBuildingTool::generate(const TGUIPtr& hub, float smallRadius, float radius, TLayer* map,
                            float viewRadius)
{
    // The arguments are stored before the hub check, so even a failed generate leaves them set.
    gui = hub;
    smallButtonRadius = smallRadius;
    buttonRadius = radius;
    layer = map;
    viewGadgetRadius = viewRadius;
    if (!gui) return 0;
    const float r = radius;
    const float vr = viewRadius;
    // The second layer that addPreviewWindow hands out is not kept.
    std::shared_ptr<TCPicture> unused;
    viewGadget =
        gui->addPreviewWindow(0, 0, nullptr, viewGadgetRadius, viewGadgetColorLayer, unused);
    if (!viewGadget) return 0;
    viewGadgetContentLayer = TCGroup::Create();
    // The preview's face group is rebuilt as face, border, text so the text layer draws on top of
    // the border; if the content is not a group, the text layer is never attached and no info text
    // shows.
    if (auto group = std::dynamic_pointer_cast<TCGroup>(viewGadget->gadget->getCurrentContent())) {
        const TContentPtr face = group->getContent(0);
        group->Clear();
        group->addContents({face, viewGadgetColorLayer, viewGadgetContentLayer});
    }
    _mainGadget = viewGadget;

    // Every button callback gets the tool as its object, which requires the tool to be held by a
    // shared_ptr.
    const platform::ObjectPtr self = shared_from_this();
    cmdClose = AddToolButton(*gui, 0, 0, r, viewGadget, 0, gui->buttonCloseImg, "Schließen",
                             &TBuildingTool::_close, self);
    cmdJumpTo = AddToolButton(*gui, 0, 0, r, viewGadget, 0, gui->buttonJumpToImg, "Springe zu",
                              &TBuildingTool::_jumpTo, self);
    sortChildrenAsCircle(viewGadget, vr, r, 90, 0.5f, 1);

    prntTab = AddHolder(viewGadget);
    // Pointers to the three tab fields let one loop create and store all three buttons.
    const struct {
        TGUIGadgetPtr* field;
        platform::ImagePtr icon;
        const char* tooltip;
    } tabs[] = {{&tabInfo, gui->buttonInfoImg, "Info"},
                {&tabInfluence, gui->buttonInfluencesImg, "Einflüsse"},
                {&tabPeople, gui->buttonPeopleImg, "Menschen"}};
    for (const auto& tab : tabs) {
        *tab.field = AddToolButton(*gui, 0, 0, r, prntTab, 0, tab.icon, tab.tooltip,
                                   &TBuildingTool::_onTabEvent, self);
        (*tab.field)->gadget->EventFunc = &TBuildingTool::_cmdTabAction;
    }
    sortChildrenAsCircle(prntTab, vr, r, 225, 0.5f, 1);

    prntInfluence = AddHolder(viewGadget);
    prntPeople = AddHolder(viewGadget);
    // Runs the tab's event function as if pressed, so the window starts on the info tab with the
    // other tabs deselected.
    selectTab(tabInfo);
    return 1;
}

int TBuildingTool::HIDE()
{
    TGUIElement::HIDE();
    for (const TGUIGadgetPtr& holder : {prntTab, prntInfluence, prntPeople})
        if (holder) holder->gadget->hideChildren();
    return 0;
}

int TBuildingTool::SHOW()
{
    TGUIElement::SHOW();
    for (const TGUIGadgetPtr& holder : {prntTab, prntInfluence, prntPeople})
        if (holder) holder->gadget->showChildren();
    return 0;
}

int TBuildingTool::setBorderColor(const platform::ImagePtr& image)
{
    // Before the preview exists there is no colour layer and nothing happens; an empty image shows
    // no border.
    if (viewGadgetColorLayer) viewGadgetColorLayer->img = image;
    return 0;
}

int TBuildingTool::selectTab(const TGUIGadgetPtr& tab)
{
    if (!tab) return 0;
    // A simulated press: State and hit are set before the event function runs, since that function
    // decides the selection from them.
    TTGUIGadget& g = *tab->gadget;
    g.State = 1;
    g.hit = 1;
    if (g.EventFunc) g.EventFunc(&g);
    return 0;
}

TGUIGadgetPtr TBuildingTool::getSelectedTab() const
{
    // The first tab with a nonzero State; null when none is selected, in which case redrawTool
    // draws no tab.
    for (const TGUIGadgetPtr& tab : {tabInfo, tabInfluence, tabPeople})
        if (tab && tab->gadget->State != 0) return tab;
    return nullptr;
}

int TBuildingTool::redrawBorder(const TPicturePlugin* plugin)
{
    platform::ImagePtr border;
    // A null plugin and every kind not listed leave the border empty, which clears it.
    switch (plugin ? plugin->kind : StructureKind::Other) {
        case StructureKind::Award:
            border = gui->preview_awardBorderImg;
            break;
        case StructureKind::Commercial:
            border = gui->preview_blueBorderImg;
            break;
        case StructureKind::Industrial:
            border = gui->preview_yellowBorderImg;
            break;
        case StructureKind::PublicBuilding:
            border = gui->preview_greyBorderImg;
            break;
        case StructureKind::PublicPark:
            border = gui->preview_parkBorderImg;
            break;
        case StructureKind::Residential:
            border = gui->preview_greenBorderImg;
            break;
        default:
            break;
    }
    return setBorderColor(border);
}

int TBuildingTool::_setInfoText(const std::vector<std::string>& lines,
                                const std::vector<std::shared_ptr<TCRGBA>>& colours)
{
    // Each call replaces every line; a colour list shorter than the lines passes null for the
    // lines beyond it.
    viewGadgetContentLayer->Clear();
    const size_t n = lines.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<TCText> text =
            ToolText(lines[i], gui->DefaultFont, i < colours.size() ? colours[i] : nullptr);
        const double w = text->getWidth();
        const double h = text->getHeight();
        // Half the number of lines as a real number, so that an odd count
        // centres its middle line too.
        const double above = static_cast<double>(n) / 2 - 0.5 - static_cast<double>(i);
        // With two lines of height 20, above is 0.5 and -0.5, giving handle heights 20 and 0, so
        // the two lines sit one height apart around the centre.
        text->SetHandle(static_cast<float>(Trunc(w / 2)),
                        static_cast<float>(Trunc(h / 2 + above * h)));
        viewGadgetContentLayer->addContent(text);
    }
    return 0;
}

// ------------------------------------------------------ per frame

int TBuildingTool::redrawTool()
{
    // Without a building nothing is redrawn.
    if (!currentBuilding) return 0;
    redrawBorder(currentBuilding->p.get());
    // Both holders are hidden and the text cleared every frame; only the selected tab shows its
    // holder again, so a tab switch leaves no stale buttons.
    prntInfluence->gadget->hideChildren();
    prntPeople->gadget->hideChildren();
    viewGadgetContentLayer->Clear();
    const TGUIGadgetPtr tab = getSelectedTab();
    if (tab == tabInfo) return _redrawInfoTab();
    if (tab == tabInfluence) return _redrawInfluenceTab();
    if (tab == tabPeople) return _redrawPeopleTab();
    return 0;
}

int TBuildingTool::Update()
{
    if (!currentBuilding || closeIfGone()) return 0;
    // While the building is under construction only the info tab can be seen, and it is selected
    // again each frame.
    if (currentBuilding->inBuildMode != 0) {
        tabInfluence->gadget->HIDE();
        tabPeople->gadget->HIDE();
        selectTab(tabInfo);
    } else {
        tabInfluence->gadget->SHOW();
        tabPeople->gadget->SHOW();
    }
    redrawTool();
    // The map is a plain pointer and may be null; the building is marked again on every frame it
    // is shown.
    if (layer) {
        layer->markBuilding(currentBuilding, 3, 1);
        layer->_markBuildingWays(currentBuilding, 1);
    }
    return 0;
}

int TBuildingTool::closeIfGone()
{
    // Returns 1 only when the window was closed because the building is no longer valid.
    if (!currentBuilding || currentBuilding->IsValid() != 0) return 0;
    hideTool();
    return 1;
}

int TBuildingTool::startBuildingTool(const std::shared_ptr<TBuilding>& building)
{
    // A null building or the one already shown changes nothing, so starting it again does not
    // reset the tab.
    if (!building || building == currentBuilding) return 0;
    currentBuilding = building;
    // Shown first: showing shows every tab's buttons, which the update then
    // sorts out (and redraws), so no other tab's buttons show for a frame.
    showTool();
    return Update();
}

int TBuildingTool::endTool()
{
    // Only the building is dropped; later Updates and redraws return at once until a new building
    // is started.
    currentBuilding = nullptr;
    return 0;
}

int TBuildingTool::showTool()
{
    return SHOW();
}

int TBuildingTool::hideTool()
{
    HIDE();
    return endTool();
}

std::shared_ptr<TCRGBA> TBuildingTool::_getSatisfactionColor(float satisfaction) const
{
    // Below 0.5 red, below 1 yellow, else green: 0.4 is red, 0.7 yellow, 1.0 green.
    if (satisfaction < 0.5f) return gui->textCol_red;
    if (satisfaction < 1.0f) return gui->textCol_yellow;
    return gui->textCol_green;
}

std::shared_ptr<TCRGBA> TBuildingTool::fullnessColor() const
{
    // Exactly 0 is red, 1 or more green, anything between (for example 0.5) yellow.
    const float f = currentBuilding->getPeopleFullness();
    if (f == 0) return gui->textCol_red;
    if (f >= 1) return gui->textCol_green;
    return gui->textCol_yellow;
}

int TBuildingTool::jumpTo()
{
    if (currentBuilding && layer) layer->focusOnThis(currentBuilding, 1);
    return 0;
}

int TBuildingTool::Close()
{
    return hideTool();
}

// ------------------------------------------------------ the three tabs

int TBuildingTool::_redrawInfoTab()
{
    // The first line is always the name in the default colour; lines and colours grow together
    // through add.
    const TBuilding& b = *currentBuilding;
    std::vector<std::string> lines = {b.Name};
    std::vector<std::shared_ptr<TCRGBA>> colours = {gui->textCol_default};
    const auto add = [&](const std::string& line, const std::shared_ptr<TCRGBA>& colour) {
        lines.push_back(line);
        colours.push_back(colour);
    };
    if (b.inBuildMode != 0) {
        // A negative start day shows the preparation line instead of a progress.
        if (b.buildStartDay >= 0) {
            // Without a plugin the construction time is 0, so 0 days are shown as left.
            const float time = b.p ? b.p->constructionTime : 0;
            add(Join({"Im Bau: ", Percent(b.buildingProgress), "%"}), gui->textCol_yellow);
            // With progress 0.25 and a construction time of 40, (1 - 0.25) * 40 gives 30 days
            // left.
            add(Join({"(", IntToText(Trunc((1 - b.buildingProgress) * time)), " Tage verbleiben)"}),
                gui->textCol_yellow);
        } else {
            add("Bau wird vorbereitet", gui->textCol_yellow);
        }
    } else {
        add("Zufriedenheit: " + TGUI::SatisfactionText(b.getSatisfaction()),
            _getSatisfactionColor(b.getSatisfaction()));
        if (b.isResidentalBuilding()) {
            add(Join({"Einwohner: ", IntToText(static_cast<int64_t>(b.habitants.size())), "/",
                      IntToText(b.maxHabitans)}),
                fullnessColor());
        } else {
            add(Join({"Arbeiter: ", IntToText(static_cast<int64_t>(b.workers.size())), "/",
                      IntToText(b.maxWorkers)}),
                fullnessColor());
        }
        add(Join({"Fahrende Autos: ", IntToText(static_cast<int64_t>(b.car.size()))}),
            gui->textCol_default);
    }
    // The start date is added whenever the start day is not negative, both during and after
    // construction.
    if (b.buildStartDay >= 0 && layer)
        add(Join({"Bau: ", layer->getRealDateOfDay(static_cast<float>(b.buildStartDay))}),
            gui->textCol_default);
    return _setInfoText(lines, colours);
}

void TBuildingTool::makeInfluenceButtons()
{
    // The influence buttons sit on a circle inside the preview, one small button radius in from
    // its rim.
    const float radius = viewGadgetRadius - smallButtonRadius;
    const auto self = std::static_pointer_cast<TBuildingTool>(shared_from_this());
    for (int i = 0; i < InfluenceCount; ++i) {
        // Button i lies at i * 360 / InfluenceCount degrees, the first at angle 0 to the right of
        // the centre.
        const double a = i * 360.0 / InfluenceCount * kDegree;
        TGUIGadgetPtr button = CallbackButton(
            *gui, static_cast<float>(Trunc(std::cos(a) * radius)),
            static_cast<float>(Trunc(std::sin(a) * radius)), smallButtonRadius, prntInfluence,
            &TBuildingTool::_drawInfluence, TDrawInfluenceContainer::Create(self, i));
        if (button) cmdInfluences.push_back(button);
    }
    // Sized to every influence, so drawInfluence can read any valid index even before the first
    // refresh.
    arrInfluences.assign(InfluenceCount, 0.0f);
}

int TBuildingTool::_redrawInfluenceTab()
{
    // Made on the first view of the influence tab and kept for every later building.
    if (cmdInfluences.empty()) makeInfluenceButtons();
    const TBuilding& b = *currentBuilding;
    for (size_t i = 0; i < cmdInfluences.size(); ++i) {
        // The values are stored each frame so the draw callbacks show the same numbers as the
        // tooltips.
        const float value = b.getInfluenceFor(static_cast<int>(i));
        arrInfluences[i] = value;
        cmdInfluences[i]->SetTooltip(Join({kInfluences[i].label, ", ", TGUIGadget::nextLine, "zu ",
                                           Percent(value), "% erfüllt"}));
    }
    prntInfluence->gadget->showChildren();
    return _setInfoText({"Zufriedenheit:", TGUI::SatisfactionText(b.satisfactionAverage)},
                        {gui->textCol_default, _getSatisfactionColor(b.getSatisfaction())});
}

const std::vector<std::shared_ptr<THabitant>>& TBuildingTool::shownPeople() const
{
    // Habitants for a residential building, workers for any other.
    return currentBuilding->isResidentalBuilding() ? currentBuilding->habitants
                                                   : currentBuilding->workers;
}

void TBuildingTool::makePeopleButtons(const std::vector<std::shared_ptr<THabitant>>& people)
{
    // Old buttons are removed from the holder before new ones are made, so no button is left over.
    for (const TGUIGadgetPtr& button : cmdPeoples)
        if (button) button->remove();
    cmdPeoples.clear();
    arrPeoples.clear();
    const float radius = viewGadgetRadius - buttonRadius;
    const auto self = std::static_pointer_cast<TBuildingTool>(shared_from_this());
    const double n = static_cast<double>(people.size());
    for (size_t i = 0; i < people.size(); ++i) {
        // The first at the top, then clockwise.
        const double a = (static_cast<double>(i) * 360.0 / n - 90) * kDegree;
        TGUIGadgetPtr button = CallbackButton(
            *gui, static_cast<float>(Trunc(std::cos(a) * radius)),
            static_cast<float>(Trunc(std::sin(a) * radius)), buttonRadius, prntPeople,
            &TBuildingTool::_drawHabitant, TDrawHabitantContainer::Create(self, people[i]));
        // A button that could not be made also leaves its person out, keeping cmdPeoples and
        // arrPeoples index for index.
        if (!button) continue;
        cmdPeoples.push_back(button);
        arrPeoples.push_back(people[i]);
    }
}

int TBuildingTool::_redrawPeopleTab()
{
    const TBuilding& b = *currentBuilding;
    const std::vector<std::shared_ptr<THabitant>>& people = shownPeople();
    // The buttons are rebuilt when the count differs or any shown person has left the list; the
    // same people in another order count as unchanged.
    bool changed = people.size() != arrPeoples.size();
    for (size_t i = 0; !changed && i < arrPeoples.size(); ++i)
        changed = std::find(people.begin(), people.end(), arrPeoples[i]) == people.end();
    if (changed) makePeopleButtons(people);

    for (size_t i = 0; i < cmdPeoples.size(); ++i) {
        const THabitant& person = *arrPeoples[i];
        cmdPeoples[i]->SetTooltip(
            Join({person.Name, ",", TGUIGadget::nextLine, person.getJobName(), TGUIGadget::nextLine,
                  "(", TGUI::SatisfactionText(person.satisfaction), " Zufriedenheit)"}));
    }
    prntPeople->gadget->showChildren();
    // The count is taken from the current list, not from the buttons, so a failed button does not
    // change it.
    const std::string count = IntToText(static_cast<int64_t>(people.size()));
    const std::shared_ptr<TCRGBA> colour = fullnessColor();
    if (b.isResidentalBuilding())
        return _setInfoText({count + " von max.", IntToText(b.maxHabitans) + " Einwohnern"},
                            {colour, colour});
    return _setInfoText({count + " von max.", IntToText(b.maxWorkers) + " Arbeitern"},
                        {colour, colour});
}

// ------------------------------------------------------ drawing the buttons

int TBuildingTool::drawInfluence(int index, float x, float y)
{
    // An index outside the influences draws nothing.
    if (index < 0 || index >= InfluenceCount) return 0;
    // Colour, rotation and scale are reset first, as other drawing may have left them changed.
    platform::SetColor(255, 255, 255);
    platform::SetRotation(0);
    platform::SetScale(1, 1);
    // The icon is centred on (x, y); a hub without that icon skips it and still draws the smiley.
    if (const platform::ImagePtr& icon = (*gui).*kInfluences[index].icon) {
        platform::DrawImage(*icon, static_cast<float>(Trunc(x - icon->Width() / 2.0)),
                            static_cast<float>(Trunc(y - icon->Height() / 2.0)), 0);
    }
    // The smiley frame comes from the value stored by the last refresh of the influence tab.
    if (gui->smileysImg && static_cast<size_t>(index) < arrInfluences.size()) {
        platform::DrawImage(*gui->smileysImg, static_cast<float>(Trunc(x)),
                            static_cast<float>(Trunc(y)),
                            TGUI::getSmileyImgFrame(arrInfluences[static_cast<size_t>(index)]));
    }
    return 0;
}

int TBuildingTool::drawHabitant(const THabitant& person, float x, float y)
{
    // A person without a job (or whose work shows no picture) shows one
    // empty picture, made once, not a new one every frame.
    platform::ImagePtr image = person.jobBuilding() ? person.getJobImage() : nullptr;
    if (!image) {
        // The empty picture is made on first need and kept in noJobImage for every later frame and
        // person.
        if (!noJobImage) noJobImage = platform::Image::Create(1, 1, 1);
        image = noJobImage;
    }
    platform::SetColor(255, 255, 255);
    platform::SetRotation(0);
    platform::SetScale(1, 1);
    // The smiley and the level-up mark are placed from the picture's width and height, so a 1 by 1
    // picture puts them close to (x, y).
    platform::DrawImage(*image, x, y, 0);
    const double w = image->Width();
    const double h = image->Height();
    if (gui->smileysImg) {
        platform::DrawImage(*gui->smileysImg, static_cast<float>(Trunc(x + w / 2 - 10)),
                            static_cast<float>(Trunc(y - h / 2 - 6)),
                            TGUI::getSmileyImgFrame(person.satisfaction));
    }
    if (person.wantToLevelUp() && gui->levelUpImg) {
        platform::DrawImage(*gui->levelUpImg, static_cast<float>(Trunc(x - w / 2)),
                            static_cast<float>(Trunc(y + h / 2 - gui->levelUpImg->Height())), 0);
    }
    return 0;
}

// ------------------------------------------------------ callbacks

int TBuildingTool::_jumpTo(platform::Object* object)
{
    // Runs jumpTo on the object as a TBuildingTool.
    return platform::CallOn<TBuildingTool>(object, &TBuildingTool::jumpTo);
}

int TBuildingTool::_close(platform::Object* object)
{
    return platform::CallOn<TBuildingTool>(object, &TBuildingTool::Close);
}

int TBuildingTool::_onTabEvent(platform::Object* object)
{
    return platform::CallOn<TBuildingTool>(object, &TBuildingTool::onTabEvent);
}

int TBuildingTool::_cmdTabAction(TTGUIGadget* gadget)
{
    // Radio behaviour among the tab buttons: the pressed one becomes the only selected sibling.
    return SelectOneOfSiblings(gadget);
}

platform::ObjectPtr TBuildingTool::_drawInfluence(TCFunc* content, float x, float y)
{
    if (!content) return nullptr;
    const auto record = std::dynamic_pointer_cast<TDrawInfluenceContainer>(content->getContainer());
    if (!record) return nullptr;
    // A tool that no longer exists draws nothing; the callback always returns null.
    if (const auto tool = record->buildingTool.lock()) tool->drawInfluence(record->inf, x, y);
    return nullptr;
}

platform::ObjectPtr TBuildingTool::_drawHabitant(TCFunc* content, float x, float y)
{
    if (!content) return nullptr;
    const auto record = std::dynamic_pointer_cast<TDrawHabitantContainer>(content->getContainer());
    // A record without a person draws nothing.
    if (!record || !record->h) return nullptr;
    if (const auto tool = record->buildingTool.lock()) tool->drawHabitant(*record->h, x, y);
    return nullptr;
}
