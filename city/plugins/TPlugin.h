#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Callback.h"
#include "platform/Object.h"

class TPlugin;
class TPluginReader;

// Every loaded content definition: in load order, and by id. Ids compare
// exactly (case matters); the empty id counts like any other.
struct TPluginRegistry {
    std::vector<std::shared_ptr<TPlugin>> plugins;
    std::map<std::string, std::shared_ptr<TPlugin>> pluginMap;
    // The reason the last failed scope gave; printed with the failure message.
    std::string pluginLastError;
    // The values outside their keys' ranges in the scope being read (see
    // ScopeValues), named once per file when the scope loads. Only as many
    // as the file's warning still names are kept (scopeValueSlipsRoom); the
    // rest are counted, so a file full of slips holds no text nobody reads.
    std::vector<std::string> scopeValueSlips;
    size_t scopeValueSlipsRoom = 0;
    size_t scopeValueSlipsCounted = 0;

    bool operator==(const TPluginRegistry&) const = default;
};

// Base of the content definitions (picture, sound, street and car plugins),
// and the loader of the plugin files under "data/plugins": every ".ini" file
// in the sub-folders is read in listing order, each scope going to the loader
// its "plugintyp" names.
class TPlugin : public platform::Object {
public:
    static constexpr const char* seperator = ";";

    std::string title;
    std::string author;
    std::string homepage;
    std::string plugintyp;
    std::string id;
    // The plugin file it was read from, for messages; empty for one made
    // otherwise.
    std::string file;

    // Called with the path of each plugin file before it is read (the loading
    // screen shows it); the result is not used. An unset callback is skipped.
    using LoadCallback = platform::Callback<int(const std::string&)>;

    // The registry of the running program.
    static TPluginRegistry& Registry();

    // Builds the default need masks of the picture plugins. 0.
    static int Init();
    // Gives every picture plugin the cars its "car ids" name; run once after
    // all files are read, so a building may name cars of any file. 0.
    static int LinkCars();
    // Loads the sub-folders of the folder (plain files directly in it are not
    // read) as Load does, each folder once however often it is reached. 0.
    static int ReadIn(const std::string& folder, const LoadCallback& callback);
    // Loads the ".ini" files of one folder and, depth first where they are
    // listed, of its sub-folders. Links are followed; a folder reached a
    // second time (through a link or a mount, also a link to a folder above)
    // is skipped, and so is a link that leads nowhere, each with a warning. 0.
    static int Load(const std::string& folder, const LoadCallback& callback);
    // Reads one plugin file; the scope count, 0 when the file is not read, -1
    // when its scope markers are broken. A failing scope prints a message on
    // standard output and the next scope is read. While the file is read its
    // folder is the working directory.
    static int _LoadINI(const std::string& path);
    // Appends the definition to the load order and files it under its id
    // (an earlier entry with that id is replaced in the map).
    static void _add(const std::shared_ptr<TPlugin>& plugin);
    // The folder part of a path with its closing "/" (backslashes count as
    // "/"); "" when there is none.
    static std::string _GetPath(const std::string& path);
    // The part after the last "/".
    static std::string _GetFileName(const std::string& path);
    // The definition registered under the id, or none.
    static std::shared_ptr<TPlugin> Get(const std::string& id);

    // Names on standard error, one line each, what the map cannot do without:
    // a ground plugin (its land, and without water plugins every tile, is
    // left empty) and a street plugin (it has no roads, and none can be built).
    static void TellMissingGroundAndStreets();

    // The failure reason of a scope whose id is already registered.
    static std::string IdInUseError(const std::string& id);
    // Names on standard error a picture of a plugin that gave no image, with
    // why (what is the picture's part: "first picture", "car picture", ...).
    // The plugin's own error, if any, names the file only.
    static void TellUnusablePicture(const std::string& what, const std::string& path,
                                    const std::string& why);
};

using TPluginPtr = std::shared_ptr<TPlugin>;
