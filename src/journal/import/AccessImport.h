#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What an import made: one line for the user with the counts, and what was left out and why.
struct TImportSummary {
    QString Source;
    QString Format; // "JET3", "JET4", "ACE12" ...
    QString Table; // the Access table the records came from
    QString Journal; // the journal file made
    qint64 Records = 0; // records written
    qint64 SourceRecords = 0; // records the table holds
    int Columns = 0; // columns written
    bool AliasTable = false; // whether the field labels came from the file's alias table
    QStringList Skipped; // each: what was left out and why

    QString Text() const;
};

// Builds the journal of a data folder from a table of an Access database (JET3, JET4 or
// ACE12). The journal's own fields keep the types a journal made here gives them; every other
// column keeps its type: integers, doubles, singles, exact currency and decimals (as decimal
// text), yes/no, dates with time (as ISO text), texts, binary and OLE values (as bytes).
namespace AccessImport {

QString JournalTableName(); // "analysis"

// Told the records done and in total; returns false to stop the import.
using TProgress = std::function<bool(qint64 done, qint64 total)>;

// Whether an import may put its journal in place of this file: it does not exist, or it is
// a journal without a single record (the empty journal a first start makes).
bool MayBeReplaced(const QString& journal);

// Imports table (or, when empty, the table "analysis") of the file into the journal file of
// dataDir, which must not exist yet or hold no record. The journal is written into a temporary file beside it,
// private from the start, and renamed into place when complete: a failure or a kill leaves no
// journal, and a temporary file left by a kill is removed by the next import. Throws
// EDatabaseError with a message for the user.
TImportSummary Import(const QString& source, const QString& dataDir,
    const QString& table = QString(), const TProgress& progress = TProgress());

// The tables of the file with their record counts, one a line, for the user.
QString TablesText(const QString& source);

// The file's user tables; throws EDatabaseError as Import does.
QStringList TableNames(const QString& source);

} // namespace AccessImport
