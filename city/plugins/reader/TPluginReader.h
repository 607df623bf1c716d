#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "city/plugins/reader/TPluginLines.h"
#include "platform/Object.h"

// The line-oriented text format of plugin files (".ini") and configuration
// files. Scope 0 is the head of the file, the lines before the first ">";
// scope k (from 1) is the k-th block opened by a line ">" and closed by "<".
// A key line starts with "-"; the line after it is the value, taken raw.
//
// Files are ISO 8859-1 on disk, one byte per character, and are written so;
// a file that starts with a UTF-8 byte order mark, or one that is UTF-8
// throughout with characters beyond ASCII (told on standard error), is read
// as UTF-8 (platform::DecodeFileLines). In memory the lines are UTF-8 text
// without line breaks. The editor links this reader (and only this) to read
// plugin files exactly as the game does.
class TPluginReader : public platform::Object {
public:
    // The lines of the file, without line breaks, indexed for the lookups.
    TPluginLines line;

    // No plugin or configuration file comes near this size (the shipped ones
    // hold a few kilobytes): a larger one is refused by its size, unread. A
    // file of a gigabyte held the loading screen for over 40 s and took 3.9 GB.
    static constexpr int64_t maxFileBytes = int64_t{64} << 20;

    // Reads a whole file; none when it cannot be opened or holds more than
    // maxFileBytes (why, when given, then says why in words for a message),
    // or, when asked to stop so, once the program is asked to end
    // (platform::EndRequested): the game's loading of a big plugin must not
    // hold an end request up. A line ends at a line feed, a zero byte or the
    // end of the file; carriage returns are dropped (the lines that held one
    // inside them are marked, see TPluginLines).
    static std::shared_ptr<TPluginReader> read(const std::string& path,
                                               bool stopWhenAskedToEnd = false,
                                               std::string* why = nullptr);
    // The reader of a file's bytes as read does it; path names the file in
    // warnings. For a caller that looks at the bytes themselves as well.
    static std::shared_ptr<TPluginReader> FromBytes(std::string_view bytes, const std::string& path,
                                                    bool stopWhenAskedToEnd = false);
    // The same, asking keepGoing between pieces of the work (with how much
    // of it is done and how much there is in all): none once it says no.
    static std::shared_ptr<TPluginReader> FromBytesStepwise(
        std::string_view bytes, const std::string& path,
        const std::function<bool(size_t done, size_t total)>& keepGoing);
    // A reader with no lines.
    static std::shared_ptr<TPluginReader> Create();

    // Writes every line followed by CR LF; 1, or 0 when the file cannot be
    // written (an existing file is then left as it was).
    int Write(const std::string& path, std::string* why = nullptr) const;

    // The value of the first key line of the scope that matches the key,
    // else the default. A search that meets a broken marker gives the default.
    // A line matches a key when it starts with "-" and, both lowered, the key
    // and a blank first occur at character 1, 2 or 3 of the line and a blank:
    // "-title", "- title", "--title", "- TITLE" and "- title of it" match
    // "title"; "-  title", "- titles" and "- my title" do not.
    std::string GetField(const std::string& key, int scope, const std::string& defaultValue) const;
    // Adds "- " + key and the value to the scope, creating missing scopes; 1.
    int WriteField(const std::string& key, int scope, const std::string& value);
    // Appends count empty scopes (">" and "<" each).
    void AddScope(int count);
    // The number of ">" lines, or -1 when the markers are broken.
    int CountScopes() const;

    // Head fields.
    std::string GetTitle() const { return GetField("title", 0, ""); }
    std::string GetAuthor() const { return GetField("author", 0, ""); }
    std::string GetHomepage() const { return GetField("homepage", 0, ""); }

    // Scope fields.
    std::string GetPluginTyp(int scope) const { return GetField("plugintyp", scope, ""); }
    std::string GetStructureTyp(int scope) const { return GetField("structuretyp", scope, ""); }
    // Rotation fields: k from 0 to 3 selects "id1" to "id4" and so on; any
    // other k gives the empty text.
    std::string getID(int scope, int k) const;
    std::string getPicture(int scope, int k) const;
    std::string getSizeX(int scope, int k) const;
    std::string getSizeY(int scope, int k) const;
    std::string GetName(int scope) const { return GetField("name", scope, ""); }
    std::string GetTechLevel(int scope) const { return GetField("techlevel", scope, ""); }
    std::string GetPrice(int scope) const { return GetField("price", scope, ""); }
    std::string getHeight(int scope) const { return GetField("height", scope, ""); }
    std::string GetPopulation(int scope) const { return GetField("population", scope, ""); }
    std::string GetMaxCars(int scope) const { return GetField("max. cars", scope, ""); }
    std::string GetYesNo(int scope) const { return GetField("yes/no", scope, ""); }
    std::string GetAnimFrames(int scope) const { return GetField("anim frames", scope, ""); }
    std::string GetAnimSpeed(int scope) const { return GetField("anim speed", scope, ""); }
    std::string GetDecoAnimFrames(int scope) const
    {
        return GetField("deco anim frames", scope, "");
    }
    std::string GetDecoAnimSpeed(int scope) const { return GetField("deco anim speed", scope, ""); }
    std::string GetAirPollution(int scope) const { return GetField("airpollution", scope, ""); }
    std::string GetWaterPollution(int scope) const { return GetField("waterpollution", scope, ""); }
    std::string GetRadiusPollution(int scope) const
    {
        return GetField("radius pollution", scope, "");
    }
    std::string GetSmokeHandlerId(int scope) const
    {
        return GetField("smoke handler id", scope, "-1");
    }
    std::string GetSmokeHandlerX(int scope) const { return GetField("smoke handler x", scope, ""); }
    std::string GetSmokeHandlerY(int scope) const { return GetField("smoke handler y", scope, ""); }
    std::string GetSmokeHandlerGesch(int scope) const
    {
        return GetField("smoke handler geschw", scope, "");
    }
    std::string GetNoRoadNeeded(int scope) const { return GetField("no road needed", scope, ""); }
    std::string GetDecoFrames(int scope) const { return GetField("deco frames", scope, ""); }
};

using TPluginReaderPtr = std::shared_ptr<TPluginReader>;
