#pragma once
// The one way a name goes into a statement's text: in double quotes, a double quote within it
// doubled, whatever else the text holds (a dot, a space, a bracket are part of the name). Values
// never go into the text; they are bound.
#include <QString>

#include <utility>

namespace platform {

// A column's or a schema's name as it goes into a statement.
QString quotedIdentifier(const QString& name);

// A table's (or view's) name: the name, and the schema it is in where the code names one (the
// schema "other" of an attached file, "main"). A name is one identifier: it is never split on a
// dot; a table of another schema is made from the two parts. Without a schema a statement finds
// the table as SQLite does (the main database first); what is read of the file's catalogue about
// it is read from "main".
class TableName {
public:
    TableName() = default;
    // A table named alone.
    TableName(QString name) : m_name(std::move(name)) {}   // NOLINT(google-explicit-constructor)
    TableName(const char* name) : m_name(QString::fromUtf8(name)) {}   // NOLINT(google-explicit-constructor)
    TableName(QString schema, QString name) : m_schema(std::move(schema)), m_name(std::move(name)) {}

    const QString& schema() const { return m_schema; }
    const QString& name() const { return m_name; }
    // The schema whose catalogue describes the table: its own, or "main".
    QString catalogueSchema() const { return m_schema.isEmpty() ? QStringLiteral("main") : m_schema; }
    // The name as it goes into a statement: "name" or "schema"."name", each part quoted.
    QString sql() const;
    // The name as a trace writes it: schema.name, unquoted.
    QString text() const { return m_schema.isEmpty() ? m_name : m_schema + QLatin1Char('.') + m_name; }

    bool operator==(const TableName&) const = default;

private:
    QString m_schema;
    QString m_name;
};

} // namespace platform
