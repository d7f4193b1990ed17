#pragma once
// The settings menu's "הזז תאריכים": moves the dates of every line of the open file, and of the
// demonstration bank's transactions, by a whole number of months.
#include <QObject>

#include <optional>

class frmMain;

namespace mainwindow {

// The answer to "מספר חודשים": the whole number, or the message that refuses it
// ("מספר לא חוקי" / "מספר לא שלם"). An empty answer is no answer (nullopt months, no message).
struct MonthsAnswer {
    std::optional<int> months;
    QString refusal;
};
MonthsAnswer readMonthsAnswer(const QString& text);

class MoveDates : public QObject {
    Q_OBJECT
public:
    static MoveDates& install(frmMain& w);
    void mnuMoveDates_Click();

private:
    explicit MoveDates(frmMain& w);
    // The lines of the grid, in one transaction: all move or none does. False after a failure.
    bool shiftLines(int months);
    void shiftDemoBank(int months);
    frmMain& w;
};

} // namespace mainwindow
