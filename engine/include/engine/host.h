// engine/host.h — calls from the game to static methods of the host activity (a Java class on
// Android), looked up by class, method name and JNI signature. Each call is recorded in the
// event log, then handed to the endpoint. A method that cannot be found is skipped silently.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using HostArg = std::variant<bool, std::int32_t, std::int64_t, float, double, std::string>;

class HostEndpoint {
public:
    virtual ~HostEndpoint() = default;
    // Calls `static void method(args)` of className; returns false when it was not found.
    virtual bool callStaticVoid(std::string_view className, std::string_view method,
                                std::string_view signature, std::span<const HostArg> args) = 0;
};

class HostBridge {
public:
    bool callStaticVoid(std::string_view className, std::string_view method,
                        std::string_view signature, std::span<const HostArg> args = {});
    void setEndpoint(std::shared_ptr<HostEndpoint> endpoint) { endpoint_ = std::move(endpoint); }
    HostEndpoint* endpoint() const { return endpoint_.get(); }
private:
    std::shared_ptr<HostEndpoint> endpoint_;
};

}  // namespace engine
