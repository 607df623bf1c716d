#pragma once

// The pages of the editor's main tab strip: TTab, the base of every page, and
// the help page THelpTab.

#include <array>
#include <memory>
#include <string>

#include "platform/Events.h"
#include "platform/gui/Controls.h"

namespace orvendel {

class TApplet;

// A page of the main tab strip: the help page or one plugin file.
class TTab : public platform::Object {
public:
    std::shared_ptr<platform::gui::Panel> panel;
    // The application; not owned.
    TApplet* app = nullptr;

    // Keeps the application and makes the page's panel fill the main tab
    // strip's client area, anchored to all its edges, hidden: what the page
    // builds into it is shown with it, in one go, when the page is first
    // shown (SHOW).
    int allocPanel(TApplet* application);
    // Frees the panel and everything on it.
    virtual int Close();
    // The page's icon in the icon strip.
    virtual int getIcon() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string getTip() const = 0;
    // Per toolbar button: 1 enabled, 0 disabled.
    virtual std::array<int, 6> getToolbarConfig() const = 0;
    virtual int OnEvent(const platform::Event& event) = 0;
    virtual int OnResize() = 0;
    int SHOW();
    int HIDE();
};

using TTabPtr = std::shared_ptr<TTab>;

// The help page: the editor's HTML documentation. Always the first page; it
// cannot be closed.
class THelpTab : public TTab {
public:
    std::shared_ptr<platform::gui::HtmlView> htmlView;

    static std::shared_ptr<THelpTab> Create(TApplet* application);
    int generate();
    int getIcon() const override { return 6; }
    std::string GetName() const override { return "Hilfe"; }
    std::string getTip() const override;
    std::array<int, 6> getToolbarConfig() const override { return {1, 1, 0, 0, 0, 1}; }
    int OnEvent(const platform::Event&) override { return 0; }
    int OnResize() override { return 0; }
};

}  // namespace orvendel
