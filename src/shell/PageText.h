#pragma once
// Scripts that write a text into one of the program's pages.
#include <QString>

// A script that sets the text of the page's element with that id (when the page has one) to
// text, shown as text, never read as markup.
QString setElementTextScript(const QString& elementId, const QString& text);
