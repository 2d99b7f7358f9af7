// The sound switch is kept between launches under its own key, and the pause overlay has the
// same switch, so that a player can mute in the middle of a day.
#include <string>
#include <vector>

#include "app/StoredKeys.h"
#include "engine/menu.h"
#include "kitchen_fixture.h"
#include "menus/MainScene.h"
#include "menus/PauseScene.h"
#include "menus_helpers.h"

namespace {

using gametest::KitchenTest;
using nlohmann::json;

class SoundSwitch : public KitchenTest {
protected:
    std::vector<std::string> volumes() const {
        std::vector<std::string> out;
        for (const json& e : eventsOfKind("volume"))
            out.push_back(e["channel"].get<std::string>() + "=" + std::to_string(int(e["value"].get<float>())));
        return out;
    }
    // Launches and waits until the sound button has slid in and can be tapped.
    engine::Sprite* mainMenuSoundButton() {
        EXPECT_TRUE(launch());
        step(2.5);
        EXPECT_NE(runningLayer<MainScene>(), nullptr);
        engine::Sprite* on = menustest::FindSprite(runningScene(), "btn_music_on.png");
        return on ? on : menustest::FindSprite(runningScene(), "btn_music_off.png");
    }
};

TEST_F(SoundSwitch, TheMainMenusChoiceHoldsAcrossTwoLaunches) {
    engine::Sprite* button = mainMenuSoundButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTextureFile(), "btn_music_on.png") << "a store without the key means on";
    tap(menustest::CentreOf(button));
    ASSERT_FALSE(isSoundOn);

    // The next launch starts silent, and the main menu says so.
    restart();
    clearEvents();
    button = mainMenuSoundButton();
    EXPECT_FALSE(isSoundOn);
    EXPECT_FLOAT_EQ(engine::audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(engine::audio().getEffectsVolume(), 0.0f);
    EXPECT_EQ(volumes(), (std::vector<std::string>{"music=1", "music=0", "effects=0"}));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTextureFile(), "btn_music_off.png");

    // On again, and so it stays for the launch after.
    tap(menustest::CentreOf(button));
    restart();
    clearEvents();
    mainMenuSoundButton();
    EXPECT_TRUE(isSoundOn);
    EXPECT_EQ(volumes(), (std::vector<std::string>{"music=1"}));

    // The keys the career keeps are untouched by the switch.
    const auto& keys = engine::store().entries();
    EXPECT_EQ(keys.count(kIsSoundOn), 1u);
    EXPECT_EQ(keys.at(kWhichDay), engine::StoreValue(1));
}

TEST_F(SoundSwitch, ThePauseOverlayMutesMidDayAndTheDayGoesOn) {
    TimerModeScene* k = openTimer();
    step(1.0);
    tap(menustest::CentreOf(k->pauseButton));
    engine::MenuItemImage* sound = menustest::FindItem(runningScene(), "btn_music_on.png");
    ASSERT_NE(sound, nullptr) << "no sound switch on the pause overlay";
    clearEvents();
    tap(menustest::CentreOf(sound));
    EXPECT_FALSE(isSoundOn);
    EXPECT_EQ(volumes(), (std::vector<std::string>{"music=0", "effects=0"}));
    EXPECT_EQ(sound->getShownFile(), "btn_music_off.png");
    ASSERT_FALSE(storeSets().empty());
    EXPECT_EQ(storeSets().back()["key"], "isSoundOn");

    // A second tap during its press is only the click; after it, on again.
    tap(menustest::CentreOf(sound));
    EXPECT_FALSE(isSoundOn);
    step(0.3);
    tap(menustest::CentreOf(sound));
    EXPECT_TRUE(isSoundOn);

    // The overlay still resumes the day: the switch took nothing from its three buttons.
    engine::MenuItemImage* resume = menustest::FindItem(runningScene(), "btn_resume.png");
    ASSERT_NE(resume, nullptr);
    step(0.5);
    tap(menustest::CentreOf(resume));
    step(0.6);
    EXPECT_FALSE(IsPauseScene);
    EXPECT_FALSE(k->isPaused());
}

}  // namespace
