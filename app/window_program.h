// The start-up the window programs share: the top-level window, the controller that fills it,
// the event loop. When the loop returns the process ends at once, leaving background tasks
// where they are. Main thread only, once.
#pragma once

#include <csignal>

#include <QApplication>
#include <QMainWindow>

#include "app/program_exit.h"
#include "app/qt_translation.h"
#include "formats/command_line.h"
#include "texts/language.h"
#include "texts/user_language.h"

namespace quorvane {

// `Controller` is built on the top-level window (Action(QMainWindow*)) and lives until the end.
template <typename Controller> [[noreturn]] void run_window_program(int argc, char** argv)
{
#ifndef _WIN32
    // Diagnostics written to a closed standard output must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    open_missing_standard_streams();
    // Decided once, before any thread starts: the failure descriptions the process writes
    // speak this language; the window's own texts stay as they are.
    texts::set_message_language(texts::user_language());
    QApplication app(argc, argv);
    load_qt_translation(QLocale::system());

    auto* root = new QMainWindow;
    // Closing the frame destroys the window, just like Exit.
    root->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(root, &QObject::destroyed, &app, &QCoreApplication::quit);

    Controller controller(root);
    root->show();
    QApplication::exec();

    // A save under way is finished first, so no document is left half written.
    settle_saves_for_exit();
    end_process(0);
}

}  // namespace quorvane
