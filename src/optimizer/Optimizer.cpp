#include "Optimizer.h"

#include "Thorough.h"

#include "document/FileReplace.h"
#include "platform/Errors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace korbelt::gifmodel {

namespace {

constexpr int kRestoreBackground = 2;
constexpr int kRestorePrevious = 3;

// Disposal methods that leave the image on the screen for the next one:
// 0 and 1, and the undefined 4..7, which viewers treat as 0.
bool LeavesImage(int disposal) { return disposal != kRestoreBackground && disposal != kRestorePrevious; }

struct Area {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    bool Empty() const { return right <= left || bottom <= top; }
};

Area AreaOf(const TGIFSubImage& i) { return {i.left, i.top, i.left + i.width, i.top + i.height}; }

Area Overlap(const Area& a, const Area& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool Inside(const Area& inner, const Area& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

class Progress {
public:
    Progress(const ProgressHandler& fn, size_t images) : fn_(fn), total_(std::max<size_t>(6 * images, 1)) {
        if (fn_) fn_(ProgressStage::Starting, 0, kOptimizingText);
    }
    // One step done; the handler may stop the work (EAbort).
    void Step() {
        if (!fn_) return;
        const int percent = static_cast<int>(std::min(++done_, total_) * 100 / total_);
        if (percent != last_) {
            last_ = percent;
            fn_(ProgressStage::Running, percent, kOptimizingText);
        }
    }
    void Finish() {
        if (fn_) fn_(ProgressStage::Ending, 100, kOptimizingText);
    }

private:
    const ProgressHandler& fn_;
    size_t total_;
    size_t done_ = 0;
    int last_ = -1;
};

// ---------------------------------------------------------------------------
// Colour tables: ordered by use, cut after the last used entry.

void OptimizeTable(TGIFImage& set, TGIFColorMap& map, const std::vector<TGIFSubImage*>& users, bool global) {
    if (map.Count() <= 1) return;
    std::array<uint64_t, 256> counts{};
    for (const TGIFSubImage* image : users)
        for (const uint8_t p : image->pixels) ++counts[p];
    // Pixels past the end of the table have no colour to keep; renumbering
    // could give them one.
    for (int i = map.Count(); i < 256; ++i)
        if (counts[i] != 0) return;
    // The screen's background colour keeps its entry, so the index goes on
    // naming the same colour.
    if (global && set.background < map.Count()) ++counts[set.background];
    map.SortedFlag = true;

    std::vector<int> order(static_cast<size_t>(map.Count()));
    for (int i = 0; i < map.Count(); ++i) order[i] = i;
    // Equal counts keep their order, so a table already in order by use is left alone.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    bool same = true;
    for (int i = 0; i < map.Count() && same; ++i) same = order[i] == i;
    if (same) return;

    std::array<uint8_t, 256> renumber{};
    for (int i = 0; i < 256; ++i) renumber[i] = static_cast<uint8_t>(i);
    for (int k = 0; k < map.Count(); ++k) renumber[order[k]] = static_cast<uint8_t>(k);
    for (TGIFSubImage* image : users) {
        for (uint8_t& p : image->pixels) p = renumber[p];
        if (TGIFGraphicControlExtension* g = image->GraphicControl()) g->transparentIndex = renumber[g->transparentIndex];
    }
    if (global && set.background < map.Count()) set.background = renumber[set.background];
    std::vector<TGIFColor> entries;
    for (int k = 0; k < map.Count() && counts[order[k]] != 0; ++k) entries.push_back(map.entries[order[k]]);
    map.entries = std::move(entries);
}

void OptimizeTables(TGIFImage& set, Progress& progress) {
    std::vector<TGIFSubImage*> globalUsers;
    for (TGIFSubImage& image : set.images)
        if (image.colorMap.Empty()) globalUsers.push_back(&image);
    if (!set.globalColorMap.Empty()) OptimizeTable(set, set.globalColorMap, globalUsers, true);
    for (TGIFSubImage& image : set.images) {
        if (!image.colorMap.Empty()) OptimizeTable(set, image.colorMap, {&image}, false);
        progress.Step();
    }
}

// ---------------------------------------------------------------------------
// Clean-up of transparency and disposal

void CleanUpTransparencyAndDisposal(TGIFImage& set, Progress& progress) {
    for (TGIFSubImage& image : set.images) {
        if (image.Transparent()) {
            const uint8_t t = static_cast<uint8_t>(image.TransparentIndex());
            if (std::find(image.pixels.begin(), image.pixels.end(), t) == image.pixels.end())
                image.GraphicControl()->SetTransparent(false);
        }
        progress.Step();
    }
    // Restoring an area that the next image covers with opaque pixels changes nothing.
    for (size_t i = 0; i + 1 < set.images.size(); ++i) {
        TGIFGraphicControlExtension* g = set.images[i].GraphicControl();
        const TGIFSubImage& next = set.images[i + 1];
        if (g && !LeavesImage(g->Disposal()) && !next.Empty() && !next.Transparent() &&
            Inside(AreaOf(set.images[i]), AreaOf(next)))
            g->SetDisposal(0);
    }
}

// ---------------------------------------------------------------------------
// Merge: pixels that show what is already on the screen become see-through.

bool SameColor(const TGIFColorMap& ta, uint8_t a, const TGIFColorMap& tb, uint8_t b) {
    if (&ta == &tb && a == b) return true;
    return a < ta.Count() && b < tb.Count() && ta.entries[a] == tb.entries[b];
}

// Where an image on the global table gets a new see-through entry, later
// images on that table take over the same entry (`shared`) instead of
// appending their own. An index is only ever given a meaning that no pixel of
// the file had: `globalUsed` marks the indices images on the global table
// hold, `c`'s own pixels are checked for its local table.
void MergeWithPrevious(TGIFImage& set, TGIFSubImage& c, const TGIFSubImage& p, const std::array<bool, 256>& globalUsed,
                       const TGIFColor& unused, int& shared) {
    if (c.Empty() || p.Empty() || !LeavesImage(p.Disposal())) return;
    const Area overlap = Overlap(AreaOf(c), AreaOf(p));
    if (overlap.Empty()) return;
    TGIFColorMap& table = set.TableOf(c);
    const TGIFColorMap& previousTable = set.TableOf(p);
    const bool onGlobal = &table == &set.globalColorMap;
    int t = c.TransparentIndex();
    const bool needsIndex = t < 0;
    if (needsIndex) {
        if (onGlobal && shared >= 0) {
            t = shared;
        } else {
            if (table.Count() >= 256) return;
            t = table.Count(); // appended at the first pixel merged
            const bool used = onGlobal ? globalUsed[t]
                                       : std::find(c.pixels.begin(), c.pixels.end(), static_cast<uint8_t>(t)) !=
                                             c.pixels.end();
            if (used) return;
        }
    }
    const int pt = p.TransparentIndex();
    bool merged = false;
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        uint8_t* row = c.pixels.data() + size_t(y - c.top) * c.width;
        const uint8_t* prow = p.pixels.data() + size_t(y - p.top) * p.width;
        for (int x = overlap.left; x < overlap.right; ++x) {
            const uint8_t px = row[x - c.left];
            const uint8_t pp = prow[x - p.left];
            if (px == t || pp == pt || !SameColor(table, px, previousTable, pp)) continue;
            if (needsIndex && !merged && t == table.Count()) {
                table.entries.push_back(unused);
                if (onGlobal) shared = t;
            }
            merged = true;
            row[x - c.left] = static_cast<uint8_t>(t);
        }
    }
    if (needsIndex && merged) {
        TGIFGraphicControlExtension& g = c.EnsureGraphicControl();
        g.SetTransparent(true);
        g.transparentIndex = static_cast<uint8_t>(t);
    }
}

void Merge(TGIFImage& set, Progress& progress) {
    std::array<bool, 256> globalUsed{};
    for (const TGIFSubImage& image : set.images)
        if (image.colorMap.Empty())
            for (const uint8_t p : image.pixels) globalUsed[p] = true;
    int shared = -1;
    // The new see-through entries get a colour no pixel has: a reader that
    // knows them by colour must not take other pixels for see-through ones.
    const TGIFColor unused = set.UnusedColour();
    // From the last image down, so each image is compared with its previous
    // one before that one is merged in turn.
    for (size_t c = set.images.size(); c-- > 1;) {
        // An image that restores what was before it leaves the screen as the one before it found it.
        size_t p = c - 1;
        while (p > 0 && set.images[p].Disposal() == kRestorePrevious) --p;
        MergeWithPrevious(set, set.images[c], set.images[p], globalUsed, unused, shared);
        progress.Step();
        progress.Step();
    }
}

// ---------------------------------------------------------------------------
// Crop

// An image with nothing to show may go when the time it is on the screen can
// go to the image before it: that one stays on the screen meanwhile, and the
// sum of both delays fits.
bool CanDrop(const TGIFImage& set, size_t c) {
    if (c == 0) return false;
    const TGIFSubImage& image = set.images[c];
    const TGIFSubImage& previous = set.images[c - 1];
    const TGIFGraphicControlExtension* g = image.GraphicControl();
    return !previous.Empty() && LeavesImage(previous.Disposal()) && !(g && g->UserInput()) &&
           previous.Delay() + image.Delay() <= std::numeric_limits<uint16_t>::max();
}

void Crop(TGIFImage& set, Progress& progress) {
    for (size_t c = set.images.size(); c-- > 0;) {
        progress.Step();
        TGIFSubImage& image = set.images[c];
        // An image restoring the background clears its whole area afterwards:
        // a smaller area would leave pixels behind.
        if (image.Empty() || !image.Transparent() || image.Disposal() == kRestoreBackground) continue;
        const uint8_t t = static_cast<uint8_t>(image.TransparentIndex());
        const int w = image.width, h = image.height;
        auto rowClear = [&](int y) {
            const uint8_t* row = image.pixels.data() + size_t(y) * w;
            return std::all_of(row, row + w, [t](uint8_t p) { return p == t; });
        };
        int top = 0;
        while (top < h && rowClear(top)) ++top;
        if (top == h) {
            if (CanDrop(set, c)) {
                if (image.Delay() > 0) {
                    TGIFGraphicControlExtension& g = set.images[c - 1].EnsureGraphicControl();
                    g.delay = static_cast<uint16_t>(g.delay + image.Delay());
                }
                set.images.erase(set.images.begin() + ptrdiff_t(c));
            } else {
                // One see-through pixel keeps the image's time on the screen.
                image.width = image.height = 1;
                image.pixels.assign(1, t);
            }
            continue;
        }
        int bottom = h;
        while (rowClear(bottom - 1)) --bottom;
        int left = w, right = 0;
        for (int y = top; y < bottom; ++y) {
            const uint8_t* row = image.pixels.data() + size_t(y) * w;
            int x = 0;
            while (x < left && row[x] == t) ++x;
            left = std::min(left, x);
            int r = w;
            while (r > right && row[r - 1] == t) --r;
            right = std::max(right, r);
        }
        if (left == 0 && top == 0 && right == w && bottom == h) continue;
        std::vector<uint8_t> cropped(size_t(right - left) * size_t(bottom - top));
        for (int y = top; y < bottom; ++y)
            std::copy_n(image.pixels.data() + size_t(y) * w + left, right - left,
                        cropped.data() + size_t(y - top) * size_t(right - left));
        image.pixels = std::move(cropped);
        image.left = static_cast<uint16_t>(image.left + left);
        image.top = static_cast<uint16_t>(image.top + top);
        image.width = static_cast<uint16_t>(right - left);
        image.height = static_cast<uint16_t>(bottom - top);
    }
}

// ---------------------------------------------------------------------------
// Clean-up of extensions and empty images

bool IsLoop(const TGIFExtension& e) { return std::holds_alternative<TGIFAppExtNSLoop>(e); }

void CleanUpExtensions(TGIFImage& set, Progress& progress) {
    auto& images = set.images;
    // Viewers take the looping block wherever it stands; only the first
    // image keeps one, so one found later moves there.
    if (images.size() > 1 && std::none_of(images[0].extensions.begin(), images[0].extensions.end(), IsLoop)) {
        for (size_t n = 1; n < images.size(); ++n) {
            auto& ext = images[n].extensions;
            const auto loop = std::find_if(ext.begin(), ext.end(), IsLoop);
            if (loop == ext.end()) continue;
            images[0].extensions.insert(images[0].extensions.begin(), std::move(*loop));
            ext.erase(loop);
            break;
        }
    }
    // A later looping block with another count stays: viewers differ in
    // which one they take, so each must find the one it took before.
    int firstCount = -1;
    for (const TGIFExtension& e : images.empty() ? std::vector<TGIFExtension>{} : images[0].extensions)
        if (const auto* loop = std::get_if<TGIFAppExtNSLoop>(&e); loop && firstCount < 0) firstCount = loop->loops;
    for (size_t n = images.size(); n-- > 0;) {
        progress.Step();
        auto& ext = images[n].extensions;
        const bool animation = images.size() > 1;
        std::erase_if(ext, [&](const TGIFExtension& e) {
            if (std::holds_alternative<TGIFGraphicControlExtension>(e)) return false;
            const auto* loop = std::get_if<TGIFAppExtNSLoop>(&e);
            if (!loop || !animation) return true;
            return n > 0 && loop->loops == firstCount;
        });
        if (const TGIFGraphicControlExtension* g = images[n].GraphicControl()) {
            const bool single = images.size() == 1;
            if ((g->delay == 0 || single) && !g->Transparent() && !g->UserInput() &&
                (g->Disposal() <= 1 || single))
                std::erase_if(ext, [](const TGIFExtension& e) {
                    return std::holds_alternative<TGIFGraphicControlExtension>(e);
                });
        }
        if (images[n].Empty() && ext.empty()) images.erase(images.begin() + ptrdiff_t(n));
    }
}

} // namespace

void OptimizeImages(TGIFImage& image, OptimizeOptions options, const ProgressHandler& progress) {
    if (image.images.empty()) return;
    Progress steps(progress, image.images.size());
    if (options & ooColorMap) OptimizeTables(image, steps);
    if (options & ooCleanup) CleanUpTransparencyAndDisposal(image, steps);
    if (options & ooMerge) Merge(image, steps);
    if (options & ooCrop) Crop(image, steps);
    if (options & ooCleanup) CleanUpExtensions(image, steps);
    steps.Finish();
}

} // namespace korbelt::gifmodel

namespace korbelt::optimizer {

using namespace gifmodel;

int OptimizeResult::ReductionPercent() const {
    if (oldSize == 0) return 0;
    const double saved = static_cast<double>(oldSize) - static_cast<double>(newSize);
    return static_cast<int>(std::lround(saved * 100.0 / static_cast<double>(oldSize)));
}

namespace {

std::optional<std::vector<uint8_t>> Encode(const TGIFImage& set) {
    try {
        return set.Write();
    } catch (const GIFException&) {
        return std::nullopt;
    }
}

} // namespace

OptimizeResult OptimizeGifData(std::span<const uint8_t> data, const ProgressHandler& progress, Effort effort) {
    OptimizeResult result;
    result.oldSize = data.size();
    TGIFImage b;
    b.OnWarning = [&](Warning w) {
        if (LosesData(w)) result.damaged = true;
    };
    try {
        b.Read(data);
    } catch (const GIFException&) {
        result.damaged = true; // what was read is optimised all the same, and measured
    }
    b.OnWarning = nullptr;
    // An animation with and without merging (A, then B: a tie keeps B).
    std::vector<TGIFImage> sets;
    if (b.images.size() > 1) {
        sets.push_back(b);
        OptimizeImages(sets.back(), kOptimizeSetA, progress);
    }
    OptimizeImages(b, kOptimizeSetB, progress);
    sets.push_back(std::move(b));
    std::optional<std::vector<uint8_t>> chosen;
    auto consider = [&](std::optional<std::vector<uint8_t>> bytes, bool tieWins) {
        if (bytes && (!chosen || bytes->size() < chosen->size() || (tieWins && bytes->size() == chosen->size())))
            chosen = std::move(bytes);
    };
    std::vector<size_t> sizes;
    for (const TGIFImage& set : sets) {
        std::optional<std::vector<uint8_t>> bytes = Encode(set);
        sizes.push_back(bytes ? bytes->size() : SIZE_MAX);
        consider(std::move(bytes), true);
    }
    // A damaged file is never written back: its measurement is the passes'
    // alone. The thorough encoder works out afresh which pixels may be
    // see-through, so it starts from the merged set (B), whose repeated frames
    // are gone, and from the unmerged one (A) only where that came out smaller.
    if (effort == Effort::Thorough && !result.damaged)
        for (size_t i = 0; i < sets.size(); ++i) {
            if (i + 1 < sets.size() && sizes[i] >= sizes.back()) continue;
            try {
                EncodeThoroughly(sets[i], progress);
                consider(Encode(sets[i]), false);
            } catch (const GIFException&) {
                // the passes' result stands
            }
        }
    if (chosen) {
        result.newSize = chosen->size();
        result.bytes = std::move(*chosen);
    } else {
        result.encodeFailed = true;
    }
    return result;
}

OptimizeResult OptimizeGifFile(const std::string& path, bool writeBack, const ProgressHandler& progress,
                               Effort effort) {
    const std::vector<uint8_t> data = ReadWholeFile(path);
    OptimizeResult result = OptimizeGifData(data, progress, effort);
    if (writeBack && result.Worthwhile()) {
        WriteFileReplacing(path, result.bytes);
        result.written = true;
    }
    return result;
}

} // namespace korbelt::optimizer

