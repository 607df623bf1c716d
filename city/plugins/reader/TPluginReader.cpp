#include "city/plugins/reader/TPluginReader.h"

#include <array>
#include <optional>

#include "platform/Files.h"
#include "platform/Text.h"

namespace {

std::u32string LowerCodes(const std::string& utf8)
{
    std::u32string codes = platform::DecodeUtf8(utf8);
    for (char32_t& c : codes) c = platform::Latin1Lower(c);
    return codes;
}

bool KeyMatches(const std::string& lineText, const std::u32string& lowerKeyBlank)
{
    if (lineText.empty() || lineText[0] != '-') return false;
    std::u32string lowerLine = LowerCodes(lineText);
    lowerLine += U' ';
    // Character positions 1 to 3 counted from 1: the marker itself, or one or
    // two characters after it, so "-title", "- title" and "--title" all match.
    size_t at = lowerLine.find(lowerKeyBlank);
    return at != std::u32string::npos && at <= 2;
}

bool ValidRotation(int k)
{
    return k >= 0 && k <= 3;
}

}  // namespace

std::shared_ptr<TPluginReader> TPluginReader::read(const std::string& path)
{
    std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes) return nullptr;
    auto reader = Create();
    for (const std::string& latin1 : platform::SplitFileLines(*bytes))
        reader->line.push_back(platform::Latin1ToUtf8(latin1));
    return reader;
}

std::shared_ptr<TPluginReader> TPluginReader::Create()
{
    return std::make_shared<TPluginReader>();
}

int TPluginReader::Write(const std::string& path, std::string* why) const
{
    std::string bytes;
    for (const std::string& text : line) {
        bytes += platform::Utf8ToLatin1(text);
        bytes += "\r\n";
    }
    return platform::WriteFileAtomic(path, bytes, why) ? 1 : 0;
}

std::string TPluginReader::GetField(const std::string& key, int scope,
                                    const std::string& defaultValue) const
{
    std::u32string lowerKeyBlank = LowerCodes(key) + U' ';
    int opened = 0;
    bool open = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const std::string& text = line[i];
        if (opened == scope) {
            if (i + 1 < line.size() && KeyMatches(text, lowerKeyBlank)) return line[i + 1];
        } else if (opened > scope) {
            return defaultValue;
        }
        if (text == ">") {
            if (open) return defaultValue;
            open = true;
            ++opened;
        } else if (text == "<") {
            if (!open) return defaultValue;
            open = false;
        }
    }
    return defaultValue;
}

int TPluginReader::WriteField(const std::string& key, int scope, const std::string& value)
{
    int count = CountScopes();
    if (count < scope) AddScope(scope - count);
    std::string keyLine = "- " + key;
    if (count == 0 || count == -1) {
        line.push_back(keyLine);
        line.push_back(value);
        return 1;
    }
    // The line that closes the target scope: the first ">" for the head, the
    // "<" of the k-th scope otherwise. An unclosed last scope takes the
    // lines at the end.
    size_t at = line.size();
    int opened = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ">") {
            if (scope == 0) {
                at = i;
                break;
            }
            ++opened;
        } else if (line[i] == "<" && opened == scope && scope > 0) {
            at = i;
            break;
        }
    }
    line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), {keyLine, value});
    return 1;
}

void TPluginReader::AddScope(int count)
{
    for (int i = 0; i < count; ++i) {
        line.push_back(">");
        line.push_back("<");
    }
}

int TPluginReader::CountScopes() const
{
    int count = 0;
    bool open = false;
    for (const std::string& text : line) {
        if (text == ">") {
            if (open) return -1;
            open = true;
            ++count;
        } else if (text == "<") {
            if (!open) return -1;
            open = false;
        }
    }
    return count;
}

std::string TPluginReader::getID(int scope, int k) const
{
    static const std::array<const char*, 4> keys{"id1", "id2", "id3", "id4"};
    return ValidRotation(k) ? GetField(keys[k], scope, "") : std::string();
}

std::string TPluginReader::getPicture(int scope, int k) const
{
    static const std::array<const char*, 4> keys{"picture1", "picture2", "picture3", "picture4"};
    return ValidRotation(k) ? GetField(keys[k], scope, "") : std::string();
}

std::string TPluginReader::getSizeX(int scope, int k) const
{
    static const std::array<const char*, 4> keys{"Size-x1", "Size-x2", "Size-x3", "Size-x4"};
    return ValidRotation(k) ? GetField(keys[k], scope, "") : std::string();
}

std::string TPluginReader::getSizeY(int scope, int k) const
{
    static const std::array<const char*, 4> keys{"Size-y1", "Size-y2", "Size-y3", "Size-y4"};
    return ValidRotation(k) ? GetField(keys[k], scope, "") : std::string();
}
