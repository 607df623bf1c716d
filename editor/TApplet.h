#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/TPlugin.h"
#include "editor/TTab.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TabStrip.h"
#include "platform/gui/Window.h"

namespace orvendel {

class TPluginTab;

// Process-wide values set once at start: the help page's URL and the files
// named on the command line, waiting to be opened.
inline std::string helpURL;
inline std::vector<std::string> fileQueue;

// Seeds the process-wide random source that draws the generated ids from the
// wall clock mixed with the system's entropy, so no two runs draw the same.
void SeedRandomSource();

// The editor program: the window with its toolbar and main tab strip, the
// help page and one page per plugin file, the file commands and the event
// dispatch.
class TApplet : public platform::Object {
public:
    static constexpr const char* version = "0.0.2";
    static constexpr const char* appName = "Orvendel für Quarvale, v0.0.2";
    static constexpr const char* definitionFile = "plugin_parameter.def";

    platform::gui::IconStripPtr iconStrip;
    TPluginPtr plugin;
    platform::gui::WindowPtr Window;
    platform::gui::ToolbarPtr toolbar;
    platform::gui::TabStripPtr tabber;
    std::vector<TTabPtr> tabs;
    int mustClose = 0;
    int currentItem = 0;

    ~TApplet() override;

    // Everything up to the event loop: resources, window, toolbar, tab strip,
    // help page, shown window, hook, the end signals, the queued files. None when the
    // definition file cannot be read or defines no plugin type (the reason
    // then went to a box and standard error).
    static std::shared_ptr<TApplet> Start();

    // The box for a failed open; why, when known, goes on a line of its own.
    int _loadError(const std::string& path, const std::string& why = "");
    // The box for a failed save; why, when known, goes on a line of its own.
    int _saveError(const std::string& path, const std::string& why = "");
    // Opens the files queued; running out of memory meanwhile keeps the
    // edits as Main does.
    int openFileQueue();
    // 0 when the definition is missing or has no group.
    int loadResources();
    int prepareToolbar();
    int prepareTabber();
    // Waits for events until mustClose is set. Running out of memory on
    // the way (std::bad_alloc from an open, a save, anything an event sets
    // off) keeps the unsaved edits as an end signal does, and the exception
    // goes on to end the program as running out of memory ends it.
    int Main();
    int Close();
    // Opens a plugin file as a new page; an empty path asks for one. A file
    // that a page holds already (the same file, by whatever path) selects
    // that page instead; where another program changed the file since the
    // page read or last wrote it, a page without edits reads it anew, and a
    // page with edits keeps them and a box says so.
    int LoadFile(const std::string& path);
    std::shared_ptr<TPluginTab> crateFile();
    // 1 when the page was saved. When its file is no longer the one it
    // read or last wrote (another program changed, replaced or removed it),
    // a box asks first; its default and Escape write nothing.
    int saveFile(const std::shared_ptr<TPluginTab>& page);
    // Refuses, with a box, a file that another page is bound to; then asks,
    // as saveFile does, before it replaces a file that stands there.
    int saveFileAs(const std::shared_ptr<TPluginTab>& page);
    // The plugin page other than except whose own file (or, unless ownOnly,
    // the file it was read from) is the file the path names now; a page of
    // its own file first. None when no page is, or nothing is at the path.
    // Files are told apart by device and inode: every path and link to one
    // file finds the same page.
    std::shared_ptr<TPluginTab> PageHolding(const std::string& path, bool ownOnly,
                                            const TPluginTab* except) const;
    // 1 when the user cancelled and the page stays.
    int CloseFile(const std::shared_ptr<TPluginTab>& page);
    // Asks about every page that would lose edits before any is closed: 1
    // when the user cancelled, and then every page stays.
    int closeAllFiles();
    // The last words for an end (see platform::gui::EndOnTerminate), made
    // from the pages as they stand: they write every page with unsaved
    // changes to a new file, "<file>.save" beside the file it was read from
    // or last saved to, or "unbenannt.save" in the program folder for a page
    // never saved, numbered ".1", ".2"... when the name is taken, the file's
    // name cut short where the whole would be too long (its stem, so that
    // its extension stays): no file is replaced and nothing is asked. When
    // the file cannot be made beside its own, it goes to the program folder
    // under the own file's name, and when not there either, to the user's
    // home folder. Each file written (with each place that could not take
    // it), and each page that could not be, is named on standard error
    // after the cause given, by a line that never waits past until. They
    // hold copies of the pages' lines: any thread may say them, while the
    // main thread goes on or waits anywhere. A page being filled from its
    // file is left out.
    platform::gui::LastWords TakeLastWords() const;
    TTabPtr currentTab() const;
    int rebuildTabber();
    int removeTab(const TTabPtr& page);
    int updateTabber();
    int updateToolbar();
    int SelectItem(int index, const TTab* page = nullptr);
    int prepareHook();
    int OnEvent(const platform::Event& event);

    static void MyHook(const platform::Event& event, platform::Object* context);
    static int regFileToOpen(const std::string& path);
    // Every argument but the first (the program's own path).
    static int useAppArgs(const std::vector<std::string>& args);

private:
    int RunCommand(int command);
    // The rescue of every page with edits when memory ran out, on the way
    // to the end that running out of memory brings.
    void KeepEditsOutOfMemory();
    // Asks before a page with edits is closed, saving it when the user
    // wants; 1 when the user cancelled or the save did not happen, and the
    // page must stay.
    int AskBeforeClosing(const std::shared_ptr<TPluginTab>& page);
    int CloseRequest();
    // The folder a file requester starts in: the page's own file's folder
    // when it has one, else that of the file it was read from, else the
    // folder last opened from or saved to, else the program folder's
    // plugins (or the program folder itself).
    std::string StartFolder(const TPluginTab* page) const;
    // Remembers the folder of a file opened or saved.
    void UsedFile(const std::string& path);
    // Fills the new page from the file as useFile does (1, 0, or -1 when the
    // user stopped it), keeping the window alive meanwhile.
    int OpenInto(const std::shared_ptr<TPluginTab>& page, const std::string& file);
    // Writes the page into the path, replacing only what stands there as
    // expected (the file as the page saw it, or none): anything else is
    // replaced once the user agreed to, asked in a box whose default and
    // Escape write nothing. 1 when written; a failure gets its box.
    int WritePage(const std::shared_ptr<TPluginTab>& page, const std::string& path,
                  const platform::FileSeen& expected);
    // The page of a file that changed on disk, opened again: read anew
    // where it holds no edits, in its place in the strip; kept, with a box,
    // where it does.
    int ReadAgain(const std::shared_ptr<TPluginTab>& page);

    class Stretch;
    // Whether the toolkit may run now, the time being now, during a stretch
    // of work (see Stretch): not before the stretch has taken a while, and
    // then every so often.
    bool TimeForATurn(int64_t now) const;

    bool hooked_ = false;
    // When the toolkit last ran during the current stretch of work, or when
    // the stretch began; -1 outside one.
    int64_t lastTurn_ = -1;
    bool turnedInStretch_ = false;
    // The page a file is being read into, not whole yet; none otherwise.
    const TPluginTab* opening_ = nullptr;
    // The working directory at start: the program's folder.
    std::string programFolder_;
    std::string lastFolder_;
};

using TAppletPtr = std::shared_ptr<TApplet>;

}  // namespace orvendel
