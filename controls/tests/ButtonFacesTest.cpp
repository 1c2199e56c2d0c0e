/*
 * Tests the button face helpers: brightening a hover colour, darkening bitmaps and icons, building
 * and drawing a face masked by a transparent colour, and choosing between a button's two faces.
 * The cases are parameterised so each shows a rule on chosen numbers. They include clamping at
 * 255, truncation when darkening and a colour one step from the transparent key.
 */
#include "controls/ButtonFaces.h"

#include <gtest/gtest.h>

#include "controls/CButtonST.h"

using namespace trawlix;

namespace {

struct BrightenCase {
    QColor in;
    QColor out;
};

class Brighten : public testing::TestWithParam<BrightenCase> {};

// The amount added is 30, or less so that no channel passes 255: (200, 250, 10) can take only 5,
// (230, 100, 100) takes 25, and (255, 128, 0) takes nothing.
TEST_P(Brighten, AddsThirtyOrWhatKeepsEveryValueWithin255) {
    EXPECT_EQ(GetParam().out, controls::brightenHoverColor(GetParam().in));
}

INSTANTIATE_TEST_SUITE_P(Cases, Brighten,
                         testing::Values(BrightenCase{QColor(240, 240, 240), QColor(255, 255, 255)},
                                         BrightenCase{QColor(255, 128, 0), QColor(255, 128, 0)},
                                         BrightenCase{QColor(61, 58, 83), QColor(91, 88, 113)},
                                         BrightenCase{QColor(0, 0, 0), QColor(30, 30, 30)},
                                         BrightenCase{QColor(230, 100, 100), QColor(255, 125, 125)},
                                         BrightenCase{QColor(200, 250, 10), QColor(205, 255, 15)},
                                         BrightenCase{QColor(225, 225, 225),
                                                      QColor(255, 255, 255)}));

struct DarkerCase {
    QRgb in;
    QRgb out;
};

class DarkerBitmap : public testing::TestWithParam<DarkerCase> {};

// The key-coloured pixel must come out unchanged, so a mask built from the darker bitmap still
// finds it.
TEST_P(DarkerBitmap, ThreeQuartersTruncatedAndTheTransparentColourKept) {
    QImage face(2, 1, QImage::Format_RGB32);
    face.setPixel(0, 0, GetParam().in);
    face.setPixel(1, 0, qRgb(0, 255, 0));
    const QImage dark = controls::darkerBitmap(face, qRgb(0, 255, 0));
    EXPECT_EQ(GetParam().out, dark.pixel(0, 0) & 0xFFFFFF);
    EXPECT_EQ(qRgb(0, 255, 0), dark.pixel(1, 0));
}

// 0xFE is 254, and 254 * 3 / 4 = 190.5 truncates to 190 (0xBE). Only the exact key colour is kept.
INSTANTIATE_TEST_SUITE_P(Cases, DarkerBitmap,
                         testing::Values(DarkerCase{0xFFFFFF, 0xBFBFBF},  // 255 -> 191
                                         DarkerCase{0x000000, 0x000000},
                                         DarkerCase{0x010204, 0x000103},  // 1, 2, 4 -> 0, 1, 3
                                         DarkerCase{0x8064C8, 0x604B96},  // 128, 100, 200
                                         DarkerCase{0x00FE00, 0x00BE00},  // near the key colour
                                         DarkerCase{0xFF8000, 0xBF6000}));

// Only the colour channels are scaled to three quarters, so 200, 100, 40 become 150, 75, 30. Alpha
// stays, and a null icon gives a null result.
TEST(DarkerIcon, DarkensColoursAndKeepsAlpha) {
    QImage icon(3, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(200, 100, 40, 255));
    icon.setPixel(1, 0, qRgba(0, 0, 0, 255));
    icon.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const QImage dark = controls::darkerIcon(icon);
    EXPECT_EQ(qRgba(150, 75, 30, 255), dark.pixel(0, 0));
    EXPECT_EQ(qRgba(0, 0, 0, 255), dark.pixel(1, 0));
    EXPECT_EQ(0, qAlpha(dark.pixel(2, 0)));
    EXPECT_TRUE(controls::darkerIcon(QImage()).isNull());
}

struct MaskCase {
    QRgb face;
    QRgb mask;      // what the mask holds for the pixel
    QRgb prepared;  // what the prepared bitmap holds
    QRgb drawn;     // the pixel over a destination of kDest
};

// Opaque green is the transparent colour, and the dark opaque destination is what a drawn pixel is
// compared with.
constexpr QRgb kKey = 0xFF00FF00u;
constexpr QRgb kDest = 0xFF0A141Eu;

class Mask : public testing::TestWithParam<MaskCase> {};

TEST_P(Mask, LeavesTheBackgroundWhereTheTransparentColourWas) {
    const MaskCase& c = GetParam();
    QImage face(1, 1, QImage::Format_RGB32);
    face.setPixel(0, 0, c.face);
    const controls::MaskedFace masked = controls::buildMaskedFace(face, kKey);
    ASSERT_FALSE(masked.isNull());
    EXPECT_EQ(c.mask, masked.mask.pixel(0, 0));
    EXPECT_EQ(c.prepared, masked.prepared.pixel(0, 0));
    QImage dest(1, 1, QImage::Format_ARGB32_Premultiplied);
    dest.fill(kDest);
    controls::drawMaskedFace(dest, QPoint(0, 0), masked);
    EXPECT_EQ(c.drawn, dest.pixel(0, 0));
}

// The key pixel gets a white mask and a transparent black prepared pixel, and leaves the
// destination as it was. Any other colour, even 0xFF00FE00 one step from the key, gets a black
// mask and is drawn as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mask,
    testing::Values(MaskCase{kKey, 0xFFFFFFFFu, 0x00000000u, kDest},  // transparent: kept
                    MaskCase{0xFFFF0000u, 0x00000000u, 0xFFFF0000u, 0xFFFF0000u},
                    MaskCase{0xFF000000u, 0x00000000u, 0xFF000000u, 0xFF000000u},
                    MaskCase{0xFFFFFFFFu, 0x00000000u, 0xFFFFFFFFu, 0xFFFFFFFFu},
                    MaskCase{0xFF00FE00u, 0x00000000u, 0xFF00FE00u, 0xFF00FE00u}));

// A 4 by 4 face drawn at (-2, -2) puts its pixel (2, 2) at the destination's (0, 0) and its key
// corner (3, 3) at (1, 1). The destination's (2, 2) lies outside the face.
TEST(Mask, DrawingIsClippedToTheDestination) {
    QImage face(4, 4, QImage::Format_RGB32);
    face.fill(qRgb(255, 0, 0));
    face.setPixel(3, 3, kKey);
    const controls::MaskedFace masked = controls::buildMaskedFace(face, kKey);
    QImage dest(3, 3, QImage::Format_ARGB32_Premultiplied);
    dest.fill(kDest);
    controls::drawMaskedFace(dest, QPoint(-2, -2), masked);  // only its lower right lands
    EXPECT_EQ(0xFFFF0000u, dest.pixel(0, 0));
    EXPECT_EQ(kDest, dest.pixel(1, 1));  // the face's transparent corner
    EXPECT_EQ(kDest, dest.pixel(2, 2));
    // At (2, 2) only the face's first pixel lands, in the destination's last corner.
    controls::drawMaskedFace(dest, QPoint(2, 2), masked);
    EXPECT_EQ(0xFFFF0000u, dest.pixel(2, 2));
    // A null face gives a null masked face.
    EXPECT_TRUE(controls::buildMaskedFace(QImage(), kKey).isNull());
}

struct FaceCase {
    const char* name;
    bool hasFace1, checkBox, pressed, hover;
    int face;
};

class FaceChoice : public testing::TestWithParam<FaceCase> {};

TEST_P(FaceChoice, ByState) {
    const FaceCase& c = GetParam();
    EXPECT_EQ(c.face, CButtonST::ChooseFace(c.hasFace1, c.checkBox, c.pressed, c.hover));
}

// A push button shows face 1 at rest and face 0 when hovered or pressed. A check box ignores hover
// and shows face 0 only when checked. Without face 1, face 0 is chosen in every case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaceChoice,
    testing::Values(FaceCase{"buttonAtRest", true, false, false, false, 1},
                    FaceCase{"buttonHovered", true, false, false, true, 0},
                    FaceCase{"buttonPressed", true, false, true, false, 0},
                    FaceCase{"buttonPressedHovered", true, false, true, true, 0},
                    FaceCase{"checkBoxUnchecked", true, true, false, false, 1},
                    FaceCase{"checkBoxHoveredUnchecked", true, true, false, true, 1},
                    FaceCase{"checkBoxChecked", true, true, true, false, 0},
                    FaceCase{"checkBoxCheckedHovered", true, true, true, true, 0},
                    FaceCase{"noRestFaceAtRest", false, false, false, false, 0},
                    FaceCase{"noRestFaceUnchecked", false, true, false, false, 0}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
