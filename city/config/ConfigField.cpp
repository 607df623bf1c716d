#include "city/config/ConfigField.h"

#include <type_traits>

#include "city/config/TConfig.h"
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

namespace {

// What a value may be, as the warning says it: integers plain, decimals "%g".
std::string BoundText(double bound, bool integer)
{
    return integer ? platform::IntToText(static_cast<int>(bound)) : platform::FormatC("%g", bound);
}

template <class T>
void KeepInRange(const std::string& path, const ConfigKey& k, T& value)
{
    if (!k.bounded() || (value >= k.low && value <= k.high)) return;
    const T builtIn = std::get<T>(k.builtIn);
    const bool integer = std::is_same_v<T, int>;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    const std::string range = k.high == kNone   ? "at least " + BoundText(k.low, integer)
                              : k.low == -kNone ? "at most " + BoundText(k.high, integer)
                                                : "from " + BoundText(k.low, integer) + " to " +
                                                      BoundText(k.high, integer);
    platform::LogWarning(path + ": \"" + k.key + "\" must be " + range + ", keeping " +
                         BoundText(builtIn, integer));
    value = builtIn;
}

}  // namespace

void SetBuiltIn(std::span<const ConfigKey> keys, ConfigValues& values)
{
    for (const ConfigKey& k : keys) {
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(values.*member)>;
                if constexpr (std::is_same_v<T, std::string>)
                    values.*member = std::get<const char*>(k.builtIn);
                else
                    values.*member = std::get<T>(k.builtIn);
            },
            k.field);
    }
}

void ReadConfigKeys(const TPluginReader& reader, const std::string& path,
                    std::span<const ConfigKey> keys, ConfigValues& values)
{
    for (const ConfigKey& k : keys) {
        std::visit(
            [&](auto member) {
                auto& value = values.*member;
                using T = std::remove_reference_t<decltype(value)>;
                if constexpr (std::is_same_v<T, int>) {
                    if (k.read == ConfigRead::Truncated)
                        ReadTruncatedField(reader, k.key, value);
                    else
                        ReadIntField(reader, k.key, value);
                    KeepInRange(path, k, value);
                } else if constexpr (std::is_same_v<T, float>) {
                    if (k.read == ConfigRead::IntegerAsDecimal)
                        value = static_cast<float>(platform::TextToInt(
                            reader.GetField(k.key, 0, platform::FloatToText(value))));
                    else
                        ReadFloatField(reader, k.key, value);
                    KeepInRange(path, k, value);
                } else {
                    ReadTextField(reader, k.key, value);
                }
            },
            k.field);
    }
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
