#pragma once
// The octree quantiser: every pixel's colour walks down a tree of up to eight
// levels (one bit of each channel per level); whenever there are more leaves
// than wanted, the most recently made node of the deepest level that has
// inner nodes is folded into a leaf. The tree never holds more leaves than the
// limit after a pixel, and no histogram of the picture is kept.
#include "platform/picture/Color.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace korbelt::reduction {

class TDIBReader;

struct TOctreeNode {
    bool LeafFlag = false;
    uint32_t Hits = 0;
    // 64 bits: a picture of a few hundred million pixels would overflow 32.
    uint64_t SumRed = 0, SumGreen = 0, SumBlue = 0;
    int32_t NextInLevel = -1; // next reducible node of the same depth
    int32_t Child[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

class TColorQuantizer {
public:
    // Nodes live in one pool and are linked by their index in it.
    static constexpr int32_t kNoNode = -1;

    TColorQuantizer(int colorLimit, int depthBits = 8);

    // Every pixel top row first, left to right; pixels of `skipColor` (a colour
    // value, or clNone) are left out. `rowDone` (may be empty) hears each
    // finished row and may throw to stop the scan.
    void ScanPicture(const TDIBReader& reader, TColor skipColor = clNone,
                     const std::function<void(int row)>& rowDone = {});
    void AddPixelColor(uint8_t red, uint8_t green, uint8_t blue);
    void FoldDeepestNode();
    // The leaf colours in depth-first order, children 0..7.
    std::vector<RGBQuad> CollectColors() const;

    int LeafTotal() const { return leafTotal_; }
    int ColorLimit() const { return colorLimit_; }
    const TOctreeNode& Node(int32_t index) const { return pool_[size_t(index)]; }
    int32_t Root() const { return root_; }

private:
    int32_t NewNode(int depth);
    void FreeNode(int32_t index);

    std::vector<TOctreeNode> pool_;
    std::vector<int32_t> freeNodes_;
    int32_t root_ = kNoNode;
    int leafTotal_ = 0;
    int32_t levelLists_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int colorLimit_;
    int depthBits_;
    // The leaf the last colour ended in, until a fold may have freed it: runs of
    // one colour then cost no walk down the tree.
    uint32_t lastColor_ = 0xFFFFFFFFu;
    int32_t lastLeaf_ = kNoNode;
};

} // namespace korbelt::reduction
