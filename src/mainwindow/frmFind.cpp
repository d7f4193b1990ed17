/*
 * Ties the controls of the find window to the shared Find object, which holds the text, column,
 * grid and restriction and does the searching. Edits are written to it at once, and a change of
 * text, column or grid also clears the find position, so the next search does not go on from an
 * old match. initForm() copies the state the other way, into the controls, and showEvent() sets
 * the grid choice. The arrows, Enter and F3 all end in doFind().
 */
#include "mainwindow/frmFind.h"

#include "mainwindow/Find.h"
#include "model/GridSetup.h"
#include "model/Trace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace mainwindow {


frmFind::frmFind(Find& find, QWidget* owner) : QWidget(owner, Qt::Tool), m_find(find)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("חיפוש"));
    setLayoutDirection(Qt::RightToLeft);
    auto* grid = new QGridLayout(this);
    lblWhat = new QLabel(QStringLiteral("חפש את:"), this);
    lblWhat->setObjectName(QStringLiteral("lblWhat"));
    txtWhat = new QLineEdit(this);
    txtWhat->setObjectName(QStringLiteral("txtWhat"));
    lblCol = new QLabel(QStringLiteral("חפש בטור:"), this);
    lblCol->setObjectName(QStringLiteral("lblCol"));
    cmbCols = new QComboBox(this);
    cmbCols->setObjectName(QStringLiteral("cmbCols"));
    chkOnlyBelowRed = new QCheckBox(QStringLiteral("חפש רק מתחת לשורת האיפוס"), this);
    chkOnlyBelowRed->setObjectName(QStringLiteral("chkOnlyBelowRed"));
    frameWhere = new QFrame(this);
    frameWhere->setObjectName(QStringLiteral("frameWhere"));
    auto* where = new QHBoxLayout(frameWhere);
    where->addWidget(new QLabel(QStringLiteral(" חפש בתנועות: "), frameWhere));
    optDunmar = new QRadioButton(QStringLiteral("דונמר"), frameWhere);
    optDunmar->setObjectName(QStringLiteral("optDunmar"));
    optBank = new QRadioButton(QStringLiteral("בנק"), frameWhere);
    optBank->setObjectName(QStringLiteral("optBank"));
    where->addWidget(optDunmar);
    where->addWidget(optBank);
    cmdNext = new QPushButton(QStringLiteral("▼"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdPrev = new QPushButton(QStringLiteral("▲"), this);
    cmdPrev->setObjectName(QStringLiteral("cmdPrev"));
    grid->addWidget(lblWhat, 0, 0);
    grid->addWidget(txtWhat, 0, 1);
    grid->addWidget(lblCol, 1, 0);
    grid->addWidget(cmbCols, 1, 1);
    grid->addWidget(chkOnlyBelowRed, 2, 0, 1, 2);
    grid->addWidget(frameWhere, 3, 0, 1, 2);
    grid->addWidget(cmdPrev, 4, 0);
    grid->addWidget(cmdNext, 4, 1);
    txtWhat->installEventFilter(this);

    connect(txtWhat, &QLineEdit::textChanged, this, &frmFind::txtWhat_Change);
    connect(cmbCols, &QComboBox::currentIndexChanged, this, [this](int index) {
        // clear() and addItems() in initForm() also change the index, to -1 and then to 0. Without
        // this guard they would overwrite findCol before initForm() reads it to choose the column.
        if (m_filling || index < 0)
            return;
        // The list starts at colKindCopy, so entry 0 is that column and entry 2 is colKindCopy +
        // 2. The headings must therefore follow the column order without gaps.
        m_find.findCol = model::colKindCopy + index;
        m_find.clearFindPosition();
        setWhatDirection();
    });
    // clicked, unlike toggled, is not sent by setChecked(), so filling the window does not write
    // the restriction back.
    connect(chkOnlyBelowRed, &QCheckBox::clicked, this,
            [this](bool on) { m_find.setFindOnlyBelowRed(on); });
    // toggled is sent both to the button going on and to the one going off; testing "on" lets just
    // the chosen one act.
    connect(optDunmar, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            m_find.findInMainGrid = true;
            m_find.clearFindPosition();
        }
    });
    connect(optBank, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            m_find.findInMainGrid = false;
            m_find.clearFindPosition();
        }
    });
    // The first argument is the direction: true searches down, false up.
    connect(cmdNext, &QPushButton::clicked, this, [this] { m_find.doFind(true, true); });
    // Enter in the text searches downward, as the down arrow does.
    connect(txtWhat, &QLineEdit::returnPressed, this, [this] {
        if (cmdNext->isEnabled())
            cmdNext->click();
    });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { m_find.doFind(false, true); });
}

// Call it with headings for the columns from colKindCopy on. The radio buttons are left to
// showEvent().
void frmFind::initForm(const QStringList& columnHeadings, bool showGridOptions)
{
    m_filling = true;
    txtWhat->setText(m_find.findText);
    txtWhat->selectAll();
    // Set here as well as in txtWhat_Change(), because setText() sends no signal when the text is
    // the same, as with an empty text in a new window.
    cmdNext->setEnabled(!m_find.findText.isEmpty());
    cmdPrev->setEnabled(!m_find.findText.isEmpty());
    chkOnlyBelowRed->setChecked(m_find.findOnlyBelowRed());
    frameWhere->setVisible(showGridOptions);
    cmbCols->clear();
    cmbCols->addItems(columnHeadings);
    cmbCols->setCurrentIndex(m_find.findCol - model::colKindCopy);
    // The column handler returned early during the fill, so the direction has to be set here.
    setWhatDirection();
    m_filling = false;
}

void frmFind::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Activating the dialog shows the grid searched (and clears the wrap question's mark).
    (m_find.findInMainGrid ? optDunmar : optBank)->setChecked(true);
    // Needed even after setChecked(), which sends no signal when that button was already chosen.
    m_find.clearFindPosition();
}

// Hebrew columns are typed from right to left, others from left to right; run again whenever the
// searched column changes.
void frmFind::setWhatDirection()
{
    txtWhat->setLayoutDirection(model::isHebrewCol(qint16(m_find.findCol)) ? Qt::RightToLeft
                                                                              : Qt::LeftToRight);
}

// An empty text disables both arrows, which also stops Enter and F3, as they check the buttons
// first.
void frmFind::txtWhat_Change()
{
    m_find.findText = txtWhat->text();
    cmdNext->setEnabled(!m_find.findText.isEmpty());
    cmdPrev->setEnabled(!m_find.findText.isEmpty());
    m_find.clearFindPosition();
}

bool frmFind::eventFilter(QObject* watched, QEvent* event)
{
    // The old text is selected on entry, so typing replaces it.
    if (watched == txtWhat && event->type() == QEvent::FocusIn)
        txtWhat->selectAll();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Handled before the line edit sees them; returning true keeps them from arriving a second
        // time through the parent.
        if (key->key() == Qt::Key_F3 || key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmFind::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        // Modifiers must match exactly: F3 goes down and Shift+F3 up, while Ctrl+F3 is consumed
        // without a search.
        if (event->modifiers() == Qt::NoModifier && cmdNext->isEnabled())
            cmdNext->click();
        else if (event->modifiers() == Qt::ShiftModifier && cmdPrev->isEnabled())
            cmdPrev->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace mainwindow
