/*
 * Keeps one panel's placement as fractions of the screen. Set divides pixel positions by the
 * screen size and Get multiplies them back, so 320 on a 640-wide screen is stored as 0.5 and comes
 * back as 512 on a 1024-wide one. The built-in placements are created with width and height 1, so
 * their numbers are fractions as written. Reading and writing use three keys built from
 * _fieldname, a blank and "xpos", "ypos" or "visible", in the given scope.
 */
#include "city/config/TGadgetConfig.h"

#include <cmath>

#include "city/config/ConfigField.h"
#include "city/plugins/reader/TPluginReader.h"
#include "platform/Conv.h"

std::shared_ptr<TGadgetConfig> TGadgetConfig::Create(const std::string& name, float x, float y,
                                                     int width, int height, int visible)
{
    auto config = std::make_shared<TGadgetConfig>();
    config->_fieldname = name;
    config->Set(x, y, width, height);
    config->setVisible(visible);
    return config;
}

void TGadgetConfig::Set(float x, float y, int width, int height)
{
    SetX(x, width);
    SetY(y, height);
}

void TGadgetConfig::SetX(float x, int width)
{
    _x = x / static_cast<float>(width);
}

void TGadgetConfig::SetY(float y, int height)
{
    _y = y / static_cast<float>(height);
}

void TGadgetConfig::Get(float& x, float& y, int width, int height) const
{
    x = GetX(width);
    y = GetY(height);
}

float TGadgetConfig::GetX(int width) const
{
    return _x * static_cast<float>(width);
}

float TGadgetConfig::GetY(int height) const
{
    return _y * static_cast<float>(height);
}

void TGadgetConfig::reLoadFromPluginReader(const TPluginReader& reader, int scope)
{
    std::string stem = _fieldname + field_separator;
    ReadFloatField(reader, stem + field_x, _x, scope);
    ReadFloatField(reader, stem + field_y, _y, scope);
    // "nan" and "inf" read as numbers that would put the panel nowhere; a
    // value that is not a number counts as 0.
    if (!std::isfinite(_x)) _x = 0;
    if (!std::isfinite(_y)) _y = 0;
    // Read as a decimal so "1.0" and "1.9" count as visible too.
    ReadTruncatedField(reader, stem + field_visibile, _vis, scope);
}

// Nine significant digits give back the same float when read, so writing and then reloading keeps
// the placement unchanged.
void TGadgetConfig::writeToPluginReader(TPluginReader& reader, int scope) const
{
    std::string stem = _fieldname + field_separator;
    reader.WriteField(stem + field_x, scope, platform::FloatToText(_x));
    reader.WriteField(stem + field_y, scope, platform::FloatToText(_y));
    reader.WriteField(stem + field_visibile, scope, platform::IntToText(_vis));
}
