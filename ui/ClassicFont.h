#pragma once

#include <QFont>

// The small sans-serif font of the windows (about 8 points), plain or bold.
QFont ClassicFont(bool Bold);
