// The stored form of groups, roll-ups and their manager: the words of each
// record in their order, as 16-bit little-endian words of the class
// library's archive (schema 1 for groups and roll-ups). The archive's string
// and object arrays (the group's name, the roll-up and group lists) are
// written by the classes around these words. Ar is any archive that takes
// and gives 16-bit words with << and >>. Ids (of roll-ups, templates,
// commands, help topics) come back as unsigned words, since command ids run
// past 32767; every other word comes back sign-extended, so a group id of -1
// and a window left of the screen come back as they were.
#pragma once

#include <stdint.h>

#include "shared/panels/grouplayout.h"

enum { ROLLUP_STORE_SCHEMA = 1 };

struct GroupStoredWords {
    int firstWord = 0, groupId = 0, open = 0, spareFlag = 1, rolledUp = 1, spareWord = 0, docked = 0,
        treeMode = 0, pinned = 1, dockSide = 1, deleteRollups = 1;
    LayoutRect saved;  // in quarter dialog base units
    int activeId = 0;  // 0 for a group without roll-ups
};

struct RollupStoredWords {
    int id = 0, templateId = 0, commandId = 0, created = 0, extraWord = 0, resizable = 0, keepsFocus = 1,
        helpId = 0, markedTitle = 0, destroyOnClose = 1;
    LayoutRect rect, saved;  // in quarter dialog base units
};

struct ManagerStoredWords {
    int openMode = 2, optionA = 0, optionB = 0;
};

namespace rollupstore {

template <class Ar>
void Put(Ar& ar, int value) {
    ar << (uint16_t)value;
}

template <class Ar>
int Get(Ar& ar) {
    uint16_t w = 0;
    ar >> w;
    return (int16_t)w;
}

}  // namespace rollupstore

// After the group's name.
template <class Ar>
void StoreGroupWords(Ar& ar, const GroupStoredWords& g) {
    using rollupstore::Put;
    for (int v : {g.firstWord, g.groupId, g.open, g.spareFlag, g.rolledUp, g.spareWord, g.docked, g.treeMode,
                  g.pinned, g.dockSide, g.deleteRollups, g.saved.left, g.saved.top, g.saved.right,
                  g.saved.bottom, g.activeId})
        Put(ar, v);
}

template <class Ar>
GroupStoredWords LoadGroupWords(Ar& ar) {
    using rollupstore::Get;
    GroupStoredWords g;
    int* fields[] = {&g.firstWord, &g.groupId,     &g.open,          &g.spareFlag,
                     &g.rolledUp,  &g.spareWord,   &g.docked,        &g.treeMode,
                     &g.pinned,    &g.dockSide,    &g.deleteRollups, &g.saved.left,
                     &g.saved.top, &g.saved.right, &g.saved.bottom,  &g.activeId};
    for (int* f : fields) *f = Get(ar);
    g.activeId = (uint16_t)g.activeId;
    return g;
}

// A fixed-size roll-up writes its saved left and top twice, so that it
// restores an empty size.
template <class Ar>
void StoreRollupWords(Ar& ar, const RollupStoredWords& r) {
    using rollupstore::Put;
    for (int v : {r.id, r.templateId, r.commandId, r.created, r.extraWord, r.resizable, r.keepsFocus,
                  r.helpId, r.keepsFocus, r.markedTitle, r.destroyOnClose, r.rect.left, r.rect.top,
                  r.rect.right, r.rect.bottom, r.saved.left, r.saved.top})
        Put(ar, v);
    Put(ar, r.resizable ? r.saved.right : r.saved.left);
    Put(ar, r.resizable ? r.saved.bottom : r.saved.top);
}

// The created flag is read and dropped (a loaded roll-up has no window); of
// the two keeps-focus words the second wins.
template <class Ar>
RollupStoredWords LoadRollupWords(Ar& ar) {
    using rollupstore::Get;
    RollupStoredWords r;
    int created = 0;
    int* fields[] = {&r.id,         &r.templateId,  &r.commandId,      &created,
                     &r.extraWord,  &r.resizable,   &r.keepsFocus,     &r.helpId,
                     &r.keepsFocus, &r.markedTitle, &r.destroyOnClose, &r.rect.left,
                     &r.rect.top,   &r.rect.right,  &r.rect.bottom,    &r.saved.left,
                     &r.saved.top,  &r.saved.right, &r.saved.bottom};
    for (int* f : fields) *f = Get(ar);
    for (int* id : {&r.id, &r.templateId, &r.commandId, &r.helpId}) *id = (uint16_t)*id;
    r.created = 0;
    return r;
}

// Before the two side lists.
template <class Ar>
void StoreManagerWords(Ar& ar, const ManagerStoredWords& m) {
    for (int v : {m.openMode, m.optionA, m.optionB}) rollupstore::Put(ar, v);
}

template <class Ar>
ManagerStoredWords LoadManagerWords(Ar& ar) {
    ManagerStoredWords m;
    m.openMode = rollupstore::Get(ar);
    m.optionA = rollupstore::Get(ar);
    m.optionB = rollupstore::Get(ar);
    return m;
}
