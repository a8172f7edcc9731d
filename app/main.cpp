// Start-up: the top-level window, the controller that fills it, the event loop. When the
// loop returns the process ends at once, leaving background tasks where they are.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QMainWindow>

#include "app/action.h"
#include "formats/file_system.h"

int main(int argc, char** argv)
{
#ifndef _WIN32
    // Diagnostics written to a closed standard output must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QApplication app(argc, argv);

    auto* root = new QMainWindow;
    // Closing the frame destroys the window, just like Exit.
    root->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(root, &QObject::destroyed, &app, &QCoreApplication::quit);

    quorvane::Action action(root);
    root->show();
    QApplication::exec();

    // A save under way completes and no new one starts; then nothing else is waited for.
    // _Exit skips static destructors, which detached threads may still be using.
    quorvane::block_saves_for_exit();
    std::fflush(stdout);
    std::_Exit(0);
}
