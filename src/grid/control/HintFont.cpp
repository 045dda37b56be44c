#include "grid/control/HintFont.h"

#include <QToolTip>

namespace {

int gUsers = 0;

QFont& PreviousFont()
{
    static QFont F;
    return F;
}

}

QString THintFontUse::FamilyName() { return QStringLiteral("Arial Unicode MS"); }

THintFontUse::THintFontUse()
{
    if (gUsers++ > 0)
        return;
    PreviousFont() = QToolTip::font();
    // Only the family changes: hints keep the size the desktop gives them.
    // Where the family is missing, the font matcher picks one that has the
    // glyphs of the text shown.
    QFont F = PreviousFont();
    F.setFamilies({ FamilyName() });
    QToolTip::setFont(F);
}

THintFontUse::~THintFontUse()
{
    if (--gUsers > 0)
        return;
    QToolTip::setFont(PreviousFont());
}
