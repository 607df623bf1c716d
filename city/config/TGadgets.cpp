#include "city/config/TGadgets.h"

#include <array>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "city/config/ConfigField.h"
#include "city/config/TConfig.h"
#include "city/config/TGadgetConfig.h"
#include "city/plugins/reader/TPluginReader.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace {

// How many unreadable layouts are kept beside the file before saving stops.
constexpr int kMaxKeptLayouts = 99;

// The ten placements in the order "gadgets.cfg" holds them.
std::array<TGadgetConfigPtr, 10> AllPlacements()
{
    ConfigValues& c = Config();
    return {
        c.textFieldToolConfig, c.multiFunctionalToolConfig, c.miniMapToolConfig, c.buildToolConfig,
        c.buildToolInfoConfig, c.touchMouseToolConfig,      c.mainToolConfig,    c.hideToolConfig,
        c.bridgeToolConfig,    c.buildingToolConfig};
}

// True when the file holds at least one key of a panel placement. Value
// lines never hold a line feed, so it cannot come back as a found value.
bool HoldsALayout(const TPluginReader& reader)
{
    for (const TGadgetConfigPtr& config : AllPlacements()) {
        for (const char* field :
             {TGadgetConfig::field_x, TGadgetConfig::field_y, TGadgetConfig::field_visibile}) {
            const std::string key = config->_fieldname + TGadgetConfig::field_separator + field;
            if (reader.GetField(key, 0, "\n") != "\n") return true;
        }
    }
    return false;
}

// Where a layout that is no layout is kept: the first free one of
// "gadgets.cfg.bak", "gadgets.cfg.bak.1", "gadgets.cfg.bak.2", ... so that a
// file kept in an earlier run is never replaced. Empty when all are taken.
std::string FreeBackupName(const std::string& file)
{
    for (int n = 0; n <= kMaxKeptLayouts; ++n) {
        std::string name = file + ".bak";
        if (n > 0) {
            name += '.';
            name += platform::IntToText(n);
        }
        if (!platform::Exists(name)) return name;
    }
    return {};
}

// A layout file that is there but could not be read as one (too large,
// unreadable, another encoding, something else entirely) would be lost to the
// built-in layout written over it: it is kept beside it first. False when it
// is such a file and cannot be kept, so it must not be written over.
bool KeepUnreadableLayout(const std::string& path)
{
    if (platform::FileType(path) != platform::FILETYPE_FILE) return true;
    if (platform::FileSize(path) == 0) return true;
    if (platform::FileSize(path) <= kMaxConfigFileBytes) {
        auto reader = TPluginReader::read(path);
        if (reader && HoldsALayout(*reader)) return true;
    }
    const std::string file = platform::FollowLinks(path);
    const std::string backup = FreeBackupName(file);
    if (backup.empty()) {
        platform::LogWarning("Layout not saved: " + path +
                             " could not be read as a layout, and the names to keep it under (" +
                             file + ".bak to " + file + ".bak." +
                             platform::IntToText(kMaxKeptLayouts) + ") are all taken");
        return false;
    }
    if (std::rename(file.c_str(), backup.c_str()) != 0) {
        platform::LogWarning("Layout not saved: " + path +
                             " could not be read as a layout and cannot be kept as " + backup +
                             ": " + std::strerror(errno));
        return false;
    }
    const bool earlier = backup != file + ".bak";
    platform::LogWarning(path + " could not be read as a layout; it is kept as " + backup +
                         (earlier ? " (layouts kept before stay as they are)" : ""));
    return true;
}

}  // namespace

int TGadgets::ReadIn(const std::string& folder)
{
    const std::string path = folder + "/" + "gadgets.cfg";
    const ConfigFile file = ReadConfigFile(path);
    if (!file.reader) return 0;
    const TPluginReader& reader = *file.reader;
    // Positions are decimals; the visibility is read as one too ("1.0").
    std::vector<KeyForm> forms;
    ConfigSlips slips;
    for (const TGadgetConfigPtr& config : AllPlacements()) {
        for (const char* field :
             {TGadgetConfig::field_x, TGadgetConfig::field_y, TGadgetConfig::field_visibile})
            forms.push_back(
                {config->_fieldname + TGadgetConfig::field_separator + field, ValueForm::Decimal});
        // A place that is no finite number would put the panel nowhere; it
        // is read as 0.
        for (const char* field : {TGadgetConfig::field_x, TGadgetConfig::field_y})
            NoteNotFinite(file, config->_fieldname + TGadgetConfig::field_separator + field, "0",
                          slips);
    }
    TellTypingSlips(file, path, forms, slips);
    for (const TGadgetConfigPtr& config : AllPlacements())
        config->reLoadFromPluginReader(reader, 0);
    return 1;
}

int TGadgets::Save(const std::string& folder)
{
    const std::string path = folder + "/" + "gadgets.cfg";
    if (!KeepUnreadableLayout(path)) return 0;
    auto reader = TPluginReader::Create();
    for (const TGadgetConfigPtr& config : AllPlacements()) config->writeToPluginReader(*reader, 0);
    std::string why;
    if (reader->Write(path, &why)) return 1;
    platform::LogWarning("Layout not saved to " + path + ": " + why);
    return 0;
}
