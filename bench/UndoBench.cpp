/*
 * Measures what whole-document undo snapshots cost in time and heap, and how UndoHistory holds
 * memory over many edits. ReportUndoSnapshots copy-constructs the decoded document as a snapshot,
 * restores from it as undo, and sets both against one memcpy of every decoded pixel, reading heap
 * growth through mallinfo2. ReportUndoHistory takes animations of at least 100 frames through
 * three kinds of Edit, recording a pre-edit copy at each step. It then reports how many levels
 * remain, the history's own byte count, heap growth and time per step. The heap figures rely on
 * glibc's mallinfo2 and malloc_trim.
 */
#include "UndoBench.h"

#include "document/GIFImage.h"
#include "editor/session/UndoHistory.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace korbelt::bench {

namespace {

// Seconds elapsed on the steady clock since t0.
double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Heap in use, large blocks from the system included.
size_t HeapBytes() {
    // uordblks counts bytes in allocated chunks and hblkhd bytes in separately mapped large
    // blocks; their sum covers both.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The peer: one copy of every decoded pixel, into memory reused between runs.
double CopyPixels(TGIFImage& doc, std::vector<uint8_t>& into) {
    // Frames are laid end to end from offset at; stride times height includes any row padding.
    const auto t0 = std::chrono::steady_clock::now();
    size_t at = 0;
    for (int i = 0; i < doc.FrameCount(); ++i) {
        const TBitmap& b = std::as_const(doc.FrameAt(i)).DecodedBitmap();
        const size_t bytes = size_t(b.Stride()) * size_t(b.Height());
        // The buffer only grows, so after the first run the copies land in memory already
        // allocated and allocation stays out of the timing.
        if (into.size() < at + bytes) into.resize(at + bytes);
        std::memcpy(into.data() + at, b.ConstBits(), bytes);
        at += bytes;
    }
    return Seconds(t0);
}

} // namespace

void ReportUndoSnapshots(const std::vector<std::string>& files, int reps) {
    std::printf("\nUndo on the opened animation (every frame decoded, as in the editor): median of %d runs, ms;\n"
                "peer = copying every decoded pixel once; heap = what the snapshot adds, MB\n",
                reps);
    std::printf("%-30s %6s %10s %10s %12s %10s %10s\n", "file", "frames", "snapshot", "undo", "pixel copy",
                "ratio", "heap MB");
    for (const std::string& path : files) {
        TGIFImage doc;
        doc.ReadGifFile(path);
        doc.DecodeFrames();
        std::vector<double> snapshot, undo, copy;
        std::vector<uint8_t> pixels;
        double heapMb = 0;
        for (int r = 0; r < reps; ++r) {
            // heapMb keeps the growth measured in the last repetition.
            const size_t before = HeapBytes();
            auto t0 = std::chrono::steady_clock::now();
            auto held = std::make_unique<TGIFImage>(doc); // the transaction's snapshot
            snapshot.push_back(Seconds(t0));
            heapMb = double(HeapBytes() - before) / (1024.0 * 1024.0);
            t0 = std::chrono::steady_clock::now();
            // Dropping the snapshot is inside the undo timing, so freeing its memory is counted
            // too.
            doc.RestoreFrom(*held); // Undo
            held.reset();
            undo.push_back(Seconds(t0));
            // The peer copy runs on the just-restored document.
            copy.push_back(CopyPixels(doc, pixels));
        }
        // The printed ratio is pixel-copy time over snapshot time, so above 1 the snapshot is
        // quicker than copying the pixels.
        const double s = Median(snapshot) * 1000, u = Median(undo) * 1000, c = Median(copy) * 1000;
        std::printf("%-30s %6d %10.2f %10.2f %12.2f %9.0fx %10.2f\n",
                    std::filesystem::path(path).filename().string().c_str(), doc.FrameCount(), s, u, c, c / s,
                    heapMb);
        std::fflush(stdout);
    }
}

namespace {

enum class Step { OneFramePicture, EveryDelay, EveryPicture };

// One edit of the kind, as the editor makes it: a new picture goes in with
// PutFramePicture (a new encoded image), a delay changes the frame's record only.
void Edit(TGIFImage& doc, Step kind, int step) {
    const auto newPicture = [&](int k) {
        TBitmap picture(std::as_const(doc.FrameAt(k)).DecodedBitmap());
        // Changing one byte makes the new picture differ from the frame's current one.
        picture.ScanLine(0)[0] ^= 1; // the edited copy owns its pixels
        doc.PutFramePicture(k, picture);
    };
    switch (kind) {
    // Multiplying by 37 spreads edits over the frames: with 120 frames steps 0 to 4 edit frames 0,
    // 37, 74, 111 and 148 mod 120 = 28.
    case Step::OneFramePicture: newPicture((step * 37) % doc.FrameCount()); break;
    case Step::EveryDelay:
        // 10 × (step + 1) gives every step a new value, 10 ms at step 0 and 500 ms at step 49.
        for (int k = 0; k < doc.FrameCount(); ++k) doc.FrameAt(k).SetDelayMs(uint16_t(10 * (step + 1)));
        break;
    case Step::EveryPicture:
        for (int k = 0; k < doc.FrameCount(); ++k) newPicture(k);
        break;
    }
}

} // namespace

void ReportUndoHistory(const std::vector<std::string>& files) {
    constexpr int kLevels = 50;
    std::printf("\nUndo history at %d levels (budget %zu MB held alone): steps taken and kept, what the history\n"
                "holds alone by its own count, the heap it adds (mallinfo), and ms per step (edit + record)\n",
                kLevels, UndoHistory::kDefaultByteBudget >> 20);
    std::printf("%-30s %6s %-20s %6s %6s %9s %9s %8s\n", "file", "frames", "step", "taken", "kept", "own MB",
                "heap MB", "ms/step");
    const struct {
        Step kind;
        const char* name;
        int steps;
    } kinds[] = {{Step::OneFramePicture, "one frame's picture", kLevels},
                 {Step::EveryDelay, "every frame's delay", kLevels},
                 {Step::EveryPicture, "every frame's picture", 12}};
    for (const std::string& path : files) {
        for (const auto& kind : kinds) {
            // The file is read again for each kind so every kind starts from the unedited
            // document.
            TGIFImage doc;
            doc.ReadGifFile(path);
            doc.DecodeFrames();
            // break leaves the loop over kinds, so a short file gets no rows at all.
            if (doc.FrameCount() < 100) break; // the long animations only
            UndoHistory history;
            history.SetLevels(kLevels);
            // Returns free heap memory to the system before the baseline reading.
            malloc_trim(0);
            const size_t before = HeapBytes();
            const auto t0 = std::chrono::steady_clock::now();
            for (int s = 0; s < kind.steps; ++s) {
                // The copy is taken before the edit and recorded with the edited document; kept,
                // from UndoCount, can be less than taken.
                auto state = std::make_unique<TGIFImage>(doc);
                Edit(doc, kind.kind, s);
                history.Record({std::move(state)}, doc);
            }
            // Per-step time covers the copy, the edit and Record together.
            const double ms = Seconds(t0) * 1000 / kind.steps;
            const double own = double(history.OwnBytes(doc)) / (1024.0 * 1024.0);
            const double heap = (double(HeapBytes()) - double(before)) / (1024.0 * 1024.0);
            std::printf("%-30s %6d %-20s %6d %6d %9.1f %9.1f %8.1f\n",
                        std::filesystem::path(path).filename().string().c_str(), doc.FrameCount(), kind.name,
                        kind.steps, history.UndoCount(), own, heap, ms);
            std::fflush(stdout);
        }
    }
}

} // namespace korbelt::bench
