// korbelt-bench-data: writes the large animations korbelt-bench measures, so the
// benchmark needs nothing from outside the project.
//
//   korbelt-bench-data [--force] [DIR]
//
// Three files of the kinds the editor meets at their largest, made the way such
// files are usually made (a palette for the whole clip, error diffusion, frames
// cropped to what changed):
//   mandelbrot-640x480-300f.gif   300 frames, every pixel changes (a zoom), one
//                                 256-colour palette, Sierra-2-4A dither
//   screencast-320x240-1000f.gif  1000 frames of a screen recording: static
//                                 desktop, pointer, caret, clock, counter, progress
//                                 bar, a text panel that scrolls every 5 s; 64
//                                 colours, no dither, each frame cropped to the
//                                 changed rectangle with unchanged pixels transparent
//   photo-2000x2000-fs256.gif     one photo-like 2000 x 2000 frame, 256 colours
//                                 chosen for it, Floyd-Steinberg dither
// The output depends only on this program: fixed seeds, no library randomness.
// Files that exist are kept unless --force is given. Written through giflib, not
// our own writer, so the inputs do not change with the code under measurement.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// One GIF file written frame by frame; it appears under its name only once complete.
class GifOut {
public:
    GifOut(const fs::path& path, int width, int height, const std::vector<Rgb>& palette, bool loop)
        : path_(path), part_(path.string() + ".part") {
        int error = 0;
        gif_ = EGifOpenFileName(part_.c_str(), false, &error);
        if (!gif_) throw std::runtime_error("cannot create " + part_ + ": " + GifErrorString(error));
        EGifSetGifVersion(gif_, true);
        ColorMapObject* map = Map(palette);
        const bool ok = EGifPutScreenDesc(gif_, width, height, map->BitsPerPixel, 0, map) == GIF_OK;
        GifFreeMapObject(map);
        Check(ok);
        if (loop) {
            static const uint8_t count[3] = {1, 0, 0}; // forever
            Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                  EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
                  EGifPutExtensionBlock(gif_, 3, count) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK);
        }
    }
    ~GifOut() {
        if (gif_) {
            int error = 0;
            EGifCloseFile(gif_, &error);
            std::error_code ec;
            fs::remove(part_, ec);
        }
    }

    // `transparent` < 0: none. Rows of `pixels` are `stride` bytes apart.
    void Frame(int left, int top, int width, int height, const uint8_t* pixels, size_t stride, int delayCs,
               int disposal, int transparent) {
        const uint8_t gce[4] = {uint8_t((disposal << 2) | (transparent >= 0 ? 1 : 0)), uint8_t(delayCs & 0xFF),
                                uint8_t(delayCs >> 8), uint8_t(transparent >= 0 ? transparent : 0)};
        Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, gce) == GIF_OK);
        Check(EGifPutImageDesc(gif_, left, top, width, height, false, nullptr) == GIF_OK);
        for (int y = 0; y < height; ++y)
            Check(EGifPutLine(gif_, const_cast<uint8_t*>(pixels + size_t(y) * stride), width) == GIF_OK);
    }

    void Close() {
        int error = 0;
        const int status = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        if (status != GIF_OK) throw std::runtime_error("cannot write " + part_ + ": " + GifErrorString(error));
        fs::rename(part_, path_);
    }

private:
    // The table is as large as the palette, rounded up to a power of two.
    static ColorMapObject* Map(const std::vector<Rgb>& palette) {
        size_t count = 2;
        while (count < std::min<size_t>(palette.size(), 256)) count *= 2;
        std::vector<GifColorType> colours(count, GifColorType{0, 0, 0});
        for (size_t i = 0; i < std::min(palette.size(), count); ++i)
            colours[i] = {palette[i].r, palette[i].g, palette[i].b};
        return GifMakeMapObject(int(count), colours.data());
    }
    void Check(bool ok) {
        if (!ok) throw std::runtime_error("cannot write " + part_ + ": " + GifErrorString(gif_->Error));
    }

    fs::path path_;
    std::string part_;
    GifFileType* gif_ = nullptr;
};

uint8_t Clamp8(double v) { return uint8_t(std::clamp(std::lround(v), 0l, 255l)); }

// A small, fully specified random source (xorshift64*), the same everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Roughly normal, mean 0, deviation 1 (sum of four uniforms).
    double Grain() { return (Uniform() + Uniform() + Uniform() + Uniform() - 2.0) * 1.7320508; }

private:
    uint64_t s_;
};

// Smooth value noise on an integer lattice, with octaves.
double Lattice(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double ValueNoise(double x, double y, uint32_t seed) {
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Lattice(xi, yi, seed), b = Lattice(xi + 1, yi, seed);
    const double c = Lattice(xi, yi + 1, seed), d = Lattice(xi + 1, yi + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}
double Fractal(double x, double y, int octaves, uint32_t seed) {
    double sum = 0, amplitude = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * ValueNoise(x, y, seed + uint32_t(o));
        norm += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / norm;
}

// ---------------------------------------------------------------------------
// A zoom into the Mandelbrot set

void MakeMandelbrot(const fs::path& path) {
    const int w = 640, h = 480, frames = 300, maxIter = 300;
    // Colours along a smooth cycle (entries 1..255; 0 is black and unused). The
    // escape value picks a position on the cycle, and the dither spreads the
    // fraction between neighbouring entries, as a clip converted with a palette
    // would.
    const int cycle = 255;
    std::vector<Rgb> palette(256);
    palette[0] = {0, 0, 0};
    for (int i = 0; i < cycle; ++i) {
        const double t = 2 * M_PI * i / cycle;
        palette[size_t(i) + 1] = {Clamp8(127.5 + 127.5 * std::sin(t + 0.3)), Clamp8(127.5 + 110 * std::sin(t + 2.1)),
                                  Clamp8(127.5 + 127.5 * std::sin(t + 4.2))};
    }
    GifOut out(path, w, h, palette, true);
    const double cx = -0.743643887037151, cy = 0.131825904205330;
    std::vector<float> value(size_t(w) * h); // position on the cycle
    std::vector<float> err(size_t(w + 4) * 3, 0.0f);
    std::vector<uint8_t> pixels(size_t(w) * h);
    for (int f = 0; f < frames; ++f) {
        const double scale = 3.0 * std::pow(0.001, double(f) / (frames - 1)); // view width
        const double step = scale / w;
        for (int y = 0; y < h; ++y) {
            const double ci = cy + (y - h / 2) * step;
            for (int x = 0; x < w; ++x) {
                const double cr = cx + (x - w / 2) * step;
                double zr = 0, zi = 0, r2 = 0, i2 = 0;
                int n = 0;
                // Points of the main cardioid and the period-2 bulb never escape;
                // other points inside are caught when the orbit comes back to a
                // point it had (Brent's cycle check). Both only save time.
                const double q = (cr - 0.25) * (cr - 0.25) + ci * ci;
                if (q * (q + (cr - 0.25)) <= 0.25 * ci * ci || (cr + 1) * (cr + 1) + ci * ci <= 0.0625) {
                    n = maxIter;
                } else {
                    double sr = 0, si = 0;
                    int period = 8;
                    while (n < maxIter && r2 + i2 <= 256.0) {
                        zi = 2 * zr * zi + ci;
                        zr = r2 - i2 + cr;
                        r2 = zr * zr;
                        i2 = zi * zi;
                        ++n;
                        if (zr == sr && zi == si) {
                            n = maxIter;
                            break;
                        }
                        if (n == period) {
                            sr = zr, si = zi;
                            period *= 2;
                        }
                    }
                }
                // The colours cycle from frame to frame, so the inside of the
                // set changes too.
                double smooth = 40;
                if (n < maxIter) smooth = n + 1 - std::log2(std::log2(r2 + i2) * 0.5);
                const float v = float(std::fmod(smooth * 3.7 + f * 0.9, double(cycle)));
                value[size_t(y) * w + x] = v;
            }
        }
        // Sierra-2-4A on the cycle position: half the error to the right, a
        // quarter each below-left and below.
        std::fill(err.begin(), err.end(), 0.0f);
        float* cur = err.data();
        float* below = err.data() + (w + 4);
        for (int y = 0; y < h; ++y) {
            std::fill(below, below + w + 4, 0.0f);
            for (int x = 0; x < w; ++x) {
                const float want = value[size_t(y) * w + x] + cur[x + 2];
                const float r = std::round(want);
                pixels[size_t(y) * w + x] = uint8_t(((int(r) % cycle) + cycle) % cycle + 1);
                const float e = want - r;
                cur[x + 3] += e * 0.5f;
                below[x + 1] += e * 0.25f;
                below[x + 2] += e * 0.25f;
            }
            std::swap(cur, below);
        }
        out.Frame(0, 0, w, h, pixels.data(), w, 4, 0, -1);
    }
    out.Close();
}

// ---------------------------------------------------------------------------
// A screen recording

// 3 x 5 digits and a colon, one row per byte, bit 2 = left column.
constexpr uint8_t kDigits[11][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {0, 2, 0, 2, 0},
};

// A 12 x 19 arrow pointer: 1 outline, 2 fill.
constexpr const char* kPointer[19] = {
    "1           ", "11          ", "121         ", "1221        ", "12221       ", "122221      ",
    "1222221     ", "12222221    ", "122222221   ", "1222222221  ", "12222222221 ", "122222111111",
    "1221221     ", "121 1221    ", "11  1221    ", "1    1221   ", "     1221   ", "      1221  ",
    "      111   ",
};

class Screen {
public:
    static constexpr int kW = 320, kH = 240;
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(kW) * kH);

    void Fill(int x0, int y0, int x1, int y1, uint8_t c) {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, kW), y1 = std::min(y1, kH);
        for (int y = y0; y < y1; ++y) std::fill(px.begin() + y * kW + x0, px.begin() + y * kW + std::max(x0, x1), c);
    }
    void Set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < kW && y < kH) px[size_t(y) * kW + x] = c;
    }
    // Digits and colons of `text`, each dot `zoom` pixels square.
    void Digits(int x, int y, const std::string& text, int zoom, uint8_t c) {
        for (char ch : text) {
            const int g = ch == ':' ? 10 : ch - '0';
            for (int r = 0; r < 5; ++r)
                for (int col = 0; col < 3; ++col)
                    if (kDigits[g][r] & (4 >> col)) Fill(x + col * zoom, y + r * zoom, x + (col + 1) * zoom, y + (r + 1) * zoom, c);
            x += 4 * zoom;
        }
    }
};

// The palette: greys, the desktop's blues, the window's colours, text colours.
std::vector<Rgb> ScreencastPalette() {
    std::vector<Rgb> p;
    for (int i = 0; i < 16; ++i) p.push_back({uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17)});
    for (int i = 0; i < 24; ++i) p.push_back({uint8_t(10 + i * 3), uint8_t(40 + i * 4), uint8_t(90 + i * 6)});
    const Rgb extra[] = {{0, 84, 166}, {30, 120, 215}, {255, 255, 255}, {235, 235, 230}, {212, 208, 200},
                         {64, 64, 64},  {0, 0, 0},     {255, 255, 225}, {40, 160, 60},   {200, 40, 40},
                         {250, 200, 40}, {90, 90, 180}, {20, 20, 110},  {160, 180, 210}, {120, 60, 20},
                         {230, 120, 30}, {0, 128, 128}, {128, 0, 128},  {180, 220, 180}, {60, 60, 60},
                         {100, 140, 100}, {220, 220, 255}, {255, 0, 255}};
    p.insert(p.end(), std::begin(extra), std::end(extra));
    p.resize(64, Rgb{255, 0, 255}); // the last entry is the transparent one
    return p;
}

void MakeScreencast(const fs::path& path) {
    enum : uint8_t {
        kBlue = 40, kTitle = 41, kWhite = 42, kPanel = 43, kFace = 44, kDark = 45, kBlack = 46, kPaper = 47,
        kGreen = 48, kRed = 49, kYellow = 50, kTransparent = 63
    };
    const int frames = 1000;
    const int panelX = 23, panelY = 53, panelW = 274, panelH = 136, lineH = 12;
    const std::vector<Rgb> palette = ScreencastPalette();
    GifOut out(path, Screen::kW, Screen::kH, palette, true);

    // The static desktop: banded sky, icons, a window with a title bar, a task bar.
    Screen desktop;
    for (int y = 0; y < Screen::kH; ++y) desktop.Fill(0, y, Screen::kW, y + 1, uint8_t(16 + y * 24 / Screen::kH));
    Random rnd(11);
    for (int i = 0; i < 4; ++i) {
        desktop.Fill(4, 8 + i * 40, 20, 24 + i * 40, uint8_t(kGreen + i));
        desktop.Fill(2, 26 + i * 40, 22, 30 + i * 40, kWhite);
    }
    desktop.Fill(16, 36, 304, 200, kFace);
    desktop.Fill(16, 36, 304, 37, kWhite);
    desktop.Fill(16, 199, 304, 200, kDark);
    desktop.Fill(18, 38, 302, 50, kTitle);
    desktop.Fill(290, 40, 299, 48, kRed);
    desktop.Fill(278, 40, 287, 48, kFace);
    desktop.Fill(panelX - 1, panelY - 1, panelX + panelW + 1, panelY + panelH + 1, kDark);
    desktop.Fill(0, 224, Screen::kW, 240, kFace);
    desktop.Fill(0, 224, Screen::kW, 225, kWhite);
    desktop.Fill(2, 226, 40, 238, kGreen);
    desktop.Fill(24, 191, 296, 197, kPanel); // progress track

    // The text, one glyph-like pattern per character, varying line lengths.
    const int textLines = 400;
    std::vector<uint8_t> text(size_t(panelW) * textLines * lineH, kPaper);
    for (int line = 0; line < textLines; ++line) {
        const int length = 10 + int(rnd.Next() % 34);
        for (int ch = 0; ch < length; ++ch) {
            if (rnd.Next() % 6 == 0) continue; // a space
            const uint64_t shape = rnd.Next();
            const uint8_t ink = line % 9 == 0 ? kTitle : kBlack;
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if ((shape >> (r * 5 + c)) & 1)
                        text[(size_t(line) * lineH + 2 + r) * panelW + 4 + ch * 6 + c] = ink;
        }
    }

    Screen prev, now;
    for (int f = 0; f < frames; ++f) {
        now.px = desktop.px;
        // The text panel moves on by one line every 5 s (50 frames).
        const int scroll = (f / 50) * lineH;
        for (int y = 0; y < panelH; ++y)
            std::memcpy(&now.px[size_t(panelY + y) * Screen::kW + panelX],
                        &text[size_t((scroll + y) % (textLines * lineH)) * panelW], panelW);
        // A caret that blinks at the end of the last visible line.
        if ((f / 5) % 2 == 0) now.Fill(panelX + 200, panelY + panelH - 11, panelX + 201, panelY + panelH - 2, kBlack);
        // Progress bar, clock, frame counter.
        now.Fill(25, 192, 25 + (f * 270) / frames, 196, kGreen);
        char clock[16];
        const int seconds = 9 * 3600 + 41 * 60 + f / 10;
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        now.Digits(262, 228, clock, 1, kBlack);
        char counter[16];
        std::snprintf(counter, sizeof counter, "%04d", f);
        now.Digits(26, 40, counter, 2, kWhite);
        // The pointer wanders on a smooth path.
        const int px = 160 + int(120 * std::sin(f * 0.031)), py = 120 + int(90 * std::sin(f * 0.047 + 1));
        for (int r = 0; r < 19; ++r)
            for (int c = 0; c < 12; ++c)
                if (kPointer[r][c] != ' ') now.Set(px + c, py + r, kPointer[r][c] == '1' ? kBlack : kWhite);

        if (f == 0) {
            out.Frame(0, 0, Screen::kW, Screen::kH, now.px.data(), Screen::kW, 10, 1, -1);
        } else {
            // Only the rectangle that changed, with unchanged pixels transparent.
            int x0 = Screen::kW, y0 = Screen::kH, x1 = 0, y1 = 0;
            for (int y = 0; y < Screen::kH; ++y)
                for (int x = 0; x < Screen::kW; ++x)
                    if (now.px[size_t(y) * Screen::kW + x] != prev.px[size_t(y) * Screen::kW + x]) {
                        x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                    }
            if (x1 <= x0) x0 = y0 = 0, x1 = y1 = 1;
            std::vector<uint8_t> patch(size_t(x1 - x0) * (y1 - y0));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const size_t at = size_t(y) * Screen::kW + x;
                    patch[size_t(y - y0) * (x1 - x0) + (x - x0)] =
                        now.px[at] == prev.px[at] ? uint8_t(kTransparent) : now.px[at];
                }
            out.Frame(x0, y0, x1 - x0, y1 - y0, patch.data(), size_t(x1 - x0), 10, 1, kTransparent);
        }
        std::swap(prev.px, now.px);
    }
    out.Close();
}

// ---------------------------------------------------------------------------
// A photo-like picture

void MakePhoto(const fs::path& path) {
    const int w = 2000, h = 2000;
    // A landscape: sky with clouds, hills, striped fields, dark tree masses, grain.
    std::vector<float> rgb(size_t(w) * h * 3);
    Random grain(7);
    for (int y = 0; y < h; ++y) {
        const double v = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w;
            const double horizon = 0.38 + 0.06 * Fractal(u * 3, 0.5, 4, 1) - 0.03 * std::sin(u * 5);
            double r, g, b;
            if (v < horizon) {
                const double cloud = std::clamp((Fractal(u * 6, v * 10, 6, 2) - 0.45) * 2.5, 0.0, 1.0);
                r = 120 + 90 * v + 110 * cloud;
                g = 150 + 70 * v + 100 * cloud;
                b = 210 + 20 * v + 30 * cloud;
            } else {
                const double d = (v - horizon) / (1 - horizon);
                const double field = Fractal(u * 4 + d * 2, d * 6, 5, 3);
                const double stripes = 0.5 + 0.5 * std::sin((u * 90 + d * 40 + field * 12) * (1 + d));
                const double trees = std::clamp((Fractal(u * 14, v * 14, 5, 4) - 0.58) * 5, 0.0, 1.0) *
                                     (d < 0.5 ? 1.0 : 0.3);
                r = (170 + 60 * field) * (0.75 + 0.25 * stripes) * (1 - 0.75 * trees) + 20 * d;
                g = (140 + 50 * field) * (0.7 + 0.3 * stripes) * (1 - 0.6 * trees);
                b = (60 + 30 * field) * (0.8 + 0.2 * stripes) * (1 - 0.5 * trees);
                const double shade = 0.75 + 0.35 * Fractal(u * 30, v * 30, 3, 5);
                r *= shade, g *= shade, b *= shade;
            }
            const double n = 6 * grain.Grain();
            float* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = float(std::clamp(r + n, 0.0, 255.0));
            p[1] = float(std::clamp(g + n, 0.0, 255.0));
            p[2] = float(std::clamp(b + n, 0.0, 255.0));
        }
    }

    // 256 colours for this picture: k-means over a 5-bit-per-channel histogram,
    // started from the most frequent cells.
    std::vector<uint32_t> hist(32768, 0);
    for (size_t i = 0; i < size_t(w) * h; ++i)
        ++hist[(int(rgb[i * 3]) >> 3) << 10 | (int(rgb[i * 3 + 1]) >> 3) << 5 | int(rgb[i * 3 + 2]) >> 3];
    std::vector<int> cells;
    for (int c = 0; c < 32768; ++c)
        if (hist[size_t(c)]) cells.push_back(c);
    std::sort(cells.begin(), cells.end(), [&](int a, int b) { return hist[size_t(a)] > hist[size_t(b)]; });
    auto centre = [](int c, int shift) { return double(((c >> shift) & 31) * 8 + 4); };
    std::vector<std::array<double, 3>> means;
    for (size_t i = 0; i < cells.size() && means.size() < 256; i += std::max<size_t>(1, cells.size() / 256))
        means.push_back({centre(cells[i], 10), centre(cells[i], 5), centre(cells[i], 0)});
    std::vector<uint8_t> nearestCell(32768);
    for (int round = 0; round < 8; ++round) {
        std::vector<std::array<double, 4>> sums(means.size(), {0, 0, 0, 0});
        for (int c : cells) {
            const double r = centre(c, 10), g = centre(c, 5), b = centre(c, 0);
            size_t best = 0;
            double bestD = 1e30;
            for (size_t k = 0; k < means.size(); ++k) {
                const double d = (r - means[k][0]) * (r - means[k][0]) + (g - means[k][1]) * (g - means[k][1]) +
                                 (b - means[k][2]) * (b - means[k][2]);
                if (d < bestD) bestD = d, best = k;
            }
            const double wgt = hist[size_t(c)];
            sums[best][0] += r * wgt, sums[best][1] += g * wgt, sums[best][2] += b * wgt, sums[best][3] += wgt;
        }
        for (size_t k = 0; k < means.size(); ++k)
            if (sums[k][3] > 0) means[k] = {sums[k][0] / sums[k][3], sums[k][1] / sums[k][3], sums[k][2] / sums[k][3]};
    }
    std::vector<Rgb> palette;
    for (const auto& m : means) palette.push_back({Clamp8(m[0]), Clamp8(m[1]), Clamp8(m[2])});

    // Floyd-Steinberg, the nearest entry looked up once per 6-bit cell.
    std::vector<int16_t> nearest(size_t(1) << 18, -1);
    auto lookup = [&](float r, float g, float b) {
        const int ri = int(r) >> 2, gi = int(g) >> 2, bi = int(b) >> 2;
        int16_t& slot = nearest[size_t(ri << 12 | gi << 6 | bi)];
        if (slot < 0) {
            int best = 0, bestD = 1 << 30;
            for (size_t k = 0; k < palette.size(); ++k) {
                const int dr = palette[k].r - (ri * 4 + 2), dg = palette[k].g - (gi * 4 + 2), db = palette[k].b - (bi * 4 + 2);
                const int d = dr * dr + dg * dg + db * db;
                if (d < bestD) bestD = d, best = int(k);
            }
            slot = int16_t(best);
        }
        return uint8_t(slot);
    };
    std::vector<uint8_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = &rgb[(size_t(y) * w + x) * 3];
            for (int c = 0; c < 3; ++c) p[c] = std::clamp(p[c], 0.0f, 255.0f);
            const uint8_t idx = lookup(p[0], p[1], p[2]);
            pixels[size_t(y) * w + x] = idx;
            const float e[3] = {p[0] - palette[idx].r, p[1] - palette[idx].g, p[2] - palette[idx].b};
            auto spread = [&](int dx, int dy, float k) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || nx >= w || ny >= h) return;
                float* q = &rgb[(size_t(ny) * w + nx) * 3];
                for (int c = 0; c < 3; ++c) q[c] += e[c] * k;
            };
            spread(1, 0, 7 / 16.0f);
            spread(-1, 1, 3 / 16.0f);
            spread(0, 1, 5 / 16.0f);
            spread(1, 1, 1 / 16.0f);
        }
    palette.resize(256, Rgb{0, 0, 0});
    GifOut out(path, w, h, palette, false);
    out.Frame(0, 0, w, h, pixels.data(), w, 0, 0, -1);
    out.Close();
}

} // namespace

int main(int argc, char** argv) {
    bool force = false;
    fs::path dir = KORBELT_BENCH_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0)
            force = true;
        else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: korbelt-bench-data [--force] [DIR]\n");
            return 64;
        } else
            dir = argv[i];
    }
    const std::pair<const char*, std::function<void(const fs::path&)>> files[] = {
        {"mandelbrot-640x480-300f.gif", MakeMandelbrot},
        {"screencast-320x240-1000f.gif", MakeScreencast},
        {"photo-2000x2000-fs256.gif", MakePhoto},
    };
    try {
        fs::create_directories(dir);
        for (const auto& [name, make] : files) {
            const fs::path path = dir / name;
            if (!force && fs::exists(path)) continue;
            std::printf("korbelt-bench-data: writing %s ... ", path.string().c_str());
            std::fflush(stdout);
            const auto t0 = std::chrono::steady_clock::now();
            make(path);
            std::printf("%.1f MB in %.1f s\n", double(fs::file_size(path)) / 1e6,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korbelt-bench-data: %s\n", e.what());
        return 1;
    }
    return 0;
}
