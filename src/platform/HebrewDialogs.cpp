#include "platform/HebrewDialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTranslator>
#include <QTreeView>
#include <QXmlStreamReader>

namespace platform {

namespace {
// The file dialog's columns (those of its file-system model): name, size, type, date modified.
constexpr int sizeColumn = 1;
constexpr int kindColumn = 2;
constexpr int dateColumn = 3;

const QChar leftToRightIsolate(0x2066);
const QChar popDirectionalIsolate(0x2069);

QLocale hebrew()
{
    return QLocale(QLocale::Hebrew, QLocale::Israel);
}

const QFileSystemModel* fileSystemOf(const QAbstractItemModel* model)
{
    return qobject_cast<const QFileSystemModel*>(model);
}
} // namespace

bool installQtHebrewTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(hebrew(), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString hebrewTypeDescription(const QString& mimeTypeName)
{
    static QHash<QString, QString> known;
    if (const auto it = known.constFind(mimeTypeName); it != known.cend())
        return *it;
    QString description;
    // The desktop's type database keeps each type's descriptions in all its languages in
    // mime/<type>.xml.
    const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("mime/") + mimeTypeName + QStringLiteral(".xml"));
    QFile f(file);
    if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) {
        QXmlStreamReader xml(&f);
        while (!xml.atEnd() && description.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("comment")
                && xml.attributes().value(QLatin1String("xml:lang")) == QLatin1String("he"))
                description = xml.readElementText().trimmed();
        }
    }
    if (description.isEmpty())
        description = QMimeDatabase().mimeTypeForName(mimeTypeName).comment();
    known.insert(mimeTypeName, description);
    return description;
}

HebrewFileDetails::HebrewFileDetails(QObject* parent) : QIdentityProxyModel(parent)
{
}

QString HebrewFileDetails::kindOf(const QModelIndex& sourceIndex) const
{
    const QFileInfo info = fileSystemOf(sourceModel())->fileInfo(sourceIndex);
    if (info.isDir())
        return QCoreApplication::translate("QFileDialog", "Folder");
    const QString path = info.absoluteFilePath();
    if (const auto it = m_kinds.constFind(path); it != m_kinds.cend())
        return *it;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    QString kind = type.isDefault() ? QString() : hebrewTypeDescription(type.name());
    if (kind.isEmpty())
        kind = info.suffix().isEmpty() ? QCoreApplication::translate("QFileDialog", "File")
                                       : QCoreApplication::translate("QFileDialog", "%1 File").arg(info.suffix());
    m_kinds.insert(path, kind);
    return kind;
}

QVariant HebrewFileDetails::data(const QModelIndex& index, int role) const
{
    const QFileSystemModel* files = fileSystemOf(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
    case sizeColumn:
        // Hebrew reading order ("12.5 kB", "512 בייט"), as the right-to-left view lays it out.
        return files->isDir(source) ? QString()
                                    : hebrew().formattedDataSize(files->size(source), 1,
                                                                 QLocale::DataSizeTraditionalFormat);
    case kindColumn:
        return kindOf(source);
    case dateColumn: {
        const QDateTime modified = files->lastModified(source);
        if (!modified.isValid())
            return QString();
        return leftToRightIsolate + modified.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + popDirectionalIsolate;
    }
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

namespace {

// A path or a pattern ("/home/dana/2024.cfx", "*.cfx") is left-to-right text: its own fields read
// left to right inside the right-to-left window. The columns of the details fit their texts.
void arrangeFileDialog(QFileDialog& dialog)
{
    for (const char* name : {"lookInCombo", "fileTypeCombo"})
        if (auto* combo = dialog.findChild<QComboBox*>(QLatin1String(name)))
            combo->setLayoutDirection(Qt::LeftToRight);
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setLayoutDirection(Qt::LeftToRight);
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column : {sizeColumn, kindColumn, dateColumn})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

// The dialog makes its controls again when it first shows: they are arranged then too.
class ArrangeWhenShown : public QObject {
public:
    explicit ArrangeWhenShown(QFileDialog& dialog) : QObject(&dialog), m_dialog(dialog)
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show)
            arrangeFileDialog(m_dialog);
        return false;
    }

private:
    QFileDialog& m_dialog;
};

} // namespace

void prepareFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setProxyModel(new HebrewFileDetails(&dialog));
    arrangeFileDialog(dialog);
    new ArrangeWhenShown(dialog);
    dialog.resize(dialog.size().expandedTo(QSize(760, 460)));
}

void prepareCfxOpenDialog(QFileDialog& dialog)
{
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("cfx"));
}

} // namespace platform
