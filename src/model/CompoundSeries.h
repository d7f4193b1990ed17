#pragma once
// A growing series worked out exactly: the lines of an amount that grows by a percent at every
// step, from the decimal digits typed, each line rounded once to whole agorot.
#include "model/AgorotSum.h"
#include "model/DecimalNatural.h"

#include <QtGlobal>

#include <optional>
#include <string_view>

namespace model {

// The lines of an amount that changes by a percent at every step, compounding: line k is
// amount * (1 + percent / 100)^k, worked out exactly from the two figures' decimal texts (as
// typed, never through a double), and rounded once to whole agorot, halves away from zero (line 0
// is the amount itself). 777.777 at 0.3 percent is 780.110331 on line 1, which gives 780.11;
// 300,000,000,000 at 0.01 percent is 300,360,198,066.01485... on line 12, which gives .01. A
// percent below -100 changes the sign at every step. A line costs a few products of numbers of
// some tens of digits however many lines come before it, but for the rare line whose rounding
// those digits cannot decide, for which the series is worked out again with twice the digits.
class CompoundSeries {
public:
    // Nothing when a text is not a number in plain decimal (platform::readDecimalText).
    static std::optional<CompoundSeries> read(std::string_view amount, std::string_view percent);
    // The next line's amount (line 0 first): agorot, or past kMaxAmountAgorot the figure that
    // passes it (beyond when it passes 128 bits), which is then refused (isKeptAmount).
    AgorotSum next();

private:
    CompoundSeries() = default;
    void startAgain();
    void step();
    std::optional<DecimalNatural> decided() const;

    // The exact line k is |amount| * |factor|^k / 10^(shift * k - amountPower); the figure kept
    // is that times 10^(2 + guard), its fraction dropped, and lies below the exact one by less
    // than the error (0: exact). When the two do not round alike, the guard digits double and
    // the series is worked out again.
    bool m_negative = false;
    bool m_factorNegative = false;
    DecimalNatural m_amount;
    qint64 m_amountPower = 0;
    DecimalNatural m_factor;
    qint64 m_factorShift = 0;
    long double m_factorAbove = 0;   // |factor| / 10^shift, rounded up
    qint64 m_guard = 4;
    qint64 m_line = 0;        // the line whose figure is kept
    bool m_started = false;   // whether line m_line has been given
    DecimalNatural m_kept;
    long double m_error = 0;
};

} // namespace model
