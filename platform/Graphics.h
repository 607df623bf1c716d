#pragma once

#include <string>
#include <vector>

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

enum class BlendMode { Mask = 1, Solid = 2, Alpha = 3, Light = 4, Shade = 5 };

// "dx9", "dx7", "ogl" (case-insensitive) choose an SDL render driver:
// accelerated where available, OpenGL for "ogl"; any other name as "dx9".
// The software renderer is the fallback when no accelerated one opens.
void SetGraphicsDriver(const std::string& name);
std::string GraphicsDriverName();
void SetAppTitle(const std::string& title);

// Opens the display: depth 0 a window, 32 full screen; hz the refresh rate.
// False when it cannot be opened; GraphicsError() then says why.
bool OpenGraphics(int width, int height, int depth = 0, int hz = 60);
void CloseGraphics();
bool GraphicsOpen();
std::string GraphicsError();
int GraphicsWidth();
int GraphicsHeight();
void HideMouse();
void ShowMouse();

// Drawing state.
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
void SetBlend(BlendMode mode);
BlendMode GetBlend();
void SetClsColor(int r, int g, int b);
// None selects the built-in font.
void SetImageFont(const ImageFontPtr& font);
ImageFontPtr GetImageFont();

// Drawing operations.
void Cls();
void DrawImage(const Image& image, float x, float y, int frame = 0);
// Stretched so the frame covers width x height (before scale and rotation).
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

// Presents the frame; sync -1 uses the default pacing, 0 none, 1 vertical sync.
void Flip(int sync = -1);
// A rectangle of the back buffer (what has been drawn since the last clear).
PixmapPtr GrabPixmap(int x, int y, int width, int height);

}  // namespace platform
