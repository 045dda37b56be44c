#pragma once

#include "grid/model/ItemKey.h"

#include <vector>

class TGridObjectCollectionItem;
class TItemStore;

// Finds the item at a position in one hash probe instead of a binary search,
// for a list that is searched by position far more often than it changes: a
// sheet's calculation reads every referenced cell by its place, and the list
// stays as it is meanwhile.
//
// The index is built in one pass over the list, and only after the list has
// been searched as many times as it has items (a quarter of them) without a
// change in between, so that a list changed between searches never pays for
// a build. It stands only for a list whose items all have numbers and run
// in strictly increasing positions; there the item it gives is the one the
// search by position finds. For any other list it declines, and the caller
// searches as before.
class TPositionIndex {
public:
    // Whether the index answers for Store as it is now; then Item is the item
    // at Position, or none.
    bool Find(const TItemStore& Store, qint64 Position, TGridObjectCollectionItem*& Item) const;
    // Whether the index answers for Store as it is now, building it when the
    // searches so far have earned it.
    bool Ready(const TItemStore& Store) const;

private:
    struct TSlot {
        qint64 Position = 0;
        TGridObjectCollectionItem* Item = nullptr;
    };
    void Build(const TItemStore& Store) const;
    size_t Home(qint64 Position) const;

    mutable std::vector<TSlot> fSlots;
    mutable quint64 fVersion = 0;
    mutable qint64 fSearches = 0;
    mutable bool fSeen = false;
    mutable bool fBuilt = false;
    mutable bool fUsable = false;
    mutable int fShift = 64;
};
