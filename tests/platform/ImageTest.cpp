/*
 * Tests the image readers and writers of the platform layer: BMP and TGA files built byte by byte
 * here, PNG and JPEG files written by the program's own savers or by libpng, libjpeg and the
 * ImageFiles.h helpers, and files cut short, scrambled or declaring huge sizes, each loaded
 * through Pixmap or Image and compared pixel by pixel. The helpers in the anonymous namespaces
 * write little-endian fields and whole files from the shared 3 x 2 picture kPicture, and
 * ExpectPicture checks a decoded pixmap against it. The ImageTest fixture resets the global mask
 * colour and automatic image flags before and after each of its tests, because several tests
 * change them. The remaining tests cover windows, copies, animation strips, shared frames and
 * repeated textures.
 */
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/Image.h"
#include "platform/Pixmap.h"
#include "tests/city/TempDir.h"
#include "tests/platform/ImageFiles.h"

using namespace platform;

namespace {

// Writes the bytes in binary mode, so no byte is translated, to name inside dir and returns the
// full path for a reader that takes paths.
std::string WriteTemp(const TempDir& dir, const std::string& name, const std::string& bytes)
{
    std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Appends v as two bytes, low byte first, the byte order BMP and TGA headers use; only the low 16
// bits of v count.
void Put16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 255);
    s += static_cast<char>((v >> 8) & 255);
}
// Appends a 32-bit value low byte first as two 16-bit halves: 54 becomes the bytes 36 00 00 00 in
// hex.
void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A 3 x 2 test picture: top row red, green, blue; bottom row white, black, half-transparent grey.
const uint32_t kPicture[2][3] = {{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu},
                                 {0xFFFFFFFFu, 0xFF000000u, 0x80808080u}};

// BMP writer for the forms the decoder reads.
std::string MakeBmp(int bpp, bool topDown, bool alphaBitfields)
{
    // Always the 3 x 2 kPicture. bpp picks the pixel layout (1, 4, 8, 16, 24 or 32 bits), topDown
    // stores rows from the top with a negative height, and alphaBitfields writes a 108-byte header
    // with four channel masks instead of the 40-byte one.
    const int w = 3, h = 2;
    // Palette for the indexed forms: the six colours of kPicture with the grey taken as opaque,
    // since the palette entries written below carry no alpha.
    std::vector<uint32_t> palette = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                     0xFFFFFFFFu, 0xFF000000u, 0xFF808080u};
    // Finds a pixel's palette index by its RGB bits alone, so the half-transparent grey 0x80808080
    // finds entry 5; an unmatched colour would fall back to entry 0.
    auto index = [&](uint32_t p) {
        for (size_t i = 0; i < palette.size(); ++i)
            if ((palette[i] & 0xFFFFFF) == (p & 0xFFFFFF)) return static_cast<unsigned>(i);
        return 0u;
    };
    bool bitfields = alphaBitfields;
    uint32_t dib = bitfields ? 108 : 40;
    // Palette size follows the bit depth: 2 entries for 1 bit, 16 for 4 bits, 256 for 8 bits, none
    // above that. Entries past the six colours are written as zero below.
    int paletteCount = bpp <= 8 ? (bpp == 1 ? 2 : 16) : 0;
    if (bpp == 8) paletteCount = 256;
    // Each row is padded to a multiple of four bytes: 3 pixels at 24 bits take (72 + 31) / 32 = 3
    // words, 12 bytes; at 4 bits, (12 + 31) / 32 = 1 word, 4 bytes.
    uint32_t stride = ((w * bpp + 31) / 32) * 4;
    // Pixel data starts after the 14-byte file header, the DIB header and the palette: 54 for
    // plain 24-bit, 14 + 40 + 1024 = 1078 for 8-bit.
    uint32_t offset = 14 + dib + paletteCount * 4;
    std::string s = "BM";
    // File size, two reserved zero halves, then the offset of the pixel data.
    Put32(s, offset + stride * h);
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, dib);
    Put32(s, w);
    // A negative height, stored as its two's-complement bit pattern, marks rows stored from the
    // top down.
    Put32(s, static_cast<uint32_t>(topDown ? -h : h));
    Put16(s, 1);
    Put16(s, bpp);
    // Compression 3 makes the reader take channel positions from the masks that follow; 0 is plain
    // RGB.
    Put32(s, bitfields ? 3 : 0);
    Put32(s, stride * h);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    // The masks put red in bits 16-23, green in 8-15, blue in 0-7 and alpha in 24-31, the layout
    // of the kPicture values written raw below. The 40 header bytes plus 16 mask bytes leave dib -
    // 56 = 52 zero bytes to fill out the 108-byte header.
    if (bitfields) {
        Put32(s, 0x00FF0000);
        Put32(s, 0x0000FF00);
        Put32(s, 0x000000FF);
        Put32(s, 0xFF000000);
        s.append(dib - 56, '\0');
    }
    for (int i = 0; i < paletteCount; ++i) {
        // Each entry goes out as 0x00RRGGBB low byte first, which gives the blue, green, red,
        // reserved byte order of a BMP palette entry.
        uint32_t p = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
        Put32(s, p & 0xFFFFFF);
    }
    for (int row = 0; row < h; ++row) {
        // A bottom-up file stores the last picture row first, so file row 0 takes y = 1 when
        // topDown is false.
        int y = topDown ? row : h - 1 - row;
        std::string line;
        if (bpp == 1) {
            // Only two colours: red (0) and green (1) stand for "not red".
            unsigned bits = 0;
            // The leftmost pixel takes the highest bit: x = 0 sets 0x80 and x = 2 sets 0x20.
            // Palette entry 0 is red and entry 1 green.
            for (int x = 0; x < w; ++x)
                if (kPicture[y][x] != 0xFFFF0000u) bits |= 0x80u >> x;
            line += static_cast<char>(bits);
        } else if (bpp == 4) {
            // Two pixels per byte, the first in the high nibble; the third pixel fills the high
            // nibble of the second byte, and its low nibble stays zero.
            line += static_cast<char>((index(kPicture[y][0]) << 4) | index(kPicture[y][1]));
            line += static_cast<char>(index(kPicture[y][2]) << 4);
        } else if (bpp == 8) {
            for (int x = 0; x < w; ++x) line += static_cast<char>(index(kPicture[y][x]));
        } else if (bpp == 16) {
            for (int x = 0; x < w; ++x) {
                uint32_t p = kPicture[y][x];
                // Five bits per channel with red highest and bit 15 unused. Dropping the low three
                // bits of each channel is why ExpectPicture allows a difference of 8.
                unsigned v = ((RedOf(p) >> 3) << 10) | ((GreenOf(p) >> 3) << 5) | (BlueOf(p) >> 3);
                Put16(line, v);
            }
        } else if (bpp == 24) {
            for (int x = 0; x < w; ++x) {
                uint32_t p = kPicture[y][x];
                // 24-bit pixels are stored blue, green, red.
                line += static_cast<char>(BlueOf(p));
                line += static_cast<char>(GreenOf(p));
                line += static_cast<char>(RedOf(p));
            }
        } else {
            // Without the mask header the top byte goes out as 0, and the test below expects such
            // a file to load opaque. With the header, the full ARGB value is written, low byte
            // first.
            for (int x = 0; x < w; ++x)
                Put32(line, alphaBitfields ? kPicture[y][x] : (kPicture[y][x] & 0xFFFFFF));
        }
        // Pads the row with zeros out to the stride worked out above.
        line.resize(stride, '\0');
        s += line;
    }
    return s;
}

// TGA writer: type 2 (true colour) or 10 (run-length), 3 (grey), 1 (colour-mapped).
std::string MakeTga(int type, int bpp, bool topDown)
{
    // Builds kPicture as a TGA of the given image type. Types 1 and 9 use a 24-bit colour map
    // holding the six picture colours in order. Types 3 and 11 store one grey byte per pixel taken
    // from the red channel. The other types store blue, green, red and, at 32 bits, alpha.
    const int w = 3, h = 2;
    std::string s;
    bool mapped = type == 1 || type == 9;
    s += '\0';
    // Header fields in order: ID length 0, whether a colour map is present, image type, then the
    // map's first index, its length and its entry size.
    s += static_cast<char>(mapped ? 1 : 0);
    s += static_cast<char>(type);
    Put16(s, 0);
    Put16(s, mapped ? 6 : 0);
    s += static_cast<char>(mapped ? 24 : 0);
    // X and y origin left at 0, then width, height and bits per pixel.
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, w);
    Put16(s, h);
    s += static_cast<char>(bpp);
    // Descriptor byte: 0x20 marks rows stored from the top, and the low bits give 8 alpha bits for
    // 32-bit pixels.
    s += static_cast<char>((topDown ? 0x20 : 0) | (bpp == 32 ? 8 : 0));
    if (mapped) {
        for (int i = 0; i < 6; ++i) {
            // Map entry i is kPicture[i / 3][i % 3], so a pixel's index is just y * 3 + x. The
            // entries carry no alpha, so the colour-mapped tests expect the grey to come back
            // opaque.
            uint32_t p = kPicture[i / 3][i % 3];
            s += static_cast<char>(BlueOf(p));
            s += static_cast<char>(GreenOf(p));
            s += static_cast<char>(RedOf(p));
        }
    }
    std::vector<std::string> pixels;
    for (int row = 0; row < h; ++row) {
        // As in the BMP writer, a bottom-up file lists the last picture row first.
        int y = topDown ? row : h - 1 - row;
        for (int x = 0; x < w; ++x) {
            uint32_t p = kPicture[y][x];
            std::string px;
            if (mapped) {
                px += static_cast<char>(y * 3 + x);
            } else if (type == 3 || type == 11) {
                px += static_cast<char>(RedOf(p));
            } else {
                px += static_cast<char>(BlueOf(p));
                px += static_cast<char>(GreenOf(p));
                px += static_cast<char>(RedOf(p));
                if (bpp == 32) px += static_cast<char>(AlphaOf(p));
            }
            pixels.push_back(px);
        }
    }
    if (type >= 9) {
        // One run of the first two pixels when equal never happens here; code
        // the first pixel as a run of length 1 and the rest as a raw packet.
        s += static_cast<char>(0x80);
        s += pixels[0];
        // A raw packet's header is its pixel count minus one: the five remaining pixels give 4,
        // which is pixels.size() - 2.
        s += static_cast<char>(pixels.size() - 2);
        for (size_t i = 1; i < pixels.size(); ++i) s += pixels[i];
    } else {
        for (const std::string& px : pixels) s += px;
    }
    return s;
}

// Checks a decoded 3 x 2 pixmap against kPicture. With alpha false every pixel is expected opaque,
// twoColours folds every colour except red into green as the 1-bit BMP stores it, and what labels
// failures. A failed ASSERT returns from this helper only, so the caller's later checks still run.
void ExpectPicture(const PixmapPtr& pm, bool alpha, bool twoColours = false, const char* what = "")
{
    ASSERT_TRUE(pm) << what;
    ASSERT_EQ(pm->Width(), 3) << what;
    ASSERT_EQ(pm->Height(), 2) << what;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint32_t want = kPicture[y][x];
            if (!alpha) want |= 0xFF000000u;
            // With twoColours, white 0xFFFFFFFF is expected as green 0xFF00FF00, while red stays
            // red.
            if (twoColours) want = want == 0xFFFF0000u ? 0xFFFF0000u : 0xFF00FF00u;
            uint32_t got = pm->ReadPixel(x, y);
            // 16-bit pixels keep five bits per channel.
            for (int shift : {0, 8, 16, 24})
                EXPECT_NEAR(static_cast<int>((got >> shift) & 255),
                            static_cast<int>((want >> shift) & 255), 8)
                    << what << " at " << x << "," << y;
        }
}

}  // namespace

// Each BMP form the writer makes must decode to the picture; only the form with an alpha mask
// keeps the grey's alpha of 0x80.
TEST(ImageCodecs, BmpForms)
{
    ExpectPicture(Pixmap::LoadFromMemory(MakeBmp(24, false, false)), false, false,
                  "24-bit bottom-up");
    ExpectPicture(Pixmap::LoadFromMemory(MakeBmp(24, true, false)), false, false,
                  "24-bit top-down");
    // Every pixel's top byte is 0 here and no mask names it as alpha, so the picture is expected
    // to be fully opaque.
    ExpectPicture(Pixmap::LoadFromMemory(MakeBmp(32, false, false)), false, false,
                  "32-bit, alpha left 0");
    ExpectPicture(Pixmap::LoadFromMemory(MakeBmp(32, false, true)), true, false,
                  "32-bit with an alpha mask");
    ExpectPicture(Pixmap::LoadFromMemory(MakeBmp(16, false, false)), false, false, "16-bit");
    ExpectPicture(Pixmap::LoadFromMemory(MakeBmp(8, false, false)), false, false, "8-bit palette");
    ExpectPicture(Pixmap::LoadFromMemory(MakeBmp(4, true, false)), false, false, "4-bit palette");
    // 1 bit per pixel keeps only red and green, so the check uses the two-colour form of the
    // picture.
    ExpectPicture(Pixmap::LoadFromMemory(MakeBmp(1, false, false)), false, true, "1-bit");
}

// TGA forms: raw and run-length, with and without alpha, colour-mapped, and grey.
TEST(ImageCodecs, TgaForms)
{
    ExpectPicture(Pixmap::LoadFromMemory(MakeTga(2, 24, false)), false, false, "24-bit bottom-up");
    ExpectPicture(Pixmap::LoadFromMemory(MakeTga(2, 32, true)), true, false, "32-bit top-down");
    ExpectPicture(Pixmap::LoadFromMemory(MakeTga(10, 32, false)), true, false, "run-length 32-bit");
    // The map entries are 24-bit, so the grey comes back opaque rather than half transparent.
    ExpectPicture(Pixmap::LoadFromMemory(MakeTga(1, 8, true)), false, false, "colour-mapped");
    ExpectPicture(Pixmap::LoadFromMemory(MakeTga(9, 8, false)), false, false,
                  "run-length colour-mapped");
    // Grey is written top-down from the red channel; pixel (1, 1) is the black pixel, whose red is
    // 0.
    auto grey = Pixmap::LoadFromMemory(MakeTga(3, 8, true));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->ReadPixel(0, 0), 0xFFFFFFFFu);  // red's red channel as grey
    EXPECT_EQ(grey->ReadPixel(1, 1), 0xFF000000u);
}

// PNG saved at compression levels 0, 5 and 9 must read back exactly, the half-transparent grey
// included. JPEG is lossy, so a flat colour is checked in the middle of the image with a tolerance
// of 4 per channel.
TEST(ImageCodecs, PngAndJpegThroughTheirFiles)
{
    const TempDir dir;
    auto pm = std::make_shared<Pixmap>(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) pm->WritePixel(x, y, kPicture[y][x]);
    for (int level : {0, 5, 9}) {
        std::string path = dir / "round" + std::to_string(level) + ".png";
        ASSERT_TRUE(pm->SavePNG(path, level));
        auto back = Pixmap::Load(path);
        ASSERT_TRUE(back);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(back->ReadPixel(x, y), kPicture[y][x]) << level;
    }
    auto big = std::make_shared<Pixmap>(16, 16);
    big->Fill(0xFF3366CCu);
    std::string jpg = dir / "flat.jpg";
    ASSERT_TRUE(big->SaveJPEG(jpg, 95));
    // Flags 0 asks for none of the image flags, so nothing but decoding affects the pixel read
    // back.
    auto img = Image::Load(jpg, 0);
    ASSERT_TRUE(img);
    uint32_t p = img->FramePixmap(0)->ReadPixel(8, 8);
    EXPECT_NEAR(RedOf(p), 0x33, 4);
    EXPECT_NEAR(GreenOf(p), 0x66, 4);
    EXPECT_NEAR(BlueOf(p), 0xCC, 4);
}

// A save into a missing folder must fail and leave nothing behind: FileType still finds nothing at
// the folder's path.
TEST(ImageCodecs, SavingIntoAMissingFolderFailsAndCreatesNothing)
{
    auto pm = Pixmap::Create(2, 2);
    const TempDir temp;
    const std::string dir = temp / "not_there";
    EXPECT_FALSE(pm->SavePNG(dir + "/x.png", 5));
    EXPECT_EQ(FileType(dir), FILETYPE_NONE);
}

// A picture is written only where a regular file or nothing stands: a
// named pipe at its name stays, and why says so.
TEST(ImageCodecs, SavingSaysWhyNothingWasSaved)
{
    const TempDir dir;
    auto pm = Pixmap::Create(2, 2);
    const std::string pipe = dir / "pipe.png";
    // Opening a named pipe for writing waits for a reader, so a saver that tried to write here
    // would not return.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {dir / "not_there/x.png", "the folder " + dir.path() + "/not_there does not exist"},
        {pipe, pipe + " is a named pipe, not a regular file"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(pm->SavePNG(c.path, 5, &why)) << c.path;
        EXPECT_EQ(why, c.why);
        // why is cleared before the JPEG save, so a message left by the PNG save cannot make the
        // second check pass.
        why.clear();
        EXPECT_FALSE(pm->SaveJPEG(c.path, 90, &why)) << c.path;
        EXPECT_EQ(why, c.why);
    }
    // The reader's wording starts with "it" and leaves out the path, unlike the savers' messages.
    EXPECT_EQ(WhyNotReadable(pipe), "it is a named pipe, not a regular file");
    std::remove(pipe.c_str());
}

TEST(ImageCodecs, BrokenAndTruncatedFilesAreRefusedSafely)
{
    // A PNG big enough that a cut in its image data is caught while the rows
    // are read (the decoder's buffers must not outlive the refusal).
    auto noise = std::make_shared<Pixmap>(40, 30);
    // A fixed seed makes the noise the same on every run. Random 32-bit pixels, alpha included,
    // barely compress, so at level 0 the 40 x 30 x 4 = 4800 bytes of samples keep the file above
    // 4000 bytes.
    std::mt19937 pixels(3);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) noise->WritePixel(x, y, static_cast<uint32_t>(pixels()));
    const std::string png = noise->EncodePNG(0);
    ASSERT_GT(png.size(), 4000u);
    // Every prefix of a valid file: either refused or (for the full file) read.
    for (const std::string& full : {MakeBmp(24, false, false), MakeBmp(4, true, false),
                                    MakeTga(10, 32, false), MakeTga(1, 8, true), png}) {
        // n stops one short of the full size, so each prefix is cut by at least one byte and must
        // be refused; the whole file is checked on its own right after.
        for (size_t n = 0; n < full.size(); ++n)
            EXPECT_FALSE(Pixmap::LoadFromMemory(std::string_view(full).substr(0, n))) << n;
        EXPECT_TRUE(Pixmap::LoadFromMemory(full));
    }
    // Random bytes, with and without a BMP signature, never crash.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        // Lengths of 0 to 199 bytes. Every odd round with at least two bytes starts with the BMP
        // signature, so the BMP reader itself sees the junk, not just the format check.
        std::string junk(static_cast<size_t>(rng() % 200), '\0');
        for (char& c : junk) c = static_cast<char>(rng());
        if (i % 2 && junk.size() >= 2) {
            junk[0] = 'B';
            junk[1] = 'M';
        }
        auto pm = Pixmap::LoadFromMemory(junk);
        // Junk may decode by chance; a pixmap it gives must still have a real size.
        if (pm) {
            EXPECT_GT(pm->Width() * pm->Height(), 0);
        }
    }
    // A header claiming a huge image is refused before any allocation.
    std::string huge = MakeTga(2, 24, false);
    // Bytes 12 to 15 of a TGA header are its width and height, so this declares 65535 x 65535
    // pixels with only six pixels of data behind it.
    huge[12] = huge[13] = huge[14] = huge[15] = static_cast<char>(0xFF);
    EXPECT_FALSE(Pixmap::LoadFromMemory(huge));
    EXPECT_FALSE(Pixmap::LoadFromMemory("just some text that is no picture at all"));
    // Files declaring huge images: every prefix and bytes changed at random
    // are refused or read safely.
    for (const auto& [file, what] : imagefiles::HugeHeaderFiles()) {
        ASSERT_FALSE(file.empty()) << what;
        // Unlike the loop above, n reaches the full size: even whole, each of these files must be
        // refused.
        for (size_t n = 0; n <= file.size(); ++n)
            EXPECT_FALSE(Pixmap::LoadFromMemory(std::string_view(file).substr(0, n)))
                << what << ", " << n << " bytes";
        for (int i = 0; i < 200; ++i) {
            std::string changed = file;
            // Three random bytes are overwritten at random positions; the result can be anything,
            // so a sane size is all that is asked of a file that loads.
            for (int k = 0; k < 3; ++k) changed[rng() % changed.size()] = static_cast<char>(rng());
            if (auto pm = Pixmap::LoadFromMemory(changed)) {
                EXPECT_GT(pm->Width() * pm->Height(), 0) << what;
            }
        }
    }
}

TEST(ImageCodecs, HugeDeclaredSizesAreRefusedBeforeAllocating)
{
    // Far less than decoding any of these would take (100 MB and more), far
    // more than refusing does.
    constexpr size_t kBudget = 16u << 20;
    // Each huge-header file is decoded in a child process. RefusedWithin gives false if the
    // decoder accepts the file, if the peak address space grows by more than kBudget, if the child
    // cannot set its limit, or if the child does not exit normally.
    for (const auto& [file, what] : imagefiles::HugeHeaderFiles()) {
        ASSERT_FALSE(file.empty()) << what;
        // The file is captured by reference under the name bytes, and the lambda runs only inside
        // the forked child.
        EXPECT_TRUE(imagefiles::RefusedWithin(kBudget, [&bytes = file] {
            return Pixmap::LoadFromMemory(bytes) != nullptr;
        })) << what;
    }
    // The header alone tells the size, without decoding.
    const struct {
        // Entries 1, 2, 4 and 5 of HugeHeaderFiles are the 11000 x 11000 PNG, the 30000 x 30000
        // progressive JPEG, the BMP and the raw TGA. The list is rebuilt for each entry and comes
        // out in the same order every time.
        std::string bytes;
        int width, height;
    } sizes[] = {
        {imagefiles::HugeHeaderFiles()[1].bytes, 11000, 11000},
        {imagefiles::HugeHeaderFiles()[2].bytes, 30000, 30000},
        {imagefiles::HugeHeaderFiles()[4].bytes, 100000, 100000},
        {imagefiles::HugeHeaderFiles()[5].bytes, 65535, 2048},
        {MakeBmp(24, true, false), 3, 2},
        {MakeTga(2, 24, false), 3, 2},
        {MakeTga(9, 8, true), 3, 2},
    };
    const TempDir dir;
    for (const auto& c : sizes) {
        // Every case overwrites the same file name, so ReadSize always reads the case at hand.
        const std::string path = WriteTemp(dir, "sized", c.bytes);
        int w = 0, h = 0;
        // ReadSize takes a path, not bytes, and must give the declared size even for the files
        // LoadFromMemory refuses.
        ASSERT_TRUE(Pixmap::ReadSize(path, w, h)) << c.width;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    int w = 0, h = 0;
    EXPECT_FALSE(Pixmap::ReadSize(WriteTemp(dir, "text", "no picture"), w, h));
    // Bytes without any signature are no TGA unless its header makes sense:
    // read as one, these letters would declare 28271 x 31084 pixels.
    EXPECT_FALSE(Pixmap::ReadSize(
        WriteTemp(dir, "words", "no picture, only words long enough for one"), w, h));
    // A path where nothing was ever written must fail as well.
    EXPECT_FALSE(Pixmap::ReadSize(dir / "missing.png", w, h));
}

TEST(ImageCodecs, TheMostCompressedValidFilesStillLoad)
{
    // Flat images packed as tightly as their formats allow (Huffman tables
    // made for the image; libjpeg makes none for arithmetic coding, which
    // adapts by itself) stay above the bounds that refuse data too short for
    // the declared size.
    const int side = 1024;
    // Each row is a filter byte of 0 followed by 1024 black RGB pixels, so about 3 MiB of rows
    // pack into very little.
    const std::string zeroRow(1 + side * 3, '\0');
    std::string rows;
    for (int y = 0; y < side; ++y) rows += zeroRow;
    const std::string png = imagefiles::MakePng(side, side, 8, 2, rows);
    auto pm = Pixmap::LoadFromMemory(png);
    ASSERT_TRUE(pm) << png.size() << " bytes";
    // With all samples zero and no alpha channel, the far corner must read as opaque black.
    EXPECT_EQ(pm->ReadPixel(side - 1, side - 1), 0xFF000000u);

    const struct {
        J_COLOR_SPACE input;
        int components;
        J_COLOR_SPACE stored;
        bool progressive, arithmetic;
        const char* what;
    } jpegs[] = {
        {JCS_GRAYSCALE, 1, JCS_GRAYSCALE, false, false, "grey, baseline"},
        {JCS_GRAYSCALE, 1, JCS_GRAYSCALE, true, false, "grey, progressive"},
        {JCS_RGB, 3, JCS_YCbCr, false, false, "colour, baseline"},
        {JCS_RGB, 3, JCS_YCbCr, true, false, "colour, progressive"},
        {JCS_RGB, 3, JCS_YCbCr, false, true, "colour, arithmetic"},
        {JCS_RGB, 3, JCS_YCbCr, true, true, "colour, arithmetic progressive"},
    };
    for (const auto& j : jpegs) {
        const std::vector<unsigned char> flat(static_cast<size_t>(side) * side * j.components, 200);
        // optimize is passed as the opposite of arithmetic: Huffman files get tables made for the
        // image, and the other files use arithmetic coding instead.
        const std::string file =
            imagefiles::MakeJpeg(side, side, j.input, j.components, j.stored, false, j.progressive,
                                 flat, !j.arithmetic, j.arithmetic);
        ASSERT_FALSE(file.empty()) << j.what;
        auto jpeg = Pixmap::LoadFromMemory(file);
        ASSERT_TRUE(jpeg) << j.what << ", " << file.size() << " bytes";
        EXPECT_EQ(jpeg->Width(), side) << j.what;
        // The samples are 200 in every channel, so red near 200 is expected for grey and colour
        // files alike; the tolerance of 2 covers the lossy coding.
        EXPECT_NEAR(RedOf(jpeg->ReadPixel(side / 2, side / 2)), 200, 2) << j.what;
    }
}

TEST(ImageCodecs, SixteenBitPngRoundsToEightBits)
{
    // Values worked out by hand as v / 257 rounded: 0xFF00 is 254 (cutting to
    // the high byte gave 255), 0x00FF is 1 (cutting gave 0).
    const std::vector<uint16_t> red = {0x0000, 0x00FF, 0x0080, 0x7FFF, 0x807F, 0xFF00, 0xFFFF};
    // Expected 8-bit results for each sample. Green is 0xFFFF - v, so it is expected as 255 minus
    // the same entry: 0x00FF gives green 0xFF00, that is 254.
    const std::vector<int> want = {0, 1, 0, 127, 128, 254, 255};
    std::vector<uint16_t> rgb, greyAlpha;
    for (uint16_t v : red) {
        // Blue 0x8080 is 32896 = 128 x 257, so it comes out as exactly 128.
        rgb.insert(rgb.end(), {v, static_cast<uint16_t>(0xFFFF - v), 0x8080});
        // Grey and alpha take the same value, so both channels must round alike: 0x807F = 32895 is
        // 127.996 x 257, which rounds to 128.
        greyAlpha.insert(greyAlpha.end(), {v, v});
    }
    const uint32_t n = static_cast<uint32_t>(red.size());
    // Colour type 2 is RGB and type 4 is grey with alpha, both at 16 bits per sample, in a single
    // unfiltered row of 7 pixels.
    auto colour =
        Pixmap::LoadFromMemory(imagefiles::MakePng(n, 1, 16, 2, imagefiles::Png16Row(rgb)));
    auto grey =
        Pixmap::LoadFromMemory(imagefiles::MakePng(n, 1, 16, 4, imagefiles::Png16Row(greyAlpha)));
    ASSERT_TRUE(colour);
    ASSERT_TRUE(grey);
    for (uint32_t x = 0; x < n; ++x) {
        const uint32_t c = colour->ReadPixel(static_cast<int>(x), 0);
        EXPECT_EQ(RedOf(c), want[x]) << x;
        EXPECT_EQ(GreenOf(c), 255 - want[x]) << x;
        EXPECT_EQ(BlueOf(c), 128) << x;
        EXPECT_EQ(AlphaOf(c), 255) << x;
        const uint32_t g = grey->ReadPixel(static_cast<int>(x), 0);
        EXPECT_EQ(RedOf(g), want[x]) << x;
        EXPECT_EQ(AlphaOf(g), want[x]) << x;
    }
}

// Every colour type libpng writes, interlaced or not, decodes to the
// pixels worked out here: grey g is (g, g, g), samples without alpha are
// opaque, a palette entry takes its transparency. The size is no multiple of
// eight, so the interlace passes leave some blocks part empty.
TEST(ImageCodecs, EveryPngColourTypeDecodesToItsPixels)
{
    // 7 x 5 pixels: with Adam7 interlacing the last 8 x 8 block in each direction is cut short.
    constexpr int w = 7, h = 5;
    // Sample values come from a simple formula, so each pixel and channel differs: x = 1, y = 0,
    // channel 0 gives 37.
    const auto sample = [](int x, int y, int channel) {
        return static_cast<png_byte>((x * 37 + y * 91 + channel * 53) & 255);
    };
    const std::vector<png_color> palette = {
        {255, 0, 0}, {0, 128, 0}, {10, 20, 30}, {250, 251, 252}};
    const std::vector<png_byte> paletteAlpha = {255, 0, 77};  // the fourth entry is opaque
    struct Case {
        const char* name;
        imagefiles::PngForm form;
        int channels;  // samples per pixel in the rows handed to libpng
    };
    std::vector<Case> cases;
    for (const bool interlaced : {false, true}) {
        cases.push_back({"RGBA", {PNG_COLOR_TYPE_RGBA, 8, interlaced, {}, {}}, 4});
        cases.push_back({"RGB", {PNG_COLOR_TYPE_RGB, 8, interlaced, {}, {}}, 3});
        cases.push_back({"grey", {PNG_COLOR_TYPE_GRAY, 8, interlaced, {}, {}}, 1});
        // 1-bit grey: the rows still hold one byte per pixel, and WritePng packs them.
        cases.push_back({"grey 1 bit", {PNG_COLOR_TYPE_GRAY, 1, interlaced, {}, {}}, 1});
        cases.push_back({"grey and alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, interlaced, {}, {}}, 2});
        cases.push_back(
            {"palette", {PNG_COLOR_TYPE_PALETTE, 8, interlaced, palette, paletteAlpha}, 1});
    }
    for (const Case& c : cases) {
        const std::string what = std::string(c.name) + (c.form.interlaced ? " interlaced" : "");
        std::vector<std::vector<png_byte>> rows(h);
        std::vector<uint32_t> want;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                png_byte v[4];
                for (int k = 0; k < c.channels; ++k) v[k] = sample(x, y, k);
                // 1-bit samples keep only their low bit and are expected as grey 0 or 255. Palette
                // indices are taken modulo 4 to stay inside the four entries.
                if (c.form.bitDepth == 1) v[0] = v[0] & 1;
                if (c.form.colorType == PNG_COLOR_TYPE_PALETTE) v[0] = v[0] % 4;
                rows[static_cast<size_t>(y)].insert(rows[static_cast<size_t>(y)].end(), v,
                                                    v + c.channels);
                switch (c.form.colorType) {
                    case PNG_COLOR_TYPE_RGBA:
                        want.push_back(MakeARGB(v[3], v[0], v[1], v[2]));
                        break;
                    case PNG_COLOR_TYPE_RGB:
                        want.push_back(MakeARGB(255, v[0], v[1], v[2]));
                        break;
                    case PNG_COLOR_TYPE_GRAY: {
                        const int g = c.form.bitDepth == 1 ? v[0] * 255 : v[0];
                        want.push_back(MakeARGB(255, g, g, g));
                        break;
                    }
                    case PNG_COLOR_TYPE_GRAY_ALPHA:
                        want.push_back(MakeARGB(v[1], v[0], v[0], v[0]));
                        break;
                    default: {
                        // A palette index takes its alpha from paletteAlpha when it has an entry
                        // there: pixel (1, 0) gets sample 37, index 1, so green 0, 128, 0 with
                        // alpha 0 is expected. Index 3 has no alpha entry and is opaque.
                        const png_color& e = palette[v[0]];
                        const int a = v[0] < paletteAlpha.size() ? paletteAlpha[v[0]] : 255;
                        want.push_back(MakeARGB(a, e.red, e.green, e.blue));
                    }
                }
            }
        // Empty only when libpng reported an error inside WritePng.
        const std::string file = imagefiles::WritePng(c.form, w, h, rows);
        ASSERT_FALSE(file.empty()) << what;
        const auto decoded = Pixmap::LoadFromMemory(file);
        ASSERT_TRUE(decoded) << what;
        ASSERT_EQ(decoded->Width(), w) << what;
        ASSERT_EQ(decoded->Height(), h) << what;
        // want was filled row by row, so pixel (x, y) sits at y * w + x.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(decoded->ReadPixel(x, y), want[static_cast<size_t>(y * w + x)])
                    << what << " at " << x << "," << y;
    }
}

TEST(ImageCodecs, CmykAndYcckJpegDecodeToRgb)
{
    // Four 16 x 16 blocks of one colour each, so the lossy coding keeps them
    // close; given as the ink values C, M, Y, K (255 = full ink) with the RGB
    // they leave of white worked out by hand.
    struct Ink {
        int c, m, y, k;
        uint32_t rgb;
    };
    // Each ink leaves 255 - ink of its colour, scaled by the black. 55, 155, 205 with no black
    // leave 200, 100, 50, that is 0xC86432. Full magenta and yellow with black 127 leave red 255 x
    // 128 / 255 = 128, that is 0x800000.
    const Ink inks[4] = {{0, 0, 0, 0, 0xFFFFFF},
                         {0, 255, 255, 0, 0xFF0000},
                         {55, 155, 205, 0, 0xC86432},
                         {0, 255, 255, 127, 0x800000}};
    const int w = 64, h = 16;
    // Forms written with the Adobe marker are fed 255 - ink; the form without it gets the ink
    // values themselves.
    auto samples = [&](bool inverted) {
        std::vector<unsigned char> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Ink& ink = inks[x / 16];
                for (int v : {ink.c, ink.m, ink.y, ink.k})
                    out.push_back(static_cast<unsigned char>(inverted ? 255 - v : v));
            }
        return out;
    };
    const struct {
        J_COLOR_SPACE stored;
        bool adobe;
        bool progressive;
        const char* what;
    } forms[] = {
        {JCS_CMYK, true, false, "Adobe CMYK (inverted)"},
        {JCS_YCCK, true, false, "Adobe YCCK (inverted)"},
        {JCS_YCCK, true, true, "progressive Adobe YCCK"},
        {JCS_CMYK, false, false, "CMYK without the Adobe marker (ink values)"},
    };
    for (const auto& form : forms) {
        // The input is always four-component CMYK, and form.stored decides whether libjpeg stores
        // it as CMYK or converts it to YCCK.
        const std::string file = imagefiles::MakeJpeg(w, h, JCS_CMYK, 4, form.stored, form.adobe,
                                                      form.progressive, samples(form.adobe));
        ASSERT_FALSE(file.empty()) << form.what;
        auto pm = Pixmap::LoadFromMemory(file);
        ASSERT_TRUE(pm) << form.what;
        ASSERT_EQ(pm->Width(), w);
        ASSERT_EQ(pm->Height(), h);
        for (int block = 0; block < 4; ++block) {
            // Pixel (8, 8) of each 16 x 16 block is its centre, away from the block edges that the
            // lossy coding blurs.
            const uint32_t got = pm->ReadPixel(block * 16 + 8, 8);
            const uint32_t want = inks[block].rgb;
            EXPECT_EQ(AlphaOf(got), 255);
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(static_cast<int>((got >> shift) & 255),
                            static_cast<int>((want >> shift) & 255), 3)
                    << form.what << ", block " << block << ", shift " << shift;
        }
    }
    // An ordinary progressive file stays within libjpeg's allowance.
    std::vector<unsigned char> rgb(640 * 480 * 3);
    // i % 251 does not divide evenly into the 1920 bytes of a row, so the pattern shifts from row
    // to row.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i % 251);
    // Progressive decoding keeps whole-image buffers; at 640 x 480 that must still be allowed,
    // while the huge declared sizes are refused.
    auto progressive = Pixmap::LoadFromMemory(
        imagefiles::MakeJpeg(640, 480, JCS_RGB, 3, JCS_YCbCr, false, true, rgb));
    ASSERT_TRUE(progressive);
    EXPECT_EQ(progressive->Width(), 640);
}

namespace {

// A 3 x 2 run-length TGA, 24 bits, top-down, of the given packets.
std::string RunLengthTga(const std::string& packets)
{
    // Image type 10 with no colour map, 3 x 2 at 24 bits, and descriptor 0x20 for rows from the
    // top, so the packets fill the picture in reading order.
    std::string s(2, '\0');
    s += static_cast<char>(10);
    s += std::string(9, '\0');
    Put16(s, 3);
    Put16(s, 2);
    s += static_cast<char>(24);
    s += static_cast<char>(0x20);
    return s + packets;
}

// Colours as TGA stores them: blue, green, red.
std::string Bgr(std::initializer_list<uint32_t> colours)
{
    std::string s;
    // TGA stores each colour blue first; no alpha byte is written.
    for (uint32_t rgb : colours) {
        s += static_cast<char>(BlueOf(rgb));
        s += static_cast<char>(GreenOf(rgb));
        s += static_cast<char>(RedOf(rgb));
    }
    return s;
}

// A run-length packet: a run of count copies of the one colour, or count
// colours given raw.
std::string Packet(bool run, int count, std::initializer_list<uint32_t> colours)
{
    // Header byte: the high bit marks a run and the low seven bits hold the count minus one, so a
    // run of 128 is 0xFF and a raw packet of 5 is 0x04. A run carries one colour; a raw packet
    // carries as many colours as are given.
    return static_cast<char>((run ? 0x80 : 0) | (count - 1)) + Bgr(colours);
}

}  // namespace

TEST(ImageCodecs, TgaLastPacketRunningPastTheImageKeepsThePixelsThatFit)
{
    // Colours without alpha: each expected pixel gets 0xFF000000 added, since 24-bit TGA pixels
    // are opaque.
    const uint32_t r = 0xFF0000, g = 0x00FF00, b = 0x0000FF;
    const struct {
        std::string packets;
        std::vector<uint32_t> pixels;
        const char* what;
    } cases[] = {
        {Packet(false, 5, {r, g, b, r, g}) + Packet(true, 6, {b}),
         {r, g, b, r, g, b},
         "a run of 6 for the last pixel"},
        {Packet(true, 3, {g}) + Packet(false, 6, {r, b, r, g, g, g}),
         {g, g, g, r, b, r},
         "raw packet of 6 for 3 pixels, all its bytes there"},
        {Packet(true, 3, {g}) + Packet(false, 6, {b, r, b}),
         {g, g, g, b, r, b},
         "raw packet of 6 for 3 pixels, only their bytes there"},
        {Packet(true, 128, {b}), {b, b, b, b, b, b}, "one run of 128"},
    };
    for (const auto& c : cases) {
        // Each case's packets cover six pixels or more; whatever lies past the sixth must not make
        // the file be refused.
        auto pm = Pixmap::LoadFromMemory(RunLengthTga(c.packets));
        ASSERT_TRUE(pm) << c.what;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(pm->ReadPixel(i % 3, i / 3), 0xFF000000u | c.pixels[i])
                << c.what << ", " << i;
    }
    // Pixels that are not there at all still refuse the file.
    EXPECT_FALSE(
        Pixmap::LoadFromMemory(RunLengthTga(Packet(true, 3, {g}) + Packet(false, 6, {b}))));
    // A run of 5 leaves the sixth pixel with no data.
    EXPECT_FALSE(Pixmap::LoadFromMemory(RunLengthTga(Packet(true, 5, {g}))));
}

TEST(ImageCodecs, TgaColourMapIndicesOutsideTheMapAreTransparentBlack)
{
    // A map of two entries starting at index 1; pixels 0 (before it), 1, 2,
    // 3 (past it), 200 and 1 again.
    std::string s(1, '\0');
    // Colour map present, image type 1 (colour-mapped); the map starts at index 1 and holds 2
    // entries of 24 bits.
    s += '\1';
    s += '\1';
    Put16(s, 1);
    Put16(s, 2);
    s += static_cast<char>(24);
    // Four zero bytes for the x and y origin, then width 3, height 2, 8-bit indices and rows from
    // the top.
    s += std::string(4, '\0');
    Put16(s, 3);
    Put16(s, 2);
    s += static_cast<char>(8);
    s += static_cast<char>(0x20);
    // Entry 1 is red and entry 2 is blue, each stored blue first.
    s += Bgr({0xFF0000, 0x0000FF});
    s += std::string{0, 1, 2, 3, static_cast<char>(200), 1};
    auto pm = Pixmap::LoadFromMemory(s);
    ASSERT_TRUE(pm);
    // Only indices 1 and 2 fall inside the map; 0, 3 and 200 read as 0, transparent black.
    const uint32_t want[6] = {0, 0xFFFF0000u, 0xFF0000FFu, 0, 0, 0xFFFF0000u};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pm->ReadPixel(i % 3, i / 3), want[i]) << i;
}

// Fixture for the tests that change the global mask colour or the automatic image flags. TearDown
// runs the same reset, so a test that changes them leaves the defaults for the next test.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A black mask colour and masked, filtered loading are the state these tests start from.
        SetMaskColor(0, 0, 0);
        AutoImageFlags(MASKEDIMAGE | FILTEREDIMAGE);
    }
    void TearDown() override { SetUp(); }
};

// Every reader of the program's own images names what stands where a
// picture was expected: a pipe, a device or a folder is neither missing nor
// a picture that cannot be decoded.
TEST_F(ImageTest, WhyUnusableNamesWhatStandsThere)
{
    const TempDir temp;
    const std::string dir = temp / "standing";
    // A fresh folder holding one of each kind of entry that WhyUnusable must tell apart.
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    // good.png decodes, so its case must return the caller's reason, passed as the second
    // argument.
    ASSERT_TRUE(Pixmap(4, 2).SavePNG(dir + "/good.png"));
    // Only the PNG signature and a few bytes, so the file is found but cannot be decoded.
    ASSERT_TRUE(WriteFileAtomic(dir + "/broken.png", "\x89PNG\r\n\x1a\nbroken"));
    ASSERT_EQ(mkfifo((dir + "/pipe.png").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir + "/folder.png").c_str(), 0755), 0);
    // to-pipe.png is followed to the pipe and reported the same way. dangling.png points to a name
    // that was never made, and its message names the full target path.
    ASSERT_EQ(symlink("pipe.png", (dir + "/to-pipe.png").c_str()), 0);
    ASSERT_EQ(symlink("gone.png", (dir + "/dangling.png").c_str()), 0);
    // A private device node, where this user may make one.
    const bool device = mknod((dir + "/null.png").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    // Where mknod fails nothing stands at null.png, so that case expects "is missing". The pipe's
    // wording is shared by the link to it and by WhyAnimUnusable.
    const std::string pipe = "is a named pipe, not a regular file";
    const struct {
        std::string name;
        std::string why;
    } cases[] = {
        {"good.png", "is too small"},
        {"broken.png", "cannot be decoded"},
        {"missing.png", "is missing"},
        {"pipe.png", pipe},
        {"to-pipe.png", pipe},
        {"folder.png", "is a folder, not a regular file"},
        {"dangling.png", "is a link to " + dir + "/gone.png, which does not exist"},
        {"null.png", device ? "is a device, not a regular file" : "is missing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Image::WhyUnusable(dir + "/" + c.name, "is too small"), c.why) << c.name;
    }
    EXPECT_EQ(Image::WhyAnimUnusable(dir + "/pipe.png", 4, 4, 2), pipe);

    // The program's own images say it on standard error.
    testing::internal::CaptureStderr();
    // Both loaders must return nothing and write a line to standard error naming the path and the
    // reason; only these two phrases are checked in what they write.
    EXPECT_FALSE(Image::LoadOwn(dir + "/pipe.png"));
    EXPECT_FALSE(Image::LoadOwnAnim(dir + "/folder.png", 2, 2, 0, 2));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Image " + dir + "/pipe.png " + pipe + "; the game goes on without it"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Image " + dir + "/folder.png is a folder, not a regular file"),
              std::string::npos)
        << said;
}

TEST_F(ImageTest, MaskColourMakesPixelsTransparentBlack)
{
    const TempDir dir;
    auto pm = std::make_shared<Pixmap>(2, 1);
    // Two pixels: one matches the mask colour once it is set, and one is off by a single blue step
    // and must stay as it is.
    pm->WritePixel(0, 0, 0xFFFF00FFu);
    pm->WritePixel(1, 0, 0xFFFF00FEu);
    std::string path = dir / "magenta.png";
    ASSERT_TRUE(pm->SavePNG(path));
    // The mask colour is set after saving, so only loading applies it.
    SetMaskColor(255, 0, 255);
    int r, g, b;
    GetMaskColor(r, g, b);
    EXPECT_EQ(r * 65536 + g * 256 + b, 0xFF00FF);

    auto masked = Image::Load(path);  // default flags: masked and filtered
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->Flags(), MASKEDIMAGE | FILTEREDIMAGE);
    EXPECT_EQ(masked->FramePixmap(0)->ReadPixel(0, 0), 0u);
    EXPECT_EQ(masked->FramePixmap(0)->ReadPixel(1, 0), 0xFFFF00FEu);

    // Without MASKEDIMAGE the magenta pixel loads unchanged.
    auto plain = Image::Load(path, FILTEREDIMAGE);
    EXPECT_EQ(plain->FramePixmap(0)->ReadPixel(0, 0), 0xFFFF00FFu);

    AutoImageFlags(0);
    EXPECT_EQ(GetAutoImageFlags(), 0);
    // After AutoImageFlags(0), loading with -1 gives an image with no flags and leaves the magenta
    // pixel unmasked.
    auto unmasked = Image::Load(path, -1);
    EXPECT_EQ(unmasked->Flags(), 0);
    EXPECT_EQ(unmasked->FramePixmap(0)->ReadPixel(0, 0), 0xFFFF00FFu);

    // FromPixmap masks a copy and leaves the caller's pixels alone.
    auto fromPm = Image::FromPixmap(pm, MASKEDIMAGE);
    EXPECT_EQ(fromPm->FramePixmap(0)->ReadPixel(0, 0), 0u);
    EXPECT_EQ(pm->ReadPixel(0, 0), 0xFFFF00FFu);
}

// A window copies what lies inside the pixmap and is transparent black
// elsewhere, checked pixel by pixel against ReadPixel, which reads 0 outside.
TEST(PixmapTest, WindowsInsideAcrossAndBeyondTheEdges)
{
    // Each pixel holds its own position: y in the green byte, x in the blue byte, fully opaque.
    auto pm = Pixmap::Create(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            pm->WritePixel(x, y, 0xFF000000u | static_cast<uint32_t>(y << 8 | x));
    struct Rect {
        int x, y, w, h;
    };
    // Rectangles inside, across each edge and wholly outside, plus two placed at coordinates near
    // the int limits.
    const Rect rects[] = {{0, 0, 6, 4},         {1, 1, 3, 2},
                          {-2, -1, 4, 3},       {4, 2, 5, 5},
                          {-3, -3, 12, 10},     {6, 0, 2, 2},
                          {0, 4, 3, 1},         {-5, 0, 5, 4},
                          {2, -9, 2, 3},        {-2147483647, -2147483647, 3, 2},
                          {2147483600, 0, 4, 1}};
    for (const Rect& r : rects) {
        const auto window = pm->Window(r.x, r.y, r.w, r.h);
        ASSERT_TRUE(window);
        ASSERT_EQ(window->Width(), r.w);
        ASSERT_EQ(window->Height(), r.h);
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                // Source coordinates are worked out in 64 bits so the sum stays exact for any
                // rectangle; anything outside the 6 x 4 pixmap is expected as 0.
                const int64_t sx = int64_t{r.x} + x, sy = int64_t{r.y} + y;
                const uint32_t want =
                    sx >= 0 && sy >= 0 && sx < 6 && sy < 4
                        ? pm->ReadPixel(static_cast<int>(sx), static_cast<int>(sy))
                        : 0u;
                EXPECT_EQ(window->ReadPixel(x, y), want)
                    << r.x << "," << r.y << " " << r.w << "x" << r.h << " at " << x << "," << y;
            }
    }
    // A copy is a pixmap of its own.
    auto copy = pm->Copy();
    // The write to the copy at (0, 0) must leave the original's black pixel there, while the copy
    // keeps the other pixels it took over.
    copy->WritePixel(0, 0, 1);
    EXPECT_EQ(pm->ReadPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(copy->ReadPixel(1, 0), 0xFF000001u);
}

TEST_F(ImageTest, AnimationStripsAreCutRowByRow)
{
    // 3 x 2 cells of 2 x 2 pixels; cell k is filled with colour k + 1.
    auto sheet = std::make_shared<Pixmap>(7, 5);  // a spare column and row are ignored
    // Cells are numbered across, then down: the cell at column x / 2 and row y / 2 gets colour (y
    // / 2) x 3 + x / 2 + 1, so the bottom-right cell is 6.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            sheet->WritePixel(x, y, 0xFF000000u | static_cast<uint32_t>((y / 2) * 3 + x / 2 + 1));
    const TempDir dir;
    std::string path = dir / "sheet.png";
    ASSERT_TRUE(sheet->SavePNG(path));

    // Cells of 2 x 2, starting at cell 1, 5 frames, flags 0: frame f is cell f + 1, so it holds
    // colour f + 2.
    auto anim = Image::LoadAnim(path, 2, 2, 1, 5, 0);
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->Frames(), 5);
    EXPECT_EQ(anim->Width(), 2);
    EXPECT_EQ(anim->Height(), 2);
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(anim->FramePixmap(f)->ReadPixel(0, 0), 0xFF000000u | static_cast<uint32_t>(f + 2))
            << f;
        EXPECT_EQ(anim->FramePixmap(f)->ReadPixel(1, 1), 0xFF000000u | static_cast<uint32_t>(f + 2))
            << f;
    }

    struct Case {
        std::string path;
        int w, h, first, count;
        const char* why;
    };
    // Each case needs what the 7 x 5 sheet lacks. The sheet holds 3 x 2 = 6 whole cells, so asking
    // for 7 cells, for cells 5 and 6, or for cells 8 pixels wide cannot be met.
    const Case failures[] = {
        {dir / "none.png", 2, 2, 0, 1, "missing file"},
        {WriteTemp(dir, "junk.png", "\x89PNG\r\n\x1a\nnot really"), 2, 2, 0, 1, "undecodable"},
        {path, 0, 2, 0, 1, "zero cell width"},
        {path, 2, -1, 0, 1, "negative cell height"},
        {path, 2, 2, 0, 7, "too few cells"},
        {path, 2, 2, 5, 2, "too few cells after the first"},
        {path, 8, 2, 0, 1, "image narrower than a cell"},
        {path, 2, 2, -1, 2, "negative first cell"},
    };
    for (const Case& c : failures)
        EXPECT_FALSE(Image::LoadAnim(c.path, c.w, c.h, c.first, c.count)) << c.why;
    // All six cells, starting from the first, fit exactly.
    EXPECT_TRUE(Image::LoadAnim(path, 2, 2, 0, 6));
}

TEST_F(ImageTest, CreateLockFromFrameAndHandles)
{
    // A zero width or a zero frame count makes no image.
    EXPECT_FALSE(Image::Create(0, 4));
    EXPECT_FALSE(Image::Create(4, 4, 0));
    auto img = Image::Create(4, 3, 2, DYNAMICIMAGE);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Frames(), 2);
    EXPECT_EQ(img->Flags(), DYNAMICIMAGE);
    // New frames start as transparent black.
    EXPECT_EQ(img->FramePixmap(1)->ReadPixel(3, 2), 0u);
    // The frames are numbered 0 and 1, so frames 2 and -1 give no pixmap.
    EXPECT_FALSE(img->Lock(2));
    EXPECT_FALSE(img->Lock(-1));
    EXPECT_FALSE(img->FramePixmap(5));

    img->MidHandle();
    // MidHandle puts the handle at half the size: 4 / 2 = 2 and 3 / 2 = 1.5.
    EXPECT_FLOAT_EQ(img->HandleX(), 2);
    EXPECT_FLOAT_EQ(img->HandleY(), 1.5f);

    // FromFrame makes a one-frame image that shares frame 1 with img and keeps its flags and
    // handle.
    auto shared = Image::FromFrame(img, 1);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->Frames(), 1);
    EXPECT_EQ(shared->Width(), 4);
    EXPECT_EQ(shared->Flags(), DYNAMICIMAGE);
    EXPECT_FLOAT_EQ(shared->HandleX(), 2);
    // A write through img's lock shows in shared, and both images hold the same frame object.
    img->Lock(1)->WritePixel(1, 1, 0xFF123456u);
    img->Unlock(1);
    EXPECT_EQ(shared->FramePixmap(0)->ReadPixel(1, 1), 0xFF123456u);
    EXPECT_EQ(shared->FrameAt(0), img->FrameAt(1));
    EXPECT_FALSE(Image::FromFrame(img, 2));
    EXPECT_FALSE(Image::FromFrame(nullptr, 0));
}

// Copies of a frame keep one buffer until one of them changes; whichever
// image is changed (the source, a copy, a copy of a copy), none of the others
// shows it, also when the copy is made while the source is being changed.
TEST_F(ImageTest, CopiesOfAFrameNeverShowAnotherImagesChanges)
{
    // Two frames, and only frame 1 is filled, so frame 0 stays 0 to the end of the test.
    auto source = Image::Create(3, 2, 2, 0);
    source->Lock(1)->Fill(0xFF102030u);
    source->Unlock(1);
    source->SetHandle(1, 1);
    // Copies take the flags passed in; a starts with its handle at 0, not at the source's 1, 1. c
    // is a copy of a copy.
    auto a = Image::CopyOfFrame(source, 1, FILTEREDIMAGE);
    auto b = Image::CopyOfFrame(source, 1, 0);
    auto c = Image::CopyOfFrame(a, 0, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->Frames(), 1);
    EXPECT_EQ(a->Width(), 3);
    EXPECT_EQ(a->Height(), 2);
    EXPECT_EQ(a->Flags(), FILTEREDIMAGE);
    EXPECT_FLOAT_EQ(a->HandleX(), 0);
    EXPECT_EQ(c->FramePixmap(0)->ReadPixel(2, 1), 0xFF102030u);

    const auto pixel = [](const ImagePtr& img, int frame) {
        return img->FramePixmap(frame)->ReadPixel(1, 0);
    };
    // Each step changes one image; all the others keep what they had.
    const struct {
        ImagePtr image;
        int frame;
        uint32_t colour;
    } steps[] = {{source, 1, 0xFF0000AAu}, {b, 0, 0xFF0000BBu}, {a, 0, 0xFF0000CCu},
                 {c, 0, 0xFF0000DDu},      {c, 0, 0xFF0000EEu}, {source, 1, 0xFF0000FFu}};
    // Every image is expected to keep 0xFF102030 until a step writes to it; after that, only that
    // image's expectation changes.
    std::vector<std::pair<ImagePtr, int>> all = {{source, 1}, {a, 0}, {b, 0}, {c, 0}};
    std::vector<uint32_t> expected(all.size(), 0xFF102030u);
    for (const auto& step : steps) {
        step.image->Lock(step.frame)->WritePixel(1, 0, step.colour);
        step.image->Unlock(step.frame);
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].first == step.image) expected[i] = step.colour;
            EXPECT_EQ(pixel(all[i].first, all[i].second), expected[i])
                << "image " << i << " after writing " << std::hex << step.colour;
        }
    }
    EXPECT_EQ(source->FramePixmap(0)->ReadPixel(1, 0), 0u);

    // Copied while locked: what the holder of the lock writes next stays
    // in the source.
    const PixmapPtr being = source->Lock(1);
    // The copy is taken between Lock and Unlock; afterwards during still reads the fill colour
    // 0xFF102030 at (0, 0).
    auto during = Image::CopyOfFrame(source, 1, 0);
    being->WritePixel(0, 0, 0xFF445566u);
    source->Unlock(1);
    EXPECT_EQ(during->FramePixmap(0)->ReadPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(source->FramePixmap(1)->ReadPixel(0, 0), 0xFF445566u);

    EXPECT_FALSE(Image::CopyOfFrame(source, 2, 0));
    EXPECT_FALSE(Image::CopyOfFrame(source, -1, 0));
    EXPECT_FALSE(Image::CopyOfFrame(nullptr, 0, 0));
}

// A masked copy loses the mask colour as FromPixmap's copy does; the source
// keeps it.
TEST_F(ImageTest, AMaskedCopyOfAFrameIsMaskedLikeACopyOfItsPixels)
{
    // Magenta is the mask colour. The source is made with flags 0, so its pixels stay unmasked.
    SetMaskColor(255, 0, 255);
    auto pm = std::make_shared<Pixmap>(2, 1);
    pm->WritePixel(0, 0, 0xFFFF00FFu);
    pm->WritePixel(1, 0, 0xFF00FF00u);
    auto source = Image::FromPixmap(pm, 0);
    // The mask colour only where the pixel is see-through already.
    auto faint = std::make_shared<Pixmap>(1, 1);
    faint->WritePixel(0, 0, 0x00FF00FFu);
    // A pixel with the mask colour's RGB but alpha 0 still becomes 0 in a masked copy.
    EXPECT_EQ(Image::CopyOfFrame(Image::FromPixmap(faint, 0), 0, MASKEDIMAGE)
                  ->FramePixmap(0)
                  ->ReadPixel(0, 0),
              0u);
    // MASKEDIMAGE on the copy turns the magenta pixel to 0 and leaves green alone; the plain copy
    // and the source keep magenta.
    auto masked = Image::CopyOfFrame(source, 0, MASKEDIMAGE);
    auto plain = Image::CopyOfFrame(source, 0, 0);
    EXPECT_EQ(masked->FramePixmap(0)->ReadPixel(0, 0), 0u);
    EXPECT_EQ(masked->FramePixmap(0)->ReadPixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(plain->FramePixmap(0)->ReadPixel(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(source->FramePixmap(0)->ReadPixel(0, 0), 0xFFFF00FFu);
}

TEST_F(ImageTest, SmallTexturesAreRepeatedUntilTheyAreLargeEnough)
{
    struct Case {
        int w, h;
        int wantW, wantH;
    };
    // Going by these cases the minimum is 64. A short side grows by whole copies to the first
    // multiple at or above it: 3 becomes 22 x 3 = 66 and 5 becomes 13 x 5 = 65.
    const Case cases[] = {
        {1, 1, 64, 64},     // a single pixel
        {3, 5, 66, 65},     // whole copies only, so the pattern wraps seamlessly
        {100, 2, 100, 64},  // wide enough already: only the height grows
        {64, 64, 64, 64},   // large enough: the image itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        auto pm = std::make_shared<Pixmap>(c.w, c.h);
        // Every pixel differs: y * 256 + x + 1 in the low bytes, fully opaque.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                pm->WritePixel(x, y, 0xFF000000u | static_cast<uint32_t>(y * 256 + x + 1));
        // Black is the mask colour: the masked pixel stays transparent in the copy.
        pm->WritePixel(0, 0, 0xFF000000u);
        auto image = Image::FromPixmap(pm, MASKEDIMAGE);
        ASSERT_TRUE(image);
        // The handle 1, 2 must carry over to the repeated image.
        image->SetHandle(1, 2);
        auto repeated = Image::RepeatedToAtLeast(image, kTiledTextureMinSize);
        ASSERT_TRUE(repeated);
        EXPECT_EQ(repeated->Width(), c.wantW);
        EXPECT_EQ(repeated->Height(), c.wantH);
        EXPECT_EQ(repeated->Flags(), MASKEDIMAGE);
        EXPECT_FLOAT_EQ(repeated->HandleX(), 1);
        EXPECT_FLOAT_EQ(repeated->HandleY(), 2);
        // An image that is already large enough comes back as the same object.
        if (c.w >= kTiledTextureMinSize && c.h >= kTiledTextureMinSize) {
            EXPECT_EQ(repeated, image);
        }
        const PixmapPtr source = image->FramePixmap(0);
        const PixmapPtr copy = repeated->FramePixmap(0);
        int wrong = 0;
        // Every pixel of the repeated image must equal the source pixel at x modulo w and y modulo
        // h.
        for (int y = 0; y < c.wantH; ++y)
            for (int x = 0; x < c.wantW; ++x)
                wrong += copy->ReadPixel(x, y) != source->ReadPixel(x % c.w, y % c.h);
        EXPECT_EQ(wrong, 0);
        // The first pixel of the last copy along row 0 is the masked pixel, so it must read 0 as
        // it does in the source.
        EXPECT_EQ(copy->ReadPixel(c.wantW - c.w, 0), 0u);
    }
    // A null image gives no result.
    EXPECT_FALSE(Image::RepeatedToAtLeast(nullptr, kTiledTextureMinSize));
}
