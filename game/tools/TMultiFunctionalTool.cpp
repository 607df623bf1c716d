/*
 * Builds and runs the game's command menu. generate hangs three round category buttons under an
 * empty anchor gadget at the root's origin, and addChild lines commands up to the right of a
 * category. A command given a state function gets a toggle event function, and its container is
 * kept in stateContainers_ because the gadget holds it only weakly. Update, run each frame while
 * the menu is visible, copies each toggle's state into its gadget and closes any category one of
 * whose commands was hit. generate must run before addChild, which returns none without a gui or
 * category.
 */
#include "game/tools/TMultiFunctionalTool.h"

#include "game/gui/TGUI.h"
#include "game/tools/ToolButton.h"
#include "platform/Error.h"
#include "touchkit/TTGUIGadget.h"

using namespace platform;

std::shared_ptr<TStateFuncContainer> TStateFuncContainer::Create(Func f, const ObjectPtr& object)
{
    auto container = std::make_shared<TStateFuncContainer>();
    container->func = f;
    container->obj = object;
    return container;
}

int TStateFuncContainer::Call() const
{
    if (!func) throw RuntimeError("Attempt to call an unset function");
    // An expired object reaches func as a null pointer, so func must accept null.
    return func(obj.lock().get());
}

std::vector<std::shared_ptr<TGUIGadget>> TMultiFunctionalTool::categories() const
{
    return {cmdBuild, cmdOptions, cmdView};
}

int TMultiFunctionalTool::HIDE()
{
    TGUIElement::HIDE();
    for (const auto& category : categories()) {
        // Only the commands are hidden; the category's State is kept, so SHOW can reopen the
        // category that was open.
        if (category) category->gadget->hideChildren();
    }
    return 0;
}

int TMultiFunctionalTool::SHOW()
{
    TGUIElement::SHOW();
    for (const auto& category : categories()) {
        if (!category) continue;
        const TTGUIGadgetPtr g = category->gadget;
        if (!g->EventFunc) continue;
        // Without a hit the event function only shows or hides the
        // commands by the category's state.
        const int hit = g->hit;
        // The hit is cleared for the replay and put back afterwards, so the replay is not taken as
        // a press and leaves the gadget as it found it.
        g->hit = 0;
        g->EventFunc(g.get());
        g->hit = hit;
    }
    return 0;
}

// The arguments are ignored: the categories stay placed against the anchor at the root's origin.
int TMultiFunctionalTool::SetPosition(float, float)
{
    return 0;
}

int TMultiFunctionalTool::GetPosition(float&, float&) const
{
    return 0;
}

std::shared_ptr<TMultiFunctionalTool> TMultiFunctionalTool::Create(float, float,
                                                                   const std::shared_ptr<TGUI>& hub,
                                                                   float, float buttonRadius)
{
    auto menu = std::make_shared<TMultiFunctionalTool>();
    // The menu is returned even when generate built nothing; its category fields are then null and
    // every add call returns none.
    menu->generate(hub, buttonRadius);
    return menu;
}

int TMultiFunctionalTool::generate(const std::shared_ptr<TGUI>& hub, float radius)
{
    gui = hub;
    buttonRadius = radius;
    // Without a gui or root, no gadget is made and moveButton and the categories stay null.
    if (!gui || !gui->root) return 0;
    moveButton = TGUIGadget::Create(gui->root->NewGadget(0, 0, nullptr, nullptr, nullptr), "", {});
    _mainGadget = moveButton;
    const float r = buttonRadius;
    // field is where the made button is written, y its offset under the anchor; icon refers to the
    // gui's image and lives only as long as rows.
    struct Category {
        std::shared_ptr<TGUIGadget>* field;
        float y;
        const ImagePtr& icon;
    };
    // With y = r, 3r and 5r the buttons stack one diameter apart: for r = 30 at y 30, 90 and 150,
    // build on top, options at the bottom.
    const Category rows[] = {{&cmdBuild, r, gui->buttonBuildImg},
                             {&cmdView, 3 * r, gui->buttonViewImg},
                             {&cmdOptions, 5 * r, gui->buttonSettingsImg}};
    for (const Category& c : rows) {
        *c.field = gui->AddRoundButton(r, c.y, r, moveButton, 0, 0, 0, gui->sidebarButtonImg);
        // A failed button leaves its field null, and that category is skipped everywhere else.
        if (!*c.field) continue;
        (*c.field)->setIcon(c.icon, "");
        (*c.field)->gadget->EventFunc = &TGUIGadget::RingEventAction;
    }
    return 0;
}

std::shared_ptr<TGUIGadget> TMultiFunctionalTool::addChild(
    const ImagePtr& image, const std::string& tooltip, GameFunc func, const ObjectPtr& object,
    const std::shared_ptr<TGUIGadget>& category, StateFunc stateFunc, const ObjectPtr& stateObject)
{
    if (!gui || !category) return nullptr;
    std::shared_ptr<TGUIGadget> b =
        gui->AddRoundButton(0, 0, buttonRadius, category, 0, 0, 0, gui->buttonImg);
    if (!b) return nullptr;
    const int n = category->gadget->children ? category->gadget->children->CountChildren() : 1;
    // x = 2 · n · radius: with buttonRadius 30, n = 1 puts the command 60 to the right and n = 2
    // at 120, one diameter past the last; a category without a child list counts as 1.
    b->gadget->SetPosition(2.0f * static_cast<float>(n) * buttonRadius, 0, 0);
    b->setIcon(image, tooltip);
    b->setGameFunc(func, object);
    if (stateFunc) {
        stateButtons.push_back(b);
        // The event function is replaced, and the button's container is a weak reference, so the
        // strong one in stateContainers_ is what keeps Update's lookup from failing and skipping
        // the button.
        b->gadget->EventFunc = &TMultiFunctionalTool::_cmdStateAction;
        auto container = TStateFuncContainer::Create(stateFunc, stateObject);
        b->container = container;
        stateContainers_.push_back(container);
    }
    return b;
}

std::shared_ptr<TGUIGadget> TMultiFunctionalTool::addBuildChild(
    const ImagePtr& image, const std::string& tooltip, GameFunc func, const ObjectPtr& object,
    StateFunc stateFunc, const ObjectPtr& stateObject)
{
    return addChild(image, tooltip, func, object, cmdBuild, stateFunc, stateObject);
}

std::shared_ptr<TGUIGadget> TMultiFunctionalTool::addViewChild(
    const ImagePtr& image, const std::string& tooltip, GameFunc func, const ObjectPtr& object,
    StateFunc stateFunc, const ObjectPtr& stateObject)
{
    return addChild(image, tooltip, func, object, cmdView, stateFunc, stateObject);
}

std::shared_ptr<TGUIGadget> TMultiFunctionalTool::addOptionsChild(
    const ImagePtr& image, const std::string& tooltip, GameFunc func, const ObjectPtr& object,
    StateFunc stateFunc, const ObjectPtr& stateObject)
{
    return addChild(image, tooltip, func, object, cmdOptions, stateFunc, stateObject);
}

int TMultiFunctionalTool::Update()
{
    // While hidden, neither the toggle states nor the closing are updated.
    if (isVisible() == 0) return 0;
    for (const auto& b : stateButtons) {
        // A missing, expired or differently typed container leaves the button's State as it was.
        if (auto container = std::dynamic_pointer_cast<TStateFuncContainer>(b->container.lock()))
            b->gadget->State = container->Call();
    }
    for (const auto& category : {cmdBuild, cmdView, cmdOptions}) {
        if (!category || !category->gadget->children) continue;
        const TTGUIGadgetPtr g = category->gadget;
        bool commandHit = false;
        for (const TTGUIGadgetPtr& child : g->children->children) {
            if (child && child->hit != 0) commandHit = true;
        }
        // Closing means State 0 plus hiding the row, so choosing a command folds its category
        // back.
        if (commandHit) {
            g->State = 0;
            g->hideChildren();
        }
    }
    return 0;
}

int TMultiFunctionalTool::_cmdStateAction(TTGUIGadget* gadget)
{
    return ToggleOnHit(gadget);
}

std::shared_ptr<TMultiFunctionalTool> oldTMultiFunctionalTool::Create(
    float x, float y, const std::shared_ptr<TGUI>& hub, float radius, float buttonRadius)
{
    auto menu = std::make_shared<TMultiFunctionalTool>();
    // generate lays out and sizes the categories with the ring radius; SetPosition does nothing,
    // and only commands added later use buttonRadius.
    menu->generate(hub, radius);
    menu->SetPosition(x, y);
    menu->buttonRadius = buttonRadius;
    return menu;
}
