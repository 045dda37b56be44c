#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// «Импорт из Access ...»: a file dialog, then ImportAccessFile.
std::optional<QString> RunAccessImportDialog(QWidget* parent, const QString& dataDir);

// The table of records, asked for when none is given and the file has no table "analysis",
// and the import under a progress bar that can stop it. Returns the import's summary for the
// user when a journal was made in dataDir, nothing when the user gave up. Throws
// EDatabaseError with a message for the user.
std::optional<QString> ImportAccessFile(
    QWidget* parent, const QString& file, const QString& dataDir, QString table = QString());

QString AccessImportCaption();

// The table the import takes without asking: the file's "analysis", letter case ignored;
// empty when the user has to choose.
QString DefaultImportTable(const QStringList& tables);
