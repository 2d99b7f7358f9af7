// engine/application.h — the application object the platform creates once; the runtime calls
// it when launching has finished and when the app goes to the background or comes back.
#pragma once

#include "engine/director.h"

namespace engine {

class Application {
public:
    virtual ~Application() = default;
    virtual void initGLContextAttrs() {}             // may call setGLContextAttrs
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
};

}  // namespace engine
