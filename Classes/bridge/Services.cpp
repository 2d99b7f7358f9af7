// The process-wide services plug-ins.
#include "bridge/Services.h"

namespace {

std::unique_ptr<Services>& installed() {
    static std::unique_ptr<Services> plugins;
    return plugins;
}

}  // namespace

Services& services() {
    static Services none;  // the base class does nothing
    return installed() ? *installed() : none;
}

void setServices(std::unique_ptr<Services> plugins) { installed() = std::move(plugins); }
