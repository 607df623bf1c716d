#pragma once

// Full-screen filters: TRenderFilter and the two fades (TBlendOutFilter,
// TBlendInFilter).

#include <memory>

#include "platform/Callback.h"
#include "platform/Object.h"

class TCRGBA;

// A full-screen filter drawn over the finished frame until it runs out.
class TRenderFilter : public platform::Object {
public:
    platform::Callback<int()> gameFunc;  // called when the filter is dropped

    virtual int Draw() = 0;
    // 1 while the filter is to stay in the list.
    virtual int IsValid() = 0;
    // Runs just before the application drops the filter.
    int onDelete();
    int callGameFunc();
    int setGameFunc(platform::Callback<int()> func);
};

// A fade from clear towards a colour over Length milliseconds.
class TBlendOutFilter : public TRenderFilter {
public:
    int startms = 0;
    int Length = 0;
    std::shared_ptr<TCRGBA> color;

    static std::shared_ptr<TBlendOutFilter> Create(int start, int length,
                                                   std::shared_ptr<TCRGBA> colour);
    int generate(int start, int length, std::shared_ptr<TCRGBA> colour);
    int Draw() override;
    int IsValid() override;

protected:
    // Covers the display with the fade colour at the colour's alpha times factor.
    void drawCover(float factor);
    // Elapsed share of the fade; more than 1 once it is over.
    float progress() const;
};

// A fade away from a colour: fully covered at the start, clear at the end.
class TBlendInFilter : public TBlendOutFilter {
public:
    static std::shared_ptr<TBlendInFilter> Create(int start, int length,
                                                  std::shared_ptr<TCRGBA> colour);
    int Draw() override;
};
