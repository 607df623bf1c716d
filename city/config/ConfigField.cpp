#include "city/config/ConfigField.h"

#include "city/plugins/reader/TPluginReader.h"
#include "platform/Conv.h"
#include "platform/Log.h"

void ReadIntField(const TPluginReader& reader, const std::string& key, int& value, int scope)
{
    value = platform::TextToInt(reader.GetField(key, scope, platform::IntToText(value)));
}

void ReadFloatField(const TPluginReader& reader, const std::string& key, float& value, int scope)
{
    value = platform::TextToFloat(reader.GetField(key, scope, platform::FloatToText(value)));
}

void ReadTruncatedField(const TPluginReader& reader, const std::string& key, int& value, int scope)
{
    value = TruncateToInt(
        platform::TextToDouble(reader.GetField(key, scope, platform::IntToText(value))));
}

void ReadTextField(const TPluginReader& reader, const std::string& key, std::string& value,
                   int scope)
{
    value = reader.GetField(key, scope, value);
}

void KeepPositive(const char* key, int& value, int before)
{
    if (value >= 1) return;
    platform::LogWarning(std::string("Configuration: \"") + key +
                         "\" must be at least 1, keeping " + platform::IntToText(before));
    value = before;
}
