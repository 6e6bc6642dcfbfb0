#pragma once

#include <QString>

// The name part of a path: everything after its last '/'. A path without any
// '/' is a bare file name and comes back whole; a path ending in '/' gives the
// empty text.
QString FileTitleOf(const QString& Path);
