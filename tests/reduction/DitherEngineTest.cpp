/*
 * Checks the dither engines of the colour reduction against stored index tables and against a
 * scripted colour lookup. The table tests run ReduceColorDepth on two generated 24-bit pictures
 * for every palette and dither pairing and compare the 8-bit indices with stored output of
 * dither_reference.py. The scripted tests drive an engine directly through DitherPixel, SkipPixel
 * and NextRow and read back the red values it asked its lookup for, so each carried share of error
 * shows as a number. Engines move CurrentColumn themselves, and the drivers here follow it rather
 * than counting columns.
 */
#include "ReductionFixtures.h"
#include "reduction/ColorReduction.h"
#include "reduction/DitherEngines.h"
#include "reduction/ReductionPalettes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace korbelt::reduction {
namespace {

using test::Filled24;
using test::Gray;
using test::IndicesOf;
using test::Picture24;

// The seven dither methods the loops over every engine walk; dtNearest is one of them, so the
// plain nearest-colour result is tested alongside the diffusing kernels.
const DitherMethod kAllDithers[] = {dtNearest, dtFloydSteinberg, dtStucki, dtSierra,
                                    dtJarvisJudiceNinke, dtStevensonArce, dtBurkes};

// The fixture of tests/reduction/reference/dither_reference.py: red grows to
// the right, green downwards, blue along the diagonal.
TBitmap ReferencePicture() {
    // Each channel is scaled so its last step reaches 255: x runs 0..6, y 0..4 and x + y 0..10.
    // The centre pixel x = 3, y = 2 gives 765 / 6, 510 / 4 and 1275 / 10, all truncated to 127, a
    // mid gray.
    return Picture24(7, 5, [](int x, int y) {
        return RGB(uint8_t(x * 255 / 6), uint8_t(y * 255 / 4), uint8_t((x + y) * 255 / 10));
    });
}

// One expected result: the palette and dither passed to ReduceColorDepth and the index of every
// pixel, one inner vector of seven per row, top row first.
struct ReferenceCase {
    ReductionMethod palette;
    DitherMethod dither;
    std::vector<std::vector<int>> indices;
};

// Output of tests/reduction/reference/dither_reference.py, which keeps full
// error arrays of the whole picture and adds each kernel term where it lands.
const ReferenceCase kReference[] = {
    {rdMonochrome, dtNearest, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtFloydSteinberg, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtStucki, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1}, {1, 0, 1, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtSierra, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 0}, {0, 1, 1, 0, 0, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtJarvisJudiceNinke, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 1}, {1, 1, 0, 1, 0, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtStevensonArce, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1}, {0, 1, 1, 1, 1, 1, 1}, {1, 1, 0, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdMonochrome, dtBurkes, {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}}},
    {rdSystemGray, dtNearest, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {0, 1, 1, 1, 1, 2, 2}, {1, 1, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 3, 3}}},
    {rdSystemGray, dtFloydSteinberg, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {1, 0, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdSystemGray, dtStucki, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {0, 1, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdSystemGray, dtSierra, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {0, 1, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdSystemGray, dtJarvisJudiceNinke, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {0, 1, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdSystemGray, dtStevensonArce, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {0, 1, 1, 1, 2, 2, 2}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdSystemGray, dtBurkes, {{0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 2, 2}, {0, 0, 1, 1, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3}}},
    {rdWeb, dtNearest, {{0, 0, 37, 73, 110, 146, 183}, {6, 7, 43, 80, 116, 153, 189}, {13, 13, 50, 86, 123, 159, 196}, {19, 20, 56, 93, 129, 166, 202}, {32, 32, 69, 105, 142, 178, 215}}},
    {rdWeb, dtFloydSteinberg, {{0, 0, 73, 73, 110, 146, 183}, {6, 43, 43, 116, 117, 153, 189}, {13, 56, 86, 92, 123, 165, 196}, {25, 56, 99, 99, 172, 166, 208}, {32, 32, 105, 105, 178, 179, 215}}},
    {rdWeb, dtStucki, {{0, 0, 37, 73, 110, 146, 183}, {6, 43, 79, 116, 116, 153, 189}, {13, 49, 50, 87, 123, 159, 196}, {25, 62, 98, 135, 136, 172, 208}, {32, 69, 69, 141, 142, 179, 215}}},
    {rdWeb, dtSierra, {{0, 0, 37, 73, 110, 146, 183}, {6, 43, 79, 116, 116, 153, 189}, {13, 49, 50, 87, 123, 159, 196}, {25, 62, 98, 135, 136, 172, 208}, {32, 69, 69, 141, 142, 179, 215}}},
    {rdWeb, dtJarvisJudiceNinke, {{0, 0, 37, 73, 110, 146, 183}, {6, 43, 79, 80, 116, 153, 189}, {13, 49, 86, 123, 123, 159, 196}, {25, 62, 98, 99, 136, 172, 208}, {32, 32, 105, 106, 142, 178, 215}}},
    {rdWeb, dtStevensonArce, {{0, 0, 37, 73, 110, 146, 183}, {6, 43, 79, 80, 116, 153, 189}, {13, 49, 50, 87, 123, 159, 196}, {19, 62, 99, 135, 136, 172, 208}, {32, 68, 105, 106, 142, 178, 215}}},
    {rdWeb, dtBurkes, {{0, 0, 37, 73, 110, 146, 183}, {6, 43, 79, 116, 116, 153, 189}, {13, 49, 56, 123, 123, 166, 196}, {25, 62, 99, 135, 135, 172, 208}, {32, 32, 69, 106, 142, 178, 215}}},
};

TEST(DitherEngineTest, EveryEngineGivesTheIndicesOfTheStraightforwardReference) {
    const TBitmap picture = ReferencePicture();
    for (const auto& c : kReference) {
        // The trace puts the palette and dither numbers into any failure of this pass, so a
        // failing case can be told apart among the 21.
        SCOPED_TRACE(testing::Message() << "palette " << int(c.palette) << ", dither " << int(c.dither));
        const TBitmap result = ReduceColorDepth(picture, c.palette, c.dither, nullptr, 8);
        // The indices are compared only once the result is known to be 8-bit, one index per pixel;
        // ASSERT ends the test rather than compare a picture of another format.
        ASSERT_EQ(result.GetPixelFormat(), PixelFormat::pf8bit);
        EXPECT_EQ(IndicesOf(result), c.indices);
    }
}

// The second fixture of dither_reference.py: 16 x 12 pixels of scrambled
// channels between 20 and 235. The gradient above leaves too few errors to
// show a wrong weight of a far term or a wrong rounding of a half; here a
// change of any single weight by one, Floyd-Steinberg's half rounded the other
// way and its negative sums rounded down instead of toward zero all change
// indices.
TBitmap SpeckledPicture() {
    // Every channel is taken modulo 216 and raised by 20, so it stays within 20..235. For x = 1, y
    // = 1: red (73 + 151 + 19) % 216 + 20 = 47, green (131 + 47 + 0) % 216 + 20 = 198, blue (17 +
    // 101 + 7 + 3) % 216 + 20 = 148.
    return Picture24(16, 12, [](int x, int y) {
        return RGB(uint8_t((x * 73 + y * 151 + x * y * 19) % 216 + 20),
                   uint8_t((x * 131 + y * 47 + (x ^ y) * 29) % 216 + 20),
                   uint8_t((x * 17 + y * 101 + x * x * 7 + y * y * 3) % 216 + 20));
    });
}

// One expected result for the speckled picture, its indices packed in a string to keep the table
// short.
struct SpeckledCase {
    ReductionMethod palette;
    DitherMethod dither;
    const char* indices; // two hex digits a pixel, top row first
};

// Each string holds 16 x 12 = 192 pixels, so 384 hex digits; a web index such as 0x7F is written
// as the two digits 7F.
const SpeckledCase kSpeckled[] = {
    {rdSystemGray, dtNearest, "000101010201010102010102010101010101020101020101000202010102020102010101020101010101010101010101010101010101020102010101010102000101010201000201010002010102010101010102010101020101010101010001000101020101020100020201020202010202010202020101010101020101010102010201020201020102000101000001010101020101010101010102020201020101010102000101020100020101010102020101020001020101020101010100"},
    {rdSystemGray, dtFloydSteinberg, "000101010201010002010101010101010101010101010101010102000102020002010101010201010101010101010101000101020001020102010101000103000101010101010201010001020101010101010102010100020101010101010001000101010002020100020201010202020202010201020101010101010101010102010100020101010102010101000000010101020101010101010101020202020100010102000101010100020101000202020101010101020101020001010200"},
    {rdSystemGray, dtStucki, "000101010201010102010101010101010101010101020101000102010102020102010101010101010101010101010100010101010101020102010101010102000100010101000201010001010101010101010102010100020200010101010001010101020002020100020201020202020202010202020101010101010101000101010200010101010202010100000001010101020101010101010101030202020100010102010100010100020101010102020101010001020101020001010100"},
    {rdSystemGray, dtSierra, "000101010201010102010101010101010101010101020101000102010102020102010101010101010100010101010100010101010101020102010101010102000100010101000201010001010101010101010102010100020201010101010001010101020002020100020201020202020202010202020101010101010101000101010200010101010202000101000001010101020001010101010101030202020100010102010100010100020101010102020101010101020101020001010100"},
    {rdSystemGray, dtJarvisJudiceNinke, "000101010201010102010101010101010101010101020101000102010102020102010101010101010100010101010100010101010101020102010101010102000100010101000201010001020101010101010102010100020101010101010001010101020002020100020201020202020202010202020101010101010101000101010200010201010202000101000001010101020001010101010101030202020100010102010100010100020101010102020101020001020101020001010100"},
    {rdSystemGray, dtStevensonArce, "000101010201010102010101010101010101010101020101000202010102020102010101010101010100010101010100010101010001020103010101010102000101010101000202010001020101010101010102020100020100010101000001000101020002020100020201020202020202010201020101010101010101010102010200020201010202010100000001010101010101010101010101020201020101010101010100010100020101010102020101020001020101020101010100"},
    {rdSystemGray, dtBurkes, "000101010201010002010101010101010101010101020101000202000102020002010101010101010201010101010101000101010101020102010101010103000101010101000201010001010101010101010101010200020101010101010001000102020001020100020201010102020202010202020101010101010101010101010200010101010202010100000000010101020101010101010101030202020100010102000101010100020101000202020101020001020101020001010200"},
    {rdWeb, dtNearest, "003679083F7F0F4F871354751B5C7A0274145D964F813675075DA44F723A820A5E9C5B9E5D9D5D975D0D540957085608027B279C490F8533A9581A793D9C6406784F3EA55225A5792D027E5809865C325D2D0A7F804C2BA5804E2D14796D4931251A92816D5C643800A5A97E645D3F39A0A87986757F745A5761525D2C382C385D7B766D807B97939D9A03140D2B24362B5C5D7073A416263C575584AC9F0F3F9C2B5574A007334F75922A64756E083E879A3673A52A5C7638497C03386D9D25"},
    {rdWeb, dtFloydSteinberg, "005B7908647F0F4F871454761B5C7A267A3F889C56AB61753182CF4F975E830A5E9D5CC35E9D5DC15D0E7E10813280322D81529C74348B57AF7C3F79619D653078733EA57C26CF7A5808855E2DB15C335D5211A381522CA6A44E5238A46D4F312C3E93AC6D86643E25CFB07F8E5E6439A0AF9DAA7C8575857B61596351622C38877B7D73AAA09E94A4C4033E14312B3D2C5C817697A53A2C67577A85ACC4343F9C555675A02C337376BC31647B930863ACA0617AAB3087A0394F822D5C74C825"},
    {rdWeb, dtStucki, "00377908647F0F4F871354761B5C7A027A3F889C56AB3D752B88A54F973A822E5E9D5B9F5EC15DC15D0E7E348132802C27814C9D6E398557AF7C3F7A619D65309C4F3EA57C2CAC7F5808855E2DB15D33635234A381522CA6A44F5138A4734F312C3E99AC6D80645C2ACFAA7F885E633AA0A99DAA7C857B857B62596357622C3887817C6DAAA69894A4A0093E3731253D2C5C817697A53A2C61577A85ACA0343F9D2B5675A02C574FA0B62B6A7593093F88C4617AAB3163A0394F822D5C74C725"},
    {rdWeb, dtSierra, "00367908647F0F4F871354751B5C7A027A3F889C56AB3D753182A54F973B822E5E9D5C9F5EC15DC15D0E7F348132802C27814C9C6E338557AF7C3F7A619C65309D4F3EA57C2CAC7F5808855E2DB15D3363522FA981522CCA80722D38A4734F312B3E99AC6D8064382BCFAA7F885E633AA0A99DAA7C857B857B62596457622C3887827C6DAAA69894A4C4093E3731253D2C5C817697A53B2C60577A85ACA034409C2B5675A02B57737C982B6475932C3E88C4617AAB31629B394FA62D5C74A425"},
    {rdWeb, dtJarvisJudiceNinke, "00367908647F0F4F871354751B5C7A027A3F889C56AB3D753182A54F973B822E5E9D5C9F5EC15DC15D0E7E348132802C27814C9C6E338557AF7C3F7A619D65309D4F3EA57C2CAC7F5808855E2DAB5D3363522EA981522CA680732D38A4734F312B3E99AC6D80645C2ACFAA7F885E6339A0A99EAA7C857B857B62596357622C3887817C6DAAA69894A4A02D3E37312B3D2C5C817697A53A2C61577A85ACA034409C2B5675A02C57737CBC2B647593083E88C4617AAB31629A394F822D5C74C825"},
    {rdWeb, dtStevensonArce, "00367908647F0F4F871354751B5C7A027A3F879650AB3D752B5EA44F973A820A5E9D5C9F5E9D5DC1810E7E34810E7A2C26814C9D74398557AF7C3F7A619D65309D4F3EA57C2CAB795808855E2DAB5D33632E2EA380522CA6804F5138A4734F312B1A99AC6D81645C2ACFB07F885E6439A0A89DAB7C857B857B625964573E2C3887827C6DAAA69894A4A0273E373125372C5C817697A53A2C61577A85ACA033409D2B5675A02B574FA0982B647B932C3E88C4617AAB30869B394FA62D5C74A325"},
    {rdWeb, dtBurkes, "00377908647F0F4F871354761B5C7A027A3F88C056AB3D7B3182CF4F973B822E5E9D5C9E5EC1819D5D0E7E348132802C2D814C9D74348557AF7C3F7A619D653078733EA57C2CAC795808855E2DB15C33812E35A380522CA6A44F5138A4734F312B1A99AC6D81645C2AABAA7F885E6439A1A99DAA7C857B857B86586457622C3887817C6DAAA69894A4A0093E372B2B3D2C5D817697A53A2C617B7A85ACA0343F9C2B5675A02C33737C982B6A75932D3F88C4617AAB3186A1394FA62D5C74A325"},
};

TEST(DitherEngineTest, EveryKernelTermAndTheRoundingOfHalvesShowOnASpeckledPicture) {
    const TBitmap picture = SpeckledPicture();
    for (const auto& c : kSpeckled) {
        SCOPED_TRACE(testing::Message() << "palette " << int(c.palette) << ", dither " << int(c.dither));
        std::string hex;
        // The indices are read row by row, top row first, matching the order of the stored
        // strings.
        for (const auto& row : IndicesOf(ReduceColorDepth(picture, c.palette, c.dither, nullptr, 8)))
            for (int index : row) {
                char digits[4];
                // "%02X" writes uppercase hex padded to two digits, as the table does; the
                // four-char buffer holds both digits and the terminator, and no 8-bit index needs
                // more.
                std::snprintf(digits, sizeof digits, "%02X", index);
                hex += digits;
            }
        EXPECT_EQ(hex, c.indices);
    }
}

// A lookup that records the colours it is asked for and answers each with a
// colour off by a scripted error, so an engine's arithmetic shows directly.
class ScriptedLookup {
public:
    // The scripted errors are used in call order, one per Match call.
    explicit ScriptedLookup(std::vector<int> errors) : errors_(std::move(errors)) {}
    uint8_t Match(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) {
        asked.push_back(red);
        // Once the script runs out, every further call answers the exact colour, error 0.
        const int error = calls_ < errors_.size() ? errors_[calls_] : 0;
        ++calls_;
        // The answer is the asked colour minus the scripted error in all three channels, so
        // requested minus chosen is exactly that error; scripts keep the values within 0..255 for
        // the colours asked.
        chosen = {uint8_t(red - error), uint8_t(green - error), uint8_t(blue - error)};
        // Every call answers index 0; these tests look only at the colours asked, never at
        // indices.
        return 0;
    }
    std::vector<int> asked; // red of every call, in call order
    int ColorCount = 1;

private:
    // The scripted errors, read in call order by Match.
    std::vector<int> errors_;
    // Counts every Match call, including those past the end of the script.
    size_t calls_ = 0;
};

// Drives an engine over `rows` rows of `width` pixels of one gray value and
// records the column of every pixel in the order it was asked for.
template <class Engine>
std::vector<int> ScanOrder(Engine& engine, int width, int rows) {
    std::vector<int> columns;
    TRGBTriple chosen;
    for (int y = 0; y < rows; ++y) {
        // The column is read from the engine before each pixel, and the row ends as soon as it
        // leaves 0..width-1, in either direction.
        for (int x = engine.CurrentColumn; x >= 0 && x < width; x = engine.CurrentColumn) {
            columns.push_back(x);
            // One fixed gray everywhere, since only the order of the columns is recorded.
            engine.DitherPixel(100, 100, 100, chosen);
        }
        // NextRow is what starts the next row at its first column, which on a right-to-left row is
        // width - 1.
        engine.NextRow();
    }
    return columns;
}

TEST(DitherEngineTest, RowsAreScannedAlternatelyLeftToRightAndRightToLeft) {
    // Width 4, three rows: 0..3, then 3..0, then 0..3 again.
    const std::vector<int> serpentine = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3};
    // An empty script: every pixel is matched exactly, so no error is carried and the three
    // engines may share one lookup.
    ScriptedLookup lookup({});
    TDitherEngine<ScriptedLookup> nearest(4, lookup);
    EXPECT_EQ(ScanOrder(nearest, 4, 3), serpentine);
    TFloydSteinbergDitherer<ScriptedLookup> fs(4, lookup);
    EXPECT_EQ(ScanOrder(fs, 4, 3), serpentine);
    TSteveArcheDitherer<ScriptedLookup> sa(4, lookup);
    EXPECT_EQ(ScanOrder(sa, 4, 3), serpentine);
}

TEST(DitherEngineTest, FloydSteinbergDividesANegativeAccumulatedErrorTowardZero) {
    // Two pixels wide. Row 0 leaves error +1 at column 0 and -2 at column 1,
    // so column 1 of row 1 (the first pixel of that row, scanned right to left)
    // accumulates 1 + 5 * (-2) = -9 sixteenths: (-9 + 8) / 16 is 0, where
    // rounding down would give -1.
    ScriptedLookup lookup({+1, -2, 0, 0});
    // Two pixels a row, so row 1 starts at column 1 and reaches column 0 next.
    TFloydSteinbergDitherer<ScriptedLookup> engine(2, lookup);
    TRGBTriple chosen;
    engine.DitherPixel(100, 100, 100, chosen);
    engine.DitherPixel(100, 100, 100, chosen); // 7/16 of +1 rounds to 0
    engine.NextRow();
    // After NextRow the scan runs right to left, so the first pixel of row 1 is column 1.
    ASSERT_EQ(engine.CurrentColumn, 1);
    engine.DitherPixel(100, 100, 100, chosen);
    // Only three pixels are dithered, so the fourth scripted error is never used; the third red
    // stays 100 because -9 + 8 rounds to 0.
    EXPECT_EQ(lookup.asked, (std::vector<int>{100, 100, 100}));
}

TEST(DitherEngineTest, FloydSteinbergSharesOfTheRowAboveLandBesideAndBelow) {
    // Three pixels wide, row 0 (left to right) errors 0, +16, 0: of the +16,
    // row 1 gets 3/16 behind it (column 0), 5/16 below (column 1) and 1/16
    // ahead (column 2); row 1 is scanned right to left with no error of its own.
    ScriptedLookup lookup({0, 16, 0, 0, 0, 0});
    TFloydSteinbergDitherer<ScriptedLookup> engine(3, lookup);
    TRGBTriple chosen;
    // Row 0 left to right: column 1 is answered with error +16, which carries 7/16 of it, 7, to
    // column 2.
    for (int i = 0; i < 3; ++i) engine.DitherPixel(100, 100, 100, chosen);
    engine.NextRow();
    // Row 1 starts at column 2 and takes errors of 0 from the script, so only row 0's shares
    // change what it asks for.
    for (int i = 0; i < 3; ++i) engine.DitherPixel(100, 100, 100, chosen);
    // Row 0: 100, then 100 + (0 + 8)/16, then 100 + (7*16 + 8)/16 = 107.
    // Row 1 from the right: column 2 gets 1, column 1 gets 5, column 0 gets 3.
    EXPECT_EQ(lookup.asked, (std::vector<int>{100, 100, 107, 101, 105, 103}));
}

TEST(DitherEngineTest, AKernelTermBesideAOnePixelWidePictureIsDropped) {
    // Every row holds one pixel; only the terms straight below may reach it.
    // Expected: the one-pixel-wide part of dither_reference.py's output.
    const struct {
        DitherMethod dither;
        std::vector<int> indices;
    } cases[] = {
        {dtNearest, {0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {dtFloydSteinberg, {0, 0, 1, 0, 1, 1, 1, 1, 1}},
        {dtStucki, {0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {dtSierra, {0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {dtJarvisJudiceNinke, {0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {dtStevensonArce, {0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {dtBurkes, {0, 0, 0, 1, 0, 1, 1, 1, 1}},
    };
    // Nine rows of one pixel, grays 60, 80, ... 220, reduced to the two monochrome entries.
    const TBitmap column = Picture24(1, 9, [](int, int y) { return Gray(60 + 20 * y); });
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.dither));
        std::vector<int> indices;
        // Each row has exactly one index; at() fails loudly if a row came back empty.
        for (const auto& row : IndicesOf(ReduceColorDepth(column, rdMonochrome, c.dither, nullptr, 8)))
            indices.push_back(row.at(0));
        EXPECT_EQ(indices, c.indices);
    }
    // Floyd-Steinberg passes 5/16 straight down; the carried 7/16 and the
    // 3/16 and 1/16 beside it go nowhere.
    ScriptedLookup lookup({60, 0});
    TFloydSteinbergDitherer<ScriptedLookup> engine(1, lookup);
    TRGBTriple chosen;
    engine.DitherPixel(60, 60, 60, chosen);
    engine.NextRow();
    engine.DitherPixel(80, 80, 80, chosen);
    // 80 + (300 + 8) / 16 = 80 + 19 = 99: only the share straight below reaches the second row.
    EXPECT_EQ(lookup.asked, (std::vector<int>{60, 80 + (5 * 60 + 8) / 16}));
}

// Every pixel is itself an entry of the palette, so each is matched with no error and no engine
// has anything to spread: all must equal the nearest-colour result.
TEST(DitherEngineTest, APictureOfPaletteColoursGivesTheNearestIndicesWithEveryEngine) {
    // A fixed seed keeps both pictures the same on every run; std::mt19937 gives the same sequence
    // on every standard library.
    std::mt19937 random(7);
    const TBitmap web = Picture24(23, 17, [&](int, int) {
        // Each channel is one of 0, 51, ..., 255, the six levels of the web palette, so the colour
        // is a web entry.
        return RGB(uint8_t(random() % 6 * 51), uint8_t(random() % 6 * 51), uint8_t(random() % 6 * 51));
    });
    const TBitmap system = Picture24(23, 17, [&](int, int) {
        // A random entry of the 20-colour system palette.
        return ColorOf(MakeSystemPalette()[random() % 20]);
    });
    for (auto [picture, method] : {std::pair{&web, rdWeb}, std::pair{&system, rdSystem20}}) {
        // The nearest-colour indices are the baseline every dither method must reproduce.
        const auto nearest = IndicesOf(ReduceColorDepth(*picture, method, dtNearest, nullptr, 8));
        for (DitherMethod dither : kAllDithers) {
            SCOPED_TRACE(testing::Message() << "method " << int(method) << ", dither " << int(dither));
            EXPECT_EQ(IndicesOf(ReduceColorDepth(*picture, method, dither, nullptr, 8)), nearest);
        }
    }
}

// The lightest entry is gray 192, so every white pixel is matched there with error 255 - 192 = 63.
TEST(DitherEngineTest, WhiteOnAPaletteWithoutWhiteStaysAtTheLightestEntry) {
    // Every pixel leaves +63 of error; unclamped, the sums would wrap or pull
    // a later pixel past 255 to a darker entry.
    const std::vector<RGBQuad> noWhite = {QuadOf(Gray(0)), QuadOf(Gray(128)), QuadOf(Gray(192))};
    const TBitmap white = Filled24(13, 9, clWhite);
    for (DitherMethod dither : kAllDithers) {
        SCOPED_TRACE(int(dither));
        // rdCustom reduces to the three-entry palette passed by pointer.
        const TBitmap result = ReduceColorDepth(white, rdCustom, dither, &noWhite, 8);
        for (const auto& row : IndicesOf(result))
            for (int index : row) ASSERT_EQ(index, 2);
    }
}

TEST(DitherEngineTest, ASkippedPixelSpreadsNoErrorAndAbsorbsWhatReachedIt) {
    // Error +32 at column 0; column 1 is skipped; column 2 would have had
    // Stucki's 4/42 of it from two places back, and gets it, but nothing from
    // column 1. Floyd-Steinberg's 7/16 of the error stops at the skipped pixel.
    {
        // Stucki's far term from two columns back: (4 * 42 + 21) / 42 = 189 / 42 = 4, so column 2
        // asks for 104.
        ScriptedLookup lookup({42, 0});
        TStuckiDitherer<ScriptedLookup> engine(3, lookup);
        TRGBTriple chosen;
        engine.DitherPixel(100, 100, 100, chosen);
        // SkipPixel advances the column without asking the lookup, so the second scripted error
        // goes to column 2.
        engine.SkipPixel();
        engine.DitherPixel(100, 100, 100, chosen);
        EXPECT_EQ(lookup.asked, (std::vector<int>{100, 100 + (4 * 42 + 21) / 42}));
        // Three columns used on a left-to-right row leave CurrentColumn one past the end, 3, the
        // value that ends a row in ScanOrder.
        EXPECT_EQ(engine.CurrentColumn, 3);
    }
    {
        // Floyd-Steinberg would pass (7 * 32 + 8) / 16 = 14 to column 1; with column 1 skipped,
        // none of it moves on to column 2.
        ScriptedLookup lookup({32, 0});
        TFloydSteinbergDitherer<ScriptedLookup> engine(3, lookup);
        TRGBTriple chosen;
        engine.DitherPixel(100, 100, 100, chosen);
        engine.SkipPixel();
        engine.DitherPixel(100, 100, 100, chosen);
        EXPECT_EQ(lookup.asked, (std::vector<int>{100, 100}));
    }
}

} // namespace
} // namespace korbelt::reduction
