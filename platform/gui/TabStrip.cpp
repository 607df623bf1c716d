#include "platform/gui/TabStrip.h"

#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVariant>
#include <QWheelEvent>

#include "platform/gui/GuiInternal.h"

namespace platform::gui {
namespace {

constexpr int kTabIconSize = 16;

// What an item carries besides its text; the tooltip as given, since Qt
// shows it with other line ends.
struct ItemData {
    Object* object = nullptr;
    int icon = -1;
    std::string tooltip;
};

QVariant ToVariant(const ItemData& data)
{
    return QVariantList{QVariant::fromValue(reinterpret_cast<quintptr>(data.object)),
                        QVariant(data.icon), QVariant(ToQ(data.tooltip))};
}

ItemData FromVariant(const QVariant& value)
{
    const QVariantList list = value.toList();
    ItemData data;
    if (list.size() == 3) {
        data.object = reinterpret_cast<Object*>(list[0].value<quintptr>());
        data.icon = list[1].toInt();
        data.tooltip = FromQ(list[2].toString());
    }
    return data;
}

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

// What the item at the index carries; the defaults for an index outside the strip.
ItemData ItemAt(QTabBar* bar, int index)
{
    if (!bar || index < 0 || index >= bar->count()) return {};
    return FromVariant(bar->tabData(index));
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
    QObject::connect(bar, &QTabBar::currentChanged,
                     [raw = strip.get()](int index) { raw->Post(EVENT_GUI_ACTION, index); });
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
    QTabBar* bar = Parts(widget()).bar;
    return bar ? bar->count() : 0;
}

void TabStrip::InsertItem(int index, const std::string& text, const std::string& tooltip, int icon,
                          Object* object)
{
    QTabBar* bar = Parts(widget()).bar;
    if (!bar) return;
    QSignalBlocker quiet(bar);
    if (index < 0 || index > bar->count()) index = bar->count();
    bar->insertTab(index, ToQ(text));
    SetItem(index, text, tooltip, icon, object);
}

void TabStrip::InsertItems(int index, const std::vector<Item>& items)
{
    auto* bar = dynamic_cast<StripTabBar*>(Parts(widget()).bar);
    if (!bar || items.empty()) return;
    if (index < 0 || index > bar->count()) index = bar->count();
    const int first = index;
    bar->filling = true;
    for (const Item& item : items)
        InsertItem(index++, item.text, item.tooltip, item.icon, item.object);
    bar->filling = false;
    // Any change of a tab lays the bar out (a hidden one when next shown or
    // asked), now measuring every tab, and keeps the current tab in view.
    QSignalBlocker quiet(bar);
    bar->setTabText(first, bar->tabText(first));
}

void TabStrip::SetItem(int index, const std::string& text, const std::string& tooltip, int icon,
                       Object* object)
{
    QTabBar* bar = Parts(widget()).bar;
    if (!bar || index < 0 || index >= bar->count()) return;
    // Only what changes is passed on: a new text or icon lays out the bar.
    const bool carried = bar->tabData(index).isValid();
    const ItemData now = ItemAt(bar, index);
    QSignalBlocker quiet(bar);
    if (FromQ(bar->tabText(index)) != text) bar->setTabText(index, ToQ(text));
    if (!carried || now.tooltip != tooltip) bar->setTabToolTip(index, DisplayText(tooltip));
    if (now.icon != icon) {
        const QPixmap* pixmap = icons_ ? icons_->Icon(icon) : nullptr;
        bar->setTabIcon(index, pixmap ? QIcon(*pixmap) : QIcon());
    }
    if (!carried || now.object != object || now.icon != icon || now.tooltip != tooltip)
        bar->setTabData(index, ToVariant({object, icon, tooltip}));
}

void TabStrip::RemoveItem(int index)
{
    QTabBar* bar = Parts(widget()).bar;
    if (!bar || index < 0 || index >= bar->count()) return;
    QSignalBlocker quiet(bar);
    bar->removeTab(index);
}

void TabStrip::Select(int index)
{
    QTabBar* bar = Parts(widget()).bar;
    if (!bar || index < 0 || index >= bar->count()) return;
    QSignalBlocker quiet(bar);
    bar->setCurrentIndex(index);
}

int TabStrip::Selected() const
{
    QTabBar* bar = Parts(widget()).bar;
    return bar ? bar->currentIndex() : -1;
}

std::string TabStrip::ItemText(int index) const
{
    QTabBar* bar = Parts(widget()).bar;
    return bar ? FromQ(bar->tabText(index)) : "";
}

std::string TabStrip::ItemTooltip(int index) const
{
    return ItemAt(Parts(widget()).bar, index).tooltip;
}

int TabStrip::ItemIcon(int index) const
{
    return ItemAt(Parts(widget()).bar, index).icon;
}

Object* TabStrip::ItemObject(int index) const
{
    return ItemAt(Parts(widget()).bar, index).object;
}

int TabStrip::MeasuredTabs() const
{
    auto* bar = dynamic_cast<StripTabBar*>(Parts(widget()).bar);
    return bar ? bar->measured : 0;
}

int TabStrip::FindItem(const Object* object) const
{
    for (int i = 0; i < Count(); ++i)
        if (ItemObject(i) == object) return i;
    return -1;
}

}  // namespace platform::gui
