#pragma once
// Records the frame viewer's notifications (33600 to 33604) posted to it, by type.

#include <algorithm>
#include <vector>

#include <QEvent>
#include <QObject>

namespace ravelo::test {

class ViewerNotifications : public QObject {
public:
    std::vector<int> types;
    bool event(QEvent* e) override
    {
        if (e->type() >= 33600 && e->type() <= 33604)
            types.push_back(e->type());
        return QObject::event(e);
    }
    int Count(int type) const { return static_cast<int>(std::count(types.begin(), types.end(), type)); }
};

}  // namespace ravelo::test
