// Qt's own texts (the file dialog's buttons, labels and messages) in the user's language: the
// translation Qt ships for the locale, from Qt's translations folder, or, where Qt is built into
// the program (Windows), from the folder "translations" beside it. Main thread, before any
// window is built.
#pragma once

#include <QLocale>

namespace quorvane {

// Installs Qt's translation for `locale` in the running application; returns whether one was
// found. English, Qt's own language, needs none.
bool load_qt_translation(const QLocale& locale);

}  // namespace quorvane
