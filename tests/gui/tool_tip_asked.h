// The tool tip a widget shows when the pointer rests on it.
#pragma once

#include <QCoreApplication>
#include <QHelpEvent>
#include <QWidget>

inline QString ToolTipAsked(QWidget& widget) {
  QHelpEvent asked(QEvent::ToolTip, QPoint(1, 1), widget.mapToGlobal(QPoint(1, 1)));
  QCoreApplication::sendEvent(&widget, &asked);
  return widget.toolTip();
}
