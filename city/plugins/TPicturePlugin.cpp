#include "city/plugins/TPicturePlugin.h"

#include <algorithm>
#include <cmath>

#include "city/config/TConfig.h"
#include "city/plugins/PluginValues.h"
#include "city/plugins/reader/TPluginReader.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace {

TDefaultMasks BuildDefaultMasks()
{
    const uint8_t residentialAirAndNoise[5] = {100, 80, 50, 30, 10};
    TDefaultMasks masks;
    for (int level = 0; level < 5; ++level) {
        InfluenceBytes residential{};
        residential[12] = residentialAirAndNoise[level];
        residential[13] = 100;
        residential[14] = residentialAirAndNoise[level];
        InfluenceBytes work{};
        work[12] = work[13] = work[14] = 100;
        masks.residentialMasks[level] = TInfluenceMask::CreateFromValues(residential, 1);
        masks.commercialMasks[level] = TInfluenceMask::CreateFromValues(work, 1);
        masks.industrialMasks[level] = TInfluenceMask::CreateFromValues(work, 1);
    }
    return masks;
}

TDefaultMasks& Masks()
{
    static TDefaultMasks masks = BuildDefaultMasks();
    return masks;
}

std::vector<int> IntList(const std::string& value, bool emptyIsNone)
{
    std::vector<int> list;
    for (const std::string& item : platform::Split(value, TPlugin::seperator))
        list.push_back(emptyIsNone && item.empty() ? -1 : platform::TextToInt(item));
    return list;
}

// A decoration strip of frames as large as a frame of the primary picture,
// with the handle that puts its footprint where the building's is.
platform::ImagePtr LoadDeco(const std::string& first, const std::string& second, int frames,
                            const TPicturePlugin& p)
{
    const platform::Image& primary = *p.picture[0];
    auto strip = platform::Image::LoadAnim(first, primary.Width(), primary.Height(), 0, frames);
    if (!strip)
        strip = platform::Image::LoadAnim(second, primary.Width(), primary.Height(), 0, frames);
    if (!strip) return nullptr;
    const ConfigValues& c = Config();
    strip->SetHandle(strip->Width() * 0.5f - p.SizeX[0] * 0.5f * c.tileWidth,
                     strip->Height() - p.SizeY[0] * 0.5f * c.tileHeight);
    return strip;
}

}  // namespace

int TPicturePlugin::Init()
{
    Masks() = BuildDefaultMasks();
    return 0;
}

const TDefaultMasks& TPicturePlugin::DefaultMasks()
{
    return Masks();
}

std::shared_ptr<TPicturePlugin> TPicturePlugin::_Load(const TPluginReader& reader, int scope)
{
    TPluginRegistry& registry = TPlugin::Registry();
    const ConfigValues& c = Config();
    auto p = std::make_shared<TPicturePlugin>();

    p->title = reader.GetTitle();
    p->author = reader.GetAuthor();
    p->homepage = reader.GetHomepage();
    p->id = reader.getID(scope, 0);
    if (TPlugin::Get(p->id)) {
        registry.pluginLastError = IdInUseError(p->id);
        return nullptr;
    }

    p->plugintyp = reader.GetPluginTyp(scope);
    p->setStructureTyp(platform::ToLowerLatin1(reader.GetStructureTyp(scope)));
    p->Name = reader.GetName(scope);

    const ScopeValues values(reader, scope, "picture");
    p->techlevel = values.Int("techlevel", "", [](int level) { return std::clamp(level, 1, 5); });
    p->price = values.Int("price", "");
    p->alimony = values.Int("alimony", "0");
    p->Height = values.Int("height", "");
    p->population = values.Int("population", "");

    p->workername = reader.GetField("worker name", scope, "");
    const std::string workerPath = reader.GetField("worker pic", scope, "");
    if (!workerPath.empty()) {
        p->workerpic = platform::Image::Load(workerPath);
        if (p->workerpic) p->workerpic->MidHandle();
    }

    p->maxcars = values.Int("max. cars", "");
    p->animframes = std::max(platform::TextToInt(reader.GetAnimFrames(scope)), 1);
    p->animspeed = values.Decimal(
        "anim speed", "", [](float speed) { return speed > 0 ? speed : default_AnimSpeed; });
    p->decoanimframes = std::max(platform::TextToInt(reader.GetDecoAnimFrames(scope)), 0);
    p->decoanimspeed = values.Decimal("deco anim speed", "", [](float speed) {
        return speed > 0 ? speed : dafault_DecoAnimSpeed;
    });

    p->airpollution = platform::TextToInt(reader.GetAirPollution(scope));
    p->waterpollution = platform::TextToInt(reader.GetWaterPollution(scope));
    p->radiuspollution = platform::TextToInt(reader.GetRadiusPollution(scope));

    p->smokehandlerid = IntList(reader.GetSmokeHandlerId(scope), true);
    p->smokehandlerx = IntList(reader.GetSmokeHandlerX(scope), false);
    p->smokehandlery = IntList(reader.GetSmokeHandlerY(scope), false);
    p->smokehandlergeschw = IntList(reader.GetSmokeHandlerGesch(scope), false);

    p->noroadneeded = platform::TextToInt(reader.GetNoRoadNeeded(scope));

    const bool flatTile = p->kind == StructureKind::Ground || p->kind == StructureKind::Water;
    std::string lastPath;
    for (int k = 0; k < 4; ++k) {
        p->_id[k] = reader.getID(scope, k);
        const std::string path = reader.getPicture(scope, k);
        platform::ImagePtr strip;
        if (auto whole = platform::Image::Load(path)) {
            // An image narrower than its frame count would give empty frames.
            const int frameWidth = whole->Width() / p->animframes;
            if (frameWidth > 0)
                strip =
                    platform::Image::LoadAnim(path, frameWidth, whole->Height(), 0, p->animframes);
        }
        if (!strip) {
            // Every other rotation is placed by the primary picture's frame
            // size: without it the definition cannot be used.
            if (k == 0) {
                registry.pluginLastError = "Es konnte kein Primärbild geladen werden! (" +
                                           reader.getPicture(scope, 0) + ")";
                TellUnusablePicture("first picture", path,
                                    platform::Image::WhyUnusable(
                                        path, "is narrower than its " +
                                                  platform::IntToText(p->animframes) + " frames"));
                return nullptr;
            }
            continue;
        }
        p->picture[k] = strip;
        const std::string rotation = platform::IntToText(k + 1);
        p->SizeX[k] = values.Int("Size-x" + rotation, "");
        p->SizeY[k] = values.Int("Size-y" + rotation, "");
        p->mxpos[k] = p->mypos[k] = (static_cast<float>(p->SizeX[0]) + p->SizeY[0]) * 0.25f;
        const platform::Image& primary = *p->picture[0];
        strip->SetHandle(primary.Width() * 0.5f - p->SizeX[k] * 0.5f * c.tileWidth,
                         primary.Height() - p->SizeY[k] * 0.5f * c.tileHeight);
        if (flatTile && (k == 1 || k == 2)) strip->SetHandle(0, 0.5f * c.tileHeight);
        lastPath = path;
    }

    p->decoframes = std::max(platform::TextToInt(reader.GetDecoFrames(scope)), 0);
    if (p->decoframes > 0) p->deco = LoadDeco(DecoPrefix + lastPath, "deco.png", p->decoframes, *p);
    if (p->decoanimframes > 0)
        p->decoanim = LoadDeco(DecoAnimPrefix + lastPath, "decoanim.png", p->decoanimframes, *p);

    // The influence keys, read as GetInfluenceContainer reads them and checked
    // on the way.
    p->influences = TInfluenceContainer::ReadWith([&](const std::string& key) {
        return values.Int(key, "",
                          [](int value) { return static_cast<int>(static_cast<uint8_t>(value)); });
    });
    p->influenceMask = p->getInfluenceMask();
    p->defaultInfluenceMask = p->influenceMask->Copy(0);

    p->constructionTime =
        values.Decimal("construction time", "30", [](float days) { return std::fabs(days); });
    p->carIds = platform::Split(reader.GetField("car ids", scope, ""), seperator);

    _add(p);
    return p;
}

std::shared_ptr<TInfluenceMask> TPicturePlugin::getInfluenceMask() const
{
    const size_t level = static_cast<size_t>(std::clamp(techlevel, 1, 5) - 1);
    switch (kind) {
        case StructureKind::Residential:
            return Masks().residentialMasks[level];
        case StructureKind::Commercial:
            return Masks().commercialMasks[level];
        case StructureKind::Industrial:
            return Masks().industrialMasks[level];
        default:
            break;
    }
    return influences ? influences->GetInfluenceMask() : nullptr;
}

void TPicturePlugin::_add(const std::shared_ptr<TPlugin>& plugin)
{
    auto picture = std::dynamic_pointer_cast<TPicturePlugin>(plugin);
    if (picture && picture->isCorrect()) TPlugin::_add(picture);
}
