#pragma once

class QAccessibleEvent;

// The program's filter between the events Qt raises for assistive tools
// and the bridge to the accessibility bus (or whichever handler was
// installed before it); installing it again keeps it where it is, and
// puts it back in front where another handler has taken its place:
// - a key box's text events carry its text as the box shows it (the mask
//   characters while it masks the key);
// - a paced part's value events go out at most every PaceMs in all, the
//   latest value, and never a value already sent;
// - a part left out of the tree says nothing about its text or value.
void FilterAccessibilityEvents();

inline constexpr int PaceMs = 100;
