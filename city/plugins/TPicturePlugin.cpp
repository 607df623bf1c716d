/*
 * Loads ground, water and building tiles from a "picture" scope and keeps the shared default need
 * masks. _Load reads the plain values, then up to four rotated animation strips whose handles come
 * from the primary strip's frame size, then smoke emitters bounded by that strip, decoration
 * strips, influences and car ids, and registers through _add. Residential, commercial and
 * industrial plugins take their need mask from the per-level defaults held in one function-local
 * static that Init rebuilds; other kinds use the mask of their own influence container.
 */
#include "city/plugins/TPicturePlugin.h"

#include <algorithm>
#include <array>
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
    // Residential values at indices 12 and 14 fall with tech level, from 100 at level 1 to 10 at
    // level 5, while index 13 stays 100; commercial and industrial masks hold 100 at all three on
    // every level.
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
    // Built on first call, so DefaultMasks works before Init has run.
    static TDefaultMasks masks = BuildDefaultMasks();
    return masks;
}

// A decoration strip of frames as large as a frame of the primary picture,
// with the handle that puts its footprint where the building's is.
platform::ImagePtr LoadDeco(const std::string& first, const std::string& second, int frames,
                            const TPicturePlugin& p)
{
    // Needs picture[0]; _Load reaches this only after the primary strip has loaded.
    const platform::Image& primary = *p.picture[0];
    auto strip = platform::Image::LoadAnim(first, primary.Width(), primary.Height(), 0, frames);
    if (!strip)
        strip = platform::Image::LoadAnim(second, primary.Width(), primary.Height(), 0, frames);
    if (!strip) return nullptr;
    const ConfigValues& c = Config();
    // E.g. a strip 128 wide with SizeX[0] 2 and tileWidth 64 gets x = 64 - 64 = 0.
    strip->SetHandle(strip->Width() * 0.5f - p.SizeX[0] * 0.5f * c.tileWidth,
                     strip->Height() - p.SizeY[0] * 0.5f * c.tileHeight);
    return strip;
}

}  // namespace

int TPicturePlugin::Init()
{
    // Assigns fresh masks over any built earlier; plugins loaded before keep the mask pointers
    // they already hold.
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
    const ScopeValues values(reader, scope, "picture");

    // The head and the type were looked at by the file's reading.
    p->title = reader.GetTitle();
    p->author = reader.GetAuthor();
    p->homepage = reader.GetHomepage();
    // The first rotation's id is the plugin's id; if it is taken, loading stops before any picture
    // is read.
    p->id = values.Text("id1", "");
    if (TPlugin::Get(p->id)) {
        registry.pluginLastError = IdInUseError(p->id);
        return nullptr;
    }

    p->plugintyp = reader.GetPluginTyp(scope);
    // Lowered first because ParseStructureKind compares exactly.
    p->setStructureTyp(platform::ToLowerLatin1(values.Text("structuretyp", "")));
    p->Name = values.Text("name", "");

    // Clamped to 1..5, e.g. 7 becomes 5, so getInfluenceMask's level index stays in range.
    p->techlevel = values.Int("techlevel", "", [](int level) { return std::clamp(level, 1, 5); });
    p->price = values.Int("price", "");
    p->alimony = values.Int("alimony", "0");
    p->Height = values.Int("height", "");
    p->population = values.Int("population", "");

    p->workername = values.Text("worker name", "");
    const std::string workerPath = values.Text("worker pic", "");
    if (!workerPath.empty()) {
        p->workerpic = platform::Image::Load(workerPath);
        if (p->workerpic) p->workerpic->MidHandle();
    }

    p->maxcars = values.Int("max. cars", "");
    // At least 1, because the rotation loop divides the image width by this count.
    p->animframes = values.Int("anim frames", "", [](int frames) { return std::max(frames, 1); });
    // A speed of 0 or below takes the default 0.125.
    p->animspeed = values.Decimal(
        "anim speed", "", [](float speed) { return speed > 0 ? speed : default_AnimSpeed; });
    p->decoanimframes =
        values.Int("deco anim frames", "", [](int frames) { return std::max(frames, 0); });
    p->decoanimspeed = values.Decimal("deco anim speed", "", [](float speed) {
        return speed > 0 ? speed : dafault_DecoAnimSpeed;
    });

    p->airpollution = values.Int("airpollution", "");
    p->waterpollution = values.Int("waterpollution", "");
    p->radiuspollution = values.Int("radius pollution", "");

    p->noroadneeded = values.Int("no road needed", "");

    // Ground and water rotations 2 and 3 get a fixed handle below instead of the footprint one.
    const bool flatTile = p->kind == StructureKind::Ground || p->kind == StructureKind::Water;
    static const std::array<const char*, 4> idKeys{"id1", "id2", "id3", "id4"};
    std::string lastPath;
    for (int k = 0; k < 4; ++k) {
        const std::string rotation = platform::IntToText(k + 1);
        p->_id[k] = k == 0 ? p->id : values.Text(idKeys[static_cast<size_t>(k)], "");
        const std::string path = values.Text("picture" + rotation, "");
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
                registry.pluginLastError =
                    "Es konnte kein Primärbild geladen werden! (" + path + ")";
                TellUnusablePicture(
                    "first picture", path,
                    platform::Image::WhyUnusable(
                        path, "is narrower than its " +
                                  values.NumberAsWritten("anim frames", p->animframes) +
                                  " frames"));
                return nullptr;
            }
            // A later rotation that fails leaves picture[k] empty and its sizes zero; the plugin
            // still loads.
            continue;
        }
        p->picture[k] = strip;
        p->SizeX[k] = values.Int("Size-x" + rotation, "");
        p->SizeY[k] = values.Int("Size-y" + rotation, "");
        // Uses the primary footprint for each loaded rotation: SizeX[0] 2 and SizeY[0] 2 give (2 +
        // 2) * 0.25 = 1.
        p->mxpos[k] = p->mypos[k] = (static_cast<float>(p->SizeX[0]) + p->SizeY[0]) * 0.25f;
        const platform::Image& primary = *p->picture[0];
        // Every rotation is placed by the primary frame's size and its own footprint; e.g. a
        // 128x96 primary with footprint 2 by 2 and tiles 64x32 gives the handle (64 - 64, 96 - 32)
        // = (0, 64).
        strip->SetHandle(primary.Width() * 0.5f - p->SizeX[k] * 0.5f * c.tileWidth,
                         primary.Height() - p->SizeY[k] * 0.5f * c.tileHeight);
        // For ground and water, k 1 and 2 replace that with a handle at the left edge, half a tile
        // down.
        if (flatTile && (k == 1 || k == 2)) strip->SetHandle(0, 0.5f * c.tileHeight);
        // The decoration files below are named after the last rotation that loaded.
        lastPath = path;
    }

    // Smoke emitters, read once the first picture gives where they may stand:
    // a puff starts on it, measured from the building's corner point with y
    // upwards. An empty id is none.
    const platform::Image& primary = *p->picture[0];
    // Each coordinate is checked against the primary strip measured from its handle: with handle
    // (0, 64) and height 96, y may run from -32 to 64.
    const ScopeValues::OwnRange across{-primary.HandleX(), primary.Width() - primary.HandleX()};
    const ScopeValues::OwnRange up{primary.HandleY() - primary.Height(), primary.HandleY()};
    // The default is one id of -1, which makes no emitter since an id must be at least 0.
    p->smokehandlerid = values.IntList("smoke handler id", "-1", -1);
    p->smokehandlerx = values.IntList("smoke handler x", "", 0, nullptr, &across);
    p->smokehandlery = values.IntList("smoke handler y", "", 0, nullptr, &up);
    p->smokehandlergeschw = values.IntList("smoke handler geschw", "", 0);

    p->decoframes = values.Int("deco frames", "", [](int frames) { return std::max(frames, 0); });
    // E.g. with lastPath "house.png" the strip is looked for as "deco_house.png", then "deco.png".
    if (p->decoframes > 0) p->deco = LoadDeco(DecoPrefix + lastPath, "deco.png", p->decoframes, *p);
    if (p->decoanimframes > 0)
        p->decoanim = LoadDeco(DecoAnimPrefix + lastPath, "decoanim.png", p->decoanimframes, *p);

    p->influences = GetInfluenceContainer(reader, scope);
    p->influenceMask = p->getInfluenceMask();
    p->defaultInfluenceMask = p->influenceMask->Copy(0);

    p->constructionTime =
        values.Decimal("construction time", "30", [](float days) { return std::fabs(days); });
    // Only ids are kept here; TPlugin::LinkCars turns them into vehicles once every plugin is
    // loaded.
    p->carIds = platform::Split(values.Text("car ids", ""), seperator);

    _add(p);
    return p;
}

std::shared_ptr<TInfluenceMask> TPicturePlugin::getInfluenceMask() const
{
    // Any techlevel maps to index 0..4, e.g. 0 to 0 and 9 to 4.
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
    // Other kinds use their own container's mask, or none without a container.
    return influences ? influences->GetInfluenceMask() : nullptr;
}

void TPicturePlugin::_add(const std::shared_ptr<TPlugin>& plugin)
{
    auto picture = std::dynamic_pointer_cast<TPicturePlugin>(plugin);
    // isCorrect always returns 1, so each picture plugin is registered; a plugin of another class
    // is dropped.
    if (picture && picture->isCorrect()) TPlugin::_add(picture);
}
