#pragma once

// The command menu (TMultiFunctionalTool), the state function of its toggle
// commands (TStateFuncContainer) and the maker of its earlier ring variant
// (oldTMultiFunctionalTool).

#include <memory>
#include <string>
#include <vector>

#include "game/gui/TGUIElement.h"
#include "game/gui/TGUIGadget.h"
#include "platform/Image.h"
#include "platform/Object.h"

class TGUI;

// The function that tells a toggle command whether to show as pressed, with
// its object (not owned).
class TStateFuncContainer : public platform::Object {
public:
    using Func = int (*)(platform::Object* object);

    Func func = nullptr;
    std::weak_ptr<platform::Object> obj;

    static std::shared_ptr<TStateFuncContainer> Create(Func func,
                                                       const platform::ObjectPtr& object);
    // func with obj; an unset function is a runtime error.
    int Call() const;
};

// The game's main menu: three category buttons stacked in the top-left corner
// (build, view, options). A category opens its row of commands to its right
// and closes the others; pressing it again, or one of its commands, closes it.
// A command with a state function is a toggle whose pressed look follows
// that state every frame. The menu stays where it is: placing it does nothing.
class TMultiFunctionalTool : public TGUIElement {
public:
    using GameFunc = TGUIGadget::GameFunc;
    using StateFunc = TStateFuncContainer::Func;

    std::shared_ptr<TGUI> gui;
    float buttonRadius = 0;
    // An empty gadget at (0, 0) under the root: the anchor of the categories.
    std::shared_ptr<TGUIGadget> moveButton;
    std::shared_ptr<TGUIGadget> cmdBuild;
    std::shared_ptr<TGUIGadget> cmdView;
    std::shared_ptr<TGUIGadget> cmdOptions;
    // The commands with a state function, in the order they were added.
    std::vector<std::shared_ptr<TGUIGadget>> stateButtons;

    // Hides the commands of every category with the menu.
    int HIDE() override;
    // Shows the commands of the open category only.
    int SHOW() override;
    int SetPosition(float x, float y) override;
    // Leaves x and y as they are.
    int GetPosition(float& x, float& y) const override;
    // The menu whatever generate gives (it is used at once); x, y and the
    // ring radius are not used.
    static std::shared_ptr<TMultiFunctionalTool> Create(float x, float y,
                                                        const std::shared_ptr<TGUI>& hub,
                                                        float ringRadius, float buttonRadius);
    int generate(const std::shared_ptr<TGUI>& hub, float radius);
    // A command one button diameter right of the category's last one. func
    // none calls nothing; a set state function makes the command a toggle.
    std::shared_ptr<TGUIGadget> addChild(const platform::ImagePtr& image,
                                         const std::string& tooltip, GameFunc func,
                                         const platform::ObjectPtr& object,
                                         const std::shared_ptr<TGUIGadget>& category,
                                         StateFunc stateFunc,
                                         const platform::ObjectPtr& stateObject);
    std::shared_ptr<TGUIGadget> addBuildChild(const platform::ImagePtr& image,
                                              const std::string& tooltip, GameFunc func,
                                              const platform::ObjectPtr& object,
                                              StateFunc stateFunc,
                                              const platform::ObjectPtr& stateObject);
    std::shared_ptr<TGUIGadget> addViewChild(const platform::ImagePtr& image,
                                             const std::string& tooltip, GameFunc func,
                                             const platform::ObjectPtr& object, StateFunc stateFunc,
                                             const platform::ObjectPtr& stateObject);
    std::shared_ptr<TGUIGadget> addOptionsChild(const platform::ImagePtr& image,
                                                const std::string& tooltip, GameFunc func,
                                                const platform::ObjectPtr& object,
                                                StateFunc stateFunc,
                                                const platform::ObjectPtr& stateObject);
    // Toggles show their state; a category one of whose commands was hit closes.
    int Update();
    // Event function of the toggle commands.
    static int _cmdStateAction(TTGUIGadget* gadget);

private:
    // The state functions of the toggles: gadgets do not own their containers.
    std::vector<std::shared_ptr<TStateFuncContainer>> stateContainers_;
    std::vector<std::shared_ptr<TGUIGadget>> categories() const;
};

// The earlier menu that laid its categories out as a ring. The game never
// makes one; its maker gives the command menu.
class oldTMultiFunctionalTool : public TGUIElement {
public:
    // A command menu built with the ring radius as its button radius, then
    // given the button radius.
    static std::shared_ptr<TMultiFunctionalTool> Create(float x, float y,
                                                        const std::shared_ptr<TGUI>& hub,
                                                        float radius, float buttonRadius);
};

using TMultiFunctionalToolPtr = std::shared_ptr<TMultiFunctionalTool>;
