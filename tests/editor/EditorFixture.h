#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTabBar>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "city/plugins/reader/TPluginReader.h"
#include "editor/TApplet.h"
#include "editor/TPluginTab.h"
#include "editor/TPluginTabGroup.h"
#include "editor/TPluginType.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/gui/Gui.h"
#include "tests/city/PluginFixture.h"
#include "tests/platform/gui/GuiTestApp.h"
#include "tests/platform/gui/ScriptedDialogs.h"

// Toolbar buttons.
enum Button { kNew, kOpen, kSave, kSaveAs, kClose, kCloseAll };

// Text as the editor's files hold it: ISO 8859-1 with CR LF line ends.
inline std::string OnDisk(const std::string& utf8Lines)
{
    std::string text;
    for (char c : utf8Lines) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return platform::Utf8ToLatin1(text);
}

inline std::string ShippedDefinition()
{
    return std::string(QV_SOURCE_DIR) + "/editor/files/plugin_parameter.def";
}

// A definition small enough to reason about: a header with title and an id,
// the type "street" with a name, a price (default 5) and an image, the type
// "sound" with no rows, and the type "many" with 30 rows.
inline std::string SmallDefinition()
{
    std::string text = "Titel\ntitle\ntitle\n\nKennung\nkey\nkey\n%generate id%\n";
    text +=
        ">street\nName\nname\nname\n\nPreis\nprice\nprice\n5\nBild\nimage\nimage\n%get file%\n<\n";
    text += ">sound\n<\n>many\n";
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(i);
        text += "Wert " + n + "\nv" + n + "\nv" + n + "\n" + n + "\n";
    }
    return text + "<\n";
}

// Starts the editor as its program does, in the folder that holds its
// definition, with the files as command-line arguments; the working
// directory is put back. None when it refused to start.
inline orvendel::TAppletPtr StartEditor(const std::string& folder,
                                        const std::vector<std::string>& files)
{
    const std::string before = platform::CurrentDir();
    EXPECT_TRUE(platform::ChangeDir(folder));
    orvendel::helpURL = platform::gui::FileUrl(folder + "/help/index.htm");
    std::vector<std::string> args = {"orvendel"};
    args.insert(args.end(), files.begin(), files.end());
    orvendel::TApplet::useAppArgs(args);
    auto app = orvendel::TApplet::Start();
    platform::ChangeDir(before);
    platform::gui::PumpEvents();
    return app;
}

// A running editor in a scratch folder: its definition there, the dialogs
// answered by the test, the working directory put back afterwards.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { startDir_ = platform::CurrentDir(); }
    void TearDown() override
    {
        app.reset();
        platform::ChangeDir(startDir_);
        orvendel::fileQueue.clear();
        EXPECT_TRUE(dialogs->AllAnswered()) << "answers left over";
    }

    // Starts the editor on the definition (UTF-8 lines) with the files queued
    // as command-line arguments; false when it refused to start.
    bool Start(const std::string& definition, const std::vector<std::string>& files = {})
    {
        WriteBytes(dir / "plugin_parameter.def", OnDisk(definition));
        return StartHere(files);
    }
    bool StartShipped(const std::vector<std::string>& files = {})
    {
        auto bytes = platform::ReadWholeFile(ShippedDefinition());
        EXPECT_TRUE(bytes);
        WriteBytes(dir / "plugin_parameter.def", bytes ? *bytes : "");
        return StartHere(files);
    }
    bool StartHere(const std::vector<std::string>& files)
    {
        app = StartEditor(dir.path(), files);
        return app != nullptr;
    }

    static void Pump() { platform::gui::PumpEvents(); }

    // Clicks a toolbar button as the user does (nothing happens when it is disabled).
    void Press(int button)
    {
        QTest::mouseClick(app->toolbar->buttonWidget(button), Qt::LeftButton);
        Pump();
    }
    std::vector<bool> ToolbarState() const
    {
        std::vector<bool> state;
        for (int i = 0; i < 6; ++i) state.push_back(app->toolbar->IsButtonEnabled(i));
        return state;
    }
    // Selects a tab of a strip as the user does.
    static void ClickTab(platform::gui::TabStrip& strip, int index);
    // Types into a row's field as the user does.
    static void Type(const orvendel::TTextFieldPtr& row, const std::string& text)
    {
        QTest::keyClicks(row->txtField->widget(), QString::fromStdString(text));
        Pump();
    }
    static void Click(platform::gui::Gadget& gadget)
    {
        QTest::mouseClick(gadget.widget(), Qt::LeftButton);
        Pump();
    }
    // Drops the file on the window as a file manager does.
    void Drop(const std::string& path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QWidget* window = app->Window->widget();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(window, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(window, &drop);
        Pump();
    }

    orvendel::TPluginTabPtr Page(size_t index) const
    {
        return index < app->tabs.size()
                   ? std::dynamic_pointer_cast<orvendel::TPluginTab>(app->tabs[index])
                   : nullptr;
    }
    static std::vector<std::string> ItemTexts(const platform::gui::TabStrip& strip)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < strip.Count(); ++i) texts.push_back(strip.ItemText(i));
        return texts;
    }
    std::vector<std::string> TabTexts() const { return ItemTexts(*app->tabber); }
    static std::vector<std::string> ScopeTexts(const orvendel::TPluginTab& page)
    {
        return ItemTexts(*page.tabber);
    }
    // The row of the key in the scope's selected type.
    static orvendel::TTextFieldPtr Row(const orvendel::TPluginTabGroup& scope,
                                       const std::string& key)
    {
        for (const auto& row : scope.currentPluginType()->textfields)
            if (row->param->saveName == key) return row;
        ADD_FAILURE() << "no row " << key;
        return nullptr;
    }
    static orvendel::TTextFieldPtr HeaderRow(const orvendel::TPluginTab& page,
                                             const std::string& key)
    {
        for (const auto& row : page.headerInformations)
            if (row->param->saveName == key) return row;
        ADD_FAILURE() << "no header row " << key;
        return nullptr;
    }
    // A plugin file in the scratch folder, from UTF-8 lines.
    std::string PluginFile(const std::string& name, const std::string& lines)
    {
        WriteBytes(dir / name, OnDisk(lines));
        return dir / name;
    }

    TempDir dir;
    ScriptedDialogs::Installed dialogs;
    orvendel::TAppletPtr app;

private:
    // The editor's clock stands still unless a test moves it or installs
    // another: an open lets the toolkit run, and shows its progress box,
    // after so much time, which a slow run (a busy machine, the sanitizers)
    // would pass for any file.
    platform::ManualClock clock_;
    std::string startDir_;
};

inline void EditorTest::ClickTab(platform::gui::TabStrip& strip, int index)
{
    auto* bar = strip.widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    Pump();
}
