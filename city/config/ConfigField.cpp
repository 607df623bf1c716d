#include "city/config/ConfigField.h"

#include "city/plugins/reader/TPluginReader.h"
#include "platform/Conv.h"
#include "platform/Files.h"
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

void KeepPositive(const std::string& path, const char* key, int& value, int before)
{
    if (value >= 1) return;
    platform::LogWarning(path + ": \"" + key + "\" must be at least 1, keeping " +
                         platform::IntToText(before));
    value = before;
}

std::shared_ptr<TPluginReader> ReadConfigFile(const std::string& path)
{
    const int64_t size = platform::FileSize(path);
    if (size > kMaxConfigFileBytes) {
        platform::LogWarning(path + " is not read: " + platform::IntToText(size) +
                             " bytes, more than any configuration file holds (" +
                             platform::IntToText(kMaxConfigFileBytes) + "); the defaults stay");
        return nullptr;
    }
    return TPluginReader::read(path);
}
