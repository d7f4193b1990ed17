// movelines <a.cfx> <b.cfx> [rounds]: moves every line dated after both reset dates from the
// first cash-flow file to the second, then back, round after round (0 or no count: until it is
// killed), each move one transaction over both files as the program's move is. Prints
// "round N" after each commit. For the test that kills a move halfway.
#include "consolidation/TransferFiles.h"
#include "consolidation/TransferWrite.h"
#include "model/ResetLinePlacement.h"
#include "platform/Connection.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>

using namespace consolidation;

static void moveAll(const QString& from, const QString& to)
{
    const QDate after = std::max(readCashFlowFileLists(from).ipusDate,
                                 readCashFlowFileLists(to).ipusDate);
    platform::Connection cn;
    cn.open(from);
    QVector<PlannedMove> plan;
    for (const platform::Row& r :
         cn.query(QStringLiteral("SELECT id, kind, TypeNum FROM dunmar WHERE zee <> ? AND date > ?"),
                  {model::ZEE_STRING, after.toString(Qt::ISODate)}))
        plan.append({r.integer("id"), r.text("kind"), int(r.integer("TypeNum"))});
    writeMoveOrCopy(cn, QStringLiteral("dunmar"), to, plan, true);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: movelines <a.cfx> <b.cfx> [rounds]\n");
        return 2;
    }
    const int rounds = args.size() > 3 ? args[3].toInt() : 0;
    try {
        for (int i = 1; rounds == 0 || i <= rounds; ++i) {
            if (i % 2)
                moveAll(args[1], args[2]);
            else
                moveAll(args[2], args[1]);
            std::printf("round %d\n", i);
            std::fflush(stdout);
        }
    } catch (const platform::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
