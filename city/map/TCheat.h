#pragma once

#include "platform/Object.h"

// The cheat switches of a map; the game's console sets them.
class TCheat : public platform::Object {
public:
    int immediatelyBuild = 0;  // buildings under construction finish at once
};
