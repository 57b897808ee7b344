#pragma once
// Dither engines: map the pixels of one picture, in serpentine order (rows
// alternately left to right and right to left, the first left to right), to
// palette indices through a colour lookup and spread each pixel's error over
// pixels not yet visited. The engines are templates over the lookup type so
// the per-pixel match is an inline call; every engine allocates its error rows
// when it is created and nothing afterwards.
#include "ColorLookups.h"
#include "ColorReduction.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace korbelt::reduction {

// "Nearest color": each pixel matched as it is; nothing is diffused.
template <class Lookup>
class TDitherEngine {
public:
    TDitherEngine(int width, Lookup& lookup) : RowWidth(width), ColorMatcher(lookup) {}

    uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) {
        const uint8_t index = ColorMatcher.Match(red, green, blue, chosen);
        CurrentColumn += ScanStep;
        return index;
    }
    // A pixel that takes no part (a transparent one): the column moves on and
    // no error is diffused from it.
    void SkipPixel() { CurrentColumn += ScanStep; }
    void NextRow() { Turn(); }

    int ScanStep = 1;
    int CurrentColumn = 0;
    int RowWidth;

protected:
    void Turn() {
        ScanStep = -ScanStep;
        CurrentColumn = ScanStep > 0 ? 0 : RowWidth - 1;
    }
    static int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
    Lookup& ColorMatcher;
};

// Floyd-Steinberg with one error row per channel and three carried terms: the
// share of the next pixel in this row (7), and the pending shares of the row
// below for the pixel just done (below) and the one before it (below-behind).
// After a row scanned in direction d, the cell of column m holds
// e(m - d) + 5 e(m) + 3 e(m + d), in sixteenths.
template <class Lookup>
class TFloydSteinbergDitherer : public TDitherEngine<Lookup> {
    using Base = TDitherEngine<Lookup>;

public:
    TFloydSteinbergDitherer(int width, Lookup& lookup)
        : Base(width, lookup), errors_(size_t(width + 2) * 3, 0) {}

    uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) {
        const int step = this->ScanStep;
        const int32_t* own = &errors_[size_t(3 * (p_ + step))];
        const int r = Base::Clamp(red + (current_[0] + own[0] + 8) / 16);
        const int g = Base::Clamp(green + (current_[1] + own[1] + 8) / 16);
        const int b = Base::Clamp(blue + (current_[2] + own[2] + 8) / 16);
        const uint8_t index = this->ColorMatcher.Match(uint8_t(r), uint8_t(g), uint8_t(b), chosen);
        Carry(r - chosen.red, g - chosen.green, b - chosen.blue);
        return index;
    }
    void SkipPixel() { Carry(0, 0, 0); }
    void NextRow() {
        int32_t* cell = &errors_[size_t(3 * p_)];
        for (int ch = 0; ch < 3; ++ch) {
            cell[ch] = belowBehind_[ch];
            current_[ch] = below_[ch] = belowBehind_[ch] = 0;
        }
        this->Turn();
        p_ = this->ScanStep > 0 ? 0 : this->RowWidth + 1;
    }

private:
    void Carry(int er, int eg, int eb) {
        const int e[3] = {er, eg, eb};
        int32_t* behind = &errors_[size_t(3 * p_)];
        for (int ch = 0; ch < 3; ++ch) {
            behind[ch] = belowBehind_[ch] + 3 * e[ch];
            belowBehind_[ch] = below_[ch] + 5 * e[ch];
            below_[ch] = e[ch];
            current_[ch] = 7 * e[ch];
        }
        p_ += this->ScanStep;
        this->CurrentColumn += this->ScanStep;
    }

    std::vector<int32_t> errors_; // cell of column c at c + 1, red, green, blue side by side
    int p_ = 0;
    int32_t current_[3] = {0, 0, 0};
    int32_t below_[3] = {0, 0, 0};
    int32_t belowBehind_[3] = {0, 0, 0};
};

// One kernel term: `weight` to the pixel `offset` places further in scan
// order, `row` rows below.
struct TKernelTerm {
    int row, offset, weight;
};

// Engines with several error rows: a pixel's accumulated error is its own cell
// in the current row; every term, those of the current row too, goes into the
// rows at the kernel's offsets. Guard cells at both ends take the terms that
// fall outside the picture and are never read.
template <class Lookup, class Kernel>
class TKernelDitherer : public TDitherEngine<Lookup> {
    using Base = TDitherEngine<Lookup>;
    static constexpr int kRows = Kernel::kRows;
    static constexpr int kGuard = Kernel::kGuard;
    static constexpr int kDivisor = Kernel::kDivisor;

public:
    TKernelDitherer(int width, Lookup& lookup)
        : Base(width, lookup), cellsPerRow_(width + 2 * kGuard), cells_(size_t(kRows * cellsPerRow_) * 3, 0) {
        for (int i = 0; i < kRows; ++i) rows_[i] = &cells_[size_t(i * cellsPerRow_) * 3];
        pos_ = kGuard;
    }

    uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue, TRGBTriple& chosen) {
        const int32_t* own = rows_[0] + 3 * pos_;
        const int r = Base::Clamp(red + (own[0] + kDivisor / 2) / kDivisor);
        const int g = Base::Clamp(green + (own[1] + kDivisor / 2) / kDivisor);
        const int b = Base::Clamp(blue + (own[2] + kDivisor / 2) / kDivisor);
        const uint8_t index = this->ColorMatcher.Match(uint8_t(r), uint8_t(g), uint8_t(b), chosen);
        const int er = r - chosen.red, eg = g - chosen.green, eb = b - chosen.blue;
        if (er | eg | eb) SpreadError(er, eg, eb, std::make_index_sequence<std::size(Kernel::kTerms)>{});
        pos_ += this->ScanStep;
        this->CurrentColumn += this->ScanStep;
        return index;
    }
    void SkipPixel() {
        pos_ += this->ScanStep;
        this->CurrentColumn += this->ScanStep;
    }
    void NextRow() {
        std::fill(rows_[0], rows_[0] + size_t(cellsPerRow_) * 3, 0);
        int32_t* done = rows_[0];
        for (int i = 1; i < kRows; ++i) rows_[i - 1] = rows_[i];
        rows_[kRows - 1] = done;
        this->Turn();
        pos_ = this->ScanStep > 0 ? kGuard : this->RowWidth + kGuard - 1;
    }

private:
    template <size_t... I>
    void SpreadError(int er, int eg, int eb, std::index_sequence<I...>) {
        (AddTerm<Kernel::kTerms[I].row, Kernel::kTerms[I].offset, Kernel::kTerms[I].weight>(er, eg, eb), ...);
    }
    template <int Row, int Offset, int Weight>
    void AddTerm(int er, int eg, int eb) {
        int32_t* cell = rows_[Row] + 3 * (pos_ + Offset * this->ScanStep);
        cell[0] += er * Weight;
        cell[1] += eg * Weight;
        cell[2] += eb * Weight;
    }

    int cellsPerRow_;
    std::vector<int32_t> cells_; // red, green, blue side by side in each cell
    int32_t* rows_[kRows];       // this row first
    int pos_;                    // own cell of CurrentColumn
};

struct TStuckiKernel {
    static constexpr int kRows = 3, kGuard = 2, kDivisor = 42;
    static constexpr TKernelTerm kTerms[] = {
        {0, 1, 8}, {0, 2, 4},                                      //
        {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},   //
        {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}};
};
struct TSierraKernel {
    static constexpr int kRows = 3, kGuard = 2, kDivisor = 32;
    static constexpr TKernelTerm kTerms[] = {
        {0, 1, 5}, {0, 2, 3},                                      //
        {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},   //
        {2, -1, 2}, {2, 0, 3}, {2, 1, 2}};
};
struct TJaJuNiKernel {
    static constexpr int kRows = 3, kGuard = 2, kDivisor = 48;
    static constexpr TKernelTerm kTerms[] = {
        {0, 1, 7}, {0, 2, 5},                                      //
        {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},   //
        {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}};
};
struct TSteveArcheKernel {
    static constexpr int kRows = 4, kGuard = 3, kDivisor = 200;
    static constexpr TKernelTerm kTerms[] = {
        {0, 2, 32},                                      //
        {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16}, //
        {2, -2, 12}, {2, 0, 26}, {2, 2, 12},             //
        {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5}};
};
struct TBurkesKernel {
    static constexpr int kRows = 2, kGuard = 2, kDivisor = 32;
    static constexpr TKernelTerm kTerms[] = {
        {0, 1, 8}, {0, 2, 4}, //
        {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}};
};

template <class L> using TStuckiDitherer = TKernelDitherer<L, TStuckiKernel>;
template <class L> using TSierraDitherer = TKernelDitherer<L, TSierraKernel>;
template <class L> using TJaJuNiDitherer = TKernelDitherer<L, TJaJuNiKernel>;
template <class L> using TSteveArcheDitherer = TKernelDitherer<L, TSteveArcheKernel>;
template <class L> using TBurkesDitherer = TKernelDitherer<L, TBurkesKernel>;

// Creates the engine for `method` and hands it to `work`; false for a code
// that names no engine.
template <class Lookup, class Work>
bool WithDitherEngine(DitherMethod method, int width, Lookup& lookup, Work&& work) {
    switch (method) {
    case dtNearest: {
        TDitherEngine<Lookup> engine(width, lookup);
        work(engine);
        return true;
    }
    case dtFloydSteinberg: {
        TFloydSteinbergDitherer<Lookup> engine(width, lookup);
        work(engine);
        return true;
    }
    case dtStucki: {
        TStuckiDitherer<Lookup> engine(width, lookup);
        work(engine);
        return true;
    }
    case dtSierra: {
        TSierraDitherer<Lookup> engine(width, lookup);
        work(engine);
        return true;
    }
    case dtJarvisJudiceNinke: {
        TJaJuNiDitherer<Lookup> engine(width, lookup);
        work(engine);
        return true;
    }
    case dtStevensonArce: {
        TSteveArcheDitherer<Lookup> engine(width, lookup);
        work(engine);
        return true;
    }
    case dtBurkes: {
        TBurkesDitherer<Lookup> engine(width, lookup);
        work(engine);
        return true;
    }
    }
    return false;
}

} // namespace korbelt::reduction
