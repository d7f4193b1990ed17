/*
 * Puts a bank's text back in reading order by cutting it into runs of one character class and
 * writing those runs last to first. A forward pass over the runs settles each one's direction,
 * carrying the context from run to run; a backward pass then writes the characters. splitStr
 * writes into a new string, while splitInPlace copies its source first and writes over the
 * original. formatText chooses by bank whether any of this happens.
 */
#include "coordination/BankText.h"

#include "coordination/BankList.h"

#include <QVarLengthArray>

namespace coordination {

namespace {

// Parentheses, signs and separators count as Number, so "(12.50)" stays one run. A tab counts as
// Latin and ends a right-to-left context; a space or hyphen is Other.
enum class RunClass { Latin, Hebrew, Number, ToRtl, ToLtr, Other };

RunClass classOf(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'\t')
        return RunClass::Latin;
    if (u >= 0x05D0 && u <= 0x05EA)
        return RunClass::Hebrew;
    if (u >= u'0' && u <= u'9')
        return RunClass::Number;
    switch (u) {
    case u'.':
    case u',':
    case u'#':
    case u'$':
    case u'%':
    case u':':
    case u'/':
    case u'(':
    case u')':
        return RunClass::Number;
    case 0x200F:
        return RunClass::ToRtl;
    case 0x200E:
        return RunClass::ToLtr;
    default:
        return RunClass::Other;
    }
}

// A run of characters of one class: text[from, to). Direction marks give no characters.
struct Run {
    RunClass cls;
    qsizetype from;
    qsizetype to;
    bool rtl = false;
};

QChar exchangedParenthesis(QChar c)
{
    if (c == QLatin1Char('('))
        return QLatin1Char(')');
    if (c == QLatin1Char(')'))
        return QLatin1Char('(');
    return c;
}

// Writes the shown form of in[0, n) to out (room for n characters); returns its length.
qsizetype splitInto(const QChar* in, qsizetype n, QChar* out)
{
    QVarLengthArray<Run, 32> runs;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const RunClass cls = classOf(in[i]);
        // A direction mark opens a run with from == to, which writes nothing but still sets the
        // context in the next pass.
        if (runs.isEmpty() || runs.last().cls != cls)
            runs.append(Run{cls, i, i});
        if (cls != RunClass::ToRtl && cls != RunClass::ToLtr) {
            runs.last().to = i + 1;
            ++kept;
        }
    }
    bool rtlContext = false;
    qsizetype pending = -1;
    auto settlePending = [&](bool rtl) {
        if (pending >= 0)
            runs[pending].rtl = rtl;
        pending = -1;
    };
    for (qsizetype i = 0; i < runs.size(); ++i) {
        switch (runs[i].cls) {
        case RunClass::Latin:
        case RunClass::ToLtr:
            runs[i].rtl = false;
            rtlContext = false;
            settlePending(false);
            break;
        case RunClass::Hebrew:
        case RunClass::ToRtl:
            runs[i].rtl = true;
            rtlContext = true;
            settlePending(true);
            break;
        case RunClass::Number:
            // A number takes the direction of the text before it: "abc (12)" becomes ")12( abc",
            // while the same number after a Hebrew word keeps its parentheses as they stand.
            runs[i].rtl = rtlContext;
            settlePending(true);
            break;
        case RunClass::Other:
            if (rtlContext)
                pending = i;
            else
                runs[i].rtl = false;
            break;
        }
    }
    settlePending(false);
    // The runs from the last to the first; a right-to-left run's parentheses are exchanged
    // twice (in the run and in the whole), a left-to-right run's once.
    for (qsizetype i = runs.size() - 1; i >= 0; --i) {
        const Run& run = runs[i];
        for (qsizetype k = run.from; k < run.to; ++k)
            *out++ = run.rtl ? in[k] : exchangedParenthesis(in[k]);
    }
    return kept;
}

} // namespace

QString splitStr(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString joined(text.size(), Qt::Uninitialized);
    joined.resize(splitInto(text.constData(), text.size(), joined.data()));
    return joined;
}

void splitInPlace(QString& text)
{
    if (text.isEmpty())
        return;
    // The source is copied because the output overwrites the same characters from the start while
    // the last runs are still being read.
    const QVarLengthArray<QChar, 256> source(text.cbegin(), text.cend());
    text.resize(splitInto(source.constData(), source.size(), text.data()));
}

bool textsAreSplit(int iBank)
{
    // The demonstration bank is kept away from bankCode; its null code equals none of the three
    // names.
    const QString code = iBank == kDemoBank ? QString() : bankCode(iBank);
    return code == QLatin1String("igud") || code == QLatin1String("leumi") || code == QLatin1String("arab");
}

QString formatText(int iBank, const QString& text)
{
    return textsAreSplit(iBank) ? splitStr(text) : text;
}

} // namespace coordination
