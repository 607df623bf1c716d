/*
 * Gives each page of the main tab strip a hidden panel that fills the strip and follows its size;
 * SHOW and HIDE switch it, Close frees it. The help page puts an HTML view inside that panel,
 * inset by 2 on each side, and opens the help address in it.
 */
#include "editor/TTab.h"

#include "editor/TApplet.h"
#include "platform/gui/TabStrip.h"

namespace orvendel {

int TTab::allocPanel(TApplet* application)
{
    using namespace platform::gui;
    app = application;
    panel = Panel::CreateHidden(app->tabber.get(), 0, 0, app->tabber->ClientWidth(),
                                app->tabber->ClientHeight(), PanelStyle::Plain);
    panel->SetAnchors(ANCHOR_ALL);
    return 0;
}

int TTab::Close()
{
    if (panel) panel->Free();
    return 0;
}

int TTab::SHOW()
{
    if (panel) panel->Show(true);
    return 0;
}

int TTab::HIDE()
{
    if (panel) panel->Show(false);
    return 0;
}

std::shared_ptr<THelpTab> THelpTab::Create(TApplet* application)
{
    auto tab = std::make_shared<THelpTab>();
    // The panel must exist before generate, which sizes the view from it.
    tab->allocPanel(application);
    tab->generate();
    return tab;
}

int THelpTab::generate()
{
    using namespace platform::gui;
    htmlView =
        HtmlView::Create(panel.get(), 2, 2, panel->ClientWidth() - 4, panel->ClientHeight() - 4);
    htmlView->SetAnchors(ANCHOR_ALL);
    htmlView->Open(helpURL);
    return 0;
}

std::string THelpTab::getTip() const
{
    return "Das ist die Dokumentation zu diesem Programm welche wichtige Informationen zu dessen "
           "Nutzung und Verbreitung enthält";
}

}  // namespace orvendel
