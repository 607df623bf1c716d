#include "platform/gui/Translation.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/Dialogs.h"
#include "tests/platform/gui/GuiTestApp.h"

using namespace platform::gui;

namespace {

// The texts of the buttons of the toolkit's file dialog for opening or
// saving, read while it is open (without the shortcut marks), sorted.
std::vector<std::string> FileDialogButtons(bool save)
{
    std::vector<std::string> texts;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (auto* box : dialog->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* button : box->buttons())
                texts.push_back(button->text().remove('&').toStdString());
        dialog->reject();
    });
    EXPECT_EQ(RequestFile("Titel", "ini", save), "");
    std::sort(texts.begin(), texts.end());
    return texts;
}

using Texts = std::vector<std::string>;

}  // namespace

// The system's language does not matter: the tests run in the "C" locale.
TEST(GuiTranslation, TheFileDialogsSpeakGermanFromTheStart)
{
    EXPECT_EQ(FileDialogButtons(false), (Texts{"Abbrechen", "Öffnen"}));
    EXPECT_EQ(FileDialogButtons(true), (Texts{"Abbrechen", "Speichern"}));
}

TEST(GuiTranslation, WithoutTheTranslationTheDialogsSpeakEnglishAndAWarningSaysSo)
{
    const std::string missing = ::testing::TempDir() + "/no-translations";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadToolkitTranslation(missing));
    const std::string warned = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(warned.begin(), warned.end(), '\n'), 1) << warned;
    EXPECT_NE(warned.find("qtbase_de.qm"), std::string::npos) << warned;
    EXPECT_NE(warned.find(missing), std::string::npos) << warned;
    EXPECT_EQ(FileDialogButtons(false), (Texts{"Cancel", "Open"}));

    // Loaded again it replaces nothing twice and says nothing.
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(LoadToolkitTranslation(ToolkitTranslationDir()));
    EXPECT_TRUE(LoadToolkitTranslation(ToolkitTranslationDir()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(FileDialogButtons(true), (Texts{"Abbrechen", "Speichern"}));
    EXPECT_EQ(QApplication::instance()->findChildren<QTranslator*>().size(), 1);
}
