/*
 * Builds the script as an immediately called function, so its variables stay out of the page's
 * globals, and passes id and text in one JSON array.
 */
#include "shell/PageText.h"

#include <QJsonDocument>
#include <QVariantList>

QString setElementTextScript(const QString& elementId, const QString& text)
{
    // Both values travel as JSON string literals.
    const QString values = QString::fromUtf8(
        QJsonDocument::fromVariant(QVariantList{elementId, text}).toJson(QJsonDocument::Compact));
    return QStringLiteral("(function(v){var e=document.getElementById(v[0]);"
                          "if(e)e.textContent=v[1];})(%1);")
        .arg(values);
}
