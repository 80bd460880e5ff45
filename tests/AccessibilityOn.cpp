#include "AccessibilityOn.h"

// Switching accessibility on takes the platform's accessibility object, which only Qt's
// private headers reach; Qt's own accessibility tests do the same.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

QPlatformAccessibility* Platform()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

}  // namespace

TAccessibilityOn::TAccessibilityOn(QAccessible::UpdateHandler handler)
    : previous_(QAccessible::installUpdateHandler(handler)), wasActive_(QAccessible::isActive())
{
    if (QPlatformAccessibility* platform = Platform())
        platform->setActive(true);
}

TAccessibilityOn::~TAccessibilityOn()
{
    if (QPlatformAccessibility* platform = Platform())
        platform->setActive(wasActive_);
    QAccessible::installUpdateHandler(previous_);
}
