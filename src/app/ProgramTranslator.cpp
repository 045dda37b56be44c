/*
 * Supplies Russian texts for a few strings of Qt's file icon provider, looked up by exact context
 * and source text in a fixed table.
 */
#include "app/ProgramTranslator.h"

#include <cstring>

namespace {

struct TTranslation {
    const char* Context;
    const char* Source;
    const char* Russian;
};

const TTranslation kTranslations[] = {
    { "QAbstractFileIconProvider", "Drive", "Диск" },
    { "QAbstractFileIconProvider", "Folder", "Папка" },
    { "QAbstractFileIconProvider", "File Folder", "Папка" },
    { "QAbstractFileIconProvider", "Shortcut", "Ярлык" },
    { "QAbstractFileIconProvider", "Alias", "Ярлык" },
    { "QAbstractFileIconProvider", "Unknown", "Неизвестно" },
};

} // namespace

// Linear search with strcmp that ignores the disambiguation and plural count; a null argument or
// no match gives an empty string, which Qt treats as no translation here.
QString TProgramTranslator::translate(
    const char* context, const char* sourceText, const char*, int) const
{
    if (!context || !sourceText)
        return QString();
    for (const TTranslation& t : kTranslations)
        if (std::strcmp(t.Context, context) == 0 && std::strcmp(t.Source, sourceText) == 0)
            return QString::fromUtf8(t.Russian);
    return QString();
}
