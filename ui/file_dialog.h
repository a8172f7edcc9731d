// The open-file dialog the choosers show: modal for `parent`, titled `title`, all files
// offered, no starting folder of our own. Window thread only.
#pragma once

#include <QString>

class QWidget;

namespace quorvane {

// The chosen file's full path with "/" separators, or the empty text on cancel (also when
// `parent` is destroyed while the dialog is open).
QString open_file_dialog(QWidget* parent, const QString& title);

}  // namespace quorvane
