#pragma once

#include "platform/db/DbConnection.h"

#include <QString>

// A table's or column's name as the query text writes it in the dialect: as it is when every
// database reads it that way, quoted when it holds anything beyond ASCII letters, digits and
// "_" or is a word of SQL ("order", "select", "group"), which would break the statement.
// Names are left bare where they can be, so that the texts users see stay as they wrote them,
// and because a quoted name on the server keeps its letter case while a bare one is lowered.
QString SqlIdentifier(const QString& name, TSqlDialect dialect);

// Whether the name is a word of SQL to any of the journal's databases, letter case ignored.
bool IsSqlKeyword(const QString& name);
