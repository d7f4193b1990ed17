#pragma once
// The one way a table, column or schema name goes into a statement's text: in double quotes, a
// double quote within it doubled. Values never go into the text; they are bound.
#include <QString>

namespace platform {

QString quotedIdentifier(const QString& name);

} // namespace platform
