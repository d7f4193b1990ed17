/*
 * Splits the program's arguments into their parts and checks them, without showing messages or
 * ending the run itself. The trailing arguments have to be taken off the list before the rest is
 * joined and parsed, since the path runs to the end of the line. A refusal is reported through the
 * kind and message of the result.
 */
#include "startup/CommandLine.h"

namespace startup {

QString joinArguments(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' '));
}

// Looks at the last argument only, so takeOwnerWindow must run first when an owner follows the
// token. A lone argument is left in place.
QString takeAnswerToken(QStringList& arguments)
{
    if (arguments.size() < 2 || !arguments.last().startsWith(kAnswerTokenArgument))
        return {};
    return arguments.takeLast().mid(kAnswerTokenArgument.size());
}

quint32 takeOwnerWindow(QStringList& arguments)
{
    if (arguments.size() < 2 || !arguments.last().startsWith(kOwnerWindowArgument))
        return 0;
    bool ok = false;
    // The argument is removed even when its digits turn out to be invalid.
    const qint32 id = readHandleField(arguments.takeLast().mid(kOwnerWindowArgument.size()), &ok);
    return ok ? quint32(id) : 0;
}

qint32 readHandleField(const QString& field, bool* ok)
{
    bool good = field.size() == 8;
    for (QChar c : field) {
        // toUInt with base 16 would also accept a prefix, as in the eight characters "0x1234AB",
        // so each character is checked.
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            good = false;
    }
    quint32 value = good ? field.toUInt(&good, 16) : 0;
    if (ok)
        *ok = good;
    // "FFFFFFFE" is read as 4294967294 and returned as -2.
    return good ? static_cast<qint32>(value) : 0;
}

CommandLine parseCommandLine(const QString& theCommand)
{
    CommandLine r;
    if (theCommand.isEmpty()) {
        r.kind = CommandLineKind::RepairRun;
        r.progMode = 2;
        return r;
    }
    if (!theCommand.startsWith(QLatin1String("new"), Qt::CaseSensitive)) {
        r.kind = CommandLineKind::WrongOption;
        r.message = QStringLiteral("wrong option");
        return r;
    }
    r.progMode = 4;
    const QString type = theCommand.mid(3, 1);
    // "new" alone gives an empty type, which must be tested before at(0).
    if (type.isEmpty() || type.at(0) < u'0' || type.at(0) > u'3') {
        r.kind = CommandLineKind::WrongNewLineDialogType;
        r.message = QStringLiteral("wrong newLineDialogType");
        return r;
    }
    r.newLineDialogType = type.toInt();
    if (theCommand.size() < kShortestSecondCopyLine) {
        r.kind = CommandLineKind::BadSecondCopyLine;
        r.message = QStringLiteral("שורת הפקודה קצרה מדי: חסרים בה חלונות או שם קובץ");
        return r;
    }
    bool ok1 = false, ok2 = false, ok3 = false;
    // Counted from 0, the fields start at 5, 14 and 23 and the path at 32; the separators between
    // them are not checked.
    r.parentMessagesHwnd = readHandleField(theCommand.mid(5, 8), &ok1);
    r.callerTextHwnd = readHandleField(theCommand.mid(14, 8), &ok2);
    const qint32 focus = readHandleField(theCommand.mid(23, 8), &ok3);
    if (!ok1 || !ok2 || !ok3) {
        r.kind = CommandLineKind::BadSecondCopyLine;
        r.message = QStringLiteral("שורת הפקודה שגויה: מספר חלון אינו הקסדצימלי");
        r.parentMessagesHwnd = r.callerTextHwnd = 0;
        return r;
    }
    // A handle is a 32-bit number: one with the high bit set (negative as qint32) is a caller too.
    r.hasCaller = quint32(r.callerTextHwnd) != 0;
    if (r.hasCaller)
        r.callerFocusHwnd = focus;
    r.commandLineFile = theCommand.mid(32);
    r.kind = CommandLineKind::SecondCopy;
    return r;
}

} // namespace startup
