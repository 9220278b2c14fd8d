#pragma once
// Mends a chapter's card tree after a load: cards whose parent is not in the
// chapter (orphans) go to the end of the list as top-level cards, in the order
// met; of two live cards with the same UID pair the earlier gets a new one, so
// the children of that UID hang under the later; parent loops are cut; and a
// list that is not in tree pre-order (a child before its parent, from a hand
// edit or another version) is put in pre-order, children keeping their order.
//
// O(cards) expected time and memory: one forward scan with a count of the live
// UIDs stands for the pass-by-pass repair, which gives the same result since
// a fix never makes an earlier card need one. Deleted cards end up after the
// live ones when anything moved. An unmodified chapter stays unmodified: the
// repair runs again on every load until the learner saves.
class Chapter;

class CardTreeRepair
{
public:
    struct Result
    {
        int orphans = 0;   // cards moved to the end as top-level cards
        int renamed = 0;   // cards given a new UID pair
        int loopsCut = 0;  // parent links cut to end a loop
        bool reordered = false;
        bool Changed() const { return orphans || renamed || loopsCut || reordered; }
    };

    static Result Repair(Chapter &chapter);
};
