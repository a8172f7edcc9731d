#include "ui/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStringList>

namespace quorvane {

QString open_file_dialog(QWidget* parent, const QString& title)
{
    // Not QFileDialog::getOpenFileName: that keeps the dialog on its stack, and the parent's
    // destruction during the dialog's own event loop (Exit from another task) would delete it
    // twice. On the heap, guarded, the dialog simply reads as cancelled.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const int answer = dialog->exec();
    if (dialog.isNull()) {
        return {};
    }
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (answer != QDialog::Accepted || chosen.isEmpty()) {
        return {};
    }
    return QDir::fromNativeSeparators(chosen.first());
}

}  // namespace quorvane
