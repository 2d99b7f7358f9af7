// Which renderer draws a desktop window: OpenGL where a GPU draws it, the software renderer where
// the CPU would draw OpenGL, or what the player asked for.
#include "sdl/renderer_choice.h"

#include <gtest/gtest.h>

namespace {

using engine::RendererChoice;
using engine::sdl::pickRenderer;

TEST(RendererChoice, FollowsTheOpenGlRendererAndThePlayersChoice) {
    struct Case {
        const char* glRenderer;  // "" with made == false: no OpenGL renderer could be made
        bool made;
        RendererChoice choice;
        bool software;
    };
    const char* llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const char* gpu = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
    const Case cases[] = {
        {llvmpipe, true, RendererChoice::Auto, true},
        {"softpipe", true, RendererChoice::Auto, true},
        {"Software Rasterizer", true, RendererChoice::Auto, true},
        {"Mesa X11 swrast", true, RendererChoice::Auto, true},
        {"Google SwiftShader", true, RendererChoice::Auto, true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true,
         RendererChoice::Auto, true},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true, RendererChoice::Auto, true},
        {"D3D12 (Microsoft Basic Render Driver)", true, RendererChoice::Auto, true},
        {gpu, true, RendererChoice::Auto, false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", true, RendererChoice::Auto, false},
        // A GPU driver built with LLVM names it too: only its pipe is the CPU.
        {"AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", true, RendererChoice::Auto, false},
        {"", true, RendererChoice::Auto, false},  // an accelerated renderer that is not OpenGL: kept
        {"", false, RendererChoice::Auto, true},  // none could be made
        // The player's word holds either way.
        {llvmpipe, true, RendererChoice::OpenGL, false},
        {gpu, true, RendererChoice::Software, true},
        {"", false, RendererChoice::OpenGL, true},  // asked for, but there is none
    };
    for (const Case& c : cases) {
        const auto pick = pickRenderer(c.choice, c.glRenderer, c.made);
        EXPECT_EQ(pick.software, c.software) << engine::rendererChoiceName(c.choice) << " with '" << c.glRenderer << "'";
        EXPECT_FALSE(pick.why.empty());
        if (c.choice == RendererChoice::Auto && *c.glRenderer) {
            EXPECT_NE(pick.why.find(c.glRenderer), std::string::npos) << "the log names the renderer: " << pick.why;
        }
    }
}

TEST(RendererChoice, TheOptionsNamesReadBack) {
    for (RendererChoice c : {RendererChoice::Auto, RendererChoice::OpenGL, RendererChoice::Software})
        EXPECT_EQ(engine::rendererChoiceFromName(engine::rendererChoiceName(c)), c);
    EXPECT_FALSE(engine::rendererChoiceFromName("OpenGL"));
    EXPECT_FALSE(engine::rendererChoiceFromName(""));
}

}  // namespace
