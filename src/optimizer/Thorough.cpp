#include "Thorough.h"

#include "Optimizer.h"
#include "document/Lzw.h"
#include "platform/Errors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace korbelt::gifmodel {

namespace {

// What one position of an image must show, from the picture under it:
//   kOpaque | rgb        that colour
//   0                    nothing: it must stay see-through
//   kFree | rgb          either, because the picture under it shows rgb already;
//                        kWasColour tells that the image drew the colour there
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kFree = 0x01000000u;
constexpr uint32_t kWasColour = 0x02000000u;
constexpr uint32_t kRgb = 0x00FFFFFFu;

uint32_t RgbOf(const TGIFColor& c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }
TGIFColor ColorOf(uint32_t rgb) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)}; }

constexpr int kRestoreBackground = 2;
constexpr size_t kMaxScreenPixels = size_t(32) << 20;
constexpr int kRestorePrevious = 3;

// A colour table as the encoder sees it: its colours and the first index of each.
struct Palette {
    std::vector<TGIFColor> entries;
    std::unordered_map<uint32_t, int> index;
    void Add(uint32_t rgb) {
        if (index.emplace(rgb, int(entries.size())).second) entries.push_back(ColorOf(rgb));
    }
    int IndexOf(uint32_t rgb) const {
        const auto it = index.find(rgb);
        return it == index.end() ? -1 : it->second;
    }
};

// Colours in order of use, most used first (ties in order of first use).
std::vector<uint32_t> ByUse(const std::unordered_map<uint32_t, uint64_t>& counts, const std::vector<uint32_t>& order) {
    std::vector<uint32_t> colours = order;
    std::stable_sort(colours.begin(), colours.end(),
                     [&](uint32_t a, uint32_t b) { return counts.at(a) > counts.at(b); });
    return colours;
}

struct Job {
    size_t image = 0;
    bool keep = false; // pixels past its table: written as they are
    int width = 0, height = 0, left = 0, top = 0;
    int disposal = 0;
    bool transparent = false;
    bool hasControl = false; // a graphic control block to set a see-through index in
    uint32_t seeThroughColour = 0; // the colour its see-through entry keeps
    bool global = false;
    std::vector<uint32_t> wants;
    // The choice
    std::vector<TGIFColor> local;
    int transparentIndex = -1;
    std::vector<uint8_t> pixels, encoded;
    int outLeft = 0, outTop = 0, outWidth = 0, outHeight = 0;
};

struct Choice {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels, encoded;
};

int CodeSizeFor(const std::vector<uint8_t>& pixels) {
    const uint8_t highest = pixels.empty() ? 0 : *std::max_element(pixels.begin(), pixels.end());
    return std::max(2, TGIFColorMap::BitsFor(int(highest) + 1));
}

// The pixels cut to the rectangle of the positions that may not go, `keep`
// (one see-through pixel when none is left).
Choice Cropped(const std::vector<uint8_t>& pixels, int w, int h, uint8_t t, const std::function<bool(size_t)>& keep) {
    int top = 0, bottom = h, left = w, right = 0;
    auto rowGoes = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (keep(size_t(y) * size_t(w) + size_t(x))) return false;
        return true;
    };
    while (top < h && rowGoes(top)) ++top;
    Choice c;
    if (top == h) {
        c.width = c.height = 1;
        c.pixels.assign(1, t);
        return c;
    }
    while (rowGoes(bottom - 1)) --bottom;
    for (int y = top; y < bottom; ++y) {
        const size_t row = size_t(y) * size_t(w);
        int x = 0;
        while (x < left && !keep(row + size_t(x))) ++x;
        left = std::min(left, x);
        int r = w;
        while (r > right && !keep(row + size_t(r - 1))) --r;
        right = std::max(right, r);
    }
    c.left = left;
    c.top = top;
    c.width = right - left;
    c.height = bottom - top;
    c.pixels.resize(size_t(c.width) * size_t(c.height));
    for (int y = top; y < bottom; ++y)
        std::copy_n(pixels.data() + size_t(y) * w + left, c.width, c.pixels.data() + size_t(y - top) * size_t(c.width));
    return c;
}

void EncodeWith(Choice& c, const LzwTuning& tuning) {
    c.encoded.clear();
    LzwEncodeIndices(c.pixels.data(), c.width, c.height, size_t(c.width), CodeSizeFor(c.pixels), false, tuning,
                     c.encoded);
}

// The smallest way found to write the image with `palette` and see-through
// index `t` (-1: none); nothing when a colour it must show has no index.
std::optional<Choice> Solve(const Job& job, const Palette& palette, int t) {
    const size_t n = job.wants.size();
    auto colourIndex = [&](uint32_t want) {
        const int i = palette.IndexOf(want & kRgb);
        return i == t ? -1 : i;
    };
    // Positions that may be cut off the image's rectangle: see-through ones;
    // for an image whose area is cleared afterwards only those that show
    // nothing before it either, as the clearing must not leave anything behind.
    std::function<bool(size_t)> keep;
    std::vector<uint8_t> pixels(n);
    if (t >= 0) {
        if (job.disposal == kRestoreBackground)
            keep = [&](size_t i) { return job.wants[i] != 0; };
        else
            keep = [&](size_t i) { return pixels[i] != t; };
    }
    // The ways to fill the positions that may show either.
    enum Fill { AsDrawn, SeeThrough, Colour, Follow };
    std::vector<Fill> fills = {AsDrawn};
    const bool anyFree = std::any_of(job.wants.begin(), job.wants.end(), [](uint32_t w) {
        return (w & kOpaque) != kOpaque && (w & kFree) != 0;
    });
    if (t >= 0 && anyFree) fills.insert(fills.end(), {SeeThrough, Colour, Follow});
    Choice best;
    bool have = false;
    for (const Fill fill : fills) {
        int previous = -1;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t w = job.wants[i];
            int v = t;
            if (w == 0) {
                v = t;
            } else if ((w & kOpaque) == kOpaque) {
                v = colourIndex(w);
                if (v < 0) return std::nullopt;
            } else {
                const int c = colourIndex(w);
                switch (fill) {
                case AsDrawn: v = (w & kWasColour) && c >= 0 ? c : t; break;
                case SeeThrough: v = t; break;
                case Colour: v = c >= 0 ? c : t; break;
                case Follow: v = previous >= 0 && (previous == t || previous == c) ? previous : (c >= 0 ? c : t); break;
                }
                if (v < 0) v = c; // no see-through index: the colour it has
                if (v < 0) return std::nullopt;
            }
            pixels[i] = uint8_t(v);
            previous = v;
        }
        Choice c = keep ? Cropped(pixels, job.width, job.height, uint8_t(t), keep)
                        : Choice{0, 0, job.width, job.height, pixels, {}};
        EncodeWith(c, LzwTuning{LzwFullTable::Clear});
        if (!have || c.encoded.size() < best.encoded.size()) {
            best = std::move(c);
            have = true;
        }
    }
    // A table that fills may do better kept.
    if (best.pixels.size() > 4096) {
        for (const LzwTuning& tuning : {LzwTuning{LzwFullTable::Keep, 0, 1.0}, LzwTuning{LzwFullTable::Keep, 8192, 1.1},
                                        LzwTuning{LzwFullTable::Keep, 32768, 1.03}}) {
            Choice c{best.left, best.top, best.width, best.height, best.pixels, {}};
            EncodeWith(c, tuning);
            if (c.encoded.size() < best.encoded.size()) best = std::move(c);
        }
    }
    return best;
}

// Bytes of a local table of `count` entries as written.
size_t TableBytes(size_t count) { return count == 0 ? 0 : 3 * (size_t(1) << TGIFColorMap::BitsFor(int(count))); }

// The image written with its own see-through index, and, where it has none,
// also with a new one (the control block it may need costs 8 bytes): the
// smaller is kept.
void Choose(Job& job, const Palette& palette, int t, int newT, size_t tableBytes, size_t tableBytesWithNew) {
    std::optional<Choice> best = Solve(job, palette, t);
    size_t cost = best ? best->encoded.size() + tableBytes : SIZE_MAX;
    job.transparentIndex = t;
    if (t < 0 && newT >= 0) {
        std::optional<Choice> other = Solve(job, palette, newT);
        if (other && other->encoded.size() + tableBytesWithNew + (job.hasControl ? 0 : 8) < cost) {
            best = std::move(other);
            job.transparentIndex = newT;
        }
    }
    if (!best) {
        job.keep = true;
        return;
    }
    job.outLeft = job.left + best->left;
    job.outTop = job.top + best->top;
    job.outWidth = best->width;
    job.outHeight = best->height;
    job.pixels = std::move(best->pixels);
    job.encoded = std::move(best->encoded);
}

// A see-through index keeps the colour its entry had: readers that know
// see-through pixels by colour (the editor among them) then take the same
// pixels for see-through ones as before. A new one gets a colour no pixel has.
uint32_t SeeThroughColour(const TGIFColorMap& table, int t, uint32_t unused) {
    return t >= 0 && t < table.Count() ? RgbOf(table.entries[size_t(t)]) : unused;
}

struct GlobalPlan {
    bool rebuilt = false; // else the global table stays as it is
    Palette palette;      // the colours shown, then the entries of see-through indices
    int background = 0;
    std::vector<int> seeThrough; // per image on the global table: its see-through index, or -1
    int spare = -1;              // an entry of a colour no pixel has, for images given a see-through index
};

// The global table cut to the colours the images on it show, most used first,
// the screen's background colour kept; then the see-through entries.
GlobalPlan PlanGlobal(const TGIFImage& set, uint32_t unused) {
    GlobalPlan plan;
    const TGIFColorMap& global = set.globalColorMap;
    plan.background = set.background;
    plan.seeThrough.assign(set.images.size(), -1);
    std::unordered_map<uint32_t, uint64_t> counts;
    std::vector<uint32_t> order;
    std::vector<std::vector<bool>> shows(set.images.size()); // per image: which old indices it shows
    bool stray = false;
    for (size_t i = 0; i < set.images.size(); ++i) {
        const TGIFSubImage& image = set.images[i];
        if (!image.colorMap.Empty() || image.Empty()) continue;
        const int t = image.TransparentIndex();
        std::array<uint64_t, 256> uses{};
        for (const uint8_t p : image.pixels) ++uses[p];
        shows[i].assign(256, false);
        for (int v = 0; v < 256; ++v) {
            if (uses[v] == 0 || v == t) continue;
            shows[i][size_t(v)] = true;
            if (v >= global.Count()) {
                stray = true;
                continue;
            }
            const uint32_t rgb = RgbOf(global.entries[v]);
            if (counts.emplace(rgb, 0).second) order.push_back(rgb);
            counts[rgb] += uses[v];
        }
        // The see-through entry takes its place by how often it is used too, so
        // that a common one gets a small index (and a small code size).
        if (t >= 0 && uses[size_t(t)] > 0) {
            const uint32_t colour = SeeThroughColour(global, t, unused);
            bool shown = false;
            for (int v = 0; v < std::min(256, global.Count()) && !shown; ++v)
                shown = shows[i][size_t(v)] && RgbOf(global.entries[size_t(v)]) == colour;
            if (!shown) {
                if (counts.emplace(colour, 0).second) order.push_back(colour);
                counts[colour] += uses[size_t(t)];
            }
        }
    }
    auto identity = [&] {
        GlobalPlan same;
        same.background = set.background;
        same.seeThrough.assign(set.images.size(), -1);
        for (const TGIFColor& c : global.entries) same.palette.entries.push_back(c);
        for (int i = global.Count(); i-- > 0;) same.palette.index[RgbOf(global.entries[i])] = i;
        // The old see-through index stays where no colour the image shows is found at it.
        for (size_t i = 0; i < set.images.size(); ++i) {
            const int t = set.images[i].TransparentIndex();
            if (shows[i].empty() || t < 0 || t >= global.Count()) continue;
            bool clash = false;
            for (int v = 0; v < global.Count() && !clash; ++v)
                clash = shows[i][size_t(v)] && same.palette.IndexOf(RgbOf(global.entries[v])) == t;
            if (!clash) same.seeThrough[i] = t;
        }
        return same;
    };
    if (stray || global.Empty()) return identity();
    plan.rebuilt = true;
    for (const uint32_t rgb : ByUse(counts, order)) plan.palette.Add(rgb);
    if (set.background < global.Count()) {
        const uint32_t bg = RgbOf(global.entries[set.background]);
        plan.palette.Add(bg);
        plan.background = plan.palette.IndexOf(bg);
    }
    if (plan.palette.entries.empty()) plan.palette.entries.push_back(TGIFColor{});
    // See-through entries: the entry of that colour where the image does not
    // show the colour itself, else one more entry of it (shared by colour).
    std::unordered_map<uint32_t, int> extra;
    for (size_t i = 0; i < set.images.size(); ++i) {
        const int t = set.images[i].TransparentIndex();
        if (shows[i].empty() || t < 0) continue;
        const uint32_t colour = SeeThroughColour(global, t, unused);
        bool shown = false;
        for (int v = 0; v < global.Count() && !shown; ++v)
            shown = shows[i][size_t(v)] && RgbOf(global.entries[size_t(v)]) == colour;
        const int at = plan.palette.IndexOf(colour);
        if (at >= 0 && !shown) {
            plan.seeThrough[i] = at;
            continue;
        }
        auto [it, added] = extra.emplace(colour, int(plan.palette.entries.size()));
        if (added) plan.palette.entries.push_back(ColorOf(colour));
        plan.seeThrough[i] = it->second;
    }
    if (plan.palette.entries.size() < 256) {
        plan.spare = int(plan.palette.entries.size());
        plan.palette.entries.push_back(ColorOf(unused));
    }
    if (plan.palette.entries.size() > 256) return identity();
    return plan;
}

// What every position of image `i` must show, from the canvas under it; then
// the image is drawn and disposed of on the canvas.
class Composer {
public:
    Composer(const TGIFImage& set, uint32_t unused)
        : set_(set), unused_(unused), w_(set.screenWidth), h_(set.screenHeight), canvas_(size_t(w_) * size_t(h_), 0) {}

    Job Next(size_t i) {
        const TGIFSubImage& image = set_.images[i];
        const TGIFColorMap& table = set_.TableOf(image);
        const int t = image.TransparentIndex();
        Job job;
        job.image = i;
        job.width = image.width;
        job.height = image.height;
        job.left = image.left;
        job.top = image.top;
        job.disposal = image.Disposal();
        job.transparent = t >= 0;
        job.hasControl = image.GraphicControl() != nullptr;
        job.seeThroughColour = SeeThroughColour(table, t, unused_);
        job.global = image.colorMap.Empty();
        job.wants.resize(size_t(job.width) * size_t(job.height));
        std::vector<uint32_t> saved;
        if (job.disposal == kRestorePrevious) saved = canvas_;
        for (int y = 0; y < job.height; ++y) {
            const int sy = job.top + y;
            for (int x = 0; x < job.width; ++x) {
                const int sx = job.left + x;
                const size_t at = size_t(y) * size_t(job.width) + size_t(x);
                const uint8_t v = image.pixels[at];
                const bool inside = sx < w_ && sy < h_;
                uint32_t* under = inside ? &canvas_[size_t(sy) * size_t(w_) + size_t(sx)] : nullptr;
                if (v == t) {
                    job.wants[at] = under && *under ? (kFree | (*under & kRgb)) : 0;
                    continue;
                }
                if (v >= table.Count()) {
                    job.keep = true; // a pixel without a colour: nothing may be renumbered
                    if (under) *under = kOpaque;
                    continue;
                }
                const uint32_t colour = kOpaque | RgbOf(table.entries[v]);
                job.wants[at] = under && *under == colour ? (kFree | kWasColour | (colour & kRgb)) : colour;
                if (under) *under = colour;
            }
        }
        if (job.disposal == kRestoreBackground) {
            for (int y = job.top; y < std::min(job.top + job.height, h_); ++y)
                for (int x = job.left; x < std::min(job.left + job.width, w_); ++x) canvas_[size_t(y) * size_t(w_) + size_t(x)] = 0;
        } else if (job.disposal == kRestorePrevious) {
            canvas_ = std::move(saved);
        }
        return job;
    }

private:
    const TGIFImage& set_;
    uint32_t unused_;
    int w_, h_;
    std::vector<uint32_t> canvas_;
};

// Runs `work` on every job, on every core; the first exception is thrown again here.
void RunOnAllCores(std::vector<Job>& jobs, const std::function<void(Job&)>& work) {
    const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), unsigned(jobs.size())));
    std::atomic<size_t> next{0};
    std::exception_ptr error;
    std::mutex errorLock;
    auto run = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            try {
                work(jobs[i]);
            } catch (...) {
                const std::lock_guard lock(errorLock);
                if (!error) error = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned k = 1; k < threads; ++k) pool.emplace_back(run);
    run();
    for (std::thread& th : pool) th.join();
    if (error) std::rethrow_exception(error);
}

} // namespace

void EncodeThoroughly(TGIFImage& set, const ProgressHandler& progress) {
    if (set.images.empty()) return;
    // The picture is composed on a canvas of the logical screen (twice, for
    // images that restore the previous picture): a screen a file declares far
    // larger than its images must not cost gigabytes.
    if (size_t(set.screenWidth) * set.screenHeight > kMaxScreenPixels)
        throw GIFException("Logical screen too large to compose");
    const uint32_t unused = RgbOf(set.UnusedColour());
    const GlobalPlan global = PlanGlobal(set, unused);
    if (progress) progress(ProgressStage::Starting, 0, kOptimizingText);

    Composer composer(set, unused);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t batch = 2 * size_t(cores);
    std::vector<Job> jobs;
    int globalEntries = 0;
    for (size_t start = 0; start < set.images.size(); start += batch) {
        jobs.clear();
        for (size_t i = start; i < std::min(start + batch, set.images.size()); ++i)
            if (!set.images[i].Empty()) jobs.push_back(composer.Next(i));
        RunOnAllCores(jobs, [&](Job& job) {
            if (job.keep) return;
            if (job.global) {
                const int t = global.seeThrough[job.image];
                if (job.transparent && t < 0) {
                    job.keep = true;
                    return;
                }
                Choose(job, global.palette, t, job.transparent ? -1 : global.spare, 0, 0);
                return;
            }
            // A local table of the colours the image draws, most used first;
            // the see-through entry after them.
            std::unordered_map<uint32_t, uint64_t> counts;
            std::vector<uint32_t> order;
            for (const uint32_t w : job.wants)
                if ((w & kOpaque) == kOpaque || (w & kWasColour)) {
                    if (counts.emplace(w & kRgb, 0).second) order.push_back(w & kRgb);
                    ++counts[w & kRgb];
                }
            Palette local;
            for (const uint32_t rgb : ByUse(counts, order)) local.Add(rgb);
            const int colours = int(local.entries.size());
            const int t = colours < 256 ? colours : -1;
            if (job.transparent && t < 0) {
                job.keep = true;
                return;
            }
            local.entries.push_back(ColorOf(job.transparent ? job.seeThroughColour : unused));
            Choose(job, local, job.transparent ? t : -1, t, TableBytes(std::max(colours, 1)),
                   TableBytes(size_t(colours) + 1));
            local.entries.resize(size_t(std::max(job.transparentIndex + 1, std::max(colours, 1))));
            job.local = std::move(local.entries);
        });
        if (global.rebuilt)
            for (const Job& job : jobs)
                if (job.global && job.keep) throw GIFException("An image cannot keep its colours");
        // The composer has passed these images: they take their choices now,
        // all but the global table, which later images are still read with.
        for (Job& job : jobs) {
            if (job.keep) continue;
            TGIFSubImage& image = set.images[job.image];
            image.left = uint16_t(job.outLeft);
            image.top = uint16_t(job.outTop);
            image.width = uint16_t(job.outWidth);
            image.height = uint16_t(job.outHeight);
            image.pixels = std::move(job.pixels);
            image.encoded = std::move(job.encoded);
            image.packed = uint8_t(image.packed & ~gif::kInterlaceFlag);
            image.colorMap.entries = std::move(job.local);
            image.colorMap.SortedFlag = false;
            if (job.transparentIndex >= 0) {
                TGIFGraphicControlExtension& g = image.EnsureGraphicControl();
                g.SetTransparent(true);
                g.transparentIndex = uint8_t(job.transparentIndex);
            }
            if (job.global) globalEntries = std::max(globalEntries, job.transparentIndex + 1);
        }
        if (progress)
            progress(ProgressStage::Running, int(std::min(start + batch, set.images.size()) * 100 / set.images.size()),
                     kOptimizingText);
    }
    if (global.rebuilt) {
        // Entries after the last one in use go: the spare one when no image took it.
        int needed = global.spare >= 0 ? global.spare : int(global.palette.entries.size());
        needed = std::max(needed, globalEntries);
        set.globalColorMap.entries = global.palette.entries;
        set.globalColorMap.entries.resize(size_t(needed));
        set.globalColorMap.SortedFlag = false;
        set.background = uint8_t(global.background);
    }
    if (progress) progress(ProgressStage::Ending, 100, kOptimizingText);
}

} // namespace korbelt::gifmodel
