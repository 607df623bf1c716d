/*
 * Builds the rows of one plugin type inside a scope, with widgets made only when needed. Create
 * makes one unbuilt row per parameter of the group, holding its value. SHOW builds the sunken
 * view, the scroll bar and the inner panel once the scope's panel exists and is shown, then shows
 * the view. OnResize and the bar's action events both move the inner panel up by the bar's value;
 * any other event goes on to every row.
 */
#include "editor/TPluginType.h"

#include "editor/TPluginTab.h"
#include "editor/TPluginTabGroup.h"

namespace orvendel {

std::shared_ptr<TPluginType> TPluginType::Create(TPluginTabGroup* scope,
                                                 const TPluginGroupPtr& group, int top)
{
    auto type = std::make_shared<TPluginType>();
    type->generate(scope, group, top);
    return type;
}

int TPluginType::generate(TPluginTabGroup* scope, const TPluginGroupPtr& definition, int top)
{
    tab = scope;
    group = definition;
    top_ = top;
    for (const TPluginParameterPtr& parameter : group->parameters) {
        auto row = TTextField::CreateUnbuilt(parameter);
        textfields.push_back(row);
        // Only the first row read as "name" is kept; a later one with the same key does not
        // replace it.
        if (!nameTF && parameter->loadName == nameFileString) nameTF = row;
    }
    return 0;
}

void TPluginType::Build()
{
    using namespace platform::gui;
    // Row i sits at 2 + step * i inside the inner panel.
    const int step = TPluginTab::fieldHeight + TPluginTab::fieldSpace;
    Gadget* area = tab->panel.get();
    // Hidden while the rows go in: SHOW shows them with it, in one go.
    viewPanel =
        Panel::CreateHidden(area, 2, top_, area->ClientWidth() - 4, area->ClientHeight() - top_ - 4,
                            PanelStyle::Sunken, "Parameter");
    viewPanel->SetAnchors(ANCHOR_ALL);
    const int viewWidth = viewPanel->ClientWidth();
    slider = ScrollBar::Create(viewPanel.get(), viewWidth - sliderWidth, 0, sliderWidth,
                               viewPanel->ClientHeight());
    slider->SetAnchors(ANCHOR_RIGHT | ANCHOR_TOP | ANCHOR_BOTTOM);
    // The wheel scrolls the rows wherever it turns over the scope: over a
    // row, a label or the type box as over the bar.
    slider->ScrollsWith(*area);
    const int rows = static_cast<int>(textfields.size());
    // The inner panel is as tall as all rows plus a margin: with a step of 24, three rows make 24
    // * 3 + 5 = 77.
    panel = Panel::Create(viewPanel.get(), 0, 0, viewWidth - sliderWidth, step * rows + 5,
                          PanelStyle::Plain);
    panel->SetAnchors(ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP);
    for (int i = 0; i < rows; ++i)
        textfields[static_cast<size_t>(i)]->Build(2, 2 + step * i, TPluginTab::fieldLabelWidth,
                                                  panel->ClientWidth() - 4, TPluginTab::fieldHeight,
                                                  panel.get());
}

std::string TPluginType::GetName() const
{
    // A type without a name row reads "<not nameable>"; one whose name is empty reads "<unnamed>".
    if (!nameTF) return noNameType;
    const std::string name = nameTF->getValue();
    return name.empty() ? unnamedType : name;
}

int TPluginType::OnEvent(const platform::Event& event)
{
    if (slider && event.id == platform::EVENT_GUI_ACTION && event.source == slider.get()) {
        // The bar's value is how far the rows are scrolled: a value of 40 puts the inner panel's
        // top at -40.
        panel->Move(panel->X(), -event.data, panel->Width(), panel->Height());
        return 0;
    }
    for (const TTextFieldPtr& row : textfields) row->OnEvent(event);
    return 0;
}

int TPluginType::OnResize()
{
    // Before Build there is no view, bar or inner panel; unbuilt rows need no layout.
    if (!IsBuilt()) return 0;
    const int visible = viewPanel->ClientHeight();
    const int inner = panel->Height();
    // The bar is enabled only while the rows are taller than the view.
    if (visible < inner) {
        slider->Enable(true);
        slider->SetRange(visible, inner);
    } else {
        slider->Enable(false);
        slider->SetRange(1, 1);
    }
    // A shrunk range keeps the bar's value inside it; the rows follow, so
    // none stays out of reach above the view.
    panel->Move(panel->X(), -slider->Value(), panel->Width(), panel->Height());
    for (const TTextFieldPtr& row : textfields) row->OnResize();
    return 0;
}

int TPluginType::SHOW()
{
    if (!IsBuilt()) {
        // Without a shown scope nothing is built and nothing shown; a later SHOW builds then, and
        // Build runs once, since IsBuilt is true after it.
        if (!tab->panel || !tab->IsShown()) return 0;
        Build();
    }
    viewPanel->Show(true);
    return 0;
}

int TPluginType::HIDE()
{
    // A type never built has nothing to hide.
    if (IsBuilt()) viewPanel->Show(false);
    return 0;
}

}  // namespace orvendel
