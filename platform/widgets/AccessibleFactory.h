// How the controls tell Qt what they are to assistive technology, for the window layer only.
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

// Adds `factory` to the ones Qt asks for a widget's interface; a factory given before is not
// added again, so each control may ask for its own whenever one is made. Main thread only.
void InstallAccessibleFactory(QAccessible::InterfaceFactory factory);

// A factory giving each widget of class W a plain widget interface of `role`.
template <class W, QAccessible::Role role> QAccessibleInterface* AccessibleWithRole(const QString&, QObject* object)
{
    if (auto* widget = dynamic_cast<W*>(object))
        return new QAccessibleWidget(widget, role);
    return nullptr;
}
