// The pointer over a widget as the window system moves it, in the widget's own units (at a scale
// of 2 a position can fall on half a unit) and in its window's.
#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

inline void MoveOver(QWidget* widget, QPointF at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapTo(widget->window(), at), widget->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// The pointer rests there: Qt asks for the tooltip, at the position rounded to whole units.
inline void RestOver(QWidget* widget, QPointF at)
{
    MoveOver(widget, at);
    QHelpEvent help(QEvent::ToolTip, at.toPoint(), widget->mapToGlobal(at.toPoint()));
    QApplication::sendEvent(widget, &help);
}

inline void Leave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// The text of the tooltip on screen, empty when none is.
inline std::string ShownToolTip() { return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string(); }

inline std::string AccessibleDescription(QWidget* widget) { return widget->accessibleDescription().toStdString(); }
