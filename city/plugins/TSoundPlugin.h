#pragma once

#include <memory>

#include "city/plugins/TPlugin.h"

class TPluginReader;

// A scope with "plugintyp" "sound": registered as an empty definition.
class TSoundPlugin : public TPlugin {
public:
    static std::shared_ptr<TSoundPlugin> _Load(const TPluginReader& reader, int scope);
};

using TSoundPluginPtr = std::shared_ptr<TSoundPlugin>;
