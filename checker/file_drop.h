// Files dropped onto a window: the window accepts drags that carry local files and hands the
// dropped files' paths, with "/" separators, to a callback. Window thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>

class QWidget;

namespace quorvane {

class FileDrop : public QObject {
public:
    using Dropped = std::function<void(const std::vector<std::string>& paths)>;

    // Lives as long as `window`, which owns it.
    FileDrop(QWidget* window, Dropped dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Dropped dropped_;
};

}  // namespace quorvane
