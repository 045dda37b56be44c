/*
 * Keeps settings in INI files that stand in for registry keys: a key path picks a file and a
 * section, and a TIniReg loaded by OpenKey holds the values as text. The root picks the folder:
 * the machine config dir, a ".tessaline" folder in the user's profile, or the current directory.
 * Changes stay in memory until CloseKey, which saves them only when the key was opened with rights
 * to set values or create keys. The destructor and each new OpenKey close the open key first.
 * Numbers and booleans are parsed back from the stored text, and fall back to the caller's
 * default.
 */
#include "settings/IniStorage.h"

#include "messages/Trace.h"
#include "platform/registry/RegPaths.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr long ERROR_INVALID_DATA = 13;

const QString kAtSign = QStringLiteral("@");

// An empty value name is stored under "@", so it still has a non-empty name on its line.
QString IniName(const QString& valName) { return valName.isEmpty() ? kAtSign : valName; }

// Texts that would break the line structure of the file (and so lose or alter other
// values when it is read back) are refused instead of written.
bool StorableName(const QString& name)
{
    // A name with outer spaces fails the trimmed comparison, a leading "[" would read back as a
    // section header, and a leading ";" would read back as a comment.
    return !name.contains(QLatin1Char('=')) && !name.contains(QLatin1Char('\n'))
        && !name.contains(QLatin1Char('\r')) && !name.trimmed().startsWith(QLatin1Char('['))
        && !name.trimmed().startsWith(QLatin1Char(';')) && name.trimmed() == name;
}

bool StorableValue(const QString& value)
{
    return !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'));
}

}

TIniStorage::TIniStorage() = default;

TIniStorage::~TIniStorage() { CloseKey(); }

QString TIniStorage::RootFolder(THKey root)
{
    if (root == HKEY_LOCAL_MACHINE)
        return MachineConfigDir() + QLatin1Char('/');
    if (root == HKEY_CURRENT_USER) {
        // The profile folder comes from USERPROFILE, then HOME, then Qt's home path. The result
        // always ends in "/", so a file name can be appended directly.
        QString profile = qEnvironmentVariable("USERPROFILE");
        if (profile.isEmpty())
            profile = qEnvironmentVariable("HOME");
        if (profile.isEmpty())
            profile = QDir::homePath();
        return QDir::cleanPath(profile + QStringLiteral("/.tessaline")) + QLatin1Char('/');
    }
    return QStringLiteral("./");
}

// Only the rights to change values or create keys count as writing. The read and write
// masks share their standard-rights bit, and treating that bit as write access would make
// every read-only open write its possibly stale copy of the file back over newer content.
bool TIniStorage::CanWrite() const
{
    return fCurrKey && (fCurrKey->dwAccess & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
}

bool TIniStorage::OpenKey(const QString& path, bool keyCreate)
{
    CloseKey();
    fErr = 0;
    // Example: "\A\B\app.cfg\Main" drops its leading backslash and splits on either slash, with
    // empty parts skipped, into A, B, app.cfg, Main. That gives the file folder + "app.ini" and
    // the section "Main".
    const QString keyPath = path.startsWith(QLatin1Char('\\')) ? path.mid(1) : path;
    const QStringList parts
        = keyPath.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    fPath.clear();
    // A path needs at least three parts. A third part of "." or ".." is refused, so the file name
    // cannot climb out of the folder.
    if (parts.size() < 3 || parts[2] == QLatin1String(".") || parts[2] == QLatin1String("..")) {
        fErr = ERROR_INVALID_PARAMETER;
        return false;
    }
    const QString folder = RootFolder(fRoot);
    QString base = parts[2];
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // The extension is cut only when the dot is not the first character, so ".cfg" becomes
    // ".cfg.ini".
    if (dot > 0)
        base.truncate(dot);
    const QString fileName = folder + base + QStringLiteral(".ini");
    const QString section = parts.size() > 3 ? parts[3] : kAtSign;

    // Only a create makes the folder, with owner-only rights. A plain open of a missing file fails
    // with not found and loads nothing.
    if (keyCreate && !QFileInfo(folder).isDir())
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (!keyCreate && !QFileInfo::exists(fileName)) {
        fErr = ERROR_FILE_NOT_FOUND;
        return false;
    }
    auto ini = std::make_unique<TIniReg>(fileName);
    QString reason;
    if (!ini->Load(&reason)) {
        TraceText(
            QStringLiteral("Файл настроек %1 не читается: %2").arg(fileName, reason), TRACE_ERROR);
        fErr = ERROR_CANTREAD;
        return false;
    }
    ini->dwAccess = uint32_t(fAccess);
    ini->defSection = section;
    const bool writable = (ini->dwAccess & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
    // A missing section is added only when creating with write rights. A read-only open of a file
    // without that section fails rather than adding one it could never save.
    if (!ini->SectionExists(section)) {
        if (!keyCreate || !writable) {
            fErr = ERROR_FILE_NOT_FOUND;
            return false;
        }
        ini->AddSection(section);
    }
    fCurrKey = std::move(ini);
    fPath = keyPath;
    return true;
}

void TIniStorage::CloseKey()
{
    if (!fCurrKey)
        return;
    if (CanWrite() && fCurrKey->IsModified()) {
        // Save returns a nonzero errno-style code on failure. The failure is traced and kept in
        // fErr, and the key is still released.
        if (const int code = fCurrKey->Save()) {
            fErr = ERROR_CANTWRITE;
            TraceText(QStringLiteral("Файл настроек %1 не записан: %2")
                          .arg(fCurrKey->FileName(), QString::fromLocal8Bit(std::strerror(code))),
                TRACE_ERROR);
        }
    }
    fCurrKey.reset();
}

QString TIniStorage::ReadString(const QString& valName)
{
    if (!fCurrKey)
        return {};
    return QString::fromUtf8(fCurrKey->ReadValue(fCurrKey->defSection, IniName(valName)));
}

int32_t TIniStorage::ReadInteger(const QString& valName) { return ReadIntegerDef(valName, 0); }

int32_t TIniStorage::ReadIntegerDef(const QString& valName, int32_t defInt)
{
    int32_t value;
    // ValueExists is checked first, so an absent value gives the default instead of a parse of
    // empty text.
    return ValueExists(valName) && ParseStoredInt32(ReadString(valName), &value) ? value : defInt;
}

double TIniStorage::ReadRealDef(const QString& keyName, double defValue)
{
    double value;
    return ValueExists(keyName) && ParseStoredReal(ReadString(keyName), &value) ? value : defValue;
}

bool TIniStorage::ReadBoolDef(const QString& keyName, bool defValue)
{
    int32_t value;
    return ValueExists(keyName) && ParseStoredInt32(ReadString(keyName), &value) ? value != 0
                                                                                 : defValue;
}

// A stored value longer than the caller's buffer, or one that is not hexadecimal, fails
// without writing past the buffer or throwing.
bool TIniStorage::ReadBinary(const QString& valName, uint32_t& bufSize, void* buf)
{
    const uint32_t capacity = bufSize;
    bufSize = 0;
    const QString text = ReadString(valName);
    if (text.isEmpty())
        return false;
    // Two text characters make one byte, and an odd last character is ignored: "0A1" gives one
    // byte.
    const uint32_t count = uint32_t(text.size() / 2);
    // A null buffer is a size query: it returns true with bufSize set to the byte count.
    if (!buf) {
        bufSize = count;
        return true;
    }
    if (count > capacity) {
        bufSize = count;
        fErr = ERROR_MORE_DATA;
        return false;
    }
    QByteArray bytes;
    for (uint32_t i = 0; i < count; ++i) {
        bool ok = false;
        const QString pair = text.mid(qsizetype(i) * 2, 2);
        const uint v = pair.toUInt(&ok, 16);
        // The letter-or-digit test turns away pairs holding a space or a sign, so every pair must
        // be two hex digits.
        if (!ok || !pair.at(0).isLetterOrNumber() || !pair.at(1).isLetterOrNumber()) {
            fErr = ERROR_INVALID_DATA;
            return false;
        }
        bytes += char(v);
    }
    std::memcpy(buf, bytes.constData(), count);
    bufSize = count;
    return true;
}

bool TIniStorage::WriteString(const QString& valName, const QString& value)
{
    if (!fCurrKey || !StorableName(IniName(valName)) || !StorableValue(value))
        return false;
    fCurrKey->WriteValue(fCurrKey->defSection, IniName(valName), value.toUtf8());
    return true;
}

bool TIniStorage::WriteInteger(const QString& valName, int32_t value)
{
    return WriteString(valName, QString::number(value));
}

bool TIniStorage::WriteBinary(const QString& valName, uint32_t bufSize, const void* buf)
{
    // A zero size succeeds without writing anything; a null buffer with a nonzero size fails.
    if (!buf || bufSize == 0)
        return bufSize == 0;
    const QByteArray bytes(static_cast<const char*>(buf), qsizetype(bufSize));
    return WriteString(valName, QString::fromLatin1(bytes.toHex().toUpper()));
}

bool TIniStorage::WriteInt64(const QString& valName, int64_t value)
{
    // The value is written as 16 upper-case hex digits of its two's-complement bits, so -1 becomes
    // FFFFFFFFFFFFFFFF.
    return WriteString(
        valName, QStringLiteral("%1").arg(uint64_t(value), 16, 16, QLatin1Char('0')).toUpper());
}

bool TIniStorage::WriteReal(const QString& valName, double value)
{
    return WriteString(valName, FormatStoredReal(value));
}

bool TIniStorage::DeleteValue(const QString& valName)
{
    if (!fCurrKey)
        return false;
    fCurrKey->DeleteValue(fCurrKey->defSection, IniName(valName));
    return true;
}

bool TIniStorage::DeleteKey(const QString& keyName)
{
    // When a key is already open, its section is the one erased and keyName is not used.
    if (!fCurrKey && !OpenKey(keyName, false))
        return false;
    fCurrKey->EraseSection(fCurrKey->defSection);
    // fErr is cleared so the result reflects only whether CloseKey managed to save the erased
    // section.
    fErr = 0;
    CloseKey();
    return fErr == 0;
}

void TIniStorage::EnumValues(void* ARef, const TEnumEvent& ACallback)
{
    if (!fCurrKey || !ACallback)
        return;
    for (const QString& name : fCurrKey->ValueNames(fCurrKey->defSection))
        if (!ACallback(ARef, name))
            return;
}

// Moving a key is not supported by this storage and always reports failure.
bool TIniStorage::MoveKey(const QString&, const QString&, bool) { return false; }

bool TIniStorage::ValueExists(const QString& name)
{
    return fCurrKey && fCurrKey->ValueExists(fCurrKey->defSection, IniName(name));
}

TRegDataType TIniStorage::GetDataType(const QString& name)
{
    // Every stored value is text, so any present value reports rdString.
    return ValueExists(name) ? rdString : rdUnknown;
}

void TIniStorage::GetValueNames(QStringList& list)
{
    if (!fCurrKey)
        return;
    list = fCurrKey->ValueNames(fCurrKey->defSection);
}
