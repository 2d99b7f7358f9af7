// Calls to the host activity: recorded, then handed to the endpoint; see engine/host.h.
#include "engine/host.h"

#include <type_traits>

#include "engine/events.h"
#include "engine/runtime.h"

namespace engine {

bool HostBridge::callStaticVoid(std::string_view className, std::string_view method,
                                std::string_view signature, std::span<const HostArg> args) {
    nlohmann::json jargs = nlohmann::json::array();
    for (const HostArg& a : args)
        std::visit([&](const auto& v) { jargs.push_back(v); }, a);
    nlohmann::json e{{"kind", "host"}};
    if (!className.empty()) e["class"] = std::string(className);
    e["method"] = std::string(method);
    e["signature"] = std::string(signature);
    e["args"] = std::move(jargs);
    if (Runtime::exists()) Runtime::current().events().record(std::move(e));
    if (!endpoint_) return false;  // no host: nothing is found, and that is not an error
    return endpoint_->callStaticVoid(className, method, signature, args);
}

}  // namespace engine
