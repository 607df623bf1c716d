/*
 * Builds the plugin definition in memory from the lines that TPluginReader reads. A line starting
 * with '>' opens a group named by the rest of that line, and a line starting with '<' ends it. Any
 * other line is a label, and the next three lines give its load name, save name and default value.
 * Parameters read while a group is open join that group, and the rest join the plugin directly.
 * Load returns none when the reader yields nothing.
 */
#include "editor/TPlugin.h"

#include "city/plugins/reader/TPluginReader.h"

namespace orvendel {

std::shared_ptr<TPluginParameter> TPluginParameter::Create(const std::string& edtName,
                                                           const std::string& loadName,
                                                           const std::string& saveName,
                                                           const std::string& defaultValue)
{
    auto parameter = std::make_shared<TPluginParameter>();
    parameter->edtName = edtName;
    parameter->loadName = loadName;
    parameter->saveName = saveName;
    parameter->defaultValue = defaultValue;
    return parameter;
}

std::shared_ptr<TPluginGroup> TPluginGroup::Create(const std::string& name,
                                                   std::vector<TPluginParameterPtr> parameters)
{
    auto group = std::make_shared<TPluginGroup>();
    group->groupName = name;
    group->parameters = std::move(parameters);
    return group;
}

int TPluginGroup::addMember(const TPluginParameterPtr& parameter)
{
    parameters.push_back(parameter);
    return 0;
}

std::shared_ptr<TPlugin> TPlugin::Load(const std::string& path)
{
    auto reader = TPluginReader::read(path);
    if (!reader) return nullptr;
    const std::vector<std::string>& lines = reader->line.Text();
    // Past the last line next returns an empty string, so a label near the end still makes a
    // parameter, with empty fields.
    auto next = [&lines](size_t& i) { return i < lines.size() ? lines[i++] : std::string(); };

    auto plugin = std::make_shared<TPlugin>();
    TPluginGroupPtr group;
    size_t i = 0;
    while (i < lines.size()) {
        // An empty line is no marker: it falls to the last branch and becomes a parameter with an
        // empty label.
        const std::string first = next(i);
        if (!first.empty() && first[0] == '>') {
            // A '>' while a group is open starts a new, separate group, so groups never nest.
            group = TPluginGroup::Create(first.substr(1), {});
            plugin->addGroup(group);
        } else if (!first.empty() && first[0] == '<') {
            group.reset();
        } else {
            // The three lines after a label are taken whatever they start with.
            const std::string loadName = next(i);
            const std::string saveName = next(i);
            const std::string defaultValue = next(i);
            auto parameter = TPluginParameter::Create(first, loadName, saveName, defaultValue);
            if (group)
                group->addMember(parameter);
            else
                plugin->addParameter(parameter);
        }
    }
    return plugin;
}

int TPlugin::addParameter(const TPluginParameterPtr& parameter)
{
    parameters.push_back(parameter);
    return 0;
}

int TPlugin::addGroup(const TPluginGroupPtr& group)
{
    groups.push_back(group);
    return 0;
}

}  // namespace orvendel
