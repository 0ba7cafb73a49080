// Case-ignoring searches of the window's lists, by the same rule as section and key names.
#pragma once

#include <QString>

class QListWidget;

namespace app {

// The first entry equal to text apart from letter case, or -1; an empty text matches nothing.
int FindItem(const QListWidget& list, const QString& text);

}  // namespace app
