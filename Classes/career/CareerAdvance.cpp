// The career advance after a successful day.
#include "career/CareerAdvance.h"

#include "app/CalendarRules.h"
#include "app/Globals.h"
#include "app/Progress.h"
#include "app/StoredKeys.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/store.h"

CareerAdvance NextWorkingDate(CareerPosition played) {
    CareerAdvance a{played, CareerStep::NextDate};
    CareerPosition& p = a.next;
    if (p.date > kDatesPerMonth - 1) {  // the day was date 31
        if (p.month <= kMonths - 1) {
            ++p.month;
            p.date = 1;
            p.day = DayFromMonthDate(p.month, 1, p.day);
            a.step = CareerStep::NextMonth;
        } else {
            a.step = CareerStep::YearEnd;  // the year does not wrap: December 31 is its last day
        }
    } else if (IsRestDate(p.date + 1)) {
        p.date += 2;
        p.day += 2;
        a.step = CareerStep::OverRestDate;
    } else {
        p.date += 1;
        p.day += 1;
    }
    return a;
}

void StoreCareerAdvance(const CareerAdvance& a) {
    engine::SettingsStore& store = engine::store();
    const CareerPosition& p = a.next;
    switch (a.step) {
    case CareerStep::YearEnd:
        store.setIntegerForKey(kWhichMonth, p.month);
        store.setIntegerForKey(kWhichDate, p.date);
        store.setIntegerForKey(kWhichDay, p.day);
        return;
    case CareerStep::NextMonth:
        store.setIntegerForKey(kWhichDay, p.day);
        store.setIntegerForKey(kWhichMonth, p.month);
        store.setIntegerForKey(kWhichDate, p.date);
        store.setBoolForKey(DayKey(kDateFill, p.month, p.date), true);
        store.setBoolForKey(DayKey(kTapDateData, p.month, p.date - 1), true);
        return;
    case CareerStep::OverRestDate:
        store.setIntegerForKey(kWhichDay, p.day);
        store.setIntegerForKey(kWhichDate, p.date);
        break;
    case CareerStep::NextDate:
        store.setIntegerForKey(kWhichDate, p.date);
        store.setIntegerForKey(kWhichDay, p.day);
        break;
    }
    store.setIntegerForKey(kWhichMonth, p.month);
    store.setBoolForKey(DayKey(kDateFill, p.month, p.date), true);
    engine::log("X:%d", p.date - 1);
    store.setBoolForKey(DayKey(kTapDateData, p.month, p.date - 1), true);
}

namespace {

// The date the kitchen played, as the three globals name it; a position that is none (a scene
// built by hand) is taken as the date its day of the year names, where the kitchen filed it.
CareerPosition PlayedDate() { return RepairedCareerPosition({WhichMonth, WhichDate, WhichDay}); }

}  // namespace

CareerDayEnd StoreCareerDay() {
    CareerDayEnd end;
    end.won = SCORE >= TotalTaskMoney;
    end.recordKept = !writeDayRecord(WhichMonth, WhichDate);
    const CareerPosition played = PlayedDate();
    end.replay = played.day < StoredCareerPosition().day;
    if (end.won && !end.replay) {
        end.advance = NextWorkingDate(played);
        WhichMonth = end.advance->next.month;
        WhichDate = end.advance->next.date;
        WhichDay = end.advance->next.day;
        StoreCareerAdvance(*end.advance);
    }
    engine::store().flush();
    CareerDayReachedNothing = end.won && (end.replay || (end.advance && end.advance->step == CareerStep::YearEnd));
    return end;
}
