/*
 * Tests the gui layer's gadgets built on Qt widgets. It covers anchored children following a
 * resized parent and client areas inside frames, titles and tab bars. It also covers tab strip
 * items and how often their tabs are measured, freeing gadgets, icon strips, toolbars and a
 * window's minimum size. Geometry is checked both as the gadget reports it and as its native
 * widget has it, through Rect, which compares with EXPECT_EQ and prints itself on failure.
 */
#include <gtest/gtest.h>

#include <QTabBar>
#include <QWidget>

#include "platform/Pixmap.h"
#include "platform/gui/Controls.h"
#include "platform/gui/TabStrip.h"
#include "platform/gui/Window.h"
#include "tests/city/TempDir.h"
#include "tests/platform/gui/GuiTestApp.h"

using namespace platform::gui;

namespace {

// A gadget rectangle; the defaulted == lets EXPECT_EQ compare two of them field by field.
struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

// The geometry the gadget reports about itself.
Rect Of(const Gadget& g)
{
    return {g.X(), g.Y(), g.Width(), g.Height()};
}

// Where the native widget really is, which must match what the gadget says.
Rect Native(const Gadget& g)
{
    // geometry() is relative to the parent widget, as the gadget's own coordinates are.
    const QRect r = g.widget()->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

struct AnchorCase {
    const char* name;
    int anchors;
    Rect after;
};

}  // namespace

// A 200 x 100 area grows to 260 x 140; a child at (10, 20), 50 x 30 follows
// its anchored edges.
TEST(GadgetAnchors, AnchoredEdgesKeepTheirDistanceToTheParentsEdges)
{
    // The parent grows by 60 across and 40 down. Anchoring right alone moves x from 10 to 70, and
    // left with right stretches the width from 50 to 110. Bottom moves y from 20 to 60, and top
    // with bottom stretches the height from 30 to 70.
    const AnchorCase cases[] = {
        {"none", ANCHOR_NONE, {10, 20, 50, 30}},
        {"left top", ANCHOR_LEFT | ANCHOR_TOP, {10, 20, 50, 30}},
        {"right moves", ANCHOR_RIGHT, {70, 20, 50, 30}},
        {"left right stretches", ANCHOR_LEFT | ANCHOR_RIGHT, {10, 20, 110, 30}},
        {"bottom moves", ANCHOR_BOTTOM, {10, 60, 50, 30}},
        {"top bottom stretches", ANCHOR_TOP | ANCHOR_BOTTOM, {10, 20, 50, 70}},
        {"right bottom", ANCHOR_RIGHT | ANCHOR_BOTTOM, {70, 60, 50, 30}},
        {"all", ANCHOR_ALL, {10, 20, 110, 70}},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new parent, so no case starts from distances an earlier one left
        // behind.
        auto parent = Panel::Create(nullptr, 0, 0, 200, 100, PanelStyle::Plain);
        auto child = Panel::Create(parent.get(), 10, 20, 50, 30, PanelStyle::Plain);
        child->SetAnchors(c.anchors);
        parent->Move(0, 0, 260, 140);
        EXPECT_EQ(Of(*child), c.after);
        EXPECT_EQ(Native(*child), c.after);
        // Shrinking back gives the first place again: nothing drifts.
        parent->Move(0, 0, 200, 100);
        EXPECT_EQ(Of(*child), (Rect{10, 20, 50, 30}));
    }
}

TEST(GadgetAnchors, AStretchedGadgetCarriesItsOwnAnchoredChildren)
{
    auto root = Panel::Create(nullptr, 0, 0, 300, 200, PanelStyle::Plain);
    auto box = Panel::Create(root.get(), 5, 5, 290, 190, PanelStyle::Titled, "Box");
    box->SetAnchors(ANCHOR_ALL);
    const int clientWidth = box->ClientWidth();
    auto button = Button::Create(box.get(), clientWidth - 30, 0, 20, 20, "X");
    button->SetAnchors(ANCHOR_RIGHT | ANCHOR_TOP);
    root->Move(0, 0, 400, 200);
    // The box keeps both distances to the root's edges, so its width goes from 290 to 390.
    EXPECT_EQ(box->Width(), 390);
    EXPECT_EQ(box->ClientWidth(), clientWidth + 100);
    // The button keeps its distance to the box's right client edge: clientWidth - 30 becomes
    // clientWidth + 100 - 30.
    EXPECT_EQ(button->X(), clientWidth + 100 - 30);
    // Moving a gadget by hand takes its distances from the new place.
    button->Move(0, 0, 20, 20);
    root->Move(0, 0, 300, 200);
    // The distances were taken again at x = 0, so shrinking the root by 100 moves the button to 0
    // - 100 = -100.
    EXPECT_EQ(button->X(), -100);
}

TEST(GadgetAnchors, AreaTooSmallGivesZeroSizeAndRecovers)
{
    auto parent = Panel::Create(nullptr, 0, 0, 200, 100, PanelStyle::Plain);
    auto child = Panel::Create(parent.get(), 10, 10, 100, 50, PanelStyle::Plain);
    child->SetAnchors(ANCHOR_ALL);
    // With all anchors the child would be 100 - 150 = -50 wide and 50 - 70 = -20 high; both sizes
    // stop at 0.
    parent->Move(0, 0, 50, 30);
    EXPECT_EQ(child->Width(), 0);
    EXPECT_EQ(child->Height(), 0);
    parent->Move(0, 0, 200, 100);
    // Growing back restores the first rectangle, so the kept distances were not replaced by the
    // clamped sizes.
    EXPECT_EQ(Of(*child), (Rect{10, 10, 100, 50}));
}

TEST(GadgetClientArea, FramesBarsAndTitlesTakeTheirRoomOutsideTheClientArea)
{
    auto root = Panel::Create(nullptr, 0, 0, 400, 300, PanelStyle::Plain);
    auto plain = Panel::Create(root.get(), 0, 0, 100, 80, PanelStyle::Plain);
    EXPECT_EQ(plain->ClientWidth(), 100);
    EXPECT_EQ(plain->ClientHeight(), 80);

    for (PanelStyle style : {PanelStyle::Sunken, PanelStyle::Titled}) {
        auto panel = Panel::Create(root.get(), 0, 0, 100, 80, style, "Titel");
        // A framed or titled panel gives some room to its frame but stays wider than 80 inside, so
        // the frame takes less than 20 across.
        EXPECT_LT(panel->ClientWidth(), 100);
        EXPECT_LT(panel->ClientHeight(), 80);
        EXPECT_GT(panel->ClientWidth(), 80);
        // A child at (0, 0) sits inside the frame, not on it.
        auto label = Label::Create(panel.get(), 0, 0, 10, 10, "a");
        // mapTo gives the label's origin in the panel's coordinates, which lies inside the frame.
        const QPoint inPanel = label->widget()->mapTo(panel->widget(), QPoint(0, 0));
        EXPECT_GT(inPanel.x(), 0);
        EXPECT_GT(inPanel.y(), 0);
    }
    auto box = Panel::Create(root.get(), 0, 0, 100, 80, PanelStyle::Titled, "Titel");
    auto sunken = Panel::Create(root.get(), 0, 0, 100, 80, PanelStyle::Sunken);
    // The title needs more room above than a border does.
    EXPECT_LT(box->ClientHeight(), sunken->ClientHeight());

    auto strip = TabStrip::Create(root.get(), 0, 0, 300, 200, nullptr);
    const int clientHeight = strip->ClientHeight();
    // The tab bar takes more than 15 pixels of the strip's 200.
    EXPECT_LT(clientHeight, 200 - 15);
    auto page =
        Panel::Create(strip.get(), 0, 0, strip->ClientWidth(), clientHeight, PanelStyle::Plain);
    const QPoint pageAt = page->widget()->mapTo(strip->widget(), QPoint(0, 0));
    const QTabBar* bar = strip->widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // A page of the full client size starts at or below the tab bar.
    EXPECT_GE(pageAt.y(), bar->height());
    // The bar keeps its height when the first tab comes, so pages do not move.
    strip->InsertItem(-1, "Eins", "", -1, nullptr);
    EXPECT_EQ(strip->ClientHeight(), clientHeight);
}

// A panel made hidden in a window already seen has the client area of one
// made shown, so what is built into it is placed as there; it shows all of
// it when it is shown, and only then.
TEST(GadgetClientArea, APanelMadeHiddenIsLaidOutAsShownAndShowsItsChildrenWithIt)
{
    auto root = Panel::Create(nullptr, 0, 0, 400, 300, PanelStyle::Plain);
    ASSERT_TRUE(root->widget()->isVisible());
    for (PanelStyle style : {PanelStyle::Plain, PanelStyle::Sunken, PanelStyle::Titled}) {
        SCOPED_TRACE(static_cast<int>(style));
        auto shown = Panel::Create(root.get(), 0, 0, 100, 80, style, "Titel");
        auto hidden = Panel::CreateHidden(root.get(), 0, 0, 100, 80, style, "Titel");
        EXPECT_FALSE(hidden->IsShown());
        EXPECT_FALSE(hidden->widget()->isVisible());
        // A hidden panel reports the same client area as a shown one of the same style.
        EXPECT_EQ(hidden->ClientWidth(), shown->ClientWidth());
        EXPECT_EQ(hidden->ClientHeight(), shown->ClientHeight());
        auto inShown = LineEdit::Create(shown.get(), 0, 20, 50, 20, "x");
        auto label = Label::Create(hidden.get(), 0, 0, 10, 10, "a");
        auto edit = LineEdit::Create(hidden.get(), 0, 20, 50, 20, "x");
        // The edit keeps its own shown state but is not visible while its parent is hidden.
        EXPECT_TRUE(edit->IsShown());
        EXPECT_FALSE(edit->widget()->isVisible());
        hidden->Show(true);
        EXPECT_TRUE(label->widget()->isVisible());
        EXPECT_TRUE(edit->widget()->isVisible());
        // A child sits at the same offset in the hidden panel as in the shown one.
        EXPECT_EQ(edit->widget()->mapTo(hidden->widget(), QPoint(0, 0)),
                  inShown->widget()->mapTo(shown->widget(), QPoint(0, 0)));
    }
}

TEST(GadgetTabStrip, ItemsCarryTextTooltipIconAndObject)
{
    auto strip = TabStrip::Create(nullptr, 0, 0, 300, 200, nullptr);
    platform::Object a, b, c;
    // Index -1 appends and 0 inserts in front. An index past the end, such as 99, appends as well,
    // which gives the order B, A, C.
    strip->InsertItem(-1, "A", "tip a\r\nsecond line", 3, &a);
    strip->InsertItem(0, "B", "", -1, &b);
    strip->InsertItem(99, "C", "", 0, &c);
    ASSERT_EQ(strip->Count(), 3);
    EXPECT_EQ(strip->ItemText(0), "B");
    EXPECT_EQ(strip->ItemText(1), "A");
    EXPECT_EQ(strip->ItemTooltip(1), "tip a\r\nsecond line");
    EXPECT_EQ(strip->ItemIcon(1), 3);
    EXPECT_EQ(strip->ItemObject(2), &c);
    EXPECT_EQ(strip->FindItem(&a), 1);
    // SetItem also replaces the object, so FindItem no longer finds a.
    strip->SetItem(1, "A2", "", -1, &c);
    EXPECT_EQ(strip->FindItem(&a), -1);
    EXPECT_EQ(strip->FindItem(&c), 1);
    strip->Select(2);
    EXPECT_EQ(strip->Selected(), 2);
    // Removing B leaves A2 and C; an index out of range, such as 5, gives nullptr.
    strip->RemoveItem(0);
    EXPECT_EQ(strip->Count(), 2);
    EXPECT_EQ(strip->ItemText(0), "A2");
    EXPECT_EQ(strip->ItemObject(5), nullptr);
}

// A shown bar measures all its tabs on every change; many items go in with
// one such layout, and setting an item to what it holds changes nothing.
TEST(GadgetTabStrip, ItemsInsertedTogetherAreMeasuredOnceAndUnchangedOnesNotAgain)
{
    auto root = Panel::Create(nullptr, 0, 0, 400, 200, PanelStyle::Plain);
    auto strip = TabStrip::Create(root.get(), 0, 0, 400, 200, nullptr);
    const QTabBar* bar = strip->widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    platform::Object first, last, added[40];
    strip->InsertItem(-1, "Erster", "", -1, &first);
    strip->InsertItem(-1, "Letzter", "", -1, &last);
    strip->Select(1);
    std::vector<TabStrip::Item> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(
            {"Bereich " + std::to_string(i), "Tipp " + std::to_string(i), -1, &added[i]});
    const int before = strip->MeasuredTabs();
    // The 40 items go in between the first and last ones, and the selection follows the last item
    // from index 1 to 41. The bound of 2 * 42 = 84 allows each of the 42 tabs to be measured at
    // most twice.
    strip->InsertItems(1, items);
    ASSERT_EQ(strip->Count(), 42);
    EXPECT_LE(strip->MeasuredTabs() - before, 2 * 42);
    EXPECT_EQ(strip->ItemText(0), "Erster");
    EXPECT_EQ(strip->ItemText(1), "Bereich 0");
    EXPECT_EQ(strip->ItemTooltip(40), "Tipp 39");
    EXPECT_EQ(strip->ItemObject(40), &added[39]);
    EXPECT_EQ(strip->ItemObject(41), &last);
    EXPECT_EQ(strip->Selected(), 41);
    // The tabs have their real sizes and the selected one is in view.
    EXPECT_GT(bar->tabRect(20).width(), bar->tabRect(20).height());
    EXPECT_TRUE(bar->rect().intersects(bar->tabRect(41)));

    const int unchanged = strip->MeasuredTabs();
    for (int i = 0; i < 40; ++i)
        strip->SetItem(i + 1, items[static_cast<size_t>(i)].text,
                       items[static_cast<size_t>(i)].tooltip, -1, &added[i]);
    // Setting every item to what it already holds measures no tab.
    EXPECT_EQ(strip->MeasuredTabs(), unchanged);
    strip->SetItem(5, "Neu", "", -1, &added[4]);
    EXPECT_EQ(strip->ItemText(5), "Neu");
    // Changing one text measures again, within the same bound.
    EXPECT_GT(strip->MeasuredTabs(), unchanged);
    EXPECT_LE(strip->MeasuredTabs() - unchanged, 2 * 42);
}

TEST(GadgetFree, FreeingAParentFreesItsChildrenAndLaterCallsDoNothing)
{
    auto root = Panel::Create(nullptr, 0, 0, 300, 200, PanelStyle::Plain);
    auto panel = Panel::Create(root.get(), 0, 0, 100, 100, PanelStyle::Plain);
    auto edit = LineEdit::Create(panel.get(), 0, 0, 50, 20, "x");
    auto combo = ComboBox::Create(panel.get(), 0, 30, 50, 20);
    // Freeing the panel frees its children too. Later calls on freed gadgets do nothing: the text
    // stays empty, the combo gets no item, and Move and a second Free are ignored.
    panel->Free();
    EXPECT_TRUE(panel->IsFreed());
    EXPECT_TRUE(edit->IsFreed());
    edit->SetText("y");
    EXPECT_EQ(edit->Text(), "");
    combo->AddItem("a", nullptr);
    EXPECT_EQ(combo->Count(), 0);
    edit->Move(1, 1, 1, 1);
    panel->Free();
    // The freed children no longer follow their old parent.
    root->Move(0, 0, 500, 500);
    // The root's widget has no child widgets left, so the freed gadgets' widgets are gone.
    EXPECT_EQ(root->widget()->findChildren<QWidget*>().size(), 0);
}

TEST(GadgetIcons, IconStripHasOneSquareIconPerImageHeight)
{
    const TempDir dir;
    const std::string path = dir / "gui_icons.png";
    auto pixmap = platform::Pixmap::Create(80, 16);
    pixmap->Fill(0xFF102030u);
    ASSERT_TRUE(pixmap->SavePNG(path, 1));
    // The icon size is the image height of 16, and 80 / 16 gives 5 icons, numbered 0 to 4.
    auto strip = IconStrip::Load(path);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->Size(), 16);
    EXPECT_EQ(strip->Count(), 5);
    EXPECT_NE(strip->Icon(4), nullptr);
    EXPECT_EQ(strip->Icon(5), nullptr);
    EXPECT_EQ(strip->Icon(-1), nullptr);
    EXPECT_FALSE(IconStrip::Load(dir / "no_such_icons.png"));
    // Taller than wide holds no whole icon.
    auto tall = platform::Pixmap::Create(8, 16);
    ASSERT_TRUE(tall->SavePNG(path, 1));
    // An image 8 wide and 16 high holds no 16-pixel icon, so Load fails.
    EXPECT_FALSE(IconStrip::Load(path));
}

TEST(GadgetToolbar, WithoutIconsButtonsShowTheFirstLineOfTheirTooltip)
{
    auto window = Window::Create("T", 300, 200, 100, 100);
    const int clientBefore = window->ClientHeight();
    auto toolbar = Toolbar::Create(*window, nullptr, 193, 32);
    // The 32-pixel toolbar is taken from the window's client height.
    EXPECT_EQ(window->ClientHeight(), clientBefore - 32);
    toolbar->AddButton(0, "Neu\r\nErstellt etwas");
    toolbar->AddButton(1, "Öffnen");
    // Without an icon strip a button's text is its tooltip up to the first CRLF.
    EXPECT_EQ(toolbar->ButtonText(0), "Neu");
    EXPECT_EQ(toolbar->ButtonText(1), "Öffnen");
    toolbar->EnableButton(1, false);
    EXPECT_TRUE(toolbar->IsButtonEnabled(0));
    EXPECT_FALSE(toolbar->IsButtonEnabled(1));
    // An index with no button reports not enabled.
    EXPECT_FALSE(toolbar->IsButtonEnabled(2));
}

TEST(GadgetWindow, KeepsItsMinimumSizeAndItsTitle)
{
    // The last two numbers act as the minimum size, so moving the window to 100 x 100 keeps it at
    // 400 x 300. The title keeps its non-ASCII letter, and the window stays hidden until it is
    // shown.
    auto window = Window::Create("Fenster ü", 600, 500, 400, 300);
    EXPECT_EQ(window->Text(), "Fenster ü");
    EXPECT_FALSE(window->widget()->isVisible());
    window->Move(window->X(), window->Y(), 100, 100);
    EXPECT_EQ(window->Width(), 400);
    EXPECT_EQ(window->Height(), 300);
}
