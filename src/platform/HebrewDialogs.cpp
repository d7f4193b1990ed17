#include "platform/HebrewDialogs.h"

#include "platform/FileNameDirection.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTranslator>
#include <QTreeView>
#include <QXmlStreamReader>
#include <QProxyStyle>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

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

bool hasHebrewLetter(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x05d0 && c.unicode() <= 0x05ea)
            return true;
    return false;
}

QString isolated(const QString& text)
{
    return text.isEmpty() ? text : leftToRightIsolate + text + popDirectionalIsolate;
}

// A size as it reads: "512 בייט" in Hebrew order, a Latin unit ("40.0 kB") as one left-to-right
// run, its number first, which a right-to-left line would otherwise draw after its unit.
QString sizeText(qint64 bytes)
{
    const QString text = hebrew().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    return hasHebrewLetter(text) ? text : isolated(text);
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

namespace {

// The type of a file by its name alone: a cash-flow file is a SQLite database, whatever its first
// bytes; any other by its extension. No file is opened for it (UserFileDescriptors.h says why a
// descriptor of a user's file must not be closed under SQLite).
QMimeType mimeTypeOf(const QFileInfo& info)
{
    const QMimeDatabase types;
    if (info.suffix().compare(QLatin1String("cfx"), Qt::CaseInsensitive) == 0)
        return types.mimeTypeForName(QStringLiteral("application/vnd.sqlite3"));
    return types.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
}

// The file dialog's list tells a file's type and icon by its name alone. Qt's own provider opens
// and closes a file whose name does not tell to read its first bytes, wherever the desktop's
// theme takes icons from its type (GNOME, KDE), whenever the folder changes (a database's
// journal comes and goes with each write): a close that drops SQLite's locks on a file the
// program reads. The kind the list shows is HebrewFileDetails's own.
class TypeByName : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QFileIconProvider::type(info);
        return mimeTypeOf(info).comment();
    }

    // The theme's icon of the type, else the plain icon of a file.
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QFileIconProvider::icon(info);
        const QMimeType type = mimeTypeOf(info);
        QIcon icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(type.genericIconName());
        return icon.isNull() ? QFileIconProvider::icon(QAbstractFileIconProvider::File) : icon;
    }
    using QFileIconProvider::icon;
};

// The provider of one dialog, gone with it (after its list, made before it).
class TypeByNameOfDialog : public QObject {
public:
    using QObject::QObject;
    TypeByName types;
};

} // namespace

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
    const QMimeType type = mimeTypeOf(info);
    QString kind = type.isDefault() ? QString() : hebrewTypeDescription(type.name());
    if (kind.isEmpty())
        kind = info.suffix().isEmpty() ? QCoreApplication::translate("QFileDialog", "File")
                                       : QCoreApplication::translate("QFileDialog", "%1 File").arg(info.suffix());
    m_kinds.insert(path, kind);
    return kind;
}

QVariant HebrewFileDetails::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The headings in the middle of their sections, clear of both edges.
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QVariant HebrewFileDetails::data(const QModelIndex& index, int role) const
{
    const QFileSystemModel* files = fileSystemOf(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
    case sizeColumn:
        return files->isDir(source) ? QString() : sizeText(files->size(source));
    case kindColumn:
        return kindOf(source);
    case dateColumn: {
        const QDateTime modified = files->lastModified(source);
        if (!modified.isValid())
            return QString();
        return modified.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

namespace {

// A filter ("דונמר (*.cfx)") as it reads in Hebrew: the description, then its patterns, each
// pattern a left-to-right run.
QString withPatternsIsolated(const QString& filter)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    if (open < 0 || !filter.endsWith(QLatin1Char(')')))
        return hasHebrewLetter(filter) ? filter : isolated(filter);
    QStringList patterns = filter.mid(open + 1, filter.size() - open - 2).split(QLatin1Char(' '));
    for (QString& p : patterns)
        p = isolated(p);
    return filter.left(open + 1) + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// What a box or a list of the dialog shows: a path (whole) or a filter (its patterns) as left-to-
// right text, a date as a left-to-right run; a file's name as a run in its own direction
// (fileNameDirection), so that a mostly Hebrew name reads right to left (its ".cfx" at its left
// end, its dates in order) and a Latin one left to right, each whole, whatever its digits and
// signs.
enum class Runs { Whole, Patterns, FileName };

QString shownText(const QString& text, Runs runs)
{
    switch (runs) {
    case Runs::Whole:
        return isolated(text);
    case Runs::Patterns:
        return withPatternsIsolated(text);
    case Runs::FileName:
        break;
    }
    return fileNameText(text);
}

// The file-name field lays its text out in the direction of the name it holds (fileNameDirection),
// again at each change, typed or chosen: a line edit would take the direction of the first letter
// of its text. Empty, it reads as its window. The direction is set as a keyboard sets it, by the
// key that switches the writing direction: the field's text, the name that is saved, stays as it
// is, with no mark added.
void directFileNameField(QLineEdit* field)
{
    if (!field || field->property("directedByName").toBool())
        return;
    field->setProperty("directedByName", true);
    const auto direct = [field] {
        const QString name = field->text();
        const Qt::LayoutDirection direction = name.isEmpty() ? field->window()->layoutDirection()
                                                             : fileNameDirection(name);
        QKeyEvent key(QEvent::KeyPress, direction == Qt::RightToLeft ? Qt::Key_Direction_R : Qt::Key_Direction_L,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(field, &key);
    };
    QObject::connect(field, &QLineEdit::textChanged, field, direct);
    direct();
}

// The closed box draws its current text through the style.
class LeftToRightBoxText : public QProxyStyle {
public:
    explicit LeftToRightBoxText(Runs runs) : m_runs(runs) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            box && element == CE_ComboBoxLabel) {
            QStyleOptionComboBox shown(*box);
            shown.currentText = shownText(box->currentText, m_runs);
            QProxyStyle::drawControl(element, &shown, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    Runs m_runs;
};

// The lists (a box's drop-down list, the files) draw their items through a delegate: the texts
// of the columns given, each as its runs are.
class DirectedItems : public QStyledItemDelegate {
public:
    DirectedItems(QHash<int, Runs> runsOfColumns, QObject* parent)
        : QStyledItemDelegate(parent), m_runsOfColumns(std::move(runsOfColumns))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (const auto it = m_runsOfColumns.constFind(index.column()); it != m_runsOfColumns.cend())
            option->text = shownText(option->text, *it);
    }

private:
    QHash<int, Runs> m_runsOfColumns;
};

// The headings of the details: each section wider than its caption by a margin on either side,
// the caption in the middle, so that no caption meets its section's edge.
class HeadingRoom : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_HeaderSection)
            s.rwidth() += 2 * margin;
        return s;
    }

    static constexpr int margin = 8;
};

// The buttons of a dialog: each wider than its icon and caption by a margin on either side, the
// icon and the caption drawn as one group in the middle, the icon on the right of a right-to-left
// caption. (Qt's own drawing puts such a caption against the button's left edge, however wide the
// button is.)
class ButtonRoom : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_PushButton)
            s.rwidth() += 2 * margin;
        return s;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButtonLabel || !button || button->icon.isNull() || button->text.isEmpty()
            || button->direction != Qt::RightToLeft) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect r = button->rect;
        const QSize iconSize = button->iconSize;
        const int textWidth = button->fontMetrics.size(Qt::TextShowMnemonic, button->text).width();
        const int groupWidth = iconSize.width() + iconSpacing + textWidth;
        const int left = r.x() + (r.width() - groupWidth) / 2;
        const QRect iconRect(left + textWidth + iconSpacing, r.y() + (r.height() - iconSize.height()) / 2,
                             iconSize.width(), iconSize.height());
        QIcon::Mode mode = (button->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
        if (mode == QIcon::Normal && (button->state & State_HasFocus))
            mode = QIcon::Active;
        const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        proxy()->drawItemPixmap(painter, iconRect, Qt::AlignCenter,
                                button->icon.pixmap(iconSize, ratio, mode, state));
        QStyleOptionButton caption(*button);
        caption.icon = QIcon();
        caption.rect = QRect(left, r.y(), textWidth, r.height());
        QProxyStyle::drawControl(element, &caption, painter, widget);
    }

    static constexpr int margin = 8;
    static constexpr int iconSpacing = 4;
};

// Gives the dialogs that an owner opens as its children room in their buttons when they show.
class ChildDialogsButtonRoom : public QObject {
public:
    explicit ChildDialogsButtonRoom(QWidget& owner) : QObject(&owner) { owner.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && watched == parent()) {
            // Made but not yet built: it is looked at when it is first shown, before its size is
            // set.
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Polish && watched != parent()) {
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                giveButtonsRoom(*dialog);
        }
        return false;
    }
};

class ButtonRoomWhenShown : public QObject {
public:
    explicit ButtonRoomWhenShown(QDialog& dialog) : QObject(&dialog) { dialog.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            giveButtonsRoom(*static_cast<QDialog*>(watched));
        return false;
    }
};

void setBoxRuns(QComboBox* box, Runs runs)
{
    if (!box || box->property("leftToRightRuns").toBool())
        return;
    box->setProperty("leftToRightRuns", true);
    auto* style = new LeftToRightBoxText(runs);
    style->setParent(box);
    box->setStyle(style);
    box->setItemDelegate(new DirectedItems({{0, runs}}, box));
}

// The dialog's own controls: the path and the filter boxes, the lists of files, the columns of
// the details fitted to their texts, the file-name field. Done again when the dialog shows (it may make its controls
// again then).
void arrangeFileDialog(QFileDialog& dialog)
{
    giveButtonsRoom(dialog);
    setBoxRuns(dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo")), Runs::Whole);
    setBoxRuns(dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")), Runs::Patterns);
    directFileNameField(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")));
    for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
        if (view->objectName() != QLatin1String("treeView") && view->objectName() != QLatin1String("listView"))
            continue;
        if (!dynamic_cast<DirectedItems*>(view->itemDelegate()))
            view->setItemDelegate(new DirectedItems({{0, Runs::FileName}, {dateColumn, Runs::Whole}}, view));
    }
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        if (!dynamic_cast<HeadingRoom*>(header->style())) {
            auto* style = new HeadingRoom;
            style->setParent(header);
            header->setStyle(style);
        }
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column : {sizeColumn, kindColumn, dateColumn})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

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

void giveButtonsRoom(QDialog& dialog)
{
    for (auto* box : dialog.findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* b : box->buttons()) {
            auto* button = qobject_cast<QPushButton*>(b);
            if (!button || dynamic_cast<ButtonRoom*>(button->style()))
                continue;
            auto* style = new ButtonRoom;
            style->setParent(button);
            button->setStyle(style);
        }
    }
}

void giveButtonsRoomWhenShown(QDialog& dialog)
{
    new ButtonRoomWhenShown(dialog);
}

void giveChildDialogsButtonRoom(QWidget& owner)
{
    new ChildDialogsButtonRoom(owner);
}

namespace {

// The dialog's own setting up, whatever it asks.
void prepareFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setIconProvider(&(new TypeByNameOfDialog(&dialog))->types);
    dialog.setProxyModel(new HebrewFileDetails(&dialog));
    arrangeFileDialog(dialog);
    new ArrangeWhenShown(dialog);
    dialog.resize(dialog.size().expandedTo(QSize(760, 460)));
}

} // namespace

std::unique_ptr<QFileDialog> makeFileDialog(const FileChoice& choice)
{
    const bool cashFlowFiles = choice.filter.isEmpty();
    auto dialog = std::make_unique<QFileDialog>(choice.owner, choice.title, choice.folder,
                                                cashFlowFiles ? QStringLiteral("דונמר (*.cfx)") : choice.filter);
    if (cashFlowFiles)
        dialog->setObjectName(QStringLiteral("CommonDialog1"));
    prepareFileDialog(*dialog);
    switch (choice.mode) {
    case FileChoice::Mode::OpenOne:
    case FileChoice::Mode::OpenMany:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(choice.mode == FileChoice::Mode::OpenOne ? QFileDialog::ExistingFile
                                                                     : QFileDialog::ExistingFiles);
        break;
    case FileChoice::Mode::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The caller asks before a file is replaced.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        break;
    }
    dialog->setDefaultSuffix(cashFlowFiles ? QStringLiteral("cfx") : choice.defaultSuffix);
    if (!choice.selected.isEmpty())
        dialog->selectFile(choice.selected);
    return dialog;
}

QStringList chooseFiles(const FileChoice& choice)
{
    // Its owner may go while it shows, and the dialog with it.
    const QPointer<QFileDialog> shown(makeFileDialog(choice).release());
    QStringList chosen;
    if (shown->exec() == QDialog::Accepted && shown)
        chosen = shown->selectedFiles();
    delete shown.data();
    return chosen;
}

} // namespace platform
