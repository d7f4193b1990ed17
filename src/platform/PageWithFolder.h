#pragma once
// A page with its folder of files (the pictures it shows), written as one: the page and every
// file in the folder are the new ones, or, on any failure, the page and the folder that were
// there are as they were, every file in it, and nothing new is left beside them.
//
// The new folder is made whole under a temporary name beside the old one, and the new page as a
// temporary beside the old page (both locked while they are written, as the whole-file writer's
// temporaries are); the new folder then takes the old one's place in one exchange, and the page
// is renamed over the old page. Where that rename fails the old folder is exchanged back. The new
// folder holds the given files alone: a file put in the old folder by hand goes with it. A file
// system that exchanges no folders has the old folder moved aside (".NAME.<random>.old") for
// that moment instead.
#include "platform/WholeFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// A file in a page's folder: its name there and its bytes.
struct FileInFolder {
    QString name;
    QByteArray bytes;
};

// Writes `page` as the whole of the file at pagePath and the folder at folderPath as holding
// `files` alone. Nothing when both were written; why not otherwise (its path the file or folder
// whose step failed), the page and the folder then as they were.
std::optional<FileWriteFailure> writePageWithFolder(const QString& pagePath, const QByteArray& page,
                                                    const QString& folderPath, const QList<FileInFolder>& files);

} // namespace platform
