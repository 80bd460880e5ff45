// The program's additions to its main window: the pixel read-out, opening a picture of the
// user's, the picture's and the colour grid's menus (open, copy, save, export the palettes, the
// inspector, About), the inspector with the record of the last change to 8 bits, a busy cursor,
// what each click cost and what it did, told to screen readers. Plain C++: the program's start
// includes it.
#pragma once

#include <string>

class TForm;

// Attaches the additions to every control of `form` they serve; they stay with the form and go
// before its controls. Attach once per form, after it is built. A `pictureFile` is opened into
// the form's picture once the message loop runs, an error shown in a message box over the
// window, which keeps the stored portrait then.
void AttachAdditions(TForm& form, const std::string& pictureFile = {});
