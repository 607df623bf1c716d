/*
 * Registers an empty sound definition for each sound scope, reading no keys.
 */
#include "city/plugins/TSoundPlugin.h"

std::shared_ptr<TSoundPlugin> TSoundPlugin::_Load(const TPluginReader&, int)
{
    auto sound = std::make_shared<TSoundPlugin>();
    TPlugin::_add(sound);
    return sound;
}
