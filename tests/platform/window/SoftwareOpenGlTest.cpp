// Which OpenGL renderer strings name a driver that draws on the CPU, the
// ones `--renderer auto` replaces with SDL's software renderer.
#include "platform/window/WindowPlatform.h"

#include <gtest/gtest.h>

using namespace tsuzuri;

TEST(SoftwareOpenGl, NamesTheDriversThatDrawOnTheCpu) {
    const struct {
        const char* glRenderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSoftwareOpenGl(c.glRenderer), c.software) << c.glRenderer;
}
