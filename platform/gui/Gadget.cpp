#include "platform/gui/Gadget.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextDocument>
#include <algorithm>
#include <optional>

#include "platform/gui/GuiInternal.h"

namespace platform::gui {
namespace {

// Whether showing or hiding the widget changes what a window on the screen
// shows: a window of its own, or a widget in a window that is seen.
bool ChangesWhatIsSeen(const QWidget& outer, bool shown)
{
    if (!shown) return outer.isVisible();
    const QWidget* parent = outer.parentWidget();
    return outer.isHidden() && (outer.isWindow() || (parent && parent->isVisible()));
}

}  // namespace

QString DisplayText(const std::string& utf8)
{
    QString text = ToQ(utf8);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString TipText(const std::string& utf8)
{
    const QString text = DisplayText(utf8);
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
}

Gadget::~Gadget()
{
    Free();
}

void Gadget::Attach(Gadget* parent, QWidget* outer, QWidget* client, int x, int y, int width,
                    int height)
{
    native_ = std::make_unique<Native>();
    native_->outer = outer;
    native_->client = client;
    // A gadget whose widget goes with its parent's takes its queued events along.
    native_->destroyed = QObject::connect(outer, &QObject::destroyed, [this] {
        DropEventsOf(this);
        WidgetGone();
    });
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    Move(x, y, width, height);
}

QWidget* Gadget::ParentWidget(Gadget* parent)
{
    return parent ? parent->clientWidget() : nullptr;
}

QWidget* Gadget::widget() const
{
    return native_ ? native_->outer.data() : nullptr;
}

QWidget* Gadget::clientWidget() const
{
    return native_ ? native_->client.data() : nullptr;
}

bool Gadget::IsFreed() const
{
    return widget() == nullptr;
}

void Gadget::Move(int x, int y, int width, int height)
{
    x_ = x;
    y_ = y;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    ApplyGeometry();
    TakeDistances();
}

void Gadget::ApplyGeometry()
{
    QWidget* outer = widget();
    if (!outer) return;
    outer->setGeometry(x_, y_, width_, height_);
    // A window keeps its minimum size whatever it was asked for.
    width_ = outer->width();
    height_ = outer->height();
    PlaceClient();
    LayoutChildren();
}

void Gadget::TakeSize(int width, int height)
{
    width_ = width;
    height_ = height;
    PlaceClient();
    LayoutChildren();
}

void Gadget::PlaceClient() {}

int Gadget::ClientWidth() const
{
    QWidget* client = clientWidget();
    return client ? client->width() : 0;
}

int Gadget::ClientHeight() const
{
    QWidget* client = clientWidget();
    return client ? client->height() : 0;
}

void Gadget::SetAnchors(int edges)
{
    anchors_ = edges & ANCHOR_ALL;
    TakeDistances();
}

void Gadget::TakeDistances()
{
    if (!parent_) return;
    right_ = parent_->ClientWidth() - (x_ + width_);
    bottom_ = parent_->ClientHeight() - (y_ + height_);
}

void Gadget::LayoutChildren()
{
    const int pw = ClientWidth();
    const int ph = ClientHeight();
    // A copy: a child never adds or removes siblings while it follows, but
    // the list must not be walked while it could change.
    const std::vector<Gadget*> children = children_;
    for (Gadget* c : children) {
        if ((c->anchors_ & (ANCHOR_RIGHT | ANCHOR_BOTTOM)) == 0) continue;
        if (c->anchors_ & ANCHOR_RIGHT) {
            if (c->anchors_ & ANCHOR_LEFT)
                c->width_ = std::max(0, pw - c->right_ - c->x_);
            else
                c->x_ = pw - c->right_ - c->width_;
        }
        if (c->anchors_ & ANCHOR_BOTTOM) {
            if (c->anchors_ & ANCHOR_TOP)
                c->height_ = std::max(0, ph - c->bottom_ - c->y_);
            else
                c->y_ = ph - c->bottom_ - c->height_;
        }
        c->ApplyGeometry();
    }
}

void Gadget::Show(bool shown)
{
    shown_ = shown;
    QWidget* outer = widget();
    if (!outer) return;
    // A widget that comes or goes under the pointer has the toolkit ask the
    // display where the pointer is, for the enter and leave it may owe, and
    // a window waits for the display as it is made, shown or hidden: a
    // display that does not answer holds the main thread there, and an end
    // signal keeps the edits without it meanwhile.
    std::optional<ToolkitRuns> toolkit;
    if (ChangesWhatIsSeen(*outer, shown)) toolkit.emplace();
    outer->setVisible(shown);
}

void Gadget::Enable(bool enabled)
{
    enabled_ = enabled;
    if (QWidget* outer = widget()) outer->setEnabled(enabled);
}

void Gadget::SetText(const std::string& text)
{
    QWidget* outer = widget();
    if (!outer) return;
    const QString q = ToQ(text);
    if (auto* label = qobject_cast<QLabel*>(outer))
        label->setText(q);
    else if (auto* edit = qobject_cast<QLineEdit*>(outer)) {
        // Nothing the program puts in is an edit of the user.
        QSignalBlocker quiet(edit);
        edit->setText(q);
    } else if (auto* button = qobject_cast<QAbstractButton*>(outer))
        button->setText(q);
    else if (auto* box = qobject_cast<QGroupBox*>(outer))
        box->setTitle(q);
    else if (outer->isWindow())
        outer->setWindowTitle(q);
}

std::string Gadget::Text() const
{
    QWidget* outer = widget();
    if (!outer) return "";
    if (auto* label = qobject_cast<QLabel*>(outer)) return FromQ(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(outer)) return FromQ(edit->text());
    if (auto* button = qobject_cast<QAbstractButton*>(outer)) return FromQ(button->text());
    if (auto* box = qobject_cast<QGroupBox*>(outer)) return FromQ(box->title());
    if (outer->isWindow()) return FromQ(outer->windowTitle());
    return "";
}

void Gadget::SetTooltip(const std::string& tooltip)
{
    tooltip_ = tooltip;
    if (QWidget* outer = widget()) outer->setToolTip(TipText(tooltip));
}

void Gadget::Post(int id, int data, int x, int y, const std::string& text)
{
    Event event;
    event.id = id;
    event.data = data;
    event.x = x;
    event.y = y;
    event.source = this;
    event.text = text;
    QueueEvent(event);
}

void Gadget::Detach()
{
    std::vector<Gadget*> children;
    children.swap(children_);
    for (Gadget* c : children) {
        c->parent_ = nullptr;
        c->Detach();
    }
    if (parent_) std::erase(parent_->children_, this);
    parent_ = nullptr;
    DropEventsOf(this);
    if (native_) QObject::disconnect(native_->destroyed);
    WidgetGone();
}

void Gadget::Free()
{
    Detach();
    if (!native_) return;
    {
        // Gone from a window on the screen, under the pointer, it has the
        // toolkit ask the display as Show does.
        std::optional<ToolkitRuns> toolkit;
        if (native_->outer && native_->outer->isVisible()) toolkit.emplace();
        // The children's widgets go with this one; their gadgets stay, freed.
        delete native_->outer.data();
    }
    native_.reset();
}

}  // namespace platform::gui
