/*
 * Watches a window's events through a Qt event filter and turns a drop of local files into one
 * callback with their paths. The same path reading serves both stages: on drag-enter it only
 * decides whether the drag may land, on drop its result is passed on. An event without local files
 * goes on to the window as usual.
 */
#include "checker/file_drop.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace quorvane {
namespace {

std::vector<std::string> local_files(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (data == nullptr) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths.push_back(QDir::fromNativeSeparators(url.toLocalFile()).toStdString());
        }
    }
    return paths;
}

}  // namespace

FileDrop::FileDrop(QWidget* window, Dropped dropped) : QObject(window), dropped_(std::move(dropped))
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DragEnter) {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // Only a drag that carries files may land; text or links from a browser may not.
        if (!local_files(enter->mimeData()).empty()) {
            enter->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> paths = local_files(drop->mimeData());
        if (!paths.empty()) {
            drop->acceptProposedAction();
            // Runs inside the drop event, so the window handles nothing else until the callback
            // returns.
            dropped_(paths);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvane
