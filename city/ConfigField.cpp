/*
 * Reads configuration values from scope 0 of a plugin reader into existing variables. Each reader
 * is handed the variable's current value, turned to text, as the fallback for GetField.
 */
#include "city/ConfigField.h"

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

// The text is parsed as a double before TruncateToInt makes it an int, so a value written with a
// fractional part is read in full first.
void ReadTruncatedField(const TPluginReader& reader, const std::string& key, int& value)
{
    value =
        TruncateToInt(platform::TextToDouble(reader.GetField(key, 0, platform::IntToText(value))));
}

void ReadTextField(const TPluginReader& reader, const std::string& key, std::string& value)
{
    value = reader.GetField(key, 0, value);
}
