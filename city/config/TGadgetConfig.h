#pragma once

#include <memory>
#include <string>

#include "platform/Object.h"

class TPluginReader;

// The saved placement of one interface panel, as fractions of the screen, so
// a layout carries over to another resolution. Its three keys in "gadgets.cfg"
// are the panel's name, a blank and "xpos", "ypos" or "visible".
class TGadgetConfig : public platform::Object {
public:
    static constexpr const char* field_x = "xpos";
    static constexpr const char* field_y = "ypos";
    static constexpr const char* field_visibile = "visible";
    static constexpr const char* field_separator = " ";

    std::string _fieldname;
    float _x = 0;
    float _y = 0;
    int _vis = 0;

    // A placement at pixel position (x, y) on a screen of width × height.
    static std::shared_ptr<TGadgetConfig> Create(const std::string& name, float x, float y,
                                                 int width, int height, int visible);

    void Set(float x, float y, int width, int height);
    // Store a pixel position as the fraction of the screen size.
    void SetX(float x, int width);
    void SetY(float y, int height);
    // The stored fractions as pixel positions on a screen of width × height.
    void Get(float& x, float& y, int width, int height) const;
    float GetX(int width) const;
    float GetY(int height) const;
    void setVisible(int visible) { _vis = visible; }
    int isVisible() const { return _vis; }

    // Reads the panel's three keys from the scope; a missing key keeps its value.
    void reLoadFromPluginReader(const TPluginReader& reader, int scope);
    // Writes the panel's three keys into the scope: x, y ("%#.9g") and visibility.
    void writeToPluginReader(TPluginReader& reader, int scope) const;

    bool operator==(const TGadgetConfig& other) const
    {
        return _fieldname == other._fieldname && _x == other._x && _y == other._y &&
               _vis == other._vis;
    }
};

using TGadgetConfigPtr = std::shared_ptr<TGadgetConfig>;
