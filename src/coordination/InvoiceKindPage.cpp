/*
 * Builds one complete HTML page as a list of lines, joined with CRLF: a fixed head and script, one
 * table row per kind, then the closing table tag. The page reports clicks through two hidden
 * elements: event_handler puts the clicked box's id in theID and then clicks the notifier button,
 * so whoever listens to that button can read which box it was. Nothing is stored here.
 */
#include "coordination/InvoiceKindPage.h"

#include "coordination/CoordinateRules.h"

#include <QVector>

namespace coordination {

QString invoiceKindPage(int page, const QVector<KindEntry>& kinds, const QString& invoiceCategs)
{
    const QString colour = page == 0 ? QStringLiteral("#d0ffd0") : QStringLiteral("#ffcece");
    QStringList l{
        QStringLiteral("<head>"),
        QStringLiteral("<meta charset=\"utf-8\" http-equiv=Content-Type content=\"text/html; charset=utf-8\"></META>"),
        QStringLiteral("<script language=jscript>"),
        QStringLiteral("function event_handler(s)"),
        QStringLiteral("{"),
        QStringLiteral("    document.all.theID.value=s;"),
        QStringLiteral("    document.all.notifier.click();"),
        QStringLiteral("}"),
        QStringLiteral("</script>"),
        QStringLiteral("</head>"),
        QString(),
        QStringLiteral("<body dir=rtl bgcolor=#ccccff>"),
        QStringLiteral("<input type=hidden id=theID><input type=button style='display: none' id=notifier>"),
        QStringLiteral("<table align=center cellspacing=0 cellpadding=0 width=171px style=\"margin: 0; "
                       "padding: 0; border-style: ridge; \">"),
    };
    for (const KindEntry& k : kinds) {
        const QString n = QString::number(k.index);
        // The box is named by the kind's index, not its id: index 3 gives knd3 both as the element
        // id and as the value handed to event_handler, and the two must stay equal. The kind's id
        // is compared unescaped and escaped only for display.
        l << QStringLiteral("<tr><td style=\"font-size: 12; font-family: arial; background-color: ")
                 + colour + QStringLiteral("; padding-left:7; white-space: nowrap\">&nbsp;&nbsp;&nbsp;&nbsp;<input id=knd") + n
                 + QStringLiteral(" type=checkbox ")
                 + (isInvoiceKind(invoiceCategs, k.id) ? QStringLiteral("checked ") : QString())
                 + QStringLiteral("onclick=event_handler('knd") + n
                 + QStringLiteral("')><span dir=ltr width=50px>&nbsp;&nbsp;&nbsp;&nbsp;")
                 + k.id.toHtmlEscaped() + QStringLiteral("</span>") + k.desc.toHtmlEscaped()
                 + QStringLiteral("</input></td></tr>");
    }
    l << QStringLiteral("</table>");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace coordination
