// AppDelegate — the application object. The platform creates one; the engine calls it when
// launching has finished and when the application goes to the background or comes back. It
// holds no state of its own.
#pragma once

#include <string>
#include <vector>

#include "engine/application.h"

class AppDelegate : public engine::Application {
public:
    // The first scene's pictures, for a host to have decoded while it makes the window
    // (engine::RuntimeOptions::firstPictures).
    static const std::vector<std::string>& FirstPictures();
    void initGLContextAttrs() override;              // RGBA 8/8/8/8, depth 24, stencil 8
    bool applicationDidFinishLaunching() override;   // the launch sequence; always true
    void applicationDidEnterBackground() override;   // stops the frame loop (no audio call)
    void applicationWillEnterForeground() override;  // restarts the frame loop (no audio call)
};
