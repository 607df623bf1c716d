#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/Object.h"
#include "touchkit/TCFormation.h"
#include "touchkit/TContent.h"
#include "touchkit/TTGUIGadget.h"

class TGUIGadget;

// The interface's resource hub and widget factory: the root of the touch
// gadget tree, the fonts, images and text colours, the two state tints of the
// standard widgets, and the per-frame entry that draws and updates the widget
// tree together with the game's gadget wrappers. The application makes one
// and fills it; every tool builds its widgets through it.
//
// The standard widget is a two-state picture button: the picture for state 0
// tinted with activeColor[0], a copy of it for state 1 tinted with
// activeColor[1] (the same two objects for every widget, which is how the
// hover tinting recognises a standard face), and one touch object of the
// widget's shape. Every factory returns none, and registers nothing, when it
// lacks the image it needs to size its widget.
class TGUI : public platform::Object {
public:
    using GadgetPtr = std::shared_ptr<TGUIGadget>;
    using ImagePtr = platform::ImagePtr;
    using ColorPtr = std::shared_ptr<TCRGBA>;

    int xmax = 0;
    int ymax = 0;
    std::shared_ptr<TTouchGUI> root;
    float timeSpeed = 1.0f;
    // [0] the state-0 tint, [1] the state-1 tint; shared by every standard face.
    std::vector<ColorPtr> activeColor;
    // Factories that take a position (all but AddRectButton) truncate it first.
    int useInt = 1;

    platform::ImageFontPtr smallFont;
    platform::ImageFontPtr DefaultFont;
    platform::ImageFontPtr bigFont;
    platform::ImageFontPtr largeFont;

    ImagePtr moveImg, scaleImg, zoomInImg, zoomOutImg;
    std::vector<ImagePtr> techlevelImg;
    ImagePtr buttonCloseImg, buttonBuildImg, buttonViewImg, buttonSettingsImg, buttonExitImg,
        buttonAwardImg, buttonBulldozerImg, buttonChangeMinimapImg, buttonComercialImg,
        buttonIndustrialImg, buttonLoadImg, buttonOkImg, buttonParkImg, buttonPublicImg,
        buttonResidentalImg, buttonRoadRailImg, buttonSaveImg, bulldozerImg, buttonLeftImg,
        buttonRightImg, buttonPhotoImg;
    ImagePtr speedPauseImg, speedSlowImg, speedDefaultImg, speedFastImg, speedVerryFastImg,
        clockFaceImg, clockNeedleImg;
    ImagePtr buttonHideResidentalImg, buttonHideComercialImg, buttonHideIndustrialImg,
        buttonHideParkImg, buttonHidePublicImg, buttonHideAwardImg, buttonHideForestImg,
        buttonHideCarsImg, buttonHideSmokeImg, buttonHideRCIImg;
    ImagePtr buttonInfoImg, buttonInfluencesImg, buttonCenterMapImg, buttonInfoModeImg,
        buttonJumpToImg, buttonPeopleImg, buttonKeyboardImg, buttonTaxesUp, buttonTaxesDown;
    // In the order of the influence index.
    ImagePtr infWaterImg, infEnergyImg, infMedicImg, infReligionImg, infSportImg, infPoliceImg,
        infFireDepartmentImg, infCultureImg, infFreeTimeImg, infLearnImg, infRadioImg, infTVImg,
        infAirPollutionImg, infWaterPollutionImg, infNoiseImg;
    ImagePtr buttonImg, button_BarImg, sidebarButtonImg, textfieldImg, circleImg, arcImg;
    ImagePtr previewImg, preview_roadBorderImg, preview_greenBorderImg, preview_blueBorderImg,
        preview_yellowBorderImg, preview_greyBorderImg, preview_parkBorderImg,
        preview_destroyBorderImg, preview_bridgeBorderImg, preview_awardBorderImg;
    // smileysImg is a strip of five 15 x 15 cells.
    ImagePtr tutorialToolImg, infoImg, smileysImg, levelUpImg;

    ColorPtr textCol_default, textCol_light, textCol_dark, textCol_red, textCol_green,
        textCol_yellow, textCol_blue, textCol_white;

    // Class-wide: the game speed last given to setTimeSpeed.
    static inline float guiTimeSpeed = 1.0f;

    // One interface image: its file under "data/gfx/gui/" and the field it
    // fills; a strip when the cell size is set.
    struct ImageSlot {
        std::string file;
        ImagePtr* field = nullptr;
        int cellWidth = 0;
        int cellHeight = 0;
        int frames = 0;
    };
    static constexpr const char* ImageFolder = "data/gfx/gui/";
    // Every interface image in the order the application loads them.
    std::vector<ImageSlot> imageSlots();

    // A new hub: the size, a new gadget tree and the two state tints; no
    // fonts, images or colours yet.
    static std::shared_ptr<TGUI> Create(int width, int height);
    // Frame of smileysImg for a satisfaction: 0 below 0.5, 1 below 0.7, 2
    // below 0.9, 3 below 1.2, else 4.
    static int getSmileyImgFrame(float satisfaction);
    // A satisfaction as every panel shows it: the whole-number part of
    // satisfaction x 100 and "%", the product taken in single precision, so
    // that 0.29 reads "29%" wherever it appears.
    static std::string SatisfactionText(float satisfaction);
    // Exactly width x height pixels.
    static ImagePtr resizeImage(const ImagePtr& image, int width, int height);
    // Nearest-neighbour copy of every frame, sizes truncated; none when a
    // size comes out below 1.
    static ImagePtr scaleImage(const ImagePtr& image, float xFactor, float yFactor);
    int setTimeSpeed(float speed);

    // The tree, then the wrappers' copies, tints and tooltip.
    int drawAll(const std::vector<int>& pointer, const std::vector<std::string>& alternateLines,
                const std::string& alternateId);
    // The wrappers first (they read the tree's released flags of the last
    // update), then the tree.
    int updateAll(const std::vector<uint8_t>& keyHits);
    int Update();
    int Draw();

    // A round button with the preview face whose content is a group of the
    // face, a border picture and a blank preview picture (for the owner to
    // fill). radius -1 takes half the preview image's width.
    GadgetPtr addPreviewWindow(float x, float y, const GadgetPtr& parent, float& radius,
                               std::shared_ptr<TCPicture>& border,
                               std::shared_ptr<TCPicture>& preview);
    // A round button with the info face whose content is a group holding the
    // face, for the owner's texts. radius -1 takes half the info image's width.
    GadgetPtr addInfoWindow(float x, float y, const GadgetPtr& parent, float& radius,
                            std::shared_ptr<TCGroup>& content);
    // addRingControl whose segments are radio toggles with hidden children;
    // returns the move button.
    GadgetPtr addFullRingControl(std::vector<GadgetPtr>& segments, float x, float y, float angle,
                                 const GadgetPtr& parent, const ImagePtr& sectorImage,
                                 const ImagePtr& discImage, float& outerRadius, float scale);
    // [move button, segment 0, 1, 2]: a ring riding on a move button.
    std::vector<GadgetPtr> addRingControl(float x, float y, float angle, const GadgetPtr& parent,
                                          const ImagePtr& sectorImage, const ImagePtr& discImage,
                                          float& outerRadius, float scale);
    // Three segments at angle, angle + 120 and angle + 240.
    std::vector<GadgetPtr> addRing(float x, float y, float angle, const GadgetPtr& parent, int move,
                                   int scaleFlag, int rotate, const ImagePtr& sectorImage,
                                   const ImagePtr& discImage, float& outerRadius, float scale);
    // A ring sector covering the 120 degrees that end at angle, under the
    // parent (required).
    GadgetPtr AddRingSegment(float x, float y, float angle, const GadgetPtr& parent, int move,
                             int scaleFlag, int rotate, const ImagePtr& sectorImage,
                             const ImagePtr& discImage, float& outerRadius, float scale);
    // A draggable round button with the move icon.
    GadgetPtr AddMoveButton(float x, float y, const GadgetPtr& parent, const ImagePtr& image,
                            float scale);
    // A rectangle of the given height and the image's aspect ratio (image
    // required; the position is not truncated).
    GadgetPtr AddRectButton(float x, float y, float height, const GadgetPtr& parent,
                            const ImagePtr& image, int move, int scaleFlag, int rotate,
                            float& width, float& outHeight);
    GadgetPtr AddRoundButton(float x, float y, float radius, const GadgetPtr& parent, int move,
                             int scaleFlag, int rotate, const ImagePtr& image);
    // A rounded bar 2 x radius high with the image's aspect ratio.
    GadgetPtr AddBarButton(float x, float y, float radius, const GadgetPtr& parent, int move,
                           int scaleFlag, int rotate, const ImagePtr& image, float& width,
                           float& height);
    // The frame around the diamond minimap and its four handle buttons. The
    // outline (left, top, right, bottom corners as x, y pairs) is scaled to
    // the size and moved to (x, y) in place.
    GadgetPtr GenerateMiniMapGadget(float x, float y, std::vector<float>& outline,
                                    float borderWidth, GadgetPtr& moveButton,
                                    GadgetPtr& scaleButton, GadgetPtr& zoomInButton,
                                    GadgetPtr& zoomOutButton, float size, float buttonRadius);

private:
    // The parent's touch gadget, or the root's.
    TTGUIGadgetPtr parentNode(const GadgetPtr& parent) const;
    void truncatePosition(float& x, float& y) const;
    // The state-0 face and its state-1 copy, tinted with the state tints.
    void setTwoStateFace(const TTGUIGadgetPtr& node, const TContentPtr& face) const;
    // A touch object of the flags with overlap set, for both states.
    TTouchObjectPtr setTouchObject(const TTGUIGadgetPtr& node, int move, int scaleFlag,
                                   int rotate) const;
    // A picture button fitted into width x height at (x, y) under the parent.
    TTGUIGadgetPtr pictureButton(float x, float y, const GadgetPtr& parent, const ImagePtr& image,
                                 float width, float height, int move, int scaleFlag, int rotate);
    // A round button whose content for both states becomes a group of its face.
    GadgetPtr windowButton(float x, float y, const GadgetPtr& parent, float& radius,
                           const ImagePtr& face, std::shared_ptr<TCGroup>& group);
};

using TGUIPtr = std::shared_ptr<TGUI>;
