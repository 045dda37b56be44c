#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The page files of a report saved under a prefix: the prefix, the page number in two or
// more digits and ".emf" (report01.emf, report02.emf, ...).
//
// One prefix holds the pages of one run. A run writes its pages into a folder of its own
// beside them (".report.emf-new-XXXXXX"), marks the folder complete by renaming it
// (".report.emf-done-XXXXXX"), then removes the earlier run's pages that it does not
// replace and moves its own into place. A run killed while writing leaves the earlier pages
// untouched; one killed while moving leaves a complete folder that the next run of the
// prefix in that folder moves into place first, as it removes any unfinished one. Runs on
// one folder take turns.
class TPageFileSet {
public:
    explicit TPageFileSet(const QString& prefix);

    static QString PageFileName(const QString& prefix, int page);

    // The files under the prefix, whichever run left them: every name of the form above,
    // other files of the folder never.
    QStringList Existing() const;

    // Replaces the set by count pages, page(n) giving the bytes of page n (from 1). The files
    // are private (PrivateFileMode of the folder). False with a message when they cannot be
    // written; the earlier pages are then kept.
    bool Replace(
        int count, const std::function<QByteArray(int)>& page, QString* error = nullptr) const;
    // What Replace does first: puts in place the pages of a run killed while moving them
    // and removes what a run killed while writing left. False with a message when a page
    // cannot be moved.
    bool FinishEarlierRuns(QString* error = nullptr) const;

    // The steps a run takes for each page; see SetFaultHook.
    enum TStep { psWrite, psMove };
    // Called before each step with the page's number. Tests throw from it to stop a run as
    // a kill would, leaving the files as they are.
    void SetFaultHook(std::function<void(TStep, int page)> hook) { fFault = std::move(hook); }

private:
    QString PageName(int page) const;
    QString Path(const QString& name) const; // a name of the folder, spelt as the prefix is
    bool IsPageName(const QString& name) const;
    QString WorkFolderStart(bool complete) const;
    int FinishRuns() const;
    int MoveIntoPlace(const QString& complete) const;

    QString fDirPart; // the prefix up to its last part, as given
    QString fFolder; // the folder it names, for the system calls
    QString fBase; // the prefix's last part, the start of every page's name
    std::function<void(TStep, int)> fFault;
};
