#include "city/ConfigField.h"

#include <cmath>
#include <limits>

#include "city/reader/TPluginReader.h"
#include "platform/Conv.h"

void ReadIntField(const TPluginReader& reader, const std::string& key, int& value)
{
    value = platform::TextToInt(reader.GetField(key, 0, platform::IntToText(value)));
}

void ReadFloatField(const TPluginReader& reader, const std::string& key, float& value)
{
    value = platform::TextToFloat(reader.GetField(key, 0, platform::FloatToText(value)));
}

void ReadTruncatedField(const TPluginReader& reader, const std::string& key, int& value)
{
    value =
        TruncateToInt(platform::TextToDouble(reader.GetField(key, 0, platform::IntToText(value))));
}

void ReadTextField(const TPluginReader& reader, const std::string& key, std::string& value)
{
    value = reader.GetField(key, 0, value);
}

int TruncateToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
