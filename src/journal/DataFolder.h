#pragma once

#include <QString>

class TDbConnection;

// The folder that keeps the journal, its template and the archives.
enum TDataFolderSource {
    dfCommandLine, // --data-dir
    dfMachineWide, // the laboratory's folder, set in the machine-wide settings
    dfProgram, // the program's own folder, as in a build or a portable copy
    dfUser, // $XDG_DATA_HOME/veskor, else ~/.local/share/veskor
};

// What the choice depends on, gathered apart so that the choice itself reads no environment.
struct TDataFolderFacts {
    QString CommandLine;
    QString MachineWide;
    QString Program;
    bool ProgramWritable = false; // never true for the installed program, even for root
    QString XdgDataHome;
    QString Home;
};

struct TDataFolder {
    QString Path;
    TDataFolderSource Source = dfProgram;
};

TDataFolder ChooseDataFolder(const TDataFolderFacts& facts);

// The facts of this process: its environment, its folder and the machine-wide settings.
TDataFolderFacts CurrentDataFolderFacts(const QString& commandLine = QString());

// The value "DataDir" of Software\Ormelin\veskor in the machine-wide settings; empty when
// it is not set.
QString MachineWideDataFolder();

// On the first start from a folder the program did not come with, creates that folder and
// an empty journal and template in it, so that the window opens on a journal. Files already
// there are never touched. Returns an empty string or why it could not.
QString PrepareDataFolder(const TDataFolder& folder);

// Where the journal of a connection is, for the user: the file, or the server with its
// password masked.
QString JournalPlaceText(const TDbConnection& connection);
