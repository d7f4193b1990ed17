/*
 * Turns a sequence of calculator keys into a display text and a result, with multiplication and
 * division done before addition and subtraction. A typed operand is first folded into the running
 * term by the pending * or /, and the term is then folded into the running sum by the pending + or
 * -. For 2+3*4= the sum holds 2, the term goes from 3 to 12, and the display ends at 14. The
 * entering flag tells a typed operand from a shown result, and the memory is shared by all engines
 * in the process.
 */
#include "mainwindow/CalcEngine.h"

#include "platform/MessageBox.h"

#include <cmath>

namespace mainwindow {

QString CalcEngine::formatNumber(double v)
{
    if (v == 0)
        return QStringLiteral("0");   // also for -0
    // Fifteen digits hide binary rounding noise: 0.1+0.2 shows as 0.3.
    return QString::number(v, 'g', 15);
}

double CalcEngine::displayValue() const
{
    // Backspace can leave an empty display or a lone sign: both read as 0.
    bool ok = false;
    const double v = m_display.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

void CalcEngine::load(double startValue)
{
    m_pendingAdd = 0;
    m_pendingMul = 0;
    // Sum and term both start from the amount, so an operator can be the first key: after
    // load(100), both +5= and *2= work on 100.
    m_runningSum = startValue;
    m_runningTerm = startValue;
    showNumber(startValue);
    m_isEntering = false;
    m_hasPoint = false;
    m_startNewNumber = false;
    m_memShown = false;
}

void CalcEngine::digit(int d)
{
    const QString s = QString::number(d);
    if (!m_isEntering || m_startNewNumber) {
        m_display = s;
        m_isEntering = true;
        m_hasPoint = false;
    } else if (m_display == QLatin1String("0")) {
        // Replaces a lone zero, so that no leading zeros build up.
        m_display = s;
    } else if (m_display.size() < maxDisplayChars) {
        // The sign and the point count towards the limit; digits beyond it are ignored.
        m_display += s;
    }
    m_startNewNumber = false;
}

void CalcEngine::point()
{
    if (!m_isEntering || m_startNewNumber) {
        m_display = QStringLiteral("0.");
        m_hasPoint = true;
    } else if (!m_hasPoint) {
        m_display += QLatin1Char('.');
        m_hasPoint = true;
    }
    m_isEntering = true;
    m_startNewNumber = false;
}

void CalcEngine::plusMinus()
{
    // A zero stays unsigned, so the display does not turn into -0.
    if (m_display == QLatin1String("0") || m_display == QLatin1String("0."))
        return;
    if (m_display.startsWith(QLatin1Char('-')))
        m_display.remove(0, 1);
    else
        m_display.prepend(QLatin1Char('-'));
}

bool CalcEngine::applyPendingMul(double x)
{
    if (m_pendingMul == 3) {
        m_runningTerm *= x;
    } else if (m_pendingMul == 4) {
        // The check comes before the term is touched. In 8/0= equals() then leaves the operator
        // pending and the entry open, so typing 2 and = gives 4.
        if (x == 0) {
            platform::msgBox(QStringLiteral("לא ניתן לחלק באפס"), platform::MsgButtons::OK,
                             platform::MsgIcon::Exclamation, QStringLiteral("שגיאה"));
            return false;
        }
        m_runningTerm /= x;
    } else {
        // With no * or / pending, the operand simply starts a new term.
        m_runningTerm = x;
    }
    return true;
}

// Without a pending + or - the term becomes the sum, which is how the first operand of a
// calculation gets there.
void CalcEngine::foldPendingAdd()
{
    if (m_pendingAdd == 1)
        m_runningSum += m_runningTerm;
    else if (m_pendingAdd == 2)
        m_runningSum -= m_runningTerm;
    else
        m_runningSum = m_runningTerm;
    showNumber(m_runningSum);
}

void CalcEngine::add()
{
    // An operator straight after + or - skips this block, so the shown sum is not added a second
    // time and only the operator changes.
    if (m_isEntering || m_pendingMul != 0) {
        if (!m_isEntering)
            m_pendingMul = 0;   // goes on as if the display value had been typed
        if (!applyPendingMul(displayValue()))
            return;
        foldPendingAdd();
        // Lets a * or / pressed next go on from the sum: 2+3+*4= gives 20.
        m_runningTerm = m_runningSum;
    }
    m_isEntering = false;
    m_pendingAdd = 1;
    m_pendingMul = 0;
}

void CalcEngine::subtract()
{
    // Settles the earlier operator before the new one is recorded: in 10-3-2 the second minus
    // first shows 7.
    add();
    m_pendingAdd = 2;
    m_isEntering = false;
}

void CalcEngine::multiply()
{
    if (m_isEntering) {
        // Chained factors are worked out at once, left to right: 8/2*3 shows 4 at the * key. The
        // pending + or - stays untouched until the term is complete.
        if (m_pendingMul == 3 || m_pendingMul == 4) {
            if (!applyPendingMul(displayValue()))
                return;
            showNumber(m_runningTerm);
        } else {
            m_runningTerm = displayValue();
        }
    } else {
        // A * right after + or - replaces that operator: 2+*3= gives 6.
        m_pendingAdd = 0;
    }
    m_pendingMul = 3;
    m_isEntering = false;
}

void CalcEngine::divide()
{
    multiply();
    m_pendingMul = 4;
    m_isEntering = false;
}

bool CalcEngine::equals()
{
    if (m_pendingAdd != 0 || m_pendingMul != 0) {
        if (m_isEntering) {
            if (!applyPendingMul(displayValue()))
                return false;   // isEntering stays set
            foldPendingAdd();
            m_pendingAdd = 0;
            m_pendingMul = 0;
            m_isEntering = false;
            return true;
        }
        // No operand followed the operator, so it is dropped and the shown value is the result:
        // 5+= gives 5.
        m_pendingAdd = 0;
        m_pendingMul = 0;
    }
    m_runningSum = displayValue();
    showNumber(m_runningSum);
    m_isEntering = false;
    return true;
}

void CalcEngine::clear()
{
    m_runningSum = 0;
    m_pendingAdd = 0;
    m_pendingMul = 0;
    m_display = QStringLiteral("0");
    m_isEntering = false;
}

void CalcEngine::clearEntry()
{
    // The pending operators and the entry state are kept, so 5+7, clear entry, 3= gives 8.
    m_display = QStringLiteral("0");
}

void CalcEngine::backspace()
{
    // Only a number being typed can be shortened, not a result or a recalled value.
    if (m_isEntering && !m_startNewNumber && !m_display.isEmpty())
        m_display.chop(1);
}

void CalcEngine::memClear()
{
    s_memoryValue = 0;
    m_memShown = false;
    m_startNewNumber = true;
}

void CalcEngine::memRead()
{
    showNumber(s_memoryValue);
    // The recalled value counts as a typed operand, so an operator or = uses it, while the next
    // digit starts a new number instead of extending it.
    m_isEntering = true;
    m_startNewNumber = true;
}

void CalcEngine::memStore()
{
    s_memoryValue = displayValue();
    m_memShown = true;
    m_startNewNumber = true;
}

void CalcEngine::memAdd()
{
    s_memoryValue += displayValue();
    m_memShown = true;
    m_startNewNumber = true;
}

void CalcEngine::press(Key k)
{
    switch (k) {
    case Key::Point: point(); break;
    case Key::PlusMinus: plusMinus(); break;
    case Key::Add: add(); break;
    case Key::Subtract: subtract(); break;
    case Key::Multiply: multiply(); break;
    case Key::Divide: divide(); break;
    case Key::Equals: equals(); break;
    case Key::Clear: clear(); break;
    case Key::ClearEntry: clearEntry(); break;
    case Key::Backspace: backspace(); break;
    case Key::MemClear: memClear(); break;
    case Key::MemRead: memRead(); break;
    case Key::MemStore: memStore(); break;
    case Key::MemAdd: memAdd(); break;
    // Relies on Digit0 to Digit9 standing in unbroken order in the enum.
    default: digit(static_cast<int>(k) - static_cast<int>(Key::Digit0)); break;
    }
}

void CalcEngine::type(const QString& keys)
{
    for (const QChar ch : keys) {
        if (ch.isDigit()) {
            digit(ch.digitValue());
            continue;
        }
        switch (ch.unicode()) {
        case '.': point(); break;
        case '+': add(); break;
        case '-': subtract(); break;
        case '*': multiply(); break;
        case '/': divide(); break;
        case '=': equals(); break;
        case 'C': clear(); break;
        case 'E': clearEntry(); break;
        case '<': backspace(); break;
        case '~': plusMinus(); break;
        case 'm': memClear(); break;
        case 'r': memRead(); break;
        case 's': memStore(); break;
        case 'a': memAdd(); break;
        default: break;
        }
    }
}

} // namespace mainwindow
