// The web page's host activity; see web_host_activity.h.
#include "web_host_activity.h"

#include <emscripten.h>
#include <spawn.h>

#include <cerrno>
#include <filesystem>

#include "bridge/NativeMethods.h"
#include "desktop_services.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace web {
namespace {

namespace fs = std::filesystem;

// The page's side of the three actions. Each returns 1 when the browser took it.
EM_JS(int, page_open_tab, (const char* url), {
    const w = window.open(UTF8ToString(url), '_blank', 'noopener');
    return w === null ? 0 : 1;  // with 'noopener' most browsers answer null even when a tab opened
});

EM_JS(int, page_download, (const char* path, const char* name), {
    try {
        const bytes = FS.readFile(UTF8ToString(path));
        const blob = new Blob([bytes], {type: 'image/png'});
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = UTF8ToString(name);
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
        return 1;
    } catch (e) {
        console.log('grillvane: the download could not start: ' + e);
        return 0;
    }
});

// 1: the share sheet is asked for (it answers later); 0: this browser cannot share the file.
EM_JS(int, page_share, (const char* path, const char* name, const char* text), {
    try {
        if (!navigator.share || !navigator.canShare) return 0;
        const file = new File([FS.readFile(UTF8ToString(path))], UTF8ToString(name), {type: 'image/png'});
        const data = {files: [file], title: 'Grillvane', text: UTF8ToString(text)};
        if (!navigator.canShare(data)) return 0;
        navigator.share(data).catch((e) => console.log('grillvane: sharing ended: ' + e));
        return 1;
    } catch (e) {
        return 0;
    }
});

}  // namespace

WebHostActivity::WebHostActivity(std::string writableDir)
    : DesktopHostActivity(writableDir, writableDir, /*mayOpen=*/false) {}

std::string WebHostActivity::downloadName(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return "Grillvane-" + std::string(stamp) + ".png";
}

void WebHostActivity::openUrl(const std::string& url) {
    const std::string page = desktop::webLinkOf(url);
    engine::log("AppActivity.OpenURL: %s (in a new tab: %s)", url.c_str(), page.empty() ? "none" : page.c_str());
    // Only links of the web open: a script link or a store link of no known kind stays shut.
    if (!(page.starts_with("https://") || page.starts_with("http://"))) return;
    if (!page_open_tab(page.c_str())) engine::log("AppActivity.OpenURL: the browser did not say a tab opened");
}

void WebHostActivity::saveImageToLibrary() {
    const std::string picture = pictureFile();
    const std::string name = downloadName(std::time(nullptr));
    std::error_code ec;
    bool ok = false;
    if (!fs::is_regular_file(picture, ec)) {
        engine::warn("AppActivity.saveImageToLibrary: there is no picture at %s", picture.c_str());
        engine::queueMessageBoxDetail("The picture is not saved: there is no picture to save.");
    } else if (!page_download(picture.c_str(), name.c_str())) {
        engine::warn("AppActivity.saveImageToLibrary: the browser refused the download of %s", name.c_str());
        engine::queueMessageBoxDetail("The picture is not saved: the browser refused the download.");
    } else {
        ok = true;
        engine::log("AppActivity.saveImageToLibrary: downloaded as %s", name.c_str());
        engine::queueMessageBoxDetail("Downloaded as " + name + " (see your browser's downloads).");
    }
    Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded(nullptr, nullptr, ok ? JNI_TRUE : JNI_FALSE);
}

void WebHostActivity::share(std::int64_t score) {
    const std::string picture = pictureFile();
    engine::log("AppActivity.OpenShareActivityWithScore: share %s (score %lld)", picture.c_str(),
                static_cast<long long>(score));
    std::error_code ec;
    if (!fs::is_regular_file(picture, ec)) return;
    const std::string name = downloadName(std::time(nullptr));
    const std::string text = "My burger in Grillvane";
    if (page_share(picture.c_str(), name.c_str(), text.c_str())) return;
    // No share sheet here: the picture comes as a download instead.
    if (page_download(picture.c_str(), name.c_str()))
        engine::log("AppActivity.OpenShareActivityWithScore: no share sheet; downloaded as %s", name.c_str());
}

void ConnectWebHost(engine::Runtime& runtime) {
    desktop::InstallDesktopServices();
    runtime.host().setEndpoint(std::make_shared<WebHostActivity>(runtime.files().getWritablePath()));
}

}  // namespace web

// A page starts no programs. The desktop host it builds on never asks here (it may not open
// anything), but its code names the call, which the browser's C library leaves out.
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
