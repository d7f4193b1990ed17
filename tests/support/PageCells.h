#pragma once
// The texts that a report page's cells show.
#include "reports/ReportPage.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace testsupport {

// The text a cell shows: its HTML without tags and non-breaking-space entities, trimmed.
QString pageCellText(const QString& html);
// The texts of count cells from `first` on of the row whose name shows `name`; "no row <name>"
// when no row does.
QStringList pageRowCells(const QVector<reports::PageRow>& rows, const QString& name, int first, int count);

} // namespace testsupport
