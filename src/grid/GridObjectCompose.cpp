// A formula typed into the editor: the regions it names become the
// selection, drawn in their own colours, and a region the user selects
// meanwhile is written into the text at the caret.
#include "formula/FormulaSeparators.h"
#include "formula/Function.h"
#include "formula/Token.h"
#include "grid/EditStateScope.h"
#include "grid/GridObject.h"
#include "grid/RegionIdTable.h"

#include <vector>

struct TComposeIndex {
    TRegionIdTable Ids;
    std::vector<TRegion*> Regions;
    void Add(TRegion* R)
    {
        Ids.Insert(R->Coord(), qint32(Regions.size()));
        Regions.push_back(R);
    }
};

namespace {

bool IsAsciiLetterOrDigit(QChar C)
{
    const char16_t U = C.unicode();
    return (U >= u'0' && U <= u'9') || (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z');
}

}

bool TGridObject::IsComposingFormula() const
{
    const bool Selecting = fGridState == gsNormal || fGridState == gsSelecting
        || fGridState == gsRowSelecting || fGridState == gsColSelecting;
    return Selecting && fFormulaCells && fEditorMode && fWideStrings.GetWideText().startsWith(u'=');
}

void TGridObject::EditorTextChanged()
{
    const bool Composing = IsComposingFormula();
    if (!Composing && !fFormulaState)
        return;
    if (!fFunction) {
        fFunction = std::make_unique<TFunction>(this, fArea);
        fFunction->SetOnValidateToken([this](TFunction&, TToken& T) { EditorTokenFound(T); });
    }
    const TEditStateScope Changing(*this, esChangeText);
    // Text that stopped being a formula names nothing any more.
    const QString Text = Composing ? fWideStrings.GetWideText().mid(1) : QString();
    if (Text.compare(fFunction->Formula(), Qt::CaseInsensitive) != 0) {
        TCollectionUpdate Bracket(*fSelection);
        TComposeIndex Index;
        for (int I = 0; I < fSelection->Count(); ++I)
            Index.Add(fSelection->Items(I));
        fComposeIndex = &Index;
        struct TForget {
            TComposeIndex*& Slot;
            ~TForget() { Slot = nullptr; }
        } Forget { fComposeIndex };
        fFunction->SetFormula(Text);
        if (!fEditState.Contains(esSelectRange)) {
            fSelection->ReleaseReferences();
            if (fSelection->IsEmpty())
                fSelection->Add(TGridRegion::Cell(fEditCell.Col, fEditCell.Row));
        }
    }
    fFormulaState = Composing;
    InvalidateGrid();
}

void TGridObject::EditorTokenFound(TToken& Token)
{
    if (Token.State() != vsReference || !fComposeIndex)
        return;
    QString RC;
    TGridRegion Region;
    if (!GetRegionCoordByName(Token.Token(), fEditCell, RC, Region))
        return;
    static_cast<TReference&>(Token).SetRCName(RC);
    TRegion* R = nullptr;
    if (const qint32 Id = fComposeIndex->Ids.Find(Region); Id >= 0)
        R = fComposeIndex->Regions[size_t(Id)];
    else {
        R = fSelection->Add(Region);
        if (!R)
            return;
        fComposeIndex->Add(R);
    }
    R->SetEntryCount(R->EntryCount() + 1);
}

void TGridObject::InsertRegionName(TRegion& Region)
{
    const int Index = fSelection->IndexOf(&Region);
    if (Index < 0)
        return;
    const TEditStateScope Selecting(*this, esSelectRange);
    const TCellEditor& E = Editor();
    const TCharPos S = E.SelectionFirst();
    const TCharPos End = E.SelectionLast();
    TCharPos From = S;
    if (!fInsertion.Active || !(S == fInsertion.After)) {
        // The user moved the caret since: a fresh insertion starts there.
        fInsertion.Anchor = S;
        fInsertion.Start = S;
    }
    if (!fInsertion.Active || Index > fInsertion.LastRegion)
        fInsertion.Start = S;
    else if (Index < fInsertion.LastRegion)
        From = fInsertion.Start = fInsertion.Anchor;
    else
        // The same region again, grown by a drag: its name replaces the one
        // put in last time.
        From = fInsertion.Start;
    const TCharPos First = std::min(From, End);
    const TCharPos Last = std::max(From, End);
    QString Insert;
    if (First.Char > 0) {
        const QString& Line = E.Line(First.Line);
        if (First.Char <= Line.size() && IsAsciiLetterOrDigit(Line[First.Char - 1]))
            Insert += FormulaSeparators().List;
    }
    Insert += GetRegionName(Region.Coord());
    SetEditorState(E.Text(), Last, First);
    // Typed in as the user would: one undo step, the caret after the name.
    InsertText(Insert);
    if (fSelection->IndexOf(&Region) >= 0 && fSelection->Last() != &Region)
        fSelection->MoveToEnd(&Region);
    fInsertion.Active = true;
    fInsertion.After = Editor().CaretPos();
    fInsertion.LastRegion = fSelection->Count() - 1;
}

void TGridObject::EndComposing()
{
    fInsertion = TInsertion();
    if (fFunction)
        fFunction->SetFormula(QString());
}
