#pragma once
// Finding the program's item window on a desktop (the icon in the tray, or the strip at
// the top edge), for the desktop tests and the memory benchmark alike.
#include "Desktop.h"

#include <QRect>
#include <QRegularExpression>

#include <vector>

namespace e2e {

// Our item windows on the screen now: small, at the top right.
inline std::vector<QRect> itemWindows(const Desktop& desktop)
{
    std::vector<QRect> items;
    static const QRegularExpression line(QStringLiteral(R"("quillory": \("quillory" "quillory"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"));
    const QString tree = desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    auto it = line.globalMatch(tree);
    while (it.hasNext()) {
        const auto m = it.next();
        const QRect r(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
        if (r.width() <= 48 && r.height() <= 48 && r.x() > Desktop::width / 2 && r.y() >= 0 && r.y() < 40)
            items.push_back(r);
    }
    return items;
}

} // namespace e2e
