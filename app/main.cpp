// Start-up of quorvane: the main window, filled by the controller Action.
#include "app/action.h"
#include "app/window_program.h"

int main(int argc, char** argv)
{
    quorvane::run_window_program<quorvane::Action>(argc, argv);
}
