// Settings files: reading with defaults and loose names; writing keys in one save that keeps the
// rest, makes a missing file and never writes one that is there but cannot be read.
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace ini = platform::ini;

namespace {

// While it lives, this thread reads and writes files as their mode bits allow, also as root (which
// otherwise reads any file): the capabilities that override the bits are taken out of its
// effective set, and come back at the end. ok() is false when they could not be taken out.
class ModeBitsHold {
public:
    // Ends in one of three ways: not root, so nothing is changed and ok() is true; a failed
    // capget, which leaves both flags false; or a capset whose result sets both flags. Root is
    // told by the effective user id alone.
    ModeBitsHold()
    {
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        // Process id 0 means the calling thread. Version 3 of the interface describes capabilities
        // in two 32-bit halves, which is why the data arrays here have two elements.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_saved) != 0)
            return;
        // The change is made on a copy, so that m_saved stays as the kernel gave it and the
        // destructor can put it back unchanged.
        __user_cap_data_struct held[2];
        std::memcpy(held, m_saved, sizeof held);
        // The half is cap / 32 and the bit within it cap % 32. CAP_DAC_OVERRIDE is 1 and
        // CAP_DAC_READ_SEARCH is 2, so both fall in held[0], and the two rounds clear the bits 0x2
        // and 0x4. Only the effective set is touched: the permitted set must keep them, or the
        // thread could not raise them again afterwards.
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            held[cap / 32].effective &= ~(1u << (cap % 32));
        m_dropped = ::syscall(SYS_capset, &header, held) == 0;
        m_ok = m_dropped;
    }
    // Puts the saved sets back only where the constructor took something out. When capget failed,
    // m_saved is still all zeros, and setting that would strip the thread of its capabilities.
    ~ModeBitsHold()
    {
        if (!m_dropped)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, m_saved);
    }
    // A copy would bring the capabilities back when it ended, while the first object still counted
    // on their absence.
    ModeBitsHold(const ModeBitsHold&) = delete;
    ModeBitsHold& operator=(const ModeBitsHold&) = delete;
    bool ok() const { return m_ok; }

private:
    __user_cap_data_struct m_saved[2] = {};
    // Not the same as m_dropped: for a user other than root this is true while m_dropped stays
    // false, since nothing was taken out.
    bool m_ok = false;
    bool m_dropped = false;
};

// The shut-down's three keys.
ini::Changes endSettings(const QString& debug, int nDigits, int maxDays)
{
    // The order of the calls shows in a file made anew: the rows of oneSave_data expect [misc]
    // before [bank sync], and nDigitsForConfirmComparison before maxDayDiffForMatch.
    ini::Changes c;
    c.set(QStringLiteral("misc"), QStringLiteral("debug"), debug)
        .set(QStringLiteral("bank sync"), QStringLiteral("nDigitsForConfirmComparison"), nDigits)
        .set(QStringLiteral("bank sync"), QStringLiteral("maxDayDiffForMatch"), maxDays);
    return c;
}

} // namespace

// Tests run on real files in one temporary folder that lasts as long as the object. A test gets a
// path from fileWith(), lets Contents read it or Changes save to it, and compares the raw bytes
// through contentOf(), so that line ends and encodings count as well as values.
class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts up with each path handed out and is never reset, so that no test or data row meets a
    // file left by an earlier one.
    int m_n = 0;

    // With create false the content is ignored and only an unused path is returned, for tests that
    // need the file to be missing.
    QString fileWith(const QByteArray& content, bool create = true)
    {
        // The number is followed directly by ".ini", so no name is contained in another:
        // "dunmar1.ini" is not found in "dunmar11.ini". The search for leftovers at the end of
        // oneSave() relies on this.
        const QString path = m_dir.filePath(QStringLiteral("dunmar%1.ini").arg(++m_n));
        if (create) {
            // The file is closed, and its content written out, when f leaves this block, before
            // the caller gets the path.
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(content);
        }
        return path;
    }

    // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
    // the same here; oneSave() therefore also checks whether the file exists. It is opened without
    // text mode, so a CR stays visible.
    static QByteArray contentOf(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    // The value() call in readString() passes "dflt" as its default, so a row expecting "dflt"
    // says that the key must not be found.
    void readString_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray std = "[misc]\ndebug=1\n\n[bank sync]\nnDigitsForConfirmComparison=5\nmaxDayDiffForMatch=12\n";
        QTest::newRow("plain") << std << "misc" << "debug" << "1";
        QTest::newRow("section with blank") << std << "bank sync" << "maxDayDiffForMatch" << "12";
        QTest::newRow("case of section and key") << std << "BANK SYNC" << "NDIGITSFORCONFIRMCOMPARISON" << "5";
        QTest::newRow("missing key") << std << "misc" << "other" << "dflt";
        QTest::newRow("missing section") << std << "nothere" << "debug" << "dflt";
        QTest::newRow("key of another section") << std << "misc" << "maxDayDiffForMatch" << "dflt";
        // Blanks inside a section's name count, unlike the ones around it, which the next row
        // expects to be dropped.
        QTest::newRow("blank section name differs") << std << "banksync" << "maxDayDiffForMatch" << "dflt";
        QTest::newRow("blanks around") << QByteArray("  [ misc ]  \n  debug  =  0  \n") << "misc" << "debug" << "0";
        // A key that is there with nothing after its equals sign answers with an empty string; the
        // default is for absent keys only.
        QTest::newRow("empty value is not the default") << QByteArray("[misc]\ndebug=\n") << "misc" << "debug" << "";
        // The quotes go but the blanks inside them stay, where unquoted blanks around a value are
        // dropped.
        QTest::newRow("quoted value") << QByteArray("[misc]\nname=\" a b \"\n") << "misc" << "name" << " a b ";
        // Only the first equals sign divides key from value; "q=a=b" gives "a=b".
        QTest::newRow("value with equals") << QByteArray("[misc]\nq=a=b\n") << "misc" << "q" << "a=b";
        QTest::newRow("comment is no key") << QByteArray("[misc]\n;debug=1\n") << "misc" << "debug" << "dflt";
        QTest::newRow("first of two keys") << QByteArray("[misc]\ndebug=1\ndebug=2\n") << "misc" << "debug" << "1";
        QTest::newRow("crlf") << QByteArray("[misc]\r\ndebug=7\r\n") << "misc" << "debug" << "7";
        QTest::newRow("no final line end") << QByteArray("[misc]\ndebug=3") << "misc" << "debug" << "3";
        QTest::newRow("hebrew value") << QByteArray("[misc]\nname=שלום\n") << "misc" << "name" << QStringLiteral("שלום");
        // A key above the first heading belongs to no section, so the [misc] that follows does not
        // take it in.
        QTest::newRow("key before any section") << QByteArray("debug=1\n[misc]\n") << "misc" << "debug" << "dflt";
    }

    void readString()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(ini::Contents::read(fileWith(content)).value(section, key, QStringLiteral("dflt")), expected);
    }

    void missingFileGivesDefaults()
    {
        const QString path = fileWith({}, false);
        const ini::Contents c = ini::Contents::read(path);
        QCOMPARE(c.state(), ini::Contents::State::Missing);
        QCOMPARE(c.value(QStringLiteral("misc"), QStringLiteral("debug"), QStringLiteral("0")), QStringLiteral("0"));
        QCOMPARE(c.intValue(QStringLiteral("bank sync"), QStringLiteral("maxDayDiffForMatch"), 30), 30);
        // Reading must not make the file as a side effect.
        QVERIFY(!QFile::exists(path));
    }

    // The default passed by readInt() is 4, so the rows expecting 4 are those whose text is not a
    // whole number that fits. No row has 4 as its real value, which keeps the two cases apart.
    void readInt_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QByteArray("12") << 12;
        QTest::newRow("blanks") << QByteArray("  7 ") << 7;
        QTest::newRow("negative") << QByteArray("-3") << -3;
        QTest::newRow("text") << QByteArray("abc") << 4;
        // The whole text must be a number: leading digits are not taken as 12.
        QTest::newRow("number then text") << QByteArray("12abc") << 4;
        QTest::newRow("fraction") << QByteArray("1.5") << 4;
        QTest::newRow("empty") << QByteArray("") << 4;
        // Above the largest 32-bit int, 2147483647, so the default is given rather than a wrapped
        // or clipped number.
        QTest::newRow("too large") << QByteArray("99999999999") << 4;
    }

    void readInt()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        const QString path = fileWith("[bank sync]\nnDigitsForConfirmComparison=" + value + "\n");
        QCOMPARE(ini::Contents::read(path).intValue(QStringLiteral("bank sync"),
                                                    QStringLiteral("nDigitsForConfirmComparison"), 4),
                 expected);
    }

    // The exists column tells a missing file from an empty one, as both have an empty before.
    void writeString_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new file") << QByteArray() << false << "misc" << "debug" << "0"
                                  << QByteArray("[misc]\ndebug=0\n");
        // The changed line is written afresh in the caller's spelling and without blanks, "Debug =
        // 1" becoming "debug=0", while the heading keeps the file's own spelling although the
        // caller asks for "MISC".
        QTest::newRow("replace keeps the rest")
            << QByteArray("; settings\n[misc]\nDebug = 1\nother=x\n\n[bank sync]\nmaxDayDiffForMatch=30\n") << true
            << "MISC" << "debug" << "0"
            << QByteArray("; settings\n[misc]\ndebug=0\nother=x\n\n[bank sync]\nmaxDayDiffForMatch=30\n");
        // The key goes after the section's last filled line, ahead of the blank line that parts it
        // from the next section.
        QTest::newRow("new key at the end of its section")
            << QByteArray("[misc]\ndebug=1\n\n[bank sync]\nmaxDayDiffForMatch=30\n") << true
            << "misc" << "extra" << "y"
            << QByteArray("[misc]\ndebug=1\nextra=y\n\n[bank sync]\nmaxDayDiffForMatch=30\n");
        QTest::newRow("new section at the end")
            << QByteArray("[misc]\ndebug=1\n") << true << "bank sync" << "nDigitsForConfirmComparison" << "4"
            << QByteArray("[misc]\ndebug=1\n\n[bank sync]\nnDigitsForConfirmComparison=4\n");
        QTest::newRow("crlf file stays crlf")
            << QByteArray("[misc]\r\ndebug=1\r\n") << true << "misc" << "debug" << "0"
            << QByteArray("[misc]\r\ndebug=0\r\n");
        // The break becomes one blank. Written as it is, it would put "b" on a line of its own,
        // outside the value.
        QTest::newRow("line break in value")
            << QByteArray("[misc]\ndebug=1\n") << true << "misc" << "debug" << "a\nb"
            << QByteArray("[misc]\ndebug=a b\n");
        QTest::newRow("empty file") << QByteArray() << true << "misc" << "debug" << "1"
                                    << QByteArray("[misc]\ndebug=1\n");
        // Lines in Windows-1255 (Hebrew, not UTF-8) are kept as they are.
        const QByteArray comment("; \xE4\xE2\xE3\xF8\xE5\xFA\n");         // "; הגדרות"
        const QByteArray path("dir=C:\\\xF2\xF1\xF7\xE9\xED\\x\n");   // a folder name
        // These bytes are not valid UTF-8, so decoding the file to text and encoding it again
        // would spoil them. The untouched lines have to pass through as bytes.
        QTest::newRow("Windows-1255 lines kept")
            << comment + "[misc]\ndebug=1\n" + path << true << "misc" << "debug" << "0"
            << comment + "[misc]\ndebug=0\n" + path;
        // chopped(1) takes off the line feed that path ends with, so that CR LF can stand in its
        // place. The added blank line, heading and key must take CR LF from the file too.
        QTest::newRow("Windows-1255 crlf lines kept, new section added")
            << QByteArray("[misc]\r\n") + path.chopped(1) + "\r\n" << true << "bank sync"
            << "maxDayDiffForMatch" << "30"
            << QByteArray("[misc]\r\n") + path.chopped(1)
                   + "\r\n\r\n[bank sync]\r\nmaxDayDiffForMatch=30\r\n";
        // The heading must be recognized behind the three bytes of the mark; otherwise a second
        // [misc] would be added at the end.
        QTest::newRow("byte-order mark kept")
            << QByteArray("\xEF\xBB\xBF[misc]\ndebug=1\n") << true << "misc" << "debug" << "0"
            << QByteArray("\xEF\xBB\xBF[misc]\ndebug=0\n");
    }

    // The shut-down writes its three keys on every run: a file that already holds them comes
    // back byte-identical, a Windows-1255 line included.
    void shutDownRoundTripIsByteIdentical()
    {
        const QByteArray before("; \xE4\xE2\xE3\xF8\xE5\xFA\r\n[misc]\r\ndebug=1\r\n"
                                "note=\xF9\xEC\xE5\xED\r\n\r\n[bank sync]\r\n"
                                "nDigitsForConfirmComparison=4\r\nmaxDayDiffForMatch=30\r\n");
        const QString path = fileWith(before);
        // save() answers with an optional failure, so an empty one, tested with "!", means that
        // the file was saved.
        QVERIFY(!endSettings(QStringLiteral("1"), 4, 30).save(path));
        QCOMPARE(contentOf(path), before);
        // Going from 30 to 7 makes the file one byte shorter, so a leftover tail of the old
        // content would show in the comparison.
        QVERIFY(!endSettings(QStringLiteral("1"), 4, 7).save(path));
        QByteArray changed = before;
        changed.replace("maxDayDiffForMatch=30", "maxDayDiffForMatch=7");
        QCOMPARE(contentOf(path), changed);
    }

    void writeString()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, exists);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString path = fileWith(before, exists);
        QVERIFY(!ini::Changes().set(section, key, value).save(path));
        QCOMPARE(contentOf(path), after);
    }

    void writtenValuesReadBack()
    {
        const QString path = fileWith({}, false);
        QVERIFY(!endSettings(QStringLiteral("1"), 5, 12).save(path));
        // A second save holding one key has to leave the two others from the first save as they
        // were: 12 becomes 14, while 1 and 5 stay.
        QVERIFY(!ini::Changes().set(QStringLiteral("bank sync"), QStringLiteral("maxDayDiffForMatch"), 14).save(path));
        const ini::Contents c = ini::Contents::read(path);
        QCOMPARE(c.state(), ini::Contents::State::Read);
        QCOMPARE(c.value(QStringLiteral("misc"), QStringLiteral("debug")), QStringLiteral("1"));
        // The defaults here, 4 and below 30, differ from the stored 5 and 14, so a lookup that
        // fell back on its default would not pass.
        QCOMPARE(c.intValue(QStringLiteral("bank sync"), QStringLiteral("nDigitsForConfirmComparison"), 4), 5);
        QCOMPARE(c.intValue(QStringLiteral("bank sync"), QStringLiteral("maxDayDiffForMatch"), 30), 14);
        QCOMPARE(contentOf(path),
                 QByteArray("[misc]\ndebug=1\n\n[bank sync]\nnDigitsForConfirmComparison=5\nmaxDayDiffForMatch=14\n"));
    }

    // The shut-down's one save of its three keys. "missing": no file, which is made; "present":
    // the file as given; "write-only": the file as given, which this process may write but not
    // read, "read-only": which it may read but not write (its mode bits, held also for root);
    // "folder": a folder of that name; "no folder": the file in a folder that is not there. A file
    // that cannot be read is never written, neither whole nor one key of it, nor is one this
    // process may not write; nor is any key of a save that has a change it cannot make. Why not
    // is the writer's one failure: its words for the trace (FILE the file's name) and in Hebrew.
    void oneSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("badKey");   // the save also holds a key without a name
        QTest::addColumn<QString>("trace");   // empty: saved
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QByteArray>("after");
        // Its three values, 1, 5 and 12, all differ from the 0, 4 and 30 that oneSave() saves, so
        // a single key written by mistake changes the content. The other lines are there to be
        // kept.
        const QByteArray four("[misc]\ndebug=1\ncallerFolder=CallingProgram\n\n[bank sync]\nnDigitsForConfirmComparison=5\n"
                              "maxDayDiffForMatch=12\nbankKey=x\n\n[help]\nhost=help.example\nuser=u\n\n"
                              "[merge]\nfile1=/data/a.cfx\n");
        const QString cannotRead = QStringLiteral("לא ניתן לקרוא את הקובץ");
        const QString invalid = QStringLiteral("write FILE: Invalid argument");
        const QString invalidReason = QStringLiteral("שגיאה בכתיבת הקובץ (Invalid argument)");
        QTest::newRow("missing file made anew")
            << "missing" << QByteArray() << false << "" << ""
            << QByteArray("[misc]\ndebug=0\n\n[bank sync]\nnDigitsForConfirmComparison=4\nmaxDayDiffForMatch=30\n");
        QTest::newRow("four sections: the three keys changed, every other line kept")
            << "present" << four << false << "" << ""
            << QByteArray("[misc]\ndebug=0\ncallerFolder=CallingProgram\n\n[bank sync]\nnDigitsForConfirmComparison=4\n"
                          "maxDayDiffForMatch=30\nbankKey=x\n\n[help]\nhost=help.example\nuser=u\n\n"
                          "[merge]\nfile1=/data/a.cfx\n");
        QTest::newRow("empty file written") << "present" << QByteArray() << false << "" << ""
                                            << QByteArray("[misc]\ndebug=0\n\n[bank sync]\n"
                                                          "nDigitsForConfirmComparison=4\nmaxDayDiffForMatch=30\n");
        QTest::newRow("unreadable file never written")
            << "write-only" << four << false << "read FILE: Permission denied" << cannotRead << four;
        // The folder itself is writable, so putting a new file in place by renaming would succeed
        // despite the mode bits. The row demands that the file's own bits be respected.
        QTest::newRow("read-only file not replaced")
            << "read-only" << four << false << "open FILE: Permission denied"
            << "אין הרשאה לכתוב בתיקייה או בקובץ" << four;
        // An unreadable file must not be taken for an empty one, which the row "empty file
        // written" expects to be filled.
        QTest::newRow("unreadable empty file never written")
            << "write-only" << QByteArray() << false << "read FILE: Permission denied" << cannotRead << QByteArray();
        QTest::newRow("a folder of that name never written")
            << "folder" << QByteArray() << false << "read FILE: Is a directory" << cannotRead << QByteArray();
        QTest::newRow("a file in no folder")
            << "no folder" << QByteArray() << false << "open FILE: No such file or directory"
            << "שגיאה בכתיבת הקובץ (No such file or directory)" << QByteArray();
        QTest::newRow("a change it cannot make: no key written") << "present" << four << true << invalid
                                                                 << invalidReason << four;
        QTest::newRow("a change it cannot make: no file made") << "missing" << QByteArray() << true << invalid
                                                               << invalidReason << QByteArray();
    }

    void oneSave()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, before);
        QFETCH(bool, badKey);
        QFETCH(QString, trace);
        QFETCH(QString, reason);
        QFETCH(QByteArray, after);
        // Only "present" and the two "-only" kinds get a file. The others get just a path, which
        // the next lines turn into a folder or replace.
        QString path = fileWith(before, kind == QLatin1String("present") || kind.endsWith(QLatin1String("-only")));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (kind == QLatin1String("no folder"))
            path = m_dir.filePath(QStringLiteral("no/such/folder/dunmar.ini"));
        ini::Changes changes = endSettings(QStringLiteral("0"), 4, 30);
        // The nameless key is added after three good changes, so the row also shows that those are
        // not written ahead of the failure.
        if (badKey)
            changes.set(QStringLiteral("misc"), QStringLiteral(" "), QStringLiteral("x"));
        std::optional<platform::FileWriteFailure> failure;
        if (kind.endsWith(QLatin1String("-only"))) {
            const bool writeOnly = kind == QLatin1String("write-only");
            // 0200 lets the owner only write and 0400 only read.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), writeOnly ? 0200 : 0400) == 0);
            {
                // It has to be a named object, as a temporary would end at once and give the
                // capabilities back before the read and the save. Its block ends before the checks
                // below, and an early return from a failed comparison restores them too.
                const ModeBitsHold hold;
                if (!hold.ok())
                    QSKIP("root whose capabilities cannot be held back");
                const ini::Contents read = ini::Contents::read(path);
                QCOMPARE(read.state(), writeOnly ? ini::Contents::State::Unreadable : ini::Contents::State::Read);
                // A problem is told exactly when the file could not be read.
                QCOMPARE(read.problem().isEmpty(), !writeOnly);
                failure = changes.save(path);
            }
            // Readable again, so that contentOf() below sees the real bytes and not the empty
            // array of a failed open.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        } else {
            failure = changes.save(path);
        }
        // The rows cannot know the numbered name, so they hold FILE in its place; in the "no
        // folder" case it becomes dunmar.ini.
        trace.replace(QStringLiteral("FILE"), QFileInfo(path).fileName());
        // No failure gives a null string, which Qt compares as equal to the empty one in the rows
        // that expect a save.
        QCOMPARE(failure ? failure->forTrace() : QString(), trace);
        QCOMPARE(failure ? failure->reasonForUser() : QString(), reason);
        const bool there = kind == QLatin1String("present") || kind.endsWith(QLatin1String("-only"));
        // A missing file may exist afterwards only if the save succeeded. A folder of that name
        // does not count, as isFile() is false for it.
        QCOMPARE(QFileInfo(path).isFile(), there || (kind == QLatin1String("missing") && !failure));
        QCOMPARE(contentOf(path), after);
        // Nothing is left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QFileInfo(path).fileName()).size(),
                 QFileInfo(path).isFile() ? 1 : 0);
    }
};

QTEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
