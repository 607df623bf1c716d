#include "editor/TApplet.h"

#include <limits.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>
#include <random>

#include "editor/TPluginTab.h"
#include "platform/Clock.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Gui.h"

namespace orvendel {
namespace {

const char* const kToolbarTips[6] = {
    "Neu\r\nErstellt ein neues, leeres und unbenanntes Plugin",
    "Öffnen\r\nStartet den Dateibrowser für die Auswahl einer Plugindatei",
    "Speichern\r\nSpeichert das Plugin in die Datei aus der es geladen wurde",
    "Speichern unter...\r\nStartet den Dateibrowser für eine spezifische Dateiabspeicherung",
    "Tab schließen\r\nSchließt das Plugin des aktuell geöffneten Tabs",
    "Alle Tabs schließen\r\nSchließt alle geöffneten Plugins sowie deren Tabs",
};

// A start-up failure: a box for the user, a line for whoever started it.
void StartError(const std::string& text)
{
    platform::WriteLine(platform::Stream::Error, text, platform::LineKind::Error);
    platform::gui::ErrorBox(TApplet::appName, text);
}

// A failed save: the page's reason for refusing, or that the file could not
// be written and why.
int ReportSaveFailure(TApplet& app, const TPluginTab& page, const std::string& path)
{
    if (!page.refusal.empty())
        platform::gui::ErrorBox(TApplet::appName, page.refusal);
    else
        app._saveError(path, page.saveFailure.german);
    return 0;
}

// How a file changed, was replaced or removed since a page read or last
// wrote it, to follow "Die Datei <name> ": "wurde geändert".
std::string ChangeText(platform::FileChange change)
{
    switch (change) {
        case platform::FileChange::Changed:
            return "wurde geändert";
        case platform::FileChange::Replaced:
            return "wurde durch eine andere Datei ersetzt";
        case platform::FileChange::Removed:
            return "ist nicht mehr da (gelöscht oder umbenannt)";
        case platform::FileChange::Made:
        case platform::FileChange::None:
            break;
    }
    return "";
}

// Asks before a save of the page replaces what stands at the path, which
// the page has not seen as it is now (page.unseen says how), or saves where
// its file is gone; true when the user agreed.
bool AskToReplace(const TPluginTab& page, const std::string& path)
{
    platform::FileChange change = page.unseen;
    // A save that was to replace nothing may have found the page's own
    // file, changed since or not.
    if (const platform::FileSeen seen = page.SeenAt(path);
        change == platform::FileChange::Made && seen.version)
        change = platform::ChangeSince(path, seen);
    if (change == platform::FileChange::Made || change == platform::FileChange::None)
        return platform::gui::Confirm(
            TApplet::appName,
            "Die Datei " + path + " existiert bereits. Soll sie überschrieben werden?", "Ersetzen");
    const bool gone = change == platform::FileChange::Removed;
    const std::string text =
        "Die Datei " + path + " " + ChangeText(change) +
        ", seit Orvendel sie gelesen oder zuletzt gespeichert hat.\r\n" +
        (gone ? "Wollen Sie dieses Plugin trotzdem unter diesem Namen speichern?"
              : "Wollen Sie sie trotzdem durch dieses Plugin ersetzen? Was in der Datei "
                "geändert wurde, geht dann verloren.");
    return platform::gui::Confirm(TApplet::appName, text, gone ? "Speichern" : "Ersetzen");
}

// The folder of a path; a bare name stands in the working directory.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return platform::CurrentDir();
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of a path: the file's own name.
std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder a rescue may go to (with its slash; "" for the program folder,
// the working folder, when its path is not known), the name of the file
// whose edits it keeps, and where that is, in words for a line: "beside
// it", "in the home folder".
struct RescuePlace {
    std::string folder;
    std::string name;
    std::string where;
};

// Whether two folders (each with its slash, "" the working folder) are one.
bool SameFolder(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    const auto one = platform::IdentityOf(a.empty() ? "." : a);
    return one && one == platform::IdentityOf(b.empty() ? "." : b);
}

// The n-th name of a rescue of the file named name: name.save, then
// name.save.1, name.save.2... Where that is longer than a folder takes, the
// name is cut at the end of a whole character: a file whose name is nearly
// that long still gets its rescue, beside it.
std::string RescueName(const std::string& name, int n)
{
    const std::string suffix = n == 0 ? ".save" : ".save." + platform::IntToText(n);
    return platform::CutFileName(name, NAME_MAX - suffix.size()) + suffix;
}

// Makes a new file under the place's first rescue name that is free,
// holding the bytes; never replaces anything. The path written, or why
// none was.
platform::NewFileResult WriteRescue(const RescuePlace& place, const platform::MakeBytes& bytes,
                                    std::string* path, std::string* why)
{
    // Bounds the search for a free name in a folder full of old rescues.
    constexpr int kNumbers = 1000;
    auto result = platform::NewFileResult::Taken;
    for (int n = 0; n < kNumbers && result == platform::NewFileResult::Taken; ++n) {
        *path = place.folder + RescueName(place.name, n);
        result = platform::WriteNewFile(*path, bytes, why);
    }
    if (result == platform::NewFileResult::Taken)
        *why = place.folder + RescueName(place.name, 0) + " and its numbered names up to " + *path +
               " are all taken";
    return result;
}

// The file whose edits a page holds, for a line: the one it was read from
// or last saved to.
std::string PageFile(const PageEdits& page)
{
    const std::string& file = page.fileName.empty() ? page.openedFrom : page.fileName;
    return file.empty() ? "a page never saved" : file;
}

// What became of a page's edits at a rescue, and the line that says so.
struct RescueOutcome {
    bool written;
    std::string text;
};

// Writes the edits of the page to a new file, named for cause.
RescueOutcome RescuePage(const std::shared_ptr<const PageEdits>& edits, const std::string& cause)
{
    const PageEdits& page = *edits;
    // A page that did not take its file's name still came from it: the
    // user looks for the edits beside that file. When they cannot go
    // there (the folder is gone or read-only), they go to the program
    // folder under the file's name; a page never saved goes there at
    // once. The program folder is the working folder: the editor makes
    // it so at start, wherever the user started it.
    const std::string file = page.fileName.empty() ? page.openedFrom : page.fileName;
    // When that folder is gone its path is not known, and the bare name
    // fails there as any would.
    const std::string programFolder = platform::CurrentDir();
    const std::string name = file.empty() ? "unbenannt" : NameOf(file);
    std::vector<RescuePlace> places;
    // The folder with its slash; none for a bare name (npos + 1 is 0).
    if (!file.empty()) places.push_back({file.substr(0, file.rfind('/') + 1), name, "beside it"});
    // Then the program folder, then the home folder, where the user may
    // write also when neither the file's folder nor the program's takes
    // a file; each folder is tried once.
    std::vector<RescuePlace> further = {
        {programFolder.empty() ? "" : programFolder + "/", name, "in the program folder"}};
    if (const std::string home = platform::HomeDir(); !home.empty())
        further.push_back({home + "/", name, "in the home folder"});
    for (const RescuePlace& place : further)
        if (std::none_of(places.begin(), places.end(), [&](const RescuePlace& earlier) {
                return SameFolder(earlier.folder, place.folder);
            }))
            places.push_back(place);
    const PageEdits::Rescue copy = PageEdits::MakeRescue(edits);
    std::string path;
    std::vector<std::string> whys;
    for (const RescuePlace& place : places) {
        std::string why;
        if (WriteRescue(place, copy.bytes, &path, &why) == platform::NewFileResult::Written) break;
        whys.push_back(why);
    }
    const std::string changes = cause + ": the unsaved changes of " + PageFile(page);
    if (whys.size() == places.size()) {
        std::string lost = changes + " are lost: " + whys[0];
        for (size_t i = 1; i < whys.size(); ++i) lost += "; " + places[i].where + ": " + whys[i];
        return {false, lost};
    }
    std::string mended;
    for (const std::string& value : copy.mended)
        mended += (mended.empty() ? "; so that it reads back whole, " : ", ") + value;
    std::string notThere;
    for (size_t i = 0; i < whys.size(); ++i)
        notThere += "; not " + places[i].where + ": " + whys[i];
    return {true, changes + " are in " + path +
                      (copy.utf8 ? " (as UTF-8: they hold characters ISO 8859-1 lacks)" : "") +
                      mended + notThere};
}

// Writes the edits of each page to a new file, named for cause, and names
// each file on standard error; the number of files written.
int RescuePages(const std::vector<std::shared_ptr<const PageEdits>>& pages,
                const std::string& cause, int64_t until)
{
    // All files first, the lines after: the edits are safe before anything
    // is said about them.
    std::vector<RescueOutcome> outcomes;
    for (const std::shared_ptr<const PageEdits>& page : pages) {
        try {
            outcomes.push_back(RescuePage(page, cause));
        } catch (const std::bad_alloc&) {
            // Memory that ran out elsewhere may not suffice for a page of
            // huge values either: the other pages are kept all the same.
            outcomes.push_back({false, cause + ": the unsaved changes of " + PageFile(*page) +
                                           " are lost: no memory was left to write them"});
        }
    }
    // Standard error may be a full pipe nobody reads: a line waits only a
    // moment for room, never past until, and is dropped without it; once one
    // is dropped, the rest go only where the stream takes them at once. So
    // the end comes in time however many pages there are, and every file
    // written is named wherever standard error takes the line.
    int written = 0;
    for (const RescueOutcome& outcome : outcomes) {
        if (outcome.written) ++written;
        platform::LogLineWithoutWaiting line(outcome.written ? platform::LogLevel::Warning
                                                             : platform::LogLevel::Error);
        line << outcome.text.c_str();
        if (until >= 0)
            line.WriteBy(until);
        else
            line.Write();
    }
    return written;
}

}  // namespace

// Work on the main thread between two turns of the event loop, the
// toolkit having run just before it: a stretch inside another is a part of
// it.
class TApplet::Stretch {
public:
    explicit Stretch(TApplet& app) : app_(app), outer_(app.lastTurn_ < 0)
    {
        if (!outer_) return;
        app_.lastTurn_ = platform::MillisecsLong();
        app_.turnedInStretch_ = false;
    }
    ~Stretch()
    {
        if (outer_) app_.lastTurn_ = -1;
    }
    Stretch(const Stretch&) = delete;
    Stretch& operator=(const Stretch&) = delete;

private:
    TApplet& app_;
    bool outer_;
};

void SeedRandomSource()
{
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(wall).count();
    std::random_device entropy;
    const uint32_t mixed = static_cast<uint32_t>(micros) ^ static_cast<uint32_t>(micros >> 32) ^
                           static_cast<uint32_t>(entropy());
    platform::SeedRnd(static_cast<int>(mixed));
}

TApplet::~TApplet()
{
    if (hooked_) platform::RemoveHook(&TApplet::MyHook, this);
}

std::shared_ptr<TApplet> TApplet::Start()
{
    using namespace platform::gui;
    auto app = std::make_shared<TApplet>();
    app->programFolder_ = platform::CurrentDir();
    if (!app->loadResources()) return nullptr;
    app->Window = Window::Create(appName, 600, 500, 400, 300);
    app->prepareToolbar();
    app->prepareTabber();
    app->tabs = {THelpTab::Create(app.get())};
    app->rebuildTabber();
    // Pages are made hidden; the current one is shown.
    app->updateTabber();
    app->Window->Show(true);
    app->prepareHook();
    // A logout or a service stop sends its signal and, a while later,
    // SIGKILL; nobody may be there to answer a question. So a signal keeps
    // the edits in new files and ends the editor at once, also from inside a
    // box or the file dialog that opening the files may show, and from
    // another thread wherever the main thread is held (a display that does
    // not answer, long work): the rescue writes copies of the pages' lines,
    // handed over as they change.
    std::weak_ptr<TApplet> weak = app;
    EndOnTerminate([weak]() -> LastWords {
        if (auto self = weak.lock()) return self->TakeLastWords();
        return [](const std::string&, int64_t) {};
    });
    app->openFileQueue();
    return app;
}

int TApplet::_loadError(const std::string& path, const std::string& why)
{
    platform::gui::ErrorBox(appName, "Die Datei " + path + " konnte nicht geladen werden!" +
                                         (why.empty() ? "" : "\r\n" + why + "."));
    return 0;
}

int TApplet::_saveError(const std::string& path, const std::string& why)
{
    platform::gui::ErrorBox(appName, "Die Datei " + path + " konnte nicht abgespeichert werden!" +
                                         (why.empty() ? "" : "\r\n" + why + "."));
    return 0;
}

int TApplet::openFileQueue()
{
    try {
        // One stretch: a file opened quickly lets the toolkit wait for the next.
        Stretch stretch(*this);
        const std::vector<std::string> queued = fileQueue;
        for (const std::string& path : queued) LoadFile(path);
    } catch (const std::bad_alloc&) {
        KeepEditsOutOfMemory();
        throw;
    }
    fileQueue.clear();
    return 0;
}

int TApplet::loadResources()
{
    // Without icons the buttons show their names.
    iconStrip = platform::gui::IconStrip::Load("icons.png");
    plugin = TPlugin::Load(definitionFile);
    if (!plugin) {
        StartError(std::string("Die Datei ") + definitionFile + " konnte nicht geladen werden!");
        return 0;
    }
    if (plugin->groups.empty()) {
        StartError(std::string("Die Datei ") + definitionFile + " enthält keinen Plugintyp!");
        return 0;
    }
    return 1;
}

int TApplet::prepareToolbar()
{
    toolbar = platform::gui::Toolbar::Create(*Window, iconStrip, 193, 32);
    for (int i = 0; i < 6; ++i) toolbar->AddButton(i, kToolbarTips[i]);
    return 0;
}

int TApplet::prepareTabber()
{
    using namespace platform::gui;
    tabber = TabStrip::Create(Window.get(), 1, 1, Window->ClientWidth() - 2,
                              Window->ClientHeight() - 2, iconStrip);
    tabber->SetAnchors(ANCHOR_ALL);
    return 0;
}

int TApplet::Main()
{
    try {
        while (!mustClose) platform::gui::WaitEvent();
    } catch (const std::bad_alloc&) {
        KeepEditsOutOfMemory();
        throw;
    }
    return 0;
}

void TApplet::KeepEditsOutOfMemory()
{
    // What ran out of memory has let go of all it took on the way out, and
    // what it changed stands whole: an open fills a page of its own, still
    // being filled (opening_) and so left out, and a save changes its page
    // only once its file is written. The rest of each page is as the user
    // left it.
    platform::gui::SayLastWordsNow("out of memory");
}

int TApplet::Close()
{
    if (Window) Window->Free();
    mustClose = 1;
    return 0;
}

int TApplet::LoadFile(const std::string& path)
{
    std::string file = path;
    if (file.empty()) {
        file = platform::gui::RequestFile("Wählen Sie eine Pluginkonfigurationsdatei aus", "ini",
                                          false, StartFolder(nullptr));
        if (file.empty()) return 0;
    }
    // A file open already is shown where it is: a second page of it would
    // save over the edits of the first.
    if (auto open = PageHolding(file, false, nullptr)) {
        SelectItem(-1, open.get());
        updateTabber();
        if (open->ChangeOnDisk() != platform::FileChange::None) return ReadAgain(open);
        return 0;
    }
    auto page = crateFile();
    const int opened = OpenInto(page, file);
    if (opened != 1) {
        removeTab(page);
        // An open the user stopped leaves nothing behind and nothing to say.
        if (opened == 0) _loadError(file, page->loadFailure.german);
        return 0;
    }
    UsedFile(file);
    rebuildTabber();
    updateTabber();
    // One box for all a file holds that the page cannot: the page then has
    // no file name, and the box says why.
    if (!page->openingWarning.empty()) platform::gui::ErrorBox(appName, page->openingWarning);
    return 0;
}

bool TApplet::TimeForATurn(int64_t now) const
{
    // Each turn of the toolkit draws the whole window anew and sends it to
    // the display, which costs more than all the work of a small file: a
    // short stretch takes none, a long one one every so often, often enough
    // for the window to follow and an end signal to be taken up in time.
    constexpr int64_t kFirstTurnAfter = 100, kTurnEvery = 50;
    return now - lastTurn_ >= (turnedInStretch_ ? kTurnEvery : kFirstTurnAfter);
}

int TApplet::OpenInto(const std::shared_ptr<TPluginTab>& page, const std::string& file)
{
    Stretch stretch(*this);
    // The page is not whole until the file is read: an end signal meanwhile
    // keeps the edits of the other pages only.
    opening_ = page.get();
    // The window keeps drawing between the pieces of a long open; the events
    // that come meanwhile (a click on a button, a close request) wait until
    // the file is open. A long open shows how far it has come, with a way
    // to stop it; the box runs the toolkit as it is brought up to date.
    // Input can come only where the toolkit runs: from its first turn on,
    // the page takes none, and what acts on one page is grey.
    constexpr int64_t kProgressAfter = 500;
    const int64_t start = platform::MillisecsLong();
    std::unique_ptr<platform::gui::Progress> progress;
    bool held = false;
    const int opened = page->useFile(file, [&](int64_t done, int64_t total) {
        platform::gui::EndIfSignalled();
        const int64_t now = platform::MillisecsLong();
        if (!TimeForATurn(now)) return true;
        if (!held) {
            held = true;
            page->panel->Enable(false);
            updateToolbar();
        }
        if (!progress && now - start >= kProgressAfter)
            progress =
                platform::gui::ShowProgress(appName, "Die Datei " + file + " wird geöffnet …");
        bool stop = false;
        if (progress)
            stop = progress->Update(done, total);
        else
            platform::gui::LetToolkitRun();
        lastTurn_ = now;
        turnedInStretch_ = true;
        return !stop;
    });
    progress.reset();
    opening_ = nullptr;
    if (held) {
        page->panel->Enable(true);
        updateToolbar();
    }
    return opened;
}

std::shared_ptr<TPluginTab> TApplet::crateFile()
{
    auto page = TPluginTab::Create(this);
    tabs.push_back(page);
    rebuildTabber();
    SelectItem(tabber->Count() - 1);
    updateTabber();
    return page;
}

int TApplet::ReadAgain(const std::shared_ptr<TPluginTab>& page)
{
    const std::string file = page->openedFrom;
    if (page->IsModified()) {
        platform::gui::ErrorBox(
            appName, "Die Datei " + file + " " + ChangeText(page->ChangeOnDisk()) +
                         ", seit Orvendel sie gelesen oder zuletzt gespeichert hat.\r\nDas "
                         "Plugin behält Ihre Änderungen; das nächste Speichern fragt, bevor es "
                         "die Datei ersetzt.");
        return 0;
    }
    // The page read anew takes the old one's place in the strip.
    auto fresh = TPluginTab::Create(this);
    const auto at = std::find(tabs.begin(), tabs.end(), page);
    tabs.insert(at == tabs.end() ? at : at + 1, fresh);
    rebuildTabber();
    SelectItem(-1, fresh.get());
    updateTabber();
    const int opened = OpenInto(fresh, file);
    removeTab(opened == 1 ? TTabPtr(page) : TTabPtr(fresh));
    SelectItem(-1, opened == 1 ? fresh.get() : page.get());
    updateTabber();
    if (opened == 0) _loadError(file, fresh->loadFailure.german);
    if (opened == 1 && !fresh->openingWarning.empty())
        platform::gui::ErrorBox(appName, fresh->openingWarning);
    return 0;
}

int TApplet::WritePage(const std::shared_ptr<TPluginTab>& page, const std::string& path,
                       const platform::FileSeen& expected)
{
    platform::FileSeen agreed = expected;
    for (;;) {
        if (page->saveIn(path, &agreed)) {
            UsedFile(path);
            return 1;
        }
        if (page->unseen == platform::FileChange::None)
            return ReportSaveFailure(*this, *page, path);
        if (!AskToReplace(*page, path)) return 0;
        // What the user agreed to replace is the file as it stood when asked:
        // a change made while the box stood is asked about again.
        agreed = {page->foundInstead, std::nullopt};
    }
}

int TApplet::saveFile(const std::shared_ptr<TPluginTab>& page)
{
    if (page->fileName.empty()) return saveFileAs(page);
    // Another program (or the user in another window) may have changed the
    // file since the page read or last wrote it: that change is not
    // replaced unasked.
    return WritePage(page, page->fileName, page->SeenAt(page->fileName));
}

int TApplet::saveFileAs(const std::shared_ptr<TPluginTab>& page)
{
    const std::string path = platform::gui::RequestFile("Wählen Sie bitte einen Speicherort aus",
                                                        "ini", true, StartFolder(page.get()));
    if (path.empty()) return 0;
    // Two pages bound to one file would each replace the other's edits. Said
    // before any question about replacing the file.
    if (auto other = PageHolding(path, true, page.get())) {
        platform::gui::ErrorBox(appName,
                                "Die Datei " + path +
                                    " ist schon in einem anderen Tab geöffnet und wurde nicht "
                                    "gespeichert.\r\nSpeichern Sie das Plugin in eine andere "
                                    "Datei, oder schließen Sie zuerst den anderen Tab.");
        return 0;
    }
    // The requester asks nothing: a file that stands there, the page's own
    // included, is replaced only once the user agreed to it here.
    return WritePage(page, path, platform::FileSeen{});
}

int TApplet::CloseFile(const std::shared_ptr<TPluginTab>& page)
{
    if (AskBeforeClosing(page) == 1) return 1;
    removeTab(page);
    return 0;
}

int TApplet::AskBeforeClosing(const std::shared_ptr<TPluginTab>& page)
{
    // A page without edits loses nothing: a new one nobody touched, and one
    // read from a file (whose name it took or not), which is still there.
    if (!page->IsModified()) return 0;
    const std::string question =
        page->fileName.empty()
            ? "Dieses Plugin (" + page->GetName() +
                  ") wurde noch nicht abgespeichert, wollen Sie es jetzt abspeichern?\r\n"
                  "Wenn Sie es nicht speichern könnte es zu ungewolltem Datenverlust kommen!"
            : "Dieses Plugin (" + page->GetName() +
                  ") wurde seit dem letzten Speichern geändert, wollen Sie die Änderungen jetzt "
                  "abspeichern?\r\nWenn Sie sie nicht speichern gehen die Änderungen verloren!";
    // The page asked about is the one shown and acted on, also after a cancel.
    SelectItem(-1, page.get());
    updateTabber();
    switch (platform::gui::Question(appName, question, true)) {
        case 0:
            return 0;
        case 1:
            // A cancelled requester or a failed save keeps the page and its values.
            return saveFile(page) ? 0 : 1;
        default:
            return 1;
    }
}

int TApplet::closeAllFiles()
{
    // Every question first, every close after: a cancel leaves all pages
    // open, those saved on the way included.
    std::vector<TPluginTabPtr> pages;
    for (const TTabPtr& tab : tabs)
        if (auto page = std::dynamic_pointer_cast<TPluginTab>(tab)) pages.push_back(page);
    for (const TPluginTabPtr& page : pages)
        if (AskBeforeClosing(page) == 1) return 1;
    for (const TPluginTabPtr& page : pages) removeTab(page);
    return 0;
}

platform::gui::LastWords TApplet::TakeLastWords() const
{
    std::vector<std::shared_ptr<const PageEdits>> pages;
    for (const TTabPtr& tab : tabs) {
        auto page = std::dynamic_pointer_cast<TPluginTab>(tab);
        // A page being filled holds no edits yet, only a part of its file.
        if (!page || page.get() == opening_) continue;
        std::shared_ptr<const PageEdits> edits = page->Edits();
        if (edits->modified) pages.push_back(std::move(edits));
    }
    return [pages = std::move(pages)](const std::string& cause, int64_t until) {
        RescuePages(pages, cause, until);
    };
}

std::shared_ptr<TPluginTab> TApplet::PageHolding(const std::string& path, bool ownOnly,
                                                 const TPluginTab* except) const
{
    const std::optional<platform::FileIdentity> wanted = platform::IdentityOf(path);
    if (!wanted) return nullptr;
    for (const bool own : {true, false}) {
        if (!own && ownOnly) break;
        for (const TTabPtr& tab : tabs) {
            auto page = std::dynamic_pointer_cast<TPluginTab>(tab);
            if (!page || page.get() == except) continue;
            const std::string& file = own ? page->fileName : page->openedFrom;
            if (!file.empty() && platform::IdentityOf(file) == wanted) return page;
        }
    }
    return nullptr;
}

TTabPtr TApplet::currentTab() const
{
    platform::Object* attached = tabber->ItemObject(currentItem);
    for (const TTabPtr& tab : tabs)
        if (tab.get() == attached) return tab;
    return nullptr;
}

int TApplet::rebuildTabber()
{
    for (size_t i = 0; i < tabs.size(); ++i) {
        const TTabPtr& tab = tabs[i];
        const int index = static_cast<int>(i);
        if (index < tabber->Count())
            tabber->SetItem(index, tab->GetName(), tab->getTip(), tab->getIcon(), tab.get());
        else
            tabber->InsertItem(index, tab->GetName(), tab->getTip(), tab->getIcon(), tab.get());
    }
    while (tabber->Count() > static_cast<int>(tabs.size())) tabber->RemoveItem(tabber->Count() - 1);
    updateToolbar();
    return 0;
}

int TApplet::removeTab(const TTabPtr& page)
{
    const int index = tabber->FindItem(page.get());
    if (index < 0) return 0;
    const TTabPtr kept = page;
    tabber->RemoveItem(index);
    const TTab* gone = page.get();
    std::erase_if(tabs, [gone](const TTabPtr& tab) { return tab.get() == gone; });
    // Freed once no page list holds it: freeing a page the pointer is over
    // lets the toolkit run, and an end signal meanwhile keeps the pages
    // that stay, not one half gone.
    kept->Close();
    SelectItem(std::max(index - 1, 0));
    rebuildTabber();
    updateTabber();
    return 1;
}

int TApplet::updateTabber()
{
    TTabPtr current = currentTab();
    for (const TTabPtr& tab : tabs)
        if (tab != current) tab->HIDE();
    if (current) {
        current->SHOW();
        current->OnResize();
    }
    updateToolbar();
    return 0;
}

int TApplet::updateToolbar()
{
    TTabPtr current = currentTab();
    if (!current) return 0;
    std::array<int, 6> config = current->getToolbarConfig();
    // A click waits while a file opens, and the page it would act on could
    // be another by then: the user may have meant the page they came from.
    // What acts on one page waits for the open to end.
    if (opening_) config[2] = config[3] = config[4] = 0;
    for (int i = 0; i < 6; ++i) toolbar->EnableButton(i, config[static_cast<size_t>(i)] != 0);
    return 0;
}

int TApplet::SelectItem(int index, const TTab* page)
{
    if (page) index = tabber->FindItem(page);
    if (index < 0) return 0;
    tabber->Select(index);
    currentItem = index;
    return 0;
}

int TApplet::prepareHook()
{
    platform::AddHook(&TApplet::MyHook, this, 0);
    hooked_ = true;
    return 0;
}

std::string TApplet::StartFolder(const TPluginTab* page) const
{
    if (page && !page->fileName.empty()) return FolderOf(page->fileName);
    // A page that did not take the name of the file it was read from is
    // saved next to that file, or over it once the user chooses it there.
    if (page && !page->openedFrom.empty()) return FolderOf(page->openedFrom);
    if (!lastFolder_.empty()) return lastFolder_;
    const std::string plugins = programFolder_ + "/data/plugins";
    return platform::FileType(plugins) == platform::FILETYPE_DIR ? plugins : programFolder_;
}

void TApplet::UsedFile(const std::string& path)
{
    lastFolder_ = FolderOf(path);
}

int TApplet::CloseRequest()
{
    if (closeAllFiles() == 0) Close();
    return 0;
}

int TApplet::RunCommand(int command)
{
    auto page = std::dynamic_pointer_cast<TPluginTab>(currentTab());
    switch (command) {
        case 0:
            crateFile();
            break;
        case 1:
            LoadFile("");
            break;
        // Disabled on the help page; a late click there does nothing.
        case 2:
            if (page) saveFile(page);
            break;
        case 3:
            if (page) saveFileAs(page);
            break;
        case 4:
            if (page) CloseFile(page);
            break;
        case 5:
            closeAllFiles();
            break;
        default:
            break;
    }
    return 0;
}

int TApplet::OnEvent(const platform::Event& event)
{
    using namespace platform;
    if (mustClose) return 0;
    const Object* source = event.source;
    switch (event.id) {
        case EVENT_GUI_TERMINATE:
            return CloseRequest();
        case EVENT_GUI_CLOSE:
            if (source == Window.get()) return CloseRequest();
            break;
        case EVENT_GUI_SIZE:
            if (source == Window.get()) {
                if (TTabPtr current = currentTab()) current->OnResize();
                return 0;
            }
            break;
        case EVENT_GUI_DROP:
            if (source == Window.get()) {
                if (!event.text.empty()) LoadFile(event.text);
                return 0;
            }
            break;
        case EVENT_GUI_ACTION:
            if (source == toolbar.get()) return RunCommand(event.data);
            if (source == tabber.get()) {
                currentItem = event.data;
                updateTabber();
                return 0;
            }
            break;
        default:
            break;
    }
    if (TTabPtr current = currentTab()) current->OnEvent(event);
    return 0;
}

void TApplet::MyHook(const platform::Event& event, platform::Object* context)
{
    if (auto* app = dynamic_cast<TApplet*>(context)) app->OnEvent(event);
}

int TApplet::regFileToOpen(const std::string& path)
{
    fileQueue.push_back(path);
    return 0;
}

int TApplet::useAppArgs(const std::vector<std::string>& args)
{
    for (size_t i = 1; i < args.size(); ++i) regFileToOpen(args[i]);
    return 0;
}

}  // namespace orvendel
