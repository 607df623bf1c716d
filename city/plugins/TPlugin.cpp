#include "city/plugins/TPlugin.h"

#include <algorithm>
#include <map>

#include "city/plugins/PluginValues.h"
#include "city/plugins/TCarPlugin.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TSoundPlugin.h"
#include "city/plugins/TStreetPlugin.h"
#include "city/plugins/reader/TPluginReader.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Log.h"

namespace {

TPluginRegistry& Current()
{
    static TPluginRegistry registry;
    return registry;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Puts the working directory back however the reading of a file ends.
class WorkingDirGuard {
public:
    WorkingDirGuard() : saved_(platform::CurrentDir()) {}
    ~WorkingDirGuard()
    {
        if (!saved_.empty() && !platform::ChangeDir(saved_))
            platform::LogError("Plugins: cannot return to the folder " + saved_);
    }
    WorkingDirGuard(const WorkingDirGuard&) = delete;
    WorkingDirGuard& operator=(const WorkingDirGuard&) = delete;

private:
    std::string saved_;
};

// The folders read so far in one walk, and the path each was first read under.
using VisitedFolders = std::map<platform::FileIdentity, std::string>;

// True when the walk reaches the folder for the first time. A folder reached
// again, through a link or a mount, is read once only: its plugins would
// otherwise fail as duplicates, and a link to a folder above would recurse
// for ever.
bool FirstVisit(const std::string& folder, VisitedFolders& visited)
{
    const auto identity = platform::IdentityOf(folder);
    if (!identity) return true;
    const auto [first, fresh] = visited.emplace(*identity, folder);
    if (!fresh) {
        platform::LogWarning("Plugins: " + folder + " is skipped: it leads to " + first->second +
                             ", which is read once only");
    }
    return fresh;
}

void SayWhySkipped(const std::string& path)
{
    platform::LogWarning("Plugins: " + path + " is skipped: " + platform::WhyNoFileOrFolder(path));
}

// Load's walk, depth first in listing order. Files and folders reached through
// links are read like any others.
void LoadTree(const std::string& folder, const TPlugin::LoadCallback& callback,
              VisitedFolders& visited)
{
    const auto names = platform::ReadDir(folder);
    if (!names) {
        if (platform::FileType(folder) == platform::FILETYPE_DIR)
            platform::LogWarning("Plugins: " + folder + " is skipped: the folder cannot be read");
        return;
    }
    for (const std::string& name : *names) {
        if (platform::EndRequested()) return;
        const std::string path = folder + "/" + name;
        const int type = platform::FileType(path);
        if (type == platform::FILETYPE_FILE && EndsWith(path, ".ini")) {
            if (callback) callback(path);
            TPlugin::_LoadINI(path);
        } else if (type == platform::FILETYPE_DIR) {
            if (FirstVisit(path, visited)) LoadTree(path, callback, visited);
        } else if (type == platform::FILETYPE_NONE &&
                   (platform::IsSymbolicLink(path) || EndsWith(path, ".ini"))) {
            // A link that leads nowhere may have been meant for a folder of
            // plugins; other entries that are no plugin file are no concern.
            SayWhySkipped(path);
        }
    }
}

std::shared_ptr<TPlugin> LoadScope(const std::string& typ, const TPluginReader& reader, int scope)
{
    if (typ == "picture") return TPicturePlugin::_Load(reader, scope);
    if (typ == "sound") return TSoundPlugin::_Load(reader, scope);
    if (typ == "street") return TStreetPlugin::_Load(reader, scope);
    if (typ == "car") return TCarPlugin::_Load(reader, scope);
    Current().pluginLastError = "Unbekannter Plugintyp! (" + typ + ")";
    return nullptr;
}

// A picture of a kind no layer takes is registered, but neither the ground
// nor the build menu offers it; a misspelt kind ("residentialbuilding" for
// "residentalbuilding") would otherwise leave a building out without a word.
void TellUnusedKind(const std::string& path, int scope, const TPlugin& plugin)
{
    const auto* picture = dynamic_cast<const TPicturePlugin*>(&plugin);
    if (!picture || InfoOf(picture->kind).picture) return;
    const std::string kind = picture->structuretyp.empty()
                                 ? "has no \"structuretyp\""
                                 : "has the \"structuretyp\" \"" + picture->structuretyp + "\"";
    platform::LogWarning("Plugins: " + path + ", scope " + platform::IntToText(scope) + " (\"" +
                         picture->id + "\"), " + kind + ", which is none of " + PictureKindTexts() +
                         "; the game leaves it out");
}

}  // namespace

TPluginRegistry& TPlugin::Registry()
{
    return Current();
}

int TPlugin::Init()
{
    TPicturePlugin::Init();
    return 0;
}

int TPlugin::LinkCars()
{
    for (const auto& [key, plugin] : Current().pluginMap) {
        auto picture = std::dynamic_pointer_cast<TPicturePlugin>(plugin);
        if (!picture) continue;
        for (const std::string& carId : picture->carIds) {
            if (carId.empty()) continue;
            auto car = std::dynamic_pointer_cast<TCarPlugin>(Get(carId));
            if (car && car->carVehicle) picture->car.push_back(car->carVehicle);
        }
    }
    return 0;
}

int TPlugin::ReadIn(const std::string& folder, const LoadCallback& callback)
{
    const auto names = platform::ReadDir(folder);
    if (!names) {
        platform::LogWarning("Plugins: " + folder +
                             " is missing or cannot be read; the game has no buildings, ground, "
                             "streets or cars");
        return 0;
    }
    VisitedFolders visited;
    FirstVisit(folder, visited);
    for (const std::string& name : *names) {
        if (platform::EndRequested()) break;
        const std::string path = folder + "/" + name;
        // Only sub-folders hold plugins; a file directly here cannot be listed.
        const int type = platform::FileType(path);
        if (type == platform::FILETYPE_DIR) {
            if (FirstVisit(path, visited)) LoadTree(path, callback, visited);
        } else if (type == platform::FILETYPE_NONE && platform::IsSymbolicLink(path)) {
            SayWhySkipped(path);
        }
    }
    return 0;
}

int TPlugin::Load(const std::string& folder, const LoadCallback& callback)
{
    VisitedFolders visited;
    FirstVisit(folder, visited);
    LoadTree(folder, callback, visited);
    return 0;
}

int TPlugin::_LoadINI(const std::string& path)
{
    platform::SetMaskColor(255, 0, 255);
    std::string why;
    auto reader = TPluginReader::read(path, true, &why);
    if (!reader) {
        if (platform::EndRequested()) return 0;
        platform::LogWarning("Plugins: " + path + " is skipped: " + why);
        return 0;
    }

    WorkingDirGuard guard;
    const std::string folder = _GetPath(path);
    if (!folder.empty() && !platform::ChangeDir(folder)) {
        // Its images would be looked for in the wrong folder.
        platform::LogWarning("Plugins: cannot enter the folder of " + path);
        return 0;
    }
    // A file skipped whole leaves whatever it defines (the streets, say) out
    // of the game; the player hears why.
    if (reader->GetTitle().empty()) {
        platform::LogWarning("Plugins: " + path + " is skipped: its head has no \"title\"");
        return 0;
    }

    const int n = reader->CountScopes();
    if (n < 0) {
        platform::LogWarning("Plugins: " + path +
                             " is skipped: its scope markers \">\" and \"<\" do not pair up");
    }
    std::vector<ScopeSlips> valueSlips;
    size_t slipsKept = 0;
    const auto startScope = [&] {
        Current().scopeValueSlips.clear();
        Current().scopeValueSlipsRoom = kSlipsNamed - slipsKept;
        Current().scopeValueSlipsCounted = 0;
    };
    const auto keepSlips = [&](int scope, const std::string& id) {
        TPluginRegistry& registry = Current();
        if (registry.scopeValueSlips.empty() && registry.scopeValueSlipsCounted == 0) return;
        slipsKept += registry.scopeValueSlips.size();
        valueSlips.push_back(
            {scope, id, std::move(registry.scopeValueSlips), registry.scopeValueSlipsCounted});
    };
    // The head's values, which every picture scope takes over.
    startScope();
    if (n > 0) {
        const ScopeValues head(*reader, 0, "");
        for (const char* key : {"title", "author", "homepage"}) head.Text(key, "");
    }
    keepSlips(0, "");
    // A big file takes long: an end request stops it between scopes.
    for (int k = 1; k <= n && !platform::EndRequested(); ++k) {
        startScope();
        const std::string typ = ScopeValues(*reader, k, "").Text("plugintyp", "");
        if (const auto loaded = LoadScope(typ, *reader, k)) {
            loaded->file = path;
            TellUnusedKind(path, k, *loaded);
            // A scope that fails is named for that; its values mean nothing.
            keepSlips(k, loaded->id);
            continue;
        }
        // Three lines of one message: the path and the reason are escaped,
        // the line ends between them are the message's own.
        platform::WriteCrLfLines(
            platform::Stream::Output,
            {"Fehler beim Einlesen des Plugins: " + path,
             "Verfügbare Zusatzinformationen dazu: " + Current().pluginLastError,
             "***Fehlterhafte Plugins können zu Problemen innerhalb des Spiels führen!***"});
    }
    Current().scopeValueSlips.clear();
    Current().scopeValueSlipsRoom = 0;
    TellValueSlips(path, valueSlips);
    return n;
}

void TPlugin::_add(const std::shared_ptr<TPlugin>& plugin)
{
    if (!plugin) return;
    Current().plugins.push_back(plugin);
    Current().pluginMap[plugin->id] = plugin;
}

std::string TPlugin::_GetPath(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string TPlugin::_GetFileName(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::shared_ptr<TPlugin> TPlugin::Get(const std::string& id)
{
    const auto found = Current().pluginMap.find(id);
    return found == Current().pluginMap.end() ? nullptr : found->second;
}

void TPlugin::TellMissingGroundAndStreets()
{
    const auto& plugins = Current().plugins;
    const auto any = [&](StructureKind kind) {
        return std::any_of(plugins.begin(), plugins.end(), [&](const TPluginPtr& plugin) {
            const auto* picture = dynamic_cast<const TPicturePlugin*>(plugin.get());
            return picture && picture->kind == kind;
        });
    };
    const bool ground = any(StructureKind::Ground);
    const bool street = std::any_of(plugins.begin(), plugins.end(), [](const TPluginPtr& plugin) {
        return dynamic_cast<const TStreetPlugin*>(plugin.get()) != nullptr;
    });
    // Without water plugins the water tiles are made of ground ones.
    if (!ground) {
        platform::LogWarning(
            std::string("Plugins: no ground plugin is loaded (a \"picture\" scope whose "
                        "\"structuretyp\" is \"ground\"); ") +
            (any(StructureKind::Water)
                 ? "the land of the map is left empty"
                 : "with no water plugin either, every tile of the map is left empty"));
    }
    if (!street) {
        platform::LogWarning(
            "Plugins: no street plugin is loaded (a scope whose \"plugintyp\" is \"street\"); "
            "the map has no roads, and none can be built");
    }
}

std::string TPlugin::IdInUseError(const std::string& id)
{
    return "Plugin-Id bereits in Verwendung! (" + id + ")";
}

void TPlugin::TellUnusablePicture(const std::string& what, const std::string& path,
                                  const std::string& why)
{
    // Picture paths are read from the plugin's folder, the current one.
    platform::LogWarning("Plugins: the " + what + " \"" + path + "\" in " + platform::CurrentDir() +
                         " " + why);
}
