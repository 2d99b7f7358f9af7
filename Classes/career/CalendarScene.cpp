// The career calendar.
#include "career/CalendarScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/CalendarRules.h"
#include "app/Globals.h"
#include "app/Keyboard.h"
#include "app/Progress.h"
#include "app/SceneLinks.h"
#include "app/Shared.h"
#include "app/StoredKeys.h"
#include "bridge/NativeInterface.h"
#include "career/CareerAdvance.h"
#include "engine/engine.h"

namespace {

constexpr float kFade = 0.5f;
constexpr const char* kFont = "MyriadPro-Regular.ttf";
constexpr engine::Color3B kInk{0, 59, 84};      // date numbers and the record panel
constexpr std::uint8_t kDimmed = 150;           // opacity of a disabled arrow

// Where the month layers wait off screen, and where the shown month's page lies.
constexpr float kAway = 5555.0f;
constexpr float kPageY = 449.0f;
constexpr engine::Vec2 kPageShown{380.0f, kPageY};

// The grid: date d in column (d - 1) % 7 and row (d - 1) / 7.
constexpr float kGridX = 83.514f, kGridY = 566.451f, kColumnStep = 99.0f, kRowStep = 92.0f;
constexpr int kColumns = 7;

constexpr const char* kMonthNames[CalendarScene::kMonths + 1] = {
    nullptr,  "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
    "JULY",   "AUGUST",  "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER",
};

// On the record panel: the "Day" caption, left of the white box that holds the day of the year,
// and the play button, centred under the last row, where the panel runs on below it for its pulse.
constexpr engine::Vec2 kDayCaptionAt{801.0f, 673.935f};
constexpr engine::Vec2 kPlayAt{875.142f, 215.677f};

// A date's number is drawn over its mark.
constexpr int kNumberZ = 11;

// The line on the panel, between the last row of the record and the dotted line above play, that says why a tapped date cannot be
// played; it fades after a few seconds.
constexpr engine::Vec2 kNoteAt{875.142f, 276.0f};
constexpr float kNoteSize = 17;
constexpr float kNoteShown = 2.5f;

// A date's box picture, the same in every month: the rows alternate two greys, and the rest
// dates are red.
const char* dateBoxPicture(int date) {
    if (date == 7 || date == 21) return "calendar_box_red_1.png";
    if (date == 14 || date == 28) return "calendar_box_red_2.png";
    if ((date >= 8 && date <= 13) || (date >= 22 && date <= 27)) return "calendar_box_grey_2.png";
    return "calendar_box_grey_1.png";
}

engine::Label* inkLabel(const std::string& text, float size, float scale) {
    engine::Label* label = engine::Label::createWithTTF(text, kFont, size);
    label->setScale(scale);
    label->setColor(kInk);
    return label;
}

// Whether the date is reached ("DateFill"), read every frame for every date: the keys are
// formatted once.
bool isReached(int month, int date) {
    struct Keys {
        std::vector<DayKey> all;
        Keys() {
            all.reserve(std::size_t((CalendarScene::kMonths + 1) * (CalendarScene::kDates + 1)));
            for (int m = 0; m <= CalendarScene::kMonths; ++m)
                for (int d = 0; d <= CalendarScene::kDates; ++d) all.emplace_back(kDateFill, m, d);
        }
    };
    static const Keys keys;
    if (month < 1 || month > CalendarScene::kMonths || date < 1 || date > CalendarScene::kDates)
        return engine::store().getBoolForKey(DayKey(kDateFill, month, date));
    return engine::store().getBoolForKey(keys.all[std::size_t(month * (CalendarScene::kDates + 1) + date)]);
}

void setArrow(engine::MenuItem* button, bool enabled) {
    button->setEnabled(enabled);
    button->setOpacity(enabled ? 255 : kDimmed);
}

}  // namespace

engine::Scene* CalendarScene::createScene() { return SceneHolding(Initialised(new CalendarScene())); }

engine::Scene* links::Calendar() { return CalendarScene::createScene(); }

bool CalendarScene::isShownMonthValid() { return WhichMonth >= 1 && WhichMonth <= kMonths; }

int CalendarScene::datesInMonth() { return std::clamp(TotleNoOfLavels, 0, kDates); }

bool CalendarScene::init() {
    if (!Layer::init()) return false;

    engine::log("WhichMonth CalenderScene :%d", WhichMonth);
    engine::log("WhichDate CalenderScene :%d", WhichDate);
    engine::log("WhichDay CalenderScene :%d", WhichDay);
    NativeInterface::IsInPlayArea(false);
    engine::TouchListener listener;
    listener.onTouchBegan = [this](const engine::Touch& t) { return onTouchBegan(t); };
    listener.onTouchMoved = [this](const engine::Touch& t) { onTouchMoved(t); };
    listener.onTouchEnded = [this](const engine::Touch& t) { onTouchEnded(t); };
    engine::touches().addListener(std::move(listener), this);

    OpenOnTheCareer();

    engine::Sprite* background = BuildMonths();
    BuildGrids();
    BuildButtons();
    BuildPanel();

    // The per-frame pass, and the wide-screen squeeze.
    scheduleUpdate([this](float dt) { update(dt); });
    if (isIphone) {
        setScaleX(0.85f);
        background->setScale(1.2f, 1.0f);
        wallFront->setScale(1.2f, 1.0f);
    }
    return true;
}

// The calendar opens on the date the career stands on, as stored: never on a month paged to or
// a date played since (a replay, a lost day). It is reached, with its target.
void CalendarScene::OpenOnTheCareer() {
    const CareerPosition career = StoredCareerPosition();
    WhichMonth = career.month;
    WhichDate = career.date;
    WhichDay = career.day;
    engine::store().setBoolForKey(DayKey(kDateFill, WhichMonth, WhichDate), true);
    engine::log("WhichDate :%d", WhichDate);
    engine::log("WhichMonth :%d", WhichMonth);
    SetTargetForDate(WhichMonth, WhichDate);
    engine::store().flush();
}

// Wall, month layers with their pages, the wall's front and the record panel. Every picture of the
// calendar is decoded side by side first (the dates' boxes and marks and the buttons beside the
// four large ones), so that the fade into the calendar waits as little as it can. They stand still
// under the buttons, so this layer keeps them drawn (engine/kept_layer.h) and draws again only
// what moves on them (a date's pulse, a month paged in, a new record). Returns the wall.
engine::Sprite* CalendarScene::BuildMonths() {
    static constexpr const char* kWall = "career_bg.png";
    static constexpr const char* kPage = "career_calendar.png";
    static constexpr const char* kWallFront = "career_bg2.png";
    static constexpr const char* kRecordPanel = "career_mobile_bill.png";
    engine::textures().preload({kWall, kPage, kWallFront, kRecordPanel, "calendar_box_grey_1.png",
                                "calendar_box_grey_2.png", "calendar_box_red_1.png", "calendar_box_red_2.png",
                                "career_calendar_right.png", "career_calendar_circle.png", "career_btn_back.png",
                                "career_btn_calendar_next.png", "career_btn_mobile_next.png"});
    engine::Sprite* background = createSprite(this, kWall, {512, 384}, -1, 0);
    for (int m = 1; m <= kMonths; ++m) {
        monthLayers[m] = engine::Layer::create();
        monthLayers[m]->setPosition(kAway, 0);
        addChild(monthLayers[m], 0);
        monthPages[m] = createSprite(monthLayers[m], kPage, {kAway, 0}, -1, 0);
    }
    if (isShownMonthValid()) {
        monthLayers[WhichMonth]->setPosition(0, 0);
        monthPages[WhichMonth]->setPosition(kPageShown);
    }
    showMonthsOnScreen();
    wallFront = createSprite(this, kWallFront, {512, 384}, -1, 0);
    recordPanel = createSprite(this, kRecordPanel, {875.142f, 447.501f}, -1, 0);
    return background;
}

// The twelve grids, all alike; the entry date wears the circle and is the one play starts.
void CalendarScene::BuildGrids() {
    const int dates = datesInMonth();
    for (int m = 1; m <= kMonths; ++m) {
        for (int d = 1; d <= dates; ++d) {
            const int column = (d - 1) % kColumns, row = (d - 1) / kColumns;
            engine::Sprite* box = createSprite(monthLayers[m], dateBoxPicture(d),
                                               {kGridX + kColumnStep * column, kGridY - kRowStep * row}, -1, 1);
            engine::Label* number = inkLabel(std::to_string(d), 60, 0.5f);
            number->setPosition(70, 15);
            box->addChild(number, kNumberZ);  // over the mark: the circle never hides the date
            engine::Sprite* mark = createSprite(box, "career_calendar_right.png", {45, 40}, -1, kNumberZ - 1);
            mark->setVisible(false);
            dateBoxes[m][d] = box;
            dateNumbers[m][d] = number;
            dateMarks[m][d] = mark;
        }
    }
    if (isShownMonthValid() && WhichDate >= 1 && WhichDate <= dates)
        dateMarks[WhichMonth][WhichDate]->setTexture("career_calendar_circle.png");
    selectedMonth = WhichMonth;
    selectedDate = WhichDate;
}

// Back, the two arrows (which follow the shown month), play with its endless pulse, and their keys.
void CalendarScene::BuildButtons() {
    menu = engine::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, 1);
    auto onPress = [this](engine::MenuItem* sender) { buttonAction(sender); };
    auto button = [&](const char* picture, engine::Vec2 at, int tag) {
        engine::MenuItemImage* item = engine::MenuItemImage::create(picture, picture, onPress);
        item->setPosition(at);
        item->setTag(tag);
        menu->addItem(item);
        return item;
    };
    backButton = button("career_btn_back.png", {85.825f, 68.034f}, kBackTag);
    nextMonthButton = button("career_btn_calendar_next.png", {686.469f, 704.427f}, kNextMonthTag);
    previousMonthButton = button("career_btn_calendar_next.png", {80.0f, 704.427f}, kPreviousMonthTag);
    previousMonthButton->setRotation(-180);
    setArrow(previousMonthButton, false);
    playButton = button("career_btn_mobile_next.png", kPlayAt, kPlayTag);
    playButton->runAction(
        engine::RepeatForever(engine::Sequence(engine::ScaleTo(0.5f, 1.15f), engine::ScaleTo(0.5f, 1.0f))));
    setArrowsForMonth(WhichMonth);
    // The keyboard: Escape goes back, Enter or Space plays, the arrow keys page the months.
    keyboard::BindMenuKeys(this, {.back = keyboard::Presses(menu, backButton),
                                  .main = keyboard::Presses(menu, playButton),
                                  .previous = keyboard::Presses(menu, previousMonthButton),
                                  .next = keyboard::Presses(menu, nextMonthButton)});
    keyboard::ShowKeyCap(backButton, "Esc", keyboard::CapSide::Right);
    keyboard::ShowKeyCap(playButton, "Enter", keyboard::CapSide::Right);
}

// Month name, the "Day" caption, the record of the entry date, and the line that answers a tap on
// a date that cannot be played.
void CalendarScene::BuildPanel() {
    monthName = engine::Label::createWithTTF("JANUARY", kFont, 60);
    monthName->setPosition(381.259f, 701.486f);
    addChild(monthName, 3);
    engine::Label* caption = inkLabel("Day", 90, 0.4f);
    caption->setPosition(kDayCaptionAt);
    addChild(caption, 3);
    for (int row = 1; row <= kRecordRows; ++row) {
        recordValues[row] = inkLabel("0", 60, 0.5f);
        recordValues[row]->setPosition(kRecordRowAt[row]);
        addChild(recordValues[row], 3);
    }
    showDayRecord(WhichMonth, WhichDate);

    dateNote = inkLabel("", kNoteSize, 1.0f);
    dateNote->setPosition(kNoteAt);
    dateNote->setName("dateNote");
    dateNote->setVisible(false);
    addChild(dateNote, 3);
}

void CalendarScene::setArrowsForMonth(int month) {
    setArrow(nextMonthButton, month != kMonths);
    setArrow(previousMonthButton, month != 1);
}

void CalendarScene::setRecordRow(int row, int value) { recordValues[row]->setString(std::to_string(value)); }

void CalendarScene::showDayRecord(int month, int date) {
    const DayRecord r = readDayRecord(month, date);
    setRecordRow(1, DayFromMonthDate(month, date, WhichDay));
    setRecordRow(2, r.taskMoney);
    setRecordRow(3, r.mixburgerDrink);
    setRecordRow(4, r.burger);
    setRecordRow(5, r.popkon);
    setRecordRow(6, r.drink);
    setRecordRow(7, r.iceCream);
    setRecordRow(8, r.money);
    setRecordRow(9, r.coin);
    setRecordRow(10, r.getMoney);
}

// --- buttons ---

void CalendarScene::buttonAction(engine::MenuItem* sender) {
    engine::audio().playEffect("btn.mp3");
    switch (sender->getTag()) {
    case kBackTag:
        if (backButton->getNumberOfRunningActions() != 0) return;
        backButton->runAction(ButtonPulse());
        NativeInterface::RemoveAdBannerIfExist();
        engine::director().replaceScene(links::ModeSelection(), engine::Transition::fade(kFade));
        break;
    case kNextMonthTag: pageMonth(+1); break;
    case kPreviousMonthTag: pageMonth(-1); break;
    case kPlayTag:
        if (playButton->getNumberOfRunningActions() != 1) return;  // only its endless pulse
        playButton->runAction(ButtonPulse());
        if (selectedDate == 0) return;
        // The kitchen plays the date the panel shows, whichever month is paged to.
        WhichMonth = selectedMonth;
        WhichDate = selectedDate;
        WhichDay = DayFromMonthDate(selectedMonth, selectedDate, WhichDay);
        NativeInterface::RemoveAdBannerIfExist();
        engine::director().replaceScene(links::CareerKitchen(), engine::Transition::fade(kFade));
        break;
    default: break;
    }
}

// Paging moves only the month layers and WhichMonth: the selection, the panel, the store and the
// circle stay as they are.
void CalendarScene::pageMonth(int direction) {
    engine::MenuItemImage* button = direction > 0 ? nextMonthButton : previousMonthButton;
    if (button->getNumberOfRunningActions() != 0) return;
    if (!isShownMonthValid() || monthLayers[WhichMonth]->getPositionX() != 0.0f) return;
    const int target = WhichMonth + direction;
    if (target < 1 || target > kMonths) return;  // the arrows are disabled there anyway

    button->runAction(engine::Sequence(engine::ScaleTo(0.3f, 0.9f), engine::ScaleTo(0.3f, 1.0f)));
    const float away = direction > 0 ? -kAway : kAway;
    monthLayers[WhichMonth]->runAction(engine::MoveTo(0.2f, {away, 0}));
    monthPages[WhichMonth]->setPosition(away, kPageY);
    WhichMonth = target;
    monthLayers[WhichMonth]->runAction(engine::MoveTo(0.2f, {0, 0}));
    monthPages[WhichMonth]->setPosition(kPageShown);
    setArrowsForMonth(WhichMonth);
}

// --- touch ---

bool CalendarScene::onTouchBegan(const engine::Touch& touch) {
    touchPoint = convertToNodeSpace(touch.getLocation());
    if (!isShownMonthValid()) return true;
    const int dates = datesInMonth();
    for (int d = 1; d <= dates; ++d) {
        engine::Sprite* box = dateBoxes[WhichMonth][d];
        if (!box->getBoundingBox().containsPoint(touchPoint)) continue;
        if (!isReached(WhichMonth, d)) {
            refuseDate(box, d);
            continue;
        }
        engine::log("DateFill[%d][%d]", WhichMonth, d);
        box->runAction(engine::Sequence(engine::ScaleTo(0.3f, 1.1f), engine::ScaleTo(0.3f, 1.0f)));
        engine::audio().playEffect("btn.mp3");
        if (IsRestDate(d)) {
            showNote(kRestDayNote);
            continue;
        }
        hideNote();
        select(WhichMonth, d);
    }
    return true;
}

// A date that cannot be played yet shakes its head, with a soft knock and the reason on the panel.
// The selection and the panel's record stay as they were.
void CalendarScene::refuseDate(engine::Sprite* box, int date) {
    if (box->getNumberOfRunningActions() == 0)
        box->runAction(engine::Sequence(engine::RotateTo(0.05f, 7.0f), engine::RotateTo(0.1f, -7.0f),
                                        engine::RotateTo(0.08f, 4.0f), engine::RotateTo(0.05f, 0.0f)));
    engine::audio().playEffect("date_locked.mp3");
    showNote(IsRestDate(date) ? kRestDayNote : kLockedDateNote);
}

void CalendarScene::showNote(const char* text) {
    dateNote->stopAllActions();
    dateNote->setString(text);
    dateNote->setOpacity(255);
    dateNote->setVisible(true);
    dateNote->runAction(engine::Sequence(engine::DelayTime(kNoteShown), engine::FadeOut(0.4f)));
}

void CalendarScene::hideNote() {
    dateNote->stopAllActions();
    dateNote->setVisible(false);
}

// One selection for a tap, a drag and paging under a held touch alike: the panel, WhichDate,
// WhichDay and the date play starts always name the same date.
void CalendarScene::select(int month, int date) {
    WhichDate = date;
    WhichDay = DayFromMonthDate(month, date, WhichDay);
    selectedMonth = month;
    selectedDate = date;
    showDayRecord(month, date);
}

void CalendarScene::onTouchMoved(const engine::Touch& touch) { touchPoint = convertToNodeSpace(touch.getLocation()); }

void CalendarScene::onTouchEnded(const engine::Touch& touch) {
    touchPoint = convertToNodeSpace(touch.getLocation());
    engine::log("Vec2(%2.0f,%2.0f)", touchPoint.x, touchPoint.y);
}

// --- the per-frame pass ---

// The months waiting off screen are hidden, so that drawing does not walk their grids; one
// sliding in or out shows.
void CalendarScene::showMonthsOnScreen() {
    for (int m = 1; m <= kMonths; ++m) monthLayers[m]->setVisible(std::fabs(monthLayers[m]->getPositionX()) < kAway);
}

void CalendarScene::update(float) {
    showMonthsOnScreen();
    const int dates = datesInMonth();
    for (int m = 1; m <= kMonths; ++m)
        for (int d = 1; d <= dates; ++d) dateMarks[m][d]->setVisible(isReached(m, d));

    int found = 0;
    if (isShownMonthValid()) {
        for (int d = 1; d <= dates; ++d) {
            if (!dateBoxes[WhichMonth][d]->getBoundingBox().containsPoint(touchPoint) || !isReached(WhichMonth, d))
                continue;
            engine::log("DateFill[%d][%d]", WhichMonth, d);
            if (found == 0) found = d;
            if (IsRestDate(d) || (WhichMonth == selectedMonth && d == selectedDate)) continue;
            select(WhichMonth, d);  // a drag onto the date, or a month paged in under the touch
        }
    }
    // One click when a reached date newly comes under the last touch (a tap, a drag onto it,
    // or paging that brings one under it), not one every frame it stays there.
    const int foundMonth = found ? WhichMonth : 0;
    if (found && (foundMonth != clickedMonth || found != clickedDate)) engine::audio().playEffect("btn_click.mp3");
    clickedMonth = foundMonth;
    clickedDate = found;

    if (isShownMonthValid()) monthName->setString(kMonthNames[WhichMonth]);
}
