#include "platform/gui/TabStrip.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>

#include "platform/Clock.h"
#include "platform/gui/GuiInternal.h"

namespace platform::gui {
namespace {

constexpr int kTabIconSize = 16;
// A selected tab this close to either end of a bar that holds only some of
// the items moves the bar's items along.
constexpr int kBarMargin = TabStrip::barTabs / 8;
// A scroll button held down repeats this often, 20 times a second, as the
// scroll bars of desktops do.
constexpr int kRepeatMillis = 50;
// Turns of the wheel this close after one another are one turn going on.
constexpr int64_t kWheelPauseMillis = 250;
// A turn of the wheel by one notch.
constexpr int kNotch = 120;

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
    // a plugin page adds a scope when it is selected. The strip's wheel
    // scrolls the tabs instead, where some are out of view.
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint delta = event->angleDelta();
        rest_ += delta.y() != 0 ? delta.y() : delta.x();
        const int notches = rest_ / kNotch;
        if (wheel && wheel(notches)) {
            rest_ -= notches * kNotch;
            event->accept();
            return;
        }
        rest_ = 0;
        event->ignore();
    }

public:
    // Set by the strip: takes a turn by that many notches (a touchpad's
    // part of one is none yet), or leaves it to the parent (false).
    std::function<bool(int notches)> wheel;

private:
    int rest_ = 0;
};

// Ctrl+PgDn and Ctrl+PgUp anywhere inside a strip: a key a gadget inside it
// leaves alone comes up to the strip, the innermost first.
class StripKeys : public QObject {
public:
    StripKeys(QWidget* outer, std::function<void(bool forward, bool repeated)> next)
        : QObject(outer), next_(std::move(next))
    {
        outer->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier ||
            (key->key() != Qt::Key_PageDown && key->key() != Qt::Key_PageUp))
            return false;
        next_(key->key() == Qt::Key_PageDown, key->isAutoRepeat());
        return true;
    }

private:
    std::function<void(bool, bool)> next_;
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

// The bar's own buttons that scroll it towards its start and its end, by the
// names the toolkit gives them; none where it has none.
struct ScrollButtons {
    QToolButton* back = nullptr;
    QToolButton* ahead = nullptr;
};

ScrollButtons ScrollButtonsOf(const QTabBar* bar)
{
    ScrollButtons buttons;
    if (!bar) return buttons;
    for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->objectName() == QLatin1String("ScrollLeftButton")) buttons.back = button;
        if (button->objectName() == QLatin1String("ScrollRightButton")) buttons.ahead = button;
    }
    return buttons;
}

// The part of the bar where its tabs are in view: its own buttons cover
// those beneath them.
QRect ViewOf(const QTabBar* bar)
{
    QRect view = bar->rect();
    const ScrollButtons buttons = ScrollButtonsOf(bar);
    for (const QToolButton* button : {buttons.back, buttons.ahead}) {
        if (!button || !button->isVisible()) continue;
        if (button->geometry().center().x() < view.center().x())
            view.setLeft(std::max(view.left(), button->geometry().right() + 1));
        else
            view.setRight(std::min(view.right(), button->geometry().left() - 1));
    }
    return view;
}

// Keeps the scroll buttons the user holds down held through the strip's
// own changes of the bar, and marks the changes as the strip's (scrolling):
// the toolkit lets go of a button it disables (as it does while the bar's
// tabs change, at their start or end), and the strip's own clicks let go
// of it too. A button held again repeats at once at its pace: its first
// repeat would otherwise wait as after a press. One left disabled (the bar
// has nothing more that way) is let go of: its hold is over (heldSince).
class KeepHeld {
public:
    KeepHeld(const ScrollButtons& buttons, bool& scrolling, int64_t& heldSince)
        : buttons_(buttons),
          back_(buttons.back && buttons.back->isDown()),
          ahead_(buttons.ahead && buttons.ahead->isDown()),
          scrolling_(scrolling),
          was_(scrolling),
          heldSince_(heldSince)
    {
        scrolling_ = true;
    }
    ~KeepHeld()
    {
        scrolling_ = was_;
        if (!Hold(buttons_.back, back_) || !Hold(buttons_.ahead, ahead_)) heldSince_ = -1;
    }
    KeepHeld(const KeepHeld&) = delete;
    KeepHeld& operator=(const KeepHeld&) = delete;

private:
    // False when the button was held and cannot be held again.
    static bool Hold(QToolButton* button, bool held)
    {
        if (!held || button->isDown()) return true;
        if (!button->isEnabled()) return false;
        const int delay = button->autoRepeatDelay();
        button->setAutoRepeatDelay(button->autoRepeatInterval());
        button->setDown(true);
        button->setAutoRepeatDelay(delay);
        return true;
    }

    ScrollButtons buttons_;
    bool back_;
    bool ahead_;
    bool& scrolling_;
    bool was_;
    int64_t& heldSince_;
};

// Keeps a scroll button of the bar enabled at the end of the bar's tabs
// while the strip has more items beyond them (more says so), so that a
// click there brings them in. A button the user holds goes on repeating.
class KeepEnabled : public QObject {
public:
    KeepEnabled(QToolButton* button, std::function<bool()> more)
        : QObject(button), button_(button), more_(std::move(more))
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Changed back once the bar's own change is done.
        if (watched == button_ && event->type() == QEvent::EnabledChange && !button_->isEnabled())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (button_->isEnabled() || !more_()) return;
                    button_->setEnabled(true);
                    // The toolkit forgot the button was held when it
                    // disabled it.
                    if ((QApplication::mouseButtons() & Qt::LeftButton) &&
                        button_->rect().contains(button_->mapFromGlobal(QCursor::pos())))
                        button_->setDown(true);
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    QToolButton* button_;
    std::function<bool()> more_;
};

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
        raw->Post(EVENT_GUI_ACTION, raw->ItemInBar(index));
        // Once the selection is handled: the bar's own handling of the
        // click or key is not yet done.
        QMetaObject::invokeMethod(
            bar, [raw] { raw->KeepSelectedInside(true); }, Qt::QueuedConnection);
    });
    // A click on a scroll button of the bar where the bar stands at that
    // end of its tabs brings the next items in. The bar's own handling of the
    // click (made with the bar, so it runs first) has scrolled by then, so
    // where it stood is looked at when the button goes down. The strip's own
    // clicks do nothing more. A button held down clicks again and again with
    // the button still down, between a release and a press of its own: the
    // time it has been held tells how far each click goes.
    const ScrollButtons buttons = ScrollButtonsOf(bar);
    for (QToolButton* button : {buttons.back, buttons.ahead}) {
        if (!button) continue;
        const bool forward = button == buttons.ahead;
        button->setAutoRepeatInterval(kRepeatMillis);
        QObject::connect(button, &QAbstractButton::pressed, [raw = strip.get(), forward] {
            if (raw->scrolling_) return;
            raw->atEnd_ = raw->AtEnd(forward);
            if (raw->heldSince_ < 0) raw->heldSince_ = MillisecsLong();
        });
        QObject::connect(button, &QAbstractButton::released, [raw = strip.get(), button] {
            if (!raw->scrolling_ && !button->isDown()) raw->heldSince_ = -1;
        });
        QObject::connect(
            button, &QAbstractButton::clicked, [raw = strip.get(), bar, button, forward] {
                if (raw->scrolling_) return;
                const int step = button->isDown() && raw->heldSince_ >= 0
                                     ? raw->StepAfter(MillisecsLong() - raw->heldSince_)
                                     : 1;
                if (step > 1) {
                    raw->atEnd_ = false;
                    QMetaObject::invokeMethod(
                        bar,
                        [raw, forward, step] { raw->ScrollBy((forward ? 1 : -1) * (step - 1)); },
                        Qt::QueuedConnection);
                    return;
                }
                if (!raw->atEnd_) return;
                raw->atEnd_ = false;
                QMetaObject::invokeMethod(
                    bar, [raw, forward] { raw->MoveOn(forward); }, Qt::QueuedConnection);
            });
        new KeepEnabled(button, [raw = strip.get(), forward] { return raw->MoreBeyond(forward); });
    }
    bar->wheel = [raw = strip.get()](int notches) { return raw->Wheel(notches); };
    new StripKeys(outer, [raw = strip.get()](bool forward, bool repeated) {
        raw->SelectNext(forward, repeated);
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
    // The window keeps its items; those pushed past its end go.
    if (index < first_) first_ += added;
    Changing changing(*this);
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
    if (was.tooltip != item.tooltip) bar->setTabToolTip(tab, TipText(item.tooltip));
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
    if (const int tab = TabOf(index); tab >= 0) SetTab(tab, item);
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
    // The item after the window's last fills its place, or the one before
    // its first at the end of the items.
    if (index < first_) --first_;
    Changing changing(*this);
    if (selected < 0) {
        Hold(first_, -1);
        return;
    }
    ShowSelected(selected);
}

void TabStrip::Select(int index)
{
    QTabBar* bar = Parts(widget()).bar;
    if (!bar || index < 0 || index >= Count()) return;
    if (!InWindow(index)) {
        Changing changing(*this);
        ShowSelected(index);
        return;
    }
    {
        QSignalBlocker quiet(bar);
        bar->setCurrentIndex(TabOf(index));
    }
    KeepSelectedInside(false);
}

int TabStrip::Selected() const
{
    QTabBar* bar = Parts(widget()).bar;
    return bar ? ItemInBar(bar->currentIndex()) : -1;
}

int TabStrip::ItemInBar(int tab) const
{
    return tab >= 0 && tab < static_cast<int>(held_.size()) ? held_[static_cast<size_t>(tab)] : -1;
}

int TabStrip::TabOf(int item) const
{
    const auto at = std::lower_bound(held_.begin(), held_.end(), item);
    return at != held_.end() && *at == item ? static_cast<int>(at - held_.begin()) : -1;
}

int TabStrip::WindowSize() const
{
    return std::min(barTabs, Count());
}

int TabStrip::FirstAround(int item) const
{
    return std::clamp(item - barTabs / 2, 0, std::max(Count() - barTabs, 0));
}

void TabStrip::ShowSelected(int selected)
{
    if (selected < 0 || selected >= Count()) return;
    Hold(InWindow(selected) ? first_ : FirstAround(selected), selected);
}

void TabStrip::Hold(int first, int selected)
{
    QTabBar* bar = Parts(widget()).bar;
    first_ = std::clamp(first, 0, std::max(Count() - barTabs, 0));
    std::vector<int> held;
    held.reserve(static_cast<size_t>(WindowSize()) + 2);
    if (selected >= 0 && selected < first_) held.push_back(selected);
    for (int item = first_; item < first_ + WindowSize(); ++item) held.push_back(item);
    if (selected >= first_ + WindowSize()) held.push_back(selected);
    if (Count() > 0 && held.back() != Count() - 1) held.push_back(Count() - 1);
    // The tabs there are reused, each changed only where it shows another.
    const int tabs = static_cast<int>(held.size());
    while (InBar() > tabs) RemoveTab(InBar() - 1);
    for (int tab = 0; tab < tabs; ++tab) {
        const Item& item = items_[static_cast<size_t>(held[static_cast<size_t>(tab)])];
        if (tab < InBar())
            SetTab(tab, item);
        else
            InsertTab(tab, item);
    }
    held_ = std::move(held);
    QSignalBlocker quiet(bar);
    if (const int tab = TabOf(selected); tab >= 0) bar->setCurrentIndex(tab);
}

void TabStrip::KeepSelectedInside(bool keepView)
{
    const int selected = Selected();
    if (Count() <= barTabs || selected < 0) return;
    const int last = first_ + WindowSize() - 1;
    const bool nearStart = selected - first_ < kBarMargin && first_ > 0;
    const bool nearEnd = last - selected < kBarMargin && last + 1 < Count();
    if (InWindow(selected) && !nearStart && !nearEnd) return;
    // The first of the window's items in view stays where it is, when it
    // stays in the bar.
    const int anchor = keepView ? FirstWindowItemInView() : -1;
    {
        Changing changing(*this);
        Hold(FirstAround(selected), selected);
    }
    if (anchor >= 0) ScrollTo(anchor, 0);
}

bool TabStrip::MoreBeyond(bool forward) const
{
    return Count() > barTabs && (forward ? first_ + WindowSize() < Count() : first_ > 0);
}

bool TabStrip::AtEnd(bool forward) const
{
    QTabBar* bar = Parts(widget()).bar;
    if (!bar || bar->count() == 0) return false;
    const QRect view = ViewOf(bar);
    return forward ? bar->tabRect(bar->count() - 1).right() <= view.right()
                   : bar->tabRect(0).left() >= view.left();
}

void TabStrip::MoveOn(bool forward)
{
    if (!MoreBeyond(forward)) return;
    // The first of the window's items in view stays where it is.
    const int anchor = FirstWindowItemInView();
    KeepHeld held(ScrollButtonsOf(Parts(widget()).bar), scrolling_, heldSince_);
    {
        Changing changing(*this);
        Hold(first_ + (forward ? 1 : -1) * WindowSize() / 2, Selected());
    }
    // The click that found the bar at its end then scrolls it by a tab, as
    // any other click does.
    ScrollTo(anchor, forward ? 1 : -1);
}

int TabStrip::StepAfter(int64_t heldMillis) const
{
    // One tab at a time for half a second, for a user who wants the next
    // few; then twice as many every 300 ms, which crosses 20 000 items in
    // about four seconds.
    constexpr int64_t kSteadyMillis = 500, kDoublingMillis = 300;
    const int most = std::max(1, Count() / 16);
    if (heldMillis < kSteadyMillis) return 1;
    const int64_t doublings = (heldMillis - kSteadyMillis) / kDoublingMillis;
    return doublings >= 30 ? most
                           : static_cast<int>(std::min<int64_t>(int64_t{1} << doublings, most));
}

int TabStrip::FirstWindowItemInView() const
{
    // The selected and the last item stand beside the window.
    const auto [firstInView, lastInView] = TabsInView();
    for (int tab = firstInView; tab >= 0 && tab <= lastInView; ++tab)
        if (InWindow(ItemInBar(tab))) return ItemInBar(tab);
    return -1;
}

void TabStrip::ScrollBy(int tabs)
{
    const int from = FirstWindowItemInView();
    if (from < 0 || tabs == 0) return;
    const int to = std::clamp(from + tabs, 0, Count() - 1);
    KeepHeld held(ScrollButtonsOf(Parts(widget()).bar), scrolling_, heldSince_);
    // The window holds the item the view goes to in its middle, where the
    // view would come near its start or see past its end.
    const bool nearStart = to - first_ < kBarMargin && first_ > 0;
    const bool nearEnd = first_ + WindowSize() - to < barTabs / 2 && MoreBeyond(true);
    if (!InWindow(to) || nearStart || nearEnd) {
        Changing changing(*this);
        Hold(FirstAround(to), Selected());
    }
    ScrollTo(to, 0);
}

bool TabStrip::Wheel(int notches)
{
    const ScrollButtons buttons = ScrollButtonsOf(Parts(widget()).bar);
    const bool outOfView =
        (buttons.ahead && buttons.ahead->isVisible()) || MoreBeyond(true) || MoreBeyond(false);
    if (!outOfView) return false;
    if (notches == 0) return true;
    const int64_t now = MillisecsLong();
    if (wheelLast_ < 0 || now - wheelLast_ > kWheelPauseMillis) wheelSince_ = now;
    wheelLast_ = now;
    // Turned away from the user, the wheel goes back, as a page goes up.
    ScrollBy(-notches * StepAfter(now - wheelSince_));
    return true;
}

void TabStrip::SelectNext(bool forward, bool repeated)
{
    const int places = Count() - (lastItemActs_ ? 1 : 0);
    if (places <= 0) return;
    int next = Selected() + (forward ? 1 : -1);
    if (next < 0 || next >= places) {
        // A key held down stops at the end; pressed again, it goes round.
        if (repeated) return;
        next = forward ? 0 : places - 1;
    }
    if (next == Selected()) return;
    Select(next);
    Post(EVENT_GUI_ACTION, next);
}

std::pair<int, int> TabStrip::TabsInView() const
{
    QTabBar* bar = Parts(widget()).bar;
    if (!bar || bar->count() == 0) return {-1, -1};
    const QRect view = ViewOf(bar);
    const int middle = view.center().y();
    int first = bar->tabAt(QPoint(view.left(), middle));
    int last = bar->tabAt(QPoint(view.right(), middle));
    // Past the last tab lies empty bar.
    if (last < 0) last = bar->count() - 1;
    if (first < 0) first = 0;
    return {first, last};
}

void TabStrip::ScrollTo(int item, int thenClicks)
{
    const int tab = TabOf(item);
    const ScrollButtons buttons = ScrollButtonsOf(Parts(widget()).bar);
    if (!buttons.back || !buttons.ahead) return;
    KeepHeld held(buttons, scrolling_, heldSince_);
    // Each click brings one more tab into view; the bar moves back to lay
    // the tab's start at the start of the view.
    for (int i = 0; tab >= 0 && i <= InBar() && TabsInView().first < tab; ++i)
        buttons.ahead->click();
    for (int i = 0; tab >= 0 && i <= InBar() && TabsInView().first > tab; ++i)
        buttons.back->click();
    for (int i = 0; i < std::abs(thenClicks); ++i)
        (thenClicks > 0 ? buttons.ahead : buttons.back)->click();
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
