#pragma once
// The two pages of the open-invoice kinds dialog: one check box per kind, checked when the kind
// is in the list.
#include <QString>
#include <QStringList>
#include <QVector>

namespace coordination {

struct KindEntry {
    int index = 0;      // the kind's index in the classification model
    QString id;         // "+3"
    QString desc;
};

// Page 0 lists the income kinds on green rows, page 1 the expense kinds on red ones. Kind ids
// and descriptions are escaped.
QString invoiceKindPage(int page, const QVector<KindEntry>& kinds, const QString& invoiceCategs);

} // namespace coordination
