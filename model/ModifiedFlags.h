#pragma once
// The modified flag of a whole made of parts (a chapter of its cards, a card
// of its objects): the whole counts as modified when it or any part is, so a
// change made on a part alone is still saved; clearing the whole's flag, as a
// save does, clears every part's.

namespace modified {

// True when `own` or any of `parts` is set; the first modified part found
// sets `own` too, so the next ask needs no walk.
template <class Parts>
bool wholeOrAnyPart(bool &own, const Parts &parts)
{
    if (own)
        return true;
    for (auto *part : parts) {
        if (part->IsModified()) {
            own = true;
            return true;
        }
    }
    return false;
}

// Sets `own`; clearing it clears every part's flag as well.
template <class Parts>
void setWhole(bool &own, bool value, const Parts &parts)
{
    own = value;
    if (value)
        return;
    for (auto *part : parts)
        part->SetModified(false);
}

} // namespace modified
