#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/Clock.h"
#include "platform/Process.h"
#include "tests/editor/EditorFixture.h"
#include "tests/platform/ChildProcess.h"
#include "tests/platform/FullStreams.h"
#include "tests/platform/ProcessSignals.h"
#include "tests/platform/QueuedTime.h"
#include "tests/platform/XServer.h"

// An end signal (a logout, a service stop, Ctrl-C) keeps the unsaved edits
// in new files and ends the editor at once, whatever it was waiting for.
// The editor runs in a child: this test program started again in the role of
// the editor, which makes its edits through the page's own operations, since
// the offscreen platform takes no input from outside.

namespace {

constexpr const char* kRoleVariable = "QV_EDITOR_ROLE";
constexpr const char* kReadyVariable = "QV_EDITOR_READY_FD";

// A title in the head; the type "street" with a name and a price.
const std::string kDefinition =
    "Titel\ntitle\ntitle\n\n>street\nName\nname\nname\n\nPreis\nprice\nprice\n5\n<\n";
const std::string kPlugin =
    "- title\r\nT\r\n>\r\n- plugintyp\r\nstreet\r\n- name\r\nWeg\r\n- price\r\n3\r\n<\r\n";

// The file a save of kPlugin with the name changed writes, from UTF-8.
std::string SavedWithName(const std::string& name)
{
    return "- title\r\nT\r\n>\r\n- plugintyp\r\nstreet\r\n- name\r\n" +
           platform::Utf8ToLatin1(name) + "\r\n- price\r\n3\r\n<\r\n";
}

// ---- The child: the editor, driven by the steps in kRoleVariable, one per
// line: "home PATH" makes PATH the home folder, "user ID" makes the editor
// that user (before it starts), "open PATH" queues a file, "save" saves the
// current page (failing the role when it does not or asks anything),
// "savefails BYTES" saves it under a file size limit of BYTES (failing the
// role when that save writes the file; its error boxes go to standard error as
// "box: TEXT"), "load PATH" opens one once the editor stands (its boxes
// answered), "new" adds a page, "name TEXT" sets the name of the current
// page's first scope and "title TEXT" its title ("\n" and "\r" in TEXT stand
// for a line feed and a carriage return), "press N" clicks toolbar button N
// (the box or the file dialog it opens stays open), "opening PATH" opens a
// file once all else is done, right after "R" is written, and says "O" as it
// begins, "P" once its progress box shows and "D" once it is done; "saving"
// says "S" right after "R", saves the current page once an end signal has
// come and says "D" once it is done, and "saving temporary" or "saving piece"
// saves it right after "S" and holds that save as "hold 400" holds the main
// thread, where its new bytes are whole in a temporary, or once a piece of a
// write in place is written; "still" holds the editor's clock still, so that
// no stretch of work lets the toolkit run before it ends; "hold MS" says "H"
// right after "R" and keeps the main thread from the toolkit, as long work
// between its turns would, until an end signal has come and for MS
// milliseconds of its processor time after that; "spin MS"
// does the same inside the toolkit's loop, as the toolkit's own work does (a
// value of megabytes drawn), outside any change of the program's data, right
// after "type TEXT" types TEXT there as the user's keys into the field of the
// current page's first scope's name, if that step is given; "focus"
// gives the keyboard to the field of the current page's first scope's name in
// the active window, where the cursor blinks, as after typing (the window is
// drawn anew every half second). "fill BYTES" sets the price of the current
// page's last scope to BYTES letters "x" (a scope not shown: no widget takes
// the value); right after "R", "memory MIB" lets the process take MIB
// mebibytes more address space than it has (ulimit -v), "drop PATH" drops a
// file on the window (an open) and "click N" clicks toolbar button N, both
// handled in the loop. "pointer" moves the pointer over the middle of the
// window, as the user's mouse, until the toolkit has seen it come in. "then
// STEP" does one more step right after "R", while the display does not answer,
// and says "D" once it is done: "new" adds a page, "open PATH" opens a file,
// "scope N" chooses item N of the current page's strip, "type NAME" chooses
// the type in the current scope, "close" closes the current page as "Tab
// schließen" does; "stall PID" stops the X server of that process (it answers
// nothing from then on) and says "S" right before the step, "stall PID
// opening" inside the open instead, at the first show in the window once the
// page being opened holds the file's scopes. Once everything is done, any
// dialog stands and the focus and the pointer are where they were asked, it
// writes "R" to the descriptor in kReadyVariable and waits for events for
// ever, ended as the program's main ends it (out of memory: its line and code
// 255).

void Say(int fd, char what)
{
    [[maybe_unused]] ssize_t n = write(fd, &what, 1);
}

// The processor time the calling thread has used, in milliseconds.
int64_t ThreadProcessorMillis()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return int64_t{used.tv_sec} * 1000 + used.tv_nsec / 1000000;
}

// Whether SIGTERM has come: noted on the way to the editor's own handler,
// which then does what it always does.
std::atomic<bool> termSignalled{false};
struct sigaction editorsTermAction {};

void NoteTermSignal(int signal)
{
    termSignalled = true;
    if (editorsTermAction.sa_handler != SIG_DFL && editorsTermAction.sa_handler != SIG_IGN)
        editorsTermAction.sa_handler(signal);
}

void NoteTermSignalOnItsWay()
{
    sigaction(SIGTERM, nullptr, &editorsTermAction);
    struct sigaction noting = editorsTermAction;
    noting.sa_handler = NoteTermSignal;
    sigaction(SIGTERM, &noting, nullptr);
}

// Calls back at each show of a widget as the toolkit sends it, before that
// show has asked the display anything.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(std::function<void(QWidget&)> shown) : shown_(std::move(shown))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            shown_(*static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget&)> shown_;
};

// The "then" step, with the display stalled as "stall" asks (see the steps).
void DoWhileTheDisplayStalls(orvendel::TApplet& app, const std::string& then, pid_t server,
                             bool inTheOpen, int ready)
{
    const size_t blank = then.find(' ');
    const std::string step = then.substr(0, blank);
    const std::string argument = blank == std::string::npos ? "" : then.substr(blank + 1);
    auto page = std::dynamic_pointer_cast<orvendel::TPluginTab>(app.currentTab());
    ASSERT_TRUE(page);
    bool stalled = false;
    auto stall = [&] {
        stalled = true;
        ASSERT_TRUE(XServer::Stop(server)) << "Xvfb did not stop";
        Say(ready, 'S');
    };
    std::optional<ShowWatch> shows;
    if (inTheOpen) {
        shows.emplace([&](QWidget& widget) {
            auto opened = std::dynamic_pointer_cast<orvendel::TPluginTab>(app.tabs.back());
            // A new page's strip holds its own scope and "Hinzufügen".
            if (!stalled && opened && opened->tabber->Count() > 2 &&
                widget.window() == app.Window->widget())
                stall();
        });
    } else {
        stall();
    }
    if (step == "new") app.crateFile();
    if (step == "open") app.LoadFile(argument);
    if (step == "scope") {
        page->SelectItem(std::stoi(argument));
        page->updateTabber();
    }
    if (step == "type") page->CurrentTabGroup()->selectPluginTypeByText(argument);
    if (step == "close") app.CloseFile(page);
    Say(ready, 'D');
}

// The field of the current page's first scope's name; none without a page.
QWidget* NameField(orvendel::TApplet& app)
{
    auto page = std::dynamic_pointer_cast<orvendel::TPluginTab>(app.currentTab());
    if (!page) return nullptr;
    return page->getTabGroups().at(0)->currentPluginType()->textfields.at(0)->txtField->widget();
}

class EditorRole : public ::testing::Test {
    void TestBody() override
    {
        const int ready = std::atoi(std::getenv(kReadyVariable));
        fcntl(ready, F_SETFD, FD_CLOEXEC);
        std::vector<std::pair<std::string, std::string>> steps;
        std::istringstream lines(std::getenv(kRoleVariable));
        for (std::string line; std::getline(lines, line);) {
            const size_t blank = line.find(' ');
            std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);
            for (const auto& [escape, byte] : {std::pair{"\\n", "\n"}, std::pair{"\\r", "\r"}})
                for (size_t at; (at = argument.find(escape)) != std::string::npos;)
                    argument.replace(at, 2, byte);
            steps.emplace_back(line.substr(0, blank), argument);
        }
        orvendel::fileQueue.clear();
        std::optional<platform::ManualClock> still;
        for (const auto& [step, argument] : steps) {
            if (step == "still") still.emplace();
            if (step == "open") orvendel::TApplet::regFileToOpen(argument);
            if (step == "home") setenv("HOME", argument.c_str(), 1);
            if (step == "user") {
                const auto id = static_cast<uid_t>(std::stoul(argument));
                ASSERT_EQ(setgroups(0, nullptr), 0);
                ASSERT_EQ(setgid(id), 0);
                ASSERT_EQ(setuid(id), 0);
                // The leak check at the end reads this process, as its
                // owner may again.
                prctl(PR_SET_DUMPABLE, 1);
            }
        }
        orvendel::helpURL = platform::gui::FileUrl(platform::CurrentDir() + "/help/index.htm");
        auto app = orvendel::TApplet::Start();
        ASSERT_TRUE(app);
        bool dialog = false, focus = false, pointer = false, stallInTheOpen = false, saving = false;
        std::string savingHeldAt;
        std::string opening, then, typed;
        pid_t server = -1;
        int hold = 0, spin = 0;
        rlim_t memory = 0;
        std::vector<std::pair<std::string, std::string>> late;
        for (const auto& [step, argument] : steps) {
            if (step == "opening") opening = argument;
            if (step == "saving") {
                saving = true;
                savingHeldAt = argument;
            }
            if (step == "hold") hold = std::stoi(argument);
            if (step == "spin") spin = std::stoi(argument);
            if (step == "type") typed = argument;
            if (step == "focus") focus = true;
            if (step == "pointer") pointer = true;
            if (step == "then") then = argument;
            if (step == "stall") {
                server = static_cast<pid_t>(std::stol(argument));
                stallInTheOpen = argument.find(" opening") != std::string::npos;
            }
            if (step == "memory") memory = std::stoul(argument) << 20;
            if (step == "drop" || step == "click") late.emplace_back(step, argument);
            if (step == "fill") {
                auto page = std::dynamic_pointer_cast<orvendel::TPluginTab>(app->currentTab());
                ASSERT_TRUE(page);
                std::shared_ptr<orvendel::TPluginTabGroup> last;
                for (const auto& scope : page->getTabGroups())
                    if (scope) last = scope;
                ASSERT_TRUE(last);
                for (const auto& row : last->currentPluginType()->textfields)
                    if (row->param->saveName == "price")
                        row->SetValue(std::string(std::stoul(argument), 'x'));
            }
            if (step == "load") {
                ScriptedDialogs::Installed boxes;
                app->LoadFile(argument);
            }
            if (step == "new") app->crateFile();
            if (step == "save") {
                ScriptedDialogs::Installed boxes;
                auto page = std::dynamic_pointer_cast<orvendel::TPluginTab>(app->currentTab());
                ASSERT_TRUE(page);
                ASSERT_EQ(app->saveFile(page), 1) << ::testing::PrintToString(boxes->Errors());
            }
            if (step == "savefails") {
                ScriptedDialogs::Installed boxes;
                auto page = std::dynamic_pointer_cast<orvendel::TPluginTab>(app->currentTab());
                ASSERT_TRUE(page);
                // A write past the limit fails, as on a full disk, rather
                // than end the editor.
                struct sigaction ignore {
                }, before{};
                ignore.sa_handler = SIG_IGN;
                sigaction(SIGXFSZ, &ignore, &before);
                struct rlimit limit {};
                ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
                const rlim_t unlimited = limit.rlim_cur;
                limit.rlim_cur = std::stoul(argument);
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
                const int saved = app->saveFile(page);
                limit.rlim_cur = unlimited;
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
                sigaction(SIGXFSZ, &before, nullptr);
                ASSERT_EQ(saved, 0);
                for (const std::string& box : boxes->Errors())
                    std::fprintf(stderr, "box: %s\n", box.c_str());
            }
            if (step == "name" || step == "title") {
                auto page = std::dynamic_pointer_cast<orvendel::TPluginTab>(app->currentTab());
                ASSERT_TRUE(page);
                const auto& rows =
                    step == "title" ? page->headerInformations
                                    : page->getTabGroups().at(0)->currentPluginType()->textfields;
                for (const auto& row : rows)
                    if (row->param->saveName == step) row->SetValue(argument);
                ASSERT_TRUE(page->IsModified());
            }
            if (step == "press") {
                // Handled once the loop runs, as a click of the user's is.
                QTest::mouseClick(app->toolbar->buttonWidget(std::stoi(argument)), Qt::LeftButton);
                dialog = true;
            }
        }
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // The program's own work, called from inside the toolkit's loop.
            platform::gui::ChangingProgramData held;
            if (dialog && !QApplication::activeModalWidget()) return;
            if (focus) {
                QWidget* field = NameField(*app);
                ASSERT_TRUE(field);
                // The window gets the keyboard once the X server has shown it.
                if (!field->hasFocus()) {
                    field->activateWindow();
                    field->setFocus();
                    return;
                }
            }
            if (pointer) {
                QWidget* window = app->Window->widget();
                if (!window->underMouse()) {
                    QCursor::setPos(window->mapToGlobal(window->rect().center()));
                    return;
                }
            }
            watch.stop();
            Say(ready, 'R');
            if (memory > 0) {
                std::ifstream status("/proc/self/status");
                rlim_t size = 0;
                for (std::string line; std::getline(status, line);)
                    if (line.rfind("VmSize:", 0) == 0) size = std::stoul(line.substr(7)) << 10;
                struct rlimit limit {};
                ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
                limit.rlim_cur = std::min(size + memory, limit.rlim_max);
                ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
            }
            for (const auto& [step, argument] : late) {
                if (step == "click") {
                    QTest::mouseClick(app->toolbar->buttonWidget(std::stoi(argument)),
                                      Qt::LeftButton);
                    continue;
                }
                QMimeData mime;
                mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(argument))});
                QWidget* window = app->Window->widget();
                QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
                QApplication::sendEvent(window, &enter);
                QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
                QApplication::sendEvent(window, &drop);
            }
            if (!then.empty()) DoWhileTheDisplayStalls(*app, then, server, stallInTheOpen, ready);
            // Work takes processor time: on a busy machine it lasts longer
            // on the wall clock, as the hold does.
            const auto work = [ready](int millis) {
                NoteTermSignalOnItsWay();
                Say(ready, 'H');
                while (!termSignalled) {
                }
                const int64_t end = ThreadProcessorMillis() + millis;
                while (ThreadProcessorMillis() < end) {
                }
            };
            if (hold > 0) work(hold);
            if (spin > 0)
                QTimer::singleShot(0, qApp, [app, typed, work, spin] {
                    if (!typed.empty()) {
                        QWidget* field = NameField(*app);
                        ASSERT_TRUE(field);
                        QTest::keyClicks(field, QString::fromStdString(typed));
                    }
                    work(spin);
                });
            if (saving) {
                ScriptedDialogs::Installed boxes;
                auto page = std::dynamic_pointer_cast<orvendel::TPluginTab>(app->currentTab());
                ASSERT_TRUE(page);
                const auto heldAt = savingHeldAt == "temporary"
                                        ? platform::WriteMoment::TemporaryWritten
                                        : platform::WriteMoment::PieceWritten;
                const auto main = std::this_thread::get_id();
                bool waited = false;
                if (!savingHeldAt.empty())
                    platform::SetWriteMomentHookForTests([&](platform::WriteMoment moment) {
                        // Only the save's: the rescues are written by another thread.
                        if (moment != heldAt || waited || std::this_thread::get_id() != main)
                            return;
                        waited = true;
                        work(400);
                    });
                if (savingHeldAt.empty()) {
                    // The save begins once the signal has come, so that it
                    // meets the end however late a busy machine sends it.
                    NoteTermSignalOnItsWay();
                    Say(ready, 'S');
                    while (!termSignalled) {
                    }
                } else {
                    Say(ready, 'S');
                }
                ASSERT_EQ(app->saveFile(page), 1) << ::testing::PrintToString(boxes->Errors());
                Say(ready, 'D');
            }
            if (opening.empty()) return;
            // The toolkit runs between the pieces of the open.
            QTimer progress;
            QObject::connect(&progress, &QTimer::timeout, [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (widget->isVisible() && qobject_cast<QProgressDialog*>(widget)) {
                        Say(ready, 'P');
                        progress.stop();
                    }
            });
            progress.start(0);
            Say(ready, 'O');
            app->LoadFile(opening);
            Say(ready, 'D');
        });
        watch.start(10);
        if (platform::RunToTheEnd("Orvendel", [&] { return app->Main(); }) != 0) _exit(255);
        ADD_FAILURE() << "the editor's loop ended";
    }
};

[[maybe_unused]] const bool roleRegistered = [] {
    if (!std::getenv(kRoleVariable) || !std::getenv(kReadyVariable)) return false;
    ::testing::RegisterTest("EditorRole", "Run", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new EditorRole; });
    return true;
}();

// ---- The parent.

std::string Bytes(const std::string& path)
{
    auto bytes = platform::ReadWholeFile(path);
    return bytes ? *bytes : "<none>";
}

std::string SignalName(int signal)
{
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        default:
            return "signal " + std::to_string(signal);
    }
}

// This program started again as the editor in the folder (its working
// folder) with the steps and the variables given set; its standard error
// goes to a file, or to the descriptor given. A pipe whose writing end only
// the child holds tells when it is ready and, at its end of file, when it
// has ended, so the waits below need no fixed sleeps. Killed at the end of
// the test if it still runs.
class EditorChild {
public:
    EditorChild(const std::string& folder, const std::string& steps, int ignored = 0,
                int errorOutput = -1,
                const std::vector<std::pair<std::string, std::string>>& variables = {})
    {
        // Everything the child needs is made before fork: after it, only
        // calls that are safe in a copy of a process with threads.
        const std::string program = std::filesystem::read_symlink("/proc/self/exe");
        const std::string filter = "--gtest_filter=EditorRole.Run";
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        const std::string role = std::string(kRoleVariable) + "=" + steps;
        const std::string readyFd = std::string(kReadyVariable) + "=" + std::to_string(fds[1]);
        // A home folder that is not there, unless a step names one: a
        // rescue that the other folders do not take goes nowhere else.
        const std::string home = "HOME=" + logDir_ / "home";
        std::vector<std::string> environment = {role, readyFd, home};
        for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const auto given = [&](const std::string& name) {
                return text.rfind(name + "=", 0) == 0;
            };
            if (text.rfind(kRoleVariable, 0) != 0 && text.rfind(kReadyVariable, 0) != 0 &&
                !given("HOME") &&
                std::none_of(variables.begin(), variables.end(),
                             [&](const auto& variable) { return given(variable.first); }))
                environment.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()),
                        nullptr};
        const int out = open((logDir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const int err = open((logDir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        pid_ = fork();
        if (pid_ == 0) {
            // Ahead of other work, where the test may set that (as the
            // superuser): the second after an end signal runs on the wall
            // clock, and the lines that name the rescues are dropped once it
            // is used up, which a machine busy with other work would do.
            setpriority(PRIO_PROCESS, 0, -20);
            // The end signals as a fresh session has them, whatever this
            // test program was started with, but the one to be ignored.
            for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
                struct sigaction action {};
                action.sa_handler = signal == ignored ? SIG_IGN : SIG_DFL;
                sigaction(signal, &action, nullptr);
            }
            // A write beyond the file size limit ends it, as by default.
            struct sigaction fileTooLarge {};
            fileTooLarge.sa_handler = SIG_DFL;
            sigaction(SIGXFSZ, &fileTooLarge, nullptr);
            if (chdir(folder.c_str()) != 0) _exit(126);
            dup2(out, STDOUT_FILENO);
            dup2(errorOutput >= 0 ? errorOutput : err, STDERR_FILENO);
            // Kept open across exec; the role marks it close-on-exec again.
            const int flags = fcntl(fds[1], F_GETFD);
            fcntl(fds[1], F_SETFD, flags & ~FD_CLOEXEC);
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        close(fds[1]);
        close(out);
        close(err);
        pipe_ = fds[0];
    }
    ~EditorChild()
    {
        if (pid_ > 0 && status_ == -1) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (pipe_ >= 0) close(pipe_);
    }
    EditorChild(const EditorChild&) = delete;
    EditorChild& operator=(const EditorChild&) = delete;

    pid_t pid() const { return pid_; }

    // True once the editor has done its steps and stands waiting.
    bool WaitReady(std::chrono::seconds limit) { return WaitFor('R', limit); }
    // True once the editor has said what (see the role's steps), within the
    // limit.
    bool WaitFor(char what, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char byte = 0;
        while (pid_ > 0 && Read(&byte, deadline) == kByte) {
            said_ += byte;
            if (byte == what) return true;
        }
        return false;
    }
    // All the editor has said (see the role's steps) up to its end.
    const std::string& Said() const { return said_; }

    // Sends the signal and waits at most the limit for the end: the span
    // from the signal to the end, or nothing when the editor still runs.
    std::optional<QueuedSpan> SignalAndWait(int signal, std::chrono::seconds limit)
    {
        QueuedSpan span(pid_);
        const auto sent = std::chrono::steady_clock::now();
        kill(pid_, signal);
        char byte = 0;
        Outcome outcome;
        while ((outcome = Read(&byte, sent + limit)) == kByte) said_ += byte;
        if (outcome == kTimeout || !AwaitEnd(pid_, std::chrono::duration<double>(limit).count()))
            return std::nullopt;
        span.Stop();
        if (waitpid(pid_, &status_, 0) != pid_) return std::nullopt;
        return span;
    }

    // The exit code, or -1 when the editor ended otherwise or still runs.
    int ExitCode() const { return status_ != -1 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    // The signal that ended the editor, or 0.
    int EndSignal() const { return status_ != -1 && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

    std::string Errors() const { return Bytes(logDir_ / "stderr"); }
    // Both outputs, for a failure's message.
    std::string Output() const
    {
        return "standard output:\n" + Bytes(logDir_ / "stdout") + "\nstandard error:\n" + Errors();
    }

private:
    enum Outcome { kByte, kEnd, kTimeout };

    // One byte from the pipe, its end (the child's), or nothing by the deadline.
    Outcome Read(char* byte, std::chrono::steady_clock::time_point deadline)
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return kTimeout;
            struct pollfd wait = {pipe_, POLLIN, 0};
            if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
            const ssize_t n = read(pipe_, byte, 1);
            if (n < 0 && errno == EINTR) continue;
            return n == 1 ? kByte : kEnd;
        }
    }

    TempDir logDir_;
    std::string said_;
    pid_t pid_ = -1;
    int pipe_ = -1;
    int status_ = -1;
};

std::vector<std::string> Names(const std::string& folder)
{
    auto names = platform::ReadDir(folder);
    return names ? *names : std::vector<std::string>{};
}

// Far beyond what a start or an end takes, to tell slow from never on a
// machine loaded with other work, which draws both out on the wall clock.
constexpr auto kStartLimit = std::chrono::seconds(180);
constexpr auto kEndLimit = std::chrono::seconds(60);
// The editor promises its end within a second of the signal, and the
// release build keeps that with room to spare (the times are recorded
// below). The bounds hold the editor's own time (QueuedSpan): what a busy
// machine adds while it runs other work does not count against them. The
// sanitizer build is slower, and each rescue file is synced to the disk:
// one end there took 689 ms. So the check leaves room: a test that failed
// by chance would teach nothing.
constexpr auto kEndBound = std::chrono::seconds(3);
// Where the promise itself is what a test checks. The sanitizer build takes
// the signal up as soon, but all its work is several times slower (the
// rescue of a page, the end of the process): there the bound leaves half a
// second more.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kSecondOfTheSignal = std::chrono::milliseconds(1500);
#else
constexpr auto kSecondOfTheSignal = std::chrono::milliseconds(1000);
#endif

class TerminateSignal : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBytes(dir / "plugin_parameter.def", OnDisk(kDefinition));
        WriteBytes(dir / "a.ini", kPlugin);
    }

    // Starts the editor with the steps, sends the signal once it stands and
    // expects the end within the bound with exit code 0. The time it took is
    // recorded under the signal's name and the case's, if any.
    void EndBySignal(const std::string& steps, int signal, const std::string& name = "")
    {
        EditorChild editor(dir.path(), steps);
        ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
        End(editor, signal, name);
    }
    void End(EditorChild& editor, int signal, const std::string& name = "",
             std::chrono::milliseconds bound = kEndBound)
    {
        const auto took = editor.SignalAndWait(signal, kEndLimit);
        errors = editor.Errors();
        ASSERT_TRUE(took) << "still running " << kEndLimit.count() << " s after the signal\n"
                          << errors;
        EXPECT_LE(took->OwnMillis(), bound.count())
            << "ended " << took->Told() << " after the signal\n"
            << errors;
        EXPECT_EQ(editor.ExitCode(), 0)
            << (editor.EndSignal() ? "killed by " + SignalName(editor.EndSignal()) + "\n" : "")
            << errors;
        const std::string record = SignalName(signal) + (name.empty() ? "" : "_" + name);
        ::testing::Test::RecordProperty("ms_to_end_" + record, static_cast<int>(took->OwnMillis()));
        ::testing::Test::RecordProperty("ms_to_end_on_the_wall_clock_" + record,
                                        static_cast<int>(took->WallMillis()));
    }

    TempDir dir;
    std::string errors;
};

}  // namespace

TEST_F(TerminateSignal, EachEndSignalKeepsTheEditsBesideTheUntouchedFile)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        const std::string name = SignalName(signal);
        SCOPED_TRACE(name);
        std::filesystem::remove(dir / "a.ini.save");
        EndBySignal("open " + dir / "a.ini" + "\nname Straße", signal);
        EXPECT_EQ(Bytes(dir / "a.ini"), kPlugin);
        EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Straße"));
        auto reader = TPluginReader::read(dir / "a.ini.save");
        EXPECT_EQ(reader ? reader->GetField("name", 1, "") : "<unreadable>", "Straße");
        EXPECT_NE(errors.find(name + ": the unsaved changes of " + dir / "a.ini" + " are in " +
                              dir / "a.ini.save\n"),
                  std::string::npos)
            << errors;
    }
}

// A rescue cut short by a kill (here by the file size limit, whose signal
// ends the editor in the middle of the write) left a part of the edits
// under the final name, where it passed for all of them and took the name
// from the next rescue. The name now holds all of them or nothing. The
// hidden temporary the kill leaves, with a part of the edits, stayed for
// ever; the next rescue of that name removes it.
TEST_F(TerminateSignal, ARescueKilledWhileWritingLeavesNoPartUnderItsName)
{
    EditorChild editor(dir.path(), "open " + dir / "a.ini" + "\nname Neu");
    ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
    const rlim_t half = SavedWithName("Neu").size() / 2;
    const struct rlimit fileSize = {half, half};
    const struct rlimit noCore = {0, 0};
    ASSERT_EQ(prlimit(editor.pid(), RLIMIT_CORE, &noCore, nullptr), 0);
    ASSERT_EQ(prlimit(editor.pid(), RLIMIT_FSIZE, &fileSize, nullptr), 0);
    ASSERT_TRUE(editor.SignalAndWait(SIGTERM, kEndLimit)) << editor.Errors();
    ASSERT_EQ(editor.EndSignal(), SIGXFSZ) << editor.Output();
    EXPECT_EQ(Bytes(dir / "a.ini.save"), "<none>");
    std::vector<std::string> shown, hidden;
    for (const std::string& name : Names(dir.path()))
        (name[0] == '.' ? hidden : shown).push_back(name);
    EXPECT_EQ(shown, (std::vector<std::string>{"a.ini", "plugin_parameter.def"}));
    EXPECT_EQ(hidden, std::vector<std::string>{".a.ini.save.tmp" + std::to_string(editor.pid())});
    EXPECT_EQ(Bytes(dir / "a.ini"), kPlugin);

    // The next end's rescue takes the name as usual, and the temporary goes.
    EndBySignal("open " + dir / "a.ini" + "\nname Zwei", SIGTERM);
    EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Zwei"));
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"a.ini", "a.ini.save", "plugin_parameter.def"}));
}

// Also a dangling link counts as taken: following it would make a file
// elsewhere.
TEST_F(TerminateSignal, ARescueNeverReplacesWhatStandsUnderItsName)
{
    WriteBytes(dir / "a.ini.save", "older rescue");
    EndBySignal("open " + dir / "a.ini" + "\nname Eins", SIGTERM);
    EXPECT_EQ(Bytes(dir / "a.ini.save"), "older rescue");
    EXPECT_EQ(Bytes(dir / "a.ini.save.1"), SavedWithName("Eins"));

    std::filesystem::create_symlink(dir / "elsewhere", dir / "a.ini.save.2");
    EndBySignal("open " + dir / "a.ini" + "\nname Zwei", SIGTERM);
    EXPECT_EQ(Bytes(dir / "a.ini.save.1"), SavedWithName("Eins"));
    EXPECT_FALSE(platform::Exists(dir / "elsewhere"));
    EXPECT_EQ(Bytes(dir / "a.ini.save.3"), SavedWithName("Zwei"));
    EXPECT_EQ(Bytes(dir / "a.ini"), kPlugin);
}

// A new page nobody touched holds no edit either; today's question for a
// page never saved must not stop the end.
TEST_F(TerminateSignal, PagesWithoutChangesWriteNothing)
{
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(SignalName(signal));
        EndBySignal("open " + dir / "a.ini" + "\nnew", signal);
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.ini", "plugin_parameter.def"}));
        EXPECT_EQ(errors.find("unsaved"), std::string::npos) << errors;
    }
}

// A value with line breaks (a title pasted as "Zeile1", ">", "Zeile3") was
// rescued raw: its lines stood as lines of the file, the ">" opened a
// scope, and the rescue reopened with all its scopes badly nested. A value
// that is exactly "<" did the same. Such values are mended now, and the
// terminal says how.
TEST_F(TerminateSignal, ARescueReadsBackWholeWhateverItsValuesHold)
{
    struct Case {
        std::string file;
        std::string step;
        std::string key;
        int scope;
        std::string rescued;
        std::string said;
    };
    const Case cases[] = {
        {"lf.ini", "title Zeile1\\n>\\nZeile3", "title", 0, "Zeile1 > Zeile3",
         "the line breaks in the value of \"title\" in the head are blanks"},
        {"crlf.ini", "name Weg\\r\\n<\\r\\nEnde", "name", 1, "Weg < Ende",
         "the line breaks in the value of \"name\" in scope 1 are blanks"},
        {"marker.ini", "name <", "name", 1, "< ",
         "the value \"<\" of \"name\" in scope 1 is \"< \""},
    };
    std::string steps;
    for (const Case& c : cases) {
        WriteBytes(dir / c.file, kPlugin);
        steps += "load " + dir / c.file + "\n" + c.step + "\n";
    }
    EndBySignal(steps, SIGTERM);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Bytes(dir / c.file), kPlugin);
        auto reader = TPluginReader::read(dir / (c.file + ".save"));
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->CountScopes(), 1);
        EXPECT_EQ(reader->GetField(c.key, c.scope, "?"), c.rescued);
        EXPECT_EQ(reader->GetField("price", 1, "?"), "3");
        EXPECT_NE(errors.find(dir / c.file + " are in " + dir / c.file +
                              ".save; so that it reads back whole, " + c.said + "\n"),
                  std::string::npos)
            << errors;
    }
}

// A scope never shown is written straight from what the file gave it: one
// whose value is the "<" that ends it (a key without its value) is mended
// all the same, and one holding a character ISO 8859-1 lacks makes the
// rescue UTF-8.
TEST_F(TerminateSignal, AScopeNeverShownIsMendedAndKeptAsUtf8AsAnyOther)
{
    const std::string scopes =
        ">\r\n- plugintyp\r\nstreet\r\n- name\r\nWeg\r\n- price\r\n3\r\n<\r\n"
        ">\r\n- plugintyp\r\nstreet\r\n- name\r\nOffen\r\n- price\r\n<\r\n"
        ">\r\n- plugintyp\r\nstreet\r\n- name\r\nEuro \xE2\x82\xAC\r\n<\r\n";
    WriteBytes(dir / "mixed.ini", "- title\r\nT\r\n" + scopes);
    EndBySignal("load " + dir / "mixed.ini" + "\nname Neu", SIGTERM);
    EXPECT_NE(errors.find(dir / "mixed.ini" + " are in " + dir / "mixed.ini.save" +
                          " (as UTF-8: they hold characters ISO 8859-1 lacks); so that it reads "
                          "back whole, the value \"<\" of \"price\" in scope 2 is \"< \"\n"),
              std::string::npos)
        << errors;
    auto rescue = TPluginReader::read(dir / "mixed.ini.save");
    ASSERT_TRUE(rescue);
    ASSERT_EQ(rescue->CountScopes(), 3);
    EXPECT_EQ(rescue->GetField("name", 1, "?"), "Neu");
    EXPECT_EQ(rescue->GetField("name", 2, "?"), "Offen");
    EXPECT_EQ(rescue->GetField("price", 2, "?"), "< ");
    EXPECT_EQ(rescue->GetField("name", 3, "?"), "Euro €");
}

// A file whose name is 251 to 255 bytes long got no rescue: "name.save" is
// longer than a folder takes, beside the file and in the working folder
// alike ("File name too long ... are lost"). The rescue's name is cut
// short now, at the end of a whole character, and numbered as any; the
// stem is cut, so that the rescue of "x.ini" still ends in ".ini.save".
TEST_F(TerminateSignal, AFileWithANameTooLongForItsRescueGetsAShorterOne)
{
    std::string umlauts = "x";
    for (int i = 0; i < 127; ++i) umlauts += "ä";
    std::string umlautStem = "x";
    for (int i = 0; i < 125; ++i) umlautStem += "ä";
    const std::string taken = std::string(251, 'm') + ".ini";
    struct Case {
        std::string name;
        std::string rescue;
    };
    const Case cases[] = {
        {std::string(246, 'a') + ".ini", std::string(246, 'a') + ".ini.save"},
        {std::string(247, 'b') + ".ini", std::string(246, 'b') + ".ini.save"},
        {std::string(251, 'c') + ".ini", std::string(246, 'c') + ".ini.save"},
        // No extension: the name is cut at its end. Cut at 250 bytes, the
        // last "ä" would lose its second byte.
        {umlauts, umlauts.substr(0, 249) + ".save"},
        // The stem cut at 246 bytes would split an "ä" too.
        {umlautStem + ".ini", umlautStem.substr(0, 245) + ".ini.save"},
        // Its first name is taken: the number takes two bytes more.
        {taken, taken.substr(0, 244) + ".ini.save.1"},
    };
    WriteBytes(dir / (taken.substr(0, 246) + ".ini.save"), "older rescue");
    std::string steps;
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_LE(cases[i].rescue.size(), 255u);
        WriteBytes(dir / cases[i].name, kPlugin);
        steps += "load " + dir / cases[i].name + "\nname Weg " + std::to_string(i) + "\n";
    }
    EndBySignal(steps, SIGTERM);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + std::to_string(c.name.size()) + " bytes");
        EXPECT_EQ(Bytes(dir / c.name), kPlugin);
        EXPECT_EQ(Bytes(dir / c.rescue), SavedWithName("Weg " + std::to_string(i)));
        EXPECT_NE(errors.find(dir / c.name + " are in " + dir / c.rescue + "\n"), std::string::npos)
            << errors;
    }
    EXPECT_EQ(Bytes(dir / (taken.substr(0, 246) + ".ini.save")), "older rescue");
}

// Pages never saved go to the editor's working folder, in the order of
// their tabs.
TEST_F(TerminateSignal, PagesNeverSavedGoToUnbenanntInTheWorkingFolder)
{
    EndBySignal("new\nname Eins\nnew\nname Zwei", SIGTERM);
    auto first = TPluginReader::read(dir / "unbenannt.save");
    auto second = TPluginReader::read(dir / "unbenannt.save.1");
    ASSERT_TRUE(first && second) << errors;
    EXPECT_EQ(first->GetField("name", 1, ""), "Eins");
    EXPECT_EQ(second->GetField("name", 1, ""), "Zwei");
    EXPECT_NE(errors.find("SIGTERM: the unsaved changes of a page never saved are in " +
                          dir / "unbenannt.save\n"),
              std::string::npos)
        << errors;
}

// The save refuses a character ISO 8859-1 lacks; the rescue keeps it as
// UTF-8 behind a byte order mark, which the reader takes as UTF-8.
TEST_F(TerminateSignal, EditsBeyondIso8859_1AreKeptAsUtf8)
{
    EndBySignal("open " + dir / "a.ini" + "\nname Weg ☃", SIGTERM);
    const std::string rescue = Bytes(dir / "a.ini.save");
    EXPECT_EQ(rescue.substr(0, 3), "\xEF\xBB\xBF");
    auto reader = TPluginReader::read(dir / "a.ini.save");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetField("name", 1, ""), "Weg ☃");
    EXPECT_EQ(reader->GetField("title", 0, ""), "T");
    EXPECT_NE(errors.find("as UTF-8"), std::string::npos) << errors;
}

// The dialog's own loop runs when the signal comes: the question of
// "Tab schließen" for the edited page, and the file dialog of "Speichern
// unter...".
TEST_F(TerminateSignal, EndsAlsoWhileADialogIsOpen)
{
    for (int button : {kClose, kSaveAs}) {
        const std::string dialog = button == kClose ? "question" : "file_dialog";
        SCOPED_TRACE(dialog);
        std::filesystem::remove(dir / "a.ini.save");
        EndBySignal("open " + dir / "a.ini" + "\nname Neu\npress " + std::to_string(button),
                    SIGTERM, dialog);
        EXPECT_EQ(Bytes(dir / "a.ini"), kPlugin);
        EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Neu"));
    }
}

namespace {

// A plugin file of 63 MiB, more than a million lines: its open is seconds of
// work in the release build too.
std::string NearTheBound()
{
    std::string big = "- title\r\nViele\r\n";
    for (int k = 0; big.size() < (size_t{63} << 20); ++k)
        big += ">\r\n- plugintyp\r\nstreet\r\n- name\r\nWeg " + std::to_string(k) +
               "\r\n- price\r\n3\r\n<\r\n";
    return big;
}

}  // namespace

// Opening a file of many scopes held the signal until the file was open:
// 15 s for 20 000 scopes, past a logout's grace, so the SIGKILL after it
// lost the other pages' edits. Then the open let the toolkit run between
// its pieces, but not while it read the lines of the file: near the bound
// of 64 MiB that took 1.5 s, and a standard error nobody reads took its last
// half second after that. The signal is now taken up within a second from
// the open's start on, and while its progress shows: the open stops, the
// page being filled is not written, and the other page's edits are kept.
TEST_F(TerminateSignal, EndsWithinASecondOfTheSignalWhileAFileNearTheBoundOpens)
{
    const std::string big = NearTheBound();
    WriteBytes(dir / "big.ini", big);
    const std::string steps = "open " + dir / "a.ini" + "\nname Straße\nopening " + dir / "big.ini";
    for (const char moment : {'O', 'P'}) {
        for (const bool full : {false, true}) {
            const std::string name =
                std::string(moment == 'O' ? "at_its_start" : "progress_shown") +
                (full ? "_stderr_full" : "");
            SCOPED_TRACE(name);
            std::filesystem::remove(dir / "a.ini.save");
            TestPipe err;
            ASSERT_TRUE(err.ok());
            if (full) {
                ASSERT_TRUE(FillPipeFromItsReadingEnd(err.reading()));
            }
            EditorChild editor(dir.path(), steps, 0, full ? err.writing() : -1);
            err.CloseWriting();
            ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
            ASSERT_TRUE(editor.WaitFor(moment, kStartLimit)) << editor.Output();
            End(editor, SIGTERM, name, kSecondOfTheSignal);
            EXPECT_EQ(editor.Said().find('D'), std::string::npos)
                << "the file was open before the end: " << editor.Said();
            EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Straße"));
            EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.ini", "a.ini.save", "big.ini",
                                                                   "plugin_parameter.def"}));
        }
    }
    EXPECT_EQ(Bytes(dir / "big.ini"), big);
}

// An open let the toolkit run only every so often, and the signal waited for
// that turn: up to 100 ms at the open's start, and the whole open where no
// turn came. Each piece of the open looks for it now. Here the editor's clock
// stands still, so that no turn comes at all: the open stops all the same,
// the page being filled is not written, and the other page's edits are kept.
TEST_F(TerminateSignal, EachPieceOfAnOpenTakesTheSignalUpWithoutATurnOfTheToolkit)
{
    WriteBytes(dir / "big.ini", NearTheBound());
    EditorChild editor(
        dir.path(), "still\nopen " + dir / "a.ini" + "\nname Straße\nopening " + dir / "big.ini");
    ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
    ASSERT_TRUE(editor.WaitFor('O', kStartLimit)) << editor.Output();
    End(editor, SIGTERM, "no_turn", kSecondOfTheSignal);
    EXPECT_EQ(editor.Said().find('D'), std::string::npos)
        << "the file was open before the end: " << editor.Said();
    EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Straße"));
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"a.ini", "a.ini.save", "big.ini", "plugin_parameter.def"}));
}

// Big pages held the end past its second, and the line naming the rescue
// never came: the rescue made every page's lines, only to ask whether it
// had changed, and made them again, and a copy of them, for the page that
// had. A page near the bound with one edit took 2.5 s, one of 300 000 small
// scopes and no edit 1.2 s. A scope never shown now holds what was read,
// and is written as it was read: the file's keys, not the defaults of all
// the others, which read back as the same defaults.
TEST_F(TerminateSignal, BigPagesEndWithinTheSecondAndTheLineComes)
{
    // Every other scope of the edited page lacks the price (default 5).
    constexpr int kEdited = 40000, kUntouched = 150000;
    std::string edited = "- title\r\nViele\r\n", untouched = edited;
    for (int k = 1; k <= kEdited; ++k)
        edited += ">\r\n- plugintyp\r\nstreet\r\n- name\r\nWeg " + std::to_string(k) +
                  (k % 2 ? "\r\n- price\r\n3\r\n<\r\n" : "\r\n<\r\n");
    for (int k = 1; k <= kUntouched; ++k)
        untouched += ">\r\n- plugintyp\r\nstreet\r\n- name\r\nW" + std::to_string(k) + "\r\n<\r\n";
    WriteBytes(dir / "edited.ini", edited);
    WriteBytes(dir / "untouched.ini", untouched);
    EditorChild editor(dir.path(), "open " + dir / "untouched.ini" + "\nopen " +
                                       dir / "edited.ini" + "\nname Neu");
    ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
    End(editor, SIGTERM, "big_pages", kSecondOfTheSignal);
    EXPECT_NE(errors.find("SIGTERM: the unsaved changes of " + dir / "edited.ini" + " are in " +
                          dir / "edited.ini.save\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"a.ini", "edited.ini", "edited.ini.save",
                                        "plugin_parameter.def", "untouched.ini"}));
    auto rescue = TPluginReader::read(dir / "edited.ini.save");
    ASSERT_TRUE(rescue);
    ASSERT_EQ(rescue->CountScopes(), kEdited);
    // The scope edited was shown: all its rows. The others hold what the
    // file gave them.
    EXPECT_EQ(rescue->GetField("name", 1, "?"), "Neu");
    EXPECT_EQ(rescue->GetField("price", 1, "?"), "3");
    EXPECT_EQ(rescue->GetField("name", 2, "?"), "Weg 2");
    EXPECT_EQ(rescue->GetField("price", 2, "none"), "none");
    EXPECT_EQ(rescue->GetField("price", kEdited - 1, "?"), "3");
    EXPECT_EQ(rescue->GetField("name", kEdited, "?"), "Weg " + std::to_string(kEdited));
    EXPECT_EQ(Bytes(dir / "edited.ini"), edited);
}

// The second was counted from when the editor took the signal up, not from
// the signal: where long work held the main thread, the last wait for a
// standard error nobody reads came on top of it, and the end came past the
// second. It is counted from the signal now, and the end does not wait for
// the work: it comes within the second, the wait for standard error
// included. The work takes the editor's processor for 900 ms after the
// signal has come.
TEST_F(TerminateSignal, TheSecondIsCountedFromTheSignalNotFromWhenItIsTakenUp)
{
    constexpr auto kHold = std::chrono::milliseconds(900);
    TestPipe err;
    ASSERT_TRUE(err.ok());
    ASSERT_TRUE(FillPipeFromItsReadingEnd(err.reading()));
    EditorChild editor(
        dir.path(), "open " + dir / "a.ini" + "\nname Neu\nhold " + std::to_string(kHold.count()),
        0, err.writing());
    err.CloseWriting();
    ASSERT_TRUE(editor.WaitFor('H', kStartLimit)) << editor.Output();
    End(editor, SIGTERM, "held", kSecondOfTheSignal);
    EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Neu"));
    EXPECT_EQ(Bytes(dir / "a.ini"), kPlugin);
}

// An end signal during a long save waited for the save: a page with a value
// of 60 MiB took 1.7 s, and where that page's rescue took the rest of the
// second, standard error said nothing of the rescue of another page, which
// was written. The end comes within the second now, wherever the save is:
// every page's edits are kept and named, and the save is finished or
// undone, never cut, leaving no temporary behind. The save is one that
// takes long of itself, or one held where its new bytes are whole in a
// temporary, or half-way through a write in place (of a file of two names).
TEST_F(TerminateSignal, ASaveThatTheEndMeetsIsFinishedOrUndoneAndEveryPageIsKept)
{
    const std::string first =
        ">\r\n- plugintyp\r\nstreet\r\n- name\r\nEins\r\n- price\r\n3\r\n<\r\n";
    const std::string old = "- title\r\nB\r\n" + first +
                            ">\r\n- plugintyp\r\nstreet\r\n- name\r\nZwei\r\n- price\r\n3\r\n<\r\n";
    // The long save takes longer than the quarter of a second the main
    // thread has to take the signal up, and the rescue of its page fits the
    // second. The sanitizer build does all the work several times slower.
#if defined(__SANITIZE_ADDRESS__)
    constexpr size_t kLong = size_t{16} << 20;
#else
    constexpr size_t kLong = size_t{60} << 20;
#endif
    // Three pieces of a write in place.
    constexpr size_t kPieces = size_t{3} << 20;
    struct Case {
        const char* name;
        size_t value;
        std::string heldAt;
        bool twoNames;
    };
    const Case cases[] = {
        {"a_long_save", kLong, "", false},
        {"held_at_its_temporary", kPieces, " temporary", false},
        {"held_half_way_in_place", kPieces, " piece", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& file : Names(dir.path()))
            if (file != "plugin_parameter.def") std::filesystem::remove(dir / file);
        WriteBytes(dir / "a.ini", kPlugin);
        WriteBytes(dir / "b.ini", old);
        std::vector<std::string> names = {"a.ini", "a.ini.save", "b.ini", "b.ini.save",
                                          "plugin_parameter.def"};
        if (c.twoNames) {
            ASSERT_EQ(link((dir / "b.ini").c_str(), (dir / "c.ini").c_str()), 0);
            names.insert(names.begin() + 4, "c.ini");
        }
        const std::string edited = "- title\r\nB\r\n" + first +
                                   ">\r\n- plugintyp\r\nstreet\r\n- name\r\nZwei\r\n- price\r\n" +
                                   std::string(c.value, 'x') + "\r\n<\r\n";
        EditorChild editor(dir.path(), "open " + dir / "a.ini" + "\nname Neu\nload " +
                                           dir / "b.ini" + "\nfill " + std::to_string(c.value) +
                                           "\nsaving" + c.heldAt);
        ASSERT_TRUE(editor.WaitFor(c.heldAt.empty() ? 'S' : 'H', kStartLimit)) << editor.Output();
        End(editor, SIGTERM, c.name, kSecondOfTheSignal);
        EXPECT_EQ(editor.Said().find('D'), std::string::npos)
            << "the save was done before the end: " << editor.Said();
        EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Neu"));
        const std::string rescue = Bytes(dir / "b.ini.save");
        EXPECT_TRUE(rescue == edited) << "the rescue holds " << rescue.size() << " bytes";
        const std::string saved = Bytes(dir / "b.ini");
        EXPECT_TRUE(saved == old || saved == edited) << "b.ini holds " << saved.size() << " bytes";
        if (c.twoNames) {
            EXPECT_TRUE(Bytes(dir / "c.ini") == saved);
        }
        EXPECT_EQ(Names(dir.path()), names);
        for (const std::string& file : {dir / "a.ini", dir / "b.ini"})
            EXPECT_NE(errors.find("SIGTERM: the unsaved changes of " + file + " are in " + file +
                                  ".save\n"),
                      std::string::npos)
                << errors;
        EXPECT_NE(errors.find("warning: the program is busy"), std::string::npos) << errors;
    }
}

// nohup ignores SIGHUP, a shell ignores SIGINT for a background job: such a
// signal does not end the editor, and SIGTERM still does.
TEST_F(TerminateSignal, ASignalIgnoredAtStartStaysIgnored)
{
    for (int ignored : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(SignalName(ignored));
        std::filesystem::remove(dir / "a.ini.save");
        EditorChild editor(dir.path(), "open " + dir / "a.ini" + "\nname Neu", ignored);
        ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
        EXPECT_TRUE(IgnoresSignal(editor.pid(), ignored));
        // The child runs this test program itself, and says when it stands.
        EXPECT_FALSE(HandlesSignal(editor.pid(), ignored));
        EXPECT_TRUE(HandlesSignal(editor.pid(), SIGTERM));
        // Sent first, it would be the first the editor handled.
        kill(editor.pid(), ignored);
        End(editor, SIGTERM);
        EXPECT_NE(errors.find("SIGTERM: the unsaved changes of " + dir / "a.ini"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Neu"));
    }
}

// A page that did not take its file's name (its save would drop a key the
// definition lacks) still came from that file: its edits go beside it,
// numbered as any, not to the working folder.
TEST_F(TerminateSignal, APageThatDidNotTakeItsFilesNameIsKeptBesideThatFile)
{
    const std::string commented =
        "- title\r\nT\r\n- kommentar\r\nvon Hand\r\n>\r\n- plugintyp\r\nstreet\r\n"
        "- name\r\nWeg\r\n- price\r\n3\r\n<\r\n";
    WriteBytes(dir / "sub/x.ini", commented);
    WriteBytes(dir / "sub/x.ini.save", "older rescue");
    EndBySignal("load " + dir / "sub/x.ini" + "\nname Neu", SIGTERM);
    EXPECT_EQ(Bytes(dir / "sub/x.ini"), commented);
    EXPECT_EQ(Bytes(dir / "sub/x.ini.save"), "older rescue");
    EXPECT_EQ(Bytes(dir / "sub/x.ini.save.1"), SavedWithName("Neu"));
    EXPECT_FALSE(platform::Exists(dir / "unbenannt.save"));
    EXPECT_NE(errors.find("SIGTERM: the unsaved changes of " + dir / "sub/x.ini" + " are in " +
                          dir / "sub/x.ini.save.1\n"),
              std::string::npos)
        << errors;
}

// A page whose folder went away cannot be kept beside its file: it goes to
// the working folder under its file's name, and the line says why.
TEST_F(TerminateSignal, ARescueThatCannotGoBesideItsFileGoesToTheWorkingFolder)
{
    WriteBytes(dir / "sub/b.ini", kPlugin);
    EditorChild editor(dir.path(), "open " + dir / "sub/b.ini" + "\nname Eins\nnew\nname Zwei");
    ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
    std::filesystem::rename(dir / "sub", dir / "moved");
    End(editor, SIGTERM);
    EXPECT_NE(errors.find("warning: SIGTERM: the unsaved changes of " + dir / "sub/b.ini" +
                          " are in " + dir / "b.ini.save" + "; not beside it: " +
                          dir / "sub/b.ini.save" + " cannot be made: No such file or directory\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(Bytes(dir / "b.ini.save"), SavedWithName("Eins"));
    EXPECT_EQ(Bytes(dir / "moved/b.ini"), kPlugin);
    EXPECT_FALSE(platform::Exists(dir / "moved/b.ini.save"));
    auto reader = TPluginReader::read(dir / "unbenannt.save");
    EXPECT_EQ(reader ? reader->GetField("name", 1, "") : "<unreadable>", "Zwei");
}

// When neither beside the file nor in the program folder (the working
// folder, gone too) nor in the home folder (not there) a file can be made,
// the page is named as lost with every reason, and the pages that can be
// kept are kept all the same.
TEST_F(TerminateSignal, ARescueThatFailsEverywhereIsNamedWithEachReasonAndTheOthersAreKept)
{
    WriteBytes(dir / "work/plugin_parameter.def", OnDisk(kDefinition));
    WriteBytes(dir / "sub/b.ini", kPlugin);
    EditorChild editor(dir / "work", "home " + dir / "nohome" + "\nload " + dir / "sub/b.ini" +
                                         "\nname Eins\nload " + dir / "a.ini" +
                                         "\nname Zwei\nnew\nname Drei");
    ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
    std::filesystem::rename(dir / "sub", dir / "moved");
    std::filesystem::remove_all(dir / "work");
    End(editor, SIGTERM);
    const std::string gone = " cannot be made: No such file or directory";
    EXPECT_NE(errors.find("error: SIGTERM: the unsaved changes of " + dir / "sub/b.ini" +
                          " are lost: " + dir / "sub/b.ini.save" + gone +
                          "; in the program folder: b.ini.save" + gone +
                          "; in the home folder: " + dir / "nohome/b.ini.save" + gone + "\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(
        errors.find("error: SIGTERM: the unsaved changes of a page never saved are lost: "
                    "unbenannt.save" +
                    gone + "; in the home folder: " + dir / "nohome/unbenannt.save" + gone + "\n"),
        std::string::npos)
        << errors;
    EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Zwei"));
    EXPECT_EQ(Bytes(dir / "moved/b.ini"), kPlugin);
    EXPECT_EQ(Names(dir / "moved"), std::vector<std::string>{"b.ini"});
}

// A folder that takes no new file (a shared plugin folder the user may only
// read, a program folder of the system) left the edits nowhere: the home
// folder is tried after the file's folder and the program folder, and the
// line says why the others did not take them. Gone folders stand for ones
// that refuse here, where the tests may write anywhere.
TEST_F(TerminateSignal, ARescueNeitherFolderTakesGoesToTheHomeFolder)
{
    WriteBytes(dir / "work/plugin_parameter.def", OnDisk(kDefinition));
    WriteBytes(dir / "sub/b.ini", kPlugin);
    std::filesystem::create_directories(dir / "home");
    EditorChild editor(dir / "work", "home " + dir / "home" + "\nload " + dir / "sub/b.ini" +
                                         "\nname Eins\nnew\nname Zwei");
    ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
    std::filesystem::rename(dir / "sub", dir / "moved");
    std::filesystem::remove_all(dir / "work");
    End(editor, SIGTERM);
    const std::string gone = " cannot be made: No such file or directory";
    EXPECT_NE(
        errors.find("warning: SIGTERM: the unsaved changes of " + dir / "sub/b.ini" + " are in " +
                    dir / "home/b.ini.save" + "; not beside it: " + dir / "sub/b.ini.save" + gone +
                    "; not in the program folder: b.ini.save" + gone + "\n"),
        std::string::npos)
        << errors;
    EXPECT_NE(errors.find("warning: SIGTERM: the unsaved changes of a page never saved are in " +
                          dir / "home/unbenannt.save" +
                          "; not in the program folder: unbenannt.save" + gone + "\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(Bytes(dir / "home/b.ini.save"), SavedWithName("Eins"));
    auto reader = TPluginReader::read(dir / "home/unbenannt.save");
    EXPECT_EQ(reader ? reader->GetField("name", 1, "") : "<unreadable>", "Zwei");
    EXPECT_EQ(Names(dir / "moved"), std::vector<std::string>{"b.ini"});
}

// A user who may write a plugin file in a folder where they may not add one
// (mode 555): "Speichern" failed ("no file can be made in …"), and an end
// signal then lost the edits, since neither that folder nor the program's
// took a rescue. The save writes the file in place now, and a rescue goes to
// the home folder. The editor runs as the user "nobody".
TEST_F(TerminateSignal, AFileInAFolderThatTakesNoNewFileIsSavedInPlaceAndRescuedAtHome)
{
    constexpr uid_t kNobody = 65534;
    const std::string file = dir / "shared/p.ini";
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    WriteBytes(file, kPlugin);
    std::filesystem::create_directories(dir / "home");
    ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown((dir / "home").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod((dir / "shared").c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    const std::string user = "user " + std::to_string(kNobody) + "\nhome " + dir / "home";

    EndBySignal(user + "\nopen " + file + "\nname Eins\nsave", SIGTERM, "saved_in_place");
    EXPECT_EQ(Bytes(file), SavedWithName("Eins"));
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_mode & 07777, 0644u);
    EXPECT_EQ(errors.find("cannot save"), std::string::npos) << errors;
    EXPECT_FALSE(platform::Exists(dir / "home/p.ini.save"));

    EndBySignal(user + "\nopen " + file + "\nname Zwei", SIGTERM, "rescued_at_home");
    EXPECT_EQ(Bytes(file), SavedWithName("Eins"));
    EXPECT_EQ(Bytes(dir / "home/p.ini.save"), SavedWithName("Zwei"));
    const std::string denied = " cannot be made: Permission denied";
    EXPECT_NE(errors.find("SIGTERM: the unsaved changes of " + file + " are in " +
                          dir / "home/p.ini.save" + "; not beside it: " + file + ".save" + denied +
                          "; not in the program folder: " + dir / "p.ini.save" + denied + "\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(Names(dir / "shared"), std::vector<std::string>{"p.ini"});
    ASSERT_EQ(chmod((dir / "shared").c_str(), 0755), 0);
}

// A save in place that failed (here the file size limit stopped it) changed
// the file's times, so the next "Speichern" asked about a change nobody
// made. The file holds its old content again, and the next save asks
// nothing: for a file of the user's, whose times can be put back, and for
// another's that the user may write, whose times cannot.
TEST_F(TerminateSignal, TheSaveAfterAFailedSaveInPlaceAsksNothing)
{
    constexpr uid_t kNobody = 65534;
    const std::string file = dir / "shared/p.ini";
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    std::filesystem::create_directories(dir / "shared");
    const std::string limit = std::to_string(SavedWithName("Zwei").size() + 8);
    for (const uid_t owner : {kNobody, uid_t{0}}) {
        SCOPED_TRACE(owner == 0 ? "another's file" : "the user's file");
        ASSERT_EQ(chmod((dir / "shared").c_str(), 0755), 0);
        WriteBytes(file, kPlugin);
        ASSERT_EQ(chown(file.c_str(), owner, owner), 0);
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        // Long ago: a write now could not keep the time by chance.
        const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), longAgo, 0), 0);
        ASSERT_EQ(chmod((dir / "shared").c_str(), 0555), 0);
        EndBySignal("user " + std::to_string(kNobody) + "\nopen " + file + "\nname " +
                        std::string(100, 'L') + "\nsavefails " + limit + "\nname Zwei\nsave",
                    SIGTERM);
        EXPECT_NE(errors.find("box: Die Datei " + file + " konnte nicht abgespeichert werden!"),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find("File too large"), std::string::npos) << errors;
        EXPECT_EQ(Bytes(file), SavedWithName("Zwei"));
    }
    ASSERT_EQ(chmod((dir / "shared").c_str(), 0755), 0);
}

// Standard error may be a pipe nobody reads, full (a launcher, a service
// manager), or one whose reader is gone: the end neither waits for it nor
// dies of SIGPIPE. Many pages each have a line to say.
TEST_F(TerminateSignal, AStandardErrorNobodyReadsDoesNotHoldTheEnd)
{
    constexpr int kPages = 40;
    std::string steps = "open " + dir / "a.ini" + "\nname Offen";
    for (int i = 0; i < kPages - 1; ++i) steps += "\nnew\nname Neu " + std::to_string(i);
    for (bool full : {true, false}) {
        const std::string name = full ? "full_pipe" : "reader_gone";
        SCOPED_TRACE(name);
        for (const std::string& file : Names(dir.path()))
            if (file.find(".save") != std::string::npos) std::filesystem::remove(dir / file);
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        EditorChild editor(dir.path(), steps, 0, fds[1]);
        close(fds[1]);
        ASSERT_TRUE(editor.WaitReady(kStartLimit));
        if (full) {
            // A description of its own: the child's must stay blocking.
            ASSERT_TRUE(FillPipeFromItsReadingEnd(fds[0]));
        } else {
            close(fds[0]);
        }
        End(editor, SIGTERM, name);
        if (full) close(fds[0]);
        EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Offen"));
        auto last = TPluginReader::read(dir / ("unbenannt.save." + std::to_string(kPages - 2)));
        EXPECT_EQ(last ? last->GetField("name", 1, "") : "<unreadable>",
                  "Neu " + std::to_string(kPages - 2));
        EXPECT_EQ(Bytes(dir / "a.ini"), kPlugin);
    }
}

// Standard error a pipe filled before the editor starts, which nobody reads:
// the editor still takes an edit, warns of a file it cannot hold whole (a
// key its definition lacks) and ends on SIGTERM with the edit kept.
TEST_F(TerminateSignal, AStandardErrorFullFromTheStartHoldsNoLine)
{
    // With its help page there, the editor's first line is that warning.
    WriteBytes(dir / "help/index.htm", "<html></html>");
    WriteBytes(dir / "x.ini",
               "- title\r\nT\r\n- kommentar\r\nvon Hand\r\n>\r\n- plugintyp\r\nstreet\r\n"
               "- name\r\nWeg\r\n- price\r\n3\r\n<\r\n");
    TestPipe err;
    ASSERT_TRUE(err.ok());
    ASSERT_TRUE(FillPipeFromItsReadingEnd(err.reading()));
    EditorChild editor(dir.path(), "open " + dir / "a.ini" + "\nname Neu\nload " + dir / "x.ini", 0,
                       err.writing());
    err.CloseWriting();
    ASSERT_TRUE(editor.WaitReady(kStartLimit)) << "the editor did not get through its steps";
    End(editor, SIGTERM, "stderr_full_from_the_start");
    EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Neu"));
    EXPECT_EQ(Bytes(dir / "a.ini"), kPlugin);
}

namespace {

// The editor on an X server of the test's own, as on a desktop.
std::vector<std::pair<std::string, std::string>> OnDisplay(const XServer& server)
{
    return {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", server.display()}};
}

// The line of an end carried out without the display, which did not answer.
std::string DoesNotAnswer(const XServer& server)
{
    return "error: the display \"" + server.display() +
           "\" does not answer, so the end request is carried out without it: the program "
           "ends now\n";
}

// Whether the main thread of the process comes to wait on a lock (as for a
// reply of the display's) and stays there for a fifth of a second, looked at
// during about the seconds.
bool HeldOnALock(pid_t pid, double seconds)
{
    const std::string lock = std::to_string(SYS_futex);
    int looks = 0;
    for (int i = 0; i < seconds * 50 && looks < 10; ++i) {
        std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
        std::string number;
        call >> number;
        looks = number == lock ? looks + 1 : 0;
        usleep(20000);
    }
    return looks >= 10;
}

}  // namespace

// A display that does not answer (a stopped server: a suspended remote
// session, a hung compositor; or another client's grab) held the editor's
// main thread in a repaint for as long as it lasted, 30 s and more, deaf to
// SIGTERM: the SIGKILL a service manager sends after it lost the edits. They
// are kept without the toolkit now, within the second, and the line names
// the display. The cursor blinking in the field just edited draws the
// window anew every half second, as on a desktop.
TEST_F(TerminateSignal, AnEndSignalKeepsTheEditsWhileTheDisplayDoesNotAnswer)
{
    for (const bool stopped : {true, false}) {
        const std::string name = stopped ? "server_stopped" : "server_grabbed";
        SCOPED_TRACE(name);
        std::filesystem::remove(dir / "a.ini.save");
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        EditorChild editor(dir.path(), "open " + dir / "a.ini" + "\nname Neu\nfocus", 0, -1,
                           OnDisplay(server));
        ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
        std::optional<ServerGrab> grab;
        if (stopped) {
            ASSERT_TRUE(server.Stop()) << "Xvfb did not stop";
        } else {
            grab.emplace(server.display());
            ASSERT_TRUE(grab->held()) << "the server took no grab";
        }
        if (SystemCallVisible(editor.pid())) {
            ASSERT_TRUE(HeldOnALock(editor.pid(), 20)) << "the display never held the editor";
        }
        End(editor, SIGTERM, name);
        EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Neu"));
        EXPECT_EQ(Bytes(dir / "a.ini"), kPlugin);
        EXPECT_NE(errors.find("SIGTERM: the unsaved changes of " + dir / "a.ini" + " are in " +
                              dir / "a.ini.save\n"),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find(DoesNotAnswer(server)), std::string::npos) << errors;
    }
}

// A widget that comes or goes in the window while the pointer is over it
// has the toolkit ask the display where the pointer is, and wait for the
// answer: a page, a scope or a type shown for the first time, a page shown
// or closed, a strip of tabs that grows its scroll buttons as a tab comes.
// The editor asked with its data held, so a display that stopped answering
// right then held it for ever, deaf to the end signal, and the edits went
// with the SIGKILL after it. The strip's buttons did so still: a page or a
// scope added to a full strip. The edits are kept within the second now,
// wherever the main thread waits, of each page as it stood between two
// steps: a page changed by the step whole (its new type's rows), a page
// being opened, closed or added to not at all.
TEST_F(TerminateSignal, AnEndSignalKeepsTheEditsWhenTheDisplayStopsAsTheWindowChanges)
{
    WriteBytes(dir / "plugin_parameter.def",
               OnDisk(kDefinition + ">road\nBreite\nwidth\nwidth\n2\n<\n"));
    const std::string first =
        ">\r\n- plugintyp\r\nstreet\r\n- name\r\nEins\r\n- price\r\n3\r\n<\r\n";
    const std::string second =
        ">\r\n- plugintyp\r\nstreet\r\n- name\r\nZwei\r\n- price\r\n3\r\n<\r\n";
    WriteBytes(dir / "b.ini", "- title\r\nB\r\n" + first + second);
    std::string many = "- title\r\nC\r\n";
    for (int k = 1; k <= 30; ++k)
        many += ">\r\n- plugintyp\r\nstreet\r\n- name\r\nWeg " + std::to_string(k) +
                "\r\n- price\r\n3\r\n<\r\n";
    WriteBytes(dir / "c.ini", many);
    const std::string load = "load " + dir / "b.ini" + "\n";
    struct Case {
        const char* name;
        // Steps after the edit of a.ini, before the pointer comes.
        std::string before;
        std::string then;
        bool inTheOpen;
        // The rescue of b.ini; "<none>" for none.
        std::string rescueOfB;
    };
    const Case cases[] = {
        {"a_new_page", "", "new", false, "<none>"},
        {"in_an_open", "", "open " + dir / "b.ini", true, "<none>"},
        {"a_scope_first_shown", load, "scope 1", false, "<none>"},
        {"a_type_first_chosen", load, "type road", false,
         "- title\r\nB\r\n>\r\n- plugintyp\r\nroad\r\n- width\r\n2\r\n<\r\n" + second},
        {"a_page_closed", "new\n", "close", false, "<none>"},
        {"a_page_added_to_a_full_strip", "new\nnew\nnew\nnew\nnew\nnew\nnew\n", "new", false,
         "<none>"},
        // Choosing "Hinzufügen", after the 30 scopes, adds one.
        {"a_scope_added_to_a_full_strip", "load " + dir / "c.ini" + "\n", "scope 30", false,
         "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& file : Names(dir.path()))
            if (file.find(".save") != std::string::npos) std::filesystem::remove(dir / file);
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        EditorChild editor(dir.path(),
                           "open " + dir / "a.ini" + "\nname Neu\n" + c.before + "pointer\nstall " +
                               std::to_string(server.pid()) + (c.inTheOpen ? " opening" : "") +
                               "\nthen " + c.then,
                           0, -1, OnDisplay(server));
        ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
        ASSERT_TRUE(editor.WaitFor('S', kStartLimit)) << editor.Output();
        if (SystemCallVisible(editor.pid())) {
            ASSERT_TRUE(HeldOnALock(editor.pid(), 20)) << "the display never held the editor";
        }
        End(editor, SIGTERM, c.name, kSecondOfTheSignal);
        EXPECT_EQ(editor.Said().find('D'), std::string::npos)
            << "the step was done before the end: " << editor.Said();
        EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Neu"));
        EXPECT_EQ(Bytes(dir / "b.ini.save"), c.rescueOfB);
        std::vector<std::string> names = {"a.ini", "a.ini.save", "b.ini", "c.ini",
                                          "plugin_parameter.def"};
        if (c.rescueOfB != "<none>") names.insert(names.begin() + 3, "b.ini.save");
        EXPECT_EQ(Names(dir.path()), names);
        EXPECT_NE(errors.find(DoesNotAnswer(server)), std::string::npos) << errors;
    }
}

// Long work held an end signal until it let the main thread go, and where
// the work was the toolkit's own (a value of megabytes drawn), the end came
// at once but blamed the display, which answered all along. The end comes
// within the second now wherever the work runs, and its line says that the
// program was busy: the display, asked on a connection of its own, answered.
// The work takes the editor's processor for two seconds after the signal,
// right after keys the user typed, which are kept as well.
TEST_F(TerminateSignal, AnEndSignalThatMeetsLongWorkSaysTheProgramIsBusy)
{
    const struct {
        const char* work;
        const char* steps;
        const char* name;
    } cases[] = {
        {"hold", "hold 2000", "Neu"},
        {"spin", "spin 2000", "Neu"},
        {"spin_after_keys", "type Stadt\nspin 2000", "NeuStadt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.work);
        std::filesystem::remove(dir / "a.ini.save");
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        EditorChild editor(dir.path(), "open " + dir / "a.ini" + "\nname Neu\n" + c.steps, 0, -1,
                           OnDisplay(server));
        ASSERT_TRUE(editor.WaitFor('H', kStartLimit)) << editor.Output();
        End(editor, SIGTERM, c.work, kSecondOfTheSignal);
        EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName(c.name));
        EXPECT_NE(errors.find("SIGTERM: the unsaved changes of " + dir / "a.ini" + " are in " +
                              dir / "a.ini.save\n"),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find("warning: the program is busy, so the end request is carried out "
                              "without waiting for it: the program ends now\n"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(errors.find("does not answer"), std::string::npos) << errors;
    }
}

// The X server going away (a dropped remote session, a crashed server)
// ended the editor at once through the toolkit, with code 1 and nothing but
// the toolkit's line: the edits were lost. They are kept now as at an end
// signal, also while a dialog stands, and the editor still ends with code 1
// and a line that says why.
TEST_F(TerminateSignal, LosingTheDisplayKeepsTheEditsAndEndsWithCodeOne)
{
    const std::pair<const char*, std::string> cases[] = {{"no dialog", ""},
                                                         {"the file dialog open", "\npress 1"}};
    for (const auto& [what, more] : cases) {
        SCOPED_TRACE(what);
        std::filesystem::remove(dir / "a.ini.save");
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        EditorChild editor(dir.path(), "open " + dir / "a.ini" + "\nname Neu" + more, 0, -1,
                           OnDisplay(server));
        ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
        server.End();
        // Signal 0 sends nothing: the wait alone.
        ASSERT_TRUE(editor.SignalAndWait(0, kEndLimit)) << "the editor outlives its display\n"
                                                        << editor.Errors();
        errors = editor.Errors();
        EXPECT_EQ(editor.ExitCode(), 1) << errors;
        EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Neu"));
        EXPECT_EQ(Bytes(dir / "a.ini"), kPlugin);
        const std::string display = "the display \"" + server.display() + "\"";
        EXPECT_NE(errors.find("warning: " + display + " was lost: the unsaved changes of " +
                              dir / "a.ini" + " are in " + dir / "a.ini.save\n"),
                  std::string::npos)
            << errors;
        EXPECT_NE(
            errors.find("error: the connection to " + display + " was lost; the program ends\n"),
            std::string::npos)
            << errors;
    }
}

// Running out of memory ended the editor at once with its line and code 255,
// and the unsaved edits of every page went with it. They are kept now, as at
// an end signal, before that same end: when an open runs out (the file read
// as the address space ends, ulimit -v) and when a save does (of a price of
// 60 MiB, whose page is kept too: its rescue writes the value as the page
// holds it, without a copy). The save's room leaves the toolkit's painting
// threads theirs. Big blocks come from the system each time, so that their
// memory is not found free in the heap. In the release build only: the
// address sanitizer ends the process itself when memory runs out.
TEST(Memory, RunningOutInAnOpenOrASaveKeepsTheEditsOfThePages)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer ends the process itself when memory runs out";
#else
    const std::string scope =
        ">\r\n- plugintyp\r\nstreet\r\n- name\r\nWeg\r\n- price\r\n3\r\n<\r\n";
    TempDir dir;
    WriteBytes(dir / "plugin_parameter.def", OnDisk(kDefinition));
    WriteBytes(dir / "a.ini", kPlugin);
    WriteBytes(dir / "b.ini", "- title\r\nT\r\n" + scope + scope);
    std::string big = "- title\r\nT\r\n";
    while (big.size() < (size_t{24} << 20)) big += scope;
    WriteBytes(dir / "big.ini", big);
    struct Case {
        const char* what;
        std::string steps;
        // The rescue of b.ini; "" for none.
        std::string rescueOfB;
    };
    constexpr size_t kValue = size_t{60} << 20;
    const Case cases[] = {
        {"an open", "memory 8\ndrop " + dir / "big.ini", ""},
        {"a save",
         "memory 80\nload " + dir / "b.ini" + "\nfill " + std::to_string(kValue) + "\nclick 2",
         "- title\r\nT\r\n" + scope + ">\r\n- plugintyp\r\nstreet\r\n- name\r\nWeg\r\n- price\r\n" +
             std::string(kValue, 'x') + "\r\n<\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& file : Names(dir.path()))
            if (file.find(".save") != std::string::npos) std::filesystem::remove(dir / file);
        EditorChild editor(dir.path(), "open " + dir / "a.ini" + "\nname Neu\n" + c.steps, 0, -1,
                           {{"GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=131072"}});
        ASSERT_TRUE(editor.WaitReady(kStartLimit)) << editor.Output();
        ASSERT_TRUE(editor.SignalAndWait(0, std::chrono::seconds(60))) << editor.Errors();
        const std::string errors = editor.Errors();
        EXPECT_EQ(editor.ExitCode(), 255) << errors;
        EXPECT_EQ(Bytes(dir / "a.ini.save"), SavedWithName("Neu"));
        EXPECT_NE(errors.find("warning: out of memory: the unsaved changes of " + dir / "a.ini" +
                              " are in " + dir / "a.ini.save\n"),
                  std::string::npos)
            << errors;
        if (!c.rescueOfB.empty()) {
            EXPECT_NE(errors.find("warning: out of memory: the unsaved changes of " +
                                  dir / "b.ini" + " are in " + dir / "b.ini.save\n"),
                      std::string::npos)
                << errors;
            EXPECT_TRUE(Bytes(dir / "b.ini.save") == c.rescueOfB);
        }
        const std::string last = "Orvendel: out of memory (std::bad_alloc)\n";
        EXPECT_EQ(errors.size() >= last.size() ? errors.substr(errors.size() - last.size()) : "",
                  last)
            << errors;
        std::vector<std::string> names = {"a.ini", "a.ini.save", "b.ini", "big.ini",
                                          "plugin_parameter.def"};
        if (!c.rescueOfB.empty()) names.insert(names.begin() + 3, "b.ini.save");
        EXPECT_EQ(Names(dir.path()), names);
        EXPECT_EQ(Bytes(dir / "b.ini"), "- title\r\nT\r\n" + scope + scope);
    }
#endif
}
