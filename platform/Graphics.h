#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Callback.h"
#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/Pixmap.h"

// The 2D drawing layer on SDL2's renderer. Drawing state persists until
// changed. Every frame draws into a render target that persists across Flip,
// so a frame that does not clear keeps the previous frame's pixels, and
// GrabPixmap reads what was just drawn.
//
// Transform of a drawn point p (image pixel, rect corner, poly vertex):
//   screen = origin + position + rotate(scale(p - handle))
// rotation in degrees, positive turning clockwise on screen; a negative scale mirrors.
namespace platform {

// Mask: pixels (alpha >= 0.5 after the drawing alpha) are drawn opaque, the
// others not at all. Solid: copied, alpha ignored. Alpha: blended by alpha.
// Light: added (times alpha). Shade: the screen multiplied by the colour;
// transparent image pixels leave it alone, and for rectangles, polygons and
// lines a lower alpha moves the factor towards white.
enum class BlendMode { Mask = 1, Solid = 2, Alpha = 3, Light = 4, Shade = 5 };

// "dx9", "dx7", "ogl" (case-insensitive) choose an SDL render driver:
// accelerated where available, OpenGL for "ogl"; any other name as "dx9".
// The software renderer is the fallback when no accelerated one opens.
void SetGraphicsDriver(const std::string& name);
std::string GraphicsDriverName();
// The SDL renderer actually in use ("opengl", "software", ...), empty while closed.
std::string RendererName();
void SetAppTitle(const std::string& title);

// Opens the display: depth 0 a window, 32 full screen (the desktop's mode, the
// picture scaled to fit); hz the refresh rate. False when it cannot be opened;
// GraphicsError() then says why. Without a window system (SDL's dummy driver)
// the software renderer draws into memory, so pixels can still be read back.
bool OpenGraphics(int width, int height, int depth = 0, int hz = 60);
// Closes the display on the program's normal path; never left to the end of
// the process.
void CloseGraphics();
bool GraphicsOpen();
std::string GraphicsError();
// True once the window system's connection of the open display (X11) was
// seen lost. The program then ends with exit code 1 and one line on standard
// error naming the display and the reason, at its next call to the window
// system (a flip, a pump of the input, a wait, closing the display) or, should
// it not come to one, after a few seconds. Long work checks EndRequested.
bool DisplayLost();
// Run on the main thread just before the program ends for a lost display: it
// saves what must not be lost (drawing and input do nothing then). An unset
// callback clears it. A program clears it once it has saved that itself, so
// while one is set, something is not saved yet: should the program have to
// end without its main thread (a display that does not answer an end
// request), the line that says so names `saves` (text that lives as long as
// the program, such as "the layout cfg/gadgets.cfg") as not written.
void SetDisplayLostHook(Callback<int()> hook, const char* saves = nullptr);
namespace detail {
// Marks the display lost as the watch does when its connection hangs up,
// for tests that cannot take a window system away.
void MarkDisplayLostForTests();
}  // namespace detail
int GraphicsWidth();
int GraphicsHeight();
void HideMouse();
void ShowMouse();

// Drawing state. It starts as colour white, alpha 1, scale 1 x 1, rotation 0,
// origin and handle 0, alpha blending, clear colour black, the built-in font;
// opening the display sets the viewport to the whole screen.
void SetColor(int r, int g, int b);
void GetColor(int& r, int& g, int& b);
// Kept as set for read-back; clamped to 0..1 when drawing.
void SetAlpha(float alpha);
float GetAlpha();
void SetScale(float x, float y);
void GetScale(float& x, float& y);
void SetRotation(float degrees);
float GetRotation();
void SetOrigin(float x, float y);
void GetOrigin(float& x, float& y);
// The handle of rectangles, polygons, lines and text.
void SetHandle(float x, float y);
void GetHandle(float& x, float& y);
// Clip rectangle; a zero-size viewport clips everything.
void SetViewport(int x, int y, int width, int height);
void GetViewport(int& x, int& y, int& width, int& height);
// A hint for drawing that something drawn later covers in part: pixels
// outside the rectangle (screen pixels) may be left as they were. Unlike the
// viewport it changes nothing inside the rectangle, not even how a scaled
// picture is cut. The software path draws less; others may ignore it.
void SetDrawLimit(int x, int y, int width, int height);
void ClearDrawLimit();
void SetBlend(BlendMode mode);
BlendMode GetBlend();
void SetClsColor(int r, int g, int b);
// None selects the built-in font.
void SetImageFont(const ImageFontPtr& font);
ImageFontPtr GetImageFont();

// Drawing operations.
void Cls();
// Axis-aligned drawing (rotation a multiple of 180) puts the edges of images
// and rectangles on whole pixels (rounded); out-of-range frames draw nothing.
void DrawImage(const Image& image, float x, float y, int frame = 0);
// Stretched so the frame covers width x height (before scale and rotation);
// the image's handle is subtracted unstretched.
void DrawImageRect(const Image& image, float x, float y, float width, float height, int frame = 0);
void DrawRect(float x, float y, float width, float height);
// The last pixel included.
void DrawLine(float x1, float y1, float x2, float y2);
// A filled polygon from (x, y) pairs.
void DrawPoly(const std::vector<float>& xy);
void DrawText(const std::string& text, float x, float y);
int TextWidth(const std::string& text);
// TextHeight("") is the current font's line height.
int TextHeight(const std::string& text);

// Presents the frame; sync -1 uses the default pacing (none: the program paces
// itself with its frame timer), 0 none, 1 vertical sync. Pumps the system's
// events afterwards.
void Flip(int sync = -1);
// A rectangle of the back buffer (what has been drawn so far; the back buffer
// keeps its pixels across Flip). Opaque pixels; parts outside the screen are
// transparent black. None while neither the display nor a recording is open.
PixmapPtr GrabPixmap(int x, int y, int width, int height);
// Bytes the drawing back end keeps besides the images' own pixels: textures
// made of image frames and prepared (masked, premultiplied, scaled) copies.
// For measurements.
int64_t DrawingCacheBytes();

// Recording back end, for tests that want the drawing calls themselves rather
// than pixels. While recording, every drawing operation (and Cls and Flip) is
// appended to a list with the drawing state it was made with, and nothing is
// drawn; it works with or without an open display. Text metrics still come
// from the fonts. GraphicsWidth/Height give the recording's size.
enum class DrawCall { Cls, Image, ImageRect, Rect, Line, Poly, Text, Flip };

struct DrawRecord {
    DrawCall call = DrawCall::Cls;
    // Image and ImageRect: the image (not owned; valid while the caller keeps
    // the image) and its frame.
    const Image* image = nullptr;
    int frame = 0;
    // Position as passed: DrawImage/DrawImageRect/DrawRect/DrawText x, y;
    // DrawLine's first point.
    float x = 0, y = 0;
    // DrawImageRect and DrawRect: the size; DrawLine: the second point in x2, y2.
    float width = 0, height = 0;
    float x2 = 0, y2 = 0;
    std::vector<float> points;        // DrawPoly
    std::string text;                 // DrawText
    const ImageFont* font = nullptr;  // DrawText: the font used (the built-in one when none is set)
    int sync = 0;                     // Flip
    // The drawing state at the call, as set (colour and alpha unclamped).
    int r = 255, g = 255, b = 255;
    float alpha = 1;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    float originX = 0, originY = 0;
    float handleX = 0, handleY = 0;  // the drawing layer's handle (SetHandle)
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    BlendMode blend = BlendMode::Alpha;
};

// Starts recording (again, with an empty list). The size is the screen the
// recording pretends to be: -1 keeps the open display's size, or 800 x 600
// when none is open. The viewport is reset to the whole of it.
void StartRecording(int width = -1, int height = -1);
// Stops recording and returns what was recorded; drawing goes to the display
// again, with the viewport it had before.
std::vector<DrawRecord> StopRecording();
// What was recorded so far; the list is emptied and recording goes on.
std::vector<DrawRecord> TakeRecords();
bool Recording();

}  // namespace platform
