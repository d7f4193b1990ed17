// The Help menu: the addresses of the web site's pages (https only, the host a setting with no
// default), the items and F1 in the real program, and the about window's version line.
#include "DunmarVersion.h"
#include "mainwindow/HelpPages.h"
#include "support/BuildPaths.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QTest>

using mainwindow::HelpPage;
using mainwindow::HelpSettings;

class tst_Help : public QObject {
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        const QString h = QStringLiteral("help.example.co.il");
        QTest::newRow("general") << int(HelpPage::General) << h
                                 << "https://help.example.co.il/dunmar/manual.asp";
        QTest::newRow("coordination") << int(HelpPage::Coordination) << h
                                      << "https://help.example.co.il/dunmar/manual.asp?pageid=15";
        // Nothing is downloaded: remote support is arranged through the support site.
        QTest::newRow("remote support") << int(HelpPage::RemoteSupport) << h << "";
        QTest::newRow("support form") << int(HelpPage::SupportRequest) << h
                                      << "https://help.example.co.il/dunmar/support.asp";
        QTest::newRow("forum") << int(HelpPage::Forum) << h
                               << "https://help.example.co.il/forums/Forums_forum.asp?ForumId=3";
        QTest::newRow("no host") << int(HelpPage::General) << "" << "";
        QTest::newRow("host with a path") << int(HelpPage::General) << "evil.example/x?a=" << "";
        QTest::newRow("host with a user") << int(HelpPage::Forum) << "me@evil.example" << "";
        QTest::newRow("host with a scheme") << int(HelpPage::Forum) << "http://evil.example" << "";
    }
    void addresses()
    {
        QFETCH(int, page);
        QFETCH(QString, host);
        QFETCH(QString, expected);
        const QUrl url = mainwindow::helpAddress(HelpPage(page), HelpSettings{host, {}, {}});
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
    }

    // The user name and password go in unchanged (encoded), in the order user, pass, x, y; unset
    // ones stay empty.
    void customerZone_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("query");
        QTest::newRow("set") << "qwn" << "8265" << "user=qwn&pass=8265&x=21&y=8";
        QTest::newRow("unset") << "" << "" << "user=&pass=&x=21&y=8";
        QTest::newRow("characters of a query") << "a b" << "p&y=1#" << "user=a%20b&pass=p%26y%3D1%23&x=21&y=8";
    }
    void customerZone()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, query);
        const QUrl url = mainwindow::helpAddress(HelpPage::CustomerZone,
                                                 HelpSettings{QStringLiteral("h.example"), user, password});
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.path(), QStringLiteral("/dunmar/clientszone.asp"));
        QCOMPARE(url.query(QUrl::FullyEncoded), query);
    }

    // Through the real program: without a host an item says so and opens nothing; with one the
    // items and F1 in either grid open their https pages (remote support none), and the password
    // is in no trace file.
    void itemsInTheProgram()
    {
        {
            testsupport::ProgramRun run;
            const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
            QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                               QStringLiteral("menu mnuForum"), QStringLiteral("wait 300"),
                               QStringLiteral("word close")}));
            QVERIFY(run.finished());
            // Said in the user's words; where the address is set is the installer's business.
            QVERIFY2(run.messages().contains(
                         QStringLiteral("כתובת אתר התמיכה עדיין לא נקבעה. פנו למי שהתקין את התוכנה.")),
                     qPrintable(run.messages()));
            QVERIFY(!run.messages().contains(QStringLiteral("dunmar.ini")));
            QVERIFY(!run.messages().contains(QStringLiteral("\tbrowser\t")));
        }
        testsupport::ProgramRun run;
        QFile ini(run.env.ini());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[misc]\ndebug=1\n[help]\nhost=help.example.co.il\nuser=qwn\npassword=s3cr3t-8265\n");
        ini.close();
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                           QStringLiteral("menu mnuCustomerPage"), QStringLiteral("menu mnuRemoteSupport"),
                           QStringLiteral("menu mnuCoordHelp"),
                           QStringLiteral("cell detail 1"), QStringLiteral("key F1"),
                           QStringLiteral("wait 300"), QStringLiteral("word close")}));
        QVERIFY(run.finished());
        QStringList opened;
        for (const QString& line : run.messages().split(QLatin1Char('\n')))
            if (line.section(QLatin1Char('\t'), 1, 1) == QLatin1String("browser"))
                opened << line.section(QLatin1Char('\t'), 2);
        QCOMPARE(opened, (QStringList{
                             "https://help.example.co.il/dunmar/clientszone.asp?user=qwn&pass=s3cr3t-8265&x=21&y=8",
                             "https://help.example.co.il/dunmar/manual.asp?pageid=15",
                             "https://help.example.co.il/dunmar/manual.asp"}));
        // The remote-support item says where remote support is found and opens nothing.
        QVERIFY2(run.messages().contains(QStringLiteral("\tעזרה\tתמיכה מרחוק ניתנת דרך אתר התמיכה")),
                 qPrintable(run.messages()));
        for (const QFileInfo& f : QDir(run.env.log).entryInfoList(QDir::Files)) {
            QFile log(f.filePath());
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY2(!log.readAll().contains("s3cr3t"), qPrintable(f.fileName()));
        }
    }

    // The about window shows the version the build set, once its page has loaded, every time it
    // opens.
    void aboutShowsTheVersion()
    {
        const QString version = QStringLiteral("גרסה: ") + QStringLiteral(DUNMAR_VERSION);
        testsupport::ProgramRun run;
        QDir().mkpath(run.env.prog + QStringLiteral("/pages"));
        QVERIFY(QFile::copy(testsupport::binPath(QStringLiteral("pages/about.html")),
                            run.env.prog + QStringLiteral("/pages/about.html")));
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                           QStringLiteral("menu mnuAbout"), QStringLiteral("window frmAbout"),
                           QStringLiteral("waitpage wb ") + version,
                           QStringLiteral("page wb ") + run.path(QStringLiteral("about1.html")),
                           QStringLiteral("click cmdClose"), QStringLiteral("menu mnuAbout"),
                           QStringLiteral("window frmAbout"),
                           QStringLiteral("waitpage wb ") + version,
                           QStringLiteral("page wb ") + run.path(QStringLiteral("about2.html")),
                           QStringLiteral("click cmdClose"), QStringLiteral("word close")}));
        QVERIFY(run.finished());
        for (const char* name : {"about1.html", "about2.html"})
            QVERIFY2(run.read(QString::fromLatin1(name)).contains(version),
                     qPrintable(run.read(QString::fromLatin1(name)) + run.messages()));
    }
};

QTEST_MAIN(tst_Help)
#include "tst_help.moc"
