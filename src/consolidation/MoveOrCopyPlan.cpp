#include "consolidation/MoveOrCopyPlan.h"

#include <QMap>
#include <QSet>

namespace consolidation {

MoveOrCopyPlan planMoveOrCopy(const QVector<MoveCandidate>& candidates, bool isMove,
                              const QDate& sourceIpusDate, const CashFlowFileLists& target,
                              const ChooseKind& chooseKind)
{
    MoveOrCopyPlan plan;
    QMap<QString, QString> replacements;
    QSet<QString> skippedKinds;
    for (const MoveCandidate& c : candidates) {
        if ((isMove && sourceIpusDate.isValid() && c.date <= sourceIpusDate)
            || (target.ipusDate.isValid() && c.date <= target.ipusDate)) {
            ++plan.skippedByReset;
            continue;
        }
        QString kind;
        if (target.classes.categories.contains(c.kind)) {
            kind = c.kind;
        } else if (replacements.contains(c.kind)) {
            kind = replacements.value(c.kind);
        } else if (skippedKinds.contains(c.kind)) {
            continue;
        } else {
            const std::optional<QString> chosen = chooseKind(c.kind);
            if (!chosen) {
                skippedKinds.insert(c.kind);
                continue;
            }
            kind = *chosen;
            replacements.insert(c.kind, kind);
        }
        int typeNum = maingrid::GetTypeBigIndex(target.classes, c.typeName);
        if (typeNum == maingrid::notFoundIndex) {
            typeNum = c.out != 0 ? 2 : 1;
            plan.typeReplaced = true;
        }
        plan.lines.append({c.id, kind, typeNum});
    }
    return plan;
}

QString moveOrCopyReport(int count, bool isMove, bool typeReplaced, int skippedByReset)
{
    const QString verb = isMove ? QStringLiteral("הועבר") : QStringLiteral("הועתק");
    QString text;
    if (count == 0) {
        text = QStringLiteral("אף שורה לא ") + verb + QStringLiteral("ה");
    } else if (count == 1) {
        text = QStringLiteral("שורה אחת ") + verb + QStringLiteral("ה");
        if (typeReplaced)
            text += QStringLiteral("\r\nהסוג הוחלף מכיוון שהוא לא קיים בקובץ היעד");
    } else {
        text = QString::number(count) + QStringLiteral(" שורות ") + verb + QStringLiteral("ו");
        if (typeReplaced)
            text += QStringLiteral("\r\nסוג אחד או יותר הוחלפו מכיוון שהם לא קיימים בקובץ היעד");
    }
    if (skippedByReset == 1)
        text += QStringLiteral("\r\nשורה אחת לא ") + verb
                + QStringLiteral("ה מכיוון שתאריכה אינו מאוחר מתאריך האיפוס");
    else if (skippedByReset > 1)
        text += QStringLiteral("\r\n") + QString::number(skippedByReset) + QStringLiteral(" שורות לא ")
                + verb + QStringLiteral("ו מכיוון שתאריכן אינו מאוחר מתאריך האיפוס");
    return text;
}

} // namespace consolidation
