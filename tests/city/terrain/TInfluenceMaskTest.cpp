/*
 * Tests the influence tables, masks, colours and containers. The name and sign tables of the 15
 * influences come first. A mask's state for a tile is the product of one factor per influence. A
 * need counts linearly up to its value, and a tolerated pollution lowers the state only above that
 * value, reaching zero at 100. The tests then cover ignore arrays, which arrays copies share, the
 * red and green colour of a state, and BColor packing and drawing state. Last, influence
 * containers read the three plugin keys of each influence from one reader scope.
 */
#include <gtest/gtest.h>

#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/plugins/reader/TPluginReader.h"
#include "city/terrain/BColor.h"
#include "city/terrain/TInfluenceMask.h"
#include "platform/Graphics.h"

namespace {

// Starts from an all-zero array and sets only the listed index/value pairs; each value is narrowed
// to uint8_t, and indices must lie within the array.
InfluenceBytes Bytes(std::initializer_list<std::pair<int, int>> entries)
{
    InfluenceBytes bytes{};
    for (const auto& [index, value] : entries) bytes[index] = static_cast<uint8_t>(value);
    return bytes;
}

TEST(TInfluenceMask, IndexesStemsAndSigns)
{
    const char* stems[15] = {"water",  "energy",      "medic",        "religion",       "sport",
                             "police", "firebrigade", "culture",      "freetime",       "education",
                             "radio",  "tv",          "airpollution", "waterpollution", "noise"};
    for (int i = 0; i < 15; ++i) {
        EXPECT_STREQ(Influences::influenceNames[i], stems[i]);
        // The first twelve influences raise a tile's value (sign +1); the last three, the two
        // pollutions and noise, lower it (sign -1).
        EXPECT_EQ(Influences::influenceSigns[i], i < 12 ? 1 : -1) << i;
    }
}

TEST(TInfluenceMask, StateOfTilesAgainstNeeds)
{
    // Init runs before DefaultMasks is read, so the residential, commercial and industrial default
    // masks exist.
    TPicturePlugin::Init();
    const TDefaultMasks& m = TPicturePlugin::DefaultMasks();
    struct Case {
        std::shared_ptr<TInfluenceMask> mask;
        InfluenceBytes tile;
        float state;
    };
    // Needs 50 water and 20 police; noiseOnly tolerates 40 noise, so noise 70 gives (100 - 70) /
    // (100 - 40) = 0.5.
    const auto services = TInfluenceMask::CreateFromValues(Bytes({{0, 50}, {5, 20}}), 1);
    const auto noiseOnly = TInfluenceMask::CreateFromValues(Bytes({{14, 40}}), 1);
    const Case cases[] = {
        // Residential level 2 tolerates 80 air pollution: 90 leaves 10 of 20.
        {m.residentialMasks[1], Bytes({{12, 90}}), 0.5f},
        {m.residentialMasks[1], Bytes({{12, 80}, {14, 80}}), 1.0f},
        {m.residentialMasks[1], Bytes({{12, 90}, {14, 95}}), 0.5f * 0.25f},
        // Above 100 the pollution gives nothing.
        {m.residentialMasks[4], Bytes({{12, 150}}), 0.0f},
        {m.residentialMasks[4], Bytes({{13, 150}}), 1.0f},  // tolerated 100
        {m.residentialMasks[4], Bytes({{12, 100}}), 0.0f},
        // A tolerated 100 never lowers the state.
        {m.commercialMasks[0], Bytes({{12, 99}, {13, 99}, {14, 99}}), 1.0f},
        // No need at all: every tile is fine.
        {m.industrialMasks[2], Bytes({}), 1.0f},
        // Services count linearly up to the need and no further.
        {services, Bytes({{0, 25}, {5, 20}}), 0.5f},
        {services, Bytes({{0, 200}, {5, 10}}), 0.5f},
        {services, Bytes({{5, 20}}), 0.0f},
        {noiseOnly, Bytes({{14, 70}}), 0.5f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The factors multiply: 90 air and 95 noise against a tolerance of 80 give 10/20 times
        // 5/20 = 0.125.
        EXPECT_FLOAT_EQ(cases[i].mask->GetState(cases[i].tile), cases[i].state) << i;
        // The integer state is 1 only when the float state is exactly 1, else 0.
        EXPECT_EQ(cases[i].mask->getStateFromValues(cases[i].tile), cases[i].state == 1.0f ? 1 : 0)
            << i;
    }
}

TEST(TInfluenceMask, IgnoredInfluencesAndSharedArrays)
{
    // Needs 50 water and tolerates 10 air pollution; the tile has no water, so the water factor
    // alone makes the state 0.
    auto mask = TInfluenceMask::CreateFromValues(Bytes({{0, 50}, {12, 10}}), 1);
    const InfluenceBytes tile = Bytes({{0, 0}, {12, 55}});
    EXPECT_FLOAT_EQ(mask->GetState(tile), 0.0f);
    // Any nonzero ignore entry drops that influence, so pollution alone counts: (100 - 55) / (100
    // - 10) = 0.5.
    mask->setIgnoreFromValues(Bytes({{0, 1}}));
    EXPECT_FLOAT_EQ(mask->GetState(tile), 0.5f);
    // The entry 7 ignores as well as 1 does, so nothing counts and the state is 1.
    mask->setIgnoreFromValues(Bytes({{0, 1}, {12, 7}}));
    EXPECT_FLOAT_EQ(mask->GetState(tile), 1.0f);

    // Copies share both arrays; a container's mask shares its needs.
    auto copy = mask->Copy(0);
    // Copy(0) keeps the same needed and ignored pointers and gives the copy a bBuilding of 0.
    EXPECT_EQ(copy->neededValue, mask->neededValue);
    EXPECT_EQ(copy->ignoredValue, mask->ignoredValue);
    EXPECT_EQ(copy->bBuilding, 0);
    auto ignore = std::make_shared<InfluenceBytes>();
    // setIgnore installs the given pointer itself rather than copying its contents.
    mask->setIgnore(ignore);
    EXPECT_EQ(mask->ignoredValue, ignore);

    TInfluenceContainer container;
    (*container.neededInfluenceValue)[3] = 9;
    auto fromContainer = TInfluenceMask::CreateFromContainer(container, 1);
    auto fromGet = container.GetInfluenceMask();
    EXPECT_EQ(fromContainer->neededValue, container.neededInfluenceValue);
    EXPECT_EQ(fromGet->neededValue, container.neededInfluenceValue);
    EXPECT_EQ(fromGet->bBuilding, 1);
    // Both masks share the container's needs, but each has an ignore array of its own.
    EXPECT_NE(fromGet->ignoredValue, fromContainer->ignoredValue);
    // A new mask has its own zero arrays: it tolerates no pollution.
    TInfluenceMask plain;
    EXPECT_FLOAT_EQ(plain.GetState(Bytes({{0, 0}})), 1.0f);
    // Zero tolerance leaves the plain (100 - 55) / 100 = 0.45.
    EXPECT_FLOAT_EQ(plain.GetState(Bytes({{12, 55}})), 0.45f);
}

TEST(TInfluenceMask, ColoursOfStates)
{
    auto building = TInfluenceMask::CreateFromValues(InfluenceBytes{}, 1);
    auto display = building->Copy(0);
    struct Case {
        float state;
        uint8_t buildingRed, buildingGreen, displayRed, displayGreen;
    };
    // Building masks show red for any state below 1 and green as 255 x state truncated (0.25 gives
    // 63). Display copies set red to 255 x (1 - state) truncated (0.25 gives 191, 0.999 gives 0).
    const Case cases[] = {
        {1.0f, 0, 255, 0, 255},     {0.0f, 255, 0, 255, 0},    {0.5f, 255, 127, 127, 127},
        {0.999f, 255, 254, 0, 254}, {0.25f, 255, 63, 191, 63},
    };
    for (const Case& c : cases) {
        auto b = building->GetColorOfState(c.state);
        EXPECT_EQ(b->RED, c.buildingRed) << c.state;
        EXPECT_EQ(b->green, c.buildingGreen) << c.state;
        EXPECT_EQ(b->blue, 0);
        EXPECT_EQ(b->Alpha, 255);
        auto d = display->GetColorOfState(c.state);
        EXPECT_EQ(d->RED, c.displayRed) << c.state;
        EXPECT_EQ(d->green, c.displayGreen) << c.state;
        EXPECT_EQ(d->blue, 0);
        EXPECT_EQ(d->Alpha, 255);
    }
}

TEST(BColor, ToARGBAndDrawingState)
{
    // Alpha goes in the top byte, then red, green and blue.
    EXPECT_EQ(BColor::Create(0x12, 0x34, 0x56, 0x78)->toARGB(), 0x78123456u);
    EXPECT_EQ(BColor::Create(255, 255, 255, 255)->toARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(BColor::Create(255, 0, 0, 128)->toARGB(), 0x80FF0000u);
    EXPECT_EQ(BColor().toARGB(), 0u);

    // Use sets the platform colour and an alpha of alpha / 255, here 51 / 255 = 0.2.
    BColor::Create(10, 20, 30, 51)->Use();
    int r = 0, g = 0, b = 0;
    platform::GetColor(r, g, b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 0.2f);
    // useDefault restores opaque white.
    BColor::useDefault();
    platform::GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 1.0f);
}

TEST(TInfluenceContainer, ReadsFortyFiveKeys)
{
    auto reader = TPluginReader::Create();
    // Scope 1 receives all 45 keys; scope 2 sets only noise value, so its other keys read as 0.
    reader->AddScope(2);
    for (int i = 0; i < 15; ++i) {
        const std::string stem = Influences::influenceNames[i];
        reader->WriteField(stem + " value", 1, std::to_string(i + 1));
        reader->WriteField(stem + " radius", 1, std::to_string(20 + i));
        // Needs from 250 to 264 pass 255 and wrap modulo 256, as the uint8_t cast in the check
        // shows.
        reader->WriteField(stem + " needed", 1, std::to_string(250 + i));
    }
    reader->WriteField("noise value", 2, "-1");
    // Scope 2's noise value of -1 is stored as 255.
    auto one = TInfluenceContainer::ReadFromPluginReader(*reader, 1);
    auto two = TInfluenceContainer::ReadFromPluginReader(*reader, 2);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(one->influenceValue[i], i + 1);
        EXPECT_EQ(one->influenceRadius[i], 20 + i);
        EXPECT_EQ((*one->neededInfluenceValue)[i], static_cast<uint8_t>(250 + i));
        EXPECT_EQ(two->influenceValue[i], i == 14 ? 255 : 0);
        EXPECT_EQ(two->influenceRadius[i], 0);
    }

    // The reader-side entry point reads the same scope into a container of its own.
    auto viaReader = GetInfluenceContainer(*reader, 2);
    // GetInfluenceContainer builds a separate container with equal contents and its own need
    // array.
    ASSERT_NE(viaReader, two);
    EXPECT_EQ(viaReader->influenceValue, two->influenceValue);
    EXPECT_EQ(viaReader->influenceRadius, two->influenceRadius);
    EXPECT_EQ(*viaReader->neededInfluenceValue, *two->neededInfluenceValue);
    EXPECT_NE(viaReader->neededInfluenceValue, two->neededInfluenceValue);
    EXPECT_EQ(GetInfluenceContainer(*reader, 1)->influenceRadius, one->influenceRadius);
}

// The keys are read as every other plugin number: what looks like a slip is
// noted for the file's warning, with what is read.
TEST(TInfluenceContainer, ReadsThroughTheCheckedReaderOfPluginNumbers)
{
    auto reader = TPluginReader::Create();
    reader->AddScope(1);
    reader->WriteField("water value", 1, "300");
    reader->WriteField("noise radius", 1, "12abc");
    reader->WriteField("tv needed", 1, "7");
    TPluginRegistry& registry = TPlugin::Registry();
    // The slip list is emptied and given room for ten notes, so this read's notes can be compared.
    registry.scopeValueSlips.clear();
    registry.scopeValueSlipsRoom = 10;
    auto container = TInfluenceContainer::ReadFromPluginReader(*reader, 1);
    const std::vector<std::string> slips = registry.scopeValueSlips;
    // Restores a default registry so later tests do not see these slips or this room setting.
    registry = TPluginRegistry{};
    // 300 is read modulo 256, giving 44, and a slip is recorded.
    EXPECT_EQ(container->influenceValue[0], 44);
    // Only the leading digits of "12abc" are read.
    EXPECT_EQ(container->influenceRadius[14], 12);
    EXPECT_EQ((*container->neededInfluenceValue)[11], 7);
    EXPECT_EQ(slips, (std::vector<std::string>{
                         "\"water value\" \"300\", which must be from 0 to 255, is read as 44",
                         "\"noise radius\" \"12abc\" has characters after its number; only "
                         "\"12\" is read"}));
}

}  // namespace
