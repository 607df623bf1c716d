/*
 * Builds a top-level window and its toolbar from Qt widgets, and cuts a one-row icon image into
 * square pixmaps. WindowWidget passes Qt's resize, close and drop events to its Window, which
 * turns them into posted gadget events. Toolbar::Create puts a QToolBar into the window's top
 * widget, stores the bar and its height in the window, and moves the client area below it. Each
 * button click posts EVENT_GUI_ACTION with the index that AddButton returned for that button.
 */
#include "platform/gui/Window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "platform/Pixmap.h"
#include "platform/gui/GuiInternal.h"

namespace platform::gui {

std::shared_ptr<IconStrip> IconStrip::Load(const std::string& path)
{
    auto image = Pixmap::Load(path);
    // The image must hold at least one square icon. With the integer division below, a 100 x 32
    // image gives 3 icons and its last 4 columns are dropped.
    if (!image || image->Height() <= 0 || image->Width() < image->Height()) return nullptr;
    const int size = image->Height();
    QImage all(image->Width(), size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(all.scanLine(y));
        for (int x = 0; x < image->Width(); ++x) row[x] = image->ReadPixel(x, y);
    }
    std::shared_ptr<IconStrip> strip(new IconStrip);
    strip->size_ = size;
    for (int i = 0; i < image->Width() / size; ++i)
        strip->icons_.push_back(
            std::make_unique<QPixmap>(QPixmap::fromImage(all.copy(i * size, 0, size, size))));
    return strip;
}

IconStrip::~IconStrip() = default;

int IconStrip::Count() const
{
    return static_cast<int>(icons_.size());
}

const QPixmap* IconStrip::Icon(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    return icons_[static_cast<size_t>(index)].get();
}

// The native top-level widget; hands its window events to the gadget.
class WindowWidget : public QWidget {
public:
    explicit WindowWidget(Window* owner) : owner_(owner) { setAcceptDrops(true); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Every Qt resize is passed on, including sizes the program set itself; Window::Resized
        // filters those out.
        owner_->Resized(width(), height());
    }
    void closeEvent(QCloseEvent* event) override
    {
        // The program decides; it frees the window when it agrees.
        event->ignore();
        owner_->CloseRequested();
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // The drag is accepted only if at least one URL is a local file, so a drag with none never
        // reaches dropEvent.
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
    }
    void dropEvent(QDropEvent* event) override
    {
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) owner_->Dropped(FromQ(url.toLocalFile()));
        event->acceptProposedAction();
    }

private:
    Window* owner_;
};

std::shared_ptr<Window> Window::Create(const std::string& title, int width, int height,
                                       int minWidth, int minHeight)
{
    std::shared_ptr<Window> window(new Window);
    auto* outer = new WindowWidget(window.get());
    outer->setWindowTitle(ToQ(title));
    outer->setMinimumSize(minWidth, minHeight);
    auto* client = new QWidget(outer);
    int x = 0, y = 0;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window in the available area: an area 1920 wide starting at x = 0 and a
        // width of 800 give x = (1920 - 800) / 2 = 560. Without a primary screen the window stays
        // at (0, 0).
        x = area.x() + (area.width() - width) / 2;
        y = area.y() + (area.height() - height) / 2;
    }
    // Attached without a parent gadget; the outer widget is the frame, and the client widget is
    // the area that PlaceClient keeps below the toolbar.
    window->Attach(nullptr, outer, client, x, y, width, height);
    window->Show(false);
    return window;
}

Window::~Window()
{
    Free();
}

void Window::PlaceClient()
{
    QWidget* outer = widget();
    QWidget* client = clientWidget();
    if (!outer || !client) return;
    // toolbar_ holds a QPointer, so a bar that Qt has already deleted reads as null and the client
    // area takes the whole height.
    const int top = toolbar_ && *toolbar_ ? toolbarHeight_ : 0;
    if (top) (*toolbar_)->setGeometry(0, 0, outer->width(), top);
    // std::max keeps the client height at zero when the window is shorter than the toolbar.
    client->setGeometry(0, top, outer->width(), std::max(0, outer->height() - top));
}

void Window::Resized(int width, int height)
{
    // Qt also reports the sizes the program set, late for a hidden window:
    // only a size the gadget does not know yet is the user's.
    if (width == Width() && height == Height()) return;
    TakeSize(width, height);
    Post(EVENT_GUI_SIZE, 0, ClientWidth(), ClientHeight());
}

void Window::Dropped(const std::string& path)
{
    Post(EVENT_GUI_DROP, 0, 0, 0, path);
}

void Window::CloseRequested()
{
    Post(EVENT_GUI_CLOSE);
}

std::shared_ptr<Toolbar> Toolbar::Create(Window& window, const IconStripPtr& icons, int width,
                                         int height)
{
    std::shared_ptr<Toolbar> toolbar(new Toolbar);
    QWidget* outer = window.widget();
    auto* bar = new QToolBar(outer);
    bar->setMovable(false);
    bar->setFloatable(false);
    if (icons) {
        bar->setIconSize(QSize(icons->Size(), icons->Size()));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    bar->show();
    toolbar->icons_ = icons;
    // Not a child gadget: the bar lies outside the client area, above it.
    toolbar->Attach(nullptr, bar, bar, 0, 0, width, height);
    // Storing the bar and its height here is what makes PlaceClient reserve the band at the top.
    // Children are laid out again after the client area has moved.
    window.toolbar_ = std::make_unique<QPointer<QWidget>>(bar);
    window.toolbarHeight_ = height;
    window.PlaceClient();
    window.LayoutChildren();
    return toolbar;
}

int Toolbar::AddButton(int icon, const std::string& tooltip)
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    if (!bar) return -1;
    // The index is the button's position in buttons_; the click handler captures it by value.
    const int index = ButtonCount();
    const QString tip = DisplayText(tooltip);
    // The button's text is the first line of the display text, which shows when there is no icon.
    auto* action = new QAction(tip.section(QLatin1Char('\n'), 0, 0), bar);
    action->setToolTip(TipText(tooltip));
    const QPixmap* pixmap = icons_ ? icons_->Icon(icon) : nullptr;
    if (pixmap)
        action->setIcon(QIcon(*pixmap));
    else if (icons_) {
        // Text beside the others' icons for this one button.
        bar->addAction(action);
        // The action had to be added first so that its tool button exists and can be switched to
        // text only.
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // Avoids adding an action twice when the branch above has already added it.
    if (!bar->actions().contains(action)) bar->addAction(action);
    QObject::connect(action, &QAction::triggered, [this, index] { Post(EVENT_GUI_ACTION, index); });
    buttons_.push_back(action);
    return index;
}

void Toolbar::EnableButton(int index, bool enabled)
{
    // A freed toolbar ignores the call, as does an index outside the buttons.
    if (index < 0 || index >= ButtonCount() || IsFreed()) return;
    buttons_[static_cast<size_t>(index)]->setEnabled(enabled);
}

bool Toolbar::IsButtonEnabled(int index) const
{
    if (index < 0 || index >= ButtonCount() || IsFreed()) return false;
    return buttons_[static_cast<size_t>(index)]->isEnabled();
}

std::string Toolbar::ButtonText(int index) const
{
    if (index < 0 || index >= ButtonCount() || IsFreed()) return "";
    return FromQ(buttons_[static_cast<size_t>(index)]->text());
}

QWidget* Toolbar::buttonWidget(int index) const
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    if (!bar || index < 0 || index >= ButtonCount()) return nullptr;
    return bar->widgetForAction(buttons_[static_cast<size_t>(index)]);
}

}  // namespace platform::gui
