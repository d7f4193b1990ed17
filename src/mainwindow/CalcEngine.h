#pragma once
// The calculator's key-sequence engine: the four operations with multiplication and division
// binding tighter than addition and subtraction, a sign key, a memory, a display of at most 12
// typed characters. No widget: frmCalc shows display() and memoryShown().
#include <QString>

namespace mainwindow {

class CalcEngine {
public:
    enum class Key {
        Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
        Point, PlusMinus, Add, Subtract, Multiply, Divide, Equals, Clear, ClearEntry, Backspace,
        MemClear, MemRead, MemStore, MemAdd
    };

    // The form's load step: both pending operators 0, the running values and the display set to
    // the starting amount. The memory is kept.
    void load(double startValue);

    void digit(int d);
    void point();
    void plusMinus();
    void add();
    void subtract();
    void multiply();
    void divide();
    // false when it ran into a division by zero (the message was shown, nothing computed).
    bool equals();
    void clear();
    void clearEntry();
    void backspace();
    void memClear();
    void memRead();
    void memStore();
    void memAdd();
    void press(Key k);

    // A key-sequence text: digits, ".", "+", "-", "*", "/", "=", "C" (clear), "E" (clear
    // entry), "<" (backspace), "~" (sign), "m" MC, "r" MR, "s" MS, "a" M+; blanks are skipped.
    void type(const QString& keys);

    QString display() const { return m_display; }
    double displayValue() const;
    bool memoryShown() const { return m_memShown; }
    double memoryValue() const { return s_memoryValue; }

    // Numbers in their general text form: no grouping, at most 15 significant digits.
    static QString formatNumber(double v);
    static constexpr int maxDisplayChars = 12;

private:
    bool applyPendingMul(double x);   // false: division by zero (message shown)
    void foldPendingAdd();            // the running term into the sum by the pending + or -
    void showNumber(double v) { m_display = formatNumber(v); }

    double m_runningSum = 0;
    double m_runningTerm = 0;
    int m_pendingAdd = 0;   // 0 none, 1 add, 2 subtract
    int m_pendingMul = 0;   // 0 none, 3 multiply, 4 divide
    bool m_isEntering = false;
    bool m_hasPoint = false;
    bool m_startNewNumber = false;
    bool m_memShown = false;
    QString m_display = QStringLiteral("0");
    static inline double s_memoryValue = 0;   // lasts for the whole process
};

} // namespace mainwindow
