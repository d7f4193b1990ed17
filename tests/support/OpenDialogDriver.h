#pragma once
// Answers the program's open-file dialog from inside the dialog's own event loop, as a user
// would: types the path into the name field and accepts, or cancels when the path is empty.
// Records what the dialog looked like when it first showed; a test may look at the dialog
// itself first (lookFirst), as often as it needs until it answers true.
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QFileDialog;

namespace testsupport {

// The visible file dialog, if any.
QFileDialog* visibleFileDialog();

struct OpenDialogDriver {
    QString title, directory;
    QStringList filters;
    bool seen = false;
    QTimer timer;
    // Called on each tick while the dialog shows, before the answer, until it returns true.
    std::function<bool(QFileDialog*)> lookFirst;

    explicit OpenDialogDriver(const QString& path);
};

} // namespace testsupport
