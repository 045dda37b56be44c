#pragma once

#include <QString>

// The permissions of a new file that holds journal data (the journal, its template and
// archives, reports and their pages): these name patients, so only the owner reads them,
// whatever the umask. In a folder shared by a laboratory's group (one with the set-group-ID
// bit, which gives every new file in it the folder's group) the group reads and writes them
// as well.
unsigned PrivateFileMode(const QString& folder);

// Gives the open file handle the private mode of folder, exactly: a umask narrower than
// the mode would otherwise leave the group out, and a wider one the others in. Returns 0
// or the errno.
int MakeFilePrivate(int handle, const QString& folder);
