// CalendarScene — the entry to the career: one month of the career year as a grid of date
// boxes, ticks on the reached dates, paging between the twelve months, selection of a reached
// working date with its stored record on the side panel, and play (the career kitchen for the
// selected date) or back (mode selection). Opens on the stored career position and works on
// WhichMonth (the month shown), WhichDate and WhichDay (the date selected).
#pragma once

#include "app/Progress.h"
#include "engine/kept_layer.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/touch.h"

class CalendarScene : public engine::KeptLayer {
public:
    static engine::Scene* createScene();  // a new scene holding one CalendarScene, or null
    const char* typeName() const override { return "CalendarScene"; }

    bool init() override;
    void buttonAction(engine::MenuItem* sender);  // tags below
    void update(float dt);                        // the per-frame pass

    // Button tags.
    static constexpr int kBackTag = 0;
    static constexpr int kNextMonthTag = 1;
    static constexpr int kPreviousMonthTag = 2;
    static constexpr int kPlayTag = 3;

    static constexpr int kMonths = 12;
    static constexpr int kDates = 31;  // cells per month; the loops run to TotleNoOfLavels
    static constexpr int kRecordRows = 10;
    // Where the record panel's values stand, centred: rows 1..10 are the day of the year, target,
    // orders, burgers, popcorn, drinks, ice creams, money, coins, money earned. Each is in its
    // white box on the panel's picture (career_mobile_bill.png, whose captions fit these places),
    // the four tallies' right of their pictures, under their captions.
    static constexpr engine::Vec2 kRecordRowAt[kRecordRows + 1] = {
        {0, 0},
        {875.141f, 673.935f}, {893.861f, 616.501f}, {887.631f, 574.501f}, {838.142f, 501.501f},
        {838.142f, 439.501f}, {957.142f, 501.501f}, {957.142f, 439.501f}, {939.65f, 389.501f},
        {939.65f, 345.501f},  {939.651f, 301.501f},
    };

    // Read-only views for tests and tools.
    engine::Vec2 getTouchPoint() const { return touchPoint; }
    int getSelectedDate() const { return selectedDate; }
    int getSelectedMonth() const { return selectedMonth; }
    const engine::Layer* getMonthLayer(int month) const { return monthLayers[month]; }
    const engine::Sprite* getDateBox(int month, int date) const { return dateBoxes[month][date]; }
    const engine::Sprite* getDateMark(int month, int date) const { return dateMarks[month][date]; }
    const engine::Label* getDateNumber(int month, int date) const { return dateNumbers[month][date]; }
    const engine::Label* getRecordValue(int row) const { return recordValues[row]; }  // rows 1..10
    const engine::Label* getMonthName() const { return monthName; }
    const engine::MenuItemImage* getButton(int tag) const {
        const engine::MenuItemImage* buttons[] = {backButton, nextMonthButton, previousMonthButton, playButton};
        return tag >= 0 && tag <= kPlayTag ? buttons[tag] : nullptr;
    }

    // What the panel's line says for a tap on a date that cannot be played.
    static constexpr const char* kRestDayNote = "Rest day";
    static constexpr const char* kLockedDateNote = "Win the day before to open it";
    const engine::Label* getDateNote() const { return dateNote; }

protected:
    CalendarScene() = default;

private:
    // Building, in order: the stored career position opened (reached, its target, flushed),
    // then the months, their grids, the buttons and the record panel.
    void OpenOnTheCareer();
    engine::Sprite* BuildMonths();                 // returns the wall, squeezed with the layer
    void BuildGrids();
    void BuildButtons();
    void BuildPanel();

    bool onTouchBegan(const engine::Touch& touch);
    void refuseDate(engine::Sprite* box, int date);  // a tap on a date that cannot be played
    void showNote(const char* text);               // the panel's line, for a few seconds
    void hideNote();
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);

    void pageMonth(int direction);                 // +1 next, -1 previous
    void setArrowsForMonth(int month);             // the ends of the year disable an arrow
    void showMonthsOnScreen();                     // a month layer shows only on its way or shown
    void select(int month, int date);              // the date play starts, on the panel
    void showDayRecord(int month, int date);       // rows 1..10: its day of the year, then its record
    void setRecordRow(int row, int value);         // rows 1..10
    static bool isShownMonthValid();               // WhichMonth in 1..12
    static int datesInMonth();                     // TotleNoOfLavels, bounded by the grid

    engine::Vec2 touchPoint;                       // the last touch, in this layer's space
    int selectedMonth = 0;                         // the month of selectedDate
    int selectedDate = 0;                          // the date play starts; 0 none
    engine::Sprite* recordPanel = nullptr;         // "career_mobile_bill.png"
    engine::Sprite* dateBoxes[kMonths + 1][kDates + 1] = {};   // [month][date], 1-based
    engine::Sprite* monthPages[kMonths + 1] = {};             // "career_calendar.png"
    engine::Layer* monthLayers[kMonths + 1] = {};             // a month's page and boxes
    engine::Label* dateNumbers[kMonths + 1][kDates + 1] = {};
    engine::Sprite* dateMarks[kMonths + 1][kDates + 1] = {};  // tick, or the entry date's circle
    engine::Sprite* wallFront = nullptr;           // "career_bg2.png", over the month grids
    engine::Label* dateNote = nullptr;             // why a tapped date cannot be played
    engine::Label* monthName = nullptr;
    engine::Label* recordValues[kRecordRows + 1] = {};        // rows 1..10
    engine::Menu* menu = nullptr;
    engine::MenuItemImage* backButton = nullptr;              // tag 0
    engine::MenuItemImage* nextMonthButton = nullptr;         // tag 1
    engine::MenuItemImage* previousMonthButton = nullptr;     // tag 2
    engine::MenuItemImage* playButton = nullptr;              // tag 3

    // The reached date the per-frame pass found under touchPoint in the last frame, so that
    // "btn_click.mp3" sounds once when a new one comes under it, not every frame.
    int clickedMonth = 0;
    int clickedDate = 0;
};
