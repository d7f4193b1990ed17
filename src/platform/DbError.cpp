/*
 * Turns SQLite's result codes into the kinds of failure a user can be told of, and each kind into
 * a Hebrew sentence. A DbError carries either a kind fixed when it was thrown or only a code;
 * failure() prefers the first and otherwise works the kind out from the code when asked.
 * dbFailureText then supplies the sentence, so SQLite's own message stays apart from what the user
 * reads.
 */
#include "platform/DbError.h"

#include "platform/UserFileDescriptors.h"

#include <sqlite3.h>

namespace platform {

// Leaves m_failure empty, so the kind follows from the code. With the default code 0 it comes out
// as Other.
DbError::DbError(const QString& message, bool whileWriting, int code)
    : std::runtime_error(message.toStdString()), m_whileWriting(whileWriting), m_code(code)
{
}

// Counts as a failure while writing and keeps code 0; a caller that looks at code() alone learns
// nothing from it.
DbError::DbError(const QString& message, DbFailure failure, const QString& file)
    : std::runtime_error(message.toStdString()), m_whileWriting(true), m_failure(failure), m_file(file)
{
}

// The kind given here wins over the one the code would give, while both codes remain readable.
DbError::DbError(const QString& message, bool whileWriting, int code, DbFailure failure)
    : std::runtime_error(message.toStdString()), m_whileWriting(whileWriting), m_code(code), m_failure(failure)
{
}

DbFailure DbError::failure() const
{
    return m_failure ? *m_failure : dbFailureOf(m_code);
}

// The two extended codes are compared whole, before the detail is cut off below; a caller that
// passes only the primary code gets the broader kind.
DbFailure dbFailureOf(int code)
{
    // SQLite refuses to write a file that is no longer under the name it was opened by: its
    // journal would be lost in a crash.
    if (code == SQLITE_READONLY_DBMOVED)
        return DbFailure::Moved;
    // A file may set its own rules for its fields (`CHECK (out <= 20000)`): a value it refuses is
    // the file's choice, not a file that does not fit.
    if (code == SQLITE_CONSTRAINT_CHECK)
        return DbFailure::RefusedByFile;
    // The low byte is the primary code. SQLITE_CONSTRAINT_CHECK is 275, that is 19 + 256: cut to
    // 19 it would be SQLITE_CONSTRAINT and end as DoesNotFit, hence the earlier test.
    switch (code & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbFailure::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbFailure::InUse;
    case SQLITE_NOTADB:
        return DbFailure::NotADatabase;
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return DbFailure::Damaged;
    // SQLite's general error, which a missing table or column gives as well; that is why it is
    // read as a file that does not fit.
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
        return DbFailure::DoesNotFit;
    case SQLITE_FULL:
        return DbFailure::DiskFull;
    case SQLITE_IOERR:
    case SQLITE_NOLFS:
        return DbFailure::DiskError;
    case SQLITE_CANTOPEN:
        return DbFailure::Unreachable;
    default:
        return DbFailure::Other;
    }
}

DbFailure dbFailureOf(int code, int systemError)
{
    const int primary = code & 0xff;
    // The system's number is looked at only for these two codes, where a call to the system may
    // have failed. A busy or damaged file keeps its own kind whatever number comes with it.
    if ((primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) && UserFileDescriptor::isOutOfDescriptors(systemError))
        return DbFailure::TooManyOpenFiles;
    return dbFailureOf(code);
}

QString dbFailureText(DbFailure failure)
{
    // Has no default label, so a compiler that warns about switches names a new kind that has no
    // sentence yet. Until it gets one, it falls to the general sentence at the end, as Other does.
    switch (failure) {
    case DbFailure::ReadOnly:
        return QStringLiteral("הקובץ מוגן מפני כתיבה (קובץ לקריאה בלבד, או שאין הרשאה לכתוב בתיקייה שלו)");
    case DbFailure::InUse:
        return QStringLiteral("תוכנה אחרת משתמשת כעת בקובץ; נסו שוב כשתסיים");
    case DbFailure::NotADatabase:
        return QStringLiteral("הקובץ אינו קובץ נתונים (למשל קובץ טקסט ששמו מסתיים ב-cfx)");
    case DbFailure::ForeignDatabase:
        return QStringLiteral("הקובץ הוא קובץ נתונים של תוכנה אחרת: אין בו טבלת תנועות");
    case DbFailure::Damaged:
        return QStringLiteral("הקובץ פגום");
    case DbFailure::DoesNotFit:
        return QStringLiteral("מבנה הקובץ אינו כמצופה: הקובץ פגום או שנוצר בתוכנה אחרת");
    case DbFailure::DiskFull:
        return QStringLiteral("הדיסק מלא");
    case DbFailure::DiskError:
        return QStringLiteral("הקריאה מהדיסק או הכתיבה אליו נכשלה");
    case DbFailure::Unreachable:
        return QStringLiteral("לא ניתן לגשת לקובץ: ייתכן שהוא נמחק או הועבר, או שאין הרשאה לקרוא אותו");
    case DbFailure::TooManyOpenFiles:
        return QStringLiteral("התוכנה הגיעה למספר הקבצים הפתוחים המרבי שהמערכת מתירה");
    case DbFailure::Moved:
        return QStringLiteral("הקובץ כבר אינו במקום שבו היה כשנפתח: הוא הועבר, שמו שונה או שהוא נמחק");
    case DbFailure::LineIdsUsedUp:
        return QStringLiteral("לשורות החדשות דרושים יותר מזהים משנותרו פנויים בקובץ");
    case DbFailure::LineIdsNotWhole:
        return QStringLiteral("בקובץ יש שורות שהמזהה שלהן אינו מספר שלם");
    case DbFailure::LineIdsTooLarge:
        return QStringLiteral("בקובץ יש שורות שהמזהה שלהן גדול מדי");
    case DbFailure::LineIdTwice:
        return QStringLiteral("בקובץ יש שתי שורות או יותר עם אותו מזהה");
    case DbFailure::RefusedByFile:
        return QStringLiteral("הקובץ עצמו אינו מתיר ערך זה בשדה זה (כלל שנקבע בקובץ אוסר אותו)");
    case DbFailure::CoordinatedElsewhere:
        return QStringLiteral("הקובץ פתוח בהפעלה אחרת של התוכנה, שמתאימה אותו כעת לחשבון הבנק; נסו שוב כשתסיים");
    case DbFailure::CoordinatedAndOpenElsewhere:
        return QStringLiteral("הקובץ פתוח בחלון אחר של התוכנה, שבו הותאם לחשבון הבנק; סגרו אותו שם ונסו שוב");
    case DbFailure::NotWritableByUser:
        return QStringLiteral("אין לכם הרשאה לכתוב בקובץ: הוא לקריאה בלבד עבור המשתמש שלכם");
    case DbFailure::OpenElsewhere:
        return QStringLiteral("הקובץ פתוח גם בחלון אחר של התוכנה; סגרו אותו שם ונסו שוב");
    case DbFailure::LinesChangedElsewhere:
        return QStringLiteral("שורות הקובץ שונו בידי תוכנה אחרת במהלך ההתאמה, ולכן ההתאמה לא נשמרה; השורות "
                              "שהתוכנה האחרת כתבה נשארו בקובץ");
    case DbFailure::Other:
        break;
    }
    return QStringLiteral("אירעה תקלה בגישה לקובץ");
}

} // namespace platform
