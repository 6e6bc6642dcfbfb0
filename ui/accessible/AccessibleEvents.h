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

// A screen reader asks the program about the part for every event, and the
// program answers only between blocks while a command runs: each event then
// costs the screen reader a tenth of a second or more, and at ten events a
// second a slow machine falls behind until it drops events (among them the
// command's outcome). Four a second leaves it ample time.
inline constexpr int PaceMs = 250;
