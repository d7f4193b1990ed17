/*
 * Shows two web pages of check boxes, one for income kinds and one for expense kinds, and turns
 * the ticked boxes into one comma-terminated list of kind ids. The constructor fills both pages
 * from the kinds it keeps in m_kinds. On OK, cmdOK_Click asks both pages by script for their
 * checked ids, waits in a local event loop for the answers, builds m_result and accepts the
 * dialog; run() then returns that list.
 */
#include "coordination/frmInvoiceKinds.h"

#include "model/Trace.h"
#include "platform/PageScript.h"
#include "shell/LinkHookPage.h"

#include <QEventLoop>
#include <memory>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace coordination {

frmInvoiceKinds::frmInvoiceKinds(const QVector<KindEntry>& incomeKinds,
                                 const QVector<KindEntry>& expenseKinds,
                                 const QString& invoiceCategs, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInvoiceKinds"));
    setWindowTitle(QStringLiteral("בחר את הסיווגים המשמשים לחשבוניות פתוחות (לקוחות וספקים)"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    // Kept after the pages are built, because OK needs them to turn check box ids back into kind
    // ids.
    m_kinds[0] = incomeKinds;
    m_kinds[1] = expenseKinds;
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QHBoxLayout;
    for (int page : {0, 1}) {
        wbKinds[page] = new QWebEngineView(this);
        LinkHookPage::guard(wbKinds[page]);
        wbKinds[page]->setObjectName(QStringLiteral("wbKinds") + QString::number(page));
        wbKinds[page]->setMinimumSize(240, 285);   // 3600 by 4275 twips
        wbKinds[page]->setHtml(invoiceKindPage(page, m_kinds[page], invoiceCategs));
        pages->addWidget(wbKinds[page]);
    }
    layout->addLayout(pages);
    cmdOK = new QPushButton(QStringLiteral("אישור"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmInvoiceKinds::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<QString> frmInvoiceKinds::run()
{
    // Closing the dialog by Esc or its title bar also ends here. An empty list, by contrast, means
    // OK with nothing ticked.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_result;
}

void frmInvoiceKinds::cmdOK_Click()
{
    model::TracedProc p(QStringLiteral("frmInvoiceKinds.cmdOK_Click"), true);
    // The ids of the checked boxes of each page, read from the pages themselves. The answers
    // may come after a time-out: they then find the state and no loop (and after the dialog's
    // end, nothing).
    struct Answers {
        // One set per page: a box id holds just the kind's index, so the same id may occur on both
        // pages.
        QSet<QString> checked[2];
        int pending = 2;
        QEventLoop* loop = nullptr;
    };
    // Shared with the callbacks, which can outlive this call; locals captured by reference would
    // be gone by then.
    auto answers = std::make_shared<Answers>();
    QEventLoop loop;
    answers->loop = &loop;
    for (int page : {0, 1}) {
        platform::runPageScript(wbKinds[page]->page(),
            QStringLiteral("Array.from(document.querySelectorAll('input[type=checkbox]'))"
                           ".filter(function(c){return c.checked;}).map(function(c){return c.id;})"),
            m_life, [answers, page](const QVariant& v) {
                for (const QVariant& id : v.toList())
                    answers->checked[page].insert(id.toString());
                if (--answers->pending == 0 && answers->loop)
                    answers->loop->quit();
            });
    }
    // Bounds the wait to ten seconds. With the loop as its context, the timer is dropped if the
    // loop ends first.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // If both answers are already in, their quit() came before the loop ran and would not end it,
    // so the loop is not entered.
    if (answers->pending > 0)
        loop.exec();
    // The loop is destroyed when this function returns, so a late answer must not find its
    // address.
    answers->loop = nullptr;
    // After a time-out the dialog stays open and m_result keeps its former value.
    if (answers->pending > 0) {
        p.log(QStringLiteral("the pages did not answer"));
        return;
    }
    const auto& checked = answers->checked;
    // Walks the kinds in their stored order, not the order of the answers. With "knd0" ticked on
    // page 0 for id "+1" and "knd1" on page 1 for id "-2", the result is "+1,-2,".
    m_result.clear();
    for (int page : {0, 1})
        for (const KindEntry& k : m_kinds[page])
            if (checked[page].contains(QStringLiteral("knd") + QString::number(k.index)))
                m_result += k.id + QLatin1Char(',');
    accept();
}

} // namespace coordination
