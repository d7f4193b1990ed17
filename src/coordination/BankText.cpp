#include "coordination/BankText.h"

#include "coordination/BankList.h"

#include <QVector>

namespace coordination {

namespace {

enum class RunClass { Latin, Hebrew, Number, ToRtl, ToLtr, Other };

RunClass classOf(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'\t')
        return RunClass::Latin;
    if (u >= 0x05D0 && u <= 0x05EA)
        return RunClass::Hebrew;
    if ((u >= u'0' && u <= u'9') || QStringView(u".,#$%:/()").contains(c))
        return RunClass::Number;
    if (u == 0x200F)
        return RunClass::ToRtl;
    if (u == 0x200E)
        return RunClass::ToLtr;
    return RunClass::Other;
}

struct Run {
    RunClass cls;
    QString text;
    bool rtl = false;
};

QString exchangeParentheses(const QString& s)
{
    QString out = s;
    for (QChar& c : out) {
        if (c == QLatin1Char('('))
            c = QLatin1Char(')');
        else if (c == QLatin1Char(')'))
            c = QLatin1Char('(');
    }
    return out;
}

} // namespace

QString splitStr(const QString& text)
{
    if (text.isEmpty())
        return text;
    QVector<Run> runs;
    for (const QChar c : text) {
        const RunClass cls = classOf(c);
        if (runs.isEmpty() || runs.last().cls != cls)
            runs.append(Run{cls, QString()});
        if (cls != RunClass::ToRtl && cls != RunClass::ToLtr)
            runs.last().text += c;
    }
    bool rtlContext = false;
    int pending = -1;
    auto settlePending = [&](bool rtl) {
        if (pending >= 0)
            runs[pending].rtl = rtl;
        pending = -1;
    };
    for (int i = 0; i < runs.size(); ++i) {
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
    QString joined;
    for (int i = int(runs.size()) - 1; i >= 0; --i)
        joined += runs[i].rtl ? exchangeParentheses(runs[i].text) : runs[i].text;
    return exchangeParentheses(joined);
}

QString formatText(int iBank, const QString& text)
{
    const QString code = iBank == kDemoBank ? QString() : bankCode(iBank);
    if (code == QLatin1String("igud") || code == QLatin1String("leumi") || code == QLatin1String("arab"))
        return splitStr(text);
    return text;
}

} // namespace coordination
