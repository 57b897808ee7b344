// Metafile pictures: Inkscape's WMF and EMF exports against Inkscape's own PNG of the
// same drawing, records that exporter does not write (built here byte by byte),
// sizes, drawing onto canvases, and what malformed files say.
#include "platform/Errors.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/Metafile.h"
#include "platform/picture/MetafilePlayer.h"
#include "platform/picture/Picture.h"
#include "platform/picture/QtImage.h"
#include "support/ErrorOf.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace korbelt;
using test::ErrorOf;

namespace {

const std::string kDir = "tests/data/formats/metafile/";

// Text needs the application's font database.
class MetafileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterStandardPictureFormats();
        if (QCoreApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "metafile-test";
        static char* argv[] = {name, nullptr};
        app_ = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    static QGuiApplication* app_;
};
QGuiApplication* MetafileTest::app_ = nullptr;

uint32_t PixelAt(const TBitmap& b, int x, int y) {
    uint32_t p = 0;
    b.ReadRowBGRA(y, x, 1, &p);
    return p;
}
int ChannelDiff(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16}) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}
uint32_t Rgb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

std::string Hex(uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "#%06x", v & 0xFFFFFF);
    return s;
}

TBitmap LoadReference(const std::string& png) {
    QImage image(QString::fromStdString(kDir + png));
    EXPECT_FALSE(image.isNull()) << png;
    // The references are opaque drawings; flatten onto white like the picture holder does.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    return FromQImage(flat);
}

struct Comparison {
    double offInterior = 0; // share of pixels away from edges off by more than 16 levels
    double offAll = 0;      // the same over every pixel, edges included
};

// Compares the overlapping part. A pixel counts as an edge when the reference's 3 x 3
// neighbourhood is not one colour: there anti-aliasing of two renderers may differ.
Comparison Compare(const TBitmap& got, const TBitmap& want) {
    const int w = std::min(got.Width(), want.Width()), h = std::min(got.Height(), want.Height());
    int interior = 0, interiorOff = 0, off = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t g = PixelAt(got, x, y), r = PixelAt(want, x, y);
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) {
                    const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
                    edge = ChannelDiff(PixelAt(want, nx, ny), r) > 16;
                }
            const bool bad = ChannelDiff(g, r) > 16;
            off += bad;
            if (!edge) {
                ++interior;
                interiorOff += bad;
            }
        }
    return {interior ? double(interiorOff) / interior : 1.0, double(off) / (w * h)};
}

// --- building metafiles by hand, for the records the exporter never writes ---

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
uint32_t ColorRef(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// A 96 dpi reference device, so one logical unit in the default mapping is one output pixel.
struct EmfBuilder {
    std::vector<uint8_t> records;
    int count = 0;
    void Rec(uint32_t type, std::vector<uint32_t> params, const std::vector<uint8_t>& tail = {}) {
        Put32(records, type);
        Put32(records, uint32_t(8 + 4 * params.size() + tail.size()));
        for (uint32_t p : params) Put32(records, p);
        records.insert(records.end(), tail.begin(), tail.end());
        ++count;
    }
    std::vector<uint8_t> Build(int32_t frameRight = 2646, int32_t frameBottom = 2646, uint32_t handles = 8) const {
        std::vector<uint8_t> out;
        Put32(out, 1);
        Put32(out, 108);
        for (int i = 0; i < 4; ++i) Put32(out, 0); // bounds
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, uint32_t(frameRight));
        Put32(out, uint32_t(frameBottom));
        Put32(out, 0x464D4520);
        Put32(out, 0x10000);
        Put32(out, uint32_t(108 + records.size() + 20));
        Put32(out, uint32_t(count + 2));
        Put16(out, handles);
        Put16(out, 0);
        Put32(out, 0); // description
        Put32(out, 0);
        Put32(out, 0); // palette entries
        Put32(out, 960); // device pixels ...
        Put32(out, 960);
        Put32(out, 254); // ... over millimetres: 96 dpi
        Put32(out, 254);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 254000);
        Put32(out, 254000);
        out.insert(out.end(), records.begin(), records.end());
        for (uint32_t v : {14u, 20u, 0u, 0u, 20u}) Put32(out, v); // end record
        return out;
    }
};

// An EMF frame side in hundredths of a millimetre for `px` pixels at 96 dpi.
int32_t FrameUnits(int px) { return int32_t(std::lround(px * 2540.0 / 96)); }

enum : uint32_t {
    EMR_POLYGON = 3, EMR_POLYLINE16 = 87, EMR_EXTSELECTCLIPRGN = 75, EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18, EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43,
    EMR_PIE = 47, EMR_INTERSECTCLIPRECT = 30, EMR_EXCLUDECLIPRECT = 29, EMR_STRETCHDIBITS = 81,
    EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84,
};
constexpr uint32_t kNullPen = 0x80000008, kNullBrush = 0x80000005;

void SolidBrush(EmfBuilder& e, uint32_t handle, uint32_t colour) {
    e.Rec(EMR_CREATEBRUSHINDIRECT, {handle, 0, colour, 0});
    e.Rec(EMR_SELECTOBJECT, {handle});
}
void Rect(EmfBuilder& e, int l, int t, int r, int b) {
    e.Rec(EMR_RECTANGLE, {uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)});
}

// 2 x 2 pixels, 24 bits, stored bottom row first: top red, green; bottom blue, white.
std::vector<uint8_t> Dib2x2Header() {
    std::vector<uint8_t> v;
    for (uint32_t x : {40u, 2u, 2u}) Put32(v, x);
    Put16(v, 1);
    Put16(v, 24);
    for (int i = 0; i < 6; ++i) Put32(v, 0);
    return v;
}
std::vector<uint8_t> Dib2x2Rows() {
    return {255, 0, 0, 255, 255, 255, 0, 0, // bottom: blue, white, padding
            0, 0, 255, 0, 255, 0, 0, 0};    // top: red, green, padding
}

struct Probe {
    int x, y;
    uint32_t colour;
};

// Renders at the picture's size onto grey, so untouched pixels are told apart from white.
TBitmap RenderOnGrey(const std::vector<uint8_t>& bytes) {
    TMetafile m;
    m.LoadFromBytes(bytes.data(), bytes.size());
    TBitmap out(m.Width(), m.Height(), PixelFormat::pf24bit);
    TBitmapCanvas canvas(out);
    canvas.BrushColor = TColor(0x808080);
    canvas.FillRect({0, 0, out.Width(), out.Height()});
    canvas.Draw(0, 0, m);
    return out;
}

const uint32_t kGrey = Rgb(128, 128, 128), kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255),
               kWhite = Rgb(255, 255, 255);

} // namespace

TEST_F(MetafileTest, InkscapeExportsMatchInkscapesPicture) {
    RegisterStandardPictureFormats();
    // The same drawings: shapes with curves, a hole, a rotation and an embedded picture;
    // and text in two faces. Edges are left aside: two anti-aliasing renderers differ there.
    struct Case {
        const char* file;
        const char* reference;
        double maxInterior, maxAll;
    } cases[] = {
        {"shapes.emf", "shapes.png", 0.02, 0.08},
        {"shapes.wmf", "shapes.png", 0.02, 0.08},
        {"text.emf", "text.png", 0.02, 0.08},
        {"text.wmf", "text.png", 0.02, 0.08},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TPicture picture;
        picture.LoadFromFile(kDir + c.file);
        ASSERT_NE(dynamic_cast<TMetafile*>(picture.Graphic()), nullptr);
        const TBitmap got = picture.ToBitmap();
        const TBitmap want = LoadReference(c.reference);
        const Comparison r = Compare(got, want);
        EXPECT_LE(r.offInterior, c.maxInterior);
        EXPECT_LE(r.offAll, c.maxAll);
    }
}

TEST_F(MetafileTest, SizesAreTheFrameAt96Dpi) {
    // Inkscape rounds an EMF frame up to whole millimetres: 42.99 x 31.99 mm for the 160 x 120 page.
    struct FileCase {
        const char* file;
        int width, height;
        bool enhanced;
    } files[] = {{"shapes.emf", 162, 121, true}, {"shapes.wmf", 160, 120, false},
                 {"text.emf", 200, 83, true},    {"text.wmf", 200, 80, false}};
    for (const auto& c : files) {
        TMetafile m;
        m.LoadFromFile(kDir + c.file);
        EXPECT_EQ(m.Width(), c.width) << c.file;
        EXPECT_EQ(m.Height(), c.height) << c.file;
        EXPECT_EQ(m.Enhanced(), c.enhanced) << c.file;
    }
    // EMF frames in hundredths of a millimetre: 2540 is one inch, 96 pixels.
    struct EmfCase {
        int32_t right, bottom;
        int width, height;
    } emfs[] = {{2540, 1270, 96, 48}, {5080, 254, 192, 10}, {10, 10, 1, 1}};
    for (const auto& c : emfs) {
        const auto bytes = EmfBuilder{}.Build(c.right, c.bottom);
        TMetafile m;
        m.LoadFromBytes(bytes.data(), bytes.size());
        EXPECT_EQ(m.Width(), c.width) << c.right;
        EXPECT_EQ(m.Height(), c.height) << c.bottom;
    }
}

namespace {

std::vector<uint8_t> Wmf(int16_t right, int16_t bottom, uint16_t inch, const std::vector<std::vector<uint16_t>>& recs,
                         bool placeable = true) {
    std::vector<uint8_t> out;
    if (placeable) {
        std::vector<uint16_t> words = {0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(right), uint16_t(bottom), inch, 0, 0};
        uint16_t sum = 0;
        for (uint16_t w : words) sum ^= w;
        for (uint16_t w : words) Put16(out, w);
        Put16(out, sum);
    }
    size_t words = 9 + 3;
    for (const auto& r : recs) words += 3 + r.size() - 1;
    for (uint16_t w : {1, 9, 0x300}) Put16(out, w);
    Put32(out, uint32_t(words));
    Put16(out, 4);
    Put32(out, 64);
    Put16(out, 0);
    for (const auto& r : recs) { // function, then parameters
        Put32(out, uint32_t(3 + r.size() - 1));
        for (uint16_t w : r) Put16(out, w);
    }
    Put32(out, 3);
    Put16(out, 0);
    return out;
}

} // namespace

TEST_F(MetafileTest, WindowsMetafileSizesFollowThePlaceableHeaderOrTheWindow) {
    struct Case {
        std::vector<uint8_t> bytes;
        int width, height;
    } cases[] = {
        {Wmf(1440, 720, 1440, {}), 96, 48},                                         // twips
        {Wmf(300, 100, 96, {}), 300, 100},                                          // pixels
        {Wmf(0, 0, 0, {{0x020C, 200, 300}, {0x020B, 10, 20}}, false), 300, 200},  // plain: the window
    };
    for (const auto& c : cases) {
        TMetafile m;
        m.LoadFromBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(m.Width(), c.width);
        EXPECT_EQ(m.Height(), c.height);
    }
}

TEST_F(MetafileTest, APlainWindowsMetafileDrawsLikeItsPlaceableForm) {
    // The same file without its 22-byte placeable header: the window gives the frame.
    TMetafile placeable, plain;
    placeable.LoadFromFile(kDir + "shapes.wmf");
    std::vector<uint8_t> bytes;
    placeable.SaveToBytes(bytes);
    bytes.erase(bytes.begin(), bytes.begin() + 22);
    plain.LoadFromBytes(bytes.data(), bytes.size());
    EXPECT_EQ(plain.Width(), 1999); // the window Inkscape sets, in its 1200-per-inch units
    TBitmap a(160, 120, PixelFormat::pf24bit), b(160, 120, PixelFormat::pf24bit);
    TBitmapCanvas ca(a), cb(b);
    ca.StretchDraw({0, 0, 160, 120}, placeable);
    cb.StretchDraw({0, 0, 160, 120}, plain);
    EXPECT_LE(Compare(b, a).offAll, 0.005);
}

TEST_F(MetafileTest, TextIsDrawnWhereTheTextIs) {
    // "Korbelt" in dark blue along y 14..32 from x 10; "pictures" in dark red along y 50..66.
    for (const char* file : {"text.emf", "text.wmf"}) {
        SCOPED_TRACE(file);
        TPicture picture;
        picture.LoadFromFile(kDir + file);
        const TBitmap got = picture.ToBitmap(), want = LoadReference("text.png");
        auto ink = [](const TBitmap& b, int x0, int y0, int x1, int y1, uint32_t colour) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) n += ChannelDiff(PixelAt(b, x, y), colour) < 60;
            return n;
        };
        const uint32_t blue = Rgb(0x10, 0x30, 0xA0), red = Rgb(0xA0, 0x10, 0x10);
        const int blueGot = ink(got, 0, 8, 145, 40, blue), blueWant = ink(want, 0, 8, 145, 40, blue);
        const int redGot = ink(got, 0, 44, 145, 76, red), redWant = ink(want, 0, 44, 145, 76, red);
        EXPECT_GT(blueWant, 200);
        EXPECT_GT(redWant, 150);
        // About as much ink as the reference: the right size and weight, not a blot or a hairline.
        EXPECT_NEAR(blueGot, blueWant, blueWant * 0.3);
        EXPECT_NEAR(redGot, redWant, redWant * 0.3);
        // Nothing of either colour in the other line's band.
        EXPECT_EQ(ink(got, 0, 44, 145, 76, blue), 0);
        EXPECT_EQ(ink(got, 0, 8, 145, 40, red), 0);
    }
}

TEST_F(MetafileTest, DrawsAtAnySizeAndMirrored) {
    // Points well inside the shapes of shapes.svg, in page pixels, with their colours.
    const Probe probes[] = {
        {28, 22, Rgb(0xD0, 0x20, 0x20)},  // rectangle
        {78, 22, Rgb(0x20, 0x80, 0xD0)},  // rounded rectangle
        {130, 22, Rgb(0x30, 0xA0, 0x40)}, // ellipse
        {30, 72, Rgb(0xF0, 0xC0, 0x20)},  // star
        {130, 75, Rgb(0xF4, 0xF0, 0xE0)}, // the hole in the even-odd path shows the ground
        {116, 58, Rgb(0xE0, 0x60, 0x10)}, // the path around it
        {12, 104, Rgb(200, 30, 30)},      // embedded picture: its top-left quarter
        {20, 112, Rgb(240, 200, 20)},     // and its bottom-right quarter
        {150, 112, Rgb(0xF4, 0xF0, 0xE0)},
    };
    for (const char* file : {"shapes.emf", "shapes.wmf"}) {
        TMetafile m;
        m.LoadFromFile(kDir + file);
        // Three times as wide and twice as high; page pixels are frame pixels at 96 dpi.
        const int w = int(std::lround(m.Width() * 3)), h = int(std::lround(m.Height() * 2));
        struct Target {
            const char* name;
            TRect rect;
            bool mirrored;
        } targets[] = {{"stretched", {10, 5, 10 + w, 5 + h}, false}, {"mirrored", {10 + w, 5, 10, 5 + h}, true}};
        for (const auto& t : targets) {
            TBitmap out(w + 20, h + 10, PixelFormat::pf24bit);
            TBitmapCanvas canvas(out);
            canvas.BrushColor = TColor(0x808080);
            canvas.FillRect({0, 0, out.Width(), out.Height()});
            canvas.StretchDraw(t.rect, m);
            for (const auto& p : probes) {
                const int x = t.mirrored ? 10 + w - 1 - p.x * 3 : 10 + p.x * 3, y = 5 + p.y * 2;
                EXPECT_LE(ChannelDiff(PixelAt(out, x, y), p.colour), 24)
                    << file << " " << t.name << " at " << p.x << "," << p.y << ": " << Hex(PixelAt(out, x, y));
            }
            // Outside the target the canvas is untouched.
            EXPECT_EQ(PixelAt(out, 2, 2), kGrey) << file << " " << t.name;
            EXPECT_EQ(PixelAt(out, out.Width() - 3, out.Height() - 3), kGrey) << file << " " << t.name;
        }
    }
}

TEST_F(MetafileTest, RecordsBeyondTheExportersOwn) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<Probe> probes;
    };
    std::vector<Case> cases;
    { // A brush kept by SaveDC comes back with RestoreDC; a null pen and brush draw nothing.
        EmfBuilder e;
        e.Rec(EMR_SELECTOBJECT, {kNullPen});
        SolidBrush(e, 1, ColorRef(0, 0, 255));
        e.Rec(EMR_SAVEDC, {});
        SolidBrush(e, 2, ColorRef(255, 0, 0));
        e.Rec(EMR_RESTOREDC, {uint32_t(-1)});
        Rect(e, 10, 10, 40, 40);
        e.Rec(EMR_SELECTOBJECT, {kNullBrush});
        Rect(e, 50, 10, 90, 40);
        cases.push_back({"saved state", e.Build(), {{25, 25, kBlue}, {70, 25, kGrey}}});
    }
    { // The window and viewport: a 10 x 10 window onto 100 x 100 pixels.
        EmfBuilder e;
        e.Rec(EMR_SELECTOBJECT, {kNullPen});
        e.Rec(EMR_SETMAPMODE, {8});
        e.Rec(EMR_SETWINDOWORGEX, {5, 5});
        e.Rec(EMR_SETWINDOWEXTEX, {10, 10});
        e.Rec(EMR_SETVIEWPORTEXTEX, {100, 100});
        SolidBrush(e, 1, ColorRef(0, 255, 0));
        Rect(e, 5, 5, 7, 7); // pixels 0..20
        cases.push_back({"mapping", e.Build(), {{10, 10, kGreen}, {30, 30, kGrey}}});
    }
    { // A world transform: scale by 2, then move 50 to the right.
        EmfBuilder e;
        e.Rec(EMR_SELECTOBJECT, {kNullPen});
        e.Rec(EMR_MODIFYWORLDTRANSFORM, {FloatBits(2), 0, 0, FloatBits(2), FloatBits(50), 0, 4});
        SolidBrush(e, 1, ColorRef(255, 0, 0));
        Rect(e, 0, 0, 10, 10); // pixels 50..70
        cases.push_back({"world transform", e.Build(), {{60, 10, kRed}, {5, 5, kGrey}, {75, 10, kGrey}}});
    }
    { // Clipping: intersect, then cut a hole.
        EmfBuilder e;
        e.Rec(EMR_SELECTOBJECT, {kNullPen});
        e.Rec(EMR_INTERSECTCLIPRECT, {20, 20, 80, 80});
        e.Rec(EMR_EXCLUDECLIPRECT, {40, 40, 60, 60});
        SolidBrush(e, 1, ColorRef(0, 0, 255));
        Rect(e, 0, 0, 100, 100);
        cases.push_back({"clipping", e.Build(), {{30, 30, kBlue}, {10, 10, kGrey}, {50, 50, kGrey}, {90, 50, kGrey}}});
    }
    { // A pie from 3 o'clock counter-clockwise to 12 o'clock: the upper right quarter.
        EmfBuilder e;
        e.Rec(EMR_SELECTOBJECT, {kNullPen});
        SolidBrush(e, 1, ColorRef(255, 0, 0));
        e.Rec(EMR_PIE, {10, 10, 90, 90, 90, 50, 50, 10});
        cases.push_back({"pie", e.Build(), {{65, 35, kRed}, {35, 35, kGrey}, {65, 65, kGrey}, {35, 65, kGrey}}});
    }
    { // A hatched brush over a transparent background: lines and gaps, nothing else.
        EmfBuilder e;
        e.Rec(EMR_SELECTOBJECT, {kNullPen});
        e.Rec(EMR_SETBKMODE, {1});
        e.Rec(EMR_CREATEBRUSHINDIRECT, {1, 2, ColorRef(0, 0, 255), 4}); // cross hatch
        e.Rec(EMR_SELECTOBJECT, {1});
        Rect(e, 0, 0, 100, 100);
        cases.push_back({"hatch", e.Build(), {}});
    }
    { // A 2 x 2 bitmap stretched over 80 x 80 pixels: rows are stored bottom up.
        EmfBuilder e;
        const auto header = Dib2x2Header(), rows = Dib2x2Rows();
        std::vector<uint8_t> tail = header;
        tail.insert(tail.end(), rows.begin(), rows.end());
        // bounds, dest x y, src x y w h, offBmi cbBmi offBits cbBits, usage, rop, dest w h
        e.Rec(EMR_STRETCHDIBITS, {0, 0, 0, 0, 10, 10, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0x00CC0020, 80, 80}, tail);
        cases.push_back({"bitmap", e.Build(), {{20, 20, kRed}, {70, 20, kGreen}, {20, 70, kBlue}, {70, 70, kWhite}}});
    }
    { // The older format: a rectangle and an ellipse in a window of 200 units onto 100 pixels.
        cases.push_back({"windows metafile",
                         Wmf(200, 200, 192,
                             {{0x02FA, 5, 0, 0, 0, 0},                // null pen
                              {0x012D, 0},                            // select it
                              {0x02FC, 0, 0x00FF, 0x0000, 0},         // red brush
                              {0x012D, 1},                            // select it
                              {0x041B, 80, 80, 0, 0},                 // rectangle 0..80 (bottom, right, top, left)
                              {0x01F0, 1},                            // delete the brush
                              {0x02FC, 0, 0xFF00, 0x0000, 0},         // a green brush takes the free slot
                              {0x012D, 1},                            // select it
                              {0x0418, 200, 200, 120, 120}}),         // ellipse 120..200
                         {{20, 20, kRed}, {80, 80, kGreen}, {50, 20, kGrey}}});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap out = RenderOnGrey(c.bytes);
        ASSERT_EQ(out.Width(), 100);
        for (const auto& p : c.probes)
            EXPECT_LE(ChannelDiff(PixelAt(out, p.x, p.y), p.colour), 8)
                << "at " << p.x << "," << p.y << ": " << Hex(PixelAt(out, p.x, p.y));
        if (std::string(c.name) == "hatch") {
            int blue = 0, grey = 0, other = 0;
            for (int y = 10; y < 90; ++y)
                for (int x = 10; x < 90; ++x) {
                    const uint32_t p = PixelAt(out, x, y);
                    if (ChannelDiff(p, kBlue) < 40) ++blue;
                    else if (p == kGrey) ++grey;
                    else ++other;
                }
            EXPECT_GT(blue, 6400 / 8);
            EXPECT_GT(grey, 6400 / 2);
        }
    }
}

TEST_F(MetafileTest, EscapementTurnsTextAndTheBackgroundModeBoxesIt) {
    // "HHHH" in red, 20 units high, from (50, 90): turned a quarter counter-clockwise it runs
    // upwards with the glyphs to the left of x = 50; level and opaque it sits on a white box.
    auto build = [](int escapement, uint32_t bkMode) {
        EmfBuilder e;
        std::vector<uint32_t> font = {1, uint32_t(-20), 0, uint32_t(escapement), uint32_t(escapement), 700, 0, 0};
        std::vector<uint8_t> face(64, 0);
        const char name[] = "DejaVu Sans";
        for (size_t i = 0; i + 1 < sizeof name; ++i) face[2 * i] = uint8_t(name[i]);
        e.Rec(EMR_EXTCREATEFONTINDIRECTW, font, face);
        e.Rec(EMR_SELECTOBJECT, {1});
        e.Rec(EMR_SETTEXTCOLOR, {ColorRef(255, 0, 0)});
        e.Rec(EMR_SETBKMODE, {bkMode});
        e.Rec(EMR_SETTEXTALIGN, {24}); // the reference point is on the baseline
        std::vector<uint8_t> text;
        for (char c : std::string("HHHH")) Put16(text, uint8_t(c));
        // bounds, graphics mode, scales, reference point, characters, string offset, options, rectangle, no spacing
        e.Rec(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 50, 90, 4, 76, 0, 0, 0, 0, 0, 0}, text);
        return RenderOnGrey(e.Build());
    };
    auto count = [](const TBitmap& b, int x0, int y0, int x1, int y1, uint32_t colour, int tolerance) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += ChannelDiff(PixelAt(b, x, y), colour) <= tolerance;
        return n;
    };
    const TBitmap turned = build(900, 1);
    EXPECT_GT(count(turned, 30, 20, 51, 91, kRed, 60), 60);
    EXPECT_EQ(count(turned, 0, 0, 100, 100, kRed, 60), count(turned, 30, 20, 51, 91, kRed, 60));
    EXPECT_EQ(count(turned, 0, 0, 100, 100, kWhite, 0), 0);

    const TBitmap level = build(0, 2);
    EXPECT_GT(count(level, 50, 70, 100, 91, kRed, 60), 60);
    EXPECT_EQ(count(level, 30, 0, 49, 100, kRed, 60), 0);
    // The opaque background fills the text's cell around the glyphs.
    EXPECT_GT(count(level, 50, 68, 100, 95, kWhite, 0), 100);
    EXPECT_EQ(count(level, 0, 0, 100, 60, kWhite, 0), 0);
}

TEST_F(MetafileTest, ADrawingBiggerThanTheCanvasPaintsOnlyWhatShows) {
    TMetafile m;
    m.LoadFromFile(kDir + "shapes.emf");
    TBitmap out(40, 30, PixelFormat::pf24bit);
    TBitmapCanvas canvas(out);
    // 100 000 x 75 000 pixels would not fit in memory; the 40 x 30 that show do.
    EXPECT_EQ(ErrorOf([&] { canvas.StretchDraw({-50000, -37500, 50000, 37500}, m); }), test::kNoError);
    // The canvas shows the middle of the page: the ground or the zigzag, not the canvas's black.
    EXPECT_NE(PixelAt(out, 20, 15), Rgb(0, 0, 0));
}

TEST_F(MetafileTest, MalformedFilesSayWhatIsWrong) {
    EmfBuilder one;
    one.Rec(EMR_RECTANGLE, {0, 0, 10, 10});
    const auto emf = one.Build();
    auto patched = [](std::vector<uint8_t> v, size_t at, uint32_t value) {
        v[at] = uint8_t(value), v[at + 1] = uint8_t(value >> 8), v[at + 2] = uint8_t(value >> 16),
        v[at + 3] = uint8_t(value >> 24);
        return v;
    };
    const auto wmf = Wmf(100, 100, 96, {{0x041B, 10, 10, 0, 0}});
    auto cut = [](std::vector<uint8_t> v, size_t n) {
        v.resize(n);
        return v;
    };
    const std::string bad = "Metafile image is not valid: ";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"empty", {}, bad + "the header is truncated"},
        {"EMF header cut short", cut(emf, 60), bad + "the header is truncated"},
        {"EMF header size too small", patched(emf, 4, 40), bad + "the header's size of 40 bytes is wrong"},
        {"EMF without its signature", patched(emf, 40, 0), bad + "this is not an enhanced metafile"},
        {"EMF empty frame", patched(emf, 32, 0), bad + "the picture frame is empty"},
        {"EMF record size below its header", patched(emf, 108 + 4, 4), bad + "record 1 at byte 108 has a size of 4 bytes"},
        {"EMF record size not whole words", patched(emf, 108 + 4, 26), bad + "record 1 at byte 108 has a size of 26 bytes"},
        {"EMF record beyond the data", patched(emf, 108 + 4, 4000), bad + "record 1 at byte 108 runs past the end of the data"},
        {"EMF record cut short", cut(emf, 108 + 4), bad + "record 1 at byte 108 is truncated"},
        {"WMF placeable header cut short", cut(wmf, 12), bad + "the header is truncated"},
        {"WMF standard header cut short", cut(wmf, 30), bad + "the header is truncated"},
        {"WMF no units per inch", patched(wmf, 14, 0), bad + "the header gives no units per inch"},
        {"WMF empty frame", patched(wmf, 10, 0), bad + "the picture frame is empty"},
        {"WMF wrong header", patched(wmf, 22, 0x00050003), bad + "this is not a Windows metafile"},
        {"WMF record size zero", patched(wmf, 40, 0), bad + "record 1 at byte 40 has a size of 0 words"},
        {"WMF record beyond the data", patched(wmf, 40, 500), bad + "record 1 at byte 40 runs past the end of the data"},
        {"plain WMF without a window", cut(Wmf(0, 0, 0, {{0x041B, 10, 10, 0, 0}}, false), 18 + 14 + 6),
         bad + "the picture has no placeable header and sets no window, so its size is unknown"},
        {"neither format", std::vector<uint8_t>(64, 'x'), bad + "this is neither a Windows nor an enhanced metafile"},
    };
    for (const auto& c : cases) {
        TMetafile m;
        EXPECT_EQ(ErrorOf([&] { m.LoadFromBytes(c.bytes.data(), c.bytes.size()); }), c.message) << c.name;
        EXPECT_TRUE(m.Empty()) << c.name;
    }
    // A picture that fails to load leaves the one already held.
    TPicture picture;
    RegisterStandardPictureFormats();
    picture.LoadFromFile(kDir + "shapes.emf");
    const std::string broken = (std::filesystem::temp_directory_path() / "korbelt-broken.wmf").string();
    WriteWholeFile(broken, cut(wmf, 30));
    EXPECT_EQ(ErrorOf([&] { picture.LoadFromFile(broken); }), bad + "the header is truncated");
    std::filesystem::remove(broken);
    EXPECT_EQ(picture.Width(), 162);
}

TEST_F(MetafileTest, CopiesShareTheRecordsAndSaveTheFileUnchanged) {
    TMetafile m;
    m.LoadFromFile(kDir + "text.wmf");
    TMetafile copy;
    copy.Assign(&m);
    std::vector<uint8_t> saved;
    copy.SaveToBytes(saved);
    EXPECT_EQ(saved, ReadWholeFile(kDir + "text.wmf"));
    EXPECT_EQ(copy.Width(), m.Width());
    TBitmap bitmap;
    EXPECT_EQ(ErrorOf([&] { copy.Assign(&bitmap); }), "Cannot assign a TBitmap to a TMetafile");
}

TEST_F(MetafileTest, FramesPastTheSideLimitAreDrawnScaledDownAndSaySo) {
    // The frame is a page size the file chooses; 60 bytes can name 16383 x 16383 pixels.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int frameWidth, frameHeight, width, height;
    } cases[] = {
        {"square", EmfBuilder{}.Build(FrameUnits(16383), FrameUnits(16383)), 16383, 16383, 4096, 4096},
        {"wide", EmfBuilder{}.Build(FrameUnits(8192), FrameUnits(2048)), 8192, 2048, 4096, 1024},
        {"a sliver keeps a row", EmfBuilder{}.Build(0x7FFFFFFF, 2646), 81164736, 100, 4096, 1},
        {"WMF in inches", Wmf(32000, 100, 1, {}), 3072000, 9600, 4096, 13},
        {"at the limit", EmfBuilder{}.Build(FrameUnits(4096), FrameUnits(300)), 4096, 300, 4096, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMetafile m;
        m.LoadFromBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(m.FrameWidth(), c.frameWidth);
        EXPECT_EQ(m.FrameHeight(), c.frameHeight);
        EXPECT_EQ(m.Width(), c.width);
        EXPECT_EQ(m.Height(), c.height);
        const bool scaled = c.width != c.frameWidth;
        EXPECT_EQ(m.ScaledDown(), scaled);
        EXPECT_EQ(m.LoadNote(), scaled ? Format("drawn at %d x %d pixels, scaled down from its frame of %d x %d pixels",
                                                c.width, c.height, c.frameWidth, c.frameHeight)
                                       : "");
        // A copy keeps what it says.
        TMetafile copy;
        copy.Assign(&m);
        EXPECT_EQ(copy.LoadNote(), m.LoadNote());
    }
    // The drawing itself shrinks with the frame: red over the right half of 8192 x 2048.
    EmfBuilder e;
    e.Rec(EMR_SELECTOBJECT, {kNullPen});
    SolidBrush(e, 1, ColorRef(255, 0, 0));
    Rect(e, 4096, 0, 8192, 2048);
    const auto bytes = e.Build(FrameUnits(8192), FrameUnits(2048));
    TMetafile m;
    m.LoadFromBytes(bytes.data(), bytes.size());
    const TBitmap frame = CopyToBitmap(m); // as a frame is made of it
    ASSERT_EQ(frame.Width(), 4096);
    ASSERT_EQ(frame.Height(), 1024);
    EXPECT_EQ(PixelAt(frame, 3000, 500), kRed);
    EXPECT_EQ(PixelAt(frame, 1000, 500), kWhite);
}

namespace {

// A region of `count` one-unit-high stripes two units apart (5 path elements each).
std::vector<uint32_t> StripesRegion(uint32_t mode, int count) {
    std::vector<uint32_t> region = {32, 1, uint32_t(count), uint32_t(16 * count), 0, 0, 1000, 1000};
    for (int k = 0; k < count; ++k)
        for (int v : {0, 2 * k, 1000, 2 * k + 1}) region.push_back(uint32_t(v));
    std::vector<uint32_t> params = {uint32_t(4 * region.size()), mode};
    params.insert(params.end(), region.begin(), region.end());
    return params;
}

// A 4096 x 4096 run-length bitmap whose rows are one end-of-bitmap code, drawn onto one pixel.
void HugeBitmapOntoOnePixel(EmfBuilder& e) {
    std::vector<uint8_t> tail;
    for (uint32_t v : {40u, 4096u, 4096u}) Put32(tail, v);
    Put16(tail, 1);
    Put16(tail, 8);
    for (uint32_t v : {1u, 2u, 0u, 0u, 2u, 0u, 0x000000FFu, 0x0000FF00u}) Put32(tail, v); // RLE8, two colours
    const uint32_t infoSize = uint32_t(tail.size());
    tail.insert(tail.end(), {0, 1, 0, 0});
    // bounds, dest x y, src x y w h, offBmi cbBmi offBits cbBits, usage, rop, dest w h
    e.Rec(EMR_STRETCHDIBITS,
          {0, 0, 0, 0, 0, 0, 0, 0, 4096, 4096, 80, infoSize, 80 + infoSize, 4, 0, 0x00CC0020, 1, 1}, tail);
}

} // namespace

TEST_F(MetafileTest, FilesAskingForMoreWorkThanTheBudgetAreRefusedWhenRead) {
    using namespace metafile;
    const std::string tooComplex = "Metafile image is too complex: ";
    const int32_t side4096 = FrameUnits(4096);
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> build;
        std::string message; // empty: the file is within the budget
    } cases[] = {
        {"records at the limit",
         [] {
             EmfBuilder e;
             for (uint64_t i = 0; i < kMaxMetafileRecords; ++i) e.Rec(EMR_SETBKMODE, {1});
             return e.Build();
         },
         ""},
        {"one record more",
         [] {
             EmfBuilder e;
             for (uint64_t i = 0; i <= kMaxMetafileRecords; ++i) e.Rec(EMR_SETBKMODE, {1});
             return e.Build();
         },
         tooComplex + "it has more than 1048576 records"},
        {"points", // lines of 16384 points, all on one spot, without a pen
         [] {
             EmfBuilder e;
             e.Rec(EMR_SELECTOBJECT, {kNullPen});
             const uint32_t each = 16384;
             for (uint64_t i = 0; i <= kMaxMetafilePoints / each; ++i)
                 e.Rec(EMR_POLYLINE16, {0, 0, 0, 0, each}, std::vector<uint8_t>(4 * each, 0));
             return e.Build();
         },
         tooComplex + "its shapes have more than 8388608 points"},
        {"bitmaps each drawn onto one pixel",
         [] {
             EmfBuilder e;
             for (int64_t i = 0; i <= kMaxMetafileDecodedPixels / (4096 * 4096); ++i) HugeBitmapOntoOnePixel(e);
             return e.Build();
         },
         tooComplex + "its bitmaps have more than 134217728 pixels in all"},
        {"one clip operation on two large regions",
         [] {
             EmfBuilder e;
             e.Rec(EMR_EXTSELECTCLIPRGN, StripesRegion(5, 120)); // copy
             e.Rec(EMR_EXTSELECTCLIPRGN, StripesRegion(3, 120)); // exclusive or
             return e.Build();
         },
         tooComplex + "it combines clip regions of 600 and 600 path elements"},
        {"many clip operations",
         [] {
             EmfBuilder e;
             for (uint64_t i = 0; i <= kMaxMetafileClipElements / 505; ++i) {
                 e.Rec(EMR_EXTSELECTCLIPRGN, StripesRegion(5, 1));   // one stripe
                 e.Rec(EMR_EXTSELECTCLIPRGN, StripesRegion(1, 100)); // and a hundred
             }
             return e.Build();
         },
         tooComplex + "its clip regions take more than 1048576 path elements in all"},
        {"a polygon of 16000 points all over the frame",
         [side4096] {
             EmfBuilder e;
             SolidBrush(e, 1, ColorRef(0, 0, 255));
             std::vector<uint32_t> polygon = {0, 0, 0, 0, 16000};
             std::mt19937 random(7);
             for (int i = 0; i < 2 * 16000; ++i) polygon.push_back(random() % 4096);
             e.Rec(EMR_POLYGON, polygon);
             return e.Build(side4096, side4096);
         },
         tooComplex + "its shapes would take too long to draw"},
        {"a hundred fills of the whole frame",
         [side4096] {
             EmfBuilder e;
             e.Rec(EMR_SELECTOBJECT, {kNullPen});
             for (int i = 0; i < 100; ++i) Rect(e, 0, 0, 4096, 4096);
             return e.Build(side4096, side4096);
         },
         ""},
        {"three hundred",
         [side4096] {
             EmfBuilder e;
             e.Rec(EMR_SELECTOBJECT, {kNullPen});
             for (int i = 0; i < 300; ++i) Rect(e, 0, 0, 4096, 4096);
             return e.Build(side4096, side4096);
         },
         tooComplex + "its shapes would take too long to draw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.build();
        TMetafile m;
        const std::string error = ErrorOf([&] { m.LoadFromBytes(bytes.data(), bytes.size()); });
        EXPECT_EQ(error, c.message.empty() ? test::kNoError : c.message);
        EXPECT_EQ(m.Empty(), !c.message.empty());
    }
}

TEST(MetafileObjectTable, NewObjectsTakeTheLowestFreeSlotAtABoundedCost) {
    using metafile::ObjectTable;
    ObjectTable table;
    table.Reserve(4);
    size_t adds = 0;
    auto add = [&] {
        ++adds;
        return table.AddAtLowestFree(metafile::GdiObject{});
    };
    // The table the header reserves, then slots past it; a slot set by index is taken.
    table.Set(5, metafile::GdiObject{});
    for (size_t want : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(add(), want);
    table.Delete(1);
    table.Delete(3);
    EXPECT_EQ(add(), 1u);
    EXPECT_EQ(add(), 3u);
    EXPECT_EQ(add(), 7u);
    // Up to the last slot in order; then a new object is dropped.
    for (size_t want = 8; want < ObjectTable::kMaxSlots; ++want) ASSERT_EQ(add(), want);
    EXPECT_EQ(add(), ObjectTable::kMaxSlots);
    // 280 000 creations in all, each freeing one slot anywhere first: it is the one taken.
    for (size_t k = 0; adds < 280000; ++k) {
        const uint32_t slot = uint32_t(k * 7919 % ObjectTable::kMaxSlots);
        table.Delete(slot);
        ASSERT_EQ(add(), slot);
    }
    // What finding them cost: a few words each, not a walk over the table.
    EXPECT_LE(table.WordsExamined(), 17 * adds);
}
