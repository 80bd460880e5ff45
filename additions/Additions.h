// The program's additions to its main window: the pixel read-out, the picture's and the colour
// grid's menus (copy, save, export the palettes, the inspector, About), the inspector with the
// record of the last change to 8 bits, and what each click cost. Plain C++: the program's start
// includes it.
#pragma once

class TForm;

// Attaches the additions to every control of `form` they serve; they stay with the form and go
// before its controls. Attach once per form, after it is built.
void AttachAdditions(TForm& form);
