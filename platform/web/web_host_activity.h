// The web page's host activity: the desktop host's table of methods and its logged answers
// (ads, the house ad, the full-screen switch, the loading screen), with the three actions a page
// answers its own way:
//   OpenURL                      the link (a store link: its web page) in a new tab
//   saveImageToLibrary           <writable>/my_image.png as a download named
//                                Grillvane-YYYYMMDD-HHMMSS.png (the page's local time); the
//                                message box names it; reported back through nativeImageDownloaded
//   OpenShareActivityWithScore   the browser's share sheet with the picture where it has one,
//                                else the same download
#pragma once

#include <string>

#include "desktop_host_activity.h"

namespace web {

class WebHostActivity : public desktop::DesktopHostActivity {
public:
    explicit WebHostActivity(std::string writableDir);

    // The download's name for a picture saved at `t` (local time).
    static std::string downloadName(std::time_t t);

protected:
    void openUrl(const std::string& url) override;
    void saveImageToLibrary() override;
    void share(std::int64_t score) override;
};

// Gives `runtime` the page's host: the services plug-ins that record what they are told, and a
// WebHostActivity on the runtime's writable directory.
void ConnectWebHost(engine::Runtime& runtime);

}  // namespace web
