/*
 * Owns named items and reports changes to the grid host, which it holds directly or reaches
 * through the owner collection it is nested in. Items join through InsertItem, which links them
 * back and gives each a rising ID. They leave through their destructor, whose Detach calls
 * RemoveItem, so deleting an item is how it is taken out. Changes reach the host only while no
 * update is open; EndUpdate reports once when the outermost update closes.
 */
#include "grid/model/GridObjectCollection.h"

#include "grid/model/GridError.h"
#include "grid/model/GridHost.h"
#include "grid/model/GridObjectCollectionItem.h"

TGridObjectCollection::TGridObjectCollection(IGridHost* Grid)
    : fGrid(Grid)
{
}

TGridObjectCollection::TGridObjectCollection(TGridObjectCollection* Owner)
    : fOwner(Owner)
{
}

TGridObjectCollection::~TGridObjectCollection()
{
    // Deleting items one by one would notify the owner for each; the owner
    // is going away with us.
    ++fUpdateCount;
    while (Count() > 0)
        delete Item(Count() - 1);
}

IGridHost* TGridObjectCollection::Grid() const
{
    return fOwner ? fOwner->Grid() : fGrid;
}

TGridObjectCollectionItem* TGridObjectCollection::FindItem(const QString& AName) const
{
    // An empty name matches nothing, so unnamed items never clash.
    if (AName.isEmpty())
        return nullptr;
    for (int I = 0; I < Count(); ++I) {
        TGridObjectCollectionItem* It = Item(I);
        if (It->GetName().compare(AName, Qt::CaseInsensitive) == 0)
            return It;
    }
    return nullptr;
}

std::unique_ptr<TGridObjectCollectionItem> TGridObjectCollection::CreateItem() const
{
    return std::make_unique<TGridObjectCollectionItem>();
}

int TGridObjectCollection::NewItemIndex(const TGridObjectCollectionItem&) const { return Count(); }

TGridObjectCollectionItem* TGridObjectCollection::AddItem()
{
    std::unique_ptr<TGridObjectCollectionItem> New = CreateItem();
    TGridObjectCollectionItem* Result = New.release();
    InsertItem(Result, NewItemIndex(*Result));
    return Result;
}

void TGridObjectCollection::InsertItem(TGridObjectCollectionItem* It, int Index)
{
    It->fCollection = this;
    // IDs only grow, so no two items that join this collection share one.
    It->fID = fNextID++;
    fItems.Insert(Index, It);
    It->CollectionJoined();
    Notify(It, cnAdded);
    Changed();
}

void TGridObjectCollection::RemoveItem(TGridObjectCollectionItem* It)
{
    // Handlers hear of the removal while the item is still in the list; the item is not deleted
    // here.
    Notify(It, cnExtracting);
    fItems.Remove(fItems.IndexOf(It));
    It->fCollection = nullptr;
    Changed();
}

void TGridObjectCollection::Delete(int Index)
{
    delete Item(Index);
}

void TGridObjectCollection::Clear()
{
    if (Count() == 0)
        return;
    TCollectionUpdate Update(*this);
    while (Count() > 0)
        delete Item(Count() - 1);
}

void TGridObjectCollection::MoveItem(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    TGridObjectCollectionItem* It = fItems.Remove(CurIndex);
    // No Changed is made here; SetIndex reports the move itself.
    if (It)
        fItems.Insert(NewIndex, It);
}

void TGridObjectCollection::BeginUpdate() { ++fUpdateCount; }

void TGridObjectCollection::EndUpdate()
{
    --fUpdateCount;
    if (fUpdateCount == 0)
        Changed();
}

void TGridObjectCollection::Changed()
{
    if (fUpdateCount == 0)
        Update(nullptr);
}

void TGridObjectCollection::Update(TGridObjectCollectionItem* It)
{
    if (IGridHost* G = Grid())
        G->CollectionChanged(*this, It);
}

void TGridObjectCollection::Notify(TGridObjectCollectionItem*, TCollectionNotification) { }

void TGridObjectCollection::Assign(const TPersistent& Source)
{
    const auto* Other = dynamic_cast<const TGridObjectCollection*>(&Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    // Clearing first would delete the very items there are to copy.
    if (Other == this)
        return;
    TCollectionUpdate Update(*this);
    Clear();
    // AddItem uses this collection's CreateItem and NewItemIndex, so each copy is of this
    // collection's item type.
    for (int I = 0; I < Other->Count(); ++I)
        AddItem()->Assign(*Other->Item(I));
}

TGridObjectCollectionItem::~TGridObjectCollectionItem() { Detach(); }

void TGridObjectCollectionItem::Detach()
{
    if (fCollection)
        fCollection->RemoveItem(this);
}

IGridHost* TGridObjectCollectionItem::Grid() const
{
    return fCollection ? fCollection->Grid() : nullptr;
}

void TGridObjectCollectionItem::SortKeyChanged()
{
    if (fCollection)
        fCollection->fItems.Refresh(this);
}

int TGridObjectCollectionItem::Index() const
{
    return fCollection ? fCollection->IndexOf(this) : -1;
}

void TGridObjectCollectionItem::SetIndex(int Value)
{
    if (!fCollection)
        return;
    const int Cur = Index();
    if (Value >= 0 && Value < fCollection->Count() && Value != Cur) {
        fCollection->MoveItem(Cur, Value);
        // Passing true reports the whole collection, since the move shifts other items' indexes
        // too.
        Changed(true);
    }
}

void TGridObjectCollectionItem::SetNameValue(const QString& Value)
{
    // A rename that differs only in letter case is ignored: renaming "Sum" to "SUM" keeps "Sum".
    if (Value.compare(GetName(), Qt::CaseInsensitive) == 0)
        return;
    // Empty names and items outside a collection skip the duplicate check.
    if (!Value.isEmpty() && fCollection) {
        TGridObjectCollectionItem* Other = fCollection->FindItem(Value);
        if (Other && Other != this)
            throw EGridError(QStringLiteral("A object named %1 already exists").arg(Value));
    }
    StoreName(Value);
    Changed(false);
}

QString TGridObjectCollectionItem::DisplayName() const
{
    const QString Name = GetName();
    return Name.isEmpty() ? ClassName() : Name;
}

void TGridObjectCollectionItem::Assign(const TPersistent& Source)
{
    if (const auto* Other = dynamic_cast<const TGridObjectCollectionItem*>(&Source)) {
        // Only the name is copied, through StoreName, so the duplicate check of SetNameValue does
        // not run.
        if (Other != this)
            StoreName(Other->GetName());
        return;
    }
    TPersistent::Assign(Source);
}

void TGridObjectCollectionItem::Changed(bool AllItems)
{
    // A null item tells the host the whole collection changed.
    if (fCollection && fCollection->UpdateCount() == 0)
        fCollection->Update(AllItems ? nullptr : this);
}
