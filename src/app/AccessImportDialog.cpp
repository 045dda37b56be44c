/*
 * These functions run the Access import for the user. A file dialog leads into ImportAccessFile,
 * which lists the file's tables and takes the "analysis" table or asks the user to pick one. It
 * then runs AccessImport::Import under a window-modal progress dialog that can be cancelled, and
 * returns the summary text. Cancelling the file or table choice returns std::nullopt, while a file
 * with no tables throws EDatabaseError.
 */
#include "app/AccessImportDialog.h"

#include "journal/import/AccessImport.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QProgressDialog>

QString AccessImportCaption() { return QStringLiteral("Импорт из Access"); }

QString DefaultImportTable(const QStringList& tables)
{
    // The first table in the file's own order that matches wins.
    for (const QString& t : tables)
        if (t.compare(AccessImport::JournalTableName(), Qt::CaseInsensitive) == 0)
            return t;
    return QString();
}

std::optional<QString> RunAccessImportDialog(QWidget* parent, const QString& dataDir)
{
    const QString file = QFileDialog::getOpenFileName(parent, AccessImportCaption(),
        QDir::homePath(), QStringLiteral("Базы данных Access (*.mdb *.accdb);;Все файлы (*)"));
    if (file.isEmpty())
        return std::nullopt;
    return ImportAccessFile(parent, file, dataDir);
}

std::optional<QString> ImportAccessFile(
    QWidget* parent, const QString& file, const QString& dataDir, QString table)
{
    const QStringList tables = AccessImport::TableNames(file);
    if (table.isEmpty())
        table = DefaultImportTable(tables);
    // When the caller names a table, the lookup and the question are both skipped, and the name is
    // not checked against the list.
    if (table.isEmpty()) {
        if (tables.isEmpty())
            throw EDatabaseError(QStringLiteral("В файле %1 нет ни одной таблицы.")
                                     .arg(QDir::toNativeSeparators(file)));
        bool ok = false;
        // A non-editable list with the first table preselected, so the user can only pick a table
        // that exists.
        table = QInputDialog::getItem(parent, AccessImportCaption(),
            QStringLiteral("В файле нет таблицы analysis. Из какой таблицы взять записи?"), tables,
            0, false, &ok);
        if (!ok || table.isEmpty())
            return std::nullopt;
    }
    QProgressDialog progress(QStringLiteral("Импорт записей из таблицы «%1» ...").arg(table),
        QStringLiteral("Прервать"), 0, 100, parent);
    progress.setWindowTitle(AccessImportCaption());
    progress.setWindowModality(Qt::WindowModal);
    // A small file is done before a bar would be worth showing.
    progress.setMinimumDuration(500);
    const TImportSummary summary
        = AccessImport::Import(file, dataDir, table, [&](qint64 done, qint64 total) {
              // For example, 250 of 1000 shows 25. A total of 0 shows 100 instead of dividing by
              // zero.
              progress.setValue(total > 0 ? int(done * 100 / total) : 100);
              // Processing events here lets the cancel button be pressed during the import. The
              // callback reports false once it has been.
              QCoreApplication::processEvents();
              return !progress.wasCanceled();
          });
    progress.reset();
    return summary.Text();
}
