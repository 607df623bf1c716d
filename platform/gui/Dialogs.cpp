#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>

#include "platform/gui/GuiInternal.h"

namespace platform::gui {
namespace {

// A message box over the active window that shows its text as plain text:
// a name holding a tag ("<font color=#efefef>x.ini") shows as typed, and
// hides nothing of what follows it.
class PlainBox : public QMessageBox {
public:
    PlainBox(Icon icon, const std::string& title, const std::string& text, StandardButtons buttons)
        : QMessageBox(icon, ToQ(title), QString(), buttons, QApplication::activeWindow())
    {
        setTextFormat(Qt::PlainText);
        setText(DisplayText(text));
    }
};

// The toolkit's dialogs, in German like the rest of the editor, over the
// active window.
class QtDialogs : public Dialogs {
public:
    void ErrorBox(const std::string& title, const std::string& text) override
    {
        ToolkitRuns toolkit;
        PlainBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
        box.exec();
    }

    int Question(const std::string& title, const std::string& text, bool serious) override
    {
        ToolkitRuns toolkit;
        PlainBox box(serious ? QMessageBox::Warning : QMessageBox::Question, title, text,
                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() == box.button(QMessageBox::Yes)) return 1;
        if (box.clickedButton() == box.button(QMessageBox::No)) return 0;
        return -1;
    }

    bool Confirm(const std::string& title, const std::string& text, const std::string& yes) override
    {
        ToolkitRuns toolkit;
        PlainBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton);
        QPushButton* accept = box.addButton(ToQ(yes), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        // Enter alone must not do what cannot be undone.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == accept;
    }

    std::string AskFile(const std::string& title, const std::string& extension, bool save,
                        const std::string& folder) override
    {
        ToolkitRuns toolkit;
        QFileDialog dialog(QApplication::activeWindow(), ToQ(title));
        // The same dialog on every desktop.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // The caller asks before it replaces a file, after what may refuse
        // the file (another page holds it) and knowing what the question
        // must say (the file changed since it was read).
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!folder.empty()) dialog.setDirectory(ToQ(folder));
        if (!extension.empty()) {
            dialog.setNameFilters({QStringLiteral("*.") + ToQ(extension), QStringLiteral("*")});
            // The dialog itself adds the extension to a name without one.
            if (save) dialog.setDefaultSuffix(ToQ(extension));
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
        return FromQ(dialog.selectedFiles().first());
    }

    std::unique_ptr<Progress> ShowProgress(const std::string& title,
                                           const std::string& text) override
    {
        return std::make_unique<QtProgress>(title, text);
    }

private:
    class QtProgress : public Progress {
    public:
        QtProgress(const std::string& title, const std::string& text)
        {
            ToolkitRuns toolkit;
            dialog_ = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Abbrechen"), 0,
                                                        kSteps, QApplication::activeWindow());
            // Its own label, which shows the text (a file's name) as plain text.
            auto* label = new QLabel(dialog_.get());
            label->setTextFormat(Qt::PlainText);
            dialog_->setLabel(label);
            dialog_->setLabelText(DisplayText(text));
            dialog_->setWindowTitle(ToQ(title));
            dialog_->setWindowModality(Qt::WindowModal);
            // Shown at once: the caller asks for the box only once the work
            // has taken a while.
            dialog_->setMinimumDuration(0);
            dialog_->setAutoClose(false);
            dialog_->setAutoReset(false);
            dialog_->setValue(0);
        }
        ~QtProgress() override
        {
            ToolkitRuns toolkit;
            dialog_.reset();
        }
        QtProgress(const QtProgress&) = delete;
        QtProgress& operator=(const QtProgress&) = delete;
        bool Update(int64_t done, int64_t total) override
        {
            ToolkitRuns toolkit;
            const int64_t step =
                total > 0 ? std::clamp<int64_t>(done * kSteps / total, 0, kSteps) : 0;
            // A modal box takes its input and draws as its value is set.
            dialog_->setValue(static_cast<int>(step));
            return dialog_->wasCanceled();
        }

    private:
        static constexpr int kSteps = 1000;
        std::unique_ptr<QProgressDialog> dialog_;
    };
};

std::shared_ptr<Dialogs>& Installed()
{
    static std::shared_ptr<Dialogs> dialogs;
    return dialogs;
}

}  // namespace

Dialogs& CurrentDialogs()
{
    static QtDialogs toolkit;
    return Installed() ? *Installed() : toolkit;
}

void SetDialogs(std::shared_ptr<Dialogs> dialogs)
{
    Installed() = std::move(dialogs);
}

void ErrorBox(const std::string& title, const std::string& text)
{
    CurrentDialogs().ErrorBox(title, text);
}

int Question(const std::string& title, const std::string& text, bool serious)
{
    return CurrentDialogs().Question(title, text, serious);
}

bool Confirm(const std::string& title, const std::string& text, const std::string& yes)
{
    return CurrentDialogs().Confirm(title, text, yes);
}

std::unique_ptr<Progress> ShowProgress(const std::string& title, const std::string& text)
{
    return CurrentDialogs().ShowProgress(title, text);
}

std::string RequestFile(const std::string& title, const std::string& extension, bool save,
                        const std::string& folder)
{
    std::string path = CurrentDialogs().AskFile(title, extension, save, folder);
    if (save && !path.empty() && !extension.empty()) {
        const size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!name.empty() && name.find('.') == std::string::npos) path += "." + extension;
    }
    return path;
}

}  // namespace platform::gui
