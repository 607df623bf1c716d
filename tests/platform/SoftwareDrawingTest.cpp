// The software back end draws axis-aligned images and rectangles straight
// into its back buffer; these tests draw the same things with that path and
// through SDL's software renderer and want the very same pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/GraphicsBackend.h"
#include "tests/TempPattern.h"

using namespace platform;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

uint32_t Hash(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    v ^= v >> 16;
    return v;
}

// Pixels of every kind: opaque, transparent, and every alpha in between
// (all opaque when asked).
ImagePtr Noise(int w, int h, uint32_t seed, int flags, bool opaque = false)
{
    auto img = Image::Create(w, h, 1, flags);
    auto pm = img->Lock(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = Hash(seed * 7919u + static_cast<uint32_t>(y * w + x));
            uint32_t a = v >> 24;
            if ((v & 3) == 0) a = 0;
            if ((v & 3) == 1 || opaque) a = 255;
            pm->WritePixel(x, y, (a << 24) | (v & 0xFFFFFF));
        }
    img->Unlock(0);
    return img;
}

// Runs of transparent, opaque and half-transparent pixels, as tiles and
// pre-rendered panels have them (the drawing loops take whole runs at once).
ImagePtr Runs(int w, int h, uint32_t seed, int flags)
{
    auto img = Image::Create(w, h, 1, flags);
    auto pm = img->Lock(0);
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            const uint32_t v = Hash(seed + static_cast<uint32_t>(y * w + x));
            const int length = 4 + static_cast<int>(v % 6);
            const uint32_t kind = (v >> 8) % 3;
            for (int i = 0; i < length && x < w; ++i, ++x) {
                const uint32_t c = Hash(v + static_cast<uint32_t>(i));
                const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : c >> 24;
                pm->WritePixel(x, y, (a << 24) | (c & 0xFFFFFF));
            }
        }
    }
    img->Unlock(0);
    return img;
}

class SoftwareDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenGraphics(kWidth, kHeight)) << GraphicsError();
        ASSERT_EQ(RendererName(), "software");
        background_ = Noise(kWidth, kHeight, 99, 0, true);
        Reset();
    }
    void TearDown() override
    {
        detail::SetSoftwarePath(detail::SoftwarePath::Widest);
        Reset();
        CloseGraphics();
    }
    static void Reset()
    {
        SetColor(255, 255, 255);
        SetAlpha(1);
        SetScale(1, 1);
        SetRotation(0);
        SetOrigin(0, 0);
        SetHandle(0, 0);
        SetBlend(BlendMode::Alpha);
        SetViewport(0, 0, kWidth, kHeight);
    }

    // The screen after drawing over the background, one way or the other.
    template <class Draw>
    PixmapPtr Drawn(detail::SoftwarePath path, Draw draw)
    {
        detail::SetSoftwarePath(path);
        Reset();
        SetBlend(BlendMode::Solid);
        DrawImage(*background_, 0, 0);
        Reset();
        draw();
        detail::SetSoftwarePath(detail::SoftwarePath::Widest);
        return GrabPixmap(0, 0, kWidth, kHeight);
    }

    // Empty when the direct loops (SSE2 and the widest) give the pixels
    // SDL gives, else where they differ first.
    template <class Draw>
    std::string Difference(Draw draw)
    {
        PixmapPtr sdl = Drawn(detail::SoftwarePath::Sdl, draw);
        for (detail::SoftwarePath path :
             {detail::SoftwarePath::Sse2, detail::SoftwarePath::Widest}) {
            PixmapPtr direct = Drawn(path, draw);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (sdl->ReadPixel(x, y) != direct->ReadPixel(x, y)) {
                        std::ostringstream out;
                        out << (path == detail::SoftwarePath::Sse2 ? "SSE2" : "widest") << " at "
                            << x << "," << y << " SDL " << std::hex << sdl->ReadPixel(x, y)
                            << " direct " << direct->ReadPixel(x, y);
                        return out.str();
                    }
        }
        return {};
    }

    // Whether the way under test drew anything at all (a case that draws
    // nothing would compare equal whatever the path does).
    template <class Draw>
    bool ChangesTheScreen(Draw draw)
    {
        PixmapPtr before = Drawn(detail::SoftwarePath::Widest, [] {});
        PixmapPtr after = Drawn(detail::SoftwarePath::Widest, draw);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (before->ReadPixel(x, y) != after->ReadPixel(x, y)) return true;
        return false;
    }

    ImagePtr background_;
};

const BlendMode kBlends[] = {BlendMode::Mask, BlendMode::Solid, BlendMode::Alpha, BlendMode::Light,
                             BlendMode::Shade};
const char* const kBlendNames[] = {"", "mask", "solid", "alpha", "light", "shade"};

struct Paint {
    int r, g, b;
    float alpha;
};
const Paint kPaints[] = {
    {255, 255, 255, 1.0f}, {200, 120, 60, 1.0f}, {255, 255, 255, 0.6f}, {90, 255, 170, 0.35f}};

}  // namespace

TEST_F(SoftwareDrawingTest, ImagesEqualSdlsInEveryBlendModeScaleAndPosition)
{
    struct Scale {
        float x, y;
    };
    const Scale scales[] = {{1, 1}, {2, 2}, {0.5f, 0.5f}, {3, 1.5f}, {1.7f, 0.6f}, {4, 4}};
    // Inside the screen, over each edge, over all of it, and off it.
    const float places[][2] = {{20, 14}, {-5, 10}, {40, -6}, {50, 40}, {-30, -20}, {70, 10}};
    // The whole screen, and a viewport the pictures reach over inside the screen.
    const int viewports[][4] = {{0, 0, kWidth, kHeight}, {12, 9, 30, 22}};
    int drawn = 0;
    for (int flags : {0, static_cast<int>(FILTEREDIMAGE), -1}) {
        // Unfiltered noise, filtered noise, unfiltered runs.
        ImagePtr img = flags < 0 ? Runs(27, 9, 3, 0) : Noise(11, 7, 5, flags);
        img->SetHandle(2, 1);
        for (BlendMode blend : kBlends)
            for (const Paint& paint : kPaints)
                for (const Scale& scale : scales)
                    for (const auto& place : places)
                        for (const auto& vp : viewports) {
                            auto draw = [&] {
                                SetViewport(vp[0], vp[1], vp[2], vp[3]);
                                SetBlend(blend);
                                SetColor(paint.r, paint.g, paint.b);
                                SetAlpha(paint.alpha);
                                SetScale(scale.x, scale.y);
                                DrawImage(*img, place[0], place[1]);
                            };
                            std::string diff = Difference(draw);
                            ASSERT_EQ(diff, "")
                                << kBlendNames[static_cast<int>(blend)] << " flags " << flags
                                << " colour " << paint.r << "," << paint.g << "," << paint.b
                                << " alpha " << paint.alpha << " scale " << scale.x << "x"
                                << scale.y << " at " << place[0] << "," << place[1] << " viewport "
                                << vp[0] << "," << vp[1];
                            drawn += flags == 0 && ChangesTheScreen(draw) ? 1 : 0;
                        }
    }
    EXPECT_GT(drawn, 500) << "most cases draw something";
}

TEST_F(SoftwareDrawingTest, StretchedImagesEqualSdls)
{
    const float sizes[][2] = {{23, 9}, {5, 30}, {64, 48}, {90, 13}};
    for (int flags : {0, static_cast<int>(FILTEREDIMAGE)}) {
        ImagePtr img = Noise(9, 6, 17, flags);
        for (BlendMode blend : kBlends)
            for (const auto& size : sizes)
                for (float x : {-7.0f, 3.0f, 30.0f}) {
                    auto draw = [&] {
                        SetBlend(blend);
                        SetColor(230, 180, 255);
                        SetScale(1.5f, 1);
                        DrawImageRect(*img, x, 4, size[0], size[1]);
                    };
                    ASSERT_EQ(Difference(draw), "")
                        << kBlendNames[static_cast<int>(blend)] << " flags " << flags << " size "
                        << size[0] << "x" << size[1] << " at " << x;
                }
    }
}

TEST_F(SoftwareDrawingTest, RectanglesAndClearingEqualSdls)
{
    const float rects[][4] = {{10, 8, 20, 12},
                              {-5, -5, 30, 20},
                              {50, 30, 40, 40},
                              {5, 5, 1, 1},
                              {-1e6f, -1e6f, 2e6f, 2e6f}};
    int drawn = 0;
    for (BlendMode blend : kBlends)
        for (const Paint& paint : kPaints)
            for (const auto& rect : rects) {
                auto draw = [&] {
                    SetViewport(2, 3, 55, 40);
                    SetBlend(blend);
                    SetColor(paint.r, paint.g, paint.b);
                    SetAlpha(paint.alpha);
                    SetHandle(1, 2);
                    DrawRect(rect[0], rect[1], rect[2], rect[3]);
                };
                ASSERT_EQ(Difference(draw), "")
                    << kBlendNames[static_cast<int>(blend)] << " colour " << paint.r << ","
                    << paint.g << "," << paint.b << " alpha " << paint.alpha << " rect " << rect[0]
                    << "," << rect[1];
                drawn += ChangesTheScreen(draw) ? 1 : 0;
            }
    // All but masks under half alpha and shading with white.
    EXPECT_EQ(drawn, 5 * 4 * 5 - 5 * 2 - 5);
    auto clear = [] {
        SetClsColor(10, 200, 30);
        SetViewport(5, 6, 20, 10);
        Cls();
        SetClsColor(0, 0, 0);
    };
    EXPECT_EQ(Difference(clear), "");
    EXPECT_TRUE(ChangesTheScreen(clear));
}

// What the direct path keeps of a frame (the masked and premultiplied copies,
// the smoothly scaled copy) follows the frame's pixels after Unlock, and a
// locked frame keeps showing what was drawn before.
TEST_F(SoftwareDrawingTest, PreparedCopiesFollowUnlockedChanges)
{
    for (BlendMode blend : {BlendMode::Alpha, BlendMode::Mask, BlendMode::Shade})
        for (int flags : {0, static_cast<int>(FILTEREDIMAGE)})
            for (float scale : {1.0f, 2.5f, 0.5f}) {
                auto img = Image::Create(4, 4, 1, flags);
                img->Lock(0)->Fill(0xFFFF0000u);
                img->Unlock(0);
                Reset();
                SetClsColor(255, 255, 255);
                Cls();
                SetBlend(blend);
                SetScale(scale, scale);
                DrawImage(*img, 0, 0);
                const std::string what = std::string(kBlendNames[static_cast<int>(blend)]) +
                                         " flags " + std::to_string(flags) + " scale " +
                                         std::to_string(scale);
                EXPECT_EQ(GrabPixmap(1, 1, 1, 1)->ReadPixel(0, 0), 0xFFFF0000u) << what;
                img->Lock(0)->Fill(0xFF0000FFu);
                Cls();
                DrawImage(*img, 0, 0);
                EXPECT_EQ(GrabPixmap(1, 1, 1, 1)->ReadPixel(0, 0), 0xFFFF0000u)
                    << "still locked " << what;
                img->Unlock(0);
                Cls();
                DrawImage(*img, 0, 0);
                EXPECT_EQ(GrabPixmap(1, 1, 1, 1)->ReadPixel(0, 0), 0xFF0000FFu)
                    << "unlocked " << what;
            }
    SetClsColor(0, 0, 0);
}

// A copy of a frame drawn before its pixels are changed keeps showing what was
// drawn while it is locked, and the source shows none of the change.
TEST_F(SoftwareDrawingTest, ALockedCopyOfAFrameShowsWhatWasDrawnUntilUnlocked)
{
    auto source = Image::Create(4, 4, 1, 0);
    source->Lock(0)->Fill(0xFFFF0000u);
    source->Unlock(0);
    auto copy = Image::CopyOfFrame(source, 0, 0);
    Reset();
    Cls();
    DrawImage(*copy, 0, 0);
    EXPECT_EQ(GrabPixmap(1, 1, 1, 1)->ReadPixel(0, 0), 0xFFFF0000u);
    copy->Lock(0)->Fill(0xFF0000FFu);
    Cls();
    DrawImage(*copy, 0, 0);
    EXPECT_EQ(GrabPixmap(1, 1, 1, 1)->ReadPixel(0, 0), 0xFFFF0000u) << "still locked";
    copy->Unlock(0);
    Cls();
    DrawImage(*copy, 0, 0);
    EXPECT_EQ(GrabPixmap(1, 1, 1, 1)->ReadPixel(0, 0), 0xFF0000FFu) << "unlocked";
    DrawImage(*source, 0, 0);
    EXPECT_EQ(GrabPixmap(1, 1, 1, 1)->ReadPixel(0, 0), 0xFFFF0000u) << "the source";
}

// A locked frame whose pixel buffer is replaced by one of another size keeps
// showing what was drawn before, read within its own size, until Unlock; then
// the new pixels show, scaled to the image's size, upright and turned.
TEST_F(SoftwareDrawingTest, ALockedFrameGivenPixelsOfAnotherSizeShowsTheOldOnesUntilUnlock)
{
    const int64_t before = DrawingCacheBytes();
    for (BlendMode blend : {BlendMode::Alpha, BlendMode::Mask})
        for (float scale : {1.0f, 3.0f})
            for (float turn : {0.0f, 360.5f}) {  // upright, or drawn as triangles
                auto img = Image::Create(4, 4, 1, 0);
                img->Lock(0)->Fill(0xFFFF0000u);
                img->Unlock(0);
                Reset();
                SetClsColor(0, 0, 0);
                Cls();
                SetBlend(blend);
                SetScale(scale, scale);
                SetRotation(turn);
                DrawImage(*img, 0, 0);
                // Left half green, right half blue.
                Pixmap bigger(40, 40);
                bigger.Fill(0xFF0000FFu);
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 20; ++x) bigger.WritePixel(x, y, 0xFF00FF00u);
                *img->Lock(0) = bigger;
                Cls();
                DrawImage(*img, 0, 0);
                const std::string what = std::string(kBlendNames[static_cast<int>(blend)]) +
                                         " scale " + std::to_string(scale) + " turned " +
                                         std::to_string(turn);
                const int far = static_cast<int>(2.5f * scale);  // in the right half
                EXPECT_EQ(GrabPixmap(1, 1, 1, 1)->ReadPixel(0, 0), 0xFFFF0000u) << what;
                EXPECT_EQ(GrabPixmap(far, far, 1, 1)->ReadPixel(0, 0), 0xFFFF0000u) << what;
                EXPECT_EQ(GrabPixmap(20, 20, 1, 1)->ReadPixel(0, 0), 0xFF000000u) << what;
                img->Unlock(0);
                Cls();
                DrawImage(*img, 0, 0);
                EXPECT_EQ(GrabPixmap(1, 1, 1, 1)->ReadPixel(0, 0), 0xFF00FF00u) << what;
                EXPECT_EQ(GrabPixmap(far, far, 1, 1)->ReadPixel(0, 0), 0xFF0000FFu) << what;
                EXPECT_EQ(GrabPixmap(20, 20, 1, 1)->ReadPixel(0, 0), 0xFF000000u) << what;
            }
    EXPECT_EQ(DrawingCacheBytes(), before) << "what the frames kept is freed with them";
}

TEST_F(SoftwareDrawingTest, ThePreparedCopiesAreCountedAndFreedWithTheImage)
{
    const int64_t before = DrawingCacheBytes();
    {
        auto img = Image::Create(10, 10, 1, FILTEREDIMAGE);
        img->Lock(0)->Fill(0x80FFFFFFu);
        img->Unlock(0);
        SetBlend(BlendMode::Mask);
        DrawImage(*img, 0, 0);
        EXPECT_EQ(DrawingCacheBytes(), before + 10 * 10 * 4) << "the masked copy";
        SetScale(2, 2);
        DrawImage(*img, 0, 0);
        EXPECT_EQ(DrawingCacheBytes(), before + 10 * 10 * 4 + 20 * 20 * 4)
            << "and its smoothly scaled copy";
    }
    EXPECT_EQ(DrawingCacheBytes(), before);
}

// The dummy driver saves each presented frame as a BMP when asked: what
// Flip puts into the window is the back buffer.
TEST_F(SoftwareDrawingTest, FlipPutsTheBackBufferIntoTheWindow)
{
    SetBlend(BlendMode::Solid);
    DrawImage(*background_, 0, 0);
    const std::string before = CurrentDir();
    std::string tmpl = TempPattern("qvflip");
    const char* dir = mkdtemp(tmpl.data());
    ASSERT_TRUE(dir);
    ASSERT_TRUE(ChangeDir(dir));
    setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
    Flip(0);
    unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
    std::vector<std::string> saved = ReadDir(".").value_or(std::vector<std::string>{});
    ChangeDir(before);
    std::string frame;
    for (const std::string& name : saved)
        if (name.size() > 4 && name.substr(name.size() - 4) == ".bmp") frame = name;
    ASSERT_FALSE(frame.empty()) << "no frame saved";
    PixmapPtr shown = Pixmap::Load(std::string(dir) + "/" + frame);
    for (const std::string& name : saved) std::remove((std::string(dir) + "/" + name).c_str());
    rmdir(dir);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->Width(), kWidth);
    ASSERT_EQ(shown->Height(), kHeight);
    PixmapPtr drawn = GrabPixmap(0, 0, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(shown->ReadPixel(x, y) & 0xFFFFFF, drawn->ReadPixel(x, y) & 0xFFFFFF)
                << x << "," << y;
}

TEST_F(SoftwareDrawingTest, ScaledCopiesStayWithinTheirBudgetLeastRecentlyDrawnFirst)
{
    // 10 x 10 images drawn four times as large, one of them 12 x 12.
    const int64_t copy = 40 * 40 * 4, big = 48 * 48 * 4;
    detail::SetScaledCopyBudget(2 * copy + big);
    std::vector<ImagePtr> images;
    for (uint32_t i = 0; i < 5; ++i)
        images.push_back(Noise(i == 3 ? 12 : 10, i == 3 ? 12 : 10, i, FILTEREDIMAGE));
    const int64_t before = DrawingCacheBytes();
    SetScale(4, 4);
    for (const ImagePtr& img : images) DrawImage(*img, 0, 0);
    EXPECT_EQ(DrawingCacheBytes() - before, 2 * copy + big) << "2, 3 and 4 kept";
    DrawImage(*images[2], 0, 0);  // now drawn more recently than 3 and 4
    DrawImage(*images[0], 0, 0);  // made again; 3, the least recently drawn, goes
    EXPECT_EQ(DrawingCacheBytes() - before, 3 * copy) << "0, 2 and 4 kept";
    // The dropped ones are made again when drawn and still give SDL's pixels.
    for (size_t i : {3u, 1u}) {
        auto draw = [&] {
            SetScale(4, 4);
            DrawImage(*images[i], 5, 3);
        };
        EXPECT_EQ(Difference(draw), "") << i;
    }
    detail::SetScaledCopyBudget(int64_t{64} << 20);
}

// A draw limit leaves the pixels outside it as they were and changes nothing
// inside it: not how a scaled picture is cut by the viewport, not its blend.
TEST_F(SoftwareDrawingTest, ADrawLimitOnlyLeavesPixelsOut)
{
    struct Scale {
        float x, y;
    };
    const Scale scales[] = {{1, 1}, {2, 2}, {0.5f, 0.5f}, {1.7f, 0.6f}, {1.37f, 1.37f}};
    const float places[][2] = {{20, 14}, {-5, 10}, {40, -6}, {-30, -20}};
    const int viewports[][4] = {{0, 0, kWidth, kHeight}, {12, 9, 30, 22}};
    const int limits[][4] = {{0, 0, kWidth, kHeight},
                             {7, 5, 21, 13},
                             {30, 0, 3, kHeight},
                             {-10, 20, 200, 1},
                             {50, 40, 0, 0}};
    ImagePtr img = Runs(27, 9, 3, 0);
    img->SetHandle(2, 1);
    int compared = 0;
    for (BlendMode blend : {BlendMode::Alpha, BlendMode::Light, BlendMode::Solid})
        for (const Scale& scale : scales)
            for (const auto& place : places)
                for (const auto& vp : viewports) {
                    const auto draw = [&] {
                        SetViewport(vp[0], vp[1], vp[2], vp[3]);
                        SetBlend(blend);
                        SetAlpha(0.8f);
                        SetScale(scale.x, scale.y);
                        DrawImage(*img, place[0], place[1]);
                    };
                    const PixmapPtr before = Drawn(detail::SoftwarePath::Widest, [] {});
                    const PixmapPtr whole = Drawn(detail::SoftwarePath::Widest, draw);
                    for (const auto& limit : limits) {
                        const PixmapPtr limited = Drawn(detail::SoftwarePath::Widest, [&] {
                            SetDrawLimit(limit[0], limit[1], limit[2], limit[3]);
                            draw();
                            ClearDrawLimit();
                        });
                        for (int y = 0; y < kHeight; ++y)
                            for (int x = 0; x < kWidth; ++x) {
                                const bool inside = x >= limit[0] && x < limit[0] + limit[2] &&
                                                    y >= limit[1] && y < limit[1] + limit[3];
                                const uint32_t want =
                                    inside ? whole->ReadPixel(x, y) : before->ReadPixel(x, y);
                                ASSERT_EQ(limited->ReadPixel(x, y), want)
                                    << "at " << x << "," << y << " limit " << limit[0] << ","
                                    << limit[1] << " scale " << scale.x << "x" << scale.y
                                    << " place " << place[0] << "," << place[1] << " viewport "
                                    << vp[0];
                                compared +=
                                    inside && whole->ReadPixel(x, y) != before->ReadPixel(x, y);
                            }
                    }
                }
    EXPECT_GT(compared, 10000) << "the limited pictures were drawn";
    // Without a limit everything is drawn again.
    ClearDrawLimit();
    EXPECT_TRUE(ChangesTheScreen([&] { DrawImage(*img, 20, 14); }));
}
