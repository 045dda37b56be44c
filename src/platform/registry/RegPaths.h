#pragma once

#include "platform/registry/RegApi.h"

#include <QString>

// The program's folder, which holds the machine-wide settings in "etc"; it defaults to the
// folder of the executable and is changed by the program's --data-dir option.
void SetRegDataDir(const QString& folder);
QString RegDataDir();

// For a program folder laid out as installed (PREFIX/bin, with the menu entry in
// PREFIX/share/applications), the folder of its machine-wide settings: /etc/veskor for the
// prefix /usr, else PREFIX/etc/veskor. Empty for a build folder or a copy of its own.
QString InstalledConfigDir(const QString& programDir);

// Whether the program runs installed, as told above, and no --data-dir moved its settings.
bool ProgramIsInstalled();

// The folder of the machine-wide settings: InstalledConfigDir for the installed program,
// else "etc" in the program's folder.
QString MachineConfigDir();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString UserConfigDir();

// The file that keeps one root; empty for a root that has no file.
QString RegRootFile(THKey root);
QString RegRootName(THKey root);
