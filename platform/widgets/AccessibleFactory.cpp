#include "AccessibleFactory.h"

void InstallAccessibleFactory(QAccessible::InterfaceFactory factory)
{
    // Qt adds a factory only once, and forgets them all when its application object goes (a
    // start at another scale), so each control installs its own whenever one is made.
    QAccessible::installFactory(factory);
}
