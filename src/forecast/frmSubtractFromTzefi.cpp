/*
 * Lets the user pick one row from a list shown as a web page under a read-only field, and passes
 * its index on through the shared state. Control runs asynchronously: the shell page loads, a
 * script puts the list text in its body and answers with pixel sizes, the view is sized from them,
 * and the row hook is retried on a timer until it takes hold. Only then does the list show by
 * itself. A valid row click is stored and enables OK, which writes the stored row to the state.
 */
#include "forecast/frmSubtractFromTzefi.h"

#include "model/MainPublicState.h"
#include "model/Trace.h"
#include "platform/PageScript.h"
#include "platform/Twips.h"
#include "shell/LinkHookPage.h"
#include "shell/clsForward.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVariantList>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace forecast {

using platform::pixels;

namespace {

// The layout, in twips.
constexpr int kPicture2Left = 1365, kPicture2Top = 150;
// Relative to Picture2, so a position in the window is the sum of both offsets.
constexpr int kTxt1Left = 495, kTxt1Top = 285, kTxt1Width = 4005, kTxt1Height = 300;
constexpr int kListHeight = 1440;
constexpr int kFormWidth = 6300, kFormHeight = 3000;
constexpr int kMeasuringWidth = 12000;

// The shell page: the row handlers of the list; the body takes the list's text once loaded.
const char kShellPage[] = R"HTML(<html><head><meta charset="utf-8"><script>
var curRow = -1;
function chosenInput() { return document.getElementById('theRowIndx'); }
function rowClick(r) {
  var ind = chosenInput();
  if (ind.value !== '') document.getElementById('t1').rows[curRow].style.background = 'white';
  r.style.background = 'orange';
  ind.value = curRow = r.rowIndex;
  document.getElementById('notifier').click();
}
function rowOver(r) { if (chosenInput().value === '' || r.rowIndex != curRow) r.style.background = 'yellow'; }
function rowOut(r) { if (chosenInput().value === '' || r.rowIndex != curRow) r.style.background = 'white'; }
</script></head><body></body></html>)HTML";

// Replaces the body by the list and answers the sizes the placing needs.
QString fillScript(const QString& tx)
{
    // JSON encoding escapes quotes, backslashes and line breaks, so the text is a valid script
    // literal. QJsonDocument needs an array or object at the top, hence the one-element array that
    // the script opens with [0].
    const QString quoted =
        QString::fromUtf8(QJsonDocument(QJsonArray{tx}).toJson(QJsonDocument::Compact));
    // The shell body starts empty, so the text itself must bring the elements t1 and d1. The sizes
    // come back in the order of placeList's parameters.
    return QStringLiteral("(function() { var b = document.body; b.innerHTML = ") + quoted
           + QStringLiteral("[0]; b.style.overflowY = 'auto'; b.style.overflowX = 'hidden';"
                            " b.style.direction = 'rtl';"
                            " var t = document.getElementById('t1'), d = document.getElementById('d1');"
                            " return [t.clientHeight, t.clientWidth, d.scrollHeight]; })()");
}

} // namespace

// A table 40 px high and 200 px wide is 600 by 3000 twips: height 660, left 1365 + 495 + 4005 + 30
// - 3000 = 2895, top 750. At 96 px the table is no longer below 1440, so the height stays 1440 and
// the list scrolls.
PickListPlace pickListPlace(int tableHeightPx, int tableWidthPx, int blockScrollHeightPx)
{
    PickListPlace p;
    const int tableHeight = tableHeightPx * platform::twipsPerPixel;
    p.height = kListHeight > tableHeight ? tableHeight + 60 : kListHeight;
    int widthPx = tableWidthPx;
    // The added 60 twips are 4 px, so a block as tall as its 40 px table gives 44 against 44 and
    // gets no extra width.
    if (blockScrollHeightPx + 4 > p.height / platform::twipsPerPixel)
        widthPx += 19;
    p.width = widthPx * platform::twipsPerPixel;
    // Must follow the widening: the right edge is fixed, so a wider list grows to the left.
    p.left = kPicture2Left + kTxt1Left + kTxt1Width + 30 - p.width;
    p.top = kPicture2Top + kTxt1Top + kTxt1Height + 15;
    return p;
}

frmSubtractFromTzefi::frmSubtractFromTzefi(MainPublicState& state, const QString& text,
                                           qsizetype rowCount, QWidget* parent)
    : QDialog(parent), m_state(state), tx(text), m_rowCount(rowCount)
{
    setObjectName(QStringLiteral("frmSubtractFromTzefi"));
    setWindowTitle(QStringLiteral("הורדה מצפי הוצאות"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(pixels(kFormWidth), pixels(kFormHeight));

    // Geometry is given in twips from the left, as laid out.
    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    // Keeps the label, field and arrow from inheriting the dialog's right-to-left direction.
    Picture2->setLayoutDirection(Qt::LeftToRight);
    Picture2->setGeometry(pixels(kPicture2Left), pixels(kPicture2Top), pixels(kTxt1Left + kTxt1Width + 60),
                          pixels(kTxt1Top + kTxt1Height + 30));
    Label1 = new QLabel(QStringLiteral("בחר שורת צפי:"), Picture2);
    Label1->setObjectName(QStringLiteral("Label1"));
    // AlignAbsolute keeps the text at the physical right whatever the layout direction.
    Label1->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(pixels(kTxt1Left), 0, pixels(kTxt1Width), pixels(kTxt1Top));
    txt1 = new QLineEdit(Picture2);
    txt1->setObjectName(QStringLiteral("txt1"));
    txt1->setReadOnly(true);
    txt1->setGeometry(pixels(kTxt1Left), pixels(kTxt1Top), pixels(kTxt1Width), pixels(kTxt1Height));
    imgArrow = new QToolButton(Picture2);
    imgArrow->setObjectName(QStringLiteral("imgArrow"));
    imgArrow->setText(QStringLiteral("▼"));
    imgArrow->setGeometry(pixels(kTxt1Left - 285), pixels(kTxt1Top + 15), pixels(285), pixels(270));

    wb = new QWebEngineView(this);
    LinkHookPage::guard(wb);
    wb->setObjectName(QStringLiteral("wb"));
    // Wide enough for the table's own width to be measured (the list is placed when it loaded).
    wb->setGeometry(0, pixels(kPicture2Top + kTxt1Top + kTxt1Height + 15), pixels(kMeasuringWidth),
                    pixels(kListHeight));
    wb->hide();

    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter triggers OK, but not before cellEventHandler has accepted a row.
    cmdOK->setDefault(true);
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(pixels(kFormWidth - 1215 - 1215 - 240), pixels(kFormHeight - 600), pixels(1215),
                           pixels(375));
    cmdOK->setGeometry(pixels(kFormWidth - 1215 - 120), pixels(kFormHeight - 600), pixels(1215), pixels(375));

    timerHook = new QTimer(this);
    timerHook->setObjectName(QStringLiteral("timerHook"));
    timerHook->setInterval(150);
    connect(timerHook, &QTimer::timeout, this, [this] { tryHook(); });

    connect(imgArrow, &QToolButton::clicked, this, [this] { imgArrow_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });

    pickListForwarder = new clsForward(this);
    // The slot is given by name, so renaming cellEventHandler means changing this string too.
    pickListForwarder->Set_Destination(this, QStringLiteral("cellEventHandler"));
    pickListForwarder->attach(wb->page());
    connect(wb->page(), &QWebEnginePage::loadFinished, this,
            [this](bool ok) { wb_DocumentComplete(ok); });
    // Loading starts last, when the loadFinished handler and the forwarder are already in place.
    wb->setHtml(QString::fromUtf8(kShellPage), QUrl(QStringLiteral("about:blank")));
}

frmSubtractFromTzefi::~frmSubtractFromTzefi()
{
    // Child objects are deleted in the base destructor, after m_life is gone. Stopping the timer
    // here keeps tryHook, which uses m_life, from being called during that teardown.
    timerHook->stop();
}

void frmSubtractFromTzefi::wb_DocumentComplete(bool ok)
{
    model::writeLog(QStringLiteral("wb_DocumentComplete"),
                      QStringLiteral("ok=") + (ok ? QStringLiteral("True") : QStringLiteral("False")));
    // Once the list is placed, a further load signal must not refill the body or move the view.
    if (!ok || m_placed)
        return;
    platform::runPageScript(wb->page(), fillScript(tx), m_life, [this](const QVariant& result) {
        const QVariantList sizes = result.toList();
        if (sizes.size() != 3)
            return;   // the list never loaded: it stays hidden, OK stays disabled
        placeList(sizes[0].toInt(), sizes[1].toInt(), sizes[2].toInt());
    });
}

void frmSubtractFromTzefi::placeList(int tableHeightPx, int tableWidthPx, int blockScrollHeightPx)
{
    const PickListPlace p = pickListPlace(tableHeightPx, tableWidthPx, blockScrollHeightPx);
    wb->setGeometry(pixels(p.left), pixels(p.top), pixels(p.width), pixels(p.height));
    // From here on the arrow button responds; before this there is no measured list to show.
    m_placed = true;
    tryHook();
}

void frmSubtractFromTzefi::tryHook()
{
    // The timer repeats by nature; stopping it first makes each start a single retry, 150 ms after
    // a failed hook.
    timerHook->stop();
    pickListForwarder->hookButton(m_life, [this](bool hooked) {
        if (!hooked) {
            timerHook->start();
            return;
        }
        // The arrow may have been pressed while the hook was pending; the list then stays hidden.
        if (!m_listHidden)
            wb->show();
    });
}

void frmSubtractFromTzefi::cellEventHandler(const QString& value)
{
    bool ok = false;
    const qlonglong row = value.trimmed().toLongLong(&ok);
    // With 5 rows, "4" is taken, while "5", "-1" and empty text are refused. A refused value
    // leaves an earlier choice and the OK button as they were.
    if (!ok || row < 0 || row >= m_rowCount) {
        model::writeLog(QStringLiteral("cellEventHandler"), QStringLiteral("not a row of the list"));
        return;
    }
    m_chosenRow = qsizetype(row);
    cmdOK->setEnabled(true);
}

void frmSubtractFromTzefi::imgArrow_Click()
{
    if (!m_placed)
        return;
    // The flag is kept apart from the view's visibility because tryHook reads it later. Hiding the
    // list does not clear the chosen row.
    m_listHidden = !m_listHidden;
    wb->setVisible(!m_listHidden);
}

void frmSubtractFromTzefi::cmdOK_Click()
{
    if (m_chosenRow < 0)
        return;
    // Stored before accept(), so the index is in place when the dialog reports its result.
    m_state.rwIndex = qint32(m_chosenRow);
    accept();
}

} // namespace forecast
