/*
 * Decides which candidate lines go to the target, and with which kind and type, then words the
 * outcome. planMoveOrCopy puts each candidate through its checks in a fixed order and either
 * appends it to plan.lines or counts it under a single reason. moveOrCopyReport builds its text
 * from those counts.
 */
#include "consolidation/MoveOrCopyPlan.h"

#include "model/Formats.h"

#include <QMap>

namespace consolidation {

MoveOrCopyPlan planMoveOrCopy(const QVector<MoveCandidate>& candidates, bool isMove,
                              const QDate& sourceIpusDate, const CashFlowFileLists& target,
                              const ChooseKind& chooseKind)
{
    MoveOrCopyPlan plan;
    // Source kind to chosen kind, so a missing kind is asked for once and its later lines reuse
    // the answer; plan.skippedKinds does the same for cancelled ones.
    QMap<QString, QString> replacements;
    for (const MoveCandidate& c : candidates) {
        if (isMove && c.coordinated) {
            ++plan.skippedCoordinated;
            continue;
        }
        // A line dated on the reset day itself stays behind: with a reset on 10 March, 10 March is
        // skipped and 11 March goes. The source's date matters only to a move, as a copy takes
        // nothing out of the source. An invalid date switches its test off.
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
        } else if (plan.skippedKinds.contains(c.kind)) {
            ++plan.skippedByKind;
            continue;
        } else {
            const std::optional<QString> chosen = chooseKind(c.kind);
            if (!chosen) {
                // The kind is listed once but its lines are counted singly: three lines of one
                // cancelled kind give one entry and skippedByKind 3.
                plan.skippedKinds << c.kind;
                ++plan.skippedByKind;
                continue;
            }
            kind = *chosen;
            replacements.insert(c.kind, kind);
        }
        // Types are matched by name, since the target may number them differently. Without a
        // match, a non-zero out gives type 2 and a zero one type 1.
        int typeNum = model::GetTypeBigIndex(target.classes, c.typeName);
        if (typeNum == model::notFoundIndex) {
            typeNum = c.out != 0 ? 2 : 1;
            plan.typeReplaced = true;
        }
        plan.lines.append({c.id, kind, typeNum});
    }
    return plan;
}

QString moveOrCopyReport(const MoveOrCopyPlan& plan, bool isMove)
{
    // A stem that takes a singular or plural ending below.
    const QString verb = isMove ? QStringLiteral("הועבר") : QStringLiteral("הועתק");
    const int count = int(plan.lines.size());
    QString text;
    if (count == 0) {
        text = QStringLiteral("אף שורה לא ") + verb + QStringLiteral("ה");
    } else if (count == 1) {
        text = QStringLiteral("שורה אחת ") + verb + QStringLiteral("ה");
        if (plan.typeReplaced)
            text += QStringLiteral("\r\nהסוג הוחלף מכיוון שהוא לא קיים בקובץ היעד");
    } else {
        text = QString::number(count) + QStringLiteral(" שורות ") + verb + QStringLiteral("ו");
        if (plan.typeReplaced)
            text += QStringLiteral("\r\nסוג אחד או יותר הוחלפו מכיוון שהם לא קיימים בקובץ היעד");
    }
    // "שורה אחת לא הועברה" or "3 שורות לא הועברו", then the reason in the matching number.
    const auto keptBack = [&](int n, const QString& one, const QString& many) {
        if (n == 1)
            text += QStringLiteral("\r\nשורה אחת לא ") + verb + QStringLiteral("ה ") + one;
        else if (n > 1)
            text += QStringLiteral("\r\n") + QString::number(n) + QStringLiteral(" שורות לא ") + verb
                    + QStringLiteral("ו ") + many;
    };
    keptBack(plan.skippedByReset, QStringLiteral("מכיוון שתאריכה אינו מאוחר מתאריך האיפוס"),
             QStringLiteral("מכיוון שתאריכן אינו מאוחר מתאריך האיפוס"));
    keptBack(plan.skippedCoordinated, QStringLiteral("מכיוון שהיא מותאמת"),
             QStringLiteral("מכיוון שהן מותאמות"));
    QStringList kinds;
    for (const QString& k : plan.skippedKinds)
        kinds << model::FormatKind(k);
    // Lines and kinds are counted apart: three lines may share one kind, so the plural text also
    // depends on kinds.size().
    keptBack(plan.skippedByKind,
             QStringLiteral("מכיוון שהסיווג שלה אינו קיים בקובץ היעד: ") + kinds.join(QStringLiteral(", ")),
             (kinds.size() == 1 ? QStringLiteral("מכיוון שהסיווג שלהן אינו קיים בקובץ היעד: ")
                                : QStringLiteral("מכיוון שהסיווגים שלהן אינם קיימים בקובץ היעד: "))
                 + kinds.join(QStringLiteral(", ")));
    return text;
}

} // namespace consolidation
