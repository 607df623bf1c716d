#pragma once

#include <gtest/gtest.h>

#include "platform/Events.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Gui.h"

// One toolkit application for the whole test program, made before the first
// test and gone after the last; include this header in every test file that
// makes gadgets.
class GuiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<platform::gui::Application>(argc, argv);
    }
    void TearDown() override
    {
        platform::gui::SetDialogs(nullptr);
        platform::ClearHooks();
        app_.reset();
    }

private:
    std::unique_ptr<platform::gui::Application> app_;
};

inline const bool guiTestEnvironmentAdded =
    (::testing::AddGlobalTestEnvironment(new GuiTestEnvironment), true);
