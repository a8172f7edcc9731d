// Start-up: the top-level window, the controller that fills it, the event loop. When the
// loop returns the process ends at once, leaving background tasks where they are.
#include <csignal>

#include <QApplication>
#include <QMainWindow>

#include "app/action.h"
#include "formats/command_line.h"
#include "app/program_exit.h"

int main(int argc, char** argv)
{
#ifndef _WIN32
    // Diagnostics written to a closed standard output must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    quorvane::open_missing_standard_streams();
    QApplication app(argc, argv);

    auto* root = new QMainWindow;
    // Closing the frame destroys the window, just like Exit.
    root->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(root, &QObject::destroyed, &app, &QCoreApplication::quit);

    quorvane::Action action(root);
    root->show();
    QApplication::exec();

    quorvane::settle_saves_for_exit();
    quorvane::end_process(0);
}
