#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city/config/TConfig.h"
#include "city/plugins/TCarPlugin.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/plugins/TStreetPlugin.h"
#include "city/roads/TStreet.h"
#include "platform/Files.h"
#include "tests/city/PluginFixture.h"

namespace {

class Counter : public platform::Object {
public:
    int files = 0;
    static int Count(platform::Object* self, const std::string&)
    {
        ++static_cast<Counter*>(self)->files;
        return 0;
    }
};

class ShippedPlugins : public PluginTest {};

// Every plugin the game ships goes through the real loader as the game
// starts it: the street tables first, then the whole folder walk. Any
// message on standard output is a broken plugin; any on standard error a
// value outside its key's range, a kind no layer takes, a picture that gives
// no image, or the ground or streets missing.
TEST_F(ShippedPlugins, EveryPluginLoadsThroughTheGameLoaderWithoutMessages)
{
    const std::string bin = QV_BIN_DIR;
    ASSERT_EQ(platform::FileType(bin + "/data/plugins"), platform::FILETYPE_DIR)
        << "no content pack in " << bin << "/data/plugins";
    ASSERT_TRUE(platform::ChangeDir(bin));
    const std::string before = platform::CurrentDir();
    TConfig::ReadIn("cfg");
    platform::SetMaskColor(255, 0, 255);
    TStreet::Init("data/gfx/verkehr", Config().tileWidth, Config().tileHeight);
    TPlugin::Init();

    Counter counter;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    TPlugin::ReadIn("data/plugins", TPlugin::LoadCallback(&Counter::Count, &counter));
    TPlugin::LinkCars();
    TPlugin::TellMissingGroundAndStreets();
    const std::string warned = testing::internal::GetCapturedStderr();
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(printed, "");
    EXPECT_EQ(warned, "");
    EXPECT_EQ(platform::CurrentDir(), before);
    EXPECT_GT(counter.files, 0);
    EXPECT_NE(TStreet::State().streetMaskImage, nullptr);

    int pictures = 0, streets = 0, cars = 0;
    for (const auto& plugin : TPlugin::Registry().plugins) {
        if (auto p = std::dynamic_pointer_cast<TPicturePlugin>(plugin)) {
            ++pictures;
            // Every car a building names exists.
            size_t named = 0;
            for (const std::string& id : p->carIds) named += id.empty() ? 0 : 1;
            EXPECT_EQ(p->car.size(), named) << p->id;
        } else if (std::dynamic_pointer_cast<TStreetPlugin>(plugin)) {
            ++streets;
        } else if (std::dynamic_pointer_cast<TCarPlugin>(plugin)) {
            ++cars;
        }
    }
    EXPECT_GT(pictures, 0);
    EXPECT_GT(streets, 0);
    EXPECT_GT(cars, 0);
}

}  // namespace
