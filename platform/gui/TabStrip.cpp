#include "platform/gui/TabStrip.h"

#include <algorithm>

#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabBar>
#include <QWheelEvent>

#include "platform/gui/GuiInternal.h"

namespace platform::gui {
namespace {

constexpr int kTabIconSize = 16;
// A selected tab this close to either end of a bar that holds only some of
// the items moves the bar's items along.
constexpr int kBarMargin = TabStrip::barTabs / 8;

// The bar of a strip. Qt lays out every tab again on each insertion (also
// in a hidden bar, which lays out when asked where the pointer is), measuring
// each tab's text and icon; while the strip is filled with many items at once
// those layouts take a fixed size instead, and one layout afterwards measures
// every tab once.
class StripTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;
    bool filling = false;
    // Tabs measured for a layout so far.
    mutable int measured = 0;

protected:
    QSize tabSizeHint(int index) const override
    {
        if (filling) return QSize(1, 1);
        ++measured;
        return QTabBar::tabSizeHint(index);
    }
    QSize minimumTabSizeHint(int index) const override
    {
        return filling ? QSize(1, 1) : QTabBar::minimumTabSizeHint(index);
    }
    // A tab changes by a click or the keyboard only: the toolkit's wheel
    // changes it under a pointer that meant to scroll, and the last tab of
    // a plugin page adds a scope when it is selected.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// The widgets of a strip: the bar on top, a framed pane below it, and the
// client area inside the pane's frame.
struct TabParts {
    QTabBar* bar;
    QFrame* pane;
};

TabParts Parts(QWidget* outer)
{
    return {outer ? outer->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr,
            outer ? outer->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly) : nullptr};
}

}  // namespace

std::shared_ptr<TabStrip> TabStrip::Create(Gadget* parent, int x, int y, int width, int height,
                                           const IconStripPtr& icons)
{
    std::shared_ptr<TabStrip> strip(new TabStrip);
    auto* outer = new QWidget(ParentWidget(parent));
    auto* bar = new StripTabBar(outer);
    bar->setExpanding(false);
    bar->setUsesScrollButtons(true);
    bar->setIconSize(QSize(kTabIconSize, kTabIconSize));
    auto* pane = new QFrame(outer);
    pane->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* client = new QWidget(pane);
    // The bar's height with a tab that has an icon, fixed so the client area
    // does not change size when the first item comes or the last one goes.
    {
        QPixmap sample(kTabIconSize, kTabIconSize);
        sample.fill(Qt::transparent);
        bar->addTab(QIcon(sample), QStringLiteral("Xg"));
        strip->barHeight_ = bar->sizeHint().height();
        bar->removeTab(0);
    }
    strip->icons_ = icons;
    QObject::connect(bar, &QTabBar::currentChanged, [raw = strip.get(), bar](int index) {
        raw->Post(EVENT_GUI_ACTION, raw->FirstInBar() + index);
        // Once the selection is handled: the bar's own handling of the
        // click or key is not yet done.
        QMetaObject::invokeMethod(
            bar, [raw] { raw->KeepSelectedInside(); }, Qt::QueuedConnection);
    });
    strip->Attach(parent, outer, client, x, y, width, height);
    outer->show();
    return strip;
}

void TabStrip::PlaceClient()
{
    auto [bar, pane] = Parts(widget());
    QWidget* client = clientWidget();
    if (!bar || !pane || !client) return;
    bar->setGeometry(0, 0, Width(), barHeight_);
    pane->setGeometry(0, barHeight_, Width(), std::max(0, Height() - barHeight_));
    client->setGeometry(pane->contentsRect());
}

int TabStrip::Count() const
{
    return static_cast<int>(items_.size());
}

int TabStrip::InBar() const
{
    QTabBar* bar = Parts(widget()).bar;
    return bar ? bar->count() : 0;
}

void TabStrip::InsertItem(int index, const std::string& text, const std::string& tooltip, int icon,
                          Object* object)
{
    InsertItems(index, {{text, tooltip, icon, object}});
}

// While the bar's tabs change, its layouts take a fixed size for each tab;
// at the end one layout measures every tab once. The program's changes
// give no event.
class TabStrip::Changing {
public:
    explicit Changing(TabStrip& strip)
        : strip_(strip),
          bar_(dynamic_cast<StripTabBar*>(Parts(strip.widget()).bar)),
          quiet_(bar_),
          changes_(strip.tabChanges_)
    {
        if (bar_) bar_->filling = true;
    }
    ~Changing()
    {
        if (!bar_) return;
        bar_->filling = false;
        // Any change of a tab lays the bar out (a hidden one when next shown
        // or asked), and keeps the current tab in view.
        if (strip_.tabChanges_ != changes_ && bar_->count() > 0)
            bar_->setTabText(0, bar_->tabText(0));
    }
    Changing(const Changing&) = delete;
    Changing& operator=(const Changing&) = delete;

private:
    TabStrip& strip_;
    StripTabBar* bar_;
    QSignalBlocker quiet_;
    int changes_;
};

void TabStrip::InsertItems(int index, const std::vector<Item>& items)
{
    QTabBar* bar = Parts(widget()).bar;
    if (!bar || items.empty()) return;
    const int count = Count();
    if (index < 0 || index > count) index = count;
    const int added = static_cast<int>(items.size());
    int selected = Selected();
    // The bar keeps the tab selected that was; the first item into an
    // empty strip is selected.
    if (selected < 0)
        selected = index;
    else if (index <= selected)
        selected += added;
    items_.insert(items_.begin() + index, items.begin(), items.end());
    Changing changing(*this);
    if (index < first_) {
        first_ += added;
    } else if (index <= first_ + InBar()) {
        // As many as the bar takes go in where they stand; the tabs pushed
        // past its end go.
        const int tab = index - first_;
        const int taken = std::min(added, barTabs - tab);
        for (int i = 0; i < taken; ++i) InsertTab(tab + i, items_[static_cast<size_t>(index + i)]);
        while (InBar() > barTabs) RemoveTab(InBar() - 1);
    }
    ShowSelected(selected);
}

void TabStrip::InsertTab(int tab, const Item& item)
{
    QTabBar* bar = Parts(widget()).bar;
    ++tabChanges_;
    bar->insertTab(tab, QString());
    shown_.insert(shown_.begin() + tab, Item{});
    SetTab(tab, item);
}

void TabStrip::RemoveTab(int tab)
{
    ++tabChanges_;
    Parts(widget()).bar->removeTab(tab);
    shown_.erase(shown_.begin() + tab);
}

void TabStrip::SetTab(int tab, const Item& item)
{
    QTabBar* bar = Parts(widget()).bar;
    QSignalBlocker quiet(bar);
    Item& was = shown_[static_cast<size_t>(tab)];
    // Only what changes is passed on: a new text or icon lays out the bar.
    // A new tab has no text, no tooltip and no icon.
    if (was.text != item.text || was.icon != item.icon) ++tabChanges_;
    if (was.text != item.text) bar->setTabText(tab, ToQ(item.text));
    if (was.tooltip != item.tooltip) bar->setTabToolTip(tab, DisplayText(item.tooltip));
    if (was.icon != item.icon) {
        const QPixmap* pixmap = icons_ ? icons_->Icon(item.icon) : nullptr;
        bar->setTabIcon(tab, pixmap ? QIcon(*pixmap) : QIcon());
    }
    was = item;
}

void TabStrip::SetItem(int index, const std::string& text, const std::string& tooltip, int icon,
                       Object* object)
{
    if (index < 0 || index >= Count()) return;
    Item& item = items_[static_cast<size_t>(index)];
    item = {text, tooltip, icon, object};
    const int tab = index - first_;
    if (tab >= 0 && tab < InBar()) SetTab(tab, item);
}

void TabStrip::RemoveItem(int index)
{
    QTabBar* bar = Parts(widget()).bar;
    if (!bar || index < 0 || index >= Count()) return;
    // As the bar does: the tab after the removed selected one is selected,
    // or the one before it when it was the last.
    int selected = Selected();
    items_.erase(items_.begin() + index);
    if (index < selected || selected >= Count()) --selected;
    Changing changing(*this);
    if (index < first_) {
        --first_;
    } else if (index < first_ + InBar()) {
        // The item after the bar's last fills its place, or the one before
        // its first at the end of the items.
        RemoveTab(index - first_);
        if (first_ + InBar() < Count()) {
            InsertTab(InBar(), items_[static_cast<size_t>(first_ + InBar())]);
        } else if (first_ > 0) {
            --first_;
            InsertTab(0, items_[static_cast<size_t>(first_)]);
        }
    }
    ShowSelected(selected);
}

void TabStrip::Select(int index)
{
    QTabBar* bar = Parts(widget()).bar;
    if (!bar || index < 0 || index >= Count()) return;
    if (index < first_ || index >= first_ + InBar()) {
        Changing changing(*this);
        ShowSelected(index);
        return;
    }
    {
        QSignalBlocker quiet(bar);
        bar->setCurrentIndex(index - first_);
    }
    KeepSelectedInside();
}

int TabStrip::Selected() const
{
    QTabBar* bar = Parts(widget()).bar;
    return bar && bar->currentIndex() >= 0 ? first_ + bar->currentIndex() : -1;
}

int TabStrip::FirstAround(int item) const
{
    return std::clamp(item - barTabs / 2, 0, std::max(Count() - barTabs, 0));
}

void TabStrip::ShowSelected(int selected)
{
    QTabBar* bar = Parts(widget()).bar;
    if (selected < 0 || selected >= Count()) return;
    if (selected < first_ || selected >= first_ + InBar()) FillBar(FirstAround(selected));
    QSignalBlocker quiet(bar);
    bar->setCurrentIndex(selected - first_);
}

void TabStrip::KeepSelectedInside()
{
    const int selected = Selected();
    if (Count() <= barTabs || selected < 0) return;
    const int tab = selected - first_;
    const bool nearStart = tab < kBarMargin && first_ > 0;
    const bool nearEnd = InBar() - 1 - tab < kBarMargin && first_ + InBar() < Count();
    if (!nearStart && !nearEnd) return;
    Changing changing(*this);
    FillBar(FirstAround(selected));
    ShowSelected(selected);
}

void TabStrip::FillBar(int first)
{
    // The tabs there are reused, each changed only where it shows another.
    const int tabs = std::min(barTabs, Count() - first);
    while (InBar() > tabs) RemoveTab(InBar() - 1);
    for (int tab = 0; tab < tabs; ++tab) {
        const Item& item = items_[static_cast<size_t>(first + tab)];
        if (tab < InBar())
            SetTab(tab, item);
        else
            InsertTab(tab, item);
    }
    first_ = first;
}

std::string TabStrip::ItemText(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].text : "";
}

std::string TabStrip::ItemTooltip(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].tooltip : "";
}

int TabStrip::ItemIcon(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].icon : -1;
}

Object* TabStrip::ItemObject(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].object : nullptr;
}

int TabStrip::MeasuredTabs() const
{
    auto* bar = dynamic_cast<StripTabBar*>(Parts(widget()).bar);
    return bar ? bar->measured : 0;
}

int TabStrip::FindItem(const Object* object) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].object == object) return static_cast<int>(i);
    return -1;
}

}  // namespace platform::gui
