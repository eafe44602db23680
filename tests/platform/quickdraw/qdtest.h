// Helpers of the QuickDraw tests: small worlds and their pixels as text.
#pragma once

#include "platform/quickdraw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace qdtest {

// A world that is the current port for the life of the object.
class World {
public:
    World(int width, int height, int depth = 32, int left = 0, int top = 0) {
        Rect r{SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width)};
        GetPort(&saved_);
        err_ = NewGWorld(&world_, SInt16(depth), &r, nullptr, nullptr, 0);
        SetPort(world_);
    }
    ~World() {
        SetPort(saved_);
        DisposeGWorld(world_);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    GWorldPtr get() const { return world_; }
    OSErr error() const { return err_; }
    // The colour (0xRRGGBB) of a pixel in local coordinates.
    std::uint32_t pixel(int h, int v) const;
    // The pixels as rows of characters: '.' white, '#' black, and for other
    // colours the character the legend gives ('?' when it has none).
    std::string text(const std::map<std::uint32_t, char>& legend = {}) const;

private:
    GrafPtr saved_;
    GWorldPtr world_;
    OSErr err_;
};

// Joins rows given one per argument, for expected pictures laid out in tests.
std::string rows(std::initializer_list<const char*> lines);

} // namespace qdtest
