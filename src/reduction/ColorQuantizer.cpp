/*
 * Builds an octree of the colours fed to it, one level per bit of each channel from the most
 * significant down, and keeps the leaf count at or below the colour limit by folding inner nodes
 * into leaves. Nodes live in a vector pool addressed by index, with freed indices reused through a
 * free list. Each inner node is threaded onto a per-depth list that FoldDeepestNode pops from.
 * ScanPicture feeds AddPixelColor pixel by pixel and folds after each one; CollectColors then
 * averages each leaf's sums into one palette entry.
 */
#include "ColorQuantizer.h"

#include "RowAccess.h"

#include <cstddef>
#include <algorithm>

namespace korbelt::reduction {

TColorQuantizer::TColorQuantizer(int colorLimit, int depthBits)
    : colorLimit_(std::max(colorLimit, 1)), depthBits_(std::clamp(depthBits, 1, 8)) {
    pool_.reserve(size_t(colorLimit_) * 8 + 64);
}

// Leaves are made only at depth depthBits_ and counted in leafTotal_. Inner nodes are pushed on
// the front of their depth's list, so the newest node of a level is the first one folded.
int32_t TColorQuantizer::NewNode(int depth) {
    int32_t index;
    if (!freeNodes_.empty()) {
        index = freeNodes_.back();
        freeNodes_.pop_back();
        // A reused slot still holds its old sums, children and flag, so it is reset before use.
        pool_[size_t(index)] = TOctreeNode{};
    } else {
        index = int32_t(pool_.size());
        pool_.emplace_back();
    }
    TOctreeNode& node = pool_[size_t(index)];
    if (depth == depthBits_) {
        node.LeafFlag = true;
        ++leafTotal_;
    } else {
        node.NextInLevel = levelLists_[depth];
        levelLists_[depth] = index;
    }
    return index;
}

// Frees the whole subtree, children before the node, so every index in it can be handed out again
// by NewNode.
void TColorQuantizer::FreeNode(int32_t index) {
    for (int i = 7; i >= 0; --i) {
        const int32_t child = pool_[size_t(index)].Child[i];
        if (child != kNoNode) FreeNode(child);
    }
    freeNodes_.push_back(index);
}

void TColorQuantizer::AddPixelColor(uint8_t red, uint8_t green, uint8_t blue) {
    // Packs the colour into 24 bits; lastColor_ starts at 0xFFFFFFFF, which no packed colour
    // equals, so the first pixel always walks the tree.
    const uint32_t key = uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
    int32_t at = lastLeaf_;
    if (key != lastColor_ || at == kNoNode) {
        if (root_ == kNoNode) root_ = NewNode(0);
        at = root_;
        // The walk stops at the first leaf, which after folds may sit above depthBits_. For
        // example, red 200, green 100, blue 50 give slot 4 + 0 + 0 = 4 at depth 0 (mask 0x80),
        // then 4 + 2 + 0 = 6 at depth 1 (mask 0x40).
        for (int depth = 0; !pool_[size_t(at)].LeafFlag; ++depth) {
            const int mask = 0x80 >> depth;
            const int slot = ((red & mask) ? 4 : 0) + ((green & mask) ? 2 : 0) + ((blue & mask) ? 1 : 0);
            int32_t next = pool_[size_t(at)].Child[slot];
            if (next == kNoNode) {
                next = NewNode(depth + 1); // may move the pool: index again below
                pool_[size_t(at)].Child[slot] = next;
            }
            at = next;
        }
        lastColor_ = key;
        lastLeaf_ = at;
    }
    TOctreeNode& leaf = pool_[size_t(at)];
    ++leaf.Hits;
    leaf.SumRed += red;
    leaf.SumGreen += green;
    leaf.SumBlue += blue;
}

void TColorQuantizer::FoldDeepestNode() {
    // Picks the deepest level whose list is not empty; the loop stops at depth 0 without checking
    // it, so an empty list there returns below.
    int depth = depthBits_ - 1;
    while (depth > 0 && levelLists_[depth] == kNoNode) --depth;
    const int32_t index = levelLists_[depth];
    if (index == kNoNode) return;
    // The node is unlinked before folding; a leaf is never on a level list, so it cannot be folded
    // twice.
    levelLists_[depth] = pool_[size_t(index)].NextInLevel;
    int children = 0;
    for (int i = 0; i < 8; ++i) {
        const int32_t child = pool_[size_t(index)].Child[i];
        if (child == kNoNode) continue;
        TOctreeNode& node = pool_[size_t(index)];
        const TOctreeNode& c = pool_[size_t(child)];
        node.Hits += c.Hits;
        node.SumRed += c.SumRed;
        node.SumGreen += c.SumGreen;
        node.SumBlue += c.SumBlue;
        FreeNode(child);
        node.Child[i] = kNoNode;
        ++children;
    }
    pool_[size_t(index)].LeafFlag = true;
    // The children leave and the node itself becomes one leaf, so folding three children lowers
    // leafTotal_ by two.
    leafTotal_ -= children - 1;
    // The cached leaf may have been freed, so the next pixel walks the tree again.
    lastLeaf_ = kNoNode;
}

void TColorQuantizer::ScanPicture(const TDIBReader& reader, TColor skipColor,
                                  const std::function<void(int row)>& rowDone) {
    const int width = reader.Width(), height = reader.Height();
    const bool skipping = skipColor != clNone;
    const uint8_t skipRed = GetRValue(skipColor), skipGreen = GetGValue(skipColor), skipBlue = GetBValue(skipColor);
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = reader.RowAt(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // Row bytes are blue, green, red, so p[2] is red.
            if (skipping && p[2] == skipRed && p[1] == skipGreen && p[0] == skipBlue) continue;
            // A new colour adds at most one leaf, but folding a node with a single child removes
            // none, so folding repeats until the limit holds again.
            AddPixelColor(p[2], p[1], p[0]);
            while (leafTotal_ > colorLimit_) FoldDeepestNode();
        }
        if (rowDone) rowDone(y);
    }
}

std::vector<RGBQuad> TColorQuantizer::CollectColors() const {
    std::vector<RGBQuad> colors;
    colors.reserve(size_t(leafTotal_));
    if (root_ == kNoNode) return colors;
    // Depth first, children in index order: an explicit stack of (node, next child).
    std::vector<std::pair<int32_t, int>> stack{{root_, 0}};
    while (!stack.empty()) {
        auto& [index, next] = stack.back();
        const TOctreeNode& node = pool_[size_t(index)];
        // A leaf with no hits stays black.
        if (node.LeafFlag) {
            RGBQuad q{};
            if (node.Hits > 0) {
                // Integer division truncates: a red sum of 10 over 3 hits gives 3.
                q.red = uint8_t(node.SumRed / node.Hits);
                q.green = uint8_t(node.SumGreen / node.Hits);
                q.blue = uint8_t(node.SumBlue / node.Hits);
            }
            colors.push_back(q);
            stack.pop_back();
            continue;
        }
        while (next < 8 && node.Child[next] == kNoNode) ++next;
        if (next == 8) {
            stack.pop_back();
            continue;
        }
        // next is advanced before emplace_back, because the push may reallocate the stack and
        // leave index and next referring to freed memory.
        const int32_t child = node.Child[next++];
        stack.emplace_back(child, 0);
    }
    return colors;
}

} // namespace korbelt::reduction
