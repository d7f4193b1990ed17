// The command line read by fixed positions: which lines start which mode, and what is refused.
#include "startup/CommandLine.h"

#include <QTest>

using startup::CommandLineKind;

// The tables drive the parser and its helpers directly, without a window. parse covers whole
// lines, handleField one eight-digit field, and trailingArguments the two extra arguments that
// must be taken off before the rest is joined and parsed.
class tst_commandline : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void joinKeepsBlanksInsideArguments();
    void handleField_data();
    void handleField();
    void trailingArguments_data();
    void trailingArguments();
};

void tst_commandline::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type");
    // Handles are signed 32-bit values here, so a field with the high bit set is expected as a
    // negative number.
    QTest::addColumn<qint32>("parent");
    QTest::addColumn<qint32>("callerText");
    QTest::addColumn<qint32>("callerFocus");
    QTest::addColumn<bool>("hasCaller");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");

    // The kinds travel through the table as int, which spares registering the enum as a test data
    // type.
    const int rr = int(CommandLineKind::RepairRun), sc = int(CommandLineKind::SecondCopy),
              wo = int(CommandLineKind::WrongOption),
              wt = int(CommandLineKind::WrongNewLineDialogType),
              bad = int(CommandLineKind::BadSecondCopyLine);

    // An empty line is a valid start, not an error: it gives mode 2 and no message.
    QTest::newRow("empty: repair run") << "" << rr << 2 << 0 << 0 << 0 << 0 << false << "" << "";
    // A line that does not begin with lower-case "new" is refused before anything else is read, so
    // the mode stays 0 although the rest of the line is well formed.
    QTest::newRow("upper-case word") << "NEW3 0000ABCD 00000000 00000000 /tmp/x.cfx" << wo << 0
                                     << 0 << 0 << 0 << 0 << false << "" << "wrong option";
    QTest::newRow("two characters") << "ne" << wo << 0 << 0 << 0 << 0 << 0 << false << ""
                                    << "wrong option";
    QTest::newRow("blank first") << " new3 0000ABCD 00000000 00000000 /tmp/x.cfx" << wo << 0 << 0
                                 << 0 << 0 << 0 << false << "" << "wrong option";
    // The coordination's copies: a first copy whose copies refused them could not finish one.
    QTest::newRow("type 0") << "new0 0000ABCD 00000000 00000000 /tmp/x.cfx" << sc << 4 << 0
                            << 0xABCD << 0 << 0 << false << "/tmp/x.cfx" << "";
    QTest::newRow("type 1") << "new1 0000ABCD 00000000 00000000 /tmp/x.cfx" << sc << 4 << 1
                            << 0xABCD << 0 << 0 << false << "/tmp/x.cfx" << "";
    QTest::newRow("type 2") << "new2 0000ABCD 00000000 00000000 /tmp/x.cfx" << sc << 4 << 2
                            << 0xABCD << 0 << 0 << false << "/tmp/x.cfx" << "";
    // Types 0 to 3 are accepted. From 4 on, as with a letter or no character at all, the mode is
    // already 4 but the type stays 0 and the handles and path are left unset.
    QTest::newRow("type 4") << "new4 0000ABCD 00000000 00000000 /tmp/x.cfx" << wt << 4 << 0 << 0
                            << 0 << 0 << false << "" << "wrong newLineDialogType";
    QTest::newRow("type letter") << "newx 0000ABCD 00000000 00000000 /tmp/x.cfx" << wt << 4 << 0
                                 << 0 << 0 << 0 << false << "" << "wrong newLineDialogType";
    QTest::newRow("word alone") << "new" << wt << 4 << 0 << 0 << 0 << 0 << false << ""
                                << "wrong newLineDialogType";
    // Positions counted from 0: the type at 3, the handles at 5, 14 and 23, the path from 32 to
    // the end. The path is not split at blanks, so "/tmp/a b/c.cfx" arrives whole.
    QTest::newRow("path with a blank")
        << "new3 0000ABCD 00000000 00000000 /tmp/a b/c.cfx" << sc << 4 << 3 << 0xABCD << 0 << 0
        << false << "/tmp/a b/c.cfx" << "";
    QTest::newRow("caller handles")
        << "new3 0000ABCD 0000001F 0000002A /home/u/shop.cfx" << sc << 4 << 3 << 0xABCD << 0x1F
        << 0x2A << true << "/home/u/shop.cfx" << "";
    // The focus handle counts only together with a caller's text handle. With 00000000 there, the
    // 2A is dropped and the result holds 0.
    QTest::newRow("focus handle ignored without a caller")
        << "new3 0000ABCD 00000000 0000002A /f.cfx" << sc << 4 << 3 << 0xABCD << 0 << 0 << false
        << "/f.cfx" << "";
    // A caller is present when its handle is not zero, not when it is above zero: 80000000 is
    // negative as a qint32 and still sets hasCaller.
    QTest::newRow("caller handle with the high bit")
        << "new3 FFFFFFFF 80000000 0000002A /f.cfx" << sc << 4 << 3 << -1 << qint32(0x80000000)
        << 0x2A << true << "/f.cfx" << "";
    // FFFFFFFF reads as -1, which is a handle like the others and not a sign for "none".
    QTest::newRow("caller handle all ones")
        << "new3 0000ABCD FFFFFFFF 00000007 /f.cfx" << sc << 4 << 3 << 0xABCD << -1 << 7 << true
        << "/f.cfx" << "";
    QTest::newRow("lower-case hex") << "new3 0000abcd 00000000 00000000 /f.cfx" << sc << 4 << 3
                                    << 0xABCD << 0 << 0 << false << "/f.cfx" << "";
    // The second blank already belongs to the path, which starts at position 32. Neither end is
    // trimmed, since a file name may begin or end with a blank.
    QTest::newRow("path kept unchanged, trailing blank")
        << "new3 00000001 00000000 00000000  /x y.cfx " << sc << 4 << 3 << 1 << 0 << 0 << false
        << " /x y.cfx " << "";
    // Four characters, three fields of eight and four blanks make 4 + 24 + 4 = 32, so nothing is
    // left for the path.
    QTest::newRow("32 characters: no path") << "new3 0000ABCD 00000000 00000000 " << bad << 4 << 3
                                            << 0 << 0 << 0 << false << "" << "*";
    QTest::newRow("short line") << "new3 0000ABCD" << bad << 4 << 3 << 0 << 0 << 0 << false << ""
                                << "*";
    QTest::newRow("non-hex mailbox handle") << "new3 0000XBCD 00000000 00000000 /f.cfx" << bad
                                            << 4 << 3 << 0 << 0 << 0 << false << "" << "*";
    // "0000 000" has the right length, so it is the blank inside that refuses it. The good mailbox
    // handle before it is not handed on either: a refused line leaves the handles at 0.
    QTest::newRow("non-hex caller handle") << "new3 0000ABCD 0000 000 00000000 /f.cfx" << bad << 4
                                           << 3 << 0 << 0 << 0 << false << "" << "*";
    // The caller handle is 1 here, so the focus field matters. A general number conversion might
    // take "-0000001"; this field may hold hexadecimal digits alone.
    QTest::newRow("non-hex focus handle") << "new3 0000ABCD 00000001 -0000001 /f.cfx" << bad << 4
                                          << 3 << 0 << 0 << 0 << false << "" << "*";
}

void tst_commandline::parse()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(int, type);
    QFETCH(qint32, parent);
    QFETCH(qint32, callerText);
    QFETCH(qint32, callerFocus);
    QFETCH(bool, hasCaller);
    QFETCH(QString, file);
    QFETCH(QString, message);

    const startup::CommandLine r = startup::parseCommandLine(line);
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.progMode, mode);
    QCOMPARE(r.newLineDialogType, type);
    QCOMPARE(r.parentMessagesHwnd, parent);
    QCOMPARE(r.callerTextHwnd, callerText);
    QCOMPARE(r.callerFocusHwnd, callerFocus);
    QCOMPARE(r.hasCaller, hasCaller);
    QCOMPARE(r.commandLineFile, file);
    // An asterisk in the table means that some message must be there, whatever its wording; other
    // rows compare the exact text.
    if (message == QLatin1String("*"))
        QVERIFY2(!r.message.isEmpty(), "a refused line needs a message for the user");
    else
        QCOMPARE(r.message, message);
}

void tst_commandline::joinKeepsBlanksInsideArguments()
{
    // A second copy receives the whole line as one argument; a path may hold blanks.
    QCOMPARE(startup::joinArguments({}), QString());
    QCOMPARE(startup::joinArguments({"new3 0000ABCD 00000000 00000000 /a b/c.cfx"}),
             QString("new3 0000ABCD 00000000 00000000 /a b/c.cfx"));
    // The same line split at its blanks, as a shell would pass it unquoted. Joining with single
    // blanks restores "/a b/c.cfx" from the last two arguments.
    const QString joined = startup::joinArguments({"new3", "0000ABCD", "00000000", "00000000",
                                                   "/a", "b/c.cfx"});
    QCOMPARE(startup::parseCommandLine(joined).commandLineFile, QString("/a b/c.cfx"));
}

void tst_commandline::handleField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint32>("value");
    QTest::newRow("zeros") << "00000000" << true << 0;
    QTest::newRow("upper") << "0001A2B3" << true << 0x1A2B3;
    QTest::newRow("largest positive") << "7FFFFFFF" << true << 0x7FFFFFFF;
    // FFFFFFFE is 4294967294 unsigned; less 4294967296 that is -2. The bits are kept and no
    // overflow is reported.
    QTest::newRow("high bit") << "FFFFFFFE" << true << -2;
    // Seven digits are refused although the number would be clear: the width is part of the
    // format, and a shorter field would shift those after it.
    QTest::newRow("seven digits") << "0000001" << false << 0;
    QTest::newRow("blank inside") << "0000 001" << false << 0;
    // Eight characters long, so the length passes and the "x" has to be what refuses it. The sign
    // in the next row is the same kind of trap.
    QTest::newRow("prefix") << "0x000001" << false << 0;
    QTest::newRow("sign") << "+0000001" << false << 0;
}

void tst_commandline::handleField()
{
    QFETCH(QString, field);
    QFETCH(bool, ok);
    QFETCH(qint32, value);
    // Starts as the opposite of the expected answer, so the check below passes only if
    // readHandleField really writes the flag.
    bool got = !ok;
    // Refused fields must return 0 as well, not the part read up to the bad character.
    QCOMPARE(startup::readHandleField(field, &got), value);
    QCOMPARE(got, ok);
}

void tst_commandline::trailingArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("token");
    // The owner is unsigned, unlike the handles in the line itself.
    QTest::addColumn<quint32>("owner");
    QTest::addColumn<QString>("left");
    const QString line = QStringLiteral("new3 0000ABCD 00000000 00000000 /a b/c.cfx");
    QTest::newRow("both") << QStringList{line, "--answer=0123456789abcdef", "--owner=0060000A"}
                          << "0123456789abcdef" << quint32(0x60000A) << line;
    QTest::newRow("owner unknown") << QStringList{line, "--answer=0123456789abcdef", "--owner=00000000"}
                                   << "0123456789abcdef" << quint32(0) << line;
    // An unreadable owner counts as unknown, 0, but its argument is still removed. Left in place,
    // it would be joined to the end of the path.
    QTest::newRow("owner not hexadecimal") << QStringList{line, "--answer=0123456789abcdef", "--owner=0x60000A"}
                                           << "0123456789abcdef" << quint32(0) << line;
    // Without an owner argument the first call must leave the list alone, so that the token is
    // still there for the second.
    QTest::newRow("token only") << QStringList{line, "--answer=0123456789abcdef"} << "0123456789abcdef"
                                << quint32(0) << line;
    QTest::newRow("neither") << QStringList{line} << QString() << quint32(0) << line;
    // A path that ends in what looks like the argument stays the path: it is not an argument of
    // its own.
    QTest::newRow("in the path") << QStringList{line + " --owner=0060000A"} << QString() << quint32(0)
                                 << line + " --owner=0060000A";
}

void tst_commandline::trailingArguments()
{
    // Both take functions shorten this list, and the checks that follow work on what is left of
    // it.
    QFETCH(QStringList, arguments);
    QFETCH(QString, token);
    QFETCH(quint32, owner);
    QFETCH(QString, left);
    // As the start-up takes them: the owner (the last argument), then the token.
    QCOMPARE(startup::takeOwnerWindow(arguments), owner);
    // The token becomes the last argument once the owner is gone, so these two calls keep their
    // order.
    QCOMPARE(startup::takeAnswerToken(arguments), token);
    QCOMPARE(startup::joinArguments(arguments), left);
    // With the extras removed, the remainder must still parse as a second copy's line, also where
    // the path itself ends in " --owner=0060000A".
    QCOMPARE(startup::parseCommandLine(startup::joinArguments(arguments)).kind, CommandLineKind::SecondCopy);
}

QTEST_MAIN(tst_commandline)
#include "tst_commandline.moc"
