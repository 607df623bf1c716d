// orvendel: the editor of the game's plugin files.
//
//   orvendel [PLUGIN_FILE...]
//
// Opens each file as a page; the program's folder holds its definition file
// "plugin_parameter.def", "icons.png" and "help/index.htm".
#include <string>
#include <vector>

#include "editor/TApplet.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/gui/Gui.h"

int main(int argc, char** argv)
{
    platform::PrepareProcess();
    platform::gui::CatchEndSignals();
    return platform::RunToTheEnd("Orvendel", [&] {
        platform::gui::Application gui(argc, argv);
        // Named files are relative to where the user started the program,
        // not to the program's folder that becomes the working directory.
        std::vector<std::string> args;
        const std::string startDir = platform::CurrentDir();
        for (int i = 0; i < argc; ++i) {
            std::string arg = argv[i];
            if (i > 0 && !arg.empty() && arg[0] != '/') arg = startDir + "/" + arg;
            args.push_back(arg);
        }
        platform::ChangeToProgramDir();
        orvendel::helpURL = platform::gui::FileUrl(platform::CurrentDir() + "/help/index.htm");
        orvendel::SeedRandomSource();
        orvendel::TApplet::useAppArgs(args);
        auto app = orvendel::TApplet::Start();
        if (!app) return 1;
        app->Main();
        return 0;
    });
}
