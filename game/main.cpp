// Entry point of the game program.
#include <iostream>

#include "platform/Error.h"
#include "platform/Files.h"

int main(int, char**)
{
    try {
        // Paths are relative to the folder that holds the program.
        platform::ChangeToProgramDir();
        return 0;
    } catch (const platform::RuntimeError& e) {
        std::cerr << e.what() << '\n';
        return -1;
    }
}
