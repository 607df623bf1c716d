#include "city/buildings/TSmoke.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "city/config/TConfig.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/time/TTicker.h"
#include "datautil/TFastRandom.h"
#include "platform/Conv.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Truncate.h"

namespace {

// The frame count every puff runs through. Fewer than one frame would leave
// no image to draw; the images are loaded with the same count.
int MaxFrames()
{
    return std::max(Config().smokeMaxFrames, 1);
}

// The plugins named one by one with a smoke image they ask for that is missing.
constexpr size_t kPluginsNamed = 3;

}  // namespace

std::shared_ptr<TSmokeCloud> TSmokeCloud::Create(float x, float y, int frame)
{
    auto cloud = std::make_shared<TSmokeCloud>();
    cloud->X = x;
    cloud->Y = y;
    cloud->Frame = frame;
    return cloud;
}

int TSmoke::Init(const std::string& prefix)
{
    State().smokeImages.assign(ImageCount, nullptr);
    for (int i = 0; i < ImageCount; ++i) {
        std::string path = prefix + platform::FormatC("%02d", i) + ".png";
        platform::ImagePtr image = platform::Image::LoadAnim(path, 32, 32, 0, MaxFrames(), -1);
        if (image) image->MidHandle();
        State().smokeImages[static_cast<size_t>(i)] = image;
    }
    // Most of the numbers have no image; one a building's smoke asks for
    // must have one, or that smoke is silently never drawn. Each is named
    // once, with the plugins that ask for it.
    std::map<int, std::vector<std::string>> askedBy;
    for (const auto& plugin : TPlugin::Registry().plugins) {
        auto picture = std::dynamic_pointer_cast<TPicturePlugin>(plugin);
        if (!picture) continue;
        std::string who = "\"" + picture->id + "\"";
        if (!picture->file.empty()) who += " in " + picture->file;
        for (int id : picture->smokehandlerid) {
            if (id < 0 || id >= ImageCount || State().smokeImages[static_cast<size_t>(id)])
                continue;
            std::vector<std::string>& plugins = askedBy[id];
            if (plugins.empty() || plugins.back() != who) plugins.push_back(who);
        }
    }
    for (const auto& [id, plugins] : askedBy) {
        const std::string path = prefix + platform::FormatC("%02d", id) + ".png";
        std::string who;
        for (size_t i = 0; i < plugins.size() && i < kPluginsNamed; ++i)
            who += (i > 0 ? ", " : "") + plugins[i];
        if (plugins.size() > kPluginsNamed)
            who += " and " +
                   platform::IntToText(static_cast<int64_t>(plugins.size() - kPluginsNamed)) +
                   " more";
        platform::LogWarning(
            "Image " + path + " " + platform::Image::WhyAnimUnusable(path, 32, 32, MaxFrames()) +
            "; the smoke " + platform::IntToText(id) + " of " + who + " is not shown");
    }
    return 0;
}

std::shared_ptr<TSmoke> TSmoke::Create(float x, float y, int id, float speed, TFastRandom* random)
{
    if (id < 0 || id >= ImageCount || !State().smokeImages[static_cast<size_t>(id)] || !random)
        return nullptr;
    auto smoke = std::make_shared<TSmoke>();
    smoke->X = x;
    smoke->Y = y;
    smoke->id = id;
    smoke->speed = speed;
    smoke->random = random;
    smoke->ticker = TTicker::Create(60.0f);
    smoke->eticker = TTicker::Create(2.0f);
    return smoke;
}

int TSmoke::Draw(float x, float y, float scaleX, float scaleY, float alpha, float windX)
{
    const ConfigValues& config = Config();
    const int maxFrames = MaxFrames();
    const platform::ImagePtr& image = State().smokeImages[static_cast<size_t>(id)];
    float t = ticker->GetF(0);

    // A puff may be removed on the way: walk the list as it was.
    const std::vector<TSmokeCloudPtr> clouds = sm;
    for (const TSmokeCloudPtr& c : clouds) {
        // With a single frame there is nothing to fade over.
        float f =
            maxFrames > 1 ? static_cast<float>(c->Frame) / static_cast<float>(maxFrames - 1) : 0.0f;
        platform::SetAlpha(alpha * 0.75f * (1.0f - f * f));
        if (image)
            platform::DrawImage(*image, x + X * scaleX + c->X * scaleX,
                                y - Y * scaleY + c->Y * scaleY, c->Frame);

        float v = random->GetFloatIn(config.smokeVariationXMin, config.smokeVariationXMax);
        float s = static_cast<float>(2 * random->GetIntIn(0, 1) - 1);
        c->X += (v * s + windX * f) * t;
        c->Y -=
            random->GetFloatIn(config.smokeSpeedYMin, config.smokeSpeedYMax) * t * speed * 0.001f;
        c->nf +=
            random->GetFloatIn(config.smokeChangeFrameSpeedMin, config.smokeChangeFrameSpeedMax) *
            t;
        if (c->nf >= 1.0f) {
            c->Frame = TruncateToInt(static_cast<float>(c->Frame) + c->nf);
            c->nf = 0.0f;
        }
        if (c->Frame >= maxFrames) RemoveCloud(c);
    }

    if (eticker->Get() >= 1) AddCloud(0.0f, 0.0f, 0);
    return 0;
}

int TSmoke::AddCloud(float x, float y, int frame)
{
    const ConfigValues& config = Config();
    float v = random->GetFloatIn(config.smokeStartVariationXMin, config.smokeStartVariationXMax);
    float s = static_cast<float>(2 * random->GetIntIn(0, 1) - 1);
    sm.push_back(TSmokeCloud::Create(x + s * v, y, frame));
    return 0;
}

int TSmoke::RemoveCloud(const TSmokeCloudPtr& cloud)
{
    auto it = std::find(sm.begin(), sm.end(), cloud);
    if (it != sm.end()) sm.erase(it);
    return 0;
}
