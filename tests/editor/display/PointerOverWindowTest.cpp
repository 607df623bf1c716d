// The editor in a real window on an X server of the test's own, with the
// pointer over it. While the pointer is there, each widget the toolkit shows
// into the window on its own costs a round trip to the display (where the
// pointer is, for the enter and leave it may owe): a page of a hundred
// fields built one by one took hundreds of them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/TApplet.h"
#include "editor/TPluginTab.h"
#include "editor/TPluginTabGroup.h"
#include "editor/TPluginType.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/gui/Gui.h"
#include "tests/city/PluginFixture.h"
#include "tests/platform/XServer.h"
#include "tests/platform/gui/XDisplay.h"

namespace {

// The X server and the toolkit on it, for the whole test program; the
// toolkit stays off X (and the test fails) when no server starts.
class XEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        server_ = std::make_unique<XServer>();
        if (!server_->display().empty()) {
            setenv("DISPLAY", server_->display().c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            unsetenv("WAYLAND_DISPLAY");
        }
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<platform::gui::Application>(argc, argv);
    }
    void TearDown() override
    {
        app_.reset();
        server_.reset();
    }
    static bool OnX() { return getenv("QT_QPA_PLATFORM") == std::string("xcb"); }

private:
    std::unique_ptr<XServer> server_;
    std::unique_ptr<platform::gui::Application> app_;
};

const bool xEnvironmentAdded = (::testing::AddGlobalTestEnvironment(new XEnvironment), true);

// The rows of the page whose fields are seen: its header's and its current
// scope's.
size_t RowsSeen(const orvendel::TPluginTab& page)
{
    size_t seen = 0;
    auto count = [&seen](const std::vector<orvendel::TTextFieldPtr>& rows) {
        for (const auto& row : rows)
            if (row->IsBuilt() && row->txtField->widget()->isVisible()) ++seen;
    };
    count(page.headerInformations);
    if (const auto scope = page.CurrentTabGroup()) count(scope->currentPluginType()->textfields);
    return seen;
}

// 30 rows of a definition, each with its key, its default a number.
std::string Rows(const std::string& key)
{
    std::string text;
    for (int i = 0; i < 30; ++i) {
        const std::string name = key + std::to_string(i);
        text += name + "\r\n" + name + "\r\n" + name + "\r\n" + std::to_string(i) + "\r\n";
    }
    return text;
}
// A definition of 30 header rows and two types of 30 rows, "a" and "b", and
// a plugin of two scopes of type "a" (CR LF, as the files are).
const std::string kDefinition =
    Rows("kopf") + ">a\r\n" + Rows("a") + "<\r\n>b\r\n" + Rows("b") + "<\r\n";
const std::string kPlugin =
    "- kopf0\r\nK\r\n>\r\n- plugintyp\r\na\r\n<\r\n>\r\n- plugintyp\r\na\r\n<\r\n";

}  // namespace

// Whatever builds the fields of many rows into the window seen (opening a
// file, a new page, a scope's first showing, a type first chosen) shows
// them together: it sends the display fewer requests than it shows rows,
// where one by one took at least two (a label and a field) a row.
TEST(PointerOverTheWindow, WhatBuildsManyRowsShowsThemInOneGo)
{
    ASSERT_TRUE(XEnvironment::OnX()) << "Xvfb did not start";
    TempDir dir;
    WriteBytes(dir / "plugin_parameter.def", kDefinition);
    WriteBytes(dir / "zwei.ini", kPlugin);
    const std::string before = platform::CurrentDir();
    ASSERT_TRUE(platform::ChangeDir(dir.path()));
    orvendel::helpURL = platform::gui::FileUrl(dir / "help/index.htm");
    orvendel::TAppletPtr app = orvendel::TApplet::Start();
    platform::ChangeDir(before);
    ASSERT_TRUE(app);
    platform::gui::PumpEvents();
    // No turn of the toolkit comes during the work itself: what it sends is
    // the work's.
    platform::ManualClock clock;
    auto page = [&] { return std::dynamic_pointer_cast<orvendel::TPluginTab>(app->tabs.back()); };
    struct Case {
        const char* name;
        std::function<void()> work;
        // The rows whose fields it shows.
        int64_t rows;
    };
    const Case cases[] = {
        {"opening a file", [&] { app->LoadFile(dir / "zwei.ini"); }, 60},
        {"a scope first shown",
         [&] {
             page()->SelectItem(1);
             page()->updateTabber();
         },
         30},
        {"a type first chosen", [&] { page()->CurrentTabGroup()->selectPluginTypeByText("b"); },
         30},
        {"a new page", [&] { app->crateFile(); }, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(x_display::PointerOver(app->Window->widget(), false));
        ASSERT_TRUE(x_display::PointerOver(app->Window->widget(), true));
        const int64_t first = x_display::RequestsSent();
        c.work();
        const int64_t requests = x_display::RequestsSent() - first - 1;
        EXPECT_EQ(RowsSeen(*page()), 60u);
        EXPECT_LT(requests, c.rows);
        platform::gui::PumpEvents();
    }
    app.reset();
}
