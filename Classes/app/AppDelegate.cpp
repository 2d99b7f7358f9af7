// The application object and the launch sequence.
#include "app/AppDelegate.h"

#include "app/Globals.h"
#include "app/MyClass.h"
#include "app/Progress.h"
#include "app/SceneLinks.h"
#include "app/SoundSwitch.h"
#include "app/StoreOwner.h"
#include "app/StoredKeys.h"
#include "bridge/NativeInterface.h"
#include "bridge/Services.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/notice.h"
#include "engine/runtime.h"
#include "engine/store.h"

void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    setGLContextAttrs(attrs);
}

const std::vector<std::string>& AppDelegate::FirstPictures() { return links::SplashPictures(); }

bool AppDelegate::applicationDidFinishLaunching() {
    // 1-2. The services plug-ins and the rating prompt's texts.
    NativeInterface::ServicesInit();
    NativeInterface::setReviewMassage();

    // 3. The interstitial listener: allocated once for the process and never freed, because the
    // plug-in keeps it for as long as the process lives.
    static MyClass* const interstitialListener = new MyClass();
    services().setInterstitialListener(interstitialListener);

    // 4. The graphics view.
    engine::Director& director = engine::director();
    engine::GLView* glview = director.getOpenGLView();
    if (!glview) {
        glview = engine::GLView::create("myDemo");
        director.setOpenGLView(glview);
    }
    // Where messages are told in the game (a desktop window), they are told in the game's font.
    engine::setNoticeFont("MyriadPro-Regular.ttf", 22);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);

    // 5-6. Design resolution by orientation: only a window strictly wider than tall is landscape.
    const engine::Size frame = glview->getFrameSize();
    engine::log("winSize=%f,%f", frame.width, frame.height);
    // A desktop window can take any shape, at launch and after, and full screen is rarely 4:3:
    // there the landscape design keeps its proportions in every window, scaled to fit, with the
    // calendar room's wooden wall around it. A phone held in landscape keeps its stretch over
    // the whole screen; its window may still be narrower than the design (split screen, a
    // window on a desktop, the phone turning): there the design keeps its proportions inside
    // the same wall, and goes back to the stretch when the window is wide again.
    const engine::RuntimeOptions& options = engine::Runtime::current().options();
    if (options.desktop || options.landscapeOnly) {
        glview->setDesignResolutionSize(
            1024, 768, options.desktop ? engine::ResolutionPolicy::ShowAll : engine::ResolutionPolicy::StretchWide);
        glview->setSurroundPicture("career_bg.png");
    } else if (frame.width > frame.height)
        glview->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
    else
        glview->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::ExactFit);

    // 7. Background music; the effects volume stays at the engine's default.
    engine::audio().playBackgroundMusic("bg.mp3", true);
    engine::audio().setBackgroundMusicVolume(1.0f);
    // The sound switch as the player left it (stored under a key of its own; none means on).
    LoadSoundSwitch();

    // Another game saving to the same folder: this one says so, and plays without saving.
    WatchStoreOwner();

    // 8-9. First run, then the stored career position.
    if (!engine::store().getBoolForKey(kIasAppLoadeFirstTime)) WriteFirstRunValues();
    LoadCareerPosition();

    // 10. Every device gets the wide-screen layout.
    isIphone = true;
    I5Width = 44.0f;

    // 11. The splash, as the first scene.
    director.runWithScene(links::Splash());
    return true;
}

void AppDelegate::applicationDidEnterBackground() { engine::director().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { engine::director().startAnimation(); }
