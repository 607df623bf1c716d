#pragma once

// Smoke (TSmoke) and the puffs it is made of (TSmokeCloud).

#include <memory>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/Object.h"

class TTicker;
class TFastRandom;

// One puff of smoke: its offset from the emitter in unscaled pixels (Y grows
// downwards, so a rising puff has a negative Y) and its place in the smoke
// image's frames.
class TSmokeCloud : public platform::Object {
public:
    float X = 0;
    float Y = 0;
    float nf = 0;  // frame progress; a frame step is taken when it reaches 1
    int Frame = 0;

    static std::shared_ptr<TSmokeCloud> Create(float x, float y, int frame);
};

using TSmokeCloudPtr = std::shared_ptr<TSmokeCloud>;

// A smoke emitter of a building: releases a puff about twice a second; each
// puff rises, drifts sideways with a random jitter and the wind, runs through
// the frames of its smoke image while it fades out, and is removed after its
// last frame. It moves only while it is drawn. Random numbers come from the
// map's shared generator.
class TSmoke : public platform::Object {
public:
    static constexpr int ImageCount = 100;

    float X = 0;  // position relative to the building's screen position (Y upwards)
    float Y = 0;
    int id = 0;                        // index into smokeImages
    float speed = 0;                   // rising speed factor
    std::shared_ptr<TTicker> ticker;   // 60 a second: the frame time
    std::shared_ptr<TTicker> eticker;  // 2 a second: new puffs
    std::vector<TSmokeCloudPtr> sm;    // live puffs, oldest first
    TFastRandom* random = nullptr;     // the map's generator, not owned

    // The smoke images, entry i from prefix + two-digit i + ".png" as a strip
    // of 32 x 32 frames, handle at the centre; empty where none loaded.
    struct ClassState {
        std::vector<platform::ImagePtr> smokeImages = std::vector<platform::ImagePtr>(ImageCount);

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    // Loads the 100 smoke images with the current default image flags. A
    // configured frame count below 1 is taken as 1. 0.
    static int Init(const std::string& prefix);

    // An emitter at (x, y) with image id; none when id is outside 0..99, its
    // image did not load, or there is no generator.
    static std::shared_ptr<TSmoke> Create(float x, float y, int id, float speed,
                                          TFastRandom* random);

    // Advances and draws the puffs for a building drawn at screen (x, y) with
    // the map scale, the building's alpha and the wind drift; emits a new puff
    // when one is due. Leaves the drawing alpha as the last puff set it. 0.
    int Draw(float x, float y, float scaleX, float scaleY, float alpha, float windX);
    // Appends a puff at a random sideways offset from x. 0.
    int AddCloud(float x, float y, int frame);
    // Removes the puff, keeping the order of the others. 0.
    int RemoveCloud(const TSmokeCloudPtr& cloud);
};

inline TSmoke::ClassState& TSmoke::State()
{
    static ClassState state;
    return state;
}

using TSmokePtr = std::shared_ptr<TSmoke>;
