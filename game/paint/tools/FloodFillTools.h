#pragma once
// Seed fills: five fills that paint a connected region in the paint colour and four that mark
// a connected region in the lock mask (byte 1 = may be painted). Each logs its name per call.
// Regions are found with a scanline fill; the region is the same one a breadth-first walk
// from the seed reaches (a lone seed pixel that no neighbour joins stays unwritten).

namespace Tintora {
class Tintora;
}

namespace Tintora::Tools {

class FloodFillTools {
public:
    static void FloodFill(int x, int y, Tintora& canvas);
    static void FloodFillAutoMaskWithThreshold(int x, int y, Tintora& canvas);
    static void FloodFillWithTreshold(int x, int y, Tintora& canvas);
    static void FloodFillMaskOnly(int x, int y, Tintora& canvas);
    static void FloodFillMaskOnlyWithThreshold(int x, int y, Tintora& canvas);
    static void LockAreaFill(int x, int y, Tintora& canvas);
    static void LockAreaFillMaskOnly(int x, int y, Tintora& canvas);
    static void LockMaskFillWithThreshold(int x, int y, Tintora& canvas);
    static void LockAreaFillWithThresholdMaskOnly(int x, int y, Tintora& canvas);
};

}  // namespace Tintora::Tools
