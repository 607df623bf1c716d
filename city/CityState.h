#pragma once

// Puts every piece of class-level state of the city library back to how the
// program starts: the configuration values, the plugin registry, the street
// tables, the vehicle kinds, the layers' images and plugin lists, the
// pre-render panel, the smoke images and the view size. Tests call it before
// and after they touch the city; a class that gains class-level state resets
// it here.
void ResetCityState();
