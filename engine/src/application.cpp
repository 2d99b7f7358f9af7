// The application's context attributes; see engine/application.h.
#include "engine/application.h"

namespace engine {

namespace {
GLContextAttrs& attrs() {
    static GLContextAttrs a;
    return a;
}
}  // namespace

void Application::setGLContextAttrs(const GLContextAttrs& a) { attrs() = a; }
GLContextAttrs Application::getGLContextAttrs() { return attrs(); }

}  // namespace engine
