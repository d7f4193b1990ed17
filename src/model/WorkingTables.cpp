/*
 * Tells the program's own working tables from a user's objects of the same names, drops the former
 * and takes a fingerprint of the lines. The objects come from sqlite_master, and the columns of
 * each are compared with those of dunmar: a match is a working copy and may be dropped, anything
 * else is reported and kept. Dropping is one transaction; the clean-up of leftovers wraps it,
 * turning a DbError into a trace line, and looks at the free pages only after the commit.
 */
#include "model/WorkingTables.h"

#include "model/Formats.h"
#include "model/Trace.h"
#include "platform/Connection.h"

#include <QCryptographicHash>

#include <cstring>

namespace model {

namespace {

struct NamedObject {
    QString name;
    bool view = false;
};

// The tables and views of the file that hold one of the names, in any letter case (a file holds
// at most one object of a name).
QList<NamedObject> objectsNamed(platform::Connection& cn, const QStringList& names)
{
    QList<NamedObject> out;
    cn.forEach(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view')"),
               {}, [&](const platform::Row& r) {
                   const QString name = r.value(0).toString();
                   if (names.contains(name, Qt::CaseInsensitive))
                       out << NamedObject{name, r.value(1).toString() == QLatin1String("view")};
                   return true;
               });
    return out;
}

bool sameColumns(const QStringList& a, const QStringList& b)
{
    // Equal sizes keep b[i] in range below; the order counts, so (a, b) and (b, a) differ.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// A working copy is a table made from the lines table: its columns are the lines table's, in
// the same order.
bool isWorkingCopy(platform::Connection& cn, const NamedObject& o, const QStringList& linesColumns)
{
    // Without the test for an empty list, two empty column lists would compare equal and an
    // unknown table would count as a copy, free to be dropped.
    return !o.view && !linesColumns.isEmpty() && sameColumns(cn.columns(o.name), linesColumns);
}

} // namespace

const QStringList& workingTables()
{
    static const QStringList names{kWorkingLines, kBackupLines, kSavedLines};
    return names;
}

QStringList workingCopies(platform::Connection& cn)
{
    QStringList out;
    const QStringList lines = cn.columns(QStringLiteral("dunmar"));
    for (const NamedObject& o : objectsNamed(cn, workingTables()))
        if (isWorkingCopy(cn, o, lines))
            out << o.name;
    return out;
}

std::optional<ForeignWorkingName> foreignWorkingName(platform::Connection& cn, const QStringList& names)
{
    const QStringList lines = cn.columns(QStringLiteral("dunmar"));
    // The first is the first row sqlite_master gives, not the first of names.
    for (const NamedObject& o : objectsNamed(cn, names))
        if (!isWorkingCopy(cn, o, lines))
            return ForeignWorkingName{o.name, o.view};
    return std::nullopt;
}

void requireWorkingName(platform::Connection& cn, const QString& name)
{
    if (const auto own = foreignWorkingName(cn, {name}))
        throw platform::DbError(QStringLiteral("the file's own %1 holds the name of a working table")
                                    .arg(own->name),
                                platform::DbFailure::DoesNotFit);
}

QString foreignWorkingNameText(const ForeignWorkingName& object)
{
    return (object.view ? QStringLiteral("בקובץ יש תצוגה (view) משלו בשם ") : QStringLiteral("בקובץ יש טבלה משלו בשם "))
           + ltrText(object.name) + QStringLiteral(", והתוכנה זקוקה לשם זה לעבודת ההתאמה. התוכנה אינה מוחקת אותה");
}

QString workingCopyGoneText()
{
    return QStringLiteral("עותק העבודה של ההתאמה (tempDunmar) כבר אינו בקובץ: תוכנה אחרת הסירה או שינתה אותו. "
                          "שורות הקובץ נשארו כפי שהיו");
}

QStringList dropWorkingTables(platform::Connection& cn)
{
    // Looked up before the transaction begins, since beginning one already takes the write lock.
    const QStringList found = workingCopies(cn);
    if (found.isEmpty())
        return found;
    // When a drop throws, tx is destroyed uncommitted and rolls back the drops before it.
    platform::Connection::Transaction tx(cn);
    for (const QString& t : found)
        cn.dropTable(t);
    tx.commit();
    return found;
}

QStringList dropLeftoverWorkingTables(platform::Connection& cn)
{
    TracedProc p(QStringLiteral("dropLeftoverWorkingTables"));
    QStringList left;
    try {
        if (const auto own = foreignWorkingName(cn))
            p.log(QStringLiteral("kept, no working copy: ") + own->name);
        left = dropWorkingTables(cn);
        if (left.isEmpty())
            return left;
        p.log(QStringLiteral("left by an earlier run: ") + left.join(QLatin1String(", ")));
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("cannot drop them: ") + e.message());
        return {};
    }
    // A try of its own: the drops are committed by now, so a failure here must still return their
    // names. VACUUM also cannot run inside a transaction.
    try {
        const qint64 pages = cn.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        const qint64 free = cn.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
        p.log(QStringLiteral("free pages: %1 of %2").arg(free).arg(pages));
        // A quarter, reckoned in whole numbers: 25 free of 100 gives 100 >= 100 and rewrites the
        // file, 24 gives 96 and does not.
        if (free > 0 && free * 4 >= pages) {
            cn.execute(QStringLiteral("VACUUM"));
            p.log(QStringLiteral("room given back"));
        }
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("the room is kept: ") + e.message());
    }
    return left;
}

// Cuts each row's 32-byte SHA-256 into four 64-bit parts and adds each part to its own sum. The
// result is 40 bytes, the four sums and then the row count, in the machine's byte order.
QByteArray linesFingerprint(platform::Connection& cn)
{
    // Each row's own hash, summed: the sum does not depend on the order the rows come in.
    quint64 sums[4] = {};
    quint64 rows = 0;
    cn.forEach(QStringLiteral("SELECT * FROM dunmar"), {}, [&](const platform::Row& r) {
        QCryptographicHash row(QCryptographicHash::Sha256);
        for (int i = 0; i < r.size(); ++i) {
            const QVariant& v = r.at(i);
            // The type goes in before the value, so a 64-bit integer 5 ('e') and the text "5"
            // ('k') hash differently, as do NULL and an empty text.
            const char kind = v.isNull() ? 'n' : char('a' + v.typeId() % 20);
            row.addData(QByteArrayView(&kind, 1));
            QByteArray bytes;
            // A double goes in as its own bytes, so no rounding to text can hide a small change.
            if (v.typeId() == QMetaType::Double) {
                const double d = v.toDouble();
                bytes = QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
            } else if (!v.isNull()) {
                bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            }
            // The length marks where a value ends: without it the texts "a", "bkc" and "akb", "c"
            // would both feed "kakbkc" to the hash.
            const quint64 size = quint64(bytes.size());
            row.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
            row.addData(bytes);
        }
        const QByteArray h = row.result();
        for (int k = 0; k < 4; ++k) {
            quint64 part = 0;
            std::memcpy(&part, h.constData() + 8 * k, sizeof part);
            // Unsigned addition wraps without error, and equal rows add up where an XOR would
            // cancel them in pairs.
            sums[k] += part;
        }
        ++rows;
        return true;
    });
    QByteArray out(reinterpret_cast<const char*>(sums), sizeof sums);
    out.append(reinterpret_cast<const char*>(&rows), sizeof rows);
    return out;
}

} // namespace model
