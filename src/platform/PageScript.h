#pragma once
// The one road to a page's scripts and to its text. A page answers what it was asked even when it
// is deleted first: a window's views go in QWidget's destructor, after the window's own
// destructor has run and its members are gone, and their pages then answer every request still
// pending. So an answer is handed over through the asker's Lifetime (platform/Lifetime.h), the
// last member of the window or object that asked: once its end has begun, the answer is dropped.
//
// Every script of the program runs through here, the ones that want no answer as well, so that an
// answer can never be added beside the road (the test page_scripts finds a page script or a read
// of a page's text anywhere else in src/).
#include "platform/Lifetime.h"

#include <QString>
#include <QVariant>

#include <functional>

class QByteArray;
class QPageLayout;
class QPageRanges;
class QWebEnginePage;

namespace platform {

// Runs script in page's own script world, for no answer.
void runPageScript(QWebEnginePage* page, const QString& script);

// Runs script in page's own script world; answer gets its result, while life lasts. A page that
// goes before it has answered answers an empty result.
void runPageScript(QWebEnginePage* page, const QString& script, const Lifetime& life,
                   std::function<void(const QVariant& result)> answer);

// The same in the script world worldId (a world of the program's own, apart from the page's
// scripts).
void runPageScriptInWorld(QWebEnginePage* page, quint32 worldId, const QString& script,
                          const Lifetime& life, std::function<void(const QVariant& result)> answer);

// The page's HTML as it stands, to answer while life lasts.
void readPageHtml(QWebEnginePage* page, const Lifetime& life,
                  std::function<void(const QString& html)> answer);

// The page as a PDF of layout's pages (those of ranges; all when empty), in memory, to answer
// (empty when the browser failed). The printer keeps the page alive until it has answered, and
// answer reaches no window: it hands the PDF on through the event loop to whatever still wants
// it. The program writes a PDF file itself, from these bytes, whole or not at all.
void printPageToPdfData(QWebEnginePage* page, const QPageLayout& layout, const QPageRanges& ranges,
                        std::function<void(const QByteArray& pdf)> answer);

} // namespace platform
