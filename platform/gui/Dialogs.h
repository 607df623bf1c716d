#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The editor's modal dialogs, behind an interface so that tests can answer
// them. Texts are UTF-8 and shown as plain text; CR LF breaks a line.
namespace platform::gui {

// A box that shows how far long work has come, with a button "Abbrechen";
// it keeps the rest of the window from input while it stands and goes when
// the object does.
class Progress {
public:
    virtual ~Progress() = default;
    // Shows done of total; true once the user asked to stop.
    virtual bool Update(int64_t done, int64_t total) = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void ErrorBox(const std::string& title, const std::string& text) = 0;
    // Yes 1, no 0, cancel -1; Escape and closing the box cancel. A serious
    // question shows a warning sign.
    virtual int Question(const std::string& title, const std::string& text, bool serious) = 0;
    // A warning before something that cannot be undone: true only when the
    // button named yes was chosen. "Abbrechen" is the default button, and
    // it, Escape and closing the box give false.
    virtual bool Confirm(const std::string& title, const std::string& text,
                         const std::string& yes) = 0;
    // A path chosen for reading an existing file or for saving, "" when
    // cancelled. The extension ("ini", none when empty) filters the list; the
    // requester starts in the folder given, or where the toolkit likes when
    // it is "". A file chosen for saving that exists already is not asked
    // about: the caller asks before it replaces it.
    virtual std::string AskFile(const std::string& title, const std::string& extension, bool save,
                                const std::string& folder) = 0;
    virtual std::unique_ptr<Progress> ShowProgress(const std::string& title,
                                                   const std::string& text) = 0;
};

// The dialogs in use; the toolkit's own unless a test installed others.
Dialogs& CurrentDialogs();
// Installs dialogs; none restores the toolkit's own.
void SetDialogs(std::shared_ptr<Dialogs> dialogs);

void ErrorBox(const std::string& title, const std::string& text);
int Question(const std::string& title, const std::string& text, bool serious);
bool Confirm(const std::string& title, const std::string& text, const std::string& yes);
std::unique_ptr<Progress> ShowProgress(const std::string& title, const std::string& text);
// AskFile, and for saving the extension added to a file name without one.
std::string RequestFile(const std::string& title, const std::string& extension, bool save,
                        const std::string& folder = "");

}  // namespace platform::gui
