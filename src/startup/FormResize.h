#pragma once
// The main window's resize path: Form_Resize reads the window (mode, sizes, flags, the work
// rectangle, every control's place and the grids' shape), lays it out with the layout arithmetic
// and applies the result in one step. install() makes it the window's callForm_Resize (a layout
// asked for by code, with enableResizing set) and runs it after every resize of the window.
//
// The closing steps run the main grid's leave and enter of its current cell through the window's
// procedures; the bank grid's and the red lines' closing steps belong to their own handlers.
class frmMain;

namespace startup {

class FormResize {
public:
    static void install(frmMain& window);
    static void Form_Resize(frmMain& window);
};

} // namespace startup
