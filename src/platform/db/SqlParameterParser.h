#pragma once

#include <QList>
#include <QString>

namespace db {

// One occurrence of a named parameter in a statement: ":name" as written, without the colon.
struct ParameterOccurrence
{
    QString name;
    qsizetype position = 0; // of the colon
};

// Finds the parameters of a statement the way Oracle reads them: ":name" outside string
// literals, quoted identifiers and comments; ":=" is an assignment, not a parameter. Names are
// letters, digits, '_', '$' and '#'. Every occurrence is returned, in text order.
QList<ParameterOccurrence> parseParameters(const QString& sql);

} // namespace db
