#include "platform/HebrewDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

namespace {
// The file dialog's columns (those of its file-system model): name, size, type, date modified.
constexpr int sizeColumn = 1;
constexpr int dateColumn = 3;

const QChar leftToRightIsolate(0x2066);
const QChar popDirectionalIsolate(0x2069);
} // namespace

bool installQtHebrewTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Hebrew, QLocale::Israel), QStringLiteral("qt"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

LeftToRightColumns::LeftToRightColumns(QList<int> columns, QObject* parent)
    : QIdentityProxyModel(parent), m_columns(std::move(columns))
{
}

QVariant LeftToRightColumns::data(const QModelIndex& index, int role) const
{
    const QVariant value = QIdentityProxyModel::data(index, role);
    if (role != Qt::DisplayRole || !m_columns.contains(index.column()))
        return value;
    const QString text = value.toString();
    if (text.isEmpty())
        return value;
    return leftToRightIsolate + text + popDirectionalIsolate;
}

void keepFileDetailsLeftToRight(QFileDialog& dialog)
{
    dialog.setProxyModel(new LeftToRightColumns({sizeColumn, dateColumn}, &dialog));
}

void prepareCfxOpenDialog(QFileDialog& dialog)
{
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("cfx"));
    keepFileDetailsLeftToRight(dialog);
}

} // namespace platform
