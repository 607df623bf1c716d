#pragma once

#include <vector>

#include "platform/ClassState.h"

// Every piece of class-level state of the city library, in the order the
// reset puts them back: the configuration values, the plugin registry, the
// street tables, the vehicle kinds, the layers' images and plugin lists, the
// pre-render panel, the smoke images, the view size and the last route
// search. A class that gains class-level state adds its struct here.
const std::vector<platform::StatePiece>& CityStates();

// Puts every piece of CityStates back to how the program starts. Tests call
// it before and after they touch the city.
void ResetCityState();
