#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

// The editor's parameter definition ("plugin_parameter.def"): which header
// parameters every plugin file has, and per plugin type ("group") which
// parameters a scope of that type has, each with its label, the key read, the
// key written and a default. The editor knows the game's keys only from here.
// The family: TPlugin (the whole definition), TPluginGroup (one plugin type)
// and TPluginParameter (one parameter).
namespace orvendel {

// One parameter. A default of "%generate id%", "%get file%" or "%get files%"
// selects a row with a button instead of giving a value.
class TPluginParameter : public platform::Object {
public:
    std::string edtName;
    std::string loadName;
    std::string saveName;
    std::string defaultValue;

    static std::shared_ptr<TPluginParameter> Create(const std::string& edtName,
                                                    const std::string& loadName,
                                                    const std::string& saveName,
                                                    const std::string& defaultValue);
};

using TPluginParameterPtr = std::shared_ptr<TPluginParameter>;

// One plugin type; its name is also the "plugintyp" written for its scopes.
class TPluginGroup : public platform::Object {
public:
    std::string groupName;
    std::vector<TPluginParameterPtr> parameters;

    static std::shared_ptr<TPluginGroup> Create(const std::string& name,
                                                std::vector<TPluginParameterPtr> parameters);
    int addMember(const TPluginParameterPtr& parameter);
};

using TPluginGroupPtr = std::shared_ptr<TPluginGroup>;

// The whole definition, built once at start and never changed afterwards.
class TPlugin : public platform::Object {
public:
    std::vector<TPluginParameterPtr> parameters;
    std::vector<TPluginGroupPtr> groups;

    // Reads the file with the plugin files' line rules: a line starting with
    // ">" opens a group named by the rest of it, one starting with "<" returns
    // to the header, any other line (an empty one too) starts a record of
    // four lines: label, key read, key written, default. None when the file
    // cannot be opened; any content gives a definition.
    static std::shared_ptr<TPlugin> Load(const std::string& path);
    int addParameter(const TPluginParameterPtr& parameter);
    int addGroup(const TPluginGroupPtr& group);
};

using TPluginPtr = std::shared_ptr<TPlugin>;

}  // namespace orvendel
