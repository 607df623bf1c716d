#include "city/config/TGadgetConfig.h"

#include <array>

#include "city/config/ConfigField.h"
#include "city/config/TConfig.h"
#include "city/plugins/reader/TPluginReader.h"
#include "platform/Conv.h"

namespace {

// The ten placements in the order "gadgets.cfg" holds them.
std::array<TGadgetConfigPtr, 10> AllPlacements()
{
    ConfigValues& c = Config();
    return {
        c.textFieldToolConfig, c.multiFunctionalToolConfig, c.miniMapToolConfig, c.buildToolConfig,
        c.buildToolInfoConfig, c.touchMouseToolConfig,      c.mainToolConfig,    c.hideToolConfig,
        c.bridgeToolConfig,    c.buildingToolConfig};
}

}  // namespace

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
    // Read as a decimal so "1.0" and "1.9" count as visible too.
    ReadTruncatedField(reader, stem + field_visibile, _vis, scope);
}

void TGadgetConfig::writeToPluginReader(TPluginReader& reader, int scope) const
{
    std::string stem = _fieldname + field_separator;
    reader.WriteField(stem + field_x, scope, platform::FloatToText(_x));
    reader.WriteField(stem + field_y, scope, platform::FloatToText(_y));
    reader.WriteField(stem + field_visibile, scope, platform::IntToText(_vis));
}

int TGadgets::ReadIn(const std::string& folder)
{
    auto reader = TPluginReader::read(folder + "/" + "gadgets.cfg");
    if (!reader) return 0;
    for (const TGadgetConfigPtr& config : AllPlacements())
        config->reLoadFromPluginReader(*reader, 0);
    return 1;
}

int TGadgets::Save(const std::string& folder)
{
    auto reader = TPluginReader::Create();
    for (const TGadgetConfigPtr& config : AllPlacements()) config->writeToPluginReader(*reader, 0);
    return reader->Write(folder + "/" + "gadgets.cfg");
}
