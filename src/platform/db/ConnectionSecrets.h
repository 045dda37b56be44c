#pragma once

#include <QString>

// The text with every password it carries replaced by "***": the values of "PWD=" and
// "Password=" of an ODBC string (letter case ignored, a value in braces to its closing brace),
// "password=" of a server's "key=value" string (a quoted value to its closing quote) and the
// password of a "postgresql://user:password@host" address. Whatever names a connection in a
// message, a trace line or a setting goes through it: the connection string a user typed may
// hold a password, and messages are shown, printed and logged.
QString MaskConnectionSecrets(const QString& text);
