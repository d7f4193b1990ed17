// mailsend: sets the text of another process's mailbox, or waits for one text in a mailbox of
// its own.
//
//   mailsend HANDLE TEXT   sends TEXT to the mailbox HANDLE (eight hexadecimal digits);
//                          exit 0 when the peer took it, 1 when it did not, 2 on a usage error.
//   mailsend --listen      opens a mailbox, prints its handle on a line, waits for one text,
//                          prints it on a line (UTF-8) and exits 0.
#include "platform/Mailbox.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (args.size() == 1 && args[0] == QLatin1String("--listen")) {
        platform::Mailbox* box = platform::Mailbox::create(&app);
        if (!box) {
            err << "mailsend: cannot open a mailbox\n";
            return 1;
        }
        QObject::connect(box, &platform::Mailbox::textReceived, &app, [&](const QString& text) {
            out << text << '\n';
            out.flush();
            QCoreApplication::exit(0);
        });
        out << box->handleText() << '\n';
        out.flush();
        return app.exec();
    }

    if (args.size() != 2) {
        err << "usage: mailsend HANDLE TEXT | mailsend --listen\n";
        return 2;
    }
    bool ok = false;
    platform::Mailbox::textToHandle(args[0], &ok);
    if (!ok) {
        err << "mailsend: not a handle: " << args[0] << '\n';
        return 2;
    }
    return platform::Mailbox::sendText(args[0], args[1]) ? 0 : 1;
}
