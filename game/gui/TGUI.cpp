/*
 * Builds and runs the interface hub. Create sets the screen size, a new touch tree and the two
 * shared state tints. The static helpers turn a satisfaction into a smiley frame or a percent
 * text, and make nearest-neighbour copies of images. drawAll and updateAll drive the touch tree
 * and the gadget wrappers, in opposite orders. imageSlots pairs every interface image with a
 * pointer to the member it fills, so a loader writes straight into this hub; those pointers hold
 * only while the hub lives and techlevelImg keeps its size.
 */
#include "game/gui/TGUI.h"

#include <algorithm>
#include <cmath>

#include "game/gui/TGUIGadget.h"
#include "platform/Conv.h"

using namespace platform;

std::shared_ptr<TGUI> TGUI::Create(int width, int height)
{
    auto gui = std::make_shared<TGUI>();
    gui->xmax = width;
    gui->ymax = height;
    gui->root = TTouchGUI::Create();
    // Both tints are opaque greys: the state-0 tint is the lighter one (225) and the state-1 tint
    // the darker one (150). The factories refuse to build a widget while fewer than two tints are
    // set.
    gui->activeColor = {TCRGBA::Create(225, 225, 225, 1.0f), TCRGBA::Create(150, 150, 150, 1.0f)};
    return gui;
}

int TGUI::getSmileyImgFrame(float satisfaction)
{
    // The thresholds are checked in rising order, so the first match wins; for example, 0.85 fails
    // the first two tests and returns 2. A NaN fails every comparison and falls through to 4.
    if (satisfaction < 0.5f) return 0;
    if (satisfaction < 0.7f) return 1;
    if (satisfaction < 0.9f) return 2;
    if (satisfaction < 1.2f) return 3;
    return 4;
}

std::string TGUI::SatisfactionText(float satisfaction)
{
    // The product is taken in float before truncation, and truncation goes toward zero: 1.25 gives
    // "125%", and -0.015 gives -1.5, then "-1%".
    const float percent = satisfaction * 100.0f;
    return platform::IntToText(static_cast<int64_t>(std::trunc(percent))) + "%";
}

namespace {

// Nearest-neighbour copy into a new image of exactly width x height pixels:
// target pixel (x, y) takes source pixel (x / fx, y / fy), truncated.
ImagePtr ScaledCopy(const Image& source, int width, int height, float fx, float fy)
{
    // The negated comparisons also reject a NaN factor. That guard keeps x / fx finite in the
    // column table below.
    if (width < 1 || height < 1 || !(fx > 0) || !(fy > 0)) return nullptr;
    ImagePtr target = Image::Create(width, height, source.Frames(), source.Flags());
    if (!target) return nullptr;
    const int sw = source.Width();
    const int sh = source.Height();
    // The source column of each target column is computed once here and reused for every row of
    // every frame.
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[static_cast<size_t>(x)] = std::min(static_cast<int>(x / fx), sw - 1);
    for (int frame = 0; frame < source.Frames(); ++frame) {
        const PixmapPtr from = source.FramePixmap(frame);
        // A frame whose source or target pixmap is missing is left as Image::Create made it. It is
        // still unlocked below.
        const PixmapPtr to = target->Lock(frame);
        if (from && to) {
            for (int y = 0; y < height; ++y) {
                const int sy = std::min(static_cast<int>(y / fy), sh - 1);
                const uint32_t* in = from->Row(sy);
                uint32_t* out = to->Row(y);
                for (int x = 0; x < width; ++x) out[x] = in[columns[static_cast<size_t>(x)]];
            }
        }
        target->Unlock(frame);
    }
    return target;
}

}  // namespace

ImagePtr TGUI::resizeImage(const ImagePtr& image, int width, int height)
{
    if (!image || image->Width() < 1 || image->Height() < 1) return nullptr;
    // The size asked for, not what the factors give back after rounding.
    const float fx = static_cast<float>(width) / static_cast<float>(image->Width());
    const float fy = static_cast<float>(height) / static_cast<float>(image->Height());
    return ScaledCopy(*image, width, height, fx, fy);
}

ImagePtr TGUI::scaleImage(const ImagePtr& image, float xFactor, float yFactor)
{
    if (!image) return nullptr;
    // The sizes are worked out in double and truncated: 100 pixels at factor 0.5 gives 50, while
    // factor 0.001 gives 0 and returns none.
    const double w = std::trunc(static_cast<double>(image->Width()) * xFactor);
    const double h = std::trunc(static_cast<double>(image->Height()) * yFactor);
    // A factor that would make an image too large to hold is no size at all.
    if (!(w >= 1 && h >= 1 && w <= 1 << 15 && h <= 1 << 15)) return nullptr;
    // The caller's own factors are passed on, not the truncated size divided by the source size,
    // so the pixel mapping follows xFactor and yFactor exactly.
    return ScaledCopy(*image, static_cast<int>(w), static_cast<int>(h), xFactor, yFactor);
}

int TGUI::setTimeSpeed(float speed)
{
    // The instance field and the class-wide guiTimeSpeed are both set, so code that has no hub at
    // hand still reads the latest speed.
    timeSpeed = speed;
    guiTimeSpeed = speed;
    return 0;
}

int TGUI::drawAll(const std::vector<int>& pointer, const std::vector<std::string>& alternateLines,
                  const std::string& alternateId)
{
    // Draw's result is dropped; drawAll always returns 0.
    Draw();
    TGUIGadget::drawAll(pointer, alternateLines, alternateId);
    return 0;
}

int TGUI::updateAll(const std::vector<uint8_t>& keyHits)
{
    TGUIGadget::updateAll(keyHits);
    // The result is the tree's Update result, or 0 when there is no root.
    return Update();
}

int TGUI::Update()
{
    return root ? root->Update() : 0;
}

int TGUI::Draw()
{
    return root ? root->Draw() : 0;
}

std::vector<TGUI::ImageSlot> TGUI::imageSlots()
{
    // The vector is sized before any pointer to its elements is taken. Resizing it afterwards
    // would leave the tech-level slots pointing at freed elements.
    techlevelImg.resize(6);
    std::vector<ImageSlot> slots = {
        {"move.png", &moveImg},
        {"scale.png", &scaleImg},
        {"zoomIn.png", &zoomInImg},
        {"zoomOut.png", &zoomOutImg},
    };
    // The files are named button_level_1.png to button_level_6.png, filling techlevelImg[0] to
    // [5].
    for (int i = 0; i < 6; ++i)
        slots.push_back(
            {"button_level_" + IntToText(i + 1) + ".png", &techlevelImg[static_cast<size_t>(i)]});
    const std::vector<ImageSlot> rest = {
        {"button_close.png", &buttonCloseImg},
        {"build.png", &buttonBuildImg},
        {"view.png", &buttonViewImg},
        {"settings.png", &buttonSettingsImg},
        {"button_exit.png", &buttonExitImg},
        {"button_award.png", &buttonAwardImg},
        {"button_buldozer.png", &buttonBulldozerImg},
        {"button_change_minimap.png", &buttonChangeMinimapImg},
        {"button_com.png", &buttonComercialImg},
        {"button_ind.png", &buttonIndustrialImg},
        {"button_load.png", &buttonLoadImg},
        {"button_ok.png", &buttonOkImg},
        {"button_park.png", &buttonParkImg},
        {"button_public.png", &buttonPublicImg},
        {"button_res.png", &buttonResidentalImg},
        {"button_road_rail.png", &buttonRoadRailImg},
        {"button_save.png", &buttonSaveImg},
        {"bulldozer.png", &bulldozerImg},
        {"button_left.png", &buttonLeftImg},
        {"button_right.png", &buttonRightImg},
        {"button_photo.png", &buttonPhotoImg},
        {"speed_pause.png", &speedPauseImg},
        {"speed_slow.png", &speedSlowImg},
        {"speed_default.png", &speedDefaultImg},
        {"speed_fast.png", &speedFastImg},
        {"speed_verryfast.png", &speedVerryFastImg},
        {"clock_face.png", &clockFaceImg},
        {"clock_needle.png", &clockNeedleImg},
        {"hide_res.png", &buttonHideResidentalImg},
        {"hide_com.png", &buttonHideComercialImg},
        {"hide_ind.png", &buttonHideIndustrialImg},
        {"hide_park.png", &buttonHideParkImg},
        {"hide_public.png", &buttonHidePublicImg},
        {"hide_award.png", &buttonHideAwardImg},
        {"hide_forest.png", &buttonHideForestImg},
        {"hide_cars.png", &buttonHideCarsImg},
        {"hide_smoke.png", &buttonHideSmokeImg},
        {"hide_rci.png", &buttonHideRCIImg},
        {"button_info.png", &buttonInfoImg},
        {"button_influences.png", &buttonInfluencesImg},
        {"button_centerMap.png", &buttonCenterMapImg},
        {"button_infoMode.png", &buttonInfoModeImg},
        {"button_jumpTo.png", &buttonJumpToImg},
        {"button_people.png", &buttonPeopleImg},
        {"keyboard.png", &buttonKeyboardImg},
        {"tax_up.png", &buttonTaxesUp},
        {"tax_down.png", &buttonTaxesDown},
        {"infWater.png", &infWaterImg},
        {"infEnergy.png", &infEnergyImg},
        {"infMedic.png", &infMedicImg},
        {"infReligion.png", &infReligionImg},
        {"infSport.png", &infSportImg},
        {"infPolice.png", &infPoliceImg},
        {"infFireDepartment.png", &infFireDepartmentImg},
        {"infCulture.png", &infCultureImg},
        {"infFreeTime.png", &infFreeTimeImg},
        {"infLearn.png", &infLearnImg},
        {"infRadio.png", &infRadioImg},
        {"infTV.png", &infTVImg},
        {"infAirPollution.png", &infAirPollutionImg},
        {"infWaterPollution.png", &infWaterPollutionImg},
        {"infNoise.png", &infNoiseImg},
        {"button.png", &buttonImg},
        {"button_bar.png", &button_BarImg},
        {"sidebarbutton.png", &sidebarButtonImg},
        {"textfield.png", &textfieldImg},
        {"circle.png", &circleImg},
        {"arc.png", &arcImg},
        {"preview.png", &previewImg},
        {"preview_roadborder.png", &preview_roadBorderImg},
        {"preview_greenborder.png", &preview_greenBorderImg},
        {"preview_blueborder.png", &preview_blueBorderImg},
        {"preview_yellowborder.png", &preview_yellowBorderImg},
        {"preview_greyborder.png", &preview_greyBorderImg},
        {"preview_parkborder.png", &preview_parkBorderImg},
        {"preview_destroyborder.png", &preview_destroyBorderImg},
        {"preview_bridgeborder.png", &preview_bridgeBorderImg},
        {"preview_awardborder.png", &preview_awardBorderImg},
        {"tut.png", &tutorialToolImg},
        {"info.png", &infoImg},
        {"smileys.png", &smileysImg, 15, 15, 5},
        {"lvl_up.png", &levelUpImg},
    };
    // The tech-level slots stay between the zoom images and the rest, keeping the load order
    // listed here.
    slots.insert(slots.end(), rest.begin(), rest.end());
    return slots;
}
