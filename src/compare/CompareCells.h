#pragma once
// The texts and classes of the comparison pages' cells. Slot 0 is the base: a difference is
// slot 1 minus slot 0, a percent the change of slot 1 against slot 0.
#include "model/AgorotSum.h"

#include <QString>

#include <concepts>

namespace compare {

// The number of slots (and of slot columns on the pages).
inline constexpr int kSlots = 2;

// An amount in agorot as whole shekels (halves away from zero), grouped, the minus sign in front:
// -5000 -> "-50", -104650 -> "-1,047". 0 gives "" unless forceShow.
QString amountText(model::AgorotSum agorot, bool forceShow);
template <std::floating_point Amount>
QString amountText(Amount, bool) = delete;

// "nodifftd" for 0, "posdifftd" (better) for a negative x, "negdifftd" (worse) for a positive x.
QString diffClass(model::AgorotSum x);
// The class of a row's difference and percent cells: green when slot 1 did better (more income,
// less expense), red when it did worse. difference = slot 1 − slot 0, in agorot.
QString movementClass(model::AgorotSum difference, bool income);

// The change of a against the base b in percent (both in agorot), taken to the nearest whole
// percent, halves away from zero; "" when b is 0: "-25%" for 150 against 200. One sign at most:
// the sign says whether a is below b, the size is taken against |b|.
QString percentText(model::AgorotSum a, model::AgorotSum b);

} // namespace compare
