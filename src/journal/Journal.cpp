/*
 * Wraps one connection and the journal query, and keeps edits from being lost when the query is
 * closed and reopened. Every open of the query, whether from Start, Reopen, Refresh or a
 * reconnect, fires AfterOpen; that runs the alias pass, which numbers and labels the fields, and
 * then emits JournalOpened. Before a close, a pending edit is either written by WritePending or
 * parked in fStranded. ReopenSame reopens with the same text and parameter values, and callers
 * then put the cursor back at the old record number, limited to the new record count.
 */
#include "journal/Journal.h"

#include "journal/JournalKeyReader.h"
#include "messages/Trace.h"
#include "platform/db/ConnectionSecrets.h"
#include "platform/db/DbError.h"
#include "platform/db/ValueText.h"

#include <QFileInfo>
#include <optional>
#include <utility>


TJournal::TJournal(const QString& dataDir, QObject* parent)
    : QObject(parent)
    , fDb(dataDir)
    , fTbl(fDb)
{
    fTbl.SetSQL(InitialSQL());
    // Connected once here, so every later Open of fTbl runs the alias pass without callers asking
    // for it.
    connect(&fTbl, &TDbQuery::AfterOpen, this, &TJournal::OnAfterOpen);
}

TJournal::~TJournal() = default;

void TJournal::ReadKeysInBackground()
{
    // The lambda calls through fKeyReader on each key read, so it needs the reader created just
    // above.
    fKeyReader = std::make_unique<TJournalKeyReader>(fDb.DataDir(), fDb.ConnectionString());
    fTbl.SetKeyReader([this](const QString& sql, const QVariantList& values) {
        return fKeyReader->Read(sql, values);
    });
}

void TJournal::Start()
{
    fDb.Open();
    RememberFile();
    if (fDb.Dialect() == sdOther)
        TraceText(QStringLiteral("Источник данных %1: поиск по журналу различает прописные и "
                                 "строчные буквы, даты ищутся в виде, в котором они хранятся.")
                      .arg(MaskConnectionSecrets(fDb.ConnectionString())),
            TRACE_MESSAGE);
    fTbl.Open();
}

// Records which file is open now, so FileReplaced compares later lookups against this file rather
// than against the name.
void TJournal::RememberFile() { fFile = TFileIdentity::Of(fDb.FilePath()); }

bool TJournal::FileReplaced() const
{
    // A name that leads nowhere for the moment (an archive halfway through its renames) is
    // not a new journal yet.
    const TFileIdentity now = TFileIdentity::Of(fDb.FilePath());
    // Both identities must be known: an unknown identity on either side counts as not replaced.
    return fFile.Known && now.Known && !(now == fFile);
}

bool TJournal::ConnectionLost() const
{
    if (fStranded)
        return true;
    // SQLite is never probed with Alive; only a server connection whose query is open can count as
    // lost.
    return fTbl.Active() && fDb.Dialect() != sdSqlite && !fDb.Alive();
}

bool TJournal::HasUnsavedEdit() const
{
    if (fStranded && !fStranded->Edit.Changed.empty())
        return true;
    return fTbl.Active() && fTbl.State() != dsBrowse && fTbl.Modified();
}

void TJournal::DropUnsavedEdit()
{
    fStranded.reset();
    if (fTbl.Active() && fTbl.State() != dsBrowse)
        fTbl.Cancel();
}

bool TJournal::OpenedReadOnly() const
{
    return fDb.Dialect() == sdSqlite && fDb.Connected() && fDb.ReadOnly();
}

bool TJournal::WritableAgain() const
{
    return OpenedReadOnly() && QFileInfo(fDb.FilePath()).isWritable();
}

void TJournal::CheckDatabaseAnswers() const
{
    TDbConnection probe(fDb.DataDir());
    probe.SetConnectionString(fDb.ConnectionString());
    probe.Open();
}

void TJournal::ReconnectKeepingEdit()
{
    // Nothing is closed before the database answers again, so while the server is away the
    // window keeps the record and the edit in it.
    CheckDatabaseAnswers();
    ReconnectCarryingEdit(false);
}

void TJournal::Reconnect() { ReconnectCarryingEdit(true); }

void TJournal::ReconnectCarryingEdit(bool asNew)
{
    if (!fStranded && fTbl.Active()) {
        // KeepEdit runs before Cancel, because Cancel throws the typed changes away.
        TStrandedEdit carried { fTbl.KeepEdit(), fTbl.RecNo(), asNew };
        if (fTbl.State() != dsBrowse)
            fTbl.Cancel();
        // Stored only after the cancel, so if ReopenSame throws below, the edit stays in fStranded
        // for the next reconnect.
        fStranded = std::move(carried);
    } else if (fStranded) {
        // An edit already waiting keeps its as-new flag once set. A Reconnect after a failed
        // ReconnectKeepingEdit therefore still brings the record back as new.
        fStranded->AsNew = fStranded->AsNew || asNew;
    }
    ReopenSame([this] {
        fDb.Close();
        fDb.Open();
        RememberFile();
    });
    // Cleared before restoring, so a later ConnectionLost or HasUnsavedEdit no longer sees an edit
    // that is back in the query.
    const std::optional<TStrandedEdit> carried = std::exchange(fStranded, std::nullopt);
    if (!carried)
        return;
    // The cursor position is limited to the new record count: record 120 with only 80 records read
    // again lands on 80.
    if (carried->RecNo > 0 && fTbl.RecordCount() > 0)
        fTbl.SetRecNo(std::min(carried->RecNo, fTbl.RecordCount()));
    fTbl.RestoreEdit(carried->Edit, carried->AsNew);
}

void TJournal::WritePending()
{
    if (fTbl.Active() && fTbl.State() != dsBrowse) {
        if (fTbl.Modified())
            fTbl.Post();
        else
            fTbl.Cancel();
    }
}

void TJournal::Reopen(const QString& sql)
{
    WritePending();
    fTbl.Close();
    fTbl.SetSQL(sql);
    fTbl.Open();
}

void TJournal::Refresh()
{
    // A record another workstation changed since it was read cannot be written; reading
    // again shows the other's change, and the user's edit goes back on top of it.
    std::optional<TDbQuery::TKeptEdit> kept;
    try {
        WritePending();
    } catch (const ERecordConflict&) {
        // Only a conflict is kept for restoring; any other refusal from WritePending propagates
        // before anything is closed.
        kept = fTbl.KeepEdit();
    }
    // 0 means no position to restore, because the query was closed.
    const int recNo = fTbl.Active() ? fTbl.RecNo() : 0;
    ReopenSame();
    if (recNo > 0 && fTbl.RecordCount() > 0)
        fTbl.SetRecNo(std::min(recNo, fTbl.RecordCount()));
    if (kept)
        fTbl.RestoreEdit(*kept);
}

void TJournal::ReopenSame(const std::function<void()>& whileClosed)
{
    // Copied before Close, because the values are needed after the query has been closed.
    const std::vector<TDbParam> params = fTbl.Params();
    const QString sql = fTbl.SQL();
    fTbl.Close();
    if (whileClosed)
        whileClosed();
    fTbl.SetSQL(sql);
    // Only parameters that the reopened text still declares get their old values back.
    for (const TDbParam& p : params)
        if (TDbParam* mine = fTbl.FindParam(p.Name))
            mine->Value = p.Value;
    fTbl.Open();
}

void TJournal::OnAfterOpen()
{
    ApplyAliases();
    emit JournalOpened();
}

void TJournal::ApplyAliases()
{
    // Reset first, so that after a failed pass the emitted count covers only the fields already
    // placed.
    fAliasedCount = 0;
    TDbQuery alias(fDb);
    // Whatever happens in the pass, the grids get their row counts and the alias query is
    // closed; an error still reaches the caller afterwards.
    struct TFinish {
        TJournal* Journal;
        TDbQuery& Alias;
        // Runs on normal exit and during unwinding alike, so AliasesApplied is emitted even when
        // Open or FieldByName throws.
        ~TFinish()
        {
            Alias.Close();
            emit Journal->AliasesApplied(Journal->fAliasedCount);
        }
    } finish { this, alias };

    alias.SetSQL(AliasSQL());
    alias.Open();
    alias.First();
    TDbField& fname = alias.FieldByName(QStringLiteral("FNAME"));
    TDbField& fdesc = alias.FieldByName(QStringLiteral("FDESC"));
    while (!alias.Eof()) {
        const QString name = fname.AsString();
        if (!name.isEmpty()) {
            if (TDbField* field = fTbl.FindField(name)) {
                const QString label = fdesc.AsString();
                if (!label.isEmpty())
                    field->SetDisplayLabel(label);
                // Fields go in alias order starting at index 0. An alias row naming no field of
                // the query uses no index.
                field->SetIndex(fAliasedCount);
                if (field->IsFloat())
                    field->SetDisplayFormat(QStringLiteral("0.0000"));
                ++fAliasedCount;
            }
        }
        alias.Next();
    }
}

bool TJournal::IsValidRow(int row) const
{
    // Grid row 1 maps to field 0, so the valid rows are 1 through FieldCount.
    return fTbl.Active() && row >= 1 && row <= fTbl.FieldCount();
}

bool TJournal::RowLabel(int row, QString& label) const
{
    if (!IsValidRow(row))
        return false;
    label = fTbl.Field(row - 1).DisplayLabel();
    return true;
}

bool TJournal::RowValue(int row, QString& value) const
{
    if (!IsValidRow(row))
        return false;
    value = fTbl.Field(row - 1).DisplayText();
    return true;
}

bool TJournal::RowEditText(int row, QString& text) const
{
    if (!IsValidRow(row))
        return false;
    const TDbField& field = fTbl.Field(row - 1);
    const QVariant value = field.Value();
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    const TFieldType type = field.DataType();
    // Example: a stored 0.1 displays as 0.1000 under the alias format, but edits as 0.1.
    if (!value.isNull() && isNumber && (type == ftFloat || type == ftCurrency || type == ftBCD)) {
        // The shortest text that reads back as the same number, with the locale's separator
        // and no grouping, which the field's own conversion takes again.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        text = locale.toString(number, 'f', QLocale::FloatingPointShortest);
    } else {
        text = ValueText::Display(value, type, QString(), QLocale());
    }
    return true;
}

bool TJournal::StoreRow(int row, const QString& text)
{
    if (!IsValidRow(row))
        return false;
    // Switches to edit mode on every store. The value reaches the database only on Post or
    // WritePending.
    fTbl.Edit();
    fTbl.Field(row - 1).SetAsWideString(text);
    return true;
}

void TJournal::Post()
{
    if (fTbl.State() == dsEdit || fTbl.State() == dsInsert)
        fTbl.Post();
}

void TJournal::Cancel()
{
    if (fTbl.Active())
        fTbl.Cancel();
}
