#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// The kinds of column an Access table holds, as the import maps them.
enum TAccessType {
    atBoolean,
    atByte,
    atInt16,
    atInt32,
    atCurrency, // exact, four decimals
    atSingle,
    atDouble,
    atDateTime,
    atBinary,
    atText,
    atOle,
    atMemo,
    atGuid,
    atDecimal, // exact, its own precision and scale
    atUnsupported,
};

struct TAccessColumn {
    QString Name;
    TAccessType Type = atUnsupported;
    int Size = 0; // characters of a text column
    int Precision = 0; // of a decimal column
    int Scale = 0;
    int RawType = 0; // the file's own type code, named in messages
};

struct TAccessTable {
    QString Name;
    qint64 Records = 0;
};

// One value read from a record: null, or the value in the form the journal stores it (an
// integer, a double, exact decimal or date text, UTF-8 text, bytes). A value the journal's
// types cannot hold is null with Problem saying why.
struct TAccessValue {
    QVariant Value;
    QString Problem;
};

// An Access database (JET3, JET4 or ACE12) opened for reading through the system's reader
// library. Everything it reports is in the journal's terms; nothing of the library leaks out.
class TAccessFile {
public:
    // Throws EDatabaseError with a message for the user when the file is missing, is no
    // Access database or is damaged.
    explicit TAccessFile(const QString& path);
    ~TAccessFile();
    TAccessFile(const TAccessFile&) = delete;
    TAccessFile& operator=(const TAccessFile&) = delete;

    const QString& Path() const { return fPath; }
    QString FormatName() const; // "JET3", "JET4", "ACE12" ...

    // The user tables with their record counts as the file states them.
    std::vector<TAccessTable> Tables() const;
    // The user table of that name, compared without case; empty when there is none.
    QString FindTable(const QString& name) const;

    std::vector<TAccessColumn> Columns(const QString& table) const;
    qint64 RecordCount(const QString& table) const;

    // Calls row for each record of the table in the file's order with its values, one per
    // column of Columns(table); stops early when row returns false. Returns the records read.
    // Throws EDatabaseError when the file ends before the records the table states.
    using TRowFunction = std::function<bool(const std::vector<TAccessValue>&)>;
    qint64 ReadRows(const QString& table, const TRowFunction& row) const;

    // The journal's text for a moment stored as Access keeps it: days since 1899-12-30, the
    // fraction the time of day (for days before that date too). Empty when it is no date a
    // journal holds (years 100 to 9999 are).
    static QString DateText(double stored);
    // The exact decimal text of a currency value kept as ten-thousandths.
    static QString CurrencyText(qint64 tenThousandths);

private:
    struct TState;
    QString fPath;
    std::unique_ptr<TState> fState;
};
