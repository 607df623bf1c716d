#include "platform/gui/Controls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

#include "platform/gui/Gui.h"
#include "platform/gui/GuiInternal.h"

namespace platform::gui {
namespace {

// A combo box that leaves the wheel to what holds it: the toolkit's own
// changes the choice under the pointer when a turn was meant to scroll the
// form, and the change passes for the user's choice.
class WheelFreeComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// Hands wheel turns that reach the watched area unused to a scroll bar,
// while the bar is seen. A child of the bar, so it goes with it.
class WheelToScrollBar : public QObject {
public:
    explicit WheelToScrollBar(QScrollBar* bar) : QObject(bar), bar_(bar) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !bar_->isVisible()) return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QWheelEvent onBar(QPointF(bar_->rect().center()), wheel->globalPosition(),
                          wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                          wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                          wheel->pointingDevice());
        QCoreApplication::sendEvent(bar_, &onBar);
        event->accept();
        return true;
    }

private:
    QScrollBar* bar_;
};

}  // namespace

std::shared_ptr<Panel> Panel::Create(Gadget* parent, int x, int y, int width, int height,
                                     PanelStyle style, const std::string& text)
{
    return Make(parent, x, y, width, height, style, text, true);
}

std::shared_ptr<Panel> Panel::CreateHidden(Gadget* parent, int x, int y, int width, int height,
                                           PanelStyle style, const std::string& text)
{
    return Make(parent, x, y, width, height, style, text, false);
}

std::shared_ptr<Panel> Panel::Make(Gadget* parent, int x, int y, int width, int height,
                                   PanelStyle style, const std::string& text, bool shown)
{
    std::shared_ptr<Panel> panel(new Panel);
    QWidget* outer = nullptr;
    QWidget* client = nullptr;
    switch (style) {
        case PanelStyle::Plain:
            outer = client = new QWidget(ParentWidget(parent));
            break;
        case PanelStyle::Sunken: {
            auto* frame = new QFrame(ParentWidget(parent));
            frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            frame->setAccessibleName(ToQ(text));
            outer = frame;
            client = new QWidget(frame);
            break;
        }
        case PanelStyle::Titled:
            outer = new QGroupBox(ToQ(text), ParentWidget(parent));
            client = new QWidget(outer);
            break;
    }
    panel->Attach(parent, outer, client, x, y, width, height);
    panel->Show(shown);
    return panel;
}

void Panel::PlaceClient()
{
    QWidget* outer = widget();
    QWidget* client = clientWidget();
    // The frame's or the title's room is the widget's contents margins.
    if (outer && client && client != outer) client->setGeometry(outer->contentsRect());
}

std::shared_ptr<Label> Label::Create(Gadget* parent, int x, int y, int width, int height,
                                     const std::string& text)
{
    std::shared_ptr<Label> label(new Label);
    auto* widget = new QLabel(ToQ(text), ParentWidget(parent));
    widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    widget->setTextFormat(Qt::PlainText);
    label->Attach(parent, widget, widget, x, y, width, height);
    widget->show();
    return label;
}

std::shared_ptr<LineEdit> LineEdit::Create(Gadget* parent, int x, int y, int width, int height,
                                           const std::string& text)
{
    std::shared_ptr<LineEdit> edit(new LineEdit);
    auto* widget = new QLineEdit(ParentWidget(parent));
    // Without a limit: the toolkit's default of 32767 characters would cut a
    // longer value read from a file, and the next save would lose its tail.
    widget->setMaxLength(std::numeric_limits<int>::max());
    widget->setText(ToQ(text));
    edit->text_ = std::make_shared<const std::string>(FromQ(widget->text()));
    // textEdited comes from the user only, setText gives none.
    QObject::connect(widget, &QLineEdit::textEdited,
                     [raw = edit.get()] { raw->Post(EVENT_GUI_ACTION); });
    // Each change the toolkit makes, inside its loop (a key typed, an undo),
    // as it comes: the event above is handled only later.
    QObject::connect(widget, &QLineEdit::textChanged, widget,
                     [raw = edit.get()](const QString& now) {
                         ChangingProgramData change;
                         raw->text_ = std::make_shared<const std::string>(FromQ(now));
                     });
    edit->Attach(parent, widget, widget, x, y, width, height);
    widget->show();
    return edit;
}

void LineEdit::SetText(const std::string& text)
{
    // The toolkit's signals are blocked meanwhile.
    Gadget::SetText(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget()))
        text_ = std::make_shared<const std::string>(FromQ(edit->text()));
}

void LineEdit::WidgetGone()
{
    ChangingProgramData change;
    text_ = NoText();
}

const std::shared_ptr<const std::string>& LineEdit::NoText()
{
    // Never destroyed: words made for an end may share it as the process ends.
    static const auto* none =
        new std::shared_ptr<const std::string>(std::make_shared<const std::string>());
    return *none;
}

std::shared_ptr<Button> Button::Create(Gadget* parent, int x, int y, int width, int height,
                                       const std::string& text)
{
    std::shared_ptr<Button> button(new Button);
    auto* widget = new QPushButton(ToQ(text), ParentWidget(parent));
    widget->setAutoDefault(false);
    QObject::connect(widget, &QPushButton::clicked,
                     [raw = button.get()] { raw->Post(EVENT_GUI_ACTION); });
    button->Attach(parent, widget, widget, x, y, width, height);
    widget->show();
    return button;
}

std::shared_ptr<ComboBox> ComboBox::Create(Gadget* parent, int x, int y, int width, int height)
{
    std::shared_ptr<ComboBox> combo(new ComboBox);
    auto* widget = new WheelFreeComboBox(ParentWidget(parent));
    // Not focused by the wheel either: a focused box takes the arrow keys.
    widget->setFocusPolicy(Qt::StrongFocus);
    // activated comes from the user's choice only, also of the item already shown.
    QObject::connect(widget, &QComboBox::activated,
                     [raw = combo.get()](int index) { raw->Post(EVENT_GUI_ACTION, index); });
    combo->Attach(parent, widget, widget, x, y, width, height);
    widget->show();
    return combo;
}

void ComboBox::AddItem(const std::string& text, Object* object)
{
    if (auto* combo = qobject_cast<QComboBox*>(widget())) {
        QSignalBlocker quiet(combo);
        combo->addItem(ToQ(text), QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    }
}

int ComboBox::Count() const
{
    auto* combo = qobject_cast<QComboBox*>(widget());
    return combo ? combo->count() : 0;
}

void ComboBox::Select(int index)
{
    auto* combo = qobject_cast<QComboBox*>(widget());
    if (!combo || index < 0 || index >= combo->count()) return;
    QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index);
}

int ComboBox::Selected() const
{
    auto* combo = qobject_cast<QComboBox*>(widget());
    return combo ? combo->currentIndex() : -1;
}

std::string ComboBox::ItemText(int index) const
{
    auto* combo = qobject_cast<QComboBox*>(widget());
    return combo ? FromQ(combo->itemText(index)) : "";
}

Object* ComboBox::ItemObject(int index) const
{
    auto* combo = qobject_cast<QComboBox*>(widget());
    if (!combo || index < 0 || index >= combo->count()) return nullptr;
    return reinterpret_cast<Object*>(combo->itemData(index).value<quintptr>());
}

std::shared_ptr<ScrollBar> ScrollBar::Create(Gadget* parent, int x, int y, int width, int height)
{
    std::shared_ptr<ScrollBar> scroll(new ScrollBar);
    auto* widget = new QScrollBar(Qt::Vertical, ParentWidget(parent));
    widget->setRange(0, 0);
    widget->setSingleStep(20);
    // The program's own changes run with the signals blocked, so every
    // change that gets through is the user's.
    QObject::connect(widget, &QScrollBar::valueChanged,
                     [raw = scroll.get()](int value) { raw->Post(EVENT_GUI_ACTION, value); });
    scroll->Attach(parent, widget, widget, x, y, width, height);
    widget->show();
    return scroll;
}

void ScrollBar::SetRange(int visible, int total)
{
    visible_ = std::max(0, visible);
    total_ = std::max(0, total);
    if (auto* bar = qobject_cast<QScrollBar*>(widget())) {
        QSignalBlocker quiet(bar);
        bar->setRange(0, std::max(0, total_ - visible_));
        bar->setPageStep(std::max(1, visible_));
    }
}

int ScrollBar::Value() const
{
    auto* bar = qobject_cast<QScrollBar*>(widget());
    return bar ? bar->value() : 0;
}

void ScrollBar::SetValue(int value)
{
    if (auto* bar = qobject_cast<QScrollBar*>(widget())) {
        QSignalBlocker quiet(bar);
        bar->setValue(value);
    }
}

void ScrollBar::ScrollsWith(Gadget& area)
{
    auto* bar = qobject_cast<QScrollBar*>(widget());
    if (bar && area.widget()) area.widget()->installEventFilter(new WheelToScrollBar(bar));
}

std::shared_ptr<HtmlView> HtmlView::Create(Gadget* parent, int x, int y, int width, int height)
{
    std::shared_ptr<HtmlView> view(new HtmlView);
    auto* widget = new QTextBrowser(ParentWidget(parent));
    widget->setOpenExternalLinks(true);
    view->Attach(parent, widget, widget, x, y, width, height);
    widget->show();
    return view;
}

void HtmlView::Open(const std::string& url)
{
    if (auto* browser = qobject_cast<QTextBrowser*>(widget()))
        browser->setSource(QUrl::fromEncoded(QByteArray::fromStdString(url)));
}

std::string HtmlView::Url() const
{
    auto* browser = qobject_cast<QTextBrowser*>(widget());
    return browser ? FromQ(browser->source().toString(QUrl::FullyEncoded)) : "";
}

std::string HtmlView::DocumentText() const
{
    auto* browser = qobject_cast<QTextBrowser*>(widget());
    return browser ? FromQ(browser->toPlainText()) : "";
}

}  // namespace platform::gui
