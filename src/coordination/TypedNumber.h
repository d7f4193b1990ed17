#pragma once
// A whole number typed into a settings dialog: checked against its bounds as typed (both
// bounds accepted), then rounded half to even (45.5 gives 46, 46.5 gives 46, 3.4 gives 3).
#include <QString>

namespace coordination {

enum class NumberVerdict { Accepted, NotANumber, OutOfRange };
struct TypedNumber {
    NumberVerdict verdict = NumberVerdict::NotANumber;
    int value = 0;   // when accepted
};

TypedNumber readTypedNumber(const QString& text, int lower, int upper);

} // namespace coordination
