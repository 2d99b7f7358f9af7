// The desktop stand-in for the services plug-ins; see desktop_services.h.
#include "desktop_services.h"

#include <memory>

#include "engine/events.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace desktop {

void DesktopServices::record(const char* plugin, const char* op, nlohmann::json args) {
    // Wraps a lone value, so the log line and the event both carry a list of arguments.
    if (!args.is_array()) args = nlohmann::json::array({args});
    engine::log("plugin %s: %s %s", plugin, op, args.dump().c_str());
    if (engine::Runtime::exists())
        engine::events().record({{"kind", "plugin"}, {"plugin", plugin}, {"op", op}, {"args", std::move(args)}});
}

DesktopServices& InstallDesktopServices() {
    auto plugins = std::make_unique<DesktopServices>();
    // Taken before the move empties the pointer; setServices then owns the object, and the
    // reference is good only while that object lives.
    DesktopServices& installed = *plugins;
    setServices(std::move(plugins));
    return installed;
}

}  // namespace desktop
