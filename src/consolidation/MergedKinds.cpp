/*
 * Fills the lookup tables of a merged database from several source files and reports where those
 * files disagree. updateMergedBanksData first reads the kinds and types of each file into memory,
 * has chooseKindList and typesIdentical compare them, and then replaces the rows of four tables in
 * one transaction. A file's position in includedPaths is its index throughout, so factors must be
 * in the same order.
 */
#include "consolidation/MergedKinds.h"

#include "model/Formats.h"
#include "model/LineOrder.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/SqlIdentifier.h"

namespace consolidation {

// Keeps the largest list seen so far in c.chosen; a tie keeps the earlier one. Sizes 5, 7, 7
// choose index 1, and list 2 is then compared with list 1 row by row. No lists at all also gives
// 0, so the caller must check for that before using it as an index.
KindChoice chooseKindList(const QVector<KindList>& lists)
{
    KindChoice c;
    for (int k = 1; k < lists.size(); ++k) {
        const KindList& ref = lists[c.chosen];
        if (lists[k].size() != ref.size()) {
            c.countsDiffer = true;
            if (lists[k].size() > ref.size())
                c.chosen = k;
            continue;
        }
        // Row order counts here, which is why readKinds sorts each file the same way.
        if (lists[k] != ref)
            c.namesDiffer = true;
    }
    return c;
}

// Comparing with the first set is enough, since equality carries over; with no set or one set the
// answer is true.
bool typesIdentical(const QVector<TypeSet>& sets)
{
    for (int k = 1; k < sets.size(); ++k)
        if (sets[k].categories != sets[0].categories || sets[k].types != sets[0].types)
            return false;
    return true;
}

namespace {

KindList readKinds(platform::Connection& c)
{
    KindList list;
    for (const platform::Row& r : c.query(QStringLiteral("SELECT id, category FROM category ") + model::kindOrder()))
        list.append({r.text(QStringLiteral("id")), r.text(QStringLiteral("category"))});
    return list;
}

TypeSet readTypes(platform::Connection& c)
{
    TypeSet s;
    for (const platform::Row& r : c.query(QStringLiteral("SELECT CategoryName FROM TypesCategories ORDER BY InOut DESC,CategoryName")))
        s.categories << r.text(QStringLiteral("CategoryName"));
    // TypeNum is part of the joined text, so equal names under different numbers make the files
    // differ.
    for (const platform::Row& r : c.query(QStringLiteral(
             "SELECT TypeNum, TypeName, CategoryName, InOut FROM Types, TypesCategories "
             "WHERE Types.CategoryNum = TypesCategories.CategoryNum ORDER BY InOut DESC,CategoryName,TypeName")))
        s.types << QStringList{QString::number(r.integer(QStringLiteral("TypeNum"))),
                               model::fixString(r.text(QStringLiteral("TypeName"))),
                               r.text(QStringLiteral("CategoryName")),
                               r.integer(QStringLiteral("InOut")) == 1 ? QStringLiteral("1") : QStringLiteral("0")}
                       .join(QLatin1Char('\t'));
    return s;
}

} // namespace

QStringList updateMergedBanksData(const QString& mergedDbPath, const QStringList& includedPaths,
                                  const QVector<double>& factors)
{
    model::TracedProc p(QStringLiteral("updateMergedBanksData"));
    QVector<KindList> kinds;
    QVector<TypeSet> types;
    for (const QString& path : includedPaths) {
        platform::Connection src;
        src.openUserFile(path, platform::Connection::Access::ReadOnly);
        kinds << readKinds(src);
        types << readTypes(src);
    }
    QStringList warnings;
    const KindChoice choice = chooseKindList(kinds);
    // At most one kind warning is given: a difference in counts takes precedence over one in
    // names.
    if (choice.countsDiffer)
        warnings << QString::fromUtf8(kKindsLargestWarning);
    else if (choice.namesDiffer)
        warnings << QString::fromUtf8(kKindsFirstWarning);
    const bool sameTypes = typesIdentical(types);
    if (!sameTypes) {
        p.log(QStringLiteral("different types"));
        warnings << QString::fromUtf8(kTypesWarning);
    }

    platform::Connection merged;
    merged.open(mergedDbPath);
    platform::Connection::Transaction tx(merged);
    for (const char* table : {"mergedBanks", "category", "Types", "TypesCategories"})
        merged.execute(QStringLiteral("DELETE FROM %1").arg(platform::TableName(table).sql()));
    // factors.value(k) gives 0 when factors is shorter than the list, instead of reading past its
    // end.
    for (int k = 0; k < includedPaths.size(); ++k)
        merged.execute(QStringLiteral("INSERT INTO mergedBanks(\"index\", fileName, conv) VALUES (?,?,?)"),
                       {k, model::getShortFileName(includedPaths[k]),
                        factors.value(k)});
    // With no files, choice.chosen is 0 but there is no entry 0 to open; the tables then stay
    // empty.
    if (!includedPaths.isEmpty()) {
        platform::Connection src;
        src.openUserFile(includedPaths[choice.chosen], platform::Connection::Access::ReadOnly);
        merged.insertRowsFrom(src, QStringLiteral("SELECT id, category FROM category"), {},
                              QStringLiteral("INSERT INTO category (id, category) VALUES (?,?)"));
        if (sameTypes) {
            // The kinds may have come from another file. Types and TypesCategories are both taken
            // from file 0, so that their CategoryNum values belong together.
            src.openUserFile(includedPaths[0], platform::Connection::Access::ReadOnly);
            merged.insertRowsFrom(src, QStringLiteral("SELECT TypeNum, TypeName, CategoryNum FROM Types"), {},
                                  QStringLiteral("INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (?,?,?)"));
            merged.insertRowsFrom(src, QStringLiteral("SELECT CategoryNum, CategoryName, InOut FROM TypesCategories"), {},
                                  QStringLiteral("INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (?,?,?)"));
        }
    }
    tx.commit();
    return warnings;
}

} // namespace consolidation
