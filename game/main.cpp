// Entry point of the game program.
#include <string>
#include <vector>

#include "game/TApplication.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Memory.h"
#include "platform/Process.h"

int main(int argc, char** argv)
{
    platform::PrepareProcess();
    platform::CatchEndSignals();
    platform::TuneMemoryForLargeBuffers();
    return platform::RunToTheEnd("Quarvale", [&] {
        // Paths are relative to the folder that holds the program.
        platform::ChangeToProgramDir();
        return TMain::Run(std::vector<std::string>(argv + 1, argv + argc));
    });
}
