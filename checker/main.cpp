// Start-up of quorvane-check: the check window, filled by the controller CheckAction. A check
// still reading when the window closes is left where it is.
#include "app/window_program.h"
#include "checker/check_action.h"

int main(int argc, char** argv)
{
    quorvane::run_window_program<quorvane::CheckAction>(argc, argv);
}
