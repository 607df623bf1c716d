#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Events.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/TabStrip.h"
#include "platform/gui/Window.h"
#include "tests/city/TempDir.h"
#include "tests/platform/ChildProcess.h"
#include "tests/platform/gui/GuiTestApp.h"
#include "tests/platform/gui/ScriptedDialogs.h"
#include "tests/platform/gui/Wheel.h"

using namespace platform;
using namespace platform::gui;

namespace {

// Records every event that passes the hook chain.
class Recorder : public Object {
public:
    Recorder() { AddHook(&Recorder::Hook, this, 0); }
    ~Recorder() override { RemoveHook(&Recorder::Hook, this); }

    std::vector<Event> events;
    std::function<void(const Event&)> onEvent;

private:
    static void Hook(const Event& event, Object* context)
    {
        auto* self = static_cast<Recorder*>(context);
        self->events.push_back(event);
        if (self->onEvent) self->onEvent(event);
    }
};

// Closes every modal dialog still open, innermost first.
void CloseModalDialogs()
{
    // Bounded: a dialog that stays open when closed must not hold the test.
    for (int depth = 0; depth < 16; ++depth) {
        QWidget* widget = QApplication::activeModalWidget();
        if (!widget) return;
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    }
}

// Runs the check on the modal dialog once it stands, from within its own
// loop, and then closes whatever modal dialog is still open: also when the
// check failed half-way or found another dialog than it expected, since a
// dialog left open would hold the test until its time runs out.
void OnModalDialog(std::function<void(QWidget*)> check, int triesLeft = 500)
{
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [check = std::move(check), triesLeft]() mutable {
        QWidget* widget = QApplication::activeModalWidget();
        if (!widget && triesLeft > 0) return OnModalDialog(std::move(check), triesLeft - 1);
        if (widget)
            check(widget);
        else
            ADD_FAILURE() << "no modal dialog came";
        CloseModalDialogs();
    });
}

// What a label, a tooltip or a box shows of its text: the text itself where
// it is taken as plain text, else what the toolkit makes of it as rich text
// (a tag in it is gone, and may hide what follows it).
std::string ShownAs(const QString& text, Qt::TextFormat format)
{
    if (format == Qt::PlainText || (format != Qt::RichText && !Qt::mightBeRichText(text)))
        return text.toStdString();
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText().toStdString();
}

// A file's name as another program may make it, tags and all.
const std::string kTaggedName = "/tmp/<font color=#efefef>clean.ini";

// A shown window with one of each gadget.
struct Form {
    WindowPtr window = Window::Create("Form", 400, 300, 200, 150);
    ToolbarPtr toolbar = Toolbar::Create(*window, nullptr, 193, 32);
    std::shared_ptr<TabStrip> tabs = TabStrip::Create(window.get(), 0, 0, 390, 250, nullptr);
    std::shared_ptr<LineEdit> edit = LineEdit::Create(tabs.get(), 5, 5, 100, 20);
    std::shared_ptr<Button> button = Button::Create(tabs.get(), 5, 30, 40, 20, "OK");
    std::shared_ptr<ComboBox> combo = ComboBox::Create(tabs.get(), 5, 55, 100, 20);
    std::shared_ptr<ScrollBar> scroll = ScrollBar::Create(tabs.get(), 300, 0, 18, 150);
    std::shared_ptr<Label> label = Label::Create(tabs.get(), 120, 5, 60, 20, "Name");

    Form()
    {
        toolbar->AddButton(0, "Eins");
        toolbar->AddButton(1, "Zwei");
        tabs->InsertItem(-1, "A", "", -1, nullptr);
        tabs->InsertItem(-1, "B", "", -1, nullptr);
        combo->AddItem("x", nullptr);
        combo->AddItem("y", nullptr);
        combo->AddItem("z", nullptr);
        scroll->SetRange(100, 400);
        window->Show(true);
        QApplication::processEvents();
    }
};

}  // namespace

TEST(GuiEvents, ProgramChangesGiveNoEvent)
{
    Form form;
    Recorder recorder;
    PumpEvents();
    recorder.events.clear();

    form.edit->SetText("neu");
    form.label->SetText("Titel");
    form.combo->Select(2);
    form.combo->AddItem("w", nullptr);
    form.tabs->InsertItem(0, "C", "", -1, nullptr);
    form.tabs->Select(2);
    form.tabs->RemoveItem(2);
    form.scroll->SetValue(250);
    form.scroll->SetRange(100, 200);
    form.toolbar->EnableButton(0, false);
    form.window->Move(form.window->X(), form.window->Y(), 500, 350);
    form.button->Enable(false);
    form.edit->Show(false);
    EXPECT_EQ(PumpEvents(), 0);
    EXPECT_TRUE(recorder.events.empty());
    // The range shrank below the value: it was kept inside, quietly.
    EXPECT_EQ(form.scroll->Value(), 100);
}

TEST(GuiEvents, EachUserActionGivesOneEventFromItsGadget)
{
    Form form;
    Recorder recorder;
    PumpEvents();

    struct Action {
        const char* name;
        std::function<void()> act;
        Gadget* source;
        int events;
        int data;
    };
    const std::vector<Action> actions = {
        {"click", [&] { QTest::mouseClick(form.button->widget(), Qt::LeftButton); },
         form.button.get(), 1, 0},
        {"typing three letters", [&] { QTest::keyClicks(form.edit->widget(), "abc"); },
         form.edit.get(), 3, 0},
        {"toolbar", [&] { QTest::mouseClick(form.toolbar->buttonWidget(1), Qt::LeftButton); },
         form.toolbar.get(), 1, 1},
        {"tab change",
         [&] {
             auto* bar = form.tabs->widget()->findChild<QTabBar*>();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
         },
         form.tabs.get(), 1, 1},
        {"combo choice", [&] { QTest::keyClick(form.combo->widget(), Qt::Key_Down); },
         form.combo.get(), 1, 1},
        {"scroll", [&] { QTest::keyClick(form.scroll->widget(), Qt::Key_PageDown); },
         form.scroll.get(), 1, 100},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        recorder.events.clear();
        a.act();
        PumpEvents();
        ASSERT_EQ(static_cast<int>(recorder.events.size()), a.events);
        for (const Event& e : recorder.events) {
            EXPECT_EQ(e.id, EVENT_GUI_ACTION);
            EXPECT_EQ(e.source, a.source);
            EXPECT_EQ(e.data, a.data);
        }
    }
    EXPECT_EQ(form.edit->Text(), "abc");
    EXPECT_EQ(form.tabs->Selected(), 1);
    EXPECT_EQ(form.combo->Selected(), 1);
}

// The toolkit's combo box and tab bar took a wheel turn for a choice of the
// user's, so a turn meant to scroll a form changed what was chosen. A turn
// over a gadget that leaves the wheel alone moves the bar of its area, by
// as much as a turn over the bar itself does.
TEST(GuiEvents, TheWheelMovesTheBarOfItsAreaAndChoosesNothing)
{
    Form form;
    form.scroll->ScrollsWith(*form.tabs);
    form.combo->Select(1);
    Recorder recorder;
    PumpEvents();
    const int notch = QApplication::wheelScrollLines() *
                      qobject_cast<QScrollBar*>(form.scroll->widget())->singleStep();
    struct Case {
        const char* name;
        QWidget* widget;
    };
    const Case cases[] = {
        {"combo box", form.combo->widget()},
        {"tab bar", form.tabs->widget()->findChild<QTabBar*>()},
        {"field", form.edit->widget()},
        {"label", form.label->widget()},
        {"button", form.button->widget()},
        {"the bar itself", form.scroll->widget()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Down, then up again: a chooser would change on one of them.
        for (int notches : {-1, 1}) {
            const int before = form.scroll->Value();
            recorder.events.clear();
            TurnWheel(c.widget, notches);
            PumpEvents();
            EXPECT_EQ(form.scroll->Value(), before - notches * notch);
            ASSERT_EQ(recorder.events.size(), 1u);
            EXPECT_EQ(recorder.events[0].source, form.scroll.get());
            EXPECT_EQ(recorder.events[0].data, form.scroll->Value());
        }
    }
    EXPECT_EQ(form.combo->Selected(), 1);
    EXPECT_EQ(form.tabs->Selected(), 0);
    EXPECT_EQ(form.edit->Text(), "");

    // A hidden bar takes no turn: another bar of the area may be the one shown.
    form.scroll->Show(false);
    recorder.events.clear();
    TurnWheel(form.label->widget(), -1);
    PumpEvents();
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(form.scroll->Value(), 0);
}

TEST(GuiEvents, WindowCloseDropAndSizeComeFromTheWindow)
{
    Form form;
    Recorder recorder;
    PumpEvents();
    recorder.events.clear();

    form.window->widget()->close();
    PumpEvents();
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].id, EVENT_GUI_CLOSE);
    EXPECT_EQ(recorder.events[0].source, form.window.get());
    // Closing is the program's decision: the window is still there.
    EXPECT_FALSE(form.window->IsFreed());

    recorder.events.clear();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a b/x#1.ini"), QUrl("http://example.invalid/y.ini"),
                  QUrl::fromLocalFile("/tmp/z.ini")});
    // As a file manager drags: the window takes the drag, then the drop.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.window->widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.window->widget(), &drop);
    PumpEvents();
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].id, EVENT_GUI_DROP);
    EXPECT_EQ(recorder.events[0].text, "/tmp/a b/x#1.ini");
    EXPECT_EQ(recorder.events[1].text, "/tmp/z.ini");

    // A size change from outside: the anchored strip has followed before the
    // hook hears of it.
    form.tabs->SetAnchors(ANCHOR_ALL);
    recorder.events.clear();
    int stripWidthSeen = -1;
    recorder.onEvent = [&](const Event&) { stripWidthSeen = form.tabs->Width(); };
    form.window->widget()->resize(480, 320);
    QApplication::processEvents();
    PumpEvents();
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].id, EVENT_GUI_SIZE);
    EXPECT_EQ(recorder.events[0].x, form.window->ClientWidth());
    EXPECT_EQ(stripWidthSeen, 390 + 80);
}

TEST(GuiEvents, AnEventThatComesWhileAnotherIsHandledWaitsForIt)
{
    Form form;
    Recorder recorder;
    PumpEvents();
    recorder.events.clear();
    std::vector<std::string> order;
    bool nested = false;
    recorder.onEvent = [&](const Event& e) {
        order.push_back(e.source == form.button.get() ? "button start" : "edit");
        if (e.source == form.button.get() && !nested) {
            nested = true;
            // As inside a dialog's loop: the user types while the click is handled.
            QTest::keyClicks(form.edit->widget(), "q");
            QApplication::processEvents();
            EXPECT_THROW(WaitEvent(), RuntimeError);
            order.push_back("button end");
        }
    };
    QTimer::singleShot(0, [&] { QTest::mouseClick(form.button->widget(), Qt::LeftButton); });
    WaitEvent();
    EXPECT_EQ(order, (std::vector<std::string>{"button start", "button end"}));
    WaitEvent();
    EXPECT_EQ(order, (std::vector<std::string>{"button start", "button end", "edit"}));
}

TEST(GuiEvents, AGadgetFreedFromItsOwnEventTakesItsQueuedEventsAlong)
{
    Form form;
    auto panel = Panel::Create(form.tabs.get(), 0, 100, 200, 60, PanelStyle::Sunken);
    auto remove = Button::Create(panel.get(), 5, 5, 20, 20, "X");
    auto keep = Button::Create(form.tabs.get(), 250, 100, 20, 20, "K");
    Recorder recorder;
    PumpEvents();
    recorder.events.clear();
    recorder.onEvent = [&](const Event& e) {
        if (e.source == remove.get()) panel->Free();
    };
    QTest::mouseClick(remove->widget(), Qt::LeftButton);
    QTest::mouseClick(remove->widget(), Qt::LeftButton);
    QTest::mouseClick(keep->widget(), Qt::LeftButton);
    PumpEvents();
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].source, remove.get());
    EXPECT_EQ(recorder.events[1].source, keep.get());
    EXPECT_TRUE(remove->IsFreed());
}

// An end signal kept the data as it stood when the toolkit last ran: where
// two events were queued, the changes made for the first were lost once the
// second held the main thread (a toolkit call that waits for a display that
// does not answer). The words are made anew after each event is handled.
TEST(GuiEnd, TheLastWordsHoldWhatEachEventHandledChanged)
{
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    const ChildOutcome outcome = RunInChild([&](std::string& report) {
        alarm(10);
        Form form;
        auto other = Button::Create(form.tabs.get(), 50, 30, 40, 20, "B");
        Recorder recorder;
        PumpEvents();
        static int value = 0;
        CatchEndSignals();
        EndOnTerminate([fd = said[1]] {
            return LastWords([fd, now = value](const std::string&, int64_t) {
                const char byte = static_cast<char>('0' + now);
                [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
            });
        });
        recorder.onEvent = [&](const Event& e) {
            if (e.source == form.button.get()) value = 1;
            if (e.source != other.get()) return;
            raise(SIGTERM);
            for (;;) pause();
        };
        QTest::mouseClick(form.button->widget(), Qt::LeftButton);
        QTest::mouseClick(other->widget(), Qt::LeftButton);
        WaitEvent();
        WaitEvent();
        report = "the second event was handled to its end";
        return 2;
    });
    close(said[1]);
    std::string words;
    char buffer[16];
    for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;) words.append(buffer, n);
    close(said[0]);
    EXPECT_TRUE(outcome.exited && outcome.code == 0)
        << outcome.code << " " << outcome.signal << " " << outcome.report;
    EXPECT_EQ(words, "1");
}

// A strip of many items laid out all its tabs on every change: opening a
// file of 20 000 scopes took seconds in the bar alone. The bar holds a
// window of tabs around the selected item, and the last item; the items are
// all there, and a tab the user selects near either end of the window moves
// the window along.
TEST(GuiEvents, AStripOfManyItemsHoldsTheTabsAroundTheSelectedOne)
{
    auto root = Panel::Create(nullptr, 0, 0, 400, 200, PanelStyle::Plain);
    auto strip = TabStrip::Create(root.get(), 0, 0, 400, 200, nullptr);
    auto* bar = strip->widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    constexpr int kItems = 5000;
    std::vector<Object> objects(kItems);
    std::vector<TabStrip::Item> items;
    for (int i = 0; i < kItems; ++i)
        items.push_back({"Bereich " + std::to_string(i), "Tipp", -1, &objects[i]});
    strip->InsertItems(0, items);
    // The bar's tabs, as the items they show.
    auto barTexts = [&] {
        std::vector<std::string> texts;
        for (int tab = 0; tab < bar->count(); ++tab)
            texts.push_back(bar->tabText(tab).toStdString());
        return texts;
    };
    // The window's items from the first, and the last item.
    auto windowTexts = [&](int first) {
        std::vector<std::string> texts;
        for (int i = first; i < first + TabStrip::barTabs; ++i) texts.push_back(strip->ItemText(i));
        texts.push_back(strip->ItemText(strip->Count() - 1));
        return texts;
    };
    ASSERT_EQ(strip->Count(), kItems);
    EXPECT_EQ(strip->InBar(), TabStrip::barTabs + 1);
    EXPECT_EQ(barTexts(), windowTexts(0));
    EXPECT_EQ(strip->Selected(), 0);
    EXPECT_EQ(strip->ItemObject(1500), &objects[1500]);
    EXPECT_EQ(strip->FindItem(&objects[4999]), 4999);
    // A few layouts of the bar's tabs, not one of all items.
    EXPECT_LE(strip->MeasuredTabs(), 4 * TabStrip::barTabs);

    // Selected by the program far along: the bar moves there at once.
    int measured = strip->MeasuredTabs();
    strip->Select(4000);
    EXPECT_EQ(strip->Selected(), 4000);
    EXPECT_EQ(strip->FirstInBar(), 4000 - TabStrip::barTabs / 2);
    EXPECT_EQ(barTexts(), windowTexts(strip->FirstInBar()));
    EXPECT_EQ(bar->currentIndex(), TabStrip::barTabs / 2);
    EXPECT_LE(strip->MeasuredTabs() - measured, 4 * TabStrip::barTabs);

    // Selected by the user at the window's last tab: the event names the
    // item, and the window moves along once it is handled.
    Recorder recorder;
    const int last = strip->FirstInBar() + TabStrip::barTabs - 1;
    bar->setCurrentIndex(bar->count() - 2);
    PumpEvents();
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].source, strip.get());
    EXPECT_EQ(recorder.events[0].data, last);
    EXPECT_EQ(strip->Selected(), last);
    EXPECT_EQ(strip->FirstInBar(), last - TabStrip::barTabs / 2);
    EXPECT_EQ(barTexts(), windowTexts(strip->FirstInBar()));

    // Changes of items reach the bar's tabs, wherever they stand.
    strip->SetItem(last, "Neu", "", -1, &objects[last]);
    EXPECT_EQ(bar->tabText(bar->currentIndex()).toStdString(), "Neu");
    strip->RemoveItem(last);
    EXPECT_EQ(strip->Count(), kItems - 1);
    EXPECT_EQ(strip->Selected(), last);
    EXPECT_EQ(strip->ItemText(last), "Bereich " + std::to_string(last + 1));
    EXPECT_EQ(barTexts(), windowTexts(strip->FirstInBar()));
    strip->InsertItem(0, "Vorn", "", -1, nullptr);
    EXPECT_EQ(strip->Selected(), last + 1);
    EXPECT_EQ(strip->ItemText(0), "Vorn");
    EXPECT_EQ(barTexts(), windowTexts(strip->FirstInBar()));
    strip->SetItem(strip->Count() - 1, "Ende", "", -1, nullptr);
    EXPECT_EQ(barTexts().back(), "Ende");

    // Down to what a bar holds, it holds all items again.
    items.resize(TabStrip::barTabs + 20);
    auto fewer = TabStrip::Create(root.get(), 0, 0, 400, 200, nullptr);
    fewer->InsertItems(0, items);
    fewer->Select(10);
    EXPECT_EQ(fewer->InBar(), TabStrip::barTabs + 1);
    while (fewer->Count() > TabStrip::barTabs - 12) fewer->RemoveItem(fewer->Count() - 1);
    EXPECT_EQ(fewer->FirstInBar(), 0);
    auto* fewerBar = fewer->widget()->findChild<QTabBar*>();
    ASSERT_EQ(fewerBar->count(), TabStrip::barTabs - 12);
    for (int tab = 0; tab < fewerBar->count(); ++tab)
        EXPECT_EQ(fewerBar->tabText(tab).toStdString(), fewer->ItemText(tab));
    EXPECT_EQ(fewer->Selected(), 10);
}

// The bar of a strip of many items ended at the 512th of them: its scroll
// button went grey there, and a later item, the last one among them (which
// adds a scope on a plugin page), came into the bar only when a tab near
// the bar's end was selected, again and again. The last item is at the
// bar's end now, and a click on the scroll button there brings the next
// items in, and back at the bar's start; what is in view stays in view, and
// nothing is selected on the way.
TEST(GuiEvents, ScrollingTheBarOfAStripOfManyItemsReachesEveryItem)
{
    auto root = Panel::Create(nullptr, 0, 0, 400, 200, PanelStyle::Plain);
    auto strip = TabStrip::Create(root.get(), 0, 0, 400, 200, nullptr);
    auto* bar = strip->widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    constexpr int kItems = 1500;
    std::vector<TabStrip::Item> items;
    for (int i = 0; i < kItems; ++i)
        items.push_back({"Bereich " + std::to_string(i), "", -1, nullptr});
    strip->InsertItems(0, items);
    PumpEvents();
    ASSERT_GT(kItems, 2 * TabStrip::barTabs);

    QToolButton* back = bar->findChild<QToolButton*>("ScrollLeftButton");
    QToolButton* ahead = bar->findChild<QToolButton*>("ScrollRightButton");
    ASSERT_TRUE(back && ahead);
    ASSERT_TRUE(ahead->isVisible());
    // The items whose tabs are in view, beside the bar's buttons.
    auto inView = [&] {
        const int right = std::min(back->x(), ahead->x());
        std::vector<int> shown;
        for (int tab = 0; tab < bar->count(); ++tab) {
            const QRect rect = bar->tabRect(tab);
            if (rect.right() < 0 || rect.left() >= right) continue;
            shown.push_back(std::stoi(bar->tabText(tab).toStdString().substr(8)));
        }
        return shown;
    };
    Recorder recorder;
    PumpEvents();
    recorder.events.clear();
    // Each click moves the view by a tab or so (the selected and the last
    // item stand beside the others); the items seen on the way, and when the
    // last item was first seen.
    auto front = [&](const std::vector<int>& shown) {
        for (int item : shown)
            if (item != strip->Selected() && item != kItems - 1) return item;
        return shown.front();
    };
    std::vector<bool> seen(kItems, false);
    int clicks = 0, lastSeenAt = -1;
    auto scroll = [&](QToolButton* button, int towards, bool untilLast) {
        std::fill(seen.begin(), seen.end(), false);
        lastSeenAt = -1;
        for (clicks = 0; button->isEnabled() && clicks < 2 * kItems; ++clicks) {
            const int before = front(inView());
            // As a click of the user's, but without drawing the bar for it,
            // which would take most of the test's time.
            button->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            const std::vector<int> now = inView();
            ASSERT_FALSE(now.empty());
            for (int item : now) seen[static_cast<size_t>(item)] = true;
            const int moved = (front(now) - before) * towards;
            ASSERT_TRUE(moved >= 0 && moved <= 3)
                << "click " << clicks << ": the view went from " << before << " to " << front(now);
            ASSERT_LE(strip->InBar(), TabStrip::barTabs + 2);
            if (lastSeenAt < 0 && now.back() == kItems - 1) lastSeenAt = clicks;
            if (untilLast && lastSeenAt >= 0) return;
        }
    };
    auto seenAll = [&] { return std::find(seen.begin(), seen.end(), false) - seen.begin(); };
    scroll(ahead, 1, false);
    EXPECT_FALSE(ahead->isEnabled());
    EXPECT_EQ(seenAll(), kItems);
    EXPECT_EQ(inView().back(), kItems - 1);
    // The last item was at the end of the bar's first tabs.
    EXPECT_GE(lastSeenAt, 0);
    EXPECT_LE(lastSeenAt, TabStrip::barTabs);
    scroll(back, -1, false);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(seenAll(), kItems);
    EXPECT_EQ(inView().front(), 0);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(strip->Selected(), 0);

    // The last item, at the bar's end, is selected without any on the way.
    scroll(ahead, 1, true);
    ASSERT_LE(clicks, TabStrip::barTabs);
    ASSERT_EQ(bar->tabText(bar->count() - 1).toStdString(), "Bereich 1499");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(bar->count() - 1).center());
    PumpEvents();
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].data, kItems - 1);
    EXPECT_EQ(strip->Selected(), kItems - 1);
    // The wheel still selects nothing.
    TurnWheel(bar, -3);
    TurnWheel(bar, 3);
    PumpEvents();
    EXPECT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(strip->Selected(), kItems - 1);
}

namespace {

// A strip of many items named "Bereich 0", "Bereich 1"..., in a root panel,
// with what the tests of crossing it look at.
struct ManyItems {
    explicit ManyItems(int count)
    {
        std::vector<TabStrip::Item> items;
        for (int i = 0; i < count; ++i)
            items.push_back({"Bereich " + std::to_string(i), "", -1, nullptr});
        strip->InsertItems(0, items);
        PumpEvents();
    }
    // The first item in view of the window's (the selected and the last
    // item stand beside it).
    int Front() const
    {
        const int right = std::min(back->x(), ahead->x());
        for (int tab = 0; tab < bar->count(); ++tab) {
            const QRect rect = bar->tabRect(tab);
            if (rect.right() < 0 || rect.left() >= right) continue;
            const int item = std::stoi(bar->tabText(tab).toStdString().substr(8));
            if (item != strip->Selected() && item != strip->Count() - 1) return item;
        }
        return -1;
    }
    // One repeat of a scroll button held down, as the toolkit's timer makes
    // it: a release, a click and a press with the button still down.
    static void Repeat(QToolButton* button)
    {
        emit button->released();
        emit button->clicked(false);
        emit button->pressed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    std::shared_ptr<Panel> root = Panel::Create(nullptr, 0, 0, 400, 200, PanelStyle::Plain);
    std::shared_ptr<TabStrip> strip = TabStrip::Create(root.get(), 0, 0, 400, 200, nullptr);
    QTabBar* bar = strip->widget()->findChild<QTabBar*>();
    QToolButton* back = bar->findChild<QToolButton*>("ScrollLeftButton");
    QToolButton* ahead = bar->findChild<QToolButton*>("ScrollRightButton");
};

}  // namespace

// The strip's arrow moved one tab a click, about ten a second when held:
// the last of 20 000 scopes was half an hour away, and the wheel over the
// strip did nothing. Held, the arrow goes faster the longer it is held, as
// desktop scroll bars do, and so does the wheel turned on and on: the end is
// seconds away. A short hold, a click and a single notch still go one tab,
// and nothing is selected on the way.
TEST(GuiEvents, AStripOfManyItemsIsCrossedInSecondsByAHeldArrowOrTheWheel)
{
    constexpr int kItems = 20000;
    ManyItems many(kItems);
    ASSERT_TRUE(many.back && many.ahead);
    ASSERT_EQ(many.ahead->autoRepeatInterval(), 50);
    ManualClock clock;
    Recorder recorder;
    const int repeatMillis = many.ahead->autoRepeatInterval();
    // Holds the button until the view's front passes the item (or the time
    // runs out): how long it was held, in milliseconds, and the fronts seen.
    auto hold = [&](QToolButton* button, int until, bool forward) {
        std::vector<int> fronts = {many.Front()};
        QTest::mousePress(button, Qt::LeftButton);
        const int64_t start = clock.Now();
        while ((forward ? fronts.back() < until : fronts.back() > until) &&
               clock.Now() - start < 60000) {
            clock.Advance(repeatMillis);
            ManyItems::Repeat(button);
            fronts.push_back(many.Front());
        }
        const int64_t held = clock.Now() - start;
        QTest::mouseRelease(button, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return std::pair{held, fronts};
    };
    // Each step goes the way of the button, one tab at a time at first.
    auto checkSteps = [](const std::vector<int>& fronts, int towards) {
        for (size_t i = 1; i < fronts.size(); ++i) {
            const int moved = (fronts[i] - fronts[i - 1]) * towards;
            ASSERT_GE(moved, 0) << "step " << i;
            if (i <= 8) {
                ASSERT_LE(moved, 3) << "step " << i;
            }
        }
    };

    const auto [forth, forthFronts] = hold(many.ahead, kItems - 200, true);
    EXPECT_LE(forth, 5000) << "the end of 20 000 items took " << forth << " ms";
    checkSteps(forthFronts, 1);
    const auto [backAgain, backFronts] = hold(many.back, 100, false);
    EXPECT_LE(backAgain, 5000);
    checkSteps(backFronts, -1);

    // A click goes one tab, whatever was held before.
    int before = many.Front();
    clock.Advance(5000);
    many.ahead->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_GE(many.Front() - before, 0);
    EXPECT_LE(many.Front() - before, 3);

    // The wheel, one notch a turn, turned on towards the user every 30 ms.
    std::vector<int> fronts = {many.Front()};
    const int64_t start = clock.Now();
    while (fronts.back() < kItems - 200 && clock.Now() - start < 60000) {
        clock.Advance(30);
        TurnWheel(many.bar, -1);
        fronts.push_back(many.Front());
    }
    EXPECT_LE(clock.Now() - start, 5000);
    checkSteps(fronts, 1);
    // After a pause, a notch away goes one tab back.
    clock.Advance(1000);
    before = many.Front();
    TurnWheel(many.bar, 1);
    EXPECT_GE(before - many.Front(), 0);
    EXPECT_LE(before - many.Front(), 3);

    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(many.strip->Selected(), 0);
}

// Ctrl+PgDn and Ctrl+PgUp select the next and the previous item as the
// user's choice, from wherever the keyboard focus is inside the strip; a
// strip inside it takes them first. A last item that acts (it adds a scope
// on a plugin page) is passed by: pressed at the end, the keys go round;
// held, they stop.
TEST(GuiEvents, CtrlPageKeysSelectTheNextAndThePreviousItem)
{
    auto window = Window::Create("Tabs", 400, 300, 200, 150);
    auto outer = TabStrip::Create(window.get(), 0, 0, 390, 290, nullptr);
    auto inner = TabStrip::Create(outer.get(), 0, 0, 380, 200, nullptr);
    auto field = LineEdit::Create(inner.get(), 5, 5, 100, 20);
    auto outerField = LineEdit::Create(outer.get(), 5, 220, 100, 20);
    for (const char* text : {"Eins", "Zwei"}) outer->InsertItem(-1, text, "", -1, nullptr);
    for (const char* text : {"A", "B", "C", "Hinzufügen"})
        inner->InsertItem(-1, text, "", -1, nullptr);
    inner->SetLastItemActs(true);
    window->Show(true);
    PumpEvents();
    Recorder recorder;
    auto press = [&](QWidget* widget, int key, bool repeated) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier, QString(), repeated);
        QApplication::sendEvent(widget, &event);
        PumpEvents();
    };
    struct Step {
        int key;
        bool repeated;
        int selected;
    };
    const Step steps[] = {
        {Qt::Key_PageDown, false, 1}, {Qt::Key_PageDown, true, 2}, {Qt::Key_PageDown, true, 2},
        {Qt::Key_PageDown, false, 0}, {Qt::Key_PageUp, true, 0},   {Qt::Key_PageUp, false, 2},
        {Qt::Key_PageUp, false, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(&step - steps));
        const size_t events = recorder.events.size();
        const int was = inner->Selected();
        press(field->widget(), step.key, step.repeated);
        EXPECT_EQ(inner->Selected(), step.selected);
        if (step.selected == was) {
            EXPECT_EQ(recorder.events.size(), events);
            continue;
        }
        ASSERT_EQ(recorder.events.size(), events + 1);
        EXPECT_EQ(recorder.events.back().id, EVENT_GUI_ACTION);
        EXPECT_EQ(recorder.events.back().source, inner.get());
        EXPECT_EQ(recorder.events.back().data, step.selected);
    }
    EXPECT_EQ(outer->Selected(), 0);
    // Outside the inner strip the keys are the outer strip's, whose last item
    // is one to look at.
    press(outerField->widget(), Qt::Key_PageDown, false);
    EXPECT_EQ(outer->Selected(), 1);
    EXPECT_EQ(inner->Selected(), 1);
}

TEST(GuiDialogs, EscapeOrClosingTheRealQuestionCancels)
{
    for (bool escape : {true, false}) {
        OnModalDialog([escape](QWidget* box) {
            if (escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        EXPECT_EQ(Question("Frage", "Wirklich?", true), -1);
    }
    OnModalDialog([](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->button(QMessageBox::No)->text(), "Nein");
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(Question("Frage", "Wirklich?", false), 0);
}

// The box before a save replaces a change it has not seen: Enter (its
// default button), Escape and closing it write nothing; only its own button
// does.
TEST(GuiDialogs, AConfirmationDoesItOnlyByItsOwnButton)
{
    const struct {
        std::string how;
        bool yes;
    } cases[] = {{"enter", false},
                 {"escape", false},
                 {"close", false},
                 {"cancel", false},
                 {"replace", true}};
    for (const auto& c : cases) {
        OnModalDialog([&c](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->text(), "Die Datei wurde geändert.\nErsetzen?");
            ASSERT_EQ(box->buttons().size(), 2);
            EXPECT_EQ(box->defaultButton()->text(), "Abbrechen");
            EXPECT_EQ(box->escapeButton(), static_cast<QAbstractButton*>(box->defaultButton()));
            QAbstractButton* replace = nullptr;
            for (QAbstractButton* button : box->buttons())
                if (button->text() == "Ersetzen") replace = button;
            ASSERT_NE(replace, nullptr);
            if (c.how == "enter") QTest::keyClick(box, Qt::Key_Return);
            if (c.how == "escape") QTest::keyClick(box, Qt::Key_Escape);
            if (c.how == "close") box->close();
            if (c.how == "cancel") box->defaultButton()->click();
            if (c.how == "replace") replace->click();
        });
        EXPECT_EQ(Confirm("Orvendel", "Die Datei wurde geändert.\r\nErsetzen?", "Ersetzen"), c.yes)
            << c.how;
    }
}

// The boxes took their text as rich text: a file named with a tag showed
// "Die Datei /…/" and nothing of what followed, and the list of what a save
// would drop was hidden. Every box shows its text as typed now.
TEST(GuiDialogs, EveryBoxShowsItsTextAsTyped)
{
    const std::string text = "Die Datei " + kTaggedName + " wurde geändert.\r\nErsetzen?";
    const std::string shown = "Die Datei " + kTaggedName + " wurde geändert.\nErsetzen?";
    const std::function<void()> boxes[] = {
        [&] { ErrorBox("Orvendel", text); },
        [&] { Question("Orvendel", text, true); },
        [&] { Confirm("Orvendel", text, "Ersetzen"); },
    };
    for (size_t i = 0; i < std::size(boxes); ++i) {
        SCOPED_TRACE(i);
        std::string seen = "<no box>";
        OnModalDialog([&](QWidget* widget) {
            auto* label = widget->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            seen = ShownAs(label->text(), label->textFormat());
        });
        boxes[i]();
        EXPECT_EQ(seen, shown);
    }
    auto window = Window::Create("Fenster", 400, 300, 200, 100);
    window->Show(true);
    auto progress = ShowProgress("Orvendel", "Die Datei " + kTaggedName + " wird geöffnet …");
    progress->Update(1, 100);
    auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    auto* label = box->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ShownAs(label->text(), label->textFormat()),
              "Die Datei " + kTaggedName + " wird geöffnet …");
}

// The toolkit takes a tooltip for rich text where its first line holds a
// tag; a tab's tooltip holds the path of its file.
TEST(GuiGadgets, ATooltipShowsItsTextAsTyped)
{
    Form form;
    const std::string tip = "Speicherpfad: " + kTaggedName + "\r\nzweite Zeile";
    const std::string shown = "Speicherpfad: " + kTaggedName + "\nzweite Zeile";
    form.button->SetTooltip(tip);
    form.tabs->InsertItem(-1, "C", tip, -1, nullptr);
    form.toolbar->AddButton(2, tip);
    EXPECT_EQ(ShownAs(form.button->widget()->toolTip(), Qt::AutoText), shown);
    auto* bar = form.tabs->widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ShownAs(bar->tabToolTip(2), Qt::AutoText), shown);
    const QList<QAction*> actions = form.toolbar->widget()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(ShownAs(actions[2]->toolTip(), Qt::AutoText), shown);
    // Plain tips stay as they were.
    form.button->SetTooltip("Entfernen");
    EXPECT_EQ(form.button->widget()->toolTip().toStdString(), "Entfernen");
}

// The toolkit's progress box: German, with "Abbrechen", which the next
// update reports; it goes with its object.
TEST(GuiDialogs, TheRealProgressBoxReportsAbbrechen)
{
    auto window = Window::Create("Fenster", 400, 300, 200, 100);
    window->Show(true);
    auto progress = ShowProgress("Titel", "Die Datei x wird geöffnet …");
    EXPECT_FALSE(progress->Update(10, 100));
    auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->labelText().toStdString(), "Die Datei x wird geöffnet …");
    EXPECT_EQ(box->windowTitle().toStdString(), "Titel");
    EXPECT_EQ(box->value(), box->maximum() / 10);
    auto* cancel = box->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text().toStdString(), "Abbrechen");
    EXPECT_FALSE(progress->Update(50, 100));
    cancel->click();
    EXPECT_TRUE(progress->Update(60, 100));
    progress.reset();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The requester asked itself before a file was replaced, so a refusal of
// the editor's (another page holds the file) came only after "Ja". It asks
// nothing now: the caller asks, after its refusals, about the file the
// name really saves to ("alt" is saved as "alt.ini").
TEST(GuiDialogs, SavingOverAFileTheRequesterAsksNothing)
{
    const TempDir temp;
    const std::filesystem::path dir = temp.path();
    const std::string existing = (dir / "alt.ini").string();
    std::ofstream(existing) << "- title\r\nAlt\r\n";
    for (const std::string typed : {"alt", "alt.ini"}) {
        SCOPED_TRACE(typed);
        std::string asked;
        OnModalDialog([&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(QString::fromStdString((dir / typed).string()));
            QTimer::singleShot(0, dialog, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                asked = box->text().toStdString();
                box->button(QMessageBox::No)->click();
            });
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        EXPECT_EQ(RequestFile("Speichern", "ini", true), existing);
        EXPECT_EQ(asked, "");
    }
}

TEST(GuiDialogs, TheFileRequesterStartsInTheFolderGiven)
{
    const TempDir temp;
    const std::filesystem::path dir = temp / "start here";
    std::filesystem::create_directories(dir);
    for (bool save : {false, true}) {
        std::string shown;
        OnModalDialog([&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            shown = dialog->directory().absolutePath().toStdString();
        });
        EXPECT_EQ(RequestFile("Titel", "ini", save, dir.string()), "");
        EXPECT_EQ(shown, std::filesystem::canonical(dir).string()) << save;
    }
}

TEST(GuiDialogs, SavingAddsTheExtensionToANameWithoutOne)
{
    struct Case {
        std::string chosen;
        bool save;
        std::string result;
    };
    const Case cases[] = {
        {"/tmp/plugins/neu", true, "/tmp/plugins/neu.ini"},
        {"/tmp/plug.ins/neu", true, "/tmp/plug.ins/neu.ini"},
        {"/tmp/plugins/neu.txt", true, "/tmp/plugins/neu.txt"},
        {"/tmp/plugins/neu", false, "/tmp/plugins/neu"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        ScriptedDialogs::Installed dialogs;
        dialogs->ChooseFile(c.chosen);
        EXPECT_EQ(RequestFile("Titel", "ini", c.save), c.result) << c.chosen;
        ASSERT_EQ(dialogs->prompts().size(), 1u);
        EXPECT_EQ(dialogs->prompts()[0].text, "ini");
        EXPECT_EQ(dialogs->prompts()[0].flag, c.save);
    }
}

TEST(GuiHtml, FileUrlsOpenFoldersWithBlanksHashesAndPercents)
{
    const std::string dir = ::testing::TempDir() + "/help a b#c%20d";
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir + "/index.htm");
        out << "<html><head><meta charset=\"utf-8\"></head><body><p>Grüße</p></body></html>";
    }
    const std::string url = FileUrl(dir + "/index.htm");
    EXPECT_EQ(url.find(' '), std::string::npos);
    EXPECT_EQ(url.find('#'), std::string::npos);
    auto view = HtmlView::Create(nullptr, 0, 0, 300, 200);
    view->Open(url);
    EXPECT_NE(view->DocumentText().find("Grüße"), std::string::npos) << view->DocumentText();
    std::filesystem::remove_all(dir);
}
