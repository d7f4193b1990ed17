#pragma once
// The status label lblStatus in the corner of the menu bar, and the texts it shows. The menu bar
// sizes its corner by the label's size hint when it lays itself out, not when the text changes,
// so the hint always holds the room of the longest status text.
#include <QLabel>
#include <QString>
#include <QStringList>

namespace shell {

namespace status {
inline const QString ready = QStringLiteral("מוכן");
inline const QString openingConnection = QStringLiteral("פותח קשר...");
inline const QString readingKinds = QStringLiteral("קורא סיווגים...");
inline const QString readingTypes = QStringLiteral("קורא סוגים...");
inline const QString readingLines = QStringLiteral("קורא שורות...");
inline const QString updatingDisplay = QStringLiteral("מעדכן תצוגה...");
inline const QString searchingMatches = QStringLiteral("מחפש התאמות");
inline const QString downloadingBankData = QStringLiteral("מוריד נתוני בנק...");
// While a large file is read: the share of its lines read so far ("קורא שורות... 40%").
inline QString readingLinesDone(int percent)
{
    return readingLines + QLatin1Char(' ') + QString::number(percent) + QLatin1Char('%');
}
inline const QStringList all{ready,        openingConnection, readingKinds,
                             readingTypes, readingLines,      readingLinesDone(100),
                             updatingDisplay, searchingMatches, downloadingBankData};
} // namespace status

class StatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLabel(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace shell