#pragma once

#include <QFont>

// Held by every grid control while it lives. Cell hints show the full text of
// a cell, which may be in any script, so while grids exist hints take a font
// that covers most of Unicode; the font hints had before comes back when the
// last grid goes, for the windows that remain.
class THintFontUse {
public:
    THintFontUse();
    ~THintFontUse();
    THintFontUse(const THintFontUse&) = delete;
    THintFontUse& operator=(const THintFontUse&) = delete;

    static QString FamilyName();
};
