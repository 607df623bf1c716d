/*
 * Loads plugin text files into an indexed TPluginLines, answers key lookups by scope and writes
 * the lines back. Reading decodes the bytes as UTF-8 or ISO 8859-1, logs mixed encodings, and then
 * hands the lines to TPluginLines for indexing, with optional progress checks that can stop it.
 * GetField returns the line after a matching key line. WriteField and AddScope add lines, and the
 * index follows them. Write saves every line as ISO 8859-1 with CRLF endings.
 */
#include "city/plugins/reader/TPluginReader.h"

#include <array>
#include <optional>

#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace {

bool ValidRotation(int k)
{
    // Guards the four-entry key tables of the getters below.
    return k >= 0 && k <= 3;
}

}  // namespace

std::shared_ptr<TPluginReader> TPluginReader::read(const std::string& path, bool stopWhenAskedToEnd,
                                                   std::string* why)
{
    // Files larger than maxFileBytes are not read; why goes along to the read for its reason.
    std::optional<std::string> bytes = platform::ReadWholeFileOfAtMost(path, maxFileBytes, why);
    if (!bytes) return nullptr;
    return FromBytes(*bytes, path, stopWhenAskedToEnd);
}

std::shared_ptr<TPluginReader> TPluginReader::FromBytes(std::string_view bytes,
                                                        const std::string& path,
                                                        bool stopWhenAskedToEnd)
{
    // A file of megabytes takes seconds; an end request must not wait for it.
    if (stopWhenAskedToEnd)
        return FromBytesStepwise(bytes, path,
                                 [](size_t, size_t) { return !platform::EndRequested(); });
    return FromBytesStepwise(bytes, path, {});
}

std::shared_ptr<TPluginReader> TPluginReader::FromBytesStepwise(
    std::string_view bytes, const std::string& path,
    const std::function<bool(size_t done, size_t total)>& keepGoing)
{
    // The lines are made, then indexed: most of the work is the first.
    constexpr size_t kSteps = 1000, kDecoded = kSteps * 4 / 5;
    // Progress is reported out of 1000 steps, with decoding taking 0 to 800. Half the bytes
    // decoded reports 400, and a total of zero reports 0.
    std::optional<platform::FileText> decoded = platform::DecodeFileLinesStepwise(
        bytes, !keepGoing ? std::function<bool(size_t, size_t)>()
                          : [&keepGoing](size_t done, size_t total) {
                                return keepGoing(total ? kDecoded * done / total : 0, kSteps);
                            });
    if (!decoded) return nullptr;
    platform::FileText& text = *decoded;
    // Both warnings only go to the log; the file is still read.
    if (text.utf8 && !text.byteOrderMark)
        platform::LogWarning(path +
                             ": read as UTF-8, not as ISO 8859-1: it has no byte order mark, but "
                             "its bytes are UTF-8 throughout");
    if (text.firstMalformedLine > 0)
        platform::LogWarning(path + ": starts with a UTF-8 byte order mark, but line " +
                             platform::IntToText(static_cast<int64_t>(text.firstMalformedLine)) +
                             " holds bytes that are not UTF-8; they are read as ISO 8859-1");
    auto reader = Create();
    if (!reader->line.Take(
            std::move(text.lines), std::move(text.endedByZero),
            !keepGoing ? std::function<bool(size_t, size_t)>()
                       : [&keepGoing](size_t done, size_t total) {
                             // Indexing fills 800 to 1000. Take asks only while it holds lines, so
                             // total is never zero here, and a stop returns none.
                             return keepGoing(kDecoded + (kSteps - kDecoded) * done / total,
                                              kSteps);
                         }))
        return nullptr;
    // This comes after Take, because Take clears the carriage-return marks.
    reader->line.SetWithCarriageReturns(std::move(text.withCarriageReturns));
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
        // Each line is converted to ISO 8859-1 and ended with CRLF, the last one included. The
        // result is 1 when the file is written and 0 otherwise.
        bytes += platform::Utf8ToLatin1(text);
        bytes += "\r\n";
    }
    return platform::WriteFileAtomic(path, bytes, why) ? 1 : 0;
}

std::string TPluginReader::GetField(const std::string& key, int scope,
                                    const std::string& defaultValue) const
{
    // Keys match ignoring case near the start of a "-" line. Only key lines that have a following
    // line are found, so at + 1 stays in range. Scope 0 is the head before the first ">".
    const std::ptrdiff_t at = line.FindKeyLine(key, scope);
    return at < 0 ? defaultValue : line[static_cast<size_t>(at) + 1];
}

int TPluginReader::WriteField(const std::string& key, int scope, const std::string& value)
{
    // Missing scopes are first added as empty ">" "<" pairs: writing to scope 2 of a file with
    // none adds two pairs.
    int count = CountScopes();
    if (count < scope) AddScope(scope - count);
    std::string keyLine = "- " + key;
    // With no scopes before, the pair goes at the end. For scope 0 that is the head; after
    // AddScope it lies inside the last added scope, since a scope's lines run on past its "<".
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
    // The insert reindexes every line, so the next lookup finds the new key.
    line.insert(at, {keyLine, value});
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
    return line.CountScopes();
}

std::string TPluginReader::getID(int scope, int k) const
{
    static const std::array<const char*, 4> keys{"id1", "id2", "id3", "id4"};
    // A rotation k from 0 to 3 picks "id1" to "id4" (k 2 gives "id3"). Any other k, or a missing
    // key, gives the empty string.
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
    // The capitals in these keys do not matter, because lookups lower both the key and the line.
    return ValidRotation(k) ? GetField(keys[k], scope, "") : std::string();
}

std::string TPluginReader::getSizeY(int scope, int k) const
{
    static const std::array<const char*, 4> keys{"Size-y1", "Size-y2", "Size-y3", "Size-y4"};
    return ValidRotation(k) ? GetField(keys[k], scope, "") : std::string();
}
